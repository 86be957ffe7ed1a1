// How much of the original sources the decompiler gives back, on every P-code sample
// with sources. Each event procedure of the sources is matched with the decompiled
// procedure of the same object, control and event, and each of its statements counts when
// the decompiled procedure holds it (each decompiled statement matches once).
//
// Both sides are normalised first: comments and blank lines dropped, lines joined at
// " _", statements split at ':', the keyword Call and the type suffixes $ & % removed, case
// folded, blanks removed outside string literals, and the names of locals, parameters and
// module variables replaced by one placeholder (compiled code keeps no such names; on the
// decompiled side they are var_, arg_, mvar_, gvar_ names and the header's parameters).
// Module variables are the object's own and the public ones of the standard modules; in a
// module without Option Explicit, the names a procedure assigns that are not controls nor
// module variables are its undeclared locals.
// Declarations (Dim, Static, Const) are not statements.
//
// Beside the share found, the check reports how many statements name a procedure, label or
// constant that the program does not keep at all (private procedures and labels are
// compiled to addresses, constants to values), which bounds the share any decompiler can
// reach, and fails when a found statement names one (it can only have been invented).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "CliRunner.h"
#include "Corpus.h"
#include "TestFiles.h"
#include "analysis/OpenSequence.h"
#include "decompile/Decompiler.h"
#include "export/TypeLib.h"
#include "model/VBProgram.h"
#include "platform/CodePage.h"

namespace qm::test {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPlaceholder = "#";

// The share of source statements found, per sample, that the decompiler reaches: each
// figure sits just below the one measured, so that a regression fails.
const std::map<std::string, double> kFloors = {
    {"pc-enumresources", 0.79},   // 32 of 40
    {"pc-floppyforensics", 0.63}, // 182 of 287: its author writes KeyCode's Case labels as numbers
    {"pc-myauttoexe", 0.54},      // 353 of 642
    // 262 of 408, with the corpus's common controls: its 12 handlers of Winsock and ListView
    // controls are measured since they are listed (237 of 335 before, without them)
    {"pc-simpleftp", 0.64},
};

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool IsIdent(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The code part of a line: up to a comment outside string literals.
std::string StripComment(const std::string& line) {
    bool inString = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') inString = !inString;
        if (!inString && line[i] == '\'') return line.substr(0, i);
    }
    return line;
}

// Splits at ':' outside string literals (a label's colon leaves an empty part).
std::vector<std::string> SplitStatements(const std::string& line) {
    std::vector<std::string> parts(1);
    bool inString = false;
    for (char c : line) {
        if (c == '"') inString = !inString;
        if (c == ':' && !inString)
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

// One statement in the compared form, or empty for none. flagged: set when the statement
// names one of those names as a word of its own (outside string literals; a member after a
// dot is another object's). The compared form joins the words, so it cannot tell that later.
std::string Normalise(std::string statement, const std::set<std::string>& names,
                      const std::set<std::string>& flagNames = {}, bool* flagged = nullptr) {
    const size_t first = statement.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    statement = statement.substr(first);
    std::string lowerStart = Lower(statement.substr(0, 7));
    if (lowerStart.starts_with("rem ") || lowerStart == "rem") return {};
    for (std::string_view decl : {"dim ", "static ", "const ", "private const ", "public const "})
        if (Lower(statement.substr(0, decl.size())) == decl) return {};
    if (Lower(statement.substr(0, 5)) == "call ") statement = statement.substr(5);
    // Tokens: identifiers (names replaced, suffixes dropped), strings kept, blanks dropped.
    std::string out;
    for (size_t i = 0; i < statement.size();) {
        const char c = statement[i];
        if (c == '"') {
            const size_t end = statement.find('"', i + 1);
            const size_t stop = end == std::string::npos ? statement.size() : end + 1;
            out += statement.substr(i, stop - i);
            i = stop;
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            size_t j = i;
            while (j < statement.size() && IsIdent(statement[j])) ++j;
            std::string word = Lower(statement.substr(i, j - i));
            if (j < statement.size() && (statement[j] == '$' || statement[j] == '%' ||
                                         (statement[j] == '&' && (j + 1 == statement.size() || !IsIdent(statement[j + 1])))))
                ++j;
            const bool member = !out.empty() && out.back() == '.';
            // A member is another object's, but a procedure after its module's name is the
            // module's own.
            size_t qualifier = out.size() - (member ? 1 : 0);
            while (qualifier > 0 && IsIdent(out[qualifier - 1])) --qualifier;
            const std::string qualified = out.substr(qualifier, out.size() - qualifier) + word;
            if (flagged && (flagNames.count(member ? qualified : word) || (member && flagNames.count("." + word))))
                *flagged = true;
            out += !member && names.count(word) ? std::string(kPlaceholder) : word;
            i = j;
        } else if (c == ' ' || c == '\t') {
            ++i;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// The names a decompiled procedure gives locals, parameters and module variables.
std::set<std::string> DecompiledNames(const std::string& source) {
    static const std::regex kName(R"(\b(?:var|arg|mvar|gvar)_[0-9A-Fa-f]+\b)");
    static const std::regex kParam(R"(\b(\w+) As \w+)");
    std::set<std::string> names;
    for (std::sregex_iterator it(source.begin(), source.end(), kName), end; it != end; ++it) names.insert(Lower(it->str()));
    const std::string header = source.substr(0, source.find('\n'));
    for (std::sregex_iterator it(header.begin(), header.end(), kParam), end; it != end; ++it)
        names.insert(Lower((*it)[1].str()));
    return names;
}

// Normalised statements of a procedure's body lines; each flagged when it names one of
// flagNames.
struct Statement {
    std::string text;
    bool flagged = false;
};
std::vector<Statement> Statements(const std::vector<std::string>& body, const std::set<std::string>& names,
                                  const std::set<std::string>& flagNames = {}) {
    std::vector<Statement> out;
    for (const std::string& line : body)
        for (const std::string& part : SplitStatements(StripComment(line))) {
            Statement s;
            s.text = Normalise(part, names, flagNames, &s.flagged);
            if (!s.text.empty()) out.push_back(std::move(s));
        }
    return out;
}

// The first identifier of each comma-separated part (after a keyword prefix).
void DeclaredNames(std::string list, std::set<std::string>& names) {
    static const std::regex kPrefix(R"(^\s*(?:Optional\s+|ByVal\s+|ByRef\s+|ParamArray\s+|WithEvents\s+)*(\w+))",
                                    std::regex::icase);
    int depth = 0;
    std::string part;
    list += ',';
    for (char c : list) {
        if (c == '(') ++depth;
        if (c == ')') --depth;
        if (c == ',' && depth == 0) {
            std::smatch m;
            if (std::regex_search(part, m, kPrefix)) names.insert(Lower(m[1]));
            part.clear();
        } else {
            part += c;
        }
    }
}

struct SourceProc {
    std::string name;              // "Command1_Click", lower case
    std::vector<std::string> body; // lines between header and end
    std::set<std::string> names;   // its parameters and locals
    std::set<std::string> assigned;  // targets of its assignments
};

struct SourceModule {
    std::string objectName;  // lower case
    std::set<std::string> moduleNames;
    std::set<std::string> publicNames;   // module variables other modules see
    std::set<std::string> controlNames;  // lower case
    bool explicitNames = false;          // Option Explicit: every local is declared
    std::vector<SourceProc> procs;
};

SourceModule ReadModule(const fs::path& path) {
    static const std::regex kObjectName(R"re(^Attribute VB_Name = "([^"]+)")re", std::regex::icase);
    static const std::regex kProc(
        R"(^\s*(?:(?:Private|Public|Friend)\s+)?(?:Static\s+)?(?:Sub|Function|Property\s+(?:Get|Let|Set))\s+(\w+)\s*\((.*)\))",
        std::regex::icase);
    static const std::regex kEnd(R"(^\s*End\s+(?:Sub|Function|Property)\b)", std::regex::icase);
    static const std::regex kModuleVar(R"(^\s*(?:Dim|Private|Public|Global|Static)\s+(?!Sub\b|Function\b|Declare\b|Const\b|Type\b|Enum\b|Property\b|Event\b)(.*))",
                                       std::regex::icase);
    static const std::regex kLocal(R"(^\s*(?:Dim|Static)\s+(.*))", std::regex::icase);
    static const std::regex kPublic(R"(^\s*(?:Public|Global)\s+(?!Sub\b|Function\b|Declare\b|Const\b|Type\b|Enum\b|Property\b|Event\b)(.*))",
                                    std::regex::icase);
    static const std::regex kControl(R"(^\s*Begin\s+\S+\s+(\w+))", std::regex::icase);
    static const std::regex kAssigned(R"(^\s*(?:Set\s+|For\s+(?:Each\s+)?)?(\w+)\s*(?:=|\sIn\s))", std::regex::icase);
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    std::istringstream text(CodePageToUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), 1252));
    SourceModule module;
    SourceProc* current = nullptr;
    bool inCode = path.extension() == ".bas" || path.extension() == ".cls";
    std::string pending;
    for (std::string line; std::getline(text, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() >= 2 && line.ends_with(" _")) {
            pending += line.substr(0, line.size() - 1);
            continue;
        }
        line = pending + line;
        pending.clear();
        std::smatch m;
        if (!inCode && std::regex_search(line, m, kControl)) module.controlNames.insert(Lower(m[1]));
        if (std::regex_search(line, m, kObjectName)) {
            module.objectName = Lower(m[1]);
            inCode = true;
            continue;
        }
        if (!inCode || line.starts_with("Attribute ")) continue;
        const std::string code = StripComment(line);
        if (Lower(code).starts_with("option explicit")) module.explicitNames = true;
        if (!current && std::regex_search(code, m, kProc)) {
            module.procs.push_back({Lower(m[1]), {}, {}, {}});
            current = &module.procs.back();
            DeclaredNames(m[2], current->names);
        } else if (current && std::regex_search(code, m, kEnd)) {
            current = nullptr;
        } else if (current) {
            current->body.push_back(line);
            for (const std::string& part : SplitStatements(code)) {
                if (std::regex_search(part, m, kLocal)) DeclaredNames(m[1], current->names);
                if (std::regex_search(part, m, kAssigned)) current->assigned.insert(Lower(m[1]));
            }
        } else if (std::regex_search(code, m, kModuleVar)) {
            DeclaredNames(m[1], module.moduleNames);
            if (std::regex_search(code, m, kPublic)) DeclaredNames(m[1], module.publicNames);
        }
    }
    // Without Option Explicit a name first met as an assignment's target is a local; the
    // form's controls and the names in scope are not.
    if (!module.explicitNames)
        for (SourceProc& proc : module.procs)
            for (const std::string& name : proc.assigned)
                if (!module.controlNames.count(name) && !module.moduleNames.count(name) && name != "me")
                    proc.names.insert(name);
    return module;
}

struct Figure {
    size_t found = 0;
    size_t total = 0;
    size_t unkept = 0;  // statements naming something the program does not keep, or not compiled
    size_t inventedNames = 0;  // found statements naming such a thing (the decompiler made it up)
    double Share() const { return total ? static_cast<double>(found) / static_cast<double>(total) : 0; }
    // The share reachable at best: every statement but those naming what is not kept.
    double Reachable() const { return total ? static_cast<double>(total - unkept) / static_cast<double>(total) : 0; }
};

// The names the sources define that the program keeps nowhere: procedures (also as
// "module.procedure" for a standard module's), labels, constants, enumeration members,
// declared functions and the fields of records (as ".field") whose name is not a string of the
// file (a kept name is a zero-terminated string: a method name, a Declare's entry point,
// a control's name) and that are not event procedures (named from their control and
// event). No decompiler can give such a name back; a name that appears by chance counts as
// kept, so the reachable share is an upper bound.
std::set<std::string> UnkeptNames(const fs::path& sourceDir, const std::vector<uint8_t>& program,
                                  const std::set<std::string>& handlers) {
    static const std::regex kDefinition(
        R"(^\s*(?:(?:Private|Public|Friend|Global)\s+)?(?:Static\s+)?(?:Declare\s+)?(?:Sub|Function|Property\s+(?:Get|Let|Set))\s+(\w+))",
        std::regex::icase);
    static const std::regex kConst(R"(^\s*(?:(?:Private|Public|Global)\s+)?Const\s+(.*))", std::regex::icase);
    static const std::regex kEnum(R"(^\s*(?:(?:Private|Public)\s+)?Enum\s+\w+)", std::regex::icase);
    static const std::regex kEnumEnd(R"(^\s*End\s+Enum\b)", std::regex::icase);
    static const std::regex kType(R"(^\s*(?:(?:Private|Public)\s+)?Type\s+\w+)", std::regex::icase);
    static const std::regex kTypeEnd(R"(^\s*End\s+Type\b)", std::regex::icase);
    static const std::regex kMember(R"(^\s*(\w+))");
    static const std::regex kLabel(R"(^(\w+):\s*$)");
    static const std::regex kModuleName(R"re(^Attribute\s+VB_Name\s*=\s*"(\w+)")re", std::regex::icase);
    std::string text(program.begin(), program.end());
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::set<std::string> defined;
    for (const auto& entry : fs::recursive_directory_iterator(sourceDir)) {
        const std::string ext = Lower(entry.path().extension().string());
        if (ext != ".frm" && ext != ".ctl" && ext != ".pag" && ext != ".bas" && ext != ".cls") continue;
        const std::vector<uint8_t> bytes = ReadFileBytes(entry.path());
        std::istringstream in(std::string(bytes.begin(), bytes.end()));
        bool inEnum = false;
        bool inType = false;
        std::string module;  // a standard module's name, which qualifies its procedures in calls
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const std::string code = StripComment(line);
            std::smatch m;
            if (ext == ".bas" && std::regex_search(code, m, kModuleName)) {
                module = Lower(m[1]);
            } else if (!module.empty() && std::regex_search(code, m, kDefinition)) {
                defined.insert(Lower(m[1]));
                defined.insert(module + "." + Lower(m[1]));
            } else if (inType) {
                // A record's fields compile to offsets; written after a dot.
                if (std::regex_search(code, kTypeEnd)) inType = false;
                else if (std::regex_search(code, m, kMember)) defined.insert("." + Lower(m[1]));
            } else if (std::regex_search(code, kType)) {
                inType = true;
            } else if (inEnum) {
                if (std::regex_search(code, kEnumEnd)) inEnum = false;
                else if (std::regex_search(code, m, kMember)) defined.insert(Lower(m[1]));
            } else if (std::regex_search(code, kEnum)) {
                inEnum = true;
            } else if (std::regex_search(code, m, kDefinition) || std::regex_search(code, m, kLabel)) {
                defined.insert(Lower(m[1]));
            } else if (std::regex_search(code, m, kConst)) {
                DeclaredNames(m[1], defined);
            }
        }
    }
    // A kept name ends with a zero and follows a byte that cannot be part of it.
    const auto kept = [&text](const std::string& name) {
        const std::string ended = name + std::string(1, '\0');
        for (size_t at = text.find(ended); at != std::string::npos; at = text.find(ended, at + 1))
            if (at == 0 || !IsIdent(text[at - 1])) return true;
        return false;
    };
    std::set<std::string> unkept;
    for (const std::string& name : defined)
        if (!handlers.count(name) && !kept(name.substr(name.find('.') + 1))) unkept.insert(name);
    return unkept;
}

Figure Measure(const CorpusSample& sample) {
    NullMessageSink sink;
    OpenOptions options = OpenOptions::LoadOnly();
    options.m_bParseForms = 1;
    options.analysis.m_bParseEvents = 1;
    auto program = OpenProgram(sample.file.string(), options, sink);
    EXPECT_TRUE(program) << sample.name;
    if (!program) return {};
    // The components the corpus carries (the common controls among them) name the members
    // of their controls, as a user's component folder would.
    std::vector<fs::path> componentFolders;
    for (const CorpusSample& s : CorpusSamples())
        if (s.name.starts_with("tlb-")) componentFolders.push_back(s.file.parent_path());
    LoadComponentInterfaces(*program, TypeLibLoader(componentFolders));
    // (object, control_event) -> decompiled source, lower case keys.
    std::map<std::pair<std::string, std::string>, std::string> decompiled;
    const auto project = MakeProjectObjectTable(*program);
    for (const ProcList& list : program->m_codeLists) {
        const std::string object = Lower(program->ToUtf8(program->ObjectName(program->GetObjectDescriptor(list.objectIndex))));
        for (const DecompiledProcedure& p : DecompileList(*program, list, {}, project)) {
            const ProcRecord& r = list.groups[p.group][p.record];
            if (r.index == -1) continue;
            decompiled.emplace(std::make_pair(object, Lower(r.controlName + "_" + r.procName)), p.source);
        }
    }
    // The object's own prefix in the sources is its class word; records carry it too.
    Figure figure;
    std::set<std::string> objectsWithCode;
    for (const auto& [key, source] : decompiled) objectsWithCode.insert(key.first);
    std::set<std::string> handlers;
    for (const auto& [key, source] : decompiled) handlers.insert(key.second);
    const std::set<std::string> unkept = UnkeptNames(sample.sourceDir, ReadFileBytes(sample.file), handlers);
    std::vector<SourceModule> modules;
    std::set<std::string> publicNames;  // the module variables every module sees
    for (const auto& entry : fs::recursive_directory_iterator(sample.sourceDir)) {
        const std::string ext = Lower(entry.path().extension().string());
        if (ext != ".frm" && ext != ".ctl" && ext != ".pag" && ext != ".bas" && ext != ".cls") continue;
        SourceModule module = ReadModule(entry.path());
        if (ext == ".bas") publicNames.insert(module.publicNames.begin(), module.publicNames.end());
        if (ext != ".bas" && ext != ".cls") modules.push_back(std::move(module));
    }
    for (const SourceModule& module : modules) {
        if (!objectsWithCode.count(module.objectName)) continue;
        for (const SourceProc& proc : module.procs) {
            const auto it = decompiled.find({module.objectName, proc.name});
            if (it == decompiled.end()) continue;  // not an event procedure of this build
            std::set<std::string> names = proc.names;
            names.insert(module.moduleNames.begin(), module.moduleNames.end());
            for (const std::string& name : publicNames)
                if (!module.controlNames.count(name)) names.insert(name);
            const std::vector<Statement> wanted = Statements(proc.body, names, unkept);
            const std::string& source = it->second;
            std::vector<std::string> lines;
            std::istringstream in(source);
            for (std::string line; std::getline(in, line);) lines.push_back(line);
            if (lines.size() >= 2) lines = std::vector<std::string>(lines.begin() + 1, lines.end() - 1);
            std::multiset<std::string> have;
            for (Statement& s : Statements(lines, DecompiledNames(source))) have.insert(std::move(s.text));
            for (const Statement& s : wanted) {
                ++figure.total;
                // Debug.Print and Debug.Assert are left out of a compiled program.
                const bool namesUnkept = s.flagged || s.text.starts_with("debug.");
                figure.unkept += namesUnkept;
                const auto found = have.find(s.text);
                if (found == have.end()) continue;
                ++figure.found;
                figure.inventedNames += namesUnkept;
                have.erase(found);
            }
        }
    }
    return figure;
}

TEST(DecompileCorpus, GivesBackTheStatementsOfTheSources) {
    size_t samples = 0;
    for (const CorpusSample& sample : CorpusSamples()) {
        if (sample.pcode != 1 || !sample.hasSource) continue;
        ++samples;
        const Figure figure = Measure(sample);
        std::cout << sample.name << ": " << figure.found << " of " << figure.total << " statements ("
                  << static_cast<int>(figure.Share() * 1000) / 10.0 << "%); " << figure.unkept
                  << " name what the program does not keep or are not compiled (at most "
                  << static_cast<int>(figure.Reachable() * 1000) / 10.0 << "% reachable)\n";
        const auto floor = kFloors.find(sample.name);
        ASSERT_NE(floor, kFloors.end()) << sample.name << " has no floor";
        EXPECT_GT(figure.total, 0u) << sample.name;
        EXPECT_GE(figure.Share(), floor->second) << sample.name;
        // A name the program does not keep can only come back invented.
        EXPECT_EQ(figure.inventedNames, 0u) << sample.name;
    }
    if (samples == 0) GTEST_SKIP() << "no corpus";
}

// With --with-code each form file carries its object's procedures after its controls; the
// project file and the form block are those of the export without it.
TEST(DecompileCorpus, ExportWithCodeWritesTheProceduresAfterTheControls) {
    const auto& samples = CorpusSamples();
    const auto it = std::find_if(samples.begin(), samples.end(),
                                 [](const CorpusSample& s) { return s.name == "pc-enumresources"; });
    if (it == samples.end()) GTEST_SKIP() << "no corpus";
    TempDir dir;
    const std::string plain = (dir.path() / "plain").string(), coded = (dir.path() / "coded").string();
    ASSERT_EQ(RunTool({"export-project", it->file.string(), plain}).status, 0);
    const CliResult r = RunTool({"export-project", it->file.string(), coded, "--with-code"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto read = [](const fs::path& p) {
        const std::vector<uint8_t> bytes = ReadFileBytes(p);
        return std::string(bytes.begin(), bytes.end());
    };
    const std::string without = read(fs::path(plain) / "FEnumResources.frm");
    const std::string with = read(fs::path(coded) / "FEnumResources.frm");
    ASSERT_FALSE(without.empty());
    EXPECT_EQ(without.find("Sub "), std::string::npos);
    ASSERT_TRUE(with.starts_with(without));
    const std::string code = with.substr(without.size());
    EXPECT_NE(code.find("\r\nPrivate Sub Form_Load()\r\n  File1.Pattern = \"*.exe;*.dll;*.ocx\"\r\n"), std::string::npos)
        << code;
    EXPECT_EQ(code.find('\n'), code.find("\r\n") + 1) << "CR LF line ends";
    EXPECT_EQ(read(fs::path(plain) / "EnumResourcesDemo.vbp"), read(fs::path(coded) / "EnumResourcesDemo.vbp"));
}

// The commands that show code name the members of the components found in --typelib-path:
// SimpleFtp's list view, whose common controls do not lie beside the program.
TEST(DecompileCorpus, CommandsNameComponentMembersFromTheTypeLibraryPath) {
    const auto& samples = CorpusSamples();
    auto sample = [&](std::string_view name) {
        return std::find_if(samples.begin(), samples.end(), [&](const CorpusSample& s) { return s.name == name; });
    };
    const auto program = sample("pc-simpleftp"), library = sample("tlb-mscomctl");
    if (program == samples.end() || library == samples.end()) GTEST_SKIP() << "no corpus";
    if (std::getenv("QUILLMARSH_TYPELIB_PATH")) GTEST_SKIP() << "QUILLMARSH_TYPELIB_PATH is set";
    const std::string file = program->file.string(), folder = library->file.parent_path().string();
    struct Case {
        std::vector<std::string> args;
        std::string named;
    } cases[] = {
        {{"decompile", file, "--object", "frmMain"}, "lv.ListItems.Clear"},
        {{"code", file, "--object", "frmMain"}, "Reference To:ListItems.Clear"},
    };
    for (Case& c : cases) {
        const CliResult without = RunTool(c.args);
        ASSERT_EQ(without.status, 0) << without.err;
        EXPECT_EQ(without.out.find(c.named), std::string::npos) << c.args[0];
        c.args.insert(c.args.end(), {"--typelib-path", folder});
        const CliResult with = RunTool(c.args);
        ASSERT_EQ(with.status, 0) << with.err;
        EXPECT_NE(with.out.find(c.named), std::string::npos) << c.args[0];
    }
}

}  // namespace
}  // namespace qm::test
