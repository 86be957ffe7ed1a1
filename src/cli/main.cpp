#include <unistd.h>

#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "cli/Output.h"
#include "platform/MappedFile.h"

int main(int argc, char** argv) {
    // A file-size limit makes a write fail (and Save keep the original) instead of killing
    // the tool halfway; a failed write of the output then ends the command.
    std::signal(SIGXFSZ, SIG_IGN);
    qm::cli::FileOutput output(STDOUT_FILENO);
    std::streambuf* const standard = std::cout.rdbuf(&output);
    std::cout.exceptions(std::ios::badbit);
    int status = qm::cli::Run(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
    std::cout.exceptions(std::ios::goodbit);
    std::cout.rdbuf(standard);
    if (!output.Close()) {
        std::cerr << "quillmarsh: the output could not be written: " << qm::SystemErrorText(output.Error()) << '\n';
        status = qm::cli::kExitFailed;
    }
    return status;
}
