// `set-property`: one property of one control, written in place as the property window
// writes it, then saved to OUT or over FILE.
#include <ostream>

#include "cli/Cli.h"
#include "cli/Output.h"
#include "forms/ControlLookup.h"
#include "edit/PropertyEdit.h"
#include "forms/FormDecoder.h"
#include "strings/StringEdit.h"

namespace qm::cli {

namespace {

constexpr std::string_view kUsage =
    "usage: quillmarsh set-property FILE OBJECT CONTROL PROPERTY VALUE (-o OUT | --in-place) [--codepage CP]\n";
constexpr std::string_view kFontPrefix = "Font.";

// A control's name as the command line gives it: a name that gave room to a longer
// text ends in zero bytes, which are not part of it; an array member is "Name(Index)".
std::string ControlName(const CVBProgram& p, const ControlRecord& record) {
    ControlHeader h;
    if (!ReadControlHeader(p, record, h)) return {};
    std::string name = p.ToUtf8(h.name.substr(0, h.name.find('\0')));
    if (h.arrayMember) name += "(" + std::to_string(h.index) + ")";
    return name;
}

std::string JoinNames(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& n : names) text += (text.empty() ? "" : ", ") + n;
    return PlainText(text);
}

// Prints why, with the names there are, and returns false when a name is not there.
bool Locate(const CVBProgram& p, const std::string& object, const std::string& control, size_t& form,
            size_t& index, std::ostream& err) {
    ControlPosition position;
    const ControlLookupResult result = FindControl(p, object, control, position);
    form = position.form;
    index = position.control;
    if (result == ControlLookupResult::Found) return true;
    std::vector<std::string> names;
    if (result == ControlLookupResult::NoObject) {
        for (const ControlList& list : p.m_forms)
            if (!list.empty()) names.push_back(ControlName(p, list.front()));
        err << "quillmarsh set-property: no form-like object '" << PlainText(object) << "'; the objects are: "
            << JoinNames(names) << '\n';
        return false;
    }
    for (const ControlRecord& record : p.m_forms[form]) names.push_back(ControlName(p, record));
    err << "quillmarsh set-property: " << PlainText(object) << " has no control '" << PlainText(control)
        << "'; its controls are: " << JoinNames(names) << '\n';
    return false;
}

// The new value of the item from VALUE; a font part changes the font's current value.
bool ParseValue(const CVBProgram& p, size_t form, size_t control, const PropertyItem& item,
                const std::string& property, const std::string& text, PropertyEditValue& value, std::ostream& err) {
    std::string error;
    const bool ok = item.kind == PropertyItemKind::Font
                        ? ReadPropertyValue(p, form, control, item, value) &&
                              ParseFontField(std::string_view(property).substr(kFontPrefix.size()), text, value.font,
                                             error)
                        : ParsePropertyValue(p, form, control, item, text, value, error);
    if (!ok) err << "quillmarsh set-property: " << (error.empty() ? "the font cannot be read" : PlainText(error)) << '\n';
    return ok;
}

// Opens FILE, finds the property and writes VALUE into the working copy. Returns the
// program and the new value's text when written; otherwise prints why and sets exitCode.
std::unique_ptr<CVBProgram> OpenAndEdit(const Args& args, MappedFile::Mode mode, std::string& newValue,
                                        std::ostream& err, int& exitCode) {
    const std::vector<std::string>& pos = args.Positional();
    exitCode = kExitFailed;
    auto program = OpenProgram(pos[0], args, err, FormEditOptions(mode));
    if (!program) return nullptr;
    StreamMessageSink sink(err);
    exitCode = kExitUsage;
    size_t form = 0, control = 0;
    if (!Locate(*program, pos[1], pos[2], form, control, err)) return nullptr;

    const std::string& property = pos[3];
    const std::vector<PropertyItem> items = PropertyItems(*program, form, control);
    const bool fontPart = property.starts_with(kFontPrefix);
    const PropertyItem* item = FindPropertyItem(items, fontPart ? "Font" : property);
    if (!item || (fontPart != (item->kind == PropertyItemKind::Font)) ||
        (fontPart && !IsFontField(std::string_view(property).substr(kFontPrefix.size())))) {
        std::vector<std::string> names;
        for (const PropertyItem& i : items)
            names.push_back(i.kind == PropertyItemKind::Font ? "Font.Name, Font.Size, Font.Bold, ..." : i.name);
        err << "quillmarsh set-property: " << PlainText(pos[2]) << " has no property '" << PlainText(property)
            << "'; its properties are: " << JoinNames(names) << '\n';
        return nullptr;
    }
    // From here on the edit itself is refused, as the property window refuses it.
    exitCode = kExitFailed;
    PropertyEditValue value;
    if (!ParseValue(*program, form, control, *item, property, pos[4], value, err)) return nullptr;
    switch (ApplyPropertyEdit(*program, form, control, *item, value, sink)) {
    case EditResult::Written:
    case EditResult::Unchanged:
        newValue = PropertyDisplayText(*program, form, control, *item);
        exitCode = kExitOk;
        return program;
    case EditResult::Overflow:  // the sink has printed why
    case EditResult::Invalid:
    case EditResult::Refused: return nullptr;
    case EditResult::NotEditable:
        err << "quillmarsh set-property: " << PlainText(property) << " cannot be changed\n";
        return nullptr;
    }
    return nullptr;
}

}  // namespace

int RunSetProperty(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err) {
    Args args;
    std::string error;
    if (!args.Parse(argv, {"--in-place"}, {"-o", "--codepage"}, error) || args.Positional().size() != 5 ||
        args.Has("-o") == args.Has("--in-place")) {
        if (error.empty())
            error = args.Positional().size() != 5 ? "expected FILE, OBJECT, CONTROL, PROPERTY and VALUE"
                                                  : "give either -o OUT or --in-place";
        err << "quillmarsh set-property: " << error << '\n' << kUsage;
        return kExitUsage;
    }
    std::string newValue;
    const int code = WriteEditedProgram(
        "set-property", args, args.Positional()[0],
        [&](MappedFile::Mode mode, int& exitCode) { return OpenAndEdit(args, mode, newValue, err, exitCode); }, err);
    if (code == kExitOk) out << PlainText(newValue) << '\n';
    return code;
}

}  // namespace qm::cli
