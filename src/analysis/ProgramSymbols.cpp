/*
 * Turns a loaded program's code lists and string constants into named symbols, then writes them in
 * one of five output forms. CollectSymbols walks the procedure lists twice, handlers before other
 * procedures, and then the string table. It keys everything by address in a map, so each address
 * gets one symbol and the result comes out sorted. WriteSymbols derives each symbol's name for the
 * chosen tool and makes those names unique. It then emits that form's lines or JSON, adding the
 * notes' comments where the form has a place for them.
 */
#include "analysis/ProgramSymbols.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>

#include "platform/Json.h"
#include "model/VBProgram.h"
#include "strings/StringScan.h"

namespace qm {

namespace {

// What of a string's text its symbol's name keeps.
constexpr size_t kStringNameChars = 24;

// Eleven bytes hold "0x", eight digits and the terminator; 0x401000 gives "0x00401000".
std::string Hex8(uint32_t value) {
    char buffer[11];
    std::snprintf(buffer, sizeof buffer, "0x%08X", value);
    return buffer;
}

// The only bytes that Ghidra, IDA and radare2 names keep unchanged in SymbolNameFor.
bool IsAsciiNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; }

// "str_" and the string's first words, letters and digits joined by '_'; "str_%08X" of
// the address for a text with none (another script, blanks only).
std::string StringSymbolName(std::string_view text, uint32_t address) {
    // A run of other characters becomes one '_'. Since the name already ends in '_' after the
    // prefix, leading ones add nothing. For "Hello, world!" the loop builds "str_Hello_world_",
    // and the trim below leaves "str_Hello_world".
    std::string name = "str_";
    for (char c : text) {
        // The loop stops once 24 characters follow the prefix, so a name is at most 28 bytes.
        if (name.size() >= 4 + kStringNameChars) break;
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
        else if (name.back() != '_')
            name += '_';
    }
    while (name.size() > 4 && name.back() == '_') name.pop_back();
    // Only the prefix survived, so the address's eight digits without "0x" are used: 0x00402A10
    // gives "str_00402A10".
    if (name.size() == 4) return "str_" + Hex8(address).substr(2);
    return name;
}

std::string ObjectNameOf(const CVBProgram& program, uint32_t objectIndex) {
    // kNoObject and an index past the object table both give an empty name, which Qualified then
    // leaves out.
    if (objectIndex == kNoObject || objectIndex >= program.ObjectCount()) return {};
    return program.ToUtf8(program.ObjectName(program.GetObjectDescriptor(objectIndex)));
}

std::string Qualified(const std::string& object, const std::string& name) {
    // ("frmMain", "Load") gives "frmMain.Load", and ("", "Load") gives just "Load".
    return object.empty() ? name : object + "." + name;
}

// Base64 with '=' padding, three input bytes to four digits. For "ab", v is 0x616200, whose 6-bit
// groups 24, 22 and 8 give "YWI", and one '=' stands for the missing third byte: "YWI=".
std::string Base64(std::string_view bytes) {
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t v = static_cast<uint8_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<uint8_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) v |= static_cast<uint8_t>(bytes[i + 2]);
        out += kDigits[v >> 18 & 63];
        out += kDigits[v >> 12 & 63];
        out += i + 1 < bytes.size() ? kDigits[v >> 6 & 63] : '=';
        out += i + 2 < bytes.size() ? kDigits[v & 63] : '=';
    }
    return out;
}

// A C string literal (IDC): quotes, backslashes and control characters escaped.
std::string CLiteral(std::string_view text) {
    // Bytes 0x80 and above pass unchanged, so UTF-8 text is kept; a tab becomes \x09.
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\x%02X", static_cast<unsigned char>(c));
            out += buffer;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string ModuleName(const CVBProgram& program) {
    // With no '/' in the path, npos + 1 wraps to 0 and the whole path is kept. The name is
    // lowercased, so "/x/App.EXE" gives "app.exe", the module of every x64dbg entry.
    std::string name = program.Path().substr(program.Path().find_last_of('/') + 1);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

}  // namespace

// Symbols come out in address order because they are gathered in a map keyed by address and moved
// out in key order. Handlers and procedures both take code from whether the program is native;
// strings never do.
std::vector<ProgramSymbol> CollectSymbols(const CVBProgram& program, const ProjectNotes& notes) {
    std::map<uint32_t, ProgramSymbol> byAddress;
    const bool native = !program.m_bPCode;
    // Handlers first: their names win over the "sub_" names of the same procedures.
    for (const bool handlers : {true, false}) {
        for (const ProcList& list : program.m_codeLists) {
            const std::string listObject = ObjectNameOf(program, list.objectIndex);
            for (const ProcGroup& group : list.groups)
                for (const ProcRecord& record : group) {
                    // A record whose index is not -1 is a handler, and each pass takes only its
                    // own kind. Address 0 and addresses already in the map are skipped. So the
                    // handler pass wins, and within a pass the first record met for an address
                    // wins.
                    if ((record.index != -1) != handlers || record.address == 0 || byAddress.count(record.address))
                        continue;
                    ProgramSymbol symbol{
                        record.address, handlers ? SymbolKind::Handler : SymbolKind::Procedure, listObject, {}, native};
                    if (handlers) {
                        // Object "frmMain", control "cmdGo" and procedure "Click" give
                        // "frmMain.cmdGo_Click".
                        symbol.name = Qualified(listObject, record.controlName + "_" + record.procName);
                    } else {
                        // A body index past m_procBodies leaves the record's own name and the
                        // object of its list.
                        const ProcBody* body =
                            record.body < program.m_procBodies.size() ? &program.m_procBodies[record.body] : nullptr;
                        std::string name = record.procName;
                        if (body) {
                            // Notes are keyed by the body's descriptorVa, the address ProcNameAt's
                            // "sub_" names use, and replace the record's name.
                            if (notes.names.count(body->descriptorVa)) name = notes.names.at(body->descriptorVa);
                            // The body's own object, when it has a name, replaces the object of
                            // the list the procedure was found in.
                            if (std::string owner = ObjectNameOf(program, body->objectIndex); !owner.empty())
                                symbol.object = std::move(owner);
                        }
                        symbol.name = Qualified(symbol.object, name);
                    }
                    byAddress.emplace(record.address, std::move(symbol));
                }
        }
    }
    program.m_strings.ForEach([&](const StringEntry& entry) {
        // entry.place is relative to the image base; adding the base gives the VA. A string at the
        // address of a handler or procedure is dropped.
        const uint32_t address = program.m_dwImageBase + entry.place;
        if (byAddress.count(address)) return;
        byAddress.emplace(
            address,
            ProgramSymbol{
                address, SymbolKind::String, {}, StringSymbolName(StringTextUtf8(program, entry), address), false});
    });
    std::vector<ProgramSymbol> symbols;
    symbols.reserve(byAddress.size());
    for (auto& [address, symbol] : byAddress) symbols.push_back(std::move(symbol));
    return symbols;
}

// Matching is case-sensitive: "Ghidra" gives nullopt.
std::optional<SymbolFormat> SymbolFormatByName(std::string_view name) {
    if (name == "ghidra") return SymbolFormat::Ghidra;
    if (name == "ida") return SymbolFormat::Ida;
    if (name == "x64dbg") return SymbolFormat::X64dbg;
    if (name == "radare2" || name == "r2") return SymbolFormat::Radare2;
    if (name == "json") return SymbolFormat::Json;
    return std::nullopt;
}

// Json leaves the switch and ends at the shared return below.
std::string_view SymbolFormatExtension(SymbolFormat format) {
    switch (format) {
    case SymbolFormat::Ghidra: return "txt";
    case SymbolFormat::Ida: return "idc";
    case SymbolFormat::X64dbg: return "dd32";
    case SymbolFormat::Radare2: return "r2";
    case SymbolFormat::Json: break;
    }
    return "json";
}

std::string SymbolNameFor(SymbolFormat format, std::string_view name) {
    std::string out;
    // x64dbg and JSON keep every byte above 0x20 except DEL, so UTF-8 names pass whole.
    if (format == SymbolFormat::X64dbg || format == SymbolFormat::Json) {
        for (char c : name) out += static_cast<unsigned char>(c) <= 0x20 || c == 0x7F ? '_' : c;
        return out;
    }
    // Each byte is judged alone, so a character of several bytes becomes one '_' for each byte
    // IsAsciiNameChar rejects.
    for (char c : name) out += IsAsciiNameChar(c) ? c : '_';
    // An empty result, or one starting with a digit or '.', gets a leading '_': "1st" gives
    // "_1st".
    if (out.empty() || std::isdigit(static_cast<unsigned char>(out[0])) || out[0] == '.') out.insert(out.begin(), '_');
    return out;
}

std::string WriteSymbols(const CVBProgram& program, const std::vector<ProgramSymbol>& symbols,
                         const ProjectNotes& notes, SymbolFormat format) {
    // Tool names, unique within the file: a second "str_OK" becomes "str_OK_2".
    std::vector<std::string> names;
    names.reserve(symbols.size());
    std::set<std::string> taken;
    for (const ProgramSymbol& symbol : symbols) {
        std::string name = SymbolNameFor(format, symbol.name);
        // The insert fails while the name is taken. Each retry rebuilds the suffix from the base
        // name, so a third "str_OK" tries "str_OK_2" and then takes "str_OK_3". The earliest
        // symbol in the vector keeps the bare name.
        for (int n = 2; !taken.insert(name).second; ++n)
            name = SymbolNameFor(format, symbol.name) + "_" + std::to_string(n);
        names.push_back(std::move(name));
    }
    const uint32_t base = program.m_dwImageBase;
    std::ostringstream out;
    switch (format) {
    case SymbolFormat::Ghidra:
        // ImportSymbolsScript.py: "f" makes a function, "l" a label; P-code is data to Ghidra.
        for (size_t i = 0; i < symbols.size(); ++i)
            out << names[i] << ' ' << Hex8(symbols[i].address) << ' ' << (symbols[i].code ? 'f' : 'l') << '\n';
        break;
    case SymbolFormat::Ida:
        // The script is one main function: each function is created before it is named, and the
        // notes' comments follow all names.
        out << "#include <idc.idc>\n\nstatic main(void)\n{\n";
        for (size_t i = 0; i < symbols.size(); ++i) {
            // Only code symbols get add_func, so P-code and strings get a name alone.
            if (symbols[i].code) out << "    add_func(" << Hex8(symbols[i].address) << ", BADADDR);\n";
            out << "    set_name(" << Hex8(symbols[i].address) << ", " << CLiteral(names[i])
                << ", SN_NOWARN | SN_NOCHECK);\n";
        }
        for (const auto& [address, text] : notes.comments)
            out << "    set_cmt(" << Hex8(address) << ", " << CLiteral(text) << ", 0);\n";
        out << "}\n";
        break;
    case SymbolFormat::Radare2:
        for (size_t i = 0; i < symbols.size(); ++i) {
            // Every symbol gets a flag; code symbols are also named as functions with afn.
            out << "f " << names[i] << " @ " << Hex8(symbols[i].address) << '\n';
            if (symbols[i].code) out << "afn " << names[i] << " @ " << Hex8(symbols[i].address) << '\n';
        }
        // A comment's text could hold r2's command separators: it goes as base64.
        for (const auto& [address, text] : notes.comments)
            out << "CCu base64:" << Base64(text) << " @ " << Hex8(address) << '\n';
        break;
    case SymbolFormat::X64dbg: {
        const std::string module = ModuleName(program);
        JsonWriter j(out);
        j.BeginObject();
        // Labels and comments are alike: a text at an offset in the module.
        const auto entry = [&](uint32_t address, std::string_view text) {
            j.BeginObject();
            j.Key("module").String(module);
            // x64dbg takes offsets in the module, so the image base is subtracted: 0x00401234 with
            // base 0x00400000 gives "0x00001234".
            j.Key("address").String(Hex8(address - base));
            j.Key("manual").Bool(true);
            j.Key("text").String(text);
            j.EndObject();
        };
        j.Key("labels").BeginArray();
        // Labels carry the unique tool names; comments carry the notes' text as kept.
        for (size_t i = 0; i < symbols.size(); ++i) entry(symbols[i].address, names[i]);
        j.EndArray();
        j.Key("comments").BeginArray();
        for (const auto& [address, text] : notes.comments) entry(address, text);
        j.EndArray();
        j.EndObject();
        out << '\n';
        break;
    }
    case SymbolFormat::Json: {
        // Indexed by the SymbolKind value, so this order must follow the enum's: Handler,
        // Procedure, String.
        static constexpr std::string_view kKinds[] = {"handler", "procedure", "string"};
        JsonWriter j(out);
        j.BeginObject();
        // The base lets a reader turn each VA into an offset in the image.
        j.Key("imageBase").String(Hex8(base));
        j.Key("symbols").BeginArray();
        for (size_t i = 0; i < symbols.size(); ++i) {
            j.BeginObject();
            j.Key("address").String(Hex8(symbols[i].address));
            j.Key("kind").String(kKinds[static_cast<size_t>(symbols[i].kind)]);
            j.Key("object").String(symbols[i].object);
            j.Key("name").String(names[i]);
            j.EndObject();
        }
        j.EndArray();
        j.Key("comments").BeginArray();
        for (const auto& [address, text] : notes.comments) {
            j.BeginObject();
            j.Key("address").String(Hex8(address));
            j.Key("text").String(text);
            j.EndObject();
        }
        j.EndArray();
        j.EndObject();
        out << '\n';
        break;
    }
    }
    return out.str();
}

}  // namespace qm
