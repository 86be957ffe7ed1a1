// Work and memory bounded by what a file can honestly hold: each test runs every command
// that reads one part of a program on a hostile construction of that part (HostileVb:
// a block mapped many times by overlapping sections, huge texts, counts far beyond a
// real program). Before the bounds each of these hung, ran out of memory or printed
// gigabytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FaultHarness.h"
#include "HostileVb.h"
#include "TestFiles.h"
#include "model/FormRecords.h"
#include "model/Limits.h"
#include "platform/Messages.h"

namespace qm::fault {
namespace {

using namespace test::hostile;

// Longest run of c in text.
size_t LongestRun(const std::string& text, char c) {
    size_t longest = 0, run = 0;
    for (char x : text) {
        run = x == c ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

size_t LongestLine(const std::string& text) {
    size_t longest = 0, start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        longest = std::max(longest, end - start);
    return std::max(longest, text.size() - start);
}

// The file written once per test; each command runs on it in its own child.
struct HostileFile {
    test::TempDir dir;
    std::string path;
    explicit HostileFile(const test::Bytes& bytes) : path(dir.Write("hostile.exe", bytes).string()) {}

    ChildRun Run(std::vector<std::string> args) const {
        args.insert(args.begin() + 1, path);
        return RunTool(args);
    }
};

// Read at load by every command: refused quickly, not read to the end of the file from
// each of half a million entries.
TEST(BoundsFault, BoundImportNamesRunToTheEndOfTheFile) {
    HostileFile hostile(BoundImportNamesToTheEnd());
    for (const char* command : {"info", "forms", "code", "strings"}) {
        const ChildRun run = hostile.Run({command});
        EXPECT_TRUE(run.exited && run.status == 2) << command << ": " << run.Describe();
        EXPECT_NE(run.err.find(MessageText(IDS_NOT_VB)), std::string::npos) << command << ": " << run.err;
        EXPECT_LT(run.out.size() + run.err.size(), 4096u) << command;
    }
}

// The one record is listed once, its name cut to a file name's longest.
TEST(BoundsFault, ExternalComponentChainOfOneRecordNamingAHugeText) {
    HostileFile hostile(ComponentChainOfOneRecord());
    for (const char* command : {"info", "forms"}) {
        const ChildRun run = hostile.Run({command});
        ASSERT_TRUE(run.exited && run.status == 0) << command << ": " << run.Describe() << run.err;
        EXPECT_NE(run.out.find("External components (1):\n  " + std::string(kMaxFileNameText, 'A') + "  ListView\n"),
                  std::string::npos)
            << command;
        EXPECT_EQ(LongestRun(run.out, 'A'), kMaxFileNameText) << command;
    }
}

// 63 million slots before the bound: the import list stops at what a program can have.
TEST(BoundsFault, ImportThunksOverAMappedBlock) {
    HostileFile hostile(ImportThunksOverMappedBlock());
    const ChildRun info = hostile.Run({"info"});
    ASSERT_TRUE(info.exited && info.status == 0) << info.Describe() << info.err;
    const size_t at = info.out.find("Runtime imports (");
    ASSERT_NE(at, std::string::npos);
    const unsigned long listed = std::stoul(info.out.substr(at + 17));
    EXPECT_GT(listed, 0u);
    EXPECT_LE(listed, kMaxRuntimeImports);
    for (const char* command : {"code", "strings"}) {
        const ChildRun run = hostile.Run({command});
        EXPECT_TRUE(run.exited && run.status == 0) << command << ": " << run.Describe() << run.err;
    }
}

// Each of the 65535 handler records and listing headers holds the control name cut to an
// identifier's longest; each annotation holds the declared library name cut and marked.
TEST(BoundsFault, HugeNamesInEveryListingLineAreCut) {
    const struct {
        const char* name;
        test::Bytes (*build)();
        std::string expected;
        size_t longest;
    } cases[] = {
        {"control name in every handler record", HugeControlName,
         "[" + std::string(kMaxIdentifierText, 'A') + ".Click]", kMaxIdentifierText},
        {"declared library name in every annotation", HugeDeclaredLibraryName,
         "Reference To:" + std::string(kMaxFileNameText, 'A') + "....Sleep", kMaxFileNameText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HostileFile hostile(c.build());
        const ChildRun run = hostile.Run({"code"});
        EXPECT_TRUE(run.exited && run.status == 0) << run.Describe() << run.err;
        EXPECT_NE(run.out.find(c.expected), std::string::npos);
        EXPECT_EQ(LongestRun(run.out, 'A'), c.longest);
    }
}

// The search, which tries every word of a native image, finds the string once and does
// not read it again from each pointer.
TEST(BoundsFault, LongStringPointedAtFromEveryWord) {
    HostileFile hostile(StringPointedAtFromEveryWord());
    const ChildRun run = hostile.Run({"strings"});
    ASSERT_TRUE(run.exited && run.status == 0) << run.Describe() << run.err;
    EXPECT_EQ(LongestRun(run.out, 'a'), kMiB);  // listed whole, once
    EXPECT_LT(run.out.size(), 2 * kMiB);
}

// The text listing indents no deeper than the form writer nests.
TEST(BoundsFault, MenuNestedByAnEndlessRunOfMarkers) {
    HostileFile hostile(MenuNestedByMarkerRun());
    const ChildRun run = hostile.Run({"forms"});
    ASSERT_TRUE(run.exited && run.status == 0) << run.Describe() << run.err;
    EXPECT_NE(run.out.find("mnuC"), std::string::npos);
    EXPECT_LE(LongestRun(run.out, ' '), size_t{2} * (kMaxNestingDepth + 2));
    EXPECT_LT(LongestLine(run.out), 4096u);
}

}  // namespace
}  // namespace qm::fault
