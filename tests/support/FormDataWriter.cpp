/*
 * Builds FormData bodies byte by byte in little-endian order. Begin writes a zero length
 * placeholder and remembers where the record starts; Property and Raw append bytes; End or Close
 * patches the placeholder. The patch uses the start remembered by the latest Begin, so a record
 * must be closed before the next Begin. The static encoders only return value bytes, which callers
 * pass to Property or Raw. PartlyDecodableProgram wraps two such bodies in a synthetic program and
 * then overwrites one pointer in the built file.
 */
#include "FormDataWriter.h"

#include "SyntheticVb.h"

namespace qm::test {

namespace {

// The low byte comes first.
void Append16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

void Append32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

FormDataWriter& FormDataWriter::Begin(const std::string& name, uint8_t classIndex, uint8_t number,
                                      std::optional<uint16_t> arrayIndex) {
    m_recordStart = m_body.size();
    // Kept so that SetLength can mark array members in the length's top bit.
    m_arrayMember = arrayIndex.has_value();
    // A placeholder, which SetLength overwrites once the record's size is known.
    Append32(m_body, 0);
    m_body.push_back(number);
    if (arrayIndex) Append16(m_body, *arrayIndex);
    Append16(m_body, static_cast<uint16_t>(name.size()));
    m_body.insert(m_body.end(), name.begin(), name.end());
    // The name is both length-prefixed and zero-terminated.
    m_body.push_back(0);
    m_body.push_back(classIndex);
    return *this;
}

FormDataWriter& FormDataWriter::Property(uint8_t code, const Bytes& value) {
    m_body.push_back(code);
    m_body.insert(m_body.end(), value.begin(), value.end());
    return *this;
}

FormDataWriter& FormDataWriter::End() {
    m_body.push_back(0xFF);
    return Close();
}

FormDataWriter& FormDataWriter::Close() {
    // The length runs from the record's first length byte to the current end, so it counts the
    // four length bytes and everything appended since Begin. For example, Begin("A", 13) followed
    // by End gives 4+1+2+1+1+1 = 10 bytes plus 0xFF, so the length is 11.
    return SetLength(static_cast<uint32_t>(m_body.size() - m_recordStart));
}

FormDataWriter& FormDataWriter::SetLength(uint32_t lengthWithoutFlag) {
    // The array-member flag lives in bit 31, so the length itself has to stay below 0x80000000.
    uint32_t length = lengthWithoutFlag | (m_arrayMember ? 0x80000000u : 0);
    // Writes at the start remembered by the most recent Begin, whichever record that is.
    for (int i = 0; i < 4; ++i) m_body[m_recordStart + i] = static_cast<uint8_t>(length >> (8 * i));
    return *this;
}

FormDataWriter& FormDataWriter::Raw(const Bytes& bytes) {
    m_body.insert(m_body.end(), bytes.begin(), bytes.end());
    return *this;
}

FormDataWriter::Bytes FormDataWriter::I16(int16_t v) {
    Bytes b;
    Append16(b, static_cast<uint16_t>(v));
    return b;
}

FormDataWriter::Bytes FormDataWriter::I32(int32_t v) {
    Bytes b;
    Append32(b, static_cast<uint32_t>(v));
    return b;
}

FormDataWriter::Bytes FormDataWriter::Text(const std::string& text) {
    Bytes b;
    // The count covers only the text; the zero byte after it is not counted. For example,
    // Text("OK") gives 02 00 'O' 'K' 00.
    Append16(b, static_cast<uint16_t>(text.size()));
    b.insert(b.end(), text.begin(), text.end());
    b.push_back(0);
    return b;
}

FormDataWriter::Bytes FormDataWriter::TextList(const std::vector<std::string>& items) {
    Bytes b;
    Append16(b, static_cast<uint16_t>(items.size()));
    // An empty list is just a zero count. Otherwise a zero u16 follows the count, then each item
    // with a u16 length and no terminator, so {"ab"} gives 01 00 00 00 02 00 'a' 'b'.
    if (items.empty()) return b;
    Append16(b, 0);
    for (const std::string& item : items) {
        Append16(b, static_cast<uint16_t>(item.size()));
        b.insert(b.end(), item.begin(), item.end());
    }
    return b;
}

FormDataWriter::Bytes FormDataWriter::Position(int16_t left, int16_t top, int16_t width, int16_t height) {
    Bytes b;
    for (int16_t v : {left, top, width, height}) Append16(b, static_cast<uint16_t>(v));
    return b;
}

FormDataWriter::Bytes FormDataWriter::WidePosition(int32_t left, int32_t top, int32_t width, int32_t height) {
    Bytes b;
    // The wide form is told apart by a leading 0x8000 word before four 32-bit values.
    Append16(b, 0x8000);
    for (int32_t v : {left, top, width, height}) Append32(b, static_cast<uint32_t>(v));
    return b;
}

FormDataWriter::Bytes FormDataWriter::Font(const std::string& name, uint32_t sizeTenThousandths, uint16_t weight,
                                           uint8_t style, uint8_t charset) {
    // The first byte is fixed at 1, followed by charset, a zero byte and style. The name's length
    // is stored in one byte, so only its low 8 bits are kept.
    Bytes b{1, charset, 0, style};
    Append16(b, weight);
    Append32(b, sizeTenThousandths);
    b.push_back(static_cast<uint8_t>(name.size()));
    b.insert(b.end(), name.begin(), name.end());
    return b;
}

FormDataWriter::Bytes FormDataWriter::Picture(const Bytes& imageBytes) {
    Bytes b;
    // The leading size counts the two u32 that follow plus the image, so a 40-byte image gives 48.
    Append32(b, static_cast<uint32_t>(8 + imageBytes.size()));
    Append32(b, 0x746C);
    Append32(b, static_cast<uint32_t>(imageBytes.size()));
    b.insert(b.end(), imageBytes.begin(), imageBytes.end());
    return b;
}

FormDataWriter::Bytes FormDataWriter::ExternalClass(const std::string& classText) {
    Bytes b;
    Append16(b, static_cast<uint16_t>(classText.size()));
    b.insert(b.end(), classText.begin(), classText.end());
    b.push_back(0);
    return b;
}

std::vector<uint8_t> PartlyDecodableProgram() {
    constexpr uint8_t kForm = 13;
    // Each GUI table entry is 0x50 bytes, and its form-data pointer lies at +0x48.
    constexpr uint32_t kGuiTableEntrySize = 0x50, kFormDataField = 0x48;
    SyntheticVb vb;
    for (const char* name : {"First", "Second"}) {
        FormDataWriter w;
        w.Begin(name, kForm).End().Raw({0x04});
        vb.AddForm(w.Body());
    }
    std::vector<uint8_t> file = vb.Build();
    // Addresses the pointer of the second entry, "Second", by VA and converts it to a file offset
    // so the built bytes can be patched.
    const size_t at = vb.FileOffsetOfVa(vb.GuiTableVa() + kGuiTableEntrySize + kFormDataField);
    // Sets the pointer to 0x7F7F7F7F, which leaves the first form intact.
    for (size_t i = 0; i < 4; ++i) file[at + i] = 0x7F;
    return file;
}

}  // namespace qm::test
