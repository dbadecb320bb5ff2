#include "form1.h"
#include "translations.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    translations::Install(translations::SystemLanguage());
    Form1 form;
    form.show();
    return app.exec();
}
