// String constant discovery: the counted UTF-16 strings that a program's
// code refers to, collected into the model's m_strings.
//
// A P-code program names its strings in the constant pools of its objects; a native
// program is searched by trying every 32-bit value of the virtual image as an address.
// Nothing here is shown to the user: a candidate that does not hold up is no string.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "model/VBProgram.h"
#include "model/StringMap.h"

namespace qm {

// Fills program.m_strings from the whole program: the constant pools of every object
// (P-code) or every byte offset of the virtual image (native code). Entries already
// in the map stay where they are, so a second call adds nothing.
void ScanStrings(CVBProgram& program);

// Calls f(entryVa, value) for every entry of every object's constant pool, read from the
// working copy, within one budget for the whole walk (objects may share a pool).
void ForEachConstantPoolEntry(const CVBProgram& program, const std::function<void(uint32_t, uint32_t)>& f);

// Adds the string constant whose first character lies at va, when there is one that
// the map does not hold yet. Returns whether an entry was added.
bool AddStringCandidate(CVBProgram& program, uint32_t va);

// Whether the image holds a string constant whose first character is at va, as the
// search of a native program tests it, whether or not m_strings holds it yet.
bool IsStringConstant(const CVBProgram& program, uint32_t va);

// Whether the image bytes at p hold count bytes of UTF-16 units followed by a zero
// unit, with no zero unit before it: the first zero unit lies exactly count bytes
// on. Never reads outside the virtual image; a p outside it gives false.
bool IsCountedWideString(const CVBProgram& program, const uint8_t* p, uint32_t count);

// ---- reading a string (always from the working copy, so edits are seen) ----
// chars is a StringEntry's chars (the string view keeps it as the row's data).

// The string's current byte count (the room a replacement may use), or 0 when the
// count cannot be read. Clamped to the bytes the working copy holds after chars.
uint32_t StringByteCount(const CVBProgram& program, const uint8_t* chars);
// The string's UTF-16 code units as they stand in the working copy now.
std::u16string StringUnits(const CVBProgram& program, const uint8_t* chars);
// The same as UTF-8 (unpaired surrogates become U+FFFD).
std::string StringTextUtf8(const CVBProgram& program, const uint8_t* chars);

inline uint32_t StringByteCount(const CVBProgram& program, const StringEntry& entry) {
    return StringByteCount(program, entry.chars);
}
inline std::u16string StringUnits(const CVBProgram& program, const StringEntry& entry) {
    return StringUnits(program, entry.chars);
}
inline std::string StringTextUtf8(const CVBProgram& program, const StringEntry& entry) {
    return StringTextUtf8(program, entry.chars);
}

}  // namespace qm
