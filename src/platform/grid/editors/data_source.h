#pragma once
// The data source binds editors and views to a dataset (the platform's data source), and the
// field link binds one editor to one field of it (the platform's field data link).
#include "platform/db/dataset.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

class QWidget;

namespace nv::grid
{

class FieldLink;

class DataSource : public QObject
{
    Q_OBJECT
public:
    explicit DataSource(QObject *parent = nullptr);
    explicit DataSource(db::DataSet *dataSet, QObject *parent = nullptr);
    ~DataSource() override;

    void setDataSet(db::DataSet *dataSet);
    db::DataSet *dataSet() const { return m_dataSet; }

    // Automatic edit (on by default): a change typed into a bound editor puts a browsing
    // dataset into edit. With it off the editors of a browsing dataset take no change.
    void setAutoEdit(bool on) { m_autoEdit = on; }
    bool autoEdit() const { return m_autoEdit; }

    // A disabled source shows its controls as over a closed dataset.
    void setEnabled(bool on);
    bool isEnabled() const { return m_enabled; }

    // The state as the bound controls see it: inactive without a dataset or when disabled.
    db::DataSetState state() const;
    // The dataset the controls see: null without one or when disabled.
    db::DataSet *activeDataSet() const;

    // Puts a browsing dataset into edit when automatic edit is on; true when the dataset is
    // then in edit or insert state. The dataset's errors propagate.
    bool edit();

Q_SIGNALS:
    void stateChanged(nv::db::DataSetState state);
    // The controls show the dataset again: it opened or closed, moved, or its row was read or
    // written again. Not sent while the dataset's controls are disabled; once when they return.
    void dataChanged();

private:
    friend class FieldLink;
    void addLink(FieldLink *link);
    void removeLink(FieldLink *link);
    void connectDataSet();
    void tellState();
    // Shows the current row again in every link; `keepModified` spares links being edited.
    void refreshLinks(bool keepModified);
    void fieldChanged(db::Field *field);
    void handIn();

    QPointer<db::DataSet> m_dataSet;
    bool m_autoEdit = true;
    bool m_enabled = true;
    db::DataSetState m_toldState = db::DataSetState::Inactive;
    std::vector<FieldLink *> m_links;
};

// Owned by its control. The control gives the three calls; the source calls them as the
// dataset moves and changes.
class FieldLink
{
public:
    explicit FieldLink(QWidget *control);
    ~FieldLink();
    FieldLink(const FieldLink &) = delete;
    FieldLink &operator=(const FieldLink &) = delete;

    void setDataSource(DataSource *source);
    DataSource *dataSource() const { return m_source; }
    void setFieldName(const QString &name);
    const QString &fieldName() const { return m_fieldName; }

    // The bound field of the open dataset; null when there is none.
    db::Field *field() const;
    // In edit or insert state.
    bool editing() const;
    // The field can take a value: an open dataset that can move back and forth, and a field
    // that is not read-only (a lookup field: its key fields).
    bool canModify() const;
    // A change can begin: the field can take it, and the dataset is editing or automatic edit
    // will put it into edit.
    bool canChange() const;
    // Before the control takes a change: puts a browsing dataset into edit (automatic edit);
    // true when the change may go ahead. The dataset's errors propagate.
    bool edit();
    // The control holds a value the field does not have yet.
    void setModified() { m_modified = true; }
    bool isModified() const { return m_modified; }
    // Writes the control's value when it is modified. A refused value leaves the control
    // modified, gives it the focus and propagates.
    void updateRecord();
    // Shows the field again and forgets a modification.
    void reset();

    std::function<void()> onDataChange;  // show the field (null: show nothing)
    std::function<void()> onUpdateData;  // write the control's value into the field
    std::function<void()> onStateChange; // the field or the state changed (read-only look)

private:
    friend class DataSource;
    void stateChanged();

    QWidget *m_control;
    QPointer<DataSource> m_source;
    QString m_fieldName;
    bool m_modified = false;
};

} // namespace nv::grid
