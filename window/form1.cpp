#include "form1.h"

#include "buildsettings.h"
#include "controls.h"
#include "headersort.h"
#include "resultsgrid.h"
#include "timing.h"
#include "units.h"
#include "wheelhook.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QUrl>

#include <cstdint>

namespace {

constexpr char kCaption[] = "Quillon V1.3 by Morvex";
constexpr char kModuleOscillator[] = "16";
constexpr int kPresizedRows = 20000;
constexpr int kColumns = 8;

template <class Widget>
Widget* Place(Widget* widget, const char* name, int left, int top, int width, int height) {
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(units::Rect(left, top, width, height));
    return widget;
}

// A vertical separator: one pixel in the button-shadow colour.
QFrame* MakeLine(QWidget* parent, const char* name, int x, int top, int bottom) {
    auto* line = Place(new QFrame(parent), name, x, top, units::kTwipsPerPixel, bottom - top);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    line->setLineWidth(1);
    line->setFixedWidth(1);
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Dark));
    line->setPalette(palette);
    return line;
}

QComboBox* MakeCombo(QWidget* parent, const char* name, int left, int top, int width,
                     int height, const QStringList& items, const QString& text) {
    auto* combo = Place(new QComboBox(parent), name, left, top, width, height);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    // Inline completion would change what the user typed.
    combo->setCompleter(nullptr);
    combo->addItems(items);
    combo->setCurrentIndex(combo->findText(text));
    combo->setEditText(text);
    return combo;
}

}  // namespace

Form1::Form1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName("Form1");
    ShowWarning = [this](const QString& title, const QString& text) {
        QMessageBox::warning(this, title, text);
    };
    OpenUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    EndProgram = [] { QCoreApplication::quit(); };

    setWindowTitle(kCaption);
    setFont(units::SongTi(9));
    setFixedSize(units::ToPixels(8970), units::ToPixels(7200));

    CreateControls();
    SetTabOrder();
    Form1_Load();

    if (const QScreen* screen = this->screen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    MSFlexGrid1->setFocus(Qt::OtherFocusReason);
}

Form1::~Form1() {
    // Hiding and deleting the children below still moves the focus; by then
    // this object is no longer a Form1, so its handlers must not run.
    MSFlexGrid1->disconnect(this);
    if (wheelhook::ActiveGrid() == MSFlexGrid1) wheelhook::SetActiveGrid(nullptr);
    if (hooked_) wheelhook::Unhook(this);
}

void Form1::CreateControls() {
    const QFont regular = units::SongTi(9);
    const QFont bold = units::SongTi(9, true);

    Frame2 = Place(new CaptionFrame(QString(), this), "Frame2", 120, 0, 7455, 975);
    Label8 = Place(new QLabel("Quillon", Frame2), "Label8", 600, 360, 2800, 450);
    Label8->setFont(units::TimesNewRoman(15, true));
    QPalette black = Label8->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    Label8->setPalette(black);
    Line4 = MakeLine(Frame2, "Line4", 3720, 240, 840);
    Image1 = Place(new QLabel(Frame2), "Image1", 3840, 120, 3510, 540);
    Image1->setPixmap(QPixmap(":/logo.jpg"));
    Image1->setScaledContents(true);
    Image1->setToolTip(QStringLiteral("双击进入 ") + QString::fromUtf8(buildsettings::kHomeUrl));
    Image1->setAccessibleName(QStringLiteral("Logo"));
    Image1->installEventFilter(this);
    Label7 = Place(new QLabel(QString::fromUtf8(buildsettings::kSlogan), Frame2), "Label7", 4440,
                   720, 2415, 195);

    Frame3 = Place(new CaptionFrame(QStringLiteral("产品选择"), this), "Frame3", 120, 1080, 7455,
                   615);
    Frame3->setFont(bold);
    Option3 = Place(new QRadioButton(QStringLiteral("TRIV-358 嵌入式CAN转串口UART模块"), Frame3),
                    "Option3", 360, 240, 3255, 255);
    Option5 = Place(new QRadioButton(QStringLiteral("MCP2515 芯片"), Frame3), "Option5", 3840,
                    240, 1935, 255);

    Frame1 = Place(new CaptionFrame(QStringLiteral("参数设置"), this), "Frame1", 120, 1800, 7455,
                   1215);
    Frame1->setFont(bold);
    Label4 = Place(new QLabel(QStringLiteral("波特率值"), Frame1), "Label4", 360, 360, 1215, 255);
    Combo3 = MakeCombo(Frame1, "Combo3", 360, 720, 735, 300,
                       {"5", "10", "20", "40", "50", "80", "100", "125", "200", "250", "400",
                        "500", "666", "800", "1000"},
                       "125");
    Label5 = Place(new QLabel(QStringLiteral("Kbps"), Frame1), "Label5", 1200, 840, 375, 255);
    Line1 = MakeLine(Frame1, "Line1", 1680, 240, 1080);
    Label2 = Place(new QLabel(QStringLiteral("控制器晶振频率"), Frame1), "Label2", 1920, 360,
                   1575, 255);
    Combo2 = MakeCombo(Frame1, "Combo2", 1920, 720, 615, 300, {"20", "16", "8"}, "16");
    Label3 = Place(new QLabel(QStringLiteral("MHz"), Frame1), "Label3", 2640, 840, 495, 255);
    Line2 = MakeLine(Frame1, "Line2", 3360, 240, 1080);
    Label1 = Place(new TightLabel(QStringLiteral("同步跳转宽度 SJW "), Frame1), "Label1", 3600,
                   360, 1095, 375);
    Combo1 = MakeCombo(Frame1, "Combo1", 3600, 720, 615, 300, {"1", "2", "3", "4"}, "1");
    Line3 = MakeLine(Frame1, "Line3", 4800, 240, 1080);
    Label6 = Place(new QLabel(QStringLiteral("采样次数"), Frame1), "Label6", 5040, 360, 975, 255);
    Option1 = Place(new QRadioButton(QStringLiteral("1"), Frame1), "Option1", 5040, 720, 495, 255);
    Option2 = Place(new QRadioButton(QStringLiteral("3"), Frame1), "Option2", 5520, 720, 375, 255);
    Line5 = MakeLine(Frame1, "Line5", 6000, 240, 1080);
    Label9 = Place(new QLabel(QStringLiteral("误差范围"), Frame1), "Label9", 6240, 360, 855, 255);
    Label9->setToolTip(QStringLiteral("未选中则按照误差为0计算"));
    Check1 = Place(new QCheckBox(QStringLiteral("-1%~1%"), Frame1), "Check1", 6240, 720, 975,
                   255);

    // Children of the bold frames keep the regular window font.
    for (QWidget* child : {static_cast<QWidget*>(Option3), static_cast<QWidget*>(Option5),
                           static_cast<QWidget*>(Label4), static_cast<QWidget*>(Combo3),
                           static_cast<QWidget*>(Label5), static_cast<QWidget*>(Label2),
                           static_cast<QWidget*>(Combo2), static_cast<QWidget*>(Label3),
                           static_cast<QWidget*>(Label1), static_cast<QWidget*>(Combo1),
                           static_cast<QWidget*>(Label6), static_cast<QWidget*>(Option1),
                           static_cast<QWidget*>(Option2), static_cast<QWidget*>(Label9),
                           static_cast<QWidget*>(Check1)}) {
        child->setFont(regular);
    }

    auto* compact = new CompactIndicatorStyle;
    compact->setParent(this);
    for (QWidget* button : {static_cast<QWidget*>(Option1), static_cast<QWidget*>(Option2),
                            static_cast<QWidget*>(Option3), static_cast<QWidget*>(Option5),
                            static_cast<QWidget*>(Check1)}) {
        button->setStyle(compact);
    }

    Command1 = Place(new QPushButton(QStringLiteral("关闭"), this), "Command1", 7680, 1920, 1095,
                     375);
    Command1->setFont(bold);
    Command2 = Place(new QPushButton(QStringLiteral("计算"), this), "Command2", 7680, 2640, 1095,
                     375);
    Command2->setFont(bold);

    MSFlexGrid1 = Place(new ResultsGrid(this), "MSFlexGrid1", 120, 3120, 7455, 3975);

    // Names for screen readers, taken from the labels beside the controls.
    // Some platforms name an editable combo box by its text and announce the
    // label through the buddy relation instead.
    Label4->setBuddy(Combo3);
    Label2->setBuddy(Combo2);
    Label1->setBuddy(Combo1);
    Combo3->setAccessibleName(Label4->text());
    Combo2->setAccessibleName(Label2->text());
    Combo1->setAccessibleName(Label1->text().trimmed());
    Option1->setAccessibleName(Label6->text() + " " + Option1->text());
    Option2->setAccessibleName(Label6->text() + " " + Option2->text());
    Option3->setAccessibleName(Frame3->title() + " " + Option3->text());
    Option5->setAccessibleName(Frame3->title() + " " + Option5->text());
    Check1->setAccessibleName(Label9->text() + " " + Check1->text());
    Check1->setAccessibleDescription(Label9->toolTip());
    MSFlexGrid1->setAccessibleName(QStringLiteral("计算结果"));

    connect(Option3, &QRadioButton::clicked, this, &Form1::Option3_Click);
    connect(Option5, &QRadioButton::clicked, this, &Form1::Option5_Click);
    connect(Command1, &QPushButton::clicked, this, &Form1::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form1::Command2_Click);
    connect(MSFlexGrid1, &ResultsGrid::FocusGained, this, &Form1::MSFlexGrid1_GotFocus);
    connect(MSFlexGrid1, &ResultsGrid::FocusLost, this, &Form1::MSFlexGrid1_LostFocus);
    connect(MSFlexGrid1, &ResultsGrid::MousePressed, this, &Form1::MSFlexGrid1_MouseDown);
}

void Form1::SetTabOrder() {
    const QWidget* order[] = {MSFlexGrid1, Command2, Combo1,  Combo2, Combo3, Option1,
                              Option2,     Command1, Check1, Option3, Option5};
    for (std::size_t i = 1; i < std::size(order); ++i) {
        setTabOrder(const_cast<QWidget*>(order[i - 1]), const_cast<QWidget*>(order[i]));
    }
}

void Form1::Form1_Load() {
    Option1->setChecked(true);
    Option2->setChecked(false);
    Option3->setChecked(true);
    Option5->setChecked(false);
    Option3_Click();
    wheelhook::Hook(this);
    hooked_ = true;
    ApplyStartupLayout(*MSFlexGrid1);
}

void Form1::Form1_Unload() {
    if (hooked_) wheelhook::Unhook(this);
    hooked_ = false;
}

void Form1::Option3_Click() {
    Combo2->setEditText(kModuleOscillator);
    Combo2->setEnabled(false);
}

void Form1::Option5_Click() { Combo2->setEnabled(true); }

void Form1::Command1_Click() { EndProgram(); }

void Form1::Command2_Click() { FillResults(); }

void Form1::FillResults() {
    ResultsGrid& grid = *MSFlexGrid1;
    // The view catches up once at the end, not for every row.
    grid.SetRedraw(false);
    grid.SetRows(kPresizedRows);
    grid.SetCols(kColumns);
    for (int col = 0; col < kColumns; ++col) {
        grid.SetTextMatrix(0, col, std::string(calc::ResultHeaders[col]));
    }

    const auto request = calc::MakeTimingRequest(
        Combo3->currentText().toStdString(), Combo2->currentText().toStdString(),
        Combo1->currentText().toStdString(), Option2->isChecked(),
        Check1->checkState() == Qt::Checked);
    if (!request) {
        grid.SetRows(1);
        grid.SetRedraw(true);
        const std::string_view message = calc::RequestErrorMessage(request.error());
        ShowWarning(windowTitle(),
                    QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size())));
        return;
    }

    std::int16_t row = 1;
    for (const calc::TimingResult& result : calc::FindTimings(*request)) {
        auto texts = calc::FormatResultRow(row, result);
        grid.SetRowTexts(row, texts);
        ++row;
    }
    grid.SetRows(row);
    grid.SetRedraw(true);
}

bool Form1::IsWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == "http" || scheme == "https") && !url.host().isEmpty();
}

void Form1::Image1_DblClick() {
    const QUrl url(QString::fromUtf8(buildsettings::kHomeUrl), QUrl::StrictMode);
    if (IsWebAddress(url)) OpenUrl(url);
}

void Form1::MSFlexGrid1_GotFocus() { wheelhook::SetActiveGrid(MSFlexGrid1); }

void Form1::MSFlexGrid1_LostFocus() { wheelhook::SetActiveGrid(nullptr); }

void Form1::MSFlexGrid1_MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
    headersort::HeaderMouseDown(*MSFlexGrid1, x, y);
}

void Form1::closeEvent(QCloseEvent* event) {
    Form1_Unload();
    QWidget::closeEvent(event);
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Image1 && event->type() == QEvent::MouseButtonDblClick) {
        Image1_DblClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
