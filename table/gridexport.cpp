// The table's rows as text: copying to the clipboard and CSV export.

#include "resultsgrid.h"

#include "bitdrawingview.h"
#include "export.h"
#include "filedialog.h"
#include "timing.h"
#include "utf8.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>

void ResultsGrid::SetDefaultExportHooks() {
    ChooseCsvFile = [this] {
        // A name that says what the table holds; ".csv" is added when the
        // user types a name without it.
        QString name = QStringLiteral("quillon.csv");
        if (const auto& request = model_->Request()) {
            name = QStringLiteral("quillon-%1kbps-%2MHz.csv")
                       .arg(QString::fromStdString(calc::RateText(*request)),
                            QString::fromStdString(calc::OscillatorText(*request)));
        }
        return ChooseSaveFile(this, Shown(calc::Msg::ActionExportCsv, model_->Language()), name, tr("CSV 文件 (*.csv)"),
                              QStringLiteral("csv"), model_->Language());
    };
    ChooseSvgFile = [this](const QString& suggested) {
        return ChooseSvgFileWithDialog(this, suggested, model_->Language());
    };
    ShowError = [this](const QString& text) { QMessageBox::warning(this, window()->windowTitle(), text); };
}

calc::RowTexts ResultsGrid::RowTexts(int row) const {
    calc::RowTexts texts;
    for (int col = 0; col < calc::ColumnCount; ++col) texts[static_cast<std::size_t>(col)] = TextMatrix(row, col);
    return texts;
}

void ResultsGrid::CopyRows(std::vector<int> rows) {
    if (rows.empty()) rows = SelectedRows();
    std::vector<calc::RowTexts> texts;
    // Only rows that show a result: the blank rows of the start-up table and
    // the header row are never copied.
    for (int row : rows) {
        if (model_->Setting(row) != nullptr) texts.push_back(RowTexts(row));
    }
    if (texts.empty()) return;
    QGuiApplication::clipboard()->setText(FromUtf8(calc::RowsAsTsv(texts, model_->Language())));
}

std::string ResultsGrid::CsvText() const {
    std::vector<calc::RowTexts> texts;
    for (int row = 1; row < Rows(); ++row) texts.push_back(RowTexts(row));
    // The byte order mark tells spreadsheet programs on Windows that the file
    // is UTF-8; without it they read the Chinese headers in the local code page.
    return "\xEF\xBB\xBF" + calc::RowsAsCsv(texts, model_->Language());
}

bool ResultsGrid::ExportCsv(const QString& path, QString* error) const {
    return WriteWholeFile(path, CsvText(), error);
}
