// The hint of an empty table or of rows unfit for the bus: below the rows
// when it fits there, else in the strip under them.

#include "resultsgrid.h"

#include "utf8.h"

#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Pixels between the hint strip's frame and its text.
constexpr int kHintStripPadding = 3;

// A wrapped line never ends between a number and its unit ("+0.0004 %",
// "666.67 kbps"): the blank between them does not break.
QString KeepUnitsWithNumbers(QString text) {
    static const QRegularExpression unit(QStringLiteral("(\\d) (%|[Kk]bps|MHz|TQ|ns|m)(?![A-Za-z])"));
    return text.replace(unit, QStringLiteral("\\1\u00a0\\2"));
}
}  // namespace

void ResultsGrid::CreateHintStrip() {
    hintStrip_ = new QLabel(this);
    hintStrip_->setObjectName("HintStrip");
    hintStrip_->setWordWrap(true);
    hintStrip_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    hintStrip_->setMargin(kHintStripPadding);
    hintStrip_->setAutoFillBackground(true);
    hintStrip_->setBackgroundRole(QPalette::Base);
    hintStrip_->setFrameShape(QFrame::StyledPanel);
    hintStrip_->hide();
    // A new hint or new rows may need the strip, or no longer. A batch ends
    // with SetRedraw laying the view out once.
    connect(model_, &ResultsModel::DescriptionsChanged, this, [this] {
        if (!model_->InBatch()) updateGeometries();
    });
}

QString ResultsGrid::HintText() const {
    // Most layouts have no hint: they need not build the pattern.
    if (model_->EmptyHint().empty()) return {};
    return KeepUnitsWithNumbers(FromUtf8(model_->EmptyHint()));
}

QRect ResultsGrid::HintRect() const {
    const QString hint = HintText();
    if (hint.isEmpty() || HintStripHeight() > 0) return {};
    const int lastRow = Rows() - 2;  // Qt's row of the last grid row
    const int top = lastRow < 0 ? 0 : rowViewportPosition(lastRow) + rowHeight(lastRow);
    if (lastRow >= 0 && rowViewportPosition(lastRow) < 0) return {};  // scrolled off
    const QRect room = viewport()->rect().adjusted(8, top + 8, -8, -8);
    const QRect needed = fontMetrics().boundingRect(QRect(room.topLeft(), QSize(room.width(), 1 << 20)),
                                                    Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, hint);
    // Half a hint says less than none: then the rows' tooltips carry it.
    if (lastRow >= 0 && needed.bottom() > room.bottom()) return {};
    return room;
}

int ResultsGrid::HintStripHeight() const {
    const QString hint = HintText();
    if (hint.isEmpty() || Rows() <= 1 || hintStrip_ == nullptr) return 0;
    // The viewport's height and width without the strip.
    const QMargins margins = viewportMargins();
    const int height = viewport()->height() + margins.bottom();
    const int width = viewport()->width() + margins.left();
    const auto textHeight = [&](int room) {
        return fontMetrics()
            .boundingRect(QRect(0, 0, room, 1 << 20), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, hint)
            .height();
    };
    // As HintRect places it: 8 pixels from the rows and the edges.
    const int rows = verticalHeader()->length();
    if (rows + 8 + textHeight(width - 16) + 8 <= height) return 0;
    const int inset = kHintStripPadding + hintStrip_->frameWidth();
    const int strip = textHeight(width - 2 * inset) + 2 * inset;
    // Never more than half the table: the rows come first.
    return std::min(strip, height / 2);
}

void ResultsGrid::updateGeometries() {
    QTableView::updateGeometries();
    if (hintStrip_ == nullptr) return;  // while the view is being made
    // The header's margins are the view's; the strip adds one at the bottom.
    const int strip = HintStripHeight();
    const QMargins margins = viewportMargins();
    if (margins.bottom() != strip) setViewportMargins(margins.left(), margins.top(), margins.right(), strip);
    hintStrip_->setVisible(strip > 0);
    if (strip > 0) {
        const QRect area = viewport()->geometry();
        hintStrip_->setGeometry(area.left() - viewportMargins().left(), area.bottom() + 1,
                                area.width() + viewportMargins().left(), strip);
        hintStrip_->setText(HintText());
        viewport()->update();
    }
}

// The empty area of the table says why it has no rows, or, below the last
// row when there is room, why none is fit for the bus; in the grid's font.
void ResultsGrid::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    const QRect box = HintRect();
    if (box.isEmpty()) return;
    QPainter painter(viewport());
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, HintText());
}
