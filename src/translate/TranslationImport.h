// Applying a translation file: each entry whose translation is non-empty and differs is
// written through the same edits as the property and string windows, all in one
// EditTransaction, which is kept only when every entry that was to be applied was (or
// with `partial`, when any was). An entry is applied only to the text its context
// names in this program, and only while that text is still the entry's source: an
// entry of another program or of a stale file is refused, never applied elsewhere.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "edit/EditHistory.h"
#include "export/ExportProgress.h"
#include "model/VBProgram.h"
#include "translate/TranslationFile.h"

namespace qm {

enum class ImportOutcome {
    Applied,       // the program holds the translation
    Unchanged,     // the translation is the text the program holds
    Untranslated,  // no translation: nothing to do
    Fuzzy,         // marked fuzzy (or needing review): skipped, as gettext's tools skip it
    Refused,       // see the reason; with any refusal and no `partial`, nothing is applied
};

enum class RefusalReason {
    None,
    UnknownContext,    // the context names no text of this program
    SourceChanged,     // the program's text is not the entry's source: another program or a stale file
    Plural,            // a program's texts have no plural forms
    Markup,            // markup that stands for no text
    ControlCharacter,  // a control character the program's text does not hold (only TAB, CR and LF may be added)
    InvalidText,       // not UTF-8
    CodePage,          // a character the program's code page cannot hold
    TooLong,           // longer than the text's room (61454)
    Unsafe,            // the edit cannot be made safely: ImportedEntry::message says why
    NotEditable,       // the text's bytes cannot be written
    Duplicate,         // a second entry for a context the file names already
};

struct ImportedEntry {
    std::string context;
    ImportOutcome outcome = ImportOutcome::Untranslated;
    RefusalReason reason = RefusalReason::None;
    unsigned message = 0;  // Unsafe: the message-table id the edit gave (61460 ...)
};

struct ImportReport {
    std::vector<ImportedEntry> entries;  // in the file's order
    bool written = false;                // the program holds the applied entries (committed)
    size_t Count(ImportOutcome outcome) const;
};

// A short English phrase for the reason, as the command-line tool prints it.
std::string_view RefusalText(RefusalReason reason);

// Applies entries to program (forms decoded with properties, strings collected). history
// may be null (the command-line tool). progress sees one step per entry.
ImportReport ImportTranslations(CVBProgram& program, std::span<const TranslationEntry> entries, bool partial,
                                EditHistory* history, IExportProgress& progress);

}  // namespace qm
