// The settings dialog: the three analysis settings, which apply to the next program
// opened (the caller hands the dialog the settings that will be used then), the runner command
// that starts the examined program, the type-library search path, the interface language and whether
// Save keeps the previous version (all kept in the workbench settings).
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include "analysis/OpenSequence.h"

namespace qm {

class CSettingsDlg : public QDialog {
    Q_OBJECT
public:
    CSettingsDlg(AnalysisSettings& settings, QWidget* parent = nullptr);

    QCheckBox* PropertiesBox() const { return m_pProperties; }
    QCheckBox* EventsBox() const { return m_pEvents; }
    QCheckBox* StringsBox() const { return m_pStrings; }
    QLineEdit* RunnerEdit() const { return m_pRunner; }
    QLineEdit* TypeLibPathEdit() const { return m_pTypeLibPath; }
    QComboBox* LanguageBox() const { return m_pLanguage; }
    QCheckBox* KeepPreviousBox() const { return m_pKeepPrevious; }
    QPushButton* OkButton() const { return m_pOk; }
    QPushButton* CancelButton() const { return m_pCancel; }

    int m_bEvents = 1;
    int m_bProperties = 1;
    int m_bStrings = 1;
    QString m_strRunner;
    QString m_strTypeLibPath;
    QString m_strLanguage;  // "zh" or "en"
    bool m_bKeepPrevious = true;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ReadBoxes();
    // Store the text fields as read (ReadBoxes) into the workbench settings.
    void StoreRunner();
    void StoreTypeLibPath();
    void OnOk();

    AnalysisSettings& m_settings;
    QCheckBox* m_pProperties;
    QCheckBox* m_pEvents;
    QCheckBox* m_pStrings;
    QLineEdit* m_pRunner;
    QLineEdit* m_pTypeLibPath;
    QComboBox* m_pLanguage;
    QCheckBox* m_pKeepPrevious;
    QPushButton* m_pOk;
    QPushButton* m_pCancel;
};

}  // namespace qm
