/*
 * Creates a uniquely named temporary folder for each test, writes byte vectors into it as files,
 * and loads such a file as a CVBProgram whose messages go to a RecordingSink. It also lists the
 * entry names of a folder and reads a whole file. TempDir owns the folder, so files written by
 * Write or LoadBytes last only until the TempDir is destroyed.
 */
#include "TestFiles.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace qm::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillmarsh-test-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place, so the pattern has to be a mutable string
    // that ends in exactly those six characters.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // Restores owner permissions first, so that a test which locked the folder cannot make
    // remove_all fail. Errors go to ec, so the destructor never throws.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(m_path, ec);
}

std::filesystem::path TempDir::Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::filesystem::path p = m_path / name;
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Checked after the write, so a failed open and a failed write both throw.
    if (!out) throw std::runtime_error("cannot write " + p.string());
    return p;
}

std::set<std::string> FilesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

std::unique_ptr<CVBProgram> LoadBytes(const TempDir& dir, const std::vector<uint8_t>& bytes, RecordingSink& sink,
                                      MappedFile::Mode mode, const std::string& name) {
    auto program = std::make_unique<CVBProgram>(dir.Write(name, bytes).string());
    if (!program->Load(sink, mode)) return nullptr;
    return program;
}

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace qm::test
