/*
 * Opens a program in two phases: LoadProgram reads the file and applies any chosen code page, then
 * Analyse runs a fixed table of steps, each only when its option allows. ParseForms and
 * WalkExternalComponents depend on the same option in opposite ways, so exactly one of them runs,
 * always before BuildCode and ScanStrings. OpenProgram chains the two phases, and AnalysisSteps
 * exposes the same table so a caller can run and time the steps one at a time.
 */
#include "analysis/OpenSequence.h"

#include <array>

#include "analysis/ComponentHandlers.h"
#include "code/CodeListing.h"
#include "forms/FormDecoder.h"
#include "strings/StringScan.h"

namespace qm {

namespace {

// The form decoder lists the external components itself (unless a bad form stops it).
void RunParseForms(CVBProgram& program, const OpenOptions& options, IMessageSink& sink) {
    // The integer option is turned into a bool for the decoder.
    ParseForms(program, options.analysis.m_bParseProperties != 0, sink);
}

// Runs only when forms are not parsed, since ParseForms lists the components itself.
void RunWalkComponents(CVBProgram& program, const OpenOptions&, IMessageSink&) { program.WalkExternalComponents(); }

// Handlers of other components' controls are named from the decoded forms' classes. A
// program whose code meets a budget opens in part, and says so.
void RunBuildCode(CVBProgram& program, const OpenOptions&, IMessageSink& sink) {
    // A false return still leaves a partial listing, so handler naming below runs over what was
    // built.
    if (!BuildCode(program)) sink.ShowMessage(IDS_RUN_WORK_BOUND, MessageIcon::Warning);
    NameComponentHandlers(program);
}

void RunScanStrings(CVBProgram& program, const OpenOptions&, IMessageSink&) { ScanStrings(program); }

// Order matters: BuildCode's naming needs the components listed and the forms decoded by the steps
// before it.
constexpr std::array kAnalysisSteps{
    AnalysisStep{"ParseForms", [](const OpenOptions& o) { return o.m_bParseForms != 0; }, &RunParseForms},
    AnalysisStep{"WalkExternalComponents", [](const OpenOptions& o) { return o.m_bParseForms == 0; },
                 &RunWalkComponents},
    AnalysisStep{"BuildCode", [](const OpenOptions& o) { return o.analysis.m_bParseEvents != 0; }, &RunBuildCode},
    AnalysisStep{"ScanStrings", [](const OpenOptions& o) { return o.analysis.m_bParseStrings != 0; },
                 &RunScanStrings},
};

}  // namespace

std::span<const AnalysisStep> AnalysisSteps() { return kAnalysisSteps; }

std::unique_ptr<CVBProgram> LoadProgram(const std::string& path, const OpenOptions& options, IMessageSink& sink) {
    auto program = std::make_unique<CVBProgram>(path);
    // A failed load returns null; a code page of 0 leaves the program's own.
    if (!program->Load(sink, options.mode)) return nullptr;
    if (options.codePage) program->SetCodePage(options.codePage);
    return program;
}

void Analyse(CVBProgram& program, const OpenOptions& options, IMessageSink& sink) {
    for (const AnalysisStep& step : kAnalysisSteps)
        if (step.enabled(options)) step.run(program, options, sink);
}

std::unique_ptr<CVBProgram> OpenProgram(const std::string& path, const OpenOptions& options, IMessageSink& sink) {
    auto program = LoadProgram(path, options, sink);
    // A failed load yields null with no analysis run.
    if (program) Analyse(*program, options, sink);
    return program;
}

}  // namespace qm
