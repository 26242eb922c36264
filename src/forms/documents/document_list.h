#pragma once
// The file list of the documents dialogs: one folder's files (hidden ones too) in one
// QFileSystemModel, shown as icons, as a list (QListView) or as details (QTreeView), with
// multi-select and hot tracking.
#include <QStringList>
#include <QWidget>

class QAbstractItemView;
class QFileSystemModel;
class QListView;
class QStackedLayout;
class QTreeView;

namespace nv::forms {

class DocumentList : public QWidget
{
    Q_OBJECT
public:
    enum ViewStyle { Icons = 0, List = 1, Details = 2 };

    explicit DocumentList(QWidget *parent = nullptr);

    // Shows the folder; a mask other than empty shows only the names it matches.
    void setRoot(const QString &folder, const QString &mask = {});
    QString root() const { return m_root; }
    void setViewStyle(ViewStyle style);
    ViewStyle viewStyle() const { return m_style; }
    QAbstractItemView *currentView() const;

    // The shown files' full paths (folders left out) in list order, after the folder was read.
    QStringList files() const;
    QStringList selectedFiles() const;
    // Selects the named files (full paths), the others not.
    void selectFiles(const QStringList &paths);
    // Runs the event loop until the folder was read (tests and callers that list at once).
    bool waitLoaded(int ms = 5000) const;

    QFileSystemModel *model() const { return m_model; }
    QListView *listView() const { return m_list; }
    QTreeView *treeView() const { return m_tree; }

private:
    void sortAsShown(QStringList &paths) const;

    QFileSystemModel *m_model;
    QListView *m_list;
    QTreeView *m_tree;
    QStackedLayout *m_stack;
    QString m_root;
    ViewStyle m_style = Details;
    bool m_loaded = false;
};

} // namespace nv::forms
