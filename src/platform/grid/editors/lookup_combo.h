#pragma once
// Lookup combos: a box showing one row of a list dataset, chosen from a drop-down list of its
// rows. The key fields of the chosen row are the combo's edit value; the list fields are the
// columns of the drop-down list, the first of them the text in the box.
#include "platform/grid/editors/data_editor.h"

#include <QComboBox>
#include <functional>

class QTreeView;

namespace nv::db
{
class DataSetModel;
}

namespace nv::grid
{

class ListFilterProxy;

class LookupComboBase : public QComboBox
{
    Q_OBJECT
public:
    explicit LookupComboBase(QWidget *parent = nullptr);

    // The list: the rows of the list source's dataset.
    void setListSource(DataSource *source);
    DataSource *listSource() const { return m_listSource; }
    // Names separated by ';'.
    void setKeyFieldNames(const QString &names);
    const QString &keyFieldNames() const { return m_keyNames; }
    void setListFieldNames(const QString &names);
    const QString &listFieldNames() const { return m_listNames; }
    // The header row of the drop-down list (on unless switched off).
    void setHeaderVisible(bool on);
    bool headerVisible() const { return m_headerVisible; }

    // The key of the shown row: one value, or a QVariantList for several key fields; null
    // when no row is chosen. A value without a row in the list shows an empty box.
    const QVariant &editValue() const { return m_editValue; }

    // Drops the list down, as Alt+Down does; the pop-up-initialisation hook runs first.
    void dropDown() { showPopup(); }
    void showPopup() override;

    // Runs (inside the handler guard) before the list drops down.
    std::function<void(QWidget *sender)> onInitPopup;

    QTreeView *listView() const { return m_view; }

    // The rows of the list dataset that the drop-down lists (all while unset), in the dataset's
    // order. A value whose row is not listed still shows, by its row's text.
    using ListFilter = std::function<bool(const db::DataSet &list, int row)>;
    void setListFilter(ListFilter accepts);
    // Applies the list filter again (after what it reads changed).
    void refilter();
    // The text in the box.
    QString shownText() const;

Q_SIGNALS:
    // The edit value changed, by the user or by code.
    void editValueChanged();

protected:
    struct ListSource {
        db::DataSet *dataSet = nullptr;
        QString keyNames;
        QString listNames;
        bool operator==(const ListSource &) const = default;
    };
    // The list in use: the list source and field names set on the combo.
    virtual ListSource currentList() const;
    // Applies a changed list (after a change of currentList()).
    void listChanged();
    // The user chose a row of the list (with the mouse or the arrow keys).
    virtual void rowChosen(int row);
    // Sets the value and shows its row; tells editValueChanged when it differs.
    void assignEditValue(const QVariant &value);
    QVariant keyOfRow(int row) const;
    // Shows the row of the edit value (none when it has no row).
    void showCurrent();
    void paintEvent(QPaintEvent *event) override;

private:
    int rowOfValue(const QVariant &value) const;
    void applyColumns();
    // Between a row of the box's list and a row of the list dataset; -1 when none.
    int dataRow(int listRow) const;
    int listRow(int dataRow) const;

    db::DataSetModel *m_model;
    ListFilterProxy *m_proxy;
    // The text of a value whose row the list filter leaves out.
    QString m_unlistedText;
    QTreeView *m_view;
    QPointer<DataSource> m_listSource;
    QPointer<db::DataSet> m_shownDataSet;
    QString m_keyNames;
    QString m_listNames;
    bool m_headerVisible = true;
    QVariant m_editValue;
};

// The unbound lookup combo, whose edit value is set and read by code.
class LookupCombo : public Editor<LookupComboBase>
{
    Q_OBJECT
public:
    explicit LookupCombo(QWidget *parent = nullptr);
    void setEditValue(const QVariant &value) { assignEditValue(value); }

protected:
    void rowChosen(int row) override;
};

// The data-aware lookup combo ("DBLookupCombo"). On a lookup field it lists the field's lookup
// dataset and writes the chosen row's key into the field's key fields; on a plain field it
// lists its own list source and writes the key into the field. A value set by code is a change
// like the user's.
class DBLookupCombo : public DataEditor<LookupComboBase>
{
    Q_OBJECT
public:
    explicit DBLookupCombo(QWidget *parent = nullptr);
    void setEditValue(const QVariant &value);
    void showPopup() override;

protected:
    ListSource currentList() const override;
    void rowChosen(int row) override;
    void showField(db::Field *f) override;
    void writeField(db::Field *f) override;
    void setReadOnlyLook(bool) override {}
    bool changesContent(QKeyEvent *e) const override;

private:
    ListSource m_lastList;
};

} // namespace nv::grid
