// The list window's own tools: the dictionary, the form row and settings editors behind the
// system password, the operations menu's service items, and the handlers derived windows may
// bind (manual, address book, calculator, rights, language file, refresh and filter).
#include "forms/list/settings_filter.h"
#include "forms/list/std_list_window.h"

#include "core/data/settings.h"
#include "core/data/sql_helpers.h"
#include "core/data/values.h"
#include "forms/base/desktop_programs.h"
#include "forms/base/form_globals.h"
#include "forms/base/lang_dict.h"
#include "forms/opening/form_opener.h"
#include "platform/app_folder.h"

#include <QMenu>
#include <QScopeGuard>

namespace nv::forms {

void TFStdDev::ADilTabloExecute()
{
    LangDictAc(this);
}

void TFStdDev::AFormTasAcExecute()
{
    if (!CheckSystemPassword())
        return;
    // On its record page, on this window's FORMLAR row.
    OpenForm(QStringLiteral("TFFormList"), nullptr, 1,
             QStringLiteral("FORMADI=") + core::SqlQuote(objectName().toUpper()), true, this);
}

void TFStdDev::btnFormCalismaParametreleriClick()
{
    if (!CheckSystemPassword())
        return;
    // Changed settings are read again, also when the editor failed.
    const auto reread = qScopeGuard([] { core::ClearConfigCache(); });
    OpenForm(QStringLiteral("TFConfig"), nullptr, 0, SettingsEditorFilter(windowTitle()), true,
             this);
}

void TFStdDev::bbislemPopup()
{
    bool ok = false;
    int required = core::ReadConfig(QStringLiteral("Genel"),
                                    QStringLiteral("Yetki Seviyesi - Servisler"),
                                    QStringLiteral("0"))
                       .trimmed()
                       .toInt(&ok);
    if (!ok)
        required = 0;
    const bool allowed = core::gv().UserLevel >= required;
    for (QAction *item : bbislem->actions())
        if (item->text().contains(QLatin1String("Servis"), Qt::CaseInsensitive))
            item->setEnabled(allowed);
}

void TFStdDev::LanguageDesign1Click()
{
    OpenInNotepad(programPath(QStringLiteral("Lng/") + objectName() + QStringLiteral(".Lng")));
}

void TFStdDev::Manual1Click()
{
    OpenForm(QStringLiteral("TFManual"), nullptr, 0, QString(), true, this);
}

void TFStdDev::elefonRehberi1Click()
{
    ShowFormModalWithRights(QStringLiteral("TFRehber"), nullptr, 0, this);
}

void TFStdDev::HesapMakinesi1Click()
{
    RunCalculator();
}

void TFStdDev::YetkiTanmlar1Click()
{
    AYetkilerExecute();
}

void TFStdDev::DBGCellDblClick()
{
    action(QStringLiteral("AYenile"))->Execute();
}

void TFStdDev::SpeedButton2Click()
{
    Filitrele();
}

} // namespace nv::forms
