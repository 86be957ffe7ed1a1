// The runner command's words: quoting as a shell takes it, with nothing expanded.
#include <gtest/gtest.h>

#include "platform/CommandLine.h"

namespace qm::test {
namespace {

using Words = std::vector<std::string>;

TEST(CommandLine, SplitsAsAShellDoes) {
    const struct {
        std::string_view line;
        Words words;
    } cases[] = {
        {"", {}},
        {" \t\n ", {}},
        {"wine", {"wine"}},
        {"  env   WINEPREFIX=/p  wine ", {"env", "WINEPREFIX=/p", "wine"}},
        {"'/opt/my wine/bin/wine'", {"/opt/my wine/bin/wine"}},
        {"env 'WINEPREFIX=/home/a b/.wine' wine", {"env", "WINEPREFIX=/home/a b/.wine", "wine"}},
        // Inside single quotes nothing is special, not even a backslash or a double quote.
        {R"('a\b "c"' d)", {R"(a\b "c")", "d"}},
        {R"("a b" "c\"d" "e\\f" "g\h" "\$HOME")", {"a b", "c\"d", "e\\f", "g\\h", "$HOME"}},
        {R"(a\ b \'c\' \\)", {"a b", "'c'", "\\"}},
        // Quoted parts join what they touch; empty quotes are an empty word.
        {R"(pre'mid'"post" '' "")", {"premidpost", "", ""}},
        // Nothing is expanded: no variables, globs, substitutions or operators.
        {"$HOME *.exe `id` a;b |c", {"$HOME", "*.exe", "`id`", "a;b", "|c"}},
        {"wine \\\n start", {"wine", "start"}},
        {"\"a\\\nb\"", {"ab"}},
    };
    for (const auto& c : cases) {
        const std::optional<Words> words = SplitCommandLine(c.line);
        ASSERT_TRUE(words.has_value()) << c.line;
        EXPECT_EQ(*words, c.words) << c.line;
    }
}

TEST(CommandLine, RefusesWhatAShellWouldWaitFor) {
    for (std::string_view line : {"'open", "wine \"open", "a 'b\" c", "trailing\\", "\"a\\\""})
        EXPECT_FALSE(SplitCommandLine(line).has_value()) << line;
}

}  // namespace
}  // namespace qm::test
