#pragma once
// calc's texts are UTF-8; the window and the table show them as QString.

#include <QString>

#include <string_view>

// Example: FromUtf8("采样点") is the three characters 采样点.
inline QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
