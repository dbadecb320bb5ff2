#pragma once
// Saving a file from the window, the one way the table's CSV export and the
// bit drawing's SVG both take: Qt's own save dialog (not the desktop's), in
// the interface language throughout and never larger than the window it is
// opened from; the file written all or nothing; a failure said with the path
// and the reason.

#include "language.h"

#include <QString>

#include <functional>
#include <string_view>

class QFileDialog;
class QWidget;

// Readies dialog, opened from window: its file types ("文件夹", "csv 文件")
// and modification dates in the language, its size bounded by window's.
void PrepareFileDialog(QFileDialog& dialog, const QWidget& window, calc::Language language);

// Asks where to save: a modal save dialog over parent titled title, holding
// the name suggested, offering the files filter names, and adding "." suffix
// to a name typed without it. Returns the chosen path, "" when cancelled.
// Example: ChooseSaveFile(grid, "导出 CSV", "quillon.csv", "CSV 文件 (*.csv)", "csv", Chinese).
QString ChooseSaveFile(QWidget* parent, const QString& title, const QString& suggested, const QString& filter,
                       const QString& suffix, calc::Language language);

// Writes bytes to path, all or nothing: the file is replaced only once every
// byte is written, and a failed write leaves no partial or temporary file.
// Returns false and says why in error (the system's words).
bool WriteWholeFile(const QString& path, std::string_view bytes, QString* error = nullptr);

// Saves bytes to path as WriteWholeFile does; when that fails, tells the user
// through showError, "无法写入 <path>：<why>" in the interface language (Qt's
// translation). An empty path (a cancelled dialog) writes and says nothing.
// Returns whether the file was written.
bool SaveFile(const QString& path, std::string_view bytes, const std::function<void(const QString& text)>& showError);
