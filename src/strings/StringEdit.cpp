#include "strings/StringEdit.h"

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <vector>

#include "model/EditSection.h"
#include "platform/Bytes.h"
#include "platform/CodePage.h"
#include "strings/StringScan.h"

namespace qm {

namespace {

constexpr uint32_t kCountSize = 4;
constexpr uint32_t kTerminatorSize = 2;
// An instruction that takes a string holds its address within its own bytes: at most
// the architecture's longest instruction on from where it starts.
constexpr uint32_t kMaxInstructionLength = 15;

// The count, the units and a zero unit: a string as the program stores it.
std::vector<uint8_t> EncodeString(std::u16string_view units) {
    std::vector<uint8_t> bytes(kCountSize + 2 * units.size() + kTerminatorSize, 0);
    StoreU32(bytes.data(), static_cast<uint32_t>(2 * units.size()));
    for (size_t i = 0; i < units.size(); ++i) StoreU16(bytes.data() + kCountSize + 2 * i, static_cast<uint16_t>(units[i]));
    return bytes;
}

// Every place of the image that holds the string's address. P-code names its strings in
// the constant pools only; native code in its instructions, which the code walk listed
// (m_stringRefs): a place no such instruction accounts for could be data, or code the walk
// never reached, and then the string cannot move. False in that case.
bool FindReferences(const CVBProgram& program, const StringEntry& entry, std::vector<uint32_t>& places) {
    const uint32_t va = program.m_dwImageBase + entry.place;
    const ByteSpan image = program.Image();
    if (program.m_bPCode) {
        ForEachConstantPoolEntry(program, [&](uint32_t entryVa, uint32_t value) {
            if (value == va) places.push_back(entryVa - program.m_dwImageBase);
        });
        std::sort(places.begin(), places.end());
        places.erase(std::unique(places.begin(), places.end()), places.end());
        return !places.empty();
    }
    const auto refs = program.m_stringRefs.find(entry.key);
    if (refs == program.m_stringRefs.end()) return false;
    for (const auto& [begin, end] : program.ImageDataRanges()) {
        for (uint32_t o = begin; o + 4 <= end; ++o) {
            if (LoadU32(image.data + o) != va) continue;
            const uint32_t at = program.m_dwImageBase + o;
            const bool known = std::any_of(refs->second.begin(), refs->second.end(), [&](const StringRef& r) {
                return r.address < at && at + 4 <= uint64_t{r.address} + kMaxInstructionLength;
            });
            if (!known) return false;
            places.push_back(o);
        }
    }
    return !places.empty();
}

// To UTF-16. A program-code-page text goes through UTF-8; bytes that the code page does not
// define become U+FFFD, as the system's conversion does.
bool ToUnits(const CVBProgram& program, std::string_view text, TextEncoding encoding, std::u16string& units) {
    const std::string utf8 = encoding == TextEncoding::ProgramCodePage ? program.ToUtf8(text) : std::string(text);
    return Utf8ToUtf16(utf8, units);
}

StringEntry* EntryAt(CVBProgram& program, const uint8_t* chars) {
    StringEntry* found = nullptr;
    program.m_strings.ForEach([&](const StringEntry& e) {
        if (e.chars == chars && !found) found = program.m_strings.Find(e.key);
    });
    return found;
}

}  // namespace

ReplaceResult ReplaceString(CVBProgram& program, uint32_t key, std::u16string_view units, IMessageSink& sink) {
    StringEntry* entry = program.m_strings.Find(key);
    const ByteSpan file = program.FileCopy();
    const size_t offset = entry ? file.OffsetOf(entry->chars) : SIZE_MAX;
    if (offset == SIZE_MAX || offset < kCountSize || !file.Contains(offset, size_t{entry->room} + kTerminatorSize) ||
        !program.RvaToImage(entry->place - kCountSize, kCountSize + size_t{entry->room} + kTerminatorSize))
        return ReplaceResult::NotAString;
    if (units.size() > (UINT32_MAX - kCountSize - kTerminatorSize) / 2) {
        sink.ShowMessage(IDS_STRING_OVERFLOW, MessageIcon::Error);
        return ReplaceResult::Overflow;
    }
    const std::vector<uint8_t> bytes = EncodeString(units);
    const uint32_t oldStart = entry->place - kCountSize;
    const size_t oldLength = kCountSize + size_t{entry->room} + kTerminatorSize;
    if (2 * units.size() <= entry->room) {
        // In place: the old room zeroed, the new count, units and zero unit over it.
        ZeroImageBytes(program, oldStart, oldLength);
        WriteImageBytes(program, oldStart, {bytes.data(), bytes.size()});
        return ReplaceResult::Written;
    }
    // Longer than its place: written into the edit section, and every reference redirected.
    std::vector<uint32_t> places;
    if (!FindReferences(program, *entry, places)) {
        sink.ShowMessage(IDS_STRING_REFS_UNKNOWN, MessageIcon::Error);
        return ReplaceResult::Overflow;
    }
    const uint32_t start = AllocateEditSpace(program, bytes.size(), sink);
    if (start == 0) return ReplaceResult::Overflow;
    WriteImageBytes(program, start, {bytes.data(), bytes.size()});
    uint8_t address[4];
    StoreU32(address, program.m_dwImageBase + start + kCountSize);
    for (uint32_t place : places) WriteImageBytes(program, place, {address, 4});
    ZeroImageBytes(program, oldStart, oldLength);
    entry = program.m_strings.Find(key);
    entry->place = start + kCountSize;
    entry->room = static_cast<uint32_t>(2 * units.size());
    entry->chars = program.ImageToFile(program.RvaToImage(entry->place, entry->room + kTerminatorSize));
    return ReplaceResult::Written;
}

ReplaceResult ReplaceString(CVBProgram& program, const uint8_t* chars, std::u16string_view units, IMessageSink& sink) {
    const StringEntry* entry = EntryAt(program, chars);
    return entry ? ReplaceString(program, entry->key, units, sink) : ReplaceResult::NotAString;
}

ReplaceResult ReplaceString(CVBProgram& program, uint32_t key, std::string_view text, IMessageSink& sink,
                            TextEncoding encoding) {
    std::u16string units;
    if (!ToUnits(program, text, encoding, units)) return ReplaceResult::InvalidText;
    return ReplaceString(program, key, std::u16string_view(units), sink);
}

ReplaceResult ReplaceString(CVBProgram& program, const uint8_t* chars, std::string_view text, IMessageSink& sink,
                            TextEncoding encoding) {
    std::u16string units;
    if (!ToUnits(program, text, encoding, units)) return ReplaceResult::InvalidText;
    return ReplaceString(program, chars, std::u16string_view(units), sink);
}

void PrepareForSave(CVBProgram& program, IMessageSink& sink) {
    if (!WorkingCopyDiffers(program)) return;
    DropSignature(program, sink);
    UpdatePeChecksum(program);
}

int Save(CVBProgram& program, IMessageSink& sink, std::string& reason) {
    reason.clear();
    if (!program.FileCopy().data || !program.m_view.writable()) {
        reason = SystemErrorText(EROFS);
    } else {
        PrepareForSave(program, sink);
        if (program.m_view.Replace(program.FileCopy(), reason)) return 1;
    }
    sink.ShowMessage(IDS_SAVE_FAILED, MessageIcon::Error);
    return 0;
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
