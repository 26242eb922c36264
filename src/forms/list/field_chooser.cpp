/*
 * Moves field names between a source list and a chosen list, orders the chosen ones, and turns the
 * choice into a SELECT statement. On show, the designer's table is opened with a condition that
 * matches no rows, so only its field names are read into the source list and the order box. Button
 * clicks and double-clicks run through guarded member-function pointers, so a derived window's
 * override still runs. Include, exclude and move-all keep the selection and the enabled state of
 * the buttons consistent through SetItem and SetButtons. TFKolonD reuses the lists and moves but
 * hides the order widgets and skips both the field query and the transfer.
 */
#include "forms/list/field_chooser.h"

#include "forms/base/form_registry.h"
#include "forms/list/list_type.h"
#include "forms/list/report_designer_link.h"

#include "core/data/ddset.h"
#include "platform/db/dataset_field.h"
#include "platform/ui/guard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>

namespace nv::forms {

namespace {

QLabel *label(QWidget *parent, const QString &name, const QString &caption)
{
    auto *l = new QLabel(caption, parent);
    l->setObjectName(name);
    return l;
}

QListWidget *fieldList(QWidget *parent, const QString &name)
{
    auto *l = new QListWidget(parent);
    l->setObjectName(name);
    // Extended selection lets several fields be moved with one click; MoveSelected moves every
    // selected row.
    l->setSelectionMode(QAbstractItemView::ExtendedSelection);
    l->setMinimumSize(150, 200);
    return l;
}

QToolButton *speedButton(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(caption);
    // No focus policy on the speed buttons keeps keyboard focus in the lists, where SetItem puts
    // it.
    b->setFixedSize(26, 26);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QPushButton *button(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

} // namespace

TFAlanSec::TFAlanSec(QWidget *parent) : TFormML(parent)
{
    setObjectName(QStringLiteral("FALANSEC"));
    setWindowTitle(QStringLiteral("Alan Seçimi"));
    setSizeGripEnabled(false);

    SrcLabel = label(this, QStringLiteral("SrcLabel"), QStringLiteral("Alan Seçenekleri"));
    SrcList = fieldList(this, QStringLiteral("SrcList"));
    DstLabel = label(this, QStringLiteral("DstLabel"), QStringLiteral("Seçilenler"));
    DstList = fieldList(this, QStringLiteral("DstList"));
    IncludeBtn = speedButton(this, QStringLiteral("IncludeBtn"), QStringLiteral(">"));
    IncAllBtn = speedButton(this, QStringLiteral("IncAllBtn"), QStringLiteral(">>"));
    ExcludeBtn = speedButton(this, QStringLiteral("ExcludeBtn"), QStringLiteral("<"));
    ExAllBtn = speedButton(this, QStringLiteral("ExAllBtn"), QStringLiteral("<<"));
    ExcludeBtn->setEnabled(false);
    ExAllBtn->setEnabled(false);
    SiraLabel = label(this, QStringLiteral("SiraLabel"), QStringLiteral("Sıra"));
    UpBtn = speedButton(this, QStringLiteral("UpBtn"), QStringLiteral("^"));
    DownBtn = speedButton(this, QStringLiteral("DownBtn"), QStringLiteral("v"));
    Label1 = label(this, QStringLiteral("Label1"), QStringLiteral("Sıralama"));
    cbSiralama = new QComboBox(this);
    cbSiralama->setObjectName(QStringLiteral("cbSiralama"));
    cbSiralama->setEditable(true);
    cbSiralama->setInsertPolicy(QComboBox::NoInsert);
    Label1->setBuddy(cbSiralama);
    Hepsi = new QCheckBox(QStringLiteral("Tüm Alanları Seç (*)"), this);
    Hepsi->setObjectName(QStringLiteral("Hepsi"));
    OkBtn = button(this, QStringLiteral("OkBtn"), QStringLiteral("&Aktar"));
    BtnVazgec = button(this, QStringLiteral("BtnVazgec"), QStringLiteral("&Vazgeç"));
    setCancelButton(BtnVazgec);

    auto *moves = new QVBoxLayout;
    moves->addStretch();
    for (QToolButton *b : {IncludeBtn, IncAllBtn, ExcludeBtn, ExAllBtn})
        moves->addWidget(b);
    moves->addStretch();
    auto *order = new QVBoxLayout;
    order->addStretch();
    order->addWidget(SiraLabel);
    order->addWidget(UpBtn);
    order->addWidget(DownBtn);
    order->addStretch();

    auto *lists = new QGridLayout;
    lists->addWidget(SrcLabel, 0, 0);
    lists->addWidget(DstLabel, 0, 2);
    lists->addWidget(SrcList, 1, 0);
    lists->addLayout(moves, 1, 1);
    lists->addWidget(DstList, 1, 2);
    lists->addLayout(order, 1, 3);

    auto *options = new QHBoxLayout;
    options->addWidget(Label1);
    options->addWidget(cbSiralama, 1);
    options->addSpacing(12);
    options->addWidget(Hepsi);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(BtnVazgec);

    auto *column = new QVBoxLayout(this);
    column->addLayout(lists);
    column->addLayout(options);
    column->addLayout(buttons);
    // SetFixedSize makes the dialog take the size of its layout and not be resizable.
    column->setSizeConstraint(QLayout::SetFixedSize); // a dialog border: not sizeable

    // The handlers run guarded; the steps are virtual, so a derived window's own step runs.
    auto step = [this](void (TFAlanSec::*fn)()) {
        return [this, fn] { guarded([this, fn] { (this->*fn)(); }); };
    };
    connect(IncludeBtn, &QToolButton::clicked, this, step(&TFAlanSec::IncludeBtnClick));
    connect(ExcludeBtn, &QToolButton::clicked, this, step(&TFAlanSec::ExcludeBtnClick));
    connect(IncAllBtn, &QToolButton::clicked, this, step(&TFAlanSec::IncAllBtnClick));
    connect(ExAllBtn, &QToolButton::clicked, this, step(&TFAlanSec::ExcAllBtnClick));
    connect(UpBtn, &QToolButton::clicked, this, step(&TFAlanSec::UpBtnClick));
    connect(DownBtn, &QToolButton::clicked, this, step(&TFAlanSec::DownBtnClick));
    connect(SrcList, &QListWidget::itemDoubleClicked, this, step(&TFAlanSec::IncludeBtnClick));
    connect(DstList, &QListWidget::itemDoubleClicked, this, step(&TFAlanSec::ExcludeBtnClick));
    connect(OkBtn, &QPushButton::clicked, this, [this] {
        // The dialog closes with OK only when the guarded transfer reports success; otherwise it
        // stays open.
        if (guarded([this] { OKBtnClick(); }))
            done(mrOk);
    });
    connect(BtnVazgec, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

void TFAlanSec::FormShow()
{
    TFormML::FormShow();
    ReportDesignerLink *designer = FindReportDesigner();
    // With no report designer, or a designer with no dataset, the lists are left as they were.
    core::TDDSet *q = designer ? designer->designerDataSet() : nullptr;
    if (!q)
        return;
    q->close();
    // The filter "1=0" is never true, so opening the dataset reads the field list without fetching
    // any rows.
    q->eFilter = QStringLiteral("1=0");
    q->setCommandText(QString());
    q->eTableName = designer->tableBoxText();
    // The guard closes the dataset when the method returns, and also if reading the fields throws.
    const auto closeAgain = qScopeGuard([q] { q->close(); });
    q->open();
    QStringList names;
    // PostgreSQL hands back the folded (lower-case) names; the program writes them upper case.
    for (int i = 0; i < q->fieldCount(); ++i)
        names << q->fields(i)->fieldName().toUpper();
    SrcList->clear();
    SrcList->addItems(names);
    cbSiralama->clear();
    cbSiralama->addItems(names);
    // No order field is preselected, so SelectText adds ORDER BY only after the user picks or
    // types one.
    cbSiralama->setCurrentIndex(-1);
    cbSiralama->clearEditText();
}

QString TFAlanSec::SelectText(const QString &table) const
{
    QString fields;
    // The "all fields" box overrides the chosen list, which is then ignored.
    if (Hepsi->isChecked()) {
        fields = QStringLiteral("*");
    } else {
        for (int i = 0; i < DstList->count(); ++i)
            fields += DstList->item(i)->text() + u',';
        // The comma after the last name becomes a space; for example, chosen fields A and B on
        // table T give "SELECT A,B  FROM T WHERE 1=1 ".
        if (!fields.isEmpty())
            fields[fields.size() - 1] = u' ';
    }
    // "WHERE 1=1" gives the statement a where clause that holds for every row.
    QString s = QStringLiteral("SELECT ") + fields + QStringLiteral(" FROM ") + table
                + QStringLiteral(" WHERE 1=1 ");
    // The order box is editable, so its text may be a typed expression as well as a listed field.
    if (!cbSiralama->currentText().isEmpty())
        s += QStringLiteral(" ORDER BY ") + cbSiralama->currentText();
    return s;
}

void TFAlanSec::OKBtnClick()
{
    if (ReportDesignerLink *designer = FindReportDesigner())
        designer->replaceFirstEditorLine(SelectText(designer->tableBoxText()));
}

void TFAlanSec::IncludeBtnClick()
{
    // The first selected index is read before the move so that, afterwards, the row now at that
    // position in the source list is selected; SetItem limits it to the last row.
    const int index = GetFirstSelection(SrcList);
    MoveSelected(SrcList, DstList);
    SetItem(SrcList, index);
}

void TFAlanSec::ExcludeBtnClick()
{
    const int index = GetFirstSelection(DstList);
    MoveSelected(DstList, SrcList);
    SetItem(DstList, index);
}

void TFAlanSec::MoveAll(QListWidget *from, QListWidget *to)
{
    // Clones go to the target and clear() deletes the originals; SetItem on the now empty list
    // only moves focus and updates the buttons.
    for (int i = 0; i < from->count(); ++i)
        to->addItem(from->item(i)->clone());
    from->clear();
    SetItem(from, 0);
}

void TFAlanSec::IncAllBtnClick()
{
    MoveAll(SrcList, DstList);
}

void TFAlanSec::ExcAllBtnClick()
{
    MoveAll(DstList, SrcList);
}

void TFAlanSec::MoveChosen(int step)
{
    // Only the first selected row moves, by one place up (-1) or down (+1); a move past either end
    // does nothing.
    const int from = GetFirstSelection(DstList);
    const int to = from + step;
    if (from < 0 || to < 0 || to >= DstList->count())
        return;
    // The same item object is taken out and put back, so its text and data stay with it.
    QListWidgetItem *item = DstList->takeItem(from);
    DstList->insertItem(to, item);
    item->setSelected(true);
    // NoUpdate makes the moved item current without changing the selection made on the line
    // before.
    DstList->setCurrentItem(item, QItemSelectionModel::NoUpdate);
}

void TFAlanSec::UpBtnClick()
{
    MoveChosen(-1);
}

void TFAlanSec::DownBtnClick()
{
    MoveChosen(1);
}

void TFAlanSec::MoveSelected(QListWidget *List, QListWidget *Items)
{
    // All selected rows are collected before anything is removed, so the indices stay valid while
    // they are copied in order.
    QList<int> rows;
    for (int i = 0; i < List->count(); ++i)
        if (List->item(i)->isSelected())
            rows << i;
    for (int row : rows)
        Items->addItem(List->item(row)->clone());
    // Rows are deleted from the last one back, so removing a row does not shift the rows still to
    // be removed.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        delete List->takeItem(*it);
}

int TFAlanSec::GetFirstSelection(QListWidget *List) const
{
    for (int i = 0; i < List->count(); ++i)
        if (List->item(i)->isSelected())
            return i;
    return -1;
}

void TFAlanSec::SetItem(QListWidget *List, int Index)
{
    List->setFocus();
    const int last = List->count() - 1;
    if (last >= 0) {
        // For example, with three rows left, Index -1 selects row 0 and Index 5 selects row 2.
        if (Index == -1)
            Index = 0;
        else if (Index > last)
            Index = last;
        QListWidgetItem *item = List->item(Index);
        item->setSelected(true);
        List->setCurrentItem(item, QItemSelectionModel::NoUpdate);
    }
    // Runs on an empty list too, so the buttons also follow a list that has been emptied.
    SetButtons();
}

void TFAlanSec::SetButtons()
{
    // Both lists are checked on every call, so one call updates all four move buttons.
    const bool sources = SrcList->count() > 0;
    const bool chosen = DstList->count() > 0;
    IncludeBtn->setEnabled(sources);
    IncAllBtn->setEnabled(sources);
    ExcludeBtn->setEnabled(chosen);
    ExAllBtn->setEnabled(chosen);
}

TFKolonD::TFKolonD(QWidget *parent) : TFAlanSec(parent)
{
    setObjectName(QStringLiteral("FKOLOND"));
    setWindowTitle(QStringLiteral("Kolon Dizayn"));
    // The order box and the all-fields box feed only SelectText, which this window never uses.
    Label1->hide();
    cbSiralama->hide();
    Hepsi->hide();
}

void TFKolonD::FormShow()
{
    // This calls the base form directly and skips TFAlanSec::FormShow, so no designer query runs
    // and the lists keep what the caller put in them.
    TFormML::FormShow();
}

// Leaving this empty means "&Aktar" just closes the window with OK.
void TFKolonD::OKBtnClick() {}

void RegisterFieldChooserWindows()
{
    RegisterFormClass<TFAlanSec>(QStringLiteral("TFAlanSec"));
    RegisterFormClass<TFKolonD>(QStringLiteral("TFKolonD"));
    RegisterFormClass<TFLCTuru>(QStringLiteral("TFLCTuru"));
}

} // namespace nv::forms
