// The table's rows as text: copying to the clipboard and CSV export.

#include "resultsgrid.h"

#include "bitdrawingview.h"
#include "export.h"
#include "filedialog.h"
#include "timing.h"
#include "utf8.h"

#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QSaveFile>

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
        QFileDialog dialog(this, Shown(calc::Msg::ActionExportCsv, model_->Language()), name, tr("CSV 文件 (*.csv)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("csv"));
        PrepareFileDialog(dialog, *this, model_->Language());
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };
    ChooseSvgFile = [this](const QString& suggested) {
        return ChooseSvgFileWithDialog(this, suggested, model_->Language());
    };
    ShowError = [this](const QString& text) {
        QMessageBox::warning(this, window()->windowTitle(), text);
    };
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

bool ResultsGrid::ExportCsv(const QString& path, QString* error) const {
    std::vector<calc::RowTexts> texts;
    for (int row = 1; row < Rows(); ++row) texts.push_back(RowTexts(row));
    // The byte order mark tells spreadsheet programs on Windows that the file
    // is UTF-8; without it they read the Chinese headers in the local code page.
    const std::string csv = "\xEF\xBB\xBF" + calc::RowsAsCsv(texts, model_->Language());
    // QSaveFile writes a temporary file beside the target and renames it
    // over the target only once everything is written.
    QSaveFile file(path);
    const bool written = file.open(QIODevice::WriteOnly) &&
                         file.write(csv.data(), static_cast<qint64>(csv.size())) ==
                             static_cast<qint64>(csv.size()) &&
                         file.commit();
    if (!written) {
        if (error != nullptr) *error = file.errorString();
        file.cancelWriting();
    }
    return written;
}
