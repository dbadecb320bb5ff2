#include "registercheck.h"

#include "bitdrawingview.h"
#include "choices.h"
#include "controls.h"
#include "export.h"
#include "form1.h"
#include "resultsgrid.h"
#include "timing.h"
#include "units.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtMath>
#include <QTextEdit>

#include <algorithm>
#include <string>

namespace {

// Broken rules and bus faults are drawn in this colour (on the base), and in bold.
const QColor kWarningColour(0xB0, 0x10, 0x10);
// The lines view shows this many lines of this many average characters
// without scrolling or wrapping: the most lines bytes decode to (five broken
// rules, a bus fault, the rate, eight setting lines, the bus, SOF and WAKFIL).
constexpr int kViewLines = 18;
constexpr int kViewCharacters = 76;

QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// One register byte as a user types it into a field: one or two hexadecimal
// digits, optionally after "0x", blanks around them ignored.
std::optional<int> ReadField(const QString& text) {
    QString digits = text.trimmed();
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) digits = digits.mid(2);
    if (digits.isEmpty() || digits.size() > 2) return std::nullopt;
    int value = 0;
    for (QChar c : digits) {
        const int digit = QStringLiteral("0123456789abcdef").indexOf(c.toLower());
        if (digit < 0) return std::nullopt;
        value = value * 16 + digit;
    }
    return value;
}

// The oscillator text the bytes are decoded at: the module's fixed one, or
// the chip's box as a calculation reads it.
std::string OscillatorBoxText(const Form1& form) {
    return form.moduleOption->isChecked() ? std::string(calc::ModuleOscillatorText)
                                          : form.oscillatorBox->currentText().toStdString();
}

QString ByteText(int value) { return QStringLiteral("%1").arg(value, 2, 16, QChar('0')).toUpper(); }

bool IsEnterKey(const QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// The rules every row of the table keeps: bytes that break one are never listed.
bool BreaksSearchRule(const calc::DecodedSetting& d) {
    return std::any_of(d.Broken.begin(), d.Broken.end(), [](calc::BrokenRule rule) {
        return rule != calc::BrokenRule::SjwAbovePhase1 && rule != calc::BrokenRule::UnimplementedBitsSet;
    });
}

}  // namespace

RegisterCheck::RegisterCheck(Form1& form, calc::Language language)
    : QDialog(&form), form_(form), language_(language) {
    setObjectName("RegisterCheck");
    setWindowTitle(tr("检查寄存器值"));
    setFont(units::SongTi(9));
    setModal(false);

    oscillatorLabel = new QLabel(this);
    oscillatorLabel->setObjectName("OscillatorLabel");
    oscillatorLabel->setWordWrap(true);

    auto* fieldRow = new QHBoxLayout;
    const char* const names[] = {"CNF1", "CNF2", "CNF3"};
    const int fieldWidth = QFontMetrics(font()).horizontalAdvance(QStringLiteral("0xFF00")) + 12;
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(QLatin1String(names[i]), this);
        label->setObjectName(QStringLiteral("Label%1").arg(names[i]));
        auto* field = new QLineEdit(this);
        field->setObjectName(QLatin1String(names[i]));
        field->setMinimumWidth(fieldWidth);
        field->setMaximumWidth(fieldWidth * 2);
        field->setPlaceholderText(QStringLiteral("00"));
        field->setAccessibleName(QLatin1String(names[i]));
        field->setAccessibleDescription(
            tr("一个字节：两位十六进制数 (00 ~ FF)；也可粘贴整段寄存器文本"));
        label->setBuddy(field);
        field->installEventFilter(this);
        connect(field, &QLineEdit::textEdited, this, [this, i](const QString& text) { OnFieldEdited(i, text); });
        fields[static_cast<std::size_t>(i)] = field;
        fieldRow->addWidget(label);
        fieldRow->addWidget(field);
        if (i < 2) fieldRow->addSpacing(12);
    }
    fieldRow->addStretch(1);

    auto* pasteHint = new QLabel(
        tr("可在任一格中粘贴整段寄存器文本：03 BC 01、0x03, 0xBC, 0x01、03BC01 或 C 语言的 #define。"),
        this);
    pasteHint->setObjectName("PasteHint");
    pasteHint->setWordWrap(true);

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
    // As high as its document of kViewLines bold lines, frame included.
    QTextDocument probe;
    probe.setDefaultFont(bold);
    probe.setDocumentMargin(linesView->document()->documentMargin());
    probe.setPlainText(QStringList(kViewLines, QStringLiteral("Xg")).join('\n'));
    linesView->setMinimumSize(
        QFontMetrics(font()).averageCharWidth() * kViewCharacters,
        qCeil(probe.size().height()) + 2 * linesView->frameWidth());

    statusLabel = new QLabel(this);
    statusLabel->setObjectName("StatusLabel");
    statusLabel->setWordWrap(true);
    statusLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    showButton = new QPushButton(tr("在表中显示"), this);
    showButton->setObjectName("ShowInTable");
    showButton->setAccessibleDescription(
        tr("把实际波特率、SJW 和采样次数填入主窗口并计算，然后在表中选中这一行"));
    closeButton = new QPushButton(tr("关闭"), this);
    closeButton->setObjectName("CloseRegisterCheck");
    // Enter in a field must not press a button: only a focused button takes it.
    for (QPushButton* button : {showButton, closeButton}) {
        button->setAutoDefault(false);
        button->setDefault(false);
        button->installEventFilter(this);
    }
    connect(showButton, &QPushButton::clicked, this, [this] { ShowInTable(); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(showButton);
    buttons->addWidget(closeButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(oscillatorLabel);
    layout->addLayout(fieldRow);
    layout->addWidget(pasteHint);
    layout->addWidget(summaryLabel);
    layout->addWidget(drawingView);
    layout->addWidget(linesView, 1);
    layout->addWidget(statusLabel);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetMinimumSize);

    setTabOrder(fields[0], fields[1]);
    setTabOrder(fields[1], fields[2]);
    setTabOrder(fields[2], linesView);
    setTabOrder(linesView, showButton);
    setTabOrder(showButton, closeButton);

    // The bytes are read at the main window's oscillator, whichever it is now.
    connect(form_.oscillatorBox, &QComboBox::editTextChanged, this, &RegisterCheck::Refresh);
    // The bus the lines judge the bytes for follows the window's bus boxes.
    for (QComboBox* box : {static_cast<QComboBox*>(form_.busLengthBox),
                           static_cast<QComboBox*>(form_.loopDelayBox),
                           static_cast<QComboBox*>(form_.samplePointBox)}) {
        connect(box, &QComboBox::editTextChanged, this, &RegisterCheck::Refresh);
    }
    connect(form_.moduleOption, &QRadioButton::toggled, this, &RegisterCheck::Refresh);
    connect(form_.chipOption, &QRadioButton::toggled, this, &RegisterCheck::Refresh);
    Refresh();
}

void RegisterCheck::Open(std::optional<calc::mcp2515::Registers> bytes) {
    if (bytes) {
        fields[0]->setText(ByteText(bytes->cnf1));
        fields[1]->setText(ByteText(bytes->cnf2));
        fields[2]->setText(ByteText(bytes->cnf3));
    }
    SetStatus({});
    Refresh();
    show();
    raise();
    activateWindow();
    fields[0]->setFocus(Qt::OtherFocusReason);
    fields[0]->selectAll();
}

std::optional<calc::mcp2515::Registers> RegisterCheck::Bytes() const {
    const auto cnf1 = ReadField(fields[0]->text());
    const auto cnf2 = ReadField(fields[1]->text());
    const auto cnf3 = ReadField(fields[2]->text());
    if (!cnf1 || !cnf2 || !cnf3) return std::nullopt;
    return calc::mcp2515::Registers{*cnf1, *cnf2, *cnf3};
}

std::optional<double> RegisterCheck::OscillatorHz() const {
    const auto request = calc::MakeTimingRequest(calc::DefaultRateText, OscillatorBoxText(form_),
                                                 calc::DefaultSjwText,
                                                 false, false);
    if (!request || !(request->OscillatorHz > 0.0)) return std::nullopt;
    return request->OscillatorHz;
}

std::optional<calc::DecodedSetting> RegisterCheck::Decoded() const {
    const auto bytes = Bytes();
    const auto oscillator = OscillatorHz();
    if (!bytes || !oscillator) return std::nullopt;
    return calc::Decode(*bytes, *oscillator, std::nullopt, form_.CurrentBus());
}

void RegisterCheck::OnFieldEdited(int index, const QString& text) {
    // A whole register text, typed or pasted into any field, fills all three.
    if (const auto bytes = calc::ReadRegisterText(text.toStdString())) {
        fields[0]->setText(ByteText(bytes->cnf1));
        fields[1]->setText(ByteText(bytes->cnf2));
        fields[2]->setText(ByteText(bytes->cnf3));
        fields[static_cast<std::size_t>(index)]->end(false);
    }
    SetStatus({});
    Refresh();
}

void RegisterCheck::Refresh() {
    const bool module = form_.moduleOption->isChecked();
    const std::string boxText = OscillatorBoxText(form_);
    const auto oscillator = OscillatorHz();
    if (oscillator) {
        calc::TimingRequest at{};
        at.OscillatorHz = *oscillator;
        const QString mhz = FromUtf8(calc::OscillatorText(at));
        oscillatorLabel->setText(module ? tr("晶振：%1 MHz (TRIV-358 模块固定)").arg(mhz)
                                        : tr("晶振：%1 MHz (主窗口的晶振频率)").arg(mhz));
    } else {
        const auto request = calc::MakeTimingRequest(calc::DefaultRateText, boxText,
                                                     calc::DefaultSjwText, false, false);
        const QString why = request ? tr("晶振频率应大于 0 MHz")
                                    : FromUtf8(calc::RequestErrorMessage(request.error(), language_));
        oscillatorLabel->setText(tr("主窗口的晶振频率“%1”无法使用：%2")
                                     .arg(QString::fromStdString(boxText), why));
    }

    // Fields that do not hold a byte, in order.
    QStringList wrong;
    bool allEmpty = true;
    for (QLineEdit* field : fields) {
        const bool readable = ReadField(field->text()).has_value();
        allEmpty = allEmpty && field->text().trimmed().isEmpty();
        if (!readable) wrong << field->objectName();
        // A text that is no byte is drawn in the warning colour.
        QPalette palette;
        if (!readable && !field->text().isEmpty()) palette.setColor(QPalette::Text, kWarningColour);
        field->setPalette(palette);
    }

    const auto decoded = Decoded();
    showButton->setEnabled(decoded.has_value());
    if (!decoded) {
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
        return;
    }

    const calc::BusRequest bus = form_.CurrentBus();
    drawingView->SetDrawing(calc::DescribeBitDrawing(*decoded, bus, language_));
    QStringList lines;
    for (const std::string& line : calc::DecodedLines(*decoded, bus, language_)) lines << FromUtf8(line);
    // The broken rules and the bus faults stand first; they are the warnings.
    QStringList warningTexts;
    for (calc::BrokenRule rule : decoded->Broken) {
        warningTexts << FromUtf8(calc::BrokenRuleText(*decoded, rule, language_));
    }
    for (const std::string& line : calc::BusFaultLines(decoded->Request, bus, decoded->Result, language_)) {
        warningTexts << FromUtf8(line);
    }
    int warnings = 0;
    while (warnings < lines.size() && warningTexts.contains(lines[warnings])) ++warnings;

    const int broken = static_cast<int>(decoded->Broken.size());
    const QString summary = broken == 0 ? tr("这组值符合芯片和 CAN 的所有规则。")
                                        : tr("这组值违反 %1 条规则：").arg(broken);
    summaryLabel->setText(summary);
    QPalette palette;
    if (broken > 0) palette.setColor(QPalette::WindowText, kWarningColour);
    summaryLabel->setPalette(palette);
    ShowLines(lines, warnings);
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
    const calc::DecodedSetting& d = *decoded;
    // A bus the boxes refuse would leave an empty table: say why, change nothing.
    const auto bus = calc::MakeBusRequest(form_.busLengthBox->currentText().toStdString(),
                                          form_.loopDelayBox->currentText().toStdString(),
                                          form_.samplePointBox->currentText().toStdString());
    if (!bus) {
        SetStatus(FromUtf8(calc::BusErrorMessage(bus.error(), language_)));
        return false;
    }
    // The rate as the shortest text the rate box reads back as exactly the
    // achieved rate, so that the search meets it with no error.
    const std::string rateText = calc::RateText(d.Request);
    const std::string oscillatorText = OscillatorBoxText(form_);
    const std::string sjwText = calc::FormatInt(d.Request.Sjw);
    const bool tolerance = form_.toleranceBox->checkState() == Qt::Checked;
    const auto request = calc::MakeTimingRequest(rateText, oscillatorText, sjwText,
                                                 d.Request.ThreeSamples, tolerance);
    const bool exact = request && request->TargetRate == d.Result.ActualRate &&
                       request->OscillatorHz == d.Request.OscillatorHz;
    bool listed = false;
    if (exact) {
        for (const calc::TimingResult& r : calc::FindTimings(*request)) {
            if (r.Brp == d.Result.Brp && r.PropSeg == d.Result.PropSeg &&
                r.PhaseSeg1 == d.Result.PhaseSeg1 && r.PhaseSeg2 == d.Result.PhaseSeg2) {
                listed = true;
                break;
            }
        }
    }
    if (!listed) {
        const QString rate = FromUtf8(calc::FormatFixed(d.Result.ActualRate / calc::RateScale, 2));
        SetStatus(BreaksSearchRule(d)
                      ? tr("表中没有这组值：它们违反了表中每一行都遵守的规则 (见上)。主窗口未改变。")
                  : !exact ? tr("实际波特率 %1 Kbps 无法在波特率框中准确输入，表中不会有这一行。主窗口未改变。")
                                 .arg(rate)
                           : tr("表中没有与这组值相同的行。主窗口未改变。"));
        return false;
    }

    form_.rateBox->setEditText(QString::fromStdString(rateText));
    form_.sjwBox->setEditText(QString::fromStdString(sjwText));
    (d.Request.ThreeSamples ? form_.threeSamplesOption : form_.oneSampleOption)->setChecked(true);
    form_.FillResults();

    ResultsGrid& grid = *form_.resultsGrid;
    for (int row = 1; row < grid.Rows(); ++row) {
        const calc::TimingResult* r = grid.Model()->Setting(row);
        if (r == nullptr || r->Brp != d.Result.Brp || r->PropSeg != d.Result.PropSeg ||
            r->PhaseSeg1 != d.Result.PhaseSeg1 || r->PhaseSeg2 != d.Result.PhaseSeg2) {
            continue;
        }
        const QModelIndex index = grid.model()->index(row - 1, 1);
        // Whatever modifier keys are down: this row alone.
        grid.selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        grid.scrollTo(index, QAbstractItemView::PositionAtCenter);
        SetStatus(tr("已按 %1 Kbps、SJW %2、采样 %3 次计算，并在表中选中第 %4 行。")
                      .arg(QString::fromStdString(rateText), QString::fromStdString(sjwText))
                      .arg(d.Request.ThreeSamples ? 3 : 1)
                      .arg(row));
        return true;
    }
    // The search above listed it; the table shows what the search gives.
    SetStatus(tr("表中没有与这组值相同的行。主窗口未改变。"));
    return false;
}

bool RegisterCheck::eventFilter(QObject* watched, QEvent* event) {
    if (IsEnterKey(event)) {
        for (QLineEdit* field : fields) {
            if (watched != field) continue;
            // Enter tidies the byte and keeps the dialog open.
            if (const auto value = ReadField(field->text())) field->setText(ByteText(*value));
            return true;
        }
        if (watched == showButton || watched == closeButton) {
            static_cast<QPushButton*>(watched)->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void RegisterCheck::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // Back to the table the dialog was opened from.
    if (!event->spontaneous() && form_.isVisible()) form_.activateWindow();
}
