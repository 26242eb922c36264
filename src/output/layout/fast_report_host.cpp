/*
 * Hosts the report engine for the program: it binds datasets to a fixed list of source names,
 * registers script functions, fills the standard header objects and runs prepare, preview, print,
 * mail, export and design. DetailRowsSource wraps a detail query and shows only the rows whose key
 * fields match the current row of the dataset bound to "frDB". It re-reads that master each time
 * the report restarts the detail. Whether the layout has been prepared is cached in
 * m_preparedLayout. Binding, detail queries, loading, clearing and standard filling reset it, so
 * the next output call prepares again. The mail export fields use "." as their "not given" marker
 * and are put back to it after each send.
 */
#include "output/layout/fast_report_host.h"

#include "core/text/amount_words.h"
#include "core/data/ddset.h"
#include "core/data/fsdm.h"
#include "core/data/logs.h"
#include "core/data/norvani_db.h"
#include "core/data/settings.h"
#include "core/data/sql_helpers.h"
#include "core/text/sql_text.h"
#include "core/data/values.h"
#include "lang/dictionary.h"
#include "lang/form_translate.h"
#include "output/mail/mail_program.h"
#include "output/values/output_state.h"
#include "platform/app_folder.h"
#include "platform/db/connection.h"
#include "platform/error.h"
#include "platform/report/report_file.h"

#include <QDir>
#include <QFileInfo>

namespace nv::output {

namespace {

// Settings section holding the SMTP values that SetMailExportInfo copies into the mail export
// fields.
const QString kMailSection = QStringLiteral("MailServer");

// Reads the trimmed text of a field on the current row. It gives an empty string when the dataset
// is null, inactive or at eof, or lacks the field, so mail recipients can fall through to the next
// choice.
QString fieldText(db::DataSet *ds, const QString &name)
{
    if (!ds || !ds->isActive() || ds->eof())
        return {};
    db::Field *f = ds->findField(name);
    return f ? f->asString().trimmed() : QString();
}

// Values of a master and a detail field are the same key: numbers by value, else texts.
bool sameKey(const QVariant &a, const QVariant &b)
{
    // A null key matches nothing, so a detail row with an empty key is never joined to a master
    // whose key is also empty.
    if (a.isNull() || b.isNull())
        return false;
    // When both sides convert to a number, they are compared as doubles: master 12 and detail text
    // "12.0" match. Otherwise the trimmed texts are compared, so "AB " matches "AB".
    bool okA = false, okB = false;
    const double da = a.toDouble(&okA);
    const double dbl = b.toDouble(&okB);
    if (okA && okB)
        return da == dbl;
    return a.toString().trimmed() == b.toString().trimmed();
}

// Splits a ";" list, trimming each name and dropping empty parts: "ID; KOD;;" gives ["ID", "KOD"].
QStringList fieldList(const QString &text)
{
    QStringList out;
    for (const QString &part : text.split(u';'))
        if (!part.trimmed().isEmpty())
            out << part.trimmed();
    return out;
}

} // namespace

// --- DetailRowsSource ----------------------------------------------------------------------

DetailRowsSource::DetailRowsSource(db::DataSet *detail, std::function<db::DataSet *()> master,
                                   QStringList masterFields, QStringList detailFields)
    : m_inner(detail), m_detail(detail), m_master(std::move(master)),
      m_masterFields(std::move(masterFields)), m_detailFields(std::move(detailFields))
{
}

// Collects the detail row indices whose key columns all equal the master's current key values.
// Only the first min(masterFields, detailFields) names pair up, and any extra names are ignored. A
// missing field on either side throws rather than matching nothing.
std::vector<int> DetailRowsSource::matchingRows() const
{
    std::vector<int> rows;
    if (!m_detail || !m_detail->isActive())
        return rows;
    db::DataSet *master = m_master ? m_master() : nullptr;
    const int n = m_detail->recordCount();
    const qsizetype pairs = std::min(m_masterFields.size(), m_detailFields.size());
    // With no master, an inactive or exhausted master, or no field pairs, the detail is not
    // filtered and every row is returned.
    if (!master || !master->isActive() || master->eof() || pairs == 0) {
        // Without a master key every row is the detail's.
        for (int r = 0; r < n; ++r)
            rows.push_back(r);
        return rows;
    }
    QVariantList keys;
    QList<int> columns;
    for (qsizetype i = 0; i < pairs; ++i) {
        db::Field *mf = master->findField(m_masterFields[i]);
        db::Field *df = m_detail->findField(m_detailFields[i]);
        if (!mf || !df)
            throw Error(QStringLiteral("Detay alanı bulunamadı : ") + m_masterFields[i] + u'/'
                        + m_detailFields[i]);
        keys << mf->value();
        columns << df->index();
    }
    for (int r = 0; r < n; ++r) {
        bool all = true;
        for (qsizetype i = 0; i < keys.size() && all; ++i)
            all = sameKey(keys[i], m_detail->fieldValue(r, columns[i]));
        if (all)
            rows.push_back(r);
    }
    return rows;
}

// Positions the real detail dataset on the current matched row. Past the last match it does not
// move, and the dataset stays on the last row it showed.
void DetailRowsSource::moveToMatch()
{
    if (m_detail && m_at < m_rows.size())
        m_detail->moveTo(m_rows[m_at]);
}

void DetailRowsSource::first()
{
    // The match list is rebuilt here and only here. Each time the report starts a detail walk for
    // a new master row, it must call first, or it keeps seeing the previous master's rows.
    m_rows = matchingRows();
    m_at = 0;
    m_started = true;
    moveToMatch();
}

void DetailRowsSource::next()
{
    // The index stops at the end of the list, so extra calls to next leave eof true and do not
    // overflow.
    if (m_at < m_rows.size())
        ++m_at;
    moveToMatch();
}

bool DetailRowsSource::eof() const
{
    // Before the first call to first, the source reports eof. As a result, value and displayText
    // give empty results until first has run.
    return !m_started || m_at >= m_rows.size();
}

int DetailRowsSource::recordCount() const
{
    // Before first, the count is computed fresh from the master's current row without moving the
    // detail.
    return int(m_started ? m_rows.size() : matchingRows().size());
}

QVariant DetailRowsSource::value(int field) const
{
    // m_inner reads the detail's current row, so these values are only right because moveToMatch
    // has positioned the dataset on the matched row.
    return eof() ? QVariant() : m_inner.value(field);
}

QString DetailRowsSource::displayText(int field) const
{
    return eof() ? QString() : m_inner.displayText(field);
}

// --- the host --------------------------------------------------------------------------------

const QStringList &TFFastReport3::SourceNames()
{
    // The index of a name in this list is the index of its slot in m_sources. Every lookup below
    // goes through indexOf on this list.
    static const QStringList names{
        QStringLiteral("frDB"),  QStringLiteral("frDB2"),         QStringLiteral("frDB3"),
        QStringLiteral("frDB4"), QStringLiteral("frDB5"),         QStringLiteral("frDB6"),
        QStringLiteral("frxDBDataset1"), QStringLiteral("frxUserDataSet1")};
    return names;
}

TFFastReport3::TFFastReport3(QWidget *parent) : TFormML(parent)
{
    setObjectName(QStringLiteral("FFastReport3"));
    setWindowTitle(QStringLiteral("FastReport"));
    NoShowInWindowList = true;
    // One plain dataset source per name is bound at construction, so every name already resolves
    // in the engine before a dataset is attached.
    for (const QString &name : SourceNames()) {
        m_sources.push_back(std::make_unique<report::DataSetSource>());
        fr.bindSource(name, m_sources.back().get());
    }
    // The queries are parented to the form, so Qt deletes them with it.
    auto makeQuery = [this](const char *name) {
        auto *q = new core::TDDSet(this);
        q->setObjectName(QLatin1String(name));
        return q;
    };
    qFRD = makeQuery("qFRD");
    QFRD2 = makeQuery("QFRD2");
    QFRD3 = makeQuery("QFRD3");
    // PDF and HTML exports both use quality 95.
    frxPDFExport1.quality = 95;
    frxHTMLExport1.quality = 95;
    // The designer has no file name until loadReport sets one.
    frxDesigner1.fileName.clear();
}

TFFastReport3::~TFFastReport3() = default;

TFFastReport3 *TFFastReport3::PrepareForm(int recordId)
{
    // One host is kept in the shared output state. A new one is made through the form factory when
    // the QPointer has been cleared by deletion or the old form is being destroyed.
    QPointer<TFFastReport3> &host = outputState().FFastReport3;
    if (!host || host->isBeingDestroyed())
        host = static_cast<TFFastReport3 *>(
            forms::CreateForm(QString::fromLatin1(ClassName)));
    // Set on every call. This is the value that the GetRecordId script function returns.
    host->FCurrentRecordId = recordId;
    return host;
}

void TFFastReport3::FormCreate()
{
    TFormML::FormCreate();
    // The queries get the database connection only when the data module exists. Otherwise they
    // stay without one.
    for (core::TDDSet *q : {qFRD, QFRD2, QFRD3})
        if (core::FSDM)
            q->setConnection(core::FSDM->DB);
    registerFunctions();
    // The engine resolves names it does not know through frGetValue, which covers USER and
    // functions written without parentheses.
    fr.engine().valueCallback = [this](const QString &name) { return frGetValue(name); };
    const QString folder = core::FR3Folder();
    fr.engine().pictureFolders = {folder};
    frxDesigner1.openFolder = folder;
    frxDesigner1.saveFolder = folder;
    fr.designerOptions = frxDesigner1;
    lang::FormuCevir(this);
}

void TFFastReport3::registerFunctions()
{
    // Every function is filed under the product name as its category in the designer.
    const QString category = core::gv().ProductName;
    struct Decl {
        const char *declaration;
        const char *help;
    };
    static const Decl decls[] = {
        {"function SetMailExportInfo(a,b,c,d:string):string",
         "Mail ile export etmek için parametreleri belirler. Alıcı Mail Adresi, Konu, Gönderen "
         "Mail Adresi, Gönderen Adı"},
        {"function Yaziyla(Sayi:Extended):string", "Sayıyı yazıya çevirir."},
        {"function GetRecordId:integer", "Seçili yada aktif kaydın kayıt numarasını verir."},
        {"function AktifDonemYil:Variant", "Personel Aktif Yil Getirir"},
        {"function AktifDonemAy:Variant", "Personel Aktif Ay Getirir"},
        {"function AktifDonemFirmaID:Variant", "Personel Aktif Firma Getirir"},
        {"function AktifUserID:Variant", "Aktif User ID Getirir"},
        {"function AktifSubeID:Variant", "Aktif Sube Bilgisi Getirir"},
    };
    for (const Decl &d : decls) {
        report::UserFunction f;
        f.declaration = QString::fromUtf8(d.declaration);
        f.category = category;
        f.help = QString::fromUtf8(d.help);
        const QString upper = f.upperName();
        // The callback carries the function's upper-case name, and frUserFunction dispatches on
        // the same names.
        f.call = [this, upper](const QVariantList &args) { return frUserFunction(upper, args); };
        fr.engine().registerFunction(f);
    }
}

QVariant TFFastReport3::frUserFunction(const QString &upperName, const QVariantList &args)
{
    // Missing arguments read as empty strings, so a short call does not index past the list.
    const auto arg = [&](int i) { return i < args.size() ? args[i].toString() : QString(); };
    if (upperName == QLatin1String("SETMAILEXPORTINFO"))
        return SetMailExportInfo(arg(0), arg(1), arg(2), arg(3));
    if (upperName == QLatin1String("YAZIYLA")) {
        bool ok = false;
        const double n = args.value(0).toDouble(&ok);
        // Text that does not convert to a number stops the report with an error naming the
        // argument.
        if (!ok)
            throw Error(QStringLiteral("Yaziyla: sayı değil : ") + arg(0));
        return core::AmountInWords(n);
    }
    if (upperName == QLatin1String("GETRECORDID"))
        return FCurrentRecordId;
    if (upperName == QLatin1String("AKTIFDONEMYIL") || upperName == QLatin1String("AKTIFDONEMAY")
        || upperName == QLatin1String("AKTIFDONEMFIRMAID"))
        return 0; // the personnel period: no part of this program sets it
    if (upperName == QLatin1String("AKTIFUSERID"))
        return core::FSDM ? core::FSDM->UserID : QString();
    if (upperName == QLatin1String("AKTIFSUBEID"))
        return core::FSDM && core::FSDM->DB ? core::FSDM->DB->eSUBEID : QString();
    // Any registered name not handled above throws, so a declaration added to the list also needs
    // a branch here.
    throw Error(QStringLiteral("Bilinmeyen rapor fonksiyonu : ") + upperName);
}

QVariant TFFastReport3::frGetValue(const QString &name)
{
    // USER is checked first and without regard to case, so a function with that name would never
    // be reached by bare name.
    if (name.compare(QLatin1String("USER"), Qt::CaseInsensitive) == 0)
        return core::FSDM ? core::FSDM->User : QString();
    // A function without arguments may be named without parentheses ("GetRecordId").
    const QString upper = name.toUpper();
    // The first registered function whose upper-case name matches is called with no arguments. An
    // unknown name gives an invalid QVariant.
    for (const report::UserFunction &f : fr.engine().functions())
        if (f.upperName() == upper)
            return f.call({});
    return {};
}

report::PreviewButtons TFFastReport3::frBeginDoc()
{
    report::PreviewButtons buttons;
    // Editing in the preview is allowed only when the setting is exactly "1". Any other value
    // keeps it off.
    buttons.edit = core::ReadConfig(QStringLiteral("Rapor"),
                                    QStringLiteral("FR Rapor Görüntüleri Değiştirilebilsin"),
                                    QStringLiteral("0"))
                   == QLatin1String("1");
    if (core::ReadConfig(QStringLiteral("Raporlar"),
                         QStringLiteral("Raporlarda Sube Grup/Master/Footer Gorunmesin"),
                         QStringLiteral("0"))
        == QLatin1String("1")) {
        // For each branch name, a band of that name is hidden. Failing that, an object of that
        // name is hidden.
        for (const char *name : {"SubeFooter", "SubeMaster", "SubeHeader"}) {
            const QString n = QLatin1String(name);
            if (report::Band *band = fr.report().findBand(n))
                band->visible = false;
            else
                fr.report().hideObject(n);
        }
    }
    return buttons;
}

// The fourth parameter is ignored. The empty return lets the script call sit in a text object
// without printing anything.
QString TFFastReport3::SetMailExportInfo(const QString &a, const QString &b, const QString &c,
                                         const QString &)
{
    frxMailExport1.address = a;
    frxMailExport1.subject = b;
    frxMailExport1.message = c;
    // The server fields are read (their defaults stored) but the sending goes through the mail
    // program; the password is not read at all, so no layout can reach it.
    frxMailExport1.smtpHost =
        core::ReadConfig(kMailSection, QStringLiteral("Mail Server Host"), QString());
    frxMailExport1.smtpPort =
        core::ReadConfig(kMailSection, QStringLiteral("Mail Server Port"), QStringLiteral("587"));
    frxMailExport1.smtpLogin =
        core::ReadConfig(kMailSection, QStringLiteral("Mail Server UserName"), QString());
    frxMailExport1.fromMail = core::ReadConfig(
        kMailSection, QStringLiteral("Standart GÖnderen Email Adresi"), QString());
    frxMailExport1.fromName = core::ReadConfig(kMailSection, QStringLiteral("Standart GÖnderen Adı"),
                                               QStringLiteral("Kesra Bilişim"));
    return {};
}

int TFFastReport3::frxMailExport1SendMail(const QStringList &exportedFiles)
{
    MailExportFields &m = frxMailExport1;
    db::DataSet *ds1 = boundDataSet(QStringLiteral("frDB"));
    db::DataSet *ds2 = boundDataSet(QStringLiteral("frDB2"));
    QStringList to;
    // Address "." means the recipient comes from the data: EMAIL on frDB's current row, else on
    // frDB2's, else the data module's report-mail address. The first non-empty one wins.
    if (m.address != QLatin1String(".")) {
        to << m.address;
    } else {
        QString first = fieldText(ds1, QStringLiteral("EMAIL"));
        if (first.isEmpty())
            first = fieldText(ds2, QStringLiteral("EMAIL"));
        if (first.isEmpty() && core::FSDM)
            first = core::FSDM->RaporuMaileEmailAt.trimmed();
        if (!first.isEmpty())
            to << first;
    }
    // EMAIL2 and EMAIL3 of both datasets are always added after the main address, and duplicates
    // are kept.
    for (db::DataSet *ds : {ds1, ds2})
        for (const char *name : {"EMAIL2", "EMAIL3"}) {
            const QString a = fieldText(ds, QLatin1String(name));
            if (!a.isEmpty())
                to << a;
        }
    const QString subject = MailExportSubject(m.subject, currentReportName());
    // A "." message means no body text.
    const QString text = m.message != QLatin1String(".") ? m.message : QString();
    const QString attachment =
        exportedFiles.isEmpty() ? QString() : exportedFiles.first().section(u'=', 0, 0);
    // The destructor runs when the function returns or SendMailMapi throws. Either way, the next
    // mail starts from the "." markers instead of this mail's values.
    struct Reset {
        MailExportFields &m;
        ~Reset()
        {
            m.message.clear();
            m.address = m.fromMail = m.fromName = m.subject = QStringLiteral(".");
        }
    } reset{m};
    return SendMailMapi(subject, text, attachment, to, QString(), QString());
}

// Picks the subject in order: a configured standard subject, then the layout's subject unless it
// is ".", then "<product> <report name> Çıktısı".
QString MailExportSubject(const QString &subjectField, const QString &reportName)
{
    const QString standard = core::ReadConfig(QStringLiteral("EMail Export"),
                                              QStringLiteral("Standart Konu Bilgisi"), QString());
    if (!standard.isEmpty())
        return standard;
    if (subjectField != QLatin1String("."))
        return subjectField;
    return core::gv().ProductName + u' ' + reportName + QStringLiteral(" Çıktısı");
}

// --- sources -------------------------------------------------------------------------------

bool TFFastReport3::bindDataSet(const QString &sourceName, db::DataSet *dataSet)
{
    // The lookup ignores case. An unknown name returns false and changes nothing, not even the
    // prepared flag.
    const qsizetype i = SourceNames().indexOf(sourceName, Qt::CaseInsensitive);
    if (i < 0)
        return false;
    m_preparedLayout = false;
    m_sources[size_t(i)]->setDataSet(dataSet);
    // A detail query bound earlier gives way to the dataset.
    fr.bindSource(SourceNames()[i], m_sources[size_t(i)].get());
    return true;
}

report::ReportDataSource *TFFastReport3::sourceOf(const QString &sourceName)
{
    const qsizetype i = SourceNames().indexOf(sourceName, Qt::CaseInsensitive);
    return i < 0 ? nullptr : fr.engine().source(SourceNames()[i]);
}

void TFFastReport3::bindDetailQuery(const QString &sourceName, core::TDDSet *query,
                                    const QString &sql, const QString &masterFields,
                                    const QString &detailFields)
{
    // Unlike bindDataSet, an unknown source name here throws instead of returning false.
    const qsizetype i = SourceNames().indexOf(sourceName, Qt::CaseInsensitive);
    if (i < 0)
        throw Error(QStringLiteral("Bilinmeyen rapor kaynağı : ") + sourceName);
    query->close();
    query->setConnection(core::FSDM->DB);
    const db::Backend backend = core::FSDM->DB->backend();
    // Layouts are files others replace: their detail SQL reads rows and changes nothing.
    if (!core::IsOneSelect(sql, backend))
        throw Error(QStringLiteral("Rapor dizaynındaki SQL bir sorgu degil; calistirilmadi : ")
                    + sql.left(200));
    query->setCommandText(sql);
    {
        // The read-only scope is limited to the open, so the restriction ends once the rows are
        // fetched.
        const db::ReadOnlyScope readOnly(core::FSDM->DB);
        query->open();
    }
    m_preparedLayout = false;
    // The slot's dataset becomes the query, so boundDataSet for this name returns the query while
    // the engine reads through the filter.
    m_sources[size_t(i)]->setDataSet(query);
    // The details follow frDB's dataset, the one the report walks.
    auto master = [this] { return boundDataSet(QStringLiteral("frDB")); };
    // The host owns every detail filter it creates. A rebind through bindDataSet only swaps the
    // engine binding back to the slot's plain source.
    m_details.push_back(std::make_unique<DetailRowsSource>(query, master, fieldList(masterFields),
                                                           fieldList(detailFields)));
    fr.bindSource(SourceNames()[i], m_details.back().get());
}

bool TFFastReport3::bindSource(const QString &sourceName, db::DataSet *dataSet)
{
    return bindDataSet(sourceName, dataSet);
}

db::DataSet *TFFastReport3::boundDataSet(const QString &sourceName) const
{
    const qsizetype i = SourceNames().indexOf(sourceName, Qt::CaseInsensitive);
    return i < 0 ? nullptr : m_sources[size_t(i)]->dataSet();
}

// --- standard objects ------------------------------------------------------------------------

QString LogoFile()
{
    // When the resolved logo path is not a file, the empty result makes FillStandardObjects skip
    // loading pictures.
    const QString path = resolveNoCase(programFolder(), QStringLiteral("LOGO/LOGO.JPG"));
    return QFileInfo(path).isFile() ? path : QString();
}

void TFFastReport3::FillStandardObjects(const QString &reportName, StandardFill mode)
{
    m_preparedLayout = false;
    report::Report &r = fr.report();
    const bool exporting = mode == StandardFill::Export;
    const bool chooser = mode == StandardFill::Chooser;
    const QString logo = LogoFile();
    QStringList pictures{QStringLiteral("Picture1")};
    // Picture1 is always tried. PictureLogo and PictureLogo2 are added only outside Export and
    // Chooser, and Logo only for RunnerWithLogo and Chooser.
    if (!exporting && !chooser)
        pictures << QStringLiteral("PictureLogo") << QStringLiteral("PictureLogo2");
    if (mode == StandardFill::RunnerWithLogo || chooser)
        pictures << QStringLiteral("Logo");
    if (!logo.isEmpty())
        for (const QString &name : pictures)
            if (r.findObject(name, exporting) && !r.loadPicture(name, logo))
                throw Error(QStringLiteral("Logo okunamadı : ") + logo);
    const core::DataModuleValues &v = core::gv();
    const auto setText = [&](const QString &name, const QString &text) {
        if (report::TextObject *t = r.findText(name, exporting || chooser))
            t->text = text;
    };
    // The titles are always written, even when empty, while the conditions and heading below keep
    // the layout's own text unless a value is set.
    setText(QStringLiteral("Unvan1"), v.CompanyTitle);
    setText(QStringLiteral("Unvan2"), v.ReportTitle2);
    if (!v.ReportConditionsText.isEmpty())
        setText(QStringLiteral("Kosullar"), v.ReportConditionsText);
    if (!v.ReportTitleText.isEmpty())
        setText(QStringLiteral("Baslik"), v.ReportTitleText);
    const QString userName = core::FSDM ? core::FSDM->UserName : QString();
    // Chooser never writes the user name. Export writes only YetkiliAdi, and the other modes also
    // write Yetkili and Yetkili2.
    if (!userName.isEmpty() && !chooser) {
        QStringList names{QStringLiteral("YetkiliAdi")};
        if (!exporting)
            names << QStringLiteral("Yetkili") << QStringLiteral("Yetkili2");
        for (const QString &name : names)
            setText(name, userName);
    }
    // Export leaves the current report name alone, and that name feeds the mail subject and the
    // PDF file name.
    if (!exporting)
        setCurrentReportName(reportName);
}

void TFFastReport3::fillStandardObjects(const QString &reportName)
{
    FillStandardObjects(reportName, StandardFill::Chooser);
}

QString TFFastReport3::currentReportName() const
{
    // The name lives in the shared output state, not in this form.
    return outputState().currentReportName;
}

void TFFastReport3::setCurrentReportName(const QString &name)
{
    outputState().currentReportName = name;
}

// --- running -------------------------------------------------------------------------------

void TFFastReport3::setDesignerFolders(const QString &openFolder, const QString &saveFolder)
{
    frxDesigner1.openFolder = openFolder;
    frxDesigner1.saveFolder = saveFolder;
    fr.designerOptions = frxDesigner1;
}

bool TFFastReport3::loadReport(const QString &path)
{
    m_error.clear();
    m_preparedLayout = false;
    if (!fr.load(path))
        return false;
    frxDesigner1.fileName = path;
    fr.designerOptions = frxDesigner1;
    return true;
}

void TFFastReport3::clearReport()
{
    m_preparedLayout = false;
    fr.report().clear();
    frxDesigner1.fileName.clear();
    fr.designerOptions = frxDesigner1;
}

bool TFFastReport3::prepareReport()
{
    m_error.clear();
    frBeginDoc();
    // Caches the engine's result. A failed prepare leaves the flag false, so the next output call
    // tries again.
    m_preparedLayout = fr.prepare();
    return m_preparedLayout;
}

bool TFFastReport3::ensurePrepared()
{
    return m_preparedLayout || prepareReport();
}

bool TFFastReport3::previewReport()
{
    m_error.clear();
    if (!ensurePrepared())
        return false;
    // frBeginDoc runs again even when the layout was already prepared, because the preview needs
    // the button settings it returns.
    return fr.preview(frBeginDoc());
}

bool TFFastReport3::printReport(const QString &printerName)
{
    m_error.clear();
    if (!ensurePrepared())
        return false;
    return fr.print(printerName);
}

bool TFFastReport3::mailReport()
{
    m_error.clear();
    if (!ensurePrepared())
        return false;
    // "Fatura.fr3" gives Temp/Fatura.pdf. A name that isPlainFileName rejects falls back to
    // Rapor.pdf.
    QString base = QFileInfo(currentReportName()).completeBaseName();
    if (!isPlainFileName(base))
        base = QStringLiteral("Rapor");
    const QString path = ensureProgramFolder(QStringLiteral("Temp")) + base + QStringLiteral(".pdf");
    if (!fr.exportTo(QStringLiteral("PDF"), path, frxPDFExport1))
        return false;
    // The send result is not checked. Once the PDF export succeeds, this returns true.
    frxMailExport1SendMail(fr.exportedFiles());
    return true;
}

int TFFastReport3::designReport()
{
    m_error.clear();
    // The designer options are copied to the engine before opening, so folder or file changes made
    // since the last sync take effect.
    fr.designerOptions = frxDesigner1;
    return fr.design(frxDesigner1);
}

bool TFFastReport3::exportReport(const QString &formatName, const QString &path)
{
    m_error.clear();
    if (!ensurePrepared())
        return false;
    // Only HTML uses the HTML settings. Every other format name is exported with the PDF settings.
    const bool html = formatName.compare(QLatin1String("HTML"), Qt::CaseInsensitive) == 0;
    return fr.exportTo(formatName, path, html ? frxHTMLExport1 : frxPDFExport1);
}

} // namespace nv::output
