/*
 * Lists the LOGLISTESI rows newest first on the standard list window, with a record page showing
 * one row's facts and its full content text, and keeps the window read-only. From the record page
 * a deleted record (ISLEM "SIL") can be put back: RestoreInsertStatement builds the INSERT from
 * the row's TABLOADI and ICERIK1, and the statement runs on the main connection. A menu entry
 * sends an SQL row's content to the report designer. Both actions ask for a password first.
 */
#include "forms/tools/log_window.h"

#include "core/data/fsdm.h"
#include "core/data/logs.h"
#include "forms/base/form_globals.h"
#include "platform/ui/guard.h"
#include "forms/base/form_registry.h"
#include "forms/prompts/password_prompts.h"
#include "forms/tools/log_restore.h"
#include "lang/dictionary.h"
#include "platform/error.h"
#include "platform/grid/editors/data_source.h"
#include "platform/grid/editors/db_editors.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/views/navigator.h"

#include <QFormLayout>
#include <QFrame>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace nv::forms {

namespace {

// One field of the log set: its name, grid caption, size, and whether it appears as a grid column.
struct LogField {
    const char *name;
    const char *label;
    int size;
    bool shown;
};

// LOGID is the hidden key; ICERIK1 has no label and is shown only in the record page's memo.
constexpr LogField kFields[] = {
    {"LOGID", "Log No", 0, false},         {"TARIH", "Tarih", 0, true},
    {"SAAT", "Saat", 11, true},            {"KULLANICI", "Kullanıcı", 15, true},
    {"ISLEM", "İşlem", 25, true},          {"TABLOADI", "Table", 15, true},
    {"KAYITNO", "Kayıt No", 50, true},     {"DEGISIKLIK", "Değişiklik", 100, true},
    {"ICERIK1", nullptr, 0, false},
};

const QString kRestoreFailed = QStringLiteral("Silinen kayıt tabloya tekrar eklenemedi. Nedeni : ");

} // namespace

TFLog::TFLog(QWidget *parent) : TFStdDev(parent)
{
    setWindowTitle(QStringLiteral("Log Listesi"));
    tDBG->eTableName = QStringLiteral("LOGLISTESI");
    tDBG->eOrder = QStringLiteral("TARIH DESC,SAAT DESC");
    grid::GridController *g = DBG->controller();
    for (const LogField &f : kFields) {
        db::FieldDef def{QString::fromLatin1(f.name)};
        def.size = f.size;
        // The key field is also made read-only.
        def.isKey = def.name == QLatin1String("LOGID");
        def.readOnly = def.isKey;
        if (f.label)
            def.properties.displayLabel = QString::fromUtf8(f.label);
        def.properties.visible = f.shown;
        tDBG->addFieldDef(def);
        // Every field is in the set, but only shown fields get a grid column.
        if (f.shown)
            g->addColumn(def.name);
    }

    // The record page: the row's facts, the restore button and the content text.
    auto *top = new QFrame(TSR);
    top->setObjectName(QStringLiteral("PLogUst"));
    auto *form = new QFormLayout(top);
    const auto edit = [&](const char *name, const char *field, const char *label) {
        auto *e = new grid::DBEdit(top);
        e->setObjectName(QString::fromLatin1(name));
        e->setDataSource(dsDBG);
        e->setDataField(QString::fromLatin1(field));
        form->addRow(QString::fromUtf8(label), e);
        return e;
    };
    ETARIH = edit("ETARIH", "TARIH", "Tarih");
    ESAAT = edit("ESAAT", "SAAT", "Saat");
    ETABLOADI = edit("ETABLOADI", "TABLOADI", "Dosya");
    EKULLANICI = edit("EKULLANICI", "KULLANICI", "Kullanıcı");
    EDEGISIKLIK = edit("EDEGISIKLIK", "DEGISIKLIK", "DEGISIKLIK");
    SpeedButton1 = new QToolButton(top);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("Silinen Kayıdı Geri Al"));
    connect(SpeedButton1, &QToolButton::clicked, this,
            [this] { guarded([this] { SpeedButton1Click(); }); });
    Navigator = new grid::GridNavigator(top);
    Navigator->setObjectName(QStringLiteral("Navigator"));
    Navigator->setController(g);
    // Only the previous and next buttons remain, for stepping through rows from the record page.
    Navigator->setButtonsVisible(false);
    Navigator->setButtonVisible(grid::GridNavigator::Prior, true);
    Navigator->setButtonVisible(grid::GridNavigator::Next, true);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Navigator);
    buttons->addStretch(1);
    buttons->addWidget(SpeedButton1);
    form->addRow(buttons);
    MICERIK1 = new grid::DBMemo(TSR);
    MICERIK1->setObjectName(QStringLiteral("MICERIK1"));
    MICERIK1->setDataSource(dsDBG);
    MICERIK1->setDataField(QStringLiteral("ICERIK1"));
    MICERIK1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The facts frame goes at the top of TSR's vertical layout, and the memo below it takes the
    // spare height.
    auto *record = static_cast<QVBoxLayout *>(TSR->layout());
    record->insertWidget(0, top);
    record->insertWidget(1, MICERIK1, 1);

    RaporTasarmaGnder1 = StdMenu->addAction(QStringLiteral("SQL Rapor Tasarıma Gönder"));
    RaporTasarmaGnder1->setObjectName(QStringLiteral("RaporTasarmaGnder1"));
    connect(RaporTasarmaGnder1, &QAction::triggered, this,
            [this] { guarded([this] { RaporTasarmaGnder1Click(); }); });
}

void TFLog::FormShow()
{
    TFStdDev::FormShow();
    // The viewer never changes LOG.
    YetkiEkle = YetkiSil = YetkiCogalt = false;
    // Each of the three actions is disabled.
    for (const char *name : {"AEkle", "ASil", "ACogalt"}) {
        TAction *a = action(QString::fromLatin1(name));
        a->setEnabled(false);
        a->OnExecute = [] {};
    }
    action(QStringLiteral("AEkle"))->OnExecute = [this] { AEkleExecute(); };
    action(QStringLiteral("ASil"))->OnExecute = [this] { ASilExecute(); };
    action(QStringLiteral("ACogalt"))->OnExecute = [this] { ACogaltExecute(); };
    // The grid refuses editing and new rows, and the data source does not switch to edit on
    // typing.
    grid::GridController *g = DBG->controller();
    g->setEditing(false);
    g->setInserting(false);
    g->setAppending(false);
    dsDBG->setAutoEdit(false);
}

void TFLog::RaporTasarmaGnder1Click()
{
    // Only a row whose ISLEM is "SQL" is sent; otherwise nothing happens.
    if (!tDBG->isActive() || tDBG->isEmpty()
        || tDBG->fieldByName(QStringLiteral("ISLEM"))->asString() != QLatin1String("SQL"))
        return;
    if (!CheckKeyPassword(QStringLiteral("Rapor Tasarıma Giriş Şifresi")))
        return;
    // The designer is created by its registered name, run modally and freed here.
    TFormML *designer = CreateForm(QStringLiteral("TFRaporTas"));
    QString text = tDBG->fieldByName(QStringLiteral("ICERIK1"))->asString();
    // Double quotes become single quotes before the text is added.
    text.replace(u'"', u'\'');
    // If the designer has no MM editor, it opens without the text.
    if (auto *memo = designer->findChild<QPlainTextEdit *>(QStringLiteral("MM")))
        memo->appendPlainText(text);
    ShowModal(designer);
    FreeForm(designer);
}

void TFLog::SpeedButton1Click()
{
    if (!CheckSystemPassword())
        return;
    // Meant only for rows whose ISLEM is "SIL"; ShowError reports any other row.
    if (!tDBG->isActive() || tDBG->isEmpty()
        || tDBG->fieldByName(QStringLiteral("ISLEM"))->asString() != QLatin1String("SIL"))
        core::ShowError(lang::Tr(QStringLiteral("Sadece Silinen LOG kayıtları için kullanılabilir.")));
    QString statement;
    // Building and running the statement share one try, so an unknown table, an unreadable value
    // and a database error all end as the same message with their reason.
    try {
        statement = RestoreInsertStatement(
            core::MainConnection(), tDBG->fieldByName(QStringLiteral("TABLOADI"))->asString(),
            tDBG->fieldByName(QStringLiteral("ICERIK1"))->asString());
        core::MainConnection().execute(statement);
    } catch (const Abort &) {
        throw;
    } catch (const std::exception &e) {
        // The reason is shown after kRestoreFailed, and the success message is skipped.
        core::ShowMsg(kRestoreFailed + exceptionText(e));
        return;
    }
    core::ShowMsg(QStringLiteral("Silinen kayıt tabloya tekrar eklendi."));
}

} // namespace nv::forms
