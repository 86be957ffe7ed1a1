// Every object of the real programs against their original project files and sources:
// the objects' kinds, names and order are the project file's entries; the procedure names
// the programs keep are their sources' (all public ones, nothing that is not a procedure);
// P-code modules and classes have one procedure per procedure of their source, each with
// a listing; the start-up object is the project file's.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "Corpus.h"
#include "TestFiles.h"
#include "analysis/OpenSequence.h"
#include "analysis/ProjectObjects.h"
#include "code/CodeListing.h"

namespace qm::test {
namespace {

// A project file's values may stand in quotes.
constexpr std::string_view kBlanksAndQuotes = " \t\r\n\"";

// One object entry of a project file, and what its source says.
struct SourceObject {
    std::string kind;  // as FormKindName names it
    std::string name;  // upper case: VB names ignore case, and a program may predate a recasing
    std::set<std::string> procedures, publicProcedures;  // upper case
    size_t procedureCount = 0;  // a property's accessors count one each
};

struct SourceProject {
    std::vector<SourceObject> objects;
    std::string startup;
};

SourceObject ReadSource(const std::string& key, const std::filesystem::path& file) {
    const std::string text = ReadText(file);
    SourceObject o;
    std::smatch m;
    if (std::regex_search(text, m, std::regex("Attribute VB_Name = \"([^\"]*)\""))) o.name = Upper(m[1]);
    if (key == "Form")
        o.kind = std::regex_search(text, std::regex("\nBegin VB\\.MDIForm ")) ? "mdiform" : "form";
    else
        o.kind = key == "Module" ? "module" : key == "Class" ? "class" : key == "UserControl" ? "usercontrol"
                 : key == "PropertyPage"                                 ? "propertypage"
                                                                         : "designer";
    const std::regex proc("(^|\n)[ \t]*((?:(?:Public|Private|Friend|Static)[ \t]+)*)"
                          "(?:Sub|Function|Property[ \t]+(?:Get|Let|Set))[ \t]+([A-Za-z_][A-Za-z0-9_]*)[$%&!#@]?[ \t]*\\(",
                          std::regex::icase);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), proc); it != std::sregex_iterator(); ++it) {
        const std::string modifiers = Upper((*it)[2]);
        const std::string name = Upper((*it)[3]);
        o.procedures.insert(name);
        ++o.procedureCount;
        // Event handlers ("object_event") are not the object's members, even when public.
        if (modifiers.find("PRIVATE") == std::string::npos && modifiers.find("FRIEND") == std::string::npos &&
            name.find('_') == std::string::npos)
            o.publicProcedures.insert(name);
    }
    return o;
}

SourceProject ReadProject(const std::filesystem::path& vbp) {
    SourceProject p;
    std::istringstream lines(ReadText(vbp));
    for (std::string line; std::getline(lines, line);) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq);
        std::string value = Trim(line.substr(eq + 1), kBlanksAndQuotes);
        if (key == "Startup") p.startup = value;
        if (key != "Form" && key != "Module" && key != "Class" && key != "UserControl" && key != "PropertyPage" &&
            key != "Designer")
            continue;
        const size_t semi = value.find(';');
        if (semi != std::string::npos) value = Trim(value.substr(semi + 1), kBlanksAndQuotes);
        p.objects.push_back(ReadSource(key, FindSourceFile(vbp.parent_path(), value)));
    }
    return p;
}

// Entries of a project file that its program was built without (the sources moved on).
constexpr std::pair<const char*, const char*> kNotBuilt[] = {
    {"n-agsattrack", "module CONTEXTIDS"},
};

// Objects whose source file was rewritten after the program was built: the program's
// ClsMD5 has three procedures, its source seventeen.
constexpr std::pair<const char*, const char*> kSourceMovedOn[] = {
    {"pc-myauttoexe", "CLSMD5"},
};

TEST(ProjectObjectsCorpus, ObjectsProceduresAndStartupAgreeWithTheSources) {
    const auto& samples = CorpusSamples();
    if (samples.empty()) GTEST_SKIP() << "corpus not found at " << CorpusDir();
    std::map<std::string, int> keptNames;  // by kind, over all samples
    int pcodeProcedures = 0;
    for (const CorpusSample& s : samples) {
        if (!s.hasSource) continue;
        SCOPED_TRACE(s.name);
        const std::filesystem::path vbp = ProjectFile(s);
        ASSERT_FALSE(vbp.empty());
        const SourceProject source = ReadProject(vbp);

        OpenOptions options;
        options.mode = MappedFile::Mode::ReadOnly;
        options.analysis.m_bParseStrings = 0;
        RecordingSink sink;
        auto program = OpenProgram(s.file.string(), options, sink);
        ASSERT_NE(program, nullptr);
        const std::vector<ProjectObject> objects = ProjectObjects(*program);

        SourceProject built;
        built.startup = source.startup;
        for (const SourceObject& o : source.objects)
            if (std::none_of(std::begin(kNotBuilt), std::end(kNotBuilt), [&](const auto& row) {
                    return s.name == row.first && o.kind + " " + o.name == row.second;
                }))
                built.objects.push_back(o);
        std::vector<std::string> ours, theirs;
        for (const ProjectObject& o : objects) ours.push_back(std::string(FormKindName(o.kind)) + " " + Upper(std::string(o.name)));
        for (const SourceObject& o : built.objects) theirs.push_back(o.kind + " " + o.name);
        EXPECT_EQ(ours, theirs);
        if (ours != theirs) continue;

        for (size_t i = 0; i < objects.size(); ++i) {
            const ProjectObject& o = objects[i];
            const SourceObject& src = built.objects[i];
            SCOPED_TRACE(src.name);
            if (std::any_of(std::begin(kSourceMovedOn), std::end(kSourceMovedOn),
                            [&](const auto& row) { return s.name == row.first && src.name == row.second; }))
                continue;
            std::set<std::string> kept;
            for (const ObjectMethod& m : o.methods)
                if (!m.name.empty()) kept.insert(Upper(std::string(m.name)));
            // Modules keep no names; the other kinds keep every public procedure's, and
            // names of private ones only for those that implement an interface or handle
            // an object variable's events (which the source has as procedures all the same).
            if (o.kind == FormKind::Module) EXPECT_TRUE(kept.empty());
            else
                for (const std::string& p : src.publicProcedures) EXPECT_EQ(kept.count(p), 1u) << p;
            for (const std::string& k : kept) EXPECT_EQ(src.procedures.count(k), 1u) << k;
            keptNames[std::string(FormKindName(o.kind))] += static_cast<int>(kept.size());

            if (!program->m_bPCode || (o.kind != FormKind::Module && o.kind != FormKind::Class)) continue;
            // One procedure per procedure of the source, each listed on demand as handlers are.
            size_t coded = 0;
            for (const ObjectMethod& m : o.methods) coded += m.descriptorVa != 0;
            EXPECT_EQ(coded, src.procedureCount);
            if (coded == 0) continue;
            ASSERT_GE(o.procList, 0);
            const ProcList& list = program->m_codeLists[static_cast<size_t>(o.procList)];
            ASSERT_EQ(list.groups.size(), 1u);
            EXPECT_EQ(list.groups[0].size(), coded);
            for (const ProcRecord& r : list.groups[0]) {
                EXPECT_FALSE(ListingText(*program, r).empty()) << r.procName;
                ++pcodeProcedures;
            }
        }

        const ProjectSummary summary = SummariseProject(*program, objects);
        EXPECT_EQ(summary.subMain, source.startup == "Sub Main");
        // The start-up form is the project file's Startup= (quotes, Sub Main and "(None)" aside).
        std::string startup = source.startup;
        std::erase(startup, '"');
        EXPECT_EQ(summary.startupForm, startup == "Sub Main" || startup == "(None)" ? std::string() : startup);
    }
    EXPECT_GT(keptNames["class"], 0);
    EXPECT_GT(keptNames["form"], 0);
    EXPECT_EQ(keptNames["module"], 0);
    EXPECT_GT(pcodeProcedures, 0);
}

}  // namespace
}  // namespace qm::test
