/*
 * Builds the texts a window shows for a decoded control record: the class name, and the object
 * list's line that joins the record's name, any array index and that class name. ObjectComboLine
 * calls ControlClassName, and both return an empty string for a record with no entries.
 */
#include "workbench/ControlRecordText.h"

#include "forms/ControlCatalog.h"
#include "forms/FormDecoder.h"
#include "model/VBProgram.h"

namespace qm {

std::string ControlClassName(const CVBProgram& program, const ControlRecord& record) {
    if (record.empty()) return {};
    // The class comes from the key of the record's first entry, the same key that ObjectComboLine
    // reads for the array index.
    const uint32_t classIndex = KeyClassIndex(record.front().key);
    if (classIndex == kClassExternal) {
        ControlHeader header;
        ReadControlHeader(program, record, header);  // fields it cannot read stay empty
        std::string type = program.ToUtf8(header.externalClass);
        // For a stored type "Lib.Button" the text after the first dot, "Button", is returned; a
        // type with no dot is returned whole.
        size_t dot = type.find('.');
        return dot == std::string::npos ? type : type.substr(dot + 1);
    }
    const ControlTypeInfo* row = GetControlType(classIndex);
    // A class index the catalog has no row for gives an empty name.
    return row ? std::string(row->name) : std::string();
}

std::string ObjectComboLine(const CVBProgram& program, const ControlRecord& record) {
    if (record.empty()) return {};
    const uint32_t key = record.front().key;
    std::string name = program.ToUtf8(ControlRecordName(program.FileCopy(), record));
    std::string className = ControlClassName(program, record);
    // Three blanks separate the name from the class, for example "Text1(3)   " followed by the
    // class name for an array member.
    if (KeyIsArrayMember(key)) return name + "(" + std::to_string(KeyArrayIndex(key)) + ")   " + className;
    return name + "   " + className;
}

}  // namespace qm
