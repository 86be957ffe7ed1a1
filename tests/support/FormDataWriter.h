// Writes the body of a FormData block (what follows its 0x5D-byte header) for tests:
// control records with their property streams or external headers, and block markers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qm::test {

class FormDataWriter {
public:
    using Bytes = std::vector<uint8_t>;

    // Opens a control record: length (filled in when it is closed), number, the index
    // for a control-array member, the name and its terminator, the class byte.
    FormDataWriter& Begin(const std::string& name, uint8_t classIndex, uint8_t number = 1,
                          std::optional<uint16_t> arrayIndex = std::nullopt);
    // One property of the stream: its code and its value bytes.
    FormDataWriter& Property(uint8_t code, const Bytes& value);
    // Ends the stream with 0xFF and closes the record; its length reaches past the 0xFF.
    FormDataWriter& End();
    // Closes the record without a stream end (records the walk skips by their length).
    FormDataWriter& Close();
    // Overrides the length field of the last closed record.
    FormDataWriter& SetLength(uint32_t lengthWithoutFlag);
    // Bytes as they are: block markers, an external header, garbage.
    FormDataWriter& Raw(const Bytes& bytes);

    const Bytes& Body() const { return m_body; }
    // Offset in the body of the last opened record.
    size_t RecordStart() const { return m_recordStart; }
    size_t Size() const { return m_body.size(); }

    // ---- value encoders ----
    static Bytes U8(uint8_t v) { return {v}; }
    static Bytes I16(int16_t v);
    static Bytes I32(int32_t v);
    static Bytes Text(const std::string& text);                      // u16 n, n bytes, zero
    static Bytes TextList(const std::vector<std::string>& items);    // u16 c [, u16, items]
    static Bytes Position(int16_t left, int16_t top, int16_t width, int16_t height);
    static Bytes WidePosition(int32_t left, int32_t top, int32_t width, int32_t height);
    static Bytes Font(const std::string& name, uint32_t sizeTenThousandths, uint16_t weight, uint8_t style,
                      uint8_t charset);
    // A picture value: its i32 size, then the picture block (two u32, the image bytes).
    static Bytes Picture(const Bytes& imageBytes);
    static Bytes NoPicture() { return I32(-1); }
    // An external control's header: class text and its terminator.
    static Bytes ExternalClass(const std::string& classText);

private:
    Bytes m_body;
    size_t m_recordStart = 0;
    bool m_arrayMember = false;
};

// A program that opens only partly, as a damaged sample does: two forms without controls,
// "First" and "Second", whose second GUI table entry points its form data far outside the
// image. Decoding keeps "First" and shows 61458.
std::vector<uint8_t> PartlyDecodableProgram();

}  // namespace qm::test
