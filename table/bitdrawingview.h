#pragma once
// The bit drawn as calc lays it out (calc::LayOutBitDrawing): a widget that
// paints it at its own width in the window's palette, with everything it
// shows in its accessible description; the popup the table's row menu opens;
// and the SVG copy and file, which are calc's SVG, as the page shows it.

#include "bitdrawing.h"

#include <QDialog>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

class QPushButton;

class BitDrawingView final : public QWidget {
    Q_OBJECT

public:
    // The height of the compact strip, device-independent pixels: the
    // compact layout's at the register check's width.
    static constexpr int kCompactHeight = 80;

    // compact: the strip beside texts that already say the faults.
    explicit BitDrawingView(bool compact = false, QWidget* parent = nullptr);

    // What to draw; none leaves the widget empty.
    void SetDrawing(std::optional<calc::BitDrawing> drawing);
    const std::optional<calc::BitDrawing>& Drawing() const { return drawing_; }
    // The picture at the widget's present width.
    calc::BitPicture Picture() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<calc::BitDrawing> drawing_;
    bool compact_;
};

// A drawing's SVG document, as the window exports it (calc::BitDrawingDocument,
// what quillon-calc --format svg prints).
std::string DrawingSvg(const calc::BitDrawing& drawing);

// Puts an SVG document on the clipboard, as image/svg+xml for drawing
// programs and as plain text for editors.
void CopyDrawingSvg(const std::string& svg);

// Writes an SVG document to path, all or nothing; says why in error.
bool SaveDrawingSvg(const QString& path, const std::string& svg, QString* error = nullptr);

// The popup of a row's drawing: the drawing, and buttons to copy it as SVG,
// save it and close.
class BitDrawingDialog final : public QDialog {
    Q_OBJECT

public:
    // what: the setting, for the title ("16:8:5:2, 0x03, 0xA7, 0x01"), so that
    // several drawings open at once tell themselves apart; language: the
    // buttons' texts the page shares.
    BitDrawingDialog(calc::BitDrawing drawing, QString fileName, const QString& what, calc::Language language,
                     QWidget* parent);

    BitDrawingView* view = nullptr;
    QPushButton* copyButton = nullptr;   // 复制为 SVG
    QPushButton* saveButton = nullptr;   // 导出 SVG…
    QPushButton* closeButton = nullptr;  // 关闭

    // Asks where to save, from a suggested name ("" cancels); a save dialog
    // by default, replaceable so that tests need not block on it.
    std::function<QString(const QString& suggested)> ChooseSvgFile;
    // Tells the user that saving failed; a message box by default.
    std::function<void(const QString& text)> ShowError;

    // The save button's action.
    void Save();

private:
    QString fileName_;
    calc::Language language_;
};

// The default save dialog for an SVG file.
QString ChooseSvgFileWithDialog(QWidget* parent, const QString& suggested, calc::Language language);
