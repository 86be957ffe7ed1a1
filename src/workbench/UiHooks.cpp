/*
 * Wraps each dialog the workbench shows (message box, text input, file, folder, colour and font
 * choosers, URL opening) behind a replaceable process-wide hook. Each hook lives in a
 * function-local static, and every Set function swaps one in and returns the previous one so the
 * caller can put it back. Each dialog function asks its hook first and shows the Qt dialog only
 * when that hook is empty. Message boxes are widened to fit their caption, and file dialogs use
 * Qt's own dialog sized to the screen. CMessageBoxSink maps the program's message ids and icons
 * onto ShowMessageBox, prefixing its file name.
 */
#include "workbench/UiHooks.h"
#include "workbench/QtText.h"

#include <QColorDialog>
#include <QDir>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QInputDialog>
#include <QScreen>
#include <QStringList>
#include <QUrl>
#include <utility>

namespace qm {

namespace {

// Room in a title bar beside its text: the icon and the close button with their margins.
constexpr int kTitleBarButtonsWidth = 120;

// A function-local static is built on first use, so a hook can be set from any other static's
// initializer without order problems.
UiHooks& Hooks() {
    static UiHooks hooks;
    return hooks;
}

ChooserHooks& Choosers() {
    static ChooserHooks hooks;
    return hooks;
}

SaveFileHook& SaveHook() {
    static SaveFileHook hook;
    return hook;
}

// "Exe Files (*.exe)|*.exe|All Files (*.*)|*.*||" names each filter twice; Qt wants
// "Exe Files (*.exe);;All Files (*.*)".
QString ToQtFilter(const QString& filter) {
    QStringList parts = filter.split('|');
    QStringList names;
    // Name and pattern alternate; names at even indexes are kept, skipping empty ones. For "Exe
    // Files (*.exe)|*.exe|All Files (*.*)|*.*||" the pairs at 0, 2 and 4 give two names, and the
    // empty one from the trailing "||" is dropped. An unpaired last part is dropped as well.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        if (!parts[i].isEmpty()) names << parts[i];
    return names.join(";;");
}

TextInputHook& TextHook() {
    static TextInputHook hook;
    return hook;
}

}  // namespace

TextInputHook SetTextInputHook(TextInputHook hook) { return std::exchange(TextHook(), std::move(hook)); }

std::optional<QString> AskText(QWidget* parent, const QString& title, const QString& label, const QString& initial) {
    // The hook answers without a dialog and gets only the label and the initial text.
    if (TextHook()) return TextHook()(label, initial);
    bool ok = false;
    const QString text = QInputDialog::getText(parent, title, label, QLineEdit::Normal, initial, &ok);
    // Cancel gives nullopt, telling it apart from an accepted empty text.
    if (!ok) return std::nullopt;
    return text;
}

UiHooks SetUiHooks(UiHooks hooks) { return std::exchange(Hooks(), std::move(hooks)); }

ChooserHooks SetChooserHooks(ChooserHooks hooks) { return std::exchange(Choosers(), std::move(hooks)); }
SaveFileHook SetSaveFileHook(SaveFileHook hook) { return std::exchange(SaveHook(), std::move(hook)); }

QMessageBox::StandardButton ShowMessageBox(QWidget* parent, const MessageRequest& request) {
    if (Hooks().message) return Hooks().message(request);
    QMessageBox box(request.icon, request.caption, request.text, request.buttons, parent);
    // A box is as wide as its text; a short text would clip a longer caption in the title
    // bar. The box's grid takes a spacer as wide as the caption and the title bar's buttons.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        // For example, a caption 200 pixels wide asks for at least 320 pixels beside the title
        // bar's buttons.
        const int width = box.fontMetrics().horizontalAdvance(request.caption) + kTitleBarButtonsWidth;
        // Placed in a new row below everything, spanning all columns, so it widens the box without
        // moving its contents; the layout owns the item.
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    // For a box built from standard buttons, exec returns the button that was clicked.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

std::unique_ptr<QFileDialog> MakeOpenFileDialog(QWidget* parent, const QString& filter) {
    auto dialog = std::make_unique<QFileDialog>(parent, QString(), QString(), ToQtFilter(filter));
    // Qt's own dialog matches "*.exe" to CRACKME.EXE as well, on every desktop, and speaks the
    // interface language through Qt's translations.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // Wide enough for long names and the details columns, but never larger than the screen.
    QSize size = kOpenDialogSize;
    // boundedTo takes the smaller value on each side, so a screen that is too short shrinks only
    // the height. Without a parent, the primary screen is used.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableSize());
    dialog->resize(size);
    return dialog;
}

QString ChooseOpenFile(QWidget* parent, const QString& filter) {
    if (Hooks().openFile) return Hooks().openFile(filter);
    auto dialog = MakeOpenFileDialog(parent, filter);
    // Cancel and an empty selection both give an empty string, which callers read as cancelled.
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return {};
    return dialog->selectedFiles().front();
}

QString ChooseSaveFile(QWidget* parent, const QString& filter, const QString& start) {
    if (SaveHook()) return SaveHook()(filter, start);
    // Reuses the open dialog's setup (filters, non-native dialog, size) and then switches it to
    // saving.
    auto dialog = MakeOpenFileDialog(parent, filter);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // With start "Game.po", a typed "mytexts" becomes "mytexts.po".
    dialog->setDefaultSuffix(QFileInfo(start).suffix());  // a name typed without one keeps the program's kind
    dialog->selectFile(start);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return {};
    return dialog->selectedFiles().front();
}

QString ChooseFolder(QWidget* parent) {
    if (Hooks().chooseFolder) return Hooks().chooseFolder();
    // Gives an empty string when cancelled.
    return QFileDialog::getExistingDirectory(parent, QString());
}

bool OpenUrl(const QString& url) {
    if (Hooks().openUrl) return Hooks().openUrl(url);
    return QDesktopServices::openUrl(QUrl(url));
}

QColor ChooseColor(QWidget* parent, const QColor& initial) {
    if (Choosers().chooseColor) return Choosers().chooseColor(initial);
    return QColorDialog::getColor(initial, parent);
}

std::optional<QFont> ChooseFont(QWidget* parent, const QFont& initial) {
    if (Choosers().chooseFont) return Choosers().chooseFont(initial);
    bool ok = false;
    QFont font = QFontDialog::getFont(&ok, initial, parent);
    // A cancelled dialog gives nullopt rather than the font it returned.
    return ok ? std::optional<QFont>(font) : std::nullopt;
}

void CMessageBoxSink::ShowMessage(unsigned id, MessageIcon icon) { Show(FromView(MessageText(id)), icon); }

// The id is ignored; the text already filled in is shown as given.
void CMessageBoxSink::ShowFilledMessage(unsigned, MessageIcon icon, const std::string& text) {
    Show(QString::fromStdString(text), icon);
}

void CMessageBoxSink::Show(const QString& text, MessageIcon icon) {
    static constexpr std::pair<MessageIcon, QMessageBox::Icon> kIcons[] = {
        {MessageIcon::Error, QMessageBox::Critical},
        {MessageIcon::Information, QMessageBox::Information},
        {MessageIcon::Question, QMessageBox::Question},
        {MessageIcon::Warning, QMessageBox::Warning},
    };
    // Critical is the default, kept for any icon the table does not list.
    MessageRequest request{Text(text), FromView(kAppTitle), QMessageBox::Critical, QMessageBox::Ok};
    for (const auto& [from, to] : kIcons)
        if (from == icon) request.icon = to;
    ShowMessageBox(m_pParent, request);
}

// Always shown as an error, with the caption passed through LocalText.
void CMessageBoxSink::ShowSystemText(const std::string& text, std::string_view caption) {
    ShowMessageBox(m_pParent,
                   {Text(QString::fromStdString(text)), FromView(LocalText(caption)), QMessageBox::Critical, QMessageBox::Ok});
}

QString CMessageBoxSink::Text(const QString& message) const {
    // With a file set, it leads the message: "/tmp/a.exe" and "Cannot read" give "/tmp/a.exe", a
    // blank line, then "Cannot read", with the path in the platform's separators.
    return m_strFile.isEmpty() ? message : QDir::toNativeSeparators(m_strFile) + QStringLiteral("\n\n") + message;
}

}  // namespace qm
