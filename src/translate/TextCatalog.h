// The texts a translator localizes: every caption, text, tool tip and list item of
// every control and form, and every string constant, each under a context that names
// it in this program alone ("frmMain.cmdOK.Caption", "frmMain.lstColors.List[3]",
// "frmMain.cmdGo(2).Caption", "string 0x00412A30"), in a stable order. Export writes
// the catalog; import looks each entry's context up in a fresh catalog of the program
// it is applied to, so that an entry is never applied to any other text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/VBProgram.h"

namespace qm {

enum class TextSource { Property, ListItem, StringConstant };

struct CatalogText {
    std::string context;
    std::string text;                     // UTF-8
    std::vector<std::string> references;  // string constants: "Object.procedure" of each use
    std::string_view noTranslateReason;   // why it looks like text only a program reads; empty: none
    TextSource source = TextSource::Property;
    size_t form = 0;     // Property, ListItem: position in m_forms
    size_t control = 0;  // Property, ListItem: position in the form's ControlList
    std::string item;    // Property, ListItem: the property item's name ("Caption", "List")
    size_t listIndex = 0;    // ListItem: the item's position in the list
    uint32_t stringKey = 0;  // StringConstant: its RVA, as the string window and `strings` show it
};

struct TextCatalog {
    std::string programName;  // the project name, UTF-8
    unsigned codePage = 0;
    std::vector<CatalogText> texts;
};

// The property items whose texts are translated (Caption, Text, ToolTipText, List);
// the other texts (names, data fields, link topics, font names, tags) are read by
// programs, not people.
bool IsTranslatedProperty(std::string_view itemName);

// Every non-empty text of the program: forms in the model's order, each control's
// translated properties in entry order (list items by position), then the string
// constants by RVA. Reads the decoded forms and properties and the string map; the
// code listing, when built, gives the references. Two texts that would share a
// context (a damaged file naming two controls alike) are both left out.
TextCatalog CollectTexts(const CVBProgram& program);

// Why a text looks like one that only a program reads ("looks like an identifier", a
// file name or path, a registry key, a format string, SQL; "has no letters"), or empty
// when it looks like words for people. A hint for translators and their tools, never a filter.
std::string_view NoTranslateReason(std::string_view text);

}  // namespace qm
