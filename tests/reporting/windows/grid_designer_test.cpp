// The grid designer frame: its components, loading a definition and running its SQL, the
// column selection, the property rows and what an edit does to the selected columns, and the
// summaries at the three positions.
#include "grid_designer_fixture.h"

#include "forms/base/actions.h"
#include "platform/db/server_mode_dataset.h"
#include "platform/grid/editors/button_edit.h"
#include "platform/grid/editors/data_source.h"
#include "platform/db/dataset.h"

#include <QActionGroup>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QTabWidget>

using namespace nvtest;
using nv::grid::GridColumn;
using nv::grid::GridHitTest;
using nv::grid::SummaryKind;
using nv::grid::SummaryPosition;
using nv::prompt::Answer;
using nv::prompt::Kind;

namespace {

// Editor class names, as the "Tip" row takes them and as the layout stores them under Properties.
const QString Currency = "TcxCurrencyEditProperties";
const QString Date = "TcxDateEditProperties";
const QString Lookup = "TcxLookupComboBoxProperties";
const QString CheckBox = "TcxCheckBoxProperties";

// Has no fixture state, because these checks need no database or loaded report.
class GridDesignerComponents : public ::testing::Test
{
};

TEST_F(GridDesignerComponents, ActionsRepositoriesAndMenusByName)
{
    // A frame that nothing has been loaded into.
    TfrmDesign f;
    // Each action's object name and its caption.
    const QList<QPair<QString, QString>> actions = {
        {"AExecuteQuery", "Çalıştır"},
        {"AHideAllColumns", "Tüm Sütunları Gizle"},
        {"AShowAllColumns", "Tüm Sütunları Göster"},
        {"AFocusPreColumn", "Önceki Sütun"},
        {"AFocusNextColumn", "Sonraki Sütun"},
        {"AMoveColumnLeft", "Sola Taşı"},
        {"AMoveColumnRight", "Sağa Taşı"},
        {"ASaveReport", "Kaydet"},
        {"AResetColumns", "Sütunları Sıfırla"},
        {"ASqlWizard", "Sql Sihirbazı"},
        {"ABestFitAllColumns", "En Uygun Genişlik"},
        {"AShowAsFR", "FastReport Olarak Göster"},
        {"ACreateFRDesing", "Varsayılan FastReport Tasarımını Lazer Formatta Oluştur"},
        {"ACreateFRDesingDM", "Varsayılan FastReport Tasarımını Nokta Vuruşlu Formatta Oluştur"},
        {"ADesignFR", "FastReport Tasarımını Aç..."},
        {"AClearFRDesign", "FastReport Tasarımını Temizle"},
        {"APageSetup", "Sayfa Ayarları"},
        {"AShowGridPreview", "Önizle"},
        {"ASaveToServer", "Sunucuya Gönder"},
        {"AOpenRpr", "Rpr Dosyası Aç..."},
        {"AShowReport", "Raporu Göster"},
        {"AUpdateFromServer", "Sunucudan Güncelle"},
        {"ACloneReport", "Çoğalt"},
    };
    for (const auto &[name, caption] : actions) {
        nv::forms::TAction *a = f.ActionList1->find(name);
        ASSERT_NE(a, nullptr) << name.toStdString();
        EXPECT_EQ(a->text(), caption) << name.toStdString();
        // Nothing loaded: nothing to do.
        f.UpdateActions();
        EXPECT_FALSE(a->isEnabled()) << name.toStdString();
    }
    EXPECT_EQ(f.AColFilterCaption->text(), "Tip Ata");

    EXPECT_EQ(f.DPage->count(), 1);
    EXPECT_EQ(f.DPage->tabText(0), "Liste");
    EXPECT_EQ(f.lblKeyFields->text(), "Anahtar Alan");
    EXPECT_EQ(f.lblReportId->text(), "Rapor Id");
    EXPECT_TRUE(f.txtReportId->isReadOnly());
    EXPECT_EQ(f.txtReportId->buttonCount(), 1);
    EXPECT_EQ(f.cxVerticalGrid1->rowHeaderWidth(), 82);
    // The choices the format rows offer: currency formats, date formats, and the two date kinds.
    EXPECT_EQ(f.repCurrFormat, (QStringList{"#,##0.00", "#,##0.00(A);#,##0.00(B);''",
                                            "#,##0.00 ;-#,##0.00 ;''",
                                            "#,##0.00 TL;-#,##0.00 TL; ", "###0"}));
    EXPECT_EQ(f.repDateFormat,
              (QStringList{"dd.MM.yyyy", "dd.MM.yy", "dd.MMM.yyyy", "dd.MMMM.yyyy, ddd",
                           "dd.MMMM.yyyy, dddd", "yyyy-MM-dd"}));
    EXPECT_EQ(f.repDateKind, (QStringList{"ckTarih", "ckTarihSaat"}));
    QStringList types;
    // Each type item pairs a caption with a class name. The first item is empty on both sides and
    // means no type.
    for (const auto &[caption, className] : TfrmDesign::TypeItems())
        types << caption + "=" + className;
    EXPECT_EQ(types, (QStringList{"=", "Sayı=" + Currency, "Tarih=" + Date,
                                  "Açılan Liste=" + Lookup, "İşaret Kutusu=" + CheckBox,
                                  "Metin=TcxTextEditProperties"}));

    QStringList footer;
    // Each footer item's data is its summary kind; a separator is listed as "-". "Yok", with kind
    // 0, comes last.
    for (QAction *a : f.popFooter->actions())
        footer << (a->isSeparator() ? "-" : a->text() + "=" + a->data().toString());
    EXPECT_EQ(footer, (QStringList{"Toplam=1", "En Az=2", "En Fazla=3", "Adet=4", "Ortalama=5",
                                   "-", "Yok=0"}));
    QStringList content;
    for (QAction *a : f.popContent->actions())
        content << a->text();
    EXPECT_EQ(content, (QStringList{"Tüm Ayarlamaları Kopyala", "Yapıştır"}));

    // The template view.
    const nv::grid::GridController *t = f.repGridDefault->view()->controller();
    EXPECT_TRUE(t->footerVisible());
    EXPECT_TRUE(t->incrementalSearch());
    EXPECT_TRUE(t->multiSelect());
    EXPECT_TRUE(t->quickCustomization());
    EXPECT_FALSE(t->editing());
    EXPECT_FALSE(t->inserting());
    EXPECT_FALSE(t->deleting());
    EXPECT_EQ(f.repGridDefault->navigator()->infoMask(), "[RecordIndex] / [RecordCount]");
}

class GridDesigner : public GridDesignerTest
{
};

TEST_P(GridDesigner, LoadShowsTheDefinitionOverItsRowsOnTheReportTwin)
{
    // The key field is set and the designed flag cleared, so the checks below show what Load
    // itself does.
    dsg->setKeyFields("AD");
    dsg->SetDesigned(false);
    frame->Load(dsg.get());
    EXPECT_FALSE(frame->isLoading());
    EXPECT_EQ(frame->FMemo->text(), reportSql());
    EXPECT_EQ(frame->txtReportTitle->text(), "Satışlar");
    EXPECT_EQ(frame->txtReportId->text(), GuidText(dsg->ReportId()));
    EXPECT_TRUE(frame->txtReportId->text().startsWith('{'));
    ASSERT_NE(frame->GridView(), nullptr);
    EXPECT_EQ(frame->cxGrid1->view(), frame->GridView());
    EXPECT_EQ(grid()->columnCount(), 5);
    EXPECT_EQ(frame->Q->recordCount(), 3);
    // The query runs on the report twin connection.
    EXPECT_TRUE(frame->Q->connection()->isReportTwin());
    EXPECT_EQ(frame->Q->keyFieldName().toUpper(), "AD");
    // The key combo lists all five fields, with the chosen key current.
    EXPECT_EQ(frame->cbKeyFields->count(), 5);
    EXPECT_EQ(frame->cbKeyFields->currentText().toUpper(), "AD");
    // Readable captions for columns named after their field.
    EXPECT_EQ(column("AD")->caption(), "Ad");
    // The view takes the template's settings; the frame's own on top.
    EXPECT_TRUE(grid()->footerVisible());
    EXPECT_FALSE(grid()->editing());
    EXPECT_TRUE(grid()->cellSelect());
    EXPECT_EQ(frame->cxGrid1->navigator()->infoMask(), "[RecordIndex] / [RecordCount]");
    // Loading marks nothing.
    EXPECT_FALSE(dsg->isDesigned());
    frame->UpdateActions();
    EXPECT_FALSE(frame->ASaveReport->isEnabled());
    EXPECT_TRUE(frame->AExecuteQuery->isEnabled());

    // The handlers of the editors.
    frame->txtReportTitle->setText("Yeni başlık");
    EXPECT_EQ(dsg->ReportCaption(), "Yeni başlık");
    EXPECT_TRUE(dsg->isDesigned());
    // Index 0 is ID, the first field.
    frame->cbKeyFields->setCurrentIndex(0);
    EXPECT_EQ(dsg->KeyFields().toUpper(), "ID");
    frame->FMemo->setText("SELECT ID FROM T");
    EXPECT_EQ(dsg->ReportSqlText(), "SELECT ID FROM T");
    frame->SetDefaultReportType(nv::reporting::tnorRTExcel);
    EXPECT_EQ(frame->GetDefatulReportType(), nv::reporting::tnorRTExcel);
}

TEST_P(GridDesigner, QueryEdgeCases)
{
    frame->Load(dsg.get());
    // Takes a snapshot of the key combo's items before the edge cases.
    const QStringList keys = [&] {
        QStringList out;
        for (int i = 0; i < frame->cbKeyFields->count(); ++i)
            out << frame->cbKeyFields->itemText(i);
        return out;
    }();

    // An empty memo: no rows, the key combo as it was.
    frame->FMemo->setText("  \n ");
    frame->AExecuteQuery->Execute();
    EXPECT_FALSE(frame->Q->isActive());
    EXPECT_EQ(grid()->rowCount(), 0);
    EXPECT_EQ(frame->cbKeyFields->count(), keys.size());

    // A key field that names no field falls back to the first.
    dsg->setKeyFields("YOK");
    frame->FMemo->setText(reportSql());
    frame->ExecuteQuery();
    EXPECT_EQ(frame->Q->keyFieldName().toUpper(), "ID");
    EXPECT_EQ(grid()->rowCount(), 3);

    // The business-date macro.
    frame->FMemo->setText("SELECT ID, TARIH FROM T WHERE TARIH>=BUGUN");
    frame->ExecuteQuery();
    EXPECT_TRUE(frame->Q->commandText().contains(">=(SELECT MAX(P.TARIH) FROM PTARIH AS P)"))
        << frame->Q->commandText().toStdString();
    EXPECT_EQ(frame->Q->recordCount(), 2);

    // An error is shown; the memo keeps the text.
    frame->FMemo->setText("SELECT * FROM YOKTABLO");
    expectPrompt(Kind::Error, "");
    frame->AExecuteQuery->Execute();
    EXPECT_EQ(frame->FMemo->text(), "SELECT * FROM YOKTABLO");
    EXPECT_EQ(dsg->ReportSqlText(), "SELECT * FROM YOKTABLO");

    // A statement that writes runs on the report twin: it changes nothing.
    frame->FMemo->setText("DELETE FROM T");
    allowPrompts(Kind::Error);
    allowPrompts(Kind::Information);
    frame->AExecuteQuery->Execute();
    EXPECT_EQ(rowsOfT(), 3);
}

TEST_P(GridDesigner, CellClicksSelectColumnsPaintedInTheSelectionColours)
{
    frame->Load(dsg.get());
    showWindow();
    nv::grid::TableView *v = frame->GridView();
    // Clicks the centre of the first row's cell in field's current visual position, with the given
    // modifiers.
    auto click = [&](const QString &field, Qt::KeyboardModifiers m = {}) {
        const QModelIndex index = grid()->viewIndex(0, grid()->sectionOf(column(field)));
        QTest::mouseClick(v->viewport(), Qt::LeftButton, m, v->visualRect(index).center());
    };
    // A plain click replaces the selection. A Ctrl click adds a column, or removes one that is
    // already selected.
    click("AD");
    EXPECT_EQ(frame->SelectedCells(), QList<GridColumn *>{column("AD")});
    click("TUTAR", Qt::ControlModifier);
    EXPECT_EQ(frame->SelectedCells(), (QList<GridColumn *>{column("AD"), column("TUTAR")}));
    click("AD", Qt::ControlModifier);
    EXPECT_EQ(frame->SelectedCells(), QList<GridColumn *>{column("TUTAR")});
    click("ID");
    EXPECT_EQ(frame->SelectedCells(), QList<GridColumn *>{column("ID")});
    // The focused column's rows and captions follow.
    EXPECT_EQ(grid()->focusedColumn(), column("ID"));
    // The field name row and the caption action follow the focused column.
    EXPECT_EQ(frame->cxVerticalGrid1->rowByCaption("Alan Adı")->value().toString().toUpper(),
              "ID");
    EXPECT_EQ(frame->AColCaption->text(), "Id");

    // Cells of a selected column are painted in the selection colours; others are not.
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    QStyleOptionViewItem option;
    option.rect = image.rect();
    bool done = false;
    grid()->onCellPaint(&p, option, 1, column("AD"), done);
    EXPECT_FALSE(done);
    grid()->onCellPaint(&p, option, 1, column("ID"), done);
    EXPECT_TRUE(done);
    p.end();
    EXPECT_EQ(image.pixelColor(1, 1), QApplication::palette().color(QPalette::Active,
                                                                    QPalette::Highlight));
}

// The rows of the focused column, by its type.
TEST_P(GridDesigner, PropertyRowsInOrderWithTheTypeRowsOfTheType)
{
    frame->Load(dsg.get());
    // Rows shown for every type.
    const QStringList base = {"Alan Adı",   "Başlık",
                              "VarsayılanDeğer1", "VarsayılanDeğer2",
                              "Görünürlük", "FiltredeOtomatikGörünür",
                              "Tip"};
    // Each type with the rows it should produce. The final empty type checks that the type's rows
    // go away again.
    const struct {
        QString type;
        QStringList rows;
    } cases[] = {
        {"", base},
        {Currency, base + QStringList{"Hizalama", "GörüntüBiçimi"}},
        {Date, base + QStringList{"Hizalama", "GörüntüBiçimi", "Tür"}},
        {Lookup, base + QStringList{"Hizalama", "Sorgu", "AnahtarAlan", "ListelenecekAlan"}},
        {CheckBox, base + QStringList{"Hizalama"}},
        {"", base},
    };
    grid()->setFocusedColumn(column("TUTAR"));
    frame->SelectColumn(column("TUTAR"), false);
    for (const auto &c : cases) {
        setRow("Tip", c.type);
        EXPECT_EQ(column("TUTAR")->properties().className, c.type);
        EXPECT_EQ(rowCaptions(), c.rows) << c.type.toStdString();
        // The filter caption action shows the class name, or "Tip Ata" when no type is set.
        EXPECT_EQ(frame->AColFilterCaption->text(), c.type.isEmpty() ? "Tip Ata" : c.type);
    }
    // Shown again for the column: the same rows.
    setRow("Tip", Date);
    // Moving the focus away and back rebuilds the rows for the Date type. The format row offers
    // the date formats, and the kind defaults to ckTarih.
    grid()->setFocusedColumn(column("AD"));
    grid()->setFocusedColumn(column("TUTAR"));
    EXPECT_EQ(rowCaptions(), cases[2].rows);
    EXPECT_EQ(frame->cxVerticalGrid1->rowByCaption("GörüntüBiçimi")->items(),
              frame->repDateFormat);
    EXPECT_EQ(frame->cxVerticalGrid1->rowByCaption("Tür")->value().toString(), "ckTarih");
}

TEST_P(GridDesigner, EachRowEditedChangesEverySelectedColumn)
{
    frame->Load(dsg.get());
    // a and b are selected and a is focused. ID stays unselected as the control column.
    GridColumn *a = column("AD");
    GridColumn *b = column("TUTAR");
    grid()->setFocusedColumn(a);
    frame->SelectColumn(a, false);
    frame->SelectColumn(b, true);
    using Check = std::function<bool(GridColumn *)>;
    // Each case gives a row caption, the value to set, and a test of the change on a column. A
    // type row comes before its own rows, because those rows exist only under that type.
    const struct {
        QString row;
        QVariant value;
        Check check;
    } cases[] = {
        {"Başlık", "Başlık X", [](GridColumn *c) { return c->caption() == "Başlık X"; }},
        {"VarsayılanDeğer1", "5",
         [&](GridColumn *c) { return dsg->FDefaultValues.value(c->fieldName()) == "5"; }},
        {"VarsayılanDeğer2", "Date",
         [&](GridColumn *c) { return dsg->FDefaultValues2.value(c->fieldName()) == "Date"; }},
        {"Görünürlük", "Hayır", [](GridColumn *c) { return !c->visible(); }},
        {"Görünürlük", "Evet", [](GridColumn *c) { return c->visible(); }},
        {"FiltredeOtomatikGörünür", "Evet", [](GridColumn *c) { return c->tag() == 1; }},
        {"Tip", Currency,
         [](GridColumn *c) { return c->properties().className == Currency; }},
        {"GörüntüBiçimi", "###0",
         [](GridColumn *c) { return c->properties().displayFormat == "###0"; }},
        {"Hizalama", 2,
         [](GridColumn *c) { return bool(c->properties().alignment & Qt::AlignHCenter); }},
        {"Tip", Lookup, [](GridColumn *c) { return c->properties().className == Lookup; }},
        {"Sorgu", "SELECT ID, AD FROM T",
         [](GridColumn *c) { return c->headerHint() == "SELECT ID, AD FROM T"; }},
        {"AnahtarAlan", "ID", [](GridColumn *c) { return c->properties().keyFieldNames == "ID"; }},
        {"ListelenecekAlan", "AD",
         [](GridColumn *c) { return c->properties().listFieldNames == "AD"; }},
        {"Tip", Date, [](GridColumn *c) { return c->properties().className == Date; }},
        {"GörüntüBiçimi", "dd.MM.yy",
         [](GridColumn *c) { return c->properties().displayFormat == "dd.MM.yy"; }},
        {"Tür", "ckTarihSaat", [](GridColumn *c) { return c->properties().dateAndTime; }},
        {"FiltredeOtomatikGörünür", "Hayır", [](GridColumn *c) { return c->tag() == 0; }},
    };
    // ID's state is read before each edit. After the edit it must be unchanged, which proves the
    // edit reached only the selected columns.
    for (const auto &c : cases) {
        dsg->SetDesigned(false);
        const bool unselected = c.check(column("ID"));
        setRow(c.row, c.value);
        EXPECT_TRUE(dsg->isDesigned()) << c.row.toStdString();
        EXPECT_TRUE(c.check(a)) << c.row.toStdString();
        EXPECT_TRUE(c.check(b)) << c.row.toStdString();
        EXPECT_EQ(c.check(column("ID")), unselected) << c.row.toStdString();
    }
    // Written into the layout as the class name, the format and the kind.
    frame->ASaveReport->Execute();
    for (const QString &field : {QString("AD"), QString("TUTAR")}) {
        EXPECT_EQ(layoutValue(*dsg, field, "Properties"), Date);
        EXPECT_EQ(layoutValue(*dsg, field, "Properties.DisplayFormat"), "dd.MM.yy");
        EXPECT_EQ(layoutValue(*dsg, field, "Properties.Kind"), "1");
        EXPECT_EQ(layoutValue(*dsg, field, "DefaultValue1"), "5");
        EXPECT_EQ(layoutValue(*dsg, field, "Caption"), "Başlık X");
    }
    // The unselected ID got no type.
    EXPECT_EQ(layoutValue(*dsg, "ID", "Properties"), "");

    // The default values follow the fields into the columns a new load makes.
    frame->Load(dsg.get());
    EXPECT_EQ(dsg->FDefaultValues.value("AD"), "5");
    grid()->setFocusedColumn(column("TUTAR"));
    EXPECT_EQ(frame->cxVerticalGrid1->rowByCaption("VarsayılanDeğer1")->value().toString(), "5");
}

TEST_P(GridDesigner, TheQueryRowsButtonBuildsTheFocusedColumnsList)
{
    frame->Load(dsg.get());
    // AKTIF becomes a lookup whose query row holds only the table name T.
    grid()->setFocusedColumn(column("AKTIF"));
    frame->SelectColumn(column("AKTIF"), false);
    setRow("Tip", Lookup);
    setRow("Sorgu", "T");
    setRow("AnahtarAlan", "ID");
    setRow("ListelenecekAlan", "AD");
    nv::ui::PropertyRow *row = frame->cxVerticalGrid1->rowByCaption("Sorgu");
    // The ellipsis builds the list query from the table and the key and list fields. It gives
    // "SELECT ID,AD FROM T" on the report twin.
    Q_EMIT frame->cxVerticalGrid1->ellipsisClicked(row);
    nv::grid::DataSource *list = column("AKTIF")->listSource();
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->dataSet(), nullptr);
    // The rows are counted only after the fetch has finished.
    list->dataSet()->waitForFetched();
    EXPECT_EQ(list->dataSet()->commandText(), "SELECT ID,AD FROM T");
    EXPECT_EQ(list->dataSet()->recordCount(), 3);
    EXPECT_TRUE(list->dataSet()->connection()->isReportTwin());
}

TEST_P(GridDesigner, CheckBoxesShowNoGreyStateAndWriteOneAndZeroOnIntegers)
{
    frame->Load(dsg.get());
    grid()->setFocusedColumn(column("AKTIF"));
    frame->SelectColumn(column("AKTIF"), false);
    frame->SelectColumn(column("AD"), true);
    // AKTIF and AD are both selected. The integer column AKTIF gets 1 and 0 as its values, while
    // AD gets True. No grey state is allowed, and a null value reads as unchecked.
    setRow("Tip", CheckBox);
    const nv::grid::EditorProperties &p = column("AKTIF")->properties();
    EXPECT_FALSE(p.allowGrayed);
    EXPECT_EQ(p.valueChecked, "1");
    EXPECT_EQ(p.valueUnchecked, "0");
    EXPECT_EQ(column("AD")->properties().valueChecked, "True");
    EXPECT_FALSE(column("AKTIF")->checkedValue(QVariant()));
    // After a save and a new load, from the layout.
    frame->ASaveReport->Execute();
    frame->Load(dsg.get());
    EXPECT_EQ(column("AKTIF")->properties().valueChecked, "1");
    EXPECT_FALSE(column("AKTIF")->properties().allowGrayed);
}

// --- summaries -----------------------------------------------------------------------------

TEST_P(GridDesigner, FooterSummariesOfTheSelectedColumnsThroughThePopup)
{
    frame->Load(dsg.get());
    GridColumn *tutar = column("TUTAR");
    GridColumn *id = column("ID");
    frame->SelectColumn(tutar, false);
    frame->SelectColumn(id, true);

    // Over a cell without a summary "Yok" is checked; the column goes into the selection.
    QMenu *menu = popupOver(GridHitTest::Zone::Footer, tutar);
    EXPECT_EQ(menu, frame->popFooter);
    EXPECT_EQ(checkedFooterItem(), frame->mnuYok);
    EXPECT_EQ(grid()->focusedColumn(), tutar);
    EXPECT_EQ(frame->SelectedCells().size(), 2);
    // The sum is applied to both selected columns, giving two items.
    frame->mnuToplam->trigger();
    EXPECT_EQ(dsg->SummaryItems.size(), 2);
    EXPECT_EQ(grid()->summary()->items(SummaryPosition::Footer).size(), 2);
    // The summary rows of the hit column.
    ASSERT_NE(frame->cxVerticalGrid1->categoryByCaption(tutar->fieldName() + " Dip Toplam"),
              nullptr);
    EXPECT_NE(frame->cxVerticalGrid1->categoryByCaption(tutar->fieldName() + " Grup Toplam"),
              nullptr);
    EXPECT_EQ(frame->cxVerticalGrid1->rowByCaption("DipHesaplama")->value().toInt(), 1);
    EXPECT_EQ(frame->cxVerticalGrid1->rowByCaption("DipFormat")->items(), frame->repCurrFormat);

    // Over a selected column the selection stays.
    popupOver(GridHitTest::Zone::Footer, id, 1);
    EXPECT_EQ(frame->SelectedCells().size(), 2);
    // "Yok" on one of them, clicked alone: its item goes.
    frame->SelectColumn(id, false);
    menu = popupOver(GridHitTest::Zone::Footer, id, 0);
    EXPECT_EQ(checkedFooterItem(), frame->mnuToplam);
    EXPECT_EQ(frame->SelectedCells(), QList<GridColumn *>{id});
    frame->mnuYok->trigger();
    ASSERT_EQ(dsg->SummaryItems.size(), 1);
    EXPECT_EQ(dsg->SummaryItems[0].ColumnName, tutar->objectName());
    frame->ASaveReport->Execute();
    EXPECT_EQ(layoutValue(*dsg, "TUTAR", "Summary.FooterKind"), "1");
    EXPECT_EQ(layoutValue(*dsg, "ID", "Summary.FooterKind"), "<none>");

    // A maximum under the mouse checks "En Fazla"; set again, a new item.
    frame->SelectColumn(id, false);
    popupOver(GridHitTest::Zone::Footer, id);
    frame->mnuEnFazla->trigger();
    const int at = int(grid()->summary()->items(SummaryPosition::Footer).size()) - 1;
    EXPECT_EQ(grid()->summary()->items(SummaryPosition::Footer)[at].kind, SummaryKind::Max);
    popupOver(GridHitTest::Zone::Footer, id, at);
    EXPECT_EQ(checkedFooterItem(), frame->mnuEnFazla);
    EXPECT_EQ(dsg->SummaryItems.size(), 2);

    // The kinds survive a new load (items under the new columns' names).
    frame->ASaveReport->Execute();
    frame->Load(dsg.get());
    EXPECT_EQ(dsg->SummaryItems.size(), 2);
    EXPECT_EQ(grid()->summary()->items(SummaryPosition::Footer).size(), 2);
    for (const auto &item : dsg->SummaryItems)
        EXPECT_NE(grid()->columnByName(item.ColumnName), nullptr);
}

TEST_P(GridDesigner, GroupFooterTakesTheFocusedColumnTooAndGroupRowsOnlyIt)
{
    frame->Load(dsg.get());
    GridColumn *tutar = column("TUTAR");
    GridColumn *id = column("ID");
    GridColumn *ad = column("AD");
    // TUTAR is selected and ID focused. The group-footer sum covers both, giving two items.
    frame->SelectColumn(tutar, false);
    grid()->setFocusedColumn(id);
    frame->SetSummaryKind(1, 1);
    EXPECT_EQ(grid()->summary()->items(SummaryPosition::GroupFooter).size(), 2);
    EXPECT_EQ(dsg->SummaryItems.size(), 2);

    // The group row through the kind row: the focused column only.
    grid()->setFocusedColumn(ad);
    frame->ShowSummaryRows(ad);
    setRow("GrupHesaplama", 4);
    ASSERT_EQ(grid()->summary()->items(SummaryPosition::GroupRow).size(), 1);
    EXPECT_EQ(grid()->summary()->items(SummaryPosition::GroupRow)[0].fieldName, ad->fieldName());
    // Its format row updates the item.
    frame->ShowSummaryRows(ad);
    setRow("GrupFormat", "###0");
    EXPECT_EQ(grid()->summary()->items(SummaryPosition::GroupRow)[0].format, "###0");
    const auto item = std::find_if(dsg->SummaryItems.begin(), dsg->SummaryItems.end(),
                                   [](const auto &i) { return i.Position == 2; });
    ASSERT_NE(item, dsg->SummaryItems.end());
    EXPECT_EQ(item->Kind, 4);
    EXPECT_EQ(item->Format, "###0");
    EXPECT_EQ(item->ColumnName, ad->objectName());
}

// A stored layout grouping by AKTIF with group-footer sums of TUTAR shows its groups and sums
// when loaded, and again after the query is run once more.
TEST_P(GridDesigner, AGroupedLayoutShowsItsGroupsAndGroupFooterSums)
{
    // Builds one layout section. On PostgreSQL the field names are lower-cased, matching how it
    // folds unquoted identifiers.
    const auto section = [&](const char *field, int index, int group, const char *extra = "") {
        const QString name = postgres() ? QString(field).toLower() : QString(field);
        return "[" + name + "]\r\nIndex=" + QString::number(index) + "\r\nVisible=1\r\nGroupIndex=" +
               QString::number(group) + "\r\n" + extra + "\r\n";
    };
    // AKTIF is the grouping column, and TUTAR has a group-footer sum with a format.
    const QString ini = section("ID", 0, -1) + section("AD", 1, -1) +
                        section("TUTAR", 2, -1,
                                "Summary.GroupFooterKind=1\r\nSummary.GroupFooterFormat=#,##0.00\r\n") +
                        section("TARIH", 3, -1) + section("AKTIF", 4, 0);
    // The stored layout starts with a UTF-8 byte order mark, which the load must accept.
    dsg->GridDesign() = "\xEF\xBB\xBF" + ini.toUtf8();
    // For each group, lists its value, the group-footer text read at its last child, and its row
    // count.
    const auto groups = [&] {
        QAbstractItemModel *m = frame->GridView()->model();
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r)
            if (const auto *g = grid()->groupOf(m->index(r, 0))) {
                const QModelIndex gi = m->index(r, 0);
                out << gi.data().toString() + " = " +
                           grid()->groupText(m->index(m->rowCount(gi) - 1, 0, gi),
                                             SummaryPosition::GroupFooter, 0) +
                           " / " + QString::number(g->count);
            }
        return out;
    };
    frame->Load(dsg.get());
    ASSERT_TRUE(grid()->isGrouped());
    EXPECT_EQ(frame->GridView()->model(), static_cast<QAbstractItemModel *>(grid()->groupProxy()));
    EXPECT_TRUE(grid()->groupFootersVisible());
    // The AKTIF 0 group has two rows summing to 42,00. The AKTIF 1 group has one row of 21,00.
    const QStringList want{"0 = 42,00 / 2", "1 = 21,00 / 1"};
    EXPECT_EQ(groups(), want);
    // Running the query again keeps the grouping and the sums.
    frame->ExecuteQuery();
    EXPECT_EQ(groups(), want);
}

} // namespace

// Each test runs once for every backend in AllBackends.
INSTANTIATE_TEST_SUITE_P(Backends, GridDesigner, ::testing::ValuesIn(AllBackends),
                         BackendParamName());
