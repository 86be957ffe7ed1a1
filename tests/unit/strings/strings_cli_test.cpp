// The `strings` and `set-string` commands, run in-process with their streams captured.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "Corpus.h"
#include "CliRunner.h"
#include "SyntheticVb.h"
#include "TestFiles.h"
#include "cli/Cli.h"
#include "model/StringMap.h"

namespace qm::test {
namespace {

// Image base of the synthetic program; the CLI shows RVAs, so VAs are converted by subtracting it.
constexpr uint32_t kBase = SyntheticVb::kImageBase;

// Builds one synthetic form whose pool names three strings and whose Command1 Click handler uses
// Hello. It then writes it as a.exe in the fixture's own temporary directory, so each test edits a
// fresh copy.
struct Program {
    Program() {
        SyntheticVb vb;
        uint32_t form = vb.AddObject("Form1", 0x18083);
        hello = vb.AddBstr(u"Hello");
        lines = vb.AddBstr(u"a\r\nb\t\"c\"");
        chinese = vb.AddBstr(u"打气球");
        vb.SetConstants(form, {hello, lines, chinese});
        // Command1's Click takes "Hello" twice: LitStr, then LitVarStr.
        click = vb.AddPCodeProc(form, {0x1B, 0x00, 0x00, 0x3A, 0x00, 0x00, 0x00, 0x00, 0x14}) - 9;
        const uint32_t button = vb.AddControl(form, {"Command1", "{33AD4EF2-6699-11CF-B70C-00AA0060D393}", 0xFFFF, 1});
        vb.SetHandler(form, button, 0, vb.AddPCodeStub(click + 9));
        bytes = vb.Build();
        // File offset of Hello's characters, checked against the listing and used to find the
        // bytes set-string rewrites.
        helloOffset = vb.FileOffsetOfVa(hello);
        path = dir.Write("a.exe", bytes).string();
    }
    // Formats a VA as the eight hex digits of its RVA, the form the strings command prints and
    // set-string accepts.
    std::string Rva(uint32_t va) const { return cli::Hex8(va - kBase); }

    TempDir dir;
    Bytes bytes;
    uint32_t hello = 0, lines = 0, chinese = 0, helloOffset = 0;
    uint32_t click = 0;  // the handler's first P-code byte
    std::string path;
};

TEST(CliStrings, ListsEveryStringInMapOrder) {
    Program p;
    CliResult r = RunTool({"strings", p.path});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // Three strings, one line each, in the map's bucket order.
    std::vector<uint32_t> vas = {p.hello, p.lines, p.chinese};
    // The expected order mirrors the map: ascending bucket, and within a bucket the higher address
    // first, since the strings were added in ascending address order.
    std::sort(vas.begin(), vas.end(), [](uint32_t a, uint32_t b) {
        uint32_t ba = StringMap::Bucket(a - kBase), bb = StringMap::Bucket(b - kBase);
        return ba != bb ? ba < bb : a > b;  // within a bucket the later (higher) entry first
    });
    std::istringstream lines(r.out);
    std::string line;
    std::vector<std::string> got;
    while (std::getline(lines, line)) got.push_back(line);
    ASSERT_EQ(got.size(), 3u) << r.out;
    // Each line must start with its string's RVA; this loop checks only the order, and the checks
    // below check the rest of each line.
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(got[i].substr(0, 8), p.Rva(vas[i])) << r.out;
    // RVA, file offset, how many instructions use it, text.
    EXPECT_NE(r.out.find(p.Rva(p.hello) + "  " + cli::Hex8(p.helloOffset) + "  2  Hello\n"), std::string::npos) << r.out;
    // Control characters are printed as backslash escapes, while double quotes and CJK text are
    // printed as they are.
    EXPECT_NE(r.out.find("  0  a\\r\\nb\\t\"c\"\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  0  打气球\n"), std::string::npos) << r.out;
}

TEST(CliStrings, JsonGivesRvaOffsetExactTextAndUses) {
    Program p;
    CliResult r = RunTool({"strings", p.path, "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The output must begin with the strings array. Each entry carries its RVA and file offset as
    // decimal numbers and each use as object, procedure and hex address, here click and click + 3.
    EXPECT_EQ(r.out.rfind("{\"strings\":[", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("{\"rva\":" + std::to_string(p.hello - kBase) + ",\"fileOffset\":" +
                         std::to_string(p.helloOffset) + ",\"text\":\"Hello\",\"refs\":[" +
                         "{\"object\":\"Form1\",\"procedure\":\"Command1.Click\",\"address\":\"0x" +
                         cli::Hex8(p.click) + "\"}," +
                         "{\"object\":\"Form1\",\"procedure\":\"Command1.Click\",\"address\":\"0x" +
                         cli::Hex8(p.click + 3) + "\"}]}"),
              std::string::npos)
        << r.out;
    // CJK text stays raw UTF-8 in the JSON, an unused string has an empty refs array, and control
    // characters and quotes take JSON escapes.
    EXPECT_NE(r.out.find(R"("text":"打气球","refs":[]})"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(R"("text":"a\r\nb\t\"c\"")"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(R"("text":"打气球")"), std::string::npos) << r.out;
}

TEST(CliStrings, UsageAndRejectedFiles) {
    // A missing path, an extra argument or an unknown option is a usage error. A two-byte file is
    // read but refused as not an EXE, with the failure status and the message on stderr.
    EXPECT_EQ(RunTool({"strings"}).status, cli::kExitUsage);
    EXPECT_EQ(RunTool({"strings", "a", "b"}).status, cli::kExitUsage);
    EXPECT_EQ(RunTool({"strings", "a", "--bogus"}).status, cli::kExitUsage);
    TempDir dir;
    CliResult r = RunTool({"strings", dir.Write("t.exe", {'h', 'i'}).string()});
    EXPECT_EQ(r.status, cli::kExitFailed);
    EXPECT_NE(r.err.find("不是一个合法的EXE文件!"), std::string::npos) << r.err;
}

TEST(CliSetString, OutputFileGetsTheEditAndTheInputStaysUntouched) {
    Program p;
    std::string out = (p.dir.path() / "b.exe").string();
    CliResult r = RunTool({"set-string", p.path, p.Rva(p.hello), "Howdy", "-o", out});
    ASSERT_EQ(r.status, 0) << r.err;
    // The input file stays byte for byte unchanged. In the output only the ten bytes of Hello's
    // five UTF-16 units differ, since Howdy has the same length.
    EXPECT_EQ(ReadFileBytes(p.path), p.bytes);
    Bytes edited = ReadFileBytes(out);
    ASSERT_EQ(edited.size(), p.bytes.size());
    for (size_t i = 0; i < edited.size(); ++i) {
        bool inChars = i >= p.helloOffset && i < p.helloOffset + 10;
        if (!inChars) {
            EXPECT_EQ(edited[i], p.bytes[i]) << i;
        }
    }
    EXPECT_EQ(std::string(edited.begin() + p.helloOffset, edited.begin() + p.helloOffset + 10),
              std::string("H\0o\0w\0d\0y\0", 10));
    CliResult listed = RunTool({"strings", out});
    EXPECT_NE(listed.out.find("  Howdy\n"), std::string::npos) << listed.out;
    // "0x" and lower-case digits are accepted too.
    std::string rva = p.Rva(p.hello);
    for (char& c : rva) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(RunTool({"set-string", p.path, "0x" + rva, "Hi", "-o", out}).status, 0);
    EXPECT_NE(RunTool({"strings", out}).out.find("  Hi\n"), std::string::npos);
}

TEST(CliSetString, InPlaceEditsTheFile) {
    Program p;
    // Replacing a three-character string with two characters in place keeps it at the same RVA,
    // and the old text is gone from the listing.
    CliResult r = RunTool({"set-string", p.path, p.Rva(p.chinese), "气球", "--in-place"});
    ASSERT_EQ(r.status, 0) << r.err;
    CliResult listed = RunTool({"strings", p.path});
    EXPECT_NE(listed.out.find(p.Rva(p.chinese) + "  "), std::string::npos);
    EXPECT_NE(listed.out.find("  气球\n"), std::string::npos) << listed.out;
    EXPECT_EQ(listed.out.find("打气球"), std::string::npos);
}

TEST(CliSetString, LongerTextIsWrittenAndTheInputStaysUntouched) {
    Program p;
    std::string out = (p.dir.path() / "b.exe").string();
    // Text longer than the original is accepted too; the input stays untouched and the other
    // strings are still listed afterwards.
    CliResult r = RunTool({"set-string", p.path, p.Rva(p.hello), "Hello, longer world!", "-o", out});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFileBytes(p.path), p.bytes);
    const std::string listed = RunTool({"strings", out}).out;
    EXPECT_NE(listed.find("  Hello, longer world!\n"), std::string::npos) << listed;
    EXPECT_NE(listed.find("  打气球\n"), std::string::npos) << listed;
}

TEST(CliSetString, OutputNamingTheInputEditsItInPlace) {
    Program p;
    // Naming the input as the -o target is accepted and edits the file like --in-place.
    CliResult r = RunTool({"set-string", p.path, p.Rva(p.hello), "Yo", "-o", p.path});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(RunTool({"strings", p.path}).out.find("  Yo\n"), std::string::npos);
}

TEST(CliSetString, UsageErrorsAndUnknownAddresses) {
    Program p;
    std::string out = (p.dir.path() / "b.exe").string();
    EXPECT_EQ(RunTool({"set-string", p.path, p.Rva(p.hello), "x"}).status, cli::kExitUsage);  // no -o, no --in-place
    // Each malformed command line fails with the usage status; this includes both -o and
    // --in-place together, missing text, a non-hex RVA, -o without a path and text that is not
    // valid UTF-8.
    EXPECT_EQ(RunTool({"set-string", p.path, p.Rva(p.hello), "x", "-o", out, "--in-place"}).status, cli::kExitUsage);
    EXPECT_EQ(RunTool({"set-string", p.path, p.Rva(p.hello), "--in-place"}).status, cli::kExitUsage);
    EXPECT_EQ(RunTool({"set-string", p.path, "12G4", "x", "--in-place"}).status, cli::kExitUsage);
    EXPECT_EQ(RunTool({"set-string", p.path, p.Rva(p.hello), "x", "-o"}).status, cli::kExitUsage);
    EXPECT_EQ(RunTool({"set-string", p.path, p.Rva(p.hello), "\xFF", "-o", out}).status, cli::kExitUsage);
    // Two bytes into Hello is not the start of any string constant, so the edit fails without
    // creating the output or touching the input.
    CliResult unknown = RunTool({"set-string", p.path, p.Rva(p.hello + 2), "x", "-o", out});
    EXPECT_EQ(unknown.status, cli::kExitFailed);
    EXPECT_NE(unknown.err.find("no string constant at RVA " + p.Rva(p.hello + 2)), std::string::npos) << unknown.err;
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_EQ(ReadFileBytes(p.path), p.bytes);
}

TEST(CliSetString, UnwritableOutputFailsAndLeavesNothing) {
    Program p;
    // A missing directory makes the output unwritable; the command fails with no partial file and
    // the input unchanged.
    std::string out = (p.dir.path() / "no such folder" / "b.exe").string();
    CliResult r = RunTool({"set-string", p.path, p.Rva(p.hello), "Hi", "-o", out});
    EXPECT_EQ(r.status, cli::kExitFailed);
    EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_EQ(ReadFileBytes(p.path), p.bytes);
}

}  // namespace
}  // namespace qm::test
