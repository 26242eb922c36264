/*
 * Writes texts into the panels of the main windows' status bars, and builds and shows the session
 * summary together with a picture named after the database. SessionStatusLine picks one of three
 * line layouts depending on whether an alternate database name is set, SQL-server mode is on, or
 * neither. ShowSessionStatus puts that line in panel 1, then loads the matching ".jpg" into the
 * "MainImage" label. Every step that touches the user interface runs inside a catch of
 * std::exception.
 */
#include "forms/prompts/status_line.h"

#include "core/data/connections.h"
#include "core/data/counters.h"
#include "core/data/fsdm.h"
#include "core/data/values.h"
#include "forms/base/form_registry.h"
#include "platform/app_folder.h"
#include "platform/outside_file.h"
#include "platform/text/formats.h"
#include "platform/ui/status_bar.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPixmap>

namespace nv::forms {

namespace {

QLabel *mainImage()
{
    // A top-level form named "MainImage" that is itself a QLabel wins. Otherwise, the first
    // matching label among the children of top-level windows is used, in the order Qt lists those
    // windows.
    const QString name = QStringLiteral("MainImage");
    if (auto *label = qobject_cast<QLabel *>(FindForm(name)))
        return label;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows)
        if (auto *label = w->findChild<QLabel *>(name))
            return label;
    return nullptr;
}

} // namespace

void SetStatusText(const QString &text, int index)
{
    try {
        // Only panel 0 is blanked while translation is on. Every other index always receives the
        // text.
        const QString shown = index == 0 && core::gv().TranslationOn ? QString() : text;
        for (const QString &name : {QStringLiteral("FMain"), QStringLiteral("FMainS")}) {
            QWidget *window = FindForm(name);
            auto *bar = window ? window->findChild<ui::StatusBar *>(QStringLiteral("SB")) : nullptr;
            // A repaint happens only when the panel exists, so a bar with fewer panels than
            // `index` is left untouched.
            if (bar && bar->setPanelText(index, shown))
                bar->repaint();
        }
    } catch (const std::exception &) {
    }
}

SessionStatus SessionStatusLine()
{
    const core::DataModuleValues &v = core::gv();
    const QString user = core::FSDM ? core::FSDM->User : QString();
    // 1
    QString branch = v.UserBranchCode.isEmpty()
                         ? QStringLiteral(" All Branches ")
                         : QStringLiteral(" Branch : ") + v.UserBranchCode + u' ';
    if (!v.UserBranchList.isEmpty())
        branch = QStringLiteral(" Branches : ") + v.UserBranchList;
    // 2
    const QString head = fmt::shortDate(core::ProgramDate()) + QStringLiteral(" : ") + user +
                         QStringLiteral(" (") + QString::number(v.UserLevel) +
                         QStringLiteral(") Logged In ");
    SessionStatus out;
    // The branch part appears only in the first two layouts. The language code is upper-cased, and
    // the product version added, only in SQL-server mode.
    if (!v.AltDatabaseName.isEmpty()) {
        // 3
        out.line = head + v.AltDatabaseName + branch + v.MainCurrency + u' ' + v.LanguageCode;
        out.pictureName = v.AltDatabaseName;
    } else if (v.SqlServerMode) {
        // 4
        const QString database = core::FSDM ? core::FSDM->DB->defaultDatabase() : QString();
        out.line = head + database + branch + u' ' + v.MainCurrency + u' ' +
                   v.LanguageCode.toUpper() + QStringLiteral(" Ver : ") + v.ProductName;
        out.pictureName = database;
    } else {
        // 5
        const QString server = core::CurrentServerName();
        out.line = head + server + u' ' + v.MainCurrency + u' ' + v.LanguageCode;
        out.pictureName = server;
    }
    return out;
}

QString MainPictureFile(const QString &name)
{
    // The name comes from the data (a company's name): it may only name a file right in the
    // program folder.
    if (!isPlainFileName(name))
        return {};
    const QString path = programPath(name + QStringLiteral(".jpg"));
    // isFile() is false for a directory or a missing path, so only an existing regular file is
    // returned.
    return QFileInfo(path).isFile() ? path : QString();
}

void ShowSessionStatus()
{
    try {
        const SessionStatus status = SessionStatusLine();
        // 6
        SetStatusText(status.line, 1);
        // 7
        const QString file = MainPictureFile(status.pictureName);
        // With no file or no label, any picture already shown stays in place.
        if (file.isEmpty())
            return;
        QLabel *image = mainImage();
        if (!image)
            return;
        QPixmap picture;
        // When the read fails, `picture` stays null, and setting it clears the label's previous
        // picture.
        if (const std::optional<QByteArray> bytes = readOutsideFile(file, MaxPictureFileBytes))
            picture.loadFromData(*bytes);
        image->setPixmap(picture);
    } catch (const std::exception &) {
    }
}

} // namespace nv::forms
