/*
 * Builds the captions of a tab strip and turns a chosen caption back into a SQL condition on the
 * tab's field. TabCaptions numbers the values after a leading all-rows tab. TabCaptionFilter cuts
 * a caption down to its value and sorts it into a kind. ChooseTab applies that kind to the
 * window's stored filter: it shows a message for a bad date, and it drops or reports a non-numeric
 * "::" value.
 */
#include "forms/list/tab_filter.h"

#include "core/data/logs.h"
#include "core/data/sql_helpers.h"
#include "platform/db/dialect.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>

namespace nv::forms {

// A skipped empty value still uses up its number, so each caption keeps its value's index: {"A",
// "", "C"} with skipEmpty gives "&0 HEPSI", "&1 A", "&3 C".
QStringList TabCaptions(const QStringList &values, bool skipEmpty)
{
    QStringList captions{QStringLiteral("&0 HEPSI")};
    for (qsizetype n = 0; n < values.size(); ++n)
        if (!skipEmpty || !values[n].isEmpty())
            captions << QStringLiteral("&%1 %2").arg(n + 1).arg(values[n]);
    return captions;
}

TabChoice TabCaptionFilter(const QString &caption, const QString &field)
{
    TabChoice out;
    QString t = caption;
    // The number flag is read from the whole caption before the cuts below: "&2 42:: note" loses
    // "&2 ", then is cut at ":: " to "42", with number true.
    const bool number = t.contains(QLatin1String("::"));
    if (const qsizetype blank = t.indexOf(u' '); blank >= 0)
        t.remove(0, blank + 1);
    if (const qsizetype at = t.indexOf(QLatin1String(":: ")); at >= 0)
        t.truncate(at);
    if (const qsizetype at = t.indexOf(QLatin1String(": ")); at >= 0)
        t.truncate(at);
    // A value written as "&1 7::" matches neither ":: " nor ": ", so only this chop turns it into
    // "7".
    if (number && t.endsWith(QLatin1String("::")))
        t.chop(2);
    out.value = t;
    const QString upper = t.toUpper();
    if (upper.startsWith(QLatin1String("HEPS")) || upper.startsWith(QLatin1String("ALL")))
        return out;
    // The field goes into the condition unquoted, so it is checked before any condition text is
    // built.
    if (!db::isPlainIdentifier(field)) {
        out.kind = TabChoice::Kind::BadField;
        return out;
    }
    if (field.toUpper() == QLatin1String("TARIH")) {
        const QString text = t.trimmed();
        // The locale's short format is tried first, then core::ParseDateDMY; an exception there
        // only leaves d invalid.
        QDate d = QLocale().toDate(text, QLocale::ShortFormat);
        if (!d.isValid()) {
            try {
                d = core::ParseDateDMY(text);
            } catch (const std::exception &) {
            }
        }
        if (!d.isValid()) {
            out.kind = TabChoice::Kind::NotADate;
            return out;
        }
        out.kind = TabChoice::Kind::Filter;
        out.filter = QStringLiteral("TARIH=") + core::DateSqlLiteral(d);
        return out;
    }
    if (number) {
        // Only a number goes in unquoted.
        static const QRegularExpression re(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
        const QString value = t.trimmed();
        out.value = value;
        // An optional minus is allowed, and a decimal part only with digits on both sides: "-3.5"
        // matches, while "3." and "1e5" do not.
        if (!re.match(value).hasMatch()) {
            out.kind = TabChoice::Kind::NotANumber;
            out.filter = field + u'=' + core::SqlQuote(value);
            return out;
        }
        out.kind = TabChoice::Kind::Filter;
        out.filter = field + u'=' + value;
        return out;
    }
    out.kind = TabChoice::Kind::Filter;
    out.filter = field + u'=' + core::SqlQuote(t);
    return out;
}

bool ChooseTab(const QString &caption, const QString &field, NonNumberTab nonNumber,
               QString &filter, const std::function<void(const QString &)> &note)
{
    const TabChoice choice = TabCaptionFilter(caption, field);
    if (choice.kind == TabChoice::Kind::NotADate) {
        core::ShowMsg(QStringLiteral("'%1' geçerli bir tarih değil").arg(choice.value.trimmed()));
        return false;
    }
    // The All and BadField kinds carry an empty filter, so either one clears the stored filter and
    // still returns true.
    filter = choice.filter;
    if (choice.kind == TabChoice::Kind::NotANumber) {
        // With Quote, the quoted-text condition built by TabCaptionFilter stays in place.
        if (nonNumber == NonNumberTab::Drop)
            filter.clear();
        if (note)
            note(QStringLiteral("Sekme değeri sayı değil: ") + choice.value);
    }
    return true;
}

} // namespace nv::forms
