#include "edit/EditHistory.h"

#include <cstring>
#include <vector>

namespace qm {

// Placeholder until the byte-level history lands: whole copies of the working copy.
struct EditTransaction::Snapshot {
    std::vector<uint8_t> bytes;
};

struct EditHistory::Step {
    std::string label;
    std::vector<uint8_t> before, after;
};

namespace {
std::vector<uint8_t> CopyOf(const CVBProgram& program) {
    const ByteSpan copy = program.FileCopy();
    return {copy.data, copy.data + copy.size};
}
void Restore(CVBProgram& program, const std::vector<uint8_t>& bytes) {
    if (bytes.size() == program.FileCopy().size && !bytes.empty())
        std::memcpy(program.MutableFileCopy(), bytes.data(), bytes.size());
}
}  // namespace

EditTransaction::EditTransaction(CVBProgram& program, EditHistory* history, std::string label)
    : m_program(program), m_history(history), m_label(std::move(label)), m_before(new Snapshot{CopyOf(program)}) {}

EditTransaction::~EditTransaction() {
    if (m_before) Rollback();
}

bool EditTransaction::Commit() {
    if (!m_before) return false;
    std::vector<uint8_t> after = CopyOf(m_program);
    const bool changed = after != m_before->bytes;
    if (changed && m_history)
        m_history->Record(std::make_unique<EditHistory::Step>(EditHistory::Step{m_label, std::move(m_before->bytes),
                                                                                std::move(after)}));
    m_before.reset();
    return changed;
}

void EditTransaction::Rollback() {
    if (!m_before) return;
    Restore(m_program, m_before->bytes);
    m_before.reset();
}

EditHistory::EditHistory(CVBProgram& program) : m_program(program) {}
EditHistory::~EditHistory() = default;
bool EditHistory::CanUndo() const { return m_done > 0; }
bool EditHistory::CanRedo() const { return m_done < m_steps.size(); }
std::string EditHistory::UndoLabel() const { return CanUndo() ? m_steps[m_done - 1]->label : std::string(); }
std::string EditHistory::RedoLabel() const { return CanRedo() ? m_steps[m_done]->label : std::string(); }

bool EditHistory::Undo() {
    if (!CanUndo()) return false;
    Restore(m_program, m_steps[--m_done]->before);
    return true;
}

bool EditHistory::Redo() {
    if (!CanRedo()) return false;
    Restore(m_program, m_steps[m_done++]->after);
    return true;
}

void EditHistory::Clear() {
    m_steps.clear();
    m_done = 0;
}

void EditHistory::Record(std::unique_ptr<Step> step) {
    m_steps.resize(m_done);
    m_steps.push_back(std::move(step));
    m_done = m_steps.size();
}

}  // namespace qm
