// Report definitions: the business-date macro, GUIDs, saving and loading with their streams,
// the central copy, the legacy conversion, the lookup queries and the table creation.
#include "report_designer_fixture.h"

#include "core/text/central_server.h"
#include "platform/app_folder.h"
#include "platform/db/dataset.h"
#include "platform/db/schema_reader.h"
#include "platform/error.h"
#include "platform/grid/editors/data_source.h"
#include "reporting/definitions/report_tables.h"

using namespace nv::reporting;
using nv::prompt::Answer;
using nv::prompt::Kind;

namespace nvtest {
namespace {

// The SQL that each resolved BUGUN becomes.
const QString M = QStringLiteral("(SELECT MAX(P.TARIH) FROM PTARIH AS P)");

TEST(ReportDesignerMacro, BugunResolvedWhereTheWordStandsWhole)
{
    const struct {
        QString sql;
        QString expected;
    } cases[] = {
        {"A<=BUGUN AND (BUGUN) OR B=\"BUGUN\" OR C= BUGUN OR bugun OR X=BUGUNKU OR "
         "Y='=BUGUN' -- =BUGUN",
         "A<=" + M + " AND (" + M + ") OR B=" + M + " OR C= BUGUN OR bugun OR X=BUGUNKU OR "
         "Y='=BUGUN' -- =BUGUN"},
        {"T>BUGUN AND T<BUGUN AND T>=BUGUN", "T>" + M + " AND T<" + M + " AND T>=" + M},
        {"F(X, BUGUN) /* =BUGUN */ AND 'it''s =BUGUN' = Q", "F(X, " + M + ") /* =BUGUN */ AND "
                                                            "'it''s =BUGUN' = Q"},
        {"X=BUGUN\n-- (BUGUN\nAND Y=BUGUN", "X=" + M + "\n-- (BUGUN\nAND Y=" + M},
        {"\"BUGUN X\" = _BUGUN OR XBUGUN) OR =BUGUN_", "\"BUGUN X\" = _BUGUN OR XBUGUN) OR =BUGUN_"},
        {"BUGUN", "BUGUN"},
        {"", ""},
    };
    // In the fourth case, the -- comment ends at the newline, so "(BUGUN" inside it stays while
    // "Y=BUGUN" after it is replaced.
    for (const auto &c : cases)
        EXPECT_EQ(ResolveBugun(c.sql), c.expected) << c.sql.toStdString();

    TNorReportDesigner d;
    // CRLF line ends: GetSql joins the lines with \n and resolves BUGUN, while ReportSql keeps the
    // lines as written.
    d.SetReportSql("SELECT * FROM T\r\nWHERE D=BUGUN");
    EXPECT_EQ(d.GetSql(), "SELECT * FROM T\nWHERE D=" + M);
    EXPECT_EQ(d.ReportSql(), QStringList({"SELECT * FROM T", "WHERE D=BUGUN"}));
}

TEST(ReportDesignerGuid, NewGuidUpperCaseWithBracesAndTextRead)
{
    QUuid a, b;
    // Two calls must give distinct, non-null GUIDs.
    NewGuid(a);
    NewGuid(b);
    EXPECT_FALSE(a.isNull());
    EXPECT_NE(a, b);
    const QString text = GuidText(a);
    EXPECT_EQ(text, text.toUpper());
    EXPECT_TRUE(text.startsWith('{') && text.endsWith('}')) << text.toStdString();
    // The null GUID has a text of its own, the all-zero form in braces, and does not throw.
    EXPECT_EQ(GuidText(QUuid()), "{00000000-0000-0000-0000-000000000000}");

    // Reading accepts lower case and text without braces, giving back the same GUID.
    EXPECT_EQ(GuidFromText(text.toLower()), a);
    EXPECT_EQ(GuidFromText(text.mid(1, 36)), a);
    // With the second argument true, empty text reads as the null GUID; without it, empty text
    // throws like the other malformed texts.
    EXPECT_TRUE(GuidFromText("", true).isNull());
    for (const QString bad : {"", "yok", "{12345678-1234-1234-1234-1234567890ab", "12"})
        EXPECT_THROW(GuidFromText(bad), nv::Error) << bad.toStdString();
}

TEST(ReportDesignerProperties, CheckedWritersMarkOnlyAChange)
{
    TNorReportDesigner d;
    // -1 is the "no module" value that SaveReport refuses; see SaveRefusals.
    EXPECT_EQ(d.Aktif_Modul, -1);
    EXPECT_EQ(d.FDBName, "KESRASETUP");
    EXPECT_FALSE(d.isNew());
    EXPECT_FALSE(d.isDesigned());
    // Each writer is called first with the value a new designer already has, which must not mark
    // it designed, then with a different one, which must. The pairs show the defaults: empty
    // texts, tnorRTGrid, the null GUID and empty SQL.
    const std::function<void(TNorReportDesigner &, bool same)> writers[] = {
        [](TNorReportDesigner &x, bool same) { x.setReportCaption(same ? "" : "T"); },
        [](TNorReportDesigner &x, bool same) { x.setReportDescription(same ? "" : "T"); },
        [](TNorReportDesigner &x, bool same) { x.setKeyFields(same ? "" : "ID"); },
        [](TNorReportDesigner &x, bool same) { x.setGridStyleName(same ? "" : "S"); },
        [](TNorReportDesigner &x, bool same) {
            x.setDefaultReportType(same ? tnorRTGrid : tnorRTExcel);
        },
        [](TNorReportDesigner &x, bool same) {
            x.setMasterGuid(same ? QUuid() : QUuid::createUuid());
        },
        [](TNorReportDesigner &x, bool same) { x.SetReportSql(same ? "" : "SELECT 1"); },
    };
    for (size_t i = 0; i < std::size(writers); ++i) {
        // A fresh designer for each writer, so a mark left by one cannot hide another's failure.
        TNorReportDesigner x;
        writers[i](x, true);
        EXPECT_FALSE(x.isDesigned()) << i;
        writers[i](x, false);
        EXPECT_TRUE(x.isDesigned()) << i;
    }
    // Plain writers do not mark it.
    d.setRprName("A.RPR");
    d.setNew(true);
    d.setPreview(2, "view");
    d.setPreviewCaption(2, "Görünüm");
    d.setReportId(QUuid::createUuid());
    EXPECT_FALSE(d.isDesigned());
    // CreateItem's fourth argument becomes Kind and its third Position.
    EXPECT_EQ(TNorGridSumItem::CreateItem("colA", "0.00", 1, 5).Kind, 5);
    EXPECT_EQ(TNorGridSumItem::CreateItem("colA", "0.00", 1, 5).Position, 1);
}

TEST(ReportDesignerDefaults, KeyedByFieldNameWithoutCase)
{
    TNorDefaultValues v;
    v.setValue("Adi", "1");
    // "ADI" replaces the value stored under "Adi" without adding an entry, so there are two
    // entries, not three.
    v.setValue("ADI", "2");
    v.setValue("TUTAR", "3");
    EXPECT_EQ(v.count(), 2);
    EXPECT_EQ(v.value("adi"), "2");
    // fieldNames keeps the spelling of the first write, "Adi", not the later "ADI".
    EXPECT_EQ(v.fieldNames(), QStringList({"Adi", "TUTAR"}));
    // Removal matches without case as well.
    v.remove("adi");
    EXPECT_FALSE(v.contains("Adi"));
    EXPECT_EQ(v.fieldNames(), QStringList({"TUTAR"}));
}

TEST(ReportDesignerStreams, ColumnFormKeepsTheBytes)
{
    const QByteArray bom("\xEF\xBB\xBF");
    // Each case, readable text or not, must come back byte for byte. One case already starts with
    // the prefix the writer itself uses, so a reader cannot take it for a stored form.
    const QByteArray cases[] = {
        bom + "[ADI]\r\nIndex=1\r\n", "düz metin", QByteArray("a\0b", 3), "\xFF\xFE\x01",
        "NVB64:\nQUJD", bom + bom + "x", "\xC3", QByteArray(),
    };
    for (const QByteArray &bytes : cases) {
        const QVariant column = StreamToColumn(bytes);
        // Only empty bytes give a NULL column.
        EXPECT_EQ(column.isNull(), bytes.isEmpty());
        EXPECT_EQ(StreamFromColumn(column), bytes) << bytes.toHex().toStdString();
    }
    // Text with a byte-order mark is stored as a string that starts with U+FEFF.
    EXPECT_EQ(StreamToColumn(bom + "[ADI]").toString(), QChar(0xFEFF) + QStringLiteral("[ADI]"));
    // Bytes holding a NUL are stored as text beginning "NVB64:\n".
    EXPECT_TRUE(StreamToColumn(QByteArray("a\0b", 3)).toString().startsWith("NVB64:\n"));
    // A text of another program that is not ours stays bytes.
    EXPECT_EQ(StreamFromColumn(QStringLiteral("NVB64: kein")), QByteArray("NVB64: kein"));
}

// --- saving and loading -------------------------------------------------------------------------

using ReportDesignerDb = ReportDesignerTest;

TEST_P(ReportDesignerDb, TableOfTheDatabaseNamesRefusesOthers)
{
    // KESRASETUP is matched without case and named with its schema; STD_REPORTS gives the bare
    // table name.
    EXPECT_EQ(ReportTableName(*cnn, "KESRASETUP"), "KESRASETUP.RT_REPORTS");
    EXPECT_EQ(ReportTableName(*cnn, "kesrasetup", "RT_USERRIGHTS"), "KESRASETUP.RT_USERRIGHTS");
    EXPECT_EQ(ReportTableName(*cnn, "STD_REPORTS"), "RT_REPORTS");
    // Any other database name throws, as does the empty one or one with SQL appended.
    for (const QString bad : {"firma", "KESRASETUP; DROP TABLE X", ""})
        EXPECT_THROW(ReportTableName(*cnn, bad), nv::Error) << bad.toStdString();
    // Only report tables are named; CONFIG is refused.
    EXPECT_THROW(ReportTableName(*cnn, "KESRASETUP", "CONFIG"), nv::Error);

    auto d = newReport();
    d->FDBName = "firma";
    // A refused database name throws before anything is written, as the zero row count shows.
    EXPECT_THROW(d->SaveReport(), nv::Error);
    EXPECT_EQ(localRows(), 0);
}

TEST_P(ReportDesignerDb, StreamsOfNineTenElevenBytesThroughSaveLoadAndCopy)
{
    auto d = newReport();
    d->GridDesign() = "123456789";           // 9: emptied, NULL
    d->FastReportDesign() = "1234567890";    // 10: stored, not copied
    d->PreviewDesign() = "12345678901";      // 11: stored and copied
    d->PivotDesign() = QByteArray("\0\xFF\xFEtwelve\0\x01", 12);
    d->SaveReport();
    // After the save, the 9-byte grid stream is empty in memory too, not only in its column.
    EXPECT_TRUE(d->GridDesign().isEmpty());
    const QString g = GuidText(d->ReportId());
    EXPECT_EQ(local("GRIDDESIGN"), QStringList{"<null>"});
    EXPECT_EQ(local("FRDESIGN"), QStringList{"1234567890"});
    EXPECT_EQ(local("PAGEDESIGN"), QStringList{"12345678901"});

    auto loaded = designer();
    // Loaded without views, yet the FastReport, preview and pivot streams all come back.
    ASSERT_TRUE(loaded->LoadReport(g, false));
    EXPECT_TRUE(loaded->GridDesign().isEmpty());
    EXPECT_EQ(loaded->FastReportDesign(), "1234567890");
    EXPECT_EQ(loaded->PreviewDesign(), "12345678901");
    // The 12 bytes hold NULs and high bytes, and must survive the column form unchanged.
    EXPECT_EQ(loaded->PivotDesign(), QByteArray("\0\xFF\xFEtwelve\0\x01", 12));
    EXPECT_EQ(loaded->ReportSqlText(), "SELECT 1 AS A");
    // 3 is the module newReport gave, read back from the row.
    EXPECT_EQ(loaded->Aktif_Modul, 3);
    EXPECT_FALSE(loaded->isDesigned());
    EXPECT_FALSE(loaded->isNew());

    // copy starts with its own grid and FastReport streams, showing which of them CopyFrom
    // replaces.
    TNorReportDesigner copy;
    copy.GridDesign() = "kept";
    copy.FastReportDesign() = "kept too";
    loaded->GridDesign() = "12345678901";
    // CopyFrom takes the grid, preview and pivot streams, the id, the connection and the caption,
    // keeps copy's FastReport stream, and leaves copy not designed.
    copy.CopyFrom(*loaded);
    EXPECT_EQ(copy.FastReportDesign(), "kept too");
    EXPECT_EQ(copy.GridDesign(), "12345678901");
    EXPECT_EQ(copy.PreviewDesign(), "12345678901");
    EXPECT_EQ(copy.PivotDesign(), loaded->PivotDesign());
    EXPECT_EQ(copy.ReportId(), loaded->ReportId());
    EXPECT_EQ(copy.Cnn(), cnn.get());
    EXPECT_EQ(copy.ReportCaption(), "Rapor");
    EXPECT_FALSE(copy.isDesigned());
}

TEST_P(ReportDesignerDb, BinaryAndLayoutStreamsKeepTheirBytes)
{
    // The layout is text led by a byte-order mark; binary holds NULs and bytes that are not valid
    // text.
    const QByteArray layout = QByteArray("\xEF\xBB\xBF") + "[ADI]\r\nIndex=1\r\nCaption=Adı\r\n\r\n";
    const QByteArray binary("\x00\x01\xC3\x28 invalid \xFF and NUL\x00", 22);
    auto d = newReport();
    d->GridDesign() = layout;
    d->FastReportDesign() = binary;
    d->setPreview(1, binary);
    // Lets the save write the views, so Preview(1) can be read back below with views loaded.
    d->FForPreview = true;
    d->SaveReport();

    // The layout stays readable text in its column, byte-order mark first.
    QSqlQuery raw = setup->runQuery("SELECT " + StreamReadSql(*setup, "GRIDDESIGN") + ", " +
                                        (postgres() ? "pg_typeof(GRIDDESIGN)::text"
                                                    : "typeof(GRIDDESIGN)") +
                                        " FROM RT_REPORTS",
                                    {}, true);
    ASSERT_TRUE(raw.next());
    // The layout reads back as the same bytes straight from SQL, stored in a text column: citext
    // on PostgreSQL, text on SQLite.
    EXPECT_EQ(raw.value(0).toByteArray(), layout);
    EXPECT_EQ(raw.value(1).toString(), postgres() ? "citext" : "text");
    raw = QSqlQuery();
    // The binary stream, unlike the layout, is stored in the prefixed text form.
    EXPECT_TRUE(local("FRDESIGN").value(0).startsWith("NVB64:\n"));

    auto loaded = designer();
    ASSERT_TRUE(loaded->LoadReport(GuidText(d->ReportId()), true));
    EXPECT_EQ(loaded->GridDesign(), layout);
    EXPECT_EQ(loaded->FastReportDesign(), binary);
    EXPECT_EQ(loaded->Preview(1), binary);
}

TEST_P(ReportDesignerDb, LowerCaseGuidRowLoadsAndSavesToItself)
{
    // A lower-case row, as text written outside the designer may be.
    const QString g = QUuid::createUuid().toString(QUuid::WithBraces).toLower();
    insertRow(*setup, {{"GUID", g}, {"TITLE", "Eski"}, {"MODULEID", 2}, {"REPORTTYPE", 1}});
    auto d = designer();
    // Upper-case text finds the lower-case row, so the GUID is matched without case.
    ASSERT_TRUE(d->LoadReport(g.toUpper(), false));
    EXPECT_EQ(d->ReportCaption(), "Eski");
    EXPECT_TRUE(d->MasterGuid().isNull());
    d->setReportCaption("Yeni");
    d->SaveReport();
    EXPECT_EQ(local("TITLE"), QStringList{"Yeni"});
    // The save rewrote the one row in place with the GUID in upper case; a second row would give
    // two values here.
    EXPECT_EQ(local("GUID"), QStringList{g.toUpper()});
    // A null master GUID is written as its all-zero text, not as NULL.
    EXPECT_EQ(local("MASTERGUID"), QStringList{"{00000000-0000-0000-0000-000000000000}"});
    // The lower-case text still finds the row now stored in upper case.
    ASSERT_TRUE(d->LoadReport(g, false));
    EXPECT_EQ(d->ReportCaption(), "Yeni");
}

TEST_P(ReportDesignerDb, NewDefinitionSavedTwiceGivesOneRow)
{
    auto d = newReport("İlk");
    // isNew stays true until the first save inserts the row; the second save must update that same
    // row.
    EXPECT_TRUE(d->isNew());
    d->SaveReport();
    EXPECT_FALSE(d->isNew());
    d->setReportCaption("İkinci");
    EXPECT_TRUE(d->isDesigned());
    d->SaveReport();
    // A save clears the designed mark.
    EXPECT_FALSE(d->isDesigned());
    EXPECT_EQ(local("TITLE"), QStringList{"İkinci"});
    EXPECT_EQ(local("REPORTTYPE"), QStringList{"1"});
    EXPECT_EQ(local("MODULEID"), QStringList{"3"});
}

TEST_P(ReportDesignerDb, SavingWithoutViewsLeavesThemInTheRow)
{
    const QString g = GuidText(QUuid::createUuid());
    insertRow(*setup, {{"GUID", g}, {"TITLE", "T"}, {"MODULEID", 1}, {"VIEW1", "görünüm bir"},
                       {"VIEW5", "beş"}, {"VIEW1_TITLE", "Bir"}, {"VIEW5_TITLE", "Beş"}});
    auto d = designer();
    ASSERT_TRUE(d->LoadReport(g, false));
    // Loaded without views, the designer holds none, and its save must not overwrite the row's.
    EXPECT_TRUE(d->Preview(1).isEmpty());
    d->SaveReport();
    EXPECT_EQ(local("VIEW1"), QStringList{"görünüm bir"});
    EXPECT_EQ(local("VIEW5"), QStringList{"beş"});
    EXPECT_EQ(local("VIEW1_TITLE"), QStringList{"Bir"});
    EXPECT_EQ(local("VIEW5_TITLE"), QStringList{"Beş"});

    // Loaded with its views, a save writes them.
    ASSERT_TRUE(d->LoadReport(g, true));
    EXPECT_EQ(d->Preview(1), "görünüm bir");
    EXPECT_EQ(d->PreviewCaption(5), "Beş");
    d->setPreview(1, "short");
    d->setPreviewCaption(5, "Son");
    d->SaveReport();
    EXPECT_EQ(local("VIEW1"), QStringList{"<null>"});
    EXPECT_EQ(local("VIEW5_TITLE"), QStringList{"Son"});
}

TEST_P(ReportDesignerDb, SaveRefusals)
{
    // Not new and missing.
    auto d = newReport();
    // A definition that is not new must have a row to update; without one the save refuses.
    d->setNew(false);
    try {
        d->SaveReport();
        ADD_FAILURE() << "no error";
    } catch (const nv::Error &e) {
        EXPECT_EQ(e.message(), "Rapor yüklemedi. (Rapor Yok)");
    }
    // No module.
    auto m = newReport();
    m->Aktif_Modul = -1;
    try {
        m->SaveReport();
        ADD_FAILURE() << "no error";
    } catch (const nv::Error &e) {
        EXPECT_EQ(e.message(), "Aktif modül atanmamış.");
    }
    // Neither refusal wrote a row, and m is still new.
    EXPECT_EQ(localRows(), 0);
    EXPECT_TRUE(m->isNew());
}

TEST_P(ReportDesignerDb, ParentGuidSavedAndRead)
{
    const QString parent = GuidText(QUuid::createUuid());
    // The parent is given in lower case and kept as a GUID, so it reads back upper-cased and equal
    // to parent.
    auto d = TNorReportDesigner::CreateNewReport(5, "Alt", parent.toLower());
    EXPECT_EQ(GuidText(d->MasterGuid()), parent);
    EXPECT_FALSE(d->isDesigned());
    // Gives the new definition the test connection before it is saved.
    d->setCnnList(cnn.get());
    d->SaveReport();
    EXPECT_EQ(local("MASTERGUID"), QStringList{parent});
    // Parent text that is not a GUID throws when the definition is made.
    EXPECT_THROW(TNorReportDesigner::CreateNewReport(5, "Alt", "kategori"), nv::Error);
}

TEST_P(ReportDesignerDb, LoadFailuresShowTheBoxAndKeepTheDefinition)
{
    const QString bad = GuidText(QUuid::createUuid());
    // A row whose master GUID is not a GUID makes the load fail after the row is found.
    insertRow(*setup, {{"GUID", bad}, {"TITLE", "Bozuk"}, {"MASTERGUID", "kategori"}});
    auto d = newReport("Önceki");
    const QUuid id = d->ReportId();
    // Set so the check below shows a failed load clearing the mark.
    d->SetDesigned(true);
    struct Case {
        QString guid;
        QString message;
    } cases[] = {{GuidText(QUuid::createUuid()), "Rapor yüklemedi. (Rapor Yok)"},
                 {bad, "'kategori' is not a valid GUID value"}};
    for (const Case &c : cases) {
        for (const bool cnnOpen : {false, true}) {
            // Each failure is tried with the connection closed and open: the load must leave it in
            // the state it found it.
            if (cnnOpen)
                cnn->open();
            else
                cnn->close();
            // Each failed load shows this information box and returns false instead of throwing.
            expectPrompt(Kind::Information, c.message);
            EXPECT_FALSE(d->LoadReport(c.guid, false));
            EXPECT_EQ(cnn->isOpen(), cnnOpen);
            // The definition held before the load is kept: same id, same caption.
            EXPECT_EQ(d->ReportId(), id);
            EXPECT_EQ(d->ReportCaption(), "Önceki");
            EXPECT_FALSE(d->isDesigned());
        }
    }
    // A good load on a closed Cnn leaves it closed as well (CnnList stays open: it is the same
    // connection here, so a separate one is used).
    auto list = connectionTo(postgres() ? QStringLiteral("firma") : home->file("DB/HOTEL.DB"));
    d->setCnnList(list.get());
    // A row for d's own id, so this load succeeds.
    insertRow(*setup, {{"GUID", GuidText(id)}, {"TITLE", "Var"}, {"MODULEID", 1}});
    cnn->close();
    // Closed before the load and closed after, while the separate list connection stays open.
    EXPECT_TRUE(d->LoadReport(GuidText(id), false));
    EXPECT_FALSE(cnn->isOpen());
    EXPECT_TRUE(list->isOpen());
    EXPECT_EQ(d->ReportCaption(), "Var");
}

TEST_P(ReportDesignerDb, LoadDropsLookupQueriesAndDefaultValues)
{
    auto d = newReport();
    d->SaveReport();
    nv::db::DataSet *q1 = nullptr, *q2 = nullptr;
    nv::grid::DataSource *s1 = nullptr, *s2 = nullptr;
    // The second request for "ULKE" returns the same query and source, not a new pair.
    d->CreateDataset(q1, s1, "ULKE");
    d->CreateDataset(q2, s2, "ULKE");
    EXPECT_EQ(q1, q2);
    EXPECT_EQ(s1, s2);
    // Objects are named from the given name with Q_ and DS_ in front.
    EXPECT_EQ(q1->objectName(), "Q_ULKE");
    EXPECT_EQ(s1->objectName(), "DS_ULKE");
    EXPECT_EQ(s1->dataSet(), q1);
    EXPECT_TRUE(q1->backgroundFetch());
    EXPECT_TRUE(q1->connection()->isReportTwin());
    // Lookup by name ignores case; an unknown name gives nullptr.
    EXPECT_EQ(d->FindDataSetByName("q_ulke"), q1);
    EXPECT_EQ(d->FindDataSourceByName("DS_ULKE"), s1);
    EXPECT_EQ(d->FindDataSetByName("Q_YOK"), nullptr);
    d->FDefaultValues.setValue("ADI", "x");
    d->FDefaultValues2.setValue("ADI", "y");
    // A load drops the lookup queries, their sources and both sets of default values.
    ASSERT_TRUE(d->LoadReport(GuidText(d->ReportId()), false));
    EXPECT_TRUE(d->Datasets.empty());
    EXPECT_TRUE(d->Datasources.empty());
    EXPECT_TRUE(d->FDefaultValues.isEmpty());
    EXPECT_TRUE(d->FDefaultValues2.isEmpty());
}

TEST_P(ReportDesignerDb, ReportQueryRunsOnTheTwinAndWritesNothing)
{
    const QString g = GuidText(QUuid::createUuid());
    insertRow(*setup, {{"GUID", g}, {"TITLE", "T"}, {"MODULEID", 1}});
    auto d = designer();
    d->SetReportSql("SELECT TITLE FROM KESRASETUP.RT_REPORTS");
    // AdoQuery returns one query object each time, bound to the report twin connection and
    // fetching in the background.
    nv::db::DataSet *q = d->AdoQuery();
    EXPECT_EQ(q, d->AdoQuery());
    EXPECT_TRUE(q->backgroundFetch());
    EXPECT_TRUE(q->connection()->isReportTwin());
    EXPECT_EQ(q->commandText(), "SELECT TITLE FROM KESRASETUP.RT_REPORTS");
    d->PrepareAdoQuery();
    // PrepareAdoQuery starts the fetch; the wait is needed before recordCount can be read.
    q->waitForFetched();
    EXPECT_EQ(q->recordCount(), 1);
    q->close();

    // Statements that would delete rows, alone or after a SELECT.
    for (const QString sql : {"DELETE FROM KESRASETUP.RT_REPORTS",
                              "SELECT 1; DELETE FROM KESRASETUP.RT_REPORTS"}) {
        d->SetReportSql(sql);
        try {
            d->PrepareAdoQuery();
            q->waitForFetched();
        } catch (const std::exception &) {
        }
        q->close();
        EXPECT_EQ(localRows(), 1) << sql.toStdString();
    }
}

// --- the central copy ---------------------------------------------------------------------------

TEST_P(ReportDesignerDb, CentralSaveAsksTheCode)
{
    // The central copy is protected by the upload code "4321".
    useCentral("4321");
    auto d = newReport();
    d->SaveReport();
    d->SetDesigned(true);
    const struct {
        QString typed;
        Answer answer;
        bool refused;
    } cases[] = {{"", Answer::Cancel, false}, {"1234", Answer::Ok, true},
                 {"43210", Answer::Ok, true}, {"432", Answer::Ok, true}};
    for (const auto &c : cases) {
        expectInput(Kind::Password, "Lütfen sunucuya göndermek için şifreyi girin.", c.typed,
                    c.answer);
        if (c.refused)
            expectPrompt(Kind::Information, "Hatalı şifre girildi!");
        d->SaveReportToKesraServer();
        EXPECT_TRUE(allExpectedPromptsShown());
    }
    // The first prompt's title is checked once, outside the loop.
    EXPECT_EQ(shownPrompts().front().title, "Rapor Şifresi");
    // No refused or cancelled attempt wrote a row centrally.
    EXPECT_EQ(column(*central, "GUID").size(), 0);
    EXPECT_FALSE(d->isThereServerCopy());

    // The right code: the definition, not new, is inserted there; the local state returns.
    expectInput(Kind::Password, "Lütfen sunucuya", "4321");
    // With the right code, the row is inserted centrally, and the designer's own state, connection
    // and database name come back as before the send.
    d->SaveReportToKesraServer();
    EXPECT_EQ(column(*central, "GUID"), QStringList{GuidText(d->ReportId())});
    EXPECT_TRUE(d->isThereServerCopy());
    EXPECT_FALSE(d->isNew());
    EXPECT_TRUE(d->isDesigned());
    EXPECT_EQ(d->Cnn(), cnn.get());
    EXPECT_EQ(d->FDBName, "KESRASETUP");
    // The central copy is read through a connection to it.
    TNorReportDesigner there;
    // The central copy is read through the STD_REPORTS table name and a lower-case GUID.
    there.FDBName = "STD_REPORTS";
    there.setCnnList(central.get());
    ASSERT_TRUE(there.LoadReport(GuidText(d->ReportId()).toLower(), false));
    EXPECT_EQ(there.ReportSqlText(), "SELECT 1 AS A");
    // Sent again, the row there is updated.
    d->setReportCaption("Güncel");
    expectInput(Kind::Password, "Lütfen sunucuya", "4321");
    d->SaveReportToKesraServer();
    EXPECT_EQ(column(*central, "TITLE"), QStringList{"Güncel"});
    EXPECT_EQ(local("TITLE"), QStringList{"Rapor"});
}

TEST_P(ReportDesignerDb, CentralSaveWithoutCodeOrPublisherRefuses)
{
    // No code configured: every code is refused.
    useCentral(QString());
    auto d = newReport();
    expectInput(Kind::Password, "Lütfen sunucuya", "");
    expectPrompt(Kind::Information, "Hatalı şifre girildi!");
    d->SaveReportToKesraServer();
    EXPECT_FALSE(nv::core::UploadCodeMatches(""));

    // No publisher login: the error box, nothing written, the state back.
    useCentral("4321", false);
    d->SetDesigned(true);
    expectInput(Kind::Password, "Lütfen sunucuya", "4321");
    // Without a publisher login, the error box is shown and nv::Abort thrown, nothing is written
    // centrally, and the state is as before.
    expectPrompt(Kind::Error, "Publish Login");
    EXPECT_THROW(d->SaveReportToKesraServer(), nv::Abort);
    EXPECT_EQ(column(*central, "GUID").size(), 0);
    EXPECT_TRUE(d->isNew());
    EXPECT_TRUE(d->isDesigned());
    EXPECT_EQ(d->Cnn(), cnn.get());
    EXPECT_EQ(d->FDBName, "KESRASETUP");
}

TEST_P(ReportDesignerDb, CentralServerDownRestoresTheDefinition)
{
    // The central server cannot be reached in this setup.
    useCentral("4321", true, false, true);
    auto d = newReport();
    d->SetDesigned(true);
    expectInput(Kind::Password, "Lütfen sunucuya", "4321");
    // nv::Error is thrown, and the connection, database name and marks are back as before.
    EXPECT_THROW(d->SaveReportToKesraServer(), nv::Error);
    EXPECT_EQ(d->Cnn(), cnn.get());
    EXPECT_EQ(d->FDBName, "KESRASETUP");
    EXPECT_TRUE(d->isNew());
    EXPECT_TRUE(d->isDesigned());
    // Checking for a central copy also throws while the server is unreachable.
    EXPECT_THROW(d->isThereServerCopy(), nv::Error);
}

TEST_P(ReportDesignerDb, ACentralCopyWithoutItsTableIsNamedAndTheDefinitionRestored)
{
    useCentral("4321");
    // The central database has no report table.
    central->execute("DROP TABLE RT_REPORTS");
    auto d = newReport();
    d->SetDesigned(true);
    expectInput(Kind::Password, "Lütfen sunucuya", "4321");
    try {
        d->SaveReportToKesraServer();
        ADD_FAILURE() << "sent";
    } catch (const nv::Error &e) {
        // The error names the missing table, and the send does not create it.
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(
            QString::fromUtf8("Merkezi rapor sunucusunda rapor tablosu (RT_REPORTS) yok")))
            << e.what();
    }
    EXPECT_FALSE(central->tableExists("RT_REPORTS")) << "nothing made there";
    EXPECT_EQ(d->Cnn(), cnn.get());
    EXPECT_EQ(d->FDBName, "KESRASETUP");
    EXPECT_TRUE(d->isNew());
    EXPECT_TRUE(d->isDesigned());
}

TEST_P(ReportDesignerDb, OnlyThePublisherWritesTheCentralCopy)
{
    useCentral("4321", true, true);
    auto d = newReport();
    if (postgres()) {
        // The ordinary central login reads but cannot write.
        nv::db::Connection ordinary;
        ordinary.setConnectionString(nv::core::CentralConnectionString());
        // The ordinary central login reads but cannot insert.
        EXPECT_TRUE(ordinary.connectionString().contains("nvrdef_ro_"));
        EXPECT_EQ(column(ordinary, "GUID").size(), 0);
        EXPECT_THROW(insertRow(ordinary, {{"GUID", GuidText(d->ReportId())}}), nv::Error);
    }
    EXPECT_TRUE(nv::core::CentralConnectionString(nv::core::CentralLogin::Publish)
                    .contains(postgres() ? "User ID=" + pgUser() : "STD_REPORTS.DB"));
    expectInput(Kind::Password, "Lütfen sunucuya", "4321");
    d->SaveReportToKesraServer();
    EXPECT_EQ(column(*central, "GUID"), QStringList{GuidText(d->ReportId())});
    EXPECT_TRUE(d->isThereServerCopy());
    // The send writes centrally only; the local definition is still new.
    EXPECT_TRUE(d->isNew());
}

// --- finding, converting, creating ----------------------------------------------------------------

TEST_P(ReportDesignerDb, GetByRprNameAnyModule)
{
    const QString a = GuidText(QUuid::createUuid()), b = GuidText(QUuid::createUuid());
    // Two rows in two modules share one RPR name.
    insertRow(*setup, {{"GUID", a}, {"TITLE", "Bir"}, {"MODULEID", 1}, {"RPRNAME", "RAPOR.RPR"}});
    insertRow(*setup, {{"GUID", b}, {"TITLE", "İki"}, {"MODULEID", 2}, {"RPRNAME", "RAPOR.RPR"}});
    // Lower-case RPR name and module 7: the name alone picks a row, matched without case.
    auto d = TNorReportDesigner::GetByRprName(7, cnn.get(), true, "KESRASETUP", "rapor.rpr");
    ASSERT_NE(d, nullptr);
    // Either row may be returned; its module is taken from the row, not the 7 asked for.
    EXPECT_TRUE(QStringList({a, b}).contains(GuidText(d->ReportId())));
    EXPECT_EQ(d->RprName(), "RAPOR.RPR");
    EXPECT_EQ(d->Cnn(), cnn.get());
    EXPECT_EQ(d->CnnList(), cnn.get());
    // FForPreview follows the true argument.
    EXPECT_TRUE(d->FForPreview);
    EXPECT_NE(d->Aktif_Modul, 7);
    // An unknown name gives nullptr, not an error.
    EXPECT_EQ(TNorReportDesigner::GetByRprName(1, cnn.get(), false, "KESRASETUP", "YOK.RPR"),
              nullptr);
}

TEST_P(ReportDesignerDb, DBBakimMakesOnlyWhatIsMissing)
{
    insertRow(*setup, {{"GUID", "{A}"}, {"TITLE", "Kalır"}});
    // DBBakim leaves existing tables and their rows alone.
    TNorReportDesigner::DBBakim(cnn.get());
    EXPECT_EQ(local("TITLE"), QStringList{"Kalır"});

    setup->execute("DROP TABLE RT_USERRIGHTS");
    // Only the dropped RT_USERRIGHTS table is made again, with its USERCODE column.
    TNorReportDesigner::DBBakim(cnn.get());
    const auto reader = nv::db::SchemaReader::create(*setup);
    EXPECT_TRUE(reader->hasTable("RT_USERRIGHTS"));
    EXPECT_TRUE(reader->hasColumn("RT_USERRIGHTS", "USERCODE"));
    EXPECT_EQ(local("TITLE"), QStringList{"Kalır"});
    setup->execute("INSERT INTO RT_USERRIGHTS (USERCODE, RIGHTS, REPORTID) VALUES ('G', 0, 1)");
    // The recreated table numbers its id from 1.
    EXPECT_EQ(firstColumn(*setup, "SELECT RT_USERRIGHTSID FROM RT_USERRIGHTS"), QStringList{"1"});

    // On the setup database itself.
    setup->execute("DROP TABLE RT_REPORTS");
    // It also works when given the setup connection itself.
    TNorReportDesigner::DBBakim(setup.get());
    EXPECT_TRUE(nv::db::SchemaReader::create(*setup)->hasTable("RT_REPORTS"));
}

TEST_P(ReportDesignerDb, TreeQueryHidesByRightsBoundUserCode)
{
    const QString cat = GuidText(QUuid::createUuid());
    // A category (REPORTTYPE 0, no master), one report under it and one on its own, in ORDERNO
    // order.
    insertRow(*setup, {{"GUID", cat}, {"TITLE", "Kategori"}, {"MODULEID", 1}, {"REPORTTYPE", 0},
                       {"MASTERGUID", ""}, {"ORDERNO", 1}});
    insertRow(*setup, {{"GUID", GuidText(QUuid::createUuid())}, {"TITLE", "Altında"},
                       {"MODULEID", 1}, {"REPORTTYPE", 1}, {"MASTERGUID", cat}, {"ORDERNO", 2}});
    insertRow(*setup, {{"GUID", GuidText(QUuid::createUuid())}, {"TITLE", "Diğer"},
                       {"MODULEID", 1}, {"REPORTTYPE", 1}, {"MASTERGUID", ""}, {"ORDERNO", 3}});
    // A rights row without a report hides nothing.
    setup->execute("INSERT INTO RT_USERRIGHTS (USERCODE, RIGHTS, REPORTID) VALUES ('G', 0, NULL)");
    // Runs the tree query for module 1 and a user code, both bound as parameters, and collects the
    // titles from the third column.
    const auto titles = [&](const QString &group) {
        QStringList out;
        QSqlQuery q = cnn->runQuery(ReportTreeSql(*cnn, "KESRASETUP"),
                                    {{"MODULEID", 1}, {"USERCODE", group}}, true);
        while (q.next())
            out << q.value(2).toString();
        return out;
    };
    EXPECT_EQ(titles("G"), QStringList({"Kategori", "Altında", "Diğer"}));
    setup->execute("INSERT INTO RT_USERRIGHTS (USERCODE, RIGHTS, REPORTID) VALUES ('G', 0, 1)");
    // The rights row with REPORTID 1 hides the category and the report under it, leaving only
    // "Diğer".
    EXPECT_EQ(titles("G"), QStringList({"Diğer"}));
    // A user code holding quotes is bound as a plain value, matches no rights row and hides
    // nothing.
    EXPECT_EQ(titles("G' OR '1'='1"), QStringList({"Kategori", "Altında", "Diğer"}));
}

// Every database test above runs once for each backend in AllBackends.
INSTANTIATE_TEST_SUITE_P(Backends, ReportDesignerDb, ::testing::ValuesIn(AllBackends),
                         BackendParamName());

// The legacy conversion works on files only.
class ReportDesignerRpr : public ::testing::Test
{
protected:
    // Gives each test its own program folder, where the RPR files are written.
    TempHome home;
};

TEST_F(ReportDesignerRpr, ConvertsTheFileChosenInTheProgramFolder)
{
    // A legacy file: its SQL line, a caption line, a dashed rule, a field line, then a total line
    // and another rule.
    const QByteArray file = "SELECT ADI, SOYADI FROM MUSTERI order by ADI\r\n"
                            "Adi        Soyadi\r\n"
                            "---------- ----------\r\n"
                            "[ADI     ] [~SOYADI:N]\r\n"
                            "  Toplam\r\n"
                            "----------\r\n";
    home.writeFile("RPR/MUSTERI.RPR", file);
    const QString master = GuidText(QUuid::createUuid());
    // Without a file name, an open-file prompt asks for one.
    expectInput(Kind::OpenFile, "", home.file("RPR/MUSTERI.RPR"));
    auto d = TNorReportDesigner::CreateNewReportFromRprFile(4, QString(), master);
    ASSERT_NE(d, nullptr);
    // The prompt opens in the program's RPR folder with an *.rpr filter.
    EXPECT_EQ(shownPrompts().back().value, nv::programPath("RPR"));
    EXPECT_EQ(shownPrompts().back().filter, "*.rpr");
    // "order by" is cut off without regard to case, and the space before it stays.
    EXPECT_EQ(d->ReportSqlText(), "SELECT ADI, SOYADI FROM MUSTERI ");
    EXPECT_EQ(d->ReportCaption(), "");
    EXPECT_EQ(d->RprName(), "MUSTERI.RPR");
    // Each bracketed field becomes a section in a UTF-8 text led by a byte-order mark. The caption
    // comes from the line above it, and "~" and ":N" are dropped from the field name.
    EXPECT_EQ(d->GridDesign(), QByteArray("\xEF\xBB\xBF") +
                                   "[ADI     ]\r\nIndex=1\r\nID=2\r\nCaption=Adi\r\n"
                                   "FieldName=ADI     \r\nVisible=1\r\n"
                                   "[SOYADI]\r\nIndex=7\r\nID=8\r\nCaption=Soyadi\r\n"
                                   "FieldName=SOYADI\r\nVisible=1\r\n");
    // The converted definition is new and designed, with the module and master GUID given.
    EXPECT_TRUE(d->isNew());
    EXPECT_TRUE(d->isDesigned());
    EXPECT_EQ(d->Aktif_Modul, 4);
    EXPECT_EQ(GuidText(d->MasterGuid()), master);
    EXPECT_FALSE(d->ReportId().isNull());
}

TEST_F(ReportDesignerRpr, TitlesCancelAndOtherFiles)
{
    // The legacy code page: "MÜŞTERİ LİSTESİ".
    home.writeFile("RPR/A.RPR", "select * from T ORDER BY X\r\n    R A P O R U  \r\n"
                                " M\xDC\xDETER\xDD L\xDDSTES\xDD \r\nalt sat\xFDr\r\n");
    auto d = TNorReportDesigner::CreateNewReportFromRprFile(1, home.file("RPR/A.RPR"), QString());
    ASSERT_NE(d, nullptr);
    // "ORDER BY X" is cut off in upper case too.
    EXPECT_EQ(d->ReportSqlText(), "select * from T ");
    EXPECT_EQ(d->ReportCaption(), "MÜŞTERİ LİSTESİ");
    // With no bracketed field line, there is no grid layout.
    EXPECT_TRUE(d->GridDesign().isEmpty());
    // An empty master text gives the null GUID.
    EXPECT_TRUE(d->MasterGuid().isNull());

    home.writeFile("RPR/B.TXT", "SELECT 1\r\n");
    expectInput(Kind::OpenFile, "", "", Answer::Cancel);
    // A cancelled prompt gives nullptr.
    EXPECT_EQ(TNorReportDesigner::CreateNewReportFromRprFile(1, "", ""), nullptr);
    expectInput(Kind::OpenFile, "", home.file("RPR/B.TXT"));
    // A chosen file that is not .RPR also gives nullptr.
    EXPECT_EQ(TNorReportDesigner::CreateNewReportFromRprFile(1, "", ""), nullptr);
    // A missing file, or a master text that is not a GUID, throws.
    EXPECT_THROW(TNorReportDesigner::CreateNewReportFromRprFile(1, home.file("RPR/YOK.RPR"), ""),
                 nv::Error);
    EXPECT_THROW(TNorReportDesigner::CreateNewReportFromRprFile(1, home.file("RPR/A.RPR"), "x"),
                 nv::Error);
}

} // namespace
} // namespace nvtest
