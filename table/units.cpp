#include "units.h"

#include <QStringList>

namespace units {
namespace {

QFont MakeFont(const QStringList& families, QFont::StyleHint hint, int pointSize, bool bold) {
    QFont font;
    font.setFamilies(families);
    font.setStyleHint(hint);
    font.setPointSize(pointSize);
    // Set the weight explicitly so a control inside a bold frame stays regular.
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setItalic(false);
    return font;
}

}  // namespace

QFont SongTi(int pointSize, bool bold) {
    return MakeFont(QStringList{QStringLiteral("SimSun"), QStringLiteral("NSimSun"),
                     QStringLiteral("Noto Sans Mono CJK SC"), QStringLiteral("Noto Serif CJK SC"),
                     QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Zen Hei")},
                    QFont::Serif, pointSize, bold);
}

QFont TimesNewRoman(int pointSize, bool bold) {
    return MakeFont(QStringList{QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"),
                     QStringLiteral("DejaVu Serif"), QStringLiteral("Noto Serif")},
                    QFont::Serif, pointSize, bold);
}

}  // namespace units
