// The P-code disassembler: expands an instruction's description template into the
// comment of its listing line, and recognises the references an instruction makes
// (string constants, declared library functions, other P-code procedures, runtime
// imports, members of intrinsic controls and of other components' interfaces), writing
// an annotation for each.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/ComponentMembers.h"
#include "model/ProcRecord.h"
#include "platform/Bytes.h"

namespace qm {

class CVBProgram;
struct OptionalObjectInfo;
struct RuntimeImport;

// The template tokens, in the order in which they are looked for: the first of this
// order that occurs anywhere in a text is the one rendered next.
inline constexpr std::array<std::string_view, 13> kTemplateTokens = {
    "%i", "%o", "%m1#1", "%m1#2", "%m1#4", "%m2#2", "%m2#4", "%a", "%s2", "%s1", "%p1", "%p2", "%p3",
};

// The index in kTemplateTokens of the first token that occurs in text, or -1.
int FindTemplateToken(std::string_view text);

// A string constant's annotation shows at most this many characters of it (a
// surrogate pair counts as one); a longer constant is cut after a whole character and
// kCutMarker follows its closing quote.
inline constexpr size_t kMaxStringRefChars = 256;
inline constexpr std::string_view kCutMarker = "...";

// Shown in place of a value that cannot be read (a pool entry, method-table entry or
// operand outside the image), one '?' per hexadecimal digit.
inline constexpr char kUnreadableDigit = '?';
// Shown in place of a declared function's library or function name that does not resolve.
inline constexpr std::string_view kUnresolvedName = "?";

// What a listing in progress knows beyond the procedure record.
struct ExpansionContext {
    // Entries of the procedure's constant pool: its object's wConstantCount. An index at or
    // beyond it is not read (compiled programs never use one). SIZE_MAX: not known, and
    // only the image bounds the pool.
    size_t constantCount = SIZE_MAX;
    // The object whose code is being built: a method call ("%p2") goes through its method
    // table. Null: no method call resolves.
    const OptionalObjectInfo* object = nullptr;
};

// Entry index of a procedure's constant pool (its object's lpConstants, whose entries are
// 32-bit values): false for a negative index, which points before the pool, for one at or
// past constantCount, for a pool at 0, and for an entry outside the image.
bool ReadPoolEntry(const CVBProgram& program, uint32_t constantsVa, size_t constantCount, int64_t index,
                   uint32_t& value);

// The name of a procedure found through a call: "sub_%08X" of its ProcDescriptor's VA.
std::string CalledProcName(uint32_t descriptorVa);

// The annotation blocks a listing writes above an instruction: a string constant whose
// first character is at va, shown by its text; a runtime import, by its library and
// name; a procedure found through a call, by its name.
std::string StringRefAnnotation(const CVBProgram& program, uint32_t va);
std::string ImportRefAnnotation(const RuntimeImport& import);
std::string CallRefAnnotation(uint32_t procVa);

// Expands the template of one instruction. operands are the instruction's bytes after
// its opcode; record is the procedure being listed (its address is its first P-code
// byte, its constantsVa its object's constant pool). comment receives the expanded
// text; annotation, for a recognised reference, its annotation block (both are
// replaced, not appended to). Calls are annotated, not followed: FindReference tells
// the listing which procedure an instruction calls.
void ExpandTemplate(const CVBProgram& program, ByteSpan operands, const ProcRecord& record, std::string_view tmpl,
                    std::string& comment, std::string& annotation, const ExpansionContext& context = {});

// What one instruction refers to, found without rendering its text: the open sequence
// keeps these and makes the listing text later. Exactly the references whose annotation
// ExpandTemplate writes: a string constant inside the image, or a P-code procedure
// called through a "BA" stub or the object's method table.
struct InstructionReference {
    enum class Kind { None, String, Call };
    Kind kind = Kind::None;
    uint32_t va = 0;  // the string's first character, or the callee's ProcDescriptor
};
// rowIndex is the instruction's resolved opcode row.
InstructionReference FindReference(const CVBProgram& program, ByteSpan operands, const ProcRecord& record,
                                   uint16_t rowIndex, const ExpansionContext& context = {});

// What an instruction refers to, with the names its annotation shows: the decompiler
// names strings, calls and members from the same references the listing annotates.
struct ReferenceDetail {
    enum class Kind { None, String, Procedure, Declare, Import, Member, Event };
    Kind kind = Kind::None;
    uint32_t va = 0;      // String: its first character; Procedure: its ProcDescriptor
    std::string text;     // String: the constant (UTF-8, at most kMaxStringRefChars characters)
    bool cut = false;     // String: the constant is longer than text
    std::string library;  // Declare, Import: the library; Member, Event: the class name
    std::string name;     // Declare, Import: the function; Member, Event: the member or event
    int32_t accessor = 0; // Member: kAccessorMethod, kAccessorRead or kAccessorWrite
    uint32_t valueKind = 0;  // Member: the catalog's ValueKind of the property's value (0: none known)
    // Member: of another component's interface, whose property reads return through the
    // reference pushed before the paramCount arguments; its default member (DISPID 0) is
    // the one the source does not name.
    bool component = false;
    uint16_t paramCount = 0;
    bool defaultMember = false;
};
// The member of an intrinsic control class that a "%p3" method offset names, as
// DescribeReference names it; false when the class has no such member.
bool DescribeMember(uint32_t classIndex, uint16_t methodOffset, ReferenceDetail& detail);
// The member at a vtable offset of another component's interface, as DescribeReference
// names it: its class and name, read or written as the type library says; false when the
// interface is not known or has no member there.
bool DescribeComponentMember(const ComponentInterfaces& interfaces, const InterfaceId& iid, uint16_t vtableOffset,
                             ReferenceDetail& detail);
// rowIndex is the instruction's resolved opcode row.
ReferenceDetail DescribeReference(const CVBProgram& program, ByteSpan operands, const ProcRecord& record,
                                  uint16_t rowIndex, const ExpansionContext& context = {});

}  // namespace qm
