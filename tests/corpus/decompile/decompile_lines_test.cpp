// Every line the decompiler writes over the corpus's P-code programs is Visual Basic: a
// statement of the language's shapes, or a comment where the code is not understood.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "Corpus.h"
#include "VbLineShape.h"
#include "analysis/OpenSequence.h"
#include "decompile/Decompiler.h"
#include "model/VBProgram.h"
#include "platform/Messages.h"

namespace qm::test {
namespace {

// The checker itself: the shapes the decompiler writes pass, the lines it once wrote that
// are not Visual Basic do not.
TEST(DecompileCorpusLines, TheLineCheckerKnowsVisualBasic) {
    // Lines the checker must accept. A comment passes whatever follows the quote mark, so "' If ?
    // Then" is accepted here while the same text as a statement is refused below.
    const char* const vb[] = {
        "", "  ' (not understood)", "L_0040:", "  If var_8 = 1 Then", "  If x Then Exit Sub Else y = 2: z",
        "  Select Case MsgBox(\"x\", vbYesNo)", "    Case 1, 2 To 5, Is > 7", "  Case Else", "  End Select",
        "  For var_8 = 1 To 10 Step 2", "  For Each v In Me.Controls", "  Next", "  Do While x < 3",
        "  Loop Until Not y", "  Exit Sub", "  GoTo L_0012", "  On Error GoTo L_0012", "  On Error Resume Next",
        "  Resume L_0010", "  Set f = New frmQuickView", "  f.Show", "  Dim var_8() As Long", "  Dim s As String * 10",
        "Private Sub Command1_Click(Index As Integer, ByVal a As String, Optional b As Long = 5)",
        "Private Function proc_00401000(ByRef arg_C As Long, ParamArray arg_10() As Variant) As Boolean",
        "  ReDim Preserve a(1 To 5)", "  Erase var_10", "  Open \"x\" For Binary Access Read As #1 Len = 5",
        "  Close #var_C", "  Print #1, x", "  Debug.Print x; y", "  Get #1, , var_10", "  Put #f, 5, v",
        "  TreeView1.Nodes.Add , , \"Root\", var_88, 4", "  x = TreeView1.Nodes.Add(, , \"Root\", var_88, 4)",
        "  Mid$(s, 2) = \"ab\"", "  var_8 = #12/30/1899 12:00:00# - d", "  var_8 = -(var_C + 1) * &H10&",
        "  MsgBox \"a\", , \"t\"", "  With Text1", "    .Text = .Text & vbCrLf", "  End With",
        "  x = Not a = 0 And b Is Nothing", "  x = Chr$(65) & Len(y) Mod 3 \\ 2 ^ 2", "  var_8 = 1.5E+20",
        "  var_90.Concat .List(var_A0) & vbCrLf", "  ReDim mvar_3C.field_14(arg_C.Count - 1)", "  ' If ? Then"};
    // Lines the checker must refuse: a "?" outside a comment, cut-off expressions, unclosed
    // parentheses, keywords Visual Basic lacks, and a statement with a trailing comment whose code
    // part is "For ?". The last entry differs from an accepted line only by the missing space
    // before .List.
    const char* const notVb[] = {"  For ?", "  If ? Then", "  var_1C8 var_8A, ", "  x = ", "  x = (1 + 2", "  If x",
                                 "  Select x", "  Exit While", "  f(1,", "  Set = 3", "  \"abc", "  x = y z",
                                 "  For ? ' var_8 = 1 To 2", "  var_8 = ? + 1",
                                 "  proc_0042DD60 ?.Text & var_8C", "  var_90.Concat.List(var_A0) & vbCrLf"};
    // Streaming the line into the assertion names the exact entry that failed.
    for (const char* line : vb) EXPECT_TRUE(IsVbLine(line)) << line;
    for (const char* line : notVb) EXPECT_FALSE(IsVbLine(line)) << line;
}

TEST(DecompileCorpusLines, EveryLineIsVisualBasicOrAComment) {
    size_t programs = 0, lines = 0;
    std::vector<std::string> notVb;
    for (const CorpusSample& sample : CorpusSamples()) {
        if (sample.pcode != 1) continue;
        NullMessageSink sink;
        OpenOptions options = OpenOptions::LoadOnly();
        options.m_bParseForms = 1;
        options.analysis.m_bParseEvents = 1;
        const auto program = OpenProgram(sample.file.string(), options, sink);
        ASSERT_TRUE(program) << sample.name;
        ++programs;
        const auto project = MakeProjectObjectTable(*program);
        for (const ProcList& list : program->m_codeLists)
            for (const DecompiledProcedure& p : DecompileList(*program, list, {}, project)) {
                if (!p.firstOfBody) continue;
                std::istringstream in(p.source);
                // The counter grows once per line read, blank lines included, so it gives the
                // total reported on failure.
                for (std::string line; std::getline(in, line); ++lines)
                    if (!IsVbLine(line)) notVb.push_back(sample.name + ": " + line);
            }
    }
    // With no P-code sample opened the test is skipped rather than passed, since nothing was
    // checked.
    if (programs == 0) GTEST_SKIP() << "no corpus";
    EXPECT_GT(lines, 0u);
    std::string shown;
    // Only the first 40 failing lines are printed, to keep the message short; the full count still
    // appears in the assertion below.
    for (size_t i = 0; i < notVb.size() && i < 40; ++i) shown += notVb[i] + "\n";
    EXPECT_EQ(notVb.size(), 0u) << "of " << lines << " lines:\n" << shown;
}

}  // namespace
}  // namespace qm::test
