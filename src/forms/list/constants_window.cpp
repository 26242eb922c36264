/*
 * Sets up the constants window over OPTIONS and fills in each row it writes. The constructor binds
 * the grid's dataset to the FSDM connection, declares the entry fields with the hidden key ID
 * after them, shows only NAME and VALUE as grid columns, and puts tDBGBeforePost in front of
 * whatever before-post handler the dataset already had. Each post then runs the earlier handler
 * first and stamps section, flags and times onto the row.
 */
#include "forms/list/constants_window.h"

#include "core/data/fsdm.h"
#include "forms/base/form_globals.h"
#include "forms/base/form_registry.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/views/table_view.h"

#include <QDateTime>

namespace nv::forms {

namespace {

struct ConstantField {
    const char *name;
    const char *caption;
    int size;
};

// The entry first: a pick hands on the first field.
constexpr ConstantField kFields[] = {
    {"NAME", "Adı", 200},   {"VALUE", "Değeri", 50},  {"ACTIVE", "Aktif", 0},
    {"SECTION", "Bölüm", 200}, {"MODIFIED", nullptr, 0}, {"CREATED", nullptr, 0},
    {"DELETED", nullptr, 0},
};

} // namespace

TFSabitler::TFSabitler(QWidget *parent) : TFStdDev(parent)
{
    setWindowTitle(QStringLiteral("Sabitler"));
    // With no FSDM the dataset gets a null connection rather than failing here.
    tDBG->setConnection(core::FSDM ? core::FSDM->DBSetup : nullptr);
    tDBG->eTableName = QStringLiteral("OPTIONS");
    tDBG->eOrder = QStringLiteral("NAME");
    // Only fields with a caption get a display label; MODIFIED, CREATED and DELETED keep their raw
    // names.
    for (const ConstantField &f : kFields) {
        db::FieldDef def{QString::fromLatin1(f.name)};
        def.size = f.size;
        if (f.caption)
            def.properties.displayLabel = QString::fromUtf8(f.caption);
        tDBG->addFieldDef(def);
    }
    // The key, last and hidden, so rows are written and deleted by it.
    db::FieldDef id{QStringLiteral("ID")};
    id.isKey = true;
    id.properties.visible = false;
    tDBG->addFieldDef(id);
    grid::GridController *g = DBG->controller();
    g->addColumn(QStringLiteral("NAME"));
    g->addColumn(QStringLiteral("VALUE"));
    // The earlier handler is kept so the chained call can still run it; assigning the lambda alone
    // would drop it.
    m_baseBeforePost = tDBG->onBeforePost;
    tDBG->onBeforePost = [this](db::DataSet &ds) { tDBGBeforePost(ds); };
}

void TFSabitler::tDBGBeforePost(db::DataSet &dataSet)
{
    // The earlier handler runs first, so the values set below override anything it put into these
    // fields.
    if (m_baseBeforePost)
        m_baseBeforePost(dataSet);
    auto field = [&dataSet](const char *name) {
        return dataSet.fieldByName(QString::fromLatin1(name));
    };
    // 1
    field("SECTION")->setValue(fg().CurrentConstantSection.toUpper());
    field("ACTIVE")->setValue(true);
    field("DELETED")->setValue(false);
    // 2
    const QDateTime now = QDateTime::currentDateTime();
    // CREATED is set on insert only and MODIFIED on edit only, so a new row never gets MODIFIED
    // and an edited row keeps its CREATED.
    if (dataSet.state() == db::DataSetState::Insert)
        field("CREATED")->setValue(now);
    // 3
    if (field("VALUE")->asString().isEmpty())
        field("VALUE")->setValue(field("NAME")->value());
    // 4
    if (dataSet.state() == db::DataSetState::Edit)
        field("MODIFIED")->setValue(now);
}

void RegisterConstantsWindow()
{
    RegisterFormClass<TFSabitler>(QStringLiteral("TFSabitler"));
}

} // namespace nv::forms
