// The interface languages and the menus' keys: the language of a run (setting, variable),
// the texts it gives the windows, Qt's own dialogs and the engine, the open dialog, and
// menu letters and shortcuts that work.
#include <QDockWidget>
#include <QListView>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string_view>

#include "workbench/CommandIds.h"
#include "workbench/CommandTable.h"
#include "workbench/Languages.h"
#include "workbench/MainFrame.h"
#include "workbench/MessageBar.h"
#include "workbench/ProjectTreeBar.h"
#include "workbench/PropertyGrid.h"
#include "workbench/SettingsDlg.h"
#include "workbench/UiHooks.h"
#include "workbench/VBEditorApp.h"
#include "workbench/WorkbenchSettings.h"

using namespace qm;

namespace {

// Walks the menu bar's actions in bar order and keeps only those that open a menu, so any plain
// action placed on the bar is skipped.
QList<QMenu*> MainMenus(CMainFrame& frame) {
    QList<QMenu*> menus;
    for (QAction* action : frame.menuBar()->actions())
        if (action->menu()) menus << action->menu();
    return menus;
}

// Titles keep their '&' markers, so comparing them also checks where each mnemonic letter sits.
QStringList MenuTitles(CMainFrame& frame) {
    QStringList titles;
    for (QMenu* menu : MainMenus(frame)) titles << menu->title();
    return titles;
}

// The letter after the '&' of a text, upper-cased; null when there is none.
QChar Mnemonic(const QString& text) {
    // Only the first '&' counts. "打开(&O)..." gives 'O', "&File" gives 'F', and a text that ends in
    // '&' gives a null QChar.
    const qsizetype at = text.indexOf(QLatin1Char('&'));
    return at >= 0 && at + 1 < text.size() ? text[at + 1].toUpper() : QChar();
}

// Keys are shown as the platform names them; Enter and Return are one key to the user.
QString KeyText(const QKeySequence& keys) {
    // PortableText spells keys the same on every platform, such as "Ctrl+O". A binding of
    // "Ctrl+Return" becomes "Ctrl+Enter", so it matches a menu text that says Enter.
    return keys.toString(QKeySequence::PortableText).replace(QStringLiteral("Return"), QStringLiteral("Enter"));
}

}  // namespace

// Each test builds its own app through StartApp and works against its own settings file, so no
// language or window state carries from one test to the next.
class LanguageTest : public QObject {
    Q_OBJECT

private slots:
    // Every message request is answered with OK at once, and the other three hooks return an empty
    // string or true, so no test waits on a modal window.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        SetUiHooks({[](const MessageRequest&) { return QMessageBox::Ok; }, [](const QString&) { return QString(); },
                    [] { return QString(); }, [](const QString&) { return true; }});
    }

    void init() {
        // The counter gives each test a new file (settings-1.ini, settings-2.ini, ...), so a
        // language stored by one test never reaches the next. The variable is cleared for the same
        // reason.
        WorkbenchSettings::UseFile(m_dir.filePath(QString("settings-%1.ini").arg(++m_run)));
        unsetenv("QUILLMARSH_LANG");
    }

    void cleanup() {
        // The app goes before the translations change. Chinese is reinstalled because several
        // tests switch to English, while the next test expects Chinese by default.
        m_app.reset();
        unsetenv("QUILLMARSH_LANG");
        InstallTranslations(*QCoreApplication::instance(), Language::Chinese);
    }

    // The rows set the precedence. A known variable beats the setting, an unknown variable falls
    // back to the setting, and an unknown setting falls back to Chinese. A locale-style value such
    // as en_US.UTF-8 counts as English.
    void startupLanguageFollowsTheSettingThenTheVariable_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("variable");  // empty: unset
        QTest::addColumn<int>("expected");
        const int zh = int(Language::Chinese), en = int(Language::English);
        QTest::newRow("default") << QString() << QString() << zh;
        QTest::newRow("setting en") << "en" << QString() << en;
        QTest::newRow("variable en") << QString() << "en_US.UTF-8" << en;
        QTest::newRow("variable over setting") << "en"
                                               << "zh" << zh;
        QTest::newRow("unknown variable") << "en"
                                          << "fr_FR.UTF-8" << en;
        QTest::newRow("unknown setting") << "xx" << QString() << zh;
    }
    void startupLanguageFollowsTheSettingThenTheVariable() {
        QFETCH(QString, setting);
        QFETCH(QString, variable);
        QFETCH(int, expected);
        // An empty column leaves that source unset. setenv's last argument 1 overwrites any value
        // already there.
        if (!setting.isEmpty()) WorkbenchSettings::SetValue(kLanguageKey, setting);
        if (!variable.isEmpty()) setenv("QUILLMARSH_LANG", variable.toUtf8().constData(), 1);
        QCOMPARE(int(StartupLanguage()), expected);
    }

    // English speaks English everywhere the user looks; Chinese stays exactly as it was.
    void theLanguageReachesEveryText() {
        // Translations are installed before the app starts, since the running interface keeps the
        // texts it was built with.
        QVERIFY(InstallTranslations(*QCoreApplication::instance(), Language::English));
        StartApp();
        QCOMPARE(MenuTitles(*m_frame), (QStringList{"&File", "&Edit", "&View", "&Run", "&Window", "&Help"}));
        // The menu text carries the shortcut after a tab, while the tooltip has neither the
        // mnemonic, the dots nor the key.
        QCOMPARE(m_frame->Action(ID_FILE_OPEN)->text(), QStringLiteral("&Open...\tCtrl+O"));
        QCOMPARE(m_frame->Action(ID_FILE_OPEN)->toolTip(), QStringLiteral("Open"));
        QCOMPARE(m_frame->MessageBar()->PaneText(0), QStringLiteral("Ready"));
        QCOMPARE(m_frame->ProjectTree()->windowTitle(), QStringLiteral("Project"));
        QCOMPARE(MessageText(IDS_NOT_VB), "Not a VB program!");
        // Qt's own dialogs, from Qt's translations.
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
        // The app is dropped so the next StartApp builds every window again under Chinese.
        m_app.reset();

        QVERIFY(InstallTranslations(*QCoreApplication::instance(), Language::Chinese));
        StartApp();
        QCOMPARE(MenuTitles(*m_frame),
                 (QStringList{"反编译(&D)", "编辑(&E)", "查看(&V)", "运行(&R)", "窗口(&W)", "帮助(&H)"}));
        QCOMPARE(m_frame->Action(ID_FILE_OPEN)->text(), QStringLiteral("打开(&O)...\tCtrl+O"));
        QCOMPARE(m_frame->MessageBar()->PaneText(0), QStringLiteral("就绪"));
        QCOMPARE(m_frame->ProjectTree()->windowTitle(), QStringLiteral("工程"));
        QCOMPARE(MessageText(IDS_NOT_VB), "不是一个VB程序!");
        // With Chinese installed, Qt's own catalogs for its file dialog and platform buttons are
        // loaded as well.
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("查找范围："));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
    }

    // Option texts of the control catalog read in the chosen language, with their values.
    void catalogTextsFollowTheLanguage() {
        // Under the default Chinese, a catalog text comes back as written. Under English, the text
        // is translated and its leading "2 - " value is kept, while a text with no translation
        // passes through unchanged.
        QCOMPARE(CatalogText("2 - 屏幕中心"), QStringLiteral("2 - 屏幕中心"));
        InstallTranslations(*QCoreApplication::instance(), Language::English);
        QCOMPARE(CatalogText("2 - 屏幕中心"), QStringLiteral("2 - CenterScreen"));
        QCOMPARE(CatalogText("1 - Fixed Single"), QStringLiteral("1 - Fixed Single"));
    }

    void settingsDialogStoresTheLanguageForTheNextStart() {
        StartApp();
        {
            // Cancel must discard the choice, so the startup language stays Chinese afterwards.
            CSettingsDlg dlg(*m_app);
            QCOMPARE(dlg.LanguageBox()->currentText(), QStringLiteral("中文"));
            dlg.LanguageBox()->setCurrentIndex(dlg.LanguageBox()->findText("English"));
            dlg.CancelButton()->click();
        }
        QCOMPARE(int(StartupLanguage()), int(Language::Chinese));
        {
            CSettingsDlg dlg(*m_app);
            dlg.LanguageBox()->setCurrentIndex(dlg.LanguageBox()->findText("English"));
            // OK writes "en" under kLanguageKey, which StartupLanguage reads on the next start.
            dlg.OkButton()->click();
        }
        QCOMPARE(WorkbenchSettings::Value(kLanguageKey).toString(), QStringLiteral("en"));
        QCOMPARE(int(StartupLanguage()), int(Language::English));
        // The running interface keeps its language until the next start.
        QCOMPARE(MenuTitles(*m_frame).front(), QStringLiteral("反编译(&D)"));
        // The reopened dialog reads the stored setting rather than the language the interface is
        // running in.
        CSettingsDlg again(*m_app);
        QCOMPARE(again.LanguageBox()->currentText(), QStringLiteral("English"));
    }

    // Programs and components first, matched whatever the case of their names.
    void openDialogOffersVbProgramsInAnyCase() {
        // Four files carry program extensions in mixed case. The text file and the one with no
        // extension must stay hidden.
        for (const char* name : {"CRACKME.EXE", "MSCOMCTL.OCX", "helper.dll", "Tool.Exe", "notes.txt", "readme"})
            std::ofstream(m_dir.filePath(name).toStdString()) << "x";
        StartApp();
        // The filter is written as description|pattern pairs closed by a double bar. Only the
        // descriptions become the dialog's name filters, and the first one is applied.
        auto dialog = MakeOpenFileDialog(m_frame, QStringLiteral("VB 程序 (*.exe *.dll *.ocx)|*.exe;*.dll;*.ocx|"
                                                                 "Exe Files (*.exe)|*.exe|All Files (*.*)|*.*||"));
        QCOMPARE(dialog->nameFilters(),
                 (QStringList{"VB 程序 (*.exe *.dll *.ocx)", "Exe Files (*.exe)", "All Files (*.*)"}));
        QVERIFY(dialog->width() >= 640 && dialog->height() >= 400);
        dialog->setDirectory(m_dir.path());
        dialog->show();
        // "listView" is the object name of the list inside Qt's widget-based file dialog, so
        // finding it also shows the dialog is not the native one.
        auto* list = dialog->findChild<QListView*>("listView");
        QVERIFY(list);
        // QStringList::sort is case-sensitive, so upper-case names come first. That is why
        // "Tool.Exe" sorts before "helper.dll" in the expected list.
        auto shown = [&] {
            QStringList names;
            for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
                names << list->model()->index(row, 0, list->rootIndex()).data().toString();
            names.sort();
            return names;
        };
        const QStringList programs{"CRACKME.EXE", "MSCOMCTL.OCX", "Tool.Exe", "helper.dll"};
        // QTRY is needed because the file system model fills in asynchronously. Listing
        // "CRACKME.EXE" and "Tool.Exe" under "*.exe" shows the patterns match regardless of case.
        QTRY_COMPARE(shown(), programs);
    }

    // Every letter in parentheses is a working mnemonic, unique in its menu, in both
    // languages; every key shown beside a command is a key that runs it.
    void menuLettersAndKeysWork() {
        // The app is rebuilt after each language is installed, because menu texts are only read at
        // start.
        for (Language language : {Language::Chinese, Language::English}) {
            InstallTranslations(*QCoreApplication::instance(), language);
            StartApp();
            QSet<QChar> barLetters;
            for (QMenu* menu : MainMenus(*m_frame)) {
                // A title whose letter repeats one already on the bar fails here, with the title
                // as the message.
                QVERIFY2(!barLetters.contains(Mnemonic(menu->title())), qPrintable(menu->title()));
                barLetters << Mnemonic(menu->title());
            }
            // Letters need to be unique only within one popup, so each popup has its own set.
            std::map<std::string_view, QSet<QChar>> letters;  // by popup
            for (const MenuEntry& entry : MainMenu()) {
                // Entries with id 0 and the first recent-file entry are left out of these checks.
                if (entry.id == 0 || entry.id == ID_FILE_MRU_FILE1) continue;
                QAction* action = m_frame->Action(entry.id);
                const QString text = action->text();
                // A bare "(X)" without '&' would look like a mnemonic but not work, so it is
                // rejected.
                QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("\\([A-Z]\\)"))), qPrintable(text));
                const QChar letter = Mnemonic(text);
                QVERIFY2(!letter.isNull(), qPrintable(text));
                QVERIFY2(!letters[entry.popup].contains(letter), qPrintable(text));
                letters[entry.popup] << letter;
                const qsizetype tab = text.indexOf(QLatin1Char('\t'));
                // A text with no tab shows no key, so there is nothing to match against bindings.
                if (tab < 0) continue;
                const QString shown = text.mid(tab + 1).trimmed();
                QStringList bound;
                // A shown key may be bound either on the action or on the edit accelerator for the
                // same id. A null accelerator adds no keys.
                for (QAction* key : {action, m_frame->EditAccelerator(entry.id)})
                    for (const QKeySequence& keys : key ? key->shortcuts() : QList<QKeySequence>{})
                        bound << KeyText(keys);
                QVERIFY2(bound.contains(shown), qPrintable(text + " / " + bound.join(',')));
            }
            // The exports have no keys of their own: Ctrl+P prints.
            for (int id : {ID_EXPORT_PICTURES, ID_EXPORT_PROJECT, ID_EXPORT_PROJECT_WITH_CODE}) {
                QVERIFY(!m_frame->Action(id)->text().contains(QLatin1Char('\t')));
                // Neither a key in the text nor a binding may exist for these commands.
                QVERIFY(m_frame->Action(id)->shortcuts().isEmpty());
            }
            m_app.reset();
        }
    }

private:
    // m_frame points into m_app, so it is taken again on every start and must not be used after
    // m_app is reset.
    void StartApp() {
        m_app = std::make_unique<CVBEditorApp>();
        QVERIFY(m_app->InitInstance());
        m_frame = m_app->MainFrame();
    }

    QTemporaryDir m_dir;
    int m_run = 0;
    std::unique_ptr<CVBEditorApp> m_app;
    CMainFrame* m_frame = nullptr;
};

QTEST_MAIN(LanguageTest)
#include "LanguageTest.moc"
