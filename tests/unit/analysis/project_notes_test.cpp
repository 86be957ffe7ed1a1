// The notes file beside a program: read back what was written, hostile texts refused or
// their bad entries dropped, and the names and comments applied to listings and source.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "analysis/ProjectNotes.h"
#include "TestFiles.h"

namespace qm::test {
namespace {

TEST(ProjectNotes, WrittenNotesReadBack) {
    ProjectNotes notes;
    // The names hold a non-ASCII one and the comment holds quotes and a backslash, so the save has
    // to escape them and the load has to undo that.
    notes.names[0x0040CB44] = "ParseHeader";
    notes.names[0x00401000] = "初始化";
    notes.comments[0x0040CB60] = "checks the \"key\" \\ here";
    TempDir dir;
    const std::string path = ProjectNotesPath((dir.path() / "app.exe").string());
    EXPECT_EQ(path, (dir.path() / "app.exe.qmproj").string());
    std::string error;
    // Pre-filled so the next load shows that a missing file clears existing notes instead of
    // keeping them.
    ProjectNotes missing{{{1, "x"}}, {}};
    ASSERT_TRUE(LoadProjectNotes(path, missing, error)) << error;  // no file yet: no notes
    EXPECT_TRUE(missing.empty());
    ASSERT_TRUE(SaveProjectNotes(path, notes, error)) << error;
    ProjectNotes read;
    ASSERT_TRUE(LoadProjectNotes(path, read, error)) << error;
    EXPECT_EQ(read.names, notes.names);
    EXPECT_EQ(read.comments, notes.comments);
}

TEST(ProjectNotes, ReadsWhatAPersonWrites) {
    ProjectNotes notes;
    std::string error;
    ASSERT_TRUE(ParseProjectNotes(R"( {"quillmarsh": 1, "generator": {"by": ["me", 2, null, true]},
        "procedures": [{"name": "Go", "address": "0x0040cb44", "note": {}}],
        "comments": [{"address": "401000", "text": "tab\there\u0000 \ud83d\ude00 "}]} )",
                                  notes, error))
        << error;
    EXPECT_EQ(notes.names, (std::map<uint32_t, std::string>{{0x0040CB44, "Go"}}));
    EXPECT_EQ(notes.comments, (std::map<uint32_t, std::string>{{0x00401000, "tab here  \xF0\x9F\x98\x80"}}));
}

// Entries that break a rule are left out; the rest of the file stands.
TEST(ProjectNotes, EntriesThatBreakARuleAreDropped) {
    ProjectNotes notes;
    std::string error;
    // Dropped cases: a name with a space, a leading digit, a name that looks like a default sub_
    // name, a semicolon, an address longer than 8 hex digits, a non-hex address, no address, an
    // empty name, and a name one byte over kMaxProcNameSize. Comments that are only whitespace or
    // whose text is not a string are also dropped.
    ASSERT_TRUE(ParseProjectNotes(R"({"quillmarsh": 1, "procedures": [
        {"address": "00401000", "name": "Good_1"},
        {"address": "00401004", "name": "has space"},
        {"address": "00401008", "name": "1digit"},
        {"address": "0040100C", "name": "sub_0040100C"},
        {"address": "00401010", "name": "a;b"},
        {"address": "123456789", "name": "TooLongAddress"},
        {"address": "zz", "name": "NotHex"},
        {"name": "NoAddress"},
        {"address": "00401014", "name": ""},
        {"address": "00401018", "name": ")" +
                                      std::string(kMaxProcNameSize + 1, 'a') + R"("}],
        "comments": [{"address": "00401000", "text": "  \n  "}, {"address": "00401004", "text": 5}]})",
                                  notes, error))
        << error;
    EXPECT_EQ(notes.names, (std::map<uint32_t, std::string>{{0x00401000, "Good_1"}}));
    EXPECT_TRUE(notes.comments.empty());
}

TEST(ProjectNotes, TextsThatAreNoNotesFileAreRefused) {
    // Deep holds 100000 nested arrays. Huge holds a string of kMaxNotesFileSize characters, so
    // with its wrapper the text is over that limit.
    const std::string deep = R"({"quillmarsh": 1, "x": )" + std::string(100000, '[') + std::string(100000, ']') + "}";
    const std::string huge = R"({"quillmarsh": 1, "x": ")" + std::string(kMaxNotesFileSize, 'a') + R"("})";
    const std::string cases[] = {
        "",
        "[]",
        R"({"procedures": []})",                   // no version
        R"({"quillmarsh": 2, "procedures": []})",  // a version not known
        R"({"quillmarsh": 1, "procedures": [)",    // cut short
        R"({"quillmarsh": 1, "procedures": [{"address": "1", "name": "a\q"}]})",
        R"({"quillmarsh": 1, "x": "\u12"})",
        "{\"quillmarsh\": 1, \"x\": \"a\nb\"}",  // a raw control character in a string
        R"({"quillmarsh": 1} trailing)",
        R"({"quillmarsh": 1, "x": tru})",
        deep,
        huge,
    };
    for (const std::string& text : cases) {
        // Pre-filled with "Kept": a refused text must leave the notes empty, with no partial or
        // earlier entries kept.
        ProjectNotes notes{{{1, "Kept"}}, {}};
        std::string error;
        EXPECT_FALSE(ParseProjectNotes(text, notes, error)) << text.substr(0, 60);
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(notes.empty());
    }
}

TEST(ProjectNotes, AFileThatIsNoRegularFileIsRefused) {
    TempDir dir;
    // A directory carrying the notes file's name must give an error, not an empty set of notes.
    std::filesystem::create_directory(dir.path() / "d.qmproj");
    ProjectNotes notes;
    std::string error;
    EXPECT_FALSE(LoadProjectNotes((dir.path() / "d.qmproj").string(), notes, error));
    EXPECT_FALSE(error.empty());
}

TEST(ProjectNotes, NamesReplaceWholeTokensOfRenamedProceduresOnly) {
    ProjectNotes notes;
    notes.names[0x0040CB44] = "ParseHeader";
    struct Case {
        std::string text, expected;
    } cases[] = {
        {"[sub_0040CB44]", "[ParseHeader]"},
        {"Call proc_0040CB44(1)", "Call ParseHeader(1)"},
        {"sub_0040cb44", "ParseHeader"},
        {"sub_0040CB44x sub_0040CB441 xsub_0040CB44 sub_0040CB4",
         "sub_0040CB44x sub_0040CB441 xsub_0040CB44 sub_0040CB4"},
        {"sub_00401000 Reference To: sub_0040CB44", "sub_00401000 Reference To: ParseHeader"},
        {"sub_", "sub_"},
    };
    for (const Case& c : cases) EXPECT_EQ(ApplyProcNames(c.text, notes), c.expected) << c.text;
    EXPECT_EQ(ProcNameAt(notes, 0x0040CB44), "ParseHeader");
    // Without a name, ProcNameAt falls back to the sub_ form with eight upper-case hex digits.
    EXPECT_EQ(ProcNameAt(notes, 0x00401000), "sub_00401000");
}

TEST(ProjectNotes, CommentsFollowTheirListingLines) {
    ProjectNotes notes;
    notes.comments[0x00401004] = "the key";
    const std::string listing =
        ":00401000  F5 01000000\tLitI4\t;1\r\n"
        "***********Reference To: sub_0040CB44\r\n"
        ":00401004  14\tExitProc\t;\r\n";
    // The comment joins only the line whose address is 00401004. It goes before the CRLF after two
    // spaces and ";;", and the Reference line is left alone.
    EXPECT_EQ(AnnotateListing(listing, notes),
              ":00401000  F5 01000000\tLitI4\t;1\r\n"
              "***********Reference To: sub_0040CB44\r\n"
              ":00401004  14\tExitProc\t;  ;; the key\r\n");
    // A last line with no line ending is annotated too.
    EXPECT_EQ(AnnotateListing(":00401004  14", notes), ":00401004  14  ;; the key");
    // The text is kMaxCommentSize-1 bytes plus a 3-byte character that would pass the limit. The
    // character is dropped whole rather than split.
    EXPECT_EQ(CleanComment(std::string(kMaxCommentSize - 1, 'a') + "中"), std::string(kMaxCommentSize - 1, 'a'));
}

}  // namespace
}  // namespace qm::test
