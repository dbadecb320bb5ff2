#include "bitdrawingview.h"

#include "filedialog.h"
#include "utf8.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The fills keep calc's colours, which stay apart for colour-blind eyes and
// under black labels; text, lines and the background follow the palette.
QColor Colour(calc::Ink ink, const QPalette& palette) {
    const bool dark = palette.color(QPalette::Window).lightness() < 128;
    switch (ink) {
        case calc::Ink::Text:
        case calc::Ink::Sample:
            return palette.color(QPalette::WindowText);
        case calc::Ink::Muted:
            return palette.color(QPalette::Disabled, QPalette::WindowText);
        case calc::Ink::Background:
            return palette.color(QPalette::Window);
        // As the table's rows that are not fit for the bus.
        case calc::Ink::Fault:
            return dark ? QColor(0xE0, 0x8A, 0x60) : QColor(0xA0, 0x3C, 0x14);
        case calc::Ink::Sjw:
            if (dark) return QColor(0x56, 0xB4, 0xE9);
            break;
        default:
            break;
    }
    const std::string_view hex = calc::InkColour(ink);
    return QColor(QString::fromLatin1(hex.data(), static_cast<qsizetype>(hex.size())));
}

// A screen reader announces the drawing as a graphic, with its title as the
// name and its lines as the description.
QAccessibleInterface* DrawingAccessible(const QString& key, QObject* object) {
    if (key == QLatin1String("BitDrawingView") && object != nullptr && object->isWidgetType()) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Graphic);
    }
    return nullptr;
}

}  // namespace

BitDrawingView::BitDrawingView(bool compact, QWidget* parent) : QWidget(parent), compact_(compact) {
    static const bool accessible = (QAccessible::installFactory(DrawingAccessible), true);
    (void)accessible;
    setObjectName("BitDrawing");
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void BitDrawingView::SetDrawing(std::optional<calc::BitDrawing> drawing) {
    drawing_ = std::move(drawing);
    if (drawing_) {
        setAccessibleName(FromUtf8(drawing_->Title));
        QStringList lines;
        for (const std::string& line : drawing_->Lines()) lines << FromUtf8(line);
        setAccessibleDescription(lines.join('\n'));
    } else {
        setAccessibleName(QString());
        setAccessibleDescription(QString());
    }
    updateGeometry();
    update();
}

calc::BitPicture BitDrawingView::Picture() const {
    if (!drawing_) return {};
    return calc::LayOutBitDrawing(*drawing_, width(), compact_);
}

QSize BitDrawingView::sizeHint() const {
    const int width = static_cast<int>(calc::WindowDrawingWidth);
    return {width, heightForWidth(width)};
}

int BitDrawingView::heightForWidth(int width) const {
    // The strip keeps its height while bytes come and go, so that the rows
    // below it stay where they are.
    const int least = compact_ ? kCompactHeight : 0;
    if (!drawing_) return least;
    return std::max(least, static_cast<int>(std::ceil(calc::LayOutBitDrawing(*drawing_, width, compact_).Height)));
}

void BitDrawingView::paintEvent(QPaintEvent*) {
    if (!drawing_) return;
    const calc::BitPicture picture = Picture();
    const QPalette& pal = palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Colour(calc::Ink::Background, pal));

    for (const calc::DrawRect& r : picture.Rects) {
        const QRectF box(r.X, r.Y, r.W, r.H);
        if (r.Filled) painter.fillRect(box, Colour(r.Fill, pal));
        if (r.Hatched) painter.fillRect(box, QBrush(Colour(calc::Ink::Fault, pal), Qt::BDiagPattern));
        if (r.StrokeWidth > 0) {
            QPen pen(Colour(r.Stroke, pal), r.StrokeWidth, r.Dashed ? Qt::DashLine : Qt::SolidLine);
            pen.setJoinStyle(Qt::MiterJoin);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            // The stroke straddles the edge, as in SVG.
            painter.drawRect(box);
        }
    }
    for (const calc::DrawLine& l : picture.Lines) {
        painter.setPen(QPen(Colour(l.Stroke, pal), l.Width, l.Dashed ? Qt::DashLine : Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(QPointF(l.X1, l.Y1), QPointF(l.X2, l.Y2));
    }
    painter.setPen(Qt::NoPen);
    for (const calc::DrawCircle& c : picture.Circles) {
        painter.setBrush(Colour(c.Fill, pal));
        painter.drawEllipse(QPointF(c.X, c.Y), c.R, c.R);
    }
    for (const calc::DrawText& t : picture.Texts) {
        QFont f = font();
        f.setPixelSize(std::max(1, static_cast<int>(std::lround(t.Size))));
        f.setBold(t.Bold);
        painter.setFont(f);
        painter.setPen(Colour(t.Colour, pal));
        const QString text = FromUtf8(t.Text);
        const double advance = QFontMetricsF(f).horizontalAdvance(text);
        const double x = t.Align == calc::Anchor::Start    ? t.X
                         : t.Align == calc::Anchor::Middle ? t.X - advance / 2
                                                           : t.X - advance;
        painter.drawText(QPointF(x, t.Y), text);
    }
}

std::string DrawingSvg(const calc::BitDrawing& drawing) { return calc::BitDrawingDocument(drawing); }

void CopyDrawingSvg(const std::string& svg) {
    auto* data = new QMimeData;
    const QByteArray bytes(svg.data(), static_cast<qsizetype>(svg.size()));
    data->setData(QStringLiteral("image/svg+xml"), bytes);
    data->setText(QString::fromUtf8(bytes));
    QGuiApplication::clipboard()->setMimeData(data);
}

bool SaveDrawingSvg(const QString& path, const std::string& svg, QString* error) {
    return WriteWholeFile(path, svg, error);
}

QString ChooseSvgFileWithDialog(QWidget* parent, const QString& suggested, calc::Language language) {
    return ChooseSaveFile(parent, Shown(calc::Msg::ActionExportSvg, language), suggested,
                          BitDrawingDialog::tr("SVG 图像 (*.svg)"), QStringLiteral("svg"), language);
}

BitDrawingDialog::BitDrawingDialog(calc::BitDrawing drawing, QString fileName, const QString& what,
                                   calc::Language language, QWidget* parent)
    : QDialog(parent), fileName_(std::move(fileName)), language_(language) {
    setObjectName("BitDrawingDialog");
    setWindowTitle(what.isEmpty() ? tr("位时序图") : tr("位时序图：%1").arg(what));
    view = new BitDrawingView(false, this);
    view->SetDrawing(std::move(drawing));

    copyButton = new QPushButton(Shown(calc::Msg::ActionCopySvg, language), this);
    copyButton->setObjectName("CopySvg");
    saveButton = new QPushButton(Opening(calc::Msg::ActionExportSvg, language), this);
    saveButton->setObjectName("SaveSvg");
    closeButton = new QPushButton(tr("关闭"), this);
    closeButton->setObjectName("CloseBitDrawing");
    closeButton->setDefault(true);
    connect(copyButton, &QPushButton::clicked, this, [this] { CopyDrawingSvg(DrawingSvg(*view->Drawing())); });
    connect(saveButton, &QPushButton::clicked, this, &BitDrawingDialog::Save);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);

    ChooseSvgFile = [this](const QString& suggested) { return ChooseSvgFileWithDialog(this, suggested, language_); };
    ShowError = [this](const QString& text) { QMessageBox::warning(this, windowTitle(), text); };

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(copyButton);
    buttons->addWidget(saveButton);
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view);
    layout->addStretch(1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void BitDrawingDialog::Save() { SaveFile(ChooseSvgFile(fileName_), DrawingSvg(*view->Drawing()), ShowError); }
