// The grid designer's actions: the column actions, saving, the band layouts by the stream's
// size, page setup and preview, the table wizard, a legacy report file, the central copy, the
// clone and the clipboard.
#include "grid_designer_fixture.h"

#include "forms/base/actions.h"
#include "modal_script.h"
#include "platform/db/server_mode_dataset.h"
#include "platform/grid/editors/button_edit.h"
#include "platform/grid/export/grid_print_windows.h"
#include "platform/report/report_file.h"
#include "platform/report/report_preview.h"
#include "platform/report/report_preview_window.h"
#include "reporting/windows/table_wizard.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

using namespace nvtest;
using nv::grid::GridColumn;
using nv::grid::GridHitTest;
using nv::prompt::Answer;
using nv::prompt::Kind;
using nv::reporting::fReportToolDM;
using nv::reporting::TFReportingTableWizard;

namespace {

const QString PreviewWindow = QLatin1String(nv::report::ReportPreviewWindow::ComponentName);
const QString DesignerWindow = QLatin1String(nv::report::ReportDesigner::ComponentName);

// Adds the helpers these tests share to GridDesignerTest: a filter that picks a report's local row
// by its GUID, a capture of what the band preview shows, access to the clipboard, and the state of
// the paste item.
class GridDesignerActions : public GridDesignerTest
{
protected:
    // Gives the WHERE text that local() uses to read the row of d's report. The stored GUID is
    // upper-cased before it is compared with GuidText's form.
    QString where(const TNorReportDesigner &d) const
    {
        return "UPPER(GUID) = '" + GuidText(d.ReportId()) + "'";
    }
    // The texts of the pages the band preview shows (the window closed).
    void expectPreview(QStringList &shown)
    {
        // Queues a handler for the next preview window. It reads the texts of every prepared page
        // while the window is still open, then closes it with Accepted, so the test can check what
        // was built without anyone clicking.
        expectModal(PreviewWindow, [&shown](QDialog *w) {
            auto *p = static_cast<nv::report::ReportPreviewWindow *>(w);
            for (const nv::report::PreparedPage &page : p->preview()->prepared().pages)
                shown << page.texts();
            w->done(QDialog::Accepted);
        });
    }
    // Reads and writes the system clipboard's plain text through QGuiApplication.
    static QString clipboard() { return QGuiApplication::clipboard()->text(); }
    static void setClipboard(const QString &text) { QGuiApplication::clipboard()->setText(text); }
    bool pasteEnabled()
    {
        // The menu must be the cell popup over AD. Otherwise the test would read the paste item of
        // a menu that was never opened.
        EXPECT_EQ(popupOver(GridHitTest::Zone::Cell, column("AD")), frame->popContent);
        return frame->mnuPaste->isEnabled();
    }
};

TEST_P(GridDesignerActions, ColumnActions)
{
    // The load makes five columns from the report's query.
    frame->Load(dsg.get());
    nv::grid::GridController *c = grid();
    frame->AHideAllColumns->Execute();
    EXPECT_TRUE(c->visibleColumns().isEmpty());
    frame->AShowAllColumns->Execute();
    EXPECT_EQ(c->visibleColumns().size(), 5);

    // ID is the first column, so "previous" keeps the focus on ID. "Next" moves it to AD, and
    // "previous" brings it back.
    c->setFocusedColumn(column("ID"));
    frame->AFocusPreColumn->Execute();
    EXPECT_EQ(c->focusedColumn(), column("ID"));
    frame->AFocusNextColumn->Execute();
    EXPECT_EQ(c->focusedColumn(), column("AD"));
    frame->AFocusPreColumn->Execute();
    EXPECT_EQ(c->focusedColumn(), column("ID"));

    // Moving the first column left leaves it at index 0, and moving it right gives index 1. Index
    // 4 is the last of the five columns, so AKTIF ends up last after moving right.
    frame->AMoveColumnLeft->Execute();
    EXPECT_EQ(column("ID")->index(), 0);
    frame->AMoveColumnRight->Execute();
    EXPECT_EQ(column("ID")->index(), 1);
    c->setFocusedColumn(column("AKTIF"));
    frame->AMoveColumnRight->Execute();
    EXPECT_EQ(column("AKTIF")->index(), 4);

    // The flag is cleared first, so only the best fit can set it again.
    dsg->SetDesigned(false);
    frame->ABestFitAllColumns->Execute();
    EXPECT_TRUE(dsg->isDesigned());

    // Reset: the designed columns, the default values, the summaries and the layout go; the
    // query makes the columns anew.
    column("AD")->setCaption("Özel");
    // Default values are keyed by the field name.
    dsg->FDefaultValues.setValue("AD", "x");
    // TUTAR is selected alone, so the summary set next applies to that column only. The reset
    // below must remove it again.
    frame->SelectColumn(column("TUTAR"), false);
    frame->SetSummaryKind(0, 1);
    // The layout is saved first, so the reset has a stored design to throw away. The assertion
    // proves that one was written.
    frame->ASaveReport->Execute();
    ASSERT_FALSE(dsg->GridDesign().isEmpty());
    frame->AResetColumns->Execute();
    // The caption goes back to the form derived from the field name. The selection is emptied
    // along with the designed state.
    EXPECT_EQ(column("AD")->caption(), "Ad");
    EXPECT_EQ(c->columnCount(), 5);
    EXPECT_TRUE(dsg->FDefaultValues.isEmpty());
    EXPECT_TRUE(dsg->SummaryItems.isEmpty());
    EXPECT_TRUE(c->summary()->items(nv::grid::SummaryPosition::Footer).isEmpty());
    EXPECT_TRUE(frame->SelectedCells().isEmpty());

    // The report itself, through the module's hook.
    QStringList shown;
    // Replaces the module's hook with a recorder. It keeps the GUID and writes "1" or "0" for
    // whether each connection is the fixture's cnn.
    nv::reporting::reportingHooks().ShowReport = [&](const QString &guid, nv::db::Connection *r,
                                                     nv::db::Connection *l) {
        shown << guid << QString::number(r == cnn.get()) << QString::number(l == cnn.get());
    };
    frame->AShowReport->Execute();
    EXPECT_EQ(shown, (QStringList{GuidText(dsg->ReportId()), "1", "1"}));
}

TEST_P(GridDesignerActions, SaveWritesLayoutPrintSettingsAndSqlThenTellsOnce)
{
    // Counts the saved callbacks. The test name promises exactly one per save.
    int saved = 0;
    frame->setOnReportSaved([&](TNorReportDesigner *d) {
        EXPECT_EQ(d, dsg.get());
        ++saved;
    });
    frame->Load(dsg.get());
    // A report that was just loaded and not changed has nothing to save.
    frame->UpdateActions();
    EXPECT_FALSE(frame->ASaveReport->isEnabled());

    // AD is focused and selected, so setRow's caption edit lands on AD.
    grid()->setFocusedColumn(column("AD"));
    frame->SelectColumn(column("AD"), false);
    setRow("Başlık", "Adi X");
    frame->FMemo->setText("SELECT ID, AD FROM T ORDER BY AD");
    // The header is set directly on the shared data module's printer link. The save must read it
    // from there into PAGEDESIGN.
    fReportToolDM()->CompPrinter.CompPrinterLink1.settings.header.left = "Sol başlık";
    frame->UpdateActions();
    ASSERT_TRUE(frame->ASaveReport->isEnabled());
    // Triggered as a menu or toolbar would trigger it.
    frame->ASaveReport->trigger();
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(local("SQL", where(*dsg)), QStringList{"SELECT ID, AD FROM T ORDER BY AD"});
    // value(0) gives an empty string when no row matches. In that case the contains checks fail
    // instead of crashing.
    const QString layout = local("GRIDDESIGN", where(*dsg)).value(0);
    EXPECT_TRUE(layout.contains("Caption=Adi X")) << layout.toStdString();
    const QString print = local("PAGEDESIGN", where(*dsg)).value(0);
    // The stored page design starts with NVPRINT and carries the header text.
    EXPECT_TRUE(print.startsWith("NVPRINT")) << print.toStdString();
    EXPECT_TRUE(print.contains("Sol başlık"));

    // After the save nothing is pending. A title edit is enough to enable saving again.
    frame->UpdateActions();
    EXPECT_FALSE(frame->ASaveReport->isEnabled());
    frame->txtReportTitle->setText("Yeni");
    frame->UpdateActions();
    EXPECT_TRUE(frame->ASaveReport->isEnabled());

    // Print settings that were saved come back with the next load.
    fReportToolDM()->CompPrinter.CompPrinterLink1.settings.header.left.clear();
    frame->Load(dsg.get());
    EXPECT_EQ(fReportToolDM()->CompPrinter.CompPrinterLink1.settings.header.left, "Sol başlık");
}

// The stream's size decides what the layout actions may do and what "show" builds.
TEST_P(GridDesignerActions, BandLayoutActionsByTheStreamsSize)
{
    frame->Load(dsg.get());
    // Each case gives a stream length, whether the two "create" actions and the "design"/"clear"
    // pair are enabled, and whether "show" builds the default layout. Traced: 0 bytes allows
    // creating only; 9 bytes allows all four; at 10 bytes creating is off while the default is
    // still built; at 11 bytes the stored bytes are used.
    const struct {
        int bytes;
        bool create, design, builds;
    } cases[] = {
        {0, true, false, true},
        {9, true, true, true},
        {10, false, true, true},
        {11, false, true, false},
    };
    for (const auto &c : cases) {
        // A run of 'x' bytes is never a layout the engine can read.
        const QByteArray stream(c.bytes, 'x');
        dsg->FastReportDesign() = stream;
        frame->UpdateActions();
        EXPECT_EQ(frame->ACreateFRDesing->isEnabled(), c.create) << c.bytes;
        EXPECT_EQ(frame->ACreateFRDesingDM->isEnabled(), c.create) << c.bytes;
        EXPECT_EQ(frame->ADesignFR->isEnabled(), c.design) << c.bytes;
        EXPECT_EQ(frame->AClearFRDesign->isEnabled(), c.design) << c.bytes;
        EXPECT_TRUE(frame->AShowAsFR->isEnabled());
        QStringList shown;
        // When nothing is built, the engine's refusal arrives as an information prompt. Its empty
        // text argument leaves the message unchecked.
        if (c.builds) {
            // The default laser layout of the grid, not stored.
            expectPreview(shown);
        } else {
            // The stored layout, which these bytes are not: the engine's refusal.
            expectPrompt(Kind::Information, "");
        }
        frame->AShowAsFR->Execute();
        // Showing never writes the stream back, whichever way it went.
        EXPECT_EQ(dsg->FastReportDesign(), stream) << c.bytes;
        if (c.builds) {
            EXPECT_TRUE(shown.contains("Satışlar")) << shown.join('|').toStdString();
            EXPECT_TRUE(shown.contains("Listelenen 3")) << shown.join('|').toStdString();
        }
    }

    // A stored layout is shown as it is.
    fReportToolDM()->ACreateFRDesingExecute(dsg.get(), nv::reporting::frLaser, false);
    dsg->FastReportDesign() =
        nv::report::reportToXml(fReportToolDM()->frx.report()).replace("Satışlar", "Kayıtlı");
    QStringList shown;
    expectPreview(shown);
    frame->AShowAsFR->Execute();
    EXPECT_TRUE(shown.contains("Kayıtlı")) << shown.join('|').toStdString();
    EXPECT_FALSE(shown.contains("Satışlar"));

    // Clearing asks first.
    expectPrompt(Kind::Question, "Rapor tasarımını silmek istediğinizden emin misiniz ?",
                 Answer::No);
    // Answering No leaves the stream as it was.
    frame->AClearFRDesign->Execute();
    EXPECT_FALSE(dsg->FastReportDesign().isEmpty());
    // The flag is reset, so only the confirmed clear can set it.
    dsg->SetDesigned(false);
    expectPrompt(Kind::Question, "Rapor tasarımını silmek", Answer::Yes);
    frame->AClearFRDesign->Execute();
    EXPECT_TRUE(dsg->FastReportDesign().isEmpty());
    EXPECT_TRUE(dsg->isDesigned());

    // Created for design: stored, then the designer on it; opened again by "design".
    int designed = 0;
    // Runs for the first designer window only. It checks that the dot-matrix layout was already
    // stored when the designer opened.
    expectModal(DesignerWindow, [&](QDialog *w) {
        ++designed;
        EXPECT_FALSE(dsg->FastReportDesign().isEmpty());
        w->done(QDialog::Accepted);
    });
    frame->ACreateFRDesingDM->Execute();
    // Creating the dot-matrix layout sets the data module's report type.
    EXPECT_EQ(fReportToolDM()->FFRReportType, nv::reporting::frDotMatrix);
    // The second designer opening, from "design", is only accepted. designed staying at 1 shows
    // the counting handler served just the first window.
    expectModal(DesignerWindow, QDialog::Accepted);
    frame->ADesignFR->Execute();
    EXPECT_EQ(designed, 1);
    // Three previews come from the building cases and one from the stored layout (the 11-byte case
    // prompted instead). Then come the two designer windows.
    EXPECT_EQ(modalRuns(), (QStringList{PreviewWindow, PreviewWindow, PreviewWindow,
                                        PreviewWindow, DesignerWindow, DesignerWindow}));
}

TEST_P(GridDesignerActions, PageSetupMarksChangedAndThePreviewCarriesTheTitle)
{
    frame->Load(dsg.get());
    // Even a rejected page setup marks the report as designed.
    expectModal(QLatin1String(nv::grid::PageSetupWindow::ComponentName), QDialog::Rejected);
    frame->APageSetup->Execute();
    EXPECT_TRUE(dsg->isDesigned());
    QString title;
    // The title is read while the grid preview is open, because that is when the preview has set
    // it from the report's caption.
    expectModal(QLatin1String(nv::grid::PrintPreviewWindow::ComponentName), [&](QDialog *w) {
        title = fReportToolDM()->CompPrinter.CompPrinterLink1.settings.title;
        w->done(QDialog::Accepted);
    });
    frame->AShowGridPreview->Execute();
    EXPECT_EQ(title, "Satışlar");
    // The printer link is left pointing at the frame's grid view.
    EXPECT_EQ(fReportToolDM()->CompPrinter.CompPrinterLink1.view(), grid());
}

TEST_P(GridDesignerActions, TheWizardsTextReplacesTheMemoAndCancelKeepsIt)
{
    frame->Load(dsg.get());
    // The wizard runs modally inside Execute. A zero-delay timer therefore runs the script once
    // the wizard's loop has started. The script finds the visible wizard among the top-level
    // windows and either cancels with cxButton3, or picks table T, ticks the second field with
    // Space, records BuildSql's text and confirms with cxButton2.
    auto runWizard = [&](bool ok) {
        QString built;
        QTimer::singleShot(0, [&] {
            TFReportingTableWizard *w = nullptr;
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *found = qobject_cast<TFReportingTableWizard *>(top);
                    found && found->isVisible())
                    w = found;
            ASSERT_NE(w, nullptr);
            if (!ok) {
                QTest::mouseClick(w->cxButton3, Qt::LeftButton);
                return;
            }
            // Table names are compared without case, because a backend may list T in another case.
            for (int i = 0; i < w->txtTables->count(); ++i)
                if (w->txtTables->itemText(i).compare("T", Qt::CaseInsensitive) == 0)
                    w->txtTables->setCurrentIndex(i);
            w->lstFields->setCurrentRow(1);
            // Space ticks the current field, which is row 1, the second in the list.
            QTest::keyClick(w->lstFields, Qt::Key_Space);
            built = w->BuildSql();
            QTest::mouseClick(w->cxButton2, Qt::LeftButton);
        });
        frame->ASqlWizard->Execute();
        return built;
    };
    const QString built = runWizard(true);
    ASSERT_FALSE(built.isEmpty());
    // The memo keeps its lines with line feeds.
    const QString lines = QString(built).replace('\r', '\n');
    EXPECT_EQ(frame->FMemo->text(), lines);
    EXPECT_EQ(dsg->ReportSqlText(), lines);
    frame->FMemo->setText("SELECT 1 AS A");
    // A cancelled wizard writes nothing into the memo.
    runWizard(false);
    EXPECT_EQ(frame->FMemo->text(), "SELECT 1 AS A");
}

TEST_P(GridDesignerActions, ALegacyFileBecomesTheShownDefinition)
{
    frame->Load(dsg.get());
    // A legacy report file: the query on the first line, a header line after it, both ended by
    // CRLF.
    home->writeFile("RPR/LISTE.RPR", "SELECT ID, AD FROM T order by ID\r\nId  Ad\r\n");
    // Answers the open-file dialog with that file's path.
    expectInput(Kind::OpenFile, "", home->file("RPR/LISTE.RPR"));
    frame->AOpenRpr->Execute();
    TNorReportDesigner *d = frame->Designer();
    ASSERT_NE(d, nullptr);
    // The file gives a new definition object rather than overwriting the shown one.
    EXPECT_NE(d, dsg.get());
    // Only the first line is kept, and it is cut where "order by" begins; the space before it
    // stays.
    EXPECT_EQ(d->ReportSqlText(), "SELECT ID, AD FROM T ");
    // The new definition inherits the shown one's connections and module.
    EXPECT_EQ(d->Cnn(), cnn.get());
    EXPECT_EQ(d->CnnList(), cnn.get());
    EXPECT_EQ(d->Aktif_Modul, dsg->Aktif_Modul);
    EXPECT_EQ(frame->FMemo->text(), "SELECT ID, AD FROM T ");
    // The two fields of the query become two columns over the three rows of T.
    EXPECT_EQ(grid()->columnCount(), 2);
    EXPECT_EQ(frame->Q->recordCount(), 3);
    // Saved as a new report of the module.
    frame->ASaveReport->Execute();
    // A new row is added beside dsg's row.
    EXPECT_EQ(localRows(), 2);

    // Cancelled: the frame keeps what it shows.
    expectInput(Kind::OpenFile, "", "", Answer::Cancel);
    frame->AOpenRpr->Execute();
    EXPECT_EQ(frame->Designer(), d);
}

TEST_P(GridDesignerActions, UpdateFromTheCentralCopy)
{
    useCentral();
    frame->Load(dsg.get());
    // The central database has no row with this GUID yet. An error is shown and the grid keeps its
    // five columns.
    expectPrompt(Kind::Error, "Sunucuda kopyası bulunamadı!");
    frame->AUpdateFromServer->Execute();
    ASSERT_NE(frame->GridView(), nullptr);
    EXPECT_EQ(grid()->columnCount(), 5);

    // The central copy of dsg has a different title and a two-field query.
    insertRow(*central, {{"GUID", GuidText(dsg->ReportId())},
                         {"TITLE", "Merkez"},
                         {"SQL", "SELECT ID, AD FROM T"},
                         {"MODULEID", 3}});
    frame->AUpdateFromServer->Execute();
    // The same definition object is updated in place; no new one is made.
    EXPECT_EQ(frame->Designer(), dsg.get());
    EXPECT_EQ(frame->FMemo->text(), "SELECT ID, AD FROM T");
    EXPECT_EQ(frame->txtReportTitle->text(), "Merkez");
    EXPECT_EQ(grid()->columnCount(), 2);
    // Its connections and database name as they were; changed and not new.
    EXPECT_EQ(dsg->Cnn(), cnn.get());
    EXPECT_EQ(dsg->CnnList(), cnn.get());
    // The central copy brings its content, not its connections or database name.
    EXPECT_EQ(dsg->FDBName, "KESRASETUP");
    EXPECT_FALSE(dsg->isNew());
    EXPECT_TRUE(dsg->isDesigned());
    // A save writes the central version here.
    frame->ASaveReport->Execute();
    EXPECT_EQ(local("TITLE", where(*dsg)), QStringList{"Merkez"});
    EXPECT_EQ(local("SQL", where(*dsg)), QStringList{"SELECT ID, AD FROM T"});
    EXPECT_EQ(localRows(), 1);

    // Sent back with the upload code through the publisher's login.
    frame->txtReportTitle->setText("Gönderilen");
    // Sending asks for the upload code as a password. The title then reaches the central row, and
    // the connections and database name are as they were before.
    expectInput(Kind::Password, "", "4321");
    frame->ASaveToServer->Execute();
    EXPECT_EQ(ReportDesignerTest::column(*central, "TITLE"), QStringList{"Gönderilen"});
    EXPECT_EQ(dsg->Cnn(), cnn.get());
    EXPECT_EQ(dsg->FDBName, "KESRASETUP");
}

TEST_P(GridDesignerActions, CloneWritesANewRowAndKeepsTheDefinition)
{
    // Gives the original row an RPRNAME and a layout stream, so the copy can be compared against
    // real values.
    dsg->setRprName("A.RPR");
    dsg->FastReportDesign() = "<katman/>";
    dsg->SaveReport();
    frame->Load(dsg.get());
    // The answer contains an apostrophe. The copy's filter doubles it, as SQL text needs, to find
    // the row.
    expectTextPrompt("Yani oluşacak rapor için başlık yazınız", "O'Brien");
    expectPrompt(Kind::Information, "Kopya rapor oluşturuldu!");
    frame->ACloneReport->Execute();
    // The first prompt is the title question. Its default is "Kopyası - " followed by the report's
    // caption.
    const ShownPrompt &asked = shownPrompts().front();
    EXPECT_EQ(asked.title, "Rapor Çoğalt");
    EXPECT_EQ(asked.value, "Kopyası - Satışlar");
    EXPECT_EQ(frame->Designer(), dsg.get());
    ASSERT_EQ(localRows(), 2);
    const QString copy = "TITLE = 'O''Brien'";
    // RPRNAME is not carried into the copy; local() shows the NULL as "<null>".
    EXPECT_EQ(local("RPRNAME", copy), QStringList{"<null>"});
    // The copy gets its own REPORTID and a new GUID in braced form.
    EXPECT_NE(local("REPORTID", copy), local("REPORTID", where(*dsg)));
    EXPECT_NE(local("GUID", copy), local("GUID", where(*dsg)));
    EXPECT_TRUE(local("GUID", copy).value(0).startsWith('{'));
    // These columns are copied unchanged.
    for (const char *col : {"SQL", "GRIDDESIGN", "FRDESIGN", "MODULEID", "MASTERGUID",
                            "DEFAULTFORMAT", "KEYFIELDS"})
        EXPECT_EQ(local(col, copy), local(col, where(*dsg))) << col;

    // Cancelled: nothing written.
    expectTextPrompt("Yani oluşacak", "", Answer::Cancel);
    frame->ACloneReport->Execute();
    EXPECT_EQ(localRows(), 2);

    // A database name outside the report databases is refused before anything runs.
    frame->setDatabaseName("KESRASETUP..RT_REPORTS; DELETE FROM T --");
    expectTextPrompt("Yani oluşacak", "Başka");
    expectPrompt(Kind::Error, "");
    frame->ACloneReport->Execute();
    EXPECT_EQ(localRows(), 2);
    EXPECT_EQ(rowsOfT(), 3);
}

TEST_P(GridDesignerActions, CloneInsideTheCentralCopy)
{
    useCentral();
    // dsg's list connection and database name point at the central STD_REPORTS, so the copy is
    // written there and the local table keeps its single row.
    insertRow(*central,
              {{"GUID", GuidText(dsg->ReportId())}, {"TITLE", "Merkez"}, {"MODULEID", 3}});
    dsg->setCnnList(central.get());
    dsg->FDBName = "STD_REPORTS";
    frame->setDatabaseName("STD_REPORTS");
    frame->Load(dsg.get());
    expectTextPrompt("Yani oluşacak", "Merkez kopya");
    expectPrompt(Kind::Information, "Kopya rapor oluşturuldu!");
    frame->ACloneReport->Execute();
    EXPECT_EQ(ReportDesignerTest::column(*central, "TITLE"), (QStringList{"Merkez", "Merkez kopya"}));
    EXPECT_EQ(localRows(), 1);
}

TEST_P(GridDesignerActions, TheClipboardCarriesTheGridLayoutAndTheReportId)
{
    // Another saved report whose layout renames AD and gives it footer kind 4.
    other = newReport("Başka");
    other->SetReportSql(reportSql());
    other->GridDesign() = "[AD]\r\nCaption=Müşteri Adı\r\nSummary.FooterKind=4\r\n\r\n";
    other->SaveReport();
    frame->Load(dsg.get());

    // Plain text on the clipboard leaves paste disabled. Text starting with "~copyReport:" and a
    // GUID enables it.
    setClipboard("hello");
    EXPECT_FALSE(pasteEnabled());
    // Copying puts the prefix and the shown report's GUID on the clipboard.
    frame->mnuCopySettings->trigger();
    EXPECT_EQ(clipboard(), "~copyReport:" + GuidText(dsg->ReportId()));
    setClipboard("~copyReport:" + GuidText(other->ReportId()));
    EXPECT_TRUE(pasteEnabled());

    // Pasting loads the other report's grid layout onto the shown report: the caption, plus one
    // summary item under AD's object name.
    frame->mnuPaste->trigger();
    EXPECT_EQ(column("AD")->caption(), "Müşteri Adı");
    ASSERT_EQ(dsg->SummaryItems.size(), 1);
    EXPECT_EQ(dsg->SummaryItems[0].ColumnName, column("AD")->objectName());
    // Only the layout: the report's own texts stay.
    EXPECT_EQ(frame->txtReportTitle->text(), "Satışlar");
    EXPECT_EQ(dsg->ReportCaption(), "Satışlar");
    EXPECT_EQ(dsg->ReportId(), frame->Designer()->ReportId());
    EXPECT_EQ(grid()->columnCount(), 5);
    frame->ASaveReport->Execute();
    EXPECT_EQ(layoutValue(*dsg, "AD", "Caption"), "Müşteri Adı");
    EXPECT_EQ(layoutValue(*dsg, "AD", "Summary.FooterKind"), "4");

    // A text whose rest names no report: the load's box, nothing changed.
    column("AD")->setCaption("Ad");
    // "xyz" names no report. The load reports that with an information box, and neither the
    // caption nor the summary changes.
    setClipboard("~copyReport:xyz");
    expectPrompt(Kind::Information, "");
    frame->mnuPaste->trigger();
    EXPECT_EQ(column("AD")->caption(), "Ad");
    EXPECT_EQ(dsg->SummaryItems.size(), 1);

    // The report id as a call.
    expectPrompt(Kind::Information, "Rapor Id bilgisi panoya kopyalandı.");
    // The report id editor's button copies a ShowReport call with the GUID and confirms with a
    // message.
    QTest::mouseClick(frame->txtReportId->button(0), Qt::LeftButton);
    EXPECT_EQ(clipboard(), "ShowReport('" + GuidText(dsg->ReportId()) + "')");
}

// Two selected columns with a footer sum (a picture under a real display, NV_SCREENS=folder).
TEST_P(GridDesignerActions, ShownWithTwoSelectedColumnsAndAFooterSum)
{
    frame->Load(dsg.get());
    showWindow();
    // TUTAR is selected, then ID is added, so the footer sum chosen over TUTAR applies to both and
    // gives two items.
    frame->SelectColumn(column("TUTAR"), false);
    frame->SelectColumn(column("ID"), true);
    popupOver(GridHitTest::Zone::Footer, column("TUTAR"));
    frame->mnuToplam->trigger();
    QApplication::processEvents();
    EXPECT_EQ(grid()->summary()->items(nv::grid::SummaryPosition::Footer).size(), 2);
    EXPECT_EQ(grid()->footerText(0).isEmpty(), false);
    // The picture is saved only when NV_SCREENS names a folder.
    if (const QString screens = qEnvironmentVariable("NV_SCREENS"); !screens.isEmpty())
        window->grab().save(screens + "/rgdes-designer.png");
}

} // namespace

// Each test runs once for every backend in AllBackends.
INSTANTIATE_TEST_SUITE_P(Backends, GridDesignerActions, ::testing::ValuesIn(AllBackends),
                         BackendParamName());
