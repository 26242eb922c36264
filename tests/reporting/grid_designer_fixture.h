/*
 * Extends the report-designer fixture. It makes table T with three rows and PTARIH holding one
 * business date, saves a definition dsg over T, and puts a TfrmDesign frame into a window with a
 * vertical layout. Helpers drive the frame as a user would: setRow edits a property row through
 * its editor widget, popupOver builds the footer pop-up for a hit, and layoutValue reads a key
 * back from the stored grid layout. TearDown frees the frame's objects, resets the global data
 * module and reporting hooks, and drops the window and definitions before the base fixture.
 */
#pragma once
// The grid designer frame in a window over a stored report on a sales table T (ID, AD, TUTAR,
// TARIH, AKTIF) of the company database, with the business-date table PTARIH, on either back
// end; the report tables of the setup database (and on request the central copy) as the
// definitions' fixture makes them.
#include "report_designer_fixture.h"

#include "platform/db/dialect.h"
#include "platform/grid/model/grid_hit.h"
#include "platform/grid/model/grid_summary.h"
#include "platform/grid/views/navigator.h"
#include "platform/grid/views/table_view.h"
#include "platform/ini/ini_file.h"
#include "platform/text/codec.h"
#include "platform/ui/property_grid.h"
#include "platform/ui/sql_memo.h"
#include "reporting/windows/grid_designer.h"
#include "reporting/definitions/report_tool_dm.h"
#include "reporting/definitions/reporting_hooks.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

namespace nvtest {

using nv::reporting::GuidText;
using nv::reporting::TfrmDesign;

class GridDesignerTest : public ReportDesignerTest
{
protected:
    static QString reportSql() { return "SELECT ID, AD, TUTAR, TARIH, AKTIF FROM T ORDER BY ID"; }

    void SetUp() override
    {
        ReportDesignerTest::SetUp();
        if (IsSkipped())
            return;
        // Column types come from the back end's dialect, so the same statements work on either
        // back end.
        const nv::db::Dialect &d = cnn->dialect();
        using nv::db::FieldKind;
        cnn->execute("CREATE TABLE T (ID " + d.columnType(FieldKind::Integer) + ", AD " +
                     d.columnType(FieldKind::WideString, 30) + ", TUTAR " +
                     d.columnType(FieldKind::BCD) + ", TARIH " +
                     d.columnType(FieldKind::DateTime) + ", AKTIF " +
                     d.columnType(FieldKind::Integer) + ")");
        cnn->execute("CREATE TABLE PTARIH (TARIH " + d.columnType(FieldKind::DateTime) + ")");
        cnn->execute("INSERT INTO PTARIH (TARIH) VALUES (:T)",
                     {{"T", QDateTime(QDate(2024, 3, 4), QTime(0, 0))}});
        const char *names[] = {"Cem", "Ali", "Ece"};
        // IDs 1 to 3, TUTAR 10.5, 21 and 31.5, TARIH on consecutive days starting the day before
        // the PTARIH date, and AKTIF 0, 1, 0 from i % 2.
        for (int i = 0; i < 3; ++i)
            cnn->execute("INSERT INTO T (ID, AD, TUTAR, TARIH, AKTIF) VALUES (:I, :A, :U, :D, :K)",
                         {{"I", i + 1},
                          {"A", names[i]},
                          {"U", 10.5 * (i + 1)},
                          {"D", QDateTime(QDate(2024, 3, 3 + i), QTime(0, 0))},
                          {"K", i % 2}});

        window = std::make_unique<QWidget>();
        window->resize(1100, 700);
        auto *layout = new QVBoxLayout(window.get());
        frame = new TfrmDesign(window.get());
        layout->addWidget(frame);

        dsg = newReport(QString::fromUtf8("Satışlar"));
        dsg->SetReportSql(reportSql());
        // Saved, so the definition exists in the report tables for loading by its id.
        dsg->SaveReport();
    }

    void TearDown() override
    {
        // frame stays null when the base fixture skipped, since SetUp then returns early.
        if (frame)
            frame->FreeAll();
        // The process-wide data module and the hooks are reset so the next test starts with fresh
        // ones.
        nv::reporting::resetReportToolDM();
        nv::reporting::ResetReportingHooks();
        window.reset();
        other.reset();
        dsg.reset();
        ReportDesignerTest::TearDown();
    }

    void showWindow()
    {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    nv::grid::GridController *grid() const { return frame->GridView()->controller(); }
    nv::grid::GridColumn *column(const QString &field) const
    {
        return grid()->columnByFieldName(field);
    }

    // Opens the property row's editor and puts the value in as the user does.
    void setRow(const QString &caption, const QVariant &value)
    {
        // Combos in ImageCombo rows are searched by item data and other combos by text. A value
        // not found is typed as edit text, which needs an editable combo. A found one is selected
        // and activated is emitted, as a user pick does.
        nv::ui::PropertyGrid *g = frame->cxVerticalGrid1;
        nv::ui::PropertyRow *row = g->rowByCaption(caption);
        ASSERT_NE(row, nullptr) << caption.toStdString();
        g->editRow(row);
        QWidget *e = g->editorWidget();
        ASSERT_NE(e, nullptr) << caption.toStdString();
        if (auto *c = qobject_cast<QComboBox *>(e)) {
            const int i = row->editor() == nv::ui::PropertyEditor::ImageCombo
                              ? c->findData(value)
                              : c->findText(value.toString());
            if (i < 0) {
                ASSERT_TRUE(c->isEditable()) << caption.toStdString();
                c->setEditText(value.toString());
            } else {
                c->setCurrentIndex(i);
                Q_EMIT c->activated(i);
            }
        } else {
            // The line edit is the editor itself or a child of it. textEdited is emitted by hand
            // because setText alone does not emit it.
            auto *line = qobject_cast<QLineEdit *>(e);
            if (!line)
                line = e->findChild<QLineEdit *>();
            ASSERT_NE(line, nullptr);
            // As typed (the test's keys are ASCII only).
            line->setText(value.toString());
            Q_EMIT line->textEdited(value.toString());
        }
    }
    QStringList rowCaptions() const
    {
        QStringList out;
        for (const nv::ui::PropertyRow *r : frame->cxVerticalGrid1->rows())
            out << r->caption();
        return out;
    }

    // The pop-up over a footer (or group footer) cell of the column, with the summary item
    // there (-1: none).
    QMenu *popupOver(nv::grid::GridHitTest::Zone zone, nv::grid::GridColumn *col, int item = -1,
                     bool ctrl = false)
    {
        // The hit carries the zone, the column and the summary item index (-1 for none), and ctrl
        // is passed through to PreparePopup.
        nv::grid::GridHitTest hit;
        hit.zone = zone;
        hit.column = col;
        hit.item = item;
        return frame->PreparePopup(hit, ctrl);
    }
    QAction *checkedFooterItem() const
    {
        // The first checked action of the footer pop-up, or null when none is checked.
        for (QAction *a : frame->popFooter->actions())
            if (a->isChecked())
                return a;
        return nullptr;
    }

    // A key of the column's section of the definition's grid layout.
    static QString layoutValue(const TNorReportDesigner &d, const QString &field,
                               const QString &key)
    {
        const nv::ini::IniFile ini =
            nv::ini::IniFile::fromText(nv::codec::decodePlainText(d.GridDesign()));
        for (const QString &section : ini.sections())
            if (section.compare(field, Qt::CaseInsensitive) == 0)
                return ini.readString(section, key, "<none>");
        return "<no section>";
    }

    // The count of rows in T, read through the ID column.
    int rowsOfT() { return firstColumn(*cnn, "SELECT ID FROM T").size(); }

    std::unique_ptr<QWidget> window;
    TfrmDesign *frame = nullptr;
    std::unique_ptr<TNorReportDesigner> dsg;
    std::unique_ptr<TNorReportDesigner> other;
};

} // namespace nvtest
