/*
 * Shows a ProjectSummary as a read-only two-column tree of label and value lines. ShowSummary
 * clears the tree and rebuilds every line. Sections, object counts by kind, components and imports
 * are nested under a head line whose value is their count. The Line helper makes each row and sets
 * both cells as tooltips. FitNameColumn runs again after filling, on resize and on each expansion,
 * so the name column keeps up with the labels in view; ValueOf looks a label up at any depth.
 */
#include "workbench/ProjectSummaryView.h"

#include <QDateTime>
#include <QDir>
#include <QHeaderView>
#include <QLocale>

#include "workbench/PropertyGrid.h"
#include "workbench/QtText.h"

namespace qm {

namespace {

struct KindText {
    FormKind kind;
    const char* text;
};

// Labels for the object counts by kind; the texts are only marked for translation here and are
// translated by KindTextOf when shown.
constexpr KindText kKindTexts[] = {
    {FormKind::Form, QT_TRANSLATE_NOOP("qm::CProjectSummaryView", "窗体")},
    {FormKind::MdiForm, QT_TRANSLATE_NOOP("qm::CProjectSummaryView", "MDI 窗体")},
    {FormKind::UserControl, QT_TRANSLATE_NOOP("qm::CProjectSummaryView", "用户控件")},
    {FormKind::PropertyPage, QT_TRANSLATE_NOOP("qm::CProjectSummaryView", "属性页")},
    {FormKind::Designer, QT_TRANSLATE_NOOP("qm::CProjectSummaryView", "设计器")},
    {FormKind::Module, QT_TRANSLATE_NOOP("qm::CProjectSummaryView", "模块")},
    {FormKind::Class, QT_TRANSLATE_NOOP("qm::CProjectSummaryView", "类模块")},
    {FormKind::Unknown, QT_TRANSLATE_NOOP("qm::CProjectSummaryView", "其他对象")},
};

QString KindTextOf(FormKind kind) {
    for (const KindText& row : kKindTexts)
        if (row.kind == kind) return Translated("qm::CProjectSummaryView", row.text);
    // A kind missing from the table gets an empty label rather than an error.
    return {};
}

QString Utf8(const std::string& text) { return QString::fromStdString(text); }

// Eight uppercase hex digits padded with zeros; for example 0x401000 becomes 00401000.
QString Hex8(uint32_t value) { return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper(); }

QTreeWidgetItem* Line(QTreeWidgetItem* parent, const QString& label, const QString& value) {
    // Constructing the item with a parent attaches it, so the tree owns it from then on and the
    // returned pointer needs no delete.
    auto* item = new QTreeWidgetItem(parent, {label, value});
    item->setToolTip(0, label);
    item->setToolTip(1, value);
    return item;
}

}  // namespace

CProjectSummaryView::CProjectSummaryView(QWidget* parent) : QTreeWidget(parent) {
    setObjectName("ProjectSummary");
    setColumnCount(2);
    setHeaderLabels({tr("项目"), tr("值")});
    // Shown in the property grid's place, and laid out as it is: long component names
    // must not push the values out of a narrow window.
    header()->setStretchLastSection(false);
    // The smallest column width is one line height, so a narrow window can squeeze a column down
    // to that.
    header()->setMinimumSectionSize(fontMetrics().height());
    setRootIsDecorated(true);
    setIndentation(12);  // as the property grid's, whose place the summary takes
    setFrameShape(QFrame::NoFrame);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Unfolding a list can bring longer labels into view.
    connect(this, &QTreeWidget::itemExpanded, this, [this] { FitNameColumn(*this); });
}

void CProjectSummaryView::ShowSummary(const ProjectSummary& s, const QString& sha256) {
    // clear deletes all previous items, so pointers taken during an earlier ShowSummary become
    // invalid.
    clear();
    QTreeWidgetItem* root = invisibleRootItem();
    // The status line appears only for a partly opened program; it goes first, with its value in
    // red, giving the decoded count out of the form count.
    if (s.openInPart)
        Line(root, tr("状态"), tr("只打开了一部分: %1 个窗体中的 %2 个可以解析").arg(s.formCount).arg(s.formsDecoded))
            ->setForeground(1, Qt::red);
    Line(root, tr("路径"), QDir::toNativeSeparators(Utf8(s.path)));
    Line(root, tr("大小"), tr("%1 字节").arg(QLocale::c().toString(s.fileSize)));
    Line(root, QStringLiteral("SHA-256"), sha256);
    // The entry point is shown as an absolute address (imageBase plus entryRva) with the RVA
    // beside it; a base of 00400000 and an RVA of 00001234 give "00401234 (RVA 00001234)".
    Line(root, tr("入口点"), tr("%1 (RVA %2)").arg(Hex8(s.imageBase + s.entryRva), Hex8(s.entryRva)));
    // timeDateStamp is read as seconds since the epoch and shown in UTC.
    Line(root, tr("链接时间"),
         QDateTime::fromSecsSinceEpoch(s.timeDateStamp, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss 'UTC'")));
    QTreeWidgetItem* sections = Line(root, tr("节"), QString::number(s.sections.size()));
    for (const ProjectSummary::Section& section : s.sections)
        Line(sections, Utf8(section.name),
             tr("RVA %1, 大小 %2, 文件偏移 %3, 文件中 %4")
                 .arg(Hex8(section.virtualAddress), Hex8(section.virtualSize), Hex8(section.rawOffset), Hex8(section.rawSize)));
    Line(root, tr("工程名称"), Utf8(s.projectName));
    Line(root, tr("标题"), Utf8(s.title));
    Line(root, tr("描述"), Utf8(s.description));
    Line(root, tr("帮助文件"), Utf8(s.helpFile));
    // Sub Main takes precedence over a startup form name; when there is neither, a "none" text is
    // shown.
    Line(root, tr("启动对象"),
         s.subMain ? QStringLiteral("Sub Main") : !s.startupForm.empty() ? Utf8(s.startupForm) : tr("(无)"));
    Line(root, tr("编译方式"), s.pCode ? QStringLiteral("P-Code") : tr("本机代码"));
    Line(root, tr("程序类型"), s.dll ? QStringLiteral("DLL/ActiveX") : QStringLiteral("EXE"));
    Line(root, tr("运行库"), Utf8(s.runtimeDll));
    Line(root, tr("语言"),
         tr("0x%1, 代码页 %2").arg(s.languageId, 4, 16, QLatin1Char('0')).arg(s.codePage));

    uint32_t total = 0;
    // The head line's value is the sum of the per-kind counts, so it matches the children listed
    // beneath it.
    for (const ProjectSummary::KindCount& k : s.objectCounts) total += k.count;
    QTreeWidgetItem* objects = Line(root, tr("对象"), QString::number(total));
    for (const ProjectSummary::KindCount& k : s.objectCounts) Line(objects, KindTextOf(k.kind), QString::number(k.count));

    QTreeWidgetItem* components = Line(root, tr("部件"), QString::number(s.components.size()));
    for (const ProjectSummary::Component& c : s.components) Line(components, Utf8(c.fileName), Utf8(c.controlClass));

    QTreeWidgetItem* imports = Line(root, tr("运行库导入"), QString::number(s.imports.size()));
    // Imports are numbered from 1, in their list order.
    for (size_t i = 0; i < s.imports.size(); ++i) Line(imports, QString::number(i + 1), Utf8(s.imports[i]));

    // Only objects and components are unfolded; sections and imports stay folded.
    objects->setExpanded(true);
    components->setExpanded(true);
    FitNameColumn(*this);
}

void CProjectSummaryView::resizeEvent(QResizeEvent* event) {
    QTreeWidget::resizeEvent(event);
    // The base resize runs first, so FitNameColumn sees the new width.
    FitNameColumn(*this);
}

QString CProjectSummaryView::ValueOf(const QString& label) const {
    // MatchRecursive also searches nested lines; with duplicate labels, such as two equal section
    // names, the first item findItems returns wins.
    const QList<QTreeWidgetItem*> found = findItems(label, Qt::MatchExactly | Qt::MatchRecursive, 0);
    return found.isEmpty() ? QString() : found.front()->text(1);
}

}  // namespace qm
