/*
 * Builds the frame a report is restricted in, and turns its inputs into WHERE text. The
 * constructor lays out FilterRowCount rows, each with a field combo sharing the repFields model, a
 * first and a last value panel, a copy button and, after row 0, a hidden operator button.
 * PrepareFilter probes the report's SQL through Q, fills repFields and FFields from the result and
 * the hidden layout view, and gives the rows their fields. rowFieldChanged then rebuilds a row's
 * two editors from the column's editor kind and the field's kind, and applies defaults. GetWhere
 * reads the editors back through EditorValue and hands everything to FilterWhere; without a prior
 * PrepareFilter, Q is inactive and rows get no editors.
 */
#include "reporting/windows/filter_frame.h"

#include "core/text/report_connection.h"
#include "platform/db/dataset.h"
#include "platform/db/sqlite/sqlite_support.h"
#include "platform/grid/editors/button_edit.h"
#include "platform/grid/editors/date_edits.h"
#include "platform/grid/controller/grid_column.h"
#include "platform/grid/editors/lookup_combo.h"
#include "platform/grid/editors/number_edits.h"
#include "platform/grid/views/table_view.h"
#include "platform/text/formats.h"
#include "platform/ui/guard.h"
#include "platform/ui/prompt.h"
#include "platform/ui/status_bar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSizeGrip>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace nv::reporting
{

namespace
{

// The value panels' colour, 16768477 in the platform's BGR notation.
const QColor ValuePanelColor(221, 221, 255);
// Rows the probe reads for the field list, and for browsing a field's values.
constexpr int ProbeRows = 1;
// Caps how many records browseValues reads; Up and Down then step within that set.
constexpr int BrowseRows = 50000;

// A check box that starts grey (no condition) and, once clicked, is ticked or cleared only.
class FilterCheckBox : public grid::Editor<QCheckBox>
{
public:
    // Tristate so the grey state exists; EditorValue reads grey as null, so GetWhere skips a row
    // whose check box stays grey.
    explicit FilterCheckBox(QWidget *parent) : grid::Editor<QCheckBox>(parent)
    {
        setTristate(true);
        setCheckState(Qt::PartiallyChecked);
    }

protected:
    // A click moves only between checked and unchecked; grey comes back only through
    // setCheckState, as SetEditorValue does for a null or unreadable value. The change hook runs
    // after the new state is set.
    void nextCheckState() override
    {
        setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        runChangeHook();
    }
};

using TextEdit = grid::Editor<QLineEdit>;

// Always spells "EDeger", while the constructor names row 0's panels and row 1's last panel
// "Edeger", so ValuePanel must compare without case. Example: row 1, last gives "EDeger1s", which
// matches the panel "Edeger1s".
QString panelName(int row, bool last)
{
    return QStringLiteral("EDeger") + QString::number(row) +
           (last ? QStringLiteral("s") : QString());
}

// The drop-down list as wide as its columns need, with a grip to size it.
void autoSizeDropDown(grid::LookupCombo *combo)
{
    // Runs at each popup: every visible column is sized to its contents and the list made at least
    // their sum plus 4 wide, never narrower than the combo. Example: columns of 80 and 120 in a
    // 150-wide combo give a minimum of 204.
    combo->onInitPopup = [](QWidget *sender) {
        auto *c = static_cast<grid::LookupCombo *>(sender);
        QTreeView *view = c->listView();
        int width = 0;
        for (int i = 0; i < view->header()->count(); ++i) {
            if (view->isColumnHidden(i))
                continue;
            view->resizeColumnToContents(i);
            width += view->columnWidth(i);
        }
        view->setMinimumWidth(std::max(width + 4, c->width()));
        QWidget *container = view->window();
        // findChild keeps a reopened popup from stacking a second grip; a container without a
        // layout gets none.
        if (!container->findChild<QSizeGrip *>() && container->layout()) {
            auto *grip = new QSizeGrip(container);
            container->layout()->addWidget(grip);
        }
    };
}

} // namespace

// Every child is parented to this frame or to GBKosul, so Qt deletes them with the frame; the
// object names set here are the ones ValuePanel searches by.
TfrmFilter::TfrmFilter(QWidget *parent)
    : QFrame(parent), Panel4(new QFrame(this)), lblReportTitle(new QLabel(Panel4)),
      btnReportRights(new QToolButton(Panel4)), GBKosul(new QGroupBox(this)),
      txtEkKosul(new QLineEdit(this)), cxButton1(new QPushButton(QStringLiteral("AND"), this)),
      txtOtelAdi(new grid::ButtonEdit(this)), mnuProgress(new QProgressBar(this)),
      repFields(new QStandardItemModel(this)), Q(new db::DataSet(this))
{
    setObjectName(QStringLiteral("frmFilter"));
    Panel4->setObjectName(QStringLiteral("Panel4"));
    lblReportTitle->setObjectName(QStringLiteral("lblReportTitle"));
    lblReportTitle->setAlignment(Qt::AlignCenter);
    QFont bold = lblReportTitle->font();
    bold.setBold(true);
    lblReportTitle->setFont(bold);
    btnReportRights->setObjectName(QStringLiteral("btnReportRights"));
    btnReportRights->setAutoRaise(true);
    btnReportRights->setText(QStringLiteral("…"));
    btnReportRights->setToolTip(QStringLiteral("Raporun Yetkilerini Düzenle"));
    auto *header = new QHBoxLayout(Panel4);
    header->setContentsMargins(4, 2, 4, 2);
    header->addWidget(lblReportTitle, 1);
    header->addWidget(btnReportRights);

    GBKosul->setObjectName(QStringLiteral("GBKosul"));
    repFields->setObjectName(QStringLiteral("repFields"));
    auto *grid = new QGridLayout(GBKosul);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(3);
    const std::pair<const char *, const char *> captions[] = {
        {"lblAlanAdi", "Alan Adı"}, {"lblIlkDeger", "İlk Değer"}, {"lblSonDeger", "Son Değer"}};
    // Row 0 of the grid holds the captions; column 2 (copy buttons) and column 4 (operators) get
    // none.
    const int captionColumns[] = {0, 1, 3};
    for (int i = 0; i < 3; ++i) {
        auto *l = new QLabel(QString::fromUtf8(captions[i].second), GBKosul);
        l->setObjectName(QLatin1String(captions[i].first));
        grid->addWidget(l, 0, captionColumns[i]);
    }
    const auto makePanel = [this](const QString &name) {
        auto *p = new QFrame(GBKosul);
        p->setObjectName(name);
        p->setAutoFillBackground(true);
        QPalette pal = p->palette();
        pal.setColor(QPalette::Window, ValuePanelColor);
        p->setPalette(pal);
        p->setMinimumSize(130, 22);
        auto *l = new QHBoxLayout(p);
        l->setContentsMargins(0, 0, 0, 0);
        return p;
    };
    for (int n = 0; n < FilterRowCount; ++n) {
        const QString num = QString::number(n);
        auto *cb = new QComboBox(GBKosul);
        cb->setObjectName(QStringLiteral("TableCB") + num);
        cb->setProperty("tag", n);
        cb->setEditable(true);
        // Typed text never adds an item to the shared list; rowFieldChanged matches it against the
        // existing items instead.
        cb->setInsertPolicy(QComboBox::NoInsert);
        // All combos share repFields, so an item index means the same field in every row.
        cb->setModel(repFields);
        cb->setCurrentIndex(-1);
        cb->setMinimumWidth(160);
        TableCB[size_t(n)] = cb;
        // The platform's spelling of the panel names: "Edeger0", "EDeger1" ...; "Edeger0s",
        // "Edeger1s", "EDeger2s" ...
        EDeger[size_t(n)] =
            makePanel((n == 0 ? QStringLiteral("Edeger") : QStringLiteral("EDeger")) + num);
        EDegerS[size_t(n)] =
            makePanel((n <= 1 ? QStringLiteral("Edeger") : QStringLiteral("EDeger")) + num +
                      QStringLiteral("s"));
        auto *copy = new QPushButton(QStringLiteral(">"), GBKosul);
        copy->setObjectName(QStringLiteral("BtnCopy") + num);
        copy->setFixedWidth(24);
        BtnCopy[size_t(n)] = copy;
        grid->addWidget(cb, n + 1, 0);
        grid->addWidget(EDeger[size_t(n)], n + 1, 1);
        grid->addWidget(copy, n + 1, 2);
        grid->addWidget(EDegerS[size_t(n)], n + 1, 3);
        // Row 0 has no operator button, so butOp[0] stays null and GetWhere reads operators from
        // row 1 on.
        if (n > 0) {
            auto *op = new QPushButton(QStringLiteral("AND"), GBKosul);
            op->setObjectName(QStringLiteral("butOp") + num);
            op->hide();
            butOp[size_t(n)] = op;
            grid->addWidget(op, n + 1, 4);
        }
        // activated fires on a user's choice; editingFinished covers typed text and passes -1, so
        // rowFieldChanged looks the text up itself. Both handlers run inside guarded.
        connect(cb, &QComboBox::activated, this,
                [this, n](int index) { guarded([&] { rowFieldChanged(n, index); }); });
        connect(cb->lineEdit(), &QLineEdit::editingFinished, this,
                [this, n] { guarded([&] { rowFieldChanged(n, -1); }); });
        connect(copy, &QPushButton::clicked, this, [this, n] { guarded([&] { copyClick(n); }); });
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    txtEkKosul->setObjectName(QStringLiteral("txtEkKosul"));
    txtEkKosul->setPlaceholderText(
        QStringLiteral("<Özel Filtreleme Yapmak İçin Buraya Tıklayın.>"));
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    cxButton1->hide();
    txtOtelAdi->setObjectName(QStringLiteral("txtOtelAdi"));
    txtOtelAdi->setPlaceholderText(QStringLiteral("<Otel Seçimi>"));
    txtOtelAdi->addButton(QStringLiteral("…")); // does nothing
    mnuProgress->setObjectName(QStringLiteral("mnuProgress"));
    mnuProgress->setTextVisible(false);
    mnuProgress->setMaximumHeight(8);
    // A range of 0..1 at 0 shows an empty bar until a fetch reports progress.
    mnuProgress->setRange(0, 1);
    mnuProgress->setValue(0);

    auto *free = new QHBoxLayout;
    free->addWidget(txtEkKosul, 1);
    free->addWidget(cxButton1);
    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(2, 2, 2, 2);
    top->addWidget(Panel4);
    top->addWidget(GBKosul);
    top->addLayout(free);
    top->addWidget(txtOtelAdi);
    top->addWidget(mnuProgress);

    Q->setObjectName(QStringLiteral("Q"));
    // The maximum is raised to at least 1 and the rows are cut to the maximum, so the bar never
    // overflows. Example: 120 rows with a maximum of 0 show 1 of 1.
    connect(Q, &db::DataSet::fetchProgress, mnuProgress, [this](int rows, int maximum) {
        ui::setProgress(mnuProgress, std::min(rows, std::max(1, maximum)), std::max(1, maximum));
    });
    // Fills the bar when the fetch ends, whatever the last progress step was.
    connect(Q, &db::DataSet::fetchComplete, mnuProgress,
            [this] { mnuProgress->setValue(mnuProgress->maximum()); });
}

TfrmFilter::~TfrmFilter() = default;

QDateTime TfrmFilter::now() const
{
    // A clock set through setClock replaces the machine's time for default values and for the date
    // editors' Up and Down.
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

// Searches only GBKosul's direct children. A row outside 0..FilterRowCount-1 matches no panel name
// and gives null.
QFrame *TfrmFilter::ValuePanel(int row, bool last) const
{
    const QString name = panelName(row, last);
    for (QFrame *p : GBKosul->findChildren<QFrame *>(Qt::FindDirectChildrenOnly))
        if (p->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return p;
    return nullptr;
}

// The editor is the panel's first direct child widget. rowFieldChanged frees all of them before
// createEditor adds a new one.
QWidget *TfrmFilter::Editor(int row, bool last) const
{
    QFrame *panel = ValuePanel(row, last);
    if (!panel)
        return nullptr;
    const auto editors = panel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    return editors.isEmpty() ? nullptr : editors.first();
}

// --- preparing -----------------------------------------------------------------------------------

void TfrmFilter::PrepareFilter(TNorReportDesigner *ADesigner)
{
    // 1. The report, its title, an empty field list.
    FFields.clear();
    // FDesigner is a QPointer, so it reads null once the designer object is destroyed.
    FDesigner = ADesigner;
    lblReportTitle->setText(ADesigner ? ADesigner->ReportCaption() : QString());
    repFields->clear();
    m_undeclared.clear();
    // Reset so that the next Up or Down reopens Q with the report's values instead of stepping
    // through the probe record.
    m_browsing = false;

    // 2. The probe on the report's connection, at most one record.
    Q->close();
    // The probe is fetched in the foreground with at most ProbeRows records, so the field list is
    // ready for steps 3 and 5.
    Q->setBackgroundFetch(false);
    Q->setMaxRecords(ProbeRows);
    // Without a designer or a connection, Q has none, step 3 is skipped and the field list stays
    // empty.
    Q->setConnection(ADesigner && ADesigner->Cnn() ? &core::ReportConnectionOf(*ADesigner->Cnn())
                                                   : nullptr);

    // 3. The report's fields: an error is shown and the frame is still built.
    const QString sql = ADesigner ? ADesigner->GetSql() : QString();
    if (!sql.trimmed().isEmpty() && Q->connection()) {
        // The comment line ends with "\n" too: SQLite ends a comment there only.
        Q->setCommandText(QStringLiteral("--- filtre hazırlığı toplam 1 kayıt \r\n") + sql);
        // A failure is shown as information and preparation goes on; step 5 reads fields only from
        // an active Q.
        try {
            Q->open();
            // The types are read from the text Q actually ran, including the comment line.
            readDeclaredTypes(Q->commandText());
        } catch (const std::exception &e) {
            prompt::show(prompt::Kind::Information, exceptionText(e));
        }
    }

    // 4. A new hidden layout view with the report's layout and lookups; the rows cleared.
    FreeGridView(FGridView);
    FGridView = CreateServerModeView(this);
    FGridView->hide();
    if (ADesigner) {
        LoadGridDesign(FGridView, *ADesigner);
        PrepareLookupColumns(FGridView, *ADesigner);
    }
    // Each row is cleared through SetRowFieldText with empty text; rowFieldChanged frees its
    // editors and resets m_rows unless the row was already empty.
    for (int n = 0; n < FilterRowCount; ++n)
        SetRowFieldText(n, QString());

    // 5. One list item per result field; the fields the layout marks get the rows in order
    // (those after the seventh none).
    int r = 0;
    // Item i carries i as its data, so an item's data is always that field's index in Q.
    const int fields = Q->isActive() ? Q->fieldCount() : 0;
    for (int i = 0; i < fields; ++i) {
        const QString name = Q->fields(i)->fieldName();
        grid::GridColumn *column = FGridView->controller()->columnByFieldName(name);
        auto *item = new QStandardItem(column ? column->caption() : name);
        item->setData(i, Qt::UserRole);
        repFields->appendRow(item);
        // A field without a layout column still gets an item under its own name but no FFields
        // entry; its editor is then a plain text edit and no default applies.
        if (!column)
            continue;
        FFields.insert(name, column);
        // Example: layout tags on result fields 2 and 5 give row 0 field 2 and row 1 field 5; an
        // eighth tagged field gets no row.
        if (column->tag() == 1 && r < FilterRowCount) {
            TableCB[size_t(r)]->setCurrentIndex(i);
            rowFieldChanged(r, i);
            ++r;
        }
    }
    // A combo takes the first item of a list that fills while it has none: the rows without a
    // field stay empty.
    for (int n = r; n < FilterRowCount; ++n) {
        TableCB[size_t(n)]->setCurrentIndex(-1);
        TableCB[size_t(n)]->setEditText(QString());
    }
}

void TfrmFilter::readDeclaredTypes(const QString &sql)
{
    // SQLite gives an expression's column no type; the layout's editor then decides.
    m_undeclared.assign(size_t(Q->fieldCount()), false);
    db::Connection *c = Q->connection();
    if (!c || c->backend() != db::Backend::SQLite)
        return;
    // The SQL is only prepared on the connection's database here, never executed.
    QSqlQuery q(c->qsql());
    if (!q.prepare(sql))
        return;
    const QStringList declared = db::sqlite::declaredTypes(q);
    // Stops at the shorter of the two lists; fields past it keep false.
    for (int i = 0; i < Q->fieldCount() && i < declared.size(); ++i)
        m_undeclared[size_t(i)] = declared[i].trimmed().isEmpty();
}

// Example: an undeclared column whose layout uses a currency editor reads as Float; with no
// column, or with a text editor, it reads as WideString.
db::FieldKind TfrmFilter::fieldKindOf(int field, grid::GridColumn *column) const
{
    const db::FieldKind declared = Q->fields(field)->dataType();
    // An index past m_undeclared keeps the declared kind. This happens when the probe's open
    // failed and readDeclaredTypes never ran.
    if (size_t(field) >= m_undeclared.size() || !m_undeclared[size_t(field)])
        return declared;
    switch (column ? column->editorKind() : grid::EditorKind::Auto) {
    case grid::EditorKind::Date:
        return db::FieldKind::DateTime;
    case grid::EditorKind::Currency:
        return db::FieldKind::Float;
    case grid::EditorKind::CheckBox:
        return db::FieldKind::Integer;
    default:
        return db::FieldKind::WideString;
    }
}

// --- choosing a field
// ------------------------------------------------------------------------------

void TfrmFilter::SetRowFieldText(int row, const QString &text)
{
    // Matches the caption without case. Unmatched text stays in the edit line, so rowFieldChanged
    // records the text with no field and the row gets no editors.
    QComboBox *cb = TableCB[size_t(row)];
    const int index = text.isEmpty() ? -1 : cb->findText(text, Qt::MatchFixedString);
    cb->setCurrentIndex(index);
    if (index < 0)
        cb->setEditText(text);
    rowFieldChanged(row, index);
}

void TfrmFilter::rowFieldChanged(int row, int itemIndex)
{
    QComboBox *cb = TableCB[size_t(row)];
    // Returns early when the text and field equal what the row's editors were built for and the
    // editor still exists, so choosing the same field again keeps the values already entered.
    const QString text = cb->currentText();
    // The chosen item, or the first item of the typed text.
    if (itemIndex < 0 || cb->itemText(itemIndex) != text)
        itemIndex = text.isEmpty() ? -1 : cb->findText(text, Qt::MatchFixedString);
    const int field = itemIndex < 0 ? -1 : repFields->item(itemIndex)->data(Qt::UserRole).toInt();
    Row &r = m_rows[size_t(row)];
    if (r.text == text && r.field == field && (field < 0 || Editor(row, false)))
        return;

    // 1. The old editors go; 2. an empty text switches the row off; 3. no item, no field.
    freeEditors(row);
    // The row is reset before the checks below, so any early return leaves it with no field and
    // kind None, which GetWhere skips.
    r = Row{};
    r.text = text;
    if (text.isEmpty() || field < 0 || !Q->isActive() || field >= Q->fieldCount())
        return;
    r.field = field;
    const QString name = Q->fields(field)->fieldName();
    grid::GridColumn *column = FFields.value(name);
    r.fieldKind = fieldKindOf(field, column);

    // 4-5. The editors by the column's editor type and the field's kind.
    QWidget *first = createEditor(row, false, column, r.fieldKind);
    // Both editors are built by the same rules; only the first decides the condition kind.
    createEditor(row, true, column, r.fieldKind);
    // A check box makes the condition Check whatever the field's kind; otherwise the kind follows
    // the field kind.
    r.kind = qobject_cast<QCheckBox *>(first) ? FilterConditionKind::Check
                                              : FilterConditionKindOf(r.fieldKind);

    // 6. Default values.
    if (column) {
        applyDefault(row, false, column);
        applyDefault(row, true, column);
    }
}

void TfrmFilter::freeEditors(int row)
{
    // Deleting at once removes the widgets from the panel's children, so Editor then finds only
    // the editor createEditor adds next.
    for (bool last : {false, true})
        if (QFrame *panel = ValuePanel(row, last))
            for (QWidget *w : panel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                delete w;
}

QWidget *TfrmFilter::createEditor(int row, bool last, grid::GridColumn *column, db::FieldKind kind)
{
    QFrame *panel = ValuePanel(row, last);
    // Without a column the kind is Text, which falls to the default case: always a text edit.
    const grid::EditorKind editorKind = column ? column->editorKind() : grid::EditorKind::Text;
    const grid::EditorProperties &props = column ? column->properties() : grid::EditorProperties{};
    QWidget *editor = nullptr;

    const auto dateEdit = [&] {
        auto *d = new grid::DateEdit(panel);
        // Up and Down move the date by a day.
        d->onKeyDown = [this](QWidget *sender, int &key, Qt::KeyboardModifiers) {
            if (key != Qt::Key_Up && key != Qt::Key_Down)
                return;
            auto *e = static_cast<grid::DateEdit *>(sender);
            const QDate from = e->isEmpty() ? now().date() : e->value();
            e->setValue(from.addDays(key == Qt::Key_Up ? 1 : -1));
            key = 0;
        };
        return d;
    };
    const auto textEdit = [&] {
        auto *t = new TextEdit(panel);
        // The hint names the field (not shown); Up and Down browse the report's values.
        t->setHint(Q->fields(m_rows[size_t(row)].field)->fieldName());
        t->onKeyDown = [this](QWidget *sender, int &key, Qt::KeyboardModifiers) {
            if (key != Qt::Key_Up && key != Qt::Key_Down)
                return;
            browseValues(sender, key == Qt::Key_Up);
            key = 0;
        };
        return t;
    };

    switch (editorKind) {
    // Example: Auto with an Integer field gives a SpinEdit; with Float or WideString it gives a
    // text edit.
    case grid::EditorKind::Auto:
        if (db::isDateKind(kind))
            editor = dateEdit();
        else if (kind == db::FieldKind::Smallint || kind == db::FieldKind::Integer ||
                 kind == db::FieldKind::Largeint)
            editor = new grid::SpinEdit(panel);
        else
            editor = textEdit();
        break;
    case grid::EditorKind::Date:
        editor = dateEdit();
        break;
    case grid::EditorKind::CheckBox:
        editor = new FilterCheckBox(panel);
        // As wide as its box, so that a click on the panel's box reaches it.
        editor->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        break;
    case grid::EditorKind::Currency: {
        auto *c = new grid::CurrencyEdit(panel);
        if (!props.displayFormat.isEmpty())
            c->setDisplayFormat(props.displayFormat);
        editor = c;
        break;
    }
    case grid::EditorKind::LookupCombo: {
        auto *l = new grid::LookupCombo(panel);
        // column is non-null here: a null column gives Text, never LookupCombo.
        l->setListSource(column->editorListSource());
        l->setKeyFieldNames(column->editorKeyFieldNames());
        l->setListFieldNames(column->editorListFieldNames());
        autoSizeDropDown(l);
        editor = l;
        break;
    }
    default:
        editor = textEdit();
        break;
    }
    // Named after its panel plus "Editor", e.g. "Edeger0Editor".
    editor->setObjectName(panel->objectName() + QStringLiteral("Editor"));
    // makePanel gave every value panel a layout, so layout() is set here.
    panel->layout()->addWidget(editor);
    editor->show();
    return editor;
}

void TfrmFilter::applyDefault(int row, bool last, grid::GridColumn *column)
{
    if (!FDesigner)
        return;
    // The first or the last value's table is chosen; a blank entry leaves the editor as built.
    const TNorDefaultValues &values = last ? FDesigner->FDefaultValues2 : FDesigner->FDefaultValues;
    const QString entry = values.value(column->fieldName());
    if (entry.trimmed().isEmpty())
        return;
    const DefaultValue v = EvaluateDefaultValue(entry, [this] { return now(); });
    QString error = v.error;
    // Either an evaluation error or a SetEditorValue error is shown as information; the row keeps
    // its editors either way.
    if (v.ok())
        error = SetEditorValue(Editor(row, last), v.value);
    if (!error.isEmpty())
        prompt::show(prompt::Kind::Information, error);
}

// --- editor values -----------------------------------------------------------------------------

QString TfrmFilter::SetEditorValue(QWidget *editor, const QVariant &value)
{
    // Editor types are tried in a fixed order: date, spin, currency, check box, lookup, line edit.
    // The first match decides, and a null or unknown editor gives no error.
    if (!editor)
        return {};
    const bool isNumber = fmt::isNumberVariant(value);
    // text is set only for a string value, so the checks below let "" clear an editor without an
    // error.
    const QString text = value.typeId() == QMetaType::QString ? value.toString() : QString();
    if (auto *d = dynamic_cast<grid::EmptyableDateEdit *>(editor)) {
        QDate date;
        if (value.typeId() == QMetaType::QDateTime)
            date = value.toDateTime().date();
        else if (value.typeId() == QMetaType::QDate)
            date = value.toDate();
        else if (isNumber)
            date = fmt::fromDateValue(value.toDouble()).date();
        else if (!text.isEmpty())
            date = fmt::parseShortDate(text);
        d->setValue(date);
        // Example: "abc" fails to parse, leaves the editor empty and returns the error; null or ""
        // leave it empty silently.
        if (!value.isNull() && !date.isValid() &&
            !(value.typeId() == QMetaType::QString && text.isEmpty()))
            return QStringLiteral("'%1' is not a valid date").arg(DefaultValueText(value));
        return {};
    }
    if (auto *s = qobject_cast<grid::SpinEdit *>(editor)) {
        // A double is rounded first, e.g. 2.6 becomes 3.
        s->setValue(value.typeId() == QMetaType::Double ? QVariant(qRound64(value.toDouble()))
                                                        : value);
        // Whether the value was an integer is judged by whether the spin edit ended empty, so the
        // editor's own conversion decides.
        if (!value.isNull() && s->isEmpty() &&
            !(value.typeId() == QMetaType::QString && text.isEmpty()))
            return QStringLiteral("'%1' is not a valid integer value").arg(DefaultValueText(value));
        return {};
    }
    if (auto *c = qobject_cast<grid::CurrencyEdit *>(editor)) {
        // A date-time is never put into a currency edit: it clears the editor and, being non-null,
        // returns the error.
        c->setValue(value.typeId() == QMetaType::QDateTime ? QVariant() : value);
        if (!value.isNull() && c->isEmpty() &&
            !(value.typeId() == QMetaType::QString && text.isEmpty()))
            return QStringLiteral("'%1' is not a valid floating point value")
                .arg(DefaultValueText(value));
        return {};
    }
    if (auto *b = qobject_cast<QCheckBox *>(editor)) {
        if (value.isNull()) {
            b->setCheckState(Qt::PartiallyChecked);
            return {};
        }
        if (value.typeId() == QMetaType::Bool) {
            b->setCheckState(value.toBool() ? Qt::Checked : Qt::Unchecked);
            return {};
        }
        // An Int from 0 to 2 is taken as a check state, matching what EditorValue returns, so
        // copying between check boxes keeps the state. An Int 1 therefore sets grey; a Bool goes
        // through the branch above.
        if (value.typeId() == QMetaType::Int && value.toInt() >= Qt::Unchecked &&
            value.toInt() <= Qt::Checked) {
            b->setCheckState(Qt::CheckState(value.toInt())); // a check state copied across
            return {};
        }
        // Other numeric values tick the box when non-zero.
        if (isNumber) {
            b->setCheckState(value.toDouble() != 0 ? Qt::Checked : Qt::Unchecked);
            return {};
        }
        // "True"/"1" and "False"/"0" match without case; any other text greys the box and returns
        // the error.
        if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || text == u'1') {
            b->setCheckState(Qt::Checked);
            return {};
        }
        if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || text == u'0') {
            b->setCheckState(Qt::Unchecked);
            return {};
        }
        b->setCheckState(Qt::PartiallyChecked);
        return QStringLiteral("'%1' is not a valid boolean value").arg(DefaultValueText(value));
    }
    if (auto *l = qobject_cast<grid::LookupCombo *>(editor)) {
        // Lookup values are passed on unchecked, so no error comes back.
        l->setEditValue(value);
        return {};
    }
    if (auto *t = qobject_cast<QLineEdit *>(editor)) {
        // Other values go in as their default-value text.
        t->setText(value.isNull() ? QString() : DefaultValueText(value));
        return {};
    }
    return {};
}

QVariant TfrmFilter::EditorValue(QWidget *editor)
{
    // Every empty editor gives null, which GetWhere treats as no condition. A check box gives its
    // Qt::CheckState as an int: ticked reads 2, cleared 0.
    if (auto *d = dynamic_cast<grid::EmptyableDateEdit *>(editor))
        return d->isEmpty() ? QVariant() : QVariant(d->value());
    if (auto *s = qobject_cast<grid::SpinEdit *>(editor))
        return s->value();
    if (auto *c = qobject_cast<grid::CurrencyEdit *>(editor))
        return c->value();
    if (auto *b = qobject_cast<QCheckBox *>(editor))
        return b->checkState() == Qt::PartiallyChecked ? QVariant()
                                                       : QVariant(int(b->checkState()));
    if (auto *l = qobject_cast<grid::LookupCombo *>(editor))
        return l->editValue();
    if (auto *t = qobject_cast<QLineEdit *>(editor))
        return t->text().isEmpty() ? QVariant() : QVariant(t->text());
    return {};
}

// --- browsing, copying
// ------------------------------------------------------------------------------

void TfrmFilter::browseValues(QWidget *editor, bool up)
{
    // Only the text edit's key hook calls this, so the editor is a TextEdit.
    auto *edit = static_cast<TextEdit *>(editor);
    // The first Up or Down after PrepareFilter reopens the probe with up to BrowseRows records in
    // the background. Later presses step through that set until the next PrepareFilter.
    if (!m_browsing) {
        // The probe again, now with the report's values, read in the background.
        if (!Q->connection() || Q->commandText().isEmpty())
            return;
        m_browsing = true;
        Q->close();
        Q->setMaxRecords(BrowseRows);
        Q->setBackgroundFetch(true);
        mnuProgress->setValue(0);
        Q->open();
    }
    // While the background fetch has no rows yet, a press does nothing.
    if (!Q->isActive() || Q->isEmpty())
        return;
    // The current record is shown before the cursor moves. Example: the first Down shows record 1
    // and moves to 2, and the next Down shows 2.
    if (db::Field *f = Q->findField(edit->hint()))
        edit->setText(f->asString());
    up ? Q->prior() : Q->next();
}

void TfrmFilter::copyClick(int row)
{
    // The first value goes to the last through EditorValue and SetEditorValue, so a check state or
    // a date carries over. An error text from a value the last editor cannot take is dropped.
    QWidget *first = Editor(row, false);
    QWidget *last = Editor(row, true);
    if (first && last)
        SetEditorValue(last, EditorValue(first));
}

// --- the condition
// -----------------------------------------------------------------------------------

QString TfrmFilter::GetWhere()
{
    FilterWhereParts parts;
    // Without a connection, the SQLite dialect is used.
    const db::Dialect &dialect =
        Q->connection() ? Q->connection()->dialect() : db::Dialect::of(db::Backend::SQLite);
    for (int n = 0; n < FilterRowCount; ++n) {
        if (n > 0)
            parts.operators[size_t(n)] = butOp[size_t(n)]->text();
        const Row &r = m_rows[size_t(n)];
        QWidget *first = Editor(n, false);
        // A row counts only with combo text, a field, a first editor, and an active Q that has
        // that field index.
        if (TableCB[size_t(n)]->currentText().isEmpty() || r.field < 0 || !first ||
            !Q->isActive() || r.field >= Q->fieldCount())
            continue;
        const QVariant f = EditorValue(first);
        // An empty first value skips the row even when the last value is set; a cleared check box
        // gives "0" and still counts.
        if (f.isNull() || f.toString().isEmpty())
            continue;
        FilterRowValues values;
        // The field by the row's own index: two fields of one caption stay apart.
        values.fieldName = Q->fields(r.field)->fieldName();
        values.kind = r.kind;
        values.fieldKind = r.fieldKind;
        values.first = f;
        // The last value may be null; it is passed on as is.
        values.last = EditorValue(Editor(n, true));
        parts.conditions[size_t(n)] = FilterRowCondition(values, dialect);
    }
    // cxButton1 stays hidden, but its text is still passed as the free condition's operator.
    parts.freeOperator = cxButton1->text();
    parts.freeCondition = txtEkKosul->text();
    parts.hotels = txtOtelAdi->text();
    return FilterWhere(parts);
}

// --- settings
// ---------------------------------------------------------------------------------------

void TfrmFilter::AssingSettings(TfrmFilter *AMaster)
{
    // A null master, or the frame itself, leaves everything unchanged.
    if (!AMaster || AMaster == this)
        return;
    for (int n = 0; n < FilterRowCount; ++n) {
        QComboBox *from = AMaster->TableCB[size_t(n)];
        QComboBox *to = TableCB[size_t(n)];
        const QString text = from->currentText();
        // The same item where both lists agree on it, else the item of the text.
        const int index = from->currentIndex();
        if (index >= 0 && index < to->count() && to->itemText(index) == text &&
            from->itemText(index) == text) {
            to->setCurrentIndex(index);
            rowFieldChanged(n, index);
        } else {
            SetRowFieldText(n, text);
        }
    }
    // The fields are set first, so rowFieldChanged has rebuilt the editors and applied defaults
    // before the master's values overwrite them below.
    txtOtelAdi->setText(AMaster->txtOtelAdi->text());
    txtEkKosul->setText(AMaster->txtEkKosul->text());
    for (int n = 0; n < FilterRowCount; ++n)
        for (bool last : {false, true})
            if (QWidget *mine = Editor(n, last))
                SetEditorValue(mine, EditorValue(AMaster->Editor(n, last)));
}

void TfrmFilter::FreeAll()
{
    // Only the layout view is released; the rows, editors and Q stay as they are.
    FreeGridView(FGridView);
}

} // namespace nv::reporting
