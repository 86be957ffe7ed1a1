// The project export of every sample with original sources, read back and held against
// those sources: the same objects and components in the project file, the same
// controls in the same nesting, agreeing property lines, and byte-equal pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include "Corpus.h"
#include "TestFiles.h"
#include "export/ProjectWriter.h"
#include "forms/FormDecoder.h"

namespace qm::test {
namespace {

std::vector<std::string> Lines(const std::filesystem::path& path) {
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// ---- form text files, as both sides write them ----

struct Control {
    std::string cls, name, parent;
    std::map<std::string, std::string> properties;  // "Font.Size" for lines inside a property block
};

struct FormText {
    std::vector<Control> controls;  // in file order; the first is the object itself
    std::filesystem::path folder;   // where its frx references lead
};

// A value with its trailing comment removed ('Windows Default after a number).
std::string Value(const std::string& raw) {
    bool quoted = false;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '"') quoted = !quoted;
        if (raw[i] == '\'' && !quoted) return Trim(raw.substr(0, i));
    }
    return Trim(raw);
}

FormText ParseFormText(const std::filesystem::path& path) {
    FormText form;
    form.folder = path.parent_path();
    std::vector<size_t> open;       // controls whose End is due
    std::vector<std::string> block;  // open BeginProperty names
    for (const std::string& raw : Lines(path)) {
        const std::string line = Trim(raw);
        std::stringstream words(line);
        std::string first;
        words >> first;
        if (first == "Begin") {
            Control c;
            words >> c.cls >> c.name;
            c.parent = open.empty() ? "" : form.controls[open.back()].name;
            form.controls.push_back(c);
            open.push_back(form.controls.size() - 1);
        } else if (first == "End") {
            if (open.empty()) break;
            open.pop_back();
            if (open.empty()) break;  // code and attributes follow the object's block
        } else if (first == "BeginProperty") {
            std::string name;
            words >> name;
            block.push_back(name);
        } else if (first == "EndProperty") {
            if (!block.empty()) block.pop_back();
        } else if (!open.empty() && line.find('=') != std::string::npos) {
            std::string name = Trim(line.substr(0, line.find('=')));
            for (auto it = block.rbegin(); it != block.rend(); ++it) name = *it + "." + name;
            form.controls[open.back()].properties[name] = Value(line.substr(line.find('=') + 1));
        }
    }
    return form;
}

// A frx reference "file.frx":offset, or false.
bool FrxReference(const std::string& value, const std::filesystem::path& folder, std::filesystem::path& file,
                  size_t& offset) {
    const size_t colon = value.rfind("\":");
    if (value.size() < 4 || (value[0] != '"' && value[0] != '$') || colon == std::string::npos) return false;
    file = FindSourceFile(folder, value.substr(value[0] == '$' ? 2 : 1, colon - (value[0] == '$' ? 2 : 1)));
    offset = std::stoul(value.substr(colon + 2), nullptr, 16);
    return true;
}

// The image bytes of a picture block at offset: u32 size, u32 "lt\0\0", u32 m, m bytes.
std::optional<std::string> PictureAt(const std::string& frx, size_t offset) {
    if (offset + 12 > frx.size() || frx.compare(offset + 4, 4, std::string("lt\0\0", 4)) != 0) return std::nullopt;
    const size_t m = LoadU32(reinterpret_cast<const uint8_t*>(frx.data() + offset + 8));
    if (offset + 12 + m > frx.size()) return std::nullopt;
    return frx.substr(offset + 12, m);
}

// The items of a list at offset: u16 count, then when nonzero a u16 and the items,
// each a u16 length and its bytes.
std::optional<std::vector<std::string>> ListAt(const std::string& frx, size_t offset) {
    auto u16 = [&](size_t at) { return LoadU16(reinterpret_cast<const uint8_t*>(frx.data() + at)); };
    if (offset + 2 > frx.size()) return std::nullopt;
    std::vector<std::string> items(u16(offset));
    size_t at = offset + 4;
    for (std::string& item : items) {
        if (at + 2 > frx.size() || at + 2 + u16(at) > frx.size()) return std::nullopt;
        item = frx.substr(at + 2, u16(at));
        at += 2 + item.size();
    }
    return items;
}

// ---- the comparison ----

// Where a binary and its published sources disagree through no fault of the export:
// the sources were edited after the build, or the compiler adjusted the value. Each
// row is the start of a difference's text.
const char* const kSourceDrift[] = {
    // The timer was added to the sources after the build; the binary has no such name.
    "n-agsattrack frmMain frmMain/VB.Timer tmrGeneral#0: only in the sources",
    // The picture box was moved and resized in the sources after the build.
    "n-agsattrack frmWindowOptions SSActiveTabPanel4/VB.PictureBox Picture1#0 ",
    // The default maps were replaced by larger GIFs in the sources after the build.
    "ocx-sattrack SatTrackControl SatTrackControl/VB.PictureBox DefMap0#0 Picture:",
    "ocx-sattrack SatTrackControl SatTrackControl/VB.PictureBox DefMap180#0 Picture:",
    // Built at 120 dots an inch: client sizes in multiples of 12 twips, not 15.
    "pc-myauttoexe FrmAHK_KeyFinder /VB.Form FrmAHK_KeyFinder#0 Client",
    "pc-myauttoexe FrmAbout /VB.Form FrmAbout#0 ClientWidth:",
    "pc-myauttoexe frmSearchResults /VB.Form frmSearchResults#0 Client",
    // A list box of whole item heights, at that resolution.
    "pc-myauttoexe frmSearchResults frmSearchResults/VB.ListBox List_Locations#0 Height:",
};

// Property lines that the build keeps whenever the source has them: an intrinsic control's
// TabIndex (an external control's lies in its persisted data), a menu's Enabled (False),
// the scale mode and origin, and the size of a user scale (the IDE writes the size of the
// others too, but the build derives it).
const char* const kKeptLines[] = {"TabIndex", "Shortcut", "Enabled", "ScaleMode",
                                  "ScaleLeft", "ScaleTop", "ScaleWidth", "ScaleHeight"};

struct Tally {
    size_t compared = 0, agreed = 0, pictures = 0;
    std::map<std::string, size_t> byDesign;  // differences the writer makes on purpose
    std::vector<std::string> differences;    // anything else
};

// A point size as the writer rounds it: to the nearest whole point, but an exact half
// keeps its one decimal.
std::string RoundedPoints(const std::string& points) {
    const long tenThousandths = std::lround(std::stod(points) * 10000);
    if (tenThousandths % 10000 == 5000) return std::to_string(tenThousandths / 10000) + ".5";
    return std::to_string(tenThousandths / 10000 + (tenThousandths % 10000 > 5000 ? 1 : 0));
}

bool IsBoolean(const std::string& v) { return v == "true" || v == "false"; }

void CompareProperty(const std::string& where, const std::string& name, const std::string& ours,
                     const std::string& theirs, const FormText& exported, const FormText& original, Tally& t) {
    ++t.compared;
    std::filesystem::path ourFrx, theirFrx;
    size_t ourOffset = 0, theirOffset = 0;
    const bool ourRef = FrxReference(ours, exported.folder, ourFrx, ourOffset);
    const bool theirRef = FrxReference(theirs, original.folder, theirFrx, theirOffset);
    if (ourRef && theirRef) {
        const auto a = PictureAt(ReadText(ourFrx), ourOffset);
        const auto b = PictureAt(ReadText(theirFrx), theirOffset);
        if (a && b) {
            ++t.pictures;
            if (*a == *b) ++t.agreed;
            else t.differences.push_back(where + " " + name + ": picture bytes differ");
            return;
        }
        const auto x = ListAt(ReadText(ourFrx), ourOffset);
        const auto y = ListAt(ReadText(theirFrx), theirOffset);
        if (x && y && *x == *y) ++t.agreed;
        else t.differences.push_back(where + " " + name + ": list items differ");
        return;
    }
    if (ours == theirs) {
        ++t.agreed;
        return;
    }
    if (IsBoolean(ours) && (theirs == "-1" || theirs == "0") && (ours == "true") == (theirs == "-1")) {
        ++t.byDesign["true/false for -1/0"];
        return;
    }
    if (name.ends_with("Font.Size") && RoundedPoints(theirs) == ours) {
        ++t.byDesign["font sizes rounded to whole points"];
        return;
    }
    if (theirRef && !ourRef) {
        ++t.byDesign["texts written in line, not in the frx"];
        return;
    }
    if (name.size() == 2 && (name[0] == 'X' || name[0] == 'Y') && theirs.find('.') != std::string::npos) {
        ++t.byDesign["line ends stored in whole units by the compiler"];
        return;
    }
    if (name == "Left" && theirs.starts_with("-99")) {
        ++t.byDesign["controls on hidden tabs stored at their real place"];
        return;
    }
    t.differences.push_back(where + " " + name + ": " + ours + " vs " + theirs);
}

// Controls keyed by parent, class and name, with a running number for control arrays.
std::map<std::string, const Control*> Keyed(const FormText& f) {
    std::map<std::string, const Control*> keyed;
    std::map<std::string, int> seen;
    for (const Control& c : f.controls) {
        const std::string key = c.parent + "/" + c.cls + " " + c.name;
        keyed[key + "#" + std::to_string(seen[key]++)] = &c;
    }
    return keyed;
}

void CompareForms(const std::string& where, const FormText& exported, const FormText& original, Tally& t) {
    const auto ours = Keyed(exported), theirs = Keyed(original);
    for (const auto& [key, c] : ours)
        if (!theirs.count(key)) t.differences.push_back(where + " " + key + ": only in the export");
    for (const auto& [key, c] : theirs)
        if (!ours.count(key)) t.differences.push_back(where + " " + key + ": only in the sources");
    for (const auto& [key, c] : ours) {
        auto other = theirs.find(key);
        if (other == theirs.end()) continue;
        for (const auto& [name, value] : c->properties) {
            auto theirValue = other->second->properties.find(name);
            if (theirValue != other->second->properties.end())
                CompareProperty(where + " " + key, name, value, theirValue->second, exported, original, t);
        }
        // Lines the compiler keeps whenever the source has them: the export must have them too.
        const auto& source = other->second->properties;
        const auto mode = source.find("ScaleMode");
        const bool userScale = mode != source.end() && mode->second == "0";
        for (const char* name : kKeptLines) {
            const std::string_view n = name;
            if (n == "Enabled" && c->cls != "VB.Menu") continue;
            if (n == "TabIndex" && !c->cls.starts_with("VB.")) continue;
            if ((n == "ScaleWidth" || n == "ScaleHeight") && !userScale) continue;
            if (source.count(name) && !c->properties.count(name))
                t.differences.push_back(where + " " + key + " " + name + ": only in the sources");
        }
    }
}

// Objects (kind, name) and component lines of a project file; the objects' text files
// by object name.
struct Project {
    std::set<std::string> objects;
    // Every object entry in the file's order, "KEY NAME" upper case (VB names ignore case, and
    // a program may predate a recasing of its sources); a module's or class's name is its
    // file's Attribute VB_Name, which must agree with the entry's own name.
    std::vector<std::string> order;
    std::set<std::string> components;  // "{GUID}#major.minor" upper case, with the file's base name
    std::map<std::string, std::filesystem::path> files;
    std::string startup;  // upper case without quotes; none for "(None)" or no line
};

Project ParseProject(const std::filesystem::path& vbp) {
    Project p;
    for (const std::string& line : Lines(vbp)) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq);
        std::string value = Trim(line.substr(eq + 1));
        if (key == "Form" || key == "UserControl" || key == "PropertyPage" || key == "Designer") {
            const std::filesystem::path file = FindSourceFile(vbp.parent_path(), value);
            const std::vector<std::string> text = Lines(file);
            std::string name;
            for (const std::string& l : text) {
                std::stringstream words(Trim(l));
                std::string first, cls;
                if (words >> first >> cls >> name && first == "Begin") break;
                name.clear();
            }
            p.objects.insert(key + " " + name);
            p.order.push_back(Upper(key + " " + name));
            p.files[name] = file;
        } else if (key == "Module" || key == "Class") {
            const size_t semi = value.find(';');
            const std::string name = Trim(value.substr(0, semi));
            const std::string text = ReadText(FindSourceFile(vbp.parent_path(), Trim(value.substr(semi + 1))));
            const std::string attribute = "Attribute VB_Name = \"" + name + "\"";
            EXPECT_NE(Upper(text).find(Upper(attribute)), std::string::npos) << value;
            p.order.push_back(Upper(key + " " + name));
        } else if (key == "Startup") {
            std::erase(value, '"');
            p.startup = value == "(None)" ? std::string() : Upper(value);
        } else if (key == "Object") {
            value.erase(std::remove(value.begin(), value.end(), '"'), value.end());
            const size_t semi = value.find(';');
            std::string file = Trim(value.substr(semi + 1));
            p.components.insert(Upper(value.substr(0, value.find("#0"))) + " " +
                                Upper(file.substr(file.find_last_of('\\') + 1)));
        }
    }
    return p;
}

std::string CorpusTypeLibPath() {
    std::string path;
    for (const CorpusSample& s : CorpusSamples())
        if (s.name.starts_with("tlb-") || s.name.starts_with("ocx") || s.name.starts_with("dll-"))
            path += s.file.parent_path().string() + ":";
    return path;
}

TEST(ExportRoundTrip, ExportedProjectsAgreeWithTheOriginalSources) {
    const auto& samples = CorpusSamples();
    if (samples.empty()) GTEST_SKIP() << "corpus not found at " << CorpusDir();
    Tally total;
    std::set<std::string> driftSeen;
    for (const CorpusSample& s : samples) {
        if (!s.hasSource) continue;
        SCOPED_TRACE(s.name);
        const std::filesystem::path originalVbp = ProjectFile(s);
        ASSERT_FALSE(originalVbp.empty());

        RecordingSink sink;
        CVBProgram program(s.file.string());
        ASSERT_EQ(program.Load(sink, MappedFile::Mode::ReadOnly), 1);
        ParseForms(program, true, sink);
        TempDir out;
        const TypeLibLoader loader = TypeLibLoader::ForProgram(program.Path(), CorpusTypeLibPath());
        NullExportProgress progress;
        std::string summary;
        ASSERT_EQ(WriteProject(program, out.path().string(), loader, sink, progress, summary), 1);

        std::filesystem::path ourVbp;
        for (const auto& e : std::filesystem::directory_iterator(out.path()))
            if (e.path().extension() == ".vbp") ourVbp = e.path();
        const Project ours = ParseProject(ourVbp), theirs = ParseProject(originalVbp);
        // The program records every object; the project lists each object's kind and name.
        EXPECT_EQ(ours.objects, theirs.objects);
        // Modules and classes too, and all in the project's own order; one project file
        // names a module its program was built without.
        std::vector<std::string> built = theirs.order;
        if (s.name == "n-agsattrack") std::erase(built, std::string("MODULE CONTEXTIDS"));
        EXPECT_EQ(ours.order, built);
        EXPECT_EQ(ours.startup, theirs.startup);
        // Each component the program names and whose library the corpus holds is listed
        // as the original lists it; the original may name more (components no form uses).
        std::set<std::string> named;
        for (const ComponentEntry& c : program.m_components) {
            TypeLibAttr attr;
            if (loader.LoadTypeLib(c.fileName, attr)) named.insert(Upper(std::string(c.fileName)));
        }
        std::set<std::string> listed;
        for (const std::string& c : ours.components) {
            EXPECT_EQ(theirs.components.count(c), 1u) << c;
            listed.insert(c.substr(c.find(' ') + 1));
        }
        EXPECT_EQ(listed, named);

        Tally t;
        for (const auto& [name, file] : ours.files) {
            if (Upper(file.extension().string()) == ".DSR") continue;  // persisted designer data, not text
            auto original = theirs.files.find(name);
            if (original == theirs.files.end()) continue;
            CompareForms(s.name + " " + name, ParseFormText(file), ParseFormText(original->second), t);
        }
        for (const std::string& d : t.differences) {
            const auto drift = std::find_if(std::begin(kSourceDrift), std::end(kSourceDrift),
                                            [&](const char* row) { return d.starts_with(row); });
            if (drift == std::end(kSourceDrift)) ADD_FAILURE() << d;
            else driftSeen.insert(*drift);
        }
        std::cout << s.name << ": " << t.agreed << " of " << t.compared << " property lines agree, " << t.pictures
                  << " pictures compared\n";
        total.compared += t.compared;
        total.agreed += t.agreed;
        total.pictures += t.pictures;
        for (const auto& [why, n] : t.byDesign) total.byDesign[why] += n;
    }
    std::cout << "all samples: " << total.agreed << " of " << total.compared << " property lines agree ("
              << (total.compared ? 100.0 * total.agreed / total.compared : 0) << "%), " << total.pictures
              << " pictures byte-equal\n";
    for (const auto& [why, n] : total.byDesign) std::cout << "  by design, " << why << ": " << n << "\n";
    // A row that no longer matches anything hides nothing and is removed.
    for (const char* row : kSourceDrift) EXPECT_EQ(driftSeen.count(row), 1u) << "stale row: " << row;
}

}  // namespace
}  // namespace qm::test
