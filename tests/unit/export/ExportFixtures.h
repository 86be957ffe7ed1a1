// Shared by the export tests: synthetic programs decoded from form bodies and type
// libraries to find.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EmbeddedFiles.h"
#include "FormDataWriter.h"
#include "SyntheticVb.h"
#include "TestFiles.h"
#include "forms/ControlCatalog.h"
#include "forms/FormDecoder.h"

namespace qm::test {

using W = FormDataWriter;

constexpr uint8_t kPictureBox = 0, kFrame = 3, kCommandButton = 4, kListBox = 8, kForm = 13, kMenu = 19,
                  kImage = 24, kUserControl = 40, kPropertyPage = 41, kExternal = 255;

// The code of a class's property, by its name.
inline uint8_t CodeOf(uint32_t classIndex, std::string_view name) {
    for (const PropertyInfo& m : kControlTypes.at(classIndex).members)
        if (m.name == name && m.code >= 0) return static_cast<uint8_t>(m.code);
    ADD_FAILURE() << "no property " << name;
    return 0;
}

struct ExternalSpec {
    std::string fileName, controlClass;
};

// A program built around form bodies, written as program.exe (or name) into its own
// folder, loaded and decoded.
struct Decoded {
    TempDir dir;
    RecordingSink sink;
    std::unique_ptr<CVBProgram> program;
};

inline std::unique_ptr<Decoded> Decode(const std::vector<W>& forms, const std::vector<ExternalSpec>& externals = {},
                                       SyntheticOptions options = {}, const std::string& name = "program.exe") {
    auto d = std::make_unique<Decoded>();
    SyntheticVb vb(options);
    for (const W& form : forms) vb.AddForm(form.Body());
    for (const ExternalSpec& e : externals) vb.AddExternal(e.fileName, e.controlClass);
    d->program = LoadBytes(d->dir, vb.Build(), d->sink, MappedFile::Mode::ReadOnly, name);
    if (!d->program) {
        ADD_FAILURE() << "synthetic program did not load";
        return d;
    }
    ParseForms(*d->program, true, d->sink);
    EXPECT_TRUE(d->sink.messages.empty());
    return d;
}

// The external header of form B with an extent block: the class text, no optional
// fields, the nine bytes not read, then persisted data with extents x and y.
inline W::Bytes ExternalBody(const std::string& classText, int32_t extentX, int32_t extentY) {
    W::Bytes b = W::ExternalClass(classText);
    b.insert(b.end(), 9, 0);
    for (W::Bytes part : {W::I32(0x12344321), W::I32(0), W::I32(extentX), W::I32(extentY)})
        b.insert(b.end(), part.begin(), part.end());
    return b;
}

}  // namespace qm::test
