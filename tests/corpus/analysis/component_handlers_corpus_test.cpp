// The handlers of other components' controls on the real samples: every event procedure
// of such a control in the original sources has its handler record, named as the source
// names it wherever the component's type library is in the corpus (or beside it), and the
// table of the common components names them alike without any library.
#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "Corpus.h"
#include "TestFiles.h"
#include "analysis/OpenSequence.h"
#include "export/TypeLib.h"
#include "platform/CodePage.h"

namespace qm::test {
namespace {

namespace fs = std::filesystem;

// Casting through unsigned char keeps bytes above 127 from reaching std::tolower as negative
// values; only ASCII letters change, so names compare without regard to case.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// One event procedure that the sources give a control of another component; object is the source's
// VB_Name, control and event are the two halves of the procedure name, and libraryClass is the
// Begin line's Library.Class, e.g. MSComctlLib.ListView.
struct SourceHandler {
    std::string object, control, event;  // lower case
    std::string libraryClass;            // as the form names it
};

// The event procedures of the sources' controls whose class is not "VB.".
std::vector<SourceHandler> SourceComponentHandlers(const fs::path& sourceDir, unsigned codePage) {
    // kBegin captures library, class and control name; kSub's first \w+ is greedy and \w takes
    // underscores, so the split falls at the last underscore: "Sub lvw_Files_Click(" gives control
    // lvw_Files and event Click.
    static const std::regex kObjectName(R"re(^Attribute VB_Name = "([^"]+)")re", std::regex::icase);
    static const std::regex kBegin(R"(^\s*Begin\s+(\w+)\.(\w+)\s+(\S+))", std::regex::icase);
    static const std::regex kSub(R"(^\s*(?:(?:Private|Public|Friend)\s+)?(?:Static\s+)?Sub\s+(\w+)_(\w+)\s*\()",
                                 std::regex::icase);
    std::vector<SourceHandler> handlers;
    // Only forms, user controls and property pages carry Begin blocks of controls, so every other
    // file is passed over.
    for (const auto& entry : fs::recursive_directory_iterator(sourceDir)) {
        const std::string ext = Lower(entry.path().extension().string());
        if (ext != ".frm" && ext != ".ctl" && ext != ".pag") continue;
        const std::vector<uint8_t> bytes = ReadFileBytes(entry.path());
        // The source is converted from the program's code page so that non-ASCII control names
        // lower-case and compare like the program's own UTF-8 names.
        std::istringstream text(
            CodePageToUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), codePage));
        // Both are reset for each file, so a control is only matched by procedures of the same
        // source; the Begin lines come before the code, so classes is filled before any Sub is
        // read.
        std::string object;
        std::map<std::string, std::string> classes;  // lower-case control name -> "Library.Class"
        std::smatch m;
        for (std::string line; std::getline(text, line);) {
            // A line matches at most one pattern; subs whose prefix names no recorded control (the
            // form's own events, VB. controls, ordinary procedures) are dropped.
            if (std::regex_search(line, m, kObjectName))
                object = Lower(m[1]);
            else if (std::regex_search(line, m, kBegin) && Lower(m[1]) != "vb")
                classes.emplace(Lower(m[3]), m[1].str() + "." + m[2].str());
            else if (std::regex_search(line, m, kSub))
                if (const auto c = classes.find(Lower(m[1])); c != classes.end())
                    handlers.push_back({object, c->first, Lower(m[2]), c->second});
        }
    }
    return handlers;
}

// (object, control) -> the names of the control's handler records of other components' controls.
using Recorded = std::map<std::pair<std::string, std::string>, std::multiset<std::string>>;
// Records with index -1 or without componentEvent are left out; a multiset keeps a name recorded
// twice, so the count check below sees duplicates.
Recorded ComponentRecords(const CVBProgram& p) {
    Recorded recorded;
    for (const ProcList& list : p.m_codeLists) {
        const std::string object = Lower(p.ToUtf8(p.ObjectName(p.GetObjectDescriptor(list.objectIndex))));
        for (const ProcGroup& group : list.groups)
            for (const ProcRecord& r : group)
                if (r.index != -1 && r.componentEvent)
                    recorded[{object, Lower(r.controlName)}].insert(Lower(r.procName));
    }
    return recorded;
}

TEST(ComponentHandlersCorpus, EveryEventProcedureOfAComponentsControlHasItsHandlerNamedFromItsLibrary) {
    const auto& samples = CorpusSamples();
    if (samples.empty()) GTEST_SKIP() << "corpus not found at " << CorpusDir();
    const TypeLibLoader loader(CorpusComponentFolders());

    size_t total = 0, found = 0, withLibrary = 0, namedRight = 0, tableNamed = 0;
    for (const CorpusSample& s : samples) {
        if (s.pcode < 0 || !s.hasSource) continue;
        SCOPED_TRACE(s.name);
        OpenOptions options = OpenOptions::LoadOnly();
        options.m_bParseForms = 1;
        options.analysis.m_bParseEvents = 1;
        NullMessageSink sink;
        auto program = OpenProgram(s.file.string(), options, sink);
        ASSERT_NE(program, nullptr);
        // fromTable is taken before the type libraries are loaded and fromLibraries after, so the
        // two maps show what the built-in table and the libraries each name.
        const Recorded fromTable = ComponentRecords(*program);
        LoadComponentInterfaces(*program, loader);
        const Recorded fromLibraries = ComponentRecords(*program);

        const std::vector<SourceHandler> handlers = SourceComponentHandlers(s.sourceDir, program->CodePage());
        // isFound compares the record count with the number of the control's source procedures: a
        // control with Click and DblClick needs exactly two records, and each of its procedures
        // repeats that check.
        std::map<std::pair<std::string, std::string>, size_t> perControl;
        for (const SourceHandler& h : handlers) ++perControl[{h.object, h.control}];
        for (const SourceHandler& h : handlers) {
            ++total;
            const std::string where = h.object + ": " + h.control + "_" + h.event + " (" + h.libraryClass + ")";
            const auto records = fromLibraries.find({h.object, h.control});
            // An empty set stands in for a control with no records, so names.size() is 0 and the
            // check fails instead of reading past end().
            const std::multiset<std::string> none;
            const std::multiset<std::string>& names = records == fromLibraries.end() ? none : records->second;
            // Found: the control has a handler record for each of its source's procedures.
            const bool isFound = names.size() == perControl[{h.object, h.control}];
            EXPECT_TRUE(isFound) << where << ": " << names.size() << " handler records";
            found += isFound;
            const bool library = program->m_componentInterfaces.events.count(h.libraryClass) != 0;
            if (library) {
                ++withLibrary;
                // With the class's library loaded, the source's event name must be recorded
                // exactly once for the control.
                const bool right = names.count(h.event) == 1;
                EXPECT_TRUE(right) << where << " is not named so";
                namedRight += right;
            }
            // For classes the table knows, the whole set of names before loading must equal the
            // set after.
            if (KnownComponentEvents(h.libraryClass)) {
                const auto table = fromTable.find({h.object, h.control});
                const bool same = table != fromTable.end() && table->second == names;
                EXPECT_TRUE(same) << where << ": the table names it otherwise than the library";
                tableNamed += same;
            }
        }
    }
    std::cout << "[ component handlers ] event procedures of other components' controls in the sources: " << total
              << ", handlers found: " << found << "; with their library in the corpus: " << withLibrary
              << ", named right: " << namedRight << "; named alike by the table without libraries: " << tableNamed
              << '\n';
    EXPECT_EQ(found, total);
    EXPECT_EQ(namedRight, withLibrary);
    // These keep the test from passing with nothing checked: at least one handler must be tested
    // against a library and one against the table.
    EXPECT_GT(withLibrary, 0u);
    EXPECT_GT(tableNamed, 0u);
}

}  // namespace
}  // namespace qm::test
