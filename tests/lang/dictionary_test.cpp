// The dictionary: keys, caches, lookups that learn, adds and updates, on both back ends.
#include "core/data/fsdm.h"
#include "platform/text/translate.h"
#include "core/data/values.h"
#include "lang/dictionary.h"
#include "lang/form_translate.h"
#include "lang_fixture.h"
#include "platform/db/schema_reader.h"
#include "platform/error.h"

#include <QLabel>

using namespace nv::lang;
using langtest::LangTest;
using nv::core::FSDM;
using nv::core::gv;

// Each pair is a raw text and the key NormalizeKey must make of it. Outer whitespace, including
// tab and CR/LF, is trimmed. Every '&' is dropped, so "a&&b" gives "AB" and not a literal
// ampersand. The Turkish letters fold to plain ASCII capitals. "é" is neither folded nor
// upper-cased, and the empty text stays empty.
TEST(NormalizeKey, TrimsFoldsTurkishLettersDropsAccelerators)
{
    const char *cases[][2] = {
        {"  &Çıkış ", "CIKIS"},
        {"a&&b", "AB"},
        {"é", "é"},
        {"İĞÜŞÖÇ ığüşöç", "IGUSOC IGUSOC"},
        {"\t&Kaydet\r\n", "KAYDET"},
        {"%s kaydı", "%S KAYDI"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NormalizeKey(QString::fromUtf8(c[0])), QString::fromUtf8(c[1])) << c[0];
}

// ActiveModule values 1, 8 and 16 each map to their own name, while 4 and 64 give an empty name.
TEST(ProgramUygulamaAdi, ByActiveModule)
{
    const std::pair<int, const char *> cases[] = {
        {1, "VOZEVAZE4"}, {8, "POS"}, {16, "ZEB"}, {4, ""}, {64, ""}};
    for (const auto &[module, name] : cases) {
        gv().ActiveModule = module;
        EXPECT_EQ(ProgramUygulamaAdi(), QString::fromLatin1(name)) << module;
    }
    // ActiveModule is global state, so it is reset here to keep the last value from leaking into
    // later tests.
    nv::core::resetValues();
}

// Keys match regardless of ASCII case only. add keeps the first value for a key, while set
// overwrites it.
TEST(KeyCache, AsciiCaseOnlyAndFirstAddedWins)
{
    KeyCache c;
    EXPECT_TRUE(c.add("KAYDET", "Save"));
    // "kaydet" folds onto the existing "KAYDET", so add reports false and the value stays "Save".
    EXPECT_FALSE(c.add("kaydet", "Store"));
    EXPECT_EQ(c.find("Kaydet").value_or("-"), "Save");
    EXPECT_TRUE(c.add(QString::fromUtf8("É"), "E acute"));
    // "É" and "é" are different keys, because only ASCII letters are folded.
    EXPECT_FALSE(c.find(QString::fromUtf8("é")).has_value()) << "only ASCII letters fold";
    c.add("KAYIT", "Save");
    // With two keys holding "Save", keyOf gives the one added first.
    EXPECT_EQ(c.keyOf("Save").value_or("-"), "KAYDET");
    c.set("KAYDET", "Keep");
    // Once KAYDET holds "Keep", the only key left with "Save" is KAYIT.
    EXPECT_EQ(c.keyOf("Save").value_or("-"), "KAYIT");
    // The three entries are KAYDET, É and KAYIT; the refused "kaydet" added none.
    EXPECT_EQ(c.size(), 3);
}

// Each of "tr", "TR", "Tr" and the empty code counts as Turkish. Every lookup gives back its
// input, TrFormat still fills in its arguments, and neither a statement nor a connect is started.
TEST_P(LangTest, TurkishReturnsEveryTextAndRunsNoStatement)
{
    addRow("", 0, "KAYDET", "Save");
    for (const char *code : {"tr", "TR", "Tr", ""}) {
        // The dictionary is reset for each code so that the previous pass's load does not carry
        // over.
        resetDictionary();
        setLanguage(code);
        countStatements();
        SozlukYukle();
        EXPECT_EQ(Cevir("Kaydet"), "Kaydet") << code;
        EXPECT_EQ(Tr("Yeni Kelime"), "Yeni Kelime");
        EXPECT_EQ(Cevir("Kayıt silinsin mi?", true), "Kayıt silinsin mi?");
        EXPECT_EQ(TrFormat("%d oda", {3}), "3 oda");
        EXPECT_EQ(TersCevir("Save"), "Save");
        SozlukEkle("Yeni", false);
        SozlukEkle("Yeni cümle", true);
        QLabel label("Kaydet");
        FormuCevir(&label);
        EXPECT_EQ(label.text(), "Kaydet");
        // afterEvent is where learned words would be written, and even there nothing runs.
        afterEvent();
        EXPECT_EQ(statements + connects, 0)
            << code << ": " << statementTexts.join("; ").toStdString();
    }
    // The only row is the one addRow made before the loop.
    EXPECT_EQ(count("SELECT COUNT(*) FROM LANGDICT"), 1);
}

// "&Kaydet", "Kaydet" and "KAYDET" all normalize to the one key KAYDET, so a single row is
// written.
TEST_P(LangTest, AnUnknownWordComesBackAndIsLearnedOnceAfterTheEvent)
{
    countStatements();
    EXPECT_EQ(Tr("&Kaydet"), "&Kaydet");
    EXPECT_EQ(Tr("Kaydet"), "Kaydet");
    // Lookups only note the unknown key; the write happens in afterEvent.
    EXPECT_EQ(statements, 0) << "learning waits for the end of the event";
    afterEvent();
    EXPECT_EQ(Tr("KAYDET"), "KAYDET");
    afterEvent();
    // SozlukEkle with a key that is already known adds no second row.
    SozlukEkle("kaydet", false);
    EXPECT_EQ(column("SELECT TR FROM LANGDICT"), QStringList{"KAYDET"});
    // A learned row stores empty strings rather than NULL, which is why COALESCE does not show
    // 'null'.
    EXPECT_EQ(column("SELECT COALESCE(EN, 'null') FROM LANGDICT"), QStringList{""});
    EXPECT_EQ(column("SELECT COALESCE(APPNAME, 'null') FROM LANGDICT"), QStringList{""});
    // The cache now holds KAYDET with an empty translation, so later lookups return the text
    // itself without learning it again.
    EXPECT_EQ(dictionaryState().words.find("KAYDET").value_or("-"), "");
    // A blank text and a key longer than the column are not learned.
    Tr("   ");
    Tr(QString(301, u'x'));
    afterEvent();
    EXPECT_EQ(count("SELECT COUNT(*) FROM LANGDICT"), 1);
}

// "ÇIKIŞ" and "CIKIS" both normalize to CIKIS. In TR order "CIKIS" comes first, so its "Exit" wins
// even though it was added second.
TEST_P(LangTest, TheLoadTakesTheFirstRowOfAKeyInTrOrder)
{
    addRow("", 0, QString::fromUtf8("ÇIKIŞ"), "Exit (second)");
    addRow("", 0, "CIKIS", "Exit");
    // A NULL APPNAME row is loaded, so "&Sil" translates. The row with APPNAME "POS" is not, so
    // "Yaz" comes back unchanged.
    addRow(nullptr, 0, "SIL", "Delete");
    addRow("POS", 0, "YAZ", "Print");
    // An empty EN counts as no translation: "Boş" comes back as it is and is not learned a second
    // time.
    addRow("", 0, "BOS", "");
    // A TYPE 1 (sentence) row does not answer a word lookup, so "Kaydet" is untranslated and a
    // TYPE 0 KAYDET row is learned.
    addRow(nullptr, 1, "KAYDET", "Save as a sentence");
    SozlukYukle();
    const char *cases[][2] = {{"Çıkış", "Exit"},
                              {"&Sil", "Delete"},
                              {"Yaz", "Yaz"},
                              {"Boş", "Boş"},
                              {"Kaydet", "Kaydet"}};
    for (const auto &c : cases)
        EXPECT_EQ(Tr(QString::fromUtf8(c[0])), QString::fromUtf8(c[1])) << c[0];
    // TersCevir maps a translation back to its normalized key, not to the original spelling. A
    // translation it does not know is returned unchanged.
    EXPECT_EQ(TersCevir("Exit"), "CIKIS");
    EXPECT_EQ(TersCevir("Nothing"), "Nothing");
    // The core's Translate reaches the same loaded dictionary.
    EXPECT_EQ(nv::core::Translate("Sil"), "Delete") << "the core's texts translate";
    afterEvent();
    // Only what the dictionary lacked was learned: not "Yaz" of another program's row.
    EXPECT_EQ(count("SELECT COUNT(*) FROM LANGDICT WHERE TR = 'YAZ'"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM LANGDICT WHERE TYPE = 0 AND TR = 'KAYDET'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM LANGDICT WHERE TR = 'BOS'"), 1);
}

TEST_P(LangTest, SentencesComeBackTranslatedOrAsTheirKey)
{
    // A sentence row (TYPE 1) whose key is written with ASCII letters, matching the normalized
    // form of the Turkish spelling.
    addRow(nullptr, 1, QString::fromUtf8("KAYIT SILINSIN MI?"), "Delete the record?");
    countStatements();
    EXPECT_EQ(Cevir(QString::fromUtf8("Kayıt silinsin mi?"), true), "Delete the record?");
    const int afterFirst = statements;
    EXPECT_EQ(Tr(QString::fromUtf8("KAYIT SİLİNSİN Mİ?"), true), "Delete the record?");
    // The upper-case Turkish spelling normalizes to the same key, so the answer comes from the
    // cache and no statement runs.
    EXPECT_EQ(statements, afterFirst) << "the second lookup is the cache's";
    // A text translated while a statement of the dictionary runs (an error box of the
    // connection) passes through and starts no statement of its own.
    QStringList inner;
    // The hook runs before each statement on the setup connection. Lookups made inside it must not
    // start statements of their own.
    setup().onWillExecute = [&inner](nv::db::Connection &, const QString &) {
        inner << Tr("Bağlantı") << Cevir("Bağlantı koptu", true);
    };
    // An unknown sentence comes back as its normalized key, not as the text that was passed in.
    EXPECT_EQ(Cevir(QString::fromUtf8("Dosya bulunamadı"), true), "DOSYA BULUNAMADI");
    EXPECT_EQ(inner, QStringList({"Bağlantı", "Bağlantı koptu"}));
    setup().onWillExecute = nullptr;
    EXPECT_EQ(Tr(QString::fromUtf8("Dosya bulunamadı"), true), "DOSYA BULUNAMADI");
    afterEvent();
    // The single row is the one added at the start.
    EXPECT_EQ(count("SELECT COUNT(*) FROM LANGDICT"), 1) << "sentences are not learned";
}

// A translated pattern is used only when its format specifiers match the source's in kind and
// order. Otherwise the Turkish text is formatted.
TEST_P(LangTest, ATranslatedPatternIsUsedOnlyWithTheSameSpecifiers)
{
    addRow("", 0, QString::fromUtf8("%S KAYDI SILINDI"), "%s record deleted");
    addRow("", 0, "%D ODA", "%d rooms %s");
    addRow("", 0, "%D KISI", "%s people");
    addRow(nullptr, 1, "%S RAPORUNU ALMAYA YETKILI DEGILSINIZ.", "You may not run %s.");
    SozlukYukle();
    EXPECT_EQ(TrFormat(QString::fromUtf8("%s kaydı silindi"), {"Oda"}), "Oda record deleted");
    // The translation adds a %s, so the specifiers differ and "%d oda" is used instead.
    EXPECT_EQ(TrFormat("%d oda", {3}), "3 oda");
    // %d against %s differs, so the Turkish pattern is filled in.
    EXPECT_EQ(TrFormat(QString::fromUtf8("%d kişi"), {2}), QString::fromUtf8("2 kişi"));
    EXPECT_EQ(TrFormat("%s raporunu almaya yetkili degilsiniz.", {"Gelir"}, true),
              "You may not run Gelir.");
}

// CeviriEkleGuncelle inserts a new key and updates an existing key. When the text matches an
// existing translation, it rewrites that row instead. Sentences and words are kept apart by TYPE.
TEST_P(LangTest, CeviriEkleGuncelleInsertsUpdatesAndFindsByTranslation)
{
    addRow("", 0, "IPTAL", "Cancel");
    addRow("", 0, "KAPAT", "Close");
    addRow(nullptr, 1, "DEVAM EDILSIN MI?", "Go on?");
    struct Case {
        const char *text;
        bool sentence;
        const char *translation;
        const char *key; // the TR of the row that holds the translation
        int rows;        // rows of the kind afterwards
    } cases[] = {
        {"Yeni", false, "New", "YENI", 3},      // inserted
        {"&İptal", false, "Abort", "IPTAL", 3}, // updated
        {"Close", false, "Shut", "KAPAT", 3},   // found by its translation
        {"Go on?", true, "Proceed?", "DEVAM EDILSIN MI?", 1},
        {"Devam edilsin mi?", true, "Continue?", "DEVAM EDILSIN MI?", 1},
        {"Yeni cümle", true, "New sentence", "YENI CUMLE", 2},
    };
    for (const Case &c : cases) {
        CeviriEkleGuncelle(QString::fromUtf8(c.text), c.sentence, c.translation);
        // TYPE is appended as a literal to keep each check within the case's kind.
        const QString type = c.sentence ? "1" : "0";
        EXPECT_EQ(
            column("SELECT EN FROM LANGDICT WHERE TR = :T AND TYPE = " + type, {{"T", c.key}}),
            QStringList{c.translation})
            << c.text;
        EXPECT_EQ(count("SELECT COUNT(*) FROM LANGDICT WHERE TYPE = " + type), c.rows) << c.text;
        // The cache is updated together with the row, so no reload is needed to see the new
        // translation.
        EXPECT_EQ(Tr(QString::fromUtf8(c.text), c.sentence), c.translation) << "the cache has it";
    }
    // Blank texts or translations store nothing.
    CeviriEkleGuncelle("  ", false, "x");
    // A blank translation is ignored, so "Yeni" keeps "New".
    CeviriEkleGuncelle("Yeni", false, " ");
    EXPECT_EQ(Tr("Yeni"), "New");
    // A 501-character translation throws rather than being stored.
    EXPECT_THROW(CeviriEkleGuncelle("Uzun", false, QString(501, u'x')), nv::Error);
}

// The trigger makes the UPDATE succeed without touching a row. This must count as a failed write,
// and the cached translation must stay.
TEST_P(LangTest, AWriteThatReachesNoRowIsAnErrorAndTheCacheStays)
{
    addRow("", 0, "IPTAL", "Cancel");
    SozlukYukle();
    // A trigger that skips every update: the statement succeeds and writes nothing.
    if (GetParam() == nvtest::Backend::SQLite)
        setup().execute("CREATE TRIGGER LANGDICT_SKIP BEFORE UPDATE ON LANGDICT "
                        "BEGIN SELECT RAISE(IGNORE); END");
    else
        for (const char *sql :
             {"CREATE FUNCTION langdict_skip() RETURNS trigger AS $$ BEGIN RETURN NULL; END $$ "
              "LANGUAGE plpgsql",
              "CREATE TRIGGER langdict_skip BEFORE UPDATE ON langdict FOR EACH ROW EXECUTE "
              "FUNCTION langdict_skip()"})
            setup().execute(sql);
    EXPECT_THROW(CeviriEkleGuncelle(QString::fromUtf8("İptal"), false, "Abort"), nv::Error);
    EXPECT_EQ(Tr(QString::fromUtf8("İptal")), "Cancel");
    EXPECT_EQ(column("SELECT EN FROM LANGDICT"), QStringList{"Cancel"});
    // Only a statement that fails takes the dictionary offline; a write that reaches no row does
    // not.
    EXPECT_TRUE(TranslationActive()) << "no statement failed";
}

TEST_P(LangTest, SozlukYukleAddsAMissingLanguageColumn)
{
    setLanguage("TH");
    auto reader = nv::db::SchemaReader::create(setup());
    // The TH column does not exist before the load.
    EXPECT_FALSE(reader->hasColumn("LANGDICT", "TH"));
    SozlukYukle();
    // Made as the other language columns are.
    const auto facts = reader->column("LANGDICT", "TH");
    const auto en = reader->column("LANGDICT", "EN");
    ASSERT_TRUE(facts.has_value() && en.has_value());
    EXPECT_EQ(facts->typeName, en->typeName);
    EXPECT_EQ(facts->size, en->size);
    EXPECT_TRUE(facts->nullable);
    // A second load, with the column now present, must not fail or add it again.
    SozlukYukle();
    EXPECT_EQ(Tr("Kaydet"), "Kaydet");
    afterEvent();
    // A learned word gets an empty string in the new column, as it does in EN.
    EXPECT_EQ(column("SELECT COALESCE(TH, 'null') FROM LANGDICT WHERE TR = 'KAYDET'"),
              QStringList{""});
}

// The first two codes contain SQL characters and are refused with no statement at all. "XX" and
// "LANGDICT" cost one read of the language list and are then refused. In every case the dictionary
// ends up inactive.
TEST_P(LangTest, ALanguageCodeThatIsNoListedNameIsRefusedBeforeAnySql)
{
    addRow("", 0, "KAYDET", "Save");
    struct Case {
        const char *code;
        bool readsLanguageList;
    } cases[] = {{"EN,TR FROM X--", false}, {"EN\"; --", false}, {"XX", true}, {"LANGDICT", true}};
    for (const Case &c : cases) {
        resetDictionary();
        setLanguage(c.code);
        countStatements();
        SozlukYukle();
        EXPECT_EQ(Tr("Kaydet"), "Kaydet") << c.code;
        EXPECT_EQ(Cevir("Kaydet", true), "Kaydet");
        SozlukEkle("Yeni", false);
        // With no usable language, storing a translation throws instead of writing.
        EXPECT_THROW(CeviriEkleGuncelle("Kaydet", false, "Store"), nv::Error);
        afterEvent();
        EXPECT_FALSE(TranslationActive());
        EXPECT_EQ(statementTexts.size(), c.readsLanguageList ? 1 : 0)
            << c.code << ": " << statementTexts.join("; ").toStdString();
        // Whatever was read, no statement touched the dictionary table.
        for (const QString &sql : statementTexts)
            EXPECT_FALSE(sql.contains("LANGDICT")) << sql.toStdString();
    }
    // One log entry is written for each refused code.
    EXPECT_EQ(errorLogCount(QString::fromUtf8("Dil kodu kullanılamaz")), 4);
    EXPECT_EQ(count("SELECT COUNT(*) FROM LANGDICT"), 1);
}

TEST_P(LangTest, TranslateSentenceReadsTheReportSentencesWhenTheyAreThere)
{
    // A setup database without the sentence tables (the upkeep makes them; a site's may lack
    // them all the same).
    setup().execute("DROP TABLE IF EXISTS LANGSENTD");
    setup().execute("DROP TABLE IF EXISTS LANGSENT");
    // Without the tables, the text comes back unchanged. Asking twice still logs only once,
    // because of the check below.
    EXPECT_EQ(TranslateSentence("GELIR RAPORU", "EN"), "GELIR RAPORU");
    EXPECT_EQ(TranslateSentence("GELIR RAPORU", "EN"), "GELIR RAPORU");
    EXPECT_EQ(errorLogCount("LANGSENT / LANGSENTD"), 1);
    // A missing table is logged, but the dictionary stays active.
    EXPECT_TRUE(TranslationActive()) << "missing tables do not take the dictionary offline";
    setup().execute("CREATE TABLE LANGSENT (LANGSENTID INTEGER, LANGSENT VARCHAR(200))");
    setup().execute("CREATE TABLE LANGSENTD (LANGSENTID INTEGER, LANGCODE VARCHAR(5), "
                    "TRANSLATION VARCHAR(200))");
    setup().execute("INSERT INTO LANGSENT VALUES (1, 'GELIR RAPORU')");
    setup().execute("INSERT INTO LANGSENTD VALUES (1, 'EN', 'INCOME REPORT')");
    EXPECT_EQ(TranslateSentence("GELIR RAPORU", "EN"), "INCOME REPORT");
    // A language with no row for the sentence returns the sentence itself.
    EXPECT_EQ(TranslateSentence("GELIR RAPORU", "DE"), "GELIR RAPORU");
    // A text containing quotes finds no row and comes back unchanged.
    EXPECT_EQ(TranslateSentence("GELIR RAPORU' OR '1'='1", "EN"), "GELIR RAPORU' OR '1'='1");
    EXPECT_EQ(TranslateSentence("", "EN"), "");
}

// Runs every LangTest case once for each back end in AllBackends.
INSTANTIATE_TEST_SUITE_P(Backends, LangTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());
