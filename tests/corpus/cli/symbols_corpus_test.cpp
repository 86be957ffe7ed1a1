// `symbols` on a P-code and a native sample: every handler and procedure that `code`
// lists and every string that `strings` finds is a symbol at the same address, and each
// tool's file says the same as the JSON (names as that tool takes them).
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <map>
#include <set>

#include "CliRunner.h"
#include "Corpus.h"
#include "TestFiles.h"
#include "analysis/ProgramSymbols.h"

namespace qm::test {
namespace {

// Any nonzero exit fails the check; output that is not a JSON object gives an empty object, so
// later lookups find nothing.
QJsonObject Json(const std::vector<std::string>& args) {
    const CliResult r = RunTool(args);
    EXPECT_EQ(r.status, 0) << r.err;
    return QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object();
}

// Text that is not hexadecimal yields 0.
uint32_t Hex(const QString& text) { return text.toUInt(nullptr, 16); }

using SymbolMap = std::map<uint32_t, QString>;  // address -> name

// The (address, name) pairs of a tool's file, read with the pattern of its lines.
SymbolMap ReadTool(const std::string& text, const QString& pattern, int addressGroup, int nameGroup) {
    SymbolMap symbols;
    // MultilineOption lets ^ and $ match at each line of the tool's file rather than only at its
    // ends.
    const QRegularExpression line(pattern, QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(QString::fromStdString(text)); it.hasNext();) {
        const auto m = it.next();
        // emplace fails on an address seen before, so a tool file naming one address twice fails
        // here.
        EXPECT_TRUE(symbols.emplace(Hex(m.captured(addressGroup)), m.captured(nameGroup)).second)
            << m.captured(0).toStdString();
    }
    return symbols;
}

const CorpusSample* FindSample(std::string_view name) {
    for (const CorpusSample& s : CorpusSamples())
        if (s.name == name) return &s;
    return nullptr;
}

std::vector<uint8_t> Text(const std::string& text) { return {text.begin(), text.end()}; }

void CheckSample(const char* name) {
    const CorpusSample* sample = FindSample(name);
    // GTEST_SKIP returns from this helper and marks the calling test skipped.
    if (!sample) GTEST_SKIP() << name << " not in the corpus at " << CorpusDir();
    SCOPED_TRACE(name);
    const std::string file = sample->file.string();
    const QJsonObject json = Json({"symbols", file, "--format", "json"});
    // The image base turns the RVAs of `strings` and the x64dbg labels' relative addresses into
    // the absolute addresses that the JSON symbols use.
    const uint32_t base = Hex(json["imageBase"].toString());
    SymbolMap all;
    std::map<uint32_t, QString> kinds;
    for (const QJsonValue v : json["symbols"].toArray()) {
        const QJsonObject s = v.toObject();
        // The JSON must list each address once; kinds is keyed the same way, so every address of
        // all has its kind.
        ASSERT_TRUE(all.emplace(Hex(s["address"].toString()), s["name"].toString()).second);
        kinds[Hex(s["address"].toString())] = s["kind"].toString();
    }

    // Every procedure of the listing, at the address `code` gives it; a handler's name is
    // object.control_event (of one of the handlers that share the procedure).
    std::map<uint32_t, std::set<QString>> handlerNames;
    for (const QJsonValue o : Json({"code", file, "--json"})["objects"].toArray())
        for (const QJsonValue g : o.toObject()["groups"].toArray())
            for (const QJsonValue p : g.toObject()["procedures"].toArray()) {
                const QJsonObject proc = p.toObject();
                const auto address = static_cast<uint32_t>(proc["address"].toInteger());
                // Procedures without an address have no symbol to check.
                if (address == 0) continue;
                ASSERT_TRUE(all.count(address)) << proc["procName"].toString().toStdString();
                // A set per address because several handlers can share one procedure: if two
                // handlers of frmMain share one address, the symbol may bear either one's name.
                if (proc["index"].toInt() != -1)
                    handlerNames[address].insert(o.toObject()["name"].toString() + "." +
                                                 proc["controlName"].toString() + "_" + proc["procName"].toString());
            }
    // Counts distinct handler addresses, not handler records.
    const size_t handlers = handlerNames.size();
    for (const auto& [address, names] : handlerNames) {
        EXPECT_EQ(kinds[address], "handler");
        EXPECT_TRUE(names.count(all[address])) << all[address].toStdString();
    }
    EXPECT_GT(handlers, 0u);
    size_t strings = 0;
    for (const QJsonValue s : Json({"strings", file, "--json"})["strings"].toArray()) {
        // E.g. image base 0x400000 and rva 0x1234 give 0x401234; every string must be a symbol,
        // and those of kind string named str_ are counted.
        const uint32_t address = base + static_cast<uint32_t>(s.toObject()["rva"].toInteger());
        ASSERT_TRUE(all.count(address));
        strings += kinds[address] == "string" && all[address].startsWith("str_");
    }
    EXPECT_GT(strings, 0u);

    // The tools' files name the same addresses, each name as the tool takes it.
    auto toolNames = [&](SymbolFormat format) {
        SymbolMap expected;
        std::set<QString> taken;
        // The map iterates in ascending address order, so when two names map to the same tool name
        // the lower address keeps it and the next gets _2, then _3; the base here is that mapped
        // name, not the image base.
        for (const auto& [address, symbolName] : all) {
            const QString base = QString::fromStdString(SymbolNameFor(format, symbolName.toStdString()));
            QString unique = base;
            for (int n = 2; !taken.insert(unique).second; ++n) unique = base + "_" + QString::number(n);
            expected[address] = unique;
        }
        return expected;
    };
    // The Ghidra file must mark at least one symbol with l for the P-code sample, or f for the
    // native one.
    const char* kind = sample->pcode == 1 ? "l" : "f";
    const std::string ghidra = RunTool({"symbols", file, "--format", "ghidra"}).out;
    // Each pattern's groups differ in order, hence the address and name group numbers passed with
    // it.
    EXPECT_EQ(ReadTool(ghidra, R"(^(\S+) 0x([0-9A-F]{8}) [fl]$)", 2, 1), toolNames(SymbolFormat::Ghidra));
    EXPECT_NE(ghidra.find(std::string(" ") + kind + "\n"), std::string::npos);
    EXPECT_EQ(ReadTool(RunTool({"symbols", file, "--format", "ida"}).out,
                       R"re(^    set_name\(0x([0-9A-F]{8}), "([^"]+)", SN_NOWARN \| SN_NOCHECK\);$)re", 1, 2),
              toolNames(SymbolFormat::Ida));
    EXPECT_EQ(ReadTool(RunTool({"symbols", file, "--format", "radare2"}).out, R"(^f (\S+) @ 0x([0-9A-F]{8})$)", 2, 1),
              toolNames(SymbolFormat::Radare2));
    SymbolMap x64dbg;
    for (const QJsonValue v : Json({"symbols", file, "--format", "x64dbg"})["labels"].toArray()) {
        const QJsonObject label = v.toObject();
        // x64dbg labels name the module by its lower-cased file name and give addresses relative
        // to the image base.
        EXPECT_EQ(label["module"].toString(), QString::fromStdString(sample->file.filename().string()).toLower());
        x64dbg[base + Hex(label["address"].toString())] = label["text"].toString();
    }
    EXPECT_EQ(x64dbg, toolNames(SymbolFormat::X64dbg));
}

TEST(SymbolsCorpus, PCodeProgram) { CheckSample("pc-enumresources"); }
TEST(SymbolsCorpus, NativeProgram) { CheckSample("n-apiloader"); }

// A renamed procedure carries its name into every format, and the comments go where the
// format has them.
TEST(SymbolsCorpus, NotesRenameAndComment) {
    const CorpusSample* sample = FindSample("pc-enumresources");
    if (!sample) GTEST_SKIP() << "corpus not found at " << CorpusDir();
    const std::string file = sample->file.string();
    QString sub;
    for (const QJsonValue o : Json({"code", file, "--json"})["objects"].toArray())
        for (const QJsonValue g : o.toObject()["groups"].toArray())
            for (const QJsonValue p : g.toObject()["procedures"].toArray())
                if (sub.isEmpty() && p.toObject()["procName"].toString().startsWith("sub_"))
                    sub = p.toObject()["procName"].toString();
    ASSERT_FALSE(sub.isEmpty());
    TempDir dir;
    const std::string notes =
        dir.Write("n.qmproj",
                  Text(R"({"quillmarsh": 1, "procedures": [{"address": ")" + sub.mid(4).toStdString() +
                       R"(", "name": "LoadTable"}], "comments": [{"address": "00401000", "text": "a; b"}]})"))
            .string();
    const CliResult json = RunTool({"symbols", file, "--format", "json", "--names", notes});
    ASSERT_EQ(json.status, 0) << json.err;
    // The renamed symbol keeps its object prefix and ends in .LoadTable, and the old sub_ name is
    // gone.
    EXPECT_NE(json.out.find(".LoadTable\""), std::string::npos);
    EXPECT_EQ(json.out.find(sub.toStdString()), std::string::npos);
    EXPECT_NE(
        RunTool({"symbols", file, "--format", "ida", "--names", notes}).out.find("set_cmt(0x00401000, \"a; b\", 0);"),
        std::string::npos);
    // Radare2 gets the comment's text base64-encoded in a CCu command at the comment's address.
    EXPECT_NE(RunTool({"symbols", file, "--format", "radare2", "--names", notes})
                  .out.find("CCu base64:YTsgYg== @ 0x00401000"),
              std::string::npos);
    const CliResult code = RunTool({"code", file, "--names", notes});
    EXPECT_NE(code.out.find("LoadTable"), std::string::npos);
    EXPECT_EQ(code.out.find(sub.toStdString()), std::string::npos);

    // The program itself is not a notes file: that fails with status 2 and a message prefixed by
    // the command, while an unknown format or no --format at all gives status 1.
    const CliResult bad = RunTool({"symbols", file, "--format", "json", "--names", file});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("quillmarsh symbols: "), std::string::npos) << bad.err;
    EXPECT_EQ(RunTool({"symbols", file, "--format", "gdb"}).status, 1);
    EXPECT_EQ(RunTool({"symbols", file}).status, 1);
}

}  // namespace
}  // namespace qm::test
