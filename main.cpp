#include "appicon.h"
#include "form1.h"
#include "translations.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>

#include <cstdio>
#include <vector>

namespace {

// The window takes no options of its own: the parser answers --help,
// --help-all (with Qt's options) and --version, and refuses anything else.
// Returns 0 to go on, or the exit status to end with.
int ReadArguments(const QStringList& arguments, calc::Language language) {
    const bool english = language == calc::Language::English;
    QCommandLineParser parser;
    parser.setApplicationDescription(
        english ? QStringLiteral("MCP2515 CAN bit timing: every prescaler and segment split that "
                                 "meets the bit rate, with its CNF1, CNF2 and CNF3 values.")
                : QStringLiteral("MCP2515 CAN 位时序：列出满足波特率的每一种分频与段长组合及其 "
                                 "CNF1、CNF2、CNF3 寄存器值。"));
    parser.addHelpOption();
    parser.addVersionOption();
    // process() prints help, the version or an unknown option's message and
    // ends the program itself.
    parser.process(arguments);
    if (!parser.positionalArguments().isEmpty()) {
        const QString text = english ? QStringLiteral("Unexpected argument '%1'.")
                                     : QStringLiteral("多余的参数 '%1'。");
        std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()),
                     qPrintable(text.arg(parser.positionalArguments().first())));
        return 1;
    }
    return 0;
}

// Reads the arguments in an offscreen application, which needs no display
// and removes Qt's own options (-platform, -style, -reverse …) from the list
// as the real one will; the later -platform wins over one the user gave.
int ReadArgumentsOffscreen(int argc, char* argv[]) {
    char platformOption[] = "-platform";
    char offscreen[] = "offscreen";
    std::vector<char*> args(argv, argv + argc);
    args.push_back(platformOption);
    args.push_back(offscreen);
    args.push_back(nullptr);
    int count = argc + 2;
    QApplication probe(count, args.data());
    QCoreApplication::setApplicationVersion(QStringLiteral(QUILLON_VERSION));
    const calc::Language language = translations::SystemLanguage();
    // Qt's texts for its options; the window's own translators are installed
    // in the real application.
    QTranslator qtTexts;
    if (language == calc::Language::Chinese &&
        qtTexts.load(QStringLiteral("qtbase_zh_CN"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(&qtTexts);
    }
    return ReadArguments(QCoreApplication::arguments(), language);
}

}  // namespace

int main(int argc, char* argv[]) {
    // A launch without arguments (the desktop entry's) has nothing to read and
    // opens the display at once.
    if (argc > 1) {
        if (const int status = ReadArgumentsOffscreen(argc, argv); status != 0) return status;
    }
    QApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(QUILLON_VERSION));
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
