// The one open sequence: load a program, then run the analysis steps that the options
// ask for, in their fixed order. The workbench, every command of the tool, the fuzzers
// and the benchmarks open programs through here, so that what is fuzzed and measured
// is what users run.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "model/VBProgram.h"
#include "platform/Messages.h"

namespace qm {

// The workbench's three analysis settings; all on at every start.
struct AnalysisSettings {
    int m_bParseProperties = 1;  // decode control properties while forms are decoded
    int m_bParseEvents = 1;      // build the code listing
    int m_bParseStrings = 1;     // collect the string constants
};

// What one open does. The defaults are the workbench's: everything, file writable.
struct OpenOptions {
    MappedFile::Mode mode = MappedFile::Mode::ReadWrite;
    unsigned codePage = 0;  // overrides the code page of the program's header when not 0
    // Off: the forms are not decoded and only the external components are listed
    // (commands that show neither forms nor properties).
    int m_bParseForms = 1;
    AnalysisSettings analysis;

    // Load only, read-only, no analysis beyond the component list: a command turns on
    // the steps it shows.
    static OpenOptions LoadOnly() {
        OpenOptions o;
        o.mode = MappedFile::Mode::ReadOnly;
        o.m_bParseForms = 0;
        o.analysis = {0, 0, 0};
        return o;
    }
};

// One analysis step, in the order the sequence runs them.
struct AnalysisStep {
    std::string_view name;
    bool (*enabled)(const OpenOptions&);
    void (*run)(CVBProgram&, const OpenOptions&, IMessageSink&);
};
std::span<const AnalysisStep> AnalysisSteps();

// Constructs and loads the model and applies the code page; null after the failure
// has been shown through sink.
std::unique_ptr<CVBProgram> LoadProgram(const std::string& path, const OpenOptions& options, IMessageSink& sink);
// Runs every enabled step on a loaded program.
void Analyse(CVBProgram& program, const OpenOptions& options, IMessageSink& sink);
// LoadProgram, then Analyse.
std::unique_ptr<CVBProgram> OpenProgram(const std::string& path, const OpenOptions& options, IMessageSink& sink);

}  // namespace qm
