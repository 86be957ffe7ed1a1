// `report`: the whole open sequence once per file and one JSON object per file, for
// triage of many files by scripts. The objects nested in it are the ones the info,
// forms, code and strings commands print, built by the same functions; a file that is
// refused or damaged gives its messages and the run goes on.
#include <unistd.h>

#include <iostream>
#include <new>
#include <ostream>
#include <sstream>
#include <utility>

#include "cli/Cli.h"
#include "platform/Json.h"
#include "cli/Output.h"
#include "cli/ProgramJson.h"

namespace qm::cli {

namespace {

constexpr std::string_view kUsage = "usage: quillmarsh report FILE... [--jsonl] [--codepage CP]\n";

// Keeps every message the open sequence shows, for the file's object.
class RecordingSink final : public IMessageSink {
public:
    struct Entry {
        unsigned id;  // 0 for a system error text
        std::string text;
    };
    void ShowMessage(unsigned id, MessageIcon) override { entries.push_back({id, std::string(MessageText(id))}); }
    void ShowSystemText(const std::string& text, std::string_view caption) override {
        entries.push_back({0, std::string(LocalText(caption)) + ": " + text});
    }
    std::vector<Entry> entries;
};

// One file's object: "file", "status", "messages", then (when the file loaded) the
// objects of info, forms, code (without listings) and strings.
std::string FileReport(const std::string& path, const Args& args, bool& clean) {
    OpenOptions options;  // every analysis step, as the workbench opens a program
    options.mode = MappedFile::Mode::ReadOnly;
    RecordingSink sink;
    std::ostringstream text;
    try {
        auto program = OpenProgram(path, args, std::cerr, options, &sink);
        // The code's object is made first: the messages before it say whether it met a bound.
        std::ostringstream code;
        if (program) {
            RunBudget run(program->m_dwFileSize);
            JsonWriter c(code);
            WriteCodeJson(c, *program, false, run);
            run.Report(sink);
        }
        clean = program && sink.entries.empty();
        JsonWriter j(text);
        j.BeginObject();
        j.Key("file").Path(path);
        j.Key("status").String(!program ? "rejected" : clean ? "ok" : "damaged");
        j.Key("messages").BeginArray();
        for (const RecordingSink::Entry& e : sink.entries) {
            j.BeginObject();
            j.Key("id");
            if (e.id)
                j.Number(e.id);
            else
                j.Null();
            j.Key("text").String(e.text);
            j.EndObject();
        }
        j.EndArray();
        if (program) {
            j.Key("info");
            WriteInfoJson(j, *program);
            j.Key("forms");
            WriteFormsJson(j, *program);
            j.Key("code").Raw(code.str());
            j.Key("strings");
            WriteStringsJson(j, *program);
        }
        j.EndObject();
    } catch (const std::bad_alloc&) {
        // One huge file must not end the run: its object says what happened.
        clean = false;
        text.str({});
        JsonWriter j(text);
        j.BeginObject();
        j.Key("file").Path(path);
        j.Key("status").String("rejected");
        j.Key("messages").BeginArray().BeginObject();
        j.Key("id").Number(IDS_OUT_OF_MEMORY);
        j.Key("text").String(MessageText(IDS_OUT_OF_MEMORY));
        j.EndObject().EndArray();
        j.EndObject();
    }
    return std::move(text).str();  // C++20: the buffer itself, not a copy
}

// Parallel runs (xargs -P) share one output: each file's line reaches it in one write,
// so that lines from different processes do not interleave in a file.
void WriteLine(std::ostream& out, const std::string& line) {
    auto* file = dynamic_cast<FileOutput*>(out.rdbuf());
    if (!file) {
        out << line;
        return;
    }
    if (!file->WriteWhole(line)) out.setstate(std::ios::badbit);
}

}  // namespace

int RunReport(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err) {
    Args args;
    std::string error;
    if (!args.Parse(argv, {"--jsonl"}, {"--codepage"}, error) || args.Positional().empty()) {
        err << "quillmarsh report: " << (error.empty() ? "expected at least one FILE" : error) << '\n' << kUsage;
        return kExitUsage;
    }
    const std::vector<std::string>& files = args.Positional();
    const bool lines = args.Has("--jsonl");
    // The progress line is for a person watching; a redirected stderr gets none.
    const bool progress = &err == &std::cerr && ::isatty(STDERR_FILENO);
    bool allClean = true;
    if (!lines) out << "[\n";
    for (size_t i = 0; i < files.size(); ++i) {
        if (progress) err << "\r\033[Kquillmarsh report: " << (i + 1) << '/' << files.size() << ' ' << PlainText(files[i])
                         << std::flush;
        bool clean = false;
        std::string line = FileReport(files[i], args, clean);
        if (!lines && i + 1 < files.size()) line += ',';
        line += '\n';
        WriteLine(out, line);
        allClean = allClean && clean;
    }
    if (!lines) out << "]\n";
    if (progress) err << "\r\033[K" << std::flush;
    return allClean ? kExitOk : kExitFailed;
}

}  // namespace qm::cli
