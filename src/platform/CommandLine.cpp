/*
 * Splits a line into words in a single left-to-right pass, building the current word and tracking
 * whether one has begun. Blanks end a word; quotes and backslashes add to it. Any quote or
 * backslash that is left open returns nullopt rather than a partial split.
 */
#include "platform/CommandLine.h"

namespace qm {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

}  // namespace

std::optional<std::vector<std::string>> SplitCommandLine(std::string_view line) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;  // a word has begun, though it may still be empty ("")
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (IsBlank(c)) {
            if (inWord) words.push_back(std::move(word));
            word.clear();
            inWord = false;
            continue;
        }
        // Kept so that a backslash-newline can restore the earlier state instead of starting a
        // word.
        const bool began = inWord;
        inWord = true;
        if (c == '\'') {
            const size_t close = line.find('\'', i + 1);
            if (close == std::string_view::npos) return std::nullopt;
            // No escapes inside single quotes; a'b c'd gives the single word "ab cd".
            word.append(line.substr(i + 1, close - i - 1));
            i = close;
        } else if (c == '"') {
            for (++i;; ++i) {
                if (i >= line.size()) return std::nullopt;
                const char d = line[i];
                if (d == '"') break;
                // A backslash before any other character, or at the end inside the quotes, is kept
                // as it is.
                if (d == '\\' && i + 1 < line.size()) {
                    const char next = line[i + 1];
                    if (next == '\n') {
                        ++i;
                        continue;
                    }
                    if (next == '$' || next == '`' || next == '"' || next == '\\') {
                        word += next;
                        ++i;
                        continue;
                    }
                }
                word += d;
            }
        } else if (c == '\\') {
            if (i + 1 >= line.size()) return std::nullopt;
            // A backslash-newline between blanks adds no empty word.
            if (line[++i] != '\n') word += line[i];
            else inWord = began;  // joining the lines starts no word
        } else {
            word += c;
        }
    }
    // Also pushes an empty word made by "" or '' at the end of the line.
    if (inWord) words.push_back(std::move(word));
    return words;
}

}  // namespace qm
