// The filter frame: its components, the rows a report's layout gives, the editors by type, the
// default values, value browsing, and the WHERE text run on the report's SQL.
#include "filter_frame_fixture.h"

#include "platform/grid/editors/button_edit.h"
#include "platform/grid/editors/date_edits.h"
#include "platform/grid/editors/lookup_combo.h"
#include "platform/grid/editors/number_edits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSizeGrip>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTreeView>
#include <functional>

using namespace nvtest;
using nv::prompt::Kind;
using nv::reporting::FilterRowCount;

namespace
{

// Collects each item's text in row order, so a whole model can be compared with one expected list;
// an empty model gives an empty list.
QStringList itemTexts(const QStandardItemModel *m)
{
    QStringList out;
    for (int i = 0; i < m->rowCount(); ++i)
        out << m->item(i)->text();
    return out;
}

// True when the widget's dynamic type is T or derives from it; a null widget gives false, so a row
// that was switched off fails every kind check.
template <class T> bool holds(QWidget *w)
{
    return dynamic_cast<T *>(w) != nullptr;
}

// A filled frame: the rows, values, free condition and hotels of one case.
using Fill = std::function<void(TfrmFilter &)>;

// Picks the row's field by its caption, then fills the first editor and, when `last` is given, the
// second one. An empty string from SetEditorValue counts as success.
void setRow(TfrmFilter &f, int row, const QString &caption, const QVariant &first,
            const QVariant &last = {})
{
    f.SetRowFieldText(row, caption);
    // ASSERT in a void helper returns from the helper only, so the calling test goes on after a
    // missing editor, with the failure recorded.
    ASSERT_NE(f.Editor(row, false), nullptr) << caption.toStdString();
    EXPECT_EQ(TfrmFilter::SetEditorValue(f.Editor(row, false), first), QString());
    // A null `last` (the default) leaves the second editor alone, so the row keeps a single value:
    // setRow(f, 1, "Adet", 12) gives "= 12", while setRow(f, 2, "Adet", 5, 9) gives "between 5 and
    // 9".
    if (!last.isNull()) {
        EXPECT_EQ(TfrmFilter::SetEditorValue(f.Editor(row, true), last), QString());
    }
}

// An empty caption switches a row off, so this clears every one of the FilterRowCount rows and
// leaves no row condition behind.
void clearRows(TfrmFilter &f)
{
    for (int n = 0; n < FilterRowCount; ++n)
        f.SetRowFieldText(n, QString());
}

} // namespace

// The frame is built with no report, so only its fixed parts are checked: names, texts, colours
// and the empty value panels.
TEST_F(FilterFrameComponentsTest, ControlsCarryTheirNamesTextsAndColours)
{
    TfrmFilter f;
    EXPECT_EQ(f.btnReportRights->toolTip(), QString::fromUtf8("Raporun Yetkilerini Düzenle"));
    EXPECT_TRUE(f.btnReportRights->autoRaise());
    QStringList labels;
    // Labels come in findChildren order, which the expected list pins as field, first value, last
    // value.
    for (const QLabel *l : f.GBKosul->findChildren<QLabel *>())
        labels << l->text();
    EXPECT_EQ(labels, (QStringList{"Alan Adı", "İlk Değer", "Son Değer"}));
    // The expected object names are matched exactly, mixed case included, because comparison and
    // findChild by name are case-sensitive.
    const QStringList firstNames{"Edeger0", "EDeger1", "EDeger2", "EDeger3",
                                 "EDeger4", "EDeger5", "EDeger6"};
    const QStringList lastNames{"Edeger0s", "Edeger1s", "EDeger2s", "EDeger3s",
                                "EDeger4s", "EDeger5s", "EDeger6s"};
    // Each row's combo carries its index as both name suffix and "tag" property, and all combos
    // share the one repFields model, so a field list filled once shows in every row.
    for (int n = 0; n < FilterRowCount; ++n) {
        SCOPED_TRACE(n);
        const QString num = QString::number(n);
        EXPECT_EQ(f.TableCB[n]->objectName(), "TableCB" + num);
        EXPECT_EQ(f.TableCB[n]->property("tag").toInt(), n);
        EXPECT_EQ(f.TableCB[n]->model(), f.repFields);
        EXPECT_EQ(f.ValuePanel(n, false)->objectName(), firstNames[n]);
        EXPECT_EQ(f.ValuePanel(n, true)->objectName(), lastNames[n]);
        for (bool last : {false, true}) {
            EXPECT_EQ(f.ValuePanel(n, last)->palette().color(QPalette::Window),
                      QColor(221, 221, 255));
            // Before a field is chosen, neither value panel of a row holds an editor.
            EXPECT_EQ(f.Editor(n, last), nullptr);
        }
        EXPECT_EQ(f.BtnCopy[n]->objectName(), "BtnCopy" + num);
        EXPECT_EQ(f.BtnCopy[n]->text(), ">");
        // Row 0 has no operator button because no row comes before it; rows 1 and on carry a
        // hidden "AND".
        if (n == 0) {
            EXPECT_EQ(f.butOp[0], nullptr);
        } else {
            EXPECT_EQ(f.butOp[n]->objectName(), "butOp" + num);
            EXPECT_EQ(f.butOp[n]->text(), "AND");
            EXPECT_TRUE(f.butOp[n]->isHidden());
        }
    }
    EXPECT_EQ(f.repFields->objectName(), "repFields");
    EXPECT_EQ(f.txtEkKosul->placeholderText(),
              QString::fromUtf8("<Özel Filtreleme Yapmak İçin Buraya Tıklayın.>"));
    EXPECT_EQ(f.cxButton1->text(), "AND");
    EXPECT_TRUE(f.cxButton1->isHidden());
    EXPECT_EQ(f.txtOtelAdi->placeholderText(), QString::fromUtf8("<Otel Seçimi>"));
    EXPECT_EQ(f.txtOtelAdi->buttonCount(), 1);
    EXPECT_EQ(f.mnuProgress->objectName(), "mnuProgress");
    for (const char *name :
         {"Panel4", "lblReportTitle", "GBKosul", "txtEkKosul", "cxButton1", "txtOtelAdi"})
        EXPECT_NE(f.findChild<QWidget *>(name), nullptr) << name;
    // Nothing to filter yet.
    EXPECT_EQ(f.GetWhere(), QString());
}

// With an empty report SQL there is nothing to probe. The title still comes from the report, and
// rowsOf on the empty condition gives all four report rows {1, 2, 3, 4}, the unfiltered baseline
// the other cases compare against.
TEST_P(FilterFrameTest, AReportWithoutSqlGivesNoFieldsAndNoCondition)
{
    dsg->SetReportSql(QString());
    TfrmFilter *f = prepared();
    EXPECT_EQ(f->lblReportTitle->text(), QString::fromUtf8("Satış Listesi"));
    EXPECT_EQ(f->repFields->rowCount(), 0);
    EXPECT_EQ(rowTexts(*f), QStringList(FilterRowCount, QString()));
    EXPECT_EQ(f->GetWhere(), QString());
    EXPECT_EQ(rowsOf(f->GetWhere()), (QList<int>{1, 2, 3, 4}));
}

TEST_P(FilterFrameTest, AFailingProbeIsShownAndTheFrameIsStillBuilt)
{
    dsg->SetReportSql("SELECT NOPE FROM NOWHERE");
    // PostgreSQL folds unquoted identifiers to lower case, so its error names the table in lower
    // case. The prompt is expected before prepared() because the probe runs while the frame is
    // prepared.
    expectPrompt(Kind::Information, postgres() ? "nowhere" : "NOWHERE");
    TfrmFilter *f = prepared();
    EXPECT_EQ(f->repFields->rowCount(), 0);
    // The failure still leaves a grid view behind, only hidden.
    ASSERT_NE(f->FGridView, nullptr);
    EXPECT_TRUE(f->FGridView->isHidden());
    EXPECT_EQ(f->GetWhere(), QString());
}

TEST_P(FilterFrameTest, TheProbeReadsOneRecordAndTheMarkedFieldsGetRowsWithEditorsByType)
{
    TfrmFilter *f = prepared();
    // The probe query is marked by a leading SQL comment line, is capped at one record and runs on
    // the report twin connection.
    EXPECT_TRUE(f->Q->commandText().startsWith(
        QString::fromUtf8("--- filtre hazırlığı toplam 1 kayıt \r\n")));
    EXPECT_EQ(f->Q->maxRecords(), 1);
    EXPECT_EQ(f->Q->recordCount(), 1);
    EXPECT_TRUE(f->Q->connection()->isReportTwin());
    EXPECT_EQ(itemTexts(f->repFields), fieldList(postgres()));
    EXPECT_EQ(f->FFields.size(), 8); // every field but KODU has a column
    // Rows are filled from the marked layout columns and the rest stay empty. RowField gives the
    // field's index in repFields: "Tarih" in row 2 is item 5 of the list.
    EXPECT_EQ(rowTexts(*f), (QStringList{"Adı", "Adet", "Tarih", "Aktif", "", "", ""}));
    EXPECT_EQ(f->RowField(2), 5);

    // The editor table.
    EXPECT_TRUE(holds<QLineEdit>(f->Editor(0, false))); // text field, no editor type
    EXPECT_TRUE(holds<nv::grid::SpinEdit>(f->Editor(1, false)));
    EXPECT_TRUE(holds<nv::grid::DateEdit>(f->Editor(2, true)));
    auto *box = dynamic_cast<QCheckBox *>(f->Editor(3, false));
    ASSERT_NE(box, nullptr);
    // A checkbox row starts grey (partially checked), which a later test shows means "no
    // condition".
    EXPECT_EQ(box->checkState(), Qt::PartiallyChecked);
    f->SetRowFieldText(4, "Tutar");
    auto *money = dynamic_cast<nv::grid::CurrencyEdit *>(f->Editor(4, false));
    ASSERT_NE(money, nullptr);
    // The currency editor shows three decimals with thousands grouping.
    EXPECT_EQ(money->displayFormat(), "#,##0.000");
    f->SetRowFieldText(5, postgres() ? "KODU" : "kodu"); // a field without a column, any case
    auto *code = dynamic_cast<QLineEdit *>(f->Editor(5, false));
    ASSERT_NE(code, nullptr);
    // A field without a column gets a plain text editor rather than a spin edit.
    EXPECT_FALSE(holds<nv::grid::SpinEdit>(f->Editor(5, false)));
    // A text editor's hint names its field and is not shown.
    EXPECT_EQ(static_cast<nv::grid::Editor<QLineEdit> *>(code)->hint(),
              postgres() ? "kodu" : "KODU");
    EXPECT_TRUE(code->toolTip().isEmpty());

    // A text that names no field switches the row off; an empty one too.
    f->SetRowFieldText(4, "Yok");
    EXPECT_EQ(f->Editor(4, false), nullptr);
    EXPECT_EQ(f->Editor(4, true), nullptr);
    f->SetRowFieldText(1, QString());
    EXPECT_EQ(f->Editor(1, false), nullptr);
    // A switched-off row reports -1 as its field index.
    EXPECT_EQ(f->RowField(1), -1);
}

// Field choice through the keyboard, as a user would do it, rather than through SetRowFieldText.
TEST_P(FilterFrameTest, UsersChooseAFieldFromTheListOrByTypingItsCaption)
{
    TfrmFilter *f = prepared();
    showWindow();
    QComboBox *cb = f->TableCB[4];
    cb->setFocus();
    QTest::keyClick(cb, Qt::Key_Down); // the first item of the list
    EXPECT_EQ(cb->currentText(), postgres() ? "kodu" : "KODU");
    // The first list item is field index 0, so the row now maps to it and gets an editor at once.
    EXPECT_EQ(f->RowField(4), 0);
    ASSERT_NE(f->Editor(4, false), nullptr);
    // Selecting all before typing replaces the caption rather than appending to it; Return commits
    // the typed text, and "tutar" matches field 4 regardless of case.
    cb->lineEdit()->selectAll();
    QTest::keyClicks(cb->lineEdit(), "tutar"); // any case
    QTest::keyClick(cb->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(f->RowField(4), 4);
    EXPECT_TRUE(holds<nv::grid::CurrencyEdit>(f->Editor(4, false)));
    cb->lineEdit()->selectAll();
    QTest::keyClick(cb->lineEdit(), Qt::Key_Backspace);
    f->TableCB[5]->setFocus(); // leaving an emptied combo switches its row off
    EXPECT_EQ(f->RowField(4), -1);
    EXPECT_EQ(f->Editor(4, false), nullptr);
}

// The extra KODU column names a lookup combo as its editor, with key and list fields. It is
// appended last but still ends up in row 0, because rows follow the result's column order, as the
// next test also shows.
TEST_P(FilterFrameTest, ALookupColumnGivesLookupCombosOverItsList)
{
    QList<LayoutColumn> layout = standardLayout();
    layout << LayoutColumn{"KODU",
                           {{"Caption", "Kod"},
                            {"Tag", "1"},
                            {"AlternateCaption", "SATIS"},
                            {"Properties", "TcxLookupComboBoxProperties"},
                            {"Properties.KeyFieldNames", "KODU"},
                            {"Properties.ListFieldNames", "ADI"}}};
    setLayout(layout);
    TfrmFilter *f = prepared();
    EXPECT_EQ(rowTexts(*f).first(), "Kod");
    auto *combo = dynamic_cast<nv::grid::LookupCombo *>(f->Editor(0, false));
    ASSERT_NE(combo, nullptr);
    ASSERT_NE(combo->listSource(), nullptr);
    EXPECT_EQ(combo->keyFieldNames(), "KODU");
    EXPECT_EQ(combo->listFieldNames(), "ADI");
    // Waits for the list's data to arrive, so the popup and the shown text have rows to work from.
    combo->listSource()->dataSet()->waitForFetched();
    // The drop-down list as wide as its columns, with a grip to size it.
    showWindow();
    combo->showPopup();
    QTreeView *list = combo->listView();
    // The popup's list is at least as wide as the combo.
    EXPECT_GE(list->minimumWidth(), combo->width());
    EXPECT_NE(list->window()->findChild<QSizeGrip *>(), nullptr);
    combo->hidePopup();
    // Setting key 2 makes the combo show the list field of that record, and the condition keeps
    // only report row 2.
    TfrmFilter::SetEditorValue(combo, 2);
    EXPECT_EQ(combo->shownText(), "Ali");
    EXPECT_EQ(rowsOf(f->GetWhere()), (QList<int>{2}));
}

// Nine fields are marked, listed in reverse, but only seven rows exist. Rows take the fields in
// the result's column order, and the marked fields past the seventh get no row.
TEST_P(FilterFrameTest, MoreMarkedFieldsThanRowsFillTheSevenRowsInTheResultsOrder)
{
    QList<LayoutColumn> layout;
    for (const char *field :
         {"OTEL", "ONAY", "AKTIF", "TARIH", "TUTAR", "ADET", "SOY AD", "ADI", "KODU"})
        layout << LayoutColumn{field, {{"Caption", QString(field) + "!"}, {"Tag", "1"}}};
    setLayout(layout);
    TfrmFilter *f = prepared();
    EXPECT_EQ(rowTexts(*f),
              (QStringList{"KODU!", "ADI!", "SOY AD!", "ADET!", "TUTAR!", "TARIH!", "AKTIF!"}));
    for (int n = 0; n < FilterRowCount; ++n)
        EXPECT_EQ(f->RowField(n), n);
}

TEST_P(FilterFrameTest, TheWhereTextRestrictsTheReportsRows)
{
    // One case: a fill lambda, the report rows its condition must keep, and substrings the WHERE
    // text must contain.
    struct Case {
        const char *name;
        Fill fill;
        QList<int> rows;
        QStringList contains; // parts of the text
    };
    // The substrings pin exact spacing and case. Row 0 joins with "  ( 1=1  and (", while a first
    // row further down gives "  ( 1=1 AND (".
    const Case cases[] = {
        {"no row", [](TfrmFilter &) {}, {1, 2, 3, 4}, {}},
        {"row 0, a text without added wildcards",
         [](TfrmFilter &f) { setRow(f, 0, "Adı", "abc"); },
         {3},
         {"  ( 1=1  and (", "like 'abc'"}},
        {"the user's own wildcard", [](TfrmFilter &f) { setRow(f, 0, "Adı", "ab%"); }, {3, 4}, {}},
        {"only row 2, integers 5 to 9",
         [](TfrmFilter &f) { setRow(f, 2, "Adet", 5, 9); },
         {1, 2, 3},
         {"  ( 1=1 AND (", "between 5 and 9"}},
        {"an integer alone", [](TfrmFilter &f) { setRow(f, 1, "Adet", 12); }, {4}, {"= 12"}},
        {"an invalid number adds nothing",
         [](TfrmFilter &f) { setRow(f, 1, "KODU", "1,2x"); },
         {1, 2, 3, 4},
         {}},
        {"a number typed with the decimal comma",
         [](TfrmFilter &f) { setRow(f, 1, "Tutar", "12", "30,5"); },
         {1, 2},
         {"between 12 and 30.5"}},
        {"only the free condition",
         [](TfrmFilter &f) { f.txtEkKosul->setText("ADET > 8"); },
         {2, 4},
         {"  ( 1=1  AND  (ADET > 8) )"}},
        {"a row and the free condition",
         [](TfrmFilter &f) {
             // "ab%" keeps rows 3 and 4; the free condition ADET < 10 then narrows them to row 3.
             setRow(f, 0, "Adı", "ab%");
             // The free condition follows the row group, joined by ") AND (".
             f.txtEkKosul->setText("ADET < 10");
         },
         {3},
         {") AND (ADET < 10)"}},
        {"hotels with a quote",
         [](TfrmFilter &f) { f.txtOtelAdi->setText("A,B'C,"); },
         {1, 2},
         {" AND ( OTEL IN('A','B''C') )"}},
        {"hotels without the closing comma",
         [](TfrmFilter &f) { f.txtOtelAdi->setText("A,B"); },
         {1, 3},
         {"IN('A','B')"}},
        {"a date alone: the whole day",
         [](TfrmFilter &f) { setRow(f, 3, "Tarih", QDate(2024, 3, 4)); },
         {1, 4},
         {}},
        {"two dates: both days whole",
         [](TfrmFilter &f) { setRow(f, 3, "Tarih", QDate(2024, 3, 3), QDate(2024, 3, 4)); },
         {1, 3, 4},
         {}},
        {"a field with a blank",
         [](TfrmFilter &f) { setRow(f, 4, "Soyadı", "Kaya"); },
         {2},
         {"\"SOY AD\" like 'Kaya'"}},
        {"two rows and hotels",
         [](TfrmFilter &f) {
             // Three sources combine here: Adet between 5 and 9, Otel like 'B%' in row 5, and a
             // hotel list whose quote must be doubled. Together they keep rows 2 and 3.
             setRow(f, 1, "Adet", 5, 9);
             setRow(f, 5, "Otel", "B%");
             f.txtOtelAdi->setText("B'C,B,");
         },
         {2, 3},
         {")AND ("}},
    };
    // One frame serves every case, so each case first clears the rows, the free condition and the
    // hotels, and inherits nothing from the case before.
    TfrmFilter *f = prepared();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clearRows(*f);
        f->txtEkKosul->clear();
        f->txtOtelAdi->clear();
        c.fill(*f);
        const QString where = f->GetWhere();
        for (const QString &part : c.contains)
            EXPECT_TRUE(where.contains(part)) << where.toStdString();
        EXPECT_EQ(rowsOf(where), c.rows) << where.toStdString();
        // A case that keeps all four rows and names no part must give an empty text, not merely
        // one that restricts nothing. Examples are "no row" and "an invalid number adds nothing".
        if (c.rows.size() == 4 && c.contains.isEmpty()) {
            EXPECT_EQ(where, QString());
        }
    }
}

TEST_P(FilterFrameTest, CheckBoxRowsStartGreyThenTickAndClear)
{
    TfrmFilter *f = prepared();
    showWindow();
    // Row 4 is switched to "Onay", so rows 3 and 4 are both checkbox rows, and each is tried in
    // turn.
    f->SetRowFieldText(4, "Onay");
    for (int row : {3, 4}) {
        SCOPED_TRACE(row);
        auto *box = dynamic_cast<QCheckBox *>(f->Editor(row, false));
        ASSERT_NE(box, nullptr);
        // Setting the other box to a null value puts it back to grey, so only the box under test
        // adds a condition.
        for (int other : {3, 4})
            if (other != row)
                TfrmFilter::SetEditorValue(f->Editor(other, false), QVariant());
        EXPECT_EQ(f->GetWhere(), QString()); // untouched: no condition
        QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_EQ(box->checkState(), Qt::Checked);
        const QString ticked = f->GetWhere();
        // A ticked box gives a "<>" comparison that keeps rows 1 and 3; clearing it keeps the
        // other two rows, 2 and 4.
        EXPECT_TRUE(ticked.contains("<>")) << ticked.toStdString();
        EXPECT_EQ(rowsOf(ticked), (QList<int>{1, 3}));
        QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_EQ(box->checkState(), Qt::Unchecked);
        EXPECT_EQ(rowsOf(f->GetWhere()), (QList<int>{2, 4}));
        QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_EQ(box->checkState(), Qt::Checked); // never grey again by a click
    }
}

// DefaultValue1 and DefaultValue2 hold expressions for a row's first and last editor. A failing
// one shows a prompt and leaves that editor empty.
TEST_P(FilterFrameTest, DefaultValuesAreEvaluatedAndAFailureLeavesTheEditorEmpty)
{
    QList<LayoutColumn> layout = standardLayout();
    // Layout columns 2, 4 and 5 land in rows 1, 2 and 3, as the checks below show.
    layout[0].keys << qMakePair(QString("DefaultValue1"), QString("Bogus("));
    layout[2].keys << qMakePair(QString("DefaultValue1"), QString("2 + 3"))
                   << qMakePair(QString("DefaultValue2"), QString("IncMonth(7, 0) + 2"));
    // The test's clock puts Date at 2024-03-04, so "Date - 1" gives 2024-03-03 and IncDay(Date, 2)
    // gives 2024-03-06.
    layout[4].keys << qMakePair(QString("DefaultValue1"), QString("Date - 1"))
                   << qMakePair(QString("DefaultValue2"), QString("IncDay(Date, 2)"));
    layout[5].keys << qMakePair(QString("DefaultValue2"), QString("True"));
    setLayout(layout);
    // The prompts are expected in this order and before prepared(), since the expressions are
    // evaluated while the frame is prepared.
    expectPrompt(Kind::Information, "Undeclared identifier: 'Bogus'");
    expectPrompt(Kind::Information, "is not a valid integer value");
    TfrmFilter *f = prepared();
    EXPECT_TRUE(f->Editor(0, false)->property("text").toString().isEmpty());
    EXPECT_EQ(TfrmFilter::EditorValue(f->Editor(1, false)), QVariant::fromValue<qint64>(5));
    EXPECT_TRUE(TfrmFilter::EditorValue(f->Editor(1, true)).isNull());
    EXPECT_EQ(TfrmFilter::EditorValue(f->Editor(2, false)), QVariant(QDate(2024, 3, 3)));
    EXPECT_EQ(TfrmFilter::EditorValue(f->Editor(2, true)), QVariant(QDate(2024, 3, 6)));
    EXPECT_TRUE(TfrmFilter::EditorValue(f->Editor(3, false)).isNull());
    EXPECT_EQ(TfrmFilter::EditorValue(f->Editor(3, true)), QVariant(int(Qt::Checked)));
    // Adet = 5, Tarih from 2024-03-03 to 2024-03-06, and the grey first Aktif box together keep
    // only row 1.
    EXPECT_EQ(rowsOf(f->GetWhere()), (QList<int>{1}));

    // Choosing the field again evaluates the values anew.
    f->SetRowFieldText(2, QString());
    EXPECT_EQ(f->Editor(2, false), nullptr);
    f->SetRowFieldText(2, "Tarih");
    // The re-evaluated date is again 2024-03-03, not any value left over from before.
    EXPECT_EQ(TfrmFilter::EditorValue(f->Editor(2, false)), QVariant(QDate(2024, 3, 3)));
}

// Up and Down first browse the report's values in a text editor, then step a date editor one day
// at a time.
TEST_P(FilterFrameTest, UpAndDownBrowseTheReportsValuesInATextEditorAndMoveADateByADay)
{
    TfrmFilter *f = prepared();
    showWindow();
    QWidget *text = f->Editor(0, false);
    text->setFocus();
    QStringList seen;
    // The browsing query fetches in the background, so each key waits for the fetch before
    // reading. The first Up and the next Down both show "Cem".
    for (Qt::Key key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down}) {
        QTest::keyClick(text, key);
        f->Q->waitForFetched();
        seen << text->property("text").toString();
    }
    EXPECT_EQ(seen, (QStringList{"Cem", "Cem", "Ali", "abc"}));
    // Browsing reopens Q with a 50000 record cap and background fetching, so it now holds all four
    // records instead of the probe's one.
    EXPECT_EQ(f->Q->maxRecords(), 50000);
    EXPECT_TRUE(f->Q->backgroundFetch());
    EXPECT_EQ(f->Q->recordCount(), 4);
    // Waits until the progress bar is full, which is how the frame reports the end of the
    // background fetch.
    ASSERT_TRUE(waitFor([&] { return f->mnuProgress->value() == f->mnuProgress->maximum(); }));
    // The fields are still the report's: the rows keep their editors and conditions.
    TfrmFilter::SetEditorValue(text, "Ali");
    EXPECT_EQ(rowsOf(f->GetWhere()), (QList<int>{2}));

    auto *date = dynamic_cast<nv::grid::DateEdit *>(f->Editor(2, false));
    ASSERT_NE(date, nullptr);
    date->setFocus();
    QTest::keyClick(date, Qt::Key_Up); // empty: from today
    // An empty date editor steps from today, 2024-03-04 on the test clock, so Up gives 2024-03-05.
    EXPECT_EQ(date->value(), QDate(2024, 3, 5));
    date->setValue(QDate(2024, 3, 1));
    QTest::keyClick(date, Qt::Key_Down);
    QTest::keyClick(date, Qt::Key_Down);
    // Two Downs from 2024-03-01 cross the leap day 2024-02-29 and land on 2024-02-28; one Up
    // returns to the 29th.
    EXPECT_EQ(date->value(), QDate(2024, 2, 28));
    QTest::keyClick(date, Qt::Key_Up);
    EXPECT_EQ(date->value(), QDate(2024, 2, 29));
}

// The copy button puts a row's first value into its last editor.
TEST_P(FilterFrameTest, TheCopyButtonGivesTheLastValueTheFirst)
{
    TfrmFilter *f = prepared();
    showWindow();
    TfrmFilter::SetEditorValue(f->Editor(1, false), 7);
    TfrmFilter::SetEditorValue(f->Editor(2, false), QDate(2024, 3, 3));
    QTest::mouseClick(f->BtnCopy[1], Qt::LeftButton);
    QTest::mouseClick(f->BtnCopy[2], Qt::LeftButton);
    // A click on a row without editors changes nothing.
    QTest::mouseClick(f->BtnCopy[6], Qt::LeftButton); // a row without editors
    EXPECT_EQ(TfrmFilter::EditorValue(f->Editor(1, true)), QVariant::fromValue<qint64>(7));
    EXPECT_EQ(TfrmFilter::EditorValue(f->Editor(2, true)), QVariant(QDate(2024, 3, 3)));
    // Adet 7 to 7 and the whole day 2024-03-03 together keep row 3.
    EXPECT_EQ(rowsOf(f->GetWhere()), (QList<int>{3}));
}

// AssingSettings takes the fields, both editors, the hotels and the free condition from another
// frame.
TEST_P(FilterFrameTest, SettingsCopyFieldsValuesHotelsAndTheFreeCondition)
{
    TfrmFilter *master = prepared();
    setRow(*master, 0, "Adı", "ab%");
    setRow(*master, 1, "Adet", 5, 9);
    setRow(*master, 2, "Tarih", QDate(2024, 3, 3), QDate(2024, 3, 4));
    // The checkbox of row 3 is ticked directly, without setRow.
    TfrmFilter::SetEditorValue(master->Editor(3, false), true);
    setRow(*master, 5, "Soyadı", "A%");
    master->txtOtelAdi->setText("A,B,");
    master->txtEkKosul->setText("KODU > 0");

    // A second frame, prepared the same way, receives the master's settings.
    TfrmFilter *copy = prepared();
    copy->AssingSettings(master);
    EXPECT_EQ(rowTexts(*copy), rowTexts(*master));
    for (int n = 0; n < FilterRowCount; ++n)
        for (bool last : {false, true})
            EXPECT_EQ(TfrmFilter::EditorValue(copy->Editor(n, last)),
                      TfrmFilter::EditorValue(master->Editor(n, last)))
                << n << last;
    EXPECT_EQ(copy->txtOtelAdi->text(), "A,B,");
    EXPECT_EQ(copy->txtEkKosul->text(), "KODU > 0");
    // The two frames build the same condition text, not just the same row results.
    EXPECT_EQ(copy->GetWhere(), master->GetWhere());
    EXPECT_EQ(rowsOf(copy->GetWhere()), (QList<int>{3}));

    // Rows the master switched off go off here too.
    clearRows(*master);
    copy->AssingSettings(master);
    EXPECT_EQ(copy->Editor(0, false), nullptr);
    // Only the rows went off. The hotels "A,B," and "KODU > 0" still come across, and they keep
    // rows 1 and 3.
    EXPECT_EQ(rowsOf(copy->GetWhere()), (QList<int>{1, 3}));
}

TEST_P(FilterFrameTest, TheFreeConditionRunsWithTheReportOnTheTwinWhereItCannotWrite)
{
    TfrmFilter *f = prepared();
    // The free text closes the condition's bracket and appends further statements.
    f->txtEkKosul->setText("1=1); DELETE FROM SATIS; SELECT * FROM SATIS WHERE (1=1");
    nv::db::DataSet q;
    q.setConnection(f->Q->connection());
    q.setCommandText(nv::reporting::AddFilterToSql(reportSql(), f->GetWhere()));
    // The combined text fails to open on the frame's connection.
    EXPECT_ANY_THROW(q.open());
    // The table still has all four rows afterwards.
    EXPECT_EQ(rowsOf(QString()), (QList<int>{1, 2, 3, 4}));
}

// SQLite gives an expression's column no type: the layout's editor type decides, else text.
TEST_P(FilterFrameTest, ColumnsWithoutADeclaredTypeTakeTheirLayoutsEditorType)
{
    // Each backend gets its own date expression; both are columns with no declared type on SQLite.
    const QString day = postgres() ? "CAST(TARIH AS date)" : "date(TARIH)";
    const QString sql = "SELECT KODU, " + day + " AS GUN, ADET * 2 AS CIFT FROM SATIS";
    dsg->SetReportSql(sql);
    // GUN names a date editor in its layout; CIFT names no editor type.
    setLayout({{"GUN", {{"Caption", "Gün"}, {"Tag", "1"}, {"Properties", "TcxDateEditProperties"}}},
               {"CIFT", {{"Caption", "Çift"}, {"Tag", "1"}}}});
    TfrmFilter *f = prepared();
    ASSERT_TRUE(holds<nv::grid::DateEdit>(f->Editor(0, false)));
    TfrmFilter::SetEditorValue(f->Editor(0, false), QDate(2024, 3, 4));
    // Runs the filtered report SQL on the fixture connection and sorts the first column's values,
    // because row order is not fixed.
    const auto rows = [&](const QString &where) {
        QList<int> out;
        for (const QString &v : firstColumn(*cnn, nv::reporting::AddFilterToSql(sql, where)))
            out << v.toInt();
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(rows(f->GetWhere()), (QList<int>{1, 4}));
    // A number without a declared type and without an editor type is a text on SQLite.
    EXPECT_EQ(holds<nv::grid::SpinEdit>(f->Editor(1, false)), postgres());
    // The value is passed as a string, so the same call fills a spin edit on PostgreSQL and a text
    // editor on SQLite; both keep only row 1.
    TfrmFilter::SetEditorValue(f->Editor(1, false), "10");
    EXPECT_EQ(rows(f->GetWhere()), (QList<int>{1}));
}

// Each TEST_P runs once per backend in AllBackends, named by BackendParamName.
INSTANTIATE_TEST_SUITE_P(Backends, FilterFrameTest, ::testing::ValuesIn(AllBackends),
                         BackendParamName());
