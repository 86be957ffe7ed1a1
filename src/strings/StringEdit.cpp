#include "strings/StringEdit.h"

#include <cstring>

#include "platform/Bytes.h"
#include "platform/CodePage.h"

namespace qm {

ReplaceResult ReplaceString(CVBProgram& program, const uint8_t* at, std::u16string_view units, IMessageSink& sink) {
    // Step 1: the count as it stands now; the string with its zero unit must lie in the
    // working copy whole.
    const ByteSpan file = program.FileCopy();
    const size_t offset = file.OffsetOf(at);
    if (offset == SIZE_MAX || offset < 4) return ReplaceResult::NotAString;
    const uint32_t room = LoadU32(at - 4);
    if (!file.Contains(offset, size_t{room} + 2)) return ReplaceResult::NotAString;
    uint8_t* chars = program.MutableFileCopy() + offset;

    // Step 3: measured in UTF-16 units (2 x units > room, without overflow).
    if (units.size() > room / 2) {
        sink.ShowMessage(IDS_STRING_OVERFLOW, MessageIcon::Error);
        return ReplaceResult::Overflow;
    }
    // Steps 4-6: new count, old room zeroed, units and a zero unit (which falls on the
    // old terminator when the text fills the room).
    const uint32_t bytes = static_cast<uint32_t>(units.size() * 2);
    StoreU32(chars - 4, bytes);
    std::memset(chars, 0, room);
    for (size_t i = 0; i < units.size(); ++i) StoreU16(chars + 2 * i, static_cast<uint16_t>(units[i]));
    StoreU16(chars + bytes, 0);
    return ReplaceResult::Written;
}

ReplaceResult ReplaceString(CVBProgram& program, const uint8_t* chars, std::string_view text, IMessageSink& sink,
                            TextEncoding encoding) {
    // Step 2: to UTF-16. A program-code-page text goes through UTF-8; bytes that the
    // code page does not define become U+FFFD, as the system's conversion does.
    std::string utf8 = encoding == TextEncoding::ProgramCodePage ? program.ToUtf8(text) : std::string(text);
    std::u16string units;
    if (!Utf8ToUtf16(utf8, units)) return ReplaceResult::InvalidText;
    return ReplaceString(program, chars, std::u16string_view(units), sink);
}

int Save(CVBProgram& program, IMessageSink& sink, std::string& reason) {
    reason.clear();
    const ByteSpan copy = program.FileCopy();
    if (!copy.data || !program.m_view.WriteAndFlush(0, copy.data, copy.size, reason)) {
        sink.ShowMessage(IDS_SAVE_FAILED, MessageIcon::Error);
        return 0;
    }
    return 1;
}

int Save(CVBProgram& program, IMessageSink& sink) {
    std::string reason;
    return Save(program, sink, reason);
}

bool WorkingCopyDiffers(const CVBProgram& program) {
    const ByteSpan copy = program.FileCopy();
    const ByteSpan view = program.View();
    if (copy.size != view.size) return true;
    return copy.size != 0 && std::memcmp(copy.data, view.data, copy.size) != 0;
}

}  // namespace qm
