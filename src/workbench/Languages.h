// The interface language of the workbench: Chinese, the program's own, or English. It is
// chosen in the settings and applies from the next start; QUILLMARSH_LANG overrides it
// for one run.
#pragma once

#include <QString>

#include "platform/Messages.h"

class QCoreApplication;

namespace qm {

// The settings' name of a language ("zh", "en") and back; Chinese for an unknown name.
QString LanguageName(Language language);
Language LanguageFromName(const QString& name);

// The language of this run: QUILLMARSH_LANG when it names one, else the setting.
Language StartupLanguage();

// Makes language the interface language: the workbench's translation and Qt's own, and the
// engine's messages. Replaces what an earlier call installed. False when a translation the
// language needs could not be loaded (the texts then stay Chinese, or Qt's own English).
bool InstallTranslations(QCoreApplication& application, Language language);

}  // namespace qm
