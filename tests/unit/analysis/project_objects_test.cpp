// Every object of a program with its kind and procedures: the method slots that hold the
// object's own procedures or a name (declared functions' slots, other objects' procedures
// and unreadable values dropped), the lists BuildCode makes for modules and classes, the
// source files the export writes for them, and the walk's budget.
#include <gtest/gtest.h>

#include <cstdio>

#include "SyntheticVb.h"
#include "TestFiles.h"
#include "analysis/OpenSequence.h"
#include "analysis/ProjectObjects.h"
#include "code/CodeListing.h"
#include "export/CodeFile.h"

namespace qm::test {
namespace {

struct Sample {
    TempDir dir;
    std::string path;
    uint32_t first = 0, second = 0, getValue = 0, letValue = 0;
    Sample();
};

Sample::Sample() {
    SyntheticVb vb;
    const uint32_t module = vb.AddObject("Module1", kModuleType);
    const uint32_t cls = vb.AddObject("Class1", kClassType);
    vb.AddObject("Form1", kFormType);  // controls, but no form was decoded for it
    first = vb.AddPCodeProc(module, {0x14});
    second = vb.AddPCodeProc(module, {0xF4, 0x01, 0x14});
    getValue = vb.AddPCodeProc(cls, {0x14});
    letValue = vb.AddPCodeProc(cls, {0x14});
    // A declared function's slot holds no VA; a slot may name another object's procedure.
    vb.SetMethods(module, {0x3F003E, first, getValue, 0, second}, {});
    // Bytes left over in a name slot name nothing, nor does a text longer than an identifier.
    vb.SetMethods(cls, {getValue, letValue}, {"Value", "Value", "Clear", "LANG=C:\\", std::string(256, 'A')});
    path = dir.Write("program.exe", vb.Build()).string();
}

std::string Sub(uint32_t va) {
    char name[16];
    std::snprintf(name, sizeof name, "sub_%08X", static_cast<unsigned>(va));
    return name;
}

std::unique_ptr<CVBProgram> Open(const std::string& path) {
    OpenOptions options;
    options.mode = MappedFile::Mode::ReadOnly;
    RecordingSink sink;
    return OpenProgram(path, options, sink);
}

TEST(ProjectObjects, KindsAndTheProceduresOfEachObject) {
    const Sample s;
    auto program = Open(s.path);
    ASSERT_NE(program, nullptr);
    const std::vector<ProjectObject> objects = ProjectObjects(*program);
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(objects[0].kind, FormKind::Module);
    EXPECT_EQ(objects[1].kind, FormKind::Class);
    EXPECT_EQ(objects[2].kind, FormKind::Unknown);

    auto slots = [&](const ProjectObject& o) {
        std::vector<std::string> texts;
        for (const ObjectMethod& m : o.methods)
            texts.push_back(std::to_string(m.slot) + " " + MethodDisplayName(*program, m) +
                            (m.descriptorVa ? "" : " (no code)"));
        return texts;
    };
    EXPECT_EQ(slots(objects[0]), (std::vector<std::string>{"1 " + Sub(s.first), "4 " + Sub(s.second)}));
    EXPECT_EQ(slots(objects[1]), (std::vector<std::string>{"0 Value", "1 Value", "2 Clear (no code)"}));

    // Modules and classes get one list of one group: their procedures, listed on demand.
    ASSERT_GE(objects[0].procList, 0);
    ASSERT_GE(objects[1].procList, 0);
    const ProcList& moduleList = program->m_codeLists[static_cast<size_t>(objects[0].procList)];
    ASSERT_EQ(moduleList.groups.size(), 1u);
    std::vector<std::string> names;
    for (const ProcRecord& r : moduleList.groups[0]) {
        names.push_back(r.procName);
        EXPECT_EQ(r.index, -1);
        EXPECT_NE(ListingText(*program, r).find("\r\n"), std::string::npos);
    }
    EXPECT_EQ(names, (std::vector<std::string>{Sub(s.first), Sub(s.second)}));
    EXPECT_EQ(program->m_codeLists[static_cast<size_t>(objects[1].procList)].groups.at(0).size(), 2u);
    EXPECT_EQ(objects[2].procList, 0);  // the walk lists every object with controls first

    const ProjectSummary summary = SummariseProject(*program, objects);
    ASSERT_EQ(summary.objectCounts.size(), 3u);
    EXPECT_EQ(summary.objectCounts[0].kind, FormKind::Module);
    EXPECT_EQ(summary.objectCounts[0].count, 1u);
    EXPECT_TRUE(summary.pCode);
    EXPECT_FALSE(summary.subMain);
}

TEST(ProjectObjects, SlotsReadStopWhenTheBudgetIsSpent) {
    const Sample s;
    auto program = Open(s.path);
    ASSERT_NE(program, nullptr);
    uint64_t budget = 2;  // the module's first two slots: a declared function's and "first"
    const std::vector<ObjectMethod> methods = ObjectMethods(*program, 0, budget);
    ASSERT_EQ(methods.size(), 1u);
    EXPECT_EQ(methods[0].descriptorVa, s.first);
    EXPECT_EQ(budget, 0u);
    EXPECT_TRUE(ObjectMethods(*program, 1, budget).empty());
}

TEST(CodeFile, ModuleAndClassTexts) {
    const Sample s;
    auto program = Open(s.path);
    ASSERT_NE(program, nullptr);
    const std::vector<ProjectObject> objects = ProjectObjects(*program);
    const std::string module = CodeFileText(*program, objects[0], "Module1");
    EXPECT_EQ(module, "Attribute VB_Name = \"Module1\"\r\n\r\nSub " + Sub(s.first) + "()\r\nEnd Sub\r\n\r\nSub " +
                          Sub(s.second) + "()\r\nEnd Sub\r\n");
    const std::string cls = CodeFileText(*program, objects[1], "Class1");
    EXPECT_TRUE(cls.starts_with("VERSION 1.0 CLASS\r\nBEGIN\r\n  MultiUse = -1  'True\r\n"));
    EXPECT_NE(cls.find("END\r\nAttribute VB_Name = \"Class1\"\r\n"), std::string::npos);
    EXPECT_NE(cls.find("Attribute VB_Creatable = True\r\nAttribute VB_PredeclaredId = False\r\nAttribute VB_Exposed = False\r\n"),
              std::string::npos);
    // The property's two accessors share one name: declared once, the other noted.
    EXPECT_NE(cls.find("\r\nPublic Sub Value()\r\nEnd Sub\r\n\r\n' Value: another accessor of the property\r\n"
                       "\r\nPublic Sub Clear()\r\nEnd Sub\r\n"),
              std::string::npos);
}

}  // namespace
}  // namespace qm::test
