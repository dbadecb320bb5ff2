#pragma once
// Layout units and fonts shared by the results table and the main window.
// Every position and size in the program is given in twips (1/1440 inch);
// at 96 dpi one device-independent pixel is 15 twips, and Qt's high-DPI
// scaling maps those pixels to the screen.

#include <QFont>
#include <QRect>

namespace units {

inline constexpr int kTwipsPerPixel = 15;

// Rounds to the nearest pixel, so 500 twips become 33 pixels.
constexpr int ToPixels(int twips) {
    return (twips >= 0 ? twips + kTwipsPerPixel / 2 : twips - kTwipsPerPixel / 2) / kTwipsPerPixel;
}
constexpr int ToTwips(int pixels) { return pixels * kTwipsPerPixel; }
// A mouse position names a whole pixel; its centre, in twips, never lies on
// the edge between two cells, so a press lands in the cell it is drawn in.
constexpr int PixelCentreToTwips(int pixel) { return ToTwips(pixel) + kTwipsPerPixel / 2; }

// A control's box from its left, top, width and height in twips. The width
// and height come from the rounded edges, so neighbours never overlap.
constexpr QRect Rect(int left, int top, int width, int height) {
    const int x = ToPixels(left);
    const int y = ToPixels(top);
    return QRect(x, y, ToPixels(left + width) - x, ToPixels(top + height) - y);
}

// 宋体 at the given size, falling back to an installed CJK font.
QFont SongTi(int pointSize, bool bold = false);

// Times New Roman, falling back to an installed serif font.
QFont TimesNewRoman(int pointSize, bool bold = false);

}  // namespace units
