// Checks shared by the property-edit tests: the entries a program holds after edits
// must be the ones a fresh decode of its working copy finds.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "forms/ControlCatalog.h"
#include "forms/FormDecoder.h"
#include "forms/PropertyText.h"

namespace qm::test {

// Everything a reader sees of one entry: where it points, its row and its value.
inline std::string EntrySnapshot(const CVBProgram& p, const PropertyValue& e, uint32_t classIndex) {
    return std::string(e.info->name) + "@" + std::to_string(p.FileOffsetOf(e.value)) + " key " +
           std::to_string(e.key) + " depth " + std::to_string(e.depth) + " = " + ValueText(p, e, classIndex);
}

// Every entry of every form and every picture, in order.
inline std::vector<std::string> ProgramSnapshot(const CVBProgram& p) {
    std::vector<std::string> lines;
    for (size_t f = 0; f < p.m_forms.size(); ++f)
        for (size_t c = 0; c < p.m_forms[f].size(); ++c) {
            const ControlRecord& record = p.m_forms[f][c];
            for (const PropertyValue& e : record)
                lines.push_back(std::to_string(f) + "." + std::to_string(c) + " " +
                                EntrySnapshot(p, e, KeyClassIndex(record.front().key)));
        }
    for (const PictureEntry& picture : p.m_pictures)
        lines.push_back("picture " + std::to_string(picture.owner) + " " + std::string(picture.info->name) + "@" +
                        std::to_string(p.FileOffsetOf(picture.data)));
    return lines;
}

// Loads the working copy of p afresh, decodes it and compares every entry and picture.
inline void ExpectSameAsFreshDecode(const CVBProgram& p) {
    TempDir dir;
    RecordingSink sink;
    const ByteSpan bytes = p.FileCopy();
    auto fresh = LoadBytes(dir, std::vector<uint8_t>(bytes.data, bytes.data + bytes.size), sink);
    ASSERT_TRUE(fresh);
    fresh->SetCodePage(p.CodePage());
    ParseForms(*fresh, true, sink);
    EXPECT_EQ(ProgramSnapshot(p), ProgramSnapshot(*fresh));
}

}  // namespace qm::test
