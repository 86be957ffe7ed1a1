// Forms paired with their objects' procedure lists on a real program whose GUI table
// and objects with controls do not line up: an add-in DLL with a designer (no
// controls, so no procedure list) before its two forms.
#include <gtest/gtest.h>

#include <algorithm>

#include "Corpus.h"
#include "TestFiles.h"
#include "analysis/FormCode.h"
#include "analysis/OpenSequence.h"
#include "forms/FormDecoder.h"

namespace qm::test {
namespace {

TEST(FormCodeCorpus, EachFormGetsItsOwnObjectsProcedures) {
    const auto& samples = CorpusSamples();
    auto it = std::find_if(samples.begin(), samples.end(),
                           [](const CorpusSample& s) { return s.name == "dll-projectexaminer"; });
    if (it == samples.end()) GTEST_SKIP() << "sample missing";
    OpenOptions options;
    options.mode = MappedFile::Mode::ReadOnly;
    options.analysis.m_bParseStrings = 0;
    RecordingSink sink;
    auto program = OpenProgram(it->file.string(), options, sink);
    ASSERT_NE(program, nullptr);
    ASSERT_EQ(program->m_forms.size(), 3u);
    ASSERT_EQ(program->m_codeLists.size(), 2u);

    const std::vector<int32_t> lists = FormProcLists(*program);
    ASSERT_EQ(lists.size(), 3u);
    auto formName = [&](size_t f) { return std::string(ControlRecordName(program->FileCopy(), program->m_forms[f].front())); };
    auto listObject = [&](int32_t l) {
        return std::string(program->ObjectName(program->GetObjectDescriptor(program->m_codeLists[static_cast<size_t>(l)].objectIndex)));
    };
    std::vector<std::string> paired;
    for (size_t f = 0; f < lists.size(); ++f)
        paired.push_back(formName(f) + "=" + (lists[f] == kNoProcList ? std::string("-") : listObject(lists[f])));
    EXPECT_EQ(paired, (std::vector<std::string>{"Connect=-", "frmMain=frmMain", "frmSelectItems=frmSelectItems"}));

    // cmdSelectNone_Click is frmSelectItems' own handler, not frmMain's.
    auto handles = [&](size_t form, const char* control) {
        const ProcList& list = program->m_codeLists[static_cast<size_t>(lists[form])];
        return std::any_of(list.groups.begin(), list.groups.end(), [&](const ProcGroup& g) {
            return std::any_of(g.begin(), g.end(), [&](const ProcRecord& r) { return r.controlName == control; });
        });
    };
    EXPECT_TRUE(handles(2, "cmdSelectNone"));
    EXPECT_FALSE(handles(1, "cmdSelectNone"));
}

}  // namespace
}  // namespace qm::test
