/*
 * Writes default text templates into the Tsr folder, only when none exists yet under that name: a
 * field list for a data set, and a column list with a fixed three-line header for a grid.
 * TsrTemplateLines builds the grid lines without touching files; EnsureTsrTemplate feeds it the
 * grid's columns and the global language and translation settings.
 */
#include "output/default_templates.h"

#include "core/logs.h"
#include "core/text_templates.h"
#include "core/values.h"
#include "platform/app_folder.h"
#include "platform/db/dataset.h"
#include "platform/error.h"
#include "platform/grid/db_grid.h"
#include "platform/grid/grid_column.h"
#include "platform/grid/grid_controller.h"

#include <QFileInfo>

#include <algorithm>

namespace nv::output {

namespace {

// The Tsr folder is made when missing, also when the template is there already.
bool templateExists(const QString &name)
{
    ensureProgramFolder(QStringLiteral("Tsr"));
    return QFileInfo::exists(core::TemplatePath(name));
}

// The kinds whose cells are right-aligned in a generated list template.
bool isNumericCell(db::FieldKind k)
{
    using K = db::FieldKind;
    switch (k) {
    case K::Smallint:
    case K::Integer:
    case K::Word:
    case K::Boolean:
    case K::Float:
    case K::Currency:
    case K::BCD:
    case K::FMTBcd:
    case K::AutoInc:
    case K::Largeint:
        return true;
    default:
        return false;
    }
}

// A header line: the left block to column 87, the label at 88 and the cell at 96.
QString headerLine(const QString &left, const QString &label, const QString &cell)
{
    // leftJustified pads to 87 characters without cutting a longer block; with a six-character
    // label, ": " follows at 94 and the cell starts at 96.
    return left.leftJustified(87) + label + QStringLiteral(": ") + cell;
}

} // namespace

void GenerateRpfTemplate(db::DataSet *dataSet, const QString &formName)
{
    try {
        // Only the first 8 characters of the form name are kept: "FMusteriKart" gives
        // "FMusteri.Rpf".
        const QString name = formName.left(8) + QStringLiteral(".Rpf");
        if (templateExists(name))
            return;
        QStringList lines;
        for (int i = 0; i < dataSet->fieldCount(); ++i) {
            const QString f = dataSet->fields(i)->fieldName();
            // A field "ADI" gives the line "ADI       :        [ADI]".
            lines << f + QStringLiteral("       :        [") + f + u']';
        }
        core::SaveTextTemplate(name, lines);
    } catch (const Error &e) {
        // Any Error is shown as a message, and no template is written.
        core::ShowMsg(e.message());
    }
}

QStringList TsrTemplateLines(const QList<grid::GridColumn *> &columns, const QString &title,
                             const QString &languageCode, bool translating)
{
    // Only the code "TR" gets the "Tarih", "Saat" and "Yetki." labels; every other code gets the
    // English ones.
    const bool tr = languageCode == QLatin1String("TR");
    // Filled with 1 and 2, this gives "[UNVAN1" + 77 spaces + "]" and the same for UNVAN2.
    const QString unvan = QStringLiteral("[UNVAN%1") + QString(77, u' ') + u']';
    QStringList lines{QString()};
    lines << headerLine(QStringLiteral(" Norvani Bilisim"),
                        tr ? QStringLiteral("Tarih ") : QStringLiteral("Date  "),
                        QStringLiteral("[BUGUN   ]"))
          << headerLine(u' ' + unvan.arg(1), tr ? QStringLiteral("Saat  ") : QStringLiteral("Time  "),
                        QStringLiteral("[>BUSAAT ]"))
          << headerLine(u' ' + unvan.arg(2), tr ? QStringLiteral("Yetki.") : QStringLiteral("User  "),
                        QStringLiteral("[PYETKILI]"))
          << u' ' + title << QString();
    QString titles, dashes;
    QStringList cells;
    for (grid::GridColumn *c : columns) {
        const QString name = c->fieldName();
        QString token = name;
        if (const db::Field *f = c->field(); f && isNumericCell(f->dataType()))
            token.prepend(translating ? u'|' : u'>');
        // Room for the marker too: a cell wider than its title would shift every later column.
        int w = std::max(c->width() / 8, int(token.size()) + 2);
        const QString upper = name.toUpper();
        // Date columns get at least 10 characters, upper case in either spelling.
        if (upper == QLatin1String("TARIH") || upper == QStringLiteral("TARİH"))
            w = std::max(w, 10);
        titles += u' ' + c->caption().left(w).leftJustified(w);
        dashes += u' ' + QString(w, u'-');
        cells << u'[' + token.leftJustified(w - 2) + u']';
    }
    // Cells are joined by single spaces inside braces, matching the one-space gap before each
    // title and dash run.
    lines << titles << dashes << u'{' + cells.join(u' ') + u'}';
    return lines;
}

void EnsureTsrTemplate(grid::DBGrid *grid, const QString &templateName, const QString &title)
{
    if (templateExists(templateName))
        return;
    // The language code and translation flag come from the global values.
    const core::DataModuleValues &v = core::gv();
    core::SaveTextTemplate(templateName, TsrTemplateLines(grid->controller()->columns(), title,
                                                          v.LanguageCode, v.TranslationOn));
}

} // namespace nv::output
