// The list and detail output of the second standard window on both back ends: the list
// template, the output type choice, an empty list, the output dispatcher, the detail print and
// Excel, a descendant's record print, and the Notepad openers.
#include "modal_script.h"
#include "ado/std_ado_windows.h"

#include "core/data/ddset.h"
#include "core/data/fsdm.h"
#include "core/data/settings.h"
#include "core/text/text_templates.h"
#include "core/data/values.h"
#include "forms/ado/std_ado_window.h"
#include "forms/base/form_globals.h"
#include "forms/base/form_registry.h"
#include "forms/base/modal.h"
#include "forms/list/list_type.h"
#include "platform/db/connection.h"
#include "platform/grid/views/db_grid.h"
#include "platform/grid/controller/grid_column.h"
#include "platform/ini/ini_file.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QStringDecoder>

using namespace nv::forms;
using nv::core::gv;

namespace adotest {
namespace {

// One call of the output dispatcher, with the fields shown while it ran.
struct Dispatch
{
    QString name;
    nv::db::DataSet *header = nullptr;
    nv::db::DataSet *detail = nullptr;
    // The upper-cased names of the header's visible fields are captured during the call, because
    // the window makes every field visible again afterwards, as the list test checks.
    QStringList visibleFields;
};

// Reads a saved template as text lines; a missing or unreadable file gives an empty list.
QStringList templateLines(const QString &name)
{
    QFile f(nv::core::TemplatePath(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = f.readAll();
    // A leading UTF-8 byte order mark is dropped so the first line compares equal to plain text.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // Lines are split on CRLF, and the empty piece after the final line break is removed, so a
    // nine-line template gives nine entries.
    QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

class StdAdoOutput : public StdAdoTest
{
protected:
    void SetUp() override
    {
        StdAdoTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The extra TARIH column gives the list a date column whose template width the tests
        // check.
        nv::core::FSDM->DB->execute(QStringLiteral("ALTER TABLE MUSTERI ADD TARIH TIMESTAMP"));
        // The output type chooser is registered so the Report button can show it as a modal.
        RegisterFormClass<TFLCTuru>(QStringLiteral("TFLCTuru"));
        // The print hook records each dispatch instead of printing, reading the header's visible
        // fields inside the call.
        stdAdoHooks().printText = [this](const QString &name, nv::db::DataSet *h,
                                         nv::db::DataSet *d) {
            Dispatch call{name, h, d, {}};
            for (int i = 0; i < h->fieldCount(); ++i)
                if (h->fields(i)->visible)
                    call.visibleFields << h->fields(i)->fieldName().toUpper();
            dispatched.push_back(call);
        };
    }
    void TearDown() override
    {
        // Hooks, the language code and the translation flag are global, so they are reset here to
        // keep them from carrying into the next test.
        UnregisterFormClass(QStringLiteral("TFLCTuru"));
        stdAdoHooks() = {};
        stdAdoOutputHooks() = {};
        formHooks().checkSystemPassword = nullptr;
        gv().LanguageCode.clear();
        gv().TranslationOn = false;
        StdAdoTest::TearDown();
    }

    // The window with a hand-written list layout: ID, ADI and TARIH.
    TFMusteri *openWithLayout()
    {
        // The first opening creates the layout file. Alanlar is then replaced with ID, ADI and
        // TARIH, and the second opening reads them.
        TFMusteri *w = open();
        if (!w)
            return nullptr;
        const QString path = w->LayoutFilePath();
        w->close();
        nv::ini::IniFile ini(path);
        ini.eraseSection(QStringLiteral("Alanlar"));
        ini.writeString(QStringLiteral("Alanlar"), QStringLiteral("ID"), QStringLiteral("No,40"));
        ini.writeString(QStringLiteral("Alanlar"), QStringLiteral("ADI"),
                        QStringLiteral("Adı,120"));
        ini.writeString(QStringLiteral("Alanlar"), QStringLiteral("TARIH"),
                        QStringLiteral("Tarih,16"));
        if (!ini.flush())
            return nullptr;
        return open();
    }

    std::vector<Dispatch> dispatched;
};

// The padding between the first header text and the date label on the Turkish header line.
const QString kBlanks71(71, u' ');

TEST_P(StdAdoOutput, TheListTemplateHasTheHeaderLinesAndOneCellPerColumn)
{
    TFMusteri *w = openWithLayout();
    ASSERT_TRUE(w);
    // RaporOlustur writes the list template only when none exists yet, so this first call creates
    // it from the three columns.
    w->RaporOlustur(w->DBG);
    const QStringList lines = templateLines(w->ListTemplateName());
    ASSERT_EQ(lines.size(), 9) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines[0], QString());
    EXPECT_EQ(lines[1], QStringLiteral(" Norvani Bilisim") + kBlanks71 + "Tarih : [BUGUN   ]");
    EXPECT_EQ(lines[2], QStringLiteral(" [UNVAN1") + QString(77, u' ') + "] Saat  : [>BUSAAT ]");
    EXPECT_EQ(lines[3], QStringLiteral(" [UNVAN2") + QString(77, u' ') + "] Yetki.: [PYETKILI]");
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(lines[i].size(), 105) << i;
    EXPECT_EQ(lines[4], u' ' + w->CTSG);
    EXPECT_EQ(lines[5], QString());
    // ID: 40 px is 5 characters, ">ID" needs 5; ADI: 15; TARIH: at least 10.
    EXPECT_EQ(lines[6], QStringLiteral(" No   ") + " Adı" + QString(12, u' ') + " Tarih     ");
    EXPECT_EQ(lines[7],
              QStringLiteral(" -----") + u' ' + QString(15, u'-') + u' ' + QString(10, u'-'));
    // The data line holds one bracketed field per column, padded to the same widths: "[>ID]" is 5,
    // "[ADI" plus ten spaces and "]" is 15, and "[TARIH   ]" is 10.
    EXPECT_EQ(lines[8], QStringLiteral("{[>ID] [ADI") + QString(10, u' ') + "] [TARIH   ]}");

    // A template that is there is kept; the rebuild item writes it again after its question.
    nv::core::SaveTextTemplate(w->ListTemplateName(), {QStringLiteral("kendi")});
    w->RaporOlustur(w->DBG);
    EXPECT_EQ(templateLines(w->ListTemplateName()), QStringList{QStringLiteral("kendi")});
    // The rebuild item asks first; with Yes it writes the template anew from the current columns
    // and reports it, so the file equals the first one again.
    nvtest::expectPrompt(nv::prompt::Kind::Question,
                         QStringLiteral("Mevcut Forma Göre Liste Çıktı Dizaynı Yeniden Yapılacak"),
                         nv::prompt::Answer::Yes);
    nvtest::expectPrompt(nv::prompt::Kind::Information,
                         QStringLiteral("Mevcut Forma Göre Liste Çıktı Dizaynı Yapıldı"));
    w->ListektsnOtomaikDizaynEt1Click();
    EXPECT_EQ(templateLines(w->ListTemplateName()), lines);
}

TEST_P(StdAdoOutput, AnotherLanguageHasItsHeaderAndPipeTokens)
{
    TFMusteri *w = openWithLayout();
    ASSERT_TRUE(w);
    // A language code that is not one of the Turkish forms switches the header labels and the
    // field marker.
    gv().LanguageCode = QStringLiteral("en");
    EXPECT_FALSE(SessionIsTurkish());
    const QStringList lines =
        ListTemplateLines(w->DBG->controller()->columns(), QStringLiteral("List"), false, true);
    ASSERT_EQ(lines.size(), 9);
    EXPECT_EQ(lines[1], QStringLiteral(" Norvani") + QString(79, u' ') + "Date  : [BUGUN   ]");
    EXPECT_EQ(lines[2], QStringLiteral(" [UNVAN1") + QString(77, u' ') + "] Time  : [>BUSAAT ]");
    EXPECT_EQ(lines[3], QStringLiteral(" [UNVAN2") + QString(77, u' ') + "] User  : [PYETKILI]");
    EXPECT_EQ(lines[1].size(), 105);
    EXPECT_EQ(lines[4], QStringLiteral(" List"));
    // In this language, '|' comes before ID where the Turkish template has '>'.
    EXPECT_EQ(lines[8], QStringLiteral("{[|ID] [ADI") + QString(10, u' ') + "] [TARIH   ]}");
    // The empty code, 'tr' in either case and 'TURKISH' all count as Turkish.
    for (const char *code : {"", "tr", "TR", "TURKISH"}) {
        gv().LanguageCode = QString::fromLatin1(code);
        EXPECT_TRUE(SessionIsTurkish()) << code;
    }
}

TEST_P(StdAdoOutput, TheListGoesToTheDispatcherWithTheFieldsOfItsColumns)
{
    TFMusteri *w = openWithLayout();
    ASSERT_TRUE(w);
    // The chooser is answered with OK and the question with Yes, so exactly one dispatch happens.
    nvtest::expectModal(QStringLiteral("FLCTURU"), mrOk);
    answerYes(QStringLiteral("Yazdırılacaktır. Emin misiniz ? "));
    w->Report->click();
    ASSERT_EQ(dispatched.size(), 1u);
    EXPECT_EQ(dispatched[0].name, w->ListTemplateName());
    // For the list, the header and the detail are both the list data set.
    EXPECT_EQ(dispatched[0].header, w->tDBG);
    EXPECT_EQ(dispatched[0].detail, w->tDBG);
    // Only the layout's three columns were visible during the dispatch; afterwards every field is
    // visible again and the controls are enabled.
    EXPECT_EQ(dispatched[0].visibleFields, (QStringList{"ID", "ADI", "TARIH"}));
    EXPECT_EQ(gv().ReportTitleText, w->Panel1->text());
    EXPECT_TRUE(QFileInfo::exists(nv::core::TemplatePath(w->ListTemplateName())));
    for (int i = 0; i < w->tDBG->fieldCount(); ++i)
        EXPECT_TRUE(w->tDBG->fields(i)->visible) << i;
    EXPECT_FALSE(w->tDBG->controlsDisabled());

    // Cancel in the type choice ends it; No to the question sends nothing.
    nvtest::expectModal(QStringLiteral("FLCTURU"), mrCancel);
    w->Report->click();
    nvtest::expectModal(QStringLiteral("FLCTURU"), mrOk);
    nvtest::expectPrompt(nv::prompt::Kind::YesNoCancel,
                         QStringLiteral("Yazdırılacaktır. Emin misiniz ? "),
                         nv::prompt::Answer::No);
    w->Report->click();
    // Still one dispatch: neither the cancel nor the No reached the dispatcher.
    EXPECT_EQ(dispatched.size(), 1u);
}

TEST_P(StdAdoOutput, AnEmptyListIsRefused)
{
    // Payments and notes are deleted first so that no customer row is still referenced when the
    // customers are deleted.
    nv::core::FSDM->DB->execute(QStringLiteral("DELETE FROM MUSHAREKET"));
    nv::core::FSDM->DB->execute(QStringLiteral("DELETE FROM MUSNOT"));
    nv::core::FSDM->DB->execute(QStringLiteral("DELETE FROM MUSTERI"));
    TFMusteri *w = openWithLayout();
    ASSERT_TRUE(w);
    nvtest::expectModal(QStringLiteral("FLCTURU"), mrOk);
    // An empty list stops with an error after the type choice, before any template file is
    // written.
    nvtest::expectPrompt(nv::prompt::Kind::Error, QStringLiteral("Yazdırılacak Kayıt Yok ! "));
    w->Report->click();
    EXPECT_TRUE(dispatched.empty());
    EXPECT_FALSE(QFileInfo::exists(nv::core::TemplatePath(w->ListTemplateName())));
    // Nothing of the record print or the detail print either.
    w->IslemleriIleYazdir();
    w->BitBtn7Click();
    EXPECT_TRUE(dispatched.empty());
}

TEST_P(StdAdoOutput, TheDetailPrintsItsRecordTemplate)
{
    TFMusteri *w = openWithLayout();
    ASSERT_TRUE(w);
    // On the detail page, BitBtn7 prints the current payments data set with the detail record
    // template.
    w->BtnDetayClick();
    answerYes(QStringLiteral("Kayıt Yazdırılacaktır. Emin misiniz ? "));
    w->BitBtn7->click();
    ASSERT_EQ(dispatched.size(), 1u);
    EXPECT_EQ(dispatched[0].name, w->DetailRecordTemplateName());
    // The detail record template name is 'D' plus the window name, cut to 8 characters, with the
    // .Rpf extension.
    EXPECT_EQ(dispatched[0].name, QStringLiteral("DFMUSTER.Rpf"));
    EXPECT_EQ(dispatched[0].header, w->tHar);
    EXPECT_EQ(dispatched[0].detail, w->tHar);
    const QStringList lines = templateLines(w->DetailRecordTemplateName());
    // The generated record template has one line per payments field: a padded label followed by
    // the bracketed field.
    ASSERT_EQ(lines.size(), w->tHar->fieldCount());
    EXPECT_EQ(lines[0].toUpper(), QStringLiteral("HID                  : [HID]"));
}

TEST_P(StdAdoOutput, TheDetailGoesToExcelOrToItsListTemplate)
{
    TFMusteri *w = openWithLayout();
    ASSERT_TRUE(w);
    w->BtnDetayClick();
    const QString caption = w->Panel1->text();
    std::vector<std::pair<nv::db::DataSet *, QString>> excel;
    // Excel export is on by default, so the click sends the payments data set and the panel
    // caption to this hook and dispatches nothing.
    stdAdoOutputHooks().exportExcel = [&](nv::db::DataSet *d, const QString &title) {
        excel.emplace_back(d, title);
    };
    w->BitBtn8->click();
    ASSERT_EQ(excel.size(), 1u);
    EXPECT_EQ(excel[0].first, w->tHar);
    EXPECT_EQ(excel[0].second, caption);
    EXPECT_TRUE(dispatched.empty());

    // With Excel off: the detail list template of the detail grid, then the dispatcher.
    nv::core::WriteConfig(QStringLiteral("StdForm"), QStringLiteral("Detay Listede Excel Aktif"),
                          QStringLiteral("0"));
    // With Excel off, the detail list template DFMUSTER.Lst is written and then sent after the
    // question.
    answerYes(QStringLiteral("Yazdırılacaktır. Emin misiniz ? "));
    w->BitBtn8->click();
    ASSERT_EQ(dispatched.size(), 1u);
    EXPECT_EQ(dispatched[0].name, QStringLiteral("DFMUSTER.Lst"));
    EXPECT_EQ(dispatched[0].header, w->tHar);
    EXPECT_EQ(dispatched[0].detail, w->tHar);
    const QStringList lines = templateLines(QStringLiteral("DFMUSTER.Lst"));
    ASSERT_EQ(lines.size(), 9);
    // Its title line is the panel caption followed by ' Raporu'.
    EXPECT_EQ(lines[4], u' ' + caption + QStringLiteral(" Raporu"));
    // The data line carries the payments' BORC column with the '>' marker.
    EXPECT_TRUE(lines[8].toUpper().contains(QStringLiteral("[>BORC")));

    // The list-template routine installed by the report layer is the one called.
    std::vector<std::tuple<nv::grid::DBGrid *, QString, QString>> made;
    // Once set, the report layer's list-template hook is called with the detail grid DBD instead
    // of the built-in writer, and the dispatch still follows, making two.
    stdAdoOutputHooks().listTemplate = [&](nv::grid::DBGrid *g, const QString &n,
                                           const QString &t) { made.emplace_back(g, n, t); };
    answerYes(QStringLiteral("Yazdırılacaktır. Emin misiniz ? "));
    w->BitBtn8->click();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(std::get<0>(made[0]), w->DBD);
    EXPECT_EQ(std::get<1>(made[0]), QStringLiteral("DFMUSTER.Lst"));
    EXPECT_EQ(std::get<2>(made[0]), caption + QStringLiteral(" Raporu"));

    // A customer without movements has nothing to send.
    w->tDBG->locate(QStringLiteral("ID"), 2);
    nvtest::expectPrompt(nv::prompt::Kind::Error, QStringLiteral("Gönderilecek Kayıt Yok ! "));
    w->BitBtn8->click();
    EXPECT_EQ(dispatched.size(), 2u);
    EXPECT_EQ(excel.size(), 1u);
}

TEST_P(StdAdoOutput, ADescendantPrintsTheListRecordWithItsDetail)
{
    TFMusteri *w = openWithLayout();
    ASSERT_TRUE(w);
    // With the payments data set closed, the print still passes it as the detail and leaves it
    // closed.
    w->tHar->close();
    nvtest::expectPrompt(nv::prompt::Kind::Question,
                         QStringLiteral("Kayıt Yazdırılacaktır. Emin misiniz ? "),
                         nv::prompt::Answer::Yes);
    w->IslemleriIleYazdir();
    ASSERT_EQ(dispatched.size(), 1u);
    // The list's record template is named after the window with the .Rpf extension; its header is
    // the list and its detail the payments.
    EXPECT_EQ(dispatched[0].name, QStringLiteral("FMUSTERI.Rpf"));
    EXPECT_EQ(dispatched[0].header, w->tDBG);
    EXPECT_EQ(dispatched[0].detail, w->tHar);
    EXPECT_FALSE(w->tHar->isActive());
    const QStringList lines = templateLines(QStringLiteral("FMUSTERI.Rpf"));
    ASSERT_EQ(lines.size(), w->tDBG->fieldCount());
    EXPECT_EQ(lines[0].toUpper(), QStringLiteral("ID       :        [ID]"));

    // The record-template routine of the report layer is called in place of the default.
    std::vector<std::pair<nv::db::DataSet *, QString>> made;
    // The record-template hook runs with the list data set and the window's object name even when
    // the question is answered No, so the dispatch count stays at one.
    stdAdoOutputHooks().recordTemplate = [&](nv::db::DataSet *d, const QString &form) {
        made.emplace_back(d, form);
    };
    nvtest::expectPrompt(nv::prompt::Kind::Question,
                         QStringLiteral("Kayıt Yazdırılacaktır. Emin misiniz ? "),
                         nv::prompt::Answer::No);
    w->IslemleriIleYazdir();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].first, w->tDBG);
    EXPECT_EQ(made[0].second, w->objectName());
    EXPECT_EQ(dispatched.size(), 1u);

    // Without a dispatcher the print says so.
    stdAdoHooks().printText = nullptr;
    // With no print hook set, a direct call of the output routine throws nv::Error.
    EXPECT_THROW(StdAdoReportOutput(QStringLiteral("X.Lst"), w->tDBG, w->tDBG), nv::Error);
}

TEST(StdAdoNotepad, OpenersStartTheEditorWithThePathAsOneArgument)
{
    nvtest::TempHome home;
    TFMusteri w;
    // The object name holds a space, a non-ASCII letter and ';', which checks that each path
    // reaches the editor as a single argument.
    w.setObjectName(QStringLiteral("F Müş;x"));
    struct Opener
    {
        // Each opener pairs a TFStdAdo member-function pointer with the path it should open.
        void (TFStdAdo::*open)();
        QString path;
    };
    const Opener openers[] = {
        {&TFStdAdo::ListeAlanlar1Click, w.LayoutFilePath()},
        {&TFStdAdo::RaporFormat1Click, nv::core::TemplatePath(QStringLiteral("F Müş;x.Lst"))},
        {&TFStdAdo::YazdrFormat1Click, nv::core::TemplatePath(QStringLiteral("F Müş;x.Rpf"))},
        {&TFStdAdo::DetayRaporFormu1Click, nv::core::TemplatePath(QStringLiteral("DF Müş;x.Lst"))},
        {&TFStdAdo::DetayYazdrFormu1Click, nv::core::TemplatePath(QStringLiteral("DF Müş;x.Rpf"))},
    };
    // Without the system password nothing starts.
    formHooks().checkSystemPassword = [] { return false; };
    // With the password hook refusing, no opener starts a program.
    for (const Opener &o : openers)
        (w.*o.open)();
    EXPECT_TRUE(nvtest::startedPrograms().empty());
    formHooks().checkSystemPassword = [] { return true; };
    for (const Opener &o : openers)
        (w.*o.open)();
    formHooks().checkSystemPassword = nullptr;
    const auto &started = nvtest::startedPrograms();
    // With the hook accepting, each of the five openers starts xdg-open once, in order, with the
    // full path as its only argument.
    ASSERT_EQ(started.size(), std::size(openers));
    for (size_t i = 0; i < started.size(); ++i) {
        EXPECT_EQ(started[i].program, QStringLiteral("xdg-open"));
        EXPECT_EQ(started[i].arguments, QStringList{openers[i].path});
    }
    // The layout file lies under Tnm with the .Tnm extension and keeps the object name as it
    // stands.
    EXPECT_TRUE(started[0].arguments[0].endsWith(QStringLiteral("/Tnm/F Müş;x.Tnm")));
}

INSTANTIATE_TEST_SUITE_P(Backends, StdAdoOutput, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
} // namespace adotest
