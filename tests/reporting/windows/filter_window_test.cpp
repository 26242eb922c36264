// The filter window "Raporu Yenile": its panels and output types, OK and cancel over a copy of
// the caller's frame, and the run and design buttons through the module hooks.
#include "filter_frame_fixture.h"

#include "modal_script.h"
#include "platform/ui/radio_group.h"
#include "reporting/windows/filter_window.h"
#include "reporting/definitions/reporting_hooks.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace nvtest;
using nv::reporting::TFReportingToolFilter;

namespace
{

// Uses the frame fixture for the window, and resets the reporting hooks after each test, so a hook
// one test sets never reaches the next.
class FilterWindowTest : public FilterFrameTest
{
protected:
    void TearDown() override
    {
        // The hooks are reset before the base teardown runs.
        nv::reporting::ResetReportingHooks();
        FilterFrameTest::TearDown();
    }

    // Runs ShowFilterForm on `frame`; `script` works the window inside its modal loop.
    bool runFilterForm(TfrmFilter *&frame, bool formats,
                       std::function<void(TFReportingToolFilter &)> script)
    {
        // The script is registered before ShowFilterForm, because that call blocks in the window's
        // modal loop until the window closes.
        expectModal("FReportingToolFilter", [script](QDialog *d) {
            auto *w = static_cast<TFReportingToolFilter *>(d);
            // Activating the window and waiting for it lets key clicks such as Escape reach it.
            w->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(w));
            script(*w);
        });
        // The frame is passed by reference; the tests check it comes back as the same pointer.
        return TFReportingToolFilter::ShowFilterForm(frame, formats);
    }
};

// Gives the texts of the visible buttons in the order given. isVisible needs a shown window, so
// this is only useful inside a script.
QStringList visibleTexts(const QList<QPushButton *> &buttons)
{
    QStringList out;
    for (const QPushButton *b : buttons)
        if (b->isVisible())
            out << b->text();
    return out;
}

} // namespace

TEST_F(FilterFrameComponentsTest, TheWindowHasItsCaptionOutputTypesAndButtons)
{
    TFReportingToolFilter w;
    EXPECT_EQ(w.windowTitle(), "Raporu Yenile");
    // FFilter points at the window's own frame.
    EXPECT_EQ(w.FFilter, w.frmFilter1);
    EXPECT_EQ(w.rbOption->title(), QString::fromUtf8("Çıktı Şekli"));
    EXPECT_EQ(w.rbOption->items(),
              (QStringList{"&1- Liste (Grid)", "&4- Dinamik (Lazer)", "&2- Liste (Önizle)",
                           "&5- Özel Tasarım", "&3- Dinamik (Text)", "&6- Excel'e Gönder"}));
    // Item index maps to report type: item 1, "&4- Dinamik (Lazer)", gives type 3.
    EXPECT_EQ(TFReportingToolFilter::ReportTypeOfItem(), (std::array<int, 6>{0, 3, 1, 2, 4, 5}));
    // Three columns, filled column by column: the numbers read across the rows.
    auto *grid = static_cast<QGridLayout *>(w.rbOption->layout());
    // Places are (row, column), and items fill two rows per column. Row 0 then reads &1, &2, &3
    // and row 1 reads &4, &5, &6.
    const std::pair<int, int> places[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}};
    for (int i = 0; i < 6; ++i) {
        int row = -1, column = -1, rs = 0, cs = 0;
        grid->getItemPosition(grid->indexOf(w.rbOption->button(i)), &row, &column, &rs, &cs);
        EXPECT_EQ(std::make_pair(row, column), places[i]) << i;
    }
    EXPECT_EQ(w.btnTasarla->text(), "&Tasarla");
    EXPECT_EQ(w.btnRaporla->text(), "&Raporla");
    EXPECT_EQ(w.btnKapat->text(), "Kapat");
    EXPECT_EQ(w.btnTamam->text(), "Tamam");
    EXPECT_EQ(w.btnVazgec->text(), QString::fromUtf8("Vazgeç"));
    // Inside the window the copy buttons read "..." instead of ">".
    for (const QPushButton *b : w.frmFilter1->BtnCopy)
        EXPECT_EQ(b->text(), "...");
    // Hiding the formats shows Panel1 with Tamam and Vazgeç, and Vazgeç becomes the cancel button.
    // Showing them hides Panel1 and makes Kapat the cancel button.
    w.ShowReportFormats(false);
    EXPECT_TRUE(w.pnlReportFormats->isHidden());
    EXPECT_FALSE(w.Panel1->isHidden());
    EXPECT_EQ(w.cancelButton(), w.btnVazgec);
    w.ShowReportFormats(true);
    EXPECT_FALSE(w.pnlReportFormats->isHidden());
    EXPECT_TRUE(w.Panel1->isHidden());
    EXPECT_EQ(w.cancelButton(), w.btnKapat);
}

TEST_P(FilterWindowTest, OkCopiesTheWindowsSettingsBackAndCancelLeavesTheCallersFrame)
{
    TfrmFilter *frame = prepared();
    TfrmFilter::SetEditorValue(frame->Editor(0, false), "Cem");
    frame->txtOtelAdi->setText("A,B'C,");
    // The designer's default report type becomes the window's first choice.
    dsg->setDefaultReportType(nv::reporting::tnorRTCustom);

    // The same frame goes through Cancel first, then OK. The Cancel pass must leave "Cem", so the
    // OK pass starts from the same settings.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        TfrmFilter *before = frame;
        const bool result = runFilterForm(frame, false, [&](TFReportingToolFilter &w) {
            EXPECT_TRUE(w.isModal());
            EXPECT_TRUE(w.pnlReportFormats->isHidden());
            EXPECT_EQ(visibleTexts({w.btnTamam, w.btnVazgec, w.btnKapat}),
                      (QStringList{"Tamam", "Vazgeç"}));
            // The window's own frame holds a copy of the caller's settings.
            EXPECT_NE(w.FFilter, frame);
            EXPECT_EQ(w.FFilter->Designer(), dsg.get());
            EXPECT_EQ(rowTexts(*w.FFilter), rowTexts(*frame));
            EXPECT_EQ(TfrmFilter::EditorValue(w.FFilter->Editor(0, false)), QVariant("Cem"));
            EXPECT_EQ(w.FFilter->txtOtelAdi->text(), "A,B'C,");
            EXPECT_EQ(w.ChosenReportType(), nv::reporting::tnorRTCustom);
            // Changes a value, switches row 1 off and adds a free condition inside the window's
            // copy only.
            TfrmFilter::SetEditorValue(w.FFilter->Editor(0, false), "Ali");
            w.FFilter->SetRowFieldText(1, QString());
            w.FFilter->txtEkKosul->setText("ADET > 1");
            QTest::mouseClick(ok ? w.btnTamam : w.btnVazgec, Qt::LeftButton);
        });
        // Only Tamam returns true and copies the window's settings back. Ali with ADET > 1 keeps
        // row 2; the untouched Cem keeps row 1.
        EXPECT_EQ(result, ok);
        EXPECT_EQ(frame, before);
        EXPECT_EQ(TfrmFilter::EditorValue(frame->Editor(0, false)), QVariant(ok ? "Ali" : "Cem"));
        EXPECT_EQ(frame->Editor(1, false) == nullptr, ok);
        EXPECT_EQ(frame->txtEkKosul->text(), ok ? "ADET > 1" : "");
        EXPECT_EQ(rowsOf(frame->GetWhere()), ok ? QList<int>{2} : QList<int>{1});
    }
    // Each pass ran the window modally once.
    EXPECT_EQ(modalRuns(), (QStringList{"FReportingToolFilter", "FReportingToolFilter"}));
}

TEST_P(FilterWindowTest, EscapeCancels)
{
    TfrmFilter *frame = prepared();
    const bool result = runFilterForm(frame, true, [](TFReportingToolFilter &w) {
        TfrmFilter::SetEditorValue(w.FFilter->Editor(0, false), "Ali");
        QTest::keyClick(&w, Qt::Key_Escape);
    });
    EXPECT_FALSE(result);
    // The caller's first editor was never set, and Escape left it that way.
    EXPECT_TRUE(TfrmFilter::EditorValue(frame->Editor(0, false)).isNull());
}

TEST_P(FilterWindowTest, RunReachesThePreviewWithTheChosenTypeAndTheWindowStaysOpen)
{
    TfrmFilter *frame = prepared();
    dsg->setDefaultReportType(nv::reporting::tnorRTDynLaser);
    struct Run {
        TNorReportDesigner *designer;
        TfrmFilter *filter;
        bool reloadCopy;
        int type;
        QString where;
    };
    std::vector<Run> runs;
    // Replaces the preview and records each call. The condition is read at the moment of the call,
    // because the window's frame changes later.
    nv::reporting::reportingHooks().PreviewShowReport = [&](TNorReportDesigner *&d, TfrmFilter *f,
                                                            bool copy, int type) {
        runs.push_back({d, f, copy, type, f->GetWhere()});
    };
    TfrmFilter *windowFrame = nullptr;
    const bool result = runFilterForm(frame, true, [&](TFReportingToolFilter &w) {
        windowFrame = w.FFilter;
        EXPECT_TRUE(w.Panel1->isHidden());
        EXPECT_EQ(w.ChosenReportType(), nv::reporting::tnorRTDynLaser);
        // Adet 9 keeps report row 2 in both runs.
        TfrmFilter::SetEditorValue(w.FFilter->Editor(1, false), 9);
        QTest::mouseClick(w.btnRaporla, Qt::LeftButton);
        EXPECT_TRUE(w.isVisible());
        w.rbOption->button(5)->click(); // "&6- Excel'e Gönder"
        QTest::mouseClick(w.btnRaporla, Qt::LeftButton);
        EXPECT_TRUE(w.isVisible());
        // Kapat closes without accepting, so ShowFilterForm returns false.
        QTest::mouseClick(w.btnKapat, Qt::LeftButton);
    });
    EXPECT_FALSE(result);
    ASSERT_EQ(runs.size(), 2u);
    for (const Run &r : runs) {
        EXPECT_EQ(r.designer, dsg.get());
        // The run uses the window's frame, not the caller's, and asks for the copy to be reloaded
        // each time.
        EXPECT_EQ(r.filter, windowFrame);
        EXPECT_TRUE(r.reloadCopy);
        EXPECT_EQ(rowsOf(r.where), (QList<int>{2}));
    }
    EXPECT_EQ(runs[0].type, nv::reporting::tnorRTDynLaser);
    EXPECT_EQ(runs[1].type, nv::reporting::tnorRTExcel);
    // The type chosen last is stored on the designer.
    EXPECT_EQ(dsg->SelectedReportType, nv::reporting::tnorRTExcel);
    // Cancelled: the caller's frame is as it was.
    EXPECT_TRUE(TfrmFilter::EditorValue(frame->Editor(1, false)).isNull());
}

TEST_P(FilterWindowTest, DesignOpensTheDesignerThenClosesWithCancelAndRunsTheReportAgain)
{
    TfrmFilter *frame = prepared();
    // The report gets a fresh id so the GUID passed to ShowReport can be compared.
    QUuid id;
    nv::reporting::NewGuid(id);
    dsg->setReportId(id);
    QStringList calls;
    auto &hooks = nv::reporting::reportingHooks();
    // DesignReport records the database it receives; ShowReport checks that it gets no connections
    // and that the window is already hidden.
    hooks.DesignReport = [&](TNorReportDesigner *d, const QString &database) {
        EXPECT_EQ(d, dsg.get());
        calls << "design " + database;
    };
    hooks.ShowReport = [&](const QString &guid, nv::db::Connection *report,
                           nv::db::Connection *list) {
        EXPECT_EQ(report, nullptr);
        EXPECT_EQ(list, nullptr);
        // The window is hidden by now.
        for (QWidget *top : QApplication::topLevelWidgets())
            if (qobject_cast<TFReportingToolFilter *>(top)) {
                EXPECT_FALSE(top->isVisible());
            }
        calls << "show " + guid;
    };
    const bool result = runFilterForm(frame, true, [&](TFReportingToolFilter &w) {
        TfrmFilter::SetEditorValue(w.FFilter->Editor(0, false), "Ali");
        QTest::mouseClick(w.btnTasarla, Qt::LeftButton);
    });
    EXPECT_FALSE(result);
    // Design runs first, then the report is shown by its GUID text. The window closes as
    // cancelled, so the caller's frame stays untouched.
    EXPECT_EQ(calls, (QStringList{"design KESRASETUP", "show " + nv::reporting::GuidText(id)}));
    EXPECT_TRUE(TfrmFilter::EditorValue(frame->Editor(0, false)).isNull());
}

// Under a real display (xvfb-run, NV_SCREENS=folder) the window is kept as a picture.
TEST_P(FilterWindowTest, AWindowWithThreeRows)
{
    QList<LayoutColumn> layout = standardLayout();
    // Removing AKTIF's Tag leaves three marked columns, so three rows.
    layout[5].keys.removeAll(qMakePair(QString("Tag"), QString("1"))); // AKTIF: no row
    // Start of the month to today in the date row, from default expressions.
    layout[4].keys << qMakePair(QString("DefaultValue1"), QString("StartOfTheMonth(Date)"))
                   << qMakePair(QString("DefaultValue2"), QString("Date"));
    setLayout(layout);
    TfrmFilter *frame = prepared();
    TfrmFilter::SetEditorValue(frame->Editor(0, false), "A%");
    TfrmFilter::SetEditorValue(frame->Editor(1, false), 5);
    TfrmFilter::SetEditorValue(frame->Editor(1, true), 9);
    frame->txtOtelAdi->setText("A,B,");
    runFilterForm(frame, true, [&](TFReportingToolFilter &w) {
        EXPECT_EQ(rowTexts(*w.FFilter), (QStringList{"Adı", "Adet", "Tarih", "", "", "", ""}));
        // The picture is saved only when NV_SCREENS names a folder.
        if (const QString screens = qEnvironmentVariable("NV_SCREENS"); !screens.isEmpty())
            w.grab().save(screens + "/rfilt-filter-window.png");
        QTest::mouseClick(w.btnKapat, Qt::LeftButton);
    });
}

// Each window test runs once per backend in AllBackends.
INSTANTIATE_TEST_SUITE_P(Backends, FilterWindowTest, ::testing::ValuesIn(AllBackends),
                         BackendParamName());
