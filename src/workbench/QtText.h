// Engine texts (UTF-8, in std::string or std::string_view) as Qt strings.
#pragma once

#include <QString>
#include <string_view>

namespace qm {

inline QString FromView(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace qm
