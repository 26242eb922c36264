// The report output dispatcher on both back ends: the dispatch table with every output
// recorded (the preview and printer choice windows by modal scripts, the Excel, text and XML
// files, the layout host's seam), the design step, the legacy reports, the bill rules, the
// printer choice over the private CUPS daemon and the record print of the second window.
#include "cups_jobs.h"
#include "cups_server.h"
#include "modal_script.h"
#include "report_fixture.h"

#include "core/data/fsdm.h"
#include "core/data/password_store.h"
#include "core/data/settings.h"
#include "core/data/sql_helpers.h"
#include "core/text/text_templates.h"
#include "core/data/values.h"
#include "forms/ado/std_ado_window.h"
#include "forms/base/form_ml.h"
#include "output/print/dos_printer_window.h"
#include "output/export/excel_export.h"
#include "output/values/output_state.h"
#include "output/values/output_values.h"
#include "output/output_windows.h"
#include "output/text/report_output.h"
#include "output/text/text_report_window.h"
#include "platform/db/connection.h"
#include "platform/db/xml_rowset.h"
#include "platform/print/prn_combo_box.h"

#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>

using namespace nv::output;
using nv::core::gv;
using nv::prompt::Kind;

namespace {

using T = nv::output::ReportTarget;

// This PC setting key, under Printer, gives the folio and invoice templates their own target
// number; the dispatch cases write each folio into it and reset it to 0.
const QString kFolio =
    QStringLiteral("Folyo ve Fatura Çıktısı (0:Ekran 1:DOS 2:Windows 3:Excel 4 :Dosya)");
// A title carrying the BUGUN field, a column title, a rule and one braced detail line; filled with
// the fixture's ProgramDay, the title reads "LISTE 15.03.2024".
const QStringList kTemplate{"LISTE [BUGUN   ]", "AD", "--", "{[AD   ]}"};

// Readable names let lists of targets be compared as strings, so failures show which outputs were
// reached.
const char *targetName(T t)
{
    switch (t) {
    case T::None: return "none";
    case T::Screen: return "screen";
    case T::DosPrinter: return "dos";
    case T::Excel: return "excel";
    case T::TextFile: return "file";
    case T::TextForm: return "text form";
    case T::Layout: return "layout";
    case T::Xml: return "xml";
    }
    return "?";
}

// Each test starts with three rows in R (Ali and Veli in group A, Can in B), with `list` opened
// over them by ID, and with the layout host replaced by a recorder.
class Dispatcher : public outtest::ReportTest
{
protected:
    void SetUp() override
    {
        outtest::ReportTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The state is reset before layoutReport is set, so the recorder below survives; TearDown
        // resets it again, so the lambda holding `this` is gone before the fixture is.
        resetOutputState();
        RegisterOutputWindows();
        // The printer list of the choice window comes from the private daemon when it runs:
        // libcups keeps the server of its first call.
        nvtest::CupsServer::instance();
        // Excel files are written without being opened.
        setPcSetting("Excel", "Exceli acmadan kaydet", "1");
        outputState().layoutReport = [this](const LayoutReportCall &call) {
            layoutCalls.push_back(call);
        };
        addRows({{1, "A", "Ali", 10}, {2, "A", "Veli", 20}, {3, "B", "Can", 30}});
        list = query("SELECT ID, AD, TUTAR FROM R ORDER BY ID");
    }
    void TearDown() override
    {
        resetOutputState();
        outtest::ReportTest::TearDown();
    }

    QString xmlFile() const { return nv::core::ExportFolder() + "XMLDosya.XML"; }
    QString excelFile(const QString &name) const
    {
        // The Excel file name comes from ExcelSheetName, so it changes with the report name.
        return nv::core::ExportFolder() + ExcelSheetName(name) + ".xlsx";
    }
    QString textFile() const { return home->file("Text/cikti.txt"); }

    // Scripts what the target shows, runs the dispatcher and gives the outputs it reached.
    struct Run
    {
        bool result = false;
        std::vector<T> reached;
        QString caption;
        QStringList shown;
    };
    Run dispatch(const QString &name, T expected, const QString &printer = {})
    {
        Run r;
        // Files and layout calls left by an earlier dispatch are removed first, so anything found
        // afterwards was produced by this call.
        QFile::remove(xmlFile());
        QFile::remove(excelFile(name));
        QFile::remove(textFile());
        layoutCalls.clear();
        // Taking the count before the call lets mid(before) keep only the modal runs of this call.
        const auto before = nvtest::modalRuns().size();
        // Only the expected target is scripted; the preview script records its title and lines,
        // then closes with Cancel.
        if (expected == T::Screen)
            nvtest::expectModal("FCIKTI", [&r](QDialog *w) {
                r.caption = w->windowTitle();
                r.shown = static_cast<TFCikti *>(w)->Lines();
                w->done(nv::forms::mrCancel);
            });
        if (expected == T::DosPrinter)
            nvtest::expectModal("FDOSCIKTI", nv::forms::mrCancel);
        // The save dialog is answered with textFile(), the path checked below.
        if (expected == T::TextFile)
            nvtest::expectInput(Kind::SaveFile, "", textFile());
        r.result = ReportOutput(name, list, list, printer);
        const QStringList runs = nvtest::modalRuns().mid(qsizetype(before));
        // Targets are pushed in a fixed order (screen, DOS, Excel, text file, layout calls, XML),
        // so one reached target compares equal to onlyTarget's list through targetNames.
        if (runs.contains("FCIKTI", Qt::CaseInsensitive))
            r.reached.push_back(T::Screen);
        if (runs.contains("FDOSCIKTI", Qt::CaseInsensitive))
            r.reached.push_back(T::DosPrinter);
        if (QFile::exists(excelFile(name)))
            r.reached.push_back(T::Excel);
        if (QFile::exists(textFile()))
            r.reached.push_back(T::TextFile);
        // A text-form call counts as TextForm; any other layout call counts as Layout.
        for (const LayoutReportCall &c : layoutCalls)
            r.reached.push_back(c.kind == LayoutReportCall::Kind::TextForm ? T::TextForm
                                                                           : T::Layout);
        if (QFile::exists(xmlFile()))
            r.reached.push_back(T::Xml);
        return r;
    }
    static std::vector<T> onlyTarget(T t)
    {
        // None expects no output at all, so it maps to an empty list.
        return t == T::None ? std::vector<T>{} : std::vector<T>{t};
    }

    nv::db::DataSet *list = nullptr;
    std::vector<LayoutReportCall> layoutCalls;
};

std::string targetNames(const std::vector<T> &targets)
{
    std::string s;
    for (T t : targets)
        s += std::string(targetName(t)) + " ";
    return s;
}

TEST_P(Dispatcher, TheNameAndTheOutputTypeChooseTheOutput)
{
    const struct
    {
        const char *name;
        int type;
        int folio; // -1: the setting's default
        T expected;
        // ListOutputType after the call: a record form's type other than 9 is set back to 0, and
        // every other type stays.
        int typeAfter;
    } cases[] = {
        // A record form goes to the screen and sets the session's type back to 0.
        {"X.Rpf", 2, -1, T::Screen, 0},
        {"X.Rpf", 1, -1, T::Screen, 0},
        {"X.Rpf", 5, -1, T::Screen, 0},
        {"X.Rpf", 9, -1, T::DosPrinter, 9},
        {"ABC.LST", 0, -1, T::Screen, 0},
        {"ABC.LST", 1, -1, T::TextForm, 1},
        {"ABC.LST", 2, -1, T::Excel, 2},
        {"ABC.LST", 3, -1, T::TextFile, 3},
        {"ABC.LST", 5, -1, T::Layout, 5},
        {"ABC.LST", 9, -1, T::None, 9},
        // The folio and invoice templates follow their own setting, whatever the list type.
        {"FFATURA.RPF", 2, -1, T::Screen, 0},
        {"FFATURA.RPF", 9, 1, T::DosPrinter, 9},
        {"FFATURA.RPF", 2, 1, T::DosPrinter, 0},
        {"FFATURA.RPF", 9, 3, T::Excel, 9},
        {"FFATURA.RPF", 0, 4, T::TextFile, 0},
        {"XTCIN.RPF", 9, 2, T::Screen, 9},
        {"OZFAT.RPF", 0, 5, T::None, 0},
        {"OZFAT.RPF", 9, 9, T::None, 9},
        {"REP.TXT", 0, -1, T::Screen, 0},
        {"REP.TXT", 1, -1, T::TextForm, 1},
        {"REP.TXT", 2, -1, T::Excel, 2},
        {"REP.TXT", 3, -1, T::TextFile, 3},
        {"REP.TXT", 4, -1, T::None, 4},
        {"REP.TXT", 5, -1, T::Xml, 5},
        {"REP.TXT", 9, -1, T::DosPrinter, 9},
        {"REP.TXT", 7, -1, T::None, 7},
        // A legacy report of the other types is a plain text report.
        {"OLD.RPR", 0, -1, T::Screen, 0},
        {"OLD.RPR", 5, -1, T::Xml, 5},
    };
    for (const auto &c : cases) {
        const QString name = QString::fromUtf8(c.name);
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.type) + " " +
                     std::to_string(c.folio));
        nv::core::SaveTextTemplate(name, kTemplate);
        // Cases with -1 leave the setting at the 0 written at the end of the previous case, or at
        // its default for the first case.
        if (c.folio >= 0)
            setPcSetting("Printer", kFolio, QString::number(c.folio));
        gv().ListOutputType = c.type;
        const Run r = dispatch(name, c.expected);
        EXPECT_TRUE(r.result);
        EXPECT_EQ(targetNames(r.reached), targetNames(onlyTarget(c.expected)));
        EXPECT_EQ(gv().ListOutputType, c.typeAfter);
        // DispatchTarget is asked with the type the dispatcher ends up using: 0 for a record form
        // unless the type is 9. For example, X.Rpf with type 2 is asked with 0 and still gives
        // Screen. A missing folio is passed as 0.
        EXPECT_EQ(DispatchTarget(name, c.type == 9 || !name.toUpper().contains(".RPF") ? c.type : 0,
                                 c.folio < 0 ? 0 : c.folio),
                  c.expected);
        // Reset so the next case without a folio sees the choice for 0.
        setPcSetting("Printer", kFolio, "0");
    }
    // The folio setting is read at each call, by its key and default.
    EXPECT_EQ(nv::core::ReadPcConfig("Printer", kFolio, "x"), "0");
}

TEST_P(Dispatcher, TheOutputsCarryTheFilledReport)
{
    nv::core::SaveTextTemplate("REP.TXT", kTemplate);
    gv().ListOutputType = 0;
    Run r = dispatch("REP.TXT", T::Screen);
    EXPECT_EQ(r.caption, "REP.TXT");
    // fill uses `list` as both header and detail, as dispatch does, so the preview must show
    // exactly these lines.
    const QStringList filled = fill("REP.TXT", kTemplate, list, list);
    EXPECT_EQ(r.shown, filled);
    EXPECT_EQ(r.shown.mid(0, 3), QStringList({"LISTE 15.03.2024", "AD", "--"}));
    EXPECT_EQ(r.shown.filter("Veli").size(), 1);

    gv().ListOutputType = 3;
    r = dispatch("REP.TXT", T::TextFile);
    QFile f(textFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The file starts with a UTF-8 byte order mark and ends each line with CRLF, the last one
    // included.
    EXPECT_EQ(bytes, "\xEF\xBB\xBF" + filled.join("\r\n").toUtf8() + "\r\n");
    // The save dialog starts in the Text folder with the text filter; a name without an
    // extension gets ".Txt".
    const nvtest::ShownPrompt &asked = nvtest::shownPrompts().back();
    EXPECT_EQ(asked.filter, "Text (*.txt)");
    EXPECT_TRUE(QFileInfo(home->file("Text")).isDir());
    nvtest::expectInput(Kind::SaveFile, "", home->file("Text/ikinci"));
    // The answer has no extension, so the file is looked for as ikinci.Txt.
    ReportOutput("REP.TXT", list, list);
    EXPECT_TRUE(QFile::exists(home->file("Text/ikinci.Txt")));
    // Cancelled: nothing, and nothing said.
    nvtest::expectInput(Kind::SaveFile, "", "", nv::prompt::Answer::Cancel);
    // A cancelled save still returns true.
    EXPECT_TRUE(ReportOutput("REP.TXT", list, list));

    gv().ListOutputType = 5;
    dispatch("REP.TXT", T::Xml);
    const nv::db::XmlRowset xml = nv::db::readXmlRowsetFile(xmlFile());
    // Rows follow the dataset's ORDER BY ID, so row 1 is Veli and row 2 is Can with TUTAR 30;
    // columns are found by name.
    ASSERT_EQ(xml.rows.size(), 3u);
    ASSERT_GE(xml.columnOf("AD"), 0);
    EXPECT_EQ(xml.rows[1][size_t(xml.columnOf("AD"))].toString(), "Veli");
    EXPECT_EQ(xml.rows[2][size_t(xml.columnOf("TUTAR"))].toDouble(), 30.0);
}

TEST_P(Dispatcher, TheProgramsExcelExportShowsItsFieldCount)
{
    nv::core::SaveTextTemplate("ABC.LST", kTemplate);
    // After InstallReportOutput, the Excel export shows an information prompt with the field
    // count: 3, for ID, AD and TUTAR.
    InstallReportOutput();
    gv().ListOutputType = 2;
    nvtest::expectPrompt(Kind::Information, "3");
    const Run r = dispatch("ABC.LST", T::Excel);
    EXPECT_EQ(targetNames(r.reached), targetNames({T::Excel}));
    ASSERT_FALSE(nvtest::shownPrompts().empty());
    EXPECT_EQ(nvtest::shownPrompts().back().text, "3");
}

TEST_P(Dispatcher, TheSqlSwitchsRowsAreWhatTheExportsWrite)
{
    // The line of 15 '>' puts the template's own SQL on the next line; its WHERE ID > 1 keeps Veli
    // and Can, and the XML holds only the AD column it selects.
    nv::core::SaveTextTemplate("SQL.TXT", {QString(15, u'>'), "SELECT AD FROM R WHERE ID > 1",
                                           "AD", "--", "{[AD   ]}"});
    gv().ListOutputType = 5;
    dispatch("SQL.TXT", T::Xml);
    const nv::db::XmlRowset xml = nv::db::readXmlRowsetFile(xmlFile());
    EXPECT_EQ(xml.rows.size(), 2u);
    EXPECT_EQ(xml.columns.size(), 1u);
}

TEST_P(Dispatcher, ListLayoutsAndTextFormsGoToTheLayoutHost)
{
    nv::core::SaveTextTemplate("abc.lst", kTemplate);
    gv().ListOutputType = 5;
    nv::db::DataSet *header = query("SELECT * FROM R WHERE ID = 1");
    // Type 5 on a list goes to the layout host with the name upper-cased and given .FR3, together
    // with the detail dataset.
    EXPECT_TRUE(ReportOutput("abc.lst", header, list));
    ASSERT_EQ(layoutCalls.size(), 1u);
    EXPECT_EQ(layoutCalls[0].name, "ABC.FR3");
    EXPECT_EQ(layoutCalls[0].dataSet, list);
    layoutCalls.clear();
    gv().ListOutputType = 1;
    // Type 1 is a text form, which gets the name as given and the header dataset.
    EXPECT_TRUE(ReportOutput("abc.lst", header, list));
    ASSERT_EQ(layoutCalls.size(), 1u);
    EXPECT_EQ(layoutCalls[0].kind, LayoutReportCall::Kind::TextForm);
    EXPECT_EQ(layoutCalls[0].name, "abc.lst");
    EXPECT_EQ(layoutCalls[0].dataSet, header);
    // Until the host is installed the user is told that there is no layout report.
    outputState().layoutReport = nullptr;
    nvtest::expectPrompt(Kind::Information, "Tasarım raporu kullanılamıyor : abc.lst");
    EXPECT_TRUE(ReportOutput("abc.lst", header, list));
}

TEST_P(Dispatcher, LegacyReportsGoToExcelOrTheTextFormWithoutTheEngine)
{
    // No template file: the engine would stop with its error.
    gv().ListOutputType = 2;
    // A backslashed legacy name is passed as it stands; types 2 and 1 succeed without any file
    // because neither fills the template.
    Run r = dispatch("RPR\\OLD.RPR", T::Excel);
    EXPECT_TRUE(r.result);
    EXPECT_EQ(targetNames(r.reached), targetNames({T::Excel}));
    gv().ListOutputType = 1;
    r = dispatch("RPR\\OLD.RPR", T::TextForm);
    EXPECT_EQ(targetNames(r.reached), targetNames({T::TextForm}));
    // The text form gets the legacy name unchanged, backslash included.
    EXPECT_EQ(layoutCalls[0].name, "RPR\\OLD.RPR");
    // The other types fill the template, which must then be there.
    gv().ListOutputType = 0;
    nvtest::expectPrompt(Kind::Error, "Form Dosyasi Bulunamadi");
    // With type 0 the missing file is reported by an error prompt, and then the call throws.
    EXPECT_ANY_THROW(ReportOutput("NONE.RPR", list, list));
}

TEST_P(Dispatcher, TheDesignStepOpensTheTemplateWhenThePasswordIsGiven)
{
    nv::core::SaveTextTemplate("ABC.LST", kTemplate);
    // The design password is stored as a secret setting; type 4 asks for it.
    nv::core::WriteSecretSetting("Sistem", QString::fromUtf8("Liste Çıktı Tasarımı"), "Tas1");
    gv().ListOutputType = 4;
    const auto started = nvtest::startedPrograms().size();
    nvtest::expectInput(Kind::Password, "", "Tas1");
    // With the right password the template opens in a started program and nothing goes out, so the
    // call returns false.
    Run r = dispatch("ABC.LST", T::None);
    EXPECT_FALSE(r.result);
    ASSERT_EQ(nvtest::startedPrograms().size(), started + 1);
    // The started program gets the template's full path as its only argument.
    EXPECT_EQ(nvtest::startedPrograms().back().arguments,
              QStringList{nv::core::TemplatePath("ABC.LST")});
    // Refused: the prompt says so, the template is filled and nothing goes out.
    nvtest::expectInput(Kind::Password, "", "yanlis");
    nvtest::expectPrompt(Kind::Information, "Yetkiniz Yok");
    r = dispatch("ABC.LST", T::None);
    EXPECT_TRUE(r.result);
    EXPECT_TRUE(r.reached.empty());
    EXPECT_EQ(nvtest::startedPrograms().size(), started + 1);
    // A record form never reaches design: it was set to the screen first.
    nv::core::SaveTextTemplate("X.Rpf", kTemplate);
    // Type 4 is still set here, but the record form's type was reset to 0 before the design step
    // could see it.
    r = dispatch("X.Rpf", T::Screen);
    EXPECT_TRUE(r.result);
    EXPECT_EQ(gv().ListOutputType, 0);
}

TEST_P(Dispatcher, ModuleEightPrintsRecordFormsOnTheDosPrinter)
{
    nv::core::SaveTextTemplate("ADISYON.RPF", kTemplate);
    const QString yazici = "Siparis ve Adisyon Direk Dos Ciktisi Ver";
    // This program is module 4: the rule and its setting are never touched.
    gv().ListOutputType = 0;
    dispatch("ADISYON.RPF", T::Screen);
    EXPECT_TRUE(nvtest::firstColumn(*nv::core::FSDM->DB,
                                    "SELECT VALUESTR FROM CONFIG WHERE KEYNAME = '" + yazici + "'")
                    .isEmpty());
    gv().ActiveModule = 8;
    // In module 8, with the setting absent, the call stores it as 1, prints the form on the DOS
    // printer and leaves type 9.
    Run r = dispatch("ADISYON.RPF", T::DosPrinter);
    EXPECT_EQ(targetNames(r.reached), targetNames({T::DosPrinter}));
    EXPECT_EQ(gv().ListOutputType, 9);
    EXPECT_EQ(nv::core::ReadConfig("Yazici", yazici, "x"), "1");
    // Written through setSetting, which drops the cached value, so the next dispatch sees 0; the
    // form then goes to the screen and type 2 becomes 0.
    setSetting("Yazici", yazici, "0");
    gv().ListOutputType = 2;
    r = dispatch("ADISYON.RPF", T::Screen);
    EXPECT_EQ(targetNames(r.reached), targetNames({T::Screen}));
    EXPECT_EQ(gv().ListOutputType, 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, Dispatcher, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

// A second standard window over R.
class TFRKart : public nv::forms::TFStdAdo
{
public:
    // The window is bound to R ordered by ID, so its current record after showing is the row with
    // ID 1, Ali.
    explicit TFRKart(QWidget *parent = nullptr) : TFStdAdo(parent)
    {
        setObjectName("FRKart");
        setWindowTitle("Rapor Kartı");
        tDBG->eTableName = "R";
        tDBG->eOrder = "ID";
    }
};

TEST_P(Dispatcher, ARecordPrintOfTheSecondWindowReachesThePreview)
{
    auto *w = nv::forms::MakeForm<TFRKart>();
    // Freed frees the form on every exit from the test, including a failed ASSERT.
    struct Freed
    {
        QWidget *w;
        ~Freed() { nv::forms::FreeForm(w); }
    } freed{w};
    w->show();
    ASSERT_TRUE(w->tDBG->isActive());
    gv().ListOutputType = 2;
    // The record print asks for confirmation first; Yes lets it go on.
    nvtest::expectPrompt(Kind::Question, "Kayıt Yazdırılacaktır. Emin misiniz ? ",
                         nv::prompt::Answer::Yes);
    QString caption;
    QStringList shown;
    nvtest::expectModal("FCIKTI", [&](QDialog *d) {
        caption = d->windowTitle();
        shown = static_cast<TFCikti *>(d)->Lines();
        d->done(nv::forms::mrCancel);
    });
    // Type 2 does not apply to a record form: the print generates FRKart.Rpf from the window's
    // name, shows it in the preview and resets the type to 0.
    w->IslemleriIleYazdir();
    // The record form was made by the default generator and filled from the current record.
    EXPECT_EQ(caption, "FRKart.Rpf");
    // The comparison ignores case, since field names may come back in lower case on PostgreSQL.
    EXPECT_TRUE(shown.contains("ID       :        1   ", Qt::CaseInsensitive)) << shown.join('|').toStdString();
    EXPECT_TRUE(shown.contains("AD       :        Ali ", Qt::CaseInsensitive)) << shown.join('|').toStdString();
    EXPECT_EQ(gv().ListOutputType, 0);
}

TEST(PrinterChoice, ExactThenTheLastThatContainsIt)
{
    // An exact match ignoring case wins, so "EPSON" and "epson" give 1. Otherwise the entry that
    // contains the name is taken: "LX" gives 0 and "Epson T" gives 3. No match, or an empty name,
    // gives -1.
    const QStringList printers{"Epson LX-300", "EPSON", "HP LaserJet", "Epson TM-U220"};
    const struct
    {
        const char *preferred;
        int expected;
    } cases[] = {
        {"EPSON", 1}, {"epson", 1}, {"LX", 0}, {"Epson T", 3}, {"Canon", -1}, {"", -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ChoosePrinterEntry(printers, QString::fromUtf8(c.preferred)), c.expected)
            << c.preferred;
    // Both entries contain "EPSON" and neither equals it, so the last one, 1, is taken.
    EXPECT_EQ(ChoosePrinterEntry({"Epson LX", "Epson TM"}, "EPSON"), 1);
}

// DOS output to the private CUPS daemon's queues.
class DosDispatch : public Dispatcher
{
protected:
    void SetUp() override
    {
        Dispatcher::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        NV_REQUIRE_CUPS();
        server = nvtest::CupsServer::instance();
        // Jobs left by earlier tests are cleared, and type 9 sends each ReportOutput below to the
        // DOS printer.
        server->clearJobs();
        nv::core::SaveTextTemplate("REP.TXT", kTemplate);
        gv().ListOutputType = 9;
    }
    // The queue whose job count grew by one during `print`, empty when none did.
    QString printedOn(const std::function<void()> &print)
    {
        const QStringList queues = nvtest::CupsServer::queues();
        // Every queue's job count is taken before printing. After waitForJobs sees a job, the
        // first queue whose count grew by exactly one is the answer. If waitForJobs fails, the
        // result is an empty name.
        std::vector<int> before;
        for (const QString &q : queues)
            before.push_back(outtest::jobCount(q));
        server->clearJobs();
        print();
        if (!server->waitForJobs(1))
            return {};
        for (int i = 0; i < queues.size(); ++i)
            if (outtest::jobCount(queues[i]) == before[size_t(i)] + 1)
                return queues[i];
        return {};
    }

    nvtest::CupsServer *server = nullptr;
};

TEST_P(DosDispatch, ThePreferredPrinterIsChosenWithoutAsking)
{
    // Queue 0 is the one the preferred name "raw" selects by the same matching; queue 1 is a
    // spare.
    const QString raw = nvtest::CupsServer::queues()[0];
    const QString spare = nvtest::CupsServer::queues()[1];
    EXPECT_EQ(printedOn([&] { ReportOutput("REP.TXT", list, list, spare); }), spare);
    EXPECT_EQ(printedOn([&] { ReportOutput("REP.TXT", list, list, "raw"); }), raw);
    // The jobs were cleared in printedOn before the print, so the first job is this report, filled
    // with every row.
    EXPECT_TRUE(server->jobs().first().contains("Veli"));
    // None of that name: the window asks.
    nvtest::expectModal("FDOSCIKTI", [&](QDialog *w) {
        auto *d = static_cast<TFDosCikti *>(w);
        d->PCB->setCurrentIndex(d->PCB->findText(spare));
        QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
    });
    EXPECT_EQ(printedOn([&] { ReportOutput("REP.TXT", list, list, "EPSON"); }), spare);
}

TEST_P(DosDispatch, TheBillPrinterTakesTheBillOfModuleEight)
{
    const QString raw = nvtest::CupsServer::queues()[0];
    nv::core::SaveTextTemplate("ADISYON.RPF", kTemplate);
    gv().ActiveModule = 8;
    // The rows of the 'Adisyon Basimi' section show whether the bill print wrote anything there.
    const QString firstPage = "SELECT VALUESTR FROM CONFIG WHERE SECTIONSTR = 'Adisyon Basimi'";
    // The plain DOS print unless the receipt printer is switched on.
    EXPECT_EQ(printedOn([&] { ReportOutput("adisyon.rpf", list, list, raw); }), raw);
    EXPECT_TRUE(nvtest::firstColumn(*nv::core::FSDM->DB, firstPage).isEmpty());
    EXPECT_EQ(nv::core::ReadConfig("Adisyon", "Epson TMU Printerda Uzun Adisyon Bas", "x"), "0");
    setSetting("Adisyon", "Epson TMU Printerda Uzun Adisyon Bas", "1");
    // Switched to 1, the same bill still reaches the same queue but leaves 40 in that section.
    EXPECT_EQ(printedOn([&] { ReportOutput("adisyon.rpf", list, list, raw); }), raw);
    EXPECT_EQ(nvtest::firstColumn(*nv::core::FSDM->DB, firstPage), QStringList{"40"});
    // Another record form of module 8 is no bill.
    nv::core::SaveTextTemplate("SIPARIS.RPF", kTemplate);
    // The rows are deleted so that only this print could bring them back; SIPARIS.RPF does not.
    nv::core::FSDM->DB->execute(
        "DELETE FROM CONFIG WHERE SECTIONSTR = 'Adisyon Basimi'");
    EXPECT_EQ(printedOn([&] { ReportOutput("SIPARIS.RPF", list, list, raw); }), raw);
    EXPECT_TRUE(nvtest::firstColumn(*nv::core::FSDM->DB, firstPage).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Backends, DosDispatch, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
