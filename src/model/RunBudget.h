// The bounds of one run: the whole open of a program, or one command or view on it. Each
// unit of work (a procedure decoded, its kind told, decompiled, a type library read, a
// listing written) has its own limits, but a file can point many cheap references at one
// expensive unit and make the expensive pass run once per reference; so every unit of a
// run also spends from one work budget and one output budget, sized to the program's file
// with a floor for small programs. A run that meets a bound shows the program in part and
// says which bound it met, as a damaged file does.
#pragma once

#include <cstdint>

#include "platform/Messages.h"

namespace qm {

// Work units: one per instruction decoded or replayed, table slot or record read, call
// looked at, or type-library function kept. The corpus's programs spend under 8 per byte
// of their files on the costliest command (decompile); 64 leaves room for any real
// program and keeps a hostile one's run within seconds.
inline constexpr uint64_t kRunWorkPerFileByte = 64;
// A small program may still hold dense code that a large one spreads thin.
inline constexpr uint64_t kMinRunWork = uint64_t{1} << 24;
// Output bytes (listings, sources, references) per byte of the file: a P-code listing
// line is about 20 bytes per byte of code, and code is at most the file.
inline constexpr uint64_t kRunOutputPerFileByte = 16;
inline constexpr uint64_t kMinRunOutput = uint64_t{4} << 20;
// What a procedure costs before its instructions: its records, its frame, its header.
inline constexpr uint64_t kWorkPerProcedure = 64;

class RunBudget {
public:
    enum class Bound : uint8_t { None, Work, Output };

    // The budgets of a run on a program whose file has fileSize bytes.
    explicit RunBudget(uint64_t fileSize);
    // No bound: for callers that keep their own (tests of a single unit).
    static RunBudget Unlimited();

    // Spends units of work; false, with the work bound met, when fewer are left (then
    // none are spent: the unit is not done).
    bool Spend(uint64_t units);
    // The work left, for a walk that counts down a budget of its own and then spends
    // what it used.
    uint64_t WorkLeft() const { return m_work; }
    // Takes bytes of output; false, with the output bound met, when fewer are left.
    bool Write(uint64_t bytes);

    Bound Met() const { return m_met; }
    // The message of the first bound met, or 0.
    unsigned MessageId() const;
    // Shows that message through sink once (a warning); nothing when no bound was met.
    void Report(IMessageSink& sink);

private:
    RunBudget(uint64_t work, uint64_t output) : m_work(work), m_output(output) {}
    uint64_t m_work;
    uint64_t m_output;
    Bound m_met = Bound::None;
    bool m_reported = false;
};

}  // namespace qm
