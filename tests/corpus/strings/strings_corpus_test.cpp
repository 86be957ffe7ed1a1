// String constants of the real samples: every literal that the original sources' code
// uses is listed by ScanStrings, or the test names why it cannot be; and replacing a
// string on a copy of a sample and saving changes that string's bytes and nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <unordered_map>

#include "Corpus.h"
#include "TestFiles.h"
#include "platform/Bytes.h"
#include "platform/CodePage.h"
#include "strings/StringEdit.h"
#include "strings/StringScan.h"

namespace qm::test {

// Parameterised tests show a sample by its name.
void PrintTo(const CorpusSample& sample, std::ostream* os) { *os << sample.name; }

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// ---- the original sources ----

// A project path ("sub\File.frm", "..\x.bas") under dir, matched without regard to
// letter case as Windows does; empty when some component does not exist.
fs::path ResolveProjectPath(const fs::path& dir, const std::string& windowsPath) {
    fs::path at = dir;
    std::string component;
    std::vector<std::string> components;
    for (char c : windowsPath + "\\") {
        if (c == '\\' || c == '/') {
            if (!component.empty()) components.push_back(component);
            component.clear();
        } else {
            component += c;
        }
    }
    for (const std::string& name : components) {
        if (name == ".") continue;
        if (name == "..") {
            at = at.parent_path();
            continue;
        }
        std::error_code ec;
        fs::path next;
        for (const auto& entry : fs::directory_iterator(at, ec))
            if (Lower(entry.path().filename().string()) == Lower(name)) next = entry.path();
        if (next.empty()) return {};
        at = next;
    }
    return at;
}

// The code files a project compiles: Form=, Module=, Class=, UserControl=, ... lines.
std::vector<fs::path> ProjectCodeFiles(const fs::path& sourceDir, std::vector<std::string>& missing) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(sourceDir)) {
        if (Lower(entry.path().extension().string()) != ".vbp") continue;
        std::ifstream in(entry.path());
        std::string line;
        static const std::regex kItem(R"(^(Form|Module|Class|UserControl|PropertyPage|Designer|UserDocument)=(.*)$)",
                                      std::regex::icase);
        while (std::getline(in, line)) {
            std::smatch m;
            line = Trim(line);
            if (!std::regex_match(line, m, kItem)) continue;
            std::string value = m[2];
            if (size_t semi = value.find(';'); semi != std::string::npos) value = Trim(value.substr(semi + 1));
            fs::path file = ResolveProjectPath(sourceDir, value);
            if (file.empty())
                missing.push_back(value);
            else
                files.push_back(file);
        }
    }
    return files;
}

struct Literal {
    std::string text;     // UTF-8, with "" unescaped
    std::string line;     // the logical line (continuations joined)
    size_t position = 0;  // of the opening quote in line
    std::string file;
};

// The literals of a code file's code section: after the last "Attribute VB_" line
// (before it: the form's or class's description block), outside comments and
// attribute lines.
std::vector<Literal> CodeLiterals(const fs::path& file, unsigned codePage) {
    std::vector<uint8_t> bytes = ReadFileBytes(file);
    std::string text = CodePageToUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                      codePage);
    std::vector<std::string> lines;
    std::string current;
    for (char c : text) {
        if (c == '\n') {
            if (!current.empty() && current.back() == '\r') current.pop_back();
            lines.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    lines.push_back(current);
    size_t codeStart = 0;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind("Attribute VB_", 0) == 0) codeStart = i + 1;

    std::vector<Literal> literals;
    std::string logical;
    for (size_t i = codeStart; i < lines.size(); ++i) {
        std::string line = lines[i];
        std::string trimmed = Trim(line);
        if (trimmed.size() >= 2 && trimmed.compare(trimmed.size() - 2, 2, " _") == 0) {
            logical += trimmed.substr(0, trimmed.size() - 1);
            continue;
        }
        logical += line;
        std::string l = Trim(logical);
        logical.clear();
        std::string lower = Lower(l);
        if (lower.rfind("attribute ", 0) == 0 || lower.rfind("rem ", 0) == 0) continue;
        for (size_t k = 0; k < l.size(); ++k) {
            if (l[k] == '\'') break;  // comment
            if (l[k] != '"') continue;
            Literal lit{{}, l, k, file.filename().string()};
            size_t j = k + 1;
            for (; j < l.size(); ++j) {
                if (l[j] != '"') {
                    lit.text += l[j];
                } else if (j + 1 < l.size() && l[j + 1] == '"') {
                    lit.text += '"';
                    ++j;
                } else {
                    break;
                }
            }
            literals.push_back(lit);
            k = j;
        }
    }
    return literals;
}

// ---- classification of a literal that is not listed ----

enum class Reason {
    Found,
    Empty,             // count 0 is never listed
    DeclareName,       // Lib/Alias of a Declare: ANSI text in the declare's description
    DebugStatement,    // Debug.Print/Assert: removed by the compiler
    OptionalDefault,   // stored with the procedure's parameter description
    Conditional,       // #If/#Const line
    ConstFolded,       // a Const's part that the compiler folded into a longer listed string
    ConstDefinition,   // a Const's text that is not listed: never used, or folded with non-literals
    NotRepresentable,  // the source text does not convert in the program's code page
    Unreferenced,      // the counted string is in the image, but no value refers to it
    Absent,            // not in the image at all: dropped code, or other sources
    Missed,            // in the image and referred to, but not listed: a discovery bug
};

const char* ReasonName(Reason r) {
    switch (r) {
        case Reason::Found: return "found";
        case Reason::Empty: return "empty literal";
        case Reason::DeclareName: return "Declare library or alias name";
        case Reason::DebugStatement: return "Debug statement (removed by the compiler)";
        case Reason::OptionalDefault: return "default of an Optional parameter";
        case Reason::Conditional: return "conditional compilation line";
        case Reason::ConstFolded: return "folded by the compiler into a longer constant";
        case Reason::ConstDefinition: return "Const never used (or folded with characters like vbNullChar)";
        case Reason::NotRepresentable: return "source text not in the program's code page";
        case Reason::Unreferenced: return "in the file, referred to by nothing (the compiler dropped its procedure)";
        case Reason::Absent: return "not in the file (binary built from other sources)";
        case Reason::Missed: return "MISSED";
    }
    return "?";
}

Reason ReasonFromSource(const Literal& lit) {
    static const std::regex kDeclare(R"(\bdeclare\b.*\blib\b)", std::regex::icase);
    static const std::regex kDebug(R"(\bdebug\s*\.\s*(print|assert)\b)", std::regex::icase);
    static const std::regex kOptional(R"(\boptional\b[^,()]*=\s*$)", std::regex::icase);
    static const std::regex kConst(R"(^((public|private|global)\s+)?const\b)", std::regex::icase);
    const std::string before = lit.line.substr(0, lit.position);
    if (lit.text.empty()) return Reason::Empty;
    if (std::regex_search(lit.line, kDeclare)) return Reason::DeclareName;
    if (std::regex_search(before, kDebug)) return Reason::DebugStatement;
    if (std::regex_search(before, kOptional)) return Reason::OptionalDefault;
    if (!lit.line.empty() && lit.line[0] == '#') return Reason::Conditional;
    if (std::regex_search(lit.line, kConst)) return Reason::ConstDefinition;
    if (lit.text.find("\xEF\xBF\xBD") != std::string::npos) return Reason::NotRepresentable;
    return Reason::Found;  // nothing in the source explains it
}

// Image RVAs of the characters of every counted copy of units.
std::vector<uint32_t> CountedCopies(const CVBProgram& p, const std::u16string& units) {
    std::string pattern(4 + 2 * units.size() + 2, '\0');
    StoreU32(reinterpret_cast<uint8_t*>(pattern.data()), static_cast<uint32_t>(2 * units.size()));
    for (size_t i = 0; i < units.size(); ++i)
        StoreU16(reinterpret_cast<uint8_t*>(pattern.data()) + 4 + 2 * i, static_cast<uint16_t>(units[i]));
    std::string_view image(reinterpret_cast<const char*>(p.m_pImage()), p.m_dwImageSize);
    std::vector<uint32_t> rvas;
    for (size_t at = image.find(pattern); at != std::string_view::npos; at = image.find(pattern, at + 1))
        rvas.push_back(static_cast<uint32_t>(at + 4));
    return rvas;
}

struct Tally {
    size_t total = 0;
    std::map<Reason, size_t> byReason;
    std::vector<std::string> missed;
};

Tally CheckSample(const CorpusSample& sample, const CVBProgram& program) {
    std::set<std::string> listed;
    program.m_strings.ForEach([&](const StringEntry& e) { listed.insert(StringTextUtf8(program, e)); });

    std::vector<std::string> missingFiles;
    std::vector<Literal> literals;
    for (const fs::path& file : ProjectCodeFiles(sample.sourceDir, missingFiles)) {
        auto more = CodeLiterals(file, program.CodePage());
        literals.insert(literals.end(), more.begin(), more.end());
    }
    for (const std::string& f : missingFiles) ADD_FAILURE() << "project file not found: " << f;

    // Literals that the source does not explain: where are their counted copies, and
    // does any 32-bit value of the image (at any alignment) refer to one?
    std::vector<std::pair<const Literal*, std::vector<uint32_t>>> unexplained;
    std::unordered_map<uint32_t, bool> referenced;  // VA of a copy -> referred to
    Tally tally;
    tally.total = literals.size();
    for (const Literal& lit : literals) {
        if (listed.count(lit.text)) {
            ++tally.byReason[Reason::Found];
            continue;
        }
        Reason r = ReasonFromSource(lit);
        if (r == Reason::ConstDefinition &&
            std::any_of(listed.begin(), listed.end(),
                        [&](const std::string& t) { return t.find(lit.text) != std::string::npos; }))
            r = Reason::ConstFolded;
        if (r != Reason::Found) {
            ++tally.byReason[r];
            continue;
        }
        std::u16string units;
        EXPECT_TRUE(Utf8ToUtf16(lit.text, units));
        std::vector<uint32_t> copies = CountedCopies(program, units);
        for (uint32_t rva : copies) referenced[program.m_dwImageBase + rva] = false;
        unexplained.emplace_back(&lit, std::move(copies));
    }
    if (!referenced.empty()) {
        for (uint32_t o = 0; o + 4 <= program.m_dwImageSize; ++o) {
            auto it = referenced.find(LoadU32(program.m_pImage() + o));
            if (it != referenced.end()) it->second = true;
        }
    }
    for (const auto& [lit, copies] : unexplained) {
        Reason r = copies.empty() ? Reason::Absent : Reason::Unreferenced;
        for (uint32_t rva : copies)
            if (referenced[program.m_dwImageBase + rva]) r = Reason::Missed;
        ++tally.byReason[r];
        if (r == Reason::Missed) tally.missed.push_back(lit->file + ": \"" + lit->text + "\" in: " + lit->line);
    }
    return tally;
}

std::vector<CorpusSample> SamplesWithSource() {
    std::vector<CorpusSample> samples;
    for (const CorpusSample& s : CorpusSamples())
        if (s.hasSource && s.pcode >= 0) samples.push_back(s);
    return samples;
}

std::vector<CorpusSample> VbSamples() {
    std::vector<CorpusSample> samples;
    for (const CorpusSample& s : CorpusSamples())
        if (s.pcode >= 0 && s.name.rfind("neg-", 0) != 0) samples.push_back(s);
    return samples;
}

std::string TestName(const testing::TestParamInfo<CorpusSample>& info) {
    std::string name = info.param.name;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

std::unique_ptr<CVBProgram> LoadAndScan(const fs::path& file, MappedFile::Mode mode) {
    auto program = std::make_unique<CVBProgram>(file.string());
    NullMessageSink sink;
    if (!program->Load(sink, mode)) return nullptr;
    ScanStrings(*program);
    return program;
}

// ---- literals against the sources ----

class StringsAgainstSources : public testing::TestWithParam<CorpusSample> {};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(StringsAgainstSources);

TEST_P(StringsAgainstSources, EveryCodeLiteralIsListedOrExplained) {
    const CorpusSample& sample = GetParam();
    auto program = LoadAndScan(sample.file, MappedFile::Mode::ReadOnly);
    ASSERT_NE(program, nullptr);
    Tally t = CheckSample(sample, *program);
    ASSERT_GT(t.total, 0u) << "no literals read from " << sample.sourceDir;

    // The report: how many were found, and why the others were not.
    size_t found = t.byReason[Reason::Found];
    size_t explainedBySource = 0;
    for (Reason r : {Reason::Empty, Reason::DeclareName, Reason::DebugStatement, Reason::OptionalDefault,
                     Reason::Conditional, Reason::ConstFolded, Reason::ConstDefinition, Reason::NotRepresentable})
        explainedBySource += t.byReason[r];
    const size_t expected = t.total - explainedBySource;
    std::ostringstream report;
    report << sample.name << ": " << t.total << " literals, " << found << " found (" << (100.0 * found / t.total)
           << "% of all, " << (expected ? 100.0 * found / expected : 100.0) << "% of those the source does not explain)";
    for (const auto& [reason, n] : t.byReason)
        if (reason != Reason::Found && n) report << "; " << ReasonName(reason) << " " << n;
    std::cout << "[ strings  ] " << report.str() << '\n';
    RecordProperty("report", report.str());

    // A literal whose counted copy is in the image and referred to must be listed.
    for (const std::string& m : t.missed) ADD_FAILURE() << "listed nowhere, though referred to: " << m;
    // Most of what the code compiles is found; the rest lies in the file unreferenced
    // or not at all (dropped procedures, a binary older than its sources).
    EXPECT_GE(found, expected * 9 / 10) << report.str();
}

INSTANTIATE_TEST_SUITE_P(Corpus, StringsAgainstSources, testing::ValuesIn(SamplesWithSource()), TestName);

// ---- every listed entry of every sample ----

class StringsOfSample : public testing::TestWithParam<CorpusSample> {};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(StringsOfSample);

TEST_P(StringsOfSample, EveryEntryIsACountedStringInBothCopies) {
    auto program = LoadAndScan(GetParam().file, MappedFile::Mode::ReadOnly);
    ASSERT_NE(program, nullptr);
    const CVBProgram& p = *program;
    EXPECT_GT(p.m_strings.size(), 0u);
    size_t n = 0;
    p.m_strings.ForEach([&](const StringEntry& e) {
        ++n;
        const uint8_t* inImage = p.RvaToImage(e.key, 1);
        ASSERT_NE(inImage, nullptr);
        const uint32_t count = LoadU32(inImage - 4);
        EXPECT_TRUE(count > 0 && count % 2 == 0 && count < p.m_dwFileSize) << std::hex << e.key;
        EXPECT_TRUE(IsCountedWideString(p, inImage, count)) << std::hex << e.key;
        EXPECT_EQ(e.chars, p.ImageToFile(inImage));
        EXPECT_EQ(StringByteCount(p, e), count);
        EXPECT_EQ(std::memcmp(e.chars - 4, inImage - 4, size_t{count} + 6), 0) << std::hex << e.key;
    });
    EXPECT_EQ(n, p.m_strings.size());
}

TEST_P(StringsOfSample, ReplacingAndSavingChangesOnlyThatString) {
    const CorpusSample& sample = GetParam();
    TempDir dir;
    const fs::path copy = dir.path() / "copy.bin";
    fs::copy_file(sample.file, copy);
    const Bytes original = ReadFileBytes(copy);

    auto program = LoadAndScan(copy, MappedFile::Mode::ReadWrite);
    ASSERT_NE(program, nullptr);
    // The longest string: replaced first by a text as long (characters only), then by
    // a shorter one (count and characters).
    StringEntry target;
    uint32_t room = 0;
    program->m_strings.ForEach([&](const StringEntry& e) {
        if (StringByteCount(*program, e) > room) {
            room = StringByteCount(*program, e);
            target = e;
        }
    });
    ASSERT_GE(room, 4u);
    const size_t offset = program->FileOffsetOf(target.chars);
    const std::string sameLength(room / 2, 'Q');
    RecordingSink sink;

    for (const std::string& text : {sameLength, std::string("Qm")}) {
        SCOPED_TRACE(text.size());
        ASSERT_EQ(ReplaceString(*program, target.chars, text, sink), ReplaceResult::Written);
        EXPECT_TRUE(WorkingCopyDiffers(*program));
        ASSERT_EQ(Save(*program, sink), 1);
        EXPECT_FALSE(WorkingCopyDiffers(*program));
        const Bytes saved = ReadFileBytes(copy);
        ASSERT_EQ(saved.size(), original.size());
        const bool shorter = text.size() * 2 < room;
        // Bytes that may differ: the count when the text is shorter, the room, and the PE
        // checksum, which Save computes again where the program carries one.
        const size_t first = shorter ? offset - 4 : offset;
        const size_t checksum = LoadU32(&original[0x3C]) + 24 + 64;
        size_t changed = 0;
        for (size_t i = 0; i < saved.size(); ++i) {
            if (saved[i] == original[i] || (i >= checksum && i < checksum + 4)) continue;
            ++changed;
            EXPECT_TRUE(i >= first && i < offset + room) << "byte " << i << " changed outside the string";
        }
        EXPECT_GT(changed, 0u);
        EXPECT_EQ(LoadU32(&saved[offset - 4]), 2 * text.size());
        for (size_t i = 0; i < room; ++i) {
            uint8_t expected = i < 2 * text.size() && i % 2 == 0 ? static_cast<uint8_t>(text[i / 2]) : 0;
            EXPECT_EQ(saved[offset + i], expected) << i;
        }
        EXPECT_EQ(saved[offset + room], 0);
        EXPECT_EQ(saved[offset + room + 1], 0);
    }
    EXPECT_TRUE(sink.messages.empty());

    // Opened again, the program lists the same strings, the edited one with its new text.
    std::vector<uint32_t> keysBefore;
    program->m_strings.ForEach([&](const StringEntry& e) { keysBefore.push_back(e.key); });
    program.reset();
    auto reopened = LoadAndScan(copy, MappedFile::Mode::ReadOnly);
    ASSERT_NE(reopened, nullptr);
    std::vector<uint32_t> keysAfter;
    reopened->m_strings.ForEach([&](const StringEntry& e) { keysAfter.push_back(e.key); });
    EXPECT_EQ(keysAfter, keysBefore);
    const StringEntry* edited = reopened->m_strings.Find(target.key);
    ASSERT_NE(edited, nullptr);
    EXPECT_EQ(StringTextUtf8(*reopened, *edited), "Qm");
}

INSTANTIATE_TEST_SUITE_P(Corpus, StringsOfSample, testing::ValuesIn(VbSamples()), TestName);

}  // namespace
}  // namespace qm::test
