/*
 * Gathers the texts a translator should see into a TextCatalog. It takes first the translatable
 * properties of every form and control, then every string constant the program holds, ordered by
 * key. Each text gets a context string that names where it came from. Any context that turns up
 * more than once is dropped together with all its copies. Each remaining text then gets a
 * heuristic reason why it may be meant only for a program, or none. Each text keeps its way back
 * to its source: form, control, item and list index, or string key.
 */
#include "translate/TextCatalog.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <unordered_map>

#include "edit/PropertyEdit.h"
#include "forms/FormDecoder.h"
#include "strings/StringScan.h"

namespace qm {

namespace {

// IsTranslatedProperty matches these names exactly, with case.
constexpr std::array<std::string_view, 4> kTranslatedProperties = {"Caption", "Text", "ToolTipText", "List"};

// The control's name as a user names it: the record's name up to a zero byte, and
// "(Index)" for a member of a control array.
std::string ControlContextName(const CVBProgram& p, const ControlRecord& record) {
    ControlHeader h;
    if (!ReadControlHeader(p, record, h)) return {};
    // A control array member at index 3 named "cmdOk" gives "cmdOk(3)"; an unreadable header gives
    // an empty name, which callers skip.
    std::string name = p.ToUtf8(h.name.substr(0, h.name.find('\0')));
    if (h.arrayMember) name += "(" + std::to_string(h.index) + ")";
    return name;
}

// The key as eight upper-case hex digits: 0x1A2B gives "string 0x00001A2B".
std::string StringContext(uint32_t rva) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "string 0x%08X", rva);
    return buffer;
}

// Control 0 is the object itself, and its name prefixes every context in the form. The whole form
// is skipped when that name cannot be read; other controls without a name are skipped one by one.
void AddForm(const CVBProgram& p, size_t f, std::vector<CatalogText>& out) {
    const ControlList& list = p.m_forms[f];
    if (list.empty()) return;
    const std::string object = ControlContextName(p, list.front());
    if (object.empty()) return;
    for (size_t c = 0; c < list.size(); ++c) {
        // The object's own texts are "Object.Caption", a control's "Object.Control.Caption".
        std::string prefix = object + ".";
        if (c > 0) {
            const std::string name = ControlContextName(p, list[c]);
            if (name.empty()) continue;
            prefix += name + ".";
        }
        for (const PropertyItem& item : PropertyItems(p, f, c)) {
            if (!IsTranslatedProperty(item.name)) continue;
            PropertyEditValue value;
            if (item.kind == PropertyItemKind::Text) {
                // Values that cannot be read, or that are empty, give no text.
                if (!ReadPropertyValue(p, f, c, item, value) || value.text.empty()) continue;
                CatalogText t;
                t.context = prefix + item.name;
                t.text = std::move(value.text);
                t.form = f;
                t.control = c;
                t.item = item.name;
                out.push_back(std::move(t));
            } else if (item.kind == PropertyItemKind::TextList) {
                if (!ReadPropertyValue(p, f, c, item, value)) continue;
                // Each non-empty list line becomes its own text, such as
                // "Form1.lstColors.List[2]". Empty lines are skipped but still count, so the index
                // matches the line's position.
                for (size_t i = 0; i < value.texts.size(); ++i) {
                    if (value.texts[i].empty()) continue;
                    CatalogText t;
                    t.context = prefix + item.name + "[" + std::to_string(i) + "]";
                    t.text = std::move(value.texts[i]);
                    t.source = TextSource::ListItem;
                    t.form = f;
                    t.control = c;
                    t.item = item.name;
                    t.listIndex = i;
                    out.push_back(std::move(t));
                }
            }
        }
    }
}

void AddStrings(const CVBProgram& p, std::vector<CatalogText>& out) {
    // Keys are sorted so the catalog follows key order, whatever order the map iterates in.
    std::vector<uint32_t> keys;
    keys.reserve(p.m_strings.size());
    p.m_strings.ForEach([&](const StringEntry& e) { keys.push_back(e.key); });
    std::sort(keys.begin(), keys.end());
    for (uint32_t key : keys) {
        const StringEntry* e = p.m_strings.Find(key);
        CatalogText t;
        // Read from the working copy, so an edited string shows its current text; an empty string
        // gives no entry.
        t.text = StringTextUtf8(p, *e);
        if (t.text.empty()) continue;
        t.context = StringContext(key);
        t.source = TextSource::StringConstant;
        t.stringKey = key;
        // Each reference becomes "Object.procedure", with duplicates merged in order of first
        // appearance.
        if (auto refs = p.m_stringRefs.find(key); refs != p.m_stringRefs.end())
            for (const StringRef& ref : refs->second) {
                std::string where =
                    p.ToUtf8(p.ObjectName(p.GetObjectDescriptor(ref.objectIndex))) + "." + ref.procedure;
                if (std::find(t.references.begin(), t.references.end(), where) == t.references.end())
                    t.references.push_back(std::move(where));
            }
        out.push_back(std::move(t));
    }
}

bool IsIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

// A name as programs write them: ASCII letters, digits and underscores, dotted parts
// allowed ("Scripting.FileSystemObject"), with something no word has: an underscore, a
// dot, a digit after a letter, or a capital after a small letter ("txtName", "Form1").
bool LooksLikeIdentifier(std::string_view t) {
    // Must start with a letter or an underscore.
    if (t.empty() || !(std::isalpha(static_cast<unsigned char>(t[0])) || t[0] == '_')) return false;
    bool marked = false;
    for (size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (c == '.') {
            // A dot must be followed by an identifier character, so "a." and "a..b" fail; a dot
            // counts as a mark.
            if (i + 1 == t.size() || !IsIdentifierChar(t[i + 1])) return false;
            marked = true;
        } else if (!IsIdentifierChar(c)) {
            return false;
        } else if (i > 0 && (c == '_' || (std::isdigit(static_cast<unsigned char>(c)) &&
                                          std::isalpha(static_cast<unsigned char>(t[i - 1]))) ||
                             (std::isupper(static_cast<unsigned char>(c)) &&
                              std::islower(static_cast<unsigned char>(t[i - 1]))))) {
            // Marks are an underscore after the first character, a digit after a letter, or a
            // capital after a small letter: "Form1" is marked by '1', while "Hello" and "OK" have
            // no mark and return false.
            marked = true;
        }
    }
    return marked;
}

// A file name or path: a drive, a UNC or rooted path, a backslash, or a single word
// ending in a short extension ("setup.ini").
bool LooksLikePath(std::string_view t) {
    // "C:" as a drive, a backslash anywhere, or a leading slash.
    if (t.size() >= 2 && std::isalpha(static_cast<unsigned char>(t[0])) && t[1] == ':') return true;
    if (t.find('\\') != std::string_view::npos || t.starts_with("/") || t.starts_with("./")) return true;
    if (t.find(' ') != std::string_view::npos) return false;
    const size_t dot = t.rfind('.');
    // The extension must have 1 to 4 alphanumeric characters and not be all digits, with the dot
    // not first: "setup.ini" passes, "v1.5", "Done." and ".ini" fail.
    if (dot == std::string_view::npos || dot == 0 || t.size() - dot - 1 < 1 || t.size() - dot - 1 > 4) return false;
    return std::all_of(t.begin() + static_cast<std::ptrdiff_t>(dot) + 1, t.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }) &&
           !std::all_of(t.begin() + static_cast<std::ptrdiff_t>(dot) + 1, t.end(),
                        [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// printf's and Format's codes: "%s", "%1", "{0}", "#,##0.00", "yyyy-mm-dd", "hh:nn:ss".
bool LooksLikeFormat(std::string_view t) {
    // A '%' followed by a digit or a printf conversion letter: "%s" and "%1" count, while "50%
    // off" does not.
    for (size_t i = 0; i + 1 < t.size(); ++i)
        if (t[i] == '%' && (std::isdigit(static_cast<unsigned char>(t[i + 1])) ||
                            std::string_view("sdiuxXfgeclp").find(t[i + 1]) != std::string_view::npos))
            return true;
    if (t.find("{0}") != std::string_view::npos) return true;
    // Any occurrence counts, even inside longer text.
    for (std::string_view code : {"yyyy", "mm/dd", "dd/mm", "hh:mm", "hh:nn", "mm:ss", "nn:ss", "#,##", "0.00", "#.##"})
        if (t.find(code) != std::string_view::npos) return true;
    return false;
}

bool LooksLikeSql(std::string_view t) {
    // A case-insensitive prefix that includes the trailing space, so "select * from t" counts and
    // "Selection" does not.
    for (std::string_view verb : {"SELECT ", "INSERT ", "UPDATE ", "DELETE ", "CREATE TABLE ", "DROP "})
        if (StartsWithNoCase(t, verb)) return true;
    return false;
}

}  // namespace

bool IsTranslatedProperty(std::string_view itemName) {
    return std::find(kTranslatedProperties.begin(), kTranslatedProperties.end(), itemName) !=
           kTranslatedProperties.end();
}

// The first test that matches gives the reason, so order matters: "C:\Data\%s.txt" is reported as
// a format string before it is tested as a path, and "HKEY_X" as a registry key before it is
// tested as an identifier.
std::string_view NoTranslateReason(std::string_view text) {
    // Any byte above ASCII is taken for a word of some language: none of the codes
    // below has one.
    const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii) return {};
    // For example "123" or "---".
    if (!std::any_of(text.begin(), text.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }))
        return "has no letters";
    if (StartsWithNoCase(text, "HKEY_") || StartsWithNoCase(text, "Software\\")) return "looks like a registry key";
    if (LooksLikeSql(text)) return "looks like SQL";
    if (LooksLikeFormat(text)) return "looks like a format string";
    if (LooksLikePath(text)) return "looks like a file name or path";
    if (LooksLikeIdentifier(text)) return "looks like an identifier";
    return {};
}

TextCatalog CollectTexts(const CVBProgram& program) {
    TextCatalog catalog;
    catalog.programName = program.ToUtf8(program.ProjectName());
    catalog.codePage = program.CodePage();
    for (size_t f = 0; f < program.m_forms.size(); ++f) AddForm(program, f, catalog.texts);
    AddStrings(program, catalog.texts);

    std::unordered_map<std::string, size_t> seen;
    // Counts contexts over all texts and removes every text whose context occurs more than once,
    // all copies included, so each remaining context is unique. Two controls with the same name,
    // and no index, on one form lose all their texts.
    for (const CatalogText& t : catalog.texts) ++seen[t.context];
    std::erase_if(catalog.texts, [&](const CatalogText& t) { return seen.at(t.context) > 1; });
    // Reasons are set after the removal, on the final list whose positions AddNoTranslateFlags
    // counts through.
    for (CatalogText& t : catalog.texts) t.noTranslateReason = NoTranslateReason(t.text);
    return catalog;
}

}  // namespace qm
