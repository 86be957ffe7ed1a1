// Opening and saving hostile or changing files: a FIFO given as the program, a read-only
// program, Save under a file-size limit, a file truncated or rewritten while it is open.
// Whatever could block or kill runs in a child process, so that a fault shows as a
// failed case instead of ending the suite.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "CliRunner.h"
#include "Corpus.h"
#include "FaultHarness.h"
#include "SyntheticVb.h"
#include "TestFiles.h"
#include "strings/StringEdit.h"
#include "strings/StringScan.h"

namespace qm::test {
namespace {

namespace fs = std::filesystem;

// Longer than any of these cases needs; a child still running then is hung.
constexpr unsigned kChildSeconds = 20;

// How a child ended: its exit status, or 128 + the signal that ended it.
int Ended(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

// Runs body in a child process (under an alarm) and gives how it ended.
int InChild(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(kChildSeconds);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return Ended(status);
}

unsigned ModeOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return st.st_mode & 07777;
}

// A program with one string constant "abc", written into its own folder.
struct Program {
    Program() {
        SyntheticVb vb;
        const uint32_t form = vb.AddObject("Form1", 0x18083);
        const uint32_t text = vb.AddBstr(u"abc");
        vb.SetConstants(form, {text});
        bytes = vb.Build();
        rva = text - SyntheticVb::kImageBase;
        path = dir.Write("app.exe", bytes);
    }
    std::string RvaText() const {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%X", rva);
        return hex;
    }
    // Loaded for saving, with "abc" replaced by "xyz" in the working copy.
    std::unique_ptr<CVBProgram> OpenEdited(RecordingSink& sink) const {
        auto program = LoadBytesInPlace(sink);
        if (!program) return nullptr;
        ScanStrings(*program);
        const StringEntry* e = program->m_strings.Find(rva);
        if (!e || ReplaceString(*program, e->chars, "xyz", sink) != ReplaceResult::Written) return nullptr;
        return program;
    }
    std::unique_ptr<CVBProgram> LoadBytesInPlace(RecordingSink& sink, const fs::path& at = {}) const {
        auto program = std::make_unique<CVBProgram>((at.empty() ? path : at).string());
        if (!program->Load(sink, MappedFile::Mode::ReadWrite)) return nullptr;
        return program;
    }

    TempDir dir;
    Bytes bytes;
    uint32_t rva = 0;
    fs::path path;
};

TEST(SaveFault, FifoAsTheProgramIsRefusedWithoutWaiting) {
    TempDir dir;
    const fs::path fifo = dir.path() / "app.exe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Nobody ever opens the other end: an open that waited for a writer would hang.
    EXPECT_EQ(InChild([&] {
                  const CliResult r = RunTool({"info", fifo.string()});
                  MappedFile file;
                  std::string error;
                  const bool refused = !file.Map(fifo.string(), MappedFile::Mode::ReadWrite, error) && !error.empty();
                  return r.status == cli::kExitFailed && refused ? 0 : 1;
              }),
              0);
}

TEST(SaveFault, OpeningKeepsTheModeAndSaveKeepsItToo) {
    for (const unsigned mode : {0444u, 0640u}) {
        SCOPED_TRACE(mode);
        Program p;
        ASSERT_EQ(::chmod(p.path.c_str(), mode), 0);
        RecordingSink sink;
        auto program = p.OpenEdited(sink);
        ASSERT_NE(program, nullptr);
        EXPECT_EQ(ModeOf(p.path), mode);  // opened for saving, nothing saved: unchanged
        ASSERT_EQ(Save(*program, sink), 1);
        EXPECT_TRUE(sink.messages.empty());
        EXPECT_EQ(ModeOf(p.path), mode);
        EXPECT_EQ(ReadFileBytes(p.path), Bytes(program->m_pFileCopy(), program->m_pFileCopy() + program->m_dwFileSize));
        EXPECT_EQ(FilesIn(p.dir.path()), (std::set<std::string>{"app.exe"}));
        EXPECT_FALSE(WorkingCopyDiffers(*program));
        EXPECT_FALSE(program->m_view.ChangedOnDisk());
        // The saved file is held as the original was: a second editor is kept out.
        MappedFile second;
        std::string error;
        EXPECT_FALSE(second.Map(p.path.string(), MappedFile::Mode::ReadWrite, error));
    }
}

TEST(SaveFault, SavingThroughALinkWritesItsTarget) {
    Program p;
    const fs::path link = p.dir.path() / "link.exe";
    fs::create_symlink(p.path, link);
    RecordingSink sink;
    auto program = p.LoadBytesInPlace(sink, link);
    ASSERT_NE(program, nullptr);
    program->MutableFileCopy()[program->m_dwFileSize - 1] ^= 0xFF;
    ASSERT_EQ(Save(*program, sink), 1);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadFileBytes(p.path).back(), static_cast<uint8_t>(p.bytes.back() ^ 0xFF));
}

TEST(SaveFault, FileSizeLimitBelowTheProgramLeavesItIntact) {
    Program p;
    ASSERT_EQ(::chmod(p.path.c_str(), 0555), 0);
    // The limit that stops the save also bounds the tool's output files; the CPU limit
    // ends a child that hangs.
    const fault::ChildLimits limited{.outputBytes = p.bytes.size() / 2, .cpuSeconds = kChildSeconds};
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* shown;  // what stderr says besides the system's reason
    } cases[] = {
        {"in place", {"set-string", p.path.string(), p.RvaText(), "xyz", "--in-place"}, "保存文件失败!"},
        {"to OUT", {"set-string", p.path.string(), p.RvaText(), "xyz", "-o", (p.dir.path() / "out.exe").string()},
         "cannot write"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fault::ChildRun run = fault::RunTool(c.args, limited);
        EXPECT_TRUE(run.exited && run.status == cli::kExitFailed) << run.Describe();
        EXPECT_NE(run.err.find(SystemErrorText(EFBIG)), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.shown), std::string::npos) << run.err;
        EXPECT_EQ(ReadFileBytes(p.path), p.bytes);
        EXPECT_EQ(ModeOf(p.path), 0555u);
        EXPECT_EQ(FilesIn(p.dir.path()), (std::set<std::string>{"app.exe"}));  // no temporary file left
    }
    // Without the limit the same command saves, and the mode stays.
    const fault::ChildRun unlimited = fault::RunTool(cases[0].args, {.cpuSeconds = kChildSeconds});
    EXPECT_TRUE(unlimited.exited && unlimited.status == cli::kExitOk) << unlimited.Describe() << unlimited.err;
    EXPECT_NE(ReadFileBytes(p.path), p.bytes);
    EXPECT_EQ(ModeOf(p.path), 0555u);
}

TEST(SaveFault, FileTruncatedWhileOpenCannotFaultTheReaderAndIsNoticed) {
    Program p;
    // In a child: a fault (SIGBUS from a mapping) ends the child, not the suite.
    EXPECT_EQ(InChild([&] {
                  RecordingSink sink;
                  auto program = p.OpenEdited(sink);
                  if (!program || program->m_view.ChangedOnDisk()) return 1;
                  if (::truncate(p.path.c_str(), 0) != 0) return 2;
                  if (!program->m_view.ChangedOnDisk()) return 3;
                  // Everything that compares with the file reads what was read at open.
                  if (!WorkingCopyDiffers(*program)) return 4;
                  unsigned sum = 0;
                  for (size_t i = 0; i < program->View().size; ++i) sum += program->View().data[i];
                  if (sum == 0) return 5;
                  // Saving anyway (the user's choice) writes the whole working copy.
                  if (Save(*program, sink) != 1 || program->m_view.ChangedOnDisk()) return 6;
                  return fs::file_size(p.path) == p.bytes.size() ? 0 : 7;
              }),
              0);
}

TEST(SaveFault, FileRewrittenWhileOpenIsNoticed) {
    Program p;
    RecordingSink sink;
    auto program = p.OpenEdited(sink);
    ASSERT_NE(program, nullptr);
    EXPECT_FALSE(program->m_view.ChangedOnDisk());
    // Another program replaces the file with one of the same size ...
    Bytes other = p.bytes;
    other.back() ^= 1;
    p.dir.Write("other", other);
    fs::rename(p.dir.path() / "other", p.path);
    EXPECT_TRUE(program->m_view.ChangedOnDisk());
    // ... or writes into it in place.
    ASSERT_EQ(Save(*program, sink), 1);
    EXPECT_FALSE(program->m_view.ChangedOnDisk());
    {
        std::FILE* f = std::fopen(p.path.c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        std::fputc('!', f);
        std::fclose(f);
    }
    const timespec later[2] = {{0, UTIME_OMIT}, {::time(nullptr) + 5, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, p.path.c_str(), later, 0), 0);
    EXPECT_TRUE(program->m_view.ChangedOnDisk());
}

}  // namespace
}  // namespace qm::test
