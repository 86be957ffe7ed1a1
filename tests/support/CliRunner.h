// Runs the command-line tool in-process with its streams captured.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "cli/Cli.h"

namespace qm::test {

struct CliResult {
    int status;
    std::string out, err;
};

inline CliResult RunTool(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = cli::Run(args, out, err);
    return {status, out.str(), err.str()};
}

}  // namespace qm::test
