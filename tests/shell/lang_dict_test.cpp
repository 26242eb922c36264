// The dictionary editor on both back ends, with a second local database as the central copy:
// taking from and giving to the central copy, the XML file both ways, the merge of keys, the
// refusals, collecting a window class's texts and the key that opens the editor.
#include "lang_fixture.h"

#include "core/data/fsdm.h"
#include "core/data/schema_catalog.h"
#include "core/data/schema_upkeep.h"
#include "core/data/values.h"
#include "forms/base/form_globals.h"
#include "forms/base/form_registry.h"
#include "forms/base/lang_dict.h"
#include "forms/list/std_list_window.h"
#include "forms/opening/form_opener.h"
#include "forms/prompts/loading_form.h"
#include "forms/prompts/wait_window.h"
#include "platform/db/dataset.h"
#include "platform/db/xml_rowset.h"
#include "platform/grid/views/table_view.h"
#include "shell/lang_dict_window.h"
#include "shell/shell_windows.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

using namespace nv;
using nv::core::FSDM;
using nv::core::gv;
using nv::prompt::Kind;
using nv::shell::TFLangDict;

namespace
{

// A list window whose texts the editor collects; counts its live instances.
class TFHasat : public forms::TFStdDev
{
public:
    // Counts the instance, then puts two labels with the same text and a button on TSG, so
    // collecting must add "BIRINCI YAZI" once and "DUGME" once.
    explicit TFHasat(QWidget *parent = nullptr) : TFStdDev(parent)
    {
        ++alive;
        setWindowTitle(QStringLiteral("Hasat"));
        for (const char *text : {"Birinci Yazı", "İkinci Yazı", "Birinci Yazı"}) {
            // The parent widget owns the label; Q_UNUSED only keeps the compiler from warning
            // about the unused pointer.
            auto *l = new QLabel(QString::fromUtf8(text), TSG);
            Q_UNUSED(l);
        }
        new QPushButton(QStringLiteral("Düğme"), TSG);
    }
    // The destructor undoes the constructor's count, so a collection that builds and frees its own
    // instance leaves alive where it was.
    ~TFHasat() override { --alive; }
    // One counter shared by every test in the run, so a window a test leaves alive would change
    // the counts later tests assert.
    static inline int alive = 0;
};

// The import's own texts, learned as words while it runs, are left out of the comparisons.
const QString kNotImportTexts = QStringLiteral("WHERE TR NOT LIKE 'DIL DOSYASI%'");

// Adds to the language fixture a central database and helpers that read and change LANGDICT rows
// directly, bypassing the editor.
class LangDict : public langtest::LangTest
{
protected:
    // The base set-up runs first; on a skip or fatal failure nothing is registered. Rights checks
    // are turned off so the editor's items do not ask for rights. TFHasat is registered so
    // ConstructForm and the editor can build it by name.
    void SetUp() override
    {
        LangTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        gv().RightsCheckOn = false;
        shell::RegisterShellWindows();
        forms::InstallFormOpener();
        forms::RegisterFormClass<TFHasat>(QStringLiteral("TFHasat"));
    }
    // Opened windows are freed before their class is unregistered and the globals are reset. The
    // central connection is closed before the base tear-down.
    void TearDown() override
    {
        forms::FreeOpenedWindows();
        forms::UnregisterFormClass(QStringLiteral("TFHasat"));
        forms::resetFormsGlobals();
        central.reset();
        LangTest::TearDown();
    }

    // Opens the editor for form (none by default) and finds it through the global FLangDict
    // pointer. EXPECT_TRUE records a failure but still returns null, so callers follow with
    // ASSERT_TRUE.
    TFLangDict *open(QWidget *form = nullptr)
    {
        forms::LangDictAc(form);
        auto *w = qobject_cast<TFLangDict *>(forms::fg().FLangDict.data());
        EXPECT_TRUE(w);
        // The words the editor learned when shown are written now.
        afterEvent();
        return w;
    }

    // The central copy: a second database of the same back end with its own LANGDICT, named
    // in Deployment.ini; with a counter-code sum when asked.
    void useCentral(bool counterCode = true)
    {
        // Both back ends write the same [Central Server] section; only the keys after it differ.
        QByteArray ini = "[Central Server]\n";
        // On SQLite the central copy is SOZLUK.DB inside a MERKEZ folder under the test home;
        // Server names the folder and Database the file.
        if (GetParam() == nvtest::Backend::SQLite) {
            QDir().mkpath(home.file("MERKEZ"));
            ini += "Provider=SQLite\nServer=" + home.file("MERKEZ").toUtf8() +
                   "\nDatabase=SOZLUK.DB\n";
        } else {
            // On PostgreSQL the central copy is a new schema in the test database. Server is
            // written as host\name,port, with an empty password.
            pg->exec({"CREATE SCHEMA merkez"});
            ini += "Provider=PostgreSQL\nServer=" +
                   QStringLiteral("%1\\%2,%3")
                       .arg(nvtest::pgHost(), pg->name())
                       .arg(nvtest::pgPort())
                       .toUtf8() +
                   "\nDatabase=merkez\nLogin=" + nvtest::pgUser().toUtf8() + "\nPassword=\n";
        }
        // Leaving out [Security] lets the refusal test reach the counter-code check with a central
        // server named.
        if (counterCode)
            ini += "[Security]\nCounter Code Sum=777\n";
        // The file is written before the editor's CentralConnectionString is read, so the test
        // connects to the central copy through the editor's own connection string.
        home.writeFile("Deployment.ini", ini);
        central = std::make_unique<db::Connection>();
        central->setConnectionString(TFLangDict::CentralConnectionString());
        // The central LANGDICT comes from the same catalog definition as the local one, so both
        // have the same columns.
        core::CreateTableIfMissing(*core::SetupTableCatalog().table("LANGDICT"), central.get());
    }
    // APPNAME, TYPE and TR are inserted after the caller's values and replace any the caller gave.
    // With values {{"EN","x"}} the keys are APPNAME, EN, TR and TYPE, and the statement reads
    // INSERT INTO LANGDICT (APPNAME,EN,TR,TYPE) VALUES (:APPNAME,:EN,:TR,:TYPE).
    void addCentral(int type, const QString &tr, const db::Params &values)
    {
        db::Params p = values;
        p.insert("APPNAME", QString());
        p.insert("TYPE", type);
        p.insert("TR", tr);
        const QStringList names = p.keys();
        central->execute(QStringLiteral("INSERT INTO LANGDICT (%1) VALUES (:%2)")
                             .arg(names.join(','), names.join(",:")),
                         p);
    }
    static QString value(db::Connection &c, const QString &col, const QString &tr, int type = 0)
    {
        QSqlQuery q = c.runQuery("SELECT " + col + " FROM LANGDICT WHERE TR = :T AND TYPE = :Y",
                                 {{"T", tr}, {"Y", type}}, true);
        return q.next() ? (q.value(0).isNull() ? QStringLiteral("<null>") : q.value(0).toString())
                        : QStringLiteral("<none>");
    }
    // Reads the same way from the local setup database.
    QString local(const QString &col, const QString &tr, int type = 0)
    {
        return value(setup(), col, tr, type);
    }
    // Sets a local row's column.
    void setLocal(const QString &tr, const QString &col, const QString &v)
    {
        // Changes every row with that text, whatever its type or application.
        setup().execute("UPDATE LANGDICT SET " + col + " = :V WHERE TR = :T",
                        {{"V", v}, {"T", tr}});
    }
    // Every row but its ID, sorted.
    QStringList rows(db::Connection &c, const QString &where = {})
    {
        // Each row becomes one string, with nulls written as "<null>", so a null and an empty
        // value compare differently. An empty APPNAME gives a leading "|".
        QStringList out;
        QSqlQuery q = c.runQuery("SELECT APPNAME, TYPE, TR, EN, DE, NL, FR, RU, IT, AR, FA, NOTE "
                                 "FROM LANGDICT " +
                                     (where.isEmpty() ? kNotImportTexts : where),
                                 {}, true);
        // A where argument replaces the default filter completely, so the import's own texts are
        // counted again when the caller passes one.
        while (q.next()) {
            QStringList r;
            // 12 is the number of columns in the select above; ID is left out because an import
            // may give rows new IDs.
            for (int i = 0; i < 12; ++i)
                r << (q.value(i).isNull() ? QString("<null>") : q.value(i).toString());
            out << r.join('|');
        }
        // Sorting makes the comparison independent of the order the back end returns rows in.
        out.sort();
        return out;
    }
    // Every insert of a row whose TR is "BOZUK" fails.
    void failInsertsOfBozuk()
    {
        // SQLite can raise inside a trigger directly, so one statement is enough.
        if (GetParam() == nvtest::Backend::SQLite) {
            setup().execute("CREATE TRIGGER LD_BOZUK BEFORE INSERT ON LANGDICT WHEN NEW.TR = "
                            "'BOZUK' BEGIN SELECT RAISE(ABORT, 'bozuk satir'); END");
        } else {
            // PostgreSQL needs a trigger function first; the trigger created next calls it for
            // each inserted row.
            setup().execute("CREATE FUNCTION ld_bozuk() RETURNS trigger LANGUAGE plpgsql AS $$ "
                            "BEGIN IF NEW.TR = 'BOZUK' THEN RAISE EXCEPTION 'bozuk satir'; END IF; "
                            "RETURN NEW; END $$");
            setup().execute("CREATE TRIGGER ld_bozuk BEFORE INSERT ON LANGDICT FOR EACH ROW "
                            "EXECUTE FUNCTION ld_bozuk()");
        }
    }
    // A dictionary from before the unique index: keys may differ by case or Turkish letters.
    void dropUniqueIndex()
    {
        // On PostgreSQL the index name is qualified with its schema. IF EXISTS makes the drop
        // harmless when there is no index.
        setup().execute(GetParam() == nvtest::Backend::SQLite
                            ? "DROP INDEX IF EXISTS LANGDICT_IDX"
                            : "DROP INDEX IF EXISTS kesrasetup.LANGDICT_IDX");
    }
    // The upkeep log, where Fix records key conflicts.
    QString upkeepLog() const { return QString::fromUtf8(home.readFile("Actions/Bakim")); }
    // Answers the counter-code challenge right; other prompts go to the scripted handler.
    static prompt::Answer answerCounterCode(const prompt::Request &r)
    {
        // "Guvenlik Kodu:" is 14 characters, so mid(14) is the challenge number that follows. For
        // a title "Guvenlik Kodu:123" the answer is 777 - 123 = 654, the sum written in
        // Deployment.ini.
        if (r.kind == Kind::TextInput && r.title.startsWith("Guvenlik Kodu:")) {
            *r.answerText = QString::number(777 - r.title.mid(14).toLongLong());
            return prompt::Answer::Ok;
        }
        // Every other prompt still goes to the scripted queue, so expectPrompt and expectInput
        // keep working while this handler is installed.
        return nvtest::scriptedPrompts()(r);
    }

    // Null until useCentral runs; reset in TearDown.
    std::unique_ptr<db::Connection> central;
};

// One row is enough to check the dataset, its connection, the 13 captions and the menu.
TEST_P(LangDict, TheWindowListsTheDictionaryWithItsCaptionsAndMenu)
{
    addRow("", 0, "KAPAT", "Close");
    TFLangDict *w = open();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "Langauge Dictionary");
    ASSERT_TRUE(w->tDBG->isActive());
    EXPECT_EQ(w->tDBG->connection(), FSDM->DBSetup);
    EXPECT_EQ(w->tDBG->recordCount(), 1);
    QStringList captions;
    // The captions are in field order, so any change to the column order fails the join below.
    for (int i = 0; i < w->tDBG->fieldCount(); ++i)
        captions << w->tDBG->fields(i)->displayLabel;
    EXPECT_EQ(captions.join(','), "ID,App,Type,Turkish,English,Notes,German,Dutch,French,Russian,"
                                  "Italian,Arabic,Persian");
    QStringList menu;
    // From the top menu only the three items the editor adds are taken; the submenu's items
    // follow, with separators written as "-".
    for (QAction *a : w->StdMenu->actions())
        if (a == w->FormdakiKelimeleriEkle1 || a == w->SunucudanCevir1 || a->menu() == w->Dier1)
            menu << a->text();
    for (QAction *a : w->Dier1->actions())
        menu << (a->isSeparator() ? QString("-") : a->text());
    EXPECT_EQ(menu.join('/'),
              QString::fromUtf8("Formdaki Kelimeleri Ekle/Sunucudan Çevir/Diğer/Ana Formdaki "
                                "Kelimeleri Ekle/Data Modüldeki Kelimeleri Ekle/-/XML Olarak "
                                "Sakla/XML den Güncelle/Fix Dictonary /Seçilli kelimeleri "
                                "sunucuda güncelle"));
}

// The local KAPAT has no English and CIK has its own. Central KAPAT rows exist for type 0 and type
// 1, so the test can show that type is part of the key.
TEST_P(LangDict, TakingFromTheCentralCopyFillsOnlyEmptyLocalTranslations)
{
    useCentral();
    addRow("", 0, "KAPAT", {});
    addRow("", 0, "CIK", QString::fromUtf8("Çık"));
    addCentral(
        0, "KAPAT",
        {{"EN", "Close"}, {"FR", "Fermer"}, {"NL", "Sluiten"}, {"FA", "Bastan"}, {"NOTE", "not"}});
    addCentral(1, "KAPAT", {{"DE", "Satz"}});
    addCentral(0, "CIK", {{"EN", "Exit"}, {"DE", "Ausgang"}});
    TFLangDict *w = open();
    ASSERT_TRUE(w);
    // The item works on the selected rows, so every row is selected first.
    w->DBG->controller()->selectAll();
    w->SunucudanCevir1->trigger();
    EXPECT_EQ(local("EN", "KAPAT"), "Close");
    EXPECT_EQ(local("FR", "KAPAT"), "Fermer");
    EXPECT_EQ(local("DE", "KAPAT"), "<null>"); // the sentence row is another key
    // The central copy has values for these three columns, yet they stay null locally, so taking
    // never copies them.
    for (const char *never : {"NL", "FA", "NOTE"})
        EXPECT_EQ(local(never, "KAPAT"), "<null>") << never;
    EXPECT_EQ(local("EN", "CIK"), QString::fromUtf8("Çık"));
    EXPECT_EQ(local("DE", "CIK"), "Ausgang");
}

// The central KAPAT already has an English text. The type-1 row exists only locally, so it must be
// created centrally.
TEST_P(LangDict, GivingToTheCentralCopyNeverOverwritesAndWritesTypeAndApp)
{
    useCentral();
    addRow("", 0, "KAPAT", "Close");
    setLocal("KAPAT", "DE", "Schliessen");
    setLocal("KAPAT", "NL", "Sluiten");
    addRow("", 1, "YENI KAYIT", "New record");
    addCentral(0, "KAPAT", {{"EN", "Shut"}});
    TFLangDict *w = open();
    ASSERT_TRUE(w);
    w->DBG->controller()->selectAll();
    {
        // The handler answers the challenge only while this block runs.
        prompt::ScopedHandler counter(answerCounterCode);
        w->SecilliKelimeleriSunucudaGuncelle1->trigger();
    }
    // The existing central English is kept, and the local German fills an empty column.
    EXPECT_EQ(value(*central, "EN", "KAPAT"), "Shut");
    EXPECT_EQ(value(*central, "DE", "KAPAT"), "Schliessen");
    // Dutch is not given even though the central value is empty.
    EXPECT_EQ(value(*central, "NL", "KAPAT"), "<null>");
    EXPECT_EQ(value(*central, "EN", "YENI KAYIT", 1), "New record");
    // COALESCE would give "-" for a null, so "" shows the new central row has an empty
    // application, not a null one.
    EXPECT_EQ(value(*central, "COALESCE(APPNAME,'-')", "YENI KAYIT", 1), "");
    EXPECT_EQ(value(*central, "COUNT(*)", "YENI KAYIT", 1), "1");
}

// The central rows carry application POS and types 1 and 2, while the local rows are type 0 with
// an empty application; matching works by text alone.
TEST_P(LangDict, TheCentralCopyAndTheImportMatchByTheText)
{
    useCentral();
    // Central rows stored under another application and type.
    addCentral(1, "KAPAT", {{"EN", "Close"}});
    addCentral(2, "TAMAM", {{"EN", "Okay"}});
    central->execute("UPDATE LANGDICT SET APPNAME = 'POS'");
    addRow("", 0, "KAPAT", {});
    addRow("", 0, "TAMAM", {});
    setLocal("TAMAM", "DE", "Gut");
    TFLangDict *w = open();
    ASSERT_TRUE(w);
    w->DBG->controller()->selectAll();
    // Taking fills the local English from the type-1 POS row.
    w->SunucudanCevir1->trigger();
    EXPECT_EQ(local("EN", "KAPAT"), "Close");
    w->DBG->controller()->selectAll();
    {
        prompt::ScopedHandler counter(answerCounterCode);
        w->SecilliKelimeleriSunucudaGuncelle1->trigger();
    }
    // Giving writes the local German into the existing type-2 central row, and no type-0 row
    // appears.
    EXPECT_EQ(value(*central, "DE", "TAMAM", 2), "Gut");
    EXPECT_EQ(value(*central, "COUNT(*)", "TAMAM", 0), "0") << "no second central row";

    // The file's row of another type updates the row of the same text and application.
    db::XmlRowset file;
    for (const char *c : {"APPNAME", "TYPE", "TR", "FR"})
        file.columns.push_back({QString::fromLatin1(c), QString::fromLatin1(c)});
    // The file's type-1 TAMAM with an empty application updates the single local TAMAM row, which
    // then has type 1 and keeps its German.
    file.rows.push_back({"", 1, "TAMAM", "Bien"});
    // With application POS, KAPAT does not match the local row that has an empty application, so a
    // second row is added and the local one keeps FR null.
    file.rows.push_back({"POS", 0, "KAPAT", "Fermer"});
    const QString path = home.file("ithal.xml");
    db::writeXmlRowsetFile(file, path);
    nvtest::expectInput(Kind::OpenFile, "", path);
    w->XMLdenGuncelle1->trigger();
    EXPECT_EQ(count("SELECT COUNT(*) FROM LANGDICT WHERE TR = 'TAMAM'"), 1);
    EXPECT_EQ(local("FR", "TAMAM", 1), "Bien");
    EXPECT_EQ(local("DE", "TAMAM", 1), "Gut");
    // Another application is another row.
    EXPECT_EQ(count("SELECT COUNT(*) FROM LANGDICT WHERE TR = 'KAPAT'"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM LANGDICT WHERE TR = 'KAPAT' AND COALESCE(APPNAME,'') = '' "
                    "AND FR IS NULL"),
              1);
}

// Three settings are tried in turn: no Deployment.ini at all, then one with only [Security], then
// a central server without the counter-code sum.
TEST_P(LangDict, WithoutTheSettingsTheCentralItemsRefuse)
{
    addRow("", 0, "KAPAT", {});
    TFLangDict *w = open();
    ASSERT_TRUE(w);
    // No central server named.
    nvtest::expectPrompt(Kind::Error, "Central Server");
    w->SunucudanCevir1->trigger();
    // Only the security section is present, so giving must still refuse for lack of a central
    // server.
    home.writeFile("Deployment.ini", "[Security]\nCounter Code Sum=777\n");
    nvtest::expectPrompt(Kind::Error, "Central Server");
    {
        prompt::ScopedHandler counter(answerCounterCode);
        w->SecilliKelimeleriSunucudaGuncelle1->trigger();
    }
    EXPECT_TRUE(nvtest::allExpectedPromptsShown());
    // A central server but no counter-code setting: refused, and the box says why.
    useCentral(false);
    nvtest::expectPrompt(Kind::Error, "Counter Code Sum");
    w->SecilliKelimeleriSunucudaGuncelle1->trigger();
    EXPECT_TRUE(nvtest::allExpectedPromptsShown());
    // Nothing reached the central copy.
    EXPECT_EQ(value(*central, "COUNT(*)", "KAPAT"), "0");
}

// The rows cover an empty, a null and a POS application, and a Persian value, so the round trip
// must keep each of them.
TEST_P(LangDict, SavingAndLoadingIntoAnEmptyDictionaryGivesTheSameRows)
{
    addRow("", 0, "KAPAT", "Close");
    setLocal("KAPAT", "FA", "Bastan");
    addRow(nullptr, 1, "KAYIT SILINSIN MI", "Delete the record?");
    addRow("POS", 0, "KASA", {});
    TFLangDict *w = open();
    ASSERT_TRUE(w);
    // Closing and reopening reloads the list before the snapshot is taken.
    w->tDBG->close();
    w->tDBG->open();
    const QStringList before = rows(setup());
    const QString file = home.file("sozluk.xml");
    nvtest::expectInput(Kind::SaveFile, "", file);
    w->XMLOlarakSakla1->trigger();
    ASSERT_TRUE(QFile::exists(file));
    setup().execute("DELETE FROM LANGDICT");
    nvtest::expectInput(Kind::OpenFile, "", file);
    w->XMLdenGuncelle1->trigger();
    EXPECT_EQ(rows(setup()), before);
    // The shown count matches the table, so the list was read again after the import.
    EXPECT_EQ(w->tDBG->recordCount(), count("SELECT COUNT(*) FROM LANGDICT"));
}

// The file has its own IDs, a column LANGDICT lacks, an empty English for KAPAT and no APPNAME
// column.
TEST_P(LangDict, AnImportKeepsLocalValuesWhereTheFileHasNoneAndMatchesTheNullTwin)
{
    addRow("", 0, "KAPAT", "Close");
    setLocal("KAPAT", "DE", "Zu");
    addRow(nullptr, 0, "IPTAL", "Cancel");
    const QString id = local("ID", "KAPAT");
    db::XmlRowset file;
    for (const char *c : {"ID", "TYPE", "TR", "EN", "DE", "FR", "XYZ"})
        file.columns.push_back({QString::fromLatin1(c), QString::fromLatin1(c)});
    // The empty "" English does not replace "Close", while German is replaced and French is added;
    // the local ID stays.
    file.rows.push_back({999, 0, "KAPAT", "", "Schliessen", "Fermer", "yok"});
    // With no APPNAME column in the file, this row matches the local IPTAL whose application is
    // null, and no second row is made.
    file.rows.push_back({998, 0, "IPTAL", {}, {}, "Annuler", {}});
    // A new key gets a database ID, not the file's 997, and it is the only row added.
    file.rows.push_back({997, 0, "YENI", "New", {}, {}, {}});
    const QString path = home.file("ithal.xml");
    db::writeXmlRowsetFile(file, path);
    TFLangDict *w = open();
    ASSERT_TRUE(w);
    const int rowsBefore = count("SELECT COUNT(*) FROM LANGDICT " + kNotImportTexts);
    nvtest::expectInput(Kind::OpenFile, "", path);
    w->XMLdenGuncelle1->trigger();
    EXPECT_EQ(local("ID", "KAPAT"), id);
    EXPECT_EQ(local("EN", "KAPAT"), "Close");
    EXPECT_EQ(local("DE", "KAPAT"), "Schliessen");
    EXPECT_EQ(local("FR", "KAPAT"), "Fermer");
    EXPECT_EQ(local("COUNT(*)", "IPTAL"), "1");
    EXPECT_EQ(local("EN", "IPTAL"), "Cancel");
    EXPECT_EQ(local("FR", "IPTAL"), "Annuler");
    EXPECT_EQ(local("EN", "YENI"), "New");
    EXPECT_NE(local("ID", "YENI"), "997");
    EXPECT_EQ(count("SELECT COUNT(*) FROM LANGDICT " + kNotImportTexts), rowsBefore + 1);
}

// Two failures are tried: a truncated file, and a well-formed one whose second insert fails.
TEST_P(LangDict, AFailedImportChangesNothingAndGivesTheListBack)
{
    addRow("", 0, "KAPAT", "Close");
    failInsertsOfBozuk();
    db::XmlRowset file;
    for (const char *c : {"TYPE", "TR", "EN"})
        file.columns.push_back({QString::fromLatin1(c), QString::fromLatin1(c)});
    // This update of KAPAT comes before the failing row, so an unchanged "Close" afterwards shows
    // it was undone.
    file.rows.push_back({0, "KAPAT", "Shut"});
    file.rows.push_back({0, "BOZUK", "Broken"});
    const QString broken = home.file("bozuk.xml");
    db::writeXmlRowsetFile(file, broken);
    const QString malformed = home.file("yarim.xml");
    home.writeFile("yarim.xml", "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'><s:Sch");
    TFLangDict *w = open();
    ASSERT_TRUE(w);
    // The filter is set so the test can check that the list comes back with it.
    w->tDBG->setFilterText("TR = 'KAPAT'");
    w->tDBG->setFiltered(true);
    const QStringList before = rows(setup());
    for (const QString &path : {malformed, broken}) {
        SCOPED_TRACE(path.toStdString());
        nvtest::expectInput(Kind::OpenFile, "", path);
        nvtest::expectPrompt(Kind::Error, "");
        w->XMLdenGuncelle1->trigger();
        // The table is unchanged, and the list is back as it was: filtered, enabled and open, with
        // no loading form and no override cursor left.
        EXPECT_EQ(rows(setup()), before);
        EXPECT_EQ(w->tDBG->filterText(), "TR = 'KAPAT'");
        EXPECT_TRUE(w->tDBG->filtered());
        EXPECT_FALSE(w->tDBG->controlsDisabled());
        EXPECT_TRUE(w->tDBG->isActive());
        EXPECT_FALSE(forms::TFLoadingForm::isShowing());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

// Without the unique index both spellings can exist side by side.
TEST_P(LangDict, FixMergesKeysThatDifferByTurkishLettersAndLogsConflicts)
{
    dropUniqueIndex();
    addRow("", 0, QString::fromUtf8("Çıkış"), "Exit");
    addRow("", 0, "CIKIS", {});
    setLocal("CIKIS", "DE", "Ausgang");
    addRow("", 1, QString::fromUtf8("Çıkış"), "Leave");
    TFLangDict *w = open();
    ASSERT_TRUE(w);
    nvtest::expectPrompt(Kind::Information, "Dictonary is fixed !");
    w->FixDictonary1->trigger();
    // No row keeps the Turkish-letter key; the type-0 pair merges into CIKIS, taking English from
    // one row and German from the other, and the type-1 row becomes CIKIS too.
    EXPECT_EQ(count(QString::fromUtf8("SELECT COUNT(*) FROM LANGDICT WHERE TR = 'Çıkış'")), 0);
    EXPECT_EQ(
        rows(setup(), "WHERE TR = 'CIKIS'"),
        QStringList({"|0|CIKIS|Exit|Ausgang|<null>|<null>|<null>|<null>|<null>|<null>|<null>",
                     "|1|CIKIS|Leave|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>"}));
    // Nothing conflicted, so nothing is logged.
    EXPECT_FALSE(upkeepLog().contains("LANGDICT"));

    // Two different English texts: one is kept, both are logged.
    addRow("", 0, "Kapat", "Close");
    addRow("", 0, "KAPAT", "Shut");
    nvtest::expectPrompt(Kind::Information, "Dictonary is fixed !");
    w->FixDictonary1->trigger();
    EXPECT_EQ(count("SELECT COUNT(*) FROM LANGDICT WHERE TR = 'KAPAT'"), 1);
    const QString log = upkeepLog();
    EXPECT_TRUE(log.contains("LANGDICT") && log.contains("Close") && log.contains("Shut"))
        << log.toStdString();
}

// The index is kept, so Fix must treat a null and an empty application as one key, just as the
// index does.
TEST_P(LangDict, FixMergesANullAndAnEmptyApplicationAsTheIndexCompares)
{
    // With the unique index in place, keys that differ by Turkish letters, one with a null
    // application and one with the empty one.
    addRow("", 0, QString::fromUtf8("Çıkış"), "Exit");
    setup().execute("INSERT INTO LANGDICT (APPNAME, TYPE, TR, DE) VALUES (NULL, 0, 'CIKIS', 'Aus')");
    addRow("", 2, QString::fromUtf8("Şıkça"), "Often");
    setup().execute("INSERT INTO LANGDICT (APPNAME, TYPE, TR) VALUES (NULL, 2, 'SIKCA')");
    TFLangDict *w = open();
    ASSERT_TRUE(w);
    nvtest::expectPrompt(Kind::Information, "Dictonary is fixed !");
    w->FixDictonary1->trigger();
    EXPECT_EQ(rows(setup(), "WHERE TR IN ('CIKIS', 'SIKCA')"),
              QStringList({"|0|CIKIS|Exit|Aus|<null>|<null>|<null>|<null>|<null>|<null>|<null>",
                           "|2|SIKCA|Often|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>"}));
}

// The trigger is added after the rows, so only Fix's own inserts of a BOZUK key fail.
TEST_P(LangDict, AFixFailingAtTheInsertLeavesTheDictionaryUnchanged)
{
    dropUniqueIndex();
    addRow("", 0, "Bozuk", "Broken");
    addRow("", 0, QString::fromUtf8("Çıkış"), "Exit");
    failInsertsOfBozuk();
    TFLangDict *w = open();
    ASSERT_TRUE(w);
    // The snapshot includes the Çıkış row, so its staying unchanged shows all of Fix was undone,
    // not just the failing key.
    const QStringList before = rows(setup());
    nvtest::expectPrompt(Kind::Error, "");
    w->FixDictonary1->trigger();
    EXPECT_EQ(rows(setup()), before);
}

TEST_P(LangDict, TheCollectingItemsRefuseWithoutTranslationOrLanguage)
{
    TFLangDict *w = open();
    ASSERT_TRUE(w);
    // With Turkish as the language, each collecting item refuses with the same message.
    setLanguage("tr");
    for (QAction *a : {w->FormdakiKelimeleriEkle1, w->AnaFormdakiKelimeleriEkle1,
                       w->DataModuldekiKelimeleriEkle1}) {
        SCOPED_TRACE(a->objectName().toStdString());
        nvtest::expectPrompt(Kind::Error, QString::fromUtf8("Türkçe olduğu için çevrilmez."));
        a->trigger();
        EXPECT_TRUE(nvtest::allExpectedPromptsShown());
    }
    // With translation on and code TR, the item asks for a language first and leaves no wait
    // window behind.
    gv().LanguageCode = "TR";
    gv().TranslationOn = true;
    nvtest::expectPrompt(Kind::Error, QString::fromUtf8("Lütfen Önce Bir Dil Seçiniz."));
    w->DataModuldekiKelimeleriEkle1->trigger();
    EXPECT_EQ(forms::WaitWindow(), nullptr);
}

// A live instance with its component name lets the editor take it as its Form; TFHasat::alive
// shows that collecting leaves no instance of its own.
TEST_P(LangDict, CollectingAWindowClassAddsEachCaptionOnceAndLeavesNoWindow)
{
    auto live = forms::ConstructForm(QStringLiteral("TFHasat"));
    ASSERT_EQ(TFHasat::alive, 1);
    live->setObjectName(forms::ComponentNameOf("TFHasat"));
    TFLangDict *w = open(live.get());
    ASSERT_TRUE(w);
    EXPECT_EQ(w->Form, live.get());
    const int forms =
        nvtest::firstColumn(*FSDM->DB, "SELECT COUNT(*) FROM FORMLAR").value(0).toInt();
    const QStringList before = wordKeys();
    w->FormdakiKelimeleriEkle1->trigger();
    afterEvent();
    // Keys are upper case without Turkish letters: "Birinci Yazı" is stored as "BIRINCI YAZI"
    // once, despite the two labels.
    for (const char *key : {"BIRINCI YAZI", "IKINCI YAZI", "DUGME"})
        EXPECT_EQ(count("SELECT COUNT(*) FROM LANGDICT WHERE TR = :T", {{"T", key}}), 1) << key;
    // Collecting leaves the FORMLAR row count unchanged.
    EXPECT_EQ(nvtest::firstColumn(*FSDM->DB, "SELECT COUNT(*) FROM FORMLAR").value(0).toInt(),
              forms);
    EXPECT_EQ(TFHasat::alive, 1);
    QStringList added = wordKeys();
    // Some words were learned while collecting, beyond the keys already there.
    for (const QString &k : before)
        added.removeOne(k);
    EXPECT_GT(added.size(), 0) << added.join('/').toStdString();
    // The list was read again.
    EXPECT_TRUE(w->tDBG->locate("TR", "BIRINCI YAZI"));
}

// The window named FMain is used as the main window; no second instance is built.
TEST_P(LangDict, TheMainWindowItemTranslatesTheLiveMainWindowAndLearnsItsWords)
{
    auto main = forms::ConstructForm(QStringLiteral("TFHasat"));
    main->setObjectName("FMain");
    TFLangDict *w = open();
    ASSERT_TRUE(w);
    w->AnaFormdakiKelimeleriEkle1->trigger();
    afterEvent();
    EXPECT_EQ(count("SELECT COUNT(*) FROM LANGDICT WHERE TR = 'BIRINCI YAZI'"), 1);
    EXPECT_TRUE(w->tDBG->locate("TR", "BIRINCI YAZI"));
    EXPECT_EQ(TFHasat::alive, 1);
}

// The shortcut works on a plain TFormML and opens the editor for that window.
TEST_P(LangDict, CtrlAltLOnABaseWindowOpensTheEditor)
{
    std::unique_ptr<forms::TFormML> base(forms::MakeForm<forms::TFormML>());
    base->show();
    QTest::keyClick(base.get(), Qt::Key_L, Qt::ControlModifier | Qt::AltModifier);
    auto *w = qobject_cast<TFLangDict *>(forms::fg().FLangDict.data());
    ASSERT_TRUE(w);
    EXPECT_EQ(w->Form, base.get());
    EXPECT_TRUE(w->isVisible());
}

// Each test runs once per back end in AllBackends, named through BackendParamName.
INSTANTIATE_TEST_SUITE_P(Backends, LangDict, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
