// Translation files: the catalog of a program's texts written as gettext PO or XLIFF
// 1.2, and the entries read back from either. PO is read and written by gettext's own
// library, XLIFF by an XML library; both are bounded by kMaxTranslationFileBytes, and a
// file that is not well-formed is refused whole, with the place and the reason.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "translate/TextCatalog.h"

namespace qm {

enum class TranslationFormat { Po, Xliff };

// ".xlf" and ".xliff" (any letter case) are XLIFF; every other name is PO.
TranslationFormat TranslationFormatOf(std::string_view path);

// The largest translation file read. The texts of the largest program seen take a few
// hundred kilobytes as PO; a file this large is not a program's catalog, and gettext's
// reader holds several times a file's size in memory.
inline constexpr size_t kMaxTranslationFileBytes = 16u << 20;

// One entry as read: its context, the source text it was made from and its translation.
struct TranslationEntry {
    std::string context;
    std::string source;
    std::string target;  // empty: not translated
    bool fuzzy = false;  // PO "#, fuzzy"; XLIFF a target in a needs-… state
    bool plural = false; // PO msgid_plural, XLIFF a unit of an x-gettext-plurals group: no text has plural forms
    bool markup = false; // XLIFF: markup that stands for no text (<ph>, <bpt>, an unknown <x>)
};

// Who wrote the file, for its header: "Quillmarsh 1.2.0".
struct TranslationFileInfo {
    std::string generator;
    std::string programFile;  // the program's file name, no folder
};

// The catalog as the bytes of a file of the format; texts with an empty translation.
// False with the reason when gettext's writer fails.
bool WriteTranslationFile(const TextCatalog& catalog, const TranslationFileInfo& info, TranslationFormat format,
                          std::string& bytes, std::string& error);
bool WritePo(const TextCatalog& catalog, const TranslationFileInfo& info, std::string& bytes, std::string& error);
std::string WriteXliff(const TextCatalog& catalog, const TranslationFileInfo& info);

// Every entry of the file at path, in the file's order; the PO header and obsolete
// entries are none. False with the reason (file and line where known) when the file
// cannot be read, is not a regular file, is larger than kMaxTranslationFileBytes, is
// not UTF-8, or is not well-formed: then entries is empty.
bool ReadTranslationFile(const std::string& path, std::vector<TranslationEntry>& entries, std::string& error);
bool ReadPo(const std::string& path, std::vector<TranslationEntry>& entries, std::string& error);
bool ReadXliff(const std::string& path, std::vector<TranslationEntry>& entries, std::string& error);

// The file's bytes, when it is a regular file no larger than kMaxTranslationFileBytes;
// a FIFO or device is refused without being waited on.
bool ReadTranslationBytes(const std::string& path, std::string& bytes, std::string& error);

}  // namespace qm
