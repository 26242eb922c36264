/*
 * Lists the files of one folder through a QFileSystemModel shown in two stacked views, a list view
 * for the icon and list styles and a tree view for details. Both views share the model, root index
 * and selection model. setRoot points them at a folder and clears the loaded flag for a new
 * folder; the model's directoryLoaded signal sets the flag again, and waitLoaded runs the event
 * loop until then. files and selectedFiles read the tree's root and selection for both views and
 * return paths sorted by sortAsShown.
 */
#include "forms/documents/document_list.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QListView>
#include <QStackedLayout>
#include <QTreeView>
#include <QCollator>
#include <QCoreApplication>
#include <QFileInfo>
#include <algorithm>

namespace nv::forms {

DocumentList::DocumentList(QWidget *parent) : QWidget(parent)
{
    m_model = new QFileSystemModel(this);
    // Only files are listed, hidden and system ones included, never "." or "..".
    m_model->setFilter(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // Names that do not match the mask are hidden instead of being shown disabled.
    m_model->setNameFilterDisables(false);
    m_model->setReadOnly(true);
    connect(m_model, &QFileSystemModel::directoryLoaded, this, [this](const QString &path) {
        // Paths are compared cleaned, so "docs/" and "docs" match; loads of other folders leave
        // the flag alone.
        if (QDir::cleanPath(path) == QDir::cleanPath(m_root))
            m_loaded = true;
    });

    m_list = new QListView(this);
    m_tree = new QTreeView(this);
    m_tree->setRootIsDecorated(false);
    m_tree->setItemsExpandable(false);
    m_tree->setSortingEnabled(true);
    // The tree sorts by its name column, ascending.
    m_tree->sortByColumn(0, Qt::AscendingOrder);
    for (QAbstractItemView *v : {static_cast<QAbstractItemView *>(m_list),
                                 static_cast<QAbstractItemView *>(m_tree)}) {
        v->setModel(m_model);
        v->setSelectionMode(QAbstractItemView::ExtendedSelection);
        v->setMouseTracking(true); // hot tracking
        v->setAttribute(Qt::WA_Hover);
        v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
    // Both views share one selection.
    m_list->setSelectionModel(m_tree->selectionModel());
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->addWidget(m_list);
    m_stack->addWidget(m_tree);
    setViewStyle(Details);
}

void DocumentList::setRoot(const QString &folder, const QString &mask)
{
    // The same folder again is read already: the model reports only a new one.
    if (QDir::cleanPath(folder) != QDir::cleanPath(m_root))
        m_loaded = false;
    m_root = folder;
    // An empty mask sets no name filter and lists every file; otherwise the single mask is the
    // only pattern.
    m_model->setNameFilters(mask.isEmpty() ? QStringList() : QStringList{mask});
    // The model reads the folder in the background; the returned index is valid before loading
    // ends.
    const QModelIndex index = m_model->setRootPath(folder);
    m_list->setRootIndex(index);
    m_tree->setRootIndex(index);
}

void DocumentList::setViewStyle(ViewStyle style)
{
    m_style = style;
    if (style == Details) {
        m_stack->setCurrentWidget(m_tree);
        return;
    }
    m_list->setViewMode(style == Icons ? QListView::IconMode : QListView::ListMode);
    m_list->setFlow(style == Icons ? QListView::LeftToRight : QListView::TopToBottom);
    m_list->setWrapping(true);
    m_list->setResizeMode(QListView::Adjust);
    // Icons use 48-pixel images flowing left to right; the list style uses 16-pixel images in
    // top-to-bottom columns.
    m_list->setIconSize(style == Icons ? QSize(48, 48) : QSize(16, 16));
    m_stack->setCurrentWidget(m_list);
}

QAbstractItemView *DocumentList::currentView() const
{
    return m_style == Details ? static_cast<QAbstractItemView *>(m_tree) : m_list;
}

// The list's order (by name, numbers by value, case aside), whether or not the model has
// sorted its rows yet.
void DocumentList::sortAsShown(QStringList &paths) const
{
    QCollator collator;
    // Numeric mode puts "doc2" before "doc10".
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(paths.begin(), paths.end(), [&collator](const QString &a, const QString &b) {
        // Only file names are compared, so paths from one folder sort as the view shows them.
        return collator.compare(QFileInfo(a).fileName(), QFileInfo(b).fileName()) < 0;
    });
}

QStringList DocumentList::files() const
{
    QStringList paths;
    // Rows come in model order, which may not yet be sorted.
    const QModelIndex root = m_tree->rootIndex();
    for (int row = 0; row < m_model->rowCount(root); ++row) {
        const QModelIndex i = m_model->index(row, 0, root);
        if (!m_model->isDir(i))
            paths.append(m_model->filePath(i));
    }
    sortAsShown(paths);
    return paths;
}

QStringList DocumentList::selectedFiles() const
{
    QStringList paths;
    // selectedRows(0) gives one index per selected row even though the tree has several columns.
    for (const QModelIndex &i : m_tree->selectionModel()->selectedRows(0))
        if (!m_model->isDir(i))
            paths.append(m_model->filePath(i));
    sortAsShown(paths);
    return paths;
}

void DocumentList::selectFiles(const QStringList &paths)
{
    QItemSelectionModel *selection = m_tree->selectionModel();
    selection->clearSelection();
    for (const QString &p : paths) {
        // Paths the model does not hold give an invalid index and are skipped.
        const QModelIndex i = m_model->index(p);
        if (i.isValid())
            selection->select(i, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

bool DocumentList::waitLoaded(int ms) const
{
    // A negative ms waits without limit; 0 expires at once, but the last event pass still runs.
    QDeadlineTimer deadline(ms);
    // Each pass handles events for at most 20 ms, so the deadline is checked often.
    while (!m_loaded && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The model sorts after it reported the folder.
    QCoreApplication::processEvents();
    // False means the folder had not finished loading when time ran out.
    return m_loaded;
}

} // namespace nv::forms
