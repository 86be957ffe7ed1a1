#include "workbench/Languages.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstdlib>
#include <optional>

#include "workbench/WorkbenchSettings.h"

namespace qm {

namespace {

// The translators of the workbench and of Qt, as installed by the last call; the
// application owns them.
QTranslator* g_pOwnTranslator = nullptr;
QTranslator* g_pQtTranslator = nullptr;

void Replace(QCoreApplication& application, QTranslator*& slot, QTranslator* next) {
    if (slot) {
        QCoreApplication::removeTranslator(slot);
        delete slot;
    }
    slot = next;
    if (slot) {
        slot->setParent(&application);
        QCoreApplication::installTranslator(slot);
    }
}

}  // namespace

QString LanguageName(Language language) {
    return language == Language::English ? QStringLiteral("en") : QStringLiteral("zh");
}

Language LanguageFromName(const QString& name) { return ParseLanguage(name.toStdString()).value_or(Language::Chinese); }

Language StartupLanguage() {
    if (const char* variable = std::getenv(kLanguageVariable))
        if (std::optional<Language> language = ParseLanguage(variable)) return *language;
    return LanguageFromName(WorkbenchSettings::Value(kLanguageKey).toString());
}

bool InstallTranslations(QCoreApplication& application, Language language) {
    SetMessageLanguage(language);
    bool complete = true;
    // The source texts are Chinese: only other languages need a translation of our own.
    QTranslator* own = nullptr;
    if (language != Language::Chinese) {
        own = new QTranslator;
        if (!own->load(QStringLiteral(":/i18n/quillmarsh_%1.qm").arg(LanguageName(language)))) {
            delete own;
            own = nullptr;
            complete = false;
        }
    }
    Replace(application, g_pOwnTranslator, own);

    // Qt's own dialogs and buttons, from the system's Qt translations.
    auto* qt = new QTranslator;
    const QString qtName = language == Language::English ? QStringLiteral("qtbase_en") : QStringLiteral("qtbase_zh_CN");
    if (!qt->load(qtName, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete qt;
        qt = nullptr;
        complete = false;
    }
    Replace(application, g_pQtTranslator, qt);
    return complete;
}

}  // namespace qm
