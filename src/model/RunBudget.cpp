/*
 * Sizes the work and output budgets of a run from the file size and draws on them. A request
 * larger than what is left empties that budget and fails, and the bound is recorded only if none
 * was met before, so MessageId and Report name the first bound met.
 */
#include "model/RunBudget.h"

#include <algorithm>

namespace qm {

namespace {

uint64_t Scaled(uint64_t fileSize, uint64_t perByte, uint64_t floor) {
    // Saturates at UINT64_MAX when the product would overflow. A 100000-byte file gets 6400000
    // work units, which is below kMinRunWork (16777216), so the floor applies.
    return fileSize > UINT64_MAX / perByte ? UINT64_MAX : std::max(fileSize * perByte, floor);
}

}  // namespace

RunBudget::RunBudget(uint64_t fileSize)
    : RunBudget(Scaled(fileSize, kRunWorkPerFileByte, kMinRunWork),
                Scaled(fileSize, kRunOutputPerFileByte, kMinRunOutput)) {}

RunBudget RunBudget::Unlimited() { return RunBudget(UINT64_MAX, UINT64_MAX); }

bool RunBudget::Spend(uint64_t units) {
    if (units > m_work) {
        // Once emptied, every later non-zero request fails as well.
        m_work = 0;
        if (m_met == Bound::None) m_met = Bound::Work;
        return false;
    }
    m_work -= units;
    return true;
}

bool RunBudget::Write(uint64_t bytes) {
    if (bytes > m_output) {
        m_output = 0;
        if (m_met == Bound::None) m_met = Bound::Output;
        return false;
    }
    m_output -= bytes;
    return true;
}

unsigned RunBudget::MessageId() const {
    switch (m_met) {
    case Bound::Work: return IDS_RUN_WORK_BOUND;
    case Bound::Output: return IDS_RUN_OUTPUT_BOUND;
    case Bound::None: break;
    }
    return 0;
}

void RunBudget::Report(IMessageSink& sink) {
    if (m_reported || m_met == Bound::None) return;
    m_reported = true;
    sink.ShowMessage(MessageId(), MessageIcon::Warning);
}

}  // namespace qm
