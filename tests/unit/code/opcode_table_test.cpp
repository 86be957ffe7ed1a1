// The P-code opcode table: its figures, rows on every page, the
// index rule, alias resolution and instruction lengths over bounded input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "code/OpcodeTable.h"

namespace qm {
namespace {

// Parses exactly the two hex digits given with std::stoi in base 16, so "FB" gives 0xFB. Non-hex
// text makes std::stoi throw, which fails the calling test.
uint8_t HexByte(std::string_view two) {
    return static_cast<uint8_t>(std::stoi(std::string(two), nullptr, 16));
}

// Row index of an opcode written as in the reference table: "F5" or "FB01".
uint16_t IndexOf(std::string_view hex) {
    // Four characters are a lead byte and a second byte, so "FB01" is OpcodeIndex(0xFB, 0x01) =
    // 251 * 256 + 1 - 64005 = 252. Two characters are a single-byte opcode.
    return hex.size() == 4 ? OpcodeIndex(HexByte(hex.substr(0, 2)), HexByte(hex.substr(2, 2)))
                           : OpcodeIndex(HexByte(hex));
}

// Returns the raw row and does not follow aliases, so an alias row shows its "DOC" mnemonic and
// its encoded target in `length`.
const OpcodeInfo& Row(std::string_view hex) { return kOpcodeTable[IndexOf(hex)]; }

// Follows aliases through ResolveOpcode, so "51" yields the row of 3E rather than the alias row.
const OpcodeInfo& Resolved(std::string_view hex) {
    const OpcodeInfo* row = ResolveOpcode(IndexOf(hex));
    // A null result records a failure. Row 0 is returned in its place so the caller's expectations
    // run on a real row instead of dereferencing null.
    EXPECT_NE(row, nullptr);
    return row ? *row : kOpcodeTable[0];
}

// Counts alias hops by hand, independently of ResolveOpcode, so the two can be compared.
int AliasSteps(uint16_t index) {
    int steps = 0;
    // The cap of ten hops stops a cyclic chain. Such a chain reports 11 and fails the
    // kMaxAliasSteps check instead of looping forever.
    while (kOpcodeTable[index].IsAlias() && steps <= 10) {
        index = AliasTargetIndex(kOpcodeTable[index]);
        ++steps;
    }
    return steps;
}

// The span points into the vector's storage, so the vector must outlive every decode that uses the
// span.
ByteSpan Span(const std::vector<uint8_t>& bytes) { return {bytes.data(), bytes.size()}; }

// ---- The table's figures ----

TEST(OpcodeTable, HasOneRowPerOpcode) {
    // 1531 rows are 251 single-byte opcodes (00 to FA) plus five lead pages (FB to FF) of 256 rows
    // each.
    EXPECT_EQ(kOpcodeTable.size(), 1531u);
    EXPECT_EQ(kOpcodeCount, 251u + 5u * 256u);
}

TEST(OpcodeTable, CountsMatchSpec) {
    // Each row falls into exactly one of alias, unknown or named. Templates are counted over every
    // non-alias row, whatever its category.
    size_t named = 0, aliases = 0, unknown = 0, templates = 0;
    std::set<std::string_view> distinct;
    for (const OpcodeInfo& row : kOpcodeTable) {
        if (row.IsAlias()) {
            ++aliases;
        } else if (row.IsUnknown()) {
            ++unknown;
        } else {
            ++named;
            distinct.insert(row.mnemonic);
        }
        if (!row.IsAlias() && row.HasTemplate()) ++templates;
    }
    // 1082 + 264 + 185 = 1531, so the three categories cover the whole table.
    EXPECT_EQ(named, 1082u);
    EXPECT_EQ(aliases, 264u);
    EXPECT_EQ(unknown, 185u);
    EXPECT_EQ(templates, 279u);
    // Fewer distinct mnemonics than named rows, because rows share mnemonics: EqI2 appears on
    // three rows.
    EXPECT_EQ(distinct.size(), 817u);
}

TEST(OpcodeTable, VariableLengthRowsAreTheSeven) {
    std::vector<std::string_view> variable;
    for (const OpcodeInfo& row : kOpcodeTable) {
        // Rows are collected in table order, so the comparison also pins the order, not only the
        // set.
        if (row.IsVariableLength()) variable.push_back(row.hexText);
    }
    const std::vector<std::string_view> expected{"29", "32", "36", "FC79", "FC7A", "FC7B", "FC7C"};
    EXPECT_EQ(variable, expected);
    EXPECT_EQ(Row("29").mnemonic, "FFreeAd");
    EXPECT_EQ(Row("32").mnemonic, "FFreeStr");
    EXPECT_EQ(Row("36").mnemonic, "FFreeVar");
    EXPECT_EQ(Row("FC79").mnemonic, "GetRecOwner3");
    EXPECT_EQ(Row("FC7A").mnemonic, "GetRecOwner4");
    EXPECT_EQ(Row("FC7B").mnemonic, "PutRecOwner3");
    EXPECT_EQ(Row("FC7C").mnemonic, "PutRecOwner4");
}

TEST(OpcodeTable, ZeroLengthRowsAreTwoByteOnly) {
    std::vector<std::string_view> zero;
    for (const OpcodeInfo& row : kOpcodeTable) {
        // Alias rows are skipped because their `length` field holds an encoded target, not an
        // instruction length.
        if (!row.IsAlias() && row.length == 0) zero.push_back(row.hexText);
    }
    // The 2 are FBAD and FF1D. The 185 are FF47 to FFFF, 0xFFFF - 0xFF47 + 1 = 185 rows, which
    // matches the count of unknown rows.
    ASSERT_EQ(zero.size(), 2u + 185u);
    EXPECT_EQ(zero[0], "FBAD");
    EXPECT_EQ(zero[1], "FF1D");
    EXPECT_EQ(zero[2], "FF47");
    EXPECT_EQ(zero.back(), "FFFF");
    // IndexOf("FF47") = 1275 + 0x47 = 1346. The loop runs through 1530, the last row, and a
    // uint16_t holds the whole range.
    for (uint16_t i = IndexOf("FF47"); i <= IndexOf("FFFF"); ++i) {
        EXPECT_TRUE(kOpcodeTable[i].IsUnknown()) << kOpcodeTable[i].hexText;
        EXPECT_FALSE(kOpcodeTable[i].HasTemplate());
    }
    // FF46 sits just below the unknown run, and is an alias that leads through FB00.
    EXPECT_FALSE(Row("FF46").IsUnknown());
}

TEST(OpcodeTable, LengthsAreInRange) {
    for (const OpcodeInfo& row : kOpcodeTable) {
        if (row.IsAlias()) continue;
        // -1 marks a variable-length row. The upper bound 11 is FEAB LateIdNamedCallLdVar.
        EXPECT_GE(row.length, -1) << row.hexText;
        EXPECT_LE(row.length, 11) << row.hexText;
        // Zero length is allowed only on two-byte opcodes, where the instruction still takes the
        // lead byte (see ZeroLengthRowsConsumeOnlyTheLeadByte).
        if (row.hexText.size() == 2) {
            EXPECT_NE(row.length, 0) << row.hexText;
        }
    }
}

TEST(OpcodeTable, AliasChainsEndWithinTwoSteps) {
    int longest = 0;
    for (size_t i = 0; i < kOpcodeCount; ++i) {
        const int steps = AliasSteps(static_cast<uint16_t>(i));
        EXPECT_LE(steps, kMaxAliasSteps) << kOpcodeTable[i].hexText;
        longest = std::max(longest, steps);
        // ResolveOpcodeIndex must land inside the table on a row that is not an alias. A non-alias
        // row must resolve to itself.
        const uint16_t resolved = ResolveOpcodeIndex(static_cast<uint16_t>(i));
        ASSERT_LT(resolved, kOpcodeCount);
        EXPECT_FALSE(kOpcodeTable[resolved].IsAlias());
        if (!kOpcodeTable[i].IsAlias()) {
            EXPECT_EQ(resolved, i);
        }
    }
    // The longest chain is FB04 to FB00 to 01: two hops.
    EXPECT_EQ(longest, 2);
    EXPECT_EQ(AliasSteps(IndexOf("FB04")), 2);
    EXPECT_EQ(AliasSteps(IndexOf("FB00")), 1);
}

TEST(OpcodeTable, HexTextNamesEachRowsOpcode) {
    char buf[8];
    for (unsigned b0 = 0; b0 <= 0xFF; ++b0) {
        // Bytes FB to FF lead a second byte. Every other byte is a whole opcode.
        const bool lead = b0 >= 0xFB;
        // The inner loop runs once (b1 = 0) for a single byte and 256 times for a lead, so 251 + 5
        // * 256 = 1531 rows are each checked once.
        for (unsigned b1 = 0; b1 <= (lead ? 0xFFu : 0u); ++b1) {
            if (lead) {
                // Eight bytes hold four hex digits and the terminating NUL.
                std::snprintf(buf, sizeof buf, "%02X%02X", b0, b1);
            } else {
                std::snprintf(buf, sizeof buf, "%02X", b0);
            }
            EXPECT_EQ(kOpcodeTable[OpcodeIndex(static_cast<uint8_t>(b0), static_cast<uint8_t>(b1))]
                          .hexText,
                      buf);
        }
    }
}

TEST(OpcodeTable, MnemonicsHaveOneTo22Characters) {
    size_t longer = 0;
    for (const OpcodeInfo& row : kOpcodeTable) {
        EXPECT_GE(row.mnemonic.size(), 1u);
        EXPECT_LE(row.mnemonic.size(), 22u);
        if (row.mnemonic.size() > 19) ++longer;
    }
    EXPECT_EQ(longer, 5u);  // in the listing, five mnemonics lose their closing tab
    // The longest mnemonic, exactly at the 22-character bound.
    EXPECT_EQ(Row("FF30").mnemonic, "ExitProcFrameCbHresult");
    EXPECT_EQ(Row("FF30").mnemonic.size(), 22u);
}

TEST(OpcodeTable, EnumeratingMnemonicsWalksEveryRow) {
    std::vector<std::string_view> all;
    for (const OpcodeInfo& row : kOpcodeTable) all.push_back(row.mnemonic);
    ASSERT_EQ(all.size(), 1531u);
    // The sentinel mnemonics occur exactly as often as the alias and unknown rows counted in
    // CountsMatchSpec.
    EXPECT_EQ(std::count(all.begin(), all.end(), kAliasMnemonic), 264);
    EXPECT_EQ(std::count(all.begin(), all.end(), kUnknownMnemonic), 185);
    EXPECT_EQ(std::count(all.begin(), all.end(), "EqI2"), 3);  // C6, FB29, FB2A
}

// ---- Rows on every page ----

void ExpectRow(std::string_view hex, int16_t length, std::string_view mnemonic,
               std::string_view description) {
    // Checks the row as stored, with no alias resolution.
    const OpcodeInfo& row = Row(hex);
    EXPECT_EQ(row.hexText, hex);
    EXPECT_EQ(row.length, length) << hex;
    EXPECT_EQ(row.mnemonic, mnemonic) << hex;
    EXPECT_EQ(row.description, description) << hex;
}

TEST(OpcodeTable, SingleByteRows) {
    ExpectRow("00", 2, "LargeBos", "IDE beginning of line with %m1#1 byte codes");
    ExpectRow("01", 5, "InvalidExcode", "");
    ExpectRow("02", 2, "SelectCaseByte", "IDE beginning of line with %m1#1 byte codes ");
    // An alias: 0x0001 encodes target 01 InvalidExcode.
    ExpectRow("03", 0x0001, "DOC", "");
    ExpectRow("0D", 5, "VCallHresult", "Call %p3");
    ExpectRow("0F", 3, "VCallAd", "Return the control index %i");
    ExpectRow("1A", 3, "FFree1Ad", "Push [%a]; Call [[[%a]]+8]; [[%a]]=0 ");
    ExpectRow("1B", 3, "LitStr", "Push %s1");
    // -1 marks variable length, with a 16-bit count of operand bytes after the opcode.
    ExpectRow("32", -1, "FFreeStr", "Do SysFreeString [arg_n]; [arg_n]=0 %m1#2/2 times ~ arg ");
    ExpectRow("3A", 5, "LitVarStr", "PushVarString %s2");
    ExpectRow("3E", 3, "FLdZeroAd", "Push DWORD [%a]; [%a]=0");
    // An alias to 3E FLdZeroAd, whose target is stored in the low byte.
    ExpectRow("51", 0x003E, "DOC", "");
    ExpectRow("61", 7, "LateIdLdVar", "");
    ExpectRow("E4", 1, "CI2I4", "Verify [stack] high word is 0000, ECX=[ECX] ");
    ExpectRow("F5", 5, "LitI4", "Push %m1#4");
    ExpectRow("F6", 9, "LitCy", "Push %m2#4; Push %m1#4");
    ExpectRow("F9", 5, "LitR4FP", "Fld imm");
    ExpectRow("FA", 9, "LitDate", "");
}

TEST(OpcodeTable, LeadFBRows) {
    ExpectRow("FB00", 0x0001, "DOC", "");
    ExpectRow("FB01", 1, "ImpUI1", "");
    // 0x02FB decodes low byte first: FB is a lead, so the target is FB02.
    ExpectRow("FB03", 0x02FB, "DOC", "");
    // 0x00FB names FB00, itself an alias of 01: a two-hop chain.
    ExpectRow("FB04", 0x00FB, "DOC", "");
    ExpectRow("FB29", 1, "EqI2", "");
    ExpectRow("FB2A", 1, "EqI2", "");
    ExpectRow("FB2B", 1, "EqI4", "Push (Pop1 == Pop2)");
    ExpectRow("FB38", 0x00CC, "DOC", "");
    // A zero-length named row whose mnemonic is "Unknow". It is not counted among the unknown
    // rows.
    ExpectRow("FBAD", 0, "Unknow", "");
    ExpectRow("FBD2", 1, "Is", "Push vbaObjIs");
    ExpectRow("FBDE", 1, "FnFixR8", "PUSH 0 ");
    ExpectRow("FBDF", 1, "FnFixR8", "PUSH 0");
    ExpectRow("FBFF", 1, "CStrR4", "vbaStrR4");
}

TEST(OpcodeTable, LeadFCRows) {
    ExpectRow("FC00", 1, "CStrR8", "");
    ExpectRow("FC14", 1, "CI2UI1", "No Operation");
    ExpectRow("FC5D", 3, "CRecAnsi2Uni", "vbaRecAnsiToUni");
    ExpectRow("FC79", -1, "GetRecOwner3", "");
    ExpectRow("FCC4", 2, "LargeBos", "IDE beginning of line with %m1#1 byte codes");
    ExpectRow("FCF8", 3, "FStAd ", "");  // the reference mnemonic ends in a blank
    ExpectRow("FCFF", 0x0019, "DOC", "");
}

TEST(OpcodeTable, LeadFDRows) {
    ExpectRow("FD00", 3, "FStVarCopy", "[%a]=vbaVarCopy(Pop)");
    ExpectRow("FD01", 0x0043, "DOC", "");
    ExpectRow("FD91", 3, "MemStStrCopy",
              "[SR]+%m1#2=SysAllocStringByteLen(Pop, [Pop-4]); SysFreeString Pop");
    ExpectRow("FDE7", 5, "FMemStStr", "SysFreeString [%a]+%m2#2; [[%a]+%m2#2]=[stack] ");
    ExpectRow("FDFF", 5, "DestructOFrame", "vbaRecDestruct");
}

TEST(OpcodeTable, LeadFERows) {
    ExpectRow("FE00", 3, "ThisVCallUI1", "");
    ExpectRow("FE0D", 5, "ThisVCallCbFrame", "Push ptr; Call FB1C244; ESP += %m2#2");
    ExpectRow("FE21", 5, "ImpAdCallI4", "Call %p1; check stack %m2#2; Push EAX");
    // 0x21FE decodes as lead FE, second byte 21: target FE21.
    ExpectRow("FE22", 0x21FE, "DOC", "");
    ExpectRow("FE99", 5, "LateMemLdVar", "vbaVarMove ?");
    ExpectRow("FEAB", 11, "LateIdNamedCallLdVar", "");
    ExpectRow("FEFF", 1, "FnStrComp3", "vbaStrComp");
}

TEST(OpcodeTable, LeadFFRows) {
    ExpectRow("FF00", 3, "FnStrComp3Var", "vbaStrCompVar");
    ExpectRow("FF1D", 0, "Bos", "");
    ExpectRow("FF3A", 7, "CVarAryUdt", "vbaCVarAryUdt");
    ExpectRow("FF3E", 6, "VarLateMemCallLdRfVar", "");
    ExpectRow("FF45", 5, "VarLateMemStAd", "");
    // 0x00FB names FB00, which leads on to 01.
    ExpectRow("FF46", 0x00FB, "DOC", "");
    ExpectRow("FF47", 0, "Unknown", "");
    ExpectRow("FFFF", 0, "Unknown", "");
}

TEST(OpcodeTable, TrailingBlanksArePreserved) {
    for (std::string_view hex : {"02", "1A", "32", "48", "6F", "73", "98", "E4", "FBDE", "FDE7"}) {
        // Each of these descriptions keeps exactly one trailing blank, and none may be trimmed.
        const std::string_view d = Row(hex).description;
        ASSERT_GE(d.size(), 2u) << hex;
        EXPECT_EQ(d.back(), ' ') << hex;
        EXPECT_NE(d[d.size() - 2], ' ') << hex;  // exactly one blank
    }
    // These similar descriptions must end without a blank.
    for (std::string_view hex : {"00", "FBDF", "FC16", "FD1B"}) {
        ASSERT_FALSE(Row(hex).description.empty()) << hex;
        EXPECT_NE(Row(hex).description.back(), ' ') << hex;
    }
}

TEST(OpcodeTable, ReferenceTemplatesCarryTheirTokens) {
    for (std::string_view hex : {"09", "0A", "0B", "FE21", "FE27"}) {
        EXPECT_NE(Row(hex).description.find("%p1"), std::string_view::npos) << hex;
    }
    EXPECT_NE(Row("10").description.find("%p2"), std::string_view::npos);
    EXPECT_NE(Row("0D").description.find("%p3"), std::string_view::npos);
    EXPECT_NE(Row("1B").description.find("%s1"), std::string_view::npos);
    EXPECT_NE(Row("3A").description.find("%s2"), std::string_view::npos);
    for (std::string_view hex : {"1C", "1D", "1E"}) {
        EXPECT_NE(Row(hex).description.find("%o"), std::string_view::npos) << hex;
    }
    EXPECT_NE(Row("0F").description.find("%i"), std::string_view::npos);
    // No other row refers to anything.
    size_t withReference = 0;
    for (const OpcodeInfo& row : kOpcodeTable) {
        // The break counts a row once, even if its description holds several tokens.
        for (std::string_view token : {"%p1", "%p2", "%p3", "%s1", "%s2", "%o", "%i"}) {
            if (row.description.find(token) != std::string_view::npos) {
                ++withReference;
                break;
            }
        }
    }
    // 13 = five %p1 rows + %p2 + %p3 + %s1 + %s2 + three %o rows + %i, so every reference row is
    // listed above.
    EXPECT_EQ(withReference, 13u);
}

// ---- Index rule ----

TEST(OpcodeIndexRule, PageBoundaries) {
    EXPECT_EQ(OpcodeIndex(0x00), 0);
    EXPECT_EQ(OpcodeIndex(0xFA), 250);
    // The second byte is ignored when the first is no lead: 0xFA still gives 250.
    EXPECT_EQ(OpcodeIndex(0xFA, 0x77), 250);  // the second byte counts only after a lead
    // Each lead page starts 256 rows after the last: FB at 251, FC at 507, FD at 763, FE at 1019,
    // FF at 1275.
    EXPECT_EQ(OpcodeIndex(0xFB, 0x00), 251);
    EXPECT_EQ(OpcodeIndex(0xFB, 0xFF), 506);
    EXPECT_EQ(OpcodeIndex(0xFC, 0x00), 507);
    EXPECT_EQ(OpcodeIndex(0xFC, 0xFF), 762);
    EXPECT_EQ(OpcodeIndex(0xFD, 0x00), 763);
    EXPECT_EQ(OpcodeIndex(0xFD, 0xFF), 1018);
    EXPECT_EQ(OpcodeIndex(0xFE, 0x00), 1019);
    EXPECT_EQ(OpcodeIndex(0xFE, 0xFF), 1274);
    EXPECT_EQ(OpcodeIndex(0xFF, 0x00), 1275);
    EXPECT_EQ(OpcodeIndex(0xFF, 0xFF), 1530);
    EXPECT_FALSE(IsLeadByte(0xFA));
    EXPECT_TRUE(IsLeadByte(0xFB));
    EXPECT_TRUE(IsLeadByte(0xFF));
    EXPECT_EQ(kOpcodeTable[250].hexText, "FA");
    EXPECT_EQ(kOpcodeTable[251].hexText, "FB00");
    EXPECT_EQ(kOpcodeTable[507].hexText, "FC00");
    EXPECT_EQ(kOpcodeTable[762].hexText, "FCFF");
    EXPECT_EQ(kOpcodeTable[1530].hexText, "FFFF");
}

TEST(OpcodeIndexRule, SameAsClosedForm) {
    for (unsigned b0 = 0xFB; b0 <= 0xFF; ++b0) {
        for (unsigned b1 = 0; b1 <= 0xFF; ++b1) {
            EXPECT_EQ(OpcodeIndex(static_cast<uint8_t>(b0), static_cast<uint8_t>(b1)),
                      b0 * 256 + b1 - 64005);
        }
    }
}

TEST(OpcodeIndexRule, DecodeOpcodeReadsASecondByteOnlyAfterALead) {
    // Decoding at offset 0 gives FA as one byte. Offset 1 gives FB 00 as two. Offset 3 gives FF
    // FF. Offset 5 is a lead with nothing after it.
    const std::vector<uint8_t> bytes{0xFA, 0xFB, 0x00, 0xFF, 0xFF, 0xFC};
    DecodedOpcode op = DecodeOpcode(Span(bytes), 0);
    EXPECT_EQ(op.status, OpcodeDecodeStatus::Ok);
    EXPECT_EQ(op.index, 250);
    EXPECT_EQ(op.opcodeBytes, 1);
    op = DecodeOpcode(Span(bytes), 1);
    EXPECT_EQ(op.status, OpcodeDecodeStatus::Ok);
    EXPECT_EQ(op.index, 251);
    EXPECT_EQ(op.opcodeBytes, 2);
    op = DecodeOpcode(Span(bytes), 3);
    EXPECT_EQ(op.status, OpcodeDecodeStatus::Ok);
    EXPECT_EQ(op.index, 1530);
    op = DecodeOpcode(Span(bytes), 5);  // lead byte on the last byte
    EXPECT_EQ(op.status, OpcodeDecodeStatus::Truncated);
    // An offset equal to the span's size is End, not Truncated, and so is any offset into an empty
    // span.
    EXPECT_EQ(DecodeOpcode(Span(bytes), 6).status, OpcodeDecodeStatus::End);
    EXPECT_EQ(DecodeOpcode(ByteSpan{}, 0).status, OpcodeDecodeStatus::End);
}

// ---- Alias resolution ----

TEST(OpcodeAliases, TargetsDecodeLowByteFirst) {
    // The low byte 3E is no lead, so the target is the one-byte opcode 3E and the high byte plays
    // no part.
    EXPECT_EQ(AliasTargetIndex(Row("51")), 0x3E);
    EXPECT_EQ(AliasTargetIndex(Row("FB03")), IndexOf("FB02"));
    EXPECT_EQ(AliasTargetIndex(Row("FB04")), IndexOf("FB00"));
    EXPECT_EQ(AliasTargetIndex(Row("FB00")), 0x01);
    // FE84 stores its target's two bytes low byte first, and the target is FE7C.
    EXPECT_EQ(AliasTargetIndex(Row("FE84")), IndexOf("FE7C"));
}

TEST(OpcodeAliases, EdgeCasesOfPart31) {
    // All five end at 01 InvalidExcode. 03 and FB00 reach it in one hop, FB04 and FF46 through
    // FB00.
    for (std::string_view hex : {"FB00", "FB04", "FC03", "FF46", "03"}) {
        const OpcodeInfo& r = Resolved(hex);
        EXPECT_EQ(r.mnemonic, "InvalidExcode") << hex;
        EXPECT_EQ(r.length, 5) << hex;
        EXPECT_FALSE(r.HasTemplate()) << hex;
    }
    EXPECT_EQ(Resolved("51").hexText, "3E");
    EXPECT_EQ(Resolved("51").length, 3);
    EXPECT_EQ(Resolved("51").description, "Push DWORD [%a]; [%a]=0");
    EXPECT_EQ(Resolved("FB1A").hexText, "FB19");
    EXPECT_EQ(Resolved("FB1B").mnemonic, "OrI2");
    EXPECT_EQ(Resolved("FE84").mnemonic, "NextR8");
    EXPECT_EQ(Resolved("FE86").mnemonic, "NextStepVar");
    EXPECT_EQ(Resolved("FEB8").hexText, "F5");
    EXPECT_EQ(Resolved("FEB9").mnemonic, "LitI4");
    EXPECT_EQ(Resolved("FB03").mnemonic, "ImpI4");
    EXPECT_EQ(Resolved("FE22").hexText, "FE21");
    EXPECT_EQ(Resolved("FCFF").mnemonic, "FStAdFunc");
    EXPECT_EQ(Resolved("F5").hexText, "F5");  // a row that is no alias resolves to itself
    // An index past the table resolves to nullptr.
    EXPECT_EQ(ResolveOpcode(static_cast<uint16_t>(kOpcodeCount)), nullptr);
    // ResolveOpcodeIndex hands an out-of-range index back unchanged.
    EXPECT_EQ(ResolveOpcodeIndex(2000), 2000);
}

// ---- Instruction lengths ----

TEST(InstructionLength, FixedLengths) {
    const std::vector<uint8_t> litI4{0xF5, 0x01, 0x00, 0x00, 0x00};
    DecodedInstruction d = DecodeInstruction(Span(litI4), 0);
    ASSERT_EQ(d.status, OpcodeDecodeStatus::Ok);
    // For a one-byte opcode, size equals the row length: 1 opcode byte + 4 operand bytes = 5.
    EXPECT_EQ(d.size, 5u);
    EXPECT_EQ(d.opcodeBytes, 1);
    EXPECT_EQ(d.row->mnemonic, "LitI4");

    const std::vector<uint8_t> impUI1{0xFB, 0x01};
    d = DecodeInstruction(Span(impUI1), 0);
    ASSERT_EQ(d.status, OpcodeDecodeStatus::Ok);
    // For a two-byte opcode, length counts from the last opcode byte, so FB01 with length 1 is 2
    // bytes.
    EXPECT_EQ(d.size, 2u);
    EXPECT_EQ(d.opcodeBytes, 2);

    const std::vector<uint8_t> recAnsi{0xFC, 0x5D, 0x10, 0x00};
    d = DecodeInstruction(Span(recAnsi), 0);
    ASSERT_EQ(d.status, OpcodeDecodeStatus::Ok);
    // FC5D has length 3, plus the lead byte, giving 4.
    EXPECT_EQ(d.size, 4u);

    const std::vector<uint8_t> longest{0xFE, 0xAB, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    d = DecodeInstruction(Span(longest), 0);
    ASSERT_EQ(d.status, OpcodeDecodeStatus::Ok);
    // FEAB has length 11, plus the lead byte, giving 12, the longest fixed instruction.
    EXPECT_EQ(d.size, 12u);

    // Decoding in the middle of a span.
    const std::vector<uint8_t> tail{0x14, 0x14, 0xF4, 0x07};
    // Decoding starts at the given offset, so bytes before it are never read.
    d = DecodeInstruction(Span(tail), 2);
    ASSERT_EQ(d.status, OpcodeDecodeStatus::Ok);
    EXPECT_EQ(d.row->mnemonic, "LitI2_Byte");
    EXPECT_EQ(d.size, 2u);
}

TEST(InstructionLength, AliasesTakeTheResolvedLength) {
    const std::vector<uint8_t> ldZero{0x51, 0xF8, 0xFF};
    DecodedInstruction d = DecodeInstruction(Span(ldZero), 0);
    ASSERT_EQ(d.status, OpcodeDecodeStatus::Ok);
    EXPECT_EQ(d.index, 0x51);
    EXPECT_EQ(d.resolvedIndex, 0x3E);
    EXPECT_EQ(d.row->mnemonic, "FLdZeroAd");
    // The size comes from the resolved row 3E (length 3), not from the alias row.
    EXPECT_EQ(d.size, 3u);

    // FEB8 stands for F5 LitI4 (length 5 from the last opcode byte): six bytes.
    const std::vector<uint8_t> feb8{0xFE, 0xB8, 1, 2, 3, 4};
    d = DecodeInstruction(Span(feb8), 0);
    ASSERT_EQ(d.status, OpcodeDecodeStatus::Ok);
    EXPECT_EQ(d.index, IndexOf("FEB8"));
    EXPECT_EQ(d.resolvedIndex, 0xF5);
    EXPECT_EQ(d.size, 6u);

    // FB00 stands for 01 InvalidExcode, length 5.
    const std::vector<uint8_t> fb00{0xFB, 0x00, 0, 0, 0, 0};
    d = DecodeInstruction(Span(fb00), 0);
    ASSERT_EQ(d.status, OpcodeDecodeStatus::Ok);
    EXPECT_EQ(d.resolvedIndex, 0x01);
    // 01 has length 5, plus the FB lead byte, giving 6.
    EXPECT_EQ(d.size, 6u);
}

TEST(InstructionLength, VariableLength) {
    const std::vector<uint8_t> freeStr{0x32, 0x04, 0x00, 0xF0, 0xFF, 0xEC, 0xFF};
    DecodedInstruction d = DecodeInstruction(Span(freeStr), 0);
    ASSERT_EQ(d.status, OpcodeDecodeStatus::Ok);
    // 1 opcode byte + 2 count bytes + 4 operand bytes (count 0x0004) = 7.
    EXPECT_EQ(d.size, 7u);
    EXPECT_EQ(d.row->mnemonic, "FFreeStr");

    const std::vector<uint8_t> owner{0xFC, 0x79, 0x02, 0x00, 0xAA, 0xBB};
    d = DecodeInstruction(Span(owner), 0);
    ASSERT_EQ(d.status, OpcodeDecodeStatus::Ok);
    // 2 opcode bytes + 2 count bytes + 2 operand bytes = 6.
    EXPECT_EQ(d.size, 6u);
    EXPECT_EQ(d.row->mnemonic, "GetRecOwner3");

    const std::vector<uint8_t> none{0x36, 0x00, 0x00};
    d = DecodeInstruction(Span(none), 0);
    ASSERT_EQ(d.status, OpcodeDecodeStatus::Ok);
    // A zero count still takes the opcode and the count word.
    EXPECT_EQ(d.size, 3u);

    // The word is unsigned: FFFF counts 65535 operand bytes.
    std::vector<uint8_t> big(3 + 0xFFFF, 0);
    big[0] = 0x29;
    big[1] = 0xFF;
    big[2] = 0xFF;
    d = DecodeInstruction(Span(big), 0);
    ASSERT_EQ(d.status, OpcodeDecodeStatus::Ok);
    EXPECT_EQ(d.size, 3u + 0xFFFF);
}

TEST(InstructionLength, VariableLengthTruncated) {
    // One operand byte missing.
    const std::vector<uint8_t> shortOperands{0x32, 0x04, 0x00, 0xF0, 0xFF, 0xEC};
    DecodedInstruction d = DecodeInstruction(Span(shortOperands), 0);
    EXPECT_EQ(d.status, OpcodeDecodeStatus::Truncated);
    // When the count word is readable, size still reports the full 7 bytes the instruction needs.
    EXPECT_EQ(d.size, 7u);
    ASSERT_NE(d.row, nullptr);
    EXPECT_EQ(d.row->mnemonic, "FFreeStr");

    // The count word itself cut off: nothing is read beyond the span.
    const std::vector<uint8_t> halfWord{0x32, 0x04};
    d = DecodeInstruction(Span(halfWord), 0);
    EXPECT_EQ(d.status, OpcodeDecodeStatus::Truncated);
    // With the count word cut off, no length can be derived, so size is 0.
    EXPECT_EQ(d.size, 0u);

    const std::vector<uint8_t> noWord{0xFC, 0x7C};
    d = DecodeInstruction(Span(noWord), 0);
    EXPECT_EQ(d.status, OpcodeDecodeStatus::Truncated);
    EXPECT_EQ(d.size, 0u);

    const std::vector<uint8_t> ownerShort{0xFC, 0x79, 0x02, 0x00, 0xAA};
    d = DecodeInstruction(Span(ownerShort), 0);
    EXPECT_EQ(d.status, OpcodeDecodeStatus::Truncated);
    EXPECT_EQ(d.size, 6u);

    // A span that ends inside the word although the buffer goes on.
    const std::vector<uint8_t> buffer{0x00, 0x36, 0x02, 0x00, 0x00, 0x00};
    // A span of 3 from offset 1 holds only 36 02, so the word is cut and size is 0.
    d = DecodeInstruction(ByteSpan{buffer.data(), 3}, 1);
    EXPECT_EQ(d.status, OpcodeDecodeStatus::Truncated);
    EXPECT_EQ(d.size, 0u);
    // A span of 5 reads count 2: 1 + 2 + 2 = 5 bytes from offset 1, ending at 6, past the span.
    d = DecodeInstruction(ByteSpan{buffer.data(), 5}, 1);
    EXPECT_EQ(d.status, OpcodeDecodeStatus::Truncated);
    EXPECT_EQ(d.size, 5u);
    // A span of 6 holds the instruction exactly.
    d = DecodeInstruction(ByteSpan{buffer.data(), 6}, 1);
    EXPECT_EQ(d.status, OpcodeDecodeStatus::Ok);
    EXPECT_EQ(d.size, 5u);
}

TEST(InstructionLength, FixedLengthTruncated) {
    const std::vector<uint8_t> litI4{0xF5, 0x01, 0x00, 0x00};
    DecodedInstruction d = DecodeInstruction(Span(litI4), 0);
    EXPECT_EQ(d.status, OpcodeDecodeStatus::Truncated);
    // Only 4 of the 5 bytes are present, and size still reports 5.
    EXPECT_EQ(d.size, 5u);

    const std::vector<uint8_t> lead{0x14, 0xFC};
    d = DecodeInstruction(Span(lead), 1);
    EXPECT_EQ(d.status, OpcodeDecodeStatus::Truncated);
    // A lead at the span's end gives no row, yet opcodeBytes reports that two bytes were needed.
    EXPECT_EQ(d.row, nullptr);
    EXPECT_EQ(d.opcodeBytes, 2);

    EXPECT_EQ(DecodeInstruction(Span(lead), 2).status, OpcodeDecodeStatus::End);
    // An offset far past the span, even SIZE_MAX, is End.
    EXPECT_EQ(DecodeInstruction(Span(lead), SIZE_MAX).status, OpcodeDecodeStatus::End);
    EXPECT_EQ(DecodeInstruction(ByteSpan{}, 0).status, OpcodeDecodeStatus::End);
}

TEST(InstructionLength, ZeroLengthRowsConsumeOnlyTheLeadByte) {
    for (std::string_view hex : {"FF1D", "FBAD", "FF47", "FF80", "FFFF"}) {
        const std::vector<uint8_t> bytes{HexByte(hex.substr(0, 2)), HexByte(hex.substr(2, 2))};
        const DecodedInstruction d = DecodeInstruction(Span(bytes), 0);
        ASSERT_EQ(d.status, OpcodeDecodeStatus::Ok) << hex;
        EXPECT_EQ(d.row->hexText, hex);
        EXPECT_EQ(d.opcodeBytes, 2) << hex;
        // Zero-length rows take 2 opcode bytes but report size 1, so their second byte begins the
        // next instruction.
        EXPECT_EQ(d.size, 1u) << hex;
    }
}

TEST(InstructionLength, WalkingAStream) {
    // FF1D Bos takes its lead byte only; its second byte 1D starts BranchT 0200.
    const std::vector<uint8_t> code{0xFF, 0x1D, 0x00, 0x02, 0xF5, 0x01, 0x00, 0x00, 0x00,
                                    0x32, 0x02, 0x00, 0xF8, 0xFF, 0xFB, 0x01, 0x14};
    std::vector<std::string_view> mnemonics;
    std::vector<size_t> starts;
    size_t offset = 0;
    // The walk stops at the first status that is not Ok, which must be End at exactly the span's
    // end.
    for (;;) {
        const DecodedInstruction d = DecodeInstruction(Span(code), offset);
        if (d.status != OpcodeDecodeStatus::Ok) {
            EXPECT_EQ(d.status, OpcodeDecodeStatus::End);
            break;
        }
        mnemonics.push_back(d.row->mnemonic);
        starts.push_back(offset);
        offset += d.size;
    }
    const std::vector<std::string_view> expected{"Bos",      "BranchT", "LitI4",
                                                 "FFreeStr", "ImpUI1",  "ExitProc"};
    EXPECT_EQ(mnemonics, expected);
    // The sizes are 1 (FF1D), 3 (1D plus a word), 5 (LitI4), 5 (32 with count 2), 2 (FB01) and 1
    // (14). The six starts follow from these, and the last ends at 17, the span's size.
    EXPECT_EQ(starts, (std::vector<size_t>{0, 1, 4, 9, 14, 16}));
}

}  // namespace
}  // namespace qm
