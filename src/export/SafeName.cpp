#include "export/SafeName.h"

#include <algorithm>
#include <sys/stat.h>

#include "platform/CodePage.h"

namespace qm {

std::string SafeFileName(std::string_view utf8Name) {
    std::string out;
    for (char ch : utf8Name) {
        const unsigned char c = static_cast<unsigned char>(ch);
        const bool refused = c < 0x20 || c == 0x7F || std::string_view("/\\:*?\"<>|.").find(ch) != std::string_view::npos;
        out += refused ? '_' : ch;
    }
    if (out.size() > kMaxSafeNameBytes) {
        size_t cut = kMaxSafeNameBytes;
        // Step back over UTF-8 continuation bytes so no character is split.
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
        out.resize(cut);
    }
    if (out.empty()) out = "_";
    return out;
}

SafeProgramName MakeSafeName(std::string_view programText, unsigned codePage) {
    SafeProgramName name;
    const std::string utf8 = CodePageToUtf8(programText, codePage);
    name.fileName = SafeFileName(utf8);
    if (name.fileName == utf8) name.text.assign(programText);
    else if (!Utf8ToCodePage(name.fileName, codePage, name.text)) name.text = name.fileName;
    return name;
}

}  // namespace qm

namespace qm {

bool IsSameFile(const std::string& target, const std::string& protectedPath) {
    // An export's targets mostly do not exist yet: one look settles those.
    struct stat t {}, p {};
    return ::stat(target.c_str(), &t) == 0 && ::stat(protectedPath.c_str(), &p) == 0 && t.st_dev == p.st_dev &&
           t.st_ino == p.st_ino;
}

}  // namespace qm

namespace qm {

std::string ExportNames::Claim(std::string_view stem, std::string_view extension) {
    auto folded = [](std::string text) {
        for (char& c : text)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return text;
    };
    if (m_taken.insert(folded(std::string(stem) + std::string(extension))).second) return {};
    // Suffixes are tried on from where this stem's last one was found: a file that lists
    // one name many times costs one try per name, not one per name before it.
    unsigned& next = m_nextSuffix[folded(std::string(stem)) + '\0' + folded(std::string(extension))];
    for (unsigned n = std::max(next, 2u);; ++n) {
        std::string suffix = "_" + std::to_string(n);
        if (m_taken.insert(folded(std::string(stem) + suffix + std::string(extension))).second) {
            next = n + 1;
            return suffix;
        }
    }
}

}  // namespace qm

namespace qm {

std::string OneLineText(std::string_view programText) {
    std::string out(programText);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    return out;
}

std::string QuotedText(std::string_view programText) {
    std::string out = "\"";
    for (char c : OneLineText(programText)) {
        out += c;
        if (c == '"') out += '"';
    }
    return out + "\"";
}

}  // namespace qm
