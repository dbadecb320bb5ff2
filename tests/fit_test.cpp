// Every text the window shows fits its box, checked with font metrics at the
// device pixels the window is drawn in: this test runs once per scale
// (QT_SCALE_FACTOR 1, 1.5 and 2), where fonts and boxes are both scaled and
// rounded differently.

#include "bitdrawingview.h"
#include "controls.h"
#include "networkplanner.h"
#include "registercheck.h"
#include "testsupport.h"
#include "textfit.h"
#include "timing.h"
#include "translations.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QFileDialog>
#include <QMenu>
#include <QTimer>
#include <QHeaderView>
#include <QTableWidget>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QScreen>
#include <QtTest>

namespace {

// Half a device pixel of slack for antialiased edges.
constexpr qreal kSlack = 0.5;
// Pixels between a label's glyphs and the box below it.
constexpr int kLabelGap = 3;
// Pixels a button keeps on each side of its text.
constexpr int kButtonPadding = 8;

class FitCheck {
public:
    explicit FitCheck(qreal scale) : scale_(scale) {}

    QStringList failures;

    // The font as the window system draws it at this scale.
    QFont Device(const QFont& font) const {
        QFont scaled = font;
        scaled.setPointSizeF(QFontInfo(font).pointSizeF() * scale_);
        return scaled;
    }

    // One line of text, its advance within width (logical pixels).
    void Width(const QString& where, const QString& text, const QFont& font, qreal width) {
        const qreal advance = QFontMetricsF(Device(font)).horizontalAdvance(text);
        if (advance > width * scale_ + kSlack) {
            failures << QStringLiteral("%1: \"%2\" needs %3 device px, has %4")
                            .arg(where, text)
                            .arg(advance)
                            .arg(width * scale_);
        }
    }

    // One line drawn vertically centred as Qt's labels and buttons draw it:
    // its glyphs must lie inside [0, height].
    void CentredLine(const QString& where, const QString& text, const QFont& font, qreal height) {
        const QFontMetricsF metrics(Device(font));
        const qreal box = height * scale_;
        const qreal baseline = (box - metrics.height()) / 2 + metrics.ascent();
        const QRectF ink = metrics.tightBoundingRect(text).translated(0, baseline);
        if (ink.top() < -kSlack || ink.bottom() > box + kSlack) {
            failures << QStringLiteral("%1: \"%2\" glyphs %3 ~ %4 outside 0 ~ %5 device px")
                            .arg(where, text)
                            .arg(ink.top())
                            .arg(ink.bottom())
                            .arg(box);
        }
    }

    void Inside(const QString& where, const QRectF& inner, const QRectF& outer) {
        if (!outer.adjusted(-kSlack, -kSlack, kSlack, kSlack).contains(inner)) {
            failures << QStringLiteral("%1: (%2,%3 %4x%5) outside (%6,%7 %8x%9)")
                            .arg(where)
                            .arg(inner.x())
                            .arg(inner.y())
                            .arg(inner.width())
                            .arg(inner.height())
                            .arg(outer.x())
                            .arg(outer.y())
                            .arg(outer.width())
                            .arg(outer.height());
        }
    }

    // Lines one em apart, as the wrapping labels and the header draw them.
    void Lines(const QString& where, const QStringList& lines, const QFont& font, qreal width, qreal height) {
        for (const QString& line : lines) Width(where, line, font, width);
        const qreal block = lines.size() * textfit::LineStep(font);
        if (block > height) {
            failures << QStringLiteral("%1: %2 lines need %3 px, have %4")
                            .arg(where)
                            .arg(lines.size())
                            .arg(block)
                            .arg(height);
        }
    }

    // The glyphs of a wrapping label's last line, as DrawLines places them,
    // end at least kLabelGap pixels above the box below it.
    void ClearsBox(const QString& where, const QStringList& lines, const QFont& font, const QRect& label, int boxTop) {
        if (lines.isEmpty()) return;
        const QFont device = Device(font);
        const QFontMetricsF metrics(device);
        const qreal em = QFontInfo(device).pixelSize();
        const qreal room = label.height() * scale_ / lines.size();
        const qreal step = std::max(em, std::min(room, metrics.lineSpacing()));
        const qreal baseline =
            label.top() * scale_ + (lines.size() - 1) * step + (step + metrics.ascent() - metrics.descent()) / 2;
        qreal bottom = baseline;
        bottom += metrics.tightBoundingRect(lines.last()).bottom();
        const qreal gap = boxTop * scale_ - bottom;
        if (gap < kLabelGap * scale_ - kSlack) {
            failures << QStringLiteral("%1: \"%2\" ends %3 device px above its box, needs %4")
                            .arg(where, lines.join(' '))
                            .arg(gap)
                            .arg(kLabelGap * scale_);
        }
    }

private:
    qreal scale_;
};

QString Name(const QWidget* widget) { return widget->objectName(); }

void CheckControls(Form1& form, FitCheck& check) {
    for (QWidget* widget : form.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&form)) continue;
        const QString where = Name(widget);
        if (auto* ink = qobject_cast<InkLabel*>(widget)) {
            check.Inside(where, QRectF(ink->InkRect()), QRectF(ink->rect()));
            check.Width(where, ink->text(), ink->font(), ink->width());
            // The largest size that fits: none above it, up to the label's own.
            const int chosen = QFontInfo(ink->InkFont()).pixelSize();
            for (int pixels = chosen + 1; pixels <= QFontInfo(ink->font()).pixelSize(); ++pixels) {
                QFont larger = ink->font();
                larger.setPixelSize(pixels);
                const QRectF needed = QFontMetricsF(larger).tightBoundingRect(ink->text());
                if (needed.width() <= ink->width() - 2 && needed.height() <= ink->height() - 2) {
                    check.failures
                        << QStringLiteral("%1: drawn at %2 px, %3 px fits too").arg(where).arg(chosen).arg(pixels);
                }
            }
        } else if (auto* tight = qobject_cast<TightLabel*>(widget)) {
            check.Lines(where, textfit::WrapLines(tight->text(), tight->font(), tight->width()), tight->font(),
                        tight->width(), tight->height());
            // A label above its box clears it.
            if (QWidget* box = tight->buddy(); box != nullptr && box->y() >= tight->geometry().bottom()) {
                check.ClearsBox(where, textfit::WrapLines(tight->text(), tight->font(), tight->width()), tight->font(),
                                tight->geometry(), box->y());
            }
        } else if (auto* label = qobject_cast<QLabel*>(widget)) {
            if (label->text().isEmpty()) continue;  // the logo
            check.Width(where, label->text(), label->font(), label->contentsRect().width());
            check.CentredLine(where, label->text(), label->font(), label->height());
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            if (button->text().isEmpty()) continue;
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            const auto element = qobject_cast<QRadioButton*>(button) ? QStyle::SE_RadioButtonContents
                                 : qobject_cast<QCheckBox*>(button)  ? QStyle::SE_CheckBoxContents
                                                                     : QStyle::SE_PushButtonContents;
            const QRect contents = button->style()->subElementRect(element, &option, button);
            check.Width(where, button->text(), button->font(), contents.width());
            check.CentredLine(where, button->text(), button->font(), button->height());
        } else if (auto* frame = qobject_cast<QGroupBox*>(widget)) {
            if (frame->title().isEmpty()) continue;
            // The caption sits 8 px in from the left, on the top border.
            check.Width(where, frame->title(), frame->font(), frame->width() - 16);
        } else if (auto* combo = qobject_cast<FitComboBox*>(widget)) {
            // A typed value of up to seven characters is shown whole.
            for (const QString& typed : {QStringLiteral("83.3333"), QStringLiteral("1000000"),
                                         QStringLiteral("0.00001"), combo->itemText(0)}) {
                combo->setEditText(typed);
                const QString at = where + " typed " + typed;
                check.Width(at, typed, combo->lineEdit()->font(), combo->TextRoom());
                check.CentredLine(at, typed, combo->lineEdit()->font(), combo->lineEdit()->height());
                if (QFontInfo(combo->lineEdit()->font()).pixelSize() < 7) {
                    check.failures << at + ": font too small to read";
                }
            }
        }
    }
}

// The glyphs of lines drawn as textfit::DrawLines draws them, centred in a box
// of height, in device pixels: inside the box less its one-pixel borders, and
// no line's glyphs reaching into the next line's.
void CheckLineInk(FitCheck& check, const QString& where, const QStringList& lines, const QFont& font, qreal height,
                  qreal scale) {
    const QFontMetricsF metrics(check.Device(font));
    const qreal step = textfit::LineStep(font, int(height), lines.size()) * scale;
    const qreal box = height * scale;
    qreal top = (box - step * lines.size()) / 2;
    qreal previousBottom = 1;
    for (const QString& line : lines) {
        const qreal baseline = top + (step + metrics.ascent() - metrics.descent()) / 2;
        const QRectF ink = metrics.tightBoundingRect(line).translated(0, baseline);
        if (ink.top() < previousBottom - kSlack || ink.bottom() > box - 1 + kSlack) {
            check.failures << QStringLiteral("%1: glyphs of \"%2\" at %3 ~ %4, room %5 ~ %6")
                                  .arg(where, line)
                                  .arg(ink.top())
                                  .arg(ink.bottom())
                                  .arg(previousBottom)
                                  .arg(box - 1);
        }
        previousBottom = ink.bottom();
        top += step;
    }
}

void CheckHeader(ResultsGrid& grid, FitCheck& check, qreal scale) {
    const QHeaderView* header = grid.horizontalHeader();
    for (int col = 0; col < grid.Cols(); ++col) {
        const QString text = QString::fromStdString(grid.TextMatrix(0, col));
        for (const QString& shown : {text, text + "▲", text + "▼"}) {
            const int width = textfit::HeaderTextWidth(header->sectionSize(col));
            const QStringList lines = textfit::HeaderLines(shown, header->font(), width);
            check.Lines("header " + shown, lines, header->font(), width, header->height());
            CheckLineInk(check, "header " + shown, lines, header->font(), header->height(), scale);
        }
    }
}

// Every cell of a table: one line within its column, less the item margins
// and, beside the mark of a row unfit for the bus, the icon and its margins.
void CheckCells(ResultsGrid& grid, FitCheck& check) {
    const int margin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
    const QAbstractItemModel* model = grid.model();
    for (int row = 0; row + 1 < grid.Rows(); ++row) {
        for (int col = 0; col < grid.Cols(); ++col) {
            const QModelIndex cell = model->index(row, col);
            const bool marked = cell.data(Qt::DecorationRole).isValid();
            const int icon = marked ? grid.iconSize().width() + 2 * margin : 0;
            check.Width(QStringLiteral("cell %1,%2%3").arg(row + 1).arg(col).arg(marked ? " marked" : ""),
                        cell.data().toString(), grid.font(), grid.columnWidth(col) - 2 * margin - icon);
        }
    }
    check.CentredLine("cell row", "0.0000%", grid.font(), grid.rowHeight(1));
}

// The register check at its minimum size: one-line labels, wrapped labels,
// buttons and fields, and the decoded lines, each on one line and all in view.
void CheckRegisterCheck(RegisterCheck& dialog, FitCheck& check, qreal scale) {
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty()) continue;
        const QString where = "register check " + label->objectName();
        const QRect box = label->contentsRect();
        if (!label->wordWrap()) {
            check.Width(where, label->text(), label->font(), box.width());
            check.CentredLine(where, label->text(), label->font(), box.height());
            continue;
        }
        const QRectF needed =
            QFontMetricsF(check.Device(label->font()))
                .boundingRect(QRectF(0, 0, box.width() * scale, 1e6), Qt::TextWordWrap, label->text());
        if (needed.height() > box.height() * scale + kSlack) {
            check.failures << QStringLiteral("%1: \"%2\" needs %3 device px high, has %4")
                                  .arg(where, label->text())
                                  .arg(needed.height())
                                  .arg(box.height() * scale);
        }
    }
    for (QPushButton* button : {dialog.showButton, dialog.closeButton}) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        // With room on both sides, not from edge to edge.
        check.Width("register check " + button->objectName(), button->text(), button->font(),
                    contents.width() - 2 * kButtonPadding);
        check.CentredLine("register check " + button->objectName(), button->text(), button->font(), button->height());
    }
    for (QLineEdit* field : dialog.fields) {
        // A byte as typed with its prefix, less the edit's own margins.
        check.Width("register check " + field->objectName(), "0xFF", field->font(), field->contentsRect().width() - 6);
    }
    // The lines wrap at the view's width: nothing is cut at its side; they
    // scroll when they are more than it shows.
    const QTextDocument* document = dialog.linesView->document();
    if (document->idealWidth() > dialog.linesView->viewport()->width() + kSlack) {
        check.failures << QStringLiteral("register check lines need %1 px wide, have %2")
                              .arg(document->idealWidth())
                              .arg(dialog.linesView->viewport()->width());
    }
}

// The network planner: its labels, buttons, the scope box, and every header
// and cell of its two tables within its column, the plan's columns all in view.
void CheckNetworkPlanner(NetworkPlanner& dialog, FitCheck& check, qreal scale) {
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty()) continue;
        const QString where = "planner " + label->objectName();
        const QRect box = label->contentsRect();
        QString text = label->text();
        text.remove('&');
        if (!label->wordWrap()) {
            check.Width(where, text, label->font(), box.width());
            continue;
        }
        const QRectF needed = QFontMetricsF(check.Device(label->font()))
                                  .boundingRect(QRectF(0, 0, box.width() * scale, 1e6), Qt::TextWordWrap, text);
        if (needed.height() > box.height() * scale + kSlack) {
            check.failures << QStringLiteral("%1: \"%2\" needs %3 device px high, has %4")
                                  .arg(where, text)
                                  .arg(needed.height())
                                  .arg(box.height() * scale);
        }
    }
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        QString text = button->text();
        text.remove('&');
        check.Width("planner " + button->objectName(), text, button->font(), contents.width());
        check.CentredLine("planner " + button->objectName(), text, button->font(), button->height());
    }
    QStyleOptionComboBox comboOption;
    comboOption.initFrom(dialog.copyScope);
    const QRect field = dialog.copyScope->style()->subControlRect(QStyle::CC_ComboBox, &comboOption,
                                                                  QStyle::SC_ComboBoxEditField, dialog.copyScope);
    for (int i = 0; i < dialog.copyScope->count(); ++i) {
        check.Width("planner copy scope", dialog.copyScope->itemText(i), dialog.copyScope->font(), field.width());
    }
    for (QTableWidget* table : {dialog.nodesTable, dialog.planTable}) {
        const QString where = "planner " + table->objectName();
        // The margins Qt leaves around a header's and a cell's text.
        const int headerMargin = 2 * table->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, table);
        const int cellMargin = 2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1);
        for (int c = 0; c < table->columnCount(); ++c) {
            if (const QTableWidgetItem* header = table->horizontalHeaderItem(c)) {
                check.Width(where + " header", header->text(), table->horizontalHeader()->font(),
                            table->columnWidth(c) - headerMargin);
            }
            const int width = table->columnWidth(c) - cellMargin;
            for (int r = 0; r < table->rowCount(); ++r) {
                if (const QTableWidgetItem* item = table->item(r, c)) {
                    check.Width(where, item->text(), table->font(), width);
                    check.CentredLine(where, item->text(), table->font(), table->rowHeight(r));
                }
            }
        }
    }
    const QHeaderView* header = dialog.planTable->horizontalHeader();
    if (header->length() > dialog.planTable->viewport()->width()) {
        check.failures << QStringLiteral("planner plan columns need %1 px, have %2")
                              .arg(header->length())
                              .arg(dialog.planTable->viewport()->width());
    }
    const int rows = dialog.planTable->rowCount();
    if (rows > 0 && dialog.planTable->rowViewportPosition(rows - 1) + dialog.planTable->rowHeight(rows - 1) >
                        dialog.planTable->viewport()->height()) {
        check.failures << "planner plan rows not all in view";
    }
}

}  // namespace

Q_DECLARE_METATYPE(calc::Language)
Q_DECLARE_METATYPE(calc::mcp2515::Registers)

class FitTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void textsFitTheirBoxes_data();
    void textsFitTheirBoxes();
    void registerCheckFits_data();
    void registerCheckFits();
    void bitDrawingFits_data();
    void bitDrawingFits();
    void networkPlannerFits_data();
    void networkPlannerFits();
    void saveDialogFitsTheWindow_data();
    void saveDialogFitsTheWindow();
};

void FitTest::textsFitTheirBoxes_data() {
    QTest::addColumn<calc::Language>("language");
    QTest::newRow("Chinese") << calc::Language::Chinese;
    QTest::newRow("English") << calc::Language::English;
}

void FitTest::textsFitTheirBoxes() {
    QFETCH(calc::Language, language);
    QVERIFY(translations::Install(language));
    FormUnderTest t;
    QVERIFY(t.ShowActive());
    const qreal scale = t.form.devicePixelRatioF();
    QCOMPARE(scale, qEnvironmentVariable("QT_SCALE_FACTOR", "1").toDouble());
    FitCheck check(scale);
    CheckControls(t.form, check);
    CheckHeader(t.Grid(), check, scale);
    // The widest numbers: a slow rate with tolerance, a fast one, negative errors.
    for (const auto& [rate, tolerance] : {std::pair{"10.5", true}, {"1000", true}, {"33.3", true}}) {
        t.SetParameters(rate, "1", tolerance);
        t.form.calculateButton->click();
        QVERIFY(t.Grid().Rows() > 1);
        CheckCells(t.Grid(), check);
    }
    // Every row marked unfit for a long bus: 1000 kbps on 100 m, 10.5 kbps on
    // 5 km, 125 kbps on 1000 m; the last two too many rows for the hint below
    // them.
    for (const auto& [rate, length] : {std::pair{"1000", "100"}, {"10.5", "5000"}, {"125", "1000"}}) {
        t.SetParameters(rate, "1", true);
        t.form.busLengthBox->setEditText(length);
        t.form.calculateButton->click();
        QVERIFY(t.Grid().Rows() > 1);
        QVERIFY(!t.Grid().Model()->FitsBus(1));
        CheckCells(t.Grid(), check);
        // The strip under the rows holds the whole hint.
        QLabel* strip = t.Grid().HintStrip();
        if (QString(rate) == "125") QVERIFY(strip->isVisible());
        if (!strip->isVisible()) continue;
        const QRect box =
            strip->contentsRect().adjusted(strip->margin(), strip->margin(), -strip->margin(), -strip->margin());
        const QRectF needed =
            QFontMetricsF(check.Device(strip->font()))
                .boundingRect(QRectF(0, 0, box.width() * scale, 1e6), Qt::TextWordWrap, strip->text());
        if (needed.height() > box.height() * scale + kSlack) {
            check.failures << QStringLiteral("hint strip: \"%1\" needs %2 device px high, has %3")
                                  .arg(strip->text())
                                  .arg(needed.height())
                                  .arg(box.height() * scale);
        }
    }
    QVERIFY2(check.failures.isEmpty(), qPrintable("\n" + check.failures.join("\n")));
}

void FitTest::registerCheckFits_data() {
    QTest::addColumn<calc::Language>("language");
    QTest::addColumn<calc::mcp2515::Registers>("bytes");
    QTest::addColumn<QString>("oscillator");
    for (const auto& [name, language] :
         {std::pair{"Chinese", calc::Language::Chinese}, std::pair{"English", calc::Language::English}}) {
        // The most lines: five broken rules, a bus fault, SOF and WAKFIL.
        QTest::addRow("%s, every rule broken", name) << language << calc::mcp2515::Registers{0xC0, 0x80, 0xF8} << "16";
        // BTLMODE 0, SOF and WAKFIL, a slow rate with long numbers.
        QTest::addRow("%s, BTLMODE 0", name) << language << calc::mcp2515::Registers{0xFF, 0x7F, 0xC0} << "7.3728";
        // An oscillator the dialog cannot use: the longest refusal.
        QTest::addRow("%s, unusable oscillator", name)
            << language << calc::mcp2515::Registers{0x03, 0xBC, 0x01} << "-1e400";
    }
}

void FitTest::registerCheckFits() {
    QFETCH(calc::Language, language);
    QFETCH(calc::mcp2515::Registers, bytes);
    QFETCH(QString, oscillator);
    QVERIFY(translations::Install(language));
    FormUnderTest t;
    QVERIFY(t.ShowActive());
    t.SetParameters("125", "1", false, oscillator);
    t.form.OpenRegisterCheck(bytes);
    auto* dialog = t.form.findChild<RegisterCheck*>();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    // Never larger than the main window.
    QVERIFY(dialog->width() <= t.form.width() && dialog->height() <= t.form.height());
    // A message under the lines, too.
    dialog->ShowInTable();
    QCoreApplication::processEvents();
    QVERIFY(!dialog->statusLabel->text().isEmpty());
    const qreal scale = dialog->devicePixelRatioF();
    FitCheck check(scale);
    CheckRegisterCheck(*dialog, check, scale);
    QVERIFY2(check.failures.isEmpty(), qPrintable("\n" + check.failures.join("\n")));
}

// clang-format off
void FitTest::bitDrawingFits_data() {
    QTest::addColumn<calc::Language>("language");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("sjw");
    QTest::addColumn<QString>("length");
    for (const auto& [name, language] : {std::pair{"Chinese", calc::Language::Chinese},
                                         std::pair{"English", calc::Language::English}}) {
        // Three samples' marks and 25-TQ bits; a round trip far beyond the
        // bit and SJW beyond phase segment 1, with their reasons.
        QTest::addRow("%s, 10.5 kbps", name) << language << "10.5" << "1" << "0";
        QTest::addRow("%s, 1000 kbps on 10000 m, SJW 2", name) << language << "1000" << "2" << "10000";
    }
}
// clang-format on

// Every text of a row's drawing within the width the layout gave it, in the
// window's own font at this scale; the popup within the main window.
void FitTest::bitDrawingFits() {
    QFETCH(calc::Language, language);
    QFETCH(QString, rate);
    QFETCH(QString, sjw);
    QFETCH(QString, length);
    QVERIFY(translations::Install(language));
    FormUnderTest t;
    QVERIFY(t.ShowActive());
    t.SetParameters(rate, sjw, true);
    t.form.threeSamplesOption->setChecked(true);
    t.form.busLengthBox->setEditText(length);
    t.form.calculateButton->click();
    QVERIFY(t.Grid().Rows() > 1);
    const qreal scale = t.form.devicePixelRatioF();
    FitCheck check(scale);
    for (int row : {1, t.Grid().Rows() - 1}) {
        const calc::TimingResult& result = *t.Grid().Model()->Setting(row);
        BitDrawingDialog* dialog = t.Grid().ShowDrawing(
            calc::DescribeBitDrawing(*t.Grid().Model()->Request(), t.Grid().Model()->Bus(), result, language),
            "bit.svg");
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        check.Inside("bit drawing popup", QRectF(QPointF(0, 0), dialog->size()), QRectF(QPointF(0, 0), t.form.size()));
        for (const calc::DrawText& text : dialog->view->Picture().Texts) {
            QFont font = dialog->view->font();
            font.setPixelSize(static_cast<int>(std::lround(text.Size)));
            font.setBold(text.Bold);
            check.Width("bit drawing", QString::fromStdString(text.Text), font,
                        calc::EstimatedTextWidth(text.Text, text.Size, text.Bold));
        }
        for (QPushButton* button : {dialog->copyButton, dialog->saveButton, dialog->closeButton}) {
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            check.Width("bit drawing " + button->objectName(), button->text(), button->font(), contents.width());
        }
        dialog->close();
    }
    // The register check's strip, for the first row's bytes and for bytes
    // that break rules.
    for (const calc::mcp2515::Registers& bytes :
         {calc::mcp2515::Registers{0xC3, 0x80, 0x07}, calc::mcp2515::Registers{0xC0, 0x80, 0xF8}}) {
        t.form.OpenRegisterCheck(bytes);
        auto* registers = t.form.findChild<RegisterCheck*>();
        QVERIFY(QTest::qWaitForWindowExposed(registers));
        BitDrawingView* strip = registers->drawingView;
        QVERIFY(strip->Drawing().has_value());
        const calc::BitPicture picture = strip->Picture();
        check.Inside("register check strip", QRectF(0, 0, picture.Width, picture.Height),
                     QRectF(QPointF(0, 0), strip->size()));
        for (const calc::DrawText& text : picture.Texts) {
            QFont font = strip->font();
            font.setPixelSize(static_cast<int>(std::lround(text.Size)));
            font.setBold(text.Bold);
            check.Width("register check strip", QString::fromStdString(text.Text), font,
                        calc::EstimatedTextWidth(text.Text, text.Size, text.Bold));
        }
        registers->close();
    }
    QVERIFY2(check.failures.isEmpty(), qPrintable("\n" + check.failures.join("\n")));
}

void FitTest::networkPlannerFits_data() {
    QTest::addColumn<calc::Language>("language");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("length");
    QTest::addColumn<QStringList>("nodes");  // name|oscillator|bytes|loop delay
    for (const auto& [name, language] :
         {std::pair{"Chinese", calc::Language::Chinese}, std::pair{"English", calc::Language::English}}) {
        // Five nodes, a fixed one, an error in every column.
        QTest::addRow("%s, a plan", name) << language << "125"
                                          << "40"
                                          << QStringList{"gateway|16||", "old_node|16|03 BC 01|",
                                                         "uart-bridge|11.0592||", "sensor|8||255", "motor|20||"};
        // The longest reasons: the UART crystal off by more than the fixed
        // node absorbs, every help line.
        QTest::addRow("%s, no plan", name) << language << "100"
                                           << "0" << QStringList{"old|16|03 BF 02|", "uart|11.0592||"};
        QTest::addRow("%s, too long a bus", name) << language << "1000"
                                                  << "100" << QStringList{"a|16||", "b|20||"};
        // A node that cannot be read.
        QTest::addRow("%s, bad bytes", name) << language << "125"
                                             << "0" << QStringList{"a|16||", "b|16|03 BG 01 02|"};
        QTest::addRow("%s, bad loop delay", name) << language << "125"
                                                  << "0" << QStringList{"a|16||", "b|16||fast"};
    }
}

void FitTest::networkPlannerFits() {
    QFETCH(calc::Language, language);
    QFETCH(QString, rate);
    QFETCH(QString, length);
    QFETCH(QStringList, nodes);
    QVERIFY(translations::Install(language));
    FormUnderTest t;
    QVERIFY(t.ShowActive());
    t.SetParameters(rate, "1", rate == "100");
    t.form.busLengthBox->setEditText(length);
    t.form.OpenNetworkPlanner();
    auto* dialog = t.form.findChild<NetworkPlanner*>();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    for (int i = 1; i < nodes.size(); ++i) dialog->AddNode();
    for (int i = 0; i < nodes.size(); ++i) {
        const QStringList cells = nodes[i].split('|');
        for (int c = 0; c < 4; ++c) dialog->nodesTable->item(i, c)->setText(cells[c]);
    }
    QCoreApplication::processEvents();
    QVERIFY(dialog->screen()->availableGeometry().contains(dialog->frameGeometry()));
    FitCheck check(dialog->devicePixelRatioF());
    CheckNetworkPlanner(*dialog, check, dialog->devicePixelRatioF());
    QVERIFY2(check.failures.isEmpty(), qPrintable("\n" + check.failures.join("\n")));
}

void FitTest::saveDialogFitsTheWindow_data() {
    QTest::addColumn<calc::Language>("language");
    QTest::addColumn<QString>("entry");
    QTest::newRow("Chinese") << calc::Language::Chinese << "导出 CSV…";
    QTest::newRow("English") << calc::Language::English << "Export CSV…";
}

// The CSV export's save dialog, opened from the row menu, is no larger than
// the main window at any scale.
void FitTest::saveDialogFitsTheWindow() {
    QFETCH(calc::Language, language);
    QFETCH(QString, entry);
    QVERIFY(translations::Install(language));
    FormUnderTest t;
    QVERIFY(t.ShowActive());
    SystemClick(t.form.calculateButton, t.form.calculateButton->rect().center());
    ResultsGrid& grid = t.Grid();
    grid.SetTopRow(1);
    SystemClick(grid.viewport(), grid.visualRect(grid.model()->index(0, 2)).center(), Qt::RightButton);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu != nullptr);
    QAction* action = nullptr;
    for (QAction* a : menu->actions()) {
        if (a->text() == entry) action = a;
    }
    QVERIFY(action != nullptr);
    // The dialog is modal: looked at and cancelled from its own event loop.
    QSize shown;
    QTimer answer;
    connect(&answer, &QTimer::timeout, this, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || shown.isValid()) return;
        shown = dialog->size();
        dialog->reject();
    });
    answer.start(50);
    SystemClick(menu, menu->actionGeometry(action).center());
    QTRY_VERIFY(shown.isValid());
    QVERIFY2(
        shown.width() <= t.form.width() && shown.height() <= t.form.height(),
        qPrintable(
            QString("%1x%2 in %3x%4").arg(shown.width()).arg(shown.height()).arg(t.form.width()).arg(t.form.height())));
    QVERIFY(translations::Install(calc::Language::Chinese));
}

QTEST_MAIN(FitTest)
#include "fit_test.moc"
