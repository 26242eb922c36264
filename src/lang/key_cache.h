#pragma once
// A dictionary cache: key to translation, keys compared without regard to the case of ASCII
// letters (other letters exactly), entries kept in the order they were added.
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace nv::lang
{

class KeyCache
{
public:
    std::optional<QString> find(const QString &key) const;
    bool contains(const QString &key) const { return m_index.contains(fold(key)); }
    // Adds the entry unless the key is there; returns whether it was added.
    bool add(const QString &key, const QString &translation);
    // Adds the entry or replaces the translation of the key.
    void set(const QString &key, const QString &translation);
    // The key of the first entry (in the order added) whose translation is `translation`.
    std::optional<QString> keyOf(const QString &translation) const;
    void clear();
    qsizetype size() const { return m_entries.size(); }

private:
    static QString fold(const QString &key);

    QHash<QString, qsizetype> m_index; // folded key -> position in m_entries
    QList<QPair<QString, QString>> m_entries;
};

} // namespace nv::lang
