// String constant discovery on synthetic programs, and the string map's order.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <utility>

#include "SyntheticVb.h"
#include "TestFiles.h"
#include "platform/Bytes.h"
#include "strings/StringScan.h"

namespace qm::test {
namespace {

// Image base of every synthetic program; subtracting it from a VA gives the RVA that keys the
// string map, as in shared - kBase.
constexpr uint32_t kBase = SyntheticVb::kImageBase;

using Loaded = LoadedProgram;

// Loads the bytes into a fresh LoadedProgram whose dir and sink are handed to LoadBytes. program
// stays null when the bytes are refused, so every caller asserts on it before use.
std::unique_ptr<Loaded> Load(const Bytes& bytes) {
    auto l = std::make_unique<Loaded>();
    l->program = LoadBytes(l->dir, bytes, l->sink);
    return l;
}

// Runs ScanStrings only when loading succeeded. A refused build still comes back, with a null
// program, so the test reports it through ASSERT_NE instead of crashing.
std::unique_ptr<Loaded> Scanned(SyntheticVb& vb) {
    auto l = Load(vb.Build());
    if (l->program) ScanStrings(*l->program);
    return l;
}

// The map's entries in iteration order: (RVA, UTF-8 text).
std::vector<std::pair<uint32_t, std::string>> Listed(const CVBProgram& p) {
    std::vector<std::pair<uint32_t, std::string>> rows;
    // ForEach visits entries in the map's own bucket order, not sorted, so tests that check
    // ordering compare this list directly.
    p.m_strings.ForEach([&](const StringEntry& e) { rows.emplace_back(e.key, StringTextUtf8(p, e)); });
    return rows;
}

// Keeps only the texts and sorts them, dropping RVAs and map order, for tests that care which
// strings were found but not where or in what sequence.
std::vector<std::string> Texts(const CVBProgram& p) {
    std::vector<std::string> texts;
    for (auto& row : Listed(p)) texts.push_back(row.second);
    std::sort(texts.begin(), texts.end());
    return texts;
}

// A counted string whose count is given separately from its units.
uint32_t AddCounted(SyntheticVb& vb, uint32_t count, const std::u16string& units) {
    // Reserves the 4-byte count, two bytes per unit and two more bytes after the units for a
    // terminating zero unit, which is not written here; for u"abc" that is 4 + 6 + 2 = 12 bytes.
    // The count is stored as given, so it may disagree with the units. The returned address is
    // that of the first character, four bytes past the count, where references point.
    uint32_t va = vb.Alloc(4 + 2 * units.size() + 2);
    vb.Put32(va, count);
    for (size_t i = 0; i < units.size(); ++i) vb.Put16(va + 4 + 2 * static_cast<uint32_t>(i), units[i]);
    return va + 4;
}

// An x86 "push imm32" at an address whose alignment modulo 4 is misalign.
void AddPushAt(SyntheticVb& vb, uint32_t target, uint32_t misalign) {
    // With a 4-byte aligned block, adding misalign puts the 0x68 opcode at an address congruent to
    // misalign modulo 4, and the extra misalign bytes keep the 5-byte instruction inside the
    // block. With misalign 3 the opcode sits at offset 3 and the imm32 at offsets 4 to 7 of 11
    // bytes.
    uint32_t at = vb.Alloc(8 + misalign, 4) + misalign;
    vb.Put8(at, 0x68);
    vb.Put32(at + 1, target);
}

TEST(StringMap, IteratesBucketByBucketNewestFirst) {
    StringMap map;
    // Bucket is (key >> 4) % 257, as the third check spells out: 0x10 >> 4 = 1, and 0x1010 >> 4 =
    // 257 wraps to bucket 0.
    EXPECT_EQ(StringMap::Bucket(0x10), 1u);
    EXPECT_EQ(StringMap::Bucket(0x1010), 0u);  // 0x101 = 257
    EXPECT_EQ(StringMap::Bucket(0xFFFFFFFF), (0xFFFFFFFFu >> 4) % 257);
    for (uint32_t key : {0x10u, 0x1010u, 0x0u, 0x20u, 0x1020u, 0x1Fu}) EXPECT_TRUE(map.Insert({key, nullptr}));
    EXPECT_FALSE(map.Insert({0x1010, nullptr}));  // one entry per key
    EXPECT_EQ(map.size(), 6u);
    std::vector<uint32_t> order;
    map.ForEach([&](const StringEntry& e) { order.push_back(e.key); });
    // Buckets come in ascending order, each listing its newest insertion first. Bucket 0 got
    // 0x1010 then 0x0. Bucket 1 got 0x10, then 0x1020 (258 % 257 = 1), then 0x1F. Bucket 2 got
    // only 0x20. Hence 0x0, 0x1010, 0x1F, 0x1020, 0x10, 0x20.
    EXPECT_EQ(order, (std::vector<uint32_t>{0x0, 0x1010, 0x1F, 0x1020, 0x10, 0x20}));
    ASSERT_NE(map.Find(0x1F), nullptr);
    EXPECT_EQ(map.Find(0x1F)->key, 0x1Fu);
    EXPECT_EQ(map.Find(0x30), nullptr);
    // Clear empties every bucket: size drops to zero and a key that was present is no longer
    // found.
    map.Clear();
    EXPECT_EQ(map.size(), 0u);
    EXPECT_EQ(map.Find(0x10), nullptr);
}

TEST(IsCountedWideString, CountMustDescribeTheCharactersExactly) {
    SyntheticVb vb;
    uint32_t abc = vb.AddBstr(u"abc");
    uint32_t early = AddCounted(vb, 8, std::u16string(u"ab\0d", 4));  // zero unit after two of four units
    auto l = Load(vb.Build());
    ASSERT_NE(l->program, nullptr);
    const CVBProgram& p = *l->program;
    const uint8_t* s = p.VaToImage(abc);
    // The count is in bytes and must be even and equal to the bytes before the first zero unit:
    // "abc" is three units, so only 6 passes.
    EXPECT_TRUE(IsCountedWideString(p, s, 6));
    EXPECT_FALSE(IsCountedWideString(p, s, 5));  // odd
    EXPECT_FALSE(IsCountedWideString(p, s, 7));
    EXPECT_FALSE(IsCountedWideString(p, s, 4));  // shorter than the characters
    EXPECT_FALSE(IsCountedWideString(p, s, 8));  // longer
    // early has its zero unit after two units, so a count of 8 overstates it, while 4, exactly the
    // two units before the zero, is accepted.
    EXPECT_FALSE(IsCountedWideString(p, p.VaToImage(early), 8));
    EXPECT_TRUE(IsCountedWideString(p, p.VaToImage(early), 4));
    // A null pointer and a pointer far before the characters, outside the image, are both refused
    // rather than read.
    EXPECT_FALSE(IsCountedWideString(p, nullptr, 2));
    EXPECT_FALSE(IsCountedWideString(p, s - 0x100000, 2));  // not in the image

    // Characters that run to the image's end without a zero unit.
    uint8_t* end = p.RvaToImage(p.m_dwImageSize - 6, 6) + 6;
    // end is one past the image's last byte; filling the last six bytes with 'x' leaves no zero
    // unit before the image ends, so neither count can be confirmed.
    std::memset(end - 6, 'x', 6);
    EXPECT_FALSE(IsCountedWideString(p, end - 6, 6));
    EXPECT_FALSE(IsCountedWideString(p, end - 6, 4));
    // Zeroing the last two bytes makes them the terminating unit, so the 4 bytes of 'x' before
    // them now qualify.
    end[-2] = end[-1] = 0;
    EXPECT_TRUE(IsCountedWideString(p, end - 6, 4));  // the zero unit is the image's last
    // Characters starting exactly at the image's end lie wholly outside it.
    EXPECT_FALSE(IsCountedWideString(p, end, 2));
}

// In this P-code program only constants named by some object's pool are listed. shared is named
// three times across two pools yet appears once, Module1's empty pool adds nothing, and the string
// reached only by a push instruction is left out.
TEST(ScanStrings, PCodeListsWhatThePoolsNameOnce) {
    SyntheticVb vb;
    uint32_t form1 = vb.AddObject("Form1", 0x18083);
    uint32_t form2 = vb.AddObject("Form2", 0x18083);
    uint32_t module = vb.AddObject("Module1", 0x18001);
    uint32_t shared = vb.AddBstr(u"Shared");
    uint32_t hello = vb.AddBstr(u"Hello");
    uint32_t x = vb.AddBstr(u"x");
    uint32_t unnamed = vb.AddBstr(u"Only in code");  // in no pool
    AddPushAt(vb, unnamed, 1);
    vb.SetConstants(form1, {shared, hello});
    vb.SetConstants(form2, {x, shared, shared});
    vb.SetConstants(module, {});
    auto l = Scanned(vb);
    ASSERT_NE(l->program, nullptr);
    EXPECT_EQ(Texts(*l->program), (std::vector<std::string>{"Hello", "Shared", "x"}));
    // Nothing malformed was met, so the scan reports no messages to the sink.
    EXPECT_TRUE(l->sink.messages.empty());
    // Entries are keyed by RVA, and chars points into the loaded working copy at the same file
    // offset the builder gave the string.
    const StringEntry* e = l->program->m_strings.Find(shared - kBase);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(l->program->FileOffsetOf(e->chars), vb.FileOffsetOfVa(shared));
}

TEST(ScanStrings, RejectsEveryMalformedCandidate) {
    SyntheticVb vb;
    uint32_t form = vb.AddObject("Form1", 0x18083);
    uint32_t good = vb.AddBstr(u"ok");
    uint32_t empty = vb.AddBstr(u"");                       // the empty literal
    uint32_t odd = AddCounted(vb, 5, u"abc");                // odd count
    uint32_t longer = AddCounted(vb, 8, u"abc");             // count beyond the zero unit
    uint32_t shorter = AddCounted(vb, 4, u"abc");            // count before the zero unit
    uint32_t zeroInside = AddCounted(vb, 8, std::u16string(u"ab\0d", 4));       // zero unit before the end
    uint32_t huge = AddCounted(vb, 0xFFFFFFFE, u"ab");       // as long as the file or longer
    uint32_t pastEnd = SyntheticVb::kImageBase + 0x200000;   // beyond the image
    // The pool mixes addresses below, at the start of and beyond the image with strings whose
    // count breaks a rule, plus addresses one byte into good and two bytes before it, inside its
    // count; only good itself may yield an entry. huge's count 0xFFFFFFFE is even, so it must be
    // refused for its length, not its parity.
    vb.SetConstants(form, {0, 0x10, kBase, kBase + 2, kBase + 4, pastEnd, 0xFFFFFFFF, empty, odd, longer, shorter,
                           zeroInside, huge, good, good + 1, good - 2});
    auto l = Scanned(vb);
    ASSERT_NE(l->program, nullptr);
    auto rows = Listed(*l->program);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], std::make_pair(good - kBase, std::string("ok")));
}

TEST(ScanStrings, AnyCharacterValueCounts) {
    SyntheticVb vb;
    uint32_t form = vb.AddObject("Form1", 0x18083);
    // The texts cover C0 control units, 0x7F, 0xFFFF, CJK, a surrogate pair and a lone low
    // surrogate. None is a zero unit, so each must be listed with its units returned unchanged.
    const std::u16string texts[] = {u"\x01", u"\r\n", u"\t\x7F\xFFFF", u"打气球", u"\xD83D\xDE00", u"\xDC00"};
    std::vector<uint32_t> pool;
    for (const auto& t : texts) pool.push_back(vb.AddBstr(t));
    vb.SetConstants(form, pool);
    auto l = Scanned(vb);
    ASSERT_NE(l->program, nullptr);
    ASSERT_EQ(l->program->m_strings.size(), std::size(texts));
    for (size_t i = 0; i < pool.size(); ++i) {
        const StringEntry* e = l->program->m_strings.Find(pool[i] - kBase);
        ASSERT_NE(e, nullptr) << i;
        EXPECT_EQ(StringUnits(*l->program, *e), texts[i]) << i;
    }
}

TEST(ScanStrings, PoolsOutsideTheImageOrTheFileAreSkippedSilently) {
    SyntheticVb vb;
    uint32_t outside = vb.AddObject("Outside", 0x18001);
    uint32_t wrapped = vb.AddObject("Wrapped", 0x18001);
    uint32_t tooMany = vb.AddObject("TooMany", 0x18001);
    uint32_t s = vb.AddBstr(u"found");
    vb.SetConstants(outside, {s});
    vb.SetConstants(wrapped, {s});
    vb.SetConstants(tooMany, {s});
    Bytes file = vb.Build();
    // The test treats the dword at +0x34 of an object's info as its pool address and the 16-bit
    // value at +0x28 as its entry count, and patches them after Build.
    auto pool = [&](uint32_t object) { return vb.FileOffsetOfVa(vb.ObjectInfoVa(object) + 0x34); };
    auto count = [&](uint32_t object) { return vb.FileOffsetOfVa(vb.ObjectInfoVa(object) + 0x28); };
    // One pool address lies far beyond the image and the other is 0xFFFFFFFC, where adding even
    // one 4-byte entry wraps past 2^32; both pools must be skipped.
    StoreU32(&file[pool(outside)], kBase + 0x10000000);
    StoreU32(&file[pool(wrapped)], 0xFFFFFFFC);
    // The last pool: 65535 entries, far more than the file holds after it.
    StoreU16(&file[count(tooMany)], 0xFFFF);
    auto l = Load(file);
    ASSERT_NE(l->program, nullptr);
    ScanStrings(*l->program);
    // found is still listed because TooMany's pool starts with it. Entries past the file's end are
    // not read, and none of the three bad pools produces a message.
    EXPECT_EQ(Texts(*l->program), std::vector<std::string>{"found"});
    EXPECT_TRUE(l->sink.messages.empty());
}

TEST(ScanStrings, PoolAtTheVeryEndOfTheFileIsReadNoFurther) {
    SyntheticOptions o;
    o.extraImageSize = 0x1000;  // the pool's place must lie in the image
    SyntheticVb vb(o);
    uint32_t object = vb.AddObject("Module1", 0x18001);
    uint32_t s = vb.AddBstr(u"last");
    vb.SetConstants(object, {s});
    Bytes file = vb.Build();
    // Move the pool to the file's last four bytes and claim 65535 entries.
    const uint32_t poolRva = static_cast<uint32_t>(file.size() - 4 - SyntheticVb::kHeadersSize) + SyntheticVb::kContentRva;
    StoreU32(&file[file.size() - 4], s);
    StoreU32(&file[vb.FileOffsetOfVa(vb.ObjectInfoVa(object) + 0x34)], kBase + poolRva);
    // Only one 4-byte entry fits before the file ends, so of the 65535 claimed entries just s is
    // read.
    StoreU16(&file[vb.FileOffsetOfVa(vb.ObjectInfoVa(object) + 0x28)], 0xFFFF);
    auto l = Load(file);
    ASSERT_NE(l->program, nullptr);
    ScanStrings(*l->program);
    EXPECT_EQ(Texts(*l->program), std::vector<std::string>{"last"});
}

// With P-code off, strings are found through push instructions rather than pools. One reference at
// each of the four alignments shows the search is not limited to aligned addresses, and two pushes
// of the same address still give a single entry.
TEST(ScanStrings, NativeFindsReferencesWhateverTheirAlignment) {
    SyntheticOptions o;
    o.pcode = false;
    SyntheticVb vb(o);
    std::vector<uint32_t> targets;
    for (uint32_t misalign = 0; misalign < 4; ++misalign) {
        uint32_t s = vb.AddBstr(std::u16string(u"at ") + char16_t(u'0' + misalign));
        AddPushAt(vb, s, misalign);
        targets.push_back(s);
    }
    uint32_t unreferenced = vb.AddBstr(u"nobody points here");
    uint32_t twice = vb.AddBstr(u"twice");
    AddPushAt(vb, twice, 3);
    AddPushAt(vb, twice, 2);
    auto l = Scanned(vb);
    ASSERT_NE(l->program, nullptr);
    const CVBProgram& p = *l->program;
    EXPECT_EQ(Texts(p), (std::vector<std::string>{"at 0", "at 1", "at 2", "at 3", "twice"}));
    EXPECT_EQ(p.m_strings.Find(unreferenced - kBase), nullptr);
    for (uint32_t s : targets) EXPECT_NE(p.m_strings.Find(s - kBase), nullptr);
}

TEST(ScanStrings, NativeReferenceInTheImagesLastFourBytesCounts) {
    SyntheticOptions o;
    o.pcode = false;
    SyntheticVb vb(o);
    const uint32_t s = vb.AddBstr(u"tail");
    Bytes file = vb.Build();
    // The section whose raw data reaches furthest is made to end the image, and holds the
    // reference in its last four bytes (its zero padding): the scan's last read.
    const uint32_t pe = vb.PeOffset();
    // These are standard PE fields. pe+6 holds the section count and pe+20 the optional header's
    // size, and the 40-byte section headers follow that header. In each section header, +12 is the
    // virtual address, +16 the raw size and +20 the raw data's file offset.
    const uint32_t table = pe + 24 + LoadU16(&file[pe + 20]);
    uint32_t end = 0, last = 0;
    for (uint32_t i = 0; i < LoadU16(&file[pe + 6]); ++i) {
        const uint8_t* h = &file[table + 40 * i];
        // end tracks the RVA where the furthest-reaching section's raw data ends, and last the
        // matching file offset.
        if (LoadU32(h + 12) + LoadU32(h + 16) > end) {
            end = LoadU32(h + 12) + LoadU32(h + 16);
            last = LoadU32(h + 20) + LoadU32(h + 16);
        }
    }
    ASSERT_LE(last, file.size());
    // The bytes overwritten below must be that section's zero padding, so planting the address
    // changes nothing else.
    ASSERT_EQ(LoadU32(&file[last - 4]), 0u);
    // Offset 56 of the PE32 optional header is SizeOfImage; setting it to end makes the image stop
    // exactly where that section's raw data stops.
    StoreU32(&file[pe + 24 + 56], end);
    // Only the bare address is written, with no push opcode before it, and it must still count as
    // a reference.
    StoreU32(&file[last - 4], s);
    auto l = Load(file);
    ASSERT_NE(l->program, nullptr);
    ASSERT_EQ(l->program->m_dwImageSize, end);
    ScanStrings(*l->program);
    EXPECT_EQ(Texts(*l->program), std::vector<std::string>{"tail"});
}

TEST(AddStringCandidate, ImageStringsMustBeTheWorkingCopysToo) {
    SyntheticOptions o;
    o.extraImageSize = 0x1000;  // image beyond the file's raw data
    SyntheticVb vb(o);
    uint32_t s = vb.AddBstr(u"abc");
    auto l = Load(vb.Build());
    ASSERT_NE(l->program, nullptr);
    CVBProgram& p = *l->program;

    // A counted string that exists only in the image: ImageToFile places it beyond the file.
    const uint32_t rva = p.m_dwImageSize - 0x100;
    // A count of 2 and the unit 'z' go straight into the image 0x100 bytes before its end, where
    // no file bytes lie behind them, so the candidate is refused.
    StoreU32(p.RvaToImage(rva - 4, 4), 2);
    StoreU16(p.RvaToImage(rva, 2), 'z');
    EXPECT_FALSE(AddStringCandidate(p, kBase + rva));

    // The image and the working copy disagree about the characters: not listed.
    uint8_t* inImage = p.VaToImage(s);
    // Changing only the image copy's first character makes it differ from the working copy, and
    // the candidate is refused until the two agree again.
    inImage[0] = 'X';
    EXPECT_FALSE(AddStringCandidate(p, s));
    inImage[0] = 'a';
    EXPECT_TRUE(AddStringCandidate(p, s));
    EXPECT_FALSE(AddStringCandidate(p, s));  // already known
    ASSERT_EQ(p.m_strings.size(), 1u);
    // The stored entry points into the working copy, at the file position of the image characters,
    // not into the image itself.
    EXPECT_EQ(p.m_strings.Find(s - kBase)->chars, p.ImageToFile(inImage));
}

TEST(ScanStrings, MapOrderFollowsBucketsAndInsertion) {
    SyntheticVb vb;
    uint32_t form = vb.AddObject("Form1", 0x18083);
    // Strings 16 bytes apart fall into consecutive buckets; a string 257 * 16 bytes
    // further shares the first one's bucket.
    uint32_t first = vb.AddBstr(u"aaaaa");  // 4 + 10 + 2 = 16 bytes
    uint32_t second = vb.AddBstr(u"bbbbb");
    // Padding of 257 * 16 - 32 bytes after the two 16-byte strings places third exactly 257 * 16
    // bytes after first. Their (rva >> 4) % 257 buckets therefore coincide, while second's is one
    // further on.
    vb.Alloc(257 * 16 - 32);
    uint32_t third = vb.AddBstr(u"ccccc");
    ASSERT_EQ(third - first, 257u * 16);
    vb.SetConstants(form, {first, second, third});
    auto l = Scanned(vb);
    ASSERT_NE(l->program, nullptr);
    std::vector<std::pair<uint32_t, std::string>> expected;
    // Bucket order; within the shared bucket the later insertion comes first.
    uint32_t b1 = StringMap::Bucket(first - kBase), b2 = StringMap::Bucket(second - kBase);
    ASSERT_EQ(b2, (b1 + 1) % 257);
    ASSERT_EQ(StringMap::Bucket(third - kBase), b1);
    // If first sits in bucket 256, second wraps to bucket 0 and is listed before the shared
    // bucket. Otherwise the shared bucket comes first, with third, inserted after first, ahead of
    // it.
    if (b2 == 0) {
        expected = {{second - kBase, "bbbbb"}, {third - kBase, "ccccc"}, {first - kBase, "aaaaa"}};
    } else {
        expected = {{third - kBase, "ccccc"}, {first - kBase, "aaaaa"}, {second - kBase, "bbbbb"}};
    }
    EXPECT_EQ(Listed(*l->program), expected);
}

TEST(ScanStrings, SecondScanAddsNothing) {
    SyntheticVb vb;
    uint32_t form = vb.AddObject("Form1", 0x18083);
    vb.SetConstants(form, {vb.AddBstr(u"one"), vb.AddBstr(u"two")});
    auto l = Scanned(vb);
    ASSERT_NE(l->program, nullptr);
    auto before = Listed(*l->program);
    // A second scan meets the same references; every key is already present, so the map and its
    // order stay as they were.
    ScanStrings(*l->program);
    EXPECT_EQ(Listed(*l->program), before);
    EXPECT_EQ(before.size(), 2u);
}

TEST(ScanStrings, ProgramWithoutObjectsOrStringsHasAnEmptyMap) {
    // Both P-code and native programs with no objects and no strings must give an empty map rather
    // than a failure.
    for (bool pcode : {true, false}) {
        SyntheticOptions o;
        o.pcode = pcode;
        SyntheticVb vb(o);
        auto l = Scanned(vb);
        ASSERT_NE(l->program, nullptr);
        EXPECT_EQ(l->program->m_strings.size(), 0u);
    }
}

TEST(ScanStrings, DamagedProgramsYieldOnlyWellFormedEntries) {
    // Seeded byte damage over programs full of strings and pools; run under the
    // sanitizers this also shows that nothing outside the image or the file is read.
    for (bool pcode : {true, false}) {
        SyntheticOptions o;
        o.pcode = pcode;
        SyntheticVb vb(o);
        uint32_t form = vb.AddObject("Form1", 0x18083);
        std::vector<uint32_t> pool;
        for (int i = 0; i < 40; ++i) {
            pool.push_back(vb.AddBstr(std::u16string(static_cast<size_t>(i % 7 + 1), char16_t(u'a' + i % 26))));
            AddPushAt(vb, pool.back(), static_cast<uint32_t>(i % 4));
        }
        vb.SetConstants(form, pool);
        const Bytes good = vb.Build();
        // A fixed seed per mode makes every run apply the same damage, so a failure can be
        // reproduced.
        std::mt19937 random(pcode ? 1 : 2);
        for (int round = 0; round < 60; ++round) {
            Bytes damaged = good;
            for (int k = 0; k < 24; ++k) {
                // Damage lands only after the headers, so damaged builds can still load and reach
                // the scanner; the modulo keeps each write inside the file.
                size_t at = SyntheticVb::kHeadersSize + random() % (damaged.size() - SyntheticVb::kHeadersSize);
                // Every third write is a zero, making false zero units and zero counts likely; the
                // others are random bytes.
                damaged[at] = static_cast<uint8_t>(k % 3 == 0 ? 0 : random());
            }
            auto l = Load(damaged);
            // Programs the loader refuses are skipped; only scans of loaded programs are checked.
            if (!l->program) continue;
            CVBProgram& p = *l->program;
            ScanStrings(p);
            p.m_strings.ForEach([&](const StringEntry& e) {
                const uint8_t* inImage = p.RvaToImage(e.key, 1);
                ASSERT_NE(inImage, nullptr);
                // key is at least 4, so reading the count four bytes before the characters stays
                // at or after the image's first byte.
                ASSERT_GE(e.key, 4u);
                const uint32_t count = LoadU32(inImage - 4);
                // Each surviving entry must pass IsCountedWideString, report the same byte count
                // and hold no zero unit.
                EXPECT_TRUE(IsCountedWideString(p, inImage, count));
                EXPECT_EQ(StringByteCount(p, e), count);
                EXPECT_EQ(StringUnits(p, e).find(u'\0'), std::u16string::npos);
            });
        }
    }
}

}  // namespace
}  // namespace qm::test
