// Text conversion at the boundary between the examined program and the user. The
// program's single-byte texts are in its own code page (by default the one of the
// language id in its VB header); its string constants are UTF-16. Everything shown to
// the user is UTF-8. The bytes in the file are never re-encoded.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

// The Windows code page for a language id (LCID); 1252 when the language is not known.
unsigned CodePageFromLcid(uint32_t lcid);

// Converts a text in the given Windows code page to UTF-8. Bytes that do not convert
// become U+FFFD; the result is always valid UTF-8.
std::string CodePageToUtf8(std::string_view bytes, unsigned codePage);

// Converts UTF-8 to the given code page. Returns false when a character has no
// representation there.
bool Utf8ToCodePage(std::string_view utf8, unsigned codePage, std::string& out);

inline bool IsHighSurrogate(uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
inline bool IsLowSurrogate(uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// UTF-16LE code units to UTF-8 (unpaired surrogates become U+FFFD).
std::string Utf16ToUtf8(std::u16string_view units);
// UTF-8 to UTF-16 code units; false when the input is not valid UTF-8.
bool Utf8ToUtf16(std::string_view utf8, std::u16string& out);
// The length of the well-formed UTF-8 sequence at utf8[at] (1 for ASCII) with its code
// point, or 0 for a byte that starts none (overlong forms, surrogates and values above
// U+10FFFF are not well-formed).
size_t Utf8SequenceAt(std::string_view utf8, size_t at, char32_t& codePoint);

}  // namespace qm
