// In-place replacement and Save on synthetic programs.
#include <gtest/gtest.h>

#include <cstring>

#include "Corpus.h"
#include "SyntheticVb.h"
#include "TestFiles.h"
#include "platform/Bytes.h"
#include "platform/CodePage.h"
#include "strings/StringEdit.h"
#include "strings/StringScan.h"
#include "model/EditSection.h"

#include <algorithm>

namespace qm::test {
namespace {

// Entries in m_strings are keyed by virtual address minus this base, as Chars and the reopened
// lookups below do.
constexpr uint32_t kBase = SyntheticVb::kImageBase;

// A P-code program whose one object names the given strings; loaded and scanned.
struct Fixture {
    // Builds a program whose one object, "Form1", has a constant pool with one BSTR per text, then
    // loads and scans it; program stays null when loading fails, which is why every test asserts
    // on it first.
    explicit Fixture(const std::vector<std::u16string>& texts,
                     MappedFile::Mode mode = MappedFile::Mode::ReadWrite, uint32_t lcid = 0x409) {
        SyntheticOptions o;
        o.lcid = lcid;
        SyntheticVb vb(o);
        uint32_t form = vb.AddObject("Form1", 0x18083);
        std::vector<uint32_t> pool;
        for (const auto& t : texts) pool.push_back(vb.AddBstr(t));
        vb.SetConstants(form, pool);
        original = vb.Build();
        // File offsets come from the builder before loading, so they index the original bytes and
        // the working copy alike.
        for (uint32_t va : pool) fileOffsets.push_back(vb.FileOffsetOfVa(va));
        vas = pool;
        program = LoadBytes(dir, original, sink, mode);
        if (program) ScanStrings(*program);
    }
    // Finds the scanned entry by relative address and gives its first character in the working
    // copy, or null when the scan did not list it; vas.at throws on an index past the texts.
    uint8_t* Chars(size_t i) const {
        const StringEntry* e = program->m_strings.Find(vas.at(i) - kBase);
        return e ? e->chars : nullptr;
    }
    // The 32-bit prefix just before the characters counts bytes, not units: "abc" gives 6.
    uint32_t Count(size_t i) const { return LoadU32(Chars(i) - 4); }
    std::u16string Text(size_t i) const { return StringUnits(*program, Chars(i)); }
    // A copy of the whole working copy, m_dwFileSize bytes, to compare against the original build.
    Bytes WorkingCopy() const { return Bytes(program->m_pFileCopy(), program->m_pFileCopy() + program->m_dwFileSize); }
    Bytes OnDisk() const { return ReadFileBytes(program->Path()); }

    TempDir dir;
    RecordingSink sink;
    Bytes original;
    std::vector<uint32_t> vas;
    std::vector<uint32_t> fileOffsets;
    std::unique_ptr<CVBProgram> program;
};

TEST(ReplaceString, SameLengthKeepsTheCount) {
    Fixture f({u"abc"});
    ASSERT_NE(f.program, nullptr);
    EXPECT_EQ(ReplaceString(*f.program, f.Chars(0), "xyz", f.sink), ReplaceResult::Written);
    // Three units of two bytes keep the count at 6.
    EXPECT_EQ(f.Count(0), 6u);
    EXPECT_EQ(f.Text(0), u"xyz");
    EXPECT_TRUE(f.sink.messages.empty());
    // Only the characters changed in the working copy.
    Bytes copy = f.WorkingCopy();
    for (size_t i = 0; i < copy.size(); ++i) {
        // Only the six character bytes at the string's file offset may differ; every other byte
        // must match the original build.
        bool inChars = i >= f.fileOffsets[0] && i < f.fileOffsets[0] + 6;
        if (!inChars) {
            EXPECT_EQ(copy[i], f.original[i]) << i;
        }
    }
}

TEST(ReplaceString, LongerTextMovesIntoTheEditSectionAndThePoolFollows) {
    Fixture f({u"abc", u"other"});
    ASSERT_NE(f.program, nullptr);
    const uint8_t* before = f.Chars(0);
    EXPECT_EQ(ReplaceString(*f.program, f.Chars(0), "a text much longer than its place", f.sink),
              ReplaceResult::Written);
    EXPECT_TRUE(f.sink.messages.empty());
    // The entry now points at a new place in the edit section.
    EXPECT_NE(f.Chars(0), before);
    EXPECT_EQ(f.Text(0), u"a text much longer than its place");
    EXPECT_TRUE(InEditSection(*f.program, f.program->m_strings.Find(f.vas[0] - kBase)->place));
    // The count at the old place is zeroed.
    EXPECT_EQ(LoadU32(before - 4), 0u);  // the old place holds nothing now
    // The pool's other string is untouched by the move.
    EXPECT_EQ(f.Text(1), u"other");
    // Saved and opened again, the pool names the string at its new place.
    ASSERT_EQ(Save(*f.program, f.sink), 1);
    RecordingSink sink;
    // Reopened read-only from the saved bytes under another name, so the lookup goes through the
    // file's pool rather than the edited program.
    auto reopened = LoadBytes(f.dir, ReadFileBytes(f.program->Path()), sink, MappedFile::Mode::ReadOnly, "again.exe");
    ASSERT_NE(reopened, nullptr);
    ScanStrings(*reopened);
    std::vector<std::string> texts;
    reopened->m_strings.ForEach([&](const StringEntry& e) { texts.push_back(StringTextUtf8(*reopened, e)); });
    // Sorted so the check does not depend on the order ForEach visits entries.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"a text much longer than its place", "other"}));
}

TEST(ReplaceString, ShrinkingZeroesTheRestAndTheRoomStays) {
    Fixture f({u"abcdef"});
    ASSERT_NE(f.program, nullptr);
    uint8_t* chars = f.Chars(0);
    EXPECT_EQ(ReplaceString(*f.program, chars, "xy", f.sink), ReplaceResult::Written);
    // "xy" is two units, so the count drops from 12 to 4.
    EXPECT_EQ(f.Count(0), 4u);
    EXPECT_EQ(f.Text(0), u"xy");
    // The two characters and then a zero unit.
    EXPECT_EQ(std::memcmp(chars, "x\0y\0\0\0", 6), 0);
    // Bytes 6 to 11 held the old last three characters and 12 to 13 its zero unit; all of them are
    // zero now.
    for (int i = 6; i < 14; ++i) EXPECT_EQ(chars[i], 0) << i;  // the 8 bytes after the zero unit
    // The room the string was found with stays its own: a longer text up to it fits in place.
    EXPECT_EQ(ReplaceString(*f.program, chars, "abcdef", f.sink), ReplaceResult::Written);
    EXPECT_EQ(f.Chars(0), chars);
    EXPECT_EQ(f.Text(0), u"abcdef");
    EXPECT_TRUE(f.sink.messages.empty());
}

TEST(ReplaceString, RoomIsMeasuredInUtf16Units) {
    Fixture f({u"abcd", u"ab"});
    ASSERT_NE(f.program, nullptr);
    // Four Chinese characters: 12 bytes of UTF-8, 4 UTF-16 units, 8 bytes of room.
    EXPECT_EQ(ReplaceString(*f.program, f.Chars(0), "打气球啊", f.sink), ReplaceResult::Written);
    // "abcd" had 8 bytes of room; four units are 8 bytes, so the text fits and the count is 8.
    EXPECT_EQ(f.Count(0), 8u);
    EXPECT_EQ(f.Text(0), u"打气球啊");
    const uint8_t* place = f.Chars(0);
    EXPECT_EQ(ReplaceString(*f.program, f.Chars(0), "打气球啊啊", f.sink), ReplaceResult::Written);
    // Five units need 10 bytes, more than 8.
    EXPECT_NE(f.Chars(0), place);  // five units: moved
    // A character outside the basic plane takes two units.
    place = f.Chars(1);
    EXPECT_EQ(ReplaceString(*f.program, f.Chars(1), "\xF0\x9F\x98\x80", f.sink), ReplaceResult::Written);
    // "ab" had 4 bytes of room; the surrogate pair is two units, 4 bytes, and fits.
    EXPECT_EQ(f.Count(1), 4u);
    EXPECT_EQ(f.Chars(1), place);
    // With "!" the text is three units, 6 bytes, and moves.
    EXPECT_EQ(ReplaceString(*f.program, f.Chars(1), "\xF0\x9F\x98\x80!", f.sink), ReplaceResult::Written);
    EXPECT_NE(f.Chars(1), place);
    EXPECT_EQ(f.Text(1), u"\U0001F600!");
}

TEST(ReplaceString, ProgramCodePageTextIsConvertedFirst) {
    Fixture f({u"abcd"}, MappedFile::Mode::ReadWrite, 0x804);
    ASSERT_NE(f.program, nullptr);
    // LCID 0x804 gives the program code page 936.
    ASSERT_EQ(f.program->CodePage(), 936u);
    std::string gbk;
    ASSERT_TRUE(Utf8ToCodePage("打气球啊", 936, gbk));
    ASSERT_EQ(gbk.size(), 8u);  // two bytes a character, four units
    // The GBK bytes are converted to UTF-16 before the room is measured: 8 bytes of GBK become 4
    // units, 8 bytes, which fit "abcd"'s room.
    EXPECT_EQ(ReplaceString(*f.program, f.Chars(0), gbk, f.sink, TextEncoding::ProgramCodePage),
              ReplaceResult::Written);
    EXPECT_EQ(f.Text(0), u"打气球啊");
    std::string more;
    ASSERT_TRUE(Utf8ToCodePage("打气球啊啊", 936, more));
    // Five characters arrive as 10 GBK bytes and are written as five units.
    EXPECT_EQ(ReplaceString(*f.program, f.Chars(0), more, f.sink, TextEncoding::ProgramCodePage),
              ReplaceResult::Written);
    EXPECT_EQ(f.Text(0), u"打气球啊啊");
}

TEST(ReplaceString, EmptyTextEmptiesTheString) {
    Fixture f({u"abc"});
    ASSERT_NE(f.program, nullptr);
    uint8_t* chars = f.Chars(0);
    EXPECT_EQ(ReplaceString(*f.program, chars, "", f.sink), ReplaceResult::Written);
    // An empty text leaves a count of 0.
    EXPECT_EQ(f.Count(0), 0u);
    EXPECT_EQ(f.Text(0), u"");
    // The six old character bytes and the old zero unit are all cleared.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(chars[i], 0) << i;
    // Still listed, and editable in its own room.
    ASSERT_NE(f.Chars(0), nullptr);
    EXPECT_EQ(ReplaceString(*f.program, chars, "a", f.sink), ReplaceResult::Written);
    EXPECT_EQ(f.Text(0), u"a");
    // One unit fits the room kept from "abc", so the pointer does not change.
    EXPECT_EQ(f.Chars(0), chars);
}

TEST(ReplaceString, BadInputWritesNothing) {
    Fixture f({u"abc"});
    ASSERT_NE(f.program, nullptr);
    // Invalid UTF-8 is refused before anything is written.
    EXPECT_EQ(ReplaceString(*f.program, f.Chars(0), "\xFF\xFE", f.sink), ReplaceResult::InvalidText);
    EXPECT_EQ(ReplaceString(*f.program, nullptr, "x", f.sink), ReplaceResult::NotAString);
    // A pointer into the working copy that is not a listed string is refused, as is null.
    EXPECT_EQ(ReplaceString(*f.program, f.program->m_pFileCopy() + 2, "x", f.sink), ReplaceResult::NotAString);
    uint8_t outside[8] = {2, 0, 0, 0, 'a', 0, 0, 0};
    // Bytes shaped like a string but outside the working copy are refused too.
    EXPECT_EQ(ReplaceString(*f.program, outside + 4, "x", f.sink), ReplaceResult::NotAString);
    // Readers clamp a count that claims more than the working copy holds after the characters.
    uint8_t* chars = f.Chars(0);
    // Claims a count as large as the whole file.
    StoreU32(chars - 4, f.program->m_dwFileSize);
    const size_t offset = f.program->FileOffsetOf(chars);
    // StringByteCount stops at the working copy's end, less two bytes: with file size F and
    // character offset O it gives F - O - 2.
    EXPECT_EQ(StringByteCount(*f.program, chars), f.program->m_dwFileSize - offset - 2);
    // The true count is put back so the working copy can be compared with the original below.
    StoreU32(chars - 4, 6);
    EXPECT_EQ(StringUnits(*f.program, nullptr), u"");
    EXPECT_EQ(StringUnits(*f.program, f.program->m_pFileCopy() + 2), u"");
    // Only one byte remains before the end, which is too little for any character, so the count is
    // 0.
    EXPECT_EQ(StringByteCount(*f.program, f.program->m_pFileCopy() + f.program->m_dwFileSize - 1), 0u);
    EXPECT_TRUE(f.sink.messages.empty());
    // Every refused call left the working copy as it was built.
    EXPECT_EQ(f.WorkingCopy(), f.original);
}

TEST(ReplaceString, EditsTheImageAndTheWorkingCopyNeverTheDisk) {
    Fixture f({u"abc"});
    ASSERT_NE(f.program, nullptr);
    // A freshly loaded program matches its file.
    EXPECT_FALSE(WorkingCopyDiffers(*f.program));
    ASSERT_EQ(ReplaceString(*f.program, f.Chars(0), "xyz", f.sink), ReplaceResult::Written);
    EXPECT_TRUE(WorkingCopyDiffers(*f.program));
    // The loaded image at the string's virtual address changes along with the working copy.
    EXPECT_EQ(std::memcmp(f.program->VaToImage(f.vas[0]), "x\0y\0z\0", 6), 0);
    EXPECT_EQ(f.OnDisk(), f.original);  // nothing reaches the disk before Save
}

TEST(Save, UnchangedProgramIsWrittenWithIdenticalBytes) {
    Fixture f({u"abc"});
    ASSERT_NE(f.program, nullptr);
    // Save writes the working copy even when nothing changed; the bytes come out identical.
    EXPECT_EQ(Save(*f.program, f.sink), 1);
    EXPECT_TRUE(f.sink.messages.empty());
    EXPECT_EQ(f.OnDisk(), f.original);
}

TEST(Save, WritesEveryEditAndCanSaveAgain) {
    Fixture f({u"abc", u"hello"});
    ASSERT_NE(f.program, nullptr);
    ASSERT_EQ(ReplaceString(*f.program, f.Chars(0), "xyz", f.sink), ReplaceResult::Written);
    ASSERT_EQ(ReplaceString(*f.program, f.Chars(1), "hi", f.sink), ReplaceResult::Written);
    EXPECT_EQ(Save(*f.program, f.sink), 1);
    // Saving brings the file in line with the working copy again.
    EXPECT_FALSE(WorkingCopyDiffers(*f.program));
    EXPECT_EQ(f.OnDisk(), f.WorkingCopy());
    ASSERT_EQ(ReplaceString(*f.program, f.Chars(1), "ok", f.sink), ReplaceResult::Written);
    EXPECT_EQ(Save(*f.program, f.sink), 1);
    EXPECT_TRUE(f.sink.messages.empty());
    Bytes disk = f.OnDisk();
    // In-place edits leave the file's size unchanged.
    EXPECT_EQ(disk.size(), f.original.size());
    EXPECT_EQ(disk, f.WorkingCopy());

    // The saved file, opened again, lists the new texts at the same places.
    RecordingSink sink;
    // Only the path is given here; loading happens after the edited program is gone.
    auto reopened = std::make_unique<CVBProgram>(f.program->Path());
    // The edited program holds the file mapped for saving; dropping it releases that hold before
    // the reload.
    f.program.reset();  // releases the file's lock
    ASSERT_EQ(reopened->Load(sink, MappedFile::Mode::ReadOnly), 1);
    ScanStrings(*reopened);
    ASSERT_EQ(reopened->m_strings.size(), 2u);
    // Both texts are found at their original relative addresses.
    EXPECT_EQ(StringTextUtf8(*reopened, *reopened->m_strings.Find(f.vas[0] - kBase)), "xyz");
    EXPECT_EQ(StringTextUtf8(*reopened, *reopened->m_strings.Find(f.vas[1] - kBase)), "ok");
}

TEST(Save, FailureShows61453) {
    // A program mapped read-only cannot be written back.
    Fixture f({u"abc"}, MappedFile::Mode::ReadOnly);
    ASSERT_NE(f.program, nullptr);
    ASSERT_EQ(ReplaceString(*f.program, f.Chars(0), "xyz", f.sink), ReplaceResult::Written);
    std::string reason;
    // Save returns 0 and fills reason.
    EXPECT_EQ(Save(*f.program, f.sink, reason), 0);
    ASSERT_EQ(f.sink.messages.size(), 1u);
    EXPECT_EQ(f.sink.messages[0].id, IDS_SAVE_FAILED);
    EXPECT_EQ(f.sink.messages[0].icon, MessageIcon::Error);
    // The default message language is Chinese, so the table's Chinese text is shown.
    EXPECT_EQ(f.sink.messages[0].text, "保存文件失败!");
    EXPECT_FALSE(reason.empty());
    // The failed save leaves the file as it was built.
    EXPECT_EQ(f.OnDisk(), f.original);
}

TEST(Save, PlugsIntoTheWorkbenchAsAPlainFunction) {
    // Taking the address selects the two-argument Save, checking that it exists with this exact
    // type.
    int (*save)(CVBProgram&, IMessageSink&) = &Save;
    Fixture f({u"abc"});
    ASSERT_NE(f.program, nullptr);
    EXPECT_EQ(save(*f.program, f.sink), 1);
}

TEST(Save, ProgramThatWasNeverLoadedCannotBeSaved) {
    RecordingSink sink;
    CVBProgram program("/nonexistent/a.exe");
    // A program that was never loaded has no working copy to write: Save returns 0, reports
    // IDS_SAVE_FAILED, and reports no unsaved change.
    EXPECT_EQ(Save(program, sink), 0);
    EXPECT_EQ(sink.Ids(), std::vector<unsigned>{IDS_SAVE_FAILED});
    EXPECT_FALSE(WorkingCopyDiffers(program));
}

}  // namespace
}  // namespace qm::test
