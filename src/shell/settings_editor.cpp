#include "shell/settings_editor.h"

#include "core/data/connections.h"
#include "core/data/ddset.h"
#include "core/data/fsdm.h"
#include "core/data/password_store.h"
#include "core/data/protected_settings.h"
#include "core/data/settings.h"
#include "core/data/sql_helpers.h"
#include "core/data/values.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/controller/grid_filter.h"
#include "platform/grid/views/table_view.h"
#include "shell/dataset_events.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>

namespace nv::shell {

namespace {

const QString kSection = QStringLiteral("SECTIONSTR");
const QString kKey = QStringLiteral("KEYNAME");
const QString kValue = QStringLiteral("VALUESTR");

void addField(core::TDDSet *ds, const char *name, const char *caption, db::FieldKind kind,
              int size, bool visible = true)
{
    db::FieldDef def{QString::fromLatin1(name), kind, size};
    def.properties.displayLabel = QString::fromUtf8(caption);
    def.properties.visible = visible;
    if (kind == db::FieldKind::AutoInc) {
        def.readOnly = true;
        def.isKey = true;
    }
    ds->addFieldDef(def);
}

// What the list reads: the table with the mask in the value column for a secret or protected
// setting that is set, so that no stored value of one (an old one may still be in the clear)
// reaches the window, nor any condition of the list's filters, which see only the derived
// table. The back ends compare section and key without case, as the password store does.
QString maskedConfig()
{
    QStringList secret;
    for (const auto *list : {&core::SecretSettings(), &core::ProtectedSettings()})
        for (const core::SecretSetting &s : *list)
            secret << QStringLiteral("(SECTIONSTR=") + core::SqlQuote(s.section)
                          + QStringLiteral(" AND KEYNAME=") + core::SqlQuote(s.key) + u')';
    return QStringLiteral("(SELECT CONFIGID,PROGNAME,SECTIONSTR,KEYNAME,CASE WHEN (") + secret.join(QLatin1String(" OR "))
           + QStringLiteral(") AND VALUESTR<>'' THEN ") + core::SqlQuote(SecretValueMask())
           + QStringLiteral(" ELSE VALUESTR END AS VALUESTR FROM CONFIG) CONFIG");
}

bool isSecretRow(const db::DataSet &ds)
{
    return core::IsSecretSetting(ds.fieldByName(kSection)->asString(),
                                 ds.fieldByName(kKey)->asString());
}

bool isProtectedRow(const db::DataSet &ds)
{
    return core::IsProtectedSetting(ds.fieldByName(kSection)->asString(),
                                    ds.fieldByName(kKey)->asString());
}

} // namespace

QString SecretValueMask()
{
    return QStringLiteral("********");
}

TFConfig::TFConfig(QWidget *parent) : TFStdDev(parent)
{
    setObjectName(QStringLiteral("FConfig"));
    setWindowTitle(QStringLiteral("Konfigürasyon Tablosu"));

    tDBG->eTableName = maskedConfig();
    tDBG->eColumns = QStringLiteral("CONFIGID,PROGNAME,SECTIONSTR,KEYNAME,VALUESTR");
    tDBG->eOrder = QStringLiteral("SECTIONSTR,KEYNAME");
    addField(tDBG, "CONFIGID", "Config ID", db::FieldKind::AutoInc, 0, false);
    addField(tDBG, "PROGNAME", "Program Adı", db::FieldKind::String, 50, false);
    addField(tDBG, "SECTIONSTR", "Bölüm", db::FieldKind::String, 200);
    addField(tDBG, "KEYNAME", "Parametre Adı", db::FieldKind::String, 200);
    addField(tDBG, "VALUESTR", "Değeri", db::FieldKind::String, 200);
    DBG->controller()->filter()->setCaseInsensitive(true);

    LDB = new QLabel(GBAlt);
    LDB->setObjectName(QStringLiteral("LDB"));
    LDB->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *bottom = qobject_cast<QBoxLayout *>(GBAlt->layout());
    if (!bottom) {
        bottom = new QHBoxLayout(GBAlt);
        bottom->setContentsMargins(4, 2, 4, 2);
        bottom->addWidget(LCount);
    }
    bottom->addStretch(1);
    bottom->addWidget(LDB);
    GBAlt->show();
}

void TFConfig::FormCreate()
{
    TFStdDev::FormCreate();
    // After the list window's own steps, wherever it installed them.
    AppendStep(tDBG->onNewRecord, [this](db::DataSet &ds) { tDBGNewRecord(ds); });
    AppendStep(tDBG->onBeforePost, [this](db::DataSet &ds) { tDBGBeforePost(ds); });
    AppendStep(tDBG->onAfterPost, [this](db::DataSet &ds) { tDBGAfterPost(ds); });
}

void TFConfig::FormShow()
{
    TFStdDev::FormShow();
    const db::Connection *c = tGrid ? tGrid->connection() : nullptr;
    if (!c && core::FSDM)
        c = core::FSDM->DB;
    LDB->setText(c ? core::DatabaseNameOf(*c) : QString());
}

void TFConfig::FormClose(forms::CloseAction &action)
{
    TFStdDev::FormClose(action);
    // What was edited is read from the table from now on.
    core::ClearConfigCache();
}

void TFConfig::tDBGNewRecord(db::DataSet &ds)
{
    // A row of the program's own settings: a row of no program is read by none.
    ds.fieldByName(QStringLiteral("PROGNAME"))->setAsString(core::gv().ModuleCode);
}

void TFConfig::tDBGBeforePost(db::DataSet &ds)
{
    const bool hashed = isSecretRow(ds);
    const bool protectedRow = !hashed && isProtectedRow(ds);
    if (!hashed && !protectedRow)
        return;
    db::Field *value = ds.fieldByName(kValue);
    const bool inserting = ds.state() == db::DataSetState::Insert;
    const bool typed =
        inserting || !db::sameValue(value->dataType(), value->value(), value->oldValue());
    // A row renamed to a secret or protected setting keeps no value of it in the clear either.
    const QString oldSection = ds.fieldByName(kSection)->oldValue().toString();
    const QString oldKey = ds.fieldByName(kKey)->oldValue().toString();
    const bool madeSecret = !inserting
                            && !(hashed ? core::IsSecretSetting(oldSection, oldKey)
                                        : core::IsProtectedSetting(oldSection, oldKey));
    if (!typed && !madeSecret)
        return;
    const QString text = value->asString();
    // Empty stays "none set".
    if (text.isEmpty())
        return;
    if (hashed) {
        // A hash is stored as it is.
        if (!core::IsPasswordHash(text))
            value->setAsString(core::HashPassword(text));
        return;
    }
    value->setAsString(core::ProtectSettingValue(ds.fieldByName(kSection)->asString(),
                                                 ds.fieldByName(kKey)->asString(), text));
}

void TFConfig::tDBGAfterPost(db::DataSet &ds)
{
    if (isSecretRow(ds) || isProtectedRow(ds)) {
        // The row shows the mask again, not the stored form the write gave back. A protected
        // value is read from the table next time; a secret one the password store reads there.
        if (isProtectedRow(ds))
            core::UncacheConfigValue(ds.fieldByName(kSection)->asString(),
                                     ds.fieldByName(kKey)->asString());
        ds.refreshRecord();
        return;
    }
    core::CacheConfigValue(ds.fieldByName(kSection)->asString(), ds.fieldByName(kKey)->asString(),
                           ds.fieldByName(kValue)->asString());
}

} // namespace nv::shell
