/*
 * Undo and Redo are built from a snapshot taken when a transaction opens and compared with the
 * model when it commits. An EditTransaction copies the whole working copy, every string entry and
 * the forms' rooms. Commit keeps only the byte units that differ, the string entries that changed
 * and both room lists, and hands that step to EditHistory. Undo and Redo pass one side of a step
 * to PutBack, which writes the bytes, puts the strings and rooms back, then reloads the layout and
 * decodes the forms again. Rollback uses the same PutBack with the whole snapshot as one range.
 */
#include "edit/EditHistory.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "forms/FormDecoder.h"

namespace qm {

namespace {

// Bytes compared as one unit when a step's changes are found; neighbouring changed units
// make one range.
constexpr size_t kDiffUnit = 64;

// The part of the model an edit changes besides the working copy's bytes, which the
// bytes alone cannot give back: where each string is now and how much room it has, and
// the room of each form's data block.
struct EditState {
    std::vector<StringEntry> strings;  // in the map's order
    std::vector<uint32_t> formRooms;
};

// Copies each string entry, which holds its place and room, and the rooms of the forms, so either
// can be compared later or put back.
EditState StateOf(const CVBProgram& program) {
    EditState state;
    state.strings.reserve(program.m_strings.size());
    program.m_strings.ForEach([&](const StringEntry& e) { state.strings.push_back(e); });
    state.formRooms = program.m_formRooms;
    return state;
}

// Both byte vectors of a range have the same length, and the bytes past the end of a file are
// stored as zeros.
struct Range {
    size_t offset = 0;
    std::vector<uint8_t> before, after;
};

// The working copy's bytes as they were, the strings' places and the forms' rooms put
// back; the image, the section table and the decoded forms made again from them.
void PutBack(CVBProgram& program, size_t fileSize, const std::vector<Range>& ranges, bool after,
             const std::vector<StringEntry>& strings, const std::vector<uint32_t>& formRooms) {
    // The buffers are resized to the target size first, so that each range can be copied into
    // place. A range that runs past the new end is cut at that end.
    program.ResizeBuffers(fileSize, program.Image().size);
    uint8_t* base = program.MutableFileCopy();
    for (const Range& r : ranges) {
        const std::vector<uint8_t>& bytes = after ? r.after : r.before;
        if (r.offset < fileSize) std::memcpy(base + r.offset, bytes.data(), std::min(bytes.size(), fileSize - r.offset));
    }
    // An entry is put back only if a string with its key still exists. A key that is no longer in
    // the map is skipped.
    for (const StringEntry& e : strings)
        if (StringEntry* now = program.m_strings.Find(e.key)) *now = e;
    program.m_formRooms = formRooms;
    // The layout is reloaded before the forms are parsed, because the parser reads the bytes and
    // rooms that were just restored. Messages from that parse are dropped, since it only decodes
    // again what was decoded before.
    program.ReloadLayout();
    NullMessageSink quiet;
    ParseForms(program, program.m_bPropertiesDecoded, quiet);
}

}  // namespace

struct EditTransaction::Snapshot {
    std::vector<uint8_t> bytes;
    EditState state;
};

struct EditHistory::Step {
    std::string label;
    size_t sizeBefore = 0, sizeAfter = 0;
    std::vector<Range> ranges;  // before and after of every byte that differs (both sizes covered)
    std::vector<StringEntry> stringsBefore, stringsAfter;  // the entries that changed
    std::vector<uint32_t> roomsBefore, roomsAfter;
};

EditTransaction::EditTransaction(CVBProgram& program, EditHistory* history, std::string label)
    : m_program(program), m_history(history), m_label(std::move(label)) {
    const ByteSpan copy = program.FileCopy();
    // The snapshot is a full copy of the file, so Rollback works even when no history is given.
    m_before = std::make_unique<Snapshot>(Snapshot{{copy.data, copy.data + copy.size}, StateOf(program)});
}

// After Commit or Rollback, m_before is null and this destructor does nothing.
EditTransaction::~EditTransaction() { Rollback(); }

bool EditTransaction::Commit() {
    if (!m_before) return false;
    auto step = std::make_unique<EditHistory::Step>();
    step->label = m_label;
    const std::vector<uint8_t>& old = m_before->bytes;
    const ByteSpan now = m_program.FileCopy();
    step->sizeBefore = old.size();
    step->sizeAfter = now.size;
    const size_t span = std::max(old.size(), now.size);
    auto byteAt = [](const uint8_t* p, size_t size, size_t i) { return i < size ? p[i] : uint8_t{0}; };
    for (size_t unit = 0; unit < span; unit += kDiffUnit) {
        const size_t end = std::min(span, unit + kDiffUnit);
        // A unit that reaches past the end of either file always counts as changed. Example: old
        // 200 bytes, new 210, byte 70 edited. Units 64 and 192 differ, giving two ranges, because
        // 64 plus 64 is not 192. The range at 192 holds 8 old bytes plus 10 zeros before, and 18
        // new bytes after.
        const bool same = end <= old.size() && end <= now.size
                              ? std::memcmp(old.data() + unit, now.data + unit, end - unit) == 0
                              : false;
        if (same) continue;
        if (step->ranges.empty() || step->ranges.back().offset + step->ranges.back().before.size() != unit)
            step->ranges.push_back({unit, {}, {}});
        Range& r = step->ranges.back();
        for (size_t i = unit; i < end; ++i) {
            r.before.push_back(byteAt(old.data(), old.size(), i));
            r.after.push_back(byteAt(now.data, now.size, i));
        }
    }
    const EditState after = StateOf(m_program);
    // Only strings that exist both before and now are compared.
    for (const StringEntry& e : m_before->state.strings) {
        const StringEntry* a = m_program.m_strings.Find(e.key);
        if (a && (a->chars != e.chars || a->room != e.room || a->place != e.place)) {
            step->stringsBefore.push_back(e);
            step->stringsAfter.push_back(*a);
        }
    }
    step->roomsBefore = std::move(m_before->state.formRooms);
    step->roomsAfter = after.formRooms;
    const bool changed = !step->ranges.empty() || !step->stringsBefore.empty() || step->roomsBefore != step->roomsAfter;
    m_before.reset();
    // A commit that changes nothing leaves no step. Without a history, the edits are kept but
    // cannot be undone.
    if (changed && m_history) m_history->Record(std::move(step));
    return changed;
}

void EditTransaction::Rollback() {
    if (!m_before) return;
    const ByteSpan now = m_program.FileCopy();
    const bool same = now.size == m_before->bytes.size() &&
                      (now.size == 0 || std::memcmp(now.data, m_before->bytes.data(), now.size) == 0);
    // If the bytes and rooms are unchanged, only the string entries are put back, and the forms
    // are not decoded again.
    if (!same || m_before->state.formRooms != m_program.m_formRooms) {
        PutBack(m_program, m_before->bytes.size(), {{0, m_before->bytes, m_before->bytes}}, false,
                m_before->state.strings, m_before->state.formRooms);
    } else {
        for (const StringEntry& e : m_before->state.strings)
            if (StringEntry* now = m_program.m_strings.Find(e.key)) *now = e;
    }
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
    // m_done is decremented first, so it indexes the last applied step. Redo reads the step at
    // m_done, then increments it.
    const Step& s = *m_steps[--m_done];
    PutBack(m_program, s.sizeBefore, s.ranges, false, s.stringsBefore, s.roomsBefore);
    return true;
}

bool EditHistory::Redo() {
    if (!CanRedo()) return false;
    const Step& s = *m_steps[m_done++];
    PutBack(m_program, s.sizeAfter, s.ranges, true, s.stringsAfter, s.roomsAfter);
    return true;
}

void EditHistory::Clear() {
    m_steps.clear();
    m_done = 0;
}

void EditHistory::Record(std::unique_ptr<Step> step) {
    // Recording a step drops every step that was undone and not redone, so there is nothing left
    // to redo.
    m_steps.resize(m_done);
    m_steps.push_back(std::move(step));
    m_done = m_steps.size();
}

}  // namespace qm
