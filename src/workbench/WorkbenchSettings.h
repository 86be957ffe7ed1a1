// The workbench's persistent settings: one home, with every key's default in one table.
// They live under "Torvanel\Quillmarsh" of the user's profile; only the recent-file
// list, the window layout, the contact address, the type-library folders, the runner
// command, the interface language and whether Save keeps the previous version are kept
// there.
#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace qm {

inline constexpr int kRecentFileCount = 4;

// The keys read in more than one place.
inline constexpr const char* kTypeLibSearchPathKey = "TypeLib/SearchPath";
inline constexpr const char* kLanguageKey = "Interface/Language";
inline constexpr const char* kKeepPreviousVersionKey = "Save/KeepPreviousVersion";

struct SettingDefault {
    const char* key;
    const char* value;
};

// Every key the workbench stores, with its default ("" when there is none).
inline constexpr SettingDefault kSettingDefaults[] = {
    {"RecentFiles", ""},
    {"MainWindow/State", ""},
    {"MainWindow/Geometry", ""},
    {"About/ContactAddress", "quillmarsh@torvanel.org"},
    // Colon-separated folders searched for the components' type libraries after the program's own.
    {kTypeLibSearchPathKey, ""},
    // The command that starts the examined (Windows) program, given the program's path as
    // its last argument. The default counts only where it is found on the PATH.
    {"Run/Runner", "wine"},
    // The interface language from the next start: "zh" or "en".
    {kLanguageKey, "zh"},
    // Save keeps the version it replaces beside the file as FILE~.
    {kKeepPreviousVersionKey, "true"},
};

class WorkbenchSettings {
public:
    // Keeps the settings in the given INI file instead of the user's profile (tests,
    // screenshots); an empty path returns to the profile.
    static void UseFile(const QString& path);

    static QVariant Value(const char* key);
    static void SetValue(const char* key, const QVariant& value);

    static QStringList RecentFiles();
    // Puts path first, drops an older equal entry, keeps at most kRecentFileCount.
    static void AddRecentFile(const QString& path);
    static void RemoveRecentFile(const QString& path);

    // The runner command as stored; never stored: the default when it is on the PATH,
    // else empty.
    static QString TargetRunner();
    static void SetTargetRunner(const QString& command);

private:
    static std::unique_ptr<QSettings> Open();
};

}  // namespace qm
