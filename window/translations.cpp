#include "translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstdlib>

namespace translations {
namespace {

calc::Language current = calc::Language::Chinese;

// Owned by the application, so they live as long as the texts they translate.
QTranslator* qtTranslator = nullptr;
QTranslator* ownTranslator = nullptr;

void Remove(QTranslator*& translator) {
    if (translator == nullptr) return;
    QCoreApplication::removeTranslator(translator);
    delete translator;
    translator = nullptr;
}

// Loads and installs one translation file; false when it cannot be read.
bool Add(QTranslator*& slot, const QString& name, const QString& folder) {
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(name, folder)) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    slot = translator;
    return true;
}

}  // namespace

calc::Language SystemLanguage() {
    // The environment read as quillon-calc reads it, rather than through
    // QLocale, so that the window and the terminal always agree.
    return calc::LanguageFromEnvironment([](const char* name) { return std::getenv(name); });
}

bool Install(calc::Language language) {
    Remove(qtTranslator);
    Remove(ownTranslator);
    current = language;
    // The program's texts are Chinese in the source and Qt's are English.
    if (language == calc::Language::English) {
        return Add(ownTranslator, QStringLiteral("quillon_en"), QStringLiteral(":/i18n"));
    }
    return Add(qtTranslator, QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

calc::Language Current() { return current; }

}  // namespace translations
