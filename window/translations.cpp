#include "translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <string>
#include <vector>

namespace translations {
namespace {

calc::Language current = calc::Language::Chinese;

// Owned by the application, so they live as long as the texts they translate.
QTranslator* qtTranslator = nullptr;

}  // namespace

calc::Language SystemLanguage() {
    std::vector<std::string> languages;
    for (const QString& name : QLocale::system().uiLanguages()) languages.push_back(name.toStdString());
    return calc::LanguageFor(languages);
}

bool Install(calc::Language language) {
    auto* app = QCoreApplication::instance();
    if (qtTranslator) {
        QCoreApplication::removeTranslator(qtTranslator);
        delete qtTranslator;
        qtTranslator = nullptr;
    }
    current = language;
    if (language == calc::Language::English) return true;  // Qt's texts are English already
    auto* translator = new QTranslator(app);
    const bool loaded =
        translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (!loaded) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    qtTranslator = translator;
    return true;
}

calc::Language Current() { return current; }

}  // namespace translations
