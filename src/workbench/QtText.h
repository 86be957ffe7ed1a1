// Engine texts (UTF-8, in std::string or std::string_view) as Qt strings.
#pragma once

#include <QCoreApplication>
#include <QString>
#include <string>
#include <string_view>

namespace qm {

inline QString FromView(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A text kept in a table as data, marked there with QT_TRANSLATE_NOOP(context, ...), in the
// interface language. An empty text stays empty (a translator gives its file's header for it).
inline QString Translated(const char* context, std::string_view text) {
    if (text.empty()) return {};
    return QCoreApplication::translate(context, std::string(text).c_str());
}

}  // namespace qm
