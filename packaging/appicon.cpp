#include "appicon.h"

namespace appicon {

QIcon WindowIcon() {
    QIcon icon;
    // The shell draws larger views from the installed theme icon; a 256 px
    // window icon would only add a quarter megabyte to every start-up.
    for (const int size : {48, 128}) {
        icon.addFile(QStringLiteral(":/icons/%1x%1/apps/" QUILLON_APP_ID ".png").arg(size), QSize(size, size));
    }
    return icon;
}

QString DesktopFileName() { return QStringLiteral(QUILLON_APP_ID); }

}  // namespace appicon
