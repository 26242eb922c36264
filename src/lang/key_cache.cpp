/*
 * Keeps entries in an ordered list plus a hash from the folded key to each entry's list position.
 * Lookups fold with db::asciiLower, so "Save" and "SAVE" reach one entry, and the spelling first
 * added is the one stored.
 */
#include "lang/key_cache.h"

#include "platform/db/schema_reader.h"

namespace nv::lang
{

QString KeyCache::fold(const QString &key)
{
    return db::asciiLower(key);
}

std::optional<QString> KeyCache::find(const QString &key) const
{
    const auto it = m_index.constFind(fold(key));
    if (it == m_index.cend())
        return std::nullopt;
    return m_entries[*it].second;
}

bool KeyCache::add(const QString &key, const QString &translation)
{
    const QString k = fold(key);
    if (m_index.contains(k))
        return false;
    // The position is taken before the append, so it is the new entry's index.
    m_index.insert(k, m_entries.size());
    m_entries.append({key, translation});
    return true;
}

void KeyCache::set(const QString &key, const QString &translation)
{
    if (!add(key, translation))
        m_entries[m_index.value(fold(key))].second = translation;
}

std::optional<QString> KeyCache::keyOf(const QString &translation) const
{
    // A linear scan in the order added, comparing translations exactly.
    for (const auto &e : m_entries)
        if (e.second == translation)
            return e.first;
    return std::nullopt;
}

void KeyCache::clear()
{
    m_index.clear();
    m_entries.clear();
}

} // namespace nv::lang
