/*
 * Shows a dataset's rows in a combo whose drop-down is a tree view of the listed fields, and keeps
 * an edit value. The edit value is the key of the chosen row: one value, or a list when there are
 * several key fields. The dataset model feeds a filter proxy, which serves as the combo's model.
 * Resets, layout changes, row insertions and removals, data changes and filter changes all run
 * showCurrent. showCurrent finds the row whose keys equal the edit value and selects it, or keeps
 * that row's text for painting when the filter hides it. LookupCombo runs the change hook after a
 * user's choice. DBLookupCombo takes its list from the field's lookup definition when there is
 * one, reads and writes the field or its key fields, and lets a choice through only when the link
 * allows a change.
 */
#include "platform/grid/editors/lookup_combo.h"

#include "platform/db/dataset_model.h"

#include <QHeaderView>
#include <QSortFilterProxyModel>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QTreeView>

namespace nv::grid
{

using db::DataSet;
using db::Field;

namespace
{
// Arrow, paging, Home and End keys change a closed combo's row.
bool movesRow(const QKeyEvent *e)
{
    // Home and End count only without Alt, as stepsValue already requires for the arrows.
    return detail::stepsValue(e) || (!(e->modifiers() & Qt::AltModifier) &&
                                     (e->key() == Qt::Key_Home || e->key() == Qt::Key_End));
}
} // namespace

// The rows of the list the combo's filter lets through.
class ListFilterProxy : public QSortFilterProxyModel
{
public:
    ListFilterProxy(db::DataSetModel *source, QObject *parent)
        : QSortFilterProxyModel(parent), m_source(source)
    {
        setSourceModel(source);
    }
    void setAccepts(LookupComboBase::ListFilter accepts)
    {
        m_accepts = std::move(accepts);
        invalidateFilter();
    }
    void refilter() { invalidateFilter(); }

protected:
    bool filterAcceptsRow(int row, const QModelIndex &) const override
    {
        const DataSet *ds = m_source->dataSet();
        // With no filter or no dataset every row passes; the filter receives the source dataset
        // and the source row.
        return !m_accepts || !ds || m_accepts(*ds, row);
    }

private:
    db::DataSetModel *m_source;
    LookupComboBase::ListFilter m_accepts;
};

// --- LookupComboBase -------------------------------------------------------------------------

LookupComboBase::LookupComboBase(QWidget *parent)
    : QComboBox(parent), m_model(new db::DataSetModel(nullptr, this)),
      m_proxy(new ListFilterProxy(m_model, this)), m_view(new QTreeView)
{
    // The drop-down is a flat tree, so several listed fields show as columns and whole rows are
    // selected.
    m_view->setRootIsDecorated(false);
    m_view->setItemsExpandable(false);
    m_view->setUniformRowHeights(true);
    m_view->setAllColumnsShowFocus(true);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    setModel(m_proxy);
    setView(m_view);
    // activated gives a proxy row; dataRow maps it to the dataset row before the key is read.
    connect(this, &QComboBox::activated, this, [this](int row) { rowChosen(dataRow(row)); });
    // The proxy follows the dataset model first, so the box reads the list as it now is.
    connect(m_proxy, &QAbstractItemModel::modelReset, this, [this] {
        applyColumns();
        showCurrent();
    });
    connect(m_proxy, &QAbstractItemModel::layoutChanged, this, [this] { showCurrent(); });
    connect(m_proxy, &QAbstractItemModel::rowsInserted, this, [this] { showCurrent(); });
    connect(m_proxy, &QAbstractItemModel::rowsRemoved, this, [this] { showCurrent(); });
    // A changed value in a row may make it the row of the edit value, or stop it from being that
    // row.
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this] { showCurrent(); });
}

void LookupComboBase::setListFilter(ListFilter accepts)
{
    m_proxy->setAccepts(std::move(accepts));
    showCurrent();
}

void LookupComboBase::refilter()
{
    m_proxy->refilter();
    showCurrent();
}

int LookupComboBase::dataRow(int listRow) const
{
    if (listRow < 0 || listRow >= m_proxy->rowCount())
        return -1;
    // Proxy rows map back through the filter; a row outside the list gives -1.
    return m_proxy->mapToSource(m_proxy->index(listRow, 0)).row();
}

int LookupComboBase::listRow(int dataRow) const
{
    if (dataRow < 0 || dataRow >= m_model->rowCount())
        return -1;
    // A dataset row the filter hides maps to an invalid index, so this gives -1.
    return m_proxy->mapFromSource(m_model->index(dataRow, 0)).row();
}

QString LookupComboBase::shownText() const
{
    return currentIndex() >= 0 ? currentText() : m_unlistedText;
}

void LookupComboBase::paintEvent(QPaintEvent *event)
{
    // The standard paint runs unless a row matched the edit value but the filter hides it and the
    // box is not editable. In that case the hidden row's text is drawn in the closed box.
    if (currentIndex() >= 0 || m_unlistedText.isEmpty() || isEditable()) {
        QComboBox::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    opt.currentText = m_unlistedText;
    painter.drawComplexControl(QStyle::CC_ComboBox, opt);
    painter.drawControl(QStyle::CE_ComboBoxLabel, opt);
}

void LookupComboBase::setListSource(DataSource *source)
{
    // The old source's signals are disconnected, so its changes stop reaching this combo.
    if (m_listSource)
        disconnect(m_listSource, nullptr, this, nullptr);
    m_listSource = source;
    if (source)
        connect(source, &DataSource::dataChanged, this, [this] { listChanged(); });
    listChanged();
}

void LookupComboBase::setKeyFieldNames(const QString &names)
{
    m_keyNames = names;
    listChanged();
}

void LookupComboBase::setListFieldNames(const QString &names)
{
    m_listNames = names;
    listChanged();
}

void LookupComboBase::setHeaderVisible(bool on)
{
    m_headerVisible = on;
    m_view->header()->setVisible(on);
}

LookupComboBase::ListSource LookupComboBase::currentList() const
{
    return {m_listSource ? m_listSource->dataSet() : nullptr, m_keyNames, m_listNames};
}

void LookupComboBase::listChanged()
{
    DataSet *ds = currentList().dataSet;
    // The model is reset only when the dataset really changes; a change of field names only
    // reapplies the columns.
    if (ds != m_shownDataSet) {
        m_shownDataSet = ds;
        m_model->setDataSet(ds);
    }
    applyColumns();
    showCurrent();
}

void LookupComboBase::applyColumns()
{
    const ListSource list = currentList();
    const DataSet *ds = m_shownDataSet;
    m_view->header()->setVisible(m_headerVisible);
    // Columns are set only when the shown dataset is the current list's dataset and it is active.
    if (!ds || ds != list.dataSet || !ds->isActive())
        return;
    const QStringList shown = Field::nameList(list.listNames);
    const Field *first = shown.isEmpty() ? nullptr : ds->findField(shown.first());
    // The first listed field supplies the closed box's text; column 0 does when no field is listed
    // or the first one is not found.
    setModelColumn(first ? first->index() : 0);
    for (int c = 0; c < ds->fieldCount(); ++c) {
        bool listed = false;
        for (const QString &n : shown)
            listed = listed || ds->fields(c)->fieldName().compare(n, Qt::CaseInsensitive) == 0;
        m_view->setColumnHidden(c, !listed);
    }
    for (int i = 0; i < shown.size(); ++i)
        if (const Field *f = ds->findField(shown[i]))
            m_view->header()->moveSection(m_view->header()->visualIndex(f->index()), i);
}

QVariant LookupComboBase::keyOfRow(int row) const
{
    const ListSource list = currentList();
    if (!list.dataSet || !list.dataSet->isActive() || row < 0 || row >= list.dataSet->recordCount())
        return {};
    QVariantList key;
    for (const QString &n : Field::nameList(list.keyNames)) {
        const Field *f = list.dataSet->findField(n);
        key << (f ? list.dataSet->fieldValue(row, f->index()) : QVariant());
    }
    if (key.isEmpty())
        return {};
    // One key field gives its value; several give a list in key-name order, which is the form
    // rowOfValue expects back.
    return key.size() == 1 ? key.first() : QVariant(key);
}

int LookupComboBase::rowOfValue(const QVariant &value) const
{
    const ListSource list = currentList();
    if (value.isNull() || !list.dataSet || !list.dataSet->isActive())
        return -1;
    QList<const Field *> keys;
    for (const QString &n : Field::nameList(list.keyNames))
        if (const Field *f = list.dataSet->findField(n))
            keys << f;
    if (keys.isEmpty())
        return -1;
    // A single key matches the value itself; several keys need a list of the same length, or no
    // row matches.
    const QVariantList want = keys.size() == 1 ? QVariantList{value} : value.toList();
    if (want.size() != keys.size())
        return -1;
    QVariantList typed;
    for (int i = 0; i < keys.size(); ++i) {
        try {
            // Each part is first converted to its key field's type; a part that cannot be
            // converted matches no row.
            typed << Field::coerce(keys[i]->dataType(), want[i]);
        } catch (const Error &) {
            return -1;
        }
    }
    // A linear search returns the first record whose every key equals the wanted part.
    for (int r = 0; r < list.dataSet->recordCount(); ++r) {
        bool hit = true;
        for (int i = 0; i < keys.size() && hit; ++i)
            hit = db::sameValue(keys[i]->dataType(), list.dataSet->fieldValue(r, keys[i]->index()),
                                typed[i]);
        if (hit)
            return r;
    }
    return -1;
}

void LookupComboBase::showCurrent()
{
    const int row = rowOfValue(m_editValue);
    const int shown = listRow(row);
    QString unlisted;
    // A match the filter hides keeps its text for paintEvent, so the box does not show empty.
    if (row >= 0 && shown < 0)
        unlisted = m_model->index(row, modelColumn()).data(Qt::DisplayRole).toString();
    if (unlisted != m_unlistedText) {
        m_unlistedText = unlisted;
        update();
    }
    if (shown == currentIndex())
        return;
    // Blocking keeps currentIndexChanged from firing for a selection the code made.
    QSignalBlocker block(this);
    setCurrentIndex(shown);
}

void LookupComboBase::assignEditValue(const QVariant &value)
{
    // A change counts when only one side is null or the values differ, so editValueChanged fires
    // only for a real change.
    const bool changed = value.isNull() != m_editValue.isNull() || value != m_editValue;
    m_editValue = value;
    showCurrent();
    if (changed)
        Q_EMIT editValueChanged();
}

void LookupComboBase::rowChosen(int row)
{
    assignEditValue(keyOfRow(row));
}

void LookupComboBase::showPopup()
{
    if (onInitPopup)
        guarded([&] { onInitPopup(this); });
    QComboBox::showPopup();
}

// --- LookupCombo -----------------------------------------------------------------------------

LookupCombo::LookupCombo(QWidget *parent) : Editor(parent) {}

void LookupCombo::rowChosen(int row)
{
    const QVariant before = editValue();
    LookupComboBase::rowChosen(row);
    // The change hook runs only when the choice gave a different key.
    if (editValue() != before || editValue().isNull() != before.isNull())
        runChangeHook();
}

// --- DBLookupCombo ---------------------------------------------------------------------------

DBLookupCombo::DBLookupCombo(QWidget *parent) : DataEditor(QStringLiteral("DBLookupCombo"), parent)
{
}

LookupComboBase::ListSource DBLookupCombo::currentList() const
{
    const Field *f = field();
    // A lookup field lists its lookup dataset, keyed by the lookup key fields and showing the
    // result field.
    if (f && f->lookup && f->lookupDataSet)
        return {f->lookupDataSet, f->lookupKeyFields, f->lookupResultField};
    return LookupComboBase::currentList();
}

void DBLookupCombo::showField(Field *f)
{
    const ListSource list = currentList();
    // The list is reapplied only when the lookup or list settings differ from the ones last shown.
    if (!(list == m_lastList)) {
        m_lastList = list;
        listChanged();
    }
    QVariant value;
    if (f && f->lookup) {
        QVariantList key;
        bool whole = true;
        for (const QString &n : Field::nameList(f->keyFields)) {
            const Field *k = f->dataSet()->findField(n);
            // A lookup value exists only when every key field is found and non-null; otherwise the
            // edit value is null.
            whole = whole && k && !k->isNull();
            key << (k ? k->value() : QVariant());
        }
        if (whole && !key.isEmpty())
            value = key.size() == 1 ? key.first() : QVariant(key);
    } else if (f) {
        value = f->value();
    }
    assignEditValue(value);
}

void DBLookupCombo::writeField(Field *f)
{
    const QVariant v = editValue();
    if (!f->lookup) {
        f->setValue(v);
        return;
    }
    const QStringList keys = Field::nameList(f->keyFields);
    // Several key fields take the parts of the list edit value in order; a missing part writes a
    // null value.
    const QVariantList parts = keys.size() == 1 ? QVariantList{v} : v.toList();
    for (int i = 0; i < keys.size(); ++i)
        f->dataSet()->fieldByName(keys[i])->setValue(parts.value(i));
}

void DBLookupCombo::rowChosen(int row)
{
    // When the link refuses the change, the box goes back to showing the current edit value.
    if (!beginChange()) {
        showCurrent();
        return;
    }
    const QVariant before = editValue();
    LookupComboBase::rowChosen(row);
    if (editValue() != before || editValue().isNull() != before.isNull())
        contentChanged();
}

void DBLookupCombo::setEditValue(const QVariant &value)
{
    if (!beginChange())
        return;
    assignEditValue(value);
    contentChanged();
}

void DBLookupCombo::showPopup()
{
    // The list opens only while the link allows a change.
    if (link().canChange())
        LookupComboBase::showPopup();
}

bool DBLookupCombo::changesContent(QKeyEvent *e) const
{
    if (movesRow(e))
        return true;
    const QString text = e->text();
    // Typed printable characters also count, unless Ctrl or Alt is held.
    return !text.isEmpty() && text[0].isPrint() &&
           !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

} // namespace nv::grid
