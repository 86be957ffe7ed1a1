/*
 * Holds one CVBProgram and runs the opening analysis over it from a fixed table. Analyse walks
 * kAnalysisSteps in order, skips a step whose setting member is zero, and hands each run function
 * the program, the settings and the sink. Load and Save pass straight through to the program and
 * to qm::Save.
 */
#include "workbench/ProgramSession.h"

#include <array>
#include <string_view>

#include "code/CodeListing.h"
#include "forms/FormDecoder.h"
#include "strings/StringEdit.h"
#include "strings/StringScan.h"

namespace qm {

namespace {

// One step of the opening sequence.
struct AnalysisStep {
    std::string_view name;
    // Pointer to an int member of AnalysisSettings, which Analyse reads as settings.*enabledBy.
    int AnalysisSettings::*enabledBy;  // null: always runs
    void (*run)(CVBProgram&, const AnalysisSettings&, IMessageSink&);
};

// The form decoder also lists the external components.
void RunParseForms(CVBProgram& program, const AnalysisSettings& settings, IMessageSink& sink) {
    // The int setting becomes a bool, so any nonzero value asks for the properties to be parsed.
    ParseForms(program, settings.m_bParseProperties != 0, sink);
}

void RunBuildCode(CVBProgram& program, const AnalysisSettings&, IMessageSink&) { BuildCode(program); }

void RunScanStrings(CVBProgram& program, const AnalysisSettings&, IMessageSink&) { ScanStrings(program); }

constexpr std::array kAnalysisSteps{
    AnalysisStep{"ParseForms", nullptr, &RunParseForms},
    AnalysisStep{"BuildCode", &AnalysisSettings::m_bParseEvents, &RunBuildCode},
    AnalysisStep{"ScanStrings", &AnalysisSettings::m_bParseStrings, &RunScanStrings},
};

}  // namespace

ProgramSession::ProgramSession(std::string path) : m_pProgram(std::make_unique<CVBProgram>(std::move(path))) {}

int ProgramSession::Load(IMessageSink& sink) { return m_pProgram->Load(sink, MappedFile::Mode::ReadWrite); }

void ProgramSession::Analyse(const AnalysisSettings& settings, IMessageSink& sink) {
    for (const AnalysisStep& step : kAnalysisSteps) {
        // Example: with m_bParseEvents = 0, BuildCode is skipped, but ScanStrings still runs when
        // m_bParseStrings is nonzero, and ParseForms runs in every case.
        if (step.enabledBy && !(settings.*step.enabledBy)) continue;
        step.run(*m_pProgram, settings, sink);
    }
}

int ProgramSession::Save(IMessageSink& sink) { return qm::Save(*m_pProgram, sink); }

}  // namespace qm
