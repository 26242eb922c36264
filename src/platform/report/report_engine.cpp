/*
 * Turns a designed report into a prepared report of pages holding positioned text, fill, line and
 * picture items. ReportEngine keeps the bound data sources, looked up by name through sameName,
 * and the registered functions; prepare builds a ReportRun for each pass, calls compile and then
 * run. compile parses every text object's template and active highlight, and ties each aggregate
 * call to the band holding its text and to the data band whose rows it counts. run walks each
 * design page: titles, page header, each master data band's plan with its headers, groups, details
 * and footers, then summaries, starting a new page when a band does not fit. ReportRun is also the
 * ExpressionContext that answers fields, names, aggregates and functions while texts are
 * evaluated, and prepare puts every source back on its row when it ends.
 */
#include "platform/report/report_engine.h"

#include "platform/app_folder.h"
#include "platform/outside_file.h"
#include "platform/report/report_file.h"
#include "platform/report/report_format.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <map>

namespace nv::report {

// The run's parts, named (not anonymous) because the engine's friend ReportRun holds them.
namespace engine_run {

// Running totals for one aggregate call: rows counts every row of the counted data band, values
// only rows whose argument gave a number, and min and max mean something only once values is above
// zero.
struct Accumulator {
    double sum = 0;
    double min = 0;
    double max = 0;
    int values = 0; // non-null values taken
    int rows = 0;
    void reset() { *this = Accumulator(); }
};

// The compiled parts of a text object.
struct CompiledText {
    TextTemplate text;
    // Null unless the object's highlight is active and has a non-empty condition.
    std::unique_ptr<Expression> highlight;
};

// One group level of a master plan: open while its group is being printed, and value holds the
// condition's text for that group, compared against each new row.
struct GroupLevel {
    Band *header = nullptr;
    Band *footer = nullptr;
    std::unique_ptr<Expression> condition;
    bool open = false;
    QString value;
};

// A data band with the header and footer that belong to it; groups and details are filled only for
// master bands, so a detail's plan has neither.
struct DataBandPlan {
    Band *band = nullptr;
    Band *header = nullptr;
    Band *footer = nullptr;
    std::vector<GroupLevel> groups;
    std::vector<DataBandPlan> details;
};

// One run of the data bands on the stack, for reprinting on a new page.
struct ActiveRun {
    // Points into the plans vector that runPage keeps alive while its runs are on the stack;
    // headerPrinted lets startPage reprint only a header that was actually printed.
    DataBandPlan *plan = nullptr;
    bool headerPrinted = false;
};

} // namespace engine_run

using namespace engine_run;

class ReportRun : public ExpressionContext
{
public:
    // totalPages is 0 on the pass that only counts pages, so TotalPages# reads 0 there.
    ReportRun(ReportEngine &engine, int totalPages)
        : m_engine(engine), m_report(engine.m_report), m_totalPages(totalPages),
          m_measure(1, 1, QImage::Format_RGB32)
    {
        // A 1x1 image set to PixelsPerInch is the paint device for font metrics, so measured text
        // is in layout pixels; dots per metre is pixels per inch divided by 0.0254 metres, e.g. 96
        // per inch would give qRound(3779.5) = 3780.
        m_measure.setDotsPerMeterX(qRound(PixelsPerInch / 0.0254));
        m_measure.setDotsPerMeterY(qRound(PixelsPerInch / 0.0254));
        // The engine's now hook can fix the clock; DATE and TIME both read m_now, so every text in
        // a pass shows the same moment.
        m_now = engine.now ? engine.now() : QDateTime::currentDateTime();
    }

    bool usesTotalPages() const { return m_usesTotalPages; }
    // A pass that only counts the pages (for TotalPages#) keeps no items.
    void setCountingPages(bool on) { m_countingPages = on; }

    // Must run before run. Throws Error for a template or highlight that does not parse, and for
    // an aggregate naming a band that is neither a master nor a detail data band.
    void compile()
    {
        for (TextObject *t : m_report.textObjects())
            compileText(t);
        for (auto &[call, home] : m_aggregateHome) {
            // An aggregate without a band counts the topmost master band of its home page; on a
            // page with none it maps to null, which accumulate never matches, so it stays at zero.
            if (call->band.isEmpty()) {
                m_aggregateBand[call] = firstMasterBand(home->page());
            } else {
                // The band is looked up on the aggregate's own page first, then in the whole
                // report.
                Band *b = home->page()->findBand(call->band);
                if (!b)
                    b = m_report.findBand(call->band);
                if (!b || (b->kind != BandKind::MasterData && b->kind != BandKind::DetailData))
                    throw Error(QStringLiteral("%1: no data band \"%2\" for an aggregate")
                                    .arg(home->name, call->band));
                m_aggregateBand[call] = b;
            }
        }
    }

    void run(PreparedReport &out)
    {
        m_out = &out;
        // Every aggregate starts from zero; page, group and data runs reset their own ones later.
        resetAggregates([](Band *) { return true; });
        for (const auto &page : m_report.pages())
            runPage(*page);
        if (m_page)
            finishPage();
    }

    // --- ExpressionContext --------------------------------------------------------------------
    ExprValue field(const QString &sourceName, const QString &fieldName) override
    {
        ReportDataSource *s = m_engine.source(sourceName);
        if (!s)
            throw Error(QStringLiteral("unknown data source \"%1\"").arg(sourceName));
        // Unknown sources and fields are errors, not nulls, so a misspelt field stops preparing
        // with a message.
        const int i = s->fieldIndex(fieldName);
        if (i < 0)
            throw Error(QStringLiteral("data source \"%1\" has no field \"%2\"")
                            .arg(sourceName, fieldName));
        return {s->value(i), s->displayText(i), true};
    }

    QVariant name(const QStringList &parts) override
    {
        if (parts.size() == 1) {
            // Built-in names are matched without regard to case through toUpper; report variables
            // and the engine's valueCallback are tried after them, in that order.
            const QString n = parts.first().toUpper();
            if (n == QLatin1String("PAGE#") || n == QLatin1String("PAGE"))
                return m_pageNo;
            if (n == QLatin1String("TOTALPAGES#") || n == QLatin1String("TOTALPAGES"))
                return m_totalPages;
            if (n == QLatin1String("LINE") || n == QLatin1String("LINE#"))
                return m_lineBand ? m_lines.value(m_lineBand) : 0;
            if (n == QLatin1String("DATE"))
                return m_now.date();
            if (n == QLatin1String("TIME"))
                return m_now.time();
            if (m_report.hasVariable(parts.first()))
                return m_report.variable(parts.first());
            if (m_engine.valueCallback) {
                const QVariant v = m_engine.valueCallback(parts.first());
                // An invalid QVariant from the callback means it does not know the name, so the
                // search goes on to the error.
                if (v.isValid())
                    return v;
            }
            throw Error(QStringLiteral("unknown name \"%1\"").arg(parts.first()));
        }
        // The form Band.Dataset.RecordCount gives the record count of the source bound to that
        // band.
        if (parts.size() == 3 && sameName(parts[1], QStringLiteral("Dataset")) &&
            sameName(parts[2], QStringLiteral("RecordCount"))) {
            Band *b = m_report.findBand(parts[0]);
            if (!b)
                throw Error(QStringLiteral("unknown band \"%1\"").arg(parts[0]));
            ReportDataSource *s = m_engine.source(b->dataSource);
            if (!s)
                throw Error(QStringLiteral("band \"%1\" has no bound data source").arg(parts[0]));
            return s->recordCount();
        }
        // Two parts read Source.Field, but only when such a source is bound.
        if (parts.size() == 2 && m_engine.source(parts[0]))
            return field(parts[0], parts[1]).value;
        throw Error(QStringLiteral("unknown name \"%1\"").arg(parts.join(u'.')));
    }

    QVariant aggregate(const AggregateCall &call) override
    {
        // operator[] inserts a zeroed accumulator for a call not seen yet. Example: three rows,
        // one null, the others 4 and 6: Sum 10, Avg 10/2 = 5, Count 3, Min 4, Max 6.
        const Accumulator &a = m_acc[&call];
        switch (call.kind) {
        case AggregateKind::Sum:
            return a.sum;
        case AggregateKind::Min:
            return a.values ? QVariant(a.min) : QVariant();
        case AggregateKind::Max:
            return a.values ? QVariant(a.max) : QVariant();
        case AggregateKind::Avg:
            return a.values ? a.sum / a.values : 0.0;
        case AggregateKind::Count:
            return a.rows;
        }
        return {};
    }

    QVariant call(const QString &upperName, const QVariantList &args) override
    {
        // Functions are matched on their upper-cased name; one without a call target is passed
        // over and ends in the unknown-function error.
        for (const UserFunction &f : m_engine.functions())
            if (f.upperName() == upperName && f.call)
                return f.call(args);
        throw Error(QStringLiteral("unknown function \"%1\"").arg(upperName));
    }

    int rowsDone() const { return m_rowsDone; }

private:
    // --- compiling ----------------------------------------------------------------------------
    void compileText(TextObject *t)
    {
        CompiledText c;
        try {
            c.text = TextTemplate::parse(t->text);
            if (!t->highlight.condition.isEmpty() && t->highlight.active)
                c.highlight =
                    std::make_unique<Expression>(Expression::parse(t->highlight.condition));
        } catch (const Error &e) {
            // Parse errors carry the object's name in front.
            throw Error(QStringLiteral("%1: %2").arg(t->name, e.message()));
        }
        // Aggregates are known by their place in the compiled text, which stays put in the map.
        const CompiledText &stored = m_texts[t] = std::move(c);
        // Any expression naming TotalPages# makes prepare run a counting pass first; each
        // aggregate's home is the band holding the text.
        for (const Expression &e : stored.text.expressions()) {
            if (e.usesName(QStringLiteral("TotalPages#")))
                m_usesTotalPages = true;
            for (const AggregateCall &a : e.aggregates())
                m_aggregateHome[&a] = t->band();
        }
    }

    static Band *firstMasterBand(Page *page)
    {
        Band *first = nullptr;
        for (const auto &b : page->bands())
            if (b->kind == BandKind::MasterData && (!first || b->top < first->top))
                first = b.get();
        return first;
    }

    static std::vector<Band *> bandsOf(const Page &page, BandKind kind)
    {
        std::vector<Band *> out;
        for (const auto &b : page.bands())
            if (b->kind == kind)
                out.push_back(b.get());
        // A stable sort keeps bands with the same top in the page's order.
        std::stable_sort(out.begin(), out.end(),
                         [](const Band *a, const Band *b) { return a->top < b->top; });
        return out;
    }

    // Whether `band` (a header, footer, detail or group band) belongs to the data band `owner`.
    static bool belongsTo(const Band *band, const Band *owner, const Band *firstMaster)
    {
        // A band with no link belongs only to the first master band.
        if (band->link.isEmpty())
            return owner == firstMaster;
        return sameName(band->link, owner->name);
    }

    // Takes the first header and footer by top that belong to the data band; group headers, in top
    // order, become levels from outermost to innermost.
    DataBandPlan planFor(const Page &page, Band *data, Band *firstMaster)
    {
        DataBandPlan plan;
        plan.band = data;
        for (Band *h : bandsOf(page, BandKind::Header))
            if (!plan.header && belongsTo(h, data, firstMaster))
                plan.header = h;
        for (Band *f : bandsOf(page, BandKind::Footer))
            if (!plan.footer && belongsTo(f, data, firstMaster))
                plan.footer = f;
        if (data->kind == BandKind::MasterData) {
            for (Band *g : bandsOf(page, BandKind::GroupHeader)) {
                if (!belongsTo(g, data, firstMaster))
                    continue;
                GroupLevel level;
                level.header = g;
                try {
                    // A group's condition is parsed once here per plan and evaluated for every
                    // row.
                    level.condition = std::make_unique<Expression>(Expression::parse(g->condition));
                } catch (const Error &e) {
                    throw Error(QStringLiteral("%1: %2").arg(g->name, e.message()));
                }
                plan.groups.push_back(std::move(level));
            }
            // Footers name their header, or pair from the innermost header outwards.
            std::vector<Band *> unlinked;
            for (Band *f : bandsOf(page, BandKind::GroupFooter)) {
                bool linked = false;
                for (GroupLevel &g : plan.groups)
                    if (!f->link.isEmpty() && sameName(f->link, g.header->name)) {
                        g.footer = f;
                        linked = true;
                    }
                // Footers without a link are paired only for the first master band; a linked
                // footer naming no header of this plan is left out.
                if (!linked && f->link.isEmpty() && data == firstMaster)
                    unlinked.push_back(f);
            }
            // The first unlinked footer by top goes to the innermost level without a footer.
            // Example: headers G1 above G2 and unlinked footers F1 above F2 give G2 F1 and G1 F2;
            // spare footers are ignored.
            auto next = unlinked.begin();
            for (auto g = plan.groups.rbegin(); g != plan.groups.rend() && next != unlinked.end();
                 ++g)
                if (!g->footer)
                    g->footer = *next++;
            for (Band *d : bandsOf(page, BandKind::DetailData))
                if (belongsTo(d, data, firstMaster))
                    plan.details.push_back(planFor(page, d, firstMaster));
        }
        return plan;
    }

    // --- pages --------------------------------------------------------------------------------
    void runPage(Page &page)
    {
        // The page of the previous design page ends with that page's footer.
        if (m_page)
            finishPage();
        // Set before startPage, which copies the paper settings from m_design.
        m_design = &page;
        m_content = page.contentSize();
        m_offset = QPointF(page.leftMarginMm * PixelsPerMm, page.topMarginMm * PixelsPerMm);
        const auto footers = bandsOf(page, BandKind::PageFooter);
        // Only the topmost page footer and page header of the design page are used.
        m_pageFooter = footers.empty() ? nullptr : footers.front();
        const auto headers = bandsOf(page, BandKind::PageHeader);
        m_pageHeader = headers.empty() ? nullptr : headers.front();
        // The first page of a design page reprints no data headers.
        startPage(false);
        for (Band *title : bandsOf(page, BandKind::ReportTitle))
            printBand(title);
        // The page header follows the title on the first page.
        if (m_pageHeader)
            printBand(m_pageHeader);
        Band *firstMaster = firstMasterBand(&page);
        std::vector<DataBandPlan> plans;
        for (Band *m : bandsOf(page, BandKind::MasterData))
            plans.push_back(planFor(page, m, firstMaster));
        // Master bands run one after another in top order, each with its own plan.
        for (DataBandPlan &p : plans)
            runData(p, true);
        for (Band *summary : bandsOf(page, BandKind::ReportSummary))
            printBand(summary);
    }

    double footerReserve() const
    {
        // A hidden page footer takes no space from the page.
        return m_pageFooter && m_pageFooter->visible ? m_pageFooter->height : 0;
    }

    void startPage(bool withHeaders)
    {
        // m_page is taken after emplace_back, so it always points at the page just added.
        m_out->pages.emplace_back();
        m_page = &m_out->pages.back();
        m_page->paperSizeMm = m_design->paperSizeMm();
        m_page->orientation = m_design->orientation;
        m_page->dotMatrix = m_design->dotMatrix;
        ++m_pageNo;
        m_y = 0;
        m_bandsOnPage = 0;
        // Aggregates on the page header or footer restart on each page.
        resetAggregates([](Band *home) {
            return home->kind == BandKind::PageHeader || home->kind == BandKind::PageFooter;
        });
        if (!withHeaders)
            return;
        // While reprinting, printBand neither breaks the page nor counts the bands.
        m_reprinting = true;
        if (m_pageHeader)
            printBand(m_pageHeader);
        // Runs on the stack are visited outermost first, so headers come back in nesting order,
        // each followed by its open group headers.
        for (const ActiveRun &r : m_runs) {
            if (r.headerPrinted && r.plan->header && r.plan->header->reprintOnNewPage)
                printBand(r.plan->header);
            for (const GroupLevel &g : r.plan->groups)
                if (g.open && g.header->reprintOnNewPage)
                    printBand(g.header);
        }
        m_reprinting = false;
    }

    void finishPage()
    {
        // The footer goes at the bottom of the content, evaluated now with the page's aggregates:
        // content 1000 and footer 40 put its top at 960.
        if (m_pageFooter && m_pageFooter->visible) {
            std::vector<PreparedItem> items;
            const double h = layoutBand(*m_pageFooter, items);
            place(items, m_content.height() - h);
        }
        // A pass that counts the pages keeps none of their items.
        if (m_countingPages)
            std::vector<PreparedItem>().swap(m_page->editItems());
        m_page->pack();
        m_page = nullptr;
    }

    void newPage()
    {
        finishPage();
        startPage(true);
    }

    // Prints the band at the running position, on a new page when it does not fit; returns
    // false when the band is hidden.
    bool printBand(Band *band)
    {
        if (!band->visible)
            return false;
        std::vector<PreparedItem> items;
        double h = layoutBand(*band, items);
        // Only the page header may never cause a break; page footers are placed by finishPage.
        const bool pageBand = band->kind == BandKind::PageHeader;
        // Breaks only when the page already holds a counted band. Example: content 1000, footer
        // reserve 40, m_y 900, band 80: 980 > 960, so the band moves to a new page.
        if (!pageBand && !m_reprinting && m_bandsOnPage > 0 &&
            m_y + h > m_content.height() - footerReserve()) {
            newPage();
            items.clear();
            // Laid out again because the new page changes Page# and the reprinted headers' state.
            h = layoutBand(*band, items); // Page# has moved on
        }
        // Page index and absolute top of the band just placed, read by printGroupHeader for its
        // outline entry.
        m_placedPage = int(m_out->pages.size()) - 1;
        m_placedTop = m_y + m_offset.y();
        place(items, m_y);
        m_y += h;
        // Page headers and reprints do not count: a band too tall for a fresh page still
        // prints there rather than breaking again.
        if (!pageBand && !m_reprinting)
            ++m_bandsOnPage;
        return true;
    }

    void place(std::vector<PreparedItem> &items, double top)
    {
        const QPointF shift = m_offset + QPointF(0, top);
        // Each placed band gets its own row number, shared by all its items.
        const int row = m_page->bandRows++;
        for (PreparedItem &it : items) {
            it.row = row;
            it.rect.translate(shift);
            // A line keeps its own coordinates beside its rect, so both are shifted.
            if (it.kind == PreparedItem::Line)
                it.line.translate(shift);
            m_page->editItems().push_back(std::move(it));
        }
    }

    // --- bands --------------------------------------------------------------------------------
    // Lays the band's objects out from the band's top; returns its height.
    double layoutBand(Band &band, std::vector<PreparedItem> &items)
    {
        // Starts from the band's design height; only a stretching band grows to the lowest bottom
        // of its visible objects, so a fixed band keeps its height when a text grows.
        double bottom = band.height;
        // Holds the first text laid out in this band, which becomes a group header's outline
        // title.
        m_firstText.clear();
        for (const auto &o : band.objects()) {
            if (!o->visible)
                continue;
            double objBottom = o->geometry.bottom();
            try {
                switch (o->kind()) {
                case ObjectKind::Text:
                    objBottom = layoutText(static_cast<TextObject &>(*o), items);
                    break;
                case ObjectKind::Picture:
                    layoutPicture(static_cast<PictureObject &>(*o), items);
                    break;
                case ObjectKind::Line: {
                    const auto &l = static_cast<LineObject &>(*o);
                    PreparedItem it;
                    it.kind = PreparedItem::Line;
                    it.objectName = l.name;
                    it.rect = l.geometry;
                    it.line = QLineF(l.geometry.topLeft(), l.geometry.bottomRight());
                    it.color = l.color;
                    it.lineWidth = l.width;
                    items.push_back(std::move(it));
                    break;
                }
                }
            } catch (const Abort &) {
                throw;
            } catch (const Error &e) {
                throw Error(QStringLiteral("%1.%2: %3").arg(band.name, o->name, e.message()));
            }
            if (band.stretch)
                bottom = std::max(bottom, objBottom);
        }
        return bottom;
    }

    double layoutText(const TextObject &t, std::vector<PreparedItem> &items)
    {
        const CompiledText &c = m_texts.at(&t);
        // A literal template is shown as written; otherwise each expression's value is formatted
        // with the object's display format through showValue.
        const QString text = c.text.isLiteral()
                                 ? t.text
                                 : c.text.evaluate(*this, [&](const ExprValue &v) {
                                       return showValue(t.displayFormat, v);
                                   });
        if (m_firstText.isNull())
            m_firstText = text;
        TextFont font = t.font;
        QColor fill = t.fill;
        // A true highlight replaces the whole font, but the fill only when the highlight gives a
        // valid colour.
        if (c.highlight && isTrue(c.highlight->evaluate(*this).value)) {
            font = t.highlight.font;
            if (t.highlight.fill.isValid())
                fill = t.highlight.fill;
        }
        // Fixed pitch when either the object or its design page is set for dot matrix.
        const bool fixedPitch = t.dotMatrix || m_design->dotMatrix;
        QRectF rect = t.geometry;
        // Measured at the rect's width less both side paddings, at least 1; the height never drops
        // below the design's. Example: design 20, text needing 30, padding 2: height max(20, 34) =
        // 34.
        if (t.autoGrow && !text.isEmpty()) {
            const QFontMetricsF fm(toQFont(font, fixedPitch), &m_measure);
            const double width = std::max(1.0, rect.width() - 2 * TextPaddingX);
            const QRectF need = fm.boundingRect(QRectF(0, 0, width, 1e7),
                                                alignmentFlags(t.hAlign, VAlign::Top, t.wordWrap),
                                                text);
            rect.setHeight(std::max(rect.height(), need.height() + 2 * TextPaddingY));
        }
        // A transparent fill adds no item; a fill comes before its text in the list.
        if (fill.isValid() && fill.alpha() > 0) {
            PreparedItem f;
            f.kind = PreparedItem::Fill;
            f.objectName = t.name;
            f.rect = rect;
            f.color = fill;
            items.push_back(std::move(f));
        }
        PreparedItem it;
        it.kind = PreparedItem::Text;
        it.objectName = t.name;
        it.rect = rect;
        it.text = text;
        it.font = font;
        it.hAlign = t.hAlign;
        it.vAlign = t.vAlign;
        it.wordWrap = t.wordWrap;
        it.fixedPitch = fixedPitch;
        it.color = font.color;
        items.push_back(std::move(it));
        // Each enabled frame edge is its own line item, its rect normalized from the two end
        // points.
        if (t.frame.any()) {
            auto edge = [&](bool on, QPointF a, QPointF b) {
                if (!on)
                    return;
                PreparedItem l;
                l.kind = PreparedItem::Line;
                l.objectName = t.name;
                l.line = QLineF(a, b);
                l.rect = QRectF(a, b).normalized();
                l.color = t.frame.color;
                l.lineWidth = t.frame.width;
                items.push_back(std::move(l));
            };
            edge(t.frame.left, rect.topLeft(), rect.bottomLeft());
            edge(t.frame.top, rect.topLeft(), rect.topRight());
            edge(t.frame.right, rect.topRight(), rect.bottomRight());
            edge(t.frame.bottom, rect.bottomLeft(), rect.bottomRight());
        }
        // The grown bottom lets a stretching band grow with its text.
        return rect.bottom();
    }

    // Reads a picture file only when it lies below one of the engine's picture folders (links
    // resolved); one that cannot be read (no regular file, too large) is left out.
    void loadPictureFile(const QString &name, QImage &image) const
    {
        const QStringList &folders = m_engine.pictureFolders;
        if (folders.isEmpty())
            return;
        // Backslashes become slashes; a relative name is resolved against the first picture folder
        // only.
        const QString given = QString(name).replace(u'\\', u'/');
        const QFileInfo file(QDir::isAbsolutePath(given) ? given
                                                         : resolveNoCase(folders.first(), given));
        // canonicalFilePath is empty for a file that does not exist, which ends the load.
        const QString path = file.canonicalFilePath();
        if (path.isEmpty())
            return;
        for (const QString &folder : folders) {
            const QString root = QFileInfo(folder).canonicalFilePath();
            // The trailing slash keeps a sibling folder whose name merely begins with the root's
            // name from matching.
            if (!root.isEmpty() && path.startsWith(root + u'/')) {
                try {
                    if (const std::optional<QByteArray> bytes =
                            readOutsideFile(path, MaxPictureFileBytes))
                        image.loadFromData(*bytes);
                } catch (const FileRefused &) {
                }
                // The first matching folder ends the search, whether or not the read succeeded; a
                // refused file leaves the image null.
                return;
            }
        }
    }

    void layoutPicture(const PictureObject &p, std::vector<PreparedItem> &items)
    {
        // Each picture is decoded once per pass and cached even when null, so a failing file is
        // not tried again; embedded data wins over a file name.
        auto found = m_pictures.find(&p);
        if (found == m_pictures.end()) {
            QImage image;
            if (!p.data.isEmpty())
                image.loadFromData(p.data);
            else if (!p.fileName.isEmpty())
                loadPictureFile(p.fileName, image);
            found = m_pictures.emplace(&p, image).first;
        }
        // A picture that did not load leaves no item; the band keeps its space.
        if (found->second.isNull())
            return;
        PreparedItem it;
        it.kind = PreparedItem::Picture;
        it.objectName = p.name;
        it.rect = p.geometry;
        it.image = found->second;
        it.keepAspectRatio = p.keepAspectRatio;
        it.center = p.center;
        items.push_back(std::move(it));
    }

    // --- data ---------------------------------------------------------------------------------
    template <typename Pred> void resetAggregates(Pred pred)
    {
        // The predicate gets each aggregate's home band.
        for (auto &[call, home] : m_aggregateHome)
            if (pred(home))
                m_acc[call].reset();
    }

    void accumulate(Band *dataBand)
    {
        // Only aggregates counting this data band are touched. rows grows before the argument is
        // looked at, so Count counts rows whose value is null or not a number.
        for (auto &[call, band] : m_aggregateBand) {
            if (band != dataBand)
                continue;
            Accumulator &a = m_acc[call];
            ++a.rows;
            if (!call->argument)
                continue;
            QVariant v;
            try {
                v = Expression::evaluateNode(call->argument, *this);
            } catch (const Error &e) {
                throw Error(QStringLiteral("%1: %2").arg(m_aggregateHome[call]->name, e.message()));
            }
            if (v.isNull() || !v.isValid())
                continue;
            bool ok = false;
            double d = v.toDouble(&ok);
            // A value that is not numeric is read as text with a comma taken as the decimal point:
            // "1,5" gives 1.5; text that still fails is skipped.
            if (!ok) {
                QString s = v.toString().trimmed();
                s.replace(u',', u'.');
                d = s.toDouble(&ok);
            }
            if (!ok)
                continue;
            a.sum += d;
            // The first number seeds min and max.
            a.min = a.values ? std::min(a.min, d) : d;
            a.max = a.values ? std::max(a.max, d) : d;
            ++a.values;
        }
    }

    void checkCancel()
    {
        // Polled once per data row, so a cancel takes effect between rows.
        if (m_engine.m_cancelRequested)
            throw Abort();
    }

    void printGroupHeader(DataBandPlan &plan, size_t level)
    {
        GroupLevel &g = plan.groups[level];
        Band *footer = g.footer;
        Band *header = g.header;
        // Aggregates on this group's header and footer restart with each group, and so does the
        // data band's LINE count.
        resetAggregates([&](Band *home) { return home == header || home == footer; });
        m_lines[plan.band] = 0;
        g.open = true;
        // A hidden header still opens its group but adds no outline entry.
        if (!printBand(g.header))
            return;
        // The outline: nested by group level.
        OutlineEntry entry{m_firstText, m_placedPage, m_placedTop, {}};
        std::vector<OutlineEntry> *list = &m_out->outline;
        // Descends through the last entry of each outer level; when an outer level has none, the
        // entry lands higher up.
        for (size_t i = 0; i < level && !list->empty(); ++i)
            list = &list->back().children;
        list->push_back(std::move(entry));
    }

    void closeGroups(DataBandPlan &plan, size_t from)
    {
        // Innermost first down to level `from`, so footers print in nesting order.
        for (size_t i = plan.groups.size(); i-- > from;) {
            GroupLevel &g = plan.groups[i];
            if (!g.open)
                continue;
            if (g.footer)
                printBand(g.footer);
            g.open = false;
        }
    }

    void runData(DataBandPlan &plan, bool master)
    {
        Band *band = plan.band;
        ReportDataSource *src = m_engine.source(band->dataSource);
        if (!src)
            throw Error(QStringLiteral("%1: data source \"%2\" is not bound")
                            .arg(band->name, band->dataSource));
        // All rows are fetched before the first is read.
        src->waitForAllRows();
        resetAggregates([&](Band *home) {
            return home == band || home == plan.header || home == plan.footer;
        });
        m_lines[band] = 0;
        // The run's index is kept rather than a reference, since nested runs push onto m_runs and
        // may move its elements.
        m_runs.push_back({&plan, false});
        const size_t runIndex = m_runs.size() - 1;
        for (GroupLevel &g : plan.groups)
            g.open = false;
        // The outer LINE band is saved so a detail run hands it back when it ends.
        const Band *outerLineBand = m_lineBand;
        m_lineBand = band;
        qint64 lastRow = 0;
        bool any = false;
        src->first();
        while (!src->eof()) {
            checkCancel();
            if (master && m_engine.beforeMasterRow)
                m_engine.beforeMasterRow(band->name);
            // The first level whose value changed closes it and the levels inside it.
            size_t changed = plan.groups.size();
            std::vector<QString> values(plan.groups.size());
            for (size_t i = 0; i < plan.groups.size(); ++i) {
                try {
                    values[i] = valueText(plan.groups[i].condition->evaluate(*this).value);
                } catch (const Error &e) {
                    throw Error(QStringLiteral("%1: %2").arg(plan.groups[i].header->name,
                                                             e.message()));
                }
                if (changed == plan.groups.size() &&
                    (!plan.groups[i].open || plan.groups[i].value != values[i]))
                    changed = i;
            }
            if (changed < plan.groups.size() && any) {
                // Footers show the group they close: the previous row.
                const qint64 here = src->position();
                src->restorePosition(lastRow);
                closeGroups(plan, changed);
                src->restorePosition(here);
            }
            // Printed before the first row only; with no rows neither header nor groups print,
            // while the footer below still does.
            if (!any && plan.header) {
                m_runs[runIndex].headerPrinted = printBand(plan.header);
            }
            for (size_t i = changed; i < plan.groups.size(); ++i) {
                plan.groups[i].value = values[i];
                printGroupHeader(plan, i);
            }
            any = true;
            // LINE goes up before the band prints, so the first row reads 1.
            m_lines[band] = m_lines.value(band) + 1;
            // Counted before printing, so aggregates in the data band itself include the current
            // row.
            accumulate(band);
            m_lineBand = band;
            printBand(band);
            // Each detail plan runs once for every master row, right after it; m_lineBand is set
            // back after each.
            for (DataBandPlan &d : plan.details) {
                runData(d, false);
                m_lineBand = band;
            }
            ++m_rowsDone;
            // Reports rows done and pages started so far.
            Q_EMIT m_engine.progress(m_rowsDone, int(m_out->pages.size()));
            lastRow = src->position();
            src->next();
        }
        // Footers show the last row, as group footers show the row before a change.
        if (any)
            src->restorePosition(lastRow); // footers show the last row
        closeGroups(plan, 0);
        if (plan.footer)
            printBand(plan.footer);
        m_runs.pop_back();
        // With no outer run, LINE keeps reading this band's count after it ends, for summaries and
        // later footers.
        m_lineBand = outerLineBand ? outerLineBand : band;
    }

    ReportEngine &m_engine;
    Report &m_report;
    int m_totalPages = 0;
    QImage m_measure;
    QDateTime m_now;
    bool m_usesTotalPages = false;
    bool m_countingPages = false;
    // m_texts is a std::map, so stored expressions never move and their aggregate call addresses
    // stay valid as keys.
    std::map<const TextObject *, CompiledText> m_texts;
    std::map<const AggregateCall *, Band *> m_aggregateHome;
    // m_aggregateHome is the band holding the aggregate's text; m_aggregateBand is the data band
    // whose rows it counts.
    std::map<const AggregateCall *, Band *> m_aggregateBand;
    std::map<const AggregateCall *, Accumulator> m_acc;
    std::map<const PictureObject *, QImage> m_pictures;
    QHash<const Band *, int> m_lines;
    const Band *m_lineBand = nullptr;

    PreparedReport *m_out = nullptr;
    Page *m_design = nullptr;
    PreparedPage *m_page = nullptr;
    Band *m_pageHeader = nullptr;
    Band *m_pageFooter = nullptr;
    QSizeF m_content;
    QPointF m_offset;
    // Running top within the content area; place adds the page margins.
    double m_y = 0;
    int m_pageNo = 0;
    // Counted bands on the current page; while 0, printBand does not break.
    int m_bandsOnPage = 0;
    bool m_reprinting = false;
    int m_placedPage = 0;
    double m_placedTop = 0;
    QString m_firstText;
    std::vector<ActiveRun> m_runs;
    int m_rowsDone = 0;
};

ReportEngine::ReportEngine(Report &report, QObject *parent) : QObject(parent), m_report(report)
{
}

ReportEngine::~ReportEngine() = default;

// Binding under a bound name replaces the source in its place; null unbinds; a new name is added
// at the end.
void ReportEngine::bindSource(const QString &name, ReportDataSource *source)
{
    for (auto it = m_sources.begin(); it != m_sources.end(); ++it) {
        if (sameName(it->first, name)) {
            if (source)
                it->second = source;
            else
                m_sources.erase(it);
            return;
        }
    }
    if (source)
        m_sources.emplace_back(name, source);
}

QStringList ReportEngine::sourceNames() const
{
    QStringList out;
    for (const auto &s : m_sources)
        out << s.first;
    return out;
}

ReportDataSource *ReportEngine::source(const QString &name) const
{
    for (const auto &[n, s] : m_sources)
        if (sameName(n, name))
            return s;
    return nullptr;
}

// A function with the same upper-cased name replaces the one registered before.
void ReportEngine::registerFunction(const UserFunction &function)
{
    const QString name = function.upperName();
    for (UserFunction &f : m_functions) {
        if (f.upperName() == name) {
            f = function;
            return;
        }
    }
    m_functions.push_back(function);
}

// Returns false with m_cancelled set after a cancel, or with m_error set after any other
// exception; either way m_prepared is left empty.
bool ReportEngine::prepare()
{
    m_prepared.clear();
    m_error.clear();
    m_cancelled = false;
    m_cancelRequested = false;
    // Every source goes back to the row it was on, whatever happens.
    std::vector<std::pair<ReportDataSource *, qint64>> positions;
    for (const auto &[n, s] : m_sources)
        positions.emplace_back(s, s->position());
    // Sources are restored in reverse order of saving.
    auto restore = [&] {
        for (auto it = positions.rbegin(); it != positions.rend(); ++it)
            it->first->restorePosition(it->second);
    };
    try {
        int total = 0;
        bool again = false;
        do {
            PreparedReport out;
            ReportRun run(*this, total);
            run.compile();
            // Two passes when a text uses TotalPages#: the first, with total 0, only counts pages;
            // the second uses the count, e.g. 7 pages counted make TotalPages# read 7. On the
            // second pass total is above 0, so the loop ends.
            again = run.usesTotalPages() && total == 0;
            run.setCountingPages(again);
            run.run(out);
            // Each pass leaves the sources as they were, so the second pass reads the same rows as
            // the first.
            restore();
            total = int(out.pages.size());
            if (!again)
                m_prepared = std::move(out);
        } while (again);
    } catch (const Abort &) {
        restore();
        m_prepared.clear();
        m_cancelled = true;
        return false;
    } catch (const std::exception &e) {
        restore();
        m_prepared.clear();
        m_error = exceptionText(e);
        return false;
    }
    return true;
}

} // namespace nv::report
