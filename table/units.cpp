#include "units.h"

#include <QFontDatabase>
#include <QStringList>

namespace units {
namespace {

// The first installed family of the list, then the rest as fallbacks. Font
// matching for a family that is not installed is slow, and every control's
// font would repeat it.
// (QFontDatabase::hasFamily would ask fontconfig to resolve each missing
// family as an alias, which is slower still.)
QStringList Installed(const QStringList& families) {
    static const QStringList installed = QFontDatabase::families();
    for (int i = 0; i < families.size(); ++i) {
        if (installed.contains(families[i], Qt::CaseInsensitive)) return families.mid(i);
    }
    return families;
}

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
    static const QStringList families = Installed(
        {QStringLiteral("SimSun"), QStringLiteral("NSimSun"), QStringLiteral("Noto Sans Mono CJK SC"),
         QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Zen Hei")});
    return MakeFont(families, QFont::Serif, pointSize, bold);
}

QFont TimesNewRoman(int pointSize, bool bold) {
    static const QStringList families =
        Installed({QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"),
                   QStringLiteral("DejaVu Serif"), QStringLiteral("Noto Serif")});
    return MakeFont(families, QFont::Serif, pointSize, bold);
}

}  // namespace units
