/*
 * Loads, edits and stores a report definition: its SQL lines, caption, GUIDs, key fields and the
 * stream columns of its grid, print, preview and pivot designs. The definition lives in a report
 * table reached through the list connection, or through a publishing login for the central
 * database. A definition starts from CreateNewReport, from an .rpr text file whose dash rulers
 * give the grid columns, or from a stored row through LoadReport or GetByRprName; SaveReport then
 * inserts or updates that row by its GUID. The checked setters raise FDesigned only on a real
 * change, and loading or saving clears it again. GetSql hands out the SQL with the BUGUN macro
 * replaced by a subquery, and the dataset helpers create and reuse the datasets that run it on the
 * report connection.
 */
#include "reporting/definitions/report_designer.h"

#include "core/text/central_server.h"
#include "core/data/report_connection.h"
#include "forms/prompts/message_box.h"
#include "output/legacy/rpr_file.h"
#include "platform/app_folder.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/schema_reader.h"
#include "platform/error.h"
#include "platform/grid/editors/data_source.h"
#include "platform/ui/prompt.h"
#include "reporting/definitions/report_tables.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlQuery>

namespace nv::reporting {

namespace {

// The text thrown when a report's row is not in its table, both by loadRow and by SaveReport for a
// definition that is not new.
const QString kNoReport = QStringLiteral("Rapor yüklemedi. (Rapor Yok)");
// What ResolveBugun puts in place of each BUGUN macro it accepts: the greatest P.TARIH of PTARIH
// as a scalar subquery, with its own parentheses.
const QString kBugunQuery = QStringLiteral("(SELECT MAX(P.TARIH) FROM PTARIH AS P)");

// A stream below this size counts as empty when saved; CopyFrom copies only larger ones.
constexpr int kStreamMinimum = 10;

// Splits at any of CRLF, LF or CR. Example: "a\r\nb\n" splits to "a", "b", "" and the trailing
// empty line is dropped, giving two lines; "" gives no lines at all, while "\n" gives one empty
// line.
QStringList linesOf(const QString &text)
{
    if (text.isEmpty())
        return {};
    // CRLF comes before LF and CR in the alternation, so a Windows break counts as one break, not
    // as a break and an empty line.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(breaks);
    // A text ending in a line break has no empty last line.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// A character that may be part of a SQL word for ResolveBugun; the underscore counts, so BUGUN_X
// is one word and holds no macro.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// Gives the connection or throws; `what` names the missing connection in the message, as "liste"
// does for the list connection.
db::Connection &requireConnection(db::Connection *c, const char *what)
{
    if (!c)
        throw Error(QStringLiteral("Raporun %1 bağlantısı yok.").arg(QLatin1String(what)));
    return *c;
}

QString centralMissingText()
{
    return QStringLiteral("Merkezi rapor sunucusu tanımlı değil (Deployment.ini, \"Central Server\").");
}

// A connection that may write the central copy: the publisher's login only.
std::unique_ptr<db::Connection> openCentralForWrite()
{
    // Only the publishing login's string is used; the general one is looked up only to choose
    // which message to show when the publishing one is empty.
    const QString cs = core::CentralConnectionString(core::CentralLogin::Publish);
    if (cs.isEmpty()) {
        if (core::CentralConnectionString().isEmpty())
            forms::TFConfirmMsgForm::ShowError(centralMissingText());
        forms::TFConfirmMsgForm::ShowError(QStringLiteral(
            "Merkezi raporları yazacak giriş tanımlı değil (Deployment.ini, \"Central Server\", "
            "\"Publish Login\")."));
    }
    // The connection is opened before the caller sees it, so a bad login fails inside this call.
    auto c = std::make_unique<db::Connection>();
    c->setConnectionString(cs);
    c->open();
    return c;
}

// A checked writer: the value is stored, and the definition marked changed, only when it
// differs.
template <typename T> void writeChecked(T &field, const T &value, bool &designed)
{
    if (field == value)
        return;
    field = value;
    designed = true;
}

// Copies a stream of the source only when it holds more than the minimum.
void copyStream(QByteArray &target, const QByteArray &source)
{
    // Strictly more than the minimum: a 10-byte source is not copied, and the target keeps what it
    // held.
    if (source.size() > kStreamMinimum)
        target = source;
}

// A stream as SaveReport writes it: one below the minimum is emptied first.
QVariant savedStream(QByteArray &stream)
{
    // Strictly below: a 10-byte stream is kept, a 9-byte one is saved empty. The member itself is
    // cleared, not only the value written.
    if (stream.size() < kStreamMinimum)
        stream.clear();
    return StreamParam(stream);
}

} // namespace

// --- summaries and default values -------------------------------------------------------------

TNorGridSumItem TNorGridSumItem::CreateItem(const QString &ColumnName, const QString &Format,
                                            int Position, int Kind)
{
    TNorGridSumItem item;
    item.ColumnName = ColumnName;
    item.Format = Format;
    item.Position = Position;
    item.Kind = Kind;
    return item;
}

QString TNorDefaultValues::keyOf(const QString &fieldName)
{
    // Trimmed and upper-cased, so " kod" and "KOD" name the same default value.
    return fieldName.trimmed().toUpper();
}

bool TNorDefaultValues::contains(const QString &fieldName) const
{
    return m_values.contains(keyOf(fieldName));
}

QString TNorDefaultValues::value(const QString &fieldName) const
{
    return m_values.value(keyOf(fieldName));
}

void TNorDefaultValues::setValue(const QString &fieldName, const QString &value)
{
    const QString key = keyOf(fieldName);
    // Only a new key enters m_order, so a field keeps its first place and first spelling:
    // setValue("kod", …) then setValue("KOD", …) lists "kod" once.
    if (!m_values.contains(key))
        m_order << fieldName.trimmed();
    m_values.insert(key, value);
}

void TNorDefaultValues::remove(const QString &fieldName)
{
    const QString key = keyOf(fieldName);
    // A name with no value leaves both containers untouched; otherwise the one order entry with
    // the same key is found by a linear scan and removed.
    if (m_values.remove(key) == 0)
        return;
    for (qsizetype i = 0; i < m_order.size(); ++i)
        if (keyOf(m_order[i]) == key) {
            m_order.removeAt(i);
            break;
        }
}

void TNorDefaultValues::clear()
{
    m_values.clear();
    m_order.clear();
}

QStringList TNorDefaultValues::fieldNames() const
{
    // The trimmed names in the order they were first set, not sorted.
    return m_order;
}

// --- GUIDs and the business date --------------------------------------------------------------

void NewGuid(QUuid &Guid)
{
    // A null UUID leaves `Guid` as it was instead of overwriting it.
    const QUuid id = QUuid::createUuid();
    if (!id.isNull())
        Guid = id;
}

QString GuidText(const QUuid &Guid)
{
    // The braced, upper-case form that SaveReport writes to the GUID and MASTERGUID columns.
    return Guid.toString(QUuid::WithBraces).toUpper();
}

QUuid GuidFromText(const QString &Text, bool emptyIsNull)
{
    const QString t = Text.trimmed();
    // Only with emptyIsNull does a blank text give the null GUID; without it a blank text fails
    // the pattern and throws.
    if (t.isEmpty() && emptyIsNull)
        return {};
    static const QRegularExpression form(QStringLiteral(
        "^\\{?[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\}?$"));
    // The pattern lets each brace stand alone; this check requires both or neither, so a text with
    // only an opening brace is refused.
    const bool braces = t.startsWith(u'{');
    if (!form.match(t).hasMatch() || braces != t.endsWith(u'}'))
        throw Error(QStringLiteral("'%1' is not a valid GUID value").arg(Text));
    return QUuid::fromString(t);
}

QString ResolveBugun(const QString &Sql)
{
    static const QString word = QStringLiteral("BUGUN");
    QString out;
    out.reserve(Sql.size());
    const qsizetype n = Sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = Sql[i];
        // Literals and comments are copied as they stand.
        if (c == u'\'') {
            qsizetype j = i + 1;
            while (j < n) {
                if (Sql[j] == u'\'') {
                    if (j + 1 < n && Sql[j + 1] == u'\'') {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // j stops on the closing quote, or at n for an unterminated literal; min keeps the
            // copy inside the text in that case.
            j = std::min(j + 1, n);
            out += QStringView(Sql).mid(i, j - i);
            i = j;
            continue;
        }
        if (c == u'-' && i + 1 < n && Sql[i + 1] == u'-') {
            qsizetype j = i;
            // The line break itself is not part of the comment and is copied on the next pass.
            while (j < n && Sql[j] != u'\n' && Sql[j] != u'\r')
                ++j;
            out += QStringView(Sql).mid(i, j - i);
            i = j;
            continue;
        }
        if (c == u'/' && i + 1 < n && Sql[i + 1] == u'*') {
            qsizetype end = Sql.indexOf(QLatin1String("*/"), i + 2);
            // An unclosed block comment runs to the end of the text.
            const qsizetype j = end < 0 ? n : end + 2;
            out += QStringView(Sql).mid(i, j - i);
            i = j;
            continue;
        }
        // A quoted name: "BUGUN" alone is the macro, any other is copied.
        if (c == u'"') {
            // A double-quoted name ends at the next double quote, with no escape for doubled
            // quotes; an unclosed one runs to the end.
            qsizetype end = Sql.indexOf(u'"', i + 1);
            const qsizetype j = end < 0 ? n : end + 1;
            if (QStringView(Sql).mid(i, j - i) == QLatin1String("\"BUGUN\""))
                out += kBugunQuery;
            else
                out += QStringView(Sql).mid(i, j - i);
            i = j;
            continue;
        }
        // BUGUN must stand as a whole word and is replaced only when the character right before it
        // is =, >, < or ( or the one right after it is ). Example: "TARIH=BUGUN" and "(BUGUN)" are
        // replaced, while "TARIH = BUGUN" is copied unchanged, since spaces stand on both sides. A
        // BUGUN that fails here falls through to the word branch and is copied.
        if (c == u'B' && QStringView(Sql).mid(i, word.size()) == word &&
            (i == 0 || !isWordChar(Sql[i - 1])) &&
            (i + word.size() >= n || !isWordChar(Sql[i + word.size()]))) {
            const QChar before = i > 0 ? Sql[i - 1] : QChar();
            const QChar after = i + word.size() < n ? Sql[i + word.size()] : QChar();
            if (before == u'=' || before == u'>' || before == u'<' || before == u'(' ||
                after == u')') {
                out += kBugunQuery;
                i += word.size();
                continue;
            }
        }
        // The rest of a word is copied whole, so that no macro starts inside it.
        if (isWordChar(c)) {
            qsizetype j = i;
            while (j < n && isWordChar(Sql[j]))
                ++j;
            out += QStringView(Sql).mid(i, j - i);
            i = j;
            continue;
        }
        // Any other character, spaces and operators included, is copied one at a time.
        out += c;
        ++i;
    }
    return out;
}

// --- the definition ---------------------------------------------------------------------------

TNorReportDesigner::TNorReportDesigner(QObject *parent) : QObject(parent) {}

// Datasets and their sources are freed first; then m_frameFilter is deleted and its pointer
// cleared.
TNorReportDesigner::~TNorReportDesigner()
{
    FreeAllDatasets();
    delete m_frameFilter;
    m_frameFilter = nullptr;
}

std::unique_ptr<TNorReportDesigner>
TNorReportDesigner::CreateNewReport(int Aktif_Modul, const QString &ReportTitle,
                                    const QString &MasterGuid)
{
    auto d = std::make_unique<TNorReportDesigner>();
    d->setReportCaption(ReportTitle);
    NewGuid(d->m_reportId);
    // An ill-formed MasterGuid throws from GuidFromText, and the half-made definition is dropped
    // with its unique pointer.
    if (!MasterGuid.isEmpty())
        d->setMasterGuid(GuidFromText(MasterGuid));
    d->m_new = true;
    // The setters above raise FDesigned when they change a value; clearing it after them makes a
    // new definition start as unchanged.
    d->FDesigned = false;
    d->Aktif_Modul = Aktif_Modul;
    return d;
}

std::unique_ptr<TNorReportDesigner>
TNorReportDesigner::CreateNewReportFromRprFile(int Aktif_Modul, const QString &FileName,
                                               const QString &MasterGuid)
{
    QString file = FileName;
    // With no file name the user picks one under the program's RPR folder; a cancel, an empty
    // choice or a file whose suffix is not rpr in any case gives nullptr rather than an error.
    if (file.isEmpty()) {
        const std::optional<QString> chosen = prompt::askOpenFile(
            QString(), QStringLiteral("*.rpr"), programPath(QStringLiteral("RPR")));
        if (!chosen || chosen->isEmpty() ||
            QFileInfo(*chosen).suffix().toLower() != QLatin1String("rpr"))
            return nullptr;
        file = *chosen;
    }
    const std::optional<QStringList> read = output::ReadRprLines(file);
    if (!read)
        throw Error(QStringLiteral("Cannot open file \"%1\".").arg(file));
    const QStringList &lines = *read;

    auto d = std::make_unique<TNorReportDesigner>();
    // The first line of the file is the SQL. Everything from ORDER BY on is cut, with the position
    // found in the copy that output::UpperLatinLetters returns and then applied to the original
    // line.
    QString sql = lines.value(0);
    const qsizetype orderBy = output::UpperLatinLetters(sql).indexOf(QLatin1String("ORDER BY"));
    if (orderBy >= 0)
        sql.truncate(orderBy);
    d->m_reportSql = linesOf(sql);
    d->m_rprName = QFileInfo(file).fileName();

    // Words that mark a title line; a line without "--" that holds any of them becomes the
    // caption, trimmed, and a later such line overrides an earlier one.
    static const QStringList titleMarks{
        QStringLiteral("L İ S T E S İ"), QStringLiteral("R A P O R U"), QStringLiteral("LISTESI"),
        QStringLiteral("LİSTESİ"),       QStringLiteral("RAPORU"),      QStringLiteral("REPORT"),
        QStringLiteral("LIST")};
    QStringList layout;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString &line = lines[i];
        if (!line.contains(QLatin1String("--"))) {
            const QString upper = output::UpperLatinLetters(line);
            for (const QString &mark : titleMarks)
                if (upper.contains(mark)) {
                    d->m_reportCaption = line.trimmed();
                    break;
                }
            continue;
        }
        // A ruler: each dash group cuts a field from the line below and its caption from the
        // line above.
        if (i + 1 >= lines.size())
            continue;
        // A ruler on the last line has no field line and is skipped; when the ruler is the second
        // line, its caption line is the SQL line.
        const QString &fieldLine = lines[i + 1];
        const QString &captionLine = lines[i - 1];
        qsizetype from = line.indexOf(QLatin1String("--"));
        // Each dash group takes the text under its own columns. Example: the ruler "---- ------"
        // with `from` at 0 cuts columns 0 to 3 for the first field; `from` then becomes 5, and
        // columns 5 to 10 give the second.
        for (const QString &group : line.split(u' ', Qt::SkipEmptyParts)) {
            QString name = fieldLine.mid(from, group.size()).trimmed();
            // Each mark cuts away the name up to and including its first occurrence, then ':' and
            // ']' cut off the rest: "[ADI:20]" becomes "ADI:20]" and then "ADI".
            for (const QChar mark : {u'^', u'+', u'~', u'['}) {
                const qsizetype at = name.indexOf(mark);
                if (at >= 0)
                    name = name.mid(at + 1);
            }
            for (const QChar mark : {u':', u']'}) {
                const qsizetype at = name.indexOf(mark);
                if (at >= 0)
                    name.truncate(at);
            }
            // A group whose text is empty after cleaning adds no field, but `from` still moves
            // past it.
            if (!name.isEmpty()) {
                // layout grows by six entries per field, so the first field gets Index=1 and ID=2,
                // and the second Index=7 and ID=8.
                const int index = int(layout.size()) + 1;
                layout << u'[' + name + u']' << QStringLiteral("Index=%1").arg(index)
                       << QStringLiteral("ID=%1").arg(index + 1)
                       << QStringLiteral("Caption=") + captionLine.mid(from, group.size()).trimmed()
                       << QStringLiteral("FieldName=") + name << QStringLiteral("Visible=1");
            }
            from += group.size() + 1;
        }
    }
    // The entries are joined with CRLF and end with one, with three fixed bytes put in front; a
    // file with no ruler leaves the grid design empty.
    if (!layout.isEmpty())
        d->m_gridDesign = QByteArray("\xEF\xBB\xBF") + layout.join(QStringLiteral("\r\n")).toUtf8() +
                          QByteArray("\r\n");

    NewGuid(d->m_reportId);
    if (!MasterGuid.isEmpty())
        d->m_masterGuid = GuidFromText(MasterGuid);
    d->m_new = true;
    // Unlike CreateNewReport, the imported definition counts as changed, so it must be saved
    // before it reaches a table.
    d->FDesigned = true;
    d->Aktif_Modul = Aktif_Modul;
    return d;
}

std::unique_ptr<TNorReportDesigner>
TNorReportDesigner::GetByRprName(int Aktif_Modul, db::Connection *Connection, bool ForPreview,
                                 const QString &DBName, const QString &RprName)
{
    // The module id is not used here; LoadReport takes it from the stored row instead.
    Q_UNUSED(Aktif_Modul);
    db::Connection &c = requireConnection(Connection, "liste");
    const QString table = ReportTableName(c, DBName);
    QString guid;
    {
        // Only the GUID is read here, and LoadReport then reads the whole row by it; no row for
        // the name gives nullptr rather than an error.
        QSqlQuery q = c.runQuery(
            QStringLiteral("SELECT GUID FROM %1 WHERE RPRNAME = :RPRNAME").arg(table),
            {{QStringLiteral("RPRNAME"), RprName}}, true);
        if (!q.next())
            return nullptr;
        guid = q.value(0).toString();
    }
    auto d = std::make_unique<TNorReportDesigner>();
    d->FDBName = DBName;
    // The same connection serves as both the report connection and the list connection.
    d->setCnn(Connection);
    d->setCnnList(Connection);
    d->LoadReport(guid, ForPreview);
    return d;
}

void TNorReportDesigner::DBBakim(db::Connection *Connection)
{
    // Creates whatever report tables the connection lacks; a null connection throws.
    CreateMissingReportTables(requireConnection(Connection, "liste"));
}

bool TNorReportDesigner::LoadReport(const QString &ReportId, bool ForPreview)
{
    // Only a report connection that this call opened is closed again at the end; one already open
    // stays open. The list connection is opened if needed and is not closed here.
    const bool cnnWasOpen = m_cnn && m_cnn->isOpen();
    if (m_cnn && !cnnWasOpen)
        m_cnn->open();
    if (m_cnnList && !m_cnnList->isOpen())
        m_cnnList->open();
    bool loaded = false;
    // An Abort counts as a quiet cancel, and any other exception is shown to the user; in both
    // cases false is returned and the exception does not go on.
    try {
        loadRow(ReportId, ForPreview);
        loaded = true;
    } catch (const Abort &) {
    } catch (const std::exception &e) {
        prompt::show(prompt::Kind::Information, exceptionText(e));
    }
    // Loaded or not, the definition counts as unchanged afterwards.
    FDesigned = false;
    if (m_cnn && !cnnWasOpen)
        m_cnn->close();
    return loaded;
}

void TNorReportDesigner::loadRow(const QString &ReportId, bool ForPreview)
{
    db::Connection &list = requireConnection(m_cnnList, "liste");
    const QString table = ReportTableName(list, FDBName);
    FForPreview = ForPreview;
    // FForPreview is set before the query runs; SaveReport uses it later to decide whether the
    // VIEW columns are written.
    QSqlQuery q = list.runQuery(ReportLoadSql(list, table, ForPreview),
                                {{QStringLiteral("GUID"), ReportId}}, true);
    if (!q.next())
        throw Error(kNoReport);
    // The columns in the order of the load statement; the GUIDs are read before anything
    // changes, so a bad one leaves the definition as it was.
    enum { TITLE, SQL, GRIDDESIGN, FRDESIGN, REPORTTYPE, PAGEDESIGN, STYLESNAME, DEFAULTFORMAT,
           PIVOTDESIGN, GUID, MASTERGUID, KEYFIELDS, MODULEID, RPRNAME, VIEW1 };
    const QUuid id = GuidFromText(q.value(GUID).toString(), true);
    const QUuid master = GuidFromText(q.value(MASTERGUID).toString(), true);

    m_reportId = id;
    m_masterGuid = master;
    m_reportCaption = q.value(TITLE).toString();
    m_rprName = q.value(RPRNAME).toString();
    m_keyFields = q.value(KEYFIELDS).toString();
    Aktif_Modul = q.value(MODULEID).toInt();
    // The datasets and frxR of the report loaded before are freed.
    FreeAllDatasets();
    frxR.reset();
    // The default values belong to the columns of the report loaded before.
    FDefaultValues.clear();
    FDefaultValues2.clear();
    m_reportSql = linesOf(q.value(SQL).toString());
    m_gridDesign = StreamFromColumn(q.value(GRIDDESIGN));
    m_fastReportDesign = StreamFromColumn(q.value(FRDESIGN));
    m_previewDesign = StreamFromColumn(q.value(PAGEDESIGN));
    m_pivotDesign = StreamFromColumn(q.value(PIVOTDESIGN));
    m_gridStyleName = q.value(STYLESNAME).toString();
    m_defaultReportType = TNorReportTypes(q.value(DEFAULTFORMAT).toInt());
    // Without ForPreview the five preview streams and captions keep what they held.
    if (ForPreview)
        for (int n = 0; n < 5; ++n) {
            // VIEW1+n is the n-th preview stream and VIEW1+5+n its title, so the load statement
            // must give the five streams and then the five titles.
            m_preview[size_t(n)] = StreamFromColumn(q.value(VIEW1 + n));
            m_previewCaption[size_t(n)] = q.value(VIEW1 + 5 + n).toString();
        }
}

void TNorReportDesigner::SaveReport()
{
    // -1 marks a definition with no module, which cannot be stored.
    if (Aktif_Modul == -1)
        throw Error(QStringLiteral("Aktif modül atanmamış."));
    // The central database is recognised by its name alone. Its connection is then the one the
    // central upload set in m_central, or a publishing connection opened here and closed when
    // `own` goes out of scope.
    const bool central = db::sameName(FDBName, QLatin1String(kCentralDatabase));
    std::unique_ptr<db::Connection> own;
    db::Connection *c = nullptr;
    if (central) {
        if (m_central) {
            c = m_central;
        } else {
            own = openCentralForWrite();
            c = own.get();
        }
    } else {
        c = &requireConnection(m_cnnList, "liste");
    }
    const QString table = ReportTableName(*c, FDBName);
    const QString guid = GuidText(m_reportId);
    // The row as it is stored: its GUID may be written in another case.
    QVariant storedGuid;
    {
        QSqlQuery q = c->runQuery(QStringLiteral("SELECT GUID FROM %1 WHERE GUID = :GUID").arg(table),
                                  {{QStringLiteral("GUID"), guid}}, true);
        if (q.next())
            storedGuid = q.value(0);
    }
    const bool found = storedGuid.isValid();
    // A definition loaded from a table must still have its row; a central save with no row inserts
    // one instead of failing.
    if (!m_new && !found && !central)
        throw Error(kNoReport);

    // REPORTTYPE is always written as 1; each stream goes through savedStream, which clears a
    // member under the minimum before it is written.
    QList<QPair<QString, QVariant>> values{
        {QStringLiteral("GUID"), guid},
        {QStringLiteral("MASTERGUID"), GuidText(m_masterGuid)},
        {QStringLiteral("TITLE"), m_reportCaption},
        {QStringLiteral("KEYFIELDS"), m_keyFields},
        {QStringLiteral("MODULEID"), Aktif_Modul},
        {QStringLiteral("SQL"), ReportSqlText()},
        {QStringLiteral("REPORTTYPE"), 1},
        {QStringLiteral("RPRNAME"), m_rprName},
        {QStringLiteral("GRIDDESIGN"), savedStream(m_gridDesign)},
        {QStringLiteral("FRDESIGN"), savedStream(m_fastReportDesign)},
        {QStringLiteral("PAGEDESIGN"), savedStream(m_previewDesign)},
        {QStringLiteral("PIVOTDESIGN"), savedStream(m_pivotDesign)},
        {QStringLiteral("STYLESNAME"), m_gridStyleName},
        {QStringLiteral("DEFAULTFORMAT"), int(m_defaultReportType)},
    };
    // The VIEW columns are written only for a definition loaded for preview: VIEW1 to VIEW5, then
    // VIEW1_TITLE to VIEW5_TITLE.
    if (FForPreview) {
        for (int n = 1; n <= 5; ++n)
            values.append({QStringLiteral("VIEW%1").arg(n), savedStream(Preview(n))});
        for (int n = 1; n <= 5; ++n)
            values.append({QStringLiteral("VIEW%1_TITLE").arg(n), PreviewCaption(n)});
    }
    db::Params params;
    QStringList names;
    QStringList placed; // each value as the statement takes it
    for (const auto &[name, value] : values) {
        names << name;
        // A stream column takes the SQL that StreamWriteSql gives for this connection; any other
        // column takes its :NAME placeholder.
        placed << (IsStreamColumn(name) ? StreamWriteSql(*c, name) : u':' + name);
        params.insert(name, value);
    }
    // Names and placeholders are built in the same order, so the i-th name always pairs with the
    // i-th placeholder.
    if (!found) {
        c->execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(table, names.join(QStringLiteral(", ")), placed.join(QStringLiteral(", "))),
                   params);
    } else {
        // A new definition whose row is there already (sent before) is that row.
        QStringList sets;
        for (qsizetype i = 0; i < names.size(); ++i)
            sets << names[i] + QStringLiteral(" = ") + placed[i];
        // The stored GUID value, not the text built here, selects the row, so a row whose GUID
        // differs only in letter case is still the one updated.
        params.insert(QStringLiteral("OLDGUID"), storedGuid);
        c->execute(QStringLiteral("UPDATE %1 SET %2 WHERE GUID = :OLDGUID")
                       .arg(table, sets.join(QStringLiteral(", "))),
                   params);
    }
    // After either statement the definition is neither new nor changed.
    m_new = false;
    FDesigned = false;
}

void TNorReportDesigner::SaveReportToKesraServer()
{
    // The upload asks for a code and stops quietly on cancel; a wrong code is reported and nothing
    // is sent.
    const std::optional<QString> code = prompt::askPassword(
        QStringLiteral("Rapor Şifresi"), QStringLiteral("Lütfen sunucuya göndermek için şifreyi girin."));
    if (!code)
        return;
    if (!core::UploadCodeMatches(*code)) {
        prompt::show(prompt::Kind::Information, QStringLiteral("Hatalı şifre girildi!"));
        return;
    }
    std::unique_ptr<db::Connection> central;
    // Restores the report connection, the database name and the new and changed flags, and clears
    // m_central, on every way out, a throw included. Declared after `central`, it runs before that
    // connection is destroyed, so m_central never points at a freed connection. After an upload
    // the local definition keeps its new and changed state.
    const auto restore = qScopeGuard(
        [this, cnn = m_cnn, dbName = FDBName, isNew = m_new, designed = FDesigned] {
            m_cnn = cnn;
            FDBName = dbName;
            m_new = isNew;
            FDesigned = designed;
            m_central = nullptr;
        });
    central = openCentralForWrite();
    // The maker's server holds the table; a client never makes it there.
    if (!central->tableExists(QStringLiteral("RT_REPORTS")))
        throw Error(QStringLiteral("Merkezi rapor sunucusunda rapor tablosu (RT_REPORTS) yok; "
                                   "rapor gönderilmedi (Deployment.ini, \"Central Server\")."));
    // SaveReport picks its connection by FDBName; with the central name and m_central set, it
    // writes through this connection and inserts a missing row.
    m_cnn = central.get();
    m_central = central.get();
    FDBName = QLatin1String(kCentralDatabase);
    SaveReport();
    central->close();
}

bool TNorReportDesigner::isThereServerCopy()
{
    // The check uses the general central login, not the publishing one.
    const QString cs = core::CentralConnectionString();
    if (cs.isEmpty())
        throw Error(centralMissingText());
    db::Connection c;
    c.setConnectionString(cs);
    QSqlQuery q = c.runQuery(QStringLiteral("SELECT GUID FROM %1 WHERE GUID = :GUID")
                                 .arg(ReportTableName(c, QLatin1String(kCentralDatabase))),
                             {{QStringLiteral("GUID"), GuidText(m_reportId)}}, true);
    // true when a row with this definition's GUID text is present.
    const bool there = q.next();
    q = QSqlQuery();
    return there;
}

void TNorReportDesigner::SetReportSql(const QString &Value)
{
    // The SQL is stored as lines, so a text that differs only in its line breaks, "a\r\nb" against
    // "a\nb", is no change and leaves FDesigned as it was.
    writeChecked(m_reportSql, linesOf(Value), FDesigned);
}

QString TNorReportDesigner::ReportSqlText() const
{
    // Always LF between lines, whatever breaks the text came in with, and no break after the last
    // line.
    return m_reportSql.join(u'\n');
}

QString TNorReportDesigner::GetSql() const
{
    // The SQL to run has the macro resolved; ReportSqlText keeps the macro for storing and
    // editing.
    return ResolveBugun(ReportSqlText());
}

void TNorReportDesigner::CopyFrom(const TNorReportDesigner &Source)
{
    // Every field is taken as it stands, connections included, except the streams, which
    // copyStream takes only when the source's is over the minimum. The default values and datasets
    // are not copied.
    FLoading = Source.FLoading;
    m_reportSql = Source.m_reportSql;
    FForPreview = Source.FForPreview;
    Aktif_Modul = Source.Aktif_Modul;
    copyStream(m_fastReportDesign, Source.m_fastReportDesign);
    m_new = Source.m_new;
    m_rprName = Source.m_rprName;
    for (size_t n = 0; n < m_preview.size(); ++n)
        copyStream(m_preview[n], Source.m_preview[n]);
    FDesigned = Source.FDesigned;
    m_masterGuid = Source.m_masterGuid;
    m_gridStyleName = Source.m_gridStyleName;
    m_reportDescription = Source.m_reportDescription;
    m_cnn = Source.m_cnn;
    m_cnnList = Source.m_cnnList;
    FDBName = Source.FDBName;
    m_defaultReportType = Source.m_defaultReportType;
    copyStream(m_previewDesign, Source.m_previewDesign);
    copyStream(m_pivotDesign, Source.m_pivotDesign);
    copyStream(m_gridDesign, Source.m_gridDesign);
    m_reportCaption = Source.m_reportCaption;
    m_reportId = Source.m_reportId;
    m_keyFields = Source.m_keyFields;
}

void TNorReportDesigner::PrepareAdoQuery()
{
    // AdoQuery sets the command text only while the dataset is inactive, so it is closed here and
    // the text is set again before opening.
    db::DataSet *q = AdoQuery();
    q->close();
    q->setCommandText(ReportSqlText());
    q->open();
}

db::DataSet *TNorReportDesigner::newQuery(const QString &name)
{
    // The caller takes the new dataset; it fetches in the background and reports progress and
    // completion to this object's two handlers.
    auto *q = new db::DataSet();
    q->setObjectName(name);
    q->setBackgroundFetch(true);
    connect(q, &db::DataSet::fetchProgress, this, &TNorReportDesigner::ADOFetchProgress);
    connect(q, &db::DataSet::fetchComplete, this, &TNorReportDesigner::ADOFetchComplete);
    return q;
}

db::DataSet *TNorReportDesigner::AdoQuery()
{
    // The own dataset is made on first use; one given through setAdoQuery is used as given.
    if (!m_adoQuery) {
        m_ownQuery.reset(newQuery(QString()));
        m_adoQuery = m_ownQuery.get();
    }
    // A connection already set is kept; otherwise the report connection of m_cnn is used, if there
    // is one.
    if (!m_adoQuery->connection() && m_cnn)
        m_adoQuery->setConnection(&core::ReportConnectionOf(*m_cnn));
    if (!m_adoQuery->isActive())
        m_adoQuery->setCommandText(ReportSqlText());
    return m_adoQuery;
}

void TNorReportDesigner::setAdoQuery(db::DataSet *v)
{
    m_adoQuery = v;
    // The own dataset is freed whenever another one is set, null included; after null, the next
    // AdoQuery makes a new own one.
    if (m_ownQuery && m_ownQuery.get() != v)
        m_ownQuery.reset();
}

void TNorReportDesigner::CreateDataset(db::DataSet *&Query, grid::DataSource *&Source,
                                       const QString &Name)
{
    // Names are "Q_" or "DS_" put before Name and are looked up without case, so a call with "Ana"
    // after one with "ANA" reuses both objects.
    const QString queryName = QStringLiteral("Q_") + Name;
    Query = FindDataSetByName(queryName);
    if (!Query) {
        Datasets.emplace_back(newQuery(queryName));
        Query = Datasets.back().get();
    }
    // Each call sets the connection again, none when m_cnn is null, and leaves the dataset closed.
    Query->setConnection(m_cnn ? &core::ReportConnectionOf(*m_cnn) : nullptr);
    Query->close();
    const QString sourceName = QStringLiteral("DS_") + Name;
    Source = FindDataSourceByName(sourceName);
    // An existing source is reused as it stands and is not bound to Query again.
    if (!Source) {
        auto source = std::make_unique<grid::DataSource>(Query);
        source->setObjectName(sourceName);
        Datasources.push_back(std::move(source));
        Source = Datasources.back().get();
    }
}

db::DataSet *TNorReportDesigner::FindDataSetByName(const QString &Name) const
{
    // A linear scan in which the first match wins.
    for (const auto &q : Datasets)
        if (q->objectName().compare(Name, Qt::CaseInsensitive) == 0)
            return q.get();
    return nullptr;
}

grid::DataSource *TNorReportDesigner::FindDataSourceByName(const QString &Name) const
{
    for (const auto &s : Datasources)
        if (s->objectName().compare(Name, Qt::CaseInsensitive) == 0)
            return s.get();
    return nullptr;
}

void TNorReportDesigner::FreeAllDatasets()
{
    // Sources are cleared before the datasets they were made on, and each dataset is closed before
    // it is freed.
    Datasources.clear();
    for (const auto &q : Datasets)
        q->close();
    Datasets.clear();
    m_frDataSet.reset();
}

void TNorReportDesigner::ADOFetchProgress(int Progress, int MaxProgress)
{
    Q_UNUSED(Progress);
    Q_UNUSED(MaxProgress);
}

void TNorReportDesigner::ADOFetchComplete() {}

// --- checked writers ----------------------------------------------------------------------------

void TNorReportDesigner::setMasterGuid(const QUuid &v)
{
    // All the setters below store through writeChecked, so setting the value already held leaves
    // FDesigned untouched.
    writeChecked(m_masterGuid, v, FDesigned);
}

void TNorReportDesigner::setReportCaption(const QString &v)
{
    writeChecked(m_reportCaption, v, FDesigned);
}

void TNorReportDesigner::setReportDescription(const QString &v)
{
    writeChecked(m_reportDescription, v, FDesigned);
}

void TNorReportDesigner::setDefaultReportType(TNorReportTypes v)
{
    writeChecked(m_defaultReportType, v, FDesigned);
}

void TNorReportDesigner::setKeyFields(const QString &v)
{
    writeChecked(m_keyFields, v, FDesigned);
}

void TNorReportDesigner::setGridStyleName(const QString &v)
{
    writeChecked(m_gridStyleName, v, FDesigned);
}

} // namespace nv::reporting
