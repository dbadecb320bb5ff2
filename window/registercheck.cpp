#include "registercheck.h"

#include "bitdrawingview.h"
#include "choices.h"
#include "export.h"
#include "form1.h"
#include "gridrows.h"
#include "linuxtext.h"
#include "keys.h"
#include "placement.h"
#include "resultsgrid.h"
#include "timing.h"
#include "units.h"
#include "utf8.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QtMath>

#include <algorithm>
#include <string>

namespace {

// Broken rules and bus faults are drawn in this colour (on the base), and in bold.
const QColor kWarningColour(0xB0, 0x10, 0x10);
// The dialog's size in twips, 560 x 440 pixels: smaller than the main window
// (8970 x 7200), so that it fits wherever the window does.
constexpr int kWidthTwips = 8400;
constexpr int kHeightTwips = 6600;
// The lines' area never shrinks below this many lines; it scrolls instead.
constexpr int kLeastLines = 4;
// The status line: at most this many lines, and none while it is empty,
// so that the drawing and the lines keep their room (the lines' area gives
// the status its height).
constexpr int kStatusLines = 4;
// Room around a button's text, pixels each side.
constexpr int kButtonPadding = 12;

int HexDigit(QChar c) { return QStringLiteral("0123456789abcdef").indexOf(c.toLower()); }

// The digits of a field's text after blanks and an optional "0x".
QString Digits(const QString& text) {
    QString digits = text.trimmed();
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) digits = digits.mid(2);
    return digits;
}

// One register byte as a user types it into a field: one or two hexadecimal
// digits, optionally after "0x", blanks around them ignored.
std::optional<int> ReadField(const QString& text) {
    const QString digits = Digits(text);
    if (digits.isEmpty() || digits.size() > 2) return std::nullopt;
    int value = 0;
    for (QChar c : digits) {
        const int digit = HexDigit(c);
        if (digit < 0) return std::nullopt;
        value = value * 16 + digit;
    }
    return value;
}

QString ByteText(int value) { return QStringLiteral("%1").arg(value, 2, 16, QChar('0')).toUpper(); }

// What separates bytes in a register text.
bool IsSeparator(QChar c) { return c == ' ' || c == ',' || c == ';' || c == '{' || c == '}'; }

// As high as lines lines of font, with a widget's frame.
int LinesHeight(const QFont& font, int lines, int frame, qreal margin) {
    QTextDocument probe;
    probe.setDefaultFont(font);
    probe.setDocumentMargin(margin);
    probe.setPlainText(QStringList(lines, QStringLiteral("Xg")).join('\n'));
    return qCeil(probe.size().height()) + 2 * frame;
}

}  // namespace

RegisterCheck::RegisterCheck(Form1& form, const FormBoxes& boxes, calc::Language language)
    : QDialog(&form), form_(form), boxes_(boxes), language_(language) {
    setObjectName("RegisterCheck");
    setWindowTitle(Shown(calc::Msg::ActionCheckRegisters, language_));
    setFont(units::SongTi(9));
    setModal(false);
    CreateFields();
    CreateSetChooser();
    CreateTexts();
    CreateButtons();
    LayOut();
    Refresh();
}

void RegisterCheck::CreateFields() {
    const char* const names[] = {"CNF1", "CNF2", "CNF3"};
    const int fieldWidth = QFontMetrics(font()).horizontalAdvance(QStringLiteral("0xFF00")) + 12;
    for (int i = 0; i < 3; ++i) {
        auto* field = new QLineEdit(this);
        field->setObjectName(QLatin1String(names[i]));
        field->setFixedWidth(fieldWidth);
        field->setPlaceholderText(QStringLiteral("00"));
        field->setAccessibleName(QLatin1String(names[i]));
        field->setAccessibleDescription(
            tr("一个字节：两位十六进制数 (00 ~ FF)，输入两位后跳到下一格；也可粘贴整段寄存器文本"));
        field->installEventFilter(this);
        connect(field, &QLineEdit::textEdited, this, [this, i](const QString& text) { OnFieldEdited(i, text); });
        fields[static_cast<std::size_t>(i)] = field;
    }
}

void RegisterCheck::CreateSetChooser() {
    setLabel = new QLabel(tr("设置："), this);
    setLabel->setObjectName("SetLabel");
    setChooser = new QComboBox(this);
    setChooser->setObjectName("SetChooser");
    setChooser->setAccessibleName(tr("文本中的各组设置"));
    // Long names are elided in the list's closed box rather than widening the dialog.
    setChooser->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setChooser->setMinimumContentsLength(20);
    setLabel->setBuddy(setChooser);
    setLabel->hide();
    setChooser->hide();
    connect(setChooser, &QComboBox::activated, this, &RegisterCheck::ChooseSet);
}

void RegisterCheck::CreateTexts() {
    oscillatorLabel = new QLabel(this);
    oscillatorLabel->setObjectName("OscillatorLabel");
    oscillatorLabel->setWordWrap(true);

    summaryLabel = new QLabel(this);
    summaryLabel->setObjectName("SummaryLabel");
    summaryLabel->setWordWrap(true);
    QFont bold = font();
    bold.setBold(true);
    summaryLabel->setFont(bold);

    // The strip of the drawing: its texts say no more than the lines below.
    drawingView = new BitDrawingView(true, this);
    drawingView->setObjectName("DecodedDrawing");

    linesView = new QTextEdit(this);
    linesView->setObjectName("DecodedLines");
    linesView->setReadOnly(true);
    linesView->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    linesView->setTabChangesFocus(true);
    linesView->setLineWrapMode(QTextEdit::WidgetWidth);
    linesView->setAccessibleName(tr("解码结果"));
    linesView->setMinimumHeight(
        LinesHeight(bold, kLeastLines, linesView->frameWidth(), linesView->document()->documentMargin()));

    statusLabel = new QLabel(this);
    statusLabel->setObjectName("StatusLabel");
    statusLabel->setWordWrap(true);
    statusLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    statusLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    statusLabel->setMaximumHeight(QFontMetrics(font()).lineSpacing() * kStatusLines);
    statusLabel->hide();
}

void RegisterCheck::CreateButtons() {
    showButton = new QPushButton(Shown(calc::Msg::ActionShowInTable, language_), this);
    showButton->setObjectName("ShowInTable");
    showButton->setAccessibleDescription(tr("把实际波特率、SJW 和采样次数填入主窗口并计算，然后在表中选中这一行"));
    closeButton = new QPushButton(tr("关闭"), this);
    closeButton->setObjectName("CloseRegisterCheck");
    for (QPushButton* button : {showButton, closeButton}) {
        // Enter in a field must not press a button: only a focused button takes it.
        button->setAutoDefault(false);
        button->setDefault(false);
        button->installEventFilter(this);
        button->setMinimumWidth(button->fontMetrics().horizontalAdvance(button->text()) + 2 * kButtonPadding);
    }
    connect(showButton, &QPushButton::clicked, this, [this] { ShowInTable(); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
}

void RegisterCheck::LayOut() {
    auto* fieldRow = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        QLineEdit* field = fields[static_cast<std::size_t>(i)];
        auto* label = new QLabel(field->objectName(), this);
        label->setObjectName(QStringLiteral("Label%1").arg(field->objectName()));
        label->setBuddy(field);
        fieldRow->addWidget(label);
        fieldRow->addWidget(field);
        if (i < 2) fieldRow->addSpacing(12);
    }
    fieldRow->addStretch(1);

    auto* pasteHint = new QLabel(
        tr("可在任一格中粘贴整段寄存器文本：03 BC 01、0x03, 0xBC, 0x01、03BC01、C 语言的 #define 或整个头文件。"),
        this);
    pasteHint->setObjectName("PasteHint");
    pasteHint->setWordWrap(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(showButton);
    buttons->addWidget(closeButton);

    auto* setRow = new QHBoxLayout;
    setRow->addWidget(setLabel);
    setRow->addWidget(setChooser, 1);

    rows = new QVBoxLayout(this);
    rows->addWidget(oscillatorLabel);
    rows->addLayout(setRow);
    rows->addLayout(fieldRow);
    rows->addWidget(pasteHint);
    rows->addWidget(summaryLabel);
    rows->addWidget(drawingView);
    rows->addWidget(linesView, 1);
    rows->addWidget(statusLabel);
    rows->addLayout(buttons);

    setTabOrder(setChooser, fields[0]);
    setTabOrder(fields[0], fields[1]);
    setTabOrder(fields[1], fields[2]);
    setTabOrder(fields[2], linesView);
    setTabOrder(linesView, showButton);
    setTabOrder(showButton, closeButton);

    // A fixed size, never larger than the main window, whatever it holds:
    // the lines' area takes what the other rows leave.
    setFixedSize(QSize(units::ToPixels(kWidthTwips), units::ToPixels(kHeightTwips)).boundedTo(form_.size()));
}

void RegisterCheck::Follow(const FormBoxes& boxes) {
    // The bytes are read at the main window's oscillator, whichever it is now,
    // and judged for the bus of its bus boxes.
    const bool changed = boxes.OscillatorBoxText != boxes_.OscillatorBoxText ||
                         boxes.BusLengthText != boxes_.BusLengthText || boxes.LoopDelayText != boxes_.LoopDelayText ||
                         boxes.SamplePointText != boxes_.SamplePointText || boxes.ModuleChosen != boxes_.ModuleChosen ||
                         boxes.ChipChosen != boxes_.ChipChosen;
    boxes_ = boxes;
    if (changed) Refresh();
}

calc::RegisterTextOptions RegisterCheck::CheckOptions(const FormBoxes& boxes) {
    // A set that claims no oscillator is read at the main window's; no rate
    // is the user's here, so each set is judged against the rate it claims.
    const auto at = calc::ReadDecodeAt(boxes.OscillatorText, {});
    return calc::RegisterTextOptions{.Check = {.OscillatorHz = at ? at->OscillatorHz : 16e6,
                                               .OscillatorGiven = true,
                                               .TargetRate = std::nullopt,
                                               .Tolerance = false}};
}

void RegisterCheck::Open(std::optional<calc::mcp2515::Registers> bytes) {
    if (bytes) SetBytes(*bytes);
    SetStatus({});
    Refresh();
    if (!isVisible() && !placed_) PlaceBesideForm();
    show();
    // The row it was opened from stays in sight where the table allows.
    form_.KeepSelectedRowClearOf(frameGeometry());
    raise();
    activateWindow();
    fields[0]->setFocus(Qt::OtherFocusReason);
    fields[0]->selectAll();
}

// Beside the main window where the screen has room, else over its top part,
// which leaves the lower rows of the table in view; always on the screen.
void RegisterCheck::PlaceBesideForm() {
    if (form_.screen() == nullptr) return;
    placed_ = true;
    move(BesideOrOverTop(form_, size()));
}

void RegisterCheck::SetBytes(const calc::mcp2515::Registers& bytes) {
    const int values[] = {bytes.cnf1, bytes.cnf2, bytes.cnf3};
    for (std::size_t i = 0; i < 3; ++i) {
        fields[i]->setText(ByteText(values[i]));
    }
}

std::optional<calc::mcp2515::Registers> RegisterCheck::Bytes() const {
    const auto cnf1 = ReadField(fields[0]->text());
    const auto cnf2 = ReadField(fields[1]->text());
    const auto cnf3 = ReadField(fields[2]->text());
    if (!cnf1 || !cnf2 || !cnf3) return std::nullopt;
    return calc::mcp2515::Registers{*cnf1, *cnf2, *cnf3};
}

std::optional<double> RegisterCheck::OscillatorHz() const {
    const auto at = calc::ReadDecodeAt(boxes_.OscillatorText, {});
    if (!at) return std::nullopt;
    return at->OscillatorHz;
}

std::optional<calc::DecodedSetting> RegisterCheck::Decoded() const {
    if (const calc::CheckedSet* set = ActiveSet()) return set->Decoded;
    const auto bytes = Bytes();
    const auto oscillator = OscillatorHz();
    if (!bytes || !oscillator) return std::nullopt;
    return calc::Decode(*bytes, *oscillator, std::nullopt, boxes_.Bus);
}

// Typing: a hexadecimal digit or the "x" of "0x" is taken, a separator after
// a digit moves on, anything else printable is not taken; Backspace in an
// empty field goes back.
bool RegisterCheck::OnFieldKey(int index, const QKeyEvent& key) {
    // Until the key is released, an edit is the key's, unless it pastes.
    typing_ = !key.matches(QKeySequence::Paste);
    character_ = false;
    QLineEdit* field = fields[static_cast<std::size_t>(index)];
    // Backspace in an empty field goes back to the end of the one before.
    if (key.key() == Qt::Key_Backspace && key.modifiers() == Qt::NoModifier && field->text().isEmpty() && index > 0) {
        QLineEdit* previous = fields[static_cast<std::size_t>(index) - 1];
        previous->setFocus(Qt::BacktabFocusReason);
        previous->end(false);
        return true;
    }
    const QString text = key.text();
    if (text.size() != 1 || !text[0].isPrint() ||
        (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        return false;
    }
    const QChar c = text[0];
    if (IsSeparator(c)) {
        const bool hasDigit = !Digits(field->text()).isEmpty() && !field->hasSelectedText();
        if (hasDigit) MoveOn(index);
        return true;
    }
    character_ = HexDigit(c) >= 0 || c.toLower() == 'x';
    // A field that holds its two digits passes a further one on.
    const bool full = Digits(field->text()).size() >= 2 && ReadField(field->text()) && !field->hasSelectedText() &&
                      field->cursorPosition() == field->text().size();
    if (HexDigit(c) >= 0 && full && index < 2) {
        MoveOn(index);
        QKeyEvent again(key.type(), key.key(), key.modifiers(), key.text(), key.isAutoRepeat(), key.count());
        QCoreApplication::sendEvent(fields[static_cast<std::size_t>(index) + 1], &again);
        return true;
    }
    return !character_;
}

void RegisterCheck::OnFieldEdited(int index, const QString& text) {
    const auto i = static_cast<std::size_t>(index);
    if (!typing_) {
        // A whole register text pasted into any field fills all three.
        if (TakeRegisterText(text)) fields[i]->end(false);
    } else if (character_ && Digits(text).size() == 2 && ReadField(text) &&
               fields[i]->cursorPosition() == text.size()) {
        MoveOn(index);
    }
    if (typing_) ForgetSets();
    SetStatus({});
    Refresh();
}

// Enter reads the fields: a whole register text fills all three, a byte is
// tidied to two digits; the dialog stays open.
void RegisterCheck::OnFieldEnter(int index) {
    QLineEdit* field = fields[static_cast<std::size_t>(index)];
    if (TakeRegisterText(field->text())) {
        // The fields hold the set now.
    } else if (const auto value = ReadField(field->text())) {
        field->setText(ByteText(*value));
    }
    Refresh();
}

void RegisterCheck::MoveOn(int index) {
    if (index >= 2) return;
    QLineEdit* next = fields[static_cast<std::size_t>(index) + 1];
    next->setFocus(Qt::TabFocusReason);
    next->selectAll();
}

bool RegisterCheck::TakeRegisterText(const QString& text) {
    // Bytes typed into one field ("03") are that field's, not a text of sets.
    if (ReadField(text)) return false;
    // Does the text look like Linux's own output or configuration? Then it
    // is read as that: the first interface with a timing fills the fields.
    if (calc::LooksLikeLinuxText(text.toStdString())) return TakeLinuxText(text);
    auto read = calc::CheckRegisterText(text.toStdString(), CheckOptions(boxes_), boxes_.Bus, language_);
    if (!read) return false;
    TakeSets(std::move(*read));
    return true;
}

void RegisterCheck::TakeSets(calc::CheckedRegisterText read) {
    // One setting is shown alone; beside an unread set, the list says what was not read.
    if (read.Settings == 1 && !read.AnyUnread) {
        ForgetSets();
        SetBytes(read.Sets[read.FirstSetting()].Bytes);
        return;
    }
    // The interfaces of a Linux text pasted before are not this text's.
    interfaces_.clear();
    const std::size_t first = read.FirstSetting();
    text_ = std::move(read);
    CheckSets();
    setLabel->show();
    setChooser->show();
    ChooseSet(static_cast<int>(first));
}

bool RegisterCheck::TakeLinuxText(const QString& text) {
    const std::string oscillatorText = boxes_.OscillatorText;
    const calc::LinuxCheckOptions options{.OscillatorHz = OscillatorHz().value_or(16e6),
                                          .OscillatorText = oscillatorText.empty() ? std::string("16") : oscillatorText,
                                          .RateText = std::nullopt,
                                          .Tolerance = false};
    const auto checked = calc::CheckLinuxText(text.toStdString(), options, boxes_.Bus, language_);
    if (!checked) {
        SetStatus(FromUtf8(calc::LinuxTextErrorMessage(checked.error(), language_)));
        return true;
    }
    ForgetSets();
    interfaces_ = *checked;
    // Several interfaces are listed as a header's sets are, each with what it
    // runs; one that leaves the split to the kernel holds no registers to show.
    if (interfaces_.size() > 1) {
        for (const calc::CheckedInterface& c : interfaces_) {
            const std::string said = calc::InterfaceLines(c, boxes_.Bus, language_).front();
            setChooser->addItem(tr("%1 — %2").arg(FromUtf8(c.Timing.Interface), FromUtf8(said)));
            const int item = setChooser->count() - 1;
            if (!c.Decoded) setChooser->setItemData(item, 0, Qt::UserRole - 1);
            if (c.Fails()) setChooser->setItemData(item, kWarningColour, Qt::ForegroundRole);
        }
        setLabel->show();
        setChooser->show();
    }
    const auto shown = std::find_if(interfaces_.begin(), interfaces_.end(),
                                    [](const calc::CheckedInterface& c) { return c.Decoded.has_value(); });
    ShowInterface(shown != interfaces_.end() ? static_cast<std::size_t>(shown - interfaces_.begin()) : 0);
    return true;
}

void RegisterCheck::ShowInterface(std::size_t index) {
    // Copied: SetBytes may forget the interfaces when it counts as typing.
    const calc::CheckedInterface said = interfaces_[index];
    const std::vector<std::string> lines = calc::InterfaceLines(said, boxes_.Bus, language_);
    // Which interface and how read, then its row against the recommended
    // one; the fields and lines show the registers themselves.
    const std::string& first = lines.front();
    QStringList status{FromUtf8(first.substr(0, first.find(')') + 1))};
    if (!said.Decoded) status = QStringList{FromUtf8(first)};
    if (lines.size() > 1) status << FromUtf8(lines.back());
    if (interfaces_.size() > 1) setChooser->setCurrentIndex(static_cast<int>(index));
    if (said.Decoded) SetBytes(said.Decoded->Bytes);
    Refresh();
    SetStatus(status.join("\n"));
}

// The verdicts of the pasted sets at the main window's present oscillator
// (for the sets whose names claim none) and bus, in the chooser's items.
void RegisterCheck::CheckSets() {
    if (!text_) return;
    calc::JudgeRegisterText(*text_, CheckOptions(boxes_), boxes_.Bus, language_);
    const int current = setChooser->currentIndex();
    setChooser->clear();
    for (const calc::CheckedSet& set : Sets()) {
        //: A set of a header in the chooser: its name, then its verdict.
        setChooser->addItem(tr("%1 — %2").arg(FromUtf8(set.Name), FromUtf8(calc::VerdictText(set, language_))));
        const int item = setChooser->count() - 1;
        // The registers' addresses are listed, to say they were seen, but hold no setting.
        if (!set.Set.HoldsSetting()) setChooser->setItemData(item, 0, Qt::UserRole - 1);
        if (set.Fails()) setChooser->setItemData(item, kWarningColour, Qt::ForegroundRole);
    }
    setChooser->setCurrentIndex(current);
}

void RegisterCheck::ChooseSet(int index) {
    if (!interfaces_.empty()) {
        if (index >= 0 && static_cast<std::size_t>(index) < interfaces_.size() &&
            interfaces_[static_cast<std::size_t>(index)].Decoded) {
            ShowInterface(static_cast<std::size_t>(index));
        }
        return;
    }
    if (index < 0 || static_cast<std::size_t>(index) >= Sets().size() ||
        !Sets()[static_cast<std::size_t>(index)].Set.HoldsSetting()) {
        return;
    }
    setChooser->setCurrentIndex(index);
    SetBytes(Sets()[static_cast<std::size_t>(index)].Set.Bytes);
    SetStatus({});
    Refresh();
}

void RegisterCheck::ForgetSets() {
    interfaces_.clear();
    text_.reset();
    setChooser->clear();
    setLabel->hide();
    setChooser->hide();
}

const calc::CheckedSet* RegisterCheck::ActiveSet() const {
    const int index = setChooser->currentIndex();
    if (index < 0 || static_cast<std::size_t>(index) >= Sets().size()) return nullptr;
    const calc::CheckedSet& set = Sets()[static_cast<std::size_t>(index)];
    const auto bytes = Bytes();
    if (!set.Set.HoldsSetting() || !bytes || bytes->cnf1 != set.Set.Bytes.cnf1 || bytes->cnf2 != set.Set.Bytes.cnf2 ||
        bytes->cnf3 != set.Set.Bytes.cnf3) {
        return nullptr;
    }
    return &set;
}

void RegisterCheck::Refresh() {
    CheckSets();
    ShowOscillator();
    const auto decoded = Decoded();
    showButton->setEnabled(decoded.has_value());
    if (decoded) {
        ShowDecoded(*decoded);
    } else {
        ShowUndecodable();
    }
}

void RegisterCheck::ShowOscillator() {
    const std::string boxText = boxes_.OscillatorText;
    const auto at = calc::ReadDecodeAt(boxText, {});
    if (!at) {
        oscillatorLabel->setText(
            tr("主窗口的晶振频率“%1”无法使用：%2")
                .arg(QString::fromStdString(boxText), FromUtf8(calc::RequestErrorMessage(at.error(), language_))));
        return;
    }
    calc::TimingRequest request{};
    request.OscillatorHz = at->OscillatorHz;
    const calc::CheckedSet* set = ActiveSet();
    if (set != nullptr && set->Set.ClaimedOscillatorHz) {
        request.OscillatorHz = set->OscillatorHz;
        if (set->Set.OscillatorSource == calc::ClaimSource::Name) {
            oscillatorLabel->setText(
                tr("晶振：%1 MHz (设置名 %2 所说)").arg(FromUtf8(calc::OscillatorText(request)), FromUtf8(set->Name)));
        } else {
            // Where the text claims it: "20 MHz, from the comment on line 12", as quillon-calc says.
            oscillatorLabel->setText(tr("晶振：%1").arg(FromUtf8(calc::OscillatorSourceText(*set, language_))));
        }
        return;
    }
    const QString mhz = FromUtf8(calc::OscillatorText(request));
    oscillatorLabel->setText(boxes_.ModuleChosen ? tr("晶振：%1 MHz (TRIV-358 模块固定)").arg(mhz)
                                                 : tr("晶振：%1 MHz (主窗口的晶振频率)").arg(mhz));
}

// Fields that hold no byte, drawn in the warning colour, or an unusable
// oscillator: the summary says which, and there are no lines.
void RegisterCheck::ShowUndecodable() {
    QStringList wrong;
    bool allEmpty = true;
    for (QLineEdit* field : fields) {
        const bool readable = ReadField(field->text()).has_value();
        allEmpty = allEmpty && field->text().trimmed().isEmpty();
        if (!readable) wrong << field->objectName();
        QPalette palette;
        if (!readable && !field->text().isEmpty()) palette.setColor(QPalette::Text, kWarningColour);
        field->setPalette(palette);
    }
    QString summary;
    if (allEmpty) {
        summary = tr("请输入 CNF1、CNF2、CNF3 的值。");
    } else if (!wrong.isEmpty()) {
        //: Between the names of fields that hold no byte: "CNF1、CNF3".
        summary = tr("%1 应为一个字节：两位十六进制数 00 ~ FF。").arg(wrong.join(tr("、")));
    } else {
        summary = tr("晶振频率无法使用，无法解码。");
    }
    summaryLabel->setText(summary);
    summaryLabel->setPalette(QPalette());
    ShowLines({}, 0);
    linesView->setAccessibleDescription(summary);
    drawingView->SetDrawing(std::nullopt);
}

void RegisterCheck::ShowDecoded(const calc::DecodedSetting& d) {
    for (QLineEdit* field : fields) field->setPalette(QPalette());
    drawingView->SetDrawing(calc::DescribeBitDrawing(d, boxes_.Bus, language_));
    QStringList lines;
    for (const std::string& line : calc::DecodedLines(d, boxes_.Bus, language_)) lines << FromUtf8(line);
    const int broken = static_cast<int>(d.Broken.size());
    // The summary judges the bus as the table does.
    QString summary;
    if (broken > 0) {
        // %n: the English says "1 rule", "2 rules".
        summary = d.Bus.CoversBus ? tr("这组值违反 %1 条规则：").arg(broken)
                                  : tr("这组值违反 %n 条规则，传播段也不够总线所需：", nullptr, broken);
    } else {
        summary = d.Bus.CoversBus ? tr("这组值符合芯片和 CAN 的所有规则。")
                                  : tr("这组值符合芯片和 CAN 的规则，但传播段不够总线所需：");
    }
    const calc::CheckedSet* set = ActiveSet();
    const bool missed = set != nullptr && set->RateMissed;
    if (missed) summary = FromUtf8(calc::RateMissedText(*set, language_)) + '\n' + summary;
    summaryLabel->setText(summary);
    QPalette palette;
    if (!d.Bus.FitsBus() || broken > 0 || missed) palette.setColor(QPalette::WindowText, kWarningColour);
    summaryLabel->setPalette(palette);
    ShowLines(lines, static_cast<int>(calc::DecodedWarningCount(d)));
    linesView->setAccessibleDescription(summary + '\n' + lines.join('\n'));
}

void RegisterCheck::ShowLines(const QStringList& lines, int warnings) {
    linesView->clear();
    QTextCursor cursor(linesView->document());
    QTextCharFormat plain;
    QTextCharFormat warning;
    warning.setForeground(kWarningColour);
    warning.setFontWeight(QFont::Bold);
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0) cursor.insertBlock();
        cursor.insertText(lines[i], i < warnings ? warning : plain);
    }
    linesView->moveCursor(QTextCursor::Start);
}

void RegisterCheck::SetStatus(const QString& text) {
    statusLabel->setText(text);
    statusLabel->setVisible(!text.isEmpty());
}

bool RegisterCheck::ShowInTable() {
    const auto decoded = Decoded();
    if (!decoded) {
        SetStatus(tr("先输入三个字节，并在主窗口给出可用的晶振频率。"));
        return false;
    }
    // A set decoded at the oscillator its name claims is listed only at that oscillator.
    if (const calc::CheckedSet* set = ActiveSet(); set != nullptr && set->OscillatorHz != OscillatorHz()) {
        calc::TimingRequest request{};
        request.OscillatorHz = set->OscillatorHz;
        SetStatus(tr("这组值按设置名所说的 %1 MHz 解码，与主窗口的晶振频率不同：请先在主窗口选择该晶振。主窗口未改变。")
                      .arg(FromUtf8(calc::OscillatorText(request))));
        return false;
    }
    const auto entry = calc::TableEntryFor(*decoded, boxes_.OscillatorText, boxes_.Tolerance);
    if (!entry) {
        SetStatus(FromUtf8(calc::TableEntryProblemText(entry.error(), calc::Msg::UnchangedMainWindow, language_)));
        return false;
    }
    const auto row = form_.ShowInTable(*entry, decoded->Result, frameGeometry());
    if (!row) {
        SetStatus(row.error());
        return false;
    }
    SetStatus(FromUtf8(calc::ShownInTableText(*decoded, *entry, static_cast<std::size_t>(*row), language_)));
    MoveClearOf(*row);
    return true;
}

// A row the table cannot scroll clear of the dialog (a short table under a
// dialog over its top, at a large scale) is uncovered by moving the dialog.
void RegisterCheck::MoveClearOf(int row) {
    const QRect onScreen = form_.RowOnScreen(row);
    if (onScreen.isEmpty()) return;
    if (frameGeometry().intersects(onScreen)) move(ClearOf(form_, size(), frameGeometry().topLeft(), onScreen));
}

bool RegisterCheck::eventFilter(QObject* watched, QEvent* event) {
    for (int i = 0; i < 3; ++i) {
        if (watched != fields[static_cast<std::size_t>(i)]) continue;
        if (event->type() == QEvent::KeyRelease) typing_ = character_ = false;
        if (event->type() != QEvent::KeyPress) break;
        if (IsEnterKey(event)) {
            OnFieldEnter(i);
            return true;
        }
        return OnFieldKey(i, *static_cast<QKeyEvent*>(event));
    }
    if (IsEnterKey(event) && (watched == showButton || watched == closeButton)) {
        static_cast<QPushButton*>(watched)->click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void RegisterCheck::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // Back to the table the dialog was opened from.
    if (!event->spontaneous() && form_.isVisible()) form_.activateWindow();
}

const std::vector<calc::CheckedSet>& RegisterCheck::Sets() const {
    static const std::vector<calc::CheckedSet> none;
    return text_ ? text_->Checked : none;
}
