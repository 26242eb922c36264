// TFStdAdo's list and detail output: the text templates of the Tsr folder (the list template
// made from a grid, the record templates), the output type choice, the print questions, the
// output dispatcher and the Excel export, and the Notepad openers of the layout and templates.
#include "forms/ado/std_ado_window.h"

#include "core/data/ddset.h"
#include "core/data/logs.h"
#include "core/data/settings.h"
#include "core/text/text_templates.h"
#include "core/data/values.h"
#include "forms/base/desktop_programs.h"
#include "forms/base/form_globals.h"
#include "forms/base/modal.h"
#include "forms/opening/form_opener.h"
#include "lang/dictionary.h"
#include "platform/error.h"
#include "platform/grid/editors/data_source.h"
#include "platform/grid/views/db_grid.h"
#include "platform/grid/controller/grid_column.h"

#include <QFileInfo>
#include <QLabel>
#include <QPointer>

namespace nv::forms {

using lang::Tr;

namespace {

// Builds the text templates behind TFStdAdo's list and record prints and routes each print through
// one dispatcher. ListTemplateLines turns grid columns into a blank line, three header lines
// chosen by SessionIsTurkish, the title, and aligned caption, dash and token rows. The writers
// create a template only when no file of that name exists, except the redesign command, which
// overwrites the list template. StdAdoReportOutput passes a template name and its datasets to the
// printText hook, and the menu openers show a file only after a system password check.
const QString kHeaderTr[] = {
    QStringLiteral(" Norvani Bilisim                                                              "
                   "         Tarih : [BUGUN   ]"),
    QStringLiteral(" [UNVAN1                                                                      "
                   "       ] Saat  : [>BUSAAT ]"),
    QStringLiteral(" [UNVAN2                                                                      "
                   "       ] Yetki.: [PYETKILI]"),
};
const QString kHeaderOther[] = {
    QStringLiteral(" Norvani                                                                      "
                   "         Date  : [BUGUN   ]"),
    QStringLiteral(" [UNVAN1                                                                      "
                   "       ] Time  : [>BUSAAT ]"),
    QStringLiteral(" [UNVAN2                                                                      "
                   "       ] User  : [PYETKILI]"),
};

// Boolean counts as a number here; ListTemplateLines marks these tokens with '>' or, when
// TranslationOn is set, with '|'.
bool isNumberToken(db::FieldKind k)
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
    case K::AutoInc:
    case K::Largeint:
        return true;
    default:
        return false;
    }
}

bool templateExists(const QString &name)
{
    return QFileInfo::exists(core::TemplatePath(name));
}

bool hasRows(const db::DataSet *ds)
{
    return ds && ds->isActive() && !ds->isEmpty();
}

// Opens a dataset for one output and closes it again when it was closed.
class OpenForOutput
{
public:
    // Opens only a closed dataset and notes it in m_opened, so the destructor closes just what
    // this guard opened; a null dataset is left alone.
    explicit OpenForOutput(db::DataSet *ds) : m_ds(ds)
    {
        if (m_ds && !m_ds->isActive()) {
            m_ds->open();
            m_opened = true;
        }
    }
    ~OpenForOutput()
    {
        if (m_opened && m_ds)
            m_ds->close();
    }
    OpenForOutput(const OpenForOutput &) = delete;
    OpenForOutput &operator=(const OpenForOutput &) = delete;

private:
    QPointer<db::DataSet> m_ds;
    bool m_opened = false;
};

// A set recordTemplate hook takes over entirely. Otherwise the file is the first 8 characters of
// formName plus .Rpf, e.g. TFStdAdoDemo gives TFStdAdo.Rpf; an existing file is kept, else one
// 'KOD       :        [KOD]' line is written per field.
void ensureRecordTemplate(db::DataSet *ds, const QString &formName)
{
    if (const auto &hook = stdAdoOutputHooks().recordTemplate) {
        hook(ds, formName);
        return;
    }
    const QString name = formName.left(8) + QStringLiteral(".Rpf");
    if (templateExists(name))
        return;
    QStringList lines;
    for (int i = 0; i < ds->fieldCount(); ++i) {
        const QString f = ds->fields(i)->fieldName();
        lines << f + QStringLiteral("       :        [") + f + u']';
    }
    core::SaveTextTemplate(name, lines);
}

} // namespace

// Header and detail may be one dataset, as the list prints pass; with no printText hook it throws
// an Error naming the template.
void StdAdoReportOutput(const QString &templateName, db::DataSet *header, db::DataSet *detail)
{
    const auto &dispatch = stdAdoHooks().printText;
    if (!dispatch)
        throw Error(QStringLiteral("Rapor çalıştırılamıyor: ") + templateName);
    dispatch(templateName, header, detail);
}

// An empty code counts as Turkish; spaces and case are ignored, so ' tr ' matches.
bool SessionIsTurkish()
{
    const QString code = core::gv().LanguageCode.trimmed().toUpper();
    return code.isEmpty() || code == QLatin1String("TR") || code == QLatin1String("TURKISH");
}

QStringList ListTemplateLines(const QList<grid::GridColumn *> &columns, const QString &title,
                              bool turkish, bool pipeTokens)
{
    QStringList lines{QString()};
    for (const QString &header : turkish ? kHeaderTr : kHeaderOther)
        lines << header;
    lines << u' ' + title << QString();
    QString titles, dashes, cells;
    for (grid::GridColumn *c : columns) {
        QString token = c->fieldName();
        if (const db::Field *f = c->field(); f && isNumberToken(f->dataType()))
            token.prepend(pipeTokens ? u'|' : u'>');
        // w is the pixel width over 8 but at least the token plus its two brackets, and each
        // column takes 1 + w characters in all three rows. Example: a 96-pixel numeric TUTAR
        // column gives token '>TUTAR', w = max(12, 8) = 12, 12 dashes and cell ' [>TUTAR    ]'.
        int w = std::max(c->width() / 8, int(token.size()) + 2);
        const QString upper = token.toUpper();
        // A field named TARIH, with either capital I, gets at least 10 characters.
        if (upper == QLatin1String("TARIH") || upper == QStringLiteral("TARİH"))
            w = std::max(w, 10);
        titles += u' ' + c->caption().left(w).leftJustified(w);
        dashes += u' ' + QString(w, u'-');
        cells += QStringLiteral(" [") + token.leftJustified(w - 2) + u']';
    }
    // mid(1) drops the leading space so '{' takes its place and the token row stays aligned with
    // the caption row; the tokens are cut to 1000 characters.
    lines << titles << dashes << u'{' + cells.mid(1).left(1000) + u'}';
    return lines;
}

// Returns false and writes nothing when the template exists, true after writing.
bool WriteListTemplate(grid::DBGrid *grid, const QString &templateName, const QString &title)
{
    if (templateExists(templateName))
        return false;
    core::SaveTextTemplate(templateName,
                           ListTemplateLines(grid->controller()->columns(), title,
                                             SessionIsTurkish(), core::gv().TranslationOn));
    return true;
}

// Names take the first 8 characters of objectName, so forms sharing them share templates; the
// detail names put D before 7 characters to stay 8 long.
QString TFStdAdo::ListTemplateName() const
{
    return objectName().left(8) + QStringLiteral(".Lst");
}

QString TFStdAdo::RecordTemplateName() const
{
    return objectName().left(8) + QStringLiteral(".Rpf");
}

QString TFStdAdo::DetailListTemplateName() const
{
    return u'D' + objectName().left(7) + QStringLiteral(".Lst");
}

QString TFStdAdo::DetailRecordTemplateName() const
{
    return u'D' + objectName().left(7) + QStringLiteral(".Rpf");
}

void TFStdAdo::RaporOlustur(grid::DBGrid *grid)
{
    WriteListTemplate(grid, ListTemplateName(), CTSG);
}

void TFStdAdo::ListektsnOtomaikDizaynEt1Click()
{
    if (!core::Confirm(QStringLiteral("Mevcut Forma Göre Liste Çıktı Dizaynı Yeniden Yapılacak")))
        return;
    // Written over in one step: the old template stays whole until the new one is complete.
    core::SaveTextTemplate(ListTemplateName(),
                           ListTemplateLines(DBG->controller()->columns(), CTSG, SessionIsTurkish(),
                                             core::gv().TranslationOn));
    core::ShowMsg(QStringLiteral("Mevcut Forma Göre Liste Çıktı Dizaynı Yapıldı"));
}

// Needs the TFLCTuru chooser not cancelled and a yes to the question, and makes the list template
// first if it is missing. tDBG is then printed as both header and detail with only the fields of
// the grid's columns visible.
void TFStdAdo::ReportClick()
{
    QPointer<QWidget> chooser;
    if (ShowFormModalWithRights(QStringLiteral("TFLCTuru"), &chooser, 0, this) == mrCancel)
        return;
    if (!hasRows(tDBG))
        core::ShowError(QStringLiteral("Yazdırılacak Kayıt Yok ! "));
    RaporOlustur(DBG);
    const QString caption = Panel1->text();
    if (!core::AskYesNo(caption + u' ' + Tr(QStringLiteral("Yazdırılacaktır. Emin misiniz ? "))))
        return;
    // Only the fields of the list's columns go out; afterwards every field shows again.
    struct Back
    {
        core::TDDSet *list;
        // Runs on any exit after construction, a throwing output included, so every field ends
        // visible, even one hidden before the report, and controls come back.
        ~Back()
        {
            for (int i = 0; i < list->fieldCount(); ++i)
                list->fields(i)->visible = true;
            list->enableControls();
        }
    } back{tDBG};
    tDBG->disableControls();
    core::gv().ReportTitleText = caption;
    for (int i = 0; i < tDBG->fieldCount(); ++i)
        tDBG->fields(i)->visible = false;
    // Columns with no matching field in tDBG stay out of the output.
    for (grid::GridColumn *c : DBG->controller()->columns())
        if (db::Field *f = tDBG->findField(c->fieldName()))
            f->visible = true;
    StdAdoReportOutput(ListTemplateName(), tDBG, tDBG);
}

// Needs master rows and a detail dataset. A missing detail template gets one line per field, the
// name padded to 20; a closed detail is opened only for this call.
void TFStdAdo::BitBtn7Click()
{
    db::DataSet *d = detailDataSet();
    if (!hasRows(tDBG) || !d)
        return;
    OpenForOutput open(d);
    const QString name = DetailRecordTemplateName();
    if (!templateExists(name)) {
        QStringList lines;
        for (int i = 0; i < d->fieldCount(); ++i) {
            const QString f = d->fields(i)->fieldName();
            lines << f.leftJustified(20) + QStringLiteral(" : [") + f + u']';
        }
        core::SaveTextTemplate(name, lines);
    }
    if (core::AskYesNo(QStringLiteral("Kayıt Yazdırılacaktır. Emin misiniz ? ")))
        StdAdoReportOutput(name, d, d);
}

// Excel is the default: any setting but '0', a missing one reading as '1', sends the detail to
// Excel and skips the template print.
void TFStdAdo::BitBtn8Click()
{
    db::DataSet *d = detailDataSet();
    if (!hasRows(d))
        core::ShowError(QStringLiteral("Gönderilecek Kayıt Yok ! "));
    const QString caption = Panel1->text();
    if (core::ReadConfig(QStringLiteral("StdForm"), QStringLiteral("Detay Listede Excel Aktif"),
                         QStringLiteral("1")) != QLatin1String("0")) {
        SendToExcel(d, caption);
        return;
    }
    const QString name = DetailListTemplateName();
    const QString title = caption + QStringLiteral(" Raporu");
    if (const auto &hook = stdAdoOutputHooks().listTemplate)
        hook(DBD, name, title);
    else
        WriteListTemplate(DBD, name, title);
    if (core::AskYesNo(caption + u' ' + Tr(QStringLiteral("Yazdırılacaktır. Emin misiniz ? "))))
        StdAdoReportOutput(name, d, d);
}

// The record template is ensured before the question, so it exists even if the user declines; a
// null d is passed to the print and ignored by OpenForOutput.
void TFStdAdo::IslemleriIleYazdir()
{
    if (!hasRows(tDBG))
        return;
    ensureRecordTemplate(tDBG, objectName());
    if (!core::Confirm(QStringLiteral("Kayıt Yazdırılacaktır. Emin misiniz ? ")))
        return;
    db::DataSet *d = detailDataSet();
    OpenForOutput open(d);
    StdAdoReportOutput(RecordTemplateName(), tDBG, d);
}

namespace {

void openAfterPassword(const QString &path)
{
    if (CheckSystemPassword())
        OpenInNotepad(path);
}

} // namespace

void TFStdAdo::ListeAlanlar1Click()
{
    openAfterPassword(LayoutFilePath());
}

void TFStdAdo::RaporFormat1Click()
{
    openAfterPassword(core::TemplatePath(ListTemplateName()));
}

void TFStdAdo::YazdrFormat1Click()
{
    openAfterPassword(core::TemplatePath(RecordTemplateName()));
}

void TFStdAdo::DetayRaporFormu1Click()
{
    openAfterPassword(core::TemplatePath(DetailListTemplateName()));
}

void TFStdAdo::DetayYazdrFormu1Click()
{
    openAfterPassword(core::TemplatePath(DetailRecordTemplateName()));
}

} // namespace nv::forms
