// The second standard window opened through the opener on both back ends: the count texts,
// the pages it keeps, rights, keys, the detail caption and balance, the reconnect, the wheel
// and the active parameters.
#include "opening/rights_rows.h"
#include "ado/std_ado_windows.h"

#include "core/data/ddset.h"
#include "core/data/fsdm.h"
#include "core/data/settings.h"
#include "core/data/values.h"
#include "forms/base/form_globals.h"
#include "forms/base/page_control.h"
#include "forms/base/rights_key.h"
#include "modal_script.h"
#include "platform/grid/editors/db_editors.h"
#include "platform/grid/views/db_grid.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QScopeGuard>
#include <QTest>
#include <QWheelEvent>

using namespace nv::forms;
using nv::core::FSDM;
using nv::core::gv;
using nv::prompt::Kind;

namespace adotest {
namespace {

TEST(StdAdoTexts, RecordCountsAsTheListShowsThem)
{
    struct Case
    {
        qint64 count;
        const char *eTop;
        bool english;
        const char *text;
    };
    const Case cases[] = {
        {12, "", false, "Toplam : 12 Kayıt"},
        {12, "", true, "Total : 12 Records"},
        {12, "1000", false, "Toplam : 12 Kayıt"},
        {1000, "1000", false, "İlk 1000 Kayıt ... Hepsi İçin % İle Filitreleyiniz... "},
        {0, "0", false, "Toplam : 0 Kayıt"},
        {150000, "", false, "Toplam : 150.000 Kayıt"},
        {1234567, "1000", true, "Total : 1.234.567 Records"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(RecordCountText(c.count, QString::fromLatin1(c.eTop), c.english),
                  QString::fromUtf8(c.text));
    }
}

TEST(StdAdoTexts, PlaceholdersAreFilledInOnePass)
{
    const QHash<QString, QString> values = {{"ADI", ":ADI"}, {"SOYADI", "Veli"}, {"X", ":X :X"}};
    const auto value = [&](const QString &n) { return values.value(n); };
    struct Case
    {
        const char *text;
        const char *filled;
    };
    const Case cases[] = {
        {"Müşteri :ADI :SOYADI", "Müşteri :ADI Veli"},
        {":X", ":X :X"},
        {"A :YOK B", "A  B"},
        {"son:", "son"},
        {"düz metin", "düz metin"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FillPlaceholders(QString::fromUtf8(c.text), value), QString::fromUtf8(c.filled));
}

TEST(StdAdoTexts, RecordPageEditorsGoInRowsAndGroups)
{
    // Three pairs: 400 - 37.5 gives a first top of 181; a pair passing 500 goes a row lower.
    const auto three = RecordEditorPlaces({false, false, false});
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three[0].top, 181);
    EXPECT_EQ(three[0].left, 15);
    EXPECT_EQ(three[1].left, 385);
    EXPECT_EQ(three[2].top, 206);
    EXPECT_EQ(three[2].left, 15);
    // A group start at the left edge adds 10, elsewhere 35.
    const auto groups = RecordEditorPlaces({true, false, true});
    EXPECT_EQ(groups[0].top, 191);
    // The first pair sits at 181 + 10 for its group start, giving 191. The third item wraps to the
    // left at 191 + 25, and its own group start adds 10, giving 226.
    EXPECT_EQ(groups[2].top, 226);
    EXPECT_EQ(groups[2].left, 15);
    // Many fields start at 15.
    EXPECT_EQ(RecordEditorPlaces(std::vector<bool>(40, false))[0].top, 15);
}

TEST_P(StdAdoTest, OpensWithItsPagesCaptionAndCount)
{
    // The limit of 1000 is far above the three seeded rows, so the count shows the plain total.
    gv().StdRecordCount = QStringLiteral("1000");
    TFMusteri *w = open();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->tDBG->recordCount(), 3);
    EXPECT_EQ(w->LCount->text(), QStringLiteral("Toplam : 3 Kayıt"));
    EXPECT_EQ(w->PC->activePageName(), QStringLiteral("TSG"));
    EXPECT_TRUE(w->PC->page(QStringLiteral("TSR")));
    EXPECT_TRUE(w->PC->page(QStringLiteral("TSD")));
    EXPECT_FALSE(w->RDBD->isHidden());
    EXPECT_EQ(w->LBul->text().toUpper(), QStringLiteral("ID"));
    EXPECT_TRUE(w->BBul->text().startsWith(QStringLiteral("&Bul  ")));
    EXPECT_EQ(w->PupM->actions().size(), 16);
    // The layout file holds the row limit, which becomes the module's.
    EXPECT_TRUE(home->readFile(QStringLiteral("Tnm/FMUSTERI.Tnm")).contains("1000"));

    // A row limit reached shows the cut.
    w->close();
    // Rewrites the layout file with a limit of 2. On reopening, the module value follows, two rows
    // load, and the count equals the limit, which gives the cut text.
    home->writeFile(QStringLiteral("Tnm/FMUSTERI.Tnm"),
                    QStringLiteral("[Max]\nAçılırken Max Kayıt=2\n").toUtf8());
    w = open();
    ASSERT_TRUE(w);
    EXPECT_EQ(gv().StdRecordCount, QStringLiteral("2"));
    EXPECT_EQ(w->tDBG->recordCount(), 2);
    EXPECT_EQ(w->LCount->text(),
              QStringLiteral("İlk 2 Kayıt ... Hepsi İçin % İle Filitreleyiniz... "));
}

TEST_P(StdAdoTest, AWindowWithoutEditorsOrDetailLosesThosePages)
{
    // A bare window with no editors and no detail dataset. It is built directly rather than
    // through open(), so it is released with FreeForm at the end.
    auto *w = new TFStdAdo;
    w->setObjectName(QStringLiteral("FBOS"));
    // The table is set before the creation step runs, so that step has a list to open.
    w->tDBG->eTableName = QStringLiteral("MUSTERI");
    w->runCreateStep();
    w->show();
    EXPECT_FALSE(w->PC->page(QStringLiteral("TSR")));
    EXPECT_FALSE(w->PC->page(QStringLiteral("TSD")));
    EXPECT_TRUE(w->RDBD->isHidden());
    // New works in the grid then.
    w->NewRecClick();
    EXPECT_EQ(w->tDBG->state(), nv::db::DataSetState::Insert);
    EXPECT_EQ(w->IslemMode, QStringLiteral("EKLE"));
    w->tDBG->cancel();
    FreeForm(w);
}

TEST_P(StdAdoTest, RightsOfTheLevelWithoutARowAndOfARowUnderTheCaption)
{
    // Rights checking is on for level 2 of group GRUP, which has no rights row yet. With no row,
    // EditRec and DeleteRec are disabled and the grid is read-only.
    gv().RightsCheckOn = true;
    gv().UserLevel = 2;
    FSDM->UserG = QStringLiteral("GRUP");
    TFMusteri *w = open();
    ASSERT_TRUE(w);
    const auto enabled = [&w] {
        QStringList out;
        for (QPushButton *b : {w->NewRec, w->EditRec, w->DeleteRec, w->SelectRec, w->CloneRec,
                               w->PrintRec, w->Report, w->BtnDetay})
            if (b->isEnabled())
                out << b->objectName();
        return out;
    };
    EXPECT_EQ(enabled(), (QStringList{"NewRec", "SelectRec", "CloneRec", "PrintRec", "Report",
                                      "BtnDetay"}));
    EXPECT_TRUE(w->DBG->isReadOnly());
    w->close();

    // A row under the caption as designed (Turkish letters kept), the menu row likewise.
    rightsrows::grantRights(QStringLiteral("GRUP"), QStringLiteral("Müşteri Kartı"), {1, 3, 5});
    rightsrows::grantRights(QStringLiteral("GRUP"), QStringLiteral("Müşteri Kartı Menu"), {2});
    nv::core::ResetCaches();
    gv().TranslationOn = true;
    w = open();
    ASSERT_TRUE(w);
    for (const char *item : {"Bir", "İki", "Üç"})
        w->StdMenu->addAction(QString::fromUtf8(item));
    // The menu items were added after the window opened, so Yetkilendirme is applied again to
    // cover them. The menu grant {2} enables only the second of the three items.
    w->Yetkilendirme(FSDM->UserG, RightsKey(w), w->StdMenu);
    EXPECT_EQ(enabled(), (QStringList{"EditRec", "SelectRec"}));
    EXPECT_FALSE(w->DBG->isReadOnly());
    QList<bool> menu;
    for (QAction *a : w->StdMenu->actions())
        menu << a->isEnabled();
    EXPECT_EQ(menu, (QList<bool>{false, true, false}));
    // The caption shown is the placeholder word; the key stays the caption as designed.
    EXPECT_EQ(w->windowTitle(), QStringLiteral("DELVO"));
    EXPECT_EQ(RightsKey(w), QStringLiteral("Müşteri Kartı"));
    gv().TranslationOn = false;
}

TEST_P(StdAdoTest, EscReturnsOrClosesByPageAndOpeningPage)
{
    TFMusteri *w = open();
    ASSERT_TRUE(w);
    // Focus and key handling need the window active, so the test waits for that before each Esc.
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    w->BtnDetayClick();
    ASSERT_EQ(w->PC->activePageName(), QStringLiteral("TSD"));
    w->DBD->setFocus();
    QTest::keyClick(w->DBD, Qt::Key_Escape);
    EXPECT_EQ(w->PC->activePageName(), QStringLiteral("TSG"));
    // QPointer turns null if closing deletes the window, so the check holds whether the window is
    // hidden or gone.
    QPointer<TFMusteri> alive(w);
    w->DBG->setFocus();
    QTest::keyClick(w->DBG, Qt::Key_Escape);
    EXPECT_TRUE(alive.isNull() || !alive->isVisible());

    // While a record is edited Esc neither closes nor leaves the record page.
    w = open();
    ASSERT_TRUE(w);
    w->EditRecClick();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    w->EADI->setFocus();
    QTest::keyClick(static_cast<QWidget *>(w->EADI), Qt::Key_Escape);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->PC->activePageName(), QStringLiteral("TSR"));
    EXPECT_EQ(w->tDBG->state(), nv::db::DataSetState::Edit);
    w->BtnVazgecClick();
    EXPECT_EQ(w->PC->activePageName(), QStringLiteral("TSG"));
    EXPECT_EQ(w->tDBG->state(), nv::db::DataSetState::Browse);
    w->close();

    // Opened on the record page, a browsing list closes the window.
    w = open(1, QStringLiteral("ID=2"));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->PC->activePageName(), QStringLiteral("TSR"));
    EXPECT_EQ(w->IslemMode, QStringLiteral("YENILE"));
    w->tDBG->cancel();
    alive = w;
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    w->EADI->setFocus();
    QTest::keyClick(static_cast<QWidget *>(w->EADI), Qt::Key_Escape);
    EXPECT_TRUE(alive.isNull() || !alive->isVisible());
}

TEST_P(StdAdoTest, CtrlDeleteNeverDeletesARow)
{
    TFMusteri *w = open();
    ASSERT_TRUE(w);
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    w->DBG->setFocus();
    QTest::keyClick(w->DBG, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(w->tDBG->recordCount(), 3);
    // Both the loaded dataset and the table itself are checked, so a deletion that only reached
    // one of them would still fail.
    EXPECT_EQ(column(QStringLiteral("SELECT ID FROM MUSTERI")).size(), 3);
}

TEST_P(StdAdoTest, EnterWalksTheColumnsOfAGridAndAppendsPastTheLast)
{
    TFMusteri *w = open();
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->tDBG->locate(QStringLiteral("ID"), 1));
    w->EditRecClick();
    ASSERT_EQ(w->PC->activePageName(), QStringLiteral("TSR"));
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    w->RDBD->setFocus();
    // RDBD shows the notes of tNot, whose columns run NID, MUSID and NOTU.
    auto *gc = w->RDBD->controller();
    gc->focusFirstVisibleColumn();
    const auto column = [gc] { return gc->focusedColumn()->fieldName().toUpper(); };
    ASSERT_EQ(column(), QStringLiteral("NID"));
    QTest::keyClick(w->RDBD, Qt::Key_Return);
    EXPECT_EQ(column(), QStringLiteral("MUSID"));
    QTest::keyClick(w->RDBD, Qt::Key_Return);
    EXPECT_EQ(column(), QStringLiteral("NOTU"));
    // Return past the last column appends a tNot row in Insert state and wraps focus back to NID.
    // Both datasets are then cancelled, since EditRecClick left tDBG in Edit.
    QTest::keyClick(w->RDBD, Qt::Key_Return);
    EXPECT_EQ(w->tNot->state(), nv::db::DataSetState::Insert);
    EXPECT_EQ(column(), QStringLiteral("NID"));
    w->tNot->cancel();
    w->tDBG->cancel();
}

TEST_P(StdAdoTest, DetailCaptionAndBalanceTexts)
{
    // Row 1's name becomes the literal ":ADI", so the caption shows that a filled-in value is not
    // filled again.
    FSDM->DB->execute(QStringLiteral("UPDATE MUSTERI SET ADI = ':ADI' WHERE ID = 1"));
    TFMusteri *w = open();
    ASSERT_TRUE(w);
    w->CTSD = QStringLiteral("Müşteri :ADI :SOYADI");
    w->BtnDetayClick();
    EXPECT_EQ(w->Panel1->text(), QStringLiteral("Müşteri :ADI Veli"));
    EXPECT_EQ(w->tHar->recordCount(), 2);
    // Debit 100, credit 40,50: the debit/credit balance text.
    EXPECT_TRUE(w->DBakiye->text().contains(QStringLiteral("59,50"))) << w->DBakiye->text().toStdString();
    w->BitBtn1Click();
    EXPECT_EQ(w->PC->activePageName(), QStringLiteral("TSG"));
    EXPECT_FALSE(w->tHar->isActive());

    // Debit only.
    w->tHar->setCommandText(
        QStringLiteral("SELECT HID, MUSID, BORC FROM MUSHAREKET WHERE MUSID = :ID ORDER BY HID"));
    w->BtnDetayClick();
    EXPECT_EQ(w->DBakiye->text(), QStringLiteral("Bakiye : ") + QStringLiteral("100,00").rightJustified(18));
}

TEST_P(StdAdoTest, TheListOpensAgainAfterItsConnectionWasLost)
{
    QStringList status;
    nv::core::hooks().showStatus = [&](const QString &t) { status << t; };
    // The guard clears the status hook even when an ASSERT returns early, so later tests do not
    // write into this local list.
    const auto unhook = qScopeGuard([] { nv::core::hooks().showStatus = {}; });
    nvtest::loseConnection(*FSDM->DB);
    TFMusteri *w = open();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->tDBG->recordCount(), 3);
    // Only on PostgreSQL does the lost connection show the status message and the dark red panel
    // colour (128, 0, 0). On every back end, the list still loads its three rows.
    const bool killed = GetParam() == nvtest::Backend::PostgreSQL;
    EXPECT_EQ(status.contains(QStringLiteral("Bağlantı Açılıp Kapatıldı")), killed);
    EXPECT_EQ(w->Panel1->palette().color(QPalette::Window) == QColor(128, 0, 0), killed);
}

TEST_P(StdAdoTest, TheWheelMovesTheListByTheWheelLines)
{
    TFMusteri *w = open();
    ASSERT_TRUE(w);
    // One wheel notch (120) with two scroll lines moves the list two rows, from record 0 to 2 and
    // back.
    QApplication::setWheelScrollLines(2);
    w->tDBG->first();
    const QPointF at(10, 10);
    QWheelEvent down(at, w->DBG->viewport()->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, -120),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w->DBG->viewport(), &down);
    EXPECT_EQ(w->tDBG->recNo(), 2);
    QWheelEvent up(at, w->DBG->viewport()->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, 120),
                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w->DBG->viewport(), &up);
    EXPECT_EQ(w->tDBG->recNo(), 0);
    // Restores Qt's default of three lines, so later tests do not inherit the changed value.
    QApplication::setWheelScrollLines(3);
}

TEST_P(StdAdoTest, ActiveParametersListNoPasswordNorConnectionString)
{
    gv().DbPassword = QStringLiteral("GizliParola1");
    gv().ConnectionOverride = QStringLiteral("Provider=SQLOLEDB;Password=GizliParola2");
    gv().DbLoginName = QStringLiteral("sa");
    // The company title is set to text shaped like a connection string, so the dialog is checked
    // to leave that entry out as well.
    gv().CompanyTitle = QStringLiteral("Data Source=x;User ID=y");
    TFMusteri *w = open();
    ASSERT_TRUE(w);
    // The hook reports the system password as accepted, so the menu action opens the dialog
    // without asking for it.
    formHooks().checkSystemPassword = [] { return true; };
    nvtest::expectModal(QStringLiteral("FAktifParametreler"), [](QDialog *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Aktif Parametre Listesi"));
        auto *t = d->findChild<QTableWidget *>();
        ASSERT_TRUE(t);
        QStringList names, values;
        for (int i = 0; i < t->rowCount(); ++i) {
            names << t->item(i, 0)->text();
            values << t->item(i, 1)->text();
        }
        EXPECT_TRUE(names.contains(QStringLiteral("StdRecordCount")));
        EXPECT_TRUE(names.contains(QStringLiteral("DbLoginName")));
        for (const char *n : {"DbPassword", "ConnectionOverride", "CompanyTitle"})
            EXPECT_FALSE(names.contains(QString::fromLatin1(n))) << n;
        EXPECT_FALSE(values.join(u'|').contains(QStringLiteral("GizliParola")));
        d->done(mrOk);
    });
    w->PupM->findChild<QAction *>(QStringLiteral("AktifParametreler1"))->trigger();
    // The parameter dialog ran exactly once and was the only modal dialog shown.
    EXPECT_EQ(nvtest::modalRuns(), QStringList{QStringLiteral("FAktifParametreler")});
}

// Runs this suite once for each back end in nvtest::AllBackends.
INSTANTIATE_TEST_SUITE_P(Backends, StdAdoTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
} // namespace adotest
