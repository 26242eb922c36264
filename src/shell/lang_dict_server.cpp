// The central copy of the dictionary: missing translations taken from it, and the selected
// rows' translations given to it; in both directions only empty values are filled.
#include "shell/lang_dict_keys.h"
#include "shell/lang_dict_window.h"

#include "core/text/central_server.h"
#include "core/data/fsdm.h"
#include "forms/prompts/input_prompts.h"
#include "forms/prompts/message_box.h"
#include "forms/prompts/wait_window.h"
#include "platform/db/dataset.h"

#include <QScopeGuard>

namespace nv::shell
{

// Passes through to core::CentralConnectionString; openCentral treats an empty result as a central
// copy with no settings.
QString TFLangDict::CentralConnectionString()
{
    return core::CentralConnectionString();
}

void TFLangDict::openCentral()
{
    const QString cs = CentralConnectionString();
    // This check comes before FSDM is used below, so a missing data module or connection string is
    // refused here through ShowError.
    if (cs.isEmpty() || !core::FSDM)
        forms::TFConfirmMsgForm::ShowError(QStringLiteral(
            "Merkezi sözlük sunucusu tanımlı değil (Deployment.ini, \"Central Server\")."));
    db::Connection *c = core::FSDM->dbNORVANI;
    // The connection is closed and given the new string only when it differs, so a connection that
    // already points at the central copy is not closed first.
    if (c->connectionString() != cs) {
        c->close();
        c->setConnectionString(cs);
    }
    // The timeout is set before every open; the constructor gives tServer the same 300.
    c->setCommandTimeout(300);
    // tServer is bound to dbNORVANI again here because the constructor binds it only when FSDM
    // already exists.
    tServer->setConnection(c);
    c->open();
}

void TFLangDict::exchangeWithServer(bool upload)
{
    openCentral();
    db::Connection &server = *tServer->connection();
    // Runs on every exit, exceptions included; an error from closing tServer is swallowed so the
    // wait window is always hidden.
    const auto closeWait = qScopeGuard([this] {
        try {
            tServer->close();
        } catch (...) {
        }
        forms::HideWaitWindow();
    });
    // The central copy is matched by the text alone.
    tServer->setCommandText(langkey::matchingRows(false));
    // selectedRows falls back to the focused row; a row id the list no longer finds is skipped.
    for (const qint64 row : selectedRows()) {
        if (!tDBG->gotoRowId(row))
            continue;
        const QVariant app = tDBG->fieldByName(QStringLiteral("APPNAME"))->value();
        const QVariant type = tDBG->fieldByName(QStringLiteral("TYPE"))->value();
        const QVariant tr = tDBG->fieldByName(QStringLiteral("TR"))->value();
        forms::ShowWaitWindow(tr.toString() + (upload ? QStringLiteral(" is updated...")
                                                      : QStringLiteral(" is translating...")));
        const db::Params key = langkey::matchParams(app, type, tr, false);
        // Closed before the parameters change so that open runs the query again with this row's
        // key.
        tServer->close();
        tServer->params() = key;
        tServer->open();
        if (!upload) {
            // A download with no central match leaves the local row untouched and starts no edit.
            if (tServer->isEmpty())
                continue;
            tDBG->edit();
            for (const QString &col : ServerColumns()) {
                const QVariant theirs = tServer->fieldByName(col)->value();
                db::Field *mine = tDBG->fieldByName(col);
                // Only empty local values are filled: local EN "" with central EN "Save" becomes
                // "Save", but a local EN "Store" stays.
                if (!langkey::isEmptyValue(theirs) && langkey::isEmptyValue(mine->value()))
                    mine->setValue(theirs);
            }
            tDBG->post();
            continue;
        }
        if (tServer->isEmpty()) {
            db::Params values;
            // The three key fields are always inserted, even when null; a language column is added
            // only when it has a value.
            QStringList names{"APPNAME", "TYPE", "TR"};
            values.insert(QStringLiteral("APPNAME"), app);
            values.insert(QStringLiteral("TYPE"), type);
            values.insert(QStringLiteral("TR"), tr);
            for (const QString &col : ServerColumns()) {
                const QVariant mine = tDBG->fieldByName(col)->value();
                if (langkey::isEmptyValue(mine))
                    continue;
                names.append(col);
                values.insert(col, mine);
            }
            // The names double as parameter names: APPNAME, TYPE, TR, EN gives
            // "(APPNAME,TYPE,TR,EN) VALUES (:APPNAME,:TYPE,:TR,:EN)".
            server.execute(QStringLiteral("INSERT INTO LANGDICT (%1) VALUES (:%2)")
                               .arg(names.join(u','), names.join(QStringLiteral(",:"))),
                           values);
            continue;
        }
        // The central row updated is the first in matchingRows' order.
        db::Params values{{QStringLiteral("KID"), tServer->fieldByName(QStringLiteral("ID"))->value()}};
        QStringList sets;
        for (const QString &col : ServerColumns()) {
            const QVariant mine = tDBG->fieldByName(col)->value();
            // A column is skipped when the local value is empty or the central one is already set,
            // so central values are never overwritten.
            if (langkey::isEmptyValue(mine) ||
                !langkey::isEmptyValue(tServer->fieldByName(col)->value()))
                continue;
            sets.append(col + QStringLiteral(" = :") + col);
            values.insert(col, mine);
        }
        if (!sets.isEmpty())
            server.execute(QStringLiteral("UPDATE LANGDICT SET %1 WHERE ID = :KID")
                               .arg(sets.join(QStringLiteral(", "))),
                           values);
    }
}

void TFLangDict::SunucudanCevir1Click()
{
    exchangeWithServer(false);
}

void TFLangDict::SecilliKelimeleriSunucudaGuncelle1Click()
{
    // Only the upload asks for the counter code; the download has no such gate.
    if (!forms::AskCounterCode())
        return;
    exchangeWithServer(true);
}

} // namespace nv::shell
