#pragma once
// The language dictionary: texts of the system are Turkish; with another language they are
// translated on their way to the screen through the LANGDICT table of the setup database,
// which also learns the words it is shown without a translation.
//
// Translating never breaks what it translates: the first failing statement takes the
// dictionary offline until the next SozlukYukle, and every translate operation then returns
// its text. Words learned while a window is shown are written after the current event.
#include "lang/key_cache.h"

#include <QString>
#include <QVariantList>

namespace nv::lang
{

// The key of a text: blanks trimmed, Turkish letters to ASCII, every '&' removed, ASCII upper
// case.
QString NormalizeKey(const QString &text);
// The APPNAME of this program's rows, by ActiveModule (empty for this program).
QString ProgramUygulamaAdi();

// The translation of a text; a word without an entry comes back as given and is learned, a
// sentence without a translation comes back as its key.
QString Cevir(const QString &text, bool sentence = false);
// Cevir, and the text itself when that gives a blank.
QString Tr(const QString &text, bool sentence = false);
// Tr of the pattern formatted with the arguments ("%s", "%d"); a translated pattern whose
// specifiers differ from the pattern's is not used.
QString TrFormat(const QString &pattern, const QVariantList &args, bool sentence = false);
// The key whose cached word translation is `text` (the first one cached), else the text.
QString TersCevir(const QString &text);

// Prepares the language column and loads the word cache (the sign-in). Raises the failure.
void SozlukYukle();
// Adds a text to the dictionary when it is missing. Raises the failure.
void SozlukEkle(const QString &text, bool sentence, const QString &translation = {});
// Adds or updates the translation of a text. Raises the failure; a write that reaches no row
// is one, and then the cache stays as it was.
void CeviriEkleGuncelle(const QString &text, bool sentence, const QString &translation);
// The translation of a report sentence from LANGSENT / LANGSENTD, else the sentence.
QString TranslateSentence(const QString &sentence, const QString &languageCode);

// Whether texts are translated now: TranslationOn, a usable language and the dictionary online.
bool TranslationActive();
// Hands Tr (as a word) to the core's translate operation. Called once at start-up.
void InstallTranslator();

// The module's state; `resetDictionary` gives the state of a new run.
struct DictionaryState {
    KeyCache words;
    KeyCache sentences;
    // The language column, checked once per language code (again by SozlukYukle).
    bool codeChecked = false;
    QString checkedCode;
    bool codeRefused = false;
    QString column; // the quoted identifier, once LANGCODE lists the code
    bool offline = false;
    bool offlineLogged = false;
    bool sentenceTablesFound = false;
    bool sentenceTablesLogged = false;
    // Words learned and not yet written; written after the current event.
    QStringList pending;
    bool flushScheduled = false;
    quint64 generation = 0; // a reset drops a flush already scheduled
    bool running = false;   // a statement of the dictionary is running
};
DictionaryState &dictionaryState();
void resetDictionary();

} // namespace nv::lang
