#include "translate/TranslationFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace qm {

TranslationFormat TranslationFormatOf(std::string_view path) {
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
    bytes = WriteXliff(catalog, info);
    return true;
}

bool ReadTranslationFile(const std::string& path, std::vector<TranslationEntry>& entries, std::string& error) {
    return TranslationFormatOf(path) == TranslationFormat::Xliff ? ReadXliff(path, entries, error)
                                                                 : ReadPo(path, entries, error);
}

bool ReadTranslationBytes(const std::string& path, std::string& bytes, std::string& error) {
    bytes.clear();
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    bool ok = fstat(fd, &st) == 0;
    if (!ok)
        error = path + ": " + std::strerror(errno);
    else if (!S_ISREG(st.st_mode)) {
        error = path + ": not a regular file";
        ok = false;
    } else if (static_cast<uint64_t>(st.st_size) > kMaxTranslationFileBytes) {
        error = path + ": " + std::to_string(st.st_size / (1024 * 1024)) +
                " MB is more than any program's texts take (at most " +
                std::to_string(kMaxTranslationFileBytes / (1024 * 1024)) + " MB are read)";
        ok = false;
    }
    // Read up to one byte more than the limit: a file that grew since fstat is refused too.
    while (ok) {
        char buffer[65536];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = path + ": " + std::strerror(errno);
            ok = false;
        } else if (n == 0) {
            break;
        } else if (bytes.size() + static_cast<size_t>(n) > kMaxTranslationFileBytes) {
            error = path + ": the file grew beyond " + std::to_string(kMaxTranslationFileBytes / (1024 * 1024)) +
                    " MB while it was read";
            ok = false;
        } else {
            bytes.append(buffer, static_cast<size_t>(n));
        }
    }
    close(fd);
    if (!ok) bytes.clear();
    return ok;
}

}  // namespace qm
