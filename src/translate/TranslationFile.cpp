/*
 * Picks a translation file's format from its name and passes writing and reading to the PO or
 * XLIFF code. ReadTranslationBytes is the shared bounded read, and it turns each way a read can
 * fail into one message that names the path.
 */
#include "translate/TranslationFile.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/MappedFile.h"

namespace qm {

TranslationFormat TranslationFormatOf(std::string_view path) {
    // Compares the path's last characters, lowered, with the suffix, so the suffix must itself be
    // lower case: "Strings.XLF" and "a.xliff" are XLIFF, while "a.po" and "a.xml" are PO.
    auto endsWith = [&](std::string_view suffix) {
        return path.size() >= suffix.size() &&
               std::equal(suffix.begin(), suffix.end(), path.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                          [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
    };
    return endsWith(".xlf") || endsWith(".xliff") ? TranslationFormat::Xliff : TranslationFormat::Po;
}

bool WriteTranslationFile(const TextCatalog& catalog, const TranslationFileInfo& info, TranslationFormat format,
                          std::string& bytes, std::string& error) {
    if (format == TranslationFormat::Po) return WritePo(catalog, info, bytes, error);
    // The XLIFF writer returns bytes and has no failure to report, so only the PO branch can
    // return false.
    bytes = WriteXliff(catalog, info);
    return true;
}

bool ReadTranslationFile(const std::string& path, std::vector<TranslationEntry>& entries, std::string& error) {
    return TranslationFormatOf(path) == TranslationFormat::Xliff ? ReadXliff(path, entries, error)
                                                                 : ReadPo(path, entries, error);
}

bool ReadTranslationBytes(const std::string& path, std::string& bytes, std::string& error) {
    bytes.clear();
    std::vector<uint8_t> read;
    int code = 0;
    uint64_t size = 0;
    constexpr uint64_t kMegabyte = 1024 * 1024;
    switch (ReadRegularFile(path, kMaxTranslationFileBytes, read, code, size)) {
        case FileReadResult::Read: bytes.assign(read.begin(), read.end()); return true;
        case FileReadResult::SystemError: error = path + ": " + std::strerror(code); break;
        case FileReadResult::NotRegular: error = path + ": not a regular file"; break;
        // Sizes are whole megabytes, rounded down: a 20,000,000-byte file reads as 19 MB against
        // the limit of 16.
        case FileReadResult::TooLarge:
            error = path + ": " + std::to_string(size / kMegabyte) + " MB is more than any program's texts take (at most " +
                    std::to_string(kMaxTranslationFileBytes / kMegabyte) + " MB are read)";
            break;
    }
    return false;
}

}  // namespace qm
