#include "workbench/SettingsDlg.h"

#include <QKeyEvent>
#include <QLabel>

#include "workbench/DialogUnits.h"
#include "workbench/Languages.h"
#include "workbench/WorkbenchSettings.h"

namespace qm {

namespace {

QCheckBox* CheckBox(QWidget* parent, const DialogUnits& du, int id, int x, int y, const QString& label, int labelY) {
    auto* box = new QCheckBox(parent);
    box->setObjectName(QString::number(id));
    box->setGeometry(du.Rect(x, y, 8, 8).adjusted(0, 0, 8, 8));
    auto* text = new QLabel(label, parent);
    text->setGeometry(du.Rect(40, labelY, 100, 11));
    text->setBuddy(box);
    return box;
}

// The dialog's width: the text fields show a path of some length whole.
constexpr int kDialogWidth = 300;

// A row of a label and its field, the field's top at y. The label column is wide enough
// for the longest English label ("Type libraries").
template <typename Field>
Field* LabelledRow(QWidget* parent, const DialogUnits& du, int y, const QString& label, Field* field) {
    auto* text = new QLabel(label, parent);
    text->setGeometry(du.Rect(16, y + 2, 56, 11));
    field->setGeometry(du.Rect(72, y, kDialogWidth - 72 - 16, 13));
    text->setBuddy(field);
    return field;
}

}  // namespace

CSettingsDlg::CSettingsDlg(AnalysisSettings& settings, QWidget* parent) : QDialog(parent), m_settings(settings) {
    setWindowTitle(tr("设置"));
    setFont(DialogFont());
    DialogUnits du(font());
    setFixedSize(du.X(kDialogWidth), du.Y(164));

    m_pProperties = CheckBox(this, du, 1049, 25, 10, tr("解析属性"), 10);
    m_pEvents = CheckBox(this, du, 1050, 25, 31, tr("解析事件"), 31);
    m_pStrings = CheckBox(this, du, 1052, 25, 50, tr("解析字符串"), 50);

    m_pRunner = LabelledRow(this, du, 68, tr("运行命令"), new QLineEdit(this));
    m_pRunner->setObjectName("runner");
    m_pRunner->setPlaceholderText(tr("例如 wine"));
    m_pRunner->setToolTip(tr("启动被修改的程序的命令；程序的路径作为最后一个参数传给它"));

    m_pTypeLibPath = LabelledRow(this, du, 86, tr("类型库路径"), new QLineEdit(this));
    m_pTypeLibPath->setObjectName("typeLibPath");
    m_pTypeLibPath->setPlaceholderText(tr("例如 /opt/typelibs:/srv/wine/system32"));
    m_pTypeLibPath->setToolTip(tr("导出工程时在程序所在的文件夹之后查找部件类型库的文件夹, 多个文件夹以冒号分隔"));

    // Each language is named in itself, so that a user who cannot read the other finds it.
    m_pLanguage = LabelledRow(this, du, 104, tr("语言"), new QComboBox(this));
    m_pLanguage->setObjectName("language");
    m_pLanguage->addItem(QStringLiteral("中文"), LanguageName(Language::Chinese));
    m_pLanguage->addItem(QStringLiteral("English"), LanguageName(Language::English));
    m_pLanguage->setToolTip(tr("下次启动时生效"));

    m_pKeepPrevious = new QCheckBox(tr("保存时保留旧版本 (文件名~)"), this);
    m_pKeepPrevious->setObjectName("keepPrevious");
    m_pKeepPrevious->setGeometry(du.Rect(16, 122, 140, 12));
    m_pKeepPrevious->setToolTip(tr("保存前把文件原来的内容写入同一文件夹中名称后加 ~ 的文件"));

    m_pCancel = new QPushButton(tr("取消"), this);
    m_pCancel->setGeometry(du.Rect(16, 144, 43, 13));
    m_pOk = new QPushButton(tr("确定"), this);
    m_pOk->setObjectName("1055");
    m_pOk->setGeometry(du.Rect(kDialogWidth - 16 - 43, 144, 43, 13));
    // Enter is handled below, not by a default button: only "确定" applies the settings.
    for (QPushButton* button : {m_pCancel, m_pOk}) button->setAutoDefault(false);
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pOk, &QPushButton::clicked, this, &CSettingsDlg::OnOk);

    m_bProperties = m_settings.m_bParseProperties;
    m_bEvents = m_settings.m_bParseEvents;
    m_bStrings = m_settings.m_bParseStrings;
    m_pProperties->setChecked(m_bProperties);
    m_pEvents->setChecked(m_bEvents);
    m_pStrings->setChecked(m_bStrings);
    m_strRunner = WorkbenchSettings::TargetRunner();
    m_pRunner->setText(m_strRunner);
    m_strTypeLibPath = WorkbenchSettings::Value(kTypeLibSearchPathKey).toString();
    m_pTypeLibPath->setText(m_strTypeLibPath);
    m_strLanguage = LanguageName(LanguageFromName(WorkbenchSettings::Value(kLanguageKey).toString()));
    m_pLanguage->setCurrentIndex(m_pLanguage->findData(m_strLanguage));
    m_bKeepPrevious = WorkbenchSettings::Value(kKeepPreviousVersionKey).toBool();
    m_pKeepPrevious->setChecked(m_bKeepPrevious);
}

void CSettingsDlg::ReadBoxes() {
    m_bProperties = m_pProperties->isChecked() ? 1 : 0;
    m_bEvents = m_pEvents->isChecked() ? 1 : 0;
    m_bStrings = m_pStrings->isChecked() ? 1 : 0;
    m_strRunner = m_pRunner->text();
    m_strTypeLibPath = m_pTypeLibPath->text().trimmed();
    m_strLanguage = m_pLanguage->currentData().toString();
    m_bKeepPrevious = m_pKeepPrevious->isChecked();
}

void CSettingsDlg::StoreRunner() {
    // Stored only when changed, so that an unset runner keeps following the PATH.
    if (m_strRunner.trimmed() != WorkbenchSettings::TargetRunner()) WorkbenchSettings::SetTargetRunner(m_strRunner);
}

void CSettingsDlg::StoreTypeLibPath() { WorkbenchSettings::SetValue(kTypeLibSearchPathKey, m_strTypeLibPath); }

void CSettingsDlg::OnOk() {
    ReadBoxes();
    m_settings.m_bParseProperties = m_bProperties;
    m_settings.m_bParseEvents = m_bEvents;
    m_settings.m_bParseStrings = m_bStrings;
    StoreRunner();
    StoreTypeLibPath();
    // Applies at the next start: windows already built keep their texts.
    WorkbenchSettings::SetValue(kLanguageKey, m_strLanguage);
    WorkbenchSettings::SetValue(kKeepPreviousVersionKey, m_bKeepPrevious);
    accept();
}

void CSettingsDlg::keyPressEvent(QKeyEvent* event) {
    // Enter closes the dialog the way the platform's default OK does: the boxes are
    // read into the dialog, the application keeps its settings. On a focused "确定"
    // Enter presses it, and the settings are applied; in a text field it applies what
    // was typed there, which would otherwise be lost with the dialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (focusWidget() == m_pOk) {
            OnOk();
            return;
        }
        ReadBoxes();
        if (focusWidget() == m_pRunner) StoreRunner();
        if (focusWidget() == m_pTypeLibPath) StoreTypeLibPath();
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace qm
