/*
 * Fills lookup fields from another open dataset. partsOf resolves a field's names to fields, and
 * wantedKey converts the row's key values to the kinds of the lookup keys. lookupValue then finds
 * the matching row, either through the per-field hash that indexLookups builds or by a linear
 * scan, and converts that row's result value. fillLookups fills a whole row, and lookupKeyChanged
 * refreshes only the lookups that depend on one edited key field.
 */
#include "platform/db/dataset.h"

namespace nv::db
{

namespace
{
QString keySeparator()
{
    // Joins the texts of a multi-field key into one hash key.
    return QStringLiteral("\x1f");
}

// The key of a lookup row as text: each value in the text of the lookup key field's kind.
QString keyText(const QList<const Field *> &lookupKeys, const std::vector<QVariant> &values)
{
    QStringList parts;
    for (int i = 0; i < lookupKeys.size(); ++i)
        parts << Field::textOf(lookupKeys[i]->dataType(), values[size_t(i)]);
    return parts.join(keySeparator());
}

struct LookupParts {
    const DataSet *list = nullptr;
    QList<const Field *> keys;       // of this dataset
    QList<const Field *> lookupKeys; // of the lookup dataset
    const Field *result = nullptr;
};

// The parts of a lookup field whose lookup dataset is open; none when anything is missing.
std::optional<LookupParts> partsOf(const DataSet &owner, const Field *f)
{
    if (!f->lookup || !f->lookupDataSet || !f->lookupDataSet->isActive() ||
        f->lookupDataSet->forwardOnly())
        return std::nullopt;
    LookupParts p;
    p.list = f->lookupDataSet;
    p.result = p.list->findField(f->lookupResultField);
    const QStringList keys = Field::nameList(f->keyFields);
    const QStringList lookupKeys = Field::nameList(f->lookupKeyFields);
    // A missing result field, an empty key list or lists of unequal length give no parts instead
    // of an error; only checkLookupDefinitions throws.
    if (!p.result || keys.isEmpty() || keys.size() != lookupKeys.size())
        return std::nullopt;
    for (int i = 0; i < keys.size(); ++i) {
        const Field *k = owner.findField(keys[i]);
        const Field *lk = p.list->findField(lookupKeys[i]);
        if (!k || !lk)
            return std::nullopt;
        p.keys << k;
        p.lookupKeys << lk;
    }
    return p;
}

// The row's key values in the kinds of the lookup key fields; none when one is null or is no
// value of that kind.
std::optional<std::vector<QVariant>> wantedKey(const LookupParts &p,
                                               const std::vector<QVariant> &values)
{
    std::vector<QVariant> want;
    for (int i = 0; i < p.keys.size(); ++i) {
        // Values are indexed by the key field's index, so values holds one entry per field of this
        // dataset.
        const QVariant &v = values[size_t(p.keys[i]->index())];
        if (v.isNull())
            return std::nullopt;
        try {
            want.push_back(Field::coerce(p.lookupKeys[i]->dataType(), v));
        } catch (const Error &) {
            return std::nullopt;
        }
    }
    return want;
}
} // namespace

// Throws for the first lookup field whose key list is empty, whose result name is blank, whose key
// counts differ, or whose key fields are not all in this dataset. The lookup dataset's fields are
// not checked here.
void DataSet::checkLookupDefinitions() const
{
    for (const auto &f : m_fields) {
        if (!f->lookup || !f->lookupDataSet)
            continue;
        const QStringList keys = Field::nameList(f->keyFields);
        bool whole = !keys.isEmpty() && !f->lookupResultField.trimmed().isEmpty() &&
                     keys.size() == Field::nameList(f->lookupKeyFields).size();
        for (const QString &k : keys)
            whole = whole && findField(k);
        if (!whole)
            throw Error(QStringLiteral("%1: Lookup information for field '%2' is incomplete")
                            .arg(objectName(), f->fieldName()));
    }
}

void DataSet::indexLookups()
{
    // One hash per field, addressed by field index; a field that is no usable lookup keeps an
    // empty hash.
    m_lookupIndex.assign(m_fields.size(), {});
    for (const auto &f : m_fields) {
        const auto p = partsOf(*this, f.get());
        if (!p)
            continue;
        QHash<QString, int> &index = m_lookupIndex[size_t(f->index())];
        for (int r = 0; r < p->list->recordCount(); ++r) {
            std::vector<QVariant> key;
            for (const Field *lk : p->lookupKeys)
                key.push_back(p->list->fieldValue(r, lk->index()));
            const QString text = keyText(p->lookupKeys, key);
            // With duplicate keys the first row wins, which is the same row the linear scan in
            // lookupValue would find.
            if (!index.contains(text))
                index.insert(text, r);
        }
    }
}

QVariant DataSet::lookupValue(const Field *f, const std::vector<QVariant> &values) const
{
    const auto p = partsOf(*this, f);
    if (!p)
        return {};
    const auto want = wantedKey(*p, values);
    if (!want)
        return {};
    int found = -1;
    // After indexLookups every field has a slot, so the hash is used. Before that, each lookup
    // scans the lookup dataset row by row with sameValue.
    if (size_t(f->index()) < m_lookupIndex.size()) {
        found = m_lookupIndex[size_t(f->index())].value(keyText(p->lookupKeys, *want), -1);
    } else {
        for (int r = 0; r < p->list->recordCount() && found < 0; ++r) {
            bool hit = true;
            for (int i = 0; i < p->lookupKeys.size() && hit; ++i)
                hit = sameValue(p->lookupKeys[i]->dataType(),
                                p->list->fieldValue(r, p->lookupKeys[i]->index()),
                                (*want)[size_t(i)]);
            if (hit)
                found = r;
        }
    }
    if (found < 0)
        return {};
    // A result that is no value of the lookup field's own kind gives null instead of an error.
    try {
        return Field::coerce(f->dataType(), p->list->fieldValue(found, p->result->index()));
    } catch (const Error &) {
        return {};
    }
}

// Reads the key fields from row.values, so those values must already be set in the row.
void DataSet::fillLookups(Row &row)
{
    for (const auto &f : m_fields)
        if (f->lookup && f->lookupDataSet)
            row.values[size_t(f->index())] = lookupValue(f.get(), row.values);
}

// Works only on the current row, and does nothing when there is none. A lookup is recomputed when
// its key list names this field, in any case.
void DataSet::lookupKeyChanged(const Field *key)
{
    if (m_cursor < 0 || m_cursor >= int(m_rows.size()))
        return;
    Row &row = m_rows[size_t(m_cursor)];
    for (const auto &f : m_fields) {
        if (!f->lookup || !f->lookupDataSet)
            continue;
        bool uses = false;
        for (const QString &k : Field::nameList(f->keyFields))
            uses = uses || k.compare(key->fieldName(), Qt::CaseInsensitive) == 0;
        if (!uses)
            continue;
        row.values[size_t(f->index())] = lookupValue(f.get(), row.values);
        if (!controlsDisabled())
            Q_EMIT fieldChanged(f.get());
    }
}

} // namespace nv::db
