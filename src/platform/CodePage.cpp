/*
 * Converts text between Windows code pages, UTF-8 and UTF-16. CodePageFromLcid picks a code page
 * from the language bits of an LCID: two primary languages are split by their full language id,
 * the rest come from a table, and 1252 is the fallback. Conversions to and from a code page go
 * through iconv in Convert, which names the code page "CP" followed by its number. CodePageToUtf8
 * skips iconv for pure ASCII text and, when iconv cannot be used, keeps ASCII bytes and replaces
 * every other byte. The UTF-16 and UTF-8 conversions are done by hand, with Utf8SequenceAt as the
 * one validator that Utf8ToUtf16 relies on.
 */
#include "platform/CodePage.h"

#include <cerrno>
#include <iconv.h>

namespace qm {

namespace {

struct LanguageCodePage {
    uint16_t primaryLanguage;  // low 10 bits of the LCID
    unsigned codePage;
};

// Windows' ANSI code page of each primary language that does not use 1252.
constexpr LanguageCodePage kLanguageCodePages[] = {
    {0x01, 1256},  // Arabic
    {0x02, 1251},  // Bulgarian
    {0x05, 1250},  // Czech
    {0x08, 1253},  // Greek
    {0x0D, 1255},  // Hebrew
    {0x0E, 1250},  // Hungarian
    {0x11, 932},   // Japanese
    {0x12, 949},   // Korean
    {0x15, 1250},  // Polish
    {0x18, 1250},  // Romanian
    {0x19, 1251},  // Russian
    {0x1B, 1250},  // Slovak
    {0x1C, 1250},  // Albanian
    {0x1E, 874},   // Thai
    {0x1F, 1254},  // Turkish
    {0x22, 1251},  // Ukrainian
    {0x23, 1251},  // Belarusian
    {0x24, 1250},  // Slovenian
    {0x25, 1257},  // Estonian
    {0x26, 1257},  // Latvian
    {0x27, 1257},  // Lithuanian
    {0x2A, 1258},  // Vietnamese
    {0x2F, 1251},  // Macedonian
};

// Encodes by range into 1 to 4 bytes; for example U+00E9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 =
// 0xA9.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

constexpr char32_t kReplacement = 0xFFFD;

// For example 1251 gives "CP1251"; a name iconv does not know makes iconv_open fail, and Convert
// then returns false.
std::string IconvName(unsigned codePage) { return "CP" + std::to_string(codePage); }

// One conversion through iconv. With skipInvalid, an input byte that does not convert
// is replaced by U+FFFD (to UTF-8) and the conversion goes on; otherwise it fails.
bool Convert(const std::string& from, const std::string& to, std::string_view in, std::string& out,
             bool skipInvalid) {
    out.clear();
    // iconv_open takes the target encoding first and the source second.
    iconv_t cd = iconv_open(to.c_str(), from.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buffer[1024];
    bool ok = true;
    // Output goes through a 1024-byte buffer that is appended after every call, so E2BIG only
    // means the buffer filled and the loop simply runs again with an empty one.
    while (srcLeft > 0) {
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buffer, static_cast<size_t>(dst - buffer));
        if (r != static_cast<size_t>(-1)) continue;
        if (errno == E2BIG) continue;
        if (!skipInvalid) {
            ok = false;
            break;
        }
        // The replacement is written as UTF-8, so it is only meaningful when the target is UTF-8.
        // The bad byte is skipped and the shift state is reset so that the next byte starts a new
        // sequence; a sequence cut off at the end is replaced one byte at a time.
        AppendUtf8(out, kReplacement);  // EILSEQ or EINVAL (truncated sequence)
        ++src;
        --srcLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    // Reached on both success and failure, so the descriptor is always closed.
    iconv_close(cd);
    return ok;
}

}  // namespace

unsigned CodePageFromLcid(uint32_t lcid) {
    // Only the low 16 bits, the language id, are used; for example 0x0419 has primary 0x19 and
    // gives 1251.
    uint16_t language = static_cast<uint16_t>(lcid & 0xFFFF);
    uint16_t primary = language & 0x3FF;
    // For example 0x0804 has primary 0x04 but is not one of the three ids, so it gives 936.
    if (primary == 0x04)  // Chinese: Taiwan, Hong Kong and Macao write traditional characters
        return (language == 0x0404 || language == 0x0C04 || language == 0x1404) ? 950 : 936;
    if (primary == 0x1A)  // Croatian and Serbian (Latin) vs Serbian and Bosnian (Cyrillic)
        return (language == 0x0C1A || language == 0x1C1A || language == 0x201A) ? 1251 : 1250;
    for (const auto& entry : kLanguageCodePages)
        if (entry.primaryLanguage == primary) return entry.codePage;
    return 1252;
}

std::string CodePageToUtf8(std::string_view bytes, unsigned codePage) {
    bool ascii = true;
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
    // Text with no byte at or above 0x80 is returned unchanged, without opening iconv.
    if (ascii) return std::string(bytes);
    std::string out;
    if (Convert(IconvName(codePage), "UTF-8", bytes, out, true)) return out;
    // Unknown code page: keep ASCII, mark the rest.
    out.clear();
    // Each byte at or above 0x80 becomes one U+FFFD, which is 3 bytes of output.
    for (char c : bytes) AppendUtf8(out, static_cast<unsigned char>(c) < 0x80 ? static_cast<char32_t>(c) : kReplacement);
    return out;
}

bool Utf8ToCodePage(std::string_view utf8, unsigned codePage, std::string& out) {
    // Without skipInvalid, the first character that does not convert fails the call, and out keeps
    // whatever was converted before it.
    return Convert("UTF-8", IconvName(codePage), utf8, out, false);
}

std::string Utf16ToUtf8(std::u16string_view units) {
    std::string out;
    out.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        char32_t c = units[i];
        if (IsHighSurrogate(c) && i + 1 < units.size() && IsLowSurrogate(units[i + 1])) {
            // For example D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
            c = kReplacement;
        }
        AppendUtf8(out, c);
    }
    return out;
}

size_t Utf8SequenceAt(std::string_view utf8, size_t at, char32_t& codePoint) {
    if (at >= utf8.size()) return 0;
    const unsigned char b = static_cast<unsigned char>(utf8[at]);
    size_t n;
    // Continuation bytes (0x80 to 0xBF) and bytes from 0xF8 up match no lead pattern and give 0.
    if (b < 0x80) { codePoint = b; return 1; }
    else if ((b & 0xE0) == 0xC0) { codePoint = b & 0x1F; n = 2; }
    else if ((b & 0xF0) == 0xE0) { codePoint = b & 0x0F; n = 3; }
    else if ((b & 0xF8) == 0xF0) { codePoint = b & 0x07; n = 4; }
    else return 0;
    // A sequence cut off by the end of the text gives 0.
    if (utf8.size() - at < n) return 0;
    for (size_t k = 1; k < n; ++k) {
        const unsigned char cont = static_cast<unsigned char>(utf8[at + k]);
        if ((cont & 0xC0) != 0x80) return 0;
        codePoint = (codePoint << 6) | (cont & 0x3F);
    }
    // Rejects overlong forms: for example C0 80 decodes to 0, which is below 0x80, the minimum for
    // 2 bytes. Entries 0 and 1 are never used, since n is at least 2 here.
    static constexpr char32_t kMinForLength[] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < kMinForLength[n] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
    return n;
}

bool Utf8ToUtf16(std::string_view utf8, std::u16string& out) {
    out.clear();
    for (size_t i = 0; i < utf8.size();) {
        char32_t c = 0;
        const size_t n = Utf8SequenceAt(utf8, i, c);
        // Stops at the first invalid sequence; out then holds the units converted so far.
        if (n == 0) return false;
        // For example 0x1F600 - 0x10000 = 0xF600 gives 0xD800 + 0x3D = D83D, then 0xDC00 + 0x200 =
        // DE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        i += n;
    }
    return true;
}

}  // namespace qm
