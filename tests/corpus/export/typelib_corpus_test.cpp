// The type libraries of real components give the identifiers and versions that the
// original projects' Object= and Reference= lines name for them, and the members that a
// real program's calls through their interfaces reach.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>

#include "Corpus.h"
#include "TestFiles.h"
#include "analysis/OpenSequence.h"
#include "code/CodeListing.h"
#include "export/TypeLib.h"
#include "model/VBProgram.h"

namespace qm::test {
namespace {

// "{GUID}#major.minor" by upper-case base file name, from every original project file.
std::multimap<std::string, std::string> ReferencedLibraries() {
    std::multimap<std::string, std::string> refs;
    const std::regex object(R"(^Object=(\{[0-9A-Fa-f-]{36}\}#[0-9]+\.[0-9]+)#0; *(.+?)\r?$)");
    const std::regex reference(R"(^Reference=\*\\G(\{[0-9A-Fa-f-]{36}\}#[0-9]+\.[0-9]+)#[0-9]+#([^#]*)#)");
    for (const CorpusSample& s : CorpusSamples()) {
        if (!s.hasSource) continue;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(s.sourceDir, ec)) {
            if (Upper(entry.path().extension().string()) != ".VBP") continue;
            std::ifstream in(entry.path());
            std::string line;
            std::smatch m;
            while (std::getline(in, line)) {
                if (std::regex_search(line, m, object) || std::regex_search(line, m, reference)) {
                    std::string file = m[2].str();
                    const size_t slash = file.find_last_of("\\/");
                    if (slash != std::string::npos) file = file.substr(slash + 1);
                    refs.emplace(Upper(file), Upper(m[1].str()));
                }
            }
        }
    }
    return refs;
}

std::string Named(const TypeLibAttr& a) {
    // The reference line writes the third group in lower case; project files use upper.
    const std::string line = ObjectLine(a, "");
    return Upper(line.substr(8, line.find("#0\"") - 8));
}

TEST(TypeLibCorpus, ComponentsGiveTheIdentifiersTheirProjectsName) {
    const auto& samples = CorpusSamples();
    if (samples.empty()) GTEST_SKIP() << "corpus not found at " << CorpusDir();
    const auto refs = ReferencedLibraries();
    size_t checked = 0;
    for (const CorpusSample& s : samples) {
        const bool component = s.name.starts_with("tlb-") || s.name.starts_with("ocx") || s.name.starts_with("dll-");
        if (!component) continue;
        SCOPED_TRACE(s.name);
        const TypeLibLoader loader({s.file.parent_path()});
        TypeLibAttr attr;
        // Every component here carries a type library; its name is looked up by base name.
        ASSERT_TRUE(loader.LoadTypeLib(Upper(s.file.filename().string()), attr));
        auto [first, last] = refs.equal_range(Upper(s.file.filename().string()));
        for (auto it = first; it != last; ++it) {
            EXPECT_EQ(Named(attr), it->second);
            ++checked;
        }
    }
    EXPECT_GT(checked, 0u);
}

const CorpusSample* Sample(std::string_view name) {
    for (const CorpusSample& s : CorpusSamples())
        if (s.name == name) return &s;
    return nullptr;
}

// SimpleFtp's list view: its sources read lv.ListItems.Count and lv.SelectedItem.Index and
// call lv.ListItems.Clear and .Add; the common controls' library names the members at the
// offsets its compiled calls use, with the classes the sources know them by.
TEST(TypeLibCorpus, CommonControlsNameTheMembersARealProgramCalls) {
    const CorpusSample* program = Sample("pc-simpleftp");
    const CorpusSample* library = Sample("tlb-mscomctl");
    if (!program || !library) GTEST_SKIP() << "corpus not found at " << CorpusDir();
    const TypeLibLoader loader({library->file.parent_path()});
    ComponentInterfaces interfaces;
    size_t budget = kMaxTypeLibFunctions;
    ASSERT_TRUE(loader.LoadInterfaces("MSCOMCTL.OCX", interfaces, budget));
    // The list view's own interface, as the object browser shows it.
    const InterfaceId listView = {0x49, 0xF0, 0xD1, 0xBD, 0x8B, 0x85, 0xD1, 0x11,
                                  0xB1, 0x6A, 0x00, 0xC0, 0xF0, 0x28, 0x36, 0x28};
    const ComponentInterface* owner = nullptr;
    const ComponentMember* items = FindComponentMember(interfaces, listView, 0x54, &owner);
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(owner->className, "ListView");
    EXPECT_EQ(items->name, "ListItems");
    EXPECT_EQ(items->invokeKind, InvokeKind::PropertyGet);
    const ComponentMember* selected = FindComponentMember(interfaces, listView, 0x8C);
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->name, "SelectedItem");
    EXPECT_EQ(selected->invokeKind, InvokeKind::PropertyPutRef);
    EXPECT_EQ(FindComponentMemberById(interfaces, "ListView", items->memberId, InvokeKind::PropertyGet), items);

    NullMessageSink sink;
    OpenOptions options = OpenOptions::LoadOnly();
    options.analysis.m_bParseEvents = 1;
    auto p = OpenProgram(program->file.string(), options, sink);
    ASSERT_TRUE(p);
    LoadComponentInterfaces(*p, loader);
    std::string listings;
    for (const ProcList& list : p->m_codeLists)
        for (const ProcGroup& group : list.groups)
            for (const ProcRecord& r : group) listings += ListingText(*p, r);
    for (const char* annotation : {"Reference To:ListItems.Clear", "Reference To:ListItems.Add",
                                   "Reference To:[propget]ListItems.Count", "Reference To:[propget]ListItem.Index"})
        EXPECT_NE(listings.find(annotation), std::string::npos) << annotation;
}

// The events of a control read from its library carry the parameters its handlers
// declare: pc-simpleftp's source declares wsData_Error and lv_ItemClick's kin so.
TEST(TypeLibCorpus, ControlsEventsCarryTheParametersTheirHandlersDeclare) {
    const TypeLibLoader loader(CorpusComponentFolders());
    ComponentInterfaces interfaces;
    size_t budget = kMaxTypeLibFunctions;
    if (!loader.LoadInterfaces("MSWINSCK.OCX", interfaces, budget) ||
        !loader.LoadInterfaces("MSCOMCTL.OCX", interfaces, budget))
        GTEST_SKIP() << "components missing";
    const auto text = [&](const std::string& libraryClass, size_t event) {
        const std::vector<ComponentEvent>& events = interfaces.events.at(libraryClass);
        return event < events.size() ? events[event].name + "(" + ParameterList(events[event].params) + ")" : "";
    };
    EXPECT_EQ(text("MSWinsockLib.Winsock", 0),
              "Error(ByVal Number As Integer, Description As String, ByVal Scode As Long, ByVal Source As String, "
              "ByVal HelpFile As String, ByVal HelpContext As Long, CancelDisplay As Boolean)");
    EXPECT_EQ(text("MSWinsockLib.Winsock", 1), "DataArrival(ByVal bytesTotal As Long)");
    // An object passed by value, and one passed by reference.
    EXPECT_EQ(text("MSComctlLib.ListView", 3), "ItemClick(ByVal Item As MSComctlLib.ListItem)");
    EXPECT_EQ(text("MSComctlLib.ListView", 17),
              "OLEDragDrop(Data As MSComctlLib.DataObject, Effect As Long, Button As Integer, Shift As Integer, "
              "x As Single, y As Single)");
}

}  // namespace
}  // namespace qm::test
