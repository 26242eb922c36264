// The address book on both back ends: its list and record page, the current accounts copied in,
// mail and web addresses, the print items and the bulk SMS over its selected rows.
#include "modal_script.h"
#include "sms_fixture.h"

#include "core/data/fsdm.h"
#include "core/data/protected_settings.h"
#include "core/data/settings.h"
#include "core/data/values.h"
#include "forms/ado/std_ado_window.h"
#include "forms/base/form_registry.h"
#include "forms/base/virtual_keys.h"
#include "messaging/rehber.h"
#include "messaging/send_sms.h"
#include "platform/db/connection.h"
#include "platform/db/dataset_field.h"
#include "platform/grid/editors/db_editors.h"
#include "platform/grid/controller/grid_column.h"
#include "platform/grid/controller/grid_controller.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QXmlStreamReader>

using namespace nv::messaging;
using nv::prompt::Answer;
using nv::prompt::Kind;
using nvtest::HttpStub;

namespace
{

// Each test gets its home and database from ModuleTest, with rights checks off and the SMS
// deployment pointed at the local HTTP stub, whose requests the SMS tests read back.
class RehberTest : public nvtest::ModuleTest
{
protected:
    void SetUp() override
    {
        ModuleTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        nv::core::gv().RightsCheckOn = false;
        nvtest::writeSmsDeployment(*home, stub.url(QString()));
        nvtest::setUpSmsValues();
    }
    void TearDown() override
    {
        // The window goes first, then the SMS values; the active module is set to 4, undoing the 1
        // that ModuleOneOffersNoAccountCopy sets.
        window.reset();
        resetSmsValues();
        nv::core::gv().ActiveModule = 4;
        ModuleTest::TearDown();
    }

    static nv::db::Connection &db() { return *nv::core::FSDM->DB; }
    static QStringList column(const QString &sql) { return nvtest::firstColumn(db(), sql); }

    // Rows of the book: name, mobile, e-mail, web.
    void addPeople(const QList<QStringList> &rows)
    {
        for (const QStringList &r : rows)
            db().execute(QStringLiteral("INSERT INTO REHBER (ADISOYADI, CEPTEL, EMAIL, WEB) "
                                        "VALUES (:A, :C, :E, :W)"),
                         {{"A", r.value(0)},
                          {"C", r.value(1).isEmpty() ? QVariant() : r.value(1)},
                          {"E", r.value(2).isEmpty() ? QVariant() : r.value(2)},
                          {"W", r.value(3).isEmpty() ? QVariant() : r.value(3)}});
    }

    TFRehber *open()
    {
        // The reset frees any window from an earlier call; the action list's idle updates are
        // turned off before the window is shown.
        window.reset(static_cast<TFRehber *>(nv::forms::CreateForm(QStringLiteral("TFRehber"))));
        window->StdActList->setIdleUpdates(false);
        window->show();
        return window.get();
    }
    // Selects the list's rows at these positions.
    void select(std::initializer_list<int> rows)
    {
        // Rows are selected by row id, looked up from their position in the list dataset, after
        // clearing the earlier selection.
        nv::grid::GridController *g = window->DBG->controller();
        g->clearSelection();
        for (int r : rows)
            g->setRowSelected(window->tDBG->rowIdAt(r), true);
    }
    QString startedDocument() const
    {
        // Gives the first argument of the last recorded program, or an empty string if none was
        // started.
        const auto &started = nvtest::startedPrograms();
        return started.empty() ? QString() : started.back().arguments.value(0);
    }

    HttpStub stub;
    // Freed through FreeWindow rather than plain delete, on reset or when the fixture ends.
    std::unique_ptr<TFRehber, nvtest::FreeWindow> window;
};

TEST_P(RehberTest, TheListShowsSevenColumnsAtFirstAndHoldsAllButTwo)
{
    open();
    EXPECT_EQ(window->windowTitle().left(6), QStringLiteral("Rehber"));
    QStringList visible, all;
    // Hidden columns are included: seven show, 34 exist, and ADRESTUR and FIRMAID are left out
    // entirely.
    for (nv::grid::GridColumn *c : window->DBG->controller()->columns()) {
        all << c->fieldName();
        if (c->visible())
            visible << c->fieldName();
    }
    EXPECT_EQ(visible,
              (QStringList{"ADISOYADI", "FIRMA", "EMAIL", "ISTEL", "CEPTEL", "GRUBU", "GOREVI"}));
    EXPECT_EQ(all.size(), 34);
    EXPECT_EQ(window->DBG->controller()->columnByFieldName("EMAIL")->caption(), "EMail");
    EXPECT_FALSE(all.contains("ADRESTUR"));
    EXPECT_FALSE(all.contains("FIRMAID"));
    EXPECT_TRUE(nv::forms::IsFormClassRegistered(QStringLiteral("TFRehber")));
    EXPECT_EQ(window->SMSGonder1->shortcut(), QKeySequence(Qt::Key_F2));
    EXPECT_EQ(window->CariKartlariEkle1->shortcut(), QKeySequence(Qt::Key_F3));
    EXPECT_EQ(window->EMailAt1->shortcut(), QKeySequence(Qt::Key_F4));
}

TEST_P(RehberTest, TheListWindowsKeyOpensTheAddressBookByItsClassName)
{
    open();
    nvtest::expectModal("FREHBER", nv::forms::mrCancel);
    // VK_F1 + 10 is F11, so Ctrl+Shift+F11 asks for the modal window named by its class, answered
    // here with cancel.
    int key = nv::forms::VK_F1 + 10;
    window->FormKeyDown(key, nv::forms::TShiftState(nv::forms::ssCtrl | nv::forms::ssShift));
    EXPECT_EQ(nvtest::modalRuns(), QStringList{"FREHBER"});
}

TEST_P(RehberTest, TheRecordPageStoresTheNoteUnderItsReservedName)
{
    addPeople({{"Ali"}});
    open();
    window->tDBG->edit();
    window->tDBG->fieldByName("NOT")->setValue(QStringLiteral("not & not"));
    window->tDBG->fieldByName("NOTLAR")->setValue(QStringLiteral("görüşme"));
    window->tDBG->post();
    // NOT is an SQL keyword, so the column is read through the dialect's quoted identifier; NOTLAR
    // needs no quoting.
    const QString quoted = db().dialect().identifier("NOT");
    EXPECT_EQ(column("SELECT " + quoted + " FROM REHBER"), QStringList{"not & not"});
    EXPECT_EQ(column("SELECT NOTLAR FROM REHBER"), QStringList{QStringLiteral("görüşme")});
    EXPECT_EQ(window->mmNOT->toPlainText(), "not & not");
    EXPECT_EQ(window->PCAdres->tabText(0), "Adresler");
    EXPECT_EQ(window->PCAdres->tabText(1), "Notlar");
    // Only with NV_SCREENS set: the record page is filled with sample values and saved as a
    // picture.
    if (const QString screens = qEnvironmentVariable("NV_SCREENS"); !screens.isEmpty()) {
        window->tDBG->edit();
        const std::pair<const char *, const char *> sample[] = {
            {"FIRMA", "Deniz Otel A.Ş."}, {"GOREVI", "Satış Müdürü"}, {"CEPTEL", "905551112233"},
            {"EMAIL", "ali@example.org"}, {"WEB", "example.org"}, {"GRUBU", "VIP"},
            {"CINSIYETI", "Bay"}, {"YAZISMA", "IS"}, {"ISADRES", "Liman Cad. 5"},
            {"ISADRES3", "İzmir"}, {"ISTEL", "902321112233"}};
        for (const auto &[field, value] : sample)
            window->tDBG->fieldByName(field)->setValue(QString::fromUtf8(value));
        window->tDBG->post();
        window->resize(1000, 720);
        window->PC->setActivePage(QStringLiteral("TSR"));
        QApplication::processEvents();
        window->grab().save(screens + "/sms-rehber.png");
    }
}

TEST_P(RehberTest, ChoiceListsComeFromTheOptionFilesAndTheGroupButtonReloads)
{
    // The CRLF lines of the option file become the group choices.
    home->writeFile("OPT/TelGrup.txt", "A\r\nB\r\n");
    open();
    EXPECT_EQ(window->cbGRUBU->items(), (QStringList{"A", "B"}));
    // No gender file: the designed list, written as the file.
    EXPECT_EQ(window->cbCINSIYETI->items(), (QStringList{"Bay", "Bayan"}));
    EXPECT_EQ(home->readFile("OPT/Cins.txt"), "Bay\r\nBayan\r\n");
    EXPECT_EQ(window->cbYAZISMA->items(), (QStringList{"EV", "IS", "EMAIL"}));

    // The file is changed before the click; after starting the file's opener, the button reloads
    // the list, which then holds only C.
    home->writeFile("OPT/TelGrup.txt", "C\r\n");
    window->btnGrup->click();
    EXPECT_TRUE(startedDocument().endsWith("OPT/TelGrup.txt"));
    EXPECT_EQ(window->cbGRUBU->items(), QStringList{"C"});
}

TEST_P(RehberTest, WithoutAGroupFileTheDefaultGroupsAreOffered)
{
    open();
    const QStringList groups = window->cbGRUBU->items();
    ASSERT_EQ(groups.size(), 13);
    EXPECT_EQ(groups.first(), "VIP");
    EXPECT_EQ(groups.last(), "AKADEMISYEN");
    EXPECT_TRUE(groups.contains(QStringLiteral("ÖĞRENCİ")));
}

TEST_P(RehberTest, CurrentAccountsAreAddedOnceEachAndCutToTheirColumns)
{
    // The accounts come from the QMUH_HESAP view, made here over a plain table; the next test
    // shows the error when the view is missing.
    db().execute("CREATE TABLE CARI_KART (UNVANI VARCHAR(100), ADRES1 VARCHAR(100), "
                 "ADRES2 VARCHAR(100), EMAIL VARCHAR(100), GSM VARCHAR(30), FAX VARCHAR(30), "
                 "TEL1 VARCHAR(30), TEL2 VARCHAR(30), GRUBU VARCHAR(30), STATUSU VARCHAR(40))");
    db().execute("CREATE VIEW QMUH_HESAP AS SELECT * FROM CARI_KART");
    // Seventy characters, which the copy cuts to the 50 the book keeps.
    const QString longTitle = QString(70, u'U');
    db().execute("INSERT INTO CARI_KART (UNVANI, ADRES1, GSM, GRUBU, STATUSU) VALUES "
                 "('Ali Cari', 'Adres', '905551112233', 'GRUP-UZUN-ADI', 'Aktif'), "
                 "('Veli Cari', NULL, NULL, NULL, NULL), ('" +
                 longTitle + "', NULL, NULL, NULL, NULL)");
    // A name without a value and one already in the book with blanks around it.
    db().execute("INSERT INTO REHBER (ADISOYADI) VALUES (NULL), (' Veli Cari ')");
    open();
    // Run twice with Yes: the second run finds every account already present and adds nothing.
    for (int run = 0; run < 2; ++run) {
        nvtest::expectPrompt(Kind::Question, "Rehberde Olmayan Cari Kartlar Eklenecektir",
                             Answer::Yes);
        window->CariKartlariEkle1->trigger();
    }
    // ' Veli Cari ' counts as present despite its blanks and is kept as written; the NULL-name row
    // is filtered out here, and COUNTER gives insertion order.
    EXPECT_EQ(column("SELECT ADISOYADI FROM REHBER WHERE ADISOYADI IS NOT NULL ORDER BY COUNTER"),
              (QStringList{" Veli Cari ", "Ali Cari", QString(50, u'U')}));
    // GRUP-UZUN-ADI has 13 characters and is cut to 10.
    EXPECT_EQ(column("SELECT GRUBU FROM REHBER WHERE ADISOYADI = 'Ali Cari'"),
              QStringList{"GRUP-UZUN-"});
    // GSM goes to CEPTEL, ADRES1 to ISADRES and STATUSU to ISADRES3, joined here into one value to
    // check all three.
    EXPECT_EQ(
        column("SELECT CEPTEL || ISADRES || ISADRES3 FROM REHBER WHERE ADISOYADI = 'Ali Cari'"),
        QStringList{"905551112233AdresAktif"});
    EXPECT_TRUE(window->tDBG->isActive());
    // Four rows: the NULL name, Veli, Ali and the long title, with the list reopened.
    EXPECT_EQ(window->tDBG->recordCount(), 4);

    // Declining adds nothing, leaving the four rows.
    nvtest::expectPrompt(Kind::Question, "Rehberde Olmayan", Answer::No);
    window->CariKartlariEkle1->trigger();
    EXPECT_EQ(column("SELECT COUNT(*) FROM REHBER"), QStringList{"4"});
}

TEST_P(RehberTest, WithoutTheAccountsViewTheStatementsErrorIsShownAndTheListReopens)
{
    addPeople({{"Ali"}});
    open();
    nvtest::expectPrompt(Kind::Question, "Rehberde Olmayan", Answer::Yes);
    // An error prompt with any text; afterwards the list is open again with its one row.
    nvtest::expectPrompt(Kind::Error, "");
    window->CariKartlariEkle1->trigger();
    EXPECT_TRUE(window->tDBG->isActive());
    EXPECT_EQ(window->tDBG->recordCount(), 1);
}

TEST_P(RehberTest, ModuleOneOffersNoAccountCopy)
{
    nv::core::gv().ActiveModule = 1;
    open();
    // For module 1 the item is hidden, and triggering it anyway asks no question.
    EXPECT_FALSE(window->CariKartlariEkle1->isVisible());
    window->CariKartlariEkle1->trigger();
    EXPECT_TRUE(nvtest::shownPrompts().empty());
}

TEST_P(RehberTest, MailToTheSelectedRowsListsTheirAddressesLastFirst)
{
    // Veli has no address and row 3's address carries a query part; only the first three rows are
    // selected for F4.
    addPeople({{"Ali", "", "a@x"}, {"Veli"}, {"Can", "", "b@y"}, {"Kötü", "", "a@x?attach=x"}});
    open();
    select({0, 1, 2});
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // F4 is sent to the grid rather than to the action, so the shortcut has to reach the item
    // through the active window.
    QTest::keyClick(window->DBG, Qt::Key_F4);
    ASSERT_EQ(nvtest::startedPrograms().size(), 1u) << "F4 runs the item";
    EXPECT_EQ(nvtest::startedPrograms().back().program, "xdg-open");
    // Selected rows are visited last first, and rows without an address are skipped: Can's b@y,
    // then Ali's a@x, each followed by ';'.
    EXPECT_EQ(startedDocument(), "mailto:b@y;a@x;");

    select({0, 3});
    // An address with a query part stops the whole mail with an error naming it, even though row
    // 0's address is fine.
    nvtest::expectPrompt(Kind::Error, "a@x?attach=x");
    window->EMailAt1->trigger();
    EXPECT_EQ(nvtest::startedPrograms().size(), 1u) << "nothing handed on";
}

TEST_P(RehberTest, TheEmailButtonEncodesTheUserNameAsTheBody)
{
    addPeople({{"Ali", "", "a@x"}});
    nv::core::FSDM->UserName = QStringLiteral("Ali & Veli?");
    open();
    window->btnEmail->click();
    // The body is percent-encoded: space as %20, & as %26 and ? as %3F.
    EXPECT_EQ(startedDocument(), "mailto:a@x?body=Ali%20%26%20Veli%3F");
}

TEST_P(RehberTest, TheWebButtonOpensOnlyWebAddresses)
{
    struct Case {
        const char *web;
        const char *opened; // null: refused
    };
    const Case cases[] = {
        {"example.org", "http://example.org"},
        {"https://example.org/a b", "https://example.org/a%20b"},
        {"file:///etc/passwd", nullptr},
        {"/usr/bin/xterm", nullptr},
        {"javascript:alert(1)", nullptr},
    };
    for (const Case &c : cases)
        addPeople({{"Kişi", "", "", c.web}});
    open();
    int row = 0;
    size_t started = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.web);
        // Relies on the list keeping insertion order, so the row at position n holds case n.
        window->tDBG->gotoRowId(window->tDBG->rowIdAt(row++));
        if (!c.opened)
            nvtest::expectPrompt(Kind::Error, "Web adresi http ya da https olmalıdır");
        window->btnWeb->click();
        if (c.opened) {
            ASSERT_EQ(nvtest::startedPrograms().size(), ++started);
            EXPECT_EQ(startedDocument(), c.opened);
        }
        // A refused address starts nothing, so the count stays where it was.
        EXPECT_EQ(nvtest::startedPrograms().size(), started);
    }
}

TEST_P(RehberTest, ThePrintItemsRunTheirTemplatesOverTheListDataset)
{
    nv::forms::StdAdoHooks &hooks = nv::forms::stdAdoHooks();
    // The FR3 hook is swapped for one that records the template and the master dataset, and it is
    // put back before the checks.
    const auto saved = hooks.runFr3;
    QStringList templates;
    nv::db::DataSet *master = nullptr;
    hooks.runFr3 = [&](const QString &file, nv::db::DataSet *m, nv::db::DataSet *rd,
                       nv::db::DataSet *d) {
        templates << file;
        master = m;
        // These print items pass only the list dataset; the other two must be null.
        EXPECT_EQ(rd, nullptr);
        EXPECT_EQ(d, nullptr);
    };
    addPeople({{"Ali"}});
    open();
    struct Case {
        QAction *TFRehber::*item;
        const char *question;
    };
    const Case cases[] = {
        {&TFRehber::EtiketBas1, "Listedeki Kayıtlara Etiket Basılacaktır ; Onaylar mısınız ?"},
        {&TFRehber::KucukZarfBas1,
         "Listedeki Kayıtlara Küçük Zarf Basılacaktır ; Onaylar mısınız ?"},
        {&TFRehber::BuyukZarfBas1,
         "Listedeki Kayıtlara Büyük Zarf Basılacaktır ; Onaylar mısınız ?"},
    };
    // Each item asks its own question, and Yes runs its template.
    for (const Case &c : cases) {
        nvtest::expectPrompt(Kind::Question, QString::fromUtf8(c.question), Answer::Yes);
        (window.get()->*c.item)->trigger();
    }
    // Answering No runs no template, so three templates remain in the list.
    nvtest::expectPrompt(Kind::Question, "Etiket", Answer::No);
    window->EtiketBas1->trigger();
    hooks.runFr3 = saved;
    EXPECT_EQ(templates, (QStringList{"Etiket.FR3", "KZarf.FR3", "BZarf.FR3"}));
    EXPECT_EQ(master, window->tDBG);
    EXPECT_EQ(window->AdresYazdir1->title(), "&1 Adres Yazdır");
}

TEST_P(RehberTest, TheBulkSmsVisitsTheSelectedRowsLastFirstAndOpensItsLog)
{
    addPeople({{"Ali", "905550000001"}, {"Veli"}, {"Can", "905550000003"}});
    stub.answer(200, "150\nOTEL\n");
    open();
    select({0, 1, 2});
    // The question counts all three selected rows, Veli's included, though he has no number.
    nvtest::expectPrompt(Kind::YesNoCancel, "3 Adet Seçili Kayıda SMS Gönderilecektir",
                         Answer::Yes);
    bool handed = false;
    // Runs inside the modal SMS window: it fills the message, answers the confirmation and the
    // password prompt, then presses send.
    nvtest::expectModal("FSENDSMS", [&](QDialog *d) {
        auto *w = qobject_cast<TFSendSMS *>(d);
        ASSERT_TRUE(w);
        handed = true;
        w->memMsg->setPlainText(QStringLiteral("Toplantı\nyarın"));
        if (const QString screens = qEnvironmentVariable("NV_SCREENS"); !screens.isEmpty()) {
            w->grab().save(screens + "/sms-send.png");
            w->PageControl1->setCurrentIndex(1);
            w->grab().save(screens + "/sms-send-2.png");
            w->PageControl1->setCurrentIndex(0);
        }
        nvtest::expectPrompt(Kind::Question, "Mesaj Seçili Tüm Kişilere Gönderilecektir",
                             Answer::Yes);
        nvtest::expectInput(Kind::Password, QStringLiteral("Şifre"), QStringLiteral("gizli"));
        w->BitBtn1->click();
    });
    window->SMSGonder1->trigger();
    EXPECT_TRUE(handed);
    EXPECT_EQ(nvtest::modalRuns(), QStringList{"FSENDSMS"});

    const auto requests = stub.requests();
    // Request 0 asks for credit; requests 1 and 2 are the sends for the two rows with a mobile
    // number.
    ASSERT_EQ(requests.size(), 3u) << "the credit, then two sends";
    QStringList numbers;
    for (size_t i = 1; i < requests.size(); ++i) {
        QXmlStreamReader xml(requests[i].body);
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement &&
                xml.name() == QLatin1String("Numbers"))
                numbers << xml.readElementText();
    }
    // Numbers come from each send's Numbers elements, last first, as in the mail test.
    EXPECT_EQ(numbers, (QStringList{"905550000003", "905550000001"}));
    EXPECT_TRUE(requests[0].body.contains("<Action>4</Action>"));
    EXPECT_TRUE(requests[1].body.contains("<UserName>NORVANI-DK4315</UserName>"));
    // The run log holds the message and then each number in sending order; it is opened afterwards
    // and never contains the typed password.
    const QStringList logged = nvtest::smsLogLines(*home, nvtest::kSmsRunLog);
    ASSERT_EQ(logged.size(), 3);
    EXPECT_TRUE(logged[0].startsWith(QStringLiteral("Toplantı"))) << "the message first";
    EXPECT_EQ(logged.mid(1), (QStringList{"905550000003", "905550000001"}));
    EXPECT_EQ(smsValues().runLogName, nvtest::kSmsRunLog);
    EXPECT_EQ(QDir::cleanPath(startedDocument()),
              QDir::cleanPath(home->file("Actions/" + nvtest::kSmsRunLog)));
    EXPECT_FALSE(home->readFile("Actions/" + nvtest::kSmsRunLog).contains("gizli"));
}

TEST_P(RehberTest, ABulkSendReadsAPlainStoredPasswordAndStoresItProtected)
{
    addPeople({{"Ali", "905550000001"}});
    // A plain value under this setting is used without asking for a password.
    nv::core::WriteConfig("SMS", QStringLiteral("SMS Şifre"), "eski");
    stub.answer(200, "150\nOTEL\n");
    open();
    select({0});
    nvtest::expectPrompt(Kind::YesNoCancel, "1 Adet", Answer::Yes);
    nvtest::expectModal("FSENDSMS", [&](QDialog *d) {
        auto *w = static_cast<TFSendSMS *>(d);
        w->memMsg->setPlainText(QStringLiteral("Merhaba"));
        nvtest::expectPrompt(Kind::Question, "Mesaj Seçili", Answer::Yes);
        w->BitBtn1->click();
    });
    window->SMSGonder1->trigger();
    const auto requests = stub.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[1].body.contains("<PassWord>eski</PassWord>"));
    const QString stored =
        column("SELECT VALUESTR FROM CONFIG WHERE KEYNAME = 'SMS Şifre'").value(0);
    // After the send the setting is rewritten in protected form, which starts with enc1:.
    EXPECT_TRUE(stored.startsWith("enc1:")) << stored.toStdString();
}

TEST_P(RehberTest, CancellingThePasswordOrTheQuestionSendsNothing)
{
    addPeople({{"Ali", "905550000001"}});
    open();
    select({0});
    nvtest::expectPrompt(Kind::YesNoCancel, "1 Adet", Answer::Yes);
    nvtest::expectModal("FSENDSMS", [&](QDialog *d) {
        auto *w = static_cast<TFSendSMS *>(d);
        nvtest::expectPrompt(Kind::Information, "Lütfen mesajınızı giriniz");
        w->BitBtn1->click();
        EXPECT_TRUE(w->isVisible()) << "an empty message keeps the window";
        w->memMsg->setPlainText(QStringLiteral("Merhaba"));
        nvtest::expectPrompt(Kind::Question, "Mesaj Seçili", Answer::Yes);
        // Cancelling the password prompt sends nothing; the window is then closed here with
        // cancel.
        nvtest::expectInput(Kind::Password, QStringLiteral("Şifre"), {}, Answer::Cancel);
        w->BitBtn1->click();
        w->done(nv::forms::mrCancel);
    });
    window->SMSGonder1->trigger();
    // Answering No to the count question never opens the SMS window, so only one modal run is
    // recorded.
    nvtest::expectPrompt(Kind::YesNoCancel, "1 Adet", Answer::No);
    window->SMSGonder1->trigger();
    // No connection was made at all, not even the credit request.
    EXPECT_EQ(stub.connections(), 0);
    EXPECT_EQ(nvtest::modalRuns().size(), 1);
}

// One instance for every back end in AllBackends.
INSTANTIATE_TEST_SUITE_P(Backends, RehberTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
