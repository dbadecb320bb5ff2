#pragma once
// calc's texts are UTF-8; the window and the table show them as QString.

#include "messages.h"

#include <QString>

#include <string_view>

// Example: FromUtf8("采样点") is the three characters 采样点.
inline QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A text the page shows too, from calc's catalogue.
// Example: Shown(calc::Msg::ActionCopy, calc::Language::English) == "Copy".
inline QString Shown(calc::Msg id, calc::Language language) { return FromUtf8(calc::Pattern(id, language)); }

// The same text as a menu entry or button that opens a dialog: with an
// ellipsis.
// Example: Opening(calc::Msg::ActionExportCsv, calc::Language::English) == "Export CSV…".
inline QString Opening(calc::Msg id, calc::Language language) { return Shown(id, language) + QChar(0x2026); }
