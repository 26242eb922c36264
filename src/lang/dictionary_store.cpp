/*
 * Holds the dictionary's SQL. A LANGDICT row carries a TYPE (0 for a word, 1 for a sentence), the
 * Turkish key in TR, an APPNAME for words and one column per language code; ensureLanguageColumn
 * adds that column on demand. Reads are single queries, while addEntry and saveEntry each run
 * their select and their write in one transaction, rolled back and rethrown on any failure. The
 * column name is formatted into the SQL text, so callers pass it already quoted; values go in as
 * named parameters.
 */
#include "lang/dictionary_store.h"

#include "core/data/schema_upkeep.h"
#include "platform/db/connection.h"
#include "platform/db/schema_reader.h"

#include <QSqlQuery>

namespace nv::lang::store
{

namespace
{

const QString kTable = QStringLiteral("LANGDICT");

// An absent translation is stored as an empty text, as the dictionary's editor shows it.
QVariant text(const QString &s)
{
    // A null QString becomes an empty string rather than SQL NULL, so COALESCE(column, '') <> ''
    // treats a learned word as untranslated.
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

// Words belong to an application (empty or NULL: all of them); sentences to all.
QString kindCondition(bool sentence)
{
    // With app "POS", only rows whose APPNAME is "POS" match here. An empty or NULL APPNAME
    // matches only an empty app, while readWords also takes NULL rows for any app.
    return sentence ? QStringLiteral("TYPE = 1")
                    : QStringLiteral("COALESCE(APPNAME, '') = :A AND TYPE = 0");
}

db::Params kindParams(bool sentence, const QString &app, const QString &key)
{
    db::Params p{{QStringLiteral("K"), key}};
    // The A parameter is added only for words, since only the word condition uses :A.
    if (!sentence)
        p.insert(QStringLiteral("A"), text(app));
    return p;
}

void inTransaction(db::Connection &c, const std::function<void()> &fn)
{
    c.beginTrans();
    try {
        fn();
        c.commitTrans();
    } catch (...) {
        // A failing rollback is swallowed, so the original exception is the one rethrown.
        try {
            c.rollbackTrans();
        } catch (const std::exception &) {
        }
        throw;
    }
}

int insertEntry(db::Connection &c, const QString &column, bool sentence, const QString &app,
                const QString &key, const QString &translation, const QString &tail = {})
{
    db::Params p = kindParams(sentence, app, key);
    p.insert(QStringLiteral("T"), text(translation));
    const QString sql =
        sentence
            ? QStringLiteral("INSERT INTO LANGDICT (TYPE, TR, %1) VALUES (1, :K, :T)")
            : QStringLiteral("INSERT INTO LANGDICT (APPNAME, TYPE, TR, %1) VALUES (:A, 0, :K, :T)");
    // tail appends a clause such as addEntry's ON CONFLICT DO NOTHING. The count execute returns
    // is what saveEntry treats as rows written.
    return c.execute(sql.arg(column) + tail, p);
}

} // namespace

QStringList languageCodes(db::Connection &c)
{
    QStringList out;
    QSqlQuery q = c.runQuery(QStringLiteral("SELECT LANGCODE FROM LANGCODE"), {}, true);
    while (q.next())
        out << q.value(0).toString().trimmed();
    return out;
}

void ensureLanguageColumn(db::Connection &c, const QString &code)
{
    // Nothing is done when the column exists; otherwise the dialect's statements add it as a wide
    // string of kTranslationSize.
    if (db::SchemaReader::create(c)->hasColumn(kTable, code))
        return;
    const core::ColumnDef column{code, db::FieldKind::WideString, kTranslationSize};
    for (const QString &sql : core::AddColumnStatements(c.dialect(), kTable, column))
        c.execute(sql);
}

void readWords(db::Connection &c, const QString &column, const QString &app,
               const std::function<void(const QString &, const QString &)> &each)
{
    QSqlQuery q = c.runQuery(
        QStringLiteral("SELECT TR, %1 FROM LANGDICT WHERE (COALESCE(APPNAME, '') = :A OR "
                       "APPNAME IS NULL) AND TYPE = 0 AND COALESCE(%1, '') <> '' ORDER BY TR")
            .arg(column),
        {{QStringLiteral("A"), text(app)}}, true);
    while (q.next())
        each(q.value(0).toString(), q.value(1).toString());
}

QList<QPair<QString, QString>> readSentence(db::Connection &c, const QString &column,
                                            const QString &key)
{
    QList<QPair<QString, QString>> out;
    QSqlQuery q =
        c.runQuery(QStringLiteral("SELECT TR, %1 FROM LANGDICT WHERE TR = :K AND TYPE = 1 "
                                  "AND COALESCE(%1, '') <> '' ORDER BY TR")
                       .arg(column),
                   {{QStringLiteral("K"), key}}, true);
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString()});
    return out;
}

void addEntry(db::Connection &c, const QString &column, bool sentence, const QString &app,
              const QString &key, const QString &translation)
{
    // A sentence counts as there when a row has it as its translation, too.
    db::Params p = kindParams(sentence, app, key);
    QString match = QStringLiteral("TR = :K");
    if (sentence) {
        match = QStringLiteral("(TR = :K OR %1 = :K2)").arg(column);
        p.insert(QStringLiteral("K2"), key);
    }
    inTransaction(c, [&] {
        QSqlQuery q =
            c.runQuery(QStringLiteral("SELECT 1 FROM LANGDICT WHERE ") + kindCondition(sentence) +
                           QStringLiteral(" AND ") + match + QStringLiteral(" LIMIT 1"),
                       p, true);
        // Inserts only when the select found nothing. ON CONFLICT DO NOTHING lets an insert that
        // conflicts pass without an error.
        if (!q.next())
            insertEntry(c, column, sentence, app, key, translation,
                        QStringLiteral(" ON CONFLICT DO NOTHING"));
    });
}

int saveEntry(db::Connection &c, const QString &column, bool sentence, const QString &app,
              const QString &key, const QString &translation)
{
    int written = 0;
    inTransaction(c, [&] {
        db::Params p = kindParams(sentence, app, key);
        p.insert(QStringLiteral("K2"), key);
        p.insert(QStringLiteral("K3"), key);
        // The row of the key itself before one that has the key as its translation.
        QSqlQuery q = c.runQuery(
            QStringLiteral("SELECT ID FROM LANGDICT WHERE ") + kindCondition(sentence) +
                QStringLiteral(" AND (TR = :K OR %1 = :K2) ORDER BY CASE WHEN TR = :K3 THEN 0 "
                               "ELSE 1 END, ID LIMIT 1")
                    .arg(column),
            p, true);
        if (q.next()) {
            const QVariant id = q.value(0);
            // The query is finished before the update, so its result set is released before the
            // connection runs the next statement.
            q.finish();
            // An existing row gets only its translation column changed, while TR, TYPE and APPNAME
            // stay. A match found through the translation column therefore rewrites that row's
            // translation.
            written =
                c.execute(QStringLiteral("UPDATE LANGDICT SET %1 = :T WHERE ID = :ID").arg(column),
                          {{QStringLiteral("T"), text(translation)}, {QStringLiteral("ID"), id}});
        } else {
            // When no row matches, a new one is inserted without ON CONFLICT, so a conflict raises
            // an error and the transaction is rolled back.
            written = insertEntry(c, column, sentence, app, key, translation);
        }
    });
    return written;
}

bool hasSentenceTables(db::Connection &c)
{
    const auto reader = db::SchemaReader::create(c);
    // Both tables must exist; the dictionary keeps a true answer for the rest of the run.
    return reader->hasTable(QStringLiteral("LANGSENT")) &&
           reader->hasTable(QStringLiteral("LANGSENTD"));
}

std::optional<QString> reportSentence(db::Connection &c, const QString &sentence,
                                      const QString &code)
{
    // LIMIT 1 keeps one translation when several rows match; which one is left to the database.
    QSqlQuery q =
        c.runQuery(QStringLiteral("SELECT T.LANGSENT, D.TRANSLATION FROM LANGSENT T\n"
                                  "INNER JOIN LANGSENTD D ON T.LANGSENTID = D.LANGSENTID\n"
                                  "WHERE D.LANGCODE = :L AND T.LANGSENT = :S LIMIT 1"),
                   {{QStringLiteral("L"), code}, {QStringLiteral("S"), sentence}}, true);
    if (!q.next())
        return std::nullopt;
    return q.value(1).toString();
}

} // namespace nv::lang::store
