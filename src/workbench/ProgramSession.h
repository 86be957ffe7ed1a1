// One open program as the workbench sees it: the model plus the analysis that runs
// when it is opened. The windows read the model through this object and never run an
// analysis step themselves.
#pragma once

#include <memory>
#include <string>

#include "model/VBProgram.h"
#include "platform/Messages.h"

namespace qm {

// How much of a program is analysed when it is opened. All on at every start.
struct AnalysisSettings {
    int m_bParseProperties = 1;
    int m_bParseEvents = 1;
    int m_bParseStrings = 1;
};

class ProgramSession {
public:
    explicit ProgramSession(std::string path);

    // Maps the file writable, validates it and builds the image; 1 or 0 after the
    // failure has been shown through sink.
    int Load(IMessageSink& sink);
    // Runs the analysis steps that the settings ask for, in order: the forms, the code
    // listing, the string constants.
    void Analyse(const AnalysisSettings& settings, IMessageSink& sink);

    // Writes the working copy over the file; 1 or 0 after the failure has been shown.
    int Save(IMessageSink& sink);

    CVBProgram& Program() { return *m_pProgram; }
    const CVBProgram& Program() const { return *m_pProgram; }

private:
    std::unique_ptr<CVBProgram> m_pProgram;
};

}  // namespace qm
