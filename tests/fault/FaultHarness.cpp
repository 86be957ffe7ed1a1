/*
 * Starts the tool in a forked child with its output sent to files and its memory, file size, CPU
 * time and core dumps limited, then waits and reads what it printed. RunTool builds argv and opens
 * both files; the child applies the limits in ExecUnderLimits; the parent closes its copies, reaps
 * the child and fills a ChildRun that Describe turns into a message.
 */
#include "FaultHarness.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TestFiles.h"

namespace qm::fault {

namespace {

std::string ReadWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// In the child: only async-signal-safe calls between fork and exec.
[[noreturn]] void ExecUnderLimits(const std::vector<char*>& argv, int out, int err, const ChildLimits& limits) {
    // Soft and hard limits are the same value, so the tool cannot raise them again.
    const rlimit memory{limits.addressSpace, limits.addressSpace};
    const rlimit output{limits.outputBytes, limits.outputBytes};
    const rlimit cpu{limits.cpuSeconds, limits.cpuSeconds};
    const rlimit noCore{0, 0};
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer reserves terabytes of shadow address space: under it the memory
    // bound is left to the plain build's run of the suite.
    const bool memoryLimited = true;
    (void)memory;
#else
    const bool memoryLimited = ::setrlimit(RLIMIT_AS, &memory) == 0;
#endif
    // A failed setrlimit or dup2 ends the child with 127, like a failed execv, so the tool never
    // runs without its limits.
    if (!memoryLimited || ::setrlimit(RLIMIT_FSIZE, &output) != 0 ||
        ::setrlimit(RLIMIT_CPU, &cpu) != 0 || ::setrlimit(RLIMIT_CORE, &noCore) != 0 || ::dup2(out, 1) < 0 ||
        ::dup2(err, 2) < 0)
        ::_exit(127);
    ::execv(argv[0], argv.data());
    ::_exit(127);
}

}  // namespace

std::string ChildRun::Describe() const {
    if (exited) return "exit " + std::to_string(status);
    return "signal " + std::to_string(signal) + " (" + ::strsignal(signal) + ")";
}

ChildRun RunTool(const std::vector<std::string>& args, const ChildLimits& limits, const std::string& stdoutFile) {
    test::TempDir dir;
    const std::filesystem::path outPath = dir.path() / "out", errPath = dir.path() / "err";
    std::vector<std::string> strings{QUILLMARSH_TOOL};
    strings.insert(strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& s : strings) argv.push_back(s.data());
    argv.push_back(nullptr);

    ChildRun run;
    // O_CLOEXEC keeps these descriptors from the executed tool; the dup2 copies on 1 and 2 do not
    // carry the flag.
    const int out = ::open(stdoutFile.empty() ? outPath.c_str() : stdoutFile.c_str(),
                           O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // Without both files there is no fork: child stays -1 and the run reports that the tool could
    // not start.
    const pid_t child = out >= 0 && err >= 0 ? ::fork() : -1;
    if (child == 0) ExecUnderLimits(argv, out, err, limits);
    if (out >= 0) ::close(out);
    if (err >= 0) ::close(err);
    if (child < 0) {
        run.err = "cannot start the tool";
        return run;
    }
    int status = 0;
    // Retries only when a signal interrupts the wait.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    run.exited = WIFEXITED(status);
    run.status = run.exited ? WEXITSTATUS(status) : -1;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    // With stdoutFile the output stays in the caller's file and out stays empty.
    if (stdoutFile.empty()) run.out = ReadWhole(outPath);
    run.err = ReadWhole(errPath);
    return run;
}

}  // namespace qm::fault
