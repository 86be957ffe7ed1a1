// The bounded reader, the file mapping and the code-page conversions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <locale.h>
#include <optional>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "Corpus.h"
#include "TestFiles.h"
#include "platform/Bytes.h"
#include "platform/CodePage.h"
#include "platform/MappedFile.h"
#include "platform/Messages.h"

namespace qm::test {
namespace {

TEST(ByteSpan, SpansAreCheckedWholeWithoutOverflow) {
    std::vector<uint8_t> bytes{1, 2, 3, 4, 5, 6, 7, 8};
    ByteSpan s{bytes.data(), bytes.size()};
    EXPECT_TRUE(s.Contains(0, 8));
    EXPECT_TRUE(s.Contains(8, 0));   // empty span exactly at the end
    EXPECT_FALSE(s.Contains(9, 0));
    EXPECT_TRUE(s.Contains(4, 4));
    EXPECT_FALSE(s.Contains(5, 4));  // one past the end
    EXPECT_FALSE(s.Contains(1, SIZE_MAX));
    EXPECT_FALSE(s.Contains(SIZE_MAX, 2));
    uint32_t v = 0;
    EXPECT_TRUE(s.ReadU32(4, v));
    EXPECT_EQ(v, 0x08070605u);
    EXPECT_FALSE(s.ReadU32(5, v));
    uint16_t w = 0;
    EXPECT_TRUE(s.ReadU16(6, w));
    EXPECT_FALSE(s.ReadU16(7, w));
    EXPECT_EQ(s.OffsetOf(bytes.data() + 8), 8u);
    EXPECT_EQ(s.OffsetOf(bytes.data() + 9), SIZE_MAX);
    EXPECT_EQ(s.OffsetOf(nullptr), SIZE_MAX);
}

TEST(ByteSpan, TextCountsOnlyWithItsTerminatorInside) {
    const char raw[] = {'a', 'b', 0, 'c', 'd'};
    ByteSpan s{reinterpret_cast<const uint8_t*>(raw), sizeof raw};
    bool ok = false;
    EXPECT_EQ(s.CString(0, SIZE_MAX, &ok), "ab");
    EXPECT_TRUE(ok);
    EXPECT_EQ(s.CString(2, SIZE_MAX, &ok), "");
    EXPECT_TRUE(ok);
    EXPECT_EQ(s.CString(3, SIZE_MAX, &ok), "");  // runs off the end
    EXPECT_FALSE(ok);
    EXPECT_EQ(s.CString(5, SIZE_MAX, &ok), "");
    EXPECT_FALSE(ok);
    EXPECT_EQ(s.CString(0, 1, &ok), "");  // terminator beyond the allowed length
    EXPECT_FALSE(ok);
    EXPECT_EQ(s.CString(0, 2, &ok), "ab");
    EXPECT_TRUE(ok);
}

TEST(ByteSpan, CutTextStopsAtItsLongestLength) {
    const char raw[] = {'a', 'b', 'c', 0, 'd', 'e'};
    ByteSpan s{reinterpret_cast<const uint8_t*>(raw), sizeof raw};
    struct Case {
        size_t offset, maxLength;
        std::string_view text;
        bool cut;
    };
    for (const Case& c : {Case{0, 3, "abc", false},   // terminator exactly at the longest length
                          Case{0, 2, "ab", true},     // longer: cut, terminator not needed
                          Case{4, 2, "de", true},     // cut exactly at the span's end
                          Case{4, 3, "", false},      // runs off the end before its longest length
                          Case{6, 3, "", false}}) {
        bool cut = !c.cut;
        EXPECT_EQ(s.CutText(c.offset, c.maxLength, cut), c.text) << c.offset << ' ' << c.maxLength;
        EXPECT_EQ(cut, c.cut) << c.offset << ' ' << c.maxLength;
    }
}

TEST(CodePage, LanguageIdsGiveTheirCodePages) {
    struct Case {
        uint32_t lcid;
        unsigned codePage;
    } cases[] = {
        {0x0804, 936}, {0x0404, 950}, {0x0C04, 950}, {0x1004, 936}, {0x0411, 932}, {0x0412, 949},
        {0x0419, 1251}, {0x0422, 1251}, {0x0415, 1250}, {0x0408, 1253}, {0x041F, 1254}, {0x040D, 1255},
        {0x0401, 1256}, {0x041E, 874}, {0x0409, 1252}, {0x0407, 1252}, {0x0000, 1252}, {0xFFFFFFFF, 1252},
        {0x041A, 1250}, {0x0C1A, 1251},
    };
    for (const Case& c : cases) EXPECT_EQ(CodePageFromLcid(c.lcid), c.codePage) << std::hex << c.lcid;
}

TEST(CodePage, ConvertsProgramTextsToUtf8AndBack) {
    EXPECT_EQ(CodePageToUtf8("\xB9\xA4\xB3\xCC", 936), "工程");
    EXPECT_EQ(CodePageToUtf8("caf\xE9", 1252), "café");
    EXPECT_EQ(CodePageToUtf8("\xCF\xF0\xE8\xE2\xE5\xF2", 1251), "Привет");
    EXPECT_EQ(CodePageToUtf8("plain", 936), "plain");
    // A lead byte without its trail byte does not convert: it is marked, the rest stays.
    EXPECT_EQ(CodePageToUtf8("ab\xB9", 936), "ab\xEF\xBF\xBD");
    std::string back;
    ASSERT_TRUE(Utf8ToCodePage("工程", 936, back));
    EXPECT_EQ(back, "\xB9\xA4\xB3\xCC");
    EXPECT_FALSE(Utf8ToCodePage("工程", 1252, back));
}

TEST(CodePage, Utf16ConversionsHandleSurrogates) {
    std::u16string units;
    ASSERT_TRUE(Utf8ToUtf16("a工😀", units));
    EXPECT_EQ(units, (std::u16string{u'a', 0x5DE5, 0xD83D, 0xDE00}));
    EXPECT_EQ(Utf16ToUtf8(units), "a工😀");
    EXPECT_EQ(Utf16ToUtf8(std::u16string{0xD83D, u'x'}), "\xEF\xBF\xBDx");  // unpaired
    EXPECT_FALSE(Utf8ToUtf16("\xC0\x80", units));   // overlong
    EXPECT_FALSE(Utf8ToUtf16("\xED\xA0\x80", units));  // encoded surrogate
    EXPECT_FALSE(Utf8ToUtf16("\xE5\xB7", units));   // truncated
}

TEST(Messages, StringTableHoldsEveryId) {
    EXPECT_EQ(MessageText(IDS_NOT_EXE), "不是一个合法的EXE文件!");
    EXPECT_EQ(MessageText(IDS_MAYBE_PACKED), "可能被加壳了:P");
    EXPECT_EQ(MessageText(IDS_UNKNOWN_PROPERTY), "不可识别的属性");
    for (unsigned id = IDS_OLE_INIT_FAILED; id <= IDS_SIGNATURE_DROPPED; ++id) EXPECT_FALSE(MessageText(id).empty()) << id;
    EXPECT_TRUE(MessageText(61445).empty());
    EXPECT_TRUE(MessageText(61470).empty());
}

// Every message has an English text of its own: an empty or copied Chinese text would
// reach English users untranslated.
TEST(Messages, EveryMessageHasEnglish) {
    for (unsigned id = IDS_OLE_INIT_FAILED; id <= IDS_SIGNATURE_DROPPED; ++id) {
        const std::string_view english = MessageText(id, Language::English);
        EXPECT_FALSE(english.empty()) << id;
        EXPECT_NE(english, MessageText(id, Language::Chinese)) << id;
        EXPECT_TRUE(std::all_of(english.begin(), english.end(), [](char c) { return c > 0 && c < 0x7f; })) << id;
    }
    EXPECT_EQ(MessageText(IDS_NOT_VB, Language::English), "Not a VB program!");
}

TEST(Messages, LanguageNamesAreReadLangStyle) {
    const std::pair<const char*, std::optional<Language>> cases[] = {
        {"zh", Language::Chinese},    {"zh_CN.UTF-8", Language::Chinese}, {"zh_TW", Language::Chinese},
        {"en", Language::English},    {"en_US.UTF-8", Language::English}, {"en@quot", Language::English},
        {"", std::nullopt},           {"de_DE.UTF-8", std::nullopt},      {"eng", std::nullopt},
        {"C", std::nullopt},          {"EN", std::nullopt},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(ParseLanguage(name), expected) << name;
}

// The chosen language reaches every engine text: the table, the other texts and the C
// library's error texts.
TEST(Messages, ChosenLanguageReachesEveryEngineText) {
    struct Restore {
        ~Restore() { SetMessageLanguage(Language::Chinese); }
    } restore;
    EXPECT_EQ(MessageLanguage(), Language::Chinese);
    EXPECT_EQ(LocalText(kSystemErrorCaption), "错误");
    SetMessageLanguage(Language::English);
    EXPECT_EQ(MessageText(IDS_STRING_OVERFLOW), "String overflow!");
    EXPECT_EQ(LocalText(kSystemErrorCaption), "Error");
    EXPECT_EQ(LocalText("导出工程文件"), "Exporting the project");
    EXPECT_EQ(LocalText("没有译文"), "没有译文");
    EXPECT_EQ(SystemErrorText(ENOENT), "No such file or directory");
    SetMessageLanguage(Language::Chinese);
    // Chinese error texts need a Chinese UTF-8 locale on the machine.
    if (locale_t chinese = newlocale(LC_MESSAGES_MASK, "zh_CN.UTF-8", nullptr)) {
        freelocale(chinese);
        EXPECT_EQ(SystemErrorText(ENOENT), "没有那个文件或目录");
    }
}

TEST(MappedFile, OnlyAFileOpenedForSavingIsReplacedAndItsNewContentsAreHeld) {
    TempDir dir;
    auto path = dir.Write("f.bin", {1, 2, 3, 4});
    std::string error;
    const uint8_t b[4] = {1, 2, 7, 8};
    {
        MappedFile ro;
        ASSERT_TRUE(ro.Map(path.string(), MappedFile::Mode::ReadOnly, error));
        EXPECT_FALSE(ro.Replace({b, 4}, error));
        EXPECT_EQ(ReadFileBytes(path), (std::vector<uint8_t>{1, 2, 3, 4}));
    }
    MappedFile rw;
    ASSERT_TRUE(rw.Map(path.string(), MappedFile::Mode::ReadWrite, error));
    ASSERT_TRUE(rw.Replace({b, 4}, error)) << error;
    EXPECT_EQ(std::vector<uint8_t>(rw.data(), rw.data() + rw.size()), (std::vector<uint8_t>{1, 2, 7, 8}));
    rw.Unmap();
    EXPECT_EQ(ReadFileBytes(path), (std::vector<uint8_t>{1, 2, 7, 8}));
    // A second editor cannot open the file while one holds it.
    MappedFile first, second;
    ASSERT_TRUE(first.Map(path.string(), MappedFile::Mode::ReadWrite, error));
    EXPECT_FALSE(second.Map(path.string(), MappedFile::Mode::ReadWrite, error));
    EXPECT_FALSE(error.empty());
}

TEST(MappedFile, EmptyFilesMapAndFoldersDoNot) {
    TempDir dir;
    auto path = dir.Write("empty", {});
    MappedFile m;
    std::string error;
    ASSERT_TRUE(m.Map(path.string(), MappedFile::Mode::ReadOnly, error));
    EXPECT_EQ(m.size(), 0u);
    EXPECT_FALSE(m.Map(dir.path().string(), MappedFile::Mode::ReadOnly, error));
}

// Whatever a path names, the read ends at once: a FIFO with no writer, a device that
// never ends and a folder are refused, a file is read only up to the limit.
TEST(ReadRegularFile, ReadsRegularFilesUpToTheLimitAndRefusesTheRest) {
    TempDir dir;
    using Bytes = std::vector<uint8_t>;
    const Bytes four{1, 2, 3, 4};
    const auto file = dir.Write("four", four);
    const auto empty = dir.Write("empty", {});
    const auto fifo = dir.path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto link = dir.path() / "link";
    std::filesystem::create_symlink(file, link);
    const struct {
        std::filesystem::path path;
        uint64_t limit;
        FileReadResult result;
        uint64_t size;
    } cases[] = {
        {file, 4, FileReadResult::Read, 4},      // exactly at the limit
        {file, 3, FileReadResult::TooLarge, 4},  // one byte over
        {empty, 0, FileReadResult::Read, 0},
        {link, 4, FileReadResult::Read, 4},      // a link to a file is the file
        {fifo, 4, FileReadResult::NotRegular, 0},
        {"/dev/zero", 4, FileReadResult::NotRegular, 0},
        {dir.path(), 4, FileReadResult::NotRegular, 0},
        {dir.path() / "missing", 4, FileReadResult::SystemError, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        Bytes bytes{9};
        int error = 0;
        uint64_t size = 99;
        EXPECT_EQ(ReadRegularFile(c.path.string(), c.limit, bytes, error, size), c.result);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(bytes, c.result == FileReadResult::Read ? Bytes(four.begin(), four.begin() + c.size) : Bytes());
        EXPECT_EQ(error, c.result == FileReadResult::SystemError ? ENOENT : 0);
    }
}

}  // namespace
}  // namespace qm::test
