// The forms command's JSON on a synthetic form: values as form files give them, a menu's
// Enabled and Shortcut under those names, and a user scale with its size.
#include <gtest/gtest.h>

#include "CliRunner.h"
#include "FormDataWriter.h"
#include "SyntheticVb.h"
#include "TestFiles.h"

namespace qm::test {

namespace {

using W = FormDataWriter;

TEST(CliForms, JsonGivesValuesUnderTheirFormFileNames) {
    W form;
    form.Begin("Form1", 13)
        .Property(25, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0x3F, 0, 0, 0x40, 0x40, 0x43, 0})  // 1.5, 3 twips a unit
        .Property(53, {0, 0, 0, 0, 0, 0, 0, 0, 0x2C, 0x01, 0, 0, 0x96, 0, 0, 0})                // client 300 x 150
        .End()
        .Raw({0x01});
    form.Begin("Picture1", 0).Property(36, {0xFF}).End();  // BorderStyle, a byte
    form.Begin("mnuSave", 19)
        .Property(3, W::Text("&Save"))
        .Property(5, {0x00})      // Enable_
        .Property(6, {0x01})      // IsSeperator_
        .Property(8, W::I16(19))  // Shortcut_
        .End()
        .Raw({0x04, 0x00});
    SyntheticVb vb;
    vb.AddForm(form.Body());
    TempDir dir;
    const auto path = dir.Write("a.exe", vb.Build());
    const CliResult r = RunTool({"forms", path.string(), "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* expected : {
             R"({"name":"ScaleMode","kind":1024,)",
             R"("value":{"mode":0,"left":0,"top":0,"width":200,"height":50}})",
             R"({"name":"BorderStyle","kind":1,)", R"("value":-1})",
             R"({"name":"Enabled","kind":8,)", R"("value":false})",
             R"({"name":"Shortcut","kind":2,)", R"("value":"^S"})"}) {
        EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n" << r.out;
    }
    for (const char* hidden : {"Enable_", "Shortcut_", "IsSeperator_"})
        EXPECT_EQ(r.out.find(hidden), std::string::npos) << hidden;
}

}  // namespace
}  // namespace qm::test
