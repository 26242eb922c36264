/*
 * TDDSet is a dataset that builds its own SELECT from its table, columns, filters, order and row
 * limit, fills defaults from the catalogue, draws integer keys from counters, and stamps branch,
 * user and time fields before a post. Opening goes through statementToOpen, which builds and
 * remembers the statement when the command text is blank; closing drops the built text, so a
 * reopen rebuilds it. Its post and delete hooks feed the cached change lists of a TDDTransaction
 * group, and doRowWritten writes the audit row of each update or delete under a savepoint.
 * DDSetExcStr looks up a message's translation in LANGSENT and LANGSENTD, adding the sentences it
 * does not find.
 */
#include "core/data/ddset.h"

#include "core/data/fsdm.h"
#include "core/text/keys.h"
#include "core/data/logs.h"
#include "core/data/norvani_db.h"
#include "core/data/sql_helpers.h"
#include "core/text/sql_text.h"
#include "platform/db/dialect.h"
#include "platform/db/table_info.h"
#include "platform/ui/prompt.h"

#include <QRegularExpression>
#include <QUuid>

namespace nv::core
{

using db::DataSetState;
using db::FieldKind;

// --- helpers ---------------------------------------------------------------------------------

namespace
{

bool isWordChar(QChar c)
{
    // These are the characters of an unquoted SQL word; they are used to find FROM as a whole
    // word.
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#' || c == u'@';
}

// eTableName may be a derived table made by the program, "(SELECT ... FROM T) T": the list
// reads it, so every condition sees its columns and not the table's, and writes go to the
// table its alias names.
bool derivedTable(const QString &tableName)
{
    // Only the leading parenthesis is checked.
    return tableName.trimmed().startsWith(u'(');
}

QString derivedTableName(const QString &tableName)
{
    const QString t = tableName.trimmed();
    // The alias is whatever follows the last ')'. "(SELECT A FROM T) T2" gives T2, and a text with
    // no ')' gives an empty name.
    const qsizetype close = t.lastIndexOf(u')');
    return close < 0 ? QString() : t.mid(close + 1).trimmed();
}

// The table reference after the first whole-word FROM (at the outer level when there is one),
// as its parts without quotes; empty for a subquery or no FROM.
QStringList fromTarget(const QString &sql)
{
    const int n = int(sql.size());
    int firstAny = -1;
    int firstOuter = -1;
    int depth = 0;
    // The scan stops at the first FROM at depth 0. A FROM inside parentheses is kept only as a
    // fallback.
    for (int i = 0; i < n && firstOuter < 0; ++i) {
        const QChar c = sql[i];
        // Quoted strings and bracketed names are skipped whole, so a FROM inside them does not
        // count. An unclosed one runs to the end of the text.
        if (c == u'\'' || c == u'"' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            for (++i; i < n && sql[i] != close; ++i) {
            }
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            while (i < n && sql[i] != u'\n')
                ++i;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            --depth;
        } else if (isWordChar(c)) {
            int j = i;
            while (j < n && isWordChar(sql[j]))
                ++j;
            if (sql.mid(i, j - i).compare(QLatin1String("FROM"), Qt::CaseInsensitive) == 0) {
                if (firstAny < 0)
                    firstAny = j;
                if (depth == 0)
                    firstOuter = j;
            }
            // i lands on the word's last character, and the loop's ++i moves past it.
            i = j - 1;
        }
    }
    int i = firstOuter >= 0 ? firstOuter : firstAny;
    if (i < 0)
        return {};
    while (i < n && sql[i].isSpace())
        ++i;
    QStringList parts;
    while (i < n) {
        QString part;
        const QChar c = sql[i];
        // Quoted parts are taken without their quotes: [dbo]."T" gives dbo and T.
        if (c == u'"' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : QChar(u'"');
            int j = i + 1;
            while (j < n && sql[j] != close)
                ++j;
            part = sql.mid(i + 1, j - i - 1);
            i = j + 1;
        } else if (c.isLetter() || c == u'_') {
            int j = i;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == u'_' || sql[j] == u'$'))
                ++j;
            part = sql.mid(i, j - i);
            i = j;
        } else {
            // A '(' (a subquery) or any other start character gives an empty result.
            return {};
        }
        if (part.trimmed().isEmpty())
            return {};
        parts << part;
        // A dot continues to the next part of a qualified name.
        if (i < n && sql[i] == u'.') {
            ++i;
            continue;
        }
        break;
    }
    // The name must end at whitespace, a comma, ')', ';' or the end of the text. "FROM T1 WHERE"
    // gives T1, while "FROM T1+" gives nothing.
    if (i < n && !(sql[i].isSpace() || sql[i] == u',' || sql[i] == u')' || sql[i] == u';'))
        return {};
    return parts;
}

QString quotedTarget(const db::Dialect &d, const QString &name)
{
    QStringList parts;
    for (const QString &p : db::splitQualifiedName(name))
        parts << d.quoteIdent(p.trimmed());
    return parts.join(u'.');
}

bool isNullToZeroKind(FieldKind k)
{
    // These are the numeric and boolean kinds that nullsToZero sets to 0 when NULL.
    switch (k) {
    case FieldKind::Smallint:
    case FieldKind::Integer:
    case FieldKind::Word:
    case FieldKind::Boolean:
    case FieldKind::Float:
    case FieldKind::Currency:
    case FieldKind::BCD:
    case FieldKind::FMTBcd:
    case FieldKind::Largeint:
        return true;
    default:
        return false;
    }
}

void plainBox(const QString &text)
{
    prompt::show(prompt::Kind::Information, text);
}

QDateTime nowToSecond()
{
    const QDateTime now = QDateTime::currentDateTime();
    // The current time with milliseconds dropped.
    return QDateTime(now.date(),
                     QTime(now.time().hour(), now.time().minute(), now.time().second()));
}

// The default expression a catalogue default gives a field.
QString defaultExpressionFor(FieldKind kind, const db::ColumnDefault &def)
{
    // Now and NewGuid become the tokens applyDefaults recognises; non-literal kinds other than
    // these give no default.
    switch (def.kind) {
    case db::DefaultKind::Now:
        return QStringLiteral("CURRENT_TIMESTAMP");
    case db::DefaultKind::NewGuid:
        return QStringLiteral("NEWID");
    case db::DefaultKind::Literal:
        break;
    default:
        return {};
    }
    QString t = def.text;
    // A Guid literal gets braces unless it already has one.
    if (kind == FieldKind::Guid) {
        if (!t.contains(u'{'))
            t = u'{' + t + u'}';
        return t;
    }
    if (kind == FieldKind::Boolean) {
        const QString l = t.trimmed().toLower();
        // Any boolean text other than 0, false or f becomes True, so "1" and "(1)" both do.
        return l == QLatin1String("0") || l == QLatin1String("false") || l == QLatin1String("f")
                   ? QStringLiteral("False")
                   : QStringLiteral("True");
    }
    // Float literals get a comma as the decimal separator: 0.5 becomes 0,5.
    if (db::isFloatKind(kind))
        return t.replace(u'.', u',');
    if (db::isDateKind(kind))
        return t;
    // Other literals lose their parentheses, so ((0)) becomes 0. Date literals are returned as
    // given.
    t.remove(u'(');
    t.remove(u')');
    return t;
}

} // namespace

// --- TDDSet ----------------------------------------------------------------------------------

TDDSet::TDDSet(QObject *parent) : db::DataSet(parent) {}

TDDSet::~TDDSet()
{
    // The dataset leaves its group's list before it is destroyed.
    if (m_transaction)
        m_transaction->removeDataSet(this);
}

db::Connection *TDDSet::defaultConnection()
{
    // This is the data module's DB, or no connection before the data module exists.
    return FSDM ? FSDM->DB : nullptr;
}

TNorvaniDB *TDDSet::session() const
{
    // Null when the connection is not a TNorvaniDB. stamp and doRowWritten then do nothing, and
    // DDSetExcStr falls back to the data module's DB.
    return qobject_cast<TNorvaniDB *>(connection());
}

void TDDSet::setETransaction(TDDTransaction *t)
{
    // The dataset leaves the old group before joining the new one. addDataSet is skipped when the
    // new group already lists it.
    if (m_transaction && m_transaction->contains(this))
        m_transaction->removeDataSet(this);
    m_transaction = t;
    if (t && !t->contains(this))
        t->addDataSet(this);
}

bool TDDSet::groupReadOnly() const
{
    return m_transaction && m_transaction->ReadOnly;
}

QString TDDSet::TableNameFind() const
{
    // A derived table gives its alias and a qualified eTableName gives its last part. Without an
    // eTableName, the last part of the command text's FROM target is used.
    if (derivedTable(eTableName))
        return derivedTableName(eTableName);
    if (!eTableName.isEmpty())
        return db::splitQualifiedName(eTableName).last().trimmed();
    const QStringList parts = fromTarget(commandText());
    return parts.isEmpty() ? QString() : parts.last();
}

QString TDDSet::updateTableName() const
{
    if (derivedTable(eTableName))
        return derivedTableName(eTableName);
    if (!eTableName.isEmpty())
        return eTableName;
    // Unlike TableNameFind, this keeps the whole qualified name for writes.
    return fromTarget(commandText()).join(u'.');
}

bool TDDSet::commandTextGenerated() const
{
    // True only while the command text is still the one BuildSelect made; a text set from outside
    // no longer matches.
    return !m_generatedText.isEmpty() && commandText() == m_generatedText;
}

QString TDDSet::BuildSelect(const db::Dialect &d) const
{
    const QString top = eTop.trimmed();
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    // eTop is pasted after LIMIT, so only digits are accepted.
    if (!top.isEmpty() && !digits.match(top).hasMatch())
        throw Error(QStringLiteral("%1: eTop '%2' is not a row count").arg(objectName(), eTop));
    if (eTableName.trimmed().isEmpty())
        throw Error(QStringLiteral("%1: no table name to read").arg(objectName()));
    // A derived table is read as it is written.
    const QString target = derivedTable(eTableName) || eTableName.size() > 30
                               ? eTableName
                               : quotedTarget(d, eTableName);
    QString s = eDistinct ? QStringLiteral("SELECT DISTINCT ") : QStringLiteral("SELECT ");
    if (!eColumns.isEmpty())
        s += eColumns + QStringLiteral(" FROM ") + target;
    else
        s += QStringLiteral(" * FROM ") + target;
    QStringList clauses;
    // Each condition in parentheses it cannot leave (a filter from a user, a file or a table).
    auto add = [&clauses, &d](const QString &c) {
        if (!c.trimmed().isEmpty())
            clauses << u' ' + ParenthesizedCondition(c, d.backend) + u' ';
    };
    // The master-detail condition always applies, and each other filter can be switched off
    // through eFilterOptions. Each non-blank condition is ANDed inside one outer parenthesis after
    // WHERE.
    add(eMasterDetayFilter);
    if (!eFilterOptions.testFlag(foNotUseFilter))
        add(eFilter);
    if (!eFilterOptions.testFlag(foNotUseUserFilter))
        add(eFilterUser);
    if (!eFilterOptions.testFlag(foNotUseSubeFilter))
        add(eFilterSube);
    const QString cond = clauses.join(QLatin1String(" AND "));
    if (!cond.trimmed().isEmpty())
        s += QStringLiteral(" WHERE (") + cond + u')';
    if (!eOrder.isEmpty())
        s += QStringLiteral(" ORDER BY ") + eOrder + u' ';
    if (!top.isEmpty())
        s += QStringLiteral(" LIMIT ") + top;
    return s;
}

QString TDDSet::statementToOpen()
{
    // Only a blank command text is built. The built text is remembered, so doAfterClose and
    // CloseOpen can tell it from a given one.
    if (commandText().isEmpty()) {
        const QString sql = BuildSelect(requireConnection()->dialect());
        assignCommandText(sql);
        m_generatedText = sql;
    }
    return commandText();
}

void TDDSet::doBeforeOpen()
{
    // Records whether fields were defined before opening.
    designtimefieldexists = !fieldDefs().empty();
    db::DataSet::doBeforeOpen();
}

void TDDSet::doAfterOpen()
{
    db::DataSet::doAfterOpen();
    // Catalogue defaults are read after an open only while eInitDefaultValues is set.
    InitDefaultValues();
}

void TDDSet::doAfterClose()
{
    // Only a statement the dataset built is dropped: a given text runs again on the next open.
    if (commandTextGenerated() && !eNotClrCT) {
        assignCommandText(QString());
        m_generatedText.clear();
    }
    // Closing drops every cached group list.
    groupDiscard();
    db::DataSet::doAfterClose();
}

bool TDDSet::CloseOpen()
{
    close();
    // A rebuilt statement picks up changed filter properties. A given text is also cleared when
    // eFilter and eTableName are set and eNotClrCT is off, so the next open builds from those
    // properties.
    if (commandTextGenerated()) {
        // A refilter: the statement is built again from the current properties.
        assignCommandText(QString());
        m_generatedText.clear();
    } else if (!eFilter.isEmpty() && !eTableName.isEmpty() && !eNotClrCT) {
        setCommandText(QString());
    }
    open();
    return isActive();
}

void TDDSet::RefreshRecord()
{
    // The position is taken before the refresh. A cursor past the end goes back past the end, and
    // one at the start goes back to the first row.
    const bool atEnd = eof();
    const bool atStart = bof();
    refreshRecord();
    if (atEnd) {
        last();
        next();
    } else if (atStart) {
        first();
    }
}

void TDDSet::RefreshWithoutBlink()
{
    refresh();
}

void TDDSet::InitDefaultValues()
{
    if (!eInitDefaultValues)
        return;
    // The flag is cleared first, so a failure is not retried on the next open. Any failure leaves
    // the fields without catalogue defaults.
    eInitDefaultValues = false;
    try {
        const QString table = updateTableName();
        if (table.trimmed().isEmpty() || !connection())
            return;
        const db::TableInfo info = db::readTableInfo(*connection(), table);
        for (const db::ColumnInfo &c : info.columns) {
            if (c.defaultValue.kind == db::DefaultKind::None)
                continue;
            db::Field *f = findField(c.name);
            // Fields that already have a default expression, or are read-only, are left as they
            // are.
            if (!f || !f->defaultExpression.isEmpty() || f->readOnly)
                continue;
            f->defaultExpression = defaultExpressionFor(f->dataType(), c.defaultValue);
        }
    } catch (const std::exception &) {
    }
}

QString TDDSet::DDSetExcStr(const QString &message)
{
    const TNorvaniDB *s = session();
    if (!s && FSDM)
        s = FSDM->DB;
    const QString lang = s ? s->eUserLang : QString();
    // A Turkish or empty language returns the message unchanged.
    if (lang.toUpper().isEmpty() || lang.toUpper() == QLatin1String("TR"))
        return message;
    const QString upper = message.toUpper();
    try {
        db::Connection *c = requireConnection();
        QVariant id;
        {
            // Sentences are looked up in upper case. A missing one is added to LANGSENT, and its
            // new id is used.
            QSqlQuery q =
                c->runQuery(QStringLiteral("SELECT LANGSENTID FROM LANGSENT WHERE LANGSENT = :U"),
                            {{QStringLiteral("U"), upper}}, true);
            if (q.next())
                id = q.value(0);
        }
        if (id.isNull()) {
            QSqlQuery q = c->runQuery(
                QStringLiteral("INSERT INTO LANGSENT (FORMNAME, COMPNAME, LANGSENT) VALUES "
                               "('', '', :U) RETURNING LANGSENTID"),
                {{QStringLiteral("U"), upper}}, true);
            if (q.next())
                id = q.value(0);
        }
        if (id.isNull())
            return message;
        {
            QSqlQuery q =
                c->runQuery(QStringLiteral("SELECT TRANSLATION FROM LANGSENTD WHERE "
                                           "LANGCODE = :L AND LANGSENTID = :ID"),
                            {{QStringLiteral("L"), lang}, {QStringLiteral("ID"), id}}, true);
            if (q.next())
                return q.value(0).toString();
        }
        // When the language has no translation, the upper-case sentence is stored as its
        // translation and returned, so the next call finds it. Any failure gives back the original
        // message.
        c->execute(QStringLiteral("INSERT INTO LANGSENTD (LANGSENTID, LANGCODE, TRANSLATION) "
                                  "VALUES (:ID, :L, :U)"),
                   {{QStringLiteral("ID"), id},
                    {QStringLiteral("L"), lang},
                    {QStringLiteral("U"), upper}});
        return upper;
    } catch (const std::exception &) {
        return message;
    }
}

// --- keys ------------------------------------------------------------------------------------

qint64 NextTableKey(db::Connection &c, const QString &table, const QString &keyField)
{
    qint64 floor = 1;
    // The floor comes from the table only when both names are plain and the column exists;
    // otherwise the counter named after the table is drawn from 1. A MAX(ID) of 99 gives a floor
    // of 100, and an empty table gives 1.
    if (db::isPlainIdentifier(table) && db::isPlainIdentifier(keyField) &&
        db::readTableInfo(c, table).column(keyField)) {
        const db::Dialect &d = c.dialect();
        QSqlQuery q = c.runQuery(QStringLiteral("SELECT COALESCE(MAX(%1), 0) + 1 FROM %2")
                                     .arg(d.identifier(keyField), d.identifier(table)),
                                 {}, true);
        if (q.next())
            floor = std::max<qint64>(1, q.value(0).toLongLong());
    }
    return TakeNextKey(c, table, floor);
}

bool TDDSet::takesCounterKey(const db::Field *f)
{
    if (!f || f->isAutoIncrement() || f->dataType() != FieldKind::Integer)
        return false;
    const QString name = f->fieldName().toUpper();
    // Applies to non-auto-increment Integer fields whose first occurrence of ID is their last two
    // characters, such as CARIID; a field named ID also qualifies.
    return name.size() >= 2 && name.indexOf(QLatin1String("ID")) == name.size() - 2;
}

int TDDSet::SayacBul()
{
    db::Connection *c = requireConnection();
    // The key counter draws against the first field of the dataset.
    const QString field = fieldCount() > 0 ? fields(0)->fieldName() : QString();
    return int(NextTableKey(*c, TableNameFind(), field));
}

// --- refusals and new rows -------------------------------------------------------------------

void TDDSet::setFiltered(bool on)
{
    // Filtering is refused for group members with an information box, and the filter stays as it
    // was.
    if (m_transaction) {
        plainBox(QStringLiteral("Transaction kullanıldığında filtre kullanılamaz.!"));
        return;
    }
    db::DataSet::setFiltered(on);
}

void TDDSet::setFilterText(const QString &text)
{
    if (m_transaction) {
        plainBox(QStringLiteral("Transaction kullanıldığında filtre kullanılamaz.!"));
        return;
    }
    db::DataSet::setFilterText(text);
}

void TDDSet::doBeforeEdit()
{
    // abortAction stops the edit when modifying is not allowed or the group is read-only.
    if (!eAllowedUpdateKinds.testFlag(ukModify) || groupReadOnly())
        abortAction();
    db::DataSet::doBeforeEdit();
}

void TDDSet::doBeforeInsert()
{
    if (groupReadOnly())
        abortAction();
    db::DataSet *m = master();
    // An empty master that is browsing gets a row appended first, so the detail has a master row.
    // A master that is still inserting is posted before the detail's insert goes on.
    if (m && m->isActive() && m->state() == DataSetState::Browse && m->isEmpty())
        m->append();
    if (!eAllowedUpdateKinds.testFlag(ukInsert))
        abortAction();
    if (m && m->state() == DataSetState::Insert)
        m->post();
    db::DataSet::doBeforeInsert();
}

void TDDSet::applyDefaults()
{
    for (int i = 0; i < fieldCount(); ++i) {
        db::Field *f = fields(i);
        if (f->defaultExpression.isEmpty())
            continue;
        try {
            // Parentheses are stripped and the stripped text is kept as the default. getdate or
            // current_timestamp gives the current time and newid gives a new upper-case GUID. NULL
            // or an empty expression sets nothing, and any other text is set as it is. A failing
            // value shows a box, and the remaining fields still get theirs.
            QString expr = f->defaultExpression;
            expr.remove(u'(');
            expr.remove(u')');
            f->defaultExpression = expr;
            const QString lower = expr.toLower();
            if (lower.contains(QLatin1String("getdate")) ||
                lower.contains(QLatin1String("current_timestamp")))
                f->setValue(nowToSecond());
            else if (lower == QLatin1String("newid"))
                f->setValue(QUuid::createUuid().toString().toUpper());
            else if (!expr.isEmpty() && expr != QLatin1String("NULL"))
                f->setAsString(expr);
        } catch (const Abort &) {
            throw;
        } catch (const std::exception &e) {
            plainBox(f->componentName() + QStringLiteral(" : ") + exceptionText(e));
        }
    }
}

void TDDSet::doOnNewRecord()
{
    db::DataSet::doOnNewRecord();
    // Catalogue defaults are applied only for group members, while the counter key and the branch
    // are filled for every dataset.
    if (m_transaction)
        applyDefaults();
    if (fieldCount() > 0 && takesCounterKey(fields(0)))
        fields(0)->setValue(SayacBul());
    if (eSubeZorunlu) {
        const TNorvaniDB *s = session();
        db::Field *sube = findField(QStringLiteral("SUBEID"));
        if (s && sube && !s->eSUBEID.isEmpty())
            sube->setAsString(s->eSUBEID);
    }
}

// --- posting ---------------------------------------------------------------------------------

void TDDSet::copyMasterKey()
{
    if (eMasterDetayFilter.trimmed().isEmpty() || !master())
        return;
    // eMasterDetayFilter is read with its parentheses and spaces removed. The text before '='
    // names this dataset's field, and the text after the '=' and the character following it names
    // the master's field whose value is copied.
    QString f = eMasterDetayFilter;
    f.remove(u'(');
    f.remove(u')');
    f.remove(u' ');
    const int eq = int(f.indexOf(u'='));
    if (eq < 0)
        return;
    const QString mine = f.left(eq);
    const QString theirs = f.mid(eq + 2);
    if (mine.isEmpty() || theirs.isEmpty())
        return;
    db::Field *target = findField(mine);
    const db::Field *source = master()->findField(theirs);
    if (target && source)
        target->setValue(source->value());
}

void TDDSet::stamp(bool inserting)
{
    const TNorvaniDB *s = session();
    if (!s)
        return;
    // The branch is set only when it is still NULL. With no user id, the user and date stamps are
    // skipped.
    if (eSubeZorunlu && !s->eSUBEID.isEmpty()) {
        db::Field *sube = findField(QStringLiteral("SUBEID"));
        if (sube && sube->isNull())
            sube->setAsString(s->eSUBEID);
    }
    if (s->eUserID == 0)
        return;
    // ADD_USERID keeps a value already there, while ADD_DATE, EDIT_USERID and EDIT_DATE are always
    // overwritten.
    if (inserting) {
        if (db::Field *f = findField(QStringLiteral("ADD_USERID")); f && f->isNull())
            f->setValue(s->eUserID);
        if (db::Field *f = findField(QStringLiteral("ADD_DATE")))
            f->setValue(nowToSecond());
    } else {
        if (db::Field *f = findField(QStringLiteral("EDIT_USERID")))
            f->setValue(s->eUserID);
        if (db::Field *f = findField(QStringLiteral("EDIT_DATE")))
            f->setValue(nowToSecond());
    }
}

void TDDSet::nullsToZero()
{
    // A NULL numeric field whose name contains ID stays NULL. Other NULL numeric fields become 0,
    // but only while a row is being edited or inserted. Any error is shown in a box and ends the
    // pass.
    const bool editing = state() == DataSetState::Edit || state() == DataSetState::Insert;
    try {
        for (int i = 0; i < fieldCount(); ++i) {
            db::Field *f = fields(i);
            // Calculated and read-only fields are left alone.
            if (!f->isDataField() || f->readOnly)
                continue;
            const FieldKind k = f->dataType();
            if (k == FieldKind::String || k == FieldKind::WideString) {
                // With eEmptyStringsToNull, an empty string becomes NULL.
                if (eEmptyStringsToNull && !f->isNull() && f->asString().isEmpty())
                    f->clear();
            } else if (isNullToZeroKind(k) && f->isNull()) {
                // Names are upper case in the tables; PostgreSQL reports them folded.
                if (!f->fieldName().toUpper().contains(QLatin1String("ID")) && editing)
                    f->setValue(0);
            }
        }
    } catch (const Abort &) {
        throw;
    } catch (const std::exception &e) {
        plainBox(QStringLiteral("Null to Zero ") + exceptionText(e));
    }
}

void TDDSet::doBeforePost()
{
    const bool inserting = state() == DataSetState::Insert;
    // The order is the master key, then the stamps, the bookmark and the null pass, all before the
    // base post hook.
    copyMasterKey();
    if (connection())
        stamp(inserting);
    // noteCachedPost uses this bookmark to list the row.
    FLastPostBookmark = rowId();
    if (!eNotSetNumFZero)
        nullsToZero();
    requireConnection();
    db::DataSet::doBeforePost();
    FIsNewRow = inserting;
    Fmdfields.clear();
    // A cached row of a group: the fields that differ from the row as last written, so that a
    // second post keeps the fields of the first.
    if (m_transaction && cachedUpdates()) {
        for (int i = 0; i < fieldCount(); ++i) {
            const db::Field *f = fields(i);
            if (f->isDataField() && !db::sameValue(f->dataType(), f->value(), f->oldValue()))
                Fmdfields << f->fieldName();
        }
    }
    // A new post starts without a stale audit error.
    m_auditError.clear();
}

void TDDSet::doAfterPost()
{
    // The list bookkeeping comes first, then any audit error from writing the row is shown.
    noteCachedPost();
    flushAuditError();
    db::DataSet::doAfterPost();
}

void TDDSet::doBeforeDelete()
{
    if (!eAllowedUpdateKinds.testFlag(ukDelete) || groupReadOnly())
        abortAction();
    db::DataSet::doBeforeDelete();
    // The key value and bookmark of the row being deleted are taken now, for noteCachedDelete.
    FDeleteRecId = fieldCount() > 0 ? fields(0)->value() : QVariant();
    FDeleteRecBM = rowId();
    requireConnection();
    m_auditError.clear();
    m_pendingDelete.reset();
    // Only a cached row that already exists in the database is kept for a DELETE; a row inserted
    // in the cache is simply dropped.
    if (cachedUpdates() && m_cursor >= 0 && m_cursor < int(m_rows.size()) &&
        m_rows[size_t(m_cursor)].status != db::UpdateStatus::Inserted)
        m_pendingDelete = m_rows[size_t(m_cursor)];
}

void TDDSet::doAfterDelete()
{
    noteCachedDelete();
    flushAuditError();
    db::DataSet::doAfterDelete();
}

void TDDSet::applyUpdates()
{
    m_auditError.clear();
    db::DataSet::applyUpdates();
    // After a plain apply, the group lists no longer describe anything pending.
    groupDiscard();
    flushAuditError();
}

void TDDSet::flushAuditError()
{
    if (m_auditError.isEmpty())
        return;
    const QString text = QStringLiteral("Log Kaydedilemedi; ") + m_auditError;
    m_auditError.clear();
    // The error is cleared before the box, so it is shown once.
    plainBox(text);
}

void TDDSet::doRowWritten(db::UpdateKind kind)
{
    TNorvaniDB *s = session();
    // Only updates and deletes are audited, and only when there is a user code.
    if (!s || s->eUserCode.isEmpty() || kind == db::UpdateKind::Insert)
        return;
    // The audit row shares the change's transaction; a failed audit insert is undone alone and
    // reported after the change is stored.
    s->execute(QStringLiteral("SAVEPOINT nv_audit"));
    try {
        if (kind == db::UpdateKind::Modify)
            writeEditAudit(*s);
        else
            writeDeleteAudit(*s);
        s->execute(QStringLiteral("RELEASE SAVEPOINT nv_audit"));
    } catch (const Abort &) {
        throw;
    } catch (const std::exception &e) {
        m_auditError = exceptionText(e);
        s->execute(QStringLiteral("ROLLBACK TO SAVEPOINT nv_audit"));
        s->execute(QStringLiteral("RELEASE SAVEPOINT nv_audit"));
    }
}

// --- Clone and diagnostics -------------------------------------------------------------------

bool TDDSet::Clone()
{
    // Up to 256 field values are saved, and then a new row is inserted, taking a counter key when
    // the first field qualifies.
    const int n = std::min(fieldCount(), 256);
    std::vector<QVariant> saved(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        saved[size_t(i)] = fields(i)->value();
    insert();
    if (fieldCount() > 0 && takesCounterKey(fields(0)))
        fields(0)->setValue(SayacBul());
    for (int i = 0; i < n && i < fieldCount(); ++i) {
        db::Field *f = fields(i);
        const QString upper = f->fieldName().toUpper();
        // Skipped are calculated fields, NULL source values, a field named ID, any name containing
        // OTOID, auto-increment and read-only fields, and the first field when its name contains
        // ID. The new row keeps its new key.
        if (!f->isDataField() || saved[size_t(i)].isNull() || upper == QLatin1String("ID") ||
            upper.contains(QLatin1String("OTOID")) || f->isAutoIncrement() || f->readOnly ||
            (i == 0 && upper.contains(QLatin1String("ID"))))
            continue;
        f->setValue(saved[size_t(i)]);
    }
    return true;
}

QStringList TDDSet::CheckForInvalidData()
{
    QStringList lines;
    // The report is framed by two marker lines. Between them is one line per numeric field whose
    // text does not convert, and one per string longer than its size, which also gives the surplus
    // count (12 characters in a size 10 field gives 2).
    lines << QStringLiteral(
        "çok adımlı işlem hatalar üretti. Her bir durum değerini denetleyin /*");
    auto head = [](const db::Field *f) {
        return QStringLiteral("%1 (%2) size(%3) : %4")
            .arg(f->componentName(), db::fieldKindName(f->dataType()))
            .arg(f->size())
            .arg(f->asString());
    };
    if (isActive()) {
        for (int i = 0; i < fieldCount(); ++i) {
            const db::Field *f = fields(i);
            const FieldKind k = f->dataType();
            const QString text = f->asString();
            if (db::isFloatKind(k) || k == FieldKind::Integer) {
                if (f->isNull())
                    continue;
                try {
                    db::Field::coerce(k, text);
                } catch (const std::exception &) {
                    lines << head(f);
                }
            } else if ((k == FieldKind::String || k == FieldKind::WideString) && !f->isNull() &&
                       f->size() > 0 && text.size() > f->size()) {
                lines << head(f) + QStringLiteral(" - %1 karakter fazla girilmiş")
                                       .arg(text.size() - f->size());
            }
        }
    }
    lines << QStringLiteral(
        "çok adımlı işlem hatalar üretti. Her bir durum değerini denetleyin */");
    // Failures to trace or log are ignored, and the lines are still returned.
    try {
        SqlTrace(lines.join(u'\n'));
        SaveErrorLog(lines.join(u'\n'));
    } catch (const std::exception &) {
    }
    return lines;
}

} // namespace nv::core
