// Every question, message box, file chooser and link the workbench shows to the user
// goes through here, so that one hook can answer them (tests do; nothing else sets it).
#pragma once

#include <QColor>
#include <QFileDialog>
#include <QFont>
#include <QMessageBox>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "platform/Messages.h"

class QWidget;

namespace qm {

struct MessageRequest {
    QString text;
    QString caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
};

// The user's answer to a request that lets them pick something; an empty path is Cancel.
struct UiHooks {
    std::function<QMessageBox::StandardButton(const MessageRequest&)> message;
    std::function<QString(const QString& filter)> openFile;
    std::function<QString()> chooseFolder;
    std::function<bool(const QString& url)> openUrl;
};

// The answer of the file-save dialog, given its filter and the file it starts from; an
// empty path is Cancel.
using SaveFileHook = std::function<QString(const QString& filter, const QString& start)>;

// The answers of the colour and font dialogs; an invalid colour or no font is Cancel.
struct ChooserHooks {
    std::function<QColor(const QColor& initial)> chooseColor;
    std::function<std::optional<QFont>(const QFont& initial)> chooseFont;
};

// The answer of a one-line text question, given its label and the text it starts with;
// nothing is Cancel.
using TextInputHook = std::function<std::optional<QString>(const QString& label, const QString& initial)>;

// Replaces the interactive answers; a null member keeps the real dialog. Returns the
// hooks that were set before.
UiHooks SetUiHooks(UiHooks hooks);
ChooserHooks SetChooserHooks(ChooserHooks hooks);
SaveFileHook SetSaveFileHook(SaveFileHook hook);
TextInputHook SetTextInputHook(TextInputHook hook);
// A one-line text, asked for with a label; nothing on Cancel.
std::optional<QString> AskText(QWidget* parent, const QString& title, const QString& label, const QString& initial);

QMessageBox::StandardButton ShowMessageBox(QWidget* parent, const MessageRequest& request);
// The file-open dialog with a filter in its "text|pattern|...||" form, ready to show.
inline constexpr QSize kOpenDialogSize{860, 540};
std::unique_ptr<QFileDialog> MakeOpenFileDialog(QWidget* parent, const QString& filter);
// That dialog, shown; the chosen file, or empty on Cancel.
QString ChooseOpenFile(QWidget* parent, const QString& filter);
// The file-save dialog, starting at the file start, which asks before an existing file
// is replaced; the chosen file, or empty on Cancel.
QString ChooseSaveFile(QWidget* parent, const QString& filter, const QString& start);
// A file-system folder; empty on Cancel.
QString ChooseFolder(QWidget* parent);
bool OpenUrl(const QString& url);
// The full colour dialog; an invalid colour on Cancel.
QColor ChooseColor(QWidget* parent, const QColor& initial);
// The font dialog with its effects; nothing on Cancel.
std::optional<QFont> ChooseFont(QWidget* parent, const QFont& initial);

// The engine's messages as message boxes over the main window. With a file, every
// message names it on a line of its own first (messages while a file is opened).
class CMessageBoxSink final : public IMessageSink {
public:
    explicit CMessageBoxSink(QWidget* parent, QString file = QString())
        : m_pParent(parent), m_strFile(std::move(file)) {}
    void ShowMessage(unsigned id, MessageIcon icon) override;
    void ShowSystemText(const std::string& text, std::string_view caption) override;
    void ShowFilledMessage(unsigned id, MessageIcon icon, const std::string& text) override;

private:
    void Show(const QString& text, MessageIcon icon);
    QString Text(const QString& message) const;

    QWidget* m_pParent;
    QString m_strFile;
};

// The application's title, which is also the default caption of its message boxes.
inline constexpr std::string_view kAppTitle = "Quillmarsh";

}  // namespace qm
