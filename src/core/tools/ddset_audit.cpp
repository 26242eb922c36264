// The audit rows of TDDSet in LOG, and WriteAuditLog for callers with rows of their own. All
// values are bound; the row of a change is written in the change's transaction, after its
// statement succeeded.
#include "core/data/connections.h"
#include "core/data/ddset.h"
#include "core/data/fsdm.h"
#include "core/data/logs.h"
#include "core/data/norvani_db.h"

namespace nv::core
{

using db::FieldKind;

namespace
{

// Rows of this table get no field lines, because isLeftOut drops every field when cardTable is
// set.
const QString kCardTable = QStringLiteral("QFO4_REZKREDIKARTI");

// A field is left out when it is not a data field, is a blob or memo kind, is named SIFRESI, or
// belongs to the card table.
bool isLeftOut(const db::Field *f, bool cardTable)
{
    const FieldKind k = f->dataType();
    return !f->isDataField() || cardTable || k == FieldKind::Blob || k == FieldKind::Memo ||
           k == FieldKind::WideMemo ||
           f->fieldName().compare(QLatin1String("SIFRESI"), Qt::CaseInsensitive) == 0;
}

// The padded name of a content line: names are written upper-cased on both back ends.
QString linePrefix(const db::Field *f)
{
    // The name is padded to 12 characters and then followed by a colon, so the values line up; a
    // longer name is not cut.
    return f->fieldName().toUpper().leftJustified(12, u' ') + u':';
}

QString shown(const db::Field *f, const QVariant &v)
{
    // A sensitive column shows *** for any value and an empty text for null, so its value is not
    // written.
    if (IsSensitiveColumn(f->fieldName()))
        return v.isNull() ? QString() : QStringLiteral("***");
    return db::Field::textOf(f->dataType(), v);
}

QString blankQuotes(QString s, bool doubleQuotes)
{
    // Quotes are replaced by spaces rather than removed, which keeps the text length unchanged.
    s.replace(u'\'', u' ');
    if (doubleQuotes)
        s.replace(u'"', u' ');
    return s;
}

} // namespace

QString LogInsertStatement(const db::Dialect &d, bool withContent)
{
    // USER and TABLE are quoted through the dialect because both are SQL reserved words.
    QString cols =
        QStringLiteral("TARIH,SAAT,%1,ISLEM,%2,KAYITNO,DEGISIKLIK")
            .arg(d.quoteIdent(QStringLiteral("USER")), d.quoteIdent(QStringLiteral("TABLE")));
    QString vals = QStringLiteral(":TARIH,:SAAT,:KULLANICI,:ISLEM,:TABLO,:KAYITNO,:DEGISIKLIK");
    // ICERIK1 is named only when there is content, so a row without content writes no such column.
    if (withContent) {
        cols += QStringLiteral(",ICERIK1");
        vals += QStringLiteral(",:ICERIK1");
    }
    return QStringLiteral("INSERT INTO LOG (%1) VALUES (%2)").arg(cols, vals);
}

void InsertLogRow(db::Connection &c, const QString &user, const QString &action,
                  const QString &table, const QString &key, const QString &summary,
                  const QVariant &content)
{
    const QDateTime now = QDateTime::currentDateTime();
    // TARIH holds the date at midnight, and SAAT holds the time as text such as 14:05:09.
    db::Params p{{QStringLiteral("TARIH"), QDateTime(now.date(), QTime(0, 0))},
                 {QStringLiteral("SAAT"), now.time().toString(QStringLiteral("HH:mm:ss"))},
                 {QStringLiteral("KULLANICI"), user},
                 {QStringLiteral("ISLEM"), action},
                 {QStringLiteral("TABLO"), table},
                 {QStringLiteral("KAYITNO"), key},
                 {QStringLiteral("DEGISIKLIK"), summary}};
    // Content is bound only when it is non-null, which matches the statement built with
    // withContent.
    if (!content.isNull())
        p.insert(QStringLiteral("ICERIK1"), content);
    c.execute(LogInsertStatement(c.dialect(), !content.isNull()), p);
}

bool IsSensitiveColumn(const QString &fieldName)
{
    const QString n = fieldName.toUpper();
    // This is a substring match on the upper-cased name, so KULLANICISIFRE or DBCONNSTR also
    // counts as sensitive.
    for (const char *w : {"SIFRE", "PAROLA", "PASSWORD", "CONNSTR", "SIRKETCS"})
        if (n.contains(QLatin1String(w)))
            return true;
    return false;
}

void TDDSet::writeEditAudit(TNorvaniDB &s)
{
    const QString table = TableNameFind();
    const bool cardTable = table.compare(kCardTable, Qt::CaseInsensitive) == 0;
    bool changed = false;
    // The first pass only decides whether any data field differs, comparing texts and stopping at
    // the first difference. With no change, no row is written.
    for (int i = 0; i < fieldCount() && !changed; ++i) {
        const db::Field *f = fields(i);
        if (f->isDataField() && f->dataType() != FieldKind::Blob)
            changed = db::Field::textOf(f->dataType(), f->oldValue()) !=
                      db::Field::textOf(f->dataType(), f->value());
    }
    if (!changed)
        return;
    QString summary = QStringLiteral("BP : ");
    QString content;
    for (int i = 0; i < fieldCount(); ++i) {
        const db::Field *f = fields(i);
        if (isLeftOut(f, cardTable))
            continue;
        const bool differs = db::Field::textOf(f->dataType(), f->oldValue()) !=
                             db::Field::textOf(f->dataType(), f->value());
        const QString oldText = shown(f, f->oldValue());
        const QString newText = shown(f, f->value());
        QString line = linePrefix(f);
        // A changed field shows its old value, a tab and an arrow before the new one. It also
        // enters the summary as NAME:old->new / .
        if (differs) {
            line += u' ' + oldText + QStringLiteral("\t-->");
            summary += f->fieldName().toUpper() + u':' + oldText + QStringLiteral("->") + newText +
                       QStringLiteral(" / ");
        }
        line += u' ' + newText;
        // A line of 1000 characters or more is dropped from the content entirely, not cut.
        if (line.size() < 1000)
            content += line + u'\r';
    }
    // Field 0's text serves as the record key; a dataset with no fields gives an empty key.
    const QString key = fieldCount() > 0 ? fields(0)->asString() : QString();
    // Each value is cut to its column width: user 30, action 25, table 15, key 25 and summary 100.
    // The summary is cut before its quotes are blanked.
    InsertLogRow(s, s.eUserCode.left(30), QStringLiteral("YENILE").left(25), table.left(15),
                 key.left(25), blankQuotes(summary.left(100), true), blankQuotes(content, true));
}

void TDDSet::writeDeleteAudit(TNorvaniDB &s)
{
    const QString table = TableNameFind();
    const bool cardTable = table.compare(kCardTable, Qt::CaseInsensitive) == 0;
    QString content;
    // Unlike the edit row, there is no change check, no summary beyond BD and no line-length
    // limit, and only single quotes are blanked.
    for (int i = 0; i < fieldCount(); ++i) {
        const db::Field *f = fields(i);
        if (isLeftOut(f, cardTable))
            continue;
        content += linePrefix(f) + u' ' + shown(f, f->value()) + u'\r';
    }
    const QString key = fieldCount() > 0 ? fields(0)->asString() : QString();
    // TABLE and KAYITNO hold 50 characters.
    InsertLogRow(s, s.eUserCode.left(30), QStringLiteral("SIL"), table.left(50), key.left(50),
                 QStringLiteral("BD"), blankQuotes(content, false));
}

void WriteAuditLog(const QString &table, const QString &recordKey, const QString &action,
                   const QString &text)
{
    QString t = text;
    // Quotes are removed outright here, then the text is cut to 100 characters.
    t.remove(u'\'');
    t.remove(u'"');
    t = t.left(100);
    // The user column reads NAME(COMPUTER), with each part at most 15 characters. Without a data
    // module the name part is empty.
    const QString user =
        (FSDM ? FSDM->User.left(15) : QString()) + u'(' + ComputerName().left(15) + u')';
    try {
        // Throwing inside the try sends a missing module to the same message as a failed insert.
        if (!FSDM)
            throw Error(QStringLiteral("FSDM yok"));
        InsertLogRow(*FSDM->DB, user, action.left(25), table, recordKey, t, QVariant());
    } catch (const Abort &) {
        throw;
    } catch (const std::exception &e) {
        // A failure is shown, not rethrown, so the caller goes on without its audit row.
        ShowMsg(exceptionText(e) + QStringLiteral(" (INSERT INTO LOG)"));
    }
}

} // namespace nv::core
