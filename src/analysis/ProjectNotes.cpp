/*
 * Reads, checks, writes and applies the analyst's notes file. A small recursive JSON reader fills
 * the names and comments maps. It drops each entry whose address, name or comment fails the rules,
 * but rejects the whole text when its shape, version or size is wrong. ProjectNotesJson and
 * SaveProjectNotes go the other way through JsonWriter, with a new file replacing the old.
 * ApplyProcNames and AnnotateListing rewrite listing text: first renamed "sub_"/"proc_" tokens,
 * then comments after matching ":%08X" lines.
 */
#include "analysis/ProjectNotes.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <new>
#include <sstream>

#include "platform/Json.h"
#include "platform/CodePage.h"
#include "platform/MappedFile.h"

namespace qm {

namespace {

// Written as the "quillmarsh" value and compared as text with what the file holds, so "1" is
// accepted but "1.0" or "01" is not.
constexpr int kFormatVersion = 1;
// Values nested deeper than this are no notes file (and would cost stack).
constexpr int kMaxDepth = 32;

bool IsHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// "0040CB44", "0x0040CB44", upper or lower case: the address, else false.
bool ParseAddress(std::string_view text, uint32_t& address) {
    // The prefix is removed only when something follows it, so "0x" alone fails at the 'x'. Fewer
    // than eight digits are allowed: "cb44" gives 0xCB44.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
    if (text.empty() || text.size() > 8) return false;
    address = 0;
    for (char c : text) {
        if (!IsHexDigit(c)) return false;
        // (c | 0x20) lowercases a letter, so 'B' and 'b' both give 11.
        address = address << 4 |
                  static_cast<uint32_t>(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    return true;
}

std::string Hex8(uint32_t value) {
    // No "0x", unlike the symbols' Hex8: this is the notes file's address form, which ParseAddress
    // reads back.
    char buffer[9];
    std::snprintf(buffer, sizeof buffer, "%08X", value);
    return buffer;
}

// A JSON reader for the notes file: the values the file holds, each checked where it is
// read; anything else is skipped within the depth limit.
class NotesReader {
public:
    explicit NotesReader(std::string_view text) : m_text(text) {}

    bool Read(ProjectNotes& notes, std::string& error) {
        // The top level must be an object at depth 0. A repeated key is read again, adding to the
        // same map or replacing the version.
        bool ok = Object(0, [&](std::string_view key) {
            if (key == "procedures") return Entries(notes.names, "name");
            if (key == "comments") return Entries(notes.comments, "text");
            if (key == "quillmarsh") {
                std::string number;
                if (!Number(number)) return false;
                m_version = number;
                return true;
            }
            // Values of other keys are skipped whole, so unknown keys do not fail the file.
            return Skip(1);
        });
        if (ok) {
            SkipBlanks();
            // Anything but blanks after the closing brace fails the file.
            ok = m_at == m_text.size();
        }
        if (!ok) {
            // m_at is where reading stopped, the byte the user should look at.
            error = "not a valid JSON notes file (at byte " + std::to_string(m_at) + ")";
            return false;
        }
        // A missing "quillmarsh" key leaves m_version empty, so the file fails here too.
        if (m_version != std::to_string(kFormatVersion)) {
            error = "not a notes file of a known version";
            return false;
        }
        return true;
    }

private:
    // [{"address": "...", field: "..."}, ...]: entries that break a rule are skipped.
    bool Entries(std::map<uint32_t, std::string>& into, std::string_view field) {
        // The list is at depth 1 and each entry object at depth 2. An element that is not an
        // object fails the whole file, unlike an entry whose fields break a rule.
        return Array(1, [&] {
            std::string address, value;
            bool hasAddress = false, hasValue = false;
            // Fields may come in any order, and a repeated field's later string wins. A string
            // that cannot be read fails the file.
            if (!Object(2, [&](std::string_view key) {
                    // A value of another type is skipped: the entry then lacks it.
                    if (key == "address" && Peek('"')) return hasAddress = String(address);
                    if (key == field && Peek('"')) return hasValue = String(value);
                    return Skip(3);
                }))
                return false;
            uint32_t va = 0;
            // An entry needs both fields and a valid address. A later entry for a kept address
            // replaces it. The limit counts entries already kept, so once it is reached even such
            // a replacement is dropped.
            if (!hasAddress || !hasValue || !ParseAddress(address, va) || into.size() >= kMaxNotesEntries) return true;
            if (field == "name") {
                // An invalid name leaves any earlier name for that address in place.
                if (IsValidProcName(value)) into[va] = value;
            } else if (std::string comment = CleanComment(value); !comment.empty()) {
                into[va] = std::move(comment);
            }
            return true;
        });
    }

    template <typename F>
    bool Object(int depth, F&& member) {
        // Depth is checked before anything is read, which bounds recursion through Skip to
        // kMaxDepth levels.
        if (depth > kMaxDepth || !Take('{')) return false;
        if (Take('}')) return true;
        do {
            std::string key;
            // member must read the value after the colon. After a comma another key must follow,
            // so a trailing comma fails.
            if (!String(key) || !Take(':') || !member(std::string_view(key))) return false;
        } while (Take(','));
        return Take('}');
    }

    template <typename F>
    bool Array(int depth, F&& element) {
        if (depth > kMaxDepth || !Take('[')) return false;
        if (Take(']')) return true;
        do {
            if (!element()) return false;
        } while (Take(','));
        return Take(']');
    }

    // Each nested value is skipped one level deeper, so nesting past kMaxDepth fails the file
    // instead of recursing further.
    bool Skip(int depth) {
        SkipBlanks();
        if (m_at >= m_text.size()) return false;
        std::string ignored;
        switch (m_text[m_at]) {
        case '{': return Object(depth, [&](std::string_view) { return Skip(depth + 1); });
        case '[': return Array(depth, [&] { return Skip(depth + 1); });
        case '"': return String(ignored);
        case 't': return Word("true");
        case 'f': return Word("false");
        case 'n': return Word("null");
        // Anything else must start a number; a stray character fails because Number then reads
        // nothing.
        default: return Number(ignored);
        }
    }

    bool Word(std::string_view word) {
        if (m_text.substr(m_at, word.size()) != word) return false;
        m_at += word.size();
        return true;
    }

    // Loose: any run of digits and "+-.eE" counts, "1e" or "--" included. The only number read is
    // the version, which is compared as text.
    bool Number(std::string& number) {
        SkipBlanks();
        const size_t start = m_at;
        while (m_at < m_text.size() && (std::isdigit(static_cast<unsigned char>(m_text[m_at])) ||
                                        std::string_view("+-.eE").find(m_text[m_at]) != std::string_view::npos))
            ++m_at;
        number.assign(m_text.substr(start, m_at - start));
        return m_at > start;
    }

    // A string's value as UTF-8; \u escapes of surrogate pairs joined, a lone one U+FFFD.
    bool String(std::string& value) {
        value.clear();
        if (!Take('"')) return false;
        while (m_at < m_text.size()) {
            const char c = m_text[m_at++];
            if (c == '"') return true;
            // Raw control bytes may not appear inside a JSON string. Other bytes, including ones
            // that are not UTF-8, are copied here and checked later by IsValidProcName or
            // CleanComment.
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c != '\\') {
                value += c;
                continue;
            }
            if (m_at >= m_text.size()) return false;
            const char e = m_text[m_at++];
            switch (e) {
            case '"':
            case '\\':
            case '/': value += e; break;
            case 'b': value += '\b'; break;
            case 'f': value += '\f'; break;
            case 'n': value += '\n'; break;
            case 'r': value += '\r'; break;
            case 't': value += '\t'; break;
            case 'u': {
                uint32_t unit = 0;
                if (!Unit(unit)) return false;
                std::u16string units(1, static_cast<char16_t>(unit));
                uint32_t low = 0;
                if (IsHighSurrogate(unit) && m_text.substr(m_at, 2) == "\\u") {
                    const size_t before = m_at;
                    m_at += 2;
                    if (Unit(low) && IsLowSurrogate(low))
                        units += static_cast<char16_t>(low);
                    else
                        m_at = before;
                }
                value += Utf16ToUtf8(units);
                break;
            }
            // Any other escape letter fails the file.
            default: return false;
            }
        }
        // The text ended inside the string.
        return false;
    }

    bool Unit(uint32_t& unit) {
        // The four digits are checked here because ParseAddress alone would accept "0x1F" as a
        // prefixed number.
        if (m_at + 4 > m_text.size()) return false;
        const std::string_view digits = m_text.substr(m_at, 4);
        for (char d : digits)
            if (!IsHexDigit(d)) return false;
        m_at += 4;
        return ParseAddress(digits, unit);
    }

    bool Peek(char c) {
        SkipBlanks();
        return m_at < m_text.size() && m_text[m_at] == c;
    }

    bool Take(char c) {
        SkipBlanks();
        if (m_at >= m_text.size() || m_text[m_at] != c) return false;
        ++m_at;
        return true;
    }

    void SkipBlanks() {
        while (m_at < m_text.size() && std::string_view(" \t\r\n").find(m_text[m_at]) != std::string_view::npos) ++m_at;
    }

    std::string_view m_text;
    size_t m_at = 0;
    std::string m_version;
};

bool IsIdentifierByte(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The address of a "sub_%08X" or "proc_%08X" token that starts at text[at], or false.
bool ProcTokenAt(std::string_view text, size_t at, size_t& length, uint32_t& address) {
    // A token needs identifier boundaries on both sides. "(sub_0040CB44)" holds a 12-byte token;
    // "xsub_0040CB44" and "sub_0040CB44a" hold none.
    if (at > 0 && IsIdentifierByte(text[at - 1])) return false;
    for (std::string_view prefix : {std::string_view("sub_"), std::string_view("proc_")}) {
        if (text.substr(at, prefix.size()) != prefix) continue;
        const size_t end = at + prefix.size() + 8;
        if (end > text.size() || (end < text.size() && IsIdentifierByte(text[end]))) return false;
        if (!ParseAddress(text.substr(at + prefix.size(), 8), address)) return false;
        length = end - at;
        return true;
    }
    return false;
}

}  // namespace

std::string ProjectNotesPath(const std::string& programPath) { return programPath + ".qmproj"; }

bool IsValidProcName(std::string_view name) {
    // A leading ASCII digit is rejected here. The loop then checks each UTF-8 character, and a
    // length of 0 from Utf8SequenceAt rejects the name.
    if (name.empty() || name.size() > kMaxProcNameSize || std::isdigit(static_cast<unsigned char>(name[0])))
        return false;
    for (size_t at = 0; at < name.size();) {
        char32_t code = 0;
        const size_t length = Utf8SequenceAt(name, at, code);
        if (length == 0) return false;
        if (length == 1 && !IsIdentifierByte(name[at])) return false;
        // Beyond ASCII: no spaces, controls or punctuation of the other blocks.
        if (length > 1 && (code < 0xA0 || (code >= 0x2000 && code <= 0x206F) || (code >= 0x3000 && code <= 0x303F) ||
                           (code >= 0xFF00 && code <= 0xFF0F)))
            return false;
        at += length;
    }
    size_t length = 0;
    uint32_t address = 0;
    // A name that is wholly one token, such as "sub_0040CB44" or "proc_0040CB44", is refused.
    // "sub_0040CB44x" passes because a token needs a boundary after its digits.
    return !(ProcTokenAt(name, 0, length, address) && length == name.size());
}

std::string CleanComment(std::string_view text) {
    std::string out;
    for (size_t at = 0; at < text.size();) {
        char32_t code = 0;
        size_t length = Utf8SequenceAt(text, at, code);
        if (length == 0) {  // not UTF-8: dropped
            ++at;
            continue;
        }
        // The limit counts output bytes and is checked before a whole character is added, so a
        // character is never split; 1030 ASCII bytes keep 1024.
        if (out.size() + length > kMaxCommentSize) break;
        // C0 controls, DEL, C1 controls and the Unicode line and paragraph separators each become
        // one space, so a comment stays on its listing line.
        if (code < 0x20 || (code >= 0x7F && code < 0xA0) || code == 0x2028 || code == 0x2029)
            out += ' ';
        else
            out.append(text.substr(at, length));
        at += length;
    }
    // Only spaces need trimming, since tabs and line breaks became spaces above.
    const size_t first = out.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

bool ParseProjectNotes(std::string_view json, ProjectNotes& notes, std::string& error) {
    // notes is cleared first and filled only from a complete read, so a failed parse leaves it
    // empty rather than half-filled.
    notes = {};
    if (json.size() > kMaxNotesFileSize) {
        error = "the notes file is too large";
        return false;
    }
    try {
        ProjectNotes read;
        if (!NotesReader(json).Read(read, error)) return false;
        notes = std::move(read);
        return true;
    } catch (const std::bad_alloc&) {
        error = "out of memory";
        return false;
    }
}

std::string ProjectNotesJson(const ProjectNotes& notes) {
    std::ostringstream out;
    JsonWriter j(out);
    j.BeginObject();
    // The version comes first. Each list follows in its map's address order, with addresses as
    // eight digits that ParseAddress reads back.
    j.Key("quillmarsh").Number(kFormatVersion);
    const std::pair<std::string_view, const std::map<uint32_t, std::string>*> lists[] = {{"procedures", &notes.names},
                                                                                         {"comments", &notes.comments}};
    for (const auto& [key, entries] : lists) {
        j.Key(key).BeginArray();
        for (const auto& [address, value] : *entries) {
            // Written to the stream the writer also uses, placing each entry on its own line for a
            // person reading the file.
            out << "\n  ";
            j.BeginObject();
            j.Key("address").String(Hex8(address));
            j.Key(key == "procedures" ? "name" : "text").String(value);
            j.EndObject();
        }
        j.EndArray();
    }
    j.EndObject();
    out << '\n';
    return out.str();
}

bool LoadProjectNotes(const std::string& path, ProjectNotes& notes, std::string& error) {
    notes = {};
    struct stat st {};
    // Only a path that lstat reports as absent gives empty notes; any other lstat failure goes on
    // to Map.
    if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT) return true;
    MappedFile file;
    if (!file.Map(path, MappedFile::Mode::ReadOnly, error, kMaxNotesFileSize)) {
        // A failure without a message is reported as out of memory.
        if (error.empty()) error = "out of memory";
        return false;
    }
    return ParseProjectNotes(std::string_view(reinterpret_cast<const char*>(file.data()), file.size()), notes, error);
}

bool SaveProjectNotes(const std::string& path, const ProjectNotes& notes, std::string& error) {
    try {
        const std::string json = ProjectNotesJson(notes);
        return WriteFileReplacing(path, {reinterpret_cast<const uint8_t*>(json.data()), json.size()}, -1, error);
    } catch (const std::bad_alloc&) {
        error = "out of memory";
        return false;
    }
}

std::string ProcNameAt(const ProjectNotes& notes, uint32_t address) {
    const auto it = notes.names.find(address);
    // An unnamed procedure gets the listing's form: 0x0040CB44 gives "sub_0040CB44", a form
    // IsValidProcName keeps names from taking.
    return it != notes.names.end() ? it->second : "sub_" + Hex8(address);
}

std::string ApplyProcNames(std::string_view text, const ProjectNotes& notes) {
    // With no names nothing can change, so the text is copied as it is.
    if (notes.names.empty()) return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        size_t length = 0;
        uint32_t address = 0;
        // Only 's' or 'p' can start a token. A token whose address has no name is copied byte by
        // byte like other text. "call sub_0040CB44" with that address named "ParseHeader" gives
        // "call ParseHeader".
        if ((text[at] == 's' || text[at] == 'p') && ProcTokenAt(text, at, length, address)) {
            const auto it = notes.names.find(address);
            if (it != notes.names.end()) {
                out += it->second;
                at += length;
                continue;
            }
        }
        out += text[at++];
    }
    return out;
}

std::string AnnotateListing(std::string_view listing, const ProjectNotes& notes) {
    // Names are applied before comments are added, so a comment's own "sub_" text is never
    // renamed.
    std::string named = ApplyProcNames(listing, notes);
    if (notes.comments.empty()) return named;
    std::string out;
    out.reserve(named.size());
    std::string_view text = named;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end == std::string_view::npos ? text.size() : end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // A CR before the LF is held back and put after the comment, so CR LF line ends survive.
        const bool crlf = !line.empty() && line.back() == '\r';
        if (crlf) line.remove_suffix(1);
        out += line;
        uint32_t address = 0;
        // A listing line is ':' and eight hex digits followed by more text; lines of another shape
        // get no comment. ":0040CB60 ..." with a note at 0x0040CB60 gains "  ;; checks the key".
        if (line.size() > 9 && line[0] == ':' && ParseAddress(line.substr(1, 8), address)) {
            const auto it = notes.comments.find(address);
            if (it != notes.comments.end()) out += "  ;; " + it->second;
        }
        if (crlf) out += '\r';
        // A last line without LF gets none.
        if (end != std::string_view::npos) out += '\n';
    }
    return out;
}

}  // namespace qm
