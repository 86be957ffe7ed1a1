// Names from the examined program (project, form, control names) become file names
// only through here, so that no name can choose a folder or a name the file system
// refuses.
#pragma once

#include <map>
#include <set>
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

namespace qm {

// The names of one export, each given out once. Names are compared without regard to
// ASCII case, as the file systems Visual Basic projects live on compare them: two
// objects called Form1 and FORM1 must not share a file there either.
class ExportNames {
public:
    // The suffix that makes stem + suffix + extension a name not given out before in
    // this export: "" the first time, else "_2", "_3", ... The name is then taken.
    std::string Claim(std::string_view stem, std::string_view extension);

private:
    std::set<std::string> m_taken;  // folded to lower case
    // The next suffix to try for a stem and extension (folded, NUL between them).
    std::map<std::string, unsigned> m_nextSuffix;
};

}  // namespace qm

namespace qm {

// A program text as it may stand in one line of a form or project file: control
// characters (line breaks among them) become spaces, since those files cannot hold them
// in a line and a line break would let the text add lines of its own. Bytes of every
// code page the program may use are safe to test one by one: no lead or trail byte of a
// double-byte character is below 0x20 or is 0x7F.
std::string OneLineText(std::string_view programText);
// The same between double quotes, each quote inside doubled as Visual Basic writes it.
std::string QuotedText(std::string_view programText);

}  // namespace qm
