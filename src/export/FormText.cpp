#include "export/FormText.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <set>

#include "export/ExportFile.h"
#include "export/SafeName.h"
#include "forms/ControlCatalog.h"
#include "forms/FormDecoder.h"
#include "forms/PropertyText.h"
#include "platform/CodePage.h"
#include "platform/MappedFile.h"

namespace qm {

namespace {

constexpr size_t kIndentStep = 3;
// The default scale mode, which form files leave unsaid.
constexpr uint16_t kTwipsScaleMode = 1;

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0) std::vsnprintf(out.data(), out.size() + 1, format, args);
    va_end(args);
    return out;
}

// "%-16s=   " with the name as stored (names are catalog texts, never the program's).
std::string Head(std::string_view name) {
    return Format("%-16.*s=   ", static_cast<int>(name.size()), name.data());
}

std::string NumberLine(std::string_view name, int64_t value) {
    return Head(name) + std::to_string(value) + "\r\n";
}

// A quoted text, its quotes doubled as the form designer writes them.
std::string QuotedLine(std::string_view name, std::string_view text) { return Head(name) + QuotedText(text) + "\r\n"; }

void ShowErrno(const FormTextContext& context, int error) {
    if (context.sink) context.sink->ShowSystemText(SystemErrorText(error), kSystemErrorCaption);
}

bool Put(std::FILE* f, std::string_view text, const FormTextContext& context) {
    if (text.empty() || std::fwrite(text.data(), 1, text.size(), f) == text.size()) return true;
    ShowErrno(context, errno);
    return false;
}

// Appends bytes to the companion file and gives the offset they start at. Each value
// opens and closes the file, so that earlier exports' data stays in front of it.
bool AppendFrx(const std::string& frxPath, std::string_view bytes, long& offset, const FormTextContext& context) {
    std::FILE* f = OpenExportFile(frxPath, ExportOpen::Append, context.sink);
    if (!f) return false;
    bool ok = std::fseek(f, 0, SEEK_END) == 0 && (offset = std::ftell(f)) >= 0 &&
              std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    int error = errno;
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok) ShowErrno(context, error);
    return ok;
}

std::string FileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The font: character set byte 1, style bits in byte 3, weight u16 at 4, size u32 at 6
// in ten-thousandths of a point, face name length at 10.
std::string FontText(const uint8_t* v) {
    const uint32_t size = LoadU32(v + 6);
    const std::string_view face(reinterpret_cast<const char*>(v + 11), v[10]);
    std::string t = "BeginProperty Font\r\n";
    t += "   " + QuotedLine("Name", face);
    // Whole points, rounded; a size of exactly half a point more keeps its one decimal.
    const uint32_t whole = size / 10000, fraction = size % 10000;
    if (fraction == 5000) t += "   " + Head("Size") + Format("%u.5\r\n", whole);
    else t += "   " + NumberLine("Size", whole + (fraction > 5000 ? 1 : 0));
    t += "   " + NumberLine("Charset", v[1]);
    t += "   " + NumberLine("Weight", LoadU16(v + 4));
    t += "   " + NumberLine("Underline", v[3] & 0x04);
    t += "   " + NumberLine("Italic", v[3] & 0x02);
    t += "   " + NumberLine("Strikethrough", v[3] & 0x08);
    t += "EndProperty\r\n";
    return t;
}

// Four lines from a rectangle value, under the names of its kind.
std::string RectText(const RectValue& r, const std::array<std::string_view, 4>& names) {
    return NumberLine(names[0], r.left) + NumberLine(names[1], r.top) + NumberLine(names[2], r.width) +
           NumberLine(names[3], r.height);
}

// UTF-16 text in the program's code page; a character the code page lacks becomes '?',
// as the platform's conversion does by default.
std::string InCodePage(const std::u16string& wide, unsigned codePage) {
    std::string out;
    if (Utf8ToCodePage(Utf16ToUtf8(wide), codePage, out)) return out;
    out.clear();
    for (size_t i = 0; i < wide.size(); ++i) {
        size_t n = (IsHighSurrogate(wide[i]) && i + 1 < wide.size()) ? 2 : 1;
        std::string one;
        out += Utf8ToCodePage(Utf16ToUtf8(wide.substr(i, n)), codePage, one) ? one : "?";
        i += n - 1;
    }
    return out;
}

std::string WideText(const uint8_t* units, size_t count, unsigned codePage) {
    std::u16string wide;
    for (size_t i = 0; i < count; ++i) wide += static_cast<char16_t>(LoadU16(units + 2 * i));
    return InCodePage(wide, codePage);
}

// The frx file's name as the form text names it: in the program's code page like every
// other text of the file, while the name on disk is UTF-8.
std::string FrxReference(const std::string& frxPath, unsigned codePage) {
    const std::string name = FileNameOf(frxPath);
    std::u16string wide;
    return Utf8ToUtf16(name, wide) ? InCodePage(wide, codePage) : name;
}

}  // namespace

FormTextContext ContextOf(const CVBProgram& program, const TypeLibLoader* typeLibs, IMessageSink* sink) {
    FormTextContext context;
    context.bytes = program.FileCopy();
    context.components = program.m_components;
    context.typeLibs = typeLibs;
    context.sink = sink;
    context.codePage = program.CodePage();
    return context;
}

std::string FrxPath(const std::string& targetPath) {
    if (targetPath.size() < 3) return "frx";
    return targetPath.substr(0, targetPath.size() - 3) + "frx";
}

bool WritePropertyText(std::FILE* target, const ControlRecord& record, size_t index, int depth,
                       const std::string& frxPath, const FormTextContext& context) {
    if (index >= record.size() || !record[index].info) return true;
    const PropertyValue& value = record[index];
    const std::string_view n = ShownName(*value.info);
    if (n.empty()) return true;
    const ByteSpan bytes = context.bytes;
    const size_t at = bytes.OffsetOf(value.value);
    size_t size = 0;
    if (at == SIZE_MAX || !ValueSize(value.info->kind, bytes, at, size)) return true;
    const uint8_t* v = bytes.data + at;

    std::string t;
    switch (value.info->kind) {
    case vkByte: t = NumberLine(n, static_cast<int8_t>(v[0])); break;
    case vkInteger:
        if (value.info->name == "Shortcut_") {
            const std::string keys = ShortcutText(LoadI16(v));
            if (keys.empty()) return true;  // a code no shortcut has: VB would refuse the line
            t = Head(n) + keys + "\r\n";
        } else {
            t = NumberLine(n, LoadI16(v));
        }
        break;
    case vkLong: t = NumberLine(n, LoadI32(v)); break;
    case vkBoolean:
        // A menu item is enabled unless the line says otherwise, in VB's own words.
        if (value.info->name == "Enable_") {
            if (v[0]) return true;
            t = Head(n) + "0   'False\r\n";
        } else {
            t = Head(n) + (v[0] ? "true" : "false") + "\r\n";
        }
        break;
    case vkText: {
        const uint8_t* end = static_cast<const uint8_t*>(std::memchr(v + 2, 0, size - 2));
        t = QuotedLine(n, {reinterpret_cast<const char*>(v + 2), static_cast<size_t>((end ? end : v + size) - (v + 2))});
        break;
    }
    case vkTextList: {
        // The list as the frx file keeps it: count, a u16, then each item with its length.
        // An empty list has no second u16 in form data; it is written as zero.
        std::string stored(reinterpret_cast<const char*>(v), size);
        if (size == 2) stored.append(2, '\0');
        long offset = 0;
        if (!AppendFrx(frxPath, stored, offset, context)) return false;
        t = Head(n) + "\"" + FrxReference(frxPath, context.codePage) + Format("\":%lX\r\n", offset);
        break;
    }
    case vkColor: t = Head(n) + ColorText(LoadU32(v)) + "\r\n"; break;
    case vkFont: t = FontText(v); break;
    case vkPicture:
    case vkIcon: {
        if (LoadI32(v) == -1) return true;
        long offset = 0;
        if (!AppendFrx(frxPath, {reinterpret_cast<const char*>(v), size}, offset, context)) return false;
        t = Head(n) + "\"" + FrxReference(frxPath, context.codePage) + Format("\":%lx\r\n", offset);
        break;
    }
    case vkPosition: t = RectText(PositionValue(v), {"Left", "Top", "Width", "Height"}); break;
    case vkClientArea: t = RectText(ClientAreaValue(v), {"ClientLeft", "ClientTop", "ClientWidth", "ClientHeight"}); break;
    case vkWideText: t = QuotedLine(n, WideText(v + 2, LoadU16(v), context.codePage)); break;
    case vkScaleBlock: {
        const ScaleValue scale = ScaleBlockValue(v);
        if (scale.mode != kTwipsScaleMode) t = NumberLine(n, scale.mode);
        UserScale user;
        if (RecordUserScale(bytes, record, index, user))
            for (const auto& [name, text] : UserScaleLines(user)) t += Head(name) + text + "\r\n";
        if (t.empty()) return true;
        break;
    }
    default: return true;
    }

    const std::string indent(kIndentStep * static_cast<size_t>(std::clamp(depth, 0, kMaxNestingDepth + 1)), ' ');
    std::string text;
    for (size_t start = 0; start < t.size();) {
        const size_t end = t.find('\n', start);
        const size_t stop = end == std::string::npos ? t.size() : end + 1;
        text += indent;
        text.append(t, start, stop - start);
        start = stop;
    }
    return Put(target, text, context);
}

int WriteFormText(const std::string& targetPath, const ControlList& list, const FormTextContext& context,
                  std::string_view trailer) {
    std::FILE* f = OpenExportFile(targetPath, ExportOpen::Truncate, context.sink, true);
    if (!f) return 0;
    // Buffered writes may fail only when the file is closed.
    auto finish = [&](bool ok) {
        if (std::fclose(f) != 0) {
            if (ok) ShowErrno(context, errno);
            return 0;
        }
        return ok ? 1 : 0;
    };
    if (!Put(f, "VERSION 5.00\r\n", context)) return finish(false);

    // One reference line per component, for the first of its controls on the form.
    std::set<std::string_view> referenced;
    for (const ControlRecord& record : list) {
        if (record.empty() || KeyClassIndex(record.front().key) != kClassExternal) continue;
        ControlHeader h;
        ReadControlHeader(context.bytes, record, h);
        const ComponentEntry* component = nullptr;
        for (const ComponentEntry& c : context.components)
            if (c.controlClass == h.externalClass) {
                component = &c;
                break;
            }
        if (!component || !referenced.insert(component->fileName).second) continue;
        TypeLibAttr attr;
        if (!context.typeLibs || !context.typeLibs->LoadTypeLib(component->fileName, attr)) continue;
        if (!Put(f, ObjectLine(attr, component->fileName), context)) return finish(false);
    }

    const std::string frxPath = FrxPath(targetPath);
    int32_t previous = -1;
    std::string indent;
    auto closeBlocks = [&](int32_t count) {
        for (int32_t i = 0; i < count; ++i) {
            if (!Put(f, indent + "End\r\n", context)) return false;
            indent.resize(indent.size() >= kIndentStep ? indent.size() - kIndentStep : 0);
        }
        return true;
    };
    for (const ControlRecord& record : list) {
        if (record.empty()) continue;
        // Depths come from the file's markers: kept within what a form can nest.
        const int32_t d = std::clamp(record.front().depth, 0, kMaxNestingDepth);
        if (previous >= d && !closeBlocks(previous - d + 1)) return finish(false);
        indent.assign(kIndentStep * static_cast<size_t>(d), ' ');
        const uint32_t classIndex = KeyClassIndex(record.front().key);
        ControlHeader h;
        ReadControlHeader(context.bytes, record, h);  // fields it cannot read stay empty
        const ControlTypeInfo* type = GetControlType(classIndex);
        std::string line = indent + "Begin ";
        if (type) line += "VB." + std::string(type->name);
        else line += OneLineText(h.externalClass);
        line += " ";
        line += OneLineText(ControlRecordName(context.bytes, record));
        line += "\r\n";
        if (!Put(f, line, context)) return finish(false);
        for (size_t i = 1; i < record.size(); ++i) WritePropertyText(f, record, i, d + 1, frxPath, context);
        previous = d;
    }
    if (!closeBlocks(previous + 1) || !Put(f, trailer, context)) return finish(false);
    return finish(true);
}

}  // namespace qm
