/*
 * Lists a query's first column in TFLCSecim and turns the checked items into a selection text.
 * PickFromCheckList reads the rows on the data module's scratch dataset and checks each item whose
 * key is already in the caller's selection. After the run it gives back the new selection text, or
 * the caller's text unchanged. PickBranchesFiltered builds the branch query in the main
 * connection's SQL dialect and narrows it to UserBranchList when that list is set.
 */
#include "forms/prompts/check_list_pick.h"

#include "core/data/fsdm.h"
#include "core/data/values.h"
#include "forms/base/modal_form.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace nv::forms {

namespace {
// A key is framed with commas, so a look for ",1," never matches inside ",10,".
QString framed(const QString &key)
{
    return u',' + key + u',';
}
} // namespace

TFLCSecim::TFLCSecim(QWidget *parent) : TFormML(parent)
{
    setObjectName(QStringLiteral("FLCSecim"));
    setWindowTitle(QStringLiteral("Liste"));

    GroupBox1 = new QGroupBox(QStringLiteral("Listeden Seçip Aktar Tuşuna Basınız"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    CLB = new QListWidget(GroupBox1);
    CLB->setObjectName(QStringLiteral("CLB"));
    auto *inGroup = new QVBoxLayout(GroupBox1);
    inGroup->addWidget(CLB);

    cbTumunuSec = new QCheckBox(QStringLiteral("&Tümünü Seç"), this);
    cbTumunuSec->setObjectName(QStringLiteral("cbTumunuSec"));
    btnAktar = new QPushButton(QStringLiteral("Seçili Olanları &Aktar"), this);
    btnAktar->setObjectName(QStringLiteral("btnAktar"));
    btnKapat = new QPushButton(QStringLiteral("&Kapat"), this);
    btnKapat->setObjectName(QStringLiteral("btnKapat"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cbTumunuSec);
    buttons->addStretch();
    buttons->addWidget(btnAktar);
    buttons->addWidget(btnKapat);

    auto *column = new QVBoxLayout(this);
    column->addWidget(GroupBox1);
    column->addLayout(buttons);
    resize(360, 420);

    setCancelButton(btnKapat);
    connect(btnAktar, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(btnKapat, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(cbTumunuSec, &QCheckBox::toggled, this, [this](bool all) {
        for (int i = 0; i < CLB->count(); ++i)
            CLB->item(i)->setCheckState(all ? Qt::Checked : Qt::Unchecked);
    });
}

void TFLCSecim::addItem(const QString &text, const QString &current)
{
    auto *item = new QListWidgetItem(text, CLB);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // For example, with current ",01,03," the item "03 North" gives key "03", and ",03," is found,
    // so the item starts checked. An empty current checks nothing.
    item->setCheckState(current.contains(framed(CheckListItemKey(text))) ? Qt::Checked
                                                                          : Qt::Unchecked);
}

QString TFLCSecim::selectionText() const
{
    QString out;
    for (int i = 0; i < CLB->count(); ++i)
        if (CLB->item(i)->checkState() == Qt::Checked)
            out += u',' + CheckListItemKey(CLB->item(i)->text());
    // Each key comes after a comma, and one closing comma ends the text. Checked "01" and "03"
    // give ",01,03,", while no checked item gives an empty text rather than ",".
    return out.isEmpty() ? out : out + u',';
}

QString CheckListItemKey(const QString &text)
{
    const qsizetype blank = text.indexOf(u' ');
    // A text without a blank is its own key, so "01" and "01 North" both give "01".
    return blank < 0 ? text : text.left(blank);
}

QString PickFromCheckList(const QString &sql, const QString &current, const db::Params &params)
{
    ModalForm<TFLCSecim> form;
    core::TDDSet *q = core::DataModule().q;
    // The dataset is shared, so it is closed before its parameters and command are replaced, and
    // closed again once the rows are read.
    q->close();
    q->params() = params;
    q->setCommandText(sql);
    q->open();
    for (; !q->eof(); q->next())
        form->addItem(q->fields(0)->asString(), current);
    q->close();
    // When the picker ends other than with Aktar, or its window no longer exists, the caller's
    // selection comes back unchanged.
    if (form.run() != mrOk || !form.get())
        return current;
    return form->selectionText();
}

QString PickBranchesFiltered(const QString &current)
{
    const db::Dialect &d = core::MainConnection().dialect();
    // Each row lists as "code name", so CheckListItemKey takes the code back out of the item text.
    const QString item = d.concat({QStringLiteral("SUBEKODU"), QStringLiteral("' '"),
                                   QStringLiteral("SUBEADI")});
    QString sql = QStringLiteral("SELECT ") + item + QStringLiteral(" FROM SUBELER ");
    const QString list = core::gv().UserBranchList;
    if (list.isEmpty())
        return PickFromCheckList(sql, current);
    // A branch is kept when its comma-framed code is found in the bound list. A code at either end
    // of the list is found only when the list also has commas at its ends, as in ",01,03,".
    sql += QStringLiteral("WHERE ")
           + d.position(d.concat({QStringLiteral("','"), QStringLiteral("SUBEKODU"),
                                  QStringLiteral("','")}),
                        QStringLiteral(":LIST"))
           + QStringLiteral(">0");
    return PickFromCheckList(sql, current, {{QStringLiteral("LIST"), list}});
}

} // namespace nv::forms
