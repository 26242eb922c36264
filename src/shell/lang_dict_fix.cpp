// "Fix Dictonary ": rows whose keys differ only by Turkish letters, '&' or case become one row
// per application and type, keeping every translation; all of it in one transaction.
#include "shell/lang_dict_window.h"

#include "core/data/fsdm.h"
#include "core/data/schema_upkeep.h"
#include "forms/prompts/message_box.h"
#include "platform/db/dataset.h"
#include "platform/db/dialect.h"
#include "platform/db/schema_reader.h"
#include "platform/error.h"

namespace nv::shell
{

namespace
{

// ENGCAPITAL: Turkish letters to ASCII, "i" to "I", every "&" removed, upper case.
QVariant engCapital(const QVariantList &args)
{
    if (args.isEmpty() || args.first().isNull())
        return {};
    QString s = args.first().toString();
    static const QString from = QStringLiteral("ÇŞĞÖÜİçşğöüı");
    static const QString to = QStringLiteral("CSGOUICSGOUI");
    for (int i = 0; i < from.size(); ++i)
        s.replace(from[i], to[i]);
    s.replace(QLatin1Char('i'), QLatin1Char('I'));
    s.remove(QLatin1Char('&'));
    return s.toUpper();
}

core::SqlFunctionText engCapitalFunction()
{
    core::SqlFunctionText f;
    f.postgres = QStringLiteral(
        "(VERI text) RETURNS text LANGUAGE sql IMMUTABLE AS $$ "
        "SELECT upper(replace(replace(translate(VERI, 'ÇŞĞÖÜİçşğöüı', 'CSGOUICSGOUI'), 'i', 'I'), "
        "'&', '')) $$");
    f.native = engCapital;
    f.argumentCount = 1;
    return f;
}

// The columns carried through the merge: every one but the key's and ID, as the table has them.
QStringList carriedColumns(db::Connection &c)
{
    QStringList names;
    for (const db::ColumnFacts &col :
         db::SchemaReader::create(c)->columns(QStringLiteral("LANGDICT"))) {
        const QString upper = col.name.toUpper();
        if (upper == QLatin1String("ID") || upper == QLatin1String("APPNAME") ||
            upper == QLatin1String("TR") || upper == QLatin1String("TYPE"))
            continue;
        names.append(c.dialect().quoteIdent(col.name));
    }
    return names;
}

} // namespace

void TFLangDict::FixDictonary1Click()
{
    db::Connection &c = *core::FSDM->DBSetup;
    if (core::CreateSqlFunction(QStringLiteral("1"), QStringLiteral("ENGCAPITAL"),
                                engCapitalFunction(), &c) == core::VersionedResult::Failed)
        throw Error(QStringLiteral("ENGCAPITAL oluşturulamadı."));
    const QStringList columns = carriedColumns(c);
    // Grouped as the unique index compares: a null application or type is the empty one (and
    // on SQLite case does not count); the group keeps a value that is there.
    const QString group =
        QStringLiteral(" FROM LANGDICT GROUP BY COALESCE(APPNAME,'')%1, ENGCAPITAL(TR), "
                       "COALESCE(TYPE,-1)")
            .arg(c.dialect().textCollation());
    const bool sqlite = c.backend() == db::Backend::SQLite;
    const QString temp = sqlite ? QStringLiteral("temp.LD_FIX") : QStringLiteral("pg_temp.LD_FIX");

    db::TransactionScope transaction(c);
    // A group with two different values in a column keeps one of them: each is logged.
    for (const QString &col : columns) {
        QSqlQuery q = c.runQuery(
            QStringLiteral(
                "SELECT MAX(COALESCE(APPNAME,'')), ENGCAPITAL(TR), MAX(TYPE), MIN(NULLIF(%1,'')), "
                "MAX(%1)")
                    .arg(col) +
                group + QStringLiteral(" HAVING COUNT(DISTINCT NULLIF(%1,'')) > 1").arg(col),
            {}, true);
        while (q.next())
            core::UpkeepLog(QStringLiteral("LANGDICT %1 [%2|%3|%4]: \"%5\" / \"%6\", \"%6\" kaldı")
                                .arg(col, q.value(0).toString(), q.value(2).toString(),
                                     q.value(1).toString(), q.value(3).toString(),
                                     q.value(4).toString()));
    }
    QStringList maxes;
    for (const QString &col : columns)
        maxes.append(QStringLiteral("MAX(%1) AS %1").arg(col));
    const QString list = columns.join(QStringLiteral(", "));
    c.execute(QStringLiteral("DROP TABLE IF EXISTS ") + temp);
    c.execute(QStringLiteral("CREATE TEMP TABLE LD_FIX AS SELECT MAX(APPNAME) AS APPNAME, "
                             "ENGCAPITAL(TR) AS TR, MAX(TYPE) AS TYPE, ") +
              maxes.join(QStringLiteral(", ")) + group);
    c.execute(QStringLiteral("DELETE FROM LANGDICT"));
    c.execute(QStringLiteral("INSERT INTO LANGDICT (APPNAME, TR, TYPE, %1) SELECT APPNAME, TR, "
                             "TYPE, %1 FROM ")
                  .arg(list) +
              temp);
    c.execute(QStringLiteral("DROP TABLE ") + temp);
    transaction.commit();
    if (tDBG->isActive())
        tDBG->close();
    tDBG->open();
    forms::TFConfirmMsgForm::ShowMsg(QStringLiteral("Dictonary is fixed !"));
}

} // namespace nv::shell
