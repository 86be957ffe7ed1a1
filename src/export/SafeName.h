// Names from the examined program (project, form, control names) become file names
// only through here, so that no name can choose a folder or a name the file system
// refuses.
#pragma once

#include <string>
#include <string_view>

namespace qm {

// One file-name component made from a UTF-8 name: path separators, the characters
// : * ? " < > |, control characters and dots become '_' (Visual Basic names never hold
// a dot, so none is lost, and the dots the exporter puts between parts stay
// unambiguous); an empty name becomes "_"; a name longer than kMaxSafeNameBytes is cut
// at a character boundary.
std::string SafeFileName(std::string_view utf8Name);

// Leaves room for the parts and extensions the exporter adds within the usual 255-byte
// limit of a file name.
inline constexpr size_t kMaxSafeNameBytes = 64;

// A name in the program's code page as a safe UTF-8 file-name component (fileName),
// and the same name as the exported text files must spell it: the program's bytes
// when they were safe already, else the safe name converted back to the code page.
struct SafeProgramName {
    std::string fileName;  // UTF-8, for the file system
    std::string text;      // in the program's code page, for the lines that name the file
};
SafeProgramName MakeSafeName(std::string_view programText, unsigned codePage);

}  // namespace qm

namespace qm {

// True when target names the same existing file as protectedPath: exports never write
// over the examined program, whatever names it holds.
bool IsSameFile(const std::string& target, const std::string& protectedPath);

}  // namespace qm
