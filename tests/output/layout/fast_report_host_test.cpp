// The layout-report host: its report functions and events, the text form as a layout, and the
// mail export.
#include "fast_report_fixture.h"

#include "core/data/fsdm.h"
#include "core/data/norvani_db.h"
#include "core/data/settings.h"
#include "core/data/sql_helpers.h"
#include "core/data/values.h"
#include "output/layout/fast_report_host.h"
#include "output/values/output_state.h"
#include "output/text/text_template_file.h"
#include "platform/report/report_file.h"

#include <QFileInfo>
#include <cmath>

using namespace nv::output;
using namespace nv::report;
using nv::core::FSDM;
using nv::core::gv;

namespace
{

// Fixture for the layout-report host. It makes the host lazily with record id 42. The host is held
// through a QPointer, so if the host is destroyed the next host() call prepares a new one.
class FastReportHost : public outtest::FastReportTest
{
protected:
    TFFastReport3 *host()
    {
        // PrepareForm runs only when no live host is held. m_host turns null by itself once the
        // host is deleted.
        if (!m_host)
            m_host = TFFastReport3::PrepareForm(42);
        return m_host;
    }
    QPointer<TFFastReport3> m_host;

    // The texts of a one-band layout whose texts are `texts`, prepared by the host.
    QStringList prepared(const QStringList &texts)
    {
        // The host's layout is cleared and rebuilt as one page with one title band.
        Report &r = host()->fr.report();
        r.clear();
        Band *b = r.addPage()->addBand(BandKind::ReportTitle, "ReportTitle1");
        double top = 0;
        for (const QString &t : texts) {
            // The texts are stacked 20 units apart, each 18 high, so eight texts take up 160.
            b->addText({}, {0, top, 600, 18}, t);
            top += 20;
        }
        b->height = top;
        // A failed preparation is reported with the host's error text, but the prepared pages are
        // still read. They give an empty list when there is no page.
        EXPECT_TRUE(host()->prepareReport()) << host()->errorText().toStdString();
        return host()->fr.prepared().pages.empty() ? QStringList()
                                                   : host()->fr.prepared().pages[0].texts();
    }

    // A text form of the Tsr folder turned into the host's layout over R.
    void convert(const QStringList &lines)
    {
        // The text form is saved first and frDB is bound to all of R. Only then is TSRFile set and
        // Duzenle called, so the conversion sees both the file and the data set.
        nv::output::SaveTextTemplate("FORM.TXT", lines);
        host()->bindDataSet("frDB", query("SELECT * FROM R"));
        host()->TSRFile = "FORM.TXT";
        host()->Duzenle();
    }
    static QString cell(const QString &text, int width)
    {
        // The text is padded with blanks so that, brackets included, the cell is `width`
        // characters wide. cell("ID", 9) is "[" + "ID" + 5 blanks + "]".
        return "[" + text + QString(width - 2 - text.size(), u' ') + "]";
    }
    std::vector<TextObject *> textsOf(const QString &band)
    {
        std::vector<TextObject *> out;
        // When the band is missing the list is empty. The MasterShade object is a text object too,
        // but it is left out so only the column cells are counted.
        if (Band *b = host()->fr.report().findBand(band))
            for (const auto &o : b->objects())
                if (o->kind() == ObjectKind::Text && o->name != "MasterShade")
                    out.push_back(static_cast<TextObject *>(o.get()));
        return out;
    }
};

TEST_P(FastReportHost, ReportFunctionsAnswerAsTheTableSays)
{
    // The user and branch ids are set before preparing, so AktifUserID and AktifSubeID show them.
    // GetRecordId shows the 42 that host() prepared with.
    FSDM->UserID = "17";
    FSDM->DB->eSUBEID = "3";
    const struct {
        const char *text;
        const char *shown;
    } cases[] = {
        {"[Yaziyla(125)]", "Yüz yirmi beş TL"},
        {"[GetRecordId]", "42"},
        {"[AktifUserID]", "17"},
        {"[AktifSubeID]", "3"},
        {"[AktifDonemYil]", "0"},
        {"[AktifDonemAy]", "0"},
        {"[AktifDonemFirmaID]", "0"},
        {"[SetMailExportInfo('a@b.com','Konu','Metin','x')]", ""},
    };
    QStringList texts;
    for (const auto &c : cases)
        texts << QString::fromUtf8(c.text);
    const QStringList shown = prepared(texts);
    QStringList expected;
    for (const auto &c : cases)
        expected << QString::fromUtf8(c.shown);
    // The texts come back in band order, one for each case. SetMailExportInfo prints nothing and
    // fills in frxMailExport1 instead.
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(host()->frxMailExport1.address, "a@b.com");
    EXPECT_EQ(host()->frxMailExport1.subject, "Konu");
    EXPECT_EQ(host()->frxMailExport1.message, "Metin");

    // Declarations, help texts and the category as registered.
    const auto &functions = host()->fr.engine().functions();
    // Eight functions are registered, and the one at index 1 is Yaziyla.
    ASSERT_EQ(functions.size(), 8u);
    EXPECT_EQ(functions[1].declaration, "function Yaziyla(Sayi:Extended):string");
    EXPECT_EQ(functions[1].help, QString::fromUtf8("Sayıyı yazıya çevirir."));
    for (const auto &f : functions)
        EXPECT_EQ(f.category, gv().ProductName);

    // An unknown function is an error, by name and in a layout.
    EXPECT_THROW(host()->frUserFunction("YOKBOYLE", {}), nv::Error);
    Report &r = host()->fr.report();
    // The unknown call goes into the band left by prepared(), and it makes the whole preparation
    // fail with an error text.
    r.findBand("ReportTitle1")->addText({}, {0, 400, 100, 18}, "[YokBoyle(1)]");
    EXPECT_FALSE(host()->prepareReport());
    EXPECT_FALSE(host()->errorText().isEmpty());
}

TEST_P(FastReportHost, PrepareFormKeepsOneHostAndTheRecordId)
{
    // Assigning m_host makes host() and the fixture's cleanup use this same host.
    TFFastReport3 *a = TFFastReport3::PrepareForm(5);
    m_host = a;
    // A second PrepareForm gives back the existing host and only replaces its record id, so the
    // layout then shows 7.
    EXPECT_EQ(TFFastReport3::PrepareForm(7), a);
    EXPECT_EQ(a->FCurrentRecordId, 7);
    EXPECT_EQ(nv::forms::FindReportHost(), a);
    // The object name is compared case-insensitively.
    EXPECT_EQ(a->objectName().compare("FFastReport3", Qt::CaseInsensitive), 0);
    EXPECT_EQ(prepared({"[GetRecordId]"}), QStringList{"7"});
    // The user variable.
    FSDM->User = "ADMIN";
    EXPECT_EQ(prepared({"[USER]"}), QStringList{"ADMIN"});
}

TEST_P(FastReportHost, BeginDocOffersEditAndHidesBranchObjectsByTheSettings)
{
    Report &r = host()->fr.report();
    r.clear();
    Band *b = r.addPage()->addBand(BandKind::ReportTitle, "ReportTitle1");
    b->addText("SubeHeader", {0, 0, 100, 18}, "SH");
    b->addText("SubeMaster", {0, 20, 100, 18}, "SM");
    b->addText("Diger", {0, 40, 100, 18}, "D");
    // The off pass runs first, so both settings are checked in each direction on the same layout.
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        setSetting("Rapor", QString::fromUtf8("FR Rapor Görüntüleri Değiştirilebilsin"),
                   on ? "1" : "0");
        setSetting("Raporlar", "Raporlarda Sube Grup/Master/Footer Gorunmesin", on ? "1" : "0");
        // The edit button follows the first setting, while print, export, zoom and find are always
        // offered.
        const PreviewButtons buttons = host()->frBeginDoc();
        EXPECT_EQ(buttons.edit, on);
        EXPECT_TRUE(buttons.print && buttons.exportButton && buttons.zoom && buttons.find);
        // The branch setting hides only the objects named SubeHeader and SubeMaster, and "Diger"
        // stays visible.
        EXPECT_EQ(r.findObject("SubeHeader")->visible, !on);
        EXPECT_EQ(r.findObject("SubeMaster")->visible, !on);
        EXPECT_TRUE(r.findObject("Diger")->visible);
    }
}

TEST_P(FastReportHost, TheBuiltInLayoutHasItsBandsAndObjects)
{
    host()->LoadBuiltInLayout();
    Report &r = host()->fr.report();
    for (const char *name : {"Memo1", "Unvan1", "Kosullar", "GMemo", "Yetkili"})
        EXPECT_NE(r.findText(name), nullptr) << name;
    for (const char *name : {"Header1", "MasterData1", "Footer1", "GroupHeader1", "GroupFooter1"})
        EXPECT_NE(r.findBand(name), nullptr) << name;
    EXPECT_EQ(r.findBand("MasterData1")->dataSource, "frDB");
    // MasterShade is highlighted on even lines.
    EXPECT_EQ(r.findText("MasterShade")->highlight.condition, "<Line> mod 2 = 0");
    const Page &page = *r.pages()[0];
    EXPECT_EQ(page.paper, PaperKind::A4);
    EXPECT_EQ(page.orientation, Orientation::Portrait);
    EXPECT_EQ(page.leftMarginMm, 10);
    // Saved as a layout file it reads back the same.
    const QString path = nv::core::FR3Folder() + "Sablon.FR3";
    TFFastReport3::SaveBuiltInLayout(path);
    Report back;
    loadReport(back, path);
    // The saved file, read back, serialises to the same XML as the layout in memory.
    EXPECT_EQ(reportToXml(back), reportToXml(r));
}

TEST_P(FastReportHost, TextFormWidthsTurnThePageAndScaleTheColumns)
{
    const struct {
        int total;
        Orientation orientation;
        double room;
    } cases[] = {{139, Orientation::Portrait, 718}, {140, Orientation::Landscape, 1060}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.total);
        // The two cells add up to the total: 9 for ID and total−9 for AD.
        const int second = c.total - 9;
        convert({"MİSAFİR LİSTESİ", "", " NO        AD", "-----",
                 "{" + cell("ID", 9) + " " + cell("AD", second) + "}"});
        const Report &r = host()->fr.report();
        EXPECT_EQ(r.pages()[0]->orientation, c.orientation);
        // One gap of 3 units between the two columns is taken off the room before scaling. For 139
        // the scale is 715/139≈5.14, so ID is 46 wide and AD 669 wide, starting at 49. For 140 it
        // is 1057/140=7.55, giving 68 and 989.
        const double scale = (c.room - 3 * 1) / c.total;
        const auto headers = textsOf("Header1");
        ASSERT_EQ(headers.size(), 2u);
        EXPECT_EQ(headers[0]->text, "NO");
        EXPECT_EQ(headers[1]->text, "AD");
        // Header cells sit at top 1 with height 16 and have a filled background with white text.
        EXPECT_EQ(headers[0]->geometry, QRectF(0, 1, std::round(9 * scale), 16));
        EXPECT_EQ(headers[1]->geometry,
                  QRectF(std::round(9 * scale) + 3, 1, std::round(second * scale), 16));
        EXPECT_EQ(headers[0]->fill, QColor(0x80, 0, 0));
        EXPECT_EQ(headers[0]->font.color, QColor(Qt::white));
        const auto data = textsOf("MasterData1");
        ASSERT_EQ(data.size(), 2u);
        // A data cell shows its field quoted through frDB, and sits at top 2 with height 15.
        EXPECT_EQ(data[1]->text, "[frDB.\"AD\"]");
        EXPECT_EQ(data[1]->geometry.top(), 2);
        EXPECT_EQ(data[1]->geometry.height(), 15);
        EXPECT_EQ(r.findText("Memo1")->text, QString::fromUtf8("MİSAFİR LİSTESİ"));
        // No group field: both group bands go.
        EXPECT_EQ(r.findBand("GroupHeader1"), nullptr);
        EXPECT_EQ(r.findBand("GroupFooter1"), nullptr);
    }
    // The base template was saved on the way.
    EXPECT_TRUE(QFileInfo::exists(nv::core::FR3Folder() + "Sablon.FR3"));
}

TEST_P(FastReportHost, TextFormMarkersGiveGroupFormatsSumsAndTimes)
{
    // The conditions text must be read into Kosullar and then cleared, as is checked further down.
    gv().ReportConditionsText = "Tarih: bugün";
    FSDM->User = "ADM";
    convert({"GÜNLÜK R A P O R U", "", "GRUP     TUTAR      SAAT   SIRA",
             "-----",
             "{[^GRUP  ] [~2TUTAR  ] [SAAT ] [#  ] [>ADET  ]}"});
    const Report &r = host()->fr.report();
    EXPECT_EQ(r.findBand("GroupHeader1")->condition, "frDB.\"GRUP\"");
    EXPECT_EQ(r.findText("GMemo")->text, "[frDB.\"GRUP\"]");
    const TextFormFields &t = host()->textForm();
    EXPECT_EQ(t.Title, "GÜNLÜK R A P O R U");
    EXPECT_EQ(t.GroupField, "GRUP");
    EXPECT_EQ(t.AlanR[1].AlanAdi, "TUTAR");
    EXPECT_EQ(t.AlanR[1].DFormat, "###,###.##");
    EXPECT_EQ(t.AlanR[1].Alignment, "Right");
    EXPECT_TRUE(t.AlanR[1].AltToplam);
    // AlanR follows the cell order, so index 1 is TUTAR and index 4 is ADET.
    EXPECT_EQ(t.AlanR[4].DFormat, "###,###");
    EXPECT_FALSE(t.AlanR[4].AltToplam);
    const auto data = textsOf("MasterData1");
    ASSERT_EQ(data.size(), 5u);
    EXPECT_EQ(data[1]->displayFormat.format, "%2.2n");
    EXPECT_EQ(data[1]->hAlign, HAlign::Right);
    EXPECT_EQ(data[2]->displayFormat, (DisplayFormat{DisplayFormat::DateTime, "HH:MM"}));
    EXPECT_EQ(data[3]->text, "") << "the row-number cell";
    const auto footer = textsOf("Footer1");
    ASSERT_EQ(footer.size(), 1u);
    // Only TUTAR carries a subtotal, so the footer holds one sum over MasterData1.
    EXPECT_EQ(footer[0]->text, "[SUM(<frDB.\"TUTAR\">,MasterData1)]");
    EXPECT_EQ(footer[0]->displayFormat.format, "%2.2f");
    ASSERT_EQ(textsOf("GroupFooter1").size(), 1u);
    EXPECT_EQ(r.findText("Yetkili")->text, "Yetkili:ADM");
    EXPECT_EQ(r.findText("Kosullar")->text, "Tarih: bugün");
    EXPECT_EQ(r.findText("Unvan1")->text, "Norvani \nDeniz Otel A.Ş.");
    EXPECT_TRUE(gv().ReportConditionsText.isEmpty());
    // Over rows the layout prepares, group sums included.
    addRow({{"GRUP", "A"}, {"TUTAR", 10.5}});
    addRow({{"GRUP", "A"}, {"TUTAR", 2}});
    // The data set is bound again after the rows are added, so the new rows are part of the
    // preparation.
    host()->bindDataSet("frDB", query("SELECT * FROM R"));
    ASSERT_TRUE(host()->prepareReport()) << host()->errorText().toStdString();
    const QStringList texts = host()->fr.prepared().pages[0].texts();
    EXPECT_TRUE(texts.contains("12,50")) << texts.join('|').toStdString();
}

TEST_P(FastReportHost, TextFormTitlesAndLimits)
{
    const struct {
        const char *line;
        bool title;
    } titles[] = {
        {"ODA LİSTESİ", true},     {"oda raporu", true},        {"R E P O R T", true},
        {"SATIŞ ANALİZİ", true},   {"Günlük kayıtlar", false},  {"LIST {[AD  ]}", false},
    };
    for (const auto &c : titles) {
        SCOPED_TRACE(c.line);
        const QString line = QString::fromUtf8(c.line);
        convert({line, "", "AD", "-----", "{[AD  ]}"});
        EXPECT_EQ(host()->textForm().Title, c.title ? line.trimmed() : QString());
    }
    // Lines after the end mark are not read.
    convert({"AD", "-----", "{[AD  ]}", ">>>>>>>>>>>>>>>", "ODA LİSTESİ"});
    EXPECT_TRUE(host()->textForm().Title.isEmpty());
    // More than 51 cells is an error.
    QString line = "{";
    // 52 cells is one more than the 51 allowed.
    for (int i = 0; i < 52; ++i)
        line += "[AD]";
    EXPECT_THROW(convert({"AD", "-----", line + "}"}), nv::Error);
    // A missing form names its path.
    host()->TSRFile = "YOK.TXT";
    // The error must be raised, and its message must end with the fixed text and contain the path.
    try {
        host()->Duzenle();
        ADD_FAILURE() << "no error";
    } catch (const nv::Error &e) {
        EXPECT_TRUE(e.message().endsWith(" Form Dosyasi Bulunamadi")) << e.what();
        EXPECT_TRUE(e.message().contains("YOK.TXT"));
    }
}

// --- the mail export -------------------------------------------------------------------------

class FastReportMail : public FastReportHost
{
protected:
    // Table M is built with dialect column types, so the same DDL runs on each back end. Its three
    // rows have ID i, EMAIL gi, EMAIL2 ei and a NULL EMAIL3.
    void SetUp() override
    {
        FastReportHost::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const auto &d = FSDM->DB->dialect();
        const QString text = d.columnType(nv::db::FieldKind::WideString, 60);
        FSDM->DB->execute(QStringLiteral("CREATE TABLE M (ID %1, EMAIL %2, EMAIL2 %2, EMAIL3 %2)")
                              .arg(d.columnType(nv::db::FieldKind::Integer), text));
        for (int i = 1; i <= 3; ++i)
            FSDM->DB->execute(QStringLiteral("INSERT INTO M VALUES (%1, 'g%1@otel.com', "
                                             "'e%1@otel.com', NULL)")
                                  .arg(i));
    }
    // The arguments of the one hand-off.
    QStringList mailed()
    {
        // Exactly one program must have been started. When none was, an empty list comes back, so
        // the caller never indexes an empty list.
        EXPECT_EQ(nvtest::startedPrograms().size(), 1u);
        return nvtest::startedPrograms().empty() ? QStringList()
                                                 : nvtest::startedPrograms().back().arguments;
    }
};

TEST_P(FastReportMail, RecipientsComeFromTheRowTheReportRanFor)
{
    nv::db::DataSet *m = query("SELECT * FROM M ORDER BY ID");
    // Position 1 is the second row (ID 2), so the report should mail g2 and e2.
    m->moveTo(1);
    host()->bindDataSet("frDB", m);
    host()->LoadBuiltInLayout();
    host()->setCurrentReportName("FOLYO.FR3");
    ASSERT_TRUE(host()->mailReport()) << host()->errorText().toStdString();
    const QStringList args = mailed();
    // The NULL third address adds no recipient, so the last two arguments are the two addresses.
    EXPECT_EQ(args.mid(args.size() - 2), (QStringList{"g2@otel.com", "e2@otel.com"}));
    EXPECT_EQ(args[args.indexOf("--subject") + 1], QString::fromUtf8("Norvani FOLYO.FR3 Çıktısı"));
    const QString pdf = args[args.indexOf("--attach") + 1];
    // The PDF is named after the report and written under Temp.
    EXPECT_TRUE(pdf.endsWith("Temp/FOLYO.pdf")) << pdf.toStdString();
    EXPECT_TRUE(QFileInfo::exists(pdf));
    // Mailing leaves the data set on the row it started from.
    EXPECT_EQ(m->recNo(), 1);
    // The fields are back to ".".
    EXPECT_EQ(host()->frxMailExport1.address, ".");
    EXPECT_EQ(host()->frxMailExport1.subject, ".");
}

TEST_P(FastReportMail, SubjectAndRecipientRules)
{
    // This data set has only ID, so no recipient can come from the row.
    nv::db::DataSet *none = query("SELECT ID FROM M ORDER BY ID");
    const struct {
        const char *address;
        const char *subject;
        const char *standard; // the standard subject setting
        const char *raporuMaile;
        const char *wantTo;
        const char *wantSubject;
    } cases[] = {
        {"x@otel.com", "Fatura", "", "", "x@otel.com", "Fatura"},
        {"x@otel.com", "Fatura", "Otel Belgesi", "", "x@otel.com", "Otel Belgesi"},
        {".", ".", "", "rapor@otel.com", "rapor@otel.com", "Norvani R.FR3 Çıktısı"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.address);
        host()->bindDataSet("frDB", none);
        host()->LoadBuiltInLayout();
        host()->setCurrentReportName("R.FR3");
        // The setting is written for every case, so an empty standard subject does not carry over
        // from an earlier case.
        setSetting("EMail Export", "Standart Konu Bilgisi", QString::fromUtf8(c.standard));
        FSDM->RaporuMaileEmailAt = QString::fromUtf8(c.raporuMaile);
        host()->SetMailExportInfo(c.address, QString::fromUtf8(c.subject), "Metin", "");
        ASSERT_TRUE(host()->mailReport());
        const QStringList args = nvtest::startedPrograms().back().arguments;
        EXPECT_EQ(args.last(), QString::fromUtf8(c.wantTo));
        EXPECT_EQ(args[args.indexOf("--subject") + 1], QString::fromUtf8(c.wantSubject));
    }
    // The mail settings were read with their defaults, the password not at all.
    EXPECT_EQ(host()->frxMailExport1.smtpPort, "587");
    EXPECT_EQ(nvtest::firstColumn(*FSDM->DB, "SELECT KEYNAME FROM CONFIG WHERE SECTIONSTR = "
                                             "'MailServer' AND KEYNAME = 'Mail Server Password'"),
              QStringList());
    // The port row exists after the run, because the setting was read with its default.
    EXPECT_EQ(nvtest::firstColumn(*FSDM->DB, "SELECT KEYNAME FROM CONFIG WHERE SECTIONSTR = "
                                             "'MailServer' AND KEYNAME = 'Mail Server Port'"),
              QStringList{"Mail Server Port"});
}

// Both suites run once for each back end in AllBackends.
INSTANTIATE_TEST_SUITE_P(Backends, FastReportHost, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());
INSTANTIATE_TEST_SUITE_P(Backends, FastReportMail, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
