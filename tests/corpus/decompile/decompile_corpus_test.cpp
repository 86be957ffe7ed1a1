// How much of the original sources the decompiler gives back, on every P-code sample with
// sources, by the shared measure (../shared/tools/decompile_recall.py; its header says how
// both sides are compared): the command-line tool decompiles each sample, and the script
// reports the share of the sources' statements found, over the event procedures and over
// every procedure (paired through the objects' procedure tables).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "CliRunner.h"
#include "Corpus.h"
#include "TestFiles.h"
#include "analysis/OpenSequence.h"
#include "decompile/ObjectCode.h"
#include "decompile/VbNames.h"
#include "export/TypeLib.h"
#include "forms/ControlCatalog.h"
#include "forms/FormDecoder.h"
#include "model/VBProgram.h"

namespace qm::test {
namespace {

namespace fs = std::filesystem;

// Per sample, the shares reached over the event procedures and over all procedures, each
// floor just below the share measured, so that a regression fails.
struct Floors {
    double events;
    double all;
};
const std::map<std::string, Floors> kFloors = {
    // 31 of 47, TreeView1_DblClick (a component's handler, 16 statements) missing; 282 of 340
    {"pc-enumresources", {0.655, 0.825}},
    {"pc-floppyforensics", {0.94, 0.93}},  // 291 of 308; 879 of 940
    {"pc-myauttoexe", {0.935, 0.80}},      // 511 of 545; 4367 of 5441
    {"pc-simpleftp", {0.925, 0.915}},      // 362 of 390; 973 of 1059
};

struct Recall {
    size_t found = 0;
    size_t total = 0;
    size_t absent = 0;  // procedures of the sources that the output lacks
    double Share() const { return total ? static_cast<double>(found) / static_cast<double>(total) : 0; }
};

// Starts the measure over the corpus, its output read through the pipe returned.
FILE* StartRecall(bool allProcedures) {
    std::string folders;
    for (const fs::path& folder : CorpusComponentFolders()) folders += (folders.empty() ? "" : ":") + folder.string();
    const std::string command = "QM_BUILD='" + std::string(QUILLMARSH_TOOL_DIR) + "' python3 '" +
                                std::string(QUILLMARSH_RECALL_SCRIPT) + "' '" + CorpusDir().string() +
                                "' --typelib-path '" + folders + "'" + (allProcedures ? " --all-procs" : "") + " 2>&1";
    return popen(command.c_str(), "r");
}

// The figures by sample of a measure started, empty when it did not complete.
std::map<std::string, Recall> ReadRecall(FILE* pipe, std::string& output) {
    if (!pipe) return {};
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    if (pclose(pipe) != 0) return {};
    // "pc-simpleftp  52-12  262/408  64.2% ...": sample, procedures (k of them absent), found/total.
    static const std::regex kRow(R"(^(\S+)\s+(\d+)(?:-(\d+))?\s+(\d+)/(\d+)\s)");
    std::map<std::string, Recall> figures;
    std::istringstream lines(output);
    std::smatch m;
    for (std::string line; std::getline(lines, line);) {
        if (!std::regex_search(line, m, kRow)) continue;
        Recall r;
        r.absent = m[3].matched ? std::stoul(m[3]) : 0;
        r.found = std::stoul(m[4]);
        r.total = std::stoul(m[5]);
        figures[m[1]] = r;
    }
    return figures;
}

TEST(DecompileCorpus, GivesBackTheStatementsOfTheSources) {
    if (CorpusSamples().empty()) GTEST_SKIP() << "no corpus";
    if (!fs::exists(QUILLMARSH_RECALL_SCRIPT)) GTEST_SKIP() << "no measure at " << QUILLMARSH_RECALL_SCRIPT;
    // Both measures run at once: each decompiles every sample.
    FILE* pipes[] = {StartRecall(false), StartRecall(true)};
    std::string outputs[2];
    const std::map<std::string, Recall> measured[] = {ReadRecall(pipes[0], outputs[0]), ReadRecall(pipes[1], outputs[1])};
    for (const bool all : {false, true}) {
        const std::string& output = outputs[all ? 1 : 0];
        const std::map<std::string, Recall>& figures = measured[all ? 1 : 0];
        std::cout << output;
        ASSERT_FALSE(figures.empty()) << output;
        for (const CorpusSample& sample : CorpusSamples()) {
            if (sample.pcode != 1 || !sample.hasSource) continue;
            const auto floor = kFloors.find(sample.name);
            ASSERT_NE(floor, kFloors.end()) << sample.name << " has no floor";
            const auto figure = figures.find(sample.name);
            ASSERT_NE(figure, figures.end()) << sample.name << " not measured";
            EXPECT_GT(figure->second.total, 0u) << sample.name;
            EXPECT_GE(figure->second.Share(), all ? floor->second.all : floor->second.events)
                << sample.name << (all ? ", all procedures" : ", event procedures");
        }
    }
}

// Every member the decompiled code of the corpus's P-code programs reads, writes or calls on
// one of its form's intrinsic controls (a control array's element too) or on the form itself
// is a member of that control's class, as the language names the class's members: a control
// named by the wrong index, or a member by the wrong row, would show as a member its class
// does not have.
TEST(DecompileCorpus, MembersOfControlsAreMembersOfTheirClasses) {
    size_t checked = 0;
    std::vector<std::string> exceptions;
    for (const CorpusSample& sample : CorpusSamples()) {
        if (sample.pcode != 1) continue;
        NullMessageSink sink;
        OpenOptions options = OpenOptions::LoadOnly();
        options.m_bParseForms = 1;
        options.analysis.m_bParseEvents = 1;
        auto program = OpenProgram(sample.file.string(), options, sink);
        ASSERT_TRUE(program) << sample.name;
        LoadComponentInterfaces(*program, TypeLibLoader(CorpusComponentFolders()));
        const auto project = MakeProjectObjectTable(*program);
        for (const ProcList& list : program->m_codeLists) {
            const std::string object = program->ToUtf8(program->ObjectName(program->GetObjectDescriptor(list.objectIndex)));
            const auto form = project->forms.find(program->ObjectName(program->GetObjectDescriptor(list.objectIndex)));
            if (form == project->forms.end()) continue;
            // The form's own class as the code names the object (Me, UserControl, PropertyPage),
            // and each intrinsic control's class by its name.
            std::map<std::string, uint32_t> classes;
            for (size_t i = 0; i < form->second->size(); ++i) {
                ControlHeader header;
                const ControlTypeInfo* type = ReadControlHeader(*program, (*form->second)[i], header)
                                                  ? GetControlType(header.classIndex)
                                                  : nullptr;
                if (!type) continue;
                const bool ownName = type->name == "UserControl" || type->name == "PropertyPage";
                classes.emplace(i > 0 ? program->ToUtf8(header.name) : ownName ? std::string(type->name) : "Me",
                                header.classIndex);
            }
            // The object's own members, which its interface names: its public procedures and
            // variables (Me.Console), and the fields the decompiler names by offset (Me.field_3C).
            std::set<std::string> ownMembers;
            if (const auto self = project->byObjectIndex.find(list.objectIndex); self != project->byObjectIndex.end())
                for (const InterfaceMember& m : project->objects[self->second].members)
                    ownMembers.emplace(m.method.name);
            // Its members as code names them: every row of its member table, and Print, which
            // the language compiles to a call of the runtime rather than of the interface.
            const auto hasMember = [&](const std::string& control, uint32_t classIndex, const std::string& name) {
                const ControlTypeInfo* type = GetControlType(classIndex);
                if (name == "Print" && (type->name == "PictureBox" || type->name == "Form" ||
                                        type->name == "UserControl" || type->name == "PropertyPage"))
                    return true;
                if (control == "Me" && (ownMembers.count(name) || name.starts_with("field_"))) return true;
                for (size_t row = 0; row < type->members.size(); ++row) {
                    std::string member(type->members[row].name);
                    while (member.ends_with('_')) member.pop_back();
                    if (CodeMemberName(type->name, static_cast<uint16_t>(72 + 4 * row), member) && member == name)
                        return true;
                }
                return false;
            };
            static const std::regex kAccess(R"((^|[^\w.])(\w+)(\([^()]*\))?\.(\w+))");
            for (const DecompiledProcedure& p : ObjectProcedures(*program, list, project)) {
                std::istringstream in(p.source);
                for (std::string line; std::getline(in, line);) {
                    // What is not understood stays a comment; string literals are text.
                    std::string code;
                    bool inString = false;
                    for (char c : line) {
                        if (c == '"') inString = !inString;
                        if (!inString && c == '\'') break;
                        code += inString ? ' ' : c;
                    }
                    for (std::sregex_iterator m(code.begin(), code.end(), kAccess), end; m != end; ++m) {
                        const auto cls = classes.find((*m)[2]);
                        if (cls == classes.end()) continue;
                        ++checked;
                        if (!hasMember(cls->first, cls->second, (*m)[4]))
                            exceptions.push_back(sample.name + " " + object + ": " + Trim(line) + "  (" +
                                                 std::string(GetControlType(cls->second)->name) + ")");
                    }
                }
            }
        }
    }
    if (checked == 0) GTEST_SKIP() << "no corpus";
    std::string list;
    for (const std::string& e : exceptions) list += e + "\n";
    EXPECT_TRUE(exceptions.empty()) << exceptions.size() << " of " << checked << " member accesses:\n" << list;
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

// With --with-code every object's file holds its procedures as the decompile command prints
// them (one function chooses and writes them): a form's after its controls, a module's and a
// class's after their attributes, each with its decompiled body.
TEST(DecompileCorpus, ExportWithCodeWritesEveryObjectsProceduresAsDecompileShowsThem) {
    const auto& samples = CorpusSamples();
    const auto it = std::find_if(samples.begin(), samples.end(),
                                 [](const CorpusSample& s) { return s.name == "pc-enumresources"; });
    if (it == samples.end()) GTEST_SKIP() << "no corpus";
    TempDir dir;
    const CliResult exported = RunTool({"export-project", it->file.string(), dir.path().string(), "--with-code"});
    ASSERT_EQ(exported.status, 0) << exported.err;
    const CliResult decompiled = RunTool({"decompile", it->file.string()});
    ASSERT_EQ(decompiled.status, 0) << decompiled.err;
    // Each exported file by the object it is named after (the sample's names are safe file
    // names), with LF line ends.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        std::string text;
        for (uint8_t c : ReadFileBytes(entry.path()))
            if (c != '\r') text += static_cast<char>(c);
        files[entry.path().stem().string()] = text;
    }
    // decompile: "Attribute VB_Name = "Name"", the code section, a blank line; per object.
    const std::string head = "Attribute VB_Name = \"";
    size_t objects = 0;
    for (size_t at = decompiled.out.find(head); at != std::string::npos;) {
        const size_t nameEnd = decompiled.out.find('"', at + head.size());
        ASSERT_NE(nameEnd, std::string::npos);
        const std::string name = decompiled.out.substr(at + head.size(), nameEnd - at - head.size());
        const size_t next = decompiled.out.find("\n" + head, nameEnd);
        const size_t end = next == std::string::npos ? decompiled.out.size() : next + 1;
        std::string code = decompiled.out.substr(nameEnd + 2, end - nameEnd - 2);
        ASSERT_TRUE(code.ends_with("\n\n")) << name;
        code.pop_back();
        at = next == std::string::npos ? next : next + 1;
        ++objects;
        const auto file = files.find(name);
        ASSERT_NE(file, files.end()) << name << " not exported";
        EXPECT_NE(code.find("\nPrivate "), std::string::npos) << name << ": no procedure";
        EXPECT_TRUE(file->second.ends_with(code)) << name << "\n" << file->second << "\n----\n" << code;
    }
    // Its three modules and two classes, and its two forms.
    EXPECT_EQ(objects, 7u) << decompiled.out;
    for (const auto& [name, text] : files) EXPECT_EQ(text.find(" sub_"), std::string::npos) << name;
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
