// The grid layout text of a definition on each back end: written from a view and applied to
// another one, the reader's rules, failures, lookups, summaries and the print settings.
#include "report_sql_fixture.h"

#include "log_capture.h"
#include "platform/grid/export/grid_print_link.h"
#include "platform/grid/model/grid_summary.h"
#include "platform/text/codec.h"

#include <QSignalSpy>

using namespace nvtest;
using namespace nv::reporting;
using nv::grid::EditorProperties;
using nv::grid::GridColumn;
using nv::grid::GridController;
using nv::grid::SortItem;
using nv::grid::SortOrder;
using nv::grid::SummaryKind;
using nv::grid::SummaryPosition;

namespace
{

// Five columns; a view refreshed from this query has five columns.
const QString allColumns = QStringLiteral("SELECT KODU, ADI, TUTAR, SEHIR, TARIH FROM CARI");

// What a layout keeps of a column, in one line.
QString state(const GridColumn *c)
{
    const EditorProperties &p = c->properties();
    // None gives -1, centre gives 2, right gives 1, and anything else gives 0. Centre is tested
    // before right. For example, AlignRight | AlignVCenter gives 1, the same value that
    // Properties.Alignment=1 holds in the saved text.
    const int align = !p.alignment                     ? -1
                      : p.alignment & Qt::AlignHCenter ? 2
                      : p.alignment & Qt::AlignRight   ? 1
                                                       : 0;
    // Joins every property a layout keeps into one '|'-separated line, so one string comparison
    // covers a whole column.
    return QStringList{c->fieldName(),
                       c->caption(),
                       QString::number(c->index()),
                       QString::number(c->visible()),
                       QString::number(c->width()),
                       QString::number(c->groupIndex()),
                       QString::number(int(c->sortOrder())),
                       QString::number(c->sortIndex()),
                       c->headerHint(),
                       QString::number(c->tag()),
                       p.className,
                       p.keyFieldNames,
                       p.listFieldNames,
                       p.displayFormat,
                       QString::number(p.dateAndTime),
                       QString::number(align)}
        .join(u'|');
}

// Follows the controller's column order, so comparing two lists also compares the order of the
// columns.
QStringList states(const nv::grid::TableView *view)
{
    QStringList out;
    for (const GridColumn *c : view->controller()->columns())
        out << state(c);
    return out;
}

QString layoutText(const TNorReportDesigner &d)
{
    // The text still begins with the mark character when the stored bytes carry it.
    return QString::fromUtf8(d.GridDesign());
}

EditorProperties props(const char *className, Qt::Alignment align = {})
{
    EditorProperties p;
    p.className = QString::fromLatin1(className);
    p.alignment = align;
    return p;
}

} // namespace

class ReportLayoutTest : public ReportSqlTest
{
protected:
    // A data-bound view of the table's columns, refreshed from its fields.
    nv::grid::TableView *refreshedView(const QString &sql = allColumns, QWidget *in = nullptr)
    {
        nv::grid::TableView *v = dataView(sql, in);
        RefreshGridColumns(v);
        return v;
    }
    GridColumn *col(nv::grid::TableView *v, const char *field)
    {
        GridColumn *c = v->controller()->columnByFieldName(QString::fromLatin1(field));
        EXPECT_NE(c, nullptr) << field;
        return c;
    }
    void setLayout(const QString &text, bool mark = true)
    {
        // Writes straight into the definition's stored bytes, with the three-byte mark in front
        // when mark is true.
        dsg->GridDesign() = (mark ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + text.toUtf8();
    }
};

TEST_P(ReportLayoutTest, SavedLayoutLoadsIntoAnotherViewWithLookupsAndSummaries)
{
    nv::grid::TableView *view = refreshedView();
    GridController *c = view->controller();
    col(view, "KODU")->setCaption(QString::fromUtf8("Müşteri\nKodu"));
    col(view, "KODU")->setWidth(77);
    col(view, "KODU")->setTag(5);
    EditorProperties money = props("TcxCurrencyEditProperties", Qt::AlignRight | Qt::AlignVCenter);
    money.displayFormat = "#,##0";
    col(view, "KODU")->setProperties(money);
    EditorProperties lookup =
        props("TcxLookupComboBoxProperties", Qt::AlignLeft | Qt::AlignVCenter);
    // spelled makes the names match the back end's field case, for example adi on PostgreSQL.
    lookup.keyFieldNames = spelled("ADI");
    lookup.listFieldNames = spelled("SEHIR");
    col(view, "ADI")->setProperties(lookup);
    col(view, "ADI")->setHeaderHint("CARI");
    money.displayFormat = "#,##0.00";
    col(view, "TUTAR")->setProperties(money);
    // The centred alignment is written as Properties.Alignment=2, and the hidden column is still
    // written.
    col(view, "SEHIR")
        ->setProperties(props("TcxTextEditProperties", Qt::AlignHCenter | Qt::AlignVCenter));
    col(view, "SEHIR")->setVisible(false);
    EditorProperties date = props("TcxDateEditProperties", Qt::AlignLeft | Qt::AlignVCenter);
    date.dateAndTime = true;
    col(view, "TARIH")->setProperties(date);
    // The order KODU ADI TUTAR SEHIR TARIH becomes TARIH KODU ADI TUTAR SEHIR, which is why
    // TUTAR's section holds Index=3.
    col(view, "TARIH")->setIndex(0);
    c->setColumnGroupIndex(col(view, "SEHIR"), 0);
    // TUTAR descending comes first, written as SortOrder=2 and SortIndex=0. KODU ascending comes
    // second.
    c->setSorting(
        {SortItem{spelled("TUTAR"), SortOrder::Desc}, SortItem{spelled("KODU"), SortOrder::Asc}});
    // FDefaultValues is written as DefaultValue1 and FDefaultValues2 as DefaultValue2, each keyed
    // by field name.
    dsg->FDefaultValues.setValue(spelled("ADI"), QString::fromUtf8("Ali\r\nVeli"));
    dsg->FDefaultValues2.setValue(spelled("TUTAR"), "10");
    const QString tutar = col(view, "TUTAR")->objectName(), kodu = col(view, "KODU")->objectName();
    // Items point at the columns' object names. The position (0 footer, 1 group footer, 2 group
    // row) and the kind (1 sum, 4 count) are written as that column's Summary keys. The applied
    // summary checked below shows the same mapping.
    dsg->SummaryItems = {TNorGridSumItem::CreateItem(tutar, "#,##0.00", 0, 1),
                         TNorGridSumItem::CreateItem(tutar, "0", 1, 4),
                         TNorGridSumItem::CreateItem(kodu, "", 2, 4)};
    SaveGridDesign(view, *dsg);

    ASSERT_TRUE(dsg->GridDesign().startsWith("\xEF\xBB\xBF"));
    // mid(1) drops the leading mark character before the text is compared.
    const QString text = layoutText(*dsg).mid(1);
    // TUTAR's full section follows, with every key in its fixed order and only the Summary keys of
    // its two items.
    const QString t = spelled("TUTAR");
    // Keys in their order, summary keys only for the items there are, an empty line after.
    EXPECT_TRUE(text.contains(
        "[" + t + "]\r\nIndex=3\r\nID=" + QString::number(col(view, "TUTAR")->id()) +
        "\r\nCaption=" + c->columnByFieldName(t)->sourceCaption() + "\r\nFieldName=" + t +
        "\r\nVisible=1\r\nWidth=" + QString::number(col(view, "TUTAR")->width()) +
        "\r\nGroupIndex=-1\r\nSortOrder=2\r\nSortIndex=0\r\nAlternateCaption="
        "\r\nTag=0\r\nDefaultValue1=\r\nDefaultValue2=10\r\n"
        "Properties=TcxCurrencyEditProperties\r\nProperties.KeyFieldNames=\r\n"
        "Properties.ListFieldNames=\r\nProperties.DisplayFormat=#,##0.00\r\n"
        "Properties.Kind=-1\r\nProperties.Alignment=1\r\n"
        "Summary.FooterKind=1\r\nSummary.FooterFormat=#,##0.00\r\n"
        "Summary.GroupFooterKind=4\r\nSummary.GroupFooterFormat=0\r\n\r\n"))
        << text.toStdString();
    // A bare LF becomes <LF>, and CR LF becomes <CR><LF>, as DefaultValue1 shows below.
    EXPECT_TRUE(text.contains("Caption=Müşteri<LF>Kodu\r\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("DefaultValue1=Ali<CR><LF>Veli\r\n")) << text.toStdString();
    // KODU's section ends with its group-row keys and a blank line, and ADI's section follows
    // directly.
    EXPECT_TRUE(text.contains("Summary.GroupKind=4\r\nSummary.GroupFormat=\r\n\r\n[" +
                              spelled("ADI") + "]"));
    // TARIH's date editor has dateAndTime set, so its section is the one holding Kind=1.
    EXPECT_TRUE(text.contains("Properties.Kind=1\r\n"));
    EXPECT_EQ(text.count("[" + spelled("SEHIR") + "]\r\n"), 1);
    // One blank line ends each of the five sections, the hidden SEHIR included.
    EXPECT_EQ(text.count("\r\n\r\n"), 5);
    EXPECT_TRUE(text.endsWith("\r\n\r\n"));

    // Into a view of the same window (its column names taken), on a definition of its own.
    TNorReportDesigner other;
    other.setCnn(cnn);
    other.GridDesign() = dsg->GridDesign();
    // The new view sits in the same window, where the first view's column object names are already
    // taken, so its columns get other names.
    nv::grid::TableView *copy = dataView(allColumns);
    LoadGridDesign(copy, other);
    // Loading reproduces the caption, order, visibility, width, grouping, sorting, hint, tag and
    // editor properties of each column.
    EXPECT_EQ(states(copy), states(view));
    EXPECT_EQ(other.FDefaultValues.value("ADI"), QString::fromUtf8("Ali\r\nVeli"));
    EXPECT_EQ(other.FDefaultValues2.value("TUTAR"), "10");
    EXPECT_EQ(other.FDefaultValues.value("TUTAR"), "");
    const QString newTutar = col(copy, "TUTAR")->objectName();
    const QString newKodu = col(copy, "KODU")->objectName();
    EXPECT_NE(newTutar, tutar);
    ASSERT_EQ(other.SummaryItems.size(), 3);
    const auto item = [](const TNorGridSumItem &i) {
        return QStringLiteral("%1|%2|%3|%4")
            .arg(i.ColumnName, i.Format)
            .arg(i.Position)
            .arg(i.Kind);
    };
    // The loaded items follow the section order, KODU before TUTAR. Their column names are
    // remapped to the new view's object names.
    EXPECT_EQ(item(other.SummaryItems[0]), newKodu + "||2|4");
    EXPECT_EQ(item(other.SummaryItems[1]), newTutar + "|#,##0.00|0|1");
    EXPECT_EQ(item(other.SummaryItems[2]), newTutar + "|0|1|4");
    // Columns are found by object name and placed by field name: position 0 goes to the footer, 1
    // to the group footer, 2 to the group row; kind 1 becomes Sum and kind 4 becomes Count.
    ApplySummaryItems(copy, other);
    const nv::grid::GridSummary *s = copy->controller()->summary();
    EXPECT_EQ(s->items(SummaryPosition::Footer),
              (QList<nv::grid::SummaryItem>{{t, SummaryKind::Sum, "#,##0.00"}}));
    EXPECT_EQ(s->items(SummaryPosition::GroupFooter),
              (QList<nv::grid::SummaryItem>{{t, SummaryKind::Count, "0"}}));
    EXPECT_EQ(s->items(SummaryPosition::GroupRow),
              (QList<nv::grid::SummaryItem>{{spelled("KODU"), SummaryKind::Count, ""}}));

    // The lookup column's list: its hint as the table, key and list fields as the columns.
    PrepareLookupColumns(copy, other);
    GridColumn *adi = col(copy, "ADI");
    nv::db::DataSet *q =
        other.FindDataSetByName("Q_" + spelled("ADI") + "_" + QString::number(adi->id()));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->commandText(), "SELECT " + spelled("ADI") + "," + spelled("SEHIR") + " FROM CARI");
    EXPECT_TRUE(q->isActive());
    // The fetch has to finish before recordCount gives all four rows.
    q->waitForFetched();
    EXPECT_EQ(q->recordCount(), 4);
    ASSERT_NE(adi->listSource(), nullptr);
    EXPECT_EQ(adi->listSource()->dataSet(), q);
    // Preparing the lookups leaves every saved property of the columns as it was.
    EXPECT_EQ(states(copy), states(view));
}

TEST_P(ReportLayoutTest, ReaderTrimsSkipsCommentsAndReadsHexWithOrWithoutTheMark)
{
    // Spaces around section names, keys and values are trimmed, and keys match in any case. Lines
    // starting with ; are skipped, so Width=1 has no effect. 0x3 reads as 3 and 0x50 as 80.
    const QString text = QString::fromUtf8("; x\r\n  [ ADI ]  \r\n; Width=1\r\nINDEX = 0x3\r\n"
                                           "Visible=True\r\nwidth = 0x50\r\nTAG=-4\r\n"
                                           "caption =  Adı  \r\n\r\n");
    for (bool mark : {true, false}) {
        nv::grid::TableView *view = refreshedView();
        col(view, "ADI")->setVisible(false);
        setLayout(text, mark);
        LoadGridDesign(view, *dsg);
        GridColumn *adi = col(view, "ADI");
        EXPECT_EQ(adi->index(), 3) << mark;
        EXPECT_FALSE(adi->visible()) << mark; // "True" is no integer: it stays as it was
        EXPECT_EQ(adi->width(), 80) << mark;
        EXPECT_EQ(adi->tag(), -4) << mark;
        EXPECT_EQ(adi->caption(), QString::fromUtf8("Adı")) << mark;
        EXPECT_EQ(view->controller()->columnCount(), 5) << mark;
        // The view is freed before the next round builds a fresh one.
        FreeGridView(view);
    }
}

TEST_P(ReportLayoutTest, SectionsApplyTheirIndexOneAfterAnother)
{
    nv::grid::TableView *view = refreshedView("SELECT SEHIR, TUTAR, ADI, KODU FROM CARI");
    setLayout("[TUTAR]\r\nIndex=2\r\n\r\n[KODU]\r\nIndex=0\r\n\r\n[ADI]\r\nIndex=1\r\n\r\n");
    LoadGridDesign(view, *dsg);
    QStringList order;
    // Names are upper-cased because PostgreSQL returns them in lower case.
    for (const GridColumn *c : view->controller()->columns())
        order << c->fieldName().toUpper();
    // TUTAR to 2: S A T K; KODU to 0: K S A T; ADI to 1: K A S T.
    EXPECT_EQ(order, (QStringList{"KODU", "ADI", "SEHIR", "TUTAR"}));
}

TEST_P(ReportLayoutTest, SectionWithoutFieldMakesAColumnTheRefreshDropsAgain)
{
    nv::grid::TableView *view = refreshedView();
    setLayout(
        "[GONE]\r\nCaption=Yok\r\nVisible=1\r\n\r\n[X; DELETE FROM CARI]\r\nSortOrder=1\r\n\r\n");
    LoadGridDesign(view, *dsg);
    GridController *c = view->controller();
    ASSERT_NE(c->columnByFieldName("GONE"), nullptr);
    EXPECT_EQ(c->columnByFieldName("GONE")->field(), nullptr);
    EXPECT_EQ(c->columnByFieldName("GONE")->caption(), "Yok");
    // A name from the layout stays a name in the order list, even on the writable connection:
    // PostgreSQL finds no such column, SQLite takes a quoted name it lacks as a text.
    EXPECT_EQ(GetGridOrderBy(view), "\"X; DELETE FROM CARI\"");
    const QString ordered = AddOrderByToSql(allColumns, GetGridOrderBy(view));
    if (postgres())
        EXPECT_ANY_THROW(rows(ordered));
    else
        EXPECT_EQ(rows(ordered).size(), 4);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM CARI"), QStringList{"4"});
    // A refresh keeps only the columns that have a field, so the count goes back to five.
    RefreshGridColumns(view);
    EXPECT_EQ(c->columnByFieldName("GONE"), nullptr);
    EXPECT_EQ(c->columnCount(), 5);
}

TEST_P(ReportLayoutTest, DateKindIsReadOnlyForADateEditor)
{
    nv::grid::TableView *view = refreshedView();
    // Kind=1 sets dateAndTime only on the date editor; the text editor ignores it.
    setLayout("[ADI]\r\nProperties=TcxTextEditProperties\r\nProperties.Kind=1\r\n\r\n"
              "[TARIH]\r\nProperties=TcxDateEditProperties\r\nProperties.Kind=1\r\n\r\n");
    LoadGridDesign(view, *dsg);
    EXPECT_EQ(col(view, "ADI")->properties().className, "TcxTextEditProperties");
    EXPECT_FALSE(col(view, "ADI")->properties().dateAndTime);
    EXPECT_TRUE(col(view, "TARIH")->properties().dateAndTime);
    // Written back, the text column's kind is -1 again.
    SaveGridDesign(view, *dsg);
    const QString text = layoutText(*dsg);
    // Takes ADI's section from its header up to the next blank line.
    const QString adi = text.mid(text.indexOf("[" + spelled("ADI") + "]"));
    EXPECT_TRUE(adi.section("\r\n\r\n", 0, 0).contains("Properties.Kind=-1")) << adi.toStdString();
}

TEST_P(ReportLayoutTest, FailingSectionStopsTheReadingAndClosesTheUpdates)
{
    nv::grid::TableView *view = refreshedView();
    // TUTAR's key field names fail to apply. Reading stops there, so KODU and ADI take their
    // captions while SEHIR keeps its own.
    setLayout(QString::fromUtf8("[KODU]\r\nCaption=Bir\r\n\r\n[ADI]\r\nCaption=İki\r\n\r\n"
                                "[TUTAR]\r\nCaption=Üç\r\nProperties.KeyFieldNames=KODU\r\n\r\n"
                                "[SEHIR]\r\nCaption=Dört\r\n\r\n"));
    expectPrompt(nv::prompt::Kind::Information,
                 QString::fromUtf8("Grid tasarım okunurken hata oluştu.\n   Alan : TUTAR"));
    LoadGridDesign(view, *dsg);
    EXPECT_EQ(col(view, "KODU")->caption(), "Bir");
    EXPECT_EQ(col(view, "ADI")->caption(), QString::fromUtf8("İki"));
    EXPECT_EQ(col(view, "SEHIR")->caption(), "SEHIR");
    // Updates are switched back on even after the failure. The summary's changed signal firing
    // once for a new item shows the same for the summary.
    EXPECT_TRUE(view->updatesEnabled());
    QSignalSpy changed(view->controller()->summary(), &nv::grid::GridSummary::changed);
    view->controller()->summary()->addItem(SummaryPosition::Footer,
                                           {spelled("TUTAR"), SummaryKind::Sum, QString()});
    EXPECT_EQ(changed.count(), 1);

    // Values no editor of the column takes fail the same way.
    const char *refused[] = {
        "Properties.ListFieldNames=ADI",
        "Properties.DisplayFormat=0.00",
        "Properties.Alignment=7",
        "Summary.FooterKind=9",
    };
    // With the check-box editor, each of these lines fails and the prompt names SEHIR.
    for (const char *line : refused) {
        setLayout(QStringLiteral("[SEHIR]\r\nProperties=TcxCheckBoxProperties\r\n") + line +
                  "\r\n");
        expectPrompt(nv::prompt::Kind::Information, "Alan : SEHIR");
        LoadGridDesign(view, *dsg);
        EXPECT_TRUE(allExpectedPromptsShown()) << line;
    }
}

TEST_P(ReportLayoutTest, LegacyConversionLayoutLoads)
{
    // Legacy files are in the Windows code page.
    home->writeFile("RPR/CARI.RPR", nv::codec::toAnsi(QString::fromUtf8(
                                        "SELECT KODU, ADI FROM CARI order by ADI\r\n"
                                        "MÜŞTERİ LİSTESİ\r\n"
                                        "Kodu  Adı\r\n"
                                        "----- ----------\r\n"
                                        "[KODU][ADI     ]\r\n")));
    // The file gives the SQL, a title, a header line, a dash line and bracketed field slots; the
    // captions loaded below are the words of the header line.
    std::unique_ptr<TNorReportDesigner> d =
        TNorReportDesigner::CreateNewReportFromRprFile(1, home->file("RPR/CARI.RPR"), {});
    ASSERT_NE(d, nullptr);
    d->setCnn(cnn);
    nv::grid::TableView *view = dataView(d->ReportSqlText());
    LoadGridDesign(view, *d);
    GridController *c = view->controller();
    ASSERT_EQ(c->columnCount(), 2);
    EXPECT_EQ(c->column(0)->fieldName(), spelled("KODU"));
    EXPECT_EQ(c->column(1)->fieldName(), spelled("ADI"));
    EXPECT_NE(c->column(1)->field(), nullptr);
    EXPECT_EQ(c->column(0)->caption(), "Kodu");
    EXPECT_EQ(c->column(1)->caption(), QString::fromUtf8("Adı"));
    EXPECT_TRUE(c->column(1)->visible());
}

TEST_P(ReportLayoutTest, LookupSourcesFromTheHint)
{
    nv::grid::TableView *view = refreshedView();
    struct Case {
        const char *field;
        QString hint;
        QString sql; // the lookup query's text
        int rows;    // -1: refused, the query stays closed
    };
    // A plain name as the hint becomes SELECT key,list FROM hint, while a hint starting with
    // select is used as the query itself. A failing query prompts with the caption and the SQL,
    // stays closed, and is still registered together with its data source.
    const Case cases[] = {
        {"KODU", "CARI", "SELECT KODU,ADI FROM CARI", 4},
        {"ADI", "select ADI from CARI where KODU < 3", "select ADI from CARI where KODU < 3", 2},
        {"SEHIR", "NOSUCHTABLE", "SELECT KODU,ADI FROM NOSUCHTABLE", -1},
        {"TUTAR", "CARI; DELETE FROM CARI", "SELECT KODU,ADI FROM CARI; DELETE FROM CARI", -1},
    };
    for (const Case &k : cases) {
        GridColumn *c = col(view, k.field);
        EditorProperties p = props("TcxLookupComboBoxProperties");
        p.keyFieldNames = "KODU";
        p.listFieldNames = "ADI";
        c->setProperties(p);
        c->setHeaderHint(k.hint);
        c->setCaption(QStringLiteral("Sütun %1").arg(k.field));
        if (k.rows < 0)
            expectPrompt(
                nv::prompt::Kind::Information,
                QString::fromUtf8("Sütun %1 için oluşturulan SQL hatalı.\n\n").arg(k.field) +
                    k.sql);
        PrepareLookupColumn(c, *dsg);
        nv::db::DataSet *q =
            dsg->FindDataSetByName("Q_" + c->fieldName() + "_" + QString::number(c->id()));
        ASSERT_NE(q, nullptr) << k.field;
        EXPECT_EQ(q->commandText(), k.sql);
        EXPECT_EQ(q->isActive(), k.rows >= 0) << k.field;
        if (q->isActive()) {
            q->waitForFetched();
            EXPECT_EQ(q->recordCount(), k.rows) << k.field;
        }
        EXPECT_EQ(c->listSource(), dsg->FindDataSourceByName("DS_" + c->fieldName() + "_" +
                                                             QString::number(c->id())));
        EXPECT_TRUE(allExpectedPromptsShown()) << k.field;
    }
    // The hint carrying a DELETE left the table's four rows in place.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM CARI"), QStringList{"4"});
    // Only lookup columns with a hint, from the last to the first.
    col(view, "TARIH")->setHeaderHint("CARI");
    // TARIH has a hint but no lookup editor, so it gets no query; the four lookup columns each get
    // one. In reverse column order, SEHIR comes before TUTAR, matching the order of the expected
    // prompts.
    dsg->FreeAllDatasets();
    expectPrompt(nv::prompt::Kind::Information, "Sütun SEHIR");
    expectPrompt(nv::prompt::Kind::Information, "Sütun TUTAR");
    PrepareLookupColumns(view, *dsg);
    EXPECT_EQ(dsg->Datasets.size(), 4u);
}

TEST_P(ReportLayoutTest, SummaryAlreadyOfTheKindKeepsItsFormat)
{
    nv::grid::TableView *view = refreshedView();
    nv::grid::GridSummary *s = view->controller()->summary();
    s->addItem(SummaryPosition::Footer, {spelled("TUTAR"), SummaryKind::Sum, "0.0"});
    s->addItem(SummaryPosition::Footer, {spelled("KODU"), SummaryKind::Max, "0"});
    const QString tutar = col(view, "TUTAR")->objectName(), kodu = col(view, "KODU")->objectName();
    // Kinds are numbered 1 for Sum, 4 for Count and 5 for Average. An item whose column name
    // matches no column adds nothing.
    dsg->SummaryItems = {
        TNorGridSumItem::CreateItem(tutar, "#,##0.00", 0, 1), // same kind: format kept
        TNorGridSumItem::CreateItem(kodu, "#", 0, 4),         // other kind: kind and format
        TNorGridSumItem::CreateItem(tutar, "x", 1, 5),        // a new group footer
        TNorGridSumItem::CreateItem(kodu, "y", 2, 0),         // kind 0: nothing
        TNorGridSumItem::CreateItem("NoSuchColumn", "z", 0, 1),
    };
    ApplySummaryItems(view, *dsg);
    EXPECT_EQ(s->items(SummaryPosition::Footer),
              (QList<nv::grid::SummaryItem>{{spelled("TUTAR"), SummaryKind::Sum, "0.0"},
                                            {spelled("KODU"), SummaryKind::Count, "#"}}));
    EXPECT_EQ(s->items(SummaryPosition::GroupFooter),
              (QList<nv::grid::SummaryItem>{{spelled("TUTAR"), SummaryKind::Average, "x"}}));
    EXPECT_TRUE(s->items(SummaryPosition::GroupRow).isEmpty());
}

TEST_P(ReportLayoutTest, TwoColumnsOnOneFieldShareTheirSectionAndSayIt)
{
    nv::grid::TableView *view = refreshedView("SELECT KODU, ADI FROM CARI");
    GridColumn *second = view->controller()->addColumn(spelled("ADI"));
    second->setWidth(201);
    col(view, "ADI")->setWidth(100);
    LogCapture log("nv.reporting.layout");
    SaveGridDesign(view, *dsg);
    const QString text = layoutText(*dsg);
    EXPECT_EQ(text.count("[" + spelled("ADI") + "]"), 1);
    // The single section carries the added column's index, id and width.
    EXPECT_TRUE(text.contains("Index=2\r\nID=" + QString::number(second->id())))
        << text.toStdString();
    EXPECT_TRUE(text.contains("Width=201\r\n"));
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().first().contains("share one layout section"));
}

TEST_P(ReportLayoutTest, EmptyInputsChangeNothing)
{
    nv::grid::TableView *view = refreshedView();
    const QStringList before = states(view);
    dsg->GridDesign().clear();
    LoadGridDesign(view, *dsg);
    // A null view is taken without effect.
    LoadGridDesign(nullptr, *dsg);
    EXPECT_EQ(states(view), before);
    // A view without columns leaves the stored layout as it is.
    setLayout("[ADI]\r\nIndex=0\r\n");
    const QByteArray stored = dsg->GridDesign();
    // The server-mode view is created with no columns.
    nv::grid::TableView *empty = CreateServerModeView(window.get());
    SaveGridDesign(empty, *dsg);
    SaveGridDesign(nullptr, *dsg);
    EXPECT_EQ(dsg->GridDesign(), stored);
}

TEST_P(ReportLayoutTest, PreviewDesignAboveTenBytesThatIsOursIsLoaded)
{
    nv::grid::TableView *view = refreshedView();
    nv::grid::GridPrintLink link(view->controller());
    nv::grid::PrintSettings ours;
    ours.title = QString::fromUtf8("Müşteriler");
    ours.marginLeft = 12000;
    const nv::grid::PrintSettings start = link.settings;
    // None of the three loads. One is nine bytes long, one is binary, and one has a Paper value of
    // x; the link's settings stay as they started.
    for (const QByteArray &foreign :
         {QByteArray("NVPRINT 1"), QByteArray("\x00\x01\x02\xff binary printer stream", 24),
          QByteArray("NVPRINT 1\r\n[PrintSettings]\r\nPaper=x")}) {
        dsg->PreviewDesign() = foreign;
        LoadPreviewDesign(link, *dsg);
        EXPECT_EQ(link.settings, start);
    }
    // Text written by PrintSettings::toText is read back into equal settings.
    dsg->PreviewDesign() = ours.toText().toUtf8();
    LoadPreviewDesign(link, *dsg);
    EXPECT_EQ(link.settings, ours);
}

// Runs every test of this suite on each back end, named by BackendParamName.
INSTANTIATE_TEST_SUITE_P(Backends, ReportLayoutTest, ::testing::ValuesIn(AllBackends),
                         BackendParamName());
