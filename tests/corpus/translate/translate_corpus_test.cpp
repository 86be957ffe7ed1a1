// Translation files on the real samples: export-texts gives a file gettext's msgfmt
// accepts, holding every caption, text and tool tip of the original form files and
// every string constant the program lists (which the strings corpus test matches with
// the literals of the sources); import-texts of that file with every entry translated
// gives a program whose texts all read back translated while every other decoded value
// (names included), every handler and every picture is as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CliRunner.h"
#include "Corpus.h"
#include "TestFiles.h"
#include "analysis/OpenSequence.h"
#include "edit/PropertyEdit.h"
#include "forms/FormDecoder.h"
#include "platform/CodePage.h"
#include "strings/StringScan.h"
#include "translate/TextCatalog.h"
#include "translate/TranslationFile.h"

namespace qm::test {
namespace {

namespace fs = std::filesystem;

using Texts = std::map<std::string, std::string>;  // context -> text

Texts ReadTexts(const fs::path& po) {
    std::vector<TranslationEntry> entries;
    std::string error;
    EXPECT_TRUE(ReadPo(po.string(), entries, error)) << error;
    Texts texts;
    for (const TranslationEntry& e : entries) texts[e.context] = e.source;
    return texts;
}

// A PO string: gettext's escapes, other control characters in octal.
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char octal[8];
                    std::snprintf(octal, sizeof octal, "\\%03o", c);
                    out += octal;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

void WriteTranslated(const fs::path& path, const Texts& sources, const Texts& targets) {
    std::ofstream out(path, std::ios::binary);
    out << "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
    for (const auto& [context, source] : sources)
        out << "msgctxt " << Quoted(context) << "\nmsgid " << Quoted(source) << "\nmsgstr "
            << Quoted(targets.at(context)) << "\n\n";
}

// A quoted VB text with its doubled quotes made single.
std::string Unquoted(std::string value) {
    for (size_t at = value.find("\"\""); at != std::string::npos; at = value.find("\"\"", at + 1)) value.erase(at, 1);
    return value;
}

// The texts of the sample's original sources: the Caption, Text and ToolTipText lines of
// the intrinsic controls (Begin VB.*; the property blobs of ActiveX controls are not
// decoded, and long texts kept in the binary companion, $"x.frx":0000, are left out), and
// the literals of the code.
struct SourceTexts {
    std::set<std::string> formTexts;
    std::set<std::string> literals;
};

SourceTexts ReadSourceTexts(const CorpusSample& sample, unsigned codePage) {
    SourceTexts texts;
    const fs::path project = ProjectFile(sample);
    if (project.empty()) return texts;
    static const std::regex kFile(R"(^(Form|UserControl|PropertyPage|Module|Class)=(.*?)\s*$)", std::regex::icase);
    static const std::regex kBegin(R"(^\s*Begin\s+(\S+)\s.*$)");
    static const std::regex kText(R"re(^\s*(Caption|Text|ToolTipText)\s*=\s*"(.*)"\s*$)re");
    static const std::regex kLiteral(R"re("((?:[^"]|"")*)")re");
    std::ifstream vbp(project);
    for (std::string line; std::getline(vbp, line);) {
        std::smatch m;
        if (!std::regex_match(line, m, kFile)) continue;
        std::string name = m[2];
        if (const size_t semi = name.find(';'); semi != std::string::npos) name = name.substr(semi + 1);
        const fs::path file = FindSourceFile(project.parent_path(), Trim(name));
        const std::vector<uint8_t> bytes = ReadFileBytes(file);
        std::istringstream in(CodePageToUtf8({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, codePage));
        std::vector<bool> intrinsic;  // the open Begin blocks
        int properties = 0;           // open BeginProperty blocks
        bool code = false;
        for (std::string text; std::getline(in, text);) {
            if (!text.empty() && text.back() == '\r') text.pop_back();
            if (text.starts_with("Attribute VB_")) code = true;
            if (code) {
                const std::string beforeComment = text.substr(0, text.find('\''));
                for (auto it = std::sregex_iterator(text.begin(), text.end(), kLiteral); it != std::sregex_iterator(); ++it)
                    if (static_cast<size_t>(it->position()) < beforeComment.size()) texts.literals.insert(Unquoted((*it)[1]));
                continue;
            }
            const std::string trimmed = Trim(text);
            if (std::regex_match(text, m, kBegin)) {
                intrinsic.push_back(std::string(m[1]).starts_with("VB."));
            } else if (trimmed.starts_with("BeginProperty")) {
                ++properties;
            } else if (trimmed == "EndProperty") {
                --properties;
            } else if (trimmed == "End") {
                if (!intrinsic.empty()) intrinsic.pop_back();
            } else if (!intrinsic.empty() && intrinsic.back() && properties == 0 && std::regex_match(text, m, kText)) {
                const std::string value = Unquoted(m[2]);
                if (!value.empty()) texts.formTexts.insert(value);
            }
        }
    }
    return texts;
}

// Everything of a program that a translation must leave alone: every decoded value that
// is not a translated text (names included), every picture's bytes, the handlers.
struct Untouched {
    std::vector<std::string> values;
    std::vector<std::vector<uint8_t>> pictures;
    std::vector<std::string> handlers;  // object, event index, control.procedure, address
};

Untouched UntouchedOf(const fs::path& file, unsigned codePage) {
    RecordingSink sink;
    OpenOptions options;
    options.mode = MappedFile::Mode::ReadOnly;
    options.codePage = codePage;
    auto p = OpenProgram(file.string(), options, sink);
    Untouched u;
    if (!p) {
        ADD_FAILURE() << file << " does not open";
        return u;
    }
    for (size_t f = 0; f < p->m_forms.size(); ++f)
        for (size_t c = 0; c < p->m_forms[f].size(); ++c)
            for (const PropertyItem& item : PropertyItems(*p, f, c))
                if (!IsTranslatedProperty(item.name))
                    u.values.push_back(std::to_string(f) + "." + std::to_string(c) + "." + item.name + " = " +
                                       PropertyDisplayText(*p, f, c, item));
    for (const PictureEntry& picture : p->m_pictures) {
        const size_t offset = p->FileOffsetOf(picture.data);
        const uint8_t* size = p->FileCopy().At(offset, 4);
        const int32_t count = size ? LoadI32(size) : 0;
        const uint8_t* bytes = count > 0 ? p->FileCopy().At(offset + 4, static_cast<size_t>(count)) : nullptr;
        u.pictures.emplace_back(bytes ? bytes : size, bytes ? bytes + count : size);
    }
    for (const ProcList& list : p->m_codeLists)
        for (const ProcGroup& group : list.groups)
            for (const ProcRecord& r : group)
                u.handlers.push_back(std::to_string(list.objectIndex) + " " + std::to_string(r.index) + " " +
                                     r.controlName + "." + r.procName + " @" + std::to_string(r.address));
    return u;
}

// Differences only: a program has hundreds of texts.
void ExpectSameTexts(const Texts& actual, const Texts& expected) {
    // The string search takes any counted UTF-16 run it is pointed at for a string, so an
    // edited text can make one more such run appear (or go); texts of forms cannot. A string
    // that grew moved, and is exported under its new address: strings are compared by text.
    std::multiset<std::string> strings;
    for (const auto& [context, text] : actual) {
        if (context.starts_with("string ")) {
            strings.insert(text);
            continue;
        }
        EXPECT_TRUE(expected.count(context)) << "a text the program did not have: " << context << " = " << text;
    }
    for (const auto& [context, text] : expected) {
        if (context.starts_with("string ")) {
            const auto found = strings.find(text);
            EXPECT_TRUE(found != strings.end()) << context << ": no string reads " << text;
            if (found != strings.end()) strings.erase(found);
            continue;
        }
        const auto found = actual.find(context);
        EXPECT_TRUE(found != actual.end() && found->second == text)
            << context << ": " << (found == actual.end() ? "(none)" : found->second) << " instead of " << text;
    }
}

// The contexts an import report (--json) gives as refused.
std::set<std::string> RefusedContexts(const std::string& json) {
    std::set<std::string> refused;
    static const std::regex entry(R"re("context":"((?:[^"\\]|\\.)*)","outcome":"refused")re");
    for (auto it = std::sregex_iterator(json.begin(), json.end(), entry); it != std::sregex_iterator(); ++it)
        refused.insert((*it)[1].str());
    return refused;
}

void ExpectUntouched(const Untouched& actual, const Untouched& expected) {
    EXPECT_EQ(actual.values, expected.values);
    EXPECT_EQ(actual.handlers, expected.handlers);
    EXPECT_TRUE(actual.pictures == expected.pictures) << "the pictures changed";
}

bool IsPlainWords(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; }) &&
           std::any_of(text.begin(), text.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
}

// The same length: ASCII letters in the other case.
std::string OtherCase(std::string text) {
    for (char& c : text)
        if (std::isalpha(static_cast<unsigned char>(c))) c = static_cast<char>(c ^ 0x20);
    return text;
}

struct Variant {
    std::string name;
    std::string (*translate)(const std::string&);
    bool cjkOnly;  // for a program of code page 936
};

const std::vector<Variant> kVariants = {
    {"same length", [](const std::string& s) { return OtherCase(s); }, false},
    {"longer", [](const std::string& s) { return s + " (translated)"; }, false},
    {"CJK, longer", [](const std::string& s) { return s + "（译文）"; }, true},
};

TEST(TranslateCorpus, ExportedFilesHoldEveryTextAndTranslationsReadBack) {
    const bool haveMsgfmt = std::system("msgfmt --version >/dev/null 2>&1") == 0;
    int samples = 0;
    for (const CorpusSample& sample : CorpusSamples()) {
        if (sample.runtime == "none") continue;
        SCOPED_TRACE(sample.name);
        TempDir dir;
        const fs::path po = dir.path() / "texts.po";
        const CliResult exported = RunTool({"export-texts", sample.file.string(), po.string()});
        if (exported.status != 0) continue;  // a sample the tool rejects
        ++samples;
        if (haveMsgfmt) {
            EXPECT_EQ(std::system(("msgfmt --check -o /dev/null " + po.string() + " 2>/dev/null").c_str()), 0);
        }
        const Texts catalog = ReadTexts(po);

        RecordingSink sink;
        OpenOptions options;
        options.mode = MappedFile::Mode::ReadOnly;
        auto program = OpenProgram(sample.file.string(), options, sink);
        ASSERT_TRUE(program);
        const unsigned codePage = program->CodePage();
        std::set<std::string> exportedTexts;
        for (const auto& [context, text] : catalog) exportedTexts.insert(text);
        program->m_strings.ForEach([&](const StringEntry& e) {
            const std::string text = StringTextUtf8(*program, e);
            if (!text.empty()) {
                EXPECT_TRUE(exportedTexts.count(text)) << "string constant " << text;
            }
        });
        const SourceTexts sources = ReadSourceTexts(sample, codePage);
        if (sample.hasSource) {
            // Some binaries were built from other revisions of their sources: a text the
            // file does not hold at all is not this build's.
            const std::vector<uint8_t> bytes = ReadFileBytes(sample.file);
            const std::string_view file(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            for (const std::string& text : sources.formTexts) {
                std::string stored;
                if (!Utf8ToCodePage(text, codePage, stored) || file.find(stored) == std::string_view::npos) continue;
                EXPECT_TRUE(exportedTexts.count(text)) << "form text of the sources: " << text;
            }
        }

        const Untouched before = UntouchedOf(sample.file, codePage);
        for (const Variant& variant : kVariants) {
            if (variant.cjkOnly && codePage != 936) continue;
            SCOPED_TRACE(variant.name);
            // The string search of a native program also takes some data for strings,
            // which no translator would touch: a string constant is translated when the
            // sources use it as a literal, or, without sources, when it is plain words.
            Texts targets, expected;
            for (const auto& [context, source] : catalog) {
                const bool text = !context.starts_with("string ") ||
                                  (sample.hasSource ? sources.literals.count(source) != 0 : IsPlainWords(source));
                targets[context] = text ? variant.translate(source) : "";
                // A string no translator touches is not looked for: the search may have taken
                // it from bytes that a rewritten form moves.
                if (text || !context.starts_with("string ")) expected[context] = text ? targets[context] : source;
            }
            const fs::path translated = dir.path() / "translated.po";
            WriteTranslated(translated, catalog, targets);
            const fs::path out = dir.path() / "out.exe";
            fs::remove(out);
            CliResult imported = RunTool({"import-texts", sample.file.string(), translated.string(), "-o", out.string()});
            if (imported.status != 0 && !program->m_bPCode) {
                // A native string longer than its place moves only when every place holding its
                // address is an instruction known to take it; the others are refused, with
                // that reason, and the rest goes in with --partial.
                imported = RunTool({"import-texts", sample.file.string(), translated.string(), "-o", out.string(),
                                    "--partial", "--json"});
                const std::set<std::string> refused = RefusedContexts(imported.out);
                EXPECT_FALSE(refused.empty());
                for (const std::string& context : refused) {
                    EXPECT_TRUE(context.starts_with("string ")) << context;
                    expected[context] = catalog.at(context);
                }
                EXPECT_NE(imported.out.find(std::string(MessageText(IDS_STRING_REFS_UNKNOWN))), std::string::npos)
                    << imported.out.substr(0, 600);
                // Nothing else to apply: no program is written.
                if (imported.out.find(R"("applied":0,)") != std::string::npos) continue;
            }
            EXPECT_EQ(imported.status, 0) << imported.out.substr(0, 600) << imported.err;
            if (imported.status != 0) continue;
            const fs::path again = dir.path() / "again.po";
            ASSERT_EQ(RunTool({"export-texts", out.string(), again.string()}).status, 0);
            ExpectSameTexts(ReadTexts(again), expected);
            ExpectUntouched(UntouchedOf(out, codePage), before);
        }
    }
    if (samples == 0) GTEST_SKIP() << "no corpus";
}

}  // namespace
}  // namespace qm::test
