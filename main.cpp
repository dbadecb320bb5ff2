#include "appicon.h"
#include "form1.h"
#include "translations.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(appicon::DesktopFileName());
    QApplication::setWindowIcon(appicon::WindowIcon());
    translations::Install(translations::SystemLanguage());
    Form1 form;
    form.show();
    // Packaging checks start the installed program offscreen and need it to
    // quit by itself once its window is up.
    if (qEnvironmentVariableIsSet("QUILLON_EXIT_AFTER_SHOW")) {
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    }
    return app.exec();
}
