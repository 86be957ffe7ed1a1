// Where the hex view's highlights lie: each range is checked against the bytes it names,
// read independently from the file.
#include <gtest/gtest.h>

#include "Corpus.h"
#include "TestFiles.h"
#include "analysis/OpenSequence.h"
#include "export/FileRanges.h"
#include "forms/FormDecoder.h"

namespace qm::test {
namespace {

std::unique_ptr<CVBProgram> Open(std::string_view name) {
    for (const CorpusSample& sample : CorpusSamples()) {
        if (sample.name != name) continue;
        RecordingSink sink;
        OpenOptions options;
        options.mode = MappedFile::Mode::ReadOnly;
        return OpenProgram(sample.file.string(), options, sink);
    }
    return nullptr;
}

// A P-code program with strings and several forms, and a native one with pictures.
TEST(FileRanges, CoverTheRecordStringAndPictureTheyName) {
    if (CorpusSamples().empty()) GTEST_SKIP() << "corpus not found";
    std::unique_ptr<CVBProgram> program = Open("pc-enumresources");
    ASSERT_TRUE(program);
    ByteSpan file = program->FileCopy();

    // Records: the name's length and bytes follow the control number (and array index);
    // a form's records follow one another without overlapping.
    size_t records = 0;
    for (size_t f = 0; f < program->m_forms.size(); ++f) {
        size_t previousEnd = 0;
        for (size_t c = 0; c < program->m_forms[f].size(); ++c) {
            const std::optional<FileRange> range = ControlRecordRange(*program, f, c);
            ASSERT_TRUE(range) << f << "/" << c;
            ControlHeader header;
            ASSERT_TRUE(ReadControlHeader(*program, program->m_forms[f][c], header));
            const size_t nameField = range->offset + (header.arrayMember ? 3 : 1);
            uint16_t length = 0;
            ASSERT_TRUE(file.ReadU16(nameField, length));
            ASSERT_EQ(length, header.name.size());
            EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(file.data + nameField + 2), length), header.name);
            EXPECT_GE(range->offset, previousEnd);
            previousEnd = range->offset + range->length;
            ++records;
        }
    }
    EXPECT_GT(records, 2u);
    EXPECT_FALSE(ControlRecordRange(*program, program->m_forms.size(), 0));

    // Strings: the byte count, then the characters.
    size_t strings = 0;
    program->m_strings.ForEach([&](const StringEntry& entry) {
        const std::optional<FileRange> range = StringRange(*program, entry.key);
        ASSERT_TRUE(range);
        EXPECT_EQ(file.data + range->offset + 4, entry.chars);
        EXPECT_EQ(range->length, 4 + entry.room);
        ++strings;
    });
    EXPECT_GT(strings, 0u);
    EXPECT_FALSE(StringRange(*program, 1));

    // An RVA lands where the section table puts it, and nowhere outside the file.
    const SectionHeader& first = program->m_sections.front();
    EXPECT_EQ(RvaToFileOffset(*program, first.VirtualAddress + 0x10), size_t{first.PointerToRawData} + 0x10);
    EXPECT_FALSE(RvaToFileOffset(*program, program->m_dwImageSize + 0x1000));

    // Pictures: the block from its size field to the last byte of its image.
    program = Open("n-cn-hitballoon");
    ASSERT_TRUE(program);
    file = program->FileCopy();
    ASSERT_FALSE(program->m_pictures.empty());
    for (size_t i = 0; i < program->m_pictures.size(); ++i) {
        const std::optional<FileRange> range = PictureRange(*program, i);
        ASSERT_TRUE(range);
        EXPECT_EQ(file.data + range->offset, program->m_pictures[i].data);
        uint32_t imageBytes = 0;
        ASSERT_TRUE(file.ReadU32(range->offset + 8, imageBytes));
        EXPECT_EQ(range->length, 12 + size_t{imageBytes});
    }
    EXPECT_FALSE(PictureRange(*program, program->m_pictures.size()));
}

}  // namespace
}  // namespace qm::test
