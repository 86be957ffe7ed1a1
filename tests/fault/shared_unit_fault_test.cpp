// Many cheap references to one expensive unit: procedures that all tell their kinds by
// the same calls, handler records and object entries that all reach one procedure or
// form, type libraries that repeat one huge block, one component under thousands of
// names. Each reference is cheap; before the run's budgets and the sharing of units,
// the expensive pass ran once per reference and every command but `forms` ran for
// minutes, out of memory, or wrote a hundred times its input. Every command must finish
// with output (and exported files) under 20 times the program's size.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "FaultHarness.h"
#include "HostileVb.h"
#include "TestFiles.h"
#include "platform/Messages.h"

namespace qm::fault {
namespace {

using namespace test::hostile;

constexpr size_t kMaxOutputRatio = 20;
// Each command takes well under a second of CPU on these programs; without the budgets
// and the sharing, minutes. The limit ends such a run as a failure rather than a hang.
constexpr uint64_t kCpuSeconds = 10;

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

uintmax_t FolderBytes(const std::filesystem::path& folder) {
    uintmax_t bytes = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) bytes += entry.file_size();
    return bytes;
}

// A hostile program in a folder of its own (where its components are looked up), and
// what each command printed on it.
class SharedUnitFault : public ::testing::Test {
protected:
    void Write(const test::Bytes& program) {
        m_path = m_dir.Write("hostile.exe", program).string();
        m_size = program.size();
    }

    // Runs every command that reads code, forms or components, each in its own child;
    // each must succeed with output under the ratio. Returns what each printed, by command.
    std::map<std::string, ChildRun> RunEveryCommand() {
        const std::filesystem::path exported = m_dir.path() / "exported";
        const std::vector<std::vector<std::string>> commands = {
            {"code"}, {"code", "--json"}, {"decompile"}, {"decompile", "--json"},
            {"export-project", exported.string(), "--with-code"}, {"forms"}, {"report"}};
        std::map<std::string, ChildRun> runs;
        for (std::vector<std::string> args : commands) {
            std::string name;
            for (const std::string& a : args) name += (name.empty() ? "" : " ") + (a == exported.string() ? "DIR" : a);
            args.insert(args.begin() + 1, m_path);
            ChildLimits limits;
            limits.cpuSeconds = kCpuSeconds;
            ChildRun run = RunTool(args, limits);
            // A program that meets a bound is shown in part, as a damaged one: report
            // says so by its status.
            const bool inPart = run.out.find(MessageText(IDS_RUN_OUTPUT_BOUND)) != std::string::npos ||
                                run.out.find(MessageText(IDS_RUN_WORK_BOUND)) != std::string::npos;
            const int expected = args[0] == "report" && inPart ? 2 : 0;
            EXPECT_TRUE(run.exited && run.status == expected)
                << name << ": " << run.Describe() << "\n" << run.err.substr(0, 2000);
            uintmax_t output = run.out.size() + run.err.size();
            if (args[0] == "export-project" && std::filesystem::exists(exported)) output += FolderBytes(exported);
            EXPECT_LT(output, kMaxOutputRatio * m_size) << name;
            runs.emplace(name, std::move(run));
        }
        return runs;
    }

    test::TempDir m_dir;
    std::string m_path;
    size_t m_size = 0;
};

// Each procedure's kind is told from facts gathered once for the program: every one of
// them is decompiled, none cut by a bound.
TEST_F(SharedUnitFault, ManyOneByteProceduresOnOverlappingDescriptors) {
    Write(ManyOneByteProcedures());
    auto runs = RunEveryCommand();
    EXPECT_EQ(Count(runs["decompile"].out, "Private Sub proc_"), 0xFFFFu);
    EXPECT_EQ(runs["decompile"].err.find(MessageText(IDS_RUN_WORK_BOUND)), std::string::npos);
}

// The ring is listed in the form's group and in the module's list, and decompiled once,
// under the module that holds it.
TEST_F(SharedUnitFault, RingOfModuleProceduresEachCallingTheNext) {
    Write(CallRing());
    auto runs = RunEveryCommand();
    EXPECT_EQ(Count(runs["decompile"].out, "Private Sub proc_"), 20000u);
}

// The procedure is listed and decompiled once; the other 65534 records name themselves
// under it ("handler of ... too"), or in JSON name the record that gives it.
TEST_F(SharedUnitFault, OneProcedureForEveryEventOfAControl) {
    Write(OneProcedureForEveryEvent());
    auto runs = RunEveryCommand();
    const std::string& code = runs["code"].out;
    EXPECT_EQ(Count(code, "LitI4"), 200u);
    EXPECT_EQ(Count(code, "' handler of Command1."), 0xFFFEu);
    EXPECT_EQ(Count(runs["decompile"].out, "Private Sub Command1_Click()"), 1u);
    EXPECT_EQ(Count(runs["code --json"].out, "\"listing\""), 1u);
    EXPECT_GT(Count(runs["code --json"].out, "\"sameAs\":\"Command1.Click\""), 0u);
}

// The object is listed once, with the other entries as its aliases.
TEST_F(SharedUnitFault, ObjectEntriesRepeatingOneForm) {
    Write(ObjectEntriesRepeatingOneForm());
    auto runs = RunEveryCommand();
    const std::string& code = runs["code"].out;
    EXPECT_EQ(Count(code, "== Form1 =="), 1u);
    EXPECT_EQ(Count(code, "' the same object as entry "), 0xFFFEu);
    EXPECT_EQ(Count(code, "[Command1.Click]"), 1u);
    EXPECT_EQ(Count(runs["decompile"].out, "Private Sub Command1_Click()"), 1u);
}

// Forty components whose libraries each point 128 interfaces at one block of 2048
// functions with long names: the members kept are bounded for the program, not per library.
TEST_F(SharedUnitFault, TypeLibrariesOfHugeMemberCounts) {
    constexpr uint32_t kComponents = 40;
    Write(ProgramWithComponents(kComponents));
    for (uint32_t i = 0; i < kComponents; ++i)
        m_dir.Write("lib" + std::to_string(i) + ".ocx", HugeTypeLibrary(static_cast<uint8_t>(i)));
    RunEveryCommand();
}

// The component's file is read once, whatever the name that leads to it.
TEST_F(SharedUnitFault, OneComponentUnderThousandsOfSpellings) {
    Write(OneComponentUnderManySpellings());
    // As large as a component file is read: zeros, no type library.
    const std::filesystem::path component = m_dir.path() / "COMP.OCX";
    std::ofstream(component).close();
    std::filesystem::resize_file(component, uintmax_t{128} << 20);
    RunEveryCommand();
}

}  // namespace
}  // namespace qm::fault
