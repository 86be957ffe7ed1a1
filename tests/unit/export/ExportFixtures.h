// Shared by the export tests: synthetic programs decoded from form bodies and type
// libraries to find.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FormDataWriter.h"
#include "SyntheticVb.h"
#include "TestFiles.h"
#include "forms/ControlCatalog.h"
#include "forms/FormDecoder.h"

namespace qm::test {

using W = FormDataWriter;

constexpr uint8_t kPictureBox = 0, kFrame = 3, kCommandButton = 4, kListBox = 8, kForm = 13, kMenu = 19,
                  kImage = 24, kUserControl = 40, kPropertyPage = 41, kExternal = 255;

inline void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    if (b.size() < at + 4) b.resize(at + 4);
    StoreU32(b.data() + at, v);
}
inline void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    if (b.size() < at + 2) b.resize(at + 2);
    StoreU16(b.data() + at, v);
}

// The identifier of the library that Msft() builds, as a reference line writes it.
inline constexpr const char* kMsftGuidText = "831FDD16-0C5C-11d2-A9FC-0000F8754DA1";

// A minimal type library in MSFT layout: header, type-info offsets, segment directory,
// and a GUID table whose second entry is the library identifier.
inline std::vector<uint8_t> Msft(uint32_t typeInfos, bool helpDll, uint16_t major, uint16_t minor) {
    static const uint8_t kGuid[16] = {0x16, 0xDD, 0x1F, 0x83, 0x5C, 0x0C, 0xD2, 0x11,
                                      0xA9, 0xFC, 0x00, 0x00, 0xF8, 0x75, 0x4D, 0xA1};
    std::vector<uint8_t> b;
    Put32(b, 0, 0x5446534D);
    Put32(b, 4, 0x00010002);
    Put32(b, 8, 24);
    Put32(b, 12, 0x409);
    Put32(b, 20, helpDll ? 0x100 : 0);
    Put32(b, 24, static_cast<uint32_t>(minor) << 16 | major);
    Put32(b, 32, typeInfos);
    const size_t segments = 0x54 + (helpDll ? 4 : 0) + 4 * typeInfos;
    const size_t guidTable = segments + 15 * 16;
    Put32(b, segments + 5 * 16, static_cast<uint32_t>(guidTable));
    Put32(b, segments + 5 * 16 + 4, 48);
    b.resize(guidTable + 48, 0xEE);
    std::copy(kGuid, kGuid + 16, b.begin() + static_cast<ptrdiff_t>(guidTable + 24));
    return b;
}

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
