/*
 * Implements the forms command and the public WriteFormsJson. For each form it lists the controls
 * with their class, array index and nesting depth, then their properties with file offsets and
 * decoded values. After the forms come the embedded pictures and the external components. Output
 * is JSON through JsonWriter or indented text. NotingSink sits between the engine and stderr, so
 * any message shown while opening turns the exit code into failure.
 */
#include <ostream>

#include "cli/Cli.h"
#include "cli/Output.h"
#include "platform/Json.h"
#include "cli/ProgramJson.h"
#include "export/EmbeddedPicture.h"
#include "forms/ControlCatalog.h"
#include "forms/FormDecoder.h"
#include "forms/PropertyText.h"

namespace qm::cli {

namespace {

// Passes the engine's messages on and remembers that one was shown.
class NotingSink final : public IMessageSink {
public:
    // next must outlive this sink; every message is forwarded unchanged.
    explicit NotingSink(IMessageSink& next) : m_next(next) {}
    void ShowMessage(unsigned id, MessageIcon icon) override {
        shown = true;
        m_next.ShowMessage(id, icon);
    }
    void ShowSystemText(const std::string& text, std::string_view caption) override {
        shown = true;
        m_next.ShowSystemText(text, caption);
    }
    // Set by either kind of message and never cleared, so RunForms can read it after the whole
    // run.
    bool shown = false;

private:
    IMessageSink& m_next;
};

// Pairs a control's header with readable, which is ReadControlHeader's result.
struct ControlView {
    ControlHeader header;
    bool readable = false;
};

ControlView View(const CVBProgram& p, const ControlRecord& record) {
    ControlView v;
    v.readable = ReadControlHeader(p, record, v.header);
    return v;
}

// A classIndex known to the catalog gives its built-in name; otherwise the record's externalClass
// text is converted from the program's code page.
std::string ClassName(const CVBProgram& p, const ControlHeader& h) {
    if (const ControlTypeInfo* type = GetControlType(h.classIndex)) return std::string(type->name);
    return p.ToUtf8(h.externalClass);
}

// Writes null when DecodeValue fails; otherwise each decoded type gets its own JSON shape. A Scale
// always gives its mode, and adds left, top, width and height only when RecordUserScale finds a
// user scale for this property index.
void WriteValueJson(JsonWriter& j, const CVBProgram& p, const ControlRecord& record, size_t index) {
    const PropertyValue& entry = record[index];
    DecodedValue v;
    if (!DecodeValue(p, entry, v)) {
        j.Null();
        return;
    }
    switch (v.type) {
    case DecodedValue::Type::Number: j.Number(v.number); break;
    case DecodedValue::Type::Boolean: j.Bool(v.flag); break;
    case DecodedValue::Type::Text: j.String(v.text); break;
    case DecodedValue::Type::TextList:
        j.BeginArray();
        for (const std::string& t : v.texts) j.String(t);
        j.EndArray();
        break;
    case DecodedValue::Type::Color: j.String(ColorText(v.color)); break;
    case DecodedValue::Type::Font:
        j.BeginObject();
        j.Key("name").String(v.font.name);
        j.Key("size").Double(v.font.size);
        j.Key("charset").Number(v.font.charset);
        j.Key("weight").Number(v.font.weight);
        j.Key("italic").Bool(v.font.italic);
        j.Key("underline").Bool(v.font.underline);
        j.Key("strikethrough").Bool(v.font.strikethrough);
        j.EndObject();
        break;
    case DecodedValue::Type::Rect:
        j.BeginObject();
        j.Key("left").Number(v.rect.left);
        j.Key("top").Number(v.rect.top);
        j.Key("width").Number(v.rect.width);
        j.Key("height").Number(v.rect.height);
        j.EndObject();
        break;
    case DecodedValue::Type::Picture:
        j.BeginObject();
        j.Key("byteCount").Number(v.byteCount);
        j.EndObject();
        break;
    case DecodedValue::Type::Scale: {
        j.BeginObject();
        j.Key("mode").Number(v.scale.mode);
        UserScale user;
        if (RecordUserScale(p.FileCopy(), record, index, user)) {
            j.Key("left").Single(user.left);
            j.Key("top").Single(user.top);
            j.Key("width").Single(user.width);
            j.Key("height").Single(user.height);
        }
        j.EndObject();
        break;
    }
    }
}

// SIZE_MAX marks an offset that could not be found, and it becomes JSON null.
void WriteOffset(JsonWriter& j, size_t offset) {
    if (offset == SIZE_MAX)
        j.Null();
    else
        j.Number(static_cast<int64_t>(offset));
}

}  // namespace

void WriteFormsJson(JsonWriter& j, const CVBProgram& p) {
    HeaderPictureDecoder decoder;
    NullMessageSink quiet;  // an unreadable picture is shown by its null kind
    j.BeginObject();
    j.Key("forms").BeginArray();
    for (const ControlList& form : p.m_forms) {
        // An empty form has no record to read, so a default header gives its name and kind.
        const ControlView self = form.empty() ? ControlView{} : View(p, form.front());
        j.BeginObject();
        j.Key("name").String(p.ToUtf8(self.header.name));
        j.Key("kind").String(FormKindName(FormKindOf(self.header.classIndex)));
        j.Key("controls").BeginArray();
        for (const ControlRecord& record : form) {
            const ControlView c = View(p, record);
            j.BeginObject();
            j.Key("name").String(p.ToUtf8(c.header.name));
            j.Key("className").String(ClassName(p, c.header));
            j.Key("classIndex").Number(c.header.classIndex);
            j.Key("arrayIndex");
            if (c.header.arrayMember)
                j.Number(c.header.index);
            else
                j.Null();
            // The depth comes from the record's first entry, the same entry the property loop
            // below skips.
            j.Key("depth").Number(record.front().depth);
            j.Key("properties").BeginArray();
            // The properties start at 1; entry 0 is not listed as a property.
            for (size_t i = 1; i < record.size(); ++i) {
                const std::string_view name = ShownName(*record[i].info);
                // Properties without a shown name are hidden in both JSON and text output.
                if (name.empty()) continue;
                j.BeginObject();
                j.Key("name").String(name);
                j.Key("kind").Number(record[i].info->kind);
                j.Key("offset");
                WriteOffset(j, ValueOffset(p, record[i]));
                j.Key("value");
                WriteValueJson(j, p, record, i);
                j.EndObject();
            }
            j.EndArray();
            j.EndObject();
        }
        j.EndArray();
        j.EndObject();
    }
    j.EndArray();
    j.Key("pictures").BeginArray();
    for (const PictureEntry& picture : p.m_pictures) {
        DecodedValue v;
        // A PropertyValue is built around the picture's block so that DecodeValue can measure it
        // like any property.
        PropertyValue entry{picture.owner, 0, picture.data, picture.info};
        const bool decoded = DecodeValue(p, entry, v);
        j.BeginObject();
        j.Key("owner").Number(picture.owner);
        j.Key("offset");
        WriteOffset(j, p.FileOffsetOf(picture.data));
        j.Key("property").String(picture.info->name);
        j.Key("byteCount").Number(decoded ? v.byteCount : 0);
        EmbeddedPicture image;
        // The quiet sink keeps load failures off stderr; such a picture shows a null kind and a
        // width and height of 0.
        const bool loaded = image.LoadFromBlock(picture.data, p.FileCopy(), decoder, quiet) != 0;
        j.Key("kind");
        if (loaded)
            j.String(PictureExtension(image.GetKind()).substr(1));
        else
            j.Null();
        j.Key("width").Number(loaded ? image.Width() : 0);
        j.Key("height").Number(loaded ? image.Height() : 0);
        j.EndObject();
    }
    j.EndArray();
    j.Key("components");
    WriteComponentsJson(j, p);
    j.EndObject();
}

namespace {

void WriteText(const CVBProgram& p, std::ostream& out) {
    for (size_t f = 0; f < p.m_forms.size(); ++f) {
        const ControlList& form = p.m_forms[f];
        const ControlView self = form.empty() ? ControlView{} : View(p, form.front());
        out << "Form " << f << ": " << PlainText(p.ToUtf8(self.header.name)) << " ("
            << FormKindName(FormKindOf(self.header.classIndex)) << ")\n";
        for (const ControlRecord& record : form) {
            const ControlView c = View(p, record);
            // The depth is clamped to 0..kMaxNestingDepth, so each level adds two spaces. For
            // example, depth 2 indents by 6 and a negative depth by 2.
            const int32_t depth = std::clamp(record.front().depth, 0, kMaxNestingDepth);
            const std::string indent(2 * static_cast<size_t>(depth + 1), ' ');
            out << indent << PlainText(p.ToUtf8(c.header.name));
            if (c.header.arrayMember) out << '(' << c.header.index << ')';
            out << "  " << PlainText(ClassName(p, c.header)) << '\n';
            for (size_t i = 1; i < record.size(); ++i) {
                const std::string_view name = ShownName(*record[i].info);
                if (name.empty()) continue;
                const size_t offset = ValueOffset(p, record[i]);
                out << indent << "  " << name << " = " << PlainText(ValueText(p, record[i], c.header.classIndex)) << "  @"
                    << (offset == SIZE_MAX ? std::string("?") : Hex8(static_cast<uint32_t>(offset))) << '\n';
                UserScale user;
                // A user scale adds its own lines under the property that carries it.
                if (RecordUserScale(p.FileCopy(), record, i, user))
                    for (const auto& [lineName, text] : UserScaleLines(user))
                        out << indent << "  " << lineName << " = " << text << '\n';
            }
        }
    }
    out << "\nPictures (" << p.m_pictures.size() << "):\n";
    for (const PictureEntry& picture : p.m_pictures) {
        DecodedValue v;
        const bool decoded = DecodeValue(p, {picture.owner, 0, picture.data, picture.info}, v);
        // owner packs the form number in the high 16 bits and the control number in the low 16;
        // for example, 0x00030005 prints as form 3 control 5.
        out << "  form " << (picture.owner >> 16) << " control " << (picture.owner & 0xFFFF) << "  "
            << picture.info->name << "  @" << Hex8(static_cast<uint32_t>(p.FileOffsetOf(picture.data))) << "  "
            << (decoded ? v.byteCount : 0) << " bytes\n";
    }
    out << "\nExternal components (" << p.m_components.size() << "):\n";
    for (const ComponentEntry& c : p.m_components)
        out << "  " << PlainText(p.ToUtf8(c.fileName)) << "  " << PlainText(p.ToUtf8(c.controlClass)) << '\n';
}

}  // namespace

int RunForms(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err) {
    Args args;
    std::string error;
    // --no-properties skips property parsing; the rest of the output still comes out.
    if (!args.Parse(argv, {"--json", "--no-properties"}, {"--codepage"}, error) || args.Positional().size() != 1) {
        err << "quillmarsh forms: " << (error.empty() ? "expected one FILE" : error)
            << "\nusage: quillmarsh forms FILE [--json] [--no-properties] [--codepage CP]\n";
        return kExitUsage;
    }
    StreamMessageSink stderrSink(err);
    NotingSink sink(stderrSink);
    OpenOptions options = OpenOptions::LoadOnly();
    options.m_bParseForms = 1;
    // With property parsing off, records hold no property entries for the loops above to list.
    options.analysis.m_bParseProperties = args.Has("--no-properties") ? 0 : 1;
    // Passing the noting sink lets decode messages reach stderr and be counted.
    auto program = OpenProgram(args.Positional()[0], args, err, options, &sink);
    if (!program) return kExitFailed;
    if (args.Has("--json")) {
        JsonWriter j(out);
        WriteFormsJson(j, *program);
        out << '\n';
    } else
        WriteText(*program, out);
    // Any engine message fails the run, even though the output was written in full.
    return sink.shown ? kExitFailed : kExitOk;
}

}  // namespace qm::cli
