#pragma once
// The tab strips of the list windows: the captions of a tab strip, what a chosen tab's caption
// filters, and the check a tab query passes before it runs.
#include <QString>
#include <QStringList>
#include <functional>

namespace nv::forms {

// "&0 HEPSI", then "&" + n + " " + value for the n-th value (n = 1, 2, ...); empty values get
// no tab when `skipEmpty`.
QStringList TabCaptions(const QStringList &values, bool skipEmpty = false);

// What a chosen tab filters on its field. The caption loses everything up to its first blank,
// then from ":: " on and from ": " on. "HEPS..." or "ALL..." filters nothing; on "TARIH" the
// value is a date; a caption holding "::" names a number, which goes in as written; any other
// value goes in as a quoted text. A "::" value that is no number has the kind NotANumber and,
// as `filter`, the value as a quoted text.
struct TabChoice
{
    enum class Kind {
        All,        // no tab filter
        Filter,     // `filter` is the condition
        NotANumber, // a "::" value that is no number
        NotADate,   // a TARIH value that is no date: no condition
        BadField,   // the tab field is no plain name: no condition
    };
    Kind kind = Kind::All;
    QString filter;
    // The value the caption gave.
    QString value;
};
TabChoice TabCaptionFilter(const QString &caption, const QString &field);

// What a "::" value that is no number filters: nothing, or the value as a quoted text.
enum class NonNumberTab { Drop, Quote };
// A chosen tab as the windows keep their tab filter: false after the message that a TARIH value
// is no date (the filter stays as it was); else `filter` is set. A "::" value that is no
// number is told to `note`.
bool ChooseTab(const QString &caption, const QString &field, NonNumberTab nonNumber,
               QString &filter, const std::function<void(const QString &)> &note);

} // namespace nv::forms
