// The procedure listing on the real samples: every event procedure of the original
// sources gets a handler record, P-code decoding stays in step with the code, and native
// listings run from each procedure's first instruction to its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <tuple>

#include "Corpus.h"
#include "TestFiles.h"
#include "analysis/OpenSequence.h"
#include "code/CodeListing.h"
#include "code/NativeCode.h"
#include "export/TypeLib.h"
#include "code/OpcodeTable.h"
#include "forms/ControlCatalog.h"
#include "model/VBProgram.h"
#include "platform/CodePage.h"

namespace qm::test {
namespace {

namespace fs = std::filesystem;

// (object, control, event), lower case. The form-like object's own ControlInfo carries its
// class word ("Form", "MDIForm", "UserControl", "PropertyPage") as the source's prefix does.
using Handler = std::tuple<std::string, std::string, std::string>;
using HandlerSet = std::set<Handler>;

// "object: control_event"
std::string Text(const Handler& h) { return std::get<0>(h) + ": " + std::get<1>(h) + "_" + std::get<2>(h); }

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string ReadText(const fs::path& path, unsigned codePage) {
    std::vector<uint8_t> bytes = ReadFileBytes(path);
    return CodePageToUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), codePage);
}

// The class of a "Begin VB.<class>" line, or null for a class the catalog does not know.
const ControlTypeInfo* IntrinsicClass(const std::string& lowerName) {
    for (const ControlTypeInfo& type : kControlTypes)
        if (!type.name.empty() && Lower(std::string(type.name)) == lowerName) return &type;
    return nullptr;
}

// Event procedures of a source that its build does not have: the source was edited after
// the sample was compiled.
const std::set<std::tuple<std::string, std::string, std::string, std::string>> kAddedAfterBuild = {
    {"n-agsattrack", "frmsplash", "form", "unload"},  // "Code added by HelpWriter"
};

// The event procedures of the source's forms, user controls and property pages: subs
// named <control>_<event> whose event the control's class has. The controls of other
// components (their class is not "VB.") are left out: the component-handlers corpus
// test checks theirs.
HandlerSet SourceHandlers(const fs::path& sourceDir, unsigned codePage) {
    static const std::regex kObjectName(R"re(^Attribute VB_Name = "([^"]+)")re", std::regex::icase);
    static const std::regex kBegin(R"(^\s*Begin\s+(\w+)\.(\w+)\s+(\S+))", std::regex::icase);
    static const std::regex kSub(R"(^\s*(?:(?:Private|Public|Friend)\s+)?(?:Static\s+)?Sub\s+(\w+)\s*\()",
                                 std::regex::icase);
    HandlerSet handlers;
    for (const auto& entry : fs::recursive_directory_iterator(sourceDir)) {
        const std::string ext = Lower(entry.path().extension().string());
        if (ext != ".frm" && ext != ".ctl" && ext != ".pag") continue;
        std::istringstream text(ReadText(entry.path(), codePage));
        std::string objectName;
        std::map<std::string, const ControlTypeInfo*> controls;  // lower-case name (or class word) -> class
        std::vector<std::string> subs;
        std::smatch m;
        for (std::string line; std::getline(text, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (std::regex_search(line, m, kObjectName)) {
                objectName = Lower(m[1]);
            } else if (std::regex_search(line, m, kBegin)) {
                if (Lower(m[1]) != "vb") continue;
                const ControlTypeInfo* type = IntrinsicClass(Lower(m[2]));
                // The first Begin is the form-like object itself: its procedures use the class word.
                controls.emplace(controls.empty() ? Lower(m[2]) : Lower(m[3]), type);
            } else if (std::regex_search(line, m, kSub)) {
                subs.push_back(m[1]);
            }
        }
        for (const std::string& sub : subs) {
            // Events have no '_' in their names: a control name with one splits at the last.
            const size_t cut = sub.rfind('_');
            if (cut == std::string::npos) continue;
            const std::string control = Lower(sub.substr(0, cut));
            std::string event = Lower(sub.substr(cut + 1));
            auto it = controls.find(control);
            if (it == controls.end() || !it->second) continue;
            const bool isEvent = std::any_of(it->second->eventNames.begin(), it->second->eventNames.end(),
                                             [&](std::string_view e) { return Lower(std::string(e)) == event; });
            if (!isEvent) continue;  // a helper named like an event procedure
            handlers.emplace(objectName, control, event);
        }
    }
    return handlers;
}

// (object, control) of every ControlInfo of the build, lower case.
std::set<std::pair<std::string, std::string>> BuildControls(const CVBProgram& p) {
    std::set<std::pair<std::string, std::string>> controls;
    for (uint32_t i = 0; i < p.ObjectCount(); ++i) {
        const ObjectDescriptor* d = p.GetObjectDescriptor(i);
        if (!d || !CVBProgram::HasControls(d->fObjectType)) continue;
        const OptionalObjectInfo* optional = p.GetOptionalObjectInfo(p.GetObjectInfo(d));
        for (uint32_t c = 0; c < p.ControlCount(optional); ++c)
            if (const ControlInfo* control = p.GetControlInfo(optional, c))
                controls.emplace(Lower(p.ToUtf8(p.ObjectName(d))), Lower(p.ToUtf8(p.ControlName(control))));
    }
    return controls;
}

struct ListingLine {
    uint32_t va = 0;
    size_t bytes = 0;
    std::string mnemonic;
};

// The instruction lines of a listing (annotation lines begin with '*' or blanks).
std::vector<ListingLine> InstructionLines(const std::string& listing) {
    std::vector<ListingLine> lines;
    std::istringstream in(listing);
    for (std::string line; std::getline(in, line);) {
        if (line.size() <= kListingMnemonicColumn || line[0] != ':') continue;
        ListingLine l;
        l.va = static_cast<uint32_t>(std::stoul(line.substr(1, 8), nullptr, 16));
        std::string hex = line.substr(kListingBytesColumn, 2 * kListingShownBytes);
        l.bytes = hex.find_last_not_of(' ') / 2 + 1;
        // A P-code mnemonic is padded to its column; a machine instruction's operands follow it.
        const std::string field = line.substr(kListingMnemonicColumn + 1);
        l.mnemonic = field.substr(0, field.find_first_of(" \t\r"));
        lines.push_back(l);
    }
    return lines;
}

// The ProcDescriptor of every handler record, in group order, by walking the event
// tables again (a slot holding the runtime's own method is none).
std::vector<uint32_t> HandlerDescriptors(const CVBProgram& p, const ProcList& list, size_t group) {
    std::vector<uint32_t> descriptors;
    const OptionalObjectInfo* optional =
        p.GetOptionalObjectInfo(p.GetObjectInfo(p.GetObjectDescriptor(list.objectIndex)));
    const ControlInfo* control = p.GetControlInfo(optional, static_cast<uint32_t>(group));
    for (uint32_t e = 0; e < p.EventCount(control); ++e)
        if (uint32_t handler = p.GetEventHandler(control, e); handler && !ThunkImport(p, handler))
            descriptors.push_back(p.HandlerProcDescriptor(handler));
    return descriptors;
}

// The first instructions of every handler of a native program.
std::set<uint32_t> HandlerStarts(const CVBProgram& p) {
    std::set<uint32_t> starts;
    for (const ProcList& list : p.m_codeLists)
        for (const ProcGroup& group : list.groups)
            for (const ProcRecord& r : group)
                if (r.index != -1) starts.insert(r.address);
    return starts;
}

// Runtime functions that raise an error and never return, which a procedure may end by
// calling or jumping to.
bool EndsInNoReturnCall(const std::string& listing, const ListingLine& last) {
    if (last.mnemonic != "call" && last.mnemonic != "jmp") return false;
    const size_t line = listing.rfind("\r\n:");
    const size_t annotation = listing.rfind("Reference To->", line);
    if (annotation == std::string::npos || listing.find("\r\n:", annotation) != line) return false;
    const std::string name = listing.substr(annotation, line - annotation);
    for (const char* f : {"__vbaErrorOverflow", "__vbaGenerateBoundsError", "__vbaFPException", "__vbaFailedFriend"})
        if (name.find(f) != std::string::npos) return true;
    return false;
}

// A native procedure's listing starts at its first instruction, stays in address order,
// runs into no handler but its own, and ends where control cannot go on: a return, a
// jump, or a call into a runtime function that never returns. Returns whether it did.
bool CheckNativeListing(const CVBProgram& p, const ProcRecord& r, const std::set<uint32_t>& handlerStarts) {
    const std::string& listing = ListingText(p, r);
    const std::vector<ListingLine> lines = InstructionLines(listing);
    const std::string name = HeaderName(r);
    if (lines.empty()) {
        ADD_FAILURE() << name << ": empty listing";
        return false;
    }
    EXPECT_EQ(lines.front().va, r.address) << name;
    for (size_t i = 1; i < lines.size(); ++i) {
        EXPECT_GT(lines[i].va, lines[i - 1].va) << name;
        EXPECT_FALSE(handlerStarts.count(lines[i].va)) << name << " runs into a handler at " << std::hex << lines[i].va;
    }
    const ListingLine& last = lines.back();
    const bool ended = last.mnemonic.rfind("ret", 0) == 0 || last.mnemonic == "jmp" || EndsInNoReturnCall(listing, last);
    EXPECT_TRUE(ended) << name << ": ends in " << last.mnemonic << " at " << std::hex << last.va;
    return ended;
}

// Calls through a runtime import slot in a listing, each checked to carry the import's
// name in the annotation right above it.
size_t NamedImportCalls(const CVBProgram& p, const std::string& listing) {
    static const std::regex kSlotCall(R"(\r\n(:[0-9A-F]{8} [^\r]*\tcall dword ptr \[0x([0-9a-f]+)\]))");
    size_t named = 0;
    const std::string text = "\r\n" + listing;
    for (std::sregex_iterator it(text.begin(), text.end(), kSlotCall), done; it != done; ++it) {
        const auto slot = static_cast<uint32_t>(std::stoul((*it)[2].str(), nullptr, 16));
        const auto import = std::find_if(p.m_imports.begin(), p.m_imports.end(),
                                         [&](const RuntimeImport& i) { return i.iatSlotVa == slot; });
        if (import == p.m_imports.end() || import->name.empty()) continue;
        const std::string above = text.substr(0, static_cast<size_t>(it->position(1)));
        const std::string expected = "." + std::string(import->name) + "\r\n";
        const size_t at = above.rfind("Reference To->");
        EXPECT_TRUE(at != std::string::npos && above.find(expected, at) != std::string::npos &&
                    above.find("\r\n:", at) == std::string::npos)
            << (*it)[1].str() << " lacks " << import->name;
        ++named;
    }
    return named;
}

TEST(CodeCorpus, HandlersMatchSourcesAndPCodeDecodingStaysInStep) {
    const auto& samples = CorpusSamples();
    if (samples.empty()) GTEST_SKIP() << "corpus not found at " << CorpusDir();
    size_t listings = 0, inStep = 0, unknownInCode = 0, unknownInPadding = 0, called = 0, samplesCompared = 0;
    size_t nativeListings = 0, nativeEnded = 0, importCalls = 0;
    for (const CorpusSample& s : samples) {
        if (s.pcode < 0) continue;
        SCOPED_TRACE(s.name);
        RecordingSink sink;
        CVBProgram program(s.file.string());
        if (!program.Load(sink, MappedFile::Mode::ReadOnly)) continue;  // the rejected samples
        BuildCode(program);

        HandlerSet recorded;
        const std::set<uint32_t> handlerStarts = HandlerStarts(program);
        for (const ProcList& list : program.m_codeLists) {
            const std::string objectName =
                Lower(program.ToUtf8(program.ObjectName(program.GetObjectDescriptor(list.objectIndex))));
            for (size_t g = 0; g < list.groups.size(); ++g) {
                std::vector<uint32_t> descriptors = HandlerDescriptors(program, list, g);
                size_t handler = 0;
                for (const ProcRecord& r : list.groups[g]) {
                    if (r.index != -1 && !r.componentEvent)
                        recorded.emplace(objectName, Lower(r.controlName), Lower(r.procName));
                    if (!program.m_bPCode) {
                        EXPECT_NE(program.VaToImage(r.address), nullptr) << r.controlName << "." << r.procName;
                        ++nativeListings;
                        nativeEnded += CheckNativeListing(program, r, handlerStarts);
                        importCalls += NamedImportCalls(program, ListingText(program, r));
                        continue;
                    }
                    uint32_t descriptor = 0;
                    if (r.index == -1) {
                        ++called;
                        // A module's or class's procedure may bear the name its program keeps.
                        descriptor = r.procName.starts_with("sub_")
                                         ? static_cast<uint32_t>(std::stoul(r.procName.substr(4), nullptr, 16))
                                         : program.m_procBodies.at(r.body).descriptorVa;
                    } else {
                        ASSERT_LT(handler, descriptors.size());
                        descriptor = descriptors[handler++];
                    }
                    const ProcDescriptor* d = program.GetProcDescriptor(descriptor);
                    ASSERT_NE(d, nullptr) << r.procName;
                    EXPECT_EQ(r.address, descriptor - d->wCodeSize);
                    if (d->wCodeSize == 0) continue;
                    ++listings;
                    std::vector<ListingLine> lines = InstructionLines(ListingText(program, r));
                    // The last ExitProc ends the code but for the 1-3 alignment bytes a compiler may
                    // add (which decode as whatever they look like).
                    auto exit = std::find_if(lines.rbegin(), lines.rend(),
                                             [](const ListingLine& l) { return l.mnemonic.rfind("ExitProc", 0) == 0; });
                    const uint32_t end = exit == lines.rend() ? 0 : exit->va + static_cast<uint32_t>(exit->bytes);
                    const bool ok = end != 0 && end <= descriptor && descriptor - end <= 3;
                    EXPECT_TRUE(ok) << r.controlName << "." << r.procName << ": last ExitProc ends at " << std::hex
                                    << end << ", the code at " << descriptor;
                    inStep += ok;
                    for (auto l = lines.rbegin(); l != lines.rend(); ++l)
                        if (l->mnemonic == kUnknownMnemonic) ++(l < exit ? unknownInPadding : unknownInCode);
                }
            }
        }
        if (!s.hasSource) continue;
        ++samplesCompared;
        // Controls that the build does not have come from source edits made after it.
        const auto controls = BuildControls(program);
        HandlerSet expected;
        for (const Handler& h : SourceHandlers(s.sourceDir, program.CodePage())) {
            const auto& [object, control, event] = h;
            if (controls.count({object, control}) && !kAddedAfterBuild.count({s.name, object, control, event}))
                expected.insert(h);
        }
        for (const Handler& h : expected)
            EXPECT_TRUE(recorded.count(h)) << "no record for " << Text(h);
        for (const Handler& h : recorded)
            EXPECT_TRUE(expected.count(h)) << "no source for " << Text(h);
    }
    std::cout << "[ code corpus ] samples compared with their sources: " << samplesCompared
              << "; P-code listings: " << listings << ", in step to the end: " << inStep
              << "; \"Unknown\" opcodes met: " << unknownInCode << " in code, " << unknownInPadding
              << " in the alignment bytes after the last ExitProc; procedures found through calls: " << called
              << "; native listings: " << nativeListings << ", ended: " << nativeEnded
              << ", runtime calls named: " << importCalls << '\n';
    EXPECT_GT(nativeListings, 0u);
    EXPECT_GT(importCalls, 0u);
}

// (object, "control.event", literal) of every string literal in the event procedures of
// the source's forms, user controls and property pages, lower case but for the literal.
// Left out: literals of Const lines (compiled where used, if at all) and of Debug
// statements (which the compiler drops).
std::set<std::tuple<std::string, std::string, std::string>> SourceLiterals(const fs::path& sourceDir,
                                                                          unsigned codePage) {
    static const std::regex kObjectName(R"re(^Attribute VB_Name = "([^"]+)")re", std::regex::icase);
    static const std::regex kSub(R"(^\s*(?:(?:Private|Public|Friend)\s+)?(?:Static\s+)?Sub\s+(\w+)_(\w+)\s*\()",
                                 std::regex::icase);
    static const std::regex kEnd(R"(^\s*End\s+Sub\b)", std::regex::icase);
    static const std::regex kSkipped(R"(^\s*(Const\s|Debug\.)|\sConst\s)", std::regex::icase);
    static const std::regex kLiteral(R"re("((?:[^"]|"")*)")re");
    std::set<std::tuple<std::string, std::string, std::string>> literals;
    for (const auto& entry : fs::recursive_directory_iterator(sourceDir)) {
        const std::string ext = Lower(entry.path().extension().string());
        if (ext != ".frm" && ext != ".ctl" && ext != ".pag") continue;
        std::istringstream text(ReadText(entry.path(), codePage));
        std::string objectName, procedure;
        std::smatch m;
        bool skipping = false;  // a skipped line goes on with its continuation lines
        for (std::string line; std::getline(text, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const bool skipped = skipping || std::regex_search(line, kSkipped);
            skipping = skipped && line.ends_with(" _");
            if (std::regex_search(line, m, kObjectName)) {
                objectName = Lower(m[1]);
            } else if (std::regex_search(line, m, kSub)) {
                procedure = Lower(m[1].str() + "." + m[2].str());
            } else if (std::regex_search(line, m, kEnd)) {
                procedure.clear();
            } else if (!procedure.empty() && !skipped) {
                // The code before a comment: a quote outside a literal starts one.
                bool inLiteral = false;
                size_t end = 0;
                for (; end < line.size() && (inLiteral || line[end] != '\''); ++end)
                    if (line[end] == '"') inLiteral = !inLiteral;
                const std::string code = line.substr(0, end);
                for (std::sregex_iterator it(code.begin(), code.end(), kLiteral), done; it != done; ++it) {
                    std::string literal = std::regex_replace((*it)[1].str(), std::regex("\"\""), "\"");
                    if (!literal.empty()) literals.emplace(objectName, procedure, literal);
                }
            }
        }
    }
    return literals;
}

// Literals of the sources that no code of the native builds names (the texts are in the
// file, but no instruction holds their addresses): an error handler whose On Error line is
// commented out, which the native compiler leaves out, or a build older than its source.
const std::set<std::tuple<std::string, std::string, std::string, std::string>> kNotInNativeCode = {
    {"n-agsattrack", "frmselect", "form.load", "Error in ERROR_Form_Load : "},
    {"n-semivbdecompiler", "frmmain", "mnufileopen.click", " "},
    {"n-semivbdecompiler", "frmmain", "mnufileopen.click", "Error_frmMain_mnuFileOpen: "},
    {"n-vb3bin2text", "frmmain", "mnufilesaveastext.click", " "},
    {"n-vb3bin2text", "frmmain", "mnufilesaveastext.click", ".frm"},
    {"n-vb3bin2text", "frmmain", "mnufilesaveastext.click", "Error_mnuFileSaveAsText: "},
};

TEST(CodeCorpus, EveryLiteralOfAnEventProcedureIsAmongTheStringsReferences) {
    const auto& samples = CorpusSamples();
    if (samples.empty()) GTEST_SKIP() << "corpus not found at " << CorpusDir();
    const TypeLibLoader loader(CorpusComponentFolders());
    size_t checked = 0, ofComponents = 0;
    for (const CorpusSample& s : samples) {
        if (s.pcode < 0 || !s.hasSource) continue;
        SCOPED_TRACE(s.name);
        // The forms name the classes of other components' controls, whose handlers the
        // components' libraries name.
        OpenOptions options = OpenOptions::LoadOnly();
        options.m_bParseForms = 1;
        options.analysis.m_bParseEvents = 1;
        RecordingSink sink;
        auto opened = OpenProgram(s.file.string(), options, sink);
        ASSERT_NE(opened, nullptr);
        LoadComponentInterfaces(*opened, loader);
        const CVBProgram& program = *opened;
        // (object, procedure, text) of every reference, lower case but for the text.
        std::set<std::tuple<std::string, std::string, std::string>> referenced;
        for (const auto& [rva, refs] : program.m_stringRefs) {
            std::u16string units;
            const ByteSpan image = program.Image();
            uint16_t unit = 0;
            for (size_t at = rva; image.ReadU16(at, unit) && unit != 0; at += 2) units.push_back(unit);
            const std::string text = Utf16ToUtf8(units);
            for (const StringRef& ref : refs)
                referenced.emplace(Lower(program.ToUtf8(program.ObjectName(program.GetObjectDescriptor(ref.objectIndex)))),
                                   Lower(ref.procedure), text);
        }
        // Handlers with a record, under the name of their event (those of components whose
        // library is not at hand keep their slots' names): controls that later source edits
        // added have none. Those of other components' controls are counted apart.
        std::map<std::pair<std::string, std::string>, bool> handlers;
        for (const ProcList& list : program.m_codeLists)
            for (const ProcGroup& group : list.groups)
                for (const ProcRecord& r : group)
                    if (r.index != -1)
                        handlers.emplace(
                            std::pair(Lower(program.ToUtf8(program.ObjectName(program.GetObjectDescriptor(list.objectIndex)))),
                                      Lower(HeaderName(r))),
                            r.componentEvent);
        for (const auto& literal : SourceLiterals(s.sourceDir, program.CodePage())) {
            const auto& [object, procedure, text] = literal;
            const auto handler = handlers.find({object, procedure});
            if (handler == handlers.end() || kNotInNativeCode.count({s.name, object, procedure, text})) continue;
            ++checked;
            ofComponents += handler->second;
            EXPECT_TRUE(referenced.count(literal)) << object << ": " << procedure << " \"" << text << "\"";
        }
    }
    std::cout << "[ code corpus ] literals of event procedures checked: " << checked
              << ", of them in handlers of other components' controls: " << ofComponents << '\n';
    EXPECT_GT(checked, 0u);
    EXPECT_GT(ofComponents, 0u);
}

// Every compiled ControlInfo of an intrinsic class has one event slot per name of the
// class's list; VB5 builds lack the events VB6 added at the end of some lists (Validate).
TEST(CodeCorpus, IntrinsicControlsHaveAsManyEventSlotsAsTheirClassNames) {
    const auto& samples = CorpusSamples();
    if (samples.empty()) GTEST_SKIP() << "corpus not found at " << CorpusDir();
    size_t checked = 0;
    for (const CorpusSample& s : samples) {
        if (s.pcode < 0) continue;
        SCOPED_TRACE(s.name);
        RecordingSink sink;
        CVBProgram p(s.file.string());
        if (!p.Load(sink, MappedFile::Mode::ReadOnly)) continue;
        for (uint32_t i = 0; i < p.ObjectCount(); ++i) {
            const ObjectDescriptor* d = p.GetObjectDescriptor(i);
            if (!d || !CVBProgram::HasControls(d->fObjectType)) continue;
            const OptionalObjectInfo* optional = p.GetOptionalObjectInfo(p.GetObjectInfo(d));
            for (uint32_t c = 0; c < p.ControlCount(optional); ++c) {
                const ControlInfo* control = p.GetControlInfo(optional, c);
                const uint8_t* guid = control ? p.VaToImage(control->lpGuid, 16) : nullptr;
                uint32_t classIndex = 0;
                if (!guid || !FindControlClass(ReadClassId(guid), classIndex)) continue;
                const size_t names = kControlTypes[classIndex].eventNames.size();
                const std::string where = p.ToUtf8(p.ControlName(control)) + " (" +
                                          std::string(kControlTypes[classIndex].name) + ")";
                if (s.runtime == "MSVBVM60") EXPECT_EQ(control->wEventCount, names) << where;
                else EXPECT_LE(control->wEventCount, names) << where;
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 0u);
}

}  // namespace
}  // namespace qm::test
