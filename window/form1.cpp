#include "form1.h"

#include "buildsettings.h"
#include "choices.h"
#include "controls.h"
#include "decode.h"
#include "explain.h"
#include "gridrows.h"
#include "headersort.h"
#include "keys.h"
#include "messages.h"
#include "networkplanner.h"
#include "reading.h"
#include "registercheck.h"
#include "resultsgrid.h"
#include "timing.h"
#include "translations.h"
#include "units.h"
#include "utf8.h"
#include "wheelhook.h"

#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>
#include <cstdint>
#include <span>

namespace {

constexpr char kCaption[] = "Quillon V" QUILLON_VERSION " by Morvex";
constexpr std::string_view kModuleOscillator = calc::ModuleOscillatorText;
constexpr int kPresizedRows = 20000;
constexpr int kColumns = calc::ColumnCount;

enum class Kind { Frame, Label, WrappingLabel, SloganLabel, Line, Picture, Combo, Option, Check,
                  Button, Grid };
enum class Font { Regular, Bold, Title };

// One control of the window: what it is, its object name, the object name of
// its container, its text and its box in twips relative to the container (a
// separator line gives its x, its top and its length).
struct ControlEntry {
    Kind kind;
    const char* name;
    const char* container;
    const char* text;
    int left, top, width, height;
    Font font;
};

// The window's controls, top of the window first. Containers come before
// what they hold.
constexpr ControlEntry kControls[] = {
    {Kind::Frame, "Frame2", "Form1", "", 120, 0, 7455, 975, Font::Regular},
    {Kind::Label, "Label8", "Frame2", "Quillon", 600, 360, 2800, 450, Font::Title},
    {Kind::Line, "Line4", "Frame2", "", 3720, 240, 0, 600, Font::Regular},
    {Kind::Picture, "Image1", "Frame2", "", 3840, 120, 3510, 540, Font::Regular},
    {Kind::SloganLabel, "Label7", "Frame2", "", 4440, 720, 2415, 195, Font::Regular},
    {Kind::Frame, "Frame3", "Form1", QT_TRANSLATE_NOOP("Form1", "产品选择"), 120, 1080, 7455, 615,
     Font::Bold},
    {Kind::Option, "Option3", "Frame3", QT_TRANSLATE_NOOP("Form1", "TRIV-358 嵌入式CAN转串口UART模块"),
     360, 240, 3255, 255, Font::Regular},
    {Kind::Option, "Option5", "Frame3", QT_TRANSLATE_NOOP("Form1", "MCP2515 芯片"), 3840, 240, 1935,
     255, Font::Regular},
    {Kind::Frame, "Frame1", "Form1", QT_TRANSLATE_NOOP("Form1", "参数设置"), 120, 1800, 7455, 1215,
     Font::Bold},
    {Kind::Label, "Label4", "Frame1", QT_TRANSLATE_NOOP("Form1", "波特率值"), 360, 360, 1215, 255,
     Font::Regular},
    {Kind::Combo, "Combo3", "Frame1", calc::DefaultRateText.data(), 360, 720, 735, 300, Font::Regular},
    {Kind::Label, "Label5", "Frame1", QT_TRANSLATE_NOOP("Form1", "Kbps"), 1200, 840, 375, 255,
     Font::Regular},
    {Kind::Line, "Line1", "Frame1", "", 1680, 240, 0, 840, Font::Regular},
    {Kind::Label, "Label2", "Frame1", QT_TRANSLATE_NOOP("Form1", "控制器晶振频率"), 1920, 360, 1575,
     255, Font::Regular},
    {Kind::Combo, "Combo2", "Frame1", calc::DefaultOscillatorText.data(), 1920, 720, 615, 300, Font::Regular},
    {Kind::Label, "Label3", "Frame1", "MHz", 2640, 840, 495, 255, Font::Regular},
    {Kind::Line, "Line2", "Frame1", "", 3360, 240, 0, 840, Font::Regular},
    // Two lines high, ending above the box as the one-line labels do.
    {Kind::WrappingLabel, "Label1", "Frame1", QT_TRANSLATE_NOOP("Form1", "同步跳转宽度 SJW "), 3600,
     270, 1095, 375, Font::Regular},
    {Kind::Combo, "Combo1", "Frame1", calc::DefaultSjwText.data(), 3600, 720, 615, 300, Font::Regular},
    {Kind::Line, "Line3", "Frame1", "", 4800, 240, 0, 840, Font::Regular},
    {Kind::Label, "Label6", "Frame1", QT_TRANSLATE_NOOP("Form1", "采样次数"), 5040, 360, 975, 255,
     Font::Regular},
    {Kind::Option, "Option1", "Frame1", "1", 5040, 720, 495, 255, Font::Regular},
    {Kind::Option, "Option2", "Frame1", "3", 5520, 720, 375, 255, Font::Regular},
    {Kind::Line, "Line5", "Frame1", "", 6000, 240, 0, 840, Font::Regular},
    {Kind::Label, "Label9", "Frame1", QT_TRANSLATE_NOOP("Form1", "误差范围"), 6240, 360, 855, 255,
     Font::Regular},
    {Kind::Check, "Check1", "Frame1", "-1%~1%", 6240, 720, 975, 255, Font::Regular},
    {Kind::Button, "Command1", "Form1", QT_TRANSLATE_NOOP("Form1", "关闭"), 7680, 1920, 1095, 375,
     Font::Bold},
    {Kind::Button, "Command2", "Form1", QT_TRANSLATE_NOOP("Form1", "计算"), 7680, 2640, 1095, 375,
     Font::Bold},
    {Kind::Grid, "MSFlexGrid1", "Form1", "", 120, 3120, 7455, 3975, Font::Regular},
    // The bus, right of the table under the buttons: each label two lines
    // high, so that the English texts may wrap, and clear of its box.
    {Kind::Frame, "Frame4", "Form1", QT_TRANSLATE_NOOP("Form1", "总线"), 7680, 3120, 1095, 2670,
     Font::Bold},
    {Kind::WrappingLabel, "Label10", "Frame4", QT_TRANSLATE_NOOP("Form1", "长度 (m)"), 90, 240, 930,
     375, Font::Regular},
    {Kind::Combo, "Combo4", "Frame4", calc::DefaultBusLengthText.data(), 90, 690, 915, 300, Font::Regular},
    {Kind::WrappingLabel, "Label11", "Frame4", QT_TRANSLATE_NOOP("Form1", "环路延迟 (ns)"), 90, 1050,
     930, 375, Font::Regular},
    {Kind::Combo, "Combo5", "Frame4", calc::DefaultLoopDelayText.data(), 90, 1500, 915, 300, Font::Regular},
    {Kind::WrappingLabel, "Label12", "Frame4", QT_TRANSLATE_NOOP("Form1", "网络采样点 (%)"), 90, 1860,
     930, 375, Font::Regular},
    {Kind::Combo, "Combo6", "Frame4", "", 90, 2310, 915, 300, Font::Regular},
};

// The drop-down list of a combo box (after an optional first entry) and its
// start-up text.
struct ComboList {
    const char* name;
    std::string_view first;
    std::span<const std::string_view> items;
    std::string_view text;
};

// The slogan under the logo when the build names none.
constexpr char kOwnSlogan[] = QT_TRANSLATE_NOOP("Form1", "MCP2515 CAN 位时序计算");

QFrame* MakeLine(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    line->setLineWidth(1);
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Dark));
    line->setPalette(palette);
    return line;
}

QWidget* MakeControl(const ControlEntry& entry, const QString& text, QWidget* parent) {
    switch (entry.kind) {
    case Kind::Frame: return new CaptionFrame(text, parent);
    case Kind::Label: return new QLabel(text, parent);
    case Kind::WrappingLabel: return new TightLabel(text, parent);
    case Kind::SloganLabel: return new InkLabel(text, parent);
    case Kind::Line: return MakeLine(parent);
    case Kind::Picture: {
        auto* picture = new QLabel(parent);
        picture->setPixmap(QPixmap(":/logo.png"));
        picture->setScaledContents(true);
        return picture;
    }
    case Kind::Combo: {
        auto* combo = new FitComboBox(parent);
        combo->setInsertPolicy(QComboBox::NoInsert);
        // Inline completion would change what the user typed.
        combo->setCompleter(nullptr);
        return combo;
    }
    case Kind::Option: return new QRadioButton(text, parent);
    case Kind::Check: return new QCheckBox(text, parent);
    case Kind::Button: return new QPushButton(text, parent);
    case Kind::Grid: return new ResultsGrid(parent);
    }
    return nullptr;
}

}  // namespace

Form1::Form1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      language_(translations::Current()) {
    setObjectName("Form1");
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

void Form1::CreateControls() {
    const QFont fonts[] = {units::SongTi(9), units::SongTi(9, true), units::TimesNewRoman(15, true)};
    auto* compact = new CompactIndicatorStyle;
    compact->setParent(this);

    QHash<QByteArray, QWidget*> containers{{"Form1", this}};
    for (const ControlEntry& entry : kControls) {
        QWidget* container = containers.value(entry.container);
        const QString text = tr(entry.text);
        QWidget* control = MakeControl(entry, text, container);
        control->setObjectName(QLatin1String(entry.name));
        if (entry.kind == Kind::Line) {
            control->setGeometry(units::ToPixels(entry.left), units::ToPixels(entry.top), 1,
                                 units::ToPixels(entry.top + entry.height) -
                                     units::ToPixels(entry.top));
        } else {
            control->setGeometry(units::Rect(entry.left, entry.top, entry.width, entry.height));
        }
        // Set on every control, so one inside a bold frame stays regular.
        control->setFont(fonts[static_cast<int>(entry.font)]);
        if (entry.kind == Kind::Option || entry.kind == Kind::Check || entry.kind == Kind::Combo) {
            control->setStyle(compact);
        }
        if (entry.kind == Kind::Frame) containers.insert(entry.name, control);
    }

    // The sample point box offers the usual points first, in the window's language.
    const std::string_view autoSamplePoint = calc::AutoSamplePointText(language_);
    const ComboList lists[] = {
        {"Combo3", {}, calc::RateChoices, calc::DefaultRateText},
        {"Combo2", {}, calc::OscillatorChoices, calc::DefaultOscillatorText},
        {"Combo1", {}, calc::SjwChoices, calc::DefaultSjwText},
        {"Combo4", {}, calc::BusLengthChoices, calc::DefaultBusLengthText},
        {"Combo5", {}, calc::LoopDelayChoices, calc::DefaultLoopDelayText},
        {"Combo6", autoSamplePoint, calc::SamplePointChoices, autoSamplePoint},
    };
    for (const ComboList& list : lists) {
        auto* combo = findChild<QComboBox*>(QLatin1String(list.name));
        const QString text = FromUtf8(list.text);
        if (!list.first.empty()) combo->addItem(FromUtf8(list.first));
        for (std::string_view item : list.items) combo->addItem(FromUtf8(item));
        combo->setCurrentIndex(combo->findText(text));
        combo->setEditText(text);
    }

    // A wheel turn must never move the focus: the wheel scrolls the results
    // table while it has the focus and changes no control under the pointer.
    for (QWidget* child : findChildren<QWidget*>()) {
        if (child->focusPolicy() == Qt::WheelFocus) child->setFocusPolicy(Qt::StrongFocus);
    }
}

void Form1::BindControls() {
    const auto control = [this]<class Widget>(Widget*& member, const char* name) {
        member = findChild<Widget*>(QLatin1String(name));
        Q_ASSERT(member != nullptr);
    };
    control(banner, "Frame2");
    control(titleLabel, "Label8");
    control(logo, "Image1");
    control(sloganLabel, "Label7");
    control(productFrame, "Frame3");
    control(moduleOption, "Option3");
    control(chipOption, "Option5");
    control(parameterFrame, "Frame1");
    control(rateLabel, "Label4");
    control(rateBox, "Combo3");
    control(oscillatorLabel, "Label2");
    control(oscillatorBox, "Combo2");
    control(sjwLabel, "Label1");
    control(sjwBox, "Combo1");
    control(samplesLabel, "Label6");
    control(oneSampleOption, "Option1");
    control(threeSamplesOption, "Option2");
    control(toleranceLabel, "Label9");
    control(toleranceBox, "Check1");
    control(busFrame, "Frame4");
    control(busLengthLabel, "Label10");
    control(busLengthBox, "Combo4");
    control(loopDelayLabel, "Label11");
    control(loopDelayBox, "Combo5");
    control(samplePointLabel, "Label12");
    control(samplePointBox, "Combo6");
    control(closeButton, "Command1");
    control(calculateButton, "Command2");
    control(resultsGrid, "MSFlexGrid1");

    QPalette black = titleLabel->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    titleLabel->setPalette(black);

    const QString slogan = QString::fromUtf8(buildsettings::kSlogan);
    sloganLabel->setText(slogan.isEmpty() ? tr(kOwnSlogan) : slogan);
    SetHomePage(QUrl(QString::fromUtf8(buildsettings::kHomeUrl), QUrl::StrictMode));
    logo->setAccessibleName(QStringLiteral("Logo"));
    toleranceLabel->setToolTip(tr("未选中则按照误差为0计算"));

    // Names for screen readers, taken from the labels beside the controls.
    // Some platforms name an editable combo box by its text and announce the
    // label through the buddy relation instead.
    const std::pair<QLabel*, FitComboBox*> labelled[] = {
        {rateLabel, rateBox},           {oscillatorLabel, oscillatorBox},
        {sjwLabel, sjwBox},             {busLengthLabel, busLengthBox},
        {loopDelayLabel, loopDelayBox}, {samplePointLabel, samplePointBox},
    };
    for (const auto& [label, box] : labelled) {
        label->setBuddy(box);
        box->setAccessibleName(label->text().trimmed());
    }
    oneSampleOption->setAccessibleName(samplesLabel->text() + " " + oneSampleOption->text());
    threeSamplesOption->setAccessibleName(samplesLabel->text() + " " + threeSamplesOption->text());
    moduleOption->setAccessibleName(productFrame->title() + " " + moduleOption->text());
    chipOption->setAccessibleName(productFrame->title() + " " + chipOption->text());
    toleranceBox->setAccessibleName(toleranceLabel->text() + " " + toleranceBox->text());
    toleranceBox->setAccessibleDescription(toleranceLabel->toolTip());

    // What each bus box means, on the box and its label, for the mouse and
    // for screen readers.
    const std::pair<QLabel*, FitComboBox*> bus[] = {
        {busLengthLabel, busLengthBox}, {loopDelayLabel, loopDelayBox}, {samplePointLabel, samplePointBox}};
    const QString busTexts[] = {
        tr("要覆盖的总线长度 (m)。\n传播段须不短于往返时间 2 × (5 ns/m × 长度 + 环路延迟)。\n留空为 0 m。"),
        tr("一个节点的环路延迟 (ns)：从 TXD 经收发器到总线再回到 RXD，\n加上控制器自身的延迟，典型值 150 ns。\n"
           "按最坏情况设计时，请填收发器的最大值加控制器的延迟。"),
        tr("总线上其他节点 (网络) 使用的采样点，50 ~ 100 %。\n自动：该波特率的常用采样点。\n"
           "推荐取采样点最接近它的一行；它不是表中的采样点列。"),
    };
    for (std::size_t i = 0; i < std::size(bus); ++i) {
        bus[i].first->setToolTip(busTexts[i]);
        explanations_.insert(bus[i].second, busTexts[i]);
        ShowBoxTip(bus[i].second, {});
    }
    resultsGrid->setAccessibleName(tr("计算结果"));
}

void Form1::ConnectHandlers() {
    // toggled, not clicked: keyboard, accessibility actions and code select
    // an option too, and each change must run its handler once.
    connect(moduleOption, &QRadioButton::toggled, this, &Form1::OnModuleChosen);
    connect(chipOption, &QRadioButton::toggled, this, &Form1::OnChipChosen);
    connect(closeButton, &QPushButton::clicked, this, &Form1::OnClose);
    connect(calculateButton, &QPushButton::clicked, this, &Form1::OnCalculate);
    connect(resultsGrid, &ResultsGrid::FocusGained, this, &Form1::OnGridFocusGained);
    connect(resultsGrid, &ResultsGrid::FocusLost, this, &Form1::OnGridFocusLost);
    connect(resultsGrid, &ResultsGrid::MousePressed, this, &Form1::OnGridPressed);
    // Rows on screen go out of date as soon as an input changes.
    for (FitComboBox* box : Boxes()) {
        connect(box, &QComboBox::editTextChanged, this, &Form1::OnInputChanged);
        connect(box, &QComboBox::editTextChanged, this, [this, box] { ShowReadingNote(box); });
    }
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{
             moduleOption, chipOption, oneSampleOption, threeSamplesOption, toleranceBox}) {
        connect(button, &QAbstractButton::toggled, this, &Form1::OnInputChanged);
    }

    logo->installEventFilter(this);
    // Enter presses a focused button and calculates from a box; the box's
    // line edit sees the key first.
    for (QWidget* widget : std::initializer_list<QWidget*>{
             closeButton, calculateButton, moduleOption, chipOption, oneSampleOption,
             threeSamplesOption, toleranceBox}) {
        widget->installEventFilter(this);
    }
    for (FitComboBox* box : Boxes()) {
        box->installEventFilter(this);
        box->lineEdit()->installEventFilter(this);
    }
}

std::array<FitComboBox*, 6> Form1::Boxes() const {
    return {rateBox, oscillatorBox, sjwBox, busLengthBox, loopDelayBox, samplePointBox};
}

std::vector<std::string> Form1::ReadingNotes() const {
    const std::string texts[] = {
        rateBox->currentText().toStdString(),      oscillatorBox->currentText().toStdString(),
        sjwBox->currentText().toStdString(),       busLengthBox->currentText().toStdString(),
        loopDelayBox->currentText().toStdString(), samplePointBox->currentText().toStdString(),
    };
    return calc::ReadingNotes({texts[0], texts[1], texts[2], texts[3], texts[4], texts[5]}, language_);
}

// A box says in its tooltip how its text is read, as soon as it is typed.
void Form1::ShowReadingNote(FitComboBox* box) {
    static constexpr calc::Box kBoxes[] = {calc::Box::Rate,      calc::Box::Oscillator,
                                           calc::Box::Sjw,       calc::Box::BusLength,
                                           calc::Box::LoopDelay, calc::Box::SamplePoint};
    const auto boxes = Boxes();
    const auto at = std::find(boxes.begin(), boxes.end(), box);
    if (at == boxes.end()) return;
    const auto note = calc::ReadingNote(kBoxes[at - boxes.begin()], box->currentText().toStdString(),
                                        language_);
    ShowBoxTip(box, note ? FromUtf8(*note) : QString());
}

// A box's tooltip and description: how its text is read, when it needs
// saying, then what the box is for, when it says.
void Form1::ShowBoxTip(FitComboBox* box, const QString& note) {
    QStringList parts;
    if (!note.isEmpty()) parts << note;
    if (const QString own = explanations_.value(box); !own.isEmpty()) parts << own;
    const QString text = parts.join('\n');
    // The note quotes what was typed, markup and all: a tooltip that would
    // take it for markup gets it as text (and then wraps as rich text does).
    box->setToolTip(Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text) : text);
    box->setAccessibleDescription(text);
}

void Form1::SetTabOrder() {
    QWidget* const order[] = {resultsGrid, calculateButton, sjwBox,   oscillatorBox,
                              rateBox,     oneSampleOption, threeSamplesOption, closeButton,
                              toleranceBox, moduleOption,   chipOption,
                              busLengthBox, loopDelayBox,   samplePointBox};
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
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
    const std::string rateText = rateBox->currentText().toStdString();
    const std::string oscillatorText = oscillatorBox->currentText().toStdString();
    const auto request = calc::MakeTimingRequest(
        rateText, oscillatorText, sjwBox->currentText().toStdString(),
        threeSamplesOption->isChecked(), toleranceBox->checkState() == Qt::Checked);
    const auto bus = ReadBus();
    // The parameters first, as the boxes stand in the window. A refused bus
    // value leaves the rows, the selection and the scroll position as they
    // were: only the bus boxes are wrong.
    if (request && !bus) {
        ShowWarning(windowTitle(), BusRefusal(bus.error()));
        return;
    }

    // The view catches up once at the end, not for every row.
    grid.SetRedraw(false);
    grid.SetRows(kPresizedRows);
    grid.SetCols(kColumns);
    for (int col = 0; col < kColumns; ++col) {
        grid.SetTextMatrix(0, col, std::string(calc::ResultHeadersIn(language_)[col]));
    }
    // How the boxes were read, where part of a text was not: before the
    // table's other hints, which are about the values read.
    const std::vector<std::string> notes = ReadingNotes();
    if (!request) {
        grid.Model()->ClearSettings();
        grid.Model()->SetEmptyHint(calc::Join(notes, calc::Msg::SentenceBreak, language_), notes);
        grid.SetRows(1);
        grid.SetRedraw(true);
        ShowWarning(windowTitle(), FromUtf8(calc::RequestErrorMessage(request.error(), language_)));
        return;
    }

    std::vector<calc::TimingResult> results = calc::FindTimings(*request);
    int row = 1;
    for (const calc::TimingResult& result : results) {
        auto texts = calc::FormatResultRow(row, result);
        grid.SetRowTexts(row, texts);
        ++row;
    }
    grid.SetRows(row);
    const auto recommended = calc::Recommend(*request, *bus, results);
    // Why nothing was found, or why nothing is fit for the bus and what would be.
    std::string hint;
    std::vector<std::string> hintLines;
    if (results.empty()) {
        hint = calc::ExplainNoResults(*request, rateText, oscillatorText, language_);
    } else if (!recommended) {
        // Each line may take a search of every listed rate: made once.
        hintLines = calc::ExplainNoRowFitsBusLines(*request, *bus, results,
                                                      moduleOption->isChecked(), language_);
        hint = calc::Join(hintLines, calc::Msg::SentenceBreak, language_);
    }
    if (!notes.empty()) {
        if (hintLines.empty() && !hint.empty()) hintLines.push_back(hint);
        hintLines.insert(hintLines.begin(), notes.begin(), notes.end());
        hint = calc::Join(hintLines, calc::Msg::SentenceBreak, language_);
    }
    ResultsModel& model = *grid.Model();
    model.SetSettings(*request, *bus, std::move(results), recommended);
    model.SetEmptyHint(std::move(hint), std::move(hintLines));
    grid.clearSelection();
    grid.SetRedraw(true);
    // The view stays where it was unless that hides the recommended row;
    // it is brought into view, not selected, and the focus stays put.
    if (recommended) {
        grid.scrollTo(grid.model()->index(static_cast<int>(recommended->Index), 1),
                      QAbstractItemView::EnsureVisible);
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

void Form1::OnGridFocusGained() { wheelhook::SetActiveGrid(resultsGrid); }

void Form1::OnGridFocusLost() { wheelhook::SetActiveGrid(nullptr); }

void Form1::OnGridPressed(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
    headersort::HeaderMouseDown(*resultsGrid, x, y);
}

void Form1::closeEvent(QCloseEvent* event) {
    Unload();
    QWidget::closeEvent(event);
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == logo && event->type() == QEvent::MouseButtonDblClick) {
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) OnLogoDoubleClicked();
        return true;
    }
    if (IsEnterKey(event)) {
        if (watched == calculateButton || watched == closeButton) {
            static_cast<QPushButton*>(watched)->click();
            return true;
        }
        for (FitComboBox* box : Boxes()) {
            if (watched == box || watched == box->lineEdit()) {
                OnCalculate();
                return true;
            }
        }
        // On a focused option or the check box as well, as in a dialog.
        for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{
                 moduleOption, chipOption, oneSampleOption, threeSamplesOption, toleranceBox}) {
            if (watched == button) {
                OnCalculate();
                return true;
            }
        }
    }
    // A combo box turns its list by wheel only while it has the focus.
    if (event->type() == QEvent::Wheel) {
        for (FitComboBox* box : Boxes()) {
            if (watched == box && !box->hasFocus()) {
                event->ignore();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

std::expected<calc::BusRequest, calc::BusError> Form1::ReadBus() const {
    return calc::MakeBusRequest(busLengthBox->currentText().toStdString(),
                                loopDelayBox->currentText().toStdString(),
                                samplePointBox->currentText().toStdString());
}

QString Form1::BusRefusal(calc::BusError error) const {
    return FromUtf8(calc::BusRefusalMessage(error, busLengthBox->currentText().toStdString(),
                                            loopDelayBox->currentText().toStdString(),
                                            samplePointBox->currentText().toStdString(), language_));
}

calc::BusRequest Form1::CurrentBus() const {
    // A bus the boxes refuse is the default one here; 计算 says why it is
    // refused.
    return ReadBus().value_or(calc::BusRequest{});
}

std::string Form1::OscillatorText() const {
    return moduleOption->isChecked() ? std::string(kModuleOscillator)
                                     : oscillatorBox->currentText().toStdString();
}

std::array<QComboBox*, 4> Form1::DecodeBoxes() const {
    return {oscillatorBox, busLengthBox, loopDelayBox, samplePointBox};
}

std::expected<int, QString> Form1::ShowInTable(const calc::TableEntry& entry,
                                               const calc::TimingResult& timing, QRect keepClear) {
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
        grid.selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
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
    for (const auto hint : {QAbstractItemView::PositionAtCenter, QAbstractItemView::PositionAtTop,
                            QAbstractItemView::PositionAtBottom}) {
        grid.scrollTo(index, hint);
        if (inSight()) return;
    }
    grid.scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void Form1::ConnectRegisterCheck() {
    resultsGrid->CheckRegisters = [this](std::optional<calc::mcp2515::Registers> bytes) {
        OpenRegisterCheck(bytes);
    };
    resultsGrid->Paste = [this] { OnTablePaste(); };
    resultsGrid->PlanNetwork = [this] { OpenNetworkPlanner(); };
}

void Form1::OpenNetworkPlanner() {
    auto* dialog = findChild<NetworkPlanner*>(QString(), Qt::FindDirectChildrenOnly);
    if (dialog == nullptr) dialog = new NetworkPlanner(*this, language_);
    dialog->Open();
}

void Form1::OpenRegisterCheck(std::optional<calc::mcp2515::Registers> bytes) {
    auto* dialog = findChild<RegisterCheck*>(QString(), Qt::FindDirectChildrenOnly);
    if (dialog == nullptr) dialog = new RegisterCheck(*this, language_);
    dialog->Open(bytes);
}

// Ctrl+V on the table: register text opens the check with its bytes; any
// other text is refused with where reading stopped, and nothing changes.
void Form1::OnTablePaste() {
    const std::string text = QGuiApplication::clipboard()->text().toStdString();
    const auto bytes = calc::ReadRegisterText(text);
    // A whole header: the check lists its sets.
    const bool sets = !bytes && bytes.error().Problem == calc::RegisterTextProblem::ManySets;
    if (!bytes && !sets) {
        ShowWarning(windowTitle(),
                    QString::fromStdString(calc::RegisterTextErrorMessage(bytes.error(), text, language_)));
        return;
    }
    OpenRegisterCheck(bytes ? std::optional(*bytes) : std::nullopt);
    if (sets) {
        findChild<RegisterCheck*>(QString(), Qt::FindDirectChildrenOnly)->TakeRegisterText(QString::fromStdString(text));
    }
}
