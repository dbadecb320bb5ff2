#pragma once
// The save dialogs' common setup: Qt's own dialog (not the desktop's), in
// the interface language throughout, and never larger than the window it is
// opened from.

#include "language.h"

class QFileDialog;
class QWidget;

// Readies dialog, opened from window: its file types ("文件夹", "csv 文件")
// and modification dates in the language, its size bounded by window's.
void PrepareFileDialog(QFileDialog& dialog, const QWidget& window, calc::Language language);
