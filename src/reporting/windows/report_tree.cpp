/*
 * Shows report categories and reports as a tree read from a list connection, and writes each edit
 * back to a reports table. Edits include adding, renaming, moving, dropping, deleting and cloning
 * nodes. PrepareReports must run first: it builds the report definition held in dsg, sets the
 * dataset's connection and SQL, and calls LoadTree. That turns each dataset row into a tree row
 * keyed by GUID under its MASTERGUID. SaveNodeRow and writeOrder keep ORDERNO equal to a node's
 * absolute index in the tree. The focused report is loaded into dsg only when its GUID differs,
 * then passed to the filter frame, the designer frame, the preview hook and the callbacks.
 */
#include "reporting/windows/report_tree.h"

#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/error.h"
#include "platform/grid/editors/button_edit.h"
#include "platform/grid/editors/data_source.h"
#include "platform/ui/guard.h"
#include "platform/ui/prompt.h"
#include "platform/ui/tree_list.h"
#include "reporting/windows/filter_frame.h"
#include "reporting/windows/grid_designer.h"
#include "reporting/routines/report_sql.h"
#include "reporting/definitions/report_tables.h"
#include "reporting/definitions/reporting_hooks.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHash>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <optional>

namespace nv::reporting
{

namespace
{

// Dataset field names; each tree column is one of these names prefixed with "TTree", as NodeValue
// builds it.
const QString cPARENTID = QStringLiteral("PARENTID");
const QString cREPORTID = QStringLiteral("REPORTID");
const QString cTITLE = QStringLiteral("TITLE");
const QString cIMGINDEX = QStringLiteral("IMGINDEX");
const QString cORDERNO = QStringLiteral("ORDERNO");
const QString cORDERNO2 = QStringLiteral("ORDERNO2");
const QString cREPORTTYPE = QStringLiteral("REPORTTYPE");
const QString cGUID = QStringLiteral("GUID");
const QString cMASTERGUID = QStringLiteral("MASTERGUID");

// Restores a flag when the scope ends, however it ends.
class FlagScope
{
public:
    // Sets the flag for the scope's life; the destructor always writes false rather than the
    // earlier value.
    explicit FlagScope(bool &flag) : m_flag(flag) { m_flag = true; }
    ~FlagScope() { m_flag = false; }

private:
    bool &m_flag;
};

QString cellText(const QVariant &v)
{
    // A null cell stays a null QString here, and textValue turns it into '' only when the value is
    // written back.
    return v.isNull() ? QString() : v.toString();
}

// A node's text for a text column: empty is '', never null.
QString textValue(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

// A text value for an integer column: empty gives null.
QVariant intOrNull(const QString &text)
{
    bool ok = false;
    // Trims first, so " 12 " gives 12, while "" or "abc" give a null int QVariant and the column
    // is written as NULL.
    const int n = text.trimmed().toInt(&ok);
    return ok ? QVariant(n) : QVariant(QMetaType::fromType<int>());
}

} // namespace

const QStringList &TfrmTree::TreeColumns()
{
    // The order matters: LoadTree fills each row's values in this order, so index 7 is GUID and
    // index 8 is MASTERGUID.
    static const QStringList columns{cPARENTID,  cREPORTID,   cTITLE, cIMGINDEX,  cORDERNO,
                                     cORDERNO2, cREPORTTYPE, cGUID,  cMASTERGUID};
    return columns;
}

TfrmTree::TfrmTree(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("frmTree"));

    TAgac = new db::DataSet(this);
    TAgac->setObjectName(QStringLiteral("TAgac"));
    // Kept at -1 until LoadTree sets the active module.
    TAgac->setParam(QStringLiteral("MODULEID"), -1);
    auto field = [this](const QString &name, db::FieldKind kind, int size = 0,
                        bool calculated = false) {
        db::FieldDef def{name, kind, size};
        def.calculated = calculated;
        if (kind == db::FieldKind::AutoInc)
            def.readOnly = true;
        TAgac->addFieldDef(def);
    };
    field(cPARENTID, db::FieldKind::Integer);
    // The lambda makes AutoInc fields read-only.
    field(cREPORTID, db::FieldKind::AutoInc);
    field(cTITLE, db::FieldKind::String, 100);
    field(cIMGINDEX, db::FieldKind::Integer);
    field(cORDERNO, db::FieldKind::Integer);
    // ORDERNO2 and IMAGEINDEX are calculated; onCalcFields copies ORDERNO and IMGINDEX into them
    // for each record.
    field(cORDERNO2, db::FieldKind::Integer, 0, true);
    field(cREPORTTYPE, db::FieldKind::Integer);
    field(QStringLiteral("IMAGEINDEX"), db::FieldKind::Integer, 0, true);
    field(cGUID, db::FieldKind::String, 50);
    field(cMASTERGUID, db::FieldKind::String, 50);
    field(QStringLiteral("MODULEID"), db::FieldKind::Integer);
    TAgac->onCalcFields = [](db::DataSet &ds) {
        ds.fieldByName(cORDERNO2)->setValue(ds.fieldByName(cORDERNO)->value());
        ds.fieldByName(QStringLiteral("IMAGEINDEX"))
            ->setValue(ds.fieldByName(cIMGINDEX)->value());
    };
    dsAgac = new grid::DataSource(TAgac, this);
    dsAgac->setObjectName(QStringLiteral("dsAgac"));

    auto *left = new QWidget(this);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(2);

    txtSearch = new grid::ButtonEdit(left);
    txtSearch->setObjectName(QStringLiteral("txtSearch"));
    // Button index 0 runs SearchNext and index 1 clears the text, so searchButton depends on this
    // add order.
    txtSearch->addButton(QStringLiteral("Sonraki"));
    txtSearch->addButton(QStringLiteral("X"));
    leftLayout->addWidget(txtSearch);

    TTree = new ui::TreeList(left);
    TTree->setObjectName(QStringLiteral("TTree"));
    QStringList columns;
    for (const QString &c : TreeColumns())
        columns << QStringLiteral("TTree") + c;
    // TTreeTITLE is the shown column; the other columns only carry the row values that NodeValue
    // reads.
    TTree->setColumnNames(columns, QStringLiteral("TTreeTITLE"));
    // The indentation and branches go with the shown column, not the hidden first one.
    TTree->setTreePosition(TTree->shownColumn());
    // Image index 0 (folder) marks categories and index 1 (file) marks reports; the paint hook
    // bolds index 0.
    TTree->setImages({style()->standardIcon(QStyle::SP_DirIcon),
                      style()->standardIcon(QStyle::SP_FileIcon)});
    leftLayout->addWidget(TTree, 1);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(left, 2);
    buildPanel();
    layout->addWidget(RPanel, 3);
    buildActions();

    // Categories in bold; the search match white on blue on the focused node, else black on
    // yellow.
    TTree->setPaintHook([this](QTreeWidgetItem *node, bool focused, ui::TreePaint &p) {
        p.bold = TTree->imageIndex(node) == 0;
        if (!p.match.isEmpty()) {
            p.matchBackground = focused ? QColor(Qt::blue) : QColor(Qt::yellow);
            p.matchText = focused ? QColor(Qt::white) : QColor(Qt::black);
        }
    });
    // A drop onto a report is refused; a null target is not a report, so dropping at top level is
    // allowed.
    TTree->setDropAcceptHook(
        [this](QTreeWidgetItem *, QTreeWidgetItem *target) { return !isReport(target); });
    connect(TTree, &ui::TreeList::dropped, this,
            guard([this](QTreeWidgetItem *node, QTreeWidgetItem *) { moveDone(node); }));
    connect(TTree, &ui::TreeList::edited, this, guard([this](QTreeWidgetItem *node) {
                SaveNodeRow(node);
            }));
    // Enabling follows the current item, so moving focus with keys or the mouse updates the report
    // actions.
    connect(TTree, &QTreeWidget::currentItemChanged, this, [this] { UpdateActions(); });
    connect(txtSearch, &QLineEdit::textChanged, this,
            guard([this](const QString &text) { searchChanged(text); }));
    connect(txtSearch, &grid::ButtonEdit::buttonClicked, this,
            guard([this](int index) { searchButton(index); }));
    UpdateActions();
}

TfrmTree::~TfrmTree()
{
    // The filter frame holds the definition by a guarded pointer; its view goes first.
    frmFilter1->FreeAll();
}

void TfrmTree::buildPanel()
{
    RPanel = new QFrame(this);
    RPanel->setObjectName(QStringLiteral("RPanel"));
    auto *panel = new QVBoxLayout(RPanel);
    panel->setContentsMargins(2, 0, 0, 0);
    frmFilter1 = new TfrmFilter(RPanel);
    frmFilter1->setObjectName(QStringLiteral("frmFilter1"));
    panel->addWidget(frmFilter1, 1);
    static const char *const captions[] = {"Liste (Grid)",    "Liste (Önizle)",
                                           "Özel Tasarım",    "Dinamik (Lazer)",
                                           "Dinamik (Nokta Vuruşlu)", "Excel'e Gönder"};
    auto *group = new QButtonGroup(RPanel);
    group->setExclusive(true);
    auto *buttons = new QHBoxLayout;
    // Each button's tag and group id equal a TNorReportTypes value, which PressedReportType and
    // ShowDefaultReportType compare against.
    for (int i = 0; i < 6; ++i) {
        auto *b = new QToolButton(RPanel);
        b->setObjectName(QStringLiteral("btnRType%1").arg(i + 1));
        b->setText(QString::fromUtf8(captions[i]));
        b->setCheckable(true);
        b->setProperty("tag", i);
        group->addButton(b, i);
        buttons->addWidget(b);
        btnRType[size_t(i)] = b;
        connect(b, &QToolButton::clicked, this, guard([this, i](bool) { typeButtonClick(i); }));
    }
    // With no definition loaded yet, the first type (tag 0) starts pressed.
    btnRType[0]->setChecked(true);
    panel->addLayout(buttons);
}

void TfrmTree::buildActions()
{
    // A null slot leaves the action unconnected here; those actions are wired below with on().
    auto make = [this](const char *name, const char *caption, void (TfrmTree::*slot)()) {
        auto *a = new QAction(QString::fromUtf8(caption), this);
        a->setObjectName(QLatin1String(name));
        if (slot)
            connect(a, &QAction::triggered, this, guard([this, slot](bool) { (this->*slot)(); }));
        return a;
    };
    AEditReport = make("AEditReport", "Raporu Düzenle", &TfrmTree::doEditReport);
    APreview = make("APreview", "Önizle", &TfrmTree::doPreview);
    ANewReport = make("ANewReport", "Yeni Rapor Ekle", &TfrmTree::doNewReport);
    APrepare = make("APrepare", "Hazırla", &TfrmTree::doPrepare);
    ATreeNewNode = make("ATreeNewNode", "Yeni Kategori", nullptr);
    ATreeNewSubNode = make("ATreeNewSubNode", "Yeni Alt Kategori", nullptr);
    ATreeDeleteNode = make("ATreeDeleteNode", "Sil", &TfrmTree::doDeleteNode);
    ATreeExpand = make("ATreeExpand", "Genişlet", nullptr);
    ATreeColapse = make("ATreeColapse", "Daralt", nullptr);
    ATreeMoveUp = make("ATreeMoveUp", "Yukarı Taşı", &TfrmTree::doMoveUp);
    ATreeMoveDown = make("ATreeMoveDown", "Aşağı Taşı", &TfrmTree::doMoveDown);
    ATreeNewReport = make("ATreeNewReport", "Yeni Rapor Ekle", nullptr);
    ATreeRename = make("ATreeRename", "İsim Değiştir", &TfrmTree::doRename);
    ATreeReorderAll = make("ATreeReorderAll", "Sıralamayı Düzenle", &TfrmTree::Reorder);
    ATreeCloneReport = make("ATreeCloneReport", "Çoğalt", &TfrmTree::doCloneReport);
    ATreeMoveLeft = make("ATreeMoveLeft", "Üst Kategoriye Taşı", &TfrmTree::doMoveLeft);
    auto on = [this](QAction *a, std::function<void()> fn) {
        connect(a, &QAction::triggered, this, guard([fn = std::move(fn)](bool) { fn(); }));
    };
    on(ATreeNewNode, [this] { addNewNode(true, false); });
    on(ATreeNewSubNode, [this] { addNewNode(true, true); });
    on(ATreeNewReport, [this] { addNewNode(false, true); });
    on(ATreeExpand, [this] {
        if (QTreeWidgetItem *n = FocusedNode())
            n->setExpanded(true);
    });
    on(ATreeColapse, [this] {
        if (QTreeWidgetItem *n = FocusedNode())
            n->setExpanded(false);
    });
    // Every action in ActionList1 is added to the frame, so their shortcuts work within it.
    for (QAction *a : ActionList1())
        addAction(a);
}

QList<QAction *> TfrmTree::ActionList1() const
{
    return {AEditReport,     APreview,     ANewReport,    APrepare,
            ATreeNewNode,    ATreeNewSubNode, ATreeDeleteNode, ATreeExpand,
            ATreeColapse,    ATreeMoveUp,  ATreeMoveDown, ATreeNewReport,
            ATreeRename,     ATreeReorderAll, ATreeCloneReport, ATreeMoveLeft};
}

void TfrmTree::UpdateActions()
{
    const QTreeWidgetItem *n = FocusedNode();
    // Any REPORTTYPE other than "0" counts, including an empty one, whereas isReport needs exactly
    // "1".
    const bool report = n && NodeValue(n, cREPORTTYPE).trimmed() != QLatin1String("0");
    for (QAction *a : {AEditReport, APrepare, APreview})
        a->setEnabled(report);
}

// --- loading -------------------------------------------------------------------------------

void TfrmTree::PrepareReports(db::Connection *DB, TfrmDesign *AFrameDesign, const QString &FUserG,
                              db::Connection *ListDB, const QString &ADatabaseName,
                              int AAktif_Modul)
{
    // The new definition is built and connected first; the filter frame lets go before the old
    // definition is replaced.
    auto d = std::make_unique<TNorReportDesigner>();
    d->FDBName = ADatabaseName;
    d->setCnn(DB);
    d->setCnnList(ListDB);
    frmFilter1->FreeAll();
    dsg = std::move(d);
    frmDesign = AFrameDesign;
    FAktif_Modul = AAktif_Modul;
    FDatabaseName = ADatabaseName;
    FUserGroup = FUserG;
    TAgac->close();
    TAgac->setConnection(ListDB);
    // Without a list connection the command is empty, and a later listConnection() call throws.
    TAgac->setCommandText(ListDB ? ReportTreeSql(*ListDB, ADatabaseName) : QString());
    LoadTree();
}

void TfrmTree::LoadTree()
{
    TAgac->close();
    // The parameters are set again on every load, so changes to the module or user group take
    // effect.
    TAgac->setParam(QStringLiteral("MODULEID"), qint32(FAktif_Modul));
    TAgac->setParam(QStringLiteral("USERCODE"), FUserGroup);
    TAgac->open();

    const int n = TAgac->recordCount();
    QList<int> source;
    // ORDERNO appears twice: the ORDERNO2 slot of TreeColumns is filled from ORDERNO, keeping the
    // nine values aligned with the columns.
    for (const QString &c : {cPARENTID, cREPORTID, cTITLE, cIMGINDEX, cORDERNO, cORDERNO,
                             cREPORTTYPE, cGUID, cMASTERGUID})
        source << TAgac->fieldByName(c)->index();
    // source[3] is the IMGINDEX field and source[4] the ORDERNO field.
    const int imgColumn = source[3], orderColumn = source[4];
    QList<ui::TreeRow> rows;
    rows.reserve(n);
    for (int r = 0; r < n; ++r) {
        ui::TreeRow row;
        for (int c : source)
            row.values << cellText(TAgac->fieldValue(r, c));
        // build links rows by these keys: GUID at index 7, and the parent's GUID (MASTERGUID) at
        // index 8.
        row.key = row.values[7];
        row.parent = row.values[8];
        // A null ORDERNO or IMGINDEX becomes 0 through toInt.
        row.order = TAgac->fieldValue(r, orderColumn).toInt();
        row.image = TAgac->fieldValue(r, imgColumn).toInt();
        rows << std::move(row);
    }
    TTree->build(rows);
    // first() runs only when there are records.
    if (n > 0)
        TAgac->first();
    UpdateActions();
}

db::Connection *TfrmTree::listConnection() const
{
    // Thrown when PrepareReports has not yet given the dataset a connection.
    if (!TAgac->connection())
        throw Error(QStringLiteral("Rapor ağacının bağlantısı yok."));
    return TAgac->connection();
}

QString TfrmTree::reportsTable() const
{
    return ReportTableName(*listConnection(), FDatabaseName);
}

// --- nodes ---------------------------------------------------------------------------------

QString TfrmTree::NodeValue(const QTreeWidgetItem *Node, const QString &Column) const
{
    return TTree->value(Node, QStringLiteral("TTree") + Column);
}

bool TfrmTree::isReport(const QTreeWidgetItem *Node) const
{
    return Node && NodeValue(Node, cREPORTTYPE).trimmed() == QLatin1String("1");
}

QTreeWidgetItem *TfrmTree::FocusedNode() const
{
    return TTree->focusedNode();
}

QTreeWidgetItem *TfrmTree::NodeOfGuid(const QString &Guid) const
{
    for (QTreeWidgetItemIterator it(TTree); *it; ++it)
        if (NodeValue(*it, cGUID).compare(Guid, Qt::CaseInsensitive) == 0)
            return *it;
    return nullptr;
}

void TfrmTree::SaveNodeRow(QTreeWidgetItem *Node)
{
    if (!Node)
        return;
    db::Connection &c = *listConnection();
    const QString table = reportsTable();
    // The order is the node's absolute index in the whole tree, not its position among siblings.
    const int order = TTree->absoluteIndex(Node);
    const db::Params values{{QStringLiteral("TITLE"), textValue(NodeValue(Node, cTITLE))},
                            {QStringLiteral("GUID"), textValue(NodeValue(Node, cGUID))},
                            {QStringLiteral("MASTERGUID"), textValue(NodeValue(Node, cMASTERGUID))},
                            {QStringLiteral("REPORTTYPE"), intOrNull(NodeValue(Node, cREPORTTYPE))},
                            {QStringLiteral("MODULEID"), FAktif_Modul},
                            {QStringLiteral("ORDERNO"), order}};
    // Tries UPDATE first; INSERT runs only when no row has this GUID, such as a node just added by
    // addNewNode. Both run before a single commit.
    db::TransactionScope work(c);
    const int updated = c.execute(
        QStringLiteral("UPDATE %1 SET TITLE = :TITLE, MASTERGUID = :MASTERGUID, "
                       "REPORTTYPE = :REPORTTYPE, MODULEID = :MODULEID, ORDERNO = :ORDERNO "
                       "WHERE GUID = :GUID")
            .arg(table),
        values);
    if (updated == 0)
        c.execute(QStringLiteral("INSERT INTO %1 (TITLE, GUID, MASTERGUID, REPORTTYPE, MODULEID, "
                                 "ORDERNO) VALUES (:TITLE, :GUID, :MASTERGUID, :REPORTTYPE, "
                                 ":MODULEID, :ORDERNO)")
                      .arg(table),
                  values);
    work.commit();
    // The cached ORDERNO changes only after the commit, so moveDone's sibling check sees the
    // stored number.
    TTree->setValue(Node, QStringLiteral("TTreeORDERNO"), QString::number(order));
}

void TfrmTree::DeleteNodeRow(QTreeWidgetItem *Node)
{
    if (!Node)
        return;
    // The row is found by the node's GUID; rows of the node's children are not touched by this
    // statement.
    listConnection()->execute(QStringLiteral("DELETE FROM %1 WHERE GUID = :GUID").arg(reportsTable()),
                              {{QStringLiteral("GUID"), NodeValue(Node, cGUID)}});
}

void TfrmTree::Reorder()
{
    // A pre-order walk, so every node, expanded or not, gets the same absolute index that
    // SaveNodeRow uses.
    QList<QTreeWidgetItem *> nodes;
    for (QTreeWidgetItemIterator it(TTree); *it; ++it)
        nodes << *it;
    writeOrder(nodes);
}

// ORDERNO of each node's row (found by its GUID) set to the node's absolute index, in one
// transaction; a node without a row changes nothing.
void TfrmTree::writeOrder(const QList<QTreeWidgetItem *> &Nodes)
{
    db::Connection &c = *listConnection();
    const QString sql =
        QStringLiteral("UPDATE %1 SET ORDERNO = :ORDERNO WHERE GUID = :GUID").arg(reportsTable());
    // The index map covers the whole tree even when only a few nodes are written, so each index
    // matches absoluteIndex.
    QHash<const QTreeWidgetItem *, int> indexes;
    int i = 0;
    for (QTreeWidgetItemIterator it(TTree); *it; ++it)
        indexes.insert(*it, i++);
    db::TransactionScope work(c);
    for (QTreeWidgetItem *n : Nodes) {
        const QString guid = NodeValue(n, cGUID);
        // A node without a GUID has no row to update and keeps its cached number.
        if (guid.isEmpty())
            continue;
        const int index = indexes.value(n);
        c.execute(sql, {{QStringLiteral("ORDERNO"), index}, {QStringLiteral("GUID"), guid}});
        TTree->setValue(n, QStringLiteral("TTreeORDERNO"), QString::number(index));
    }
    work.commit();
}

void TfrmTree::FreeAll()
{
    frmFilter1->FreeAll();
    // The filter frame is released before the definition, the same order as in the destructor.
    dsg.reset();
}

QTreeWidgetItem *TfrmTree::ReportSaved(TNorReportDesigner *ADesigned)
{
    if (!ADesigned)
        return nullptr;
    // The saved report is matched to a node by GUID without regard to case.
    const QString guid = GuidText(ADesigned->ReportId());
    QTreeWidgetItem *node = NodeOfGuid(guid);
    if (node) {
        TTree->setValue(node, QStringLiteral("TTreeTITLE"), ADesigned->ReportCaption());
    } else {
        QTreeWidgetItem *focused = FocusedNode();
        // A new report goes beside a focused report, under a focused category, or at top level
        // when nothing is focused.
        QTreeWidgetItem *parent = focused && isReport(focused) ? focused->parent() : focused;
        node = TTree->addNode(parent);
        TTree->setValue(node, QStringLiteral("TTreeTITLE"), ADesigned->ReportCaption());
        // The node is set on screen only; this method writes no table row.
        TTree->setValue(node, QStringLiteral("TTreeREPORTTYPE"), QStringLiteral("1"));
        TTree->setValue(node, QStringLiteral("TTreeGUID"), guid);
        TTree->setValue(node, QStringLiteral("TTreeMASTERGUID"),
                        parent ? NodeValue(parent, cGUID) : QString());
        TTree->setImageIndex(node, 1);
        if (parent)
            parent->setExpanded(true);
    }
    TTree->focusNode(node);
    return node;
}

QTreeWidgetItem *TfrmTree::addNewNode(bool category, bool under)
{
    QTreeWidgetItem *focused = FocusedNode();
    QTreeWidgetItem *parent = nullptr;
    // With under false, or a report focused, the new node becomes the focused node's sibling; with
    // under true and a category focused, it becomes its child.
    if (focused)
        parent = !under || isReport(focused) ? focused->parent() : focused;
    QTreeWidgetItem *node = TTree->addNode(parent);
    QUuid guid;
    NewGuid(guid);
    TTree->setValue(node, QStringLiteral("TTreeMASTERGUID"),
                    parent ? NodeValue(parent, cGUID) : QString());
    TTree->setValue(node, QStringLiteral("TTreeGUID"), GuidText(guid));
    TTree->setValue(node, QStringLiteral("TTreeREPORTTYPE"),
                    category ? QStringLiteral("0") : QStringLiteral("1"));
    TTree->setImageIndex(node, category ? 0 : 1);
    if (parent)
        parent->setExpanded(true);
    TTree->focusNode(node);
    // Only reports open for editing at once; a new category gets its row when it is later edited
    // or moved, through SaveNodeRow.
    if (!category)
        TTree->beginEdit();
    return node;
}

// After a move or a drop: the node's new parent and its row. When the stored order of its new
// siblings no longer follows the screen (the moved node took a sibling's number), those
// siblings get their absolute index too, so that a reload shows what the screen shows.
void TfrmTree::moveDone(QTreeWidgetItem *Node)
{
    QTreeWidgetItem *parent = Node->parent();
    TTree->setValue(Node, QStringLiteral("TTreeMASTERGUID"),
                    parent ? NodeValue(parent, cGUID) : QString());
    SaveNodeRow(Node);

    // Checks that stored ORDERNO values rise strictly across siblings. For example, with A=3, B=4,
    // C=5, moving C up saves C as 4 while B still holds 4. The check fails, so A is rewritten as 3
    // and B as 5.
    const int count = parent ? parent->childCount() : TTree->topLevelItemCount();
    auto sibling = [&](int i) { return parent ? parent->child(i) : TTree->topLevelItem(i); };
    bool ordered = true;
    std::optional<int> last;
    for (int i = 0; i < count && ordered; ++i) {
        bool ok = false;
        const int order = NodeValue(sibling(i), cORDERNO).toInt(&ok);
        // A sibling with no number neither breaks nor continues the rising order.
        if (!ok)
            continue; // not stored yet
        ordered = !last || order > *last;
        last = order;
    }
    if (ordered)
        return;
    QList<QTreeWidgetItem *> stored;
    for (int i = 0; i < count; ++i) {
        bool ok = false;
        NodeValue(sibling(i), cORDERNO).toInt(&ok);
        // The moved node is left out because SaveNodeRow has just written it.
        if (ok && sibling(i) != Node)
            stored << sibling(i);
    }
    writeOrder(stored);
}

void TfrmTree::doMoveUp()
{
    QTreeWidgetItem *n = FocusedNode();
    if (!n)
        return;
    QTreeWidgetItem *parent = n->parent();
    const int i = parent ? parent->indexOfChild(n) : TTree->indexOfTopLevelItem(n);
    // The first child (0), or a node not found (-1), stays where it is.
    if (i <= 0)
        return;
    TTree->moveBefore(n, parent ? parent->child(i - 1) : TTree->topLevelItem(i - 1));
    moveDone(n);
}

void TfrmTree::doMoveDown()
{
    QTreeWidgetItem *n = FocusedNode();
    if (!n)
        return;
    QTreeWidgetItem *parent = n->parent();
    const int i = parent ? parent->indexOfChild(n) : TTree->indexOfTopLevelItem(n);
    const int count = parent ? parent->childCount() : TTree->topLevelItemCount();
    if (i + 1 >= count)
        return;
    // Moving before the child two places down puts the node after its next sibling; the
    // second-to-last node goes to the end instead.
    if (i + 2 < count)
        TTree->moveBefore(n, parent ? parent->child(i + 2) : TTree->topLevelItem(i + 2));
    else
        TTree->moveToLastChild(n, parent);
    moveDone(n);
}

void TfrmTree::doMoveLeft()
{
    QTreeWidgetItem *n = FocusedNode();
    if (!n || !n->parent())
        return;
    // The node becomes the first child of its grandparent, or the first top-level node when its
    // parent is top level (grandparent null).
    TTree->moveToFirstChild(n, n->parent()->parent());
    moveDone(n);
}

void TfrmTree::doRename()
{
    TTree->beginEdit();
}

void TfrmTree::doDeleteNode()
{
    QTreeWidgetItem *n = FocusedNode();
    if (!n)
        return;
    // The dataset's current record, not the focused node, decides which question is asked.
    db::Field *id = TAgac->isActive() ? TAgac->findField(cREPORTID) : nullptr;
    const bool noRow = !id || TAgac->isEmpty() || id->asString().isEmpty();
    const QString question =
        noRow ? QStringLiteral("Kırılımı silmek istediğinizden emin misiniz ?")
              : QStringLiteral("Rapor kaydını silmek istediğinizden emin misiniz ?");
    if (prompt::show(prompt::Kind::Question, question) != prompt::Answer::Yes)
        abortAction();
    // The table row is deleted before the node is removed from the tree.
    DeleteNodeRow(n);
    TTree->deleteNode(n);
}

void TfrmTree::doCloneReport()
{
    QTreeWidgetItem *n = FocusedNode();
    if (!n)
        return;
    const std::optional<QString> title =
        prompt::askText(QStringLiteral("Rapor Çoğalt"),
                        QStringLiteral("Yeni oluşacak rapor için başlık yazınız"),
                        QStringLiteral("Kopyası - ") + NodeValue(n, cTITLE));
    if (!title)
        return;
    QUuid guid;
    NewGuid(guid);
    // Writes a new row under the new GUID; this method adds no tree node, so the copy appears
    // after the next LoadTree.
    CloneReportRow(*listConnection(), FDatabaseName, GuidFromText(NodeValue(n, cGUID)), guid,
                   *title);
    prompt::show(prompt::Kind::Information, QStringLiteral("Kopya rapor oluşturuldu!"));
}

// --- the focused report ----------------------------------------------------------------------

QString TfrmTree::GetSelectedReportUUID(bool OnlyReport)
{
    // The parameter is ignored: only a focused report node with a loaded definition can return a
    // GUID.
    Q_UNUSED(OnlyReport);
    QTreeWidgetItem *n = FocusedNode();
    if (!isReport(n) || !dsg)
        return {};
    PrepareFocusedReport();
    // A report that could not be loaded leaves the definition on the one before: not that one.
    const QString loaded = GuidText(dsg->ReportId());
    // The comparison ignores case, so an upper-case and a lower-case form of the same GUID both
    // match and the loaded form is returned.
    return loaded.compare(NodeValue(n, cGUID), Qt::CaseInsensitive) == 0 ? loaded : QString();
}

void TfrmTree::PrepareFocusedReport()
{
    QTreeWidgetItem *n = FocusedNode();
    if (!n || !dsg)
        return;
    // Reloads only when the definition holds a different report, so repeated previews reuse the
    // loaded one.
    if (GuidText(dsg->ReportId()).compare(NodeValue(n, cGUID), Qt::CaseInsensitive) != 0)
        doPrepare();
}

void TfrmTree::doPrepare()
{
    QTreeWidgetItem *n = FocusedNode();
    if (!n || !dsg)
        return;
    // FLoading stays true while the report and filter are prepared.
    FlagScope loading(FLoading);
    dsg->LoadReport(NodeValue(n, cGUID), true);
    ShowDefaultReportType();
    try {
        frmFilter1->PrepareFilter(dsg.get());
    } catch (const std::exception &) {
        FreeGridView(frmFilter1->FGridView);
    }
}

void TfrmTree::ShowDefaultReportType()
{
    // Without a definition, type 0 (the first button) is shown.
    const int type = dsg ? int(dsg->DefaultReportType()) : 0;
    for (QToolButton *b : btnRType) {
        // Only the matching button is checked and bold; the exclusive group unchecks the others.
        const bool on = b->property("tag").toInt() == type;
        if (on)
            b->setChecked(true);
        QFont f = b->font();
        f.setBold(on);
        b->setFont(f);
    }
}

TNorReportTypes TfrmTree::PressedReportType() const
{
    for (QToolButton *b : btnRType)
        if (b->isChecked())
            return TNorReportTypes(b->property("tag").toInt());
    // Falls back to the grid type when no button is checked.
    return tnorRTGrid;
}

void TfrmTree::typeButtonClick(int Tag)
{
    // The callback gets the clicked type before the focused report is prepared.
    if (FOnReportTypeClick)
        FOnReportTypeClick(TNorReportTypes(Tag));
    PrepareFocusedReport();
    QToolButton *b = btnRType[size_t(Tag)];
    // Keeps the clicked button pressed so that doPreview's PressedReportType returns this type.
    b->setChecked(true);
    b->setFocus();
    doPreview();
}

void TfrmTree::doPreview()
{
    PrepareFocusedReport();
    if (!dsg)
        return;
    // The preview runs on a copy: the frame keeps its definition.
    TNorReportDesigner *d = dsg.get();
    // Nothing is shown when no preview hook is set.
    if (const auto &show = reportingHooks().PreviewShowReport)
        show(d, frmFilter1, true, int(PressedReportType()));
}

void TfrmTree::doEditReport()
{
    QTreeWidgetItem *n = FocusedNode();
    if (!n || !dsg)
        return;
    FlagScope loading(FLoading);
    // The event comes also when the load failed.
    try {
        // The designer frame loads the definition only when LoadReport returns true and a frame
        // was given.
        if (dsg->LoadReport(NodeValue(n, cGUID), false) && frmDesign)
            frmDesign->Load(dsg.get());
    } catch (...) {
        // The callback runs before the exception is rethrown, as on success.
        if (FOnStartDesign)
            FOnStartDesign(dsg.get());
        throw;
    }
    if (FOnStartDesign)
        FOnStartDesign(dsg.get());
}

void TfrmTree::doNewReport()
{
    // The parent is the focused category, or the focused report's parent.
    QTreeWidgetItem *n = FocusedNode();
    const QString master =
        !n ? QString() : isReport(n) ? NodeValue(n, cMASTERGUID) : NodeValue(n, cGUID);
    auto created = TNorReportDesigner::CreateNewReport(FAktif_Modul, QStringLiteral("Yeni Rapor"),
                                                       master);
    created->setCnn(TAgac->connection());
    created->setCnnList(TAgac->connection());
    // The created definition keeps its own database name when none was set.
    created->FDBName = FDatabaseName.isEmpty() ? created->FDBName : FDatabaseName;
    // The designer frame lets go of the old definition before it goes.
    std::unique_ptr<TNorReportDesigner> old = std::move(dsg);
    dsg = std::move(created);
    try {
        if (frmDesign)
            frmDesign->Load(dsg.get());
    } catch (...) {
        // The callback gets the new definition even when loading it into the designer failed.
        if (FOnNewReport)
            FOnNewReport(dsg.get());
        throw;
    }
    if (FOnNewReport)
        FOnNewReport(dsg.get());
}

// --- search ----------------------------------------------------------------------------------

void TfrmTree::selectFound(QTreeWidgetItem *Node)
{
    if (!Node)
        return;
    // Selects, focuses and scrolls the match into view.
    Node->setSelected(true);
    TTree->focusNode(Node);
    TTree->makeVisible(Node);
}

void TfrmTree::searchChanged(const QString &Text)
{
    // Typing resets the wrap flag, so the next SearchNext may wrap to the top once again.
    FIsNode = false;
    TTree->setSearchText(Text);
    if (!Text.isEmpty())
        selectFound(TTree->findNode(Text + u'%', FocusedNode()));
    TTree->viewport()->update();
}

void TfrmTree::SearchNext()
{
    TTree->setFocus();
    const QString pattern = u'%' + txtSearch->text() + u'%';
    QTreeWidgetItem *focused = FocusedNode();
    // The search starts after the focused node; with no next node it goes straight to the wrap
    // step.
    QTreeWidgetItem *from = TTree->nextNode(focused);
    QTreeWidgetItem *found = from ? TTree->findNode(pattern, from) : nullptr;
    // Wraps to the first top-level node only once; FIsNode stays true until the text changes, so a
    // second miss selects nothing.
    if (!found && !FIsNode) {
        FIsNode = true;
        QTreeWidgetItem *top = TTree->topLevelItem(0);
        TTree->focusNode(top);
        found = top ? TTree->findNode(pattern, top) : nullptr;
    }
    selectFound(found);
}

void TfrmTree::searchButton(int Index)
{
    if (Index == 0)
        SearchNext();
    else if (Index == 1)
        txtSearch->clear();
}

} // namespace nv::reporting
