// The file steps of a target run: the working copy takes the file's place, the file
// waits under its backup name, and every failure puts things back as they were.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

#include "Corpus.h"
#include "TestFiles.h"
#include "platform/TargetFiles.h"

namespace qm::test {
namespace {

namespace fs = std::filesystem;

// The two contents have the same length and share only the leading 'M','Z', so comparing a file's
// bytes with either one tells which of the two it holds.
const std::vector<uint8_t> kOriginal{'M', 'Z', 1, 2, 3, 4, 5, 6};
const std::vector<uint8_t> kEdited{'M', 'Z', 9, 9, 9, 9, 9, 9};

// Span only points into the vector, so the vector must outlive the span; the namespace-scope
// constants always do.
ByteSpan Span(const std::vector<uint8_t>& bytes) { return {bytes.data(), bytes.size()}; }

// Keeps only the permission and special bits (mask 07777) and gives 0 when stat fails, so a
// missing file never matches a real mode such as 0750.
mode_t ModeOf(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(TargetFiles, TheWorkingCopyRunsInPlaceAndTheOriginalComesBack) {
    TempDir dir;
    const fs::path path = dir.Write("my prog.exe", kOriginal);
    // A mode other than the usual default, so the check after the swap shows that the working copy
    // takes over the original's mode.
    ASSERT_EQ(::chmod(path.c_str(), 0750), 0);
    const std::string backup = TargetBackupPath(path.string());
    // The backup name is the path with ".backup" appended, space in "my prog.exe" and all.
    EXPECT_EQ(backup, path.string() + ".backup");

    std::string error;
    ASSERT_TRUE(SwapInWorkingCopy(path.string(), Span(kEdited), error)) << error;
    EXPECT_EQ(ReadFileBytes(path), kEdited);
    EXPECT_EQ(ModeOf(path), mode_t{0750});
    EXPECT_EQ(ReadFileBytes(backup), kOriginal);

    // Restoring moves the backup back over the path, which is why the backup no longer exists
    // afterwards.
    ASSERT_TRUE(RestoreFromBackup(path.string(), error)) << error;
    EXPECT_EQ(ReadFileBytes(path), kOriginal);
    EXPECT_FALSE(fs::exists(backup));

    // Nothing left to restore: the file stays as it is.
    EXPECT_FALSE(RestoreFromBackup(path.string(), error));
    // With no backup the call fails, and the error names the backup path it looked for.
    EXPECT_NE(error.find(backup), std::string::npos);
    EXPECT_EQ(ReadFileBytes(path), kOriginal);
}

TEST(TargetFiles, AnExistingBackupIsNeverReplaced) {
    TempDir dir;
    const fs::path path = dir.Write("p.exe", kOriginal);
    const fs::path backup = dir.Write("p.exe.backup", {'o', 'l', 'd'});
    std::string error;
    // An old backup blocks the swap, and the error names it; neither file is touched.
    EXPECT_FALSE(SwapInWorkingCopy(path.string(), Span(kEdited), error));
    EXPECT_NE(error.find(backup.string()), std::string::npos);
    EXPECT_EQ(ReadFileBytes(path), kOriginal);
    EXPECT_EQ(ReadFileBytes(backup), (std::vector<uint8_t>{'o', 'l', 'd'}));
}

TEST(TargetFiles, AWriteThatFailsPutsTheOriginalBack) {
    TempDir dir;
    const fs::path path = dir.Write("p.exe", kOriginal);
    // 64 KiB, well past the 4096-byte limit set below, so the write stops part way.
    std::vector<uint8_t> large(64 * 1024, 0x5a);

    // A file-size limit below the copy's size makes the write fail part way.
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Ignoring SIGXFSZ turns an over-limit write into a failing call instead of a signal that ends
    // the test process.
    void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    limited.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    std::string error;
    const bool swapped = SwapInWorkingCopy(path.string(), Span(large), error);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(swapped);
    EXPECT_NE(error.find(path.string()), std::string::npos);
    EXPECT_EQ(ReadFileBytes(path), kOriginal);
    // After the failure no backup is left behind.
    EXPECT_FALSE(fs::exists(TargetBackupPath(path.string())));
}

TEST(TargetFiles, AMissingFileChangesNothing) {
    TempDir dir;
    const fs::path path = dir.path() / "gone.exe";
    std::string error;
    EXPECT_FALSE(SwapInWorkingCopy(path.string(), Span(kEdited), error));
    EXPECT_FALSE(error.empty());
    // Neither the path nor a backup is created for a missing file.
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(fs::exists(TargetBackupPath(path.string())));
}

}  // namespace
}  // namespace qm::test
