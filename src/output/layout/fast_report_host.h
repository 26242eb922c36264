#pragma once
// TFFastReport3, the layout-report host: a window that is never shown. It carries the band
// report `fr`, its report sources (frDB ... frDB6, frxDBDataset1, frxUserDataSet1), the detail
// queries qFRD, QFRD2 and QFRD3, the export and designer settings and the mail export, registers
// the report functions and answers the report's events. It also turns a text template of the
// Tsr folder into a layout (Duzenle).
#include "forms/base/form_ml.h"
#include "forms/list/report_host_link.h"
#include "platform/report/band_report.h"
#include "platform/report/report_source.h"

#include <QPointer>
#include <QStringList>
#include <array>
#include <memory>
#include <vector>

namespace nv::core {
class TDDSet;
}

namespace nv::output {

// One column of a converted text form.
struct AlanRec {
    QString KolonBaslik;
    QString AlanAdi;
    QString Alignment = QStringLiteral("Left");
    QString DFormat;
    int GenisLik = 0;
    bool AltToplam = false;
};
inline constexpr int AlanRCount = 51;

// The text form's columns, title and group field, reset before each conversion.
struct TextFormFields {
    std::array<AlanRec, AlanRCount> AlanR;
    QString Title;
    QString GroupField;
    int LastIndex = -1; // the index of the last entry, -1 when there is none
};

// A detail query's rows that belong to the master's current row: the detail fields equal the
// master fields (";" lists, paired in order). The master is read when the walk starts.
class DetailRowsSource : public report::ReportDataSource
{
public:
    DetailRowsSource(db::DataSet *detail, std::function<db::DataSet *()> master,
                     QStringList masterFields, QStringList detailFields);

    QStringList fieldNames() const override { return m_inner.fieldNames(); }
    int fieldIndex(const QString &name) const override { return m_inner.fieldIndex(name); }
    db::FieldKind fieldKind(int field) const override { return m_inner.fieldKind(field); }
    QVariant value(int field) const override;
    QString displayText(int field) const override;
    void first() override;
    void next() override;
    bool eof() const override;
    int recordCount() const override;
    qint64 position() const override { return m_inner.position(); }
    void restorePosition(qint64 position) override { m_inner.restorePosition(position); }

private:
    std::vector<int> matchingRows() const;
    void moveToMatch();

    report::DataSetSource m_inner;
    QPointer<db::DataSet> m_detail;
    std::function<db::DataSet *()> m_master;
    QStringList m_masterFields;
    QStringList m_detailFields;
    std::vector<int> m_rows;
    size_t m_at = 0;
    bool m_started = false;
};

// Which standard objects a fill sets: the multi runner's, the single runner's (with "Logo"),
// the export's (Picture1 and the titles on the first page, YetkiliAdi) and the report
// chooser's (Logo and Picture1, the titles, no user).
enum class StandardFill { Runner, RunnerWithLogo, Export, Chooser };

// The mail export's fields: "." means not given.
struct MailExportFields {
    QString address = QStringLiteral(".");
    QString subject = QStringLiteral(".");
    QString message;
    QString fromMail = QStringLiteral(".");
    QString fromName = QStringLiteral(".");
    QString fromCompany = QStringLiteral(".");
    // Read from the mail settings by SetMailExportInfo; the password is never read here.
    QString smtpHost;
    QString smtpPort;
    QString smtpLogin;
};

class TFFastReport3 : public forms::TFormML, public forms::ReportHostLink
{
    Q_OBJECT
public:
    static constexpr auto ClassName = "TFFastReport3";
    // The report source names, in binding order.
    static const QStringList &SourceNames();

    explicit TFFastReport3(QWidget *parent = nullptr);
    ~TFFastReport3() override;

    // Makes the global host when there is none (or it is being freed) and stores the record id.
    static TFFastReport3 *PrepareForm(int recordId = 0);

    void FormCreate() override;

    // --- the report and its sources --------------------------------------------------------
    report::BandReport fr;
    report::ExportOptions frxPDFExport1;  // fonts embedded, quality 95
    report::ExportOptions frxHTMLExport1; // pictures as PNG
    report::DesignerOptions frxDesigner1; // A4 portrait, margins 10, "fr3"
    MailExportFields frxMailExport1;
    // Detail queries on the main connection.
    core::TDDSet *qFRD = nullptr;
    core::TDDSet *QFRD2 = nullptr;
    core::TDDSet *QFRD3 = nullptr;
    QString TSRFile;
    int FCurrentRecordId = 0;

    // Binds the dataset to the source (the adapter of the name); false for an unknown name.
    bool bindDataSet(const QString &sourceName, db::DataSet *dataSet);
    // The source as its name gives it (null for an unknown name).
    report::ReportDataSource *sourceOf(const QString &sourceName);
    // Makes `query` the detail query of the source over frDB's rows (its SQL, master and
    // detail fields); the SQL must be one query, run read-only.
    void bindDetailQuery(const QString &sourceName, core::TDDSet *query, const QString &sql,
                         const QString &masterFields, const QString &detailFields);

    // --- events ----------------------------------------------------------------------------
    // Before the document: the preview's buttons, and the branch objects hidden when asked.
    report::PreviewButtons frBeginDoc();
    QVariant frGetValue(const QString &name);
    void frPrintReport() {}
    // A report function by its upper-case name; throws nv::Error for an unknown one.
    QVariant frUserFunction(const QString &upperName, const QVariantList &args);
    // The mail export's send: recipients, subject and text by the export's rules, the first
    // exported file attached, through the mail program; the fields reset afterwards. The
    // result of the hand-off.
    int frxMailExport1SendMail(const QStringList &exportedFiles);
    // Sets the mail export's recipient, subject and text and reads the mail settings.
    QString SetMailExportInfo(const QString &a, const QString &b, const QString &c,
                              const QString &d);

    // --- layouts -----------------------------------------------------------------------------
    // The built-in layout in place of the report's.
    void LoadBuiltInLayout();
    // Saves the built-in layout to the path (the report's own layout stays). Throws nv::Error.
    static void SaveBuiltInLayout(const QString &path);
    // The text form TSRFile as the report's layout.
    void Duzenle();
    TextFormFields &textForm() { return m_textForm; }

    // Fills the standard objects and makes the report name current. Throws nv::Error.
    void FillStandardObjects(const QString &reportName, StandardFill mode);

    // --- ReportHostLink ------------------------------------------------------------------------
    QWidget *hostWindow() override { return this; }
    bool bindSource(const QString &sourceName, db::DataSet *dataSet) override;
    db::DataSet *boundDataSet(const QString &sourceName) const override;
    void setRecordId(int recordId) override { FCurrentRecordId = recordId; }
    void setDesignerFolders(const QString &openFolder, const QString &saveFolder) override;
    bool loadReport(const QString &path) override;
    void clearReport() override;
    void fillStandardObjects(const QString &reportName) override;
    QString currentReportName() const override;
    void setCurrentReportName(const QString &name) override;
    bool prepareReport() override;
    bool previewReport() override;
    bool printReport(const QString &printerName) override;
    bool mailReport() override;
    int designReport() override;
    bool exportReport(const QString &formatName, const QString &path) override;
    QString errorText() const override { return m_error.isEmpty() ? fr.errorText() : m_error; }

private:
    void registerFunctions();
    void DizayniOku(QStringList &lines);
    void AlanlariBelirle(const QStringList &lines);
    void ParseTextFormFields(const QString &titleLine, const QString &detailLine);
    void AlanlariYarat();

    // Prepares unless the layout was prepared since it last changed.
    bool ensurePrepared();

    std::vector<std::unique_ptr<report::DataSetSource>> m_sources;
    std::vector<std::unique_ptr<DetailRowsSource>> m_details;
    TextFormFields m_textForm;
    QString m_error;
    // The layout, its objects and sources unchanged since the last preparation.
    bool m_preparedLayout = false;
};

// The mail export's subject: the subject field unless it is ".", else the product word, the
// report name and " Çıktısı"; the standard subject setting, when set, in place of either.
QString MailExportSubject(const QString &subjectField, const QString &reportName);

// The logo file LOGO/LOGO.JPG of the program folder, found without case; empty when missing.
QString LogoFile();

} // namespace nv::output
