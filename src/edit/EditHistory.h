// Undo and Redo of edits. An EditTransaction groups the edits of one user action (a
// property, a string, a picture, a whole import): until it is committed it can be
// rolled back, leaving every byte and every decoded record as before; committed into
// an EditHistory it becomes one step that Undo and Redo replay.
#pragma once

#include <memory>
#include <string>

#include "model/VBProgram.h"

namespace qm {

class EditHistory;

class EditTransaction {
public:
    // history may be null: the transaction can still be rolled back, but leaves no step.
    EditTransaction(CVBProgram& program, EditHistory* history, std::string label);
    ~EditTransaction();  // rolls back unless committed or rolled back
    EditTransaction(const EditTransaction&) = delete;
    EditTransaction& operator=(const EditTransaction&) = delete;

    // Keeps the edits; records one step in the history when anything changed. Returns
    // whether anything changed.
    bool Commit();
    // Puts everything back as it was when the transaction began.
    void Rollback();

private:
    struct Snapshot;
    CVBProgram& m_program;
    EditHistory* m_history;
    std::string m_label;
    std::unique_ptr<Snapshot> m_before;
};

class EditHistory {
public:
    explicit EditHistory(CVBProgram& program);
    ~EditHistory();
    EditHistory(const EditHistory&) = delete;
    EditHistory& operator=(const EditHistory&) = delete;

    bool CanUndo() const;
    bool CanRedo() const;
    // The label of the step Undo (Redo) would take back (do again); empty when none.
    std::string UndoLabel() const;
    std::string RedoLabel() const;
    // Each returns false when there is no step. Afterwards the model's forms, pictures
    // and strings are as they were after (before) that step: windows list them again.
    bool Undo();
    bool Redo();
    // Forgets every step (after Save: the file now holds the edits).
    void Clear();

private:
    friend class EditTransaction;
    struct Step;
    void Record(std::unique_ptr<Step> step);
    CVBProgram& m_program;
    std::vector<std::unique_ptr<Step>> m_steps;
    size_t m_done = 0;  // steps [0, m_done) are applied
};

}  // namespace qm
