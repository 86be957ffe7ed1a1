// Small helpers shared by the engine tests: temporary files and a message sink that
// records what the engine would have shown.
#pragma once

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "model/VBProgram.h"
#include "platform/Messages.h"

namespace qm::test {

struct RecordedMessage {
    unsigned id = 0;          // 0 for a system text
    MessageIcon icon = MessageIcon::Error;
    std::string text;         // the system text, or the string-table text
    std::string caption;
};

class RecordingSink final : public IMessageSink {
public:
    void ShowMessage(unsigned id, MessageIcon icon) override {
        messages.push_back({id, icon, std::string(MessageText(id)), {}});
    }
    void ShowSystemText(const std::string& text, std::string_view caption) override {
        messages.push_back({0, MessageIcon::Error, text, std::string(caption)});
    }
    void ShowFilledMessage(unsigned id, MessageIcon icon, const std::string& text) override {
        messages.push_back({id, icon, text, {}});
    }
    std::vector<unsigned> Ids() const {
        std::vector<unsigned> ids;
        for (const auto& m : messages) ids.push_back(m.id);
        return ids;
    }
    std::vector<RecordedMessage> messages;
};

// A folder under the system's temporary folder, removed with its contents.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }
    // Writes bytes to a file in the folder and returns its path.
    std::filesystem::path Write(const std::string& name, const std::vector<uint8_t>& bytes) const;

private:
    std::filesystem::path m_path;
};

// The names of the entries of a folder.
std::set<std::string> FilesIn(const std::filesystem::path& folder);

// Reads a whole file as text; empty when it cannot be read.
std::string ReadText(const std::filesystem::path& path);

// Writes bytes to a temporary file and loads them; the file is kept by dir.
std::unique_ptr<CVBProgram> LoadBytes(const TempDir& dir, const std::vector<uint8_t>& bytes, RecordingSink& sink,
                                      MappedFile::Mode mode = MappedFile::Mode::ReadOnly,
                                      const std::string& name = "program.exe");

// A program loaded in a temporary folder of its own, with the messages it showed.
struct LoadedProgram {
    TempDir dir;
    RecordingSink sink;
    std::unique_ptr<CVBProgram> program;
    // Loads bytes; program stays null when they are rejected.
    void Load(const std::vector<uint8_t>& bytes, MappedFile::Mode mode = MappedFile::Mode::ReadOnly) {
        program = LoadBytes(dir, bytes, sink, mode);
    }
};

}  // namespace qm::test
