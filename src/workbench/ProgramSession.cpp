#include "workbench/ProgramSession.h"

#include <array>
#include <string_view>

#include "code/CodeListing.h"
#include "forms/FormDecoder.h"

namespace qm {

namespace {

// One step of the opening sequence. A step whose run is null belongs to a subsystem
// that is not part of this build yet; the sequence passes over it.
struct AnalysisStep {
    std::string_view name;
    int AnalysisSettings::*enabledBy;  // null: always runs
    void (*run)(CVBProgram&, const AnalysisSettings&, IMessageSink&);
};

// The form decoder also lists the external components.
void RunParseForms(CVBProgram& program, const AnalysisSettings& settings, IMessageSink& sink) {
    ParseForms(program, settings.m_bParseProperties != 0, sink);
}

void RunBuildCode(CVBProgram& program, const AnalysisSettings&, IMessageSink&) { BuildCode(program); }

// The string scan (ScanStrings) plugs in here when the strings subsystem is in the build.
constexpr std::array kAnalysisSteps{
    AnalysisStep{"ParseForms", nullptr, &RunParseForms},
    AnalysisStep{"BuildCode", &AnalysisSettings::m_bParseEvents, &RunBuildCode},
    AnalysisStep{"ScanStrings", &AnalysisSettings::m_bParseStrings, nullptr},
};

// The strings subsystem's Save writes the working copy over the mapped file; null
// until it is in the build, which keeps the save command disabled.
constexpr int (*kSaveProgram)(CVBProgram&, IMessageSink&) = nullptr;

}  // namespace

ProgramSession::ProgramSession(std::string path) : m_pProgram(std::make_unique<CVBProgram>(std::move(path))) {}

int ProgramSession::Load(IMessageSink& sink) { return m_pProgram->Load(sink, MappedFile::Mode::ReadWrite); }

void ProgramSession::Analyse(const AnalysisSettings& settings, IMessageSink& sink) {
    for (const AnalysisStep& step : kAnalysisSteps) {
        if (step.enabledBy && !(settings.*step.enabledBy)) continue;
        if (step.run) step.run(*m_pProgram, settings, sink);
    }
}

bool ProgramSession::CanSave() { return kSaveProgram != nullptr; }

int ProgramSession::Save(IMessageSink& sink) {
    if (!kSaveProgram) return 0;
    return kSaveProgram(*m_pProgram, sink);
}

}  // namespace qm
