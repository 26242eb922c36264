/*
 * Builds a SELECT from a table or view on the connection through a dialog. Picking a table fills a
 * three-column check list of its fields and refills six sort boxes that share one field list.
 * Ticking fields adds them to an ordered chosen list that can be moved and pruned, and OK hands
 * back the text BuildTableWizardSql writes. m_choice holds the fields and their order: every edit
 * goes to it first, then showChoice rewrites both lists from it with signals blocked, so the
 * rewrite does not fire the tick handler again. updateActions follows each change, enabling the
 * move buttons and OK.
 */
#include "reporting/windows/table_wizard.h"

#include "platform/db/connection.h"
#include "platform/db/schema_reader.h"
#include "platform/error.h"
#include "platform/text/turkish.h"
#include "platform/ui/guard.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStringListModel>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace nv::reporting {

namespace {

// The first item of the field list; it is recognised by kAllRole, not by this text.
const QString kAllFields = QStringLiteral("* (Tümü)");
constexpr int kFieldRole = Qt::UserRole;    // the field's name
constexpr int kAllRole = Qt::UserRole + 1;  // true on the item "* (Tümü)"

// A check list whose items flow top to bottom in three columns of equal width.
class ThreeColumnList : public QListWidget
{
public:
    explicit ThreeColumnList(QWidget *parent) : QListWidget(parent)
    {
        setFlow(QListView::TopToBottom);
        setWrapping(true);
        setResizeMode(QListView::Adjust);
        setUniformItemSizes(true);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        // Each cell is a third of the viewport wide, so three columns fit: a 540-pixel viewport
        // gives 180-pixel cells, one text line plus 6 pixels high. The size is recomputed on every
        // resize, before the base handling.
        setGridSize(QSize(viewport()->width() / 3, fontMetrics().height() + 6));
        QListWidget::resizeEvent(event);
    }
};

QPushButton *plainButton(const QString &name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    // No button becomes the default when focused, so Enter inside the dialog does not press
    // whichever button has focus.
    b->setAutoDefault(false);
    return b;
}

QAction *action(const QString &name, const QString &text, const QKeySequence &key,
                QWidget *owner)
{
    // The action is added to the dialog, so its shortcut works anywhere in it, not only on its
    // button.
    auto *a = new QAction(text, owner);
    a->setObjectName(name);
    a->setShortcut(key);
    owner->addAction(a);
    return a;
}

// A button that runs `a` and is enabled with it.
QPushButton *actionButton(const QString &name, QAction *a, QWidget *parent)
{
    QPushButton *b = plainButton(name, a->text(), parent);
    b->setEnabled(a->isEnabled());
    QObject::connect(b, &QPushButton::clicked, a, &QAction::trigger);
    // The button follows the action's enabled state through `changed`, which updateActions drives.
    QObject::connect(a, &QAction::changed, b, [a, b] { b->setEnabled(a->isEnabled()); });
    return b;
}

} // namespace

TFReportingTableWizard::TFReportingTableWizard(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FReportingTableWizard"));
    setWindowTitle(QStringLiteral("Tablo/View Seç"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);

    Label1 = new QLabel(QStringLiteral("Tablo/View Adı :"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    txtTables = new QComboBox(this);
    txtTables->setObjectName(QStringLiteral("txtTables"));
    txtTables->setEditable(false);
    txtTables->setMinimumWidth(300);
    Label1->setBuddy(txtTables);
    cxButton1 = plainButton(QStringLiteral("cxButton1"), QStringLiteral("Yenile"), this);

    cxPageControl1 = new QTabWidget(this);
    cxPageControl1->setObjectName(QStringLiteral("cxPageControl1"));
    cxTabSheet1 = new QWidget(cxPageControl1);
    cxTabSheet1->setObjectName(QStringLiteral("cxTabSheet1"));
    lstFields = new ThreeColumnList(cxTabSheet1);
    lstFields->setObjectName(QStringLiteral("lstFields"));
    lstFields->setMinimumSize(540, 220);
    auto *fieldsLayout = new QVBoxLayout(cxTabSheet1);
    fieldsLayout->addWidget(lstFields);
    cxPageControl1->addTab(cxTabSheet1, QStringLiteral("Alan Listesi"));

    cxTabSheet2 = new QWidget(cxPageControl1);
    cxTabSheet2->setObjectName(QStringLiteral("cxTabSheet2"));
    lstVisibleFlds = new QListWidget(cxTabSheet2);
    lstVisibleFlds->setObjectName(QStringLiteral("lstVisibleFlds"));
    lstVisibleFlds->setSelectionMode(QAbstractItemView::SingleSelection);
    AUp = action(QStringLiteral("AUp"), QStringLiteral("&Yukarı Taşı"),
                 QKeySequence(Qt::CTRL | Qt::Key_Up), this);
    ADown = action(QStringLiteral("ADown"), QStringLiteral("&Aşağı Taşı"),
                   QKeySequence(Qt::CTRL | Qt::Key_Down), this);
    ARemove = action(QStringLiteral("ARemove"), QStringLiteral("&Kaldır"), QKeySequence(), this);
    btnUp = actionButton(QStringLiteral("btnUp"), AUp, cxTabSheet2);
    btnDown = actionButton(QStringLiteral("btnDown"), ADown, cxTabSheet2);
    btnRemove = actionButton(QStringLiteral("btnRemove"), ARemove, cxTabSheet2);
    auto *orderButtons = new QVBoxLayout;
    orderButtons->addWidget(btnUp);
    orderButtons->addWidget(btnDown);
    orderButtons->addWidget(btnRemove);
    orderButtons->addStretch();
    auto *chosenLayout = new QHBoxLayout(cxTabSheet2);
    chosenLayout->addWidget(lstVisibleFlds, 1);
    chosenLayout->addLayout(orderButtons);
    cxPageControl1->addTab(cxTabSheet2, QStringLiteral("Seçilen Alanlar"));

    cxGroupBox1 = new QGroupBox(QStringLiteral("Sıralama"), this);
    cxGroupBox1->setObjectName(QStringLiteral("cxGroupBox1"));
    // The empty first entry makes row 0 of every sort box mean no sort, and puts each field at its
    // index plus one.
    repFieldList = new QStringListModel(QStringList{QString()}, this);
    repFieldList->setObjectName(QStringLiteral("repFieldList"));
    auto *sortLayout = new QGridLayout(cxGroupBox1);
    for (int i = 0; i < int(txtSort.size()); ++i) {
        auto *label = new QLabel(QStringLiteral("Sıralama %1").arg(i + 1), cxGroupBox1);
        label->setObjectName(QStringLiteral("lblSort%1").arg(i + 1));
        QComboBox *box = new QComboBox(cxGroupBox1);
        box->setObjectName(QStringLiteral("txtSort%1").arg(i + 1));
        box->setEditable(false);
        // All six boxes share this model, so a new field list reaches them together.
        box->setModel(repFieldList);
        label->setBuddy(box);
        txtSort[i] = box;
        // Boxes 1 to 3 fill rows 0 to 2 of grid columns 0 and 1, boxes 4 to 6 those of columns 2
        // and 3; box 5 (i 4) sits in row 1, with its label in column 2 and the box in column 3.
        sortLayout->addWidget(label, i % 3, (i / 3) * 2);
        sortLayout->addWidget(box, i % 3, (i / 3) * 2 + 1);
    }
    // Only the box columns stretch, not the label columns.
    sortLayout->setColumnStretch(1, 1);
    sortLayout->setColumnStretch(3, 1);

    cxButton2 = plainButton(QStringLiteral("cxButton2"), QStringLiteral("Tamam"), this);
    cxButton3 = plainButton(QStringLiteral("cxButton3"), QStringLiteral("Vazgeç"), this);

    auto *top = new QHBoxLayout;
    top->addWidget(Label1);
    top->addWidget(txtTables, 1);
    top->addWidget(cxButton1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(cxButton2);
    bottom->addWidget(cxButton3);
    auto *main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(cxPageControl1, 1);
    main->addWidget(cxGroupBox1);
    main->addLayout(bottom);
    // The dialog border: the size the layout asks, not resizable.
    main->setSizeConstraint(QLayout::SetFixedSize);

    // Each handler runs inside guarded. The tables combo reaches txtTablesChange on every index
    // change except while LoadTables blocks its signals.
    connect(txtTables, &QComboBox::currentIndexChanged, this,
            [this] { guarded([this] { txtTablesChange(); }); });
    connect(cxButton1, &QPushButton::clicked, this, [this] { guarded([this] { LoadTables(); }); });
    connect(lstFields, &QListWidget::itemChanged, this,
            [this](QListWidgetItem *item) { guarded([&] { lstFieldsClickCheck(item); }); });
    connect(lstVisibleFlds, &QListWidget::itemSelectionChanged, this,
            [this] { updateActions(); });
    connect(AUp, &QAction::triggered, this, [this] { guarded([this] { AUpExecute(); }); });
    connect(ADown, &QAction::triggered, this, [this] { guarded([this] { ADownExecute(); }); });
    connect(ARemove, &QAction::triggered, this,
            [this] { guarded([this] { ARemoveExecute(); }); });
    // The dialog closes with its own results 1 and 2, which ShowWizard compares against.
    connect(cxButton2, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(cxButton3, &QPushButton::clicked, this, [this] { done(mrCancel); });

    // With no table yet, this leaves the move actions and OK disabled.
    updateActions();
}

TFReportingTableWizard::~TFReportingTableWizard() = default;

void TFReportingTableWizard::ShowWizard(db::Connection &Cnn, QString &Sql)
{
    // The dialog has no parent and is freed when this returns. Tables are loaded before exec, so a
    // schema error is thrown before the dialog ever shows.
    auto wizard = std::make_unique<TFReportingTableWizard>();
    wizard->FCnn = &Cnn;
    wizard->LoadTables();
    if (wizard->exec() == mrOk)
        Sql = wizard->BuildSql();
}

void TFReportingTableWizard::LoadTables()
{
    if (!FCnn)
        throw Error(QStringLiteral("Tablo sihirbazının bağlantısı yok"));
    const auto reader = db::SchemaReader::create(*FCnn);
    QStringList names = reader->tables() + reader->views();
    // Case-insensitive Turkish order; the sort is stable, so names that compare equal keep the
    // reader's order, tables before views.
    std::stable_sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return turkish::compareNoCase(a, b) < 0;
    });
    const QString current = txtTables->currentText();
    int index = -1;
    {
        // Blocked so that clearing and refilling fire no txtTablesChange. The earlier name is
        // searched exactly; when found it is selected again and its field list is left as it was.
        const QSignalBlocker blocker(txtTables);
        txtTables->clear();
        txtTables->addItems(names);
        if (!current.isEmpty())
            index = txtTables->findText(current, Qt::MatchExactly | Qt::MatchCaseSensitive);
        txtTables->setCurrentIndex(index);
    }
    // Because the signal was blocked, a name that has disappeared would leave its old fields
    // showing; this call empties them, as the current text is now empty. With no earlier name
    // nothing was shown, so no call is needed.
    if (index < 0 && !current.isEmpty())
        txtTablesChange();
    updateActions();
}

void TFReportingTableWizard::txtTablesChange()
{
    const QString table = txtTables->currentText();
    QStringList fields;
    // Without a table or a connection the field list is empty.
    if (!table.isEmpty() && FCnn)
        for (const db::ColumnFacts &c : db::SchemaReader::create(*FCnn)->columns(table))
            fields << c.name;
    m_choice.setFields(fields);
    {
        // Blocked because setCheckState fires itemChanged, which would reach lstFieldsClickCheck
        // for every item. The "all" item comes first, then the fields in m_choice's list order.
        const QSignalBlocker blocker(lstFields);
        lstFields->clear();
        if (!table.isEmpty()) {
            auto *all = new QListWidgetItem(kAllFields, lstFields);
            all->setData(kAllRole, true);
            for (const QString &f : m_choice.listOrder()) {
                auto *item = new QListWidgetItem(f, lstFields);
                item->setData(kFieldRole, f);
            }
            for (int i = 0; i < lstFields->count(); ++i) {
                QListWidgetItem *item = lstFields->item(i);
                item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
                item->setCheckState(Qt::Unchecked);
            }
        }
    }
    // A new list resets every sort box: a box keeps its field when the new table has it.
    std::array<QString, 6> kept;
    // The texts are read before setStringList, because resetting the shared model drops every
    // box's selection.
    for (int i = 0; i < int(txtSort.size()); ++i)
        kept[i] = txtSort[i]->currentText();
    repFieldList->setStringList(QStringList{QString()} + fields);
    for (int i = 0; i < int(txtSort.size()); ++i) {
        // The first field db::sameName matches wins, at its index plus one: a kept "KODU" with
        // fields ID, KODU gives row 2, and a field the new table lacks gives row 0, no sort.
        int row = 0;
        if (!kept[i].isEmpty())
            for (int f = 0; f < fields.size() && row == 0; ++f)
                if (db::sameName(fields[f], kept[i]))
                    row = f + 1;
        txtSort[i]->setCurrentIndex(row);
    }
    // After a table change no row of the chosen list is selected.
    showChoice(-1);
}

void TFReportingTableWizard::lstFieldsClickCheck(QListWidgetItem *item)
{
    // The selected chosen field is remembered by name, because ticking can move its row. After the
    // change it is selected again at its new index, or nothing is selected when it was removed and
    // indexOf gives -1.
    const bool on = item->checkState() == Qt::Checked;
    const int row = selectedRow();
    const QString selected = row >= 0 ? m_choice.chosen().at(row) : QString();
    if (item->data(kAllRole).toBool()) {
        // A tick that already matches the choice changes nothing, so the lists are not rewritten.
        if (on == m_choice.allTicked())
            return;
        m_choice.tickAll(on);
    } else {
        const QString field = item->data(kFieldRole).toString();
        if (on == m_choice.isTicked(field))
            return;
        m_choice.tick(field, on);
    }
    showChoice(selected.isEmpty() ? -1 : int(m_choice.chosen().indexOf(selected)));
}

void TFReportingTableWizard::AUpExecute()
{
    // The row moveUp returns is the one selected afterwards.
    showChoice(m_choice.moveUp(selectedRow()));
}

void TFReportingTableWizard::ADownExecute()
{
    showChoice(m_choice.moveDown(selectedRow()));
}

void TFReportingTableWizard::ARemoveExecute()
{
    // After a removal nothing is selected.
    m_choice.remove(selectedRow());
    showChoice(-1);
}

void TFReportingTableWizard::showChoice(int selectedRow)
{
    {
        const QSignalBlocker blocker(lstFields);
        // While "all" is ticked, the field items still show their own ticks but are disabled, so
        // they cannot be changed one by one.
        const bool all = m_choice.allTicked();
        for (int i = 0; i < lstFields->count(); ++i) {
            QListWidgetItem *item = lstFields->item(i);
            if (item->data(kAllRole).toBool()) {
                item->setCheckState(all ? Qt::Checked : Qt::Unchecked);
                continue;
            }
            item->setCheckState(m_choice.isTicked(item->data(kFieldRole).toString())
                                    ? Qt::Checked
                                    : Qt::Unchecked);
            item->setFlags(all ? item->flags() & ~Qt::ItemIsEnabled
                               : item->flags() | Qt::ItemIsEnabled);
        }
    }
    {
        const QSignalBlocker blocker(lstVisibleFlds);
        lstVisibleFlds->clear();
        lstVisibleFlds->addItems(m_choice.chosen());
        // A row outside the new list is ignored and nothing is selected.
        if (selectedRow >= 0 && selectedRow < lstVisibleFlds->count())
            lstVisibleFlds->setCurrentRow(selectedRow);
    }
    updateActions();
}

int TFReportingTableWizard::selectedRow() const
{
    const QList<QListWidgetItem *> selected = lstVisibleFlds->selectedItems();
    // Returns -1 when nothing is selected; the choice's can* checks and moves receive that -1 as
    // well.
    return selected.isEmpty() ? -1 : lstVisibleFlds->row(selected.first());
}

void TFReportingTableWizard::updateActions()
{
    const int row = selectedRow();
    AUp->setEnabled(m_choice.canMoveUp(row));
    ADown->setEnabled(m_choice.canMoveDown(row));
    ARemove->setEnabled(m_choice.canRemove(row));
    // OK with nothing chosen would hand back a SELECT without fields.
    cxButton2->setEnabled(!txtTables->currentText().isEmpty() && !m_choice.chosen().isEmpty());
}

QString TFReportingTableWizard::BuildSql() const
{
    QStringList sorts;
    // Every box's text is passed, including the empty ones (no sort), so BuildTableWizardSql
    // always gets six entries.
    for (const QComboBox *box : txtSort)
        sorts << box->currentText();
    // Without a connection the SQLite dialect is used.
    const db::Dialect &dialect =
        FCnn ? FCnn->dialect() : db::Dialect::of(db::Backend::SQLite);
    return BuildTableWizardSql(dialect, txtTables->currentText(), m_choice.chosen(), sorts);
}

void TFReportingTableWizard::reject()
{
    // Esc and the title bar's close give Cancel, as the "Vazgeç" button does.
    done(mrCancel);
}

void TFReportingTableWizard::showEvent(QShowEvent *event)
{
    // Spontaneous shows come from the window system, e.g. when a minimized window is restored;
    // only a show made by the program recentres the dialog.
    if (!event->spontaneous())
        centreOnMainWindow();
    QDialog::showEvent(event);
}

void TFReportingTableWizard::centreOnMainWindow()
{
    QRect area;
    // The last visible top-level widget named FMain in the list wins. Without one, the dialog's
    // own screen, or else the primary screen, gives the area.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != this && w->objectName() == QLatin1String("FMain") && w->isVisible())
            area = w->frameGeometry();
    if (area.isNull())
        if (QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen())
            area = s->availableGeometry();
    // The whole frame, title bar included, is centred, not just the client area.
    QRect frame = frameGeometry();
    frame.moveCenter(area.center());
    move(frame.topLeft());
}

} // namespace nv::reporting
