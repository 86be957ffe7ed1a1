// The command-line tool, callable in-process so that tests can run it with their
// own streams.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/OpenSequence.h"
#include "analysis/ProjectObjects.h"
#include "model/VBProgram.h"

namespace qm {
class JsonWriter;
}

namespace qm::cli {

enum ExitCode { kExitOk = 0, kExitUsage = 1, kExitFailed = 2 };

// Arguments of one command: positionals in order, options by name.
class Args {
public:
    // Splits argv (after the command name). Options named in valueOptions take the
    // next argument as their value; any other "--x"/"-x" is a flag. Returns false and
    // sets error for an option that is not known or lacks its value.
    bool Parse(const std::vector<std::string>& argv, const std::vector<std::string>& flagOptions,
               const std::vector<std::string>& valueOptions, std::string& error);
    const std::vector<std::string>& Positional() const { return m_positional; }
    bool Has(std::string_view option) const;
    std::string Value(std::string_view option) const;

private:
    std::vector<std::string> m_positional;
    std::vector<std::pair<std::string, std::string>> m_options;
};

// Prints the engine's messages to a stream, one per line.
class StreamMessageSink final : public IMessageSink {
public:
    explicit StreamMessageSink(std::ostream& out) : m_out(out) {}
    void ShowMessage(unsigned id, MessageIcon icon) override;
    void ShowSystemText(const std::string& text, std::string_view caption) override;
    void ShowFilledMessage(unsigned id, MessageIcon icon, const std::string& text) override;
    // Whether a system error was shown: an output file that could not be written.
    bool SystemErrorShown() const { return m_systemError; }

private:
    std::ostream& m_out;
    bool m_systemError = false;
};

// Opens a program for a command through the engine's open sequence, with the steps
// options turn on; --codepage CP (when given in args) overrides the program's code
// page. Messages go to sink (to err when null); after a failed load returns null.
// The options of the commands that edit a form's values: forms and properties decoded,
// the file opened in mode.
OpenOptions FormEditOptions(MappedFile::Mode mode);

// One edit of an editing command: opens FILE in mode, makes the edit in its working copy and
// returns the program; null after printing why, with exitCode set.
using EditStep = std::function<std::unique_ptr<CVBProgram>(MappedFile::Mode mode, int& exitCode)>;
// The last step of every editing command. With -o OUT (OUT not FILE itself) FILE is only read
// and its edited working copy becomes OUT, written whole beside it and renamed into place
// (a link at OUT is replaced, not followed); otherwise FILE is opened for saving, and unless
// it changed on disk meanwhile the working copy replaces it (Save). Either way a failure
// leaves what was there before.
int WriteEditedProgram(std::string_view command, const Args& args, const std::string& file, const EditStep& edit,
                       std::ostream& err);
std::unique_ptr<CVBProgram> OpenProgram(const std::string& path, const Args& args, std::ostream& err,
                                        OpenOptions options, IMessageSink* sink = nullptr);

struct Command {
    std::string_view name;
    std::string_view usage;    // arguments, for the help text
    std::string_view summary;  // one line
    int (*run)(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err);
};

// Every command of the tool, in help order.
const std::vector<Command>& Commands();

int RunInfo(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err);
int RunCode(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err);
int RunDecompile(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err);
int RunForms(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err);
int RunExportProject(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err);
int RunExportPictures(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err);
int RunSymbols(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err);
int RunStrings(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err);
int RunSetString(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err);
int RunSetProperty(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err);
int RunReplacePicture(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err);
int RunReport(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err);
int RunExportTexts(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err);
int RunImportTexts(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err);

// Runs the tool: args[0] is the command name. "--lang en|zh" may stand anywhere and chooses
// the language of the messages (else QUILLMARSH_LANG, else Chinese).
int Run(std::vector<std::string> args, std::ostream& out, std::ostream& err);
void PrintUsage(std::ostream& out);
// "quillmarsh (Quillmarsh) VERSION", as --version prints it.
void PrintVersion(std::ostream& out);
// The command of that name; null when there is none.
const Command* FindCommand(std::string_view name);

// Every object of the project (ProjectObjects) as a JSON array of {index, name, kind,
// objectType, hasControls, procedures: [{name, named, slot, descriptorVa}]}.
void WriteObjectsJson(JsonWriter& j, const CVBProgram& p, const std::vector<ProjectObject>& objects);
// Opens a program for a command that lists its objects: loaded (failures shown on err),
// its components listed and its forms decoded, names only, for the objects' kinds; a form
// that does not decode leaves its object of unknown kind, with no message.
std::unique_ptr<CVBProgram> OpenProgramObjects(const std::string& path, const Args& args, std::ostream& err);

// The program's external components as a JSON array of {fileName, controlClass}.
void WriteComponentsJson(JsonWriter& j, const CVBProgram& p);

// Eight upper-case hexadecimal digits, as every address is shown.
std::string Hex8(uint32_t value);

}  // namespace qm::cli
