// The application's string table and the sink through which the engine reports to
// the user. The engine never shows anything itself: the workbench shows a message
// box, the command-line tool prints to stderr, tests record.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

enum MessageId : unsigned {
    IDS_OLE_INIT_FAILED = 61446,
    IDS_NOT_EXE = 61447,
    IDS_NOT_PE = 61448,
    IDS_OUT_OF_MEMORY = 61449,
    IDS_NOT_VB = 61450,
    IDS_PICTURE_TOO_BIG = 61451,
    IDS_PICTURE_LOAD_FAILED = 61452,
    IDS_SAVE_FAILED = 61453,
    IDS_STRING_OVERFLOW = 61454,
    IDS_MAYBE_PACKED = 61455,
    IDS_FIND_STRING = 61456,
    IDS_STRING_NOT_FOUND = 61457,
    IDS_UNKNOWN_FORMAT = 61458,
    IDS_UNKNOWN_PROPERTY = 61459,
    // Edits that change sizes.
    IDS_NO_SECTION_ROOM = 61460,
    IDS_EDIT_ROOM_FULL = 61461,
    IDS_FORM_DATA_UNSAFE = 61462,
    IDS_STRING_REFS_UNKNOWN = 61463,
    IDS_SIGNATURE_DROPPED = 61464,
    // Refusals of a property value that say why; their texts are formats (FormatMessageText).
    IDS_VALUE_OUT_OF_RANGE = 61490,     // %1: the smallest value, %2: the largest
    IDS_TEXT_NOT_IN_CODE_PAGE = 61491,  // %1: the program's code page
    IDS_NOT_AN_OPTION = 61492,
    // Picture replacement; texts with %1, %2, ..., filled in by FormatMessageText.
    IDS_PICTURE_TOO_BIG_SIZES = 61480,  // image bytes, slot bytes, formats taken
    IDS_PICTURE_WRONG_FORMAT = 61481,   // formats taken
    IDS_PICTURE_NOT_FILE = 61482,       // (no arguments)
    IDS_PICTURE_FILE_TOO_BIG = 61483,   // file bytes, bytes read at most
    // Save.
    IDS_BACKUP_FAILED = 61520,
    // Native listings: the disassembler library could not be loaded (%1: its name and why).
    IDS_DISASSEMBLER_MISSING = 61640,
    // A run that meets one of its bounds (RunBudget): the program is shown in part.
    IDS_RUN_WORK_BOUND = 61620,
    IDS_RUN_OUTPUT_BOUND = 61621,
    // The analyst's notes beside the program (FILE.qmproj).
    IDS_NOTES_READ_FAILED = 61660,  // %1: the notes file, %2: why
    IDS_NOTES_SAVE_FAILED = 61661,  // %1: the notes file, %2: why
    IDS_PROC_NAME_INVALID = 61662,  // %1: the name
};

enum class MessageIcon { Error, Information, Question, Warning };

// The language of the texts shown to the user. Chinese is the program's own; every
// other language is a translation of it.
enum class Language { Chinese, English };

// The environment variable that chooses the language for one run ("en", "zh_CN.UTF-8", ...).
inline constexpr const char* kLanguageVariable = "QUILLMARSH_LANG";

// "zh" or "en", alone or LANG-style with territory, code set and modifier ("en_GB.UTF-8");
// nothing for any other name.
std::optional<Language> ParseLanguage(std::string_view name);

// The language of MessageText, LocalText and SystemErrorText, for the whole process;
// Chinese until set. Set once at start-up, before any message is shown.
void SetMessageLanguage(Language language);
Language MessageLanguage();

// The UTF-8 text of a string-table id in the message language, or an empty view for an
// unknown id.
std::string_view MessageText(unsigned id);
// The same text in a given language.
std::string_view MessageText(unsigned id, Language language);

// The text of a string-table id with "%1", "%2", ... replaced by values[0], values[1], ...
std::string FormatMessageText(unsigned id, std::initializer_list<std::string_view> values);

// Caption of the box that shows a system error text. Sinks show it through LocalText.
inline constexpr std::string_view kSystemErrorCaption = "错误";

// An engine text outside the numbered table (a caption, a progress title), given by its
// Chinese text, in the message language; the text itself when it has no translation.
std::string_view LocalText(std::string_view chinese);

class IMessageSink {
public:
    virtual ~IMessageSink() = default;
    // A string-table message with its icon.
    virtual void ShowMessage(unsigned id, MessageIcon icon) = 0;
    // A system error text under a caption.
    virtual void ShowSystemText(const std::string& text, std::string_view caption) = 0;
    // A string-table message whose text is a format, with its values filled in
    // (FormatMessageText). A sink that only notes ids keeps this default, which drops them.
    virtual void ShowFilledMessage(unsigned id, MessageIcon icon, const std::string& text) {
        static_cast<void>(text);
        ShowMessage(id, icon);
    }
};

// Drops every message; for callers that only want the result.
class NullMessageSink final : public IMessageSink {
public:
    void ShowMessage(unsigned, MessageIcon) override {}
    void ShowSystemText(const std::string&, std::string_view) override {}
};

}  // namespace qm
