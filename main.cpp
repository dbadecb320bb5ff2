#include "appicon.h"
#include "form1.h"
#include "messages.h"
#include "translations.h"
#include "utf8.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The window takes no options of its own: the parser answers --help,
// --help-all (with Qt's options) and --version, and refuses anything else.
// Returns 0 to go on, or the exit status to end with.
int ReadArguments(const QStringList& arguments, calc::Language language) {
    // The window's translators are not installed yet: the texts come from
    // calc's catalogue.
    QCommandLineParser parser;
    parser.setApplicationDescription(Shown(calc::Msg::AppDescription, language));
    parser.addHelpOption();
    parser.addVersionOption();
    // process() prints help, the version or an unknown option's message and
    // ends the program itself.
    parser.process(arguments);
    if (!parser.positionalArguments().isEmpty()) {
        const std::string text =
            calc::Say(calc::Msg::AppUnexpectedArgument, language, {parser.positionalArguments().first().toStdString()});
        std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()), text.c_str());
        return 1;
    }
    return 0;
}

// Drops what Qt says while the arguments are read: the offscreen probe is no
// session of its own, and its warnings (no XDG_RUNTIME_DIR on a console
// login, no fonts) would stand above the help or the version.
void QuietWhileReading(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        std::abort();
    }
}

// The program's name as Qt's parser prints it: the file name it was run by.
std::string_view ProgramName(const char* argv0) {
    const std::string_view path(argv0);
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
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
    const QtMessageHandler previous = qInstallMessageHandler(QuietWhileReading);
    struct Restore {
        QtMessageHandler handler;
        ~Restore() { qInstallMessageHandler(handler); }
    } restore{previous};
    QApplication probe(count, args.data());
    QCoreApplication::setApplicationVersion(QStringLiteral(QUILLON_VERSION));
    const calc::Language language = translations::SystemLanguage();
    // Qt's texts for its options; the window's own translators are installed
    // in the real application.
    QTranslator qtTexts;
    if (language == calc::Language::Chinese &&
        qtTexts.load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(&qtTexts);
    }
    return ReadArguments(QCoreApplication::arguments(), language);
}

}  // namespace

int main(int argc, char* argv[]) {
    // The version alone is answered before Qt starts, as the parser would.
    if (argc == 2 && (std::string_view(argv[1]) == "--version" || std::string_view(argv[1]) == "-v")) {
        const std::string_view name = ProgramName(argv[0]);
        std::printf("%.*s %s\n", static_cast<int>(name.size()), name.data(), QUILLON_VERSION);
        return 0;
    }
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
