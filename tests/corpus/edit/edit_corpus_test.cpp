// Property edits on copies of the real samples: in every form-like object one text, one
// number, one boolean and one position number are edited, the entries are checked
// against a fresh decode, the copy is saved and opened again, and then the edited items
// show their new values while every other item, and every picture, is as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Corpus.h"
#include "EditChecks.h"
#include "TestFiles.h"
#include "edit/PropertyEdit.h"
#include "forms/FormDecoder.h"
#include "strings/StringEdit.h"

namespace qm::test {
namespace {

namespace fs = std::filesystem;

using ItemTexts = std::map<std::string, std::string>;  // "form.control.item" -> display text

ItemTexts AllItemTexts(const CVBProgram& p) {
    ItemTexts texts;
    for (size_t f = 0; f < p.m_forms.size(); ++f)
        for (size_t c = 0; c < p.m_forms[f].size(); ++c)
            for (const PropertyItem& item : PropertyItems(p, f, c))
                texts[std::to_string(f) + "." + std::to_string(c) + "." + item.name] =
                    PropertyDisplayText(p, f, c, item);
    return texts;
}

std::vector<std::vector<uint8_t>> PictureBytes(const CVBProgram& p) {
    std::vector<std::vector<uint8_t>> pictures;
    for (const PictureEntry& picture : p.m_pictures) {
        const size_t offset = p.FileOffsetOf(picture.data);
        int32_t size = 0;
        if (offset != SIZE_MAX && p.FileCopy().Contains(offset, 4)) size = LoadI32(picture.data);
        const uint8_t* bytes = size > 0 ? p.FileCopy().At(offset, 4 + size_t(size)) : nullptr;
        pictures.emplace_back(bytes ? bytes : picture.data, bytes ? bytes + 4 + size : picture.data);
    }
    return pictures;
}

// Edits the first item of each wanted sort in form f; records the texts they now show.
void EditForm(CVBProgram& p, size_t f, ItemTexts& expected, int& edits) {
    RecordingSink sink;
    bool text = false, number = false, boolean = false, position = false;
    for (size_t c = 0; c < p.m_forms[f].size(); ++c) {
        for (const PropertyItem& item : PropertyItems(p, f, c)) {
            PropertyEditValue v;
            if (!item.enabled || !ReadPropertyValue(p, f, c, item, v)) continue;
            const bool isPosition = item.part != ValuePart::Whole;
            std::string shown;
            if (item.kind == PropertyItemKind::Text && !text) {
                // Shorter by one where there is text, else one letter.
                const size_t stored = LoadU16(p.m_forms[f][c][item.entry].value);
                v.text = std::string(stored ? stored - 1 : 1, 'E');
                shown = v.text;
                text = true;
            } else if (item.kind == PropertyItemKind::Number && (isPosition ? !position : !number)) {
                int64_t min = 0, max = 0;
                NumberRange(p, f, c, item, min, max);
                v.number = v.number < max ? v.number + 1 : v.number - 1;
                shown = std::to_string(v.number);
                (isPosition ? position : number) = true;
            } else if (item.kind == PropertyItemKind::Boolean && !boolean) {
                v.flag = !v.flag;
                shown = v.flag ? "True" : "False";
                boolean = true;
            } else {
                continue;
            }
            ASSERT_EQ(ApplyPropertyEdit(p, f, c, item, v, sink), EditResult::Written) << item.name;
            expected[std::to_string(f) + "." + std::to_string(c) + "." + item.name] = shown;
            ++edits;
        }
    }
    EXPECT_EQ(sink.Ids(), std::vector<unsigned>{});
}

TEST(EditCorpus, EditsSurviveSaveAndChangeNothingElse) {
    int samples = 0;
    for (const CorpusSample& sample : CorpusSamples()) {
        if (sample.runtime == "none" || sample.forms <= 0) continue;
        SCOPED_TRACE(sample.name);
        TempDir dir;
        const fs::path copy = dir.path() / sample.file.filename();
        fs::copy_file(sample.file, copy);
        RecordingSink sink;
        CVBProgram p(copy.string());
        if (!p.Load(sink, MappedFile::Mode::ReadWrite)) continue;  // packed or rejected samples
        ParseForms(p, true, sink);
        const std::vector<std::vector<uint8_t>> pictures = PictureBytes(p);
        ItemTexts expected = AllItemTexts(p);
        int edits = 0;
        for (size_t f = 0; f < p.m_forms.size(); ++f) EditForm(p, f, expected, edits);
        if (edits == 0) continue;
        ++samples;
        ExpectSameAsFreshDecode(p);
        ASSERT_EQ(Save(p, sink), 1);

        CVBProgram reopened(copy.string());
        ASSERT_EQ(reopened.Load(sink, MappedFile::Mode::ReadOnly), 1);
        ParseForms(reopened, true, sink);
        EXPECT_EQ(AllItemTexts(reopened), expected);
        EXPECT_EQ(PictureBytes(reopened), pictures);
        EXPECT_EQ(ProgramSnapshot(reopened), ProgramSnapshot(p));
    }
    if (samples == 0) GTEST_SKIP() << "no corpus sample with forms";
}

}  // namespace
}  // namespace qm::test
