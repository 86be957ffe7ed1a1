// The translation-file commands as the user drives them on a real sample: export names
// the file through the save dialog's hook; import applies a file, shows its report, marks
// the program modified, and the property grid and the string window show the imported
// texts; a file with a refused entry changes nothing unless the user applies the rest.
#include <QComboBox>
#include <QTemporaryDir>
#include <QtTest>
#include <deque>
#include <fstream>

#include "Corpus.h"
#include "MessageAnswers.h"
#include "translate/TranslationFile.h"
#include "workbench/CommandIds.h"
#include "workbench/MainFrame.h"
#include "workbench/PropertyBar.h"
#include "workbench/PropertyGrid.h"
#include "workbench/StringView.h"
#include "workbench/VBEditorApp.h"
#include "workbench/WorkbenchSettings.h"

using namespace qm;

namespace {

// Flips the case of every ASCII letter by toggling bit 0x20 and leaves all other bytes alone, so
// "Form1" becomes "fORM1"; a text with no letters comes back unchanged.
std::string OtherCase(std::string text) {
    for (char& c : text)
        if (std::isalpha(static_cast<unsigned char>(c))) c = static_cast<char>(c ^ 0x20);
    return text;
}

// Builds one PO entry from the entry's context and source plus the given target, ending in a blank
// line so entries can be written back to back.
std::string Entry(const TranslationEntry& e, const std::string& target) {
    auto quoted = [](const std::string& t) {
        std::string out = "\"";
        // Each quote or backslash gets a backslash in front, so a source a"b is written as "a\"b".
        for (char c : t) out += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
        return out + "\"";
    };
    return "msgctxt " + quoted(e.context) + "\nmsgid " + quoted(e.source) + "\nmsgstr " + quoted(target) + "\n\n";
}

}  // namespace

class TranslationTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // Messages are recorded into m_messages and answered from m_answers; the open-file hook
        // returns whatever m_fileToOpen holds when the import asks.
        SetUiHooks({test::RecordAndAnswer(m_messages, &m_answers), [this](const QString&) { return m_fileToOpen; },
                    {}, {}});
        // Records the filter and suggested name the export offers and returns m_fileToSave; an
        // empty return acts as Cancel, as the first export below shows.
        SetSaveFileHook([this](const QString& filter, const QString& suggested) {
            m_saveFilter = filter;
            m_suggested = suggested;
            return m_fileToSave;
        });
        // Settings go to a file inside the temporary folder.
        WorkbenchSettings::UseFile(m_dir.filePath("settings.ini"));
    }

    void exportAndImportShowTheTranslatedTexts() {
        const test::CorpusSample* sample = nullptr;
        for (const auto& s : test::CorpusSamples())
            if (s.name == "pc-floppyforensics") sample = &s;
        if (!sample) QSKIP("corpus not found");
        const QString program = m_dir.filePath("ff.exe");
        // The sample is copied and made owner-writable so the workbench never works on the corpus
        // file itself.
        QVERIFY(QFile::copy(QString::fromStdString(sample->file.string()), program));
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner);

        CVBEditorApp app;
        QVERIFY(app.InitInstance());
        CMainFrame* frame = app.MainFrame();
        QCOMPARE(app.OpenProgram(program), 1);
        // An idle pass runs before the commands' enabled states are checked.
        app.OnIdle();
        QVERIFY(frame->Action(ID_EXPORT_TEXTS)->isEnabled());
        QVERIFY(frame->Action(ID_IMPORT_TEXTS)->isEnabled());

        // Export: the save dialog suggests the program's name; Cancel writes nothing.
        m_fileToSave.clear();
        frame->Action(ID_EXPORT_TEXTS)->trigger();
        QCOMPARE(m_suggested, QStringLiteral("ff.po"));
        QVERIFY(m_saveFilter.contains(QStringLiteral("*.xlf")));
        QVERIFY(m_messages.empty());
        m_fileToSave = m_dir.filePath("ff.po");
        frame->Action(ID_EXPORT_TEXTS)->trigger();
        QCOMPARE(m_messages.size(), size_t{1});
        QVERIFY(m_messages[0].text.startsWith(QStringLiteral("共导出 ")));
        std::vector<TranslationEntry> entries;
        std::string error;
        // The written file is read back with the same reader; a parse error becomes the failure
        // text.
        QVERIFY2(ReadPo(m_fileToSave.toStdString(), entries, error), error.c_str());

        // The first form's own caption and the first string constant, in the other letter case.
        QVERIFY(!entries.empty());
        const TranslationEntry caption = entries.front();
        // A single dot means the context names the form's own Caption rather than a control's, say
        // "Form1.Caption" rather than "Form1.Command1.Caption".
        QVERIFY(caption.context.ends_with(".Caption") && caption.context.find('.') == caption.context.rfind('.'));
        const auto string = std::find_if(entries.begin(), entries.end(),
                                         [](const TranslationEntry& e) {
                                             // Only a source with at least one letter changes
                                             // under OtherCase, so the import has something
                                             // visible to apply.
                                             return e.context.starts_with("string ") && OtherCase(e.source) != e.source;
                                         });
        QVERIFY(string != entries.end());
        // The string window is opened before any import so its rows can be checked after the last
        // one.
        frame->Action(ID_VIEW_STRINGS)->trigger();
        frame->PropertyBar()->OnSelectItem(0);
        CPropertyGrid* grid = frame->PropertyBar()->Grid();
        const auto shownCaption = [&] {
            // Column 1 of the Caption row is the value the grid displays.
            return grid->Model()->data(grid->FindRow("Caption").siblingAtColumn(1), Qt::DisplayRole).toString();
        };
        QCOMPARE(shownCaption(), QString::fromStdString(caption.source));

        // A stale entry: the user declines to apply the rest, and nothing changes.
        const QString po = m_dir.filePath("translated.po");
        {
            std::ofstream out(po.toStdString());
            // The header entry declares UTF-8; the third entry names a string key meant to be
            // absent from the program, so the import refuses it.
            out << "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                << Entry(caption, OtherCase(caption.source)) << Entry(*string, OtherCase(string->source))
                << Entry({"string 0x00000001", "gone", "weg"}, "weg");
        }
        m_fileToOpen = po;
        m_messages.clear();
        // The single queued No answers the question that offers to apply the remaining entries.
        m_answers = {QMessageBox::No};
        frame->Action(ID_IMPORT_TEXTS)->trigger();
        QCOMPARE(m_messages.size(), size_t{1});
        QVERIFY(m_messages[0].text.contains(QStringLiteral("拒绝 1 条")));
        QVERIFY(m_messages[0].text.contains(QStringLiteral("string 0x00000001: 程序中没有这个文本")));
        QCOMPARE(m_messages[0].buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(app.m_bProgramModified, 0);
        QCOMPARE(shownCaption(), QString::fromStdString(caption.source));

        // Yes: the other two are applied, and both windows show them.
        m_messages.clear();
        m_answers = {QMessageBox::Yes};
        frame->Action(ID_IMPORT_TEXTS)->trigger();
        // The question comes first, then the import report.
        QCOMPARE(m_messages.size(), size_t{2});
        QVERIFY2(m_messages[1].text.startsWith(QStringLiteral("已导入 2 条")), qPrintable(m_messages[1].text));
        QCOMPARE(app.m_bProgramModified, 1);
        QCOMPARE(shownCaption(), QString::fromStdString(OtherCase(caption.source)));
        CStringFrame* strings = nullptr;
        for (CVBEditorDoc* doc : app.Template(ViewKind::String).Documents())
            if (auto* f = qobject_cast<CStringFrame*>(doc->View())) strings = f;
        QVERIFY(strings);
        CStringModel* model = strings->View()->Model();
        // substr(9) drops "string 0x" so only the hex digits are parsed; "string 0x0000ABCD" gives
        // key 0xABCD.
        const uint32_t key = static_cast<uint32_t>(std::stoul(string->context.substr(9), nullptr, 16));
        int row = -1;
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->Row(r).key == key) row = r;
        QVERIFY(row >= 0);
        QCOMPARE(model->Row(row).current, QString::fromStdString(OtherCase(string->source)));
        // Cleared so the app goes out of scope with no unsaved edits to ask about.
        app.m_bProgramModified = 0;
    }

private:
    QTemporaryDir m_dir;
    std::vector<MessageRequest> m_messages;
    std::deque<QMessageBox::StandardButton> m_answers;
    QString m_fileToOpen, m_fileToSave, m_saveFilter, m_suggested;
};

QTEST_MAIN(TranslationTest)
#include "TranslationTest.moc"
