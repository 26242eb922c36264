/*
 * Implements the dictionary over one process-wide DictionaryState. Cevir looks words up in the
 * words cache and sentences in the sentences cache, and reads a sentence from LANGDICT on a miss;
 * an unknown word is cached blank at once and queued for a zero-delay timer that writes it.
 * Statements go through running, which sets a flag so that Cevir calls made meanwhile return their
 * text unchanged. A language code is checked once, first by its form and then against LANGCODE. A
 * failed statement sets offline until SozlukYukle clears it, and resetDictionary raises generation
 * so that an earlier queued flush does nothing.
 */
#include "lang/dictionary.h"

#include "core/data/fsdm.h"
#include "core/data/logs.h"
#include "core/data/sql_helpers.h"
#include "platform/text/translate.h"
#include "core/data/values.h"
#include "lang/dictionary_store.h"
#include "platform/db/db_error.h"
#include "platform/db/dialect.h"
#include "platform/db/schema_reader.h"
#include "platform/error.h"
#include "platform/text/formats.h"
#include "platform/ui/guard.h"

#include <QTimer>

namespace nv::lang
{

using core::FSDM;
using core::gv;

DictionaryState &dictionaryState()
{
    static DictionaryState s;
    return s;
}

void resetDictionary()
{
    DictionaryState &s = dictionaryState();
    // The generation survives the reset, one higher, so a flush timer scheduled before the reset
    // sees a different number and returns.
    const quint64 generation = s.generation + 1;
    s = DictionaryState();
    s.generation = generation;
}

namespace
{

DictionaryState &st()
{
    return dictionaryState();
}

bool isTurkish(const QString &code)
{
    // A blank code, or "TR" in any case with surrounding spaces ignored, counts as Turkish: the
    // source language, so there is nothing to translate.
    return code.trimmed().isEmpty() ||
           code.trimmed().compare(QLatin1String("TR"), Qt::CaseInsensitive) == 0;
}

void logOnce(bool &logged, const QString &text)
{
    // The flag lives in the caller's state, so each message is logged once until that flag is
    // cleared; SozlukYukle clears offlineLogged.
    if (logged)
        return;
    logged = true;
    core::SaveErrorLog(text);
}

void refuseCode(const QString &code)
{
    DictionaryState &s = st();
    // The refusal lasts until the code changes or SozlukYukle clears codeChecked. The cleared
    // column makes languageColumn query LANGCODE again after that.
    s.codeRefused = true;
    s.column.clear();
    core::SaveErrorLog(QStringLiteral("Dil kodu kullanılamaz, bu çalışmada çeviri kapalı: ") +
                       code);
}

// Whether the current code may name a language column, without any statement: a code met the
// first time is refused here when it is Turkish, blank or no plain name.
bool codeMayBeColumn()
{
    DictionaryState &s = st();
    const QString &code = gv().LanguageCode;
    // The code is checked again only when it differs from the one last checked. A Turkish code is
    // refused without a log entry; any other code that is not a plain identifier is refused and
    // logged.
    if (!s.codeChecked || code != s.checkedCode) {
        s.codeChecked = true;
        s.checkedCode = code;
        s.column.clear();
        s.codeRefused = isTurkish(code);
        if (!s.codeRefused && !db::isPlainIdentifier(code))
            refuseCode(code);
    }
    return !s.codeRefused;
}

// The quoted language column; empty when the code is refused. The first use of a code reads
// LANGCODE (and raises its failure).
QString languageColumn(db::Connection &c)
{
    DictionaryState &s = st();
    if (!codeMayBeColumn())
        return {};
    // The cached column skips the LANGCODE query; it is cleared whenever the code is checked
    // again.
    if (!s.column.isEmpty())
        return s.column;
    const QString code = gv().LanguageCode;
    bool listed = false;
    for (const QString &listedCode : store::languageCodes(c))
        listed = listed || db::sameName(listedCode, code);
    if (!listed) {
        refuseCode(code);
        return {};
    }
    // Once the code is listed, it becomes the column name, quoted by the connection's dialect.
    s.column = c.dialect().quoteIdent(code);
    return s.column;
}

void goOffline(const std::exception &e)
{
    DictionaryState &s = st();
    s.offline = true;
    // Queued words are dropped, so nothing learned earlier is written while offline.
    s.pending.clear();
    logOnce(s.offlineLogged,
            QStringLiteral("Sözlük bu çalışmada kapatıldı, metinler çevrilmeden gösterilir: ") +
                exceptionText(e));
}

// Runs the dictionary's statements; Cevir passes its text through while they run.
template <typename F> auto running(F fn)
{
    DictionaryState &s = st();
    // The destructor restores the previous value, so nested runs keep the outer flag set, and an
    // exception still restores it.
    const bool was = s.running;
    s.running = true;
    struct Restore {
        bool &flag;
        bool value;
        ~Restore() { flag = value; }
    } restore{s.running, was};
    return fn();
}

// A direct call: a failed statement takes the dictionary offline and reaches the caller.
template <typename F> auto directly(F fn)
{
    // Only DbError takes the dictionary offline here; an Error thrown inside fn passes through
    // with the dictionary still online.
    try {
        return running(fn);
    } catch (const db::DbError &e) {
        goOffline(e);
        throw;
    }
}

void flushPending(quint64 generation)
{
    DictionaryState &s = st();
    // A flush scheduled before resetDictionary finds a newer generation and leaves the new state
    // alone.
    if (generation != s.generation)
        return;
    s.flushScheduled = false;
    // The queue is taken whole and flushScheduled is already cleared, so words learned during
    // these writes start a new queue with its own timer.
    const QStringList keys = std::exchange(s.pending, {});
    for (const QString &key : keys) {
        // This is checked for each key. If translation was switched off or the code refused
        // meanwhile, the rest of this batch is dropped.
        if (!TranslationActive())
            return;
        try {
            running([&] {
                db::Connection &c = *FSDM->DBSetup;
                const QString column = languageColumn(c);
                // A refused code writes nothing, and on the next key the TranslationActive check
                // ends the loop.
                if (!column.isEmpty())
                    store::addEntry(c, column, false, ProgramUygulamaAdi(), key, QString());
            });
        } catch (const std::exception &e) {
            // Any exception here, not only DbError, takes the dictionary offline and ends the
            // flush, and the rest of the batch is lost.
            goOffline(e);
            return;
        }
    }
}

// A word shown without an entry: cached at once, written after the current event.
void learn(const QString &key)
{
    DictionaryState &s = st();
    // Blank keys and keys longer than the column are never cached, so each Cevir of such a word
    // traces it again.
    if (key.trimmed().isEmpty() || key.size() > store::kKeySize)
        return;
    // The word is cached blank at once, so the next Cevir finds an entry and neither traces nor
    // queues it again; Tr then falls back to the text.
    s.words.add(key, QString());
    s.pending << key;
    if (s.flushScheduled)
        return;
    s.flushScheduled = true;
    const quint64 generation = s.generation;
    // singleShot(0) runs after control returns to the event loop. The captured generation ties the
    // flush to this state.
    QTimer::singleShot(0, [generation] { guarded([generation] { flushPending(generation); }); });
}

void checkSizes(const QString &key, const QString &translation)
{
    // Raised before any statement, so an oversized key or translation never reaches the database;
    // only its first 40 characters go into the message.
    if (key.size() > store::kKeySize)
        throw Error(QStringLiteral("Sözlük anahtarı %1 karakterden uzun: ").arg(store::kKeySize) +
                    key.left(40));
    if (translation.size() > store::kTranslationSize)
        throw Error(QStringLiteral("Çeviri %1 karakterden uzun: ").arg(store::kTranslationSize) +
                    translation.left(40));
}

} // namespace

QString NormalizeKey(const QString &text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    // Every character up to U+0020 is trimmed, control characters included, not only spaces.
    while (from < to && text[from].unicode() <= u' ')
        ++from;
    while (to > from && text[to - 1].unicode() <= u' ')
        --to;
    static const QString turkish = QStringLiteral("çÇşŞıİğĞüÜöÖ");
    static const QString ascii = QStringLiteral("cCsSiIgGuUoO");
    QString out;
    out.reserve(to - from);
    // Example: " &Şube Listesi " gives "SUBE LISTESI": the blanks are trimmed, the '&' is dropped,
    // Ş becomes S and the rest is raised to upper case.
    for (qsizetype i = from; i < to; ++i) {
        QChar c = text[i];
        if (c == u'&')
            continue;
        const qsizetype t = turkish.indexOf(c);
        if (t >= 0)
            c = ascii[t];
        // Only a to z shift by 32. Letters outside ASCII, other than the twelve Turkish ones, keep
        // their case.
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
        out += c;
    }
    return out;
}

QString ProgramUygulamaAdi()
{
    // Modules 1, 8 and 16 get their own name, and any other module gets the empty name; the store
    // compares APPNAME with it after COALESCE, so it matches empty or NULL rows.
    switch (gv().ActiveModule) {
    case 1:
        return QStringLiteral("VOZEVAZE4");
    case 8:
        return QStringLiteral("POS");
    case 16:
        return QStringLiteral("ZEB");
    default:
        return QStringLiteral("");
    }
}

bool TranslationActive()
{
    // codeMayBeColumn runs no statement, so Cevir can make this check each time without touching
    // the database.
    return gv().TranslationOn && FSDM && !st().offline && codeMayBeColumn();
}

QString Cevir(const QString &text, bool sentence)
{
    DictionaryState &s = st();
    // While a dictionary statement runs, texts pass through untranslated, so a text translated
    // inside a statement cannot start another one.
    if (s.running || !TranslationActive())
        return text;
    const QString key = NormalizeKey(text);
    if (!sentence) {
        // Words come from the cache only. A miss is traced and learned, never read from the table,
        // so a word added by another run is seen after the next SozlukYukle.
        if (const auto t = s.words.find(key))
            return *t;
        core::SqlTrace(u'\'' + key + QStringLiteral("' no in dictionary !"));
        learn(key);
        return text;
    }
    if (const auto t = s.sentences.find(key))
        return *t;
    try {
        return running([&] {
            db::Connection &c = *FSDM->DBSetup;
            const QString column = languageColumn(c);
            if (column.isEmpty())
                return text;
            // With no stored row, the key comes back, not the text; for example "Kayıt silinsin
            // mi?" returns "KAYIT SILINSIN MI?". result takes a row's translation only when
            // sentences.add reports it as added.
            QString result = key;
            for (const auto &row : store::readSentence(c, column, key))
                if (s.sentences.add(row.first, row.second))
                    result = row.second;
            return result;
        });
    } catch (const std::exception &e) {
        goOffline(e);
        return text;
    }
}

QString Tr(const QString &text, bool sentence)
{
    const QString t = Cevir(text, sentence);
    // A blank translation, such as that of a learned word not yet translated, falls back to the
    // original text.
    return t.trimmed().isEmpty() ? text : t;
}

QString TrFormat(const QString &pattern, const QVariantList &args, bool sentence)
{
    QString p = Tr(pattern, sentence);
    // A translated pattern whose specifiers differ from the original's is replaced by the
    // original, so the arguments are formatted into the pattern they were written for.
    if (fmt::patternSpecifiers(p) != fmt::patternSpecifiers(pattern))
        p = pattern;
    return fmt::formatPattern(p, args);
}

QString TersCevir(const QString &text)
{
    if (text.isEmpty() || !TranslationActive())
        return text;
    // This searches only the word cache; sentences are not searched.
    return st().words.keyOf(text).value_or(text);
}

void SozlukYukle()
{
    DictionaryState &s = st();
    // Brings the dictionary back online: offline and its log flag are cleared.
    s.offline = false;
    s.offlineLogged = false;
    // The language list may have changed since the code was last checked.
    s.codeChecked = false;
    // With a Turkish code or no data module, the function returns before either cache is cleared,
    // so the old caches stay.
    if (isTurkish(gv().LanguageCode) || !FSDM)
        return;
    directly([&] {
        db::Connection &c = *FSDM->DBSetup;
        const QString column = languageColumn(c);
        if (column.isEmpty())
            return;
        // The column is added to LANGDICT when it is missing, and only after LANGCODE has listed
        // the code.
        store::ensureLanguageColumn(c, gv().LanguageCode);
        s.words.clear();
        QString lastKey;
        try {
            store::readWords(c, column, ProgramUygulamaAdi(),
                             [&](const QString &tr, const QString &translation) {
                                 // lastKey holds the last key read, so a failure part-way through
                                 // the load names where loading stopped.
                                 lastKey = NormalizeKey(tr);
                                 s.words.add(lastKey, translation);
                             });
        } catch (const db::DbError &e) {
            // Rethrown with the same kind and native code, so the outer directly still sees a
            // DbError and takes the dictionary offline.
            throw db::DbError(e.kind(), e.message() + u'\r' + lastKey, e.nativeCode());
        } catch (const Error &e) {
            throw Error(e.message() + u'\r' + lastKey);
        }
    });
    // The sentence cache is cleared when the lambda returns, also when the code was refused; a
    // throw skips this.
    s.sentences.clear();
}

void SozlukEkle(const QString &text, bool sentence, const QString &translation)
{
    // Only an exact "TR" returns here. A blank or lower-case code goes on and ends at the refused
    // column, with added false.
    if (text.isEmpty() || gv().LanguageCode == QLatin1String("TR"))
        return;
    const QString key = NormalizeKey(text);
    if (key.trimmed().isEmpty())
        return;
    if (text.contains(QLatin1String("Ekle")))
        core::SqlTrace(text);
    core::SqlTrace(QStringLiteral("Add Translation :") + key);
    // A key longer than the column is never stored, as a blank one.
    if (!FSDM || key.size() > store::kKeySize)
        return;
    checkSizes(key, translation);
    DictionaryState &s = st();
    // added is true whenever the column is usable, whether addEntry inserted a row or found one
    // already there.
    const bool added = directly([&] {
        db::Connection &c = *FSDM->DBSetup;
        const QString column = languageColumn(c);
        if (column.isEmpty())
            return false;
        store::addEntry(c, column, sentence, ProgramUygulamaAdi(), key, translation);
        return true;
    });
    if (added)
        (sentence ? s.sentences : s.words)
            .add(key, translation.isNull() ? QStringLiteral("") : translation);
}

void CeviriEkleGuncelle(const QString &text, bool sentence, const QString &translation)
{
    const QString key = NormalizeKey(text);
    // A blank text, key or translation is ignored rather than stored.
    if (text.trimmed().isEmpty() || key.trimmed().isEmpty() || translation.trimmed().isEmpty())
        return;
    if (!FSDM)
        throw Error(QStringLiteral("Çeviri kaydedilemedi: veri modülü yok"));
    checkSizes(key, translation);
    directly([&] {
        db::Connection &c = *FSDM->DBSetup;
        const QString column = languageColumn(c);
        if (column.isEmpty())
            throw Error(QStringLiteral("Çeviri kaydedilemedi, dil kodu kullanılamaz: ") +
                        gv().LanguageCode);
        // saveEntry returns the count from its write. Fewer than one means nothing was written,
        // and the throw skips the cache update below.
        if (store::saveEntry(c, column, sentence, ProgramUygulamaAdi(), key, translation) < 1)
            throw Error(QStringLiteral("Çeviri kaydedilemedi: ") + key);
    });
    (sentence ? st().sentences : st().words).set(key, translation);
}

QString TranslateSentence(const QString &sentence, const QString &languageCode)
{
    DictionaryState &s = st();
    // This uses its own languageCode argument rather than the dictionary's column, and does not
    // look at TranslationOn; only no data module, offline or a running statement stop it.
    if (sentence.isEmpty() || languageCode.isEmpty() || !FSDM || s.offline || s.running)
        return sentence;
    try {
        return running([&] {
            db::Connection &c = *FSDM->DBSetup;
            // Once the tables are found they are not checked again. While they are missing, each
            // call queries the schema, and the log is written once.
            if (!s.sentenceTablesFound) {
                s.sentenceTablesFound = store::hasSentenceTables(c);
                if (!s.sentenceTablesFound) {
                    logOnce(s.sentenceTablesLogged,
                            QStringLiteral("LANGSENT / LANGSENTD tabloları yok, rapor cümleleri "
                                           "çevrilmez"));
                    return sentence;
                }
            }
            // When there is no row for the pair, the sentence comes back unchanged.
            return store::reportSentence(c, sentence, languageCode).value_or(sentence);
        });
    } catch (const std::exception &e) {
        goOffline(e);
        return sentence;
    }
}

void InstallTranslator()
{
    // The core's translator treats every text as a word, so core texts are cached and learned one
    // by one.
    core::setTranslator([](const QString &text) { return Tr(text, false); });
}

} // namespace nv::lang
