// XLIFF 1.2 through pugixml: one <file> per program, one <trans-unit> per text with the
// context as its id and resname. XML cannot hold most control characters, and a CR
// does not survive an XML reader's line-end handling, so each of them (not TAB or LF)
// is an empty inline placeholder <x ctype="x-ctrl-0D"/>, which CAT tools carry over
// into the translation as they carry any placeholder.
#include "translate/TranslationFile.h"

#include <pugixml.hpp>

#include <cstdio>
#include <sstream>

namespace qm {

namespace {

constexpr const char* kNamespace = "urn:oasis:names:tc:xliff:document:1.2";
constexpr std::string_view kControlType = "x-ctrl-";
// Groups nest, and so do <g> and <mrk> inside a text; no tool nests them this deep.
constexpr int kMaxDepth = 32;

// The language the program's code page was made for, as the file's source language.
const char* LanguageOfCodePage(unsigned codePage) {
    // Any code page not listed gives "en"; the result is used only as the file's source-language
    // attribute.
    switch (codePage) {
        case 936: return "zh-CN";
        case 950: return "zh-TW";
        case 932: return "ja";
        case 949: return "ko";
        case 874: return "th";
        case 1250: return "cs";
        case 1251: return "ru";
        case 1253: return "el";
        case 1254: return "tr";
        case 1255: return "he";
        case 1256: return "ar";
        case 1257: return "lt";
        case 1258: return "vi";
        default: return "en";
    }
}

// Control bytes below 0x20 other than TAB and LF, so CR is one of them; every byte of a multibyte
// UTF-8 sequence is 0x80 or above and never matches.
bool IsPlaceholderChar(unsigned char c) { return (c < 0x20 && c != '\t' && c != '\n'); }

void AppendText(pugi::xml_node parent, std::string_view text) {
    size_t run = 0;
    int placeholders = 0;
    // The loop runs to text.size() inclusive so the last run is flushed: "A\rB" becomes the text
    // "A", then <x id="c1" ctype="x-ctrl-0D"/>, then the text "B".
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !IsPlaceholderChar(static_cast<unsigned char>(text[i]))) continue;
        if (i > run) parent.append_child(pugi::node_pcdata).set_value(std::string(text.substr(run, i - run)).c_str());
        if (i < text.size()) {
            char type[16];
            std::snprintf(type, sizeof type, "x-ctrl-%02X", static_cast<unsigned char>(text[i]));
            pugi::xml_node x = parent.append_child("x");
            x.append_attribute("id") = ("c" + std::to_string(++placeholders)).c_str();
            x.append_attribute("ctype") = type;
        }
        run = i + 1;
    }
}

// The text of a <source> or <target>: its character data, placeholders as their
// characters, <g> and <mrk> as their content. False for any other markup (it stands
// for codes that are no text of a program).
bool ReadText(pugi::xml_node node, std::string& out, int depth) {
    // Depth counts the nesting of <g> and <mrk>; text nested deeper than kMaxDepth is treated like
    // unknown markup.
    if (depth > kMaxDepth) return false;
    for (pugi::xml_node child : node.children()) {
        switch (child.type()) {
            case pugi::node_pcdata:
            case pugi::node_cdata:
                // Character data and CDATA are taken as they stand; comments and processing
                // instructions fall to the default case and are skipped.
                out += child.value();
                break;
            case pugi::node_element: {
                const std::string_view name = child.name();
                if (name == "x") {
                    const std::string_view type = child.attribute("ctype").value();
                    unsigned value = 0;
                    // Only a placeholder this writer could have made is read back: exactly two hex
                    // digits after "x-ctrl-", naming a placeholder character other than NUL. So
                    // x-ctrl-0D gives CR, while x-ctrl-0A, x-ctrl-7F and x-ctrl-0D1 count as
                    // markup.
                    if (!type.starts_with(kControlType) || type.size() != kControlType.size() + 2 ||
                        std::sscanf(std::string(type.substr(kControlType.size())).c_str(), "%2x", &value) != 1 ||
                        !IsPlaceholderChar(static_cast<unsigned char>(value)) || value == 0)
                        return false;
                    out += static_cast<char>(value);
                } else if (name == "g" || name == "mrk") {
                    // A <g> or <mrk> contributes only its content, read by the same rules one
                    // level deeper.
                    if (!ReadText(child, out, depth + 1)) return false;
                } else {
                    return false;
                }
                break;
            }
            default:
                break;
        }
    }
    return true;
}

// Any XLIFF state that begins with "needs-", such as needs-translation or
// needs-review-translation, marks the target fuzzy.
bool IsNeedsState(std::string_view state) { return state.starts_with("needs-"); }

void ReadUnits(pugi::xml_node parent, bool plural, int depth, std::vector<TranslationEntry>& entries, bool& tooDeep) {
    if (depth > kMaxDepth) {
        tooDeep = true;
        return;
    }
    for (pugi::xml_node child : parent.children()) {
        const std::string_view name = child.name();
        if (name == "group") {
            // A unit is plural when any enclosing group has restype x-gettext-plurals; the flag is
            // passed down, so groups nested inside one keep it.
            ReadUnits(child, plural || std::string_view(child.attribute("restype").value()) == "x-gettext-plurals",
                      depth + 1, entries, tooDeep);
        } else if (name == "trans-unit") {
            TranslationEntry e;
            // resname is preferred and id is the fallback; the writer sets both to the context.
            e.context = child.attribute("resname") ? child.attribute("resname").value() : child.attribute("id").value();
            e.plural = plural;
            const pugi::xml_node target = child.child("target");
            // Unknown markup in the source or the target marks the entry rather than failing the
            // file, and the entry is still added so the import can report it.
            e.markup = !ReadText(child.child("source"), e.source, 0) || (target && !ReadText(target, e.target, 0));
            // A unit without a <target> leaves the target empty and is not fuzzy, so it imports as
            // untranslated.
            e.fuzzy = target && IsNeedsState(target.attribute("state").value());
            entries.push_back(std::move(e));
        }
    }
}

}  // namespace

std::string WriteXliff(const TextCatalog& catalog, const TranslationFileInfo& info) {
    pugi::xml_document doc;
    pugi::xml_node declaration = doc.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    pugi::xml_node xliff = doc.append_child("xliff");
    xliff.append_attribute("version") = "1.2";
    xliff.append_attribute("xmlns") = kNamespace;
    pugi::xml_node file = xliff.append_child("file");
    file.append_attribute("original") = info.programFile.c_str();
    file.append_attribute("datatype") = "plaintext";
    file.append_attribute("source-language") = LanguageOfCodePage(catalog.codePage);
    pugi::xml_node header = file.append_child("header");
    pugi::xml_node tool = header.append_child("tool");
    tool.append_attribute("tool-id") = "quillmarsh";
    tool.append_attribute("tool-name") = info.generator.c_str();
    pugi::xml_node note = header.append_child("note");
    // The header note also goes through AppendText, so a control character in the project name
    // becomes a placeholder as well.
    AppendText(note, "Project " + catalog.programName + ", code page " + std::to_string(catalog.codePage));
    pugi::xml_node body = file.append_child("body");
    for (const CatalogText& t : catalog.texts) {
        pugi::xml_node unit = body.append_child("trans-unit");
        unit.append_attribute("id") = t.context.c_str();
        unit.append_attribute("resname") = t.context.c_str();
        pugi::xml_node source = unit.append_child("source");
        // xml:space="preserve" asks readers to keep the text's leading, trailing and repeated
        // spaces, and its TAB and LF, exactly as written.
        source.append_attribute("xml:space") = "preserve";
        AppendText(source, t.text);
        if (!t.noTranslateReason.empty())
            unit.append_child("note").text() = ("no-translate? " + std::string(t.noTranslateReason)).c_str();
        if (!t.references.empty()) {
            pugi::xml_node group = unit.append_child("context-group");
            group.append_attribute("purpose") = "location";
            for (const std::string& where : t.references) {
                pugi::xml_node context = group.append_child("context");
                context.append_attribute("context-type") = "sourcefile";
                AppendText(context, where);
            }
        }
    }
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

bool ReadXliff(const std::string& path, std::vector<TranslationEntry>& entries, std::string& error) {
    // entries is cleared first, so every false return leaves it empty.
    entries.clear();
    std::string bytes;
    if (!ReadTranslationBytes(path, bytes, error)) return false;
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed =
        doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed) {
        // pugixml reports a byte offset rather than a line, so the message names the byte.
        error = path + ": byte " + std::to_string(parsed.offset) + ": " + parsed.description();
        return false;
    }
    const pugi::xml_node xliff = doc.child("xliff");
    if (!xliff || std::string_view(xliff.attribute("version").value()) != "1.2") {
        error = path + ": not an XLIFF 1.2 file";
        return false;
    }
    bool tooDeep = false;
    for (pugi::xml_node file : xliff.children("file")) ReadUnits(file.child("body"), false, 0, entries, tooDeep);
    // A single group nested too deep refuses the whole file and discards the entries already read
    // from shallower units.
    if (tooDeep) {
        entries.clear();
        error = path + ": groups nested deeper than " + std::to_string(kMaxDepth);
        return false;
    }
    return true;
}

}  // namespace qm
