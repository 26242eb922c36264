// The designer's work on its SQL and its editor: the run, the generated template, the trial in
// the report window, the report files, the SQL built from a table, the table tools, the text
// commands, the editable list, the font and the output settings.
#include "output/legacy/rapor_tas.h"

#include "core/data/counters.h"
#include "core/data/ddset.h"
#include "core/data/fsdm.h"
#include "core/data/logs.h"
#include "core/data/settings.h"
#include "core/data/sql_helpers.h"
#include "core/text/sql_text.h"
#include "core/data/values.h"
#include "forms/list/list_export_names.h"
#include "forms/opening/form_opener.h"
#include "forms/prompts/password_prompts.h"
#include "output/legacy/filitre_window.h"
#include "output/values/output_state.h"
#include "output/legacy/rapor_tas_rules.h"
#include "output/legacy/rpr_file.h"
#include "output/legacy/rpr_sql.h"
#include "output/text/text_report_window.h"
#include "platform/app_folder.h"
#include "platform/db/connection.h"
#include "platform/db/dataset_field.h"
#include "platform/db/schema_reader.h"
#include "platform/db/xml_rowset.h"
#include "platform/error.h"
#include "platform/grid/editors/data_source.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/views/table_view.h"
#include "platform/ui/prompt.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTextCursor>

namespace nv::output {

namespace {

// Configuration group of the output settings written by CiktilariEkranda and CiktilariDos.
const QString kPrinter = QStringLiteral("Printer");
const QString kReportFilter = QStringLiteral("Rapor Dosyaları (*)");

// The hourglass for the scope.
using WaitCursor = core::SqlWaitCursor;

// Pops every override cursor, however many are stacked.
void clearBusyCursor()
{
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

db::Connection &mainConnection()
{
    return core::MainConnection();
}

// A table name typed into the table box becomes a name in SQL only when it is one.
void requireTableName(const QString &table)
{
    // BtnAlanSecClick and BitBtn2Click call this check before they use the name.
    if (!db::isPlainIdentifier(table))
        core::ShowError(QStringLiteral("Tablo adı geçersiz : ") + table);
}

} // namespace

// --- the SQL run -------------------------------------------------------------------------------

void TFRaporTas::newDataSet()
{
    // The new dataset is attached to the data source before the old one is closed and deleted, so
    // the source never refers to a deleted dataset.
    core::TDDSet *old = q;
    q = new core::TDDSet(this);
    q->setObjectName(QStringLiteral("q"));
    // Without FSDM the dataset gets no connection.
    q->setConnection(core::FSDM ? core::FSDM->DB : nullptr);
    DataSource1->setDataSet(q);
    if (old) {
        old->close();
        delete old;
    }
}

void TFRaporTas::SQLCalistir()
{
    MM->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Each run starts on a fresh dataset, so no field or row of the previous run remains in q.
    newDataSet();
    const QString line = firstLine();
    if (IsRefusedDesignerSql(line))
        core::ShowError(QStringLiteral("Bu tablolarla bu islemler yapilamaz"));
    WaitCursor wait;
    // A blank is appended so that a BUGUN at the end of the line matches the forms that need a
    // blank after it.
    QString text = ApplyDesignerDateForms(line + u' ', core::ProgramDateSql());
    text = ApplyRprPeriodMacros(text, CurrentRprPeriod());
    db::Connection &db = mainConnection();

    // Text that IsDesignerQuery does not take as a query runs as a command on the main connection.
    if (!IsDesignerQuery(text)) {
        // One command at a time, recorded before it runs; a failure is never answered as done.
        if (!core::IsSingleStatement(text, db.backend()))
            core::ShowError(QStringLiteral("Birden çok komut birlikte çalıştırılmaz : ") +
                            text.left(200));
        core::WriteAuditLog(QStringLiteral("SQL"), QString(), QStringLiteral("UPDDEL"),
                            text.left(100));
        try {
            // Abort passes through unchanged; any other exception is handled with the statement
            // appended and turned into Abort, so the success message is not shown after a failure.
            db.execute(text);
        } catch (const Abort &) {
            throw;
        } catch (const std::exception &e) {
            core::HandleError(exceptionText(e) + u' ' + text);
            throw Abort();
        }
        core::ShowMsg(QStringLiteral("İşlem Başarıyla Tamamlandı"));
        return;
    }

    const int timeout = core::QueryTimeoutSetting();
    // The query only reads: one SELECT, opened in a read-only scope.
    if (!core::IsOneSelect(text, db.backend()))
        core::ShowError(QStringLiteral("SQL tek bir sorgu değil; çalıştırılmadı : ") +
                        text.left(200));
    // The checked text becomes the dataset's command with the configured timeout, and it is
    // audit-logged the same way a command is.
    q->setCommandText(text);
    q->setCommandTimeout(timeout);
    core::WriteAuditLog(QStringLiteral("SQL"), QString(), QStringLiteral("UPDDEL"),
                        text.left(100));
    {
        // The read-only scope covers only the open.
        const db::ReadOnlyScope readOnly(&db);
        q->open();
    }
    // The grid's columns are remade from the new fields, the label shows the record count, and an
    // empty title becomes the table name plus " Listesi".
    DBG->controller()->createColumnsFromFields();
    RCLABEL->setText(QStringLiteral(" Listelenen  : ") + QString::number(q->recordCount()));
    if (EBaslik->text().isEmpty())
        EBaslik->setText(q->TableNameFind() + QStringLiteral(" Listesi"));
    cb1Click();
}

// --- the generated template ----------------------------------------------------------------------

void TFRaporTas::SablonuOlustur()
{
    if (!q->isActive())
        core::ShowError(QStringLiteral("Önce SQL i Yazıp, Çalıştırmalısınız."));
    QStringList lines = editorLines();
    // An editor of four or more lines counts as an earlier design, and the template is appended
    // below it only after confirmation.
    if (lines.size() >= 4 &&
        !core::Confirm(QStringLiteral("Önceki Tasarım Silinmemiş ; Emin misiniz ?  ")))
        return;
    QList<TemplateColumn> columns;
    for (grid::GridColumn *c : DBG->controller()->shownColumns()) {
        TemplateColumn t;
        // The names as the program writes them (PostgreSQL folds them to lower case).
        t.fieldName = c->fieldName().toUpper();
        t.caption = c->caption();
        // A caption that differs from the field name only in case is replaced by the upper-case
        // name, e.g. field tutar captioned "Tutar" prints "TUTAR".
        if (t.caption.compare(t.fieldName, Qt::CaseInsensitive) == 0)
            t.caption = t.fieldName;
        // A column without a dataset field keeps the Unknown kind, so its mark is the bare name.
        if (const db::Field *f = c->field())
            t.kind = f->dataType();
        t.pixels = c->width();
        columns << t;
    }
    lines += GenerateTemplate(columns);
    setEditorLines(lines);
}

// --- the trial, the files --------------------------------------------------------------------------

void TFRaporTas::RaporuGoster()
{
    WaitCursor wait;
    // Controls are disabled while the file is written and the report window is shown; the guard
    // enables them again on any exit.
    q->disableControls();
    const auto enable = qScopeGuard([this] { q->enableControls(); });
    // The report file is named after the user; the user's code stays as it is.
    const QString user = core::FSDM ? core::FSDM->User.left(8) : QString();
    const QString name = user.isEmpty() ? QStringLiteral("Rapor") : forms::ExportCaption(user);
    // The editor's lines go to the report folder under the user's first eight characters made into
    // a file name, or "Rapor" when there is no user. The report window is given the same name.
    WriteRprLines(core::RPRFolder() + name, editorLines());
    auto *report = forms::MakeForm<TFFilitre>(this);
    report->RaporAdi = name;
    forms::ShowModalAndFree(report);
}

void TFRaporTas::TasarimiKaydet()
{
    // The dialog proposes, inside the report folder, the file name of the report last opened by
    // RaporuSec.
    const QString folder = ensureProgramFolder(core::gv().RprFolderName);
    const std::optional<QString> chosen = prompt::askSaveFile(
        QString(), kReportFilter,
        folder + QFileInfo(outputState().openDialogFileName).fileName());
    if (!chosen)
        return;
    WriteRprLines(*chosen, editorLines());
}

void TFRaporTas::RaporuSec()
{
    // Runs on every exit, including a cancel or a failed read: the editor and the ruler get the
    // Lucida Console family at their current size.
    const auto font = qScopeGuard([this] {
        QFont f = MM->font();
        f.setFamily(QStringLiteral("Lucida Console"));
        MM->setFont(f);
        Cetvel->setFont(f);
    });
    const std::optional<QString> chosen =
        prompt::askOpenFile(QString(), kReportFilter, ensureProgramFolder(QStringLiteral("Rpr")));
    if (!chosen)
        return;
    // The path is kept before reading, so TasarimiKaydet proposes it even when the read fails.
    outputState().openDialogFileName = *chosen;
    const std::optional<QStringList> lines = ReadRprLines(*chosen);
    if (!lines)
        throw Error(QStringLiteral("Rapor dosyası okunamadı : ") + *chosen);
    setEditorLines(*lines);
}

void TFRaporTas::YeniRapor()
{
    if (!core::Confirm(QStringLiteral("Değişiklikleri Kaydetmediyseniz Kaybolacaktır  ; Emin misiniz ?")))
        return;
    // Only the editor and the dataset are cleared here.
    MM->clear();
    q->close();
}

void TFRaporTas::KapatClick()
{
    if (core::Confirm(
            QStringLiteral("Kapatılınca Kaydetmediğiniz Değişiklikler Kaybolacaktır  ; Emin misiniz ?")))
        close();
}

// --- the SQL of a table ------------------------------------------------------------------------

void TFRaporTas::SQLOlustur()
{
    const QString table = tableCB->currentText();
    // The typed text must match one of the listed tables exactly.
    if (table.isEmpty() || tableCB->findText(table) < 0)
        return;
    if (!editorLines().isEmpty() &&
        !core::Confirm(QStringLiteral("SQL Yeniden Oluşturulacaktır ; Emin misiniz ?")))
        return;
    // Every exit below pops all override cursors.
    const auto cursor = qScopeGuard([] { clearBusyCursor(); });
    MM->clear();
    // The editor is emptied first, so any first line present once the chooser closes comes from
    // the chooser.
    BtnAlanSecClick();
    // The chooser closed without writing a SELECT: there is nothing to run.
    if (firstLine().trimmed().isEmpty())
        return;
    if (!core::Confirm(QStringLiteral("SQL Oluşturuldu, Çalıştırılacaktır ; Devam Edilsin mi ?")))
        return;
    // Each step runs only after its own confirmation. Declining a step stops the chain and skips
    // the closing reminder, while declining only the preview still shows it.
    SQLCalistir();
    if (!core::Confirm(
            QStringLiteral("SQL Çalıştırıldı, Rapor Şablonu Oluşturulacaktır ; Devam Edilsin mi ?")))
        return;
    SablonuOlustur();
    if (core::Confirm(
            QStringLiteral("Rapor Tasarımı Tamamlandı , Rapor Örneğini Görmek İster misiniz ?")))
        RaporuGoster();
    core::ShowMsg(QStringLiteral("Gerekli Değişiklikleri Yaptıktan Sonra Tasarımı Kaydetmeyi Unutmayınız"));
}

void TFRaporTas::TabloListesi()
{
    // The typed text is kept while the list is refilled.
    const QString typed = tableCB->currentText();
    const QStringList tables = db::SchemaReader::create(mainConnection())->tables();
    tableCB->clear();
    tableCB->addItems(tables);
    tableCB->setEditText(typed);
    DataSource1->setDataSet(q);
}

void TFRaporTas::BtnAlanSecClick()
{
    requireTableName(tableCB->currentText());
    forms::ShowFormModalWithRights(QStringLiteral("TFAlanSec"), nullptr, 0, this);
}

void TFRaporTas::BitBtn2Click()
{
    if (!core::Confirm(QStringLiteral("Tablo Yapısı Tasarım Alanına Yazdırılacaktır ; Emin misiniz ?")))
        return;
    const QString table = tableCB->currentText();
    requireTableName(table);
    q->close();
    q->setCommandText(QString());
    q->eTableName = table;
    // With no command text, the dataset opens on eTableName.
    q->open();
    // A query's fields know no identity and, on PostgreSQL, no text length: the catalogue
    // tells them.
    const QList<db::ColumnFacts> facts = db::SchemaReader::create(mainConnection())->columns(table);
    QList<StructureField> fields;
    for (int i = 0; i < q->fieldCount(); ++i) {
        const db::Field *f = q->fields(i);
        StructureField field{f->fieldName().toUpper(), f->dataType(), f->size()};
        // Every catalogue entry that sameName matches to the field is applied: identity makes it
        // AutoNumber, and a positive size replaces the field's own. A text field of size 0 with a
        // catalogue size of 40 lists as String(40).
        for (const db::ColumnFacts &c : facts) {
            if (!db::sameName(c.name, f->fieldName()))
                continue;
            if (c.identity)
                field.kind = db::FieldKind::AutoInc;
            if (c.size > 0)
                field.size = c.size;
        }
        fields << field;
    }
    setEditorLines(TableStructureLines(table, fields));
}

// --- editing ---------------------------------------------------------------------------------

namespace {

// The selection of the editor replaced by `edit` of it, and selected again.
void editSelection(QPlainTextEdit *editor, QString (*edit)(const QString &))
{
    QTextCursor c = editor->textCursor();
    if (!c.hasSelection())
        return;
    // The start is taken before the insert, because inserting replaces the selection and collapses
    // the cursor; the new text is then selected from the start over its own length.
    const int start = c.selectionStart();
    const QString text = edit(c.selectedText());
    c.insertText(text);
    c.setPosition(start);
    c.setPosition(start + int(text.size()), QTextCursor::KeepAnchor);
    editor->setTextCursor(c);
}

} // namespace

void TFRaporTas::SatirlariBirlestir()
{
    editSelection(MM, &JoinedLines);
}

void TFRaporTas::BuyukHarfeCevir()
{
    editSelection(MM, &UpperLatinLetters);
}

void TFRaporTas::ListeDegisiklik()
{
    QAction *item = menuItem(QStringLiteral("ListeDegisiklikYapilabilir1"));
    // The menu item is set to the stored state on every exit, a refusal included.
    const auto shown = qScopeGuard([this, item] { item->setChecked(m_listEditable); });
    // Users at level 6 or below are refused before the password is asked.
    if (core::gv().UserLevel <= 6)
        throw Error(QStringLiteral("Yetki Seviyeni Yetersiz !"));
    if (!forms::AskSystemPassword())
        throw Error(QStringLiteral("Şifreyi Bilmiyorsunuz !"));
    // The flag switches the grid's editing and appending together.
    m_listEditable = !m_listEditable;
    grid::GridController *g = DBG->controller();
    g->setEditing(m_listEditable);
    g->setAppending(m_listEditable);
}

void TFRaporTas::FontDegistir()
{
    // The ruler takes the editor's font only when AskScreenOutputFont returns true.
    if (AskScreenOutputFont(MM))
        Cetvel->setFont(MM->font());
}

void TFRaporTas::CiktilariEkranda()
{
    // The screen key is written with WriteConfig here, while CiktilariDos writes both of its keys
    // with WritePcConfig.
    core::WriteConfig(kPrinter, QStringLiteral("Çıktıyı Ekranda Göster"), QStringLiteral("1"));
}

void TFRaporTas::CiktilariDos()
{
    core::WritePcConfig(kPrinter, QStringLiteral("Çıktıyı Ekranda Göster"), QStringLiteral("0"));
    core::WritePcConfig(kPrinter, QStringLiteral("Dos Çıktısı Kullan"), QStringLiteral("1"));
}

void TFRaporTas::XMLOlarakKaydet()
{
    if (!q->isActive())
        core::ShowError(QStringLiteral("Önce SQL i Yazıp, Çalıştırmalısınız."));
    // The rows go to Rapor.XML in the program folder.
    db::saveDataSetXml(*q, programFolder() + QStringLiteral("Rapor.XML"));
}

void TFRaporTas::RefreshColumns()
{
    // Columns are remade only from an open dataset.
    if (q->isActive())
        DBG->controller()->createColumnsFromFields();
}

void TFRaporTas::OtoGenislik()
{
    DBG->controller()->bestFitAll();
}

void TFRaporTas::CBOtoClick()
{
    DBG->controller()->setColumnAutoWidth(CBOto->isChecked());
}

} // namespace nv::output
