// TFStdAdo's tab strip, its choice and the extra filter: each changes the list through
// Filitrele, and one the list cannot run leaves the filter it had before.
#include "forms/ado/std_ado_window.h"

#include "core/data/ddset.h"
#include "core/data/fsdm.h"
#include "core/data/sql_helpers.h"
#include "core/text/sql_text.h"
#include "forms/list/tab_filter.h"
#include "forms/prompts/password_prompts.h"
#include "lang/dictionary.h"
#include "platform/db/connection.h"
#include "platform/error.h"
#include "platform/ui/prompt.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QTabBar>

namespace nv::forms {

namespace {

// The tab query's first column; nothing when it fails (told on the status line).
std::optional<QStringList> tabValues(const QString &sql, db::Connection *connection)
{
    // A missing connection is refused just like SQL that is not one SELECT for the connection's
    // back end. Both show the SQL on the status line and give no values, so the caller leaves the
    // strip alone.
    if (!connection || !core::IsOneSelect(sql, connection->backend())) {
        core::ShowStatus(QStringLiteral("Tab SQL tek bir SELECT olmalıdır: ") + sql);
        return std::nullopt;
    }
    // The wait cursor lasts for the whole read, including the row loop below.
    core::SqlWaitCursor cursor;
    core::TDDSet rows;
    rows.setConnection(connection);
    rows.setCommandText(sql);
    try {
        // The connection is read-only only while the query opens. Abort passes through unchanged.
        // Any other exception becomes a status message and no values, not an error dialog.
        const db::ReadOnlyScope readOnly(connection);
        rows.open();
    } catch (const Abort &) {
        throw;
    } catch (const std::exception &e) {
        core::ShowStatus(QStringLiteral("Tab SQL çalışmadı: ") + QString::fromUtf8(e.what()));
        return std::nullopt;
    }
    QStringList values;
    // Each row adds its first column as text, in the query's row order. A query with no rows gives
    // an empty list, which SetupTabs treats as a failure.
    for (rows.first(); !rows.eof(); rows.next())
        values << rows.fields(0)->asString();
    rows.close();
    return values;
}

} // namespace

void TFStdAdo::SetupTabs(int width, const QString &sql, const QStringList &fixed)
{
    // A width below 2 clears the style sheet so each tab sizes to its text. A width of 80 makes
    // every tab 80 pixels wide.
    TabG->setStyleSheet(width < 2 ? QString()
                                  : QStringLiteral("QTabBar::tab { width: %1px; }").arg(width));
    QStringList captions;
    if (!sql.trimmed().isEmpty()) {
        const auto values = tabValues(sql, listConnection());
        // The tab bar is not touched before this check, so a failed or empty query keeps the old
        // tabs and TabFiltresi. The style sheet above has already changed, though.
        if (!values || values->isEmpty())
            return;
        captions = TabCaptions(*values);
    } else {
        captions = TabCaptions(fixed, true);
    }
    // Signals stay blocked while the tabs are rebuilt and tab 0 is selected. This keeps TabGChange
    // from firing on each removal or the new selection, so setup never re-filters the list.
    const QSignalBlocker block(TabG);
    while (TabG->count())
        TabG->removeTab(0);
    for (const QString &c : captions)
        TabG->addTab(c);
    TabG->setCurrentIndex(0);
    TabG->setFixedHeight(24);
    TabG->show();
    TabFiltresi.clear();
}

void TFStdAdo::TabGChange()
{
    // The index is -1 when the bar has no tabs, and then nothing is filtered.
    if (TabG->currentIndex() < 0)
        return;
    // ChooseTab writes the new condition into TabFiltresi. The old value is kept so a failed
    // Filitrele can put it back. A false result means the list is not re-filtered.
    const QString before = TabFiltresi;
    if (!ChooseTab(TabG->tabText(TabG->currentIndex()), TabAlani, NonNumberTab::Quote,
                   TabFiltresi, {}))
        return;
    try {
        Filitrele();
    } catch (...) {
        TabFiltresi = before;
        throw;
    }
}

void TFStdAdo::SBEkFilitreClick()
{
    if (!CheckKeyPassword(QStringLiteral("Ek Filitre Şifresi")))
        return;
    const QString before = EkFilitre->text();
    const auto text = prompt::askText(lang::Tr(QStringLiteral("Ek Filitreyi Giriniz")),
                                      lang::Tr(QStringLiteral("Ek Filitre")), before);
    // Cancelling the prompt (no value) or returning the same text leaves the filter and the list
    // untouched.
    if (!text || *text == before)
        return;
    // The label holds the extra filter and is hidden when that filter is empty.
    const auto show = [this](const QString &filter) {
        EkFilitre->setText(filter);
        EkFilitre->setVisible(!filter.isEmpty());
    };
    show(*text);
    // The label is set before Filitrele runs. On any exception it goes back to the old text and
    // visibility, then the exception continues.
    try {
        Filitrele();
    } catch (...) {
        show(before);
        throw;
    }
}

} // namespace nv::forms
