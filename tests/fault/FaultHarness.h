// Runs the command-line tool on a hostile file in a child process with its memory and
// its output bounded, so that a fault shows as a status: a command that would take
// more memory fails to allocate, one that would print without end is stopped. How long
// a command takes is for the benchmarks; the suite's time-out catches a hang.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qm::fault {

// What a child may use. The image alone may reach 256 MiB, so the address space allows
// that and the tool's own libraries besides, and no more.
struct ChildLimits {
    uint64_t addressSpace = uint64_t{768} << 20;
    uint64_t outputBytes = uint64_t{64} << 20;  // each of stdout and stderr
    uint64_t cpuSeconds = 120;                  // a hang left behind by a killed test ends too
};

struct ChildRun {
    bool exited = false;  // false: ended by signal (then signal says which)
    int status = -1;      // exit status when exited
    int signal = 0;
    std::string out, err;  // what the child printed, whole (the limits keep it small)

    // "exit 2", "signal 9 (Killed)": for failure messages.
    std::string Describe() const;
};

// Runs `quillmarsh args...` under limits and waits for it. With stdoutFile its standard
// output goes to that file (opened for writing, as a shell's redirection does) and out
// stays empty.
ChildRun RunTool(const std::vector<std::string>& args, const ChildLimits& limits = {},
                 const std::string& stdoutFile = {});

}  // namespace qm::fault
