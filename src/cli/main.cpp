#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "cli/Cli.h"

int main(int argc, char** argv) {
    // A file-size limit makes a write fail (and Save keep the original) instead of killing
    // the tool halfway.
    std::signal(SIGXFSZ, SIG_IGN);
    std::vector<std::string> args(argv + 1, argv + argc);
    return qm::cli::Run(args, std::cout, std::cerr);
}
