/*
 * Applies a translation file's entries to a program in two passes. The first looks each entry up
 * by context in a catalog collected now and decides its outcome from the program as it stands. It
 * gathers the writes as pending edits and merges all items of one list into a single edit. The
 * second pass writes those edits inside one EditTransaction and marks every entry of a refused
 * edit as refused. The counts of outcomes then decide whether the transaction is committed or
 * rolled back.
 */
#include "translate/TranslationImport.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "edit/PropertyEdit.h"
#include "platform/CodePage.h"
#include "strings/StringEdit.h"
#include "translate/TextCatalog.h"

namespace qm {

namespace {

// C0 controls, DEL and the C1 range U+0080 to U+009F, tested on decoded code points rather than
// bytes.
bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Whether the translation is well-formed UTF-8 and adds no control character but TAB,
// CR and LF, and those the program's text holds already.
RefusalReason CheckCharacters(std::string_view source, std::string_view target) {
    // A control character the source already holds may stay in the translation: a source with a
    // form feed lets the target keep one, while a source without it has the target's form feed
    // refused.
    std::unordered_set<char32_t> allowed = {U'\t', U'\r', U'\n'};
    char32_t c = 0;
    for (size_t at = 0; at < source.size();) {
        const size_t n = Utf8SequenceAt(source, at, c);
        // A malformed source sequence only ends the scan, so just the controls before it are
        // allowed; the source itself is never refused here.
        if (n == 0) break;
        if (IsControl(c)) allowed.insert(c);
        at += n;
    }
    for (size_t at = 0; at < target.size();) {
        const size_t n = Utf8SequenceAt(target, at, c);
        if (n == 0) return RefusalReason::InvalidText;
        if (IsControl(c) && !allowed.contains(c)) return RefusalReason::ControlCharacter;
        at += n;
    }
    return RefusalReason::None;
}

// The last message an edit gave: a refusal is the entry's reason in the report, never a
// message box of its own.
class LastMessage final : public IMessageSink {
public:
    // Keeps only the id of the latest message and drops system texts, so an edit that would show a
    // message box leaves its reason here for the report instead.
    void ShowMessage(unsigned id, MessageIcon) override { this->id = id; }
    void ShowSystemText(const std::string&, std::string_view) override {}
    unsigned id = 0;
};

struct Refusal {
    RefusalReason reason = RefusalReason::None;
    unsigned message = 0;
};

Refusal RefusalOf(EditResult result, unsigned message) {
    // Written and Unchanged are no refusal, and only Refused carries the message id the edit gave;
    // any value outside the switch is treated as NotEditable.
    switch (result) {
        case EditResult::Written:
        case EditResult::Unchanged: return {};
        case EditResult::Overflow: return {RefusalReason::TooLong};
        case EditResult::Invalid: return {RefusalReason::CodePage};
        case EditResult::NotEditable: return {RefusalReason::NotEditable};
        case EditResult::Refused: return {RefusalReason::Unsafe, message};
    }
    return {RefusalReason::NotEditable};
}

// A string that cannot grow is refused with 61454, or with the reason it cannot (61463).
Refusal RefusalOf(ReplaceResult result, unsigned message) {
    switch (result) {
        case ReplaceResult::Written: return {};
        case ReplaceResult::Overflow:
            // An overflow that comes with the plain overflow message, or with none, is TooLong;
            // any other message gives the reason the string cannot grow, so the entry is Unsafe
            // with that message.
            return message == IDS_STRING_OVERFLOW || message == 0 ? Refusal{RefusalReason::TooLong}
                                                                  : Refusal{RefusalReason::Unsafe, message};
        case ReplaceResult::InvalidText: return {RefusalReason::InvalidText};
        case ReplaceResult::NotAString: return {RefusalReason::NotEditable};
    }
    return {RefusalReason::NotEditable};
}

// One edit to make: a property text, a whole list (its entries' items), or a string.
struct PendingEdit {
    const CatalogText* text = nullptr;     // the first entry's text (for a list, any item of it)
    std::vector<size_t> entries;           // report positions this edit applies
    std::string value;                     // Property, StringConstant
    std::map<size_t, std::string> items;   // ListItem: position -> translation
};

// Writes one pending edit into the working copy.
Refusal Apply(CVBProgram& program, const PendingEdit& edit) {
    const CatalogText& t = *edit.text;
    LastMessage sink;
    if (t.source == TextSource::StringConstant) {
        // The constant is looked up again by its key in the working copy, and a key no longer
        // present refuses the edit.
        const StringEntry* entry = program.m_strings.Find(t.stringKey);
        if (!entry) return {RefusalReason::NotEditable};
        const ReplaceResult result = ReplaceString(program, entry->key, std::string_view(edit.value), sink);
        return RefusalOf(result, sink.id);
    }
    const std::vector<PropertyItem> items = PropertyItems(program, t.form, t.control);
    const PropertyItem* item = FindPropertyItem(items, t.item);
    // Property and list edits start from the control's current value and change only the
    // translated parts, so a list keeps every item the file does not translate.
    PropertyEditValue value;
    if (!item || !ReadPropertyValue(program, t.form, t.control, *item, value)) return {RefusalReason::NotEditable};
    if (t.source == TextSource::Property) {
        value.text = edit.value;
    } else {
        for (const auto& [position, text] : edit.items) {
            // A list index beyond the current list refuses the whole list edit, and with it every
            // entry merged into that edit.
            if (position >= value.texts.size()) return {RefusalReason::NotEditable};
            value.texts[position] = text;
        }
    }
    const EditResult result = ApplyPropertyEdit(program, t.form, t.control, *item, value, sink);
    return RefusalOf(result, sink.id);
}

}  // namespace

size_t ImportReport::Count(ImportOutcome outcome) const {
    return static_cast<size_t>(
        std::count_if(entries.begin(), entries.end(), [&](const ImportedEntry& e) { return e.outcome == outcome; }));
}

std::string_view RefusalText(RefusalReason reason) {
    switch (reason) {
        case RefusalReason::None: return "";
        case RefusalReason::UnknownContext: return "names no text of this program";
        case RefusalReason::SourceChanged: return "the program's text is not the entry's source (another program or a stale file)";
        case RefusalReason::Plural: return "plural forms: a program's texts have none";
        case RefusalReason::Markup: return "markup that stands for no text";
        case RefusalReason::ControlCharacter: return "a control character the text does not hold";
        case RefusalReason::InvalidText: return "not UTF-8";
        case RefusalReason::CodePage: return "a character the program's code page cannot hold";
        case RefusalReason::TooLong: return "longer than the text's room";
        case RefusalReason::Unsafe: return "cannot be written safely";
        case RefusalReason::NotEditable: return "the text cannot be written";
        case RefusalReason::Duplicate: return "a second entry for the same text";
    }
    return "";
}

ImportReport ImportTranslations(CVBProgram& program, std::span<const TranslationEntry> entries, bool partial,
                                EditHistory* history, IExportProgress& progress) {
    ImportReport report;
    // The catalog is collected from this program now, so an entry can only reach the text its
    // context names here; the map's keys view the catalog's strings, which live until the function
    // returns.
    const TextCatalog catalog = CollectTexts(program);
    std::unordered_map<std::string_view, const CatalogText*> byContext;
    for (const CatalogText& t : catalog.texts) byContext.emplace(t.context, &t);

    // First decide every entry from the program as it stands, then write.
    std::vector<PendingEdit> edits;
    std::map<std::tuple<size_t, size_t, std::string>, size_t> listEdits;  // a list's edit in edits
    std::unordered_set<std::string_view> contexts;
    report.entries.reserve(entries.size());
    for (const TranslationEntry& e : entries) {
        ImportedEntry& r = report.entries.emplace_back();
        r.context = e.context;
        auto refuse = [&](RefusalReason reason) {
            r.outcome = ImportOutcome::Refused;
            r.reason = reason;
        };
        const auto found = byContext.find(e.context);
        // A repeated context is refused before any other check, even when it is untranslated, so
        // only its first entry counts. Empty and fuzzy targets are skipped before the lookup, so
        // untranslated entries of another program report no UnknownContext.
        if (!contexts.insert(e.context).second) {
            refuse(RefusalReason::Duplicate);
        } else if (e.plural) {
            refuse(RefusalReason::Plural);
        } else if (e.markup) {
            refuse(RefusalReason::Markup);
        } else if (e.target.empty()) {
            r.outcome = ImportOutcome::Untranslated;
        } else if (e.fuzzy) {
            r.outcome = ImportOutcome::Fuzzy;
        } else if (found == byContext.end()) {
            refuse(RefusalReason::UnknownContext);
        } else if (found->second->text != e.source) {
            refuse(RefusalReason::SourceChanged);
        } else if (e.target == e.source) {
            r.outcome = ImportOutcome::Unchanged;
        } else if (const RefusalReason bad = CheckCharacters(e.source, e.target); bad != RefusalReason::None) {
            refuse(bad);
        } else {
            const CatalogText& t = *found->second;
            std::string bytes;
            // Property and list texts are converted to the program's code page here, so a
            // character the page cannot hold is refused before anything is written; string
            // constants are left to ReplaceString's own checks.
            if (t.source != TextSource::StringConstant && !Utf8ToCodePage(e.target, program.CodePage(), bytes)) {
                refuse(RefusalReason::CodePage);
                continue;
            }
            const size_t position = report.entries.size() - 1;
            if (t.source == TextSource::ListItem) {
                // Items of one list share the key of form, control and property item.
                // "lstColors.List[1]" and "lstColors.List[3]" thus become one edit whose items map
                // 1 and 3 to their translations, and whose entries hold both report positions.
                auto [at, added] = listEdits.try_emplace({t.form, t.control, t.item}, edits.size());
                if (added) edits.push_back({&t, {}, {}, {}});
                edits[at->second].entries.push_back(position);
                edits[at->second].items[t.listIndex] = e.target;
            } else {
                edits.push_back({&t, {position}, e.target, {}});
            }
            r.outcome = ImportOutcome::Applied;
        }
    }

    EditTransaction transaction(program, history, "导入翻译文件");
    progress.Begin(LocalText("导入翻译文件"), static_cast<int>(std::min<size_t>(edits.size(), INT32_MAX)));
    int done = 0;
    for (const PendingEdit& edit : edits) {
        // A refused edit does not stop the loop: the remaining edits are still written, and
        // whether to keep any of them is decided after all have run.
        if (const Refusal refusal = Apply(program, edit); refusal.reason != RefusalReason::None)
            for (size_t position : edit.entries) {
                report.entries[position].outcome = ImportOutcome::Refused;
                report.entries[position].reason = refusal.reason;
                report.entries[position].message = refusal.message;
            }
        progress.SetPos(++done);
    }
    progress.End();
    const bool refused = report.Count(ImportOutcome::Refused) > 0;
    // Refusals decided before writing count just like those from edits. With one Applied entry and
    // one SourceChanged entry and no partial, everything is rolled back and written stays false,
    // though the first entry still reads Applied. Nothing applied also rolls back.
    if ((refused && !partial) || report.Count(ImportOutcome::Applied) == 0) {
        transaction.Rollback();
        return report;
    }
    transaction.Commit();
    report.written = true;
    return report;
}

}  // namespace qm
