// Every sample's forms decode without a message, and where the original sources are
// known the decoded controls are the Begin blocks of the .frm/.ctl/.pag/.dsr files (names,
// classes, control-array indexes, nesting), and the values both sides hold agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Corpus.h"
#include "TestFiles.h"
#include "cli/Cli.h"
#include "forms/ControlCatalog.h"
#include "forms/FormDecoder.h"
#include "forms/PropertyText.h"

namespace qm::test {
namespace {

namespace fs = std::filesystem;

// ---- the original form text ----

struct SourceControl {
    std::string className;  // "VB.CommandButton", "MSComctlLib.ListView", "{GUID}"
    std::string name;
    std::optional<int64_t> index;
    int depth = 0;
    std::map<std::string, std::string> props;  // name -> the text after '=' (code-page bytes)
    std::map<std::string, std::string> font;   // the Font group
};

struct SourceForm {
    fs::path file;
    std::vector<SourceControl> controls;  // in Begin order; the form-like object first
};

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    size_t e = s.find_last_not_of(" \t\r");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// Reads the Begin blocks of a form text. Begin blocks inside a property group belong
// to the persisted data of an external object (a designer's sections), not to the form.
std::optional<SourceForm> ParseSource(const fs::path& path) {
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    SourceForm form{path, {}};
    enum class Frame { Control, Group, Foreign };
    std::vector<Frame> frames;
    std::vector<size_t> open;  // indexes of the open controls
    std::string groupName;
    std::string line;
    while (std::getline(in, line)) {
        const std::string t = Trim(line);
        const bool inGroup = std::find(frames.begin(), frames.end(), Frame::Group) != frames.end();
        if (t.rfind("BeginProperty ", 0) == 0) {
            if (!inGroup) groupName = Trim(t.substr(14)).substr(0, Trim(t.substr(14)).find(' '));
            frames.push_back(Frame::Group);
        } else if (t == "EndProperty") {
            if (!frames.empty()) frames.pop_back();
        } else if (t.rfind("Begin ", 0) == 0) {
            if (inGroup) {
                frames.push_back(Frame::Foreign);
                continue;
            }
            std::istringstream words(t.substr(6));
            SourceControl c;
            words >> c.className >> c.name;
            c.depth = static_cast<int>(open.size());
            open.push_back(form.controls.size());
            form.controls.push_back(c);
            frames.push_back(Frame::Control);
        } else if (t == "End") {
            if (frames.empty()) break;
            if (frames.back() == Frame::Control) open.pop_back();
            frames.pop_back();
            if (frames.empty()) break;  // the form-like object is complete; code follows
        } else if (!frames.empty() && !open.empty()) {
            const size_t eq = t.find('=');
            if (eq == std::string::npos) continue;
            const std::string key = Trim(t.substr(0, eq));
            const std::string value = Trim(t.substr(eq + 1));
            SourceControl& c = form.controls[open.back()];
            if (frames.back() == Frame::Control) {
                c.props[key] = value;
                if (key == "Index") c.index = std::stoll(value);
            } else if (frames.back() == Frame::Group && groupName == "Font" &&
                       std::count(frames.begin(), frames.end(), Frame::Group) == 1) {
                c.font[key] = value;
            }
        }
    }
    if (form.controls.empty()) return std::nullopt;
    return form;
}

// A quoted form-text value without its quotes, "" read as one quote; nullopt when the
// text lives in the binary companion ($"x.frx":0000 or "x.frx":0000) or is not quoted.
std::optional<std::string> Unquote(const std::string& v) {
    if (v.size() < 2 || v[0] != '"') return std::nullopt;
    std::string out;
    for (size_t i = 1; i < v.size(); ++i) {
        if (v[i] == '"') {
            if (i + 1 < v.size() && v[i + 1] == '"') {
                out += '"';
                ++i;
                continue;
            }
            const std::string rest = Trim(v.substr(i + 1));
            if (!rest.empty() && rest[0] != '\'') return std::nullopt;  // "x.frx":0000
            return out;
        }
        out += v[i];
    }
    return std::nullopt;
}

std::optional<int64_t> LeadingInteger(const std::string& v) {
    size_t used = 0;
    try {
        int64_t n = std::stoll(v, &used);
        return n;
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<uint32_t> ColorValue(const std::string& v) {
    if (v.size() < 4 || v.rfind("&H", 0) != 0) return std::nullopt;
    return static_cast<uint32_t>(std::stoul(v.substr(2, v.find('&', 2) - 2), nullptr, 16));
}

// ---- comparing ----

// Where a sample's sources were changed after its binary was built, the two cannot agree:
// "sample form-file control property" (property * for the control itself) -> why.
const std::map<std::string, std::string> kSourceEditedAfterBuild = {
    {"n-agsattrack frmMain.frm tmrgeneral *",
     "a Timer added to the source later: the manifest finds 282 of its 283 control names in the binary"},
    {"n-agsattrack frmWindowOptions.frm picture1 Left", "moved and resized in the source after the build"},
    {"n-agsattrack frmWindowOptions.frm picture1 Width", "moved and resized in the source after the build"},
    {"n-agsattrack frmWindowOptions.frm picture1 Height", "moved and resized in the source after the build"},
    {"pc-myauttoexe frmSearchResults.frm list_locations Height",
     "a ListBox snaps its height to whole rows of its font on the screen it was saved on, and the source was "
     "saved on another screen than the build (see the forms' client areas)"},
    {"ocx-sattrack AgTrack.ctl defmap0 Picture size",
     "the .ctx holds newer maps; the binary's is a whole GIF of its own size, followed by the next property"},
    {"ocx-sattrack AgTrack.ctl defmap0 Picture byte count", "as above"},
    {"ocx-sattrack AgTrack.ctl defmap180 Picture size", "as above, for the 180 degree map"},
    {"ocx-sattrack AgTrack.ctl defmap180 Picture byte count", "as above, for the 180 degree map"},
};

struct Mismatch {
    std::string where, what;
};

class FormComparer {
public:
    FormComparer(std::string sample, const CVBProgram& program, std::vector<Mismatch>& out)
        : m_sample(std::move(sample)), m_p(program), m_out(out) {}

    // Controls are matched by name and index: each must have the same class and the same
    // parent on both sides. Their order is not compared: the IDE writes Begin blocks in the
    // z-order it saved last, which can differ from the build's (n-vbscanner's labels).
    void Compare(const ControlList& form, const SourceForm& source) {
        m_form = source.file.filename().string();
        m_dir = source.file.parent_path();  // the binary companions lie beside their form file
        std::map<std::string, Shape> decoded, original;
        std::vector<std::string> parents;
        for (const ControlRecord& r : form) {
            Shape shape = Describe(r);
            shape.parent = Parent(parents, r.front().depth, shape.key);
            decoded[shape.key] = shape;
        }
        parents.clear();
        for (const SourceControl& c : source.controls) {
            Shape shape = Describe(c);
            shape.parent = Parent(parents, c.depth, shape.key);
            original[shape.key] = shape;
        }
        for (const auto& [key, shape] : original) {
            auto it = decoded.find(key);
            if (it == decoded.end()) {
                Fail(key, "in the source only");
            } else if (it->second.className != shape.className && !(shape.depth == 0 && shape.className[0] == '{')) {
                // A designer's form text names its class by identifier, its form data by class text.
                Fail(key, "class " + it->second.className + ", original " + shape.className);
            } else if (it->second.parent != shape.parent || it->second.depth != shape.depth) {
                Fail(key, "inside " + it->second.parent + ", original inside " + shape.parent);
            }
        }
        for (const auto& [key, shape] : decoded)
            if (!original.count(key)) Fail(key, "in the binary only");
        std::map<std::string, const SourceControl*> byKey;
        for (const SourceControl& c : source.controls) byKey[Describe(c).key] = &c;
        for (const ControlRecord& r : form) {
            auto it = byKey.find(Describe(r).key);
            if (it != byKey.end()) CompareValues(r, *it->second);
        }
    }

private:
    struct Shape {
        std::string key;  // lower-case name, and (index) for an array member
        std::string className;
        std::string parent;
        int depth = 0;
    };

    static std::string Parent(std::vector<std::string>& open, int depth, const std::string& key) {
        open.resize(static_cast<size_t>(std::max(depth, 0)));
        std::string parent = open.empty() ? std::string() : open.back();
        open.push_back(key);
        return parent;
    }

    Shape Describe(const ControlRecord& r) const {
        Shape shape;
        ControlHeader h;
        if (!ReadControlHeader(m_p, r, h)) return shape;
        if (const ControlTypeInfo* type = GetControlType(h.classIndex))
            shape.className = "vb." + Lower(std::string(type->name));
        else
            shape.className = Lower(std::string(h.externalClass));
        shape.key = Lower(std::string(h.name));
        if (h.arrayMember) shape.key += "(" + std::to_string(h.index) + ")";
        shape.depth = r.front().depth;
        return shape;
    }

    static Shape Describe(const SourceControl& c) {
        Shape shape;
        shape.className = Lower(c.className);
        shape.key = Lower(c.name);
        if (c.index) shape.key += "(" + std::to_string(*c.index) + ")";
        shape.depth = c.depth;
        return shape;
    }

    void Fail(const std::string& control, const std::string& what, const std::string& property = "*") {
        const std::string where = m_sample + " " + m_form + " " + Lower(control);
        for (const std::string& key : {where + " " + property, where + " *"}) {
            if (kSourceEditedAfterBuild.count(key)) {
                m_excused.insert(key);
                return;
            }
        }
        m_out.push_back({where, what});
    }

    void Expect(bool same, const std::string& control, const std::string& property, const std::string& decoded,
                const std::string& original) {
        ++compared;
        if (!same) Fail(control, property + ": decoded " + decoded + ", original " + original, property);
    }

    void CompareNumber(const std::string& control, const std::string& property, int64_t decoded,
                       const SourceControl& c, const std::string& key, bool narrow = false,
                       int64_t tolerance = 1) {
        auto it = c.props.find(key);
        if (it == c.props.end()) return;
        // In a container with a user scale the IDE writes coordinates in that scale, with
        // decimals (n-agsattrack's frmAbout); the binary holds twips.
        if (it->second.find('.') != std::string::npos) return;
        auto n = LeadingInteger(it->second);
        // An external control's 16-bit position cannot hold the far off-screen place that a
        // tab control gives its hidden panels in form text (-99969 in n-agsattrack).
        if (narrow && n && (*n < INT16_MIN || *n > INT16_MAX)) return;
        // Enumerations that are booleans in form text: the byte holds 255 for True.
        if (it->second.find("'True") != std::string::npos || it->second.find("'False") != std::string::npos) {
            Expect(n && (*n != 0) == (decoded != 0), control, property, std::to_string(decoded), it->second);
            return;
        }
        Expect(n && std::llabs(*n - decoded) < tolerance, control, property, std::to_string(decoded), it->second);
    }

    void CompareValues(const ControlRecord& r, const SourceControl& c) {
        const std::string control = c.name;
        for (size_t i = 1; i < r.size(); ++i) {
            const PropertyValue& e = r[i];
            // A menu's Enable_ and Shortcut_ are its Enabled and Shortcut lines; the other
            // members whose names end in '_' are never written to form text.
            const std::string name(ShownName(*e.info));
            if (name.empty()) continue;
            DecodedValue v;
            if (!DecodeValue(m_p, e, v)) {
                Fail(control, name + ": value not readable");
                continue;
            }
            auto it = c.props.find(name);
            switch (v.type) {
            case DecodedValue::Type::Rect:
                // A control's position is written as four lines; a form's client area as Client*.
                if (e.info->kind == vkClientArea) {
                    // The IDE keeps a form's client area in whole pixels of the screen it last
                    // ran on: a source saved at 15 twips a pixel and a build made at 12 differ
                    // by less than a pixel (pc-myauttoexe).
                    const int64_t pixel = 15;
                    CompareNumber(control, "ClientLeft", v.rect.left, c, "ClientLeft", false, pixel);
                    CompareNumber(control, "ClientTop", v.rect.top, c, "ClientTop", false, pixel);
                    CompareNumber(control, "ClientWidth", v.rect.width, c, "ClientWidth", false, pixel);
                    CompareNumber(control, "ClientHeight", v.rect.height, c, "ClientHeight", false, pixel);
                } else {
                    const bool narrow = e.info == &kPosRow;
                    CompareNumber(control, "Left", v.rect.left, c, "Left", narrow);
                    CompareNumber(control, "Top", v.rect.top, c, "Top", narrow);
                    CompareNumber(control, "Width", v.rect.width, c, "Width", narrow);
                    CompareNumber(control, "Height", v.rect.height, c, "Height", narrow);
                }
                break;
            case DecodedValue::Type::Number:
                // Index lives in the record header as well; both must agree.
                CompareNumber(control, name, v.number, c, name);
                break;
            case DecodedValue::Type::Boolean:
                // A menu stores Enable_ only when the item is disabled, as its source says.
                if (e.info->name == "Enable_" && it == c.props.end()) Fail(control, "Enabled not in the source");
                if (it != c.props.end()) {
                    auto n = LeadingInteger(it->second);
                    Expect(n && (*n != 0) == v.flag, control, name, v.flag ? "True" : "False", it->second);
                }
                break;
            case DecodedValue::Type::Color:
                if (it != c.props.end()) {
                    auto color = ColorValue(it->second);
                    Expect(color && *color == v.color, control, name, ColorText(v.color), it->second);
                }
                break;
            case DecodedValue::Type::Text:
                if (e.info->name == "Shortcut_") {
                    Expect(it != c.props.end() && it->second == v.text, control, name, v.text,
                           it == c.props.end() ? "(none)" : it->second);
                } else if (it != c.props.end()) {
                    // Long or multi-line texts live in the binary companion: nothing to compare here.
                    if (auto text = Unquote(it->second)) {
                        const std::string original = m_p.ToUtf8(*text);
                        Expect(original == v.text, control, name, v.text, original);
                    }
                }
                break;
            case DecodedValue::Type::Font:
                if (name == "Font" && !c.font.empty()) CompareFont(control, v.font, c.font);
                break;
            case DecodedValue::Type::Picture:
                ComparePicture(control, name, e, v, it == c.props.end() ? std::string() : it->second);
                break;
            case DecodedValue::Type::Scale:
                CompareScale(control, r, i, v.scale, c);
                break;
            case DecodedValue::Type::TextList:
                // Lists are written to the binary companion.
                break;
            }
        }
    }

    // The mode (twips, 1, when the source has no line), and a user scale's origin and size
    // as the source writes them.
    void CompareScale(const std::string& control, const ControlRecord& r, size_t index, const ScaleValue& scale,
                      const SourceControl& c) {
        auto mode = c.props.find("ScaleMode");
        const std::optional<int64_t> original = mode == c.props.end() ? 1 : LeadingInteger(mode->second);
        Expect(original == scale.mode, control, "ScaleMode", std::to_string(scale.mode),
               mode == c.props.end() ? "(none)" : mode->second);
        UserScale user;
        if (!RecordUserScale(m_p.FileCopy(), r, index, user)) {
            if (scale.mode == 0) Fail(control, "user scale without a size");
            return;
        }
        for (const auto& [name, text] : UserScaleLines(user)) {
            auto it = c.props.find(std::string(name));
            Expect(it != c.props.end() && it->second == text, control, std::string(name), text,
                   it == c.props.end() ? "(none)" : it->second);
        }
    }

    void CompareFont(const std::string& control, const FontValue& f, const std::map<std::string, std::string>& src) {
        auto get = [&](const char* key) -> std::optional<std::string> {
            auto it = src.find(key);
            return it == src.end() ? std::nullopt : std::optional<std::string>(it->second);
        };
        if (auto name = get("Name"); name && Unquote(*name))
            Expect(m_p.ToUtf8(*Unquote(*name)) == f.name, control, "Font.Name", f.name, *name);
        if (auto size = get("Size")) {
            const double s = std::stod(*size);
            Expect(std::fabs(s - f.size) < 0.005, control, "Font.Size", std::to_string(f.size), *size);
        }
        if (auto weight = get("Weight")) Expect(LeadingInteger(*weight) == f.weight, control, "Font.Weight",
                                                std::to_string(f.weight), *weight);
        if (auto charset = get("Charset")) Expect(LeadingInteger(*charset) == f.charset, control, "Font.Charset",
                                                  std::to_string(f.charset), *charset);
        const std::pair<const char*, bool> flags[] = {
            {"Italic", f.italic}, {"Underline", f.underline}, {"Strikethrough", f.strikethrough}};
        for (const auto& [key, value] : flags)
            if (auto text = get(key)) Expect((LeadingInteger(*text).value_or(0) != 0) == value, control,
                                             std::string("Font.") + key, value ? "True" : "False", *text);
    }

    // A picture line names its place in the binary companion, which holds the same size
    // fields as the executable: the value's size and the image's byte count.
    void ComparePicture(const std::string& control, const std::string& name, const PropertyValue& e,
                        const DecodedValue& v, const std::string& line) {
        if (line.empty()) {
            // The IDE writes no line for an empty picture.
            Expect(!v.hasPicture, control, name, "a picture", "no line");
            return;
        }
        Expect(v.hasPicture, control, name, "no picture", line);
        const size_t colon = line.rfind(':');
        auto file = Unquote(line.substr(0, colon));
        if (!v.hasPicture || !file || colon == std::string::npos) return;
        const std::vector<uint8_t> frx = ReadFileBytes(m_dir / *file);
        const size_t offset = std::stoul(line.substr(colon + 1), nullptr, 16);
        ByteSpan span{frx.data(), frx.size()};
        uint32_t size = 0, count = 0;
        if (!span.ReadU32(offset, size) || !span.ReadU32(offset + 8, count)) {
            Fail(control, name + ": no picture at " + line);
            return;
        }
        Expect(static_cast<uint32_t>(LoadI32(e.value)) == size, control, name + " size",
               std::to_string(LoadI32(e.value)), std::to_string(size));
        Expect(v.byteCount == count, control, name + " byte count", std::to_string(v.byteCount),
               std::to_string(count));
    }

public:
    size_t compared = 0;
    std::set<std::string> m_excused;

private:
    std::string m_sample;
    const CVBProgram& m_p;
    fs::path m_dir;
    std::vector<Mismatch>& m_out;
    std::string m_form;
};

std::string FormName(const CVBProgram& p, const ControlList& form) {
    ControlHeader h;
    return !form.empty() && ReadControlHeader(p, form.front(), h) ? std::string(h.name) : std::string();
}

// The form text files of a sample by the lower-case name of their form-like object.
std::map<std::string, SourceForm> SourceForms(const fs::path& dir) {
    std::map<std::string, SourceForm> forms;
    const std::set<std::string> extensions = {".frm", ".ctl", ".pag", ".dsr"};
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (!extensions.count(Lower(entry.path().extension().string()))) continue;
        if (auto form = ParseSource(entry.path())) forms.emplace(Lower(form->controls.front().name), *form);
    }
    return forms;
}

bool Loads(const CorpusSample& s, CVBProgram& program) {
    RecordingSink sink;
    return s.forms >= 0 && program.Load(sink, MappedFile::Mode::ReadOnly) == 1;
}

TEST(FormsCorpus, EverySampleDecodesWithoutAMessage) {
    const auto& samples = CorpusSamples();
    if (samples.empty()) GTEST_SKIP() << "corpus not found at " << CorpusDir();
    for (const CorpusSample& s : samples) {
        SCOPED_TRACE(s.name);
        CVBProgram program(s.file.string());
        if (!Loads(s, program)) continue;
        RecordingSink sink;
        ParseForms(program, true, sink);
        EXPECT_TRUE(sink.messages.empty());
        EXPECT_EQ(program.m_forms.size(), static_cast<size_t>(s.forms));
        for (const ControlList& form : program.m_forms) {
            ASSERT_FALSE(form.empty());
            EXPECT_NE(FormKindOf(KeyClassIndex(form.front().front().key)), FormKind::Unknown);
            EXPECT_EQ(form.front().front().depth, 0);
            for (size_t i = 1; i < form.size(); ++i) EXPECT_GT(form[i].front().depth, 0) << FormName(program, form);
        }

        // Without properties the same controls at the same depths, and no pictures.
        CVBProgram bare(s.file.string());
        ASSERT_TRUE(Loads(s, bare));
        RecordingSink bareSink;
        ParseForms(bare, false, bareSink);
        EXPECT_TRUE(bareSink.messages.empty());
        EXPECT_TRUE(bare.m_pictures.empty());
        ASSERT_EQ(bare.m_forms.size(), program.m_forms.size());
        for (size_t f = 0; f < bare.m_forms.size(); ++f) {
            ASSERT_EQ(bare.m_forms[f].size(), program.m_forms[f].size());
            for (size_t c = 0; c < bare.m_forms[f].size(); ++c) {
                EXPECT_EQ(bare.m_forms[f][c].size(), 1u);
                EXPECT_EQ(bare.m_forms[f][c].front().key, program.m_forms[f][c].front().key);
                // Menus nest only when their sub-menu flag was read.
                if (KeyClassIndex(bare.m_forms[f][c].front().key) != kClassMenu) {
                    EXPECT_EQ(bare.m_forms[f][c].front().depth, program.m_forms[f][c].front().depth);
                }
            }
        }
    }
}

TEST(FormsCorpus, ControlsAndValuesAgreeWithTheOriginalSources) {
    const auto& samples = CorpusSamples();
    if (samples.empty()) GTEST_SKIP() << "corpus not found at " << CorpusDir();
    size_t formsCompared = 0;
    size_t valuesCompared = 0;
    std::set<std::string> excused;
    for (const CorpusSample& s : samples) {
        if (!s.hasSource) continue;
        SCOPED_TRACE(s.name);
        CVBProgram program(s.file.string());
        if (!Loads(s, program)) continue;
        RecordingSink sink;
        ParseForms(program, true, sink);
        ASSERT_TRUE(sink.messages.empty());
        const std::map<std::string, SourceForm> sources = SourceForms(s.sourceDir);
        std::vector<Mismatch> mismatches;
        FormComparer comparer(s.name, program, mismatches);
        for (const ControlList& form : program.m_forms) {
            const std::string name = FormName(program, form);
            auto source = sources.find(Lower(name));
            if (source == sources.end()) {
                ADD_FAILURE() << "no source for form " << name;
                continue;
            }
            comparer.Compare(form, source->second);
            ++formsCompared;
        }
        valuesCompared += comparer.compared;
        excused.insert(comparer.m_excused.begin(), comparer.m_excused.end());
        for (const Mismatch& m : mismatches) ADD_FAILURE() << m.where << ": " << m.what;
    }
    EXPECT_GT(formsCompared, 0u);
    EXPECT_GT(valuesCompared, 0u);
    // Every excuse is still needed.
    for (const auto& [key, why] : kSourceEditedAfterBuild) EXPECT_TRUE(excused.count(key)) << key << ": " << why;
}

// The large picture of n-mapeditor: its value runs far beyond 64 KiB and the stream
// goes on after it.
TEST(FormsCorpus, PictureLargerThan64KiB) {
    const auto& samples = CorpusSamples();
    auto s = std::find_if(samples.begin(), samples.end(),
                          [](const CorpusSample& c) { return c.name == "n-mapeditor"; });
    if (s == samples.end()) GTEST_SKIP() << "sample n-mapeditor not found";
    CVBProgram program(s->file.string());
    ASSERT_TRUE(Loads(*s, program));
    RecordingSink sink;
    ParseForms(program, true, sink);
    ASSERT_TRUE(sink.messages.empty());
    ASSERT_EQ(program.m_pictures.size(), 1u);
    const PictureEntry& picture = program.m_pictures[0];
    DecodedValue v;
    ASSERT_TRUE(DecodeValue(program, {picture.owner, 0, picture.data, picture.info}, v));
    EXPECT_GT(v.byteCount, 0x10000u);
    const ControlRecord& owner = program.m_forms.at(picture.owner >> 16).at(picture.owner & 0xFFFF);
    ControlHeader h;
    ASSERT_TRUE(ReadControlHeader(program, owner, h));
    EXPECT_EQ(h.name, "PicTilesBuffer");
    EXPECT_EQ(owner.back().info->name, "Appearance");  // the properties after the picture are read too
}

// The command works on every sample: the forms of a VB program, the loader's refusal otherwise.
TEST(FormsCorpus, CommandRunsOnEverySample) {
    const auto& samples = CorpusSamples();
    if (samples.empty()) GTEST_SKIP() << "corpus not found at " << CorpusDir();
    for (const CorpusSample& s : samples) {
        SCOPED_TRACE(s.name);
        std::ostringstream out, err;
        const int rc = cli::Run({"forms", s.file.string(), "--json"}, out, err);
        if (s.forms < 0) {
            EXPECT_EQ(rc, cli::kExitFailed);
            continue;
        }
        CVBProgram program(s.file.string());
        if (!Loads(s, program)) {
            EXPECT_EQ(rc, cli::kExitFailed);
            continue;
        }
        EXPECT_EQ(rc, cli::kExitOk) << err.str();
        EXPECT_EQ(out.str().rfind("{\"forms\":[", 0), 0u);
        EXPECT_TRUE(err.str().empty());
    }
}

}  // namespace
}  // namespace qm::test
