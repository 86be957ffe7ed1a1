// Edits of any length on copies of the real samples: texts shorter, equal, one longer,
// 200 longer and empty in captions, texts, list items and menu captions, CJK text in the
// code-page-936 sample, and string constants shorter, longer and empty. After each edit
// the copy is saved and opened again: the edit reads back; every other value (names
// included), every picture and every other string reads back as before; the code listing
// is the same; the PE headers hold together.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CliRunner.h"
#include "Corpus.h"
#include "EditChecks.h"
#include "TestFiles.h"
#include "analysis/OpenSequence.h"
#include "edit/PropertyEdit.h"
#include "forms/FormDecoder.h"
#include "model/EditSection.h"
#include "strings/StringEdit.h"
#include "strings/StringScan.h"

namespace qm::test {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kClassMenu = 19;

using ItemTexts = std::map<std::string, std::string>;

std::string ItemKey(size_t f, size_t c, const std::string& name) {
    return std::to_string(f) + "." + std::to_string(c) + "." + name;
}

ItemTexts AllItemTexts(const CVBProgram& p) {
    ItemTexts texts;
    for (size_t f = 0; f < p.m_forms.size(); ++f)
        for (size_t c = 0; c < p.m_forms[f].size(); ++c)
            for (const PropertyItem& item : PropertyItems(p, f, c)) {
                PropertyEditValue v;
                std::string shown = PropertyDisplayText(p, f, c, item);
                if (item.kind == PropertyItemKind::TextList && ReadPropertyValue(p, f, c, item, v))
                    for (const std::string& t : v.texts) shown += "|" + t;
                texts[ItemKey(f, c, item.name)] = shown;
            }
    return texts;
}

std::vector<std::vector<uint8_t>> PictureBytes(const CVBProgram& p) {
    std::vector<std::vector<uint8_t>> pictures;
    for (const PictureEntry& picture : p.m_pictures) {
        const int32_t size = LoadI32(picture.data);
        const uint8_t* bytes = size > 0 ? p.FileCopy().At(p.FileOffsetOf(picture.data), 4 + size_t(size)) : nullptr;
        pictures.emplace_back(bytes ? bytes : picture.data, bytes ? bytes + 4 + size : picture.data);
    }
    return pictures;
}

// The strings the code uses. A native program's search also takes any bytes that look like
// a string where some value of the image points (in pictures too): such a find comes and
// goes with the bytes of a rewritten form, and no code uses it.
std::vector<std::string> StringTexts(const CVBProgram& p) {
    std::vector<std::string> texts;
    p.m_strings.ForEach([&](const StringEntry& e) {
        if (p.m_bPCode || p.m_stringRefs.count(e.key)) texts.push_back(StringTextUtf8(p, e));
    });
    std::sort(texts.begin(), texts.end());
    return texts;
}

std::unique_ptr<CVBProgram> Open(const fs::path& path, MappedFile::Mode mode) {
    RecordingSink sink;
    OpenOptions options;
    options.mode = mode;
    auto program = OpenProgram(path.string(), options, sink);
    return program;
}

// The section table and the sizes the loader checks hold together.
void ExpectSoundPe(const std::vector<uint8_t>& file) {
    const uint32_t pe = LoadU32(file.data() + 0x3C);
    const size_t opt = pe + 24;
    const uint16_t count = LoadU16(file.data() + pe + 6);
    const size_t table = opt + LoadU16(file.data() + pe + 20);
    const uint32_t sectionAlign = LoadU32(file.data() + opt + 32), fileAlign = LoadU32(file.data() + opt + 36);
    const uint32_t imageSize = LoadU32(file.data() + opt + 56), headersSize = LoadU32(file.data() + opt + 60);
    ASSERT_LE(table + 40 * size_t{count}, headersSize);
    uint64_t end = 0;
    for (uint16_t i = 0; i < count; ++i) {
        SectionHeader s{};
        std::memcpy(&s, file.data() + table + 40 * i, sizeof s);
        SCOPED_TRACE(std::string(s.Name, strnlen(s.Name, 8)));
        EXPECT_EQ(s.VirtualAddress % sectionAlign, 0u);
        EXPECT_GE(s.VirtualAddress, end);  // ascending, no overlap
        EXPECT_LE(uint64_t{s.PointerToRawData} + s.SizeOfRawData, file.size());
        if (s.SizeOfRawData) {
            EXPECT_EQ(s.PointerToRawData % fileAlign, 0u);
        }
        end = uint64_t{s.VirtualAddress} + (uint64_t{std::max(s.VirtualSize, s.SizeOfRawData)} + sectionAlign - 1) /
                                                 sectionAlign * sectionAlign;
    }
    EXPECT_EQ(imageSize, end);
}

struct TextCase {
    const char* name;
    std::string (*make)(const std::string& old);
};
// The first half of a UTF-8 text, cut between characters.
std::string FirstHalf(const std::string& s) {
    size_t n = s.size() / 2;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    return s.substr(0, n);
}

const TextCase kTextCases[] = {
    {"shorter", [](const std::string& s) { return FirstHalf(s); }},
    {"equal", [](const std::string& s) { return std::string(s.size(), 'q'); }},
    {"one longer", [](const std::string& s) { return s + "w"; }},
    {"200 longer", [](const std::string& s) { return s + std::string(200, 'z'); }},
    {"empty", [](const std::string&) { return std::string(); }},
};

// The first item in the program of a sort: a Caption of a form or control, a Text or
// ToolTipText, a List with items, a menu's Caption.
enum class Target { Caption, Text, List, MenuCaption };
bool FindTarget(const CVBProgram& p, Target target, size_t& f, size_t& c, PropertyItem& found) {
    for (f = 0; f < p.m_forms.size(); ++f)
        for (c = 0; c < p.m_forms[f].size(); ++c) {
            const bool menu = KeyClassIndex(p.m_forms[f][c].front().key) == kClassMenu;
            for (const PropertyItem& item : PropertyItems(p, f, c)) {
                PropertyEditValue v;
                if (!item.enabled || !ReadPropertyValue(p, f, c, item, v)) continue;
                const bool hit = (target == Target::Caption && !menu && item.name == "Caption" && !v.text.empty()) ||
                                 (target == Target::Text && (item.name == "Text" || item.name == "ToolTipText") &&
                                  item.kind == PropertyItemKind::Text) ||
                                 (target == Target::List && item.name == "List" && !v.texts.empty()) ||
                                 (target == Target::MenuCaption && menu && item.name == "Caption");
                if (hit) {
                    found = item;
                    return true;
                }
            }
        }
    return false;
}

// Saves p beside itself, opens the copy again, and checks it against what p had before the
// edit (before), with the edited item's key and its expected text.
void ExpectRoundTrip(CVBProgram& p, const fs::path& saved, const ItemTexts& before,
                     const std::vector<std::vector<uint8_t>>& pictures, const std::vector<std::string>& strings,
                     const std::string& key, const std::string& shown) {
    ExpectSameAsFreshDecode(p);
    RecordingSink sink;
    ASSERT_EQ(Save(p, sink), 1);
    auto reopened = Open(saved, MappedFile::Mode::ReadOnly);
    ASSERT_TRUE(reopened);
    ItemTexts expected = before;
    if (!key.empty()) expected[key] = shown;
    EXPECT_EQ(AllItemTexts(*reopened), expected);
    EXPECT_EQ(PictureBytes(*reopened), pictures);
    if (!strings.empty()) {
        EXPECT_EQ(StringTexts(*reopened), strings);
    }
    ExpectSoundPe(ReadFileBytes(saved));
}

TEST(EditLengthCorpus, TextsOfAnyLengthReadBackWithEverythingElseUnchanged) {
    int edits = 0;
    for (const CorpusSample& sample : CorpusSamples()) {
        if (sample.runtime == "none" || sample.forms <= 0) continue;
        for (Target target : {Target::Caption, Target::Text, Target::List, Target::MenuCaption}) {
            for (const TextCase& variant : kTextCases) {
                SCOPED_TRACE(sample.name + " target " + std::to_string(int(target)) + " " + variant.name);
                TempDir dir;
                const fs::path copy = dir.path() / sample.file.filename();
                fs::copy_file(sample.file, copy);
                auto p = Open(copy, MappedFile::Mode::ReadWrite);
                if (!p) break;  // packed or rejected samples
                size_t f = 0, c = 0;
                PropertyItem item;
                if (!FindTarget(*p, target, f, c, item)) break;
                const ItemTexts before = AllItemTexts(*p);
                const auto pictures = PictureBytes(*p);
                const auto strings = StringTexts(*p);
                PropertyEditValue v;
                ASSERT_TRUE(ReadPropertyValue(*p, f, c, item, v));
                std::string shown;
                if (item.kind == PropertyItemKind::TextList) {
                    for (std::string& t : v.texts) t = variant.make(t);
                    v.texts.erase(std::remove(v.texts.begin(), v.texts.end(), std::string()), v.texts.end());
                    shown = "(List)";
                    for (const std::string& t : v.texts) shown += "|" + t;
                } else {
                    v.text = variant.make(v.text);
                    shown = v.text;
                }
                // The listing names controls and handlers: a text edit leaves it as it was.
                const bool listing = target == Target::Caption && std::string(variant.name) == "200 longer";
                const std::string codeBefore = listing ? RunTool({"code", copy.string()}).out : std::string();
                RecordingSink sink;
                ASSERT_EQ(ApplyPropertyEdit(*p, f, c, item, v, sink), EditResult::Written) << sink.Ids().size();
                ExpectRoundTrip(*p, copy, before, pictures, strings, ItemKey(f, c, item.name), shown);
                if (listing) {
                    EXPECT_EQ(RunTool({"code", copy.string()}).out, codeBefore);
                }
                ++edits;
            }
        }
    }
    if (edits == 0) GTEST_SKIP() << "no corpus sample with forms";
}

const CorpusSample* FindCorpusSample(const std::string& name) {
    for (const CorpusSample& sample : CorpusSamples())
        if (sample.name == name && fs::exists(sample.file)) return &sample;
    return nullptr;
}

TEST(EditLengthCorpus, ChineseTextInACodePage936Program) {
    const CorpusSample* sample = FindCorpusSample("n-cn-hitballoon");
    if (!sample) GTEST_SKIP() << "corpus sample missing";
    TempDir dir;
    const fs::path copy = dir.path() / "program.exe";
    fs::copy_file(sample->file, copy);
    auto p = Open(copy, MappedFile::Mode::ReadWrite);
    ASSERT_TRUE(p);
    ASSERT_EQ(p->CodePage(), 936u);
    size_t f = 0, c = 0;
    PropertyItem item;
    ASSERT_TRUE(FindTarget(*p, Target::Caption, f, c, item));
    const ItemTexts before = AllItemTexts(*p);
    PropertyEditValue v;
    ASSERT_TRUE(ReadPropertyValue(*p, f, c, item, v));
    v.text = "气球游戏：点击每一个飞过屏幕的气球，看看你能得多少分";
    RecordingSink sink;
    ASSERT_EQ(ApplyPropertyEdit(*p, f, c, item, v, sink), EditResult::Written);
    ExpectRoundTrip(*p, copy, before, PictureBytes(*p), StringTexts(*p), ItemKey(f, c, item.name), v.text);
}

// A string constant with a use in the code, on every sample that has one.
TEST(EditLengthCorpus, StringConstantsOfAnyLength) {
    const std::vector<std::pair<const char*, std::string (*)(const std::string&)>> variants = {
        {"shorter", [](const std::string& s) { return FirstHalf(s); }},
        {"200 longer", [](const std::string& s) { return s + std::string(200, 'z'); }},
        {"empty", [](const std::string&) { return std::string(); }},
    };
    int edits = 0, refused = 0, nativeGrown = 0;
    for (const CorpusSample& sample : CorpusSamples()) {
        if (sample.runtime == "none") continue;
        for (const auto& [name, make] : variants) {
            SCOPED_TRACE(sample.name + " " + name);
            TempDir dir;
            const fs::path copy = dir.path() / sample.file.filename();
            fs::copy_file(sample.file, copy);
            auto p = Open(copy, MappedFile::Mode::ReadWrite);
            if (!p) break;
            uint32_t key = 0;
            p->m_strings.ForEach([&](const StringEntry& e) {
                if (!key && p->m_stringRefs.count(e.key) && StringByteCount(*p, e) >= 4) key = e.key;
            });
            if (!key) break;
            const ItemTexts before = AllItemTexts(*p);
            const auto pictures = PictureBytes(*p);
            std::vector<std::string> strings = StringTexts(*p);
            const std::string old = StringTextUtf8(*p, *p->m_strings.Find(key));
            const std::string text = make(old);
            RecordingSink sink;
            const ReplaceResult result = ReplaceString(*p, p->m_strings.Find(key)->chars, std::string_view(text), sink);
            if (result == ReplaceResult::Overflow && !p->m_bPCode) {
                // Native code: refused when some place holding the string's address is no
                // instruction the walk found taking it, and then nothing changed.
                EXPECT_EQ(sink.Ids(), std::vector<unsigned>{IDS_STRING_REFS_UNKNOWN});
                EXPECT_FALSE(WorkingCopyDiffers(*p));
                ++refused;
                continue;
            }
            ASSERT_EQ(result, ReplaceResult::Written);
            // The emptied string stays listed, with what the file holds.
            ASSERT_NE(p->m_strings.Find(key), nullptr);
            EXPECT_EQ(StringTextUtf8(*p, *p->m_strings.Find(key)), text);
            strings.erase(std::find(strings.begin(), strings.end(), old));
            if (!text.empty()) strings.insert(std::upper_bound(strings.begin(), strings.end(), text), text);
            ExpectRoundTrip(*p, copy, before, pictures, strings, "", "");
            ++edits;
            nativeGrown += !p->m_bPCode && text.size() > old.size();
        }
    }
    if (edits == 0) GTEST_SKIP() << "no corpus sample with strings";
    std::printf("string edits: %d written (%d native strings moved), %d refused\n", edits, nativeGrown, refused);
    EXPECT_GT(nativeGrown, 0);
}

}  // namespace
}  // namespace qm::test
