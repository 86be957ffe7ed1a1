// Save As and the previous version kept by Save, on a synthetic program in a folder of its own.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "Corpus.h"
#include "SyntheticVb.h"
#include "TestFiles.h"
#include "strings/SaveAs.h"
#include "strings/StringEdit.h"

namespace qm::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// A program opened for saving, its working copy edited in its last byte.
struct Edited {
    // Builds a program with one object, loads it for saving and changes its working copy at once;
    // the loaded file appears as program.exe in the folder checks below.
    Edited() {
        SyntheticVb vb;
        vb.AddObject("Form1", 0x18083);
        original = vb.Build();
        program = LoadBytes(dir, original, sink, MappedFile::Mode::ReadWrite);
        if (program) Edit();
    }
    // Increments the last byte of the working copy; even 255 wraps to 0, so the copy always
    // differs from the file afterwards.
    void Edit() { ++program->MutableFileCopy()[program->FileCopy().size - 1]; }
    Bytes WorkingCopy() const {
        const ByteSpan copy = program->FileCopy();
        return {copy.data, copy.data + copy.size};
    }
    // Whether another editor could open path for saving now: the open program holds its lock.
    static bool Lockable(const fs::path& path) {
        MappedFile other;
        std::string error;
        return other.Map(path, MappedFile::Mode::ReadWrite, error);
    }

    TempDir dir;
    RecordingSink sink;
    Bytes original;
    std::unique_ptr<CVBProgram> program;
};

TEST(SaveAs, TheNewFileBecomesTheOpenOneAndTheFirstStaysAsItWas) {
    Edited e;
    ASSERT_TRUE(e.program);
    const std::string first = e.program->Path();
    const std::string copy = (e.dir.path() / "copy.exe").string();
    std::string reason;
    ASSERT_EQ(SaveAs(*e.program, copy, e.sink, reason), 1) << reason;
    EXPECT_TRUE(e.sink.messages.empty());
    // SaveAs makes the new file the program's path.
    EXPECT_EQ(e.program->Path(), copy);
    EXPECT_EQ(ReadFileBytes(copy), e.WorkingCopy());
    EXPECT_EQ(ReadFileBytes(first), e.original);
    EXPECT_FALSE(WorkingCopyDiffers(*e.program));
    // The view no longer reports a change on disk.
    EXPECT_FALSE(e.program->m_view.ChangedOnDisk());
    // The hold moves to the new file and the first one is released.
    EXPECT_FALSE(Edited::Lockable(copy));
    EXPECT_TRUE(Edited::Lockable(first));
    // Save writes the new file from now on; the first one is no longer the program's.
    e.Edit();
    ASSERT_EQ(Save(*e.program, e.sink, reason), 1) << reason;
    EXPECT_EQ(ReadFileBytes(copy), e.WorkingCopy());
    EXPECT_EQ(ReadFileBytes(first), e.original);
    // The new file keeps the first file's permissions.
    EXPECT_EQ(fs::status(copy).permissions(), fs::status(first).permissions());
}

TEST(SaveAs, ALinkAtTheNewNameIsReplacedNotFollowed) {
    Edited e;
    ASSERT_TRUE(e.program);
    const fs::path target = e.dir.Write("elsewhere.exe", {1, 2, 3});
    const fs::path link = e.dir.path() / "copy.exe";
    fs::create_symlink(target, link);
    std::string reason;
    ASSERT_EQ(SaveAs(*e.program, link.string(), e.sink, reason), 1) << reason;
    // The link is replaced by a regular file holding the working copy, while its target keeps its
    // three bytes.
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_EQ(ReadFileBytes(link), e.WorkingCopy());
    EXPECT_EQ(ReadFileBytes(target), (Bytes{1, 2, 3}));
}

TEST(SaveAs, FailureChangesNothingAndKeepsTheOpenFile) {
    Edited e;
    ASSERT_TRUE(e.program);
    const std::string first = e.program->Path();
    // The folder does not exist, so the new file cannot be created.
    const std::string nowhere = (e.dir.path() / "missing" / "copy.exe").string();
    std::string reason;
    EXPECT_EQ(SaveAs(*e.program, nowhere, e.sink, reason), 0);
    EXPECT_EQ(e.sink.Ids(), std::vector<unsigned>{IDS_SAVE_FAILED});
    EXPECT_FALSE(reason.empty());
    // A failed SaveAs keeps the path and the hold on the first file.
    EXPECT_EQ(e.program->Path(), first);
    EXPECT_FALSE(Edited::Lockable(first));
    // No temporary file is left in the folder.
    EXPECT_EQ(FilesIn(e.dir.path()), std::set<std::string>{"program.exe"});  // no temporary left
    // Save still writes the first file afterwards.
    ASSERT_EQ(Save(*e.program, e.sink, reason), 1) << reason;
    EXPECT_EQ(ReadFileBytes(first), e.WorkingCopy());
}

TEST(SaveKeepingPrevious, EachSaveKeepsTheVersionItReplaces) {
    Edited e;
    ASSERT_TRUE(e.program);
    const std::string file = e.program->Path();
    ::chmod(file.c_str(), 0640);
    std::string reason;
    ASSERT_EQ(SaveKeepingPrevious(*e.program, e.sink, reason), 1) << reason;
    EXPECT_TRUE(e.sink.messages.empty());
    // The first save keeps the file as it was loaded under the name with "~".
    EXPECT_EQ(ReadFileBytes(file + "~"), e.original);
    EXPECT_EQ(fs::status(file + "~").permissions(), fs::status(file).permissions());
    const Bytes firstSave = e.WorkingCopy();
    EXPECT_EQ(ReadFileBytes(file), firstSave);
    e.Edit();
    ASSERT_EQ(SaveKeepingPrevious(*e.program, e.sink, reason), 1) << reason;
    // The second save replaces that backup with what the first save wrote.
    EXPECT_EQ(ReadFileBytes(file + "~"), firstSave);
    EXPECT_EQ(ReadFileBytes(file), e.WorkingCopy());
    // Only the file and its one backup remain; no temporary files are left.
    EXPECT_EQ(FilesIn(e.dir.path()), (std::set<std::string>{"program.exe", "program.exe~"}));
}

// What stands at FILE~ is replaced or refused, never written through.
TEST(SaveKeepingPrevious, WhatStandsAtTheBackupNameIsNeverWrittenThrough) {
    Edited e;
    ASSERT_TRUE(e.program);
    const std::string file = e.program->Path();
    const fs::path target = e.dir.Write("elsewhere", {1, 2, 3});
    // A link at the backup name that points at another file.
    fs::create_symlink(target, file + "~");
    std::string reason;
    ASSERT_EQ(SaveKeepingPrevious(*e.program, e.sink, reason), 1) << reason;
    // The link itself is replaced, and its target keeps its three bytes.
    EXPECT_FALSE(fs::is_symlink(file + "~"));
    EXPECT_EQ(ReadFileBytes(file + "~"), e.original);
    EXPECT_EQ(ReadFileBytes(target), (Bytes{1, 2, 3}));
}

TEST(SaveKeepingPrevious, ABackupThatCannotBeWrittenStopsTheSave) {
    Edited e;
    ASSERT_TRUE(e.program);
    const std::string file = e.program->Path();
    fs::create_directory(file + "~");
    // A folder that is not empty cannot be replaced by rename, so the backup cannot be made.
    fs::create_directory(fs::path(file + "~") / "inside");  // a folder that rename cannot replace
    std::string reason;
    EXPECT_EQ(SaveKeepingPrevious(*e.program, e.sink, reason), 0);
    // The save stops with IDS_BACKUP_FAILED, and reason names the backup path.
    EXPECT_EQ(e.sink.Ids(), std::vector<unsigned>{IDS_BACKUP_FAILED});
    EXPECT_NE(reason.find("program.exe~"), std::string::npos) << reason;
    EXPECT_EQ(ReadFileBytes(file), e.original);
    // Since nothing was written, the file stays as loaded and the working copy still differs from
    // it.
    EXPECT_TRUE(WorkingCopyDiffers(*e.program));
    EXPECT_EQ(FilesIn(e.dir.path()), (std::set<std::string>{"program.exe", "program.exe~"}));
}

}  // namespace
}  // namespace qm::test
