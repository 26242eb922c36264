#pragma once
// The layout model of a band report: a report holds pages, the names of its data sources, its
// variables and a script text; a page holds bands; a band holds text, picture and line objects.
// Geometry is in report pixels (1/96 inch) kept as reals; paper and margins in millimetres.
// The model only describes a layout: preparing it over data is the engine's (report_engine.h),
// reading and writing it the file's (report_file.h).
#include <QByteArray>
#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace nv::report {

// Report pixels per inch and per millimetre.
inline constexpr double PixelsPerInch = 96.0;
inline constexpr double PixelsPerMm = PixelsPerInch / 25.4;

enum class ObjectKind { Text, Picture, Line };
enum class HAlign { Left, Center, Right, Justify };
enum class VAlign { Top, Center, Bottom };

enum FontStyle { Bold = 1, Italic = 2, Underline = 4, StrikeOut = 8 };

struct TextFont {
    QString name = QStringLiteral("Arial");
    double size = 10; // points
    int style = 0;    // FontStyle flags
    QColor color = Qt::black;
    bool operator==(const TextFont &) const = default;
};

// Frame lines drawn on the object's edges.
struct Frame {
    bool left = false;
    bool top = false;
    bool right = false;
    bool bottom = false;
    double width = 1;
    QColor color = Qt::black;
    bool any() const { return left || top || right || bottom; }
    bool operator==(const Frame &) const = default;
};

// How the values of a text's expressions are shown. Number: a "%" pattern of the platform's
// Format ("%2.2n") or a FormatFloat pattern ("#,##0.00"); DateTime: FormatDateTime codes
// ("HH:MM", "dd.mm.yyyy"); Text and None: the value's own text.
struct DisplayFormat {
    enum Kind { None, Number, DateTime, Text };
    Kind kind = None;
    QString format;
    // A number's separators in place of the program's (',' and '.'); null: the program's.
    QChar decimalSeparator{};
    QChar thousandSeparator{};
    bool operator==(const DisplayFormat &) const = default;
};

// Font and fill a text takes while its condition (an expression) holds, e.g. "<Line> mod 2 = 0".
struct Highlight {
    QString condition; // empty: no highlight
    bool active = true;
    TextFont font;
    QColor fill; // invalid: the text's own fill
    bool operator==(const Highlight &) const = default;
};

class Band;

class ReportObject
{
public:
    explicit ReportObject(ObjectKind kind) : m_kind(kind) {}
    virtual ~ReportObject() = default;
    ObjectKind kind() const { return m_kind; }
    Band *band() const { return m_band; }

    QString name;
    QRectF geometry; // left and top within the band
    bool visible = true;

private:
    friend class Band;
    ObjectKind m_kind;
    Band *m_band = nullptr;
};

// A text: literal text around expressions in square brackets ("Sayfa : [Page#]").
class TextObject : public ReportObject
{
public:
    TextObject() : ReportObject(ObjectKind::Text) {}
    QString text;
    TextFont font;
    QColor fill; // invalid: none
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = true;
    // The text grows downwards with its content (wrapped at its width); the band follows when
    // it stretches.
    bool autoGrow = false;
    Frame frame;
    DisplayFormat displayFormat;
    Highlight highlight;
    // Printed as fixed-pitch text on a dot-matrix page.
    bool dotMatrix = false;
};

// A picture from a file or from bytes held in the layout (the bytes win when both are set).
class PictureObject : public ReportObject
{
public:
    PictureObject() : ReportObject(ObjectKind::Picture) {}
    QString fileName;
    QByteArray data;
    bool keepAspectRatio = true;
    bool center = true;
};

// A line from the geometry's top left to its bottom right (a height of 0: horizontal).
class LineObject : public ReportObject
{
public:
    LineObject() : ReportObject(ObjectKind::Line) {}
    QColor color = Qt::black;
    double width = 1;
};

enum class BandKind {
    ReportTitle,
    PageHeader,
    Header,
    MasterData,
    DetailData,
    Footer,
    GroupHeader,
    GroupFooter,
    ReportSummary,
    PageFooter,
};

// Names of bands, objects and sources are compared without case.
bool sameName(const QString &a, const QString &b);
QString bandKindName(BandKind kind);
bool bandKindFromName(const QString &name, BandKind *kind);

class Page;

class Band
{
public:
    Band(BandKind kind, QString name) : kind(kind), name(std::move(name)) {}
    Page *page() const { return m_page; }

    BandKind kind;
    QString name;
    double top = 0; // place in the design; bands of one kind print in the order of their tops
    double height = 20;
    bool stretch = false; // as tall as its tallest object
    bool visible = true;
    // Master and detail data: the name of the data source they walk.
    QString dataSource;
    // What the band belongs to, by name: a detail's master band; a header's or footer's data
    // band; a group footer's group header. Empty: the page's first master band, and for a group
    // footer the innermost group header not yet paired (footers taken from the top down).
    QString link;
    // Group header: the expression whose value opens and closes the group.
    QString condition;
    // Header and group header: printed again at the top of each new page.
    bool reprintOnNewPage = false;

    const std::vector<std::unique_ptr<ReportObject>> &objects() const { return m_objects; }
    ReportObject *add(std::unique_ptr<ReportObject> object);
    TextObject *addText(const QString &name, const QRectF &geometry, const QString &text = {});
    // Removes and deletes the object; false when it is not in this band.
    bool remove(ReportObject *object);

private:
    friend class Page;
    Page *m_page = nullptr;
    std::vector<std::unique_ptr<ReportObject>> m_objects;
};

enum class PaperKind { A4, A5, Letter, Custom };
enum class Orientation { Portrait, Landscape };

class Report;

class Page
{
public:
    explicit Page(QString name = QStringLiteral("Page1")) : name(std::move(name)) {}
    Report *report() const { return m_report; }

    QString name;
    PaperKind paper = PaperKind::A4;
    // The paper's size in millimetres as it stands in portrait; kept in step with the paper
    // kind by setPaper, and read for Custom.
    double paperWidthMm = 210;
    double paperHeightMm = 297;
    Orientation orientation = Orientation::Portrait;
    double leftMarginMm = 10;
    double topMarginMm = 10;
    double rightMarginMm = 10;
    double bottomMarginMm = 10;
    bool dotMatrix = false;

    void setPaper(PaperKind kind, double customWidthMm = 0, double customHeightMm = 0);
    // The paper in millimetres as printed (turned for landscape).
    QSizeF paperSizeMm() const;
    // The printable area within the margins, in report pixels.
    QSizeF contentSize() const;

    const std::vector<std::unique_ptr<Band>> &bands() const { return m_bands; }
    Band *addBand(BandKind kind, const QString &name);
    Band *findBand(const QString &name) const; // names compared without case
    bool removeBand(Band *band);

private:
    friend class Report;
    Report *m_report = nullptr;
    std::vector<std::unique_ptr<Band>> m_bands;
};

struct Variable {
    QString name;
    QString value;
};

class Report
{
public:
    Report();
    ~Report();
    Report(const Report &) = delete;
    Report &operator=(const Report &) = delete;

    const std::vector<std::unique_ptr<Page>> &pages() const { return m_pages; }
    Page *addPage(const QString &name = QStringLiteral("Page1"));
    // The names of the data sources the layout walks ("frDB", "MasterDataSet").
    QStringList dataSourceNames;
    // Kept for saving and never run: there is no script engine.
    QString script;

    // --- what hosts do to a layout ----------------------------------------------------------
    // An object by name (without case) on all pages, or on the first page only; null if none.
    ReportObject *findObject(const QString &name, bool firstPageOnly = false) const;
    TextObject *findText(const QString &name, bool firstPageOnly = false) const;
    // Every text object, page by page, band by band, in each band's order.
    std::vector<TextObject *> textObjects() const;
    Band *findBand(const QString &name) const;
    // Each returns false when the object is missing or of another kind; nothing changes then.
    bool setText(const QString &objectName, const QString &text);
    // Reads the picture's bytes from the file (false also when it cannot be read, is no regular
    // file or is larger than MaxPictureFileBytes).
    bool loadPicture(const QString &objectName, const QString &path);
    bool hideObject(const QString &objectName);
    // A text in the named band at the geometry, under `name` or, when that is taken or empty,
    // under the first free name of the form "Memo<n>"; null when the band is missing.
    TextObject *createText(const QString &bandName, const QRectF &geometry, const QString &text,
                           const QString &name = {});
    bool removeBand(const QString &bandName);
    bool setGroupCondition(const QString &bandName, const QString &condition);
    void setOrientation(Orientation orientation, int pageIndex = 0);
    // A name not yet used by any band or object: `base` followed by the first free number.
    QString uniqueName(const QString &base) const;

    // Variables by name, compared without case; setting adds a missing one at the end.
    bool hasVariable(const QString &name) const;
    QString variable(const QString &name) const;
    void setVariable(const QString &name, const QString &value);
    const std::vector<Variable> &variables() const { return m_variables; }
    bool removeVariable(const QString &name);

    // Exchanges the whole layout with another report's.
    void swap(Report &other);
    // Drops pages, variables, source names and script: an empty report.
    void clear();

private:
    std::vector<std::unique_ptr<Page>> m_pages;
    std::vector<Variable> m_variables;
};

} // namespace nv::report
