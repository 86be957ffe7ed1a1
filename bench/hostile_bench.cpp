// The hostile constructions of the fault suite, opened through the engine's open sequence
// (the workbench's options) and listed whole: the time of each and the process's peak
// resident memory after it. The goal: every one within seconds and a few hundred MB.
// Usage: qm_hostile_bench
#include <chrono>
#include <cstdio>
#include <string>
#include <sys/resource.h>

#include "HostileVb.h"
#include "TestFiles.h"
#include "analysis/OpenSequence.h"
#include "code/CodeListing.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace hostile = qm::test::hostile;

// Turns a steady_clock interval into fractional seconds for the table's columns.
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// ru_maxrss is the peak so far of the whole process, so each row shows the highest resident size
// reached by this or any earlier construction. Dividing by 1024 gives MiB where ru_maxrss counts
// kilobytes, as on Linux.
long PeakResidentMiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// A row label and the function that builds that hostile file's bytes in memory.
struct Construction {
    const char* name;
    qm::test::Bytes (*build)();
};

}  // namespace

int main() {
    const Construction constructions[] = {
        {"bound-import names to the end", hostile::BoundImportNamesToTheEnd},
        {"component chain of one record", hostile::ComponentChainOfOneRecord},
        {"import thunks over a mapped block", hostile::ImportThunksOverMappedBlock},
        {"huge control name", hostile::HugeControlName},
        {"huge declared library name", hostile::HugeDeclaredLibraryName},
        {"string pointed at from every word", hostile::StringPointedAtFromEveryWord},
        {"menu nested by a marker run", hostile::MenuNestedByMarkerRun},
    };
    std::printf("%-36s %8s %8s %10s %9s\n", "construction", "file MB", "open s", "listing s", "peak MB");
    for (const Construction& c : constructions) {
        // A fresh temporary directory per construction, so each file is removed before the next is
        // built.
        qm::test::TempDir dir;
        const qm::test::Bytes bytes = c.build();
        const std::string path = dir.Write("hostile.exe", bytes).string();
        qm::OpenOptions options;
        // Read-only mapping, so opening never writes to the built file.
        options.mode = qm::MappedFile::Mode::ReadOnly;
        qm::NullMessageSink sink;
        const auto start = Clock::now();
        // The time of OpenProgram covers the load and every analysis step the options enable; a
        // null result means the file was refused.
        auto program = qm::OpenProgram(path, options, sink);
        const auto opened = Clock::now();
        size_t listed = 0;
        // Listing is skipped for a refused file, so its listing time is only the two clock reads
        // and its row ends in "(refused)".
        if (program)
            for (const qm::ProcList& list : program->m_codeLists)
                for (const qm::ProcGroup& group : list.groups)
                    for (const qm::ProcRecord& record : group) listed += qm::ListingText(*program, record).size();
        const auto done = Clock::now();
        // File size in MiB: a 3145728-byte construction prints as 3.0.
        std::printf("%-36s %8.1f %8.2f %10.2f %9ld%s\n", c.name, static_cast<double>(bytes.size()) / (1 << 20),
                    Seconds(opened - start), Seconds(done - opened), PeakResidentMiB(), program ? "" : "  (refused)");
    }
    return 0;
}
