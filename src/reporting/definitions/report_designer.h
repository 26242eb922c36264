#pragma once
// TNorReportDesigner, one report definition of the reporting tool in memory: its SQL, title,
// layouts and saved views, loaded from and saved to RT_REPORTS of the setup database (or of the
// central copy STD_REPORTS), with the report's query and the lookup queries of its grid.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <array>
#include <memory>
#include <vector>

namespace nv::db {
class Connection;
class DataSet;
} // namespace nv::db

namespace nv::grid {
class DataSource;
}

namespace nv::report {
class BandReport;
class DataSetSource;
class ReportDataSource;
class ReportPreview;
} // namespace nv::report

namespace nv::reporting {

// The output type of a report, stored as its ordinal in DEFAULTFORMAT.
enum TNorReportTypes : int {
    tnorRTGrid = 0,         // "Liste"
    tnorRTGridPre = 1,      // "Liste Önizleme"
    tnorRTCustom = 2,       // "Özel"
    tnorRTDynLaser = 3,     // "Dinamik (Laser)"
    tnorRTDynDotMatrix = 4, // "Dinamik (Nokta Vuruşlu)"
    tnorRTExcel = 5,        // "Excel"
    tnorRTPivot = 6,
};

// One summary of a grid column.
struct TNorGridSumItem
{
    QString ColumnName; // component name of the grid column
    QString Format;     // display format of the value
    int Kind = 0;       // 0 none, 1 sum, 2 minimum, 3 maximum, 4 count, 5 average
    int Position = 0;   // 0 footer, 1 group footer, 2 group row

    static TNorGridSumItem CreateItem(const QString &ColumnName, const QString &Format,
                                      int Position, int Kind);
};

// The default filter values of the grid columns, one per column, keyed by the column's field
// name (without case).
class TNorDefaultValues
{
public:
    bool contains(const QString &fieldName) const;
    // Empty when the column has none.
    QString value(const QString &fieldName) const;
    void setValue(const QString &fieldName, const QString &value);
    void remove(const QString &fieldName);
    void clear();
    int count() const { return int(m_values.size()); }
    bool isEmpty() const { return m_values.isEmpty(); }
    // The field names as first given, in the order they came.
    QStringList fieldNames() const;

private:
    static QString keyOf(const QString &fieldName);
    QHash<QString, QString> m_values;         // upper-cased field name -> value
    QStringList m_order;                      // field names as given
};

// The filter frame attached to a definition; the frame's own type implements it. The
// definition owns the frame it holds and deletes it when it goes; a frame deleted by anyone
// else first takes itself off the definition (setFrameFilter(nullptr)).
class ReportFilterFrameLink
{
public:
    virtual ~ReportFilterFrameLink() = default;
    // The condition its boxes give over the report's columns; empty: no condition.
    virtual QString GetWhere() = 0;
};

// The definition's own band report (report_designer_frx.cpp).
struct DefinitionReport;
struct FRDataSetDeleter
{
    void operator()(report::DataSetSource *source) const;
};

class TNorReportDesigner : public QObject
{
    Q_OBJECT
public:
    // --- class operations ----------------------------------------------------------------------
    // Create: an empty definition.
    explicit TNorReportDesigner(QObject *parent = nullptr);
    ~TNorReportDesigner() override;

    // A new definition for a new report: a new GUID, the parent when `MasterGuid` is not
    // empty (a text that is no GUID raises), New true. The caller owns it.
    static std::unique_ptr<TNorReportDesigner> CreateNewReport(int Aktif_Modul,
                                                               const QString &ReportTitle,
                                                               const QString &MasterGuid);
    // A new definition converted from a legacy RPR file; with an empty `FileName` the file is
    // asked for (starting in the program folder's RPR). Null when cancelled or when the chosen
    // file is not an ".rpr"; a file that cannot be read raises.
    static std::unique_ptr<TNorReportDesigner>
    CreateNewReportFromRprFile(int Aktif_Modul, const QString &FileName, const QString &MasterGuid);
    // The definition whose RPRNAME is `RprName` (any module), loaded through `Connection`;
    // null when there is none.
    static std::unique_ptr<TNorReportDesigner> GetByRprName(int Aktif_Modul,
                                                            db::Connection *Connection,
                                                            bool ForPreview,
                                                            const QString &DBName,
                                                            const QString &RprName);
    // Makes RT_USERRIGHTS and RT_REPORTS in the setup database of `Connection`, each when it
    // is missing. Other errors are raised.
    static void DBBakim(db::Connection *Connection);

    // --- operations ----------------------------------------------------------------------------
    // Loads the row with this GUID text. A failure is shown in a box and gives false; the
    // definition then keeps what it had.
    bool LoadReport(const QString &ReportId, bool ForPreview);
    // Inserts or updates the definition's row; failures raise.
    void SaveReport();
    // Asks for the upload code and saves the definition into the central copy.
    void SaveReportToKesraServer();
    // True when the central copy has a row with this definition's GUID.
    bool isThereServerCopy();

    bool isDesigned() const { return FDesigned; }
    void SetDesigned(bool Value) { FDesigned = Value; }
    bool isNew() const { return m_new; }

    // Replaces the SQL text; marks the definition changed only when the text differs.
    void SetReportSql(const QString &Value);
    // The SQL text with the business-date macro resolved.
    QString GetSql() const;
    void CopyFrom(const TNorReportDesigner &Source);
    // Closes AdoQuery, gives it the current SQL text and opens it.
    void PrepareAdoQuery();

    // The lookup query "Q_" + Name and its data source "DS_" + Name, made when missing; the
    // query gets Cnn's report twin and is closed.
    void CreateDataset(db::DataSet *&Query, grid::DataSource *&Source, const QString &Name);
    db::DataSet *FindDataSetByName(const QString &Name) const;
    grid::DataSource *FindDataSourceByName(const QString &Name) const;
    void FreeAllDatasets();

    // The fetch handlers every query of the definition gets; they do nothing.
    void ADOFetchProgress(int Progress, int MaxProgress);
    void ADOFetchComplete();

    // --- properties, in declaration order -------------------------------------------------
    bool New() const { return m_new; }
    void setNew(bool v) { m_new = v; }
    QUuid ReportId() const { return m_reportId; }
    void setReportId(const QUuid &v) { m_reportId = v; }
    QUuid MasterGuid() const { return m_masterGuid; }
    void setMasterGuid(const QUuid &v);
    QString ReportCaption() const { return m_reportCaption; }
    void setReportCaption(const QString &v);
    QString ReportDescription() const { return m_reportDescription; }
    void setReportDescription(const QString &v);
    TNorReportTypes DefaultReportType() const { return m_defaultReportType; }
    void setDefaultReportType(TNorReportTypes v);
    QString KeyFields() const { return m_keyFields; }
    void setKeyFields(const QString &v);
    // The SQL list (read-only reference; SetReportSql replaces the text).
    QStringList &ReportSql() { return m_reportSql; }
    const QStringList &ReportSql() const { return m_reportSql; }
    // The text of the SQL list: its lines joined by line breaks.
    QString ReportSqlText() const;
    QByteArray &GridDesign() { return m_gridDesign; }
    const QByteArray &GridDesign() const { return m_gridDesign; }
    QByteArray &PreviewDesign() { return m_previewDesign; }
    const QByteArray &PreviewDesign() const { return m_previewDesign; }
    QString GridStyleName() const { return m_gridStyleName; }
    void setGridStyleName(const QString &v);
    QString RprName() const { return m_rprName; }
    void setRprName(const QString &v) { m_rprName = v; }
    // Preview1 ... Preview5 and PreviewCaption1 ... PreviewCaption5 by number (1 to 5).
    QByteArray &Preview(int n) { return m_preview[size_t(n - 1)]; }
    const QByteArray &Preview(int n) const { return m_preview[size_t(n - 1)]; }
    void setPreview(int n, const QByteArray &v) { m_preview[size_t(n - 1)] = v; }
    QString PreviewCaption(int n) const { return m_previewCaption[size_t(n - 1)]; }
    void setPreviewCaption(int n, const QString &v) { m_previewCaption[size_t(n - 1)] = v; }
    QByteArray &FastReportDesign() { return m_fastReportDesign; }
    const QByteArray &FastReportDesign() const { return m_fastReportDesign; }
    QByteArray &PivotDesign() { return m_pivotDesign; }
    const QByteArray &PivotDesign() const { return m_pivotDesign; }
    // The connection the report's SQL and lookup queries run on (through its report twin).
    db::Connection *Cnn() const { return m_cnn; }
    void setCnn(db::Connection *v) { m_cnn = v; }
    // The connection through which RT_REPORTS is read and written.
    db::Connection *CnnList() const { return m_cnnList; }
    void setCnnList(db::Connection *v) { m_cnnList = v; }
    // The query of the report's rows, made on first read (background fetch, on Cnn's report
    // twin); on every read it gets that connection when it has none and, when closed, the
    // current SQL text. A query given through setAdoQuery is not owned.
    db::DataSet *AdoQuery();
    void setAdoQuery(db::DataSet *v);
    // The attached filter frame; owned by the definition from here on.
    ReportFilterFrameLink *FrameFilter() const { return m_frameFilter; }
    void setFrameFilter(ReportFilterFrameLink *v) { m_frameFilter = v; }

    // --- public fields -------------------------------------------------------------------------
    bool FLoading = false;
    bool FDesigned = false;
    bool FForPreview = false;
    quint8 SelectedReportType = 0;
    int Aktif_Modul = -1;
    QString FDBName = QStringLiteral("KESRASETUP");
    TNorDefaultValues FDefaultValues;
    TNorDefaultValues FDefaultValues2;
    std::vector<std::unique_ptr<db::DataSet>> Datasets;
    std::vector<std::unique_ptr<grid::DataSource>> Datasources;
    QList<TNorGridSumItem> SummaryItems;

    // --- the band engine (report_designer_frx.cpp) -----------------------------------------
    // The source "MasterDataSet" over AdoQuery, made on first read; released with the lookup
    // queries.
    report::DataSetSource *FRDataSet();
    // Clears the report's sources, binds `Source` (FRDataSet when null) as "MasterDataSet" and
    // reads the layout of FastReportDesign; a layout the engine refuses is shown and nothing of
    // it is kept (false).
    bool LoadFRDesign(report::BandReport &Report, report::ReportDataSource *Source = nullptr);
    // Shows the stored layout (of 10 bytes at least) in frxR, in its preview control when one
    // is attached, else in the preview window.
    void PreviewAsFastReport();
    void SetFrxPreviewObject(report::ReportPreview *Preview);
    // The definition's own report, made when first needed; a preview holds a share of it.
    std::shared_ptr<DefinitionReport> frxR;

private:
    std::shared_ptr<DefinitionReport> ownReport();
    std::unique_ptr<report::DataSetSource, FRDataSetDeleter> m_frDataSet;
    void loadRow(const QString &ReportId, bool ForPreview);
    db::DataSet *newQuery(const QString &name);

    bool m_new = false;
    QUuid m_reportId;
    QUuid m_masterGuid;
    QString m_reportCaption;
    QString m_reportDescription;
    TNorReportTypes m_defaultReportType = tnorRTGrid;
    QString m_keyFields;
    QStringList m_reportSql;
    QByteArray m_gridDesign;
    QByteArray m_previewDesign;
    QString m_gridStyleName;
    QString m_rprName;
    std::array<QByteArray, 5> m_preview;
    std::array<QString, 5> m_previewCaption;
    QByteArray m_fastReportDesign;
    QByteArray m_pivotDesign;
    db::Connection *m_cnn = nullptr;
    db::Connection *m_cnnList = nullptr;
    std::unique_ptr<db::DataSet> m_ownQuery;
    db::DataSet *m_adoQuery = nullptr;
    ReportFilterFrameLink *m_frameFilter = nullptr;
    // The central connection SaveReportToKesraServer opened, while it saves through it.
    db::Connection *m_central = nullptr;
};

// Fills `Guid` with a new GUID; left as it was when the generator fails.
void NewGuid(QUuid &Guid);
// A GUID as the tables hold it: upper case, with braces.
QString GuidText(const QUuid &Guid);
// A GUID text (with or without braces, any case); raises "'<text>' is not a valid GUID value"
// for anything else. An empty text gives the null GUID only when `emptyIsNull`.
QUuid GuidFromText(const QString &Text, bool emptyIsNull = false);

// The business-date macro: the word BUGUN in the forms "=BUGUN", ">BUGUN", "<BUGUN",
// "<=BUGUN", ">=BUGUN", "(BUGUN", "BUGUN)" and "\"BUGUN\"" becomes the subquery of the latest
// date of PTARIH; only where the word stands whole, outside quoted literals and comments.
QString ResolveBugun(const QString &Sql);

} // namespace nv::reporting
