#include "form1.h"

#include "buildsettings.h"
#include "choices.h"
#include "controls.h"
#include "decode.h"
#include "explain.h"
#include "gridrows.h"
#include "linuxtext.h"
#include "messages.h"
#include "networkplanner.h"
#include "registercheck.h"
#include "registerpaste.h"
#include "resultsgrid.h"
#include "table.h"
#include "timing.h"
#include "translations.h"
#include "units.h"
#include "utf8.h"
#include "vectorstate.h"
#include "wheelhook.h"

#include <QCheckBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMessageBox>
#include <QRadioButton>
#include <QScreen>
#include <QThreadPool>
#include <QUrl>

#include <variant>

namespace {

constexpr char kCaption[] = "Quillon V" QUILLON_VERSION " by Morvex";
constexpr std::string_view kModuleOscillator = calc::ModuleOscillatorText;
constexpr int kPresizedRows = 20000;
constexpr int kColumns = calc::ColumnCount;

}  // namespace

Form1::Form1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      language_(translations::Current()) {
    setObjectName("Form1");
    // Qt's painter hands a fill of more than about a hundred spans (the
    // header's section lines; the grid's scroll bar is drawn in smaller
    // bands) to the global thread pool in pieces and waits for them; the
    // first such fill waits for the pool to start a thread for each piece,
    // which at this window's sizes costs more than the pieces save (0.7 ms
    // for a 17 by 300 gradient against 0.2 ms with one thread). The one
    // thread starts now, while the window is built, rather than in the
    // middle of its first paint (0.15 ms there). The program gives the pool
    // no work of its own.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    QThreadPool::globalInstance()->start([] {});
    // The layout, the header hit test and the texts read from the left;
    // "-reverse" must not mirror them, nor the menus, message boxes and
    // dialogs this window opens (text without letters, like "-1%~1%", follows
    // the application's direction).
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    setLayoutDirection(Qt::LeftToRight);
    ShowWarning = [this](const QString& title, const QString& text) {
        // Plain text: a message may quote what was typed, markup included.
        QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, this);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    };
    OpenUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    EndProgram = [] { QCoreApplication::quit(); };

    setWindowTitle(kCaption);
    setFont(units::SongTi(9));
    setFixedSize(units::ToPixels(8970), units::ToPixels(7200));

    CreateControls();
    BindControls();
    ConnectHandlers();
    ConnectRegisterCheck();
    ConnectSnapshot();
    SetTabOrder();
    Load();

    if (const QScreen* screen = this->screen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    resultsGrid->setFocus(Qt::OtherFocusReason);
}

Form1::~Form1() {
    // Hiding and deleting the children below still moves the focus; by then
    // this object is no longer a Form1, so its handlers must not run.
    for (QWidget* child : findChildren<QWidget*>()) child->disconnect(this);
    // The dialog follows the boxes; it goes before them.
    delete findChild<RegisterCheck*>(QString(), Qt::FindDirectChildrenOnly);
    delete findChild<NetworkPlanner*>(QString(), Qt::FindDirectChildrenOnly);
    if (wheelhook::ActiveGrid() == resultsGrid) wheelhook::SetActiveGrid(nullptr);
    if (hooked_) wheelhook::Unhook(this);
}

void Form1::Load() {
    oneSampleOption->setChecked(true);
    moduleOption->setChecked(true);
    wheelhook::Hook(this);
    hooked_ = true;
    ApplyStartupLayout(*resultsGrid, language_);
    resultsGrid->Model()->SetLanguage(language_);
}

void Form1::Unload() {
    if (hooked_) wheelhook::Unhook(this);
    hooked_ = false;
}

void Form1::OnModuleChosen(bool checked) {
    if (!checked) return;
    oscillatorBox->setEditText(FromUtf8(kModuleOscillator));
    oscillatorBox->setEnabled(false);
}

void Form1::OnChipChosen(bool checked) {
    if (checked) oscillatorBox->setEnabled(true);
}

void Form1::OnClose() { EndProgram(); }

void Form1::OnCalculate() { FillResults(); }

void Form1::FillResults() {
    ResultsGrid& grid = *resultsGrid;
    const std::string rate = rateBox->currentText().toStdString();
    const std::string oscillator = oscillatorBox->currentText().toStdString();
    const std::string sjw = sjwBox->currentText().toStdString();
    const std::string busLength = busLengthBox->currentText().toStdString();
    const std::string loopDelay = loopDelayBox->currentText().toStdString();
    const std::string samplePoint = samplePointBox->currentText().toStdString();
    vectorstate::ClearUpperHalves();
    calc::TableCalculation calculation = calc::CalculateTable({.Rate = rate,
                                                               .Oscillator = oscillator,
                                                               .Sjw = sjw,
                                                               .ThreeSamples = threeSamplesOption->isChecked(),
                                                               .Tolerance = toleranceBox->checkState() == Qt::Checked,
                                                               .OscillatorFixed = moduleOption->isChecked(),
                                                               .BusLength = busLength,
                                                               .LoopDelay = loopDelay,
                                                               .SamplePoint = samplePoint},
                                                              calc::RefusalWording::Quoting, language_);
    if (!calculation.Result) {
        const calc::TableRefusal& refusal = calculation.Result.error();
        // A rate nothing can be calculated for (no number, 0, below 0, too
        // large) is refused as a bus value is: the table stays, out of date.
        if (std::holds_alternative<calc::UnusableRate>(refusal.Error)) grid.Model()->SetStale(true);
        // A refused bus value leaves the rows, the selection and the scroll
        // position as they were: only the bus boxes are wrong.
        if (std::holds_alternative<calc::RequestError>(refusal.Error)) {
            // The header row alone, with how the boxes were read.
            grid.SetRedraw(false);
            grid.SetRows(kPresizedRows);
            grid.SetCols(kColumns);
            SetHeaders(grid);
            std::vector<std::string> notes = calculation.HintLines(language_);
            std::string hint = calc::Join(notes, calc::Msg::SentenceBreak, language_);
            grid.Model()->ClearSettings();
            grid.Model()->SetEmptyHint(std::move(hint), std::move(notes));
            grid.SetRows(1);
            grid.SetRedraw(true);
        }
        ShowWarning(windowTitle(), FromUtf8(refusal.Message));
        return;
    }

    // The view catches up once at the end, not for every row.
    grid.SetRedraw(false);
    grid.SetRows(kPresizedRows);
    grid.SetCols(kColumns);
    SetHeaders(grid);
    // How the boxes were read, where part of a text was not, before why
    // nothing (fit for the bus) was found, which is about the values read.
    // Each line of the latter may take a search of every listed rate: made once.
    std::vector<std::string> hintLines = calculation.HintLines(language_);
    std::string hint = calc::Join(hintLines, calc::Msg::SentenceBreak, language_);
    calc::Table& table = *calculation.Result;
    const std::optional<std::size_t> recommended = table.RecommendedIndex();
    // The model formats a row's texts when they are first asked for.
    grid.SetRows(GridRow(static_cast<int>(table.Size())));
    ResultsModel& model = *grid.Model();
    model.SetSettings(std::move(table));
    model.SetEmptyHint(std::move(hint), std::move(hintLines));
    grid.clearSelection();
    grid.SetRedraw(true);
    // The view stays where it was unless that hides the recommended row;
    // it is brought into view, not selected, and the focus stays put. It is
    // the keyboard's current row, so that the arrows move on from it.
    if (recommended) {
        const QModelIndex index = grid.model()->index(static_cast<int>(*recommended), 1);
        grid.selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        grid.scrollTo(index, QAbstractItemView::EnsureVisible);
    }
}

// The column titles in the header row.
void Form1::SetHeaders(ResultsGrid& grid) const {
    for (int col = 0; col < kColumns; ++col) {
        grid.SetTextMatrix(0, col, std::string(calc::ResultHeadersIn(language_)[col]));
    }
}

void Form1::OnInputChanged() { resultsGrid->Model()->SetStale(true); }

bool Form1::IsWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == "http" || scheme == "https") && !url.host().isEmpty();
}

void Form1::SetHomePage(const QUrl& url) {
    homePage_ = IsWebAddress(url) ? url : QUrl();
    logo->setToolTip(homePage_.isEmpty() ? QString() : tr("双击进入 ") + homePage_.toString());
}

void Form1::OnLogoDoubleClicked() {
    if (!homePage_.isEmpty()) OpenUrl(homePage_);
}

std::expected<int, QString> Form1::ShowInTable(const calc::TableEntry& entry, const calc::TimingResult& timing,
                                               QRect keepClear) {
    if (const auto bus = ReadBus(); !bus) return std::unexpected(BusRefusal(bus.error()));
    rateBox->setEditText(QString::fromStdString(entry.RateText));
    sjwBox->setEditText(QString::fromStdString(entry.SjwText));
    (entry.ThreeSamples ? threeSamplesOption : oneSampleOption)->setChecked(true);
    toleranceBox->setChecked(entry.Tolerance);
    FillResults();

    ResultsGrid& grid = *resultsGrid;
    for (int row = GridRow(0); row < grid.Rows(); ++row) {
        const calc::TimingResult* r = grid.Model()->Setting(row);
        if (r == nullptr || !calc::SameTiming(*r, timing)) continue;
        const QModelIndex index = grid.model()->index(DataIndex(row), 1);
        // Whatever modifier keys are down: this row alone.
        grid.selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        ScrollIntoView(row, keepClear);
        return row;
    }
    return std::unexpected(tr("表中没有与这组值相同的行。"));
}

// The row in the middle of the table, or else at its top or bottom, where
// nothing covers it.
void Form1::ScrollIntoView(int row, QRect keepClear) {
    ResultsGrid& grid = *resultsGrid;
    const QModelIndex index = grid.model()->index(DataIndex(row), 1);
    const auto inSight = [&] {
        const QRect cell = grid.visualRect(index);
        const QRect onScreen(grid.viewport()->mapToGlobal(cell.topLeft()), cell.size());
        return grid.viewport()->rect().contains(cell) && !keepClear.intersects(onScreen);
    };
    if (inSight()) return;
    for (const auto hint :
         {QAbstractItemView::PositionAtCenter, QAbstractItemView::PositionAtTop, QAbstractItemView::PositionAtBottom}) {
        grid.scrollTo(index, hint);
        if (inSight()) return;
    }
    grid.scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void Form1::OpenNetworkPlanner() {
    auto* dialog = findChild<NetworkPlanner*>(QString(), Qt::FindDirectChildrenOnly);
    if (dialog == nullptr) {
        dialog = new NetworkPlanner(*this, Snapshot(), language_);
        connect(this, &Form1::BoxesChanged, dialog, &NetworkPlanner::Follow);
    }
    dialog->Open();
}

void Form1::OpenRegisterCheck(std::optional<calc::mcp2515::Registers> bytes) {
    auto* dialog = findChild<RegisterCheck*>(QString(), Qt::FindDirectChildrenOnly);
    if (dialog == nullptr) {
        dialog = new RegisterCheck(*this, Snapshot(), language_);
        connect(this, &Form1::BoxesChanged, dialog, &RegisterCheck::Follow);
    }
    dialog->Open(bytes);
}

// Ctrl+V on the table: register text opens the check with its bytes; any
// other text is refused with where reading stopped, and nothing changes.
// The text is read and judged once, here, and the check takes what was read.
void Form1::OnTablePaste() {
    const std::string text = QGuiApplication::clipboard()->text().toStdString();
    // Linux's own output or configuration opens the check with it.
    if (calc::LooksLikeLinuxText(text)) {
        OpenRegisterCheck(std::nullopt);
        findChild<RegisterCheck*>(QString(), Qt::FindDirectChildrenOnly)->TakeLinuxText(QString::fromStdString(text));
        return;
    }
    const FormBoxes boxes = Snapshot();
    auto read = calc::CheckRegisterText(text, RegisterCheck::CheckOptions(boxes), boxes.Bus, language_);
    if (!read) {
        ShowWarning(windowTitle(),
                    QString::fromStdString(calc::RegisterTextErrorMessage(read.error(), text, language_)));
        return;
    }
    // One set of values goes into the fields; a whole header: the check lists its sets.
    if (read->OneSetting()) {
        OpenRegisterCheck(read->Sets[read->FirstSetting()].Bytes);
        return;
    }
    OpenRegisterCheck(std::nullopt);
    findChild<RegisterCheck*>(QString(), Qt::FindDirectChildrenOnly)->TakeSets(std::move(*read));
}
