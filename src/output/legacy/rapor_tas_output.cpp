// The designer's grid output and its translation: the workbook and HTML exports, the Excel
// export of the dataset, the print preview, the saved views in RprX and the English captions.
#include "output/legacy/rapor_tas.h"

#include "core/data/ddset.h"
#include "core/data/fsdm.h"
#include "core/data/logs.h"
#include "forms/base/desktop_programs.h"
#include "forms/list/list_export_names.h"
#include "forms/prompts/input_prompts.h"
#include "lang/dictionary.h"
#include "output/export/excel_export.h"
#include "output/values/output_state.h"
#include "output/legacy/rapor_tas_rules.h"
#include "platform/app_folder.h"
#include "platform/db/dataset_field.h"
#include "platform/error.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/export/grid_export.h"
#include "platform/grid/layouts/grid_layout_store.h"
#include "platform/grid/export/grid_print_link.h"
#include "platform/grid/views/table_view.h"
#include "platform/grid/xlsx/grid_xlsx_export.h"
#include "platform/ini/ini_file.h"
#include "platform/ui/prompt.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSignalBlocker>

namespace nv::output {

namespace {

// Section and key of a saved view file that hold the SQL line; GorunumKaydet writes them after the
// grid layout, and GorunumAc reads them before the layout is restored.
const QString kViewSection = QStringLiteral("Rapor Tasarim");
const QString kViewSqlKey = QStringLiteral("SQL");

} // namespace

// --- exports -----------------------------------------------------------------------------------

void TFRaporTas::exportGrid(bool html)
{
    // Both exports write into the program folder under the window caption made into a file name,
    // so exporting the same caption twice writes the same path.
    const grid::GridController &c = *DBG->controller();
    // The caption as one file name of the program folder.
    const QString folder = programFolder();
    const QString path = folder + forms::ExportCaption(windowTitle().trimmed()) +
                         (html ? QStringLiteral(".html") : QStringLiteral(".xlsx"));
    if (html)
        grid::exportHtml(c, path);
    else
        grid::exportWorkbook(c, path);
    WaitBeforeOpening(OpenDelayMs);
    forms::OpenDocument(path, folder);
}

// Exports the grid controller's contents as a workbook, whereas ANorvaniExcelExecute exports the
// dataset itself.
void TFRaporTas::ExcelStd()
{
    exportGrid(false);
}

void TFRaporTas::HTMLGonder()
{
    exportGrid(true);
}

void TFRaporTas::ANorvaniExcelExecute()
{
    if (!q->isActive())
        core::ShowError(QStringLiteral("Önce SQL i Yazıp, Çalıştırmalısınız."));
    const grid::GridController *g = DBG->controller();
    // Runs on every exit, including a throw from the export: every field becomes visible again and
    // every stacked override cursor is popped.
    const auto restore = qScopeGuard([this] {
        for (int i = 0; i < q->fieldCount(); ++i)
            q->fields(i)->visible = true;
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    });
    // Each dataset field is marked visible only when the grid has a column of the same field name
    // and that column is visible; a field without a column is hidden. ExportGridToExcel then gets
    // the dataset with these marks.
    for (int i = 0; i < q->fieldCount(); ++i) {
        db::Field *f = q->fields(i);
        const grid::GridColumn *column = g->columnByFieldName(f->fieldName());
        f->visible = column && column->visible();
    }
    ExportGridToExcel(q, windowTitle());
}

// --- print ---------------------------------------------------------------------------------------

std::unique_ptr<grid::GridPrintLink> TFRaporTas::makePrintLink() const
{
    // Landscape A4, shrunk to the page width, with the designer's title in 12 point and a page
    // counter at the right of the footer.
    auto link = std::make_unique<grid::GridPrintLink>(DBG->controller());
    grid::PrintSettings &s = link->settings;
    s.setPaperCode(grid::paperCodeA4);
    s.orientation = QPageLayout::Landscape;
    s.marginLeft = s.marginRight = 6000;
    s.marginTop = s.marginBottom = 12700;
    s.footer.right = QStringLiteral("[Page # of Pages #]");
    s.shrinkToPageWidth = true;
    s.title = EBaslik->text();
    s.titleFont.setPointSize(12);
    return link;
}

void TFRaporTas::Yazdir()
{
    // The link lives only for the preview call and is destroyed when it returns.
    makePrintLink()->preview(this);
}

// --- saved views -------------------------------------------------------------------------------

QString TFRaporTas::viewFolder() const
{
    return ensureProgramFolder(QStringLiteral("RprX"));
}

void TFRaporTas::GorunumKaydet()
{
    const QString title = EBaslik->text();
    // A blank title is refused because the title becomes the file name.
    if (title.trimmed().isEmpty()) {
        core::ShowWarning(QStringLiteral("Lütfen Rapor Adını/Başlığını Giriniz"));
        EBaslik->setFocus();
        return;
    }
    if (!core::Confirm(title + QStringLiteral(" Adlı Rapor Tasarımı Saklanacak ; Emin misiniz ?")))
        return;
    // The title as one file name of the folder.
    const QString path = viewFolder() + forms::ExportCaption(title);
    if (QFileInfo::exists(path) &&
        !core::Confirm(title + QStringLiteral(" Eski Tasarımın Üzerine Kopyalanacak ; Emin misiniz ?")))
        return;
    ini::IniFile file(path);
    grid::layout::saveView(file, *DBG->controller());
    file.writeString(kViewSection, kViewSqlKey, firstLine());
    // A failed flush throws with the path in native separators.
    if (!file.flush())
        throw Error(QDir::toNativeSeparators(path) + QStringLiteral(" yazılamadı"));
}

void TFRaporTas::GorunumAc()
{
    const std::optional<QString> chosen = prompt::askOpenFile(
        QString(), QStringLiteral("Rapor Tasarımları (*)"), viewFolder());
    if (!chosen)
        return;
    const ini::IniFile file(*chosen);
    // The saved SQL becomes the editor's only line and is run first, so the grid has the query's
    // columns before the layout is applied.
    setEditorLines({file.readString(kViewSection, kViewSqlKey)});
    SQLCalistir();
    // Columns the view names and the rows do not bring are made, so that they come back.
    grid::GridController &g = *DBG->controller();
    const QString section = grid::layout::sectionOf(g);
    const QString suffix = QStringLiteral(".Index");
    // Every key of the layout section that ends in ".Index", in any case, names a column: a key
    // "AMOUNT.Index" yields AMOUNT, which is added when the grid lacks it. A bare ".Index" yields
    // an empty name and is skipped.
    for (const QString &key : file.keys(section))
        if (key.endsWith(suffix, Qt::CaseInsensitive)) {
            const QString field = key.chopped(suffix.size());
            if (!field.isEmpty() && !g.columnByFieldName(field))
                g.addColumn(field);
        }
    grid::layout::restoreView(file, g);
    {
        // The box follows the restored auto-width with its signals blocked, so no signal of the
        // box fires while it is set.
        const QSignalBlocker block(CBOto);
        CBOto->setChecked(g.columnAutoWidth());
    }
    // The title becomes the chosen file's name, which for a file GorunumKaydet wrote is the
    // caption-made name rather than the typed title.
    EBaslik->setText(QFileInfo(*chosen).fileName());
}

// --- English -------------------------------------------------------------------------------------

QString TFRaporTas::translateText(const QString &text)
{
    // The lookup key is the normalized text in upper case; text that normalizes to nothing comes
    // back unchanged, without a prompt.
    const QString key = lang::NormalizeKey(text).toUpper();
    if (key.isEmpty())
        return text;
    const QString code = QStringLiteral("EN");
    // The stored translation, if any, is offered as the dialog's starting answer.
    QString answer = lang::TranslateSentence(key, code);
    bool all = false;
    // A cancel or an empty answer keeps the text, and nothing is recorded.
    if (!forms::AskTextWithCheckbox(QStringLiteral("EN Translation"), text.trimmed(), answer, all) ||
        answer.isEmpty())
        return text;
    StoreSentenceTranslation(*core::DataModule().DBSetup, key, code, answer);
    // The answer is recorded under the key for EN and returned fitted to the original length: a
    // 12-character caption answered with 5 characters gives those 5 plus 7 blanks.
    return FitTranslation(answer, int(text.size()));
}

void TFRaporTas::DilDegistir()
{
    const QStringList before = editorLines();
    QStringList lines = before;
    // Whatever the walk changed is written back on any exit, including a throw from a prompt or
    // the database, and only when the lines differ.
    const auto write = qScopeGuard([&] {
        if (lines != before)
            setEditorLines(lines);
    });
    TranslateTemplateLines(lines, [this](const QString &text) { return translateText(text); });
}

} // namespace nv::output
