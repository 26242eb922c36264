/*
 * Writes default text templates into the Tsr folder only when the named one is missing. One is a
 * record form with a named cell for each dataset field. The other is a list template built from a
 * grid's columns, whose first three lines are replaced by this file's header lines. Both go
 * through templateExists, which also makes the folder.
 */
#include "output/text/default_templates.h"

#include "core/data/logs.h"
#include "core/text/text_templates.h"
#include "core/data/values.h"
#include "forms/ado/std_ado_window.h"
#include "platform/app_folder.h"
#include "platform/db/dataset.h"
#include "platform/error.h"
#include "platform/grid/views/db_grid.h"
#include "platform/grid/controller/grid_controller.h"

#include <QFileInfo>

namespace nv::output {

namespace {

// The Tsr folder is made when missing, also when the template is there already.
bool templateExists(const QString &name)
{
    ensureProgramFolder(QStringLiteral("Tsr"));
    return QFileInfo::exists(core::TemplatePath(name));
}

// A header line: the left block to column 87, the label at 88 and the cell at 96.
QString headerLine(const QString &left, const QString &label, const QString &cell)
{
    // The left block is padded to 87 characters but not cut. The UNVAN cell is 86 characters;
    // padded to 87, plus a 6-character label, ": " and a 10-character cell, it makes 105.
    return left.leftJustified(87) + label + QStringLiteral(": ") + cell;
}

} // namespace

void GenerateRpfTemplate(db::DataSet *dataSet, const QString &formName)
{
    try {
        // A form name longer than 8 characters is cut, so two forms sharing their first 8
        // characters share one template.
        const QString name = formName.left(8) + QStringLiteral(".Rpf");
        if (templateExists(name))
            return;
        QStringList lines;
        for (int i = 0; i < dataSet->fieldCount(); ++i) {
            const QString f = dataSet->fields(i)->fieldName();
            // Each field name serves as both the label and the cell's name, as in "KOD       :
            // [KOD]".
            lines << f + QStringLiteral("       :        [") + f + u']';
        }
        core::SaveTextTemplate(name, lines);
    } catch (const Error &e) {
        core::ShowMsg(e.message());
    }
}

QStringList TsrTemplateLines(const QList<grid::GridColumn *> &columns, const QString &title,
                             const QString &languageCode, bool translating)
{
    // The columns as the second window's list template has them; the header lines of this
    // generator are its own.
    QStringList lines = forms::ListTemplateLines(columns, title, true, translating);
    const bool tr = languageCode == QLatin1String("TR");
    const QString unvan = QStringLiteral(" [UNVAN%1") + QString(77, u' ') + u']';
    // Indexes 1 to 3 are overwritten, so the list from ListTemplateLines must hold at least four
    // lines.
    lines[1] = headerLine(QStringLiteral(" Norvani Bilisim"),
                          tr ? QStringLiteral("Tarih ") : QStringLiteral("Date  "),
                          QStringLiteral("[BUGUN   ]"));
    lines[2] = headerLine(unvan.arg(1), tr ? QStringLiteral("Saat  ") : QStringLiteral("Time  "),
                          QStringLiteral("[>BUSAAT ]"));
    lines[3] = headerLine(unvan.arg(2), tr ? QStringLiteral("Yetki.") : QStringLiteral("User  "),
                          QStringLiteral("[PYETKILI]"));
    return lines;
}

void EnsureTsrTemplate(grid::DBGrid *grid, const QString &templateName, const QString &title)
{
    if (templateExists(templateName))
        return;
    const core::DataModuleValues &v = core::gv();
    // The language code and the translation flag come from the session values, so the labels and
    // the numeric markers follow the current session.
    core::SaveTextTemplate(templateName, TsrTemplateLines(grid->controller()->columns(), title,
                                                          v.LanguageCode, v.TranslationOn));
}

} // namespace nv::output
