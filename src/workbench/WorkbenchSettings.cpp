/*
 * Each call makes a fresh QSettings, on the INI file given to UseFile or else the profile store.
 * Reads fall back to the key's row in kSettingDefaults.
 */
#include "workbench/WorkbenchSettings.h"

#include <QStandardPaths>
#include <cstring>

namespace qm {

namespace {

QString& SettingsFile() {
    static QString path;
    return path;
}

// A linear search; a key missing from the table gets "", the same as a key with no default.
const char* DefaultOf(const char* key) {
    for (const auto& row : kSettingDefaults)
        if (std::strcmp(row.key, key) == 0) return row.value;
    return "";
}

}  // namespace

void WorkbenchSettings::UseFile(const QString& path) { SettingsFile() = path; }

std::unique_ptr<QSettings> WorkbenchSettings::Open() {
    if (!SettingsFile().isEmpty()) return std::make_unique<QSettings>(SettingsFile(), QSettings::IniFormat);
    return std::make_unique<QSettings>("Torvanel", "Quillmarsh");
}

QVariant WorkbenchSettings::Value(const char* key) {
    const char* fallback = DefaultOf(key);
    // An empty default gives an invalid QVariant rather than an empty string.
    return Open()->value(key, *fallback ? QVariant(QString::fromUtf8(fallback)) : QVariant());
}

void WorkbenchSettings::SetValue(const char* key, const QVariant& value) { Open()->setValue(key, value); }

QStringList WorkbenchSettings::RecentFiles() {
    QStringList files = Value("RecentFiles").toStringList();
    files.removeAll(QString());
    while (files.size() > kRecentFileCount) files.removeLast();
    return files;
}

void WorkbenchSettings::AddRecentFile(const QString& path) {
    QStringList files = RecentFiles();
    files.removeAll(path);
    // Adding c to [a,b,c,d] gives [c,a,b,d]; adding e gives [e,a,b,c,d], which is cut to
    // [e,a,b,c].
    files.prepend(path);
    while (files.size() > kRecentFileCount) files.removeLast();
    SetValue("RecentFiles", files);
}

void WorkbenchSettings::RemoveRecentFile(const QString& path) {
    QStringList files = RecentFiles();
    files.removeAll(path);
    SetValue("RecentFiles", files);
}

QString WorkbenchSettings::TargetRunner() {
    constexpr const char* kKey = "Run/Runner";
    // A stored value wins even when it is empty; only an unset key tries the default on the PATH.
    if (Open()->contains(kKey)) return Value(kKey).toString();
    const QString fallback = QString::fromUtf8(DefaultOf(kKey));
    return QStandardPaths::findExecutable(fallback).isEmpty() ? QString() : fallback;
}

void WorkbenchSettings::SetTargetRunner(const QString& command) { SetValue("Run/Runner", command.trimmed()); }

}  // namespace qm
