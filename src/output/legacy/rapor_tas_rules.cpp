/*
 * Pure text and SQL rules for the legacy report designer, which its window calls. They check and
 * rewrite the first SQL line before it runs, build the print template from grid columns and list a
 * table's structure. They also join selected lines and walk a template for its English captions.
 * Most functions take and return strings or string lists and keep no state. The walk gets each
 * translation from a callback, and StoreSentenceTranslation is the only function here that writes
 * to the database, filling LANGSENT and LANGSENTD in one transaction on the given connection.
 */
#include "output/legacy/rapor_tas_rules.h"

#include "platform/db/connection.h"
#include "platform/error.h"

#include <QSet>
#include <QSqlQuery>

namespace nv::output {

using db::FieldKind;

namespace {

QString blanks(qsizetype n)
{
    // A negative count gives an empty string, so callers can pass a difference without checking
    // its sign.
    return QString(std::max<qsizetype>(n, 0), u' ');
}

// The text under [start, start + length) of `line` replaced by its translation, padded to the
// length with at most 25 blanks; a blank text stays.
void translateSpan(QString &line, qsizetype start, qsizetype length, bool trimmed,
                   const std::function<QString(const QString &)> &translate)
{
    // With trimmed set, the span is trimmed before it goes to translate; otherwise its blanks go
    // along with it.
    QString text = line.mid(start, length);
    if (trimmed)
        text = text.trimmed();
    if (text.trimmed().isEmpty())
        return;
    QString out = translate(text);
    // The pad is the span length minus the translation's size, capped at 25. A 10-character span
    // translated to 4 characters gets 6 blanks. A longer translation gets none and shifts the rest
    // of the line right.
    out += blanks(std::min<qsizetype>(25, length - out.size()));
    line = line.left(start) + out + line.mid(start + length);
}

} // namespace

// --- the SQL run ---------------------------------------------------------------------------

bool IsRefusedDesignerSql(const QString &firstLine)
{
    // The words are matched as substrings of the upper-cased line, so a name such as USERNAME
    // counts as USER.
    const QString s = firstLine.toUpper();
    const auto has = [&s](const char *word) { return s.contains(QLatin1String(word)); };
    return has("PTARIH") || has("USER") || (has("FOLYOISL") && (has("DELETE") || has("UPDATE")))
           || has("CONFIG");
}

QString ApplyDesignerDateForms(const QString &text, const QString &dateSql)
{
    QString s = text;
    // Each form keeps its operator and puts a blank after the date, and "=BUGUN)" keeps the
    // parenthesis after a blank. BUGUN at the very start of the text, or after another operator
    // such as "<", is left as it is.
    s.replace(QStringLiteral(" BUGUN "), u' ' + dateSql + u' ');
    s.replace(QStringLiteral("=BUGUN "), u'=' + dateSql + u' ');
    s.replace(QStringLiteral("=BUGUN)"), u'=' + dateSql + QStringLiteral(" )"));
    s.replace(QStringLiteral(">BUGUN "), u'>' + dateSql + u' ');
    return s;
}

bool IsDesignerQuery(const QString &text)
{
    const QString s = text.toUpper();
    // indexOf finds the first occurrence anywhere, so "  SELECT" (index 2) is a query while "WITH
    // t AS (SELECT" is not.
    const qsizetype select = s.indexOf(QLatin1String("SELECT"));
    const qsizetype transform = s.indexOf(QLatin1String("TRANSFORM"));
    return (select >= 0 && select < 4) || (transform >= 0 && transform < 9);
}

// --- the generated template ----------------------------------------------------------------

QString TemplateFieldMark(const QString &fieldName, FieldKind kind)
{
    switch (kind) {
    case FieldKind::Smallint:
    case FieldKind::Integer:
    case FieldKind::Word:
    case FieldKind::Boolean:
    case FieldKind::AutoInc:
    case FieldKind::Largeint:
        return u'>' + fieldName + QStringLiteral(":N");
    case FieldKind::Float:
    case FieldKind::Currency:
    case FieldKind::BCD:
    case FieldKind::FMTBcd:
        return u'$' + fieldName + QStringLiteral(":N");
    case FieldKind::Date:
    case FieldKind::Time:
    case FieldKind::DateTime:
        return fieldName + QStringLiteral(":D");
    default:
        return fieldName;
    }
}

int TemplateColumnWidth(int pixels, const QString &mark)
{
    // 167 / 8 is 20, so the cap continues the division: 100 pixels give 12 and 400 give 20. A mark
    // "$AMOUNT:N" of 9 characters raises any smaller width to 11.
    const int width = pixels > 167 ? 20 : pixels / 8;
    return std::max(width, int(mark.size()) + 2);
}

QStringList GenerateTemplate(const QList<TemplateColumn> &columns)
{
    const QString right = blanks(78);
    QStringList lines{
        QString(),
        QStringLiteral("Norvani"),
        right + QStringLiteral("Tarih       : [BUGUN   ]"),
        right + QStringLiteral("Saat        :   [BUSAAT]"),
        right + QStringLiteral("Alındığı T. : [GTARIH  ]"),
        QString(),
        blanks(25) + QStringLiteral("............      LİSTESİ  "),
        QString(),
        QString(),
    };
    QStringList captions, rulers, cells;
    for (const TemplateColumn &c : columns) {
        // Columns of 7 pixels or less leave no caption, ruler or cell.
        if (c.pixels <= 7)
            continue;
        const QString mark = TemplateFieldMark(c.fieldName, c.kind);
        const int width = TemplateColumnWidth(c.pixels, mark);
        // leftJustified pads without cutting, so a caption longer than the width pushes the
        // captions after it to the right of their rulers.
        captions << c.caption.leftJustified(width);
        rulers << QString(width, u'-');
        // The cell is exactly width characters long: the brackets, the mark and the blanks that
        // remain.
        cells << u'[' + mark + blanks(width - 2 - mark.size()) + u']';
    }
    // Captions and ruler start after two blanks and the detail line after "{ ", so each cell's "["
    // stands over its ruler's first dash.
    lines << QStringLiteral("  ") + captions.join(u' ');
    lines << QStringLiteral("  ") + rulers.join(u' ');
    QString detail = QStringLiteral("{");
    for (const QString &cell : cells)
        detail += u' ' + cell;
    lines << detail + u'}';
    return lines;
}

// --- table structure -----------------------------------------------------------------------

QString StructureTypeName(FieldKind kind, int size)
{
    switch (kind) {
    case FieldKind::String:
    case FieldKind::WideString:
        return QStringLiteral("String(%1)").arg(size);
    case FieldKind::Smallint: return QStringLiteral("SmallInt");
    case FieldKind::Integer: return QStringLiteral("Integer");
    case FieldKind::Word: return QStringLiteral("Word");
    case FieldKind::Boolean: return QStringLiteral("Boolean");
    case FieldKind::Float: return QStringLiteral("Float");
    case FieldKind::Date:
    case FieldKind::Time:
    case FieldKind::DateTime:
        return QStringLiteral("Date");
    case FieldKind::Blob: return QStringLiteral("Byte");
    case FieldKind::AutoInc: return QStringLiteral("AutoNumber");
    // Text columns are wide here; a wide memo is the memo of the original's tables.
    case FieldKind::Memo:
    case FieldKind::WideMemo:
        return QStringLiteral("Memo");
    case FieldKind::Largeint: return QStringLiteral("LargeInt");
    default: return QStringLiteral("UnKnown");
    }
}

QStringList TableStructureLines(const QString &table, const QList<StructureField> &fields)
{
    QStringList lines{table, QString(), QString(), QStringLiteral("Field Name          Field Type "),
                      QStringLiteral("---------------     ------------")};
    for (const StructureField &f : fields)
        lines << f.name.leftJustified(15) + QStringLiteral(" :  ") + StructureTypeName(f.kind, f.size);
    return lines;
}

// --- editing -------------------------------------------------------------------------------

QString JoinedLines(const QString &text)
{
    QString s = text;
    // QTextCursor::selectedText reports line breaks as U+2029, so paragraph and line separators
    // are caught along with CR and LF; the length never changes.
    for (QChar &c : s)
        if (c == u'\r' || c == u'\n' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = u' ';
    return s;
}

// --- translation ---------------------------------------------------------------------------

QString FitTranslation(const QString &text, int length)
{
    if (text.size() > length)
        return text.left(length);
    // The pad is capped at 18, so a 5-character text fitted to 30 comes out 23 characters long; a
    // longer text is cut to the length.
    return text + blanks(std::min<qsizetype>(18, length - text.size()));
}

bool TranslateTemplateLines(QStringList &lines,
                            const std::function<QString(const QString &)> &translate)
{
    qsizetype ruler = -1;
    for (qsizetype i = 0; i < lines.size() && ruler < 0; ++i)
        if (lines[i].contains(QLatin1String("----")))
            ruler = i;
    // A ruler on the first line has no caption line above it; the walk also stops when that line
    // is blank.
    if (ruler < 1 || lines[ruler - 1].trimmed().isEmpty())
        return false;
    QString &captions = lines[ruler - 1];
    const QString dashes = lines[ruler];

    // The columns along the ruler; each ends at the blank after its dashes.
    qsizetype start = -1;
    // The ruler's last character is never examined, so a column whose dashes reach the end stays
    // open and is handled below. For the ruler "  ----- ---", the first column spans 2 to 7; the
    // second starts at 8 and is left open.
    for (qsizetype i = 0; i + 1 < dashes.size(); ++i) {
        if (start < 0) {
            if (dashes[i] == u'-')
                start = i;
        } else if (dashes[i] == u' ') {
            translateSpan(captions, start, i - start, false, translate);
            start = -1;
        }
    }
    if (start >= 0)
        translateSpan(captions, start, captions.size() - start, true, translate);

    // The title gets blanks of half its old length, at most 45: a 60-character line becomes 30
    // blanks plus the translation.
    if (ruler >= 3) {
        QString &title = lines[ruler - 3];
        const QString text = title.trimmed();
        if (!text.isEmpty())
            title = blanks(std::min<qsizetype>(45, title.size() / 2)) + translate(text);
    }

    // The walk runs upward from four lines above the ruler and never touches the first line.
    for (qsizetype i = ruler - 4; i >= 1; --i) {
        QString &line = lines[i];
        if (line.trimmed().isEmpty())
            continue;
        QSet<QString> done;
        for (const QString &word : line.split(u' ')) {
            // Field marks beginning with "[" and lone closing brackets are skipped; the empty
            // pieces come from runs of blanks.
            if (word.trimmed().isEmpty() || word.startsWith(u'[') || word == u']' ||
                done.contains(word))
                continue;
            done.insert(word);
            // QString::replace changes every occurrence of the word in the line, also inside
            // longer words, so a word already seen is not translated again.
            line.replace(word, translate(word));
        }
    }
    return true;
}

void StoreSentenceTranslation(db::Connection &setup, const QString &key,
                              const QString &languageCode, const QString &translation)
{
    db::TransactionScope scope(setup);
    QVariant id;
    {
        // The sentence row is looked up by its key text.
        QSqlQuery q = setup.runQuery(
            QStringLiteral("SELECT LANGSENTID FROM LANGSENT WHERE LANGSENT = :K"),
            {{QStringLiteral("K"), key}}, true);
        if (q.next())
            id = q.value(0);
    }
    if (id.isNull()) {
        // When no row is found, one is inserted with no form or component name, and its generated
        // id is read back through RETURNING.
        QSqlQuery q = setup.runQuery(
            QStringLiteral("INSERT INTO LANGSENT (LANGSENT, FORMNAME, COMPNAME) "
                           "VALUES (:K, NULL, NULL) RETURNING LANGSENTID"),
            {{QStringLiteral("K"), key}}, true);
        if (q.next())
            id = q.value(0);
    }
    // If neither statement yields an id, the function throws with the key in the message.
    if (id.isNull())
        throw Error(QStringLiteral("LANGSENT: cümlenin numarası alınamadı: ") + key);
    const db::Params row{{QStringLiteral("ID"), id},
                         {QStringLiteral("L"), languageCode},
                         {QStringLiteral("T"), translation},
                         {QStringLiteral("B"), true}};
    // The language row is updated first; when the update touches no row, the same values are
    // inserted.
    if (setup.execute(QStringLiteral("UPDATE LANGSENTD SET TRANSLATION = :T, TRANSLATED = :B "
                                     "WHERE LANGSENTID = :ID AND LANGCODE = :L"),
                      row) == 0)
        setup.execute(QStringLiteral("INSERT INTO LANGSENTD (LANGSENTID, LANGCODE, TRANSLATION, "
                                     "TRANSLATED) VALUES (:ID, :L, :T, :B)"),
                      row);
    // Nothing is committed unless every step above completes.
    scope.commit();
}

} // namespace nv::output
