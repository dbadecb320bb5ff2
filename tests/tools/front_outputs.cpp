// Prints what each front end shows for a list of requests, so that two builds
// can be compared byte for byte (scripts/compare-outputs). One request a line
// on standard input; the first field names the front end:
//   cli <TAB> zh|en <TAB> argument <TAB> argument ...
//       quillon-calc run in-process: exit code, standard output, standard error.
//   page <TAB> {JSON request}
//       the page's module: its answer.
//   window <TAB> zh|en <TAB> module|chip <TAB> rate <TAB> oscillator <TAB> sjw
//          <TAB> 1|3 <TAB> tolerance 0|1 <TAB> bus length <TAB> loop delay <TAB> sample point
//       the boxes set, 计算 pressed: warnings, the grid's cells, every row's
//       tooltip, tint and marks, the hint, the CSV export; then one box
//       changed, and the tooltips of the out-of-date rows.
// Each answer is headed by "=== " and the request's line number.

#include "api.h"
#include "controls.h"
#include "form1.h"
#include "quillon_calc.h"
#include "resultsgrid.h"
#include "resultsmodel.h"
#include "translations.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    return fields;
}

calc::Language LanguageOf(const std::string& code) {
    return code == "en" ? calc::Language::English : calc::Language::Chinese;
}

void RunCli(const std::vector<std::string>& fields) {
    const std::vector<std::string> args(fields.begin() + 2, fields.end());
    std::ostringstream out;
    std::ostringstream err;
    std::istringstream in;
    const int code = cli::RunQuillonCalc(args, in, out, err, LanguageOf(fields[1]));
    std::cout << "exit " << code << "\n--- out\n" << out.str() << "--- err\n" << err.str();
}

// One window per language, kept from request to request as a user keeps it;
// closed before the application ends.
std::map<calc::Language, std::unique_ptr<Form1>> windows;

std::vector<QString> warnings;

Form1& WindowIn(calc::Language language) {
    auto& form = windows[language];
    if (!form) {
        translations::Install(language);
        form = std::make_unique<Form1>();
        form->show();
    }
    form->ShowWarning = [](const QString&, const QString& text) { warnings.push_back(text); };
    return *form;
}

void DumpRows(const Form1& form, bool tooltipsOnly) {
    const ResultsGrid& grid = *form.resultsGrid;
    const ResultsModel& model = *grid.Model();
    std::cout << "rows " << grid.Rows() << " cols " << grid.Cols() << " settings " << model.HasSettings() << " stale "
              << model.Stale() << '\n';
    for (int col = 0; col < grid.Cols(); ++col) std::cout << (col ? "\t" : "header ") << grid.TextMatrix(0, col);
    std::cout << '\n';
    for (int row = 1; row < grid.Rows(); ++row) {
        const QModelIndex index = model.index(row - 1, 0);
        if (!tooltipsOnly) {
            std::cout << "row " << row;
            for (int col = 0; col < grid.Cols(); ++col) std::cout << '\t' << grid.TextMatrix(row, col);
            std::cout << "\tfits " << model.FitsBus(row) << " recommended " << model.IsRecommended(row) << " tint "
                      << model.data(index, Qt::BackgroundRole).isValid() << " ink "
                      << model.data(index, Qt::ForegroundRole).isValid() << " icon "
                      << model.data(model.index(row - 1, ResultsModel::kBusMarkColumn), Qt::DecorationRole).isValid()
                      << '\n';
        }
        std::cout << "tip " << row << '\n'
                  << model.data(index, Qt::ToolTipRole).toString().toStdString() << "\n--\n"
                  << model.data(index, Qt::AccessibleDescriptionRole).toString().toStdString() << "\n--\n";
    }
    std::cout << "hint " << model.EmptyHint() << '\n';
}

void RunWindow(const std::vector<std::string>& fields) {
    if (fields.size() < 11) {
        std::cout << "bad window request\n";
        return;
    }
    warnings.clear();
    Form1& form = WindowIn(LanguageOf(fields[1]));
    (fields[2] == "module" ? form.moduleOption : form.chipOption)->setChecked(true);
    if (fields[2] != "module") form.oscillatorBox->setEditText(QString::fromStdString(fields[4]));
    form.rateBox->setEditText(QString::fromStdString(fields[3]));
    form.sjwBox->setEditText(QString::fromStdString(fields[5]));
    (fields[6] == "3" ? form.threeSamplesOption : form.oneSampleOption)->setChecked(true);
    form.toleranceBox->setChecked(fields[7] == "1");
    form.busLengthBox->setEditText(QString::fromStdString(fields[8]));
    form.loopDelayBox->setEditText(QString::fromStdString(fields[9]));
    form.samplePointBox->setEditText(QString::fromStdString(fields[10]));
    form.calculateButton->click();
    for (const QString& warning : warnings) std::cout << "warning " << warning.toStdString() << '\n';
    const ResultsGrid& grid = *form.resultsGrid;
    const QModelIndex current = grid.currentIndex();
    std::cout << "current " << (current.isValid() ? current.row() + 1 : -1) << '\n';
    DumpRows(form, false);
    QTemporaryDir dir;
    const QString path = dir.filePath("rows.csv");
    QString error;
    if (grid.ExportCsv(path, &error)) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        std::cout << "csv\n" << file.readAll().toStdString() << "--\n";
    } else {
        std::cout << "csv failed " << error.toStdString() << '\n';
    }
    // Out of date: the tooltips say so.
    form.sjwBox->setEditText(form.sjwBox->currentText() + " ");
    std::cout << "after a change\n";
    DumpRows(form, true);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::string line;
    int number = 0;
    while (std::getline(std::cin, line)) {
        ++number;
        std::cout << "=== " << number << '\n';
        const std::vector<std::string> fields = Fields(line);
        if (fields[0] == "cli" && fields.size() >= 2) {
            RunCli(fields);
        } else if (fields[0] == "page" && fields.size() == 2) {
            std::cout << web::Answer(fields[1]) << '\n';
        } else if (fields[0] == "window") {
            RunWindow(fields);
        } else {
            std::cout << "bad request\n";
        }
    }
    windows.clear();
    return 0;
}
