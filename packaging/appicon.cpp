#include "appicon.h"

namespace appicon {

QIcon WindowIcon() {
    QIcon icon;
    for (const int size : {48, 128, 256}) {
        icon.addFile(QStringLiteral(":/icons/%1x%1/apps/" QUILLON_APP_ID ".png").arg(size),
                     QSize(size, size));
    }
    return icon;
}

QString DesktopFileName() { return QStringLiteral(QUILLON_APP_ID); }

}  // namespace appicon
