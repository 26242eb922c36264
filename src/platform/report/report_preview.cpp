/*
 * Shows a prepared report one page at a time in a scroll area, beside an outline tree.
 * PreviewCanvas reads the preview's page number, zoom and find state directly and paints from
 * them. setPrepared resets the page and find state, rebuilds the outline, and shows page 1.
 * setPage, setZoom, setZoomMode and resizes all go through updateZoom, which works out the fitted
 * zoom, resizes the canvas, and emits zoomChanged when the value moves. Preparing, exporting and
 * printing each run through runWork, which allows one job at a time. Their progress callbacks call
 * keepGoing, which lets events through so a cancel click can be seen.
 */
#include "platform/report/report_preview.h"

#include "platform/error.h"
#include "platform/report/report_engine.h"
#include "platform/report/report_render.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTreeWidget>

namespace nv::report {

namespace {
constexpr int PageMargin = 10; // screen pixels around the page
// The outline's starting width in the splitter, in screen pixels.
constexpr int OutlineWidth = 121;
// The item role that stores an outline entry's page and top, packed together as a QPointF.
constexpr int EntryRole = Qt::UserRole + 1;
} // namespace

// Draws the current page at the zoom, and the mark of the item found.
class PreviewCanvas : public QWidget
{
public:
    explicit PreviewCanvas(ReportPreview *preview) : QWidget(nullptr), m_preview(preview)
    {
        setObjectName(QStringLiteral("PreviewPage"));
        setAutoFillBackground(false);
    }
    const PreparedPage *page() const
    {
        const int n = m_preview->m_page;
        // m_page counts from 1, and 0 means no page is shown.
        return n > 0 ? &m_preview->m_prepared.pages[size_t(n - 1)] : nullptr;
    }
    QSize sizeFor(double zoom) const
    {
        const PreparedPage *p = page();
        // With no page, the canvas is still 1x1 rather than empty.
        if (!p)
            return {1, 1};
        const QSizeF s = p->sizePixels() * zoom;
        // Example: a 794x1123 px page at zoom 0.5 gives 397x561.5, rounded up to 397x562, plus the
        // margins gives 417x582.
        return {qCeil(s.width()) + 2 * PageMargin, qCeil(s.height()) + 2 * PageMargin};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0x80, 0x80, 0x80));
        const PreparedPage *pg = page();
        if (!pg)
            return;
        const double zoom = m_preview->m_zoom;
        const QSizeF s = pg->sizePixels() * zoom;
        const QRectF paper(PageMargin, PageMargin, s.width(), s.height());
        // A shadow 3 px down and to the right, drawn before the white paper that covers most of
        // it.
        p.fillRect(paper.translated(3, 3), QColor(0x50, 0x50, 0x50));
        p.fillRect(paper, Qt::white);
        p.save();
        p.translate(paper.topLeft());
        // After the translate and scale, the page is drawn in report pixels.
        p.scale(zoom, zoom);
        renderPage(p, *pg, PixelsPerInch);
        if (const std::optional<PreparedItem> found = m_preview->foundItem();
            found && m_preview->m_foundPage == m_preview->m_page) {
            p.setPen(QPen(Qt::red, 2 / zoom));
            p.setBrush(QColor(255, 255, 0, 80));
            p.drawRect(found->rect);
        }
        p.restore();
    }

private:
    ReportPreview *m_preview;
};

ReportPreview::ReportPreview(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frxPreview"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_split = new QSplitter(Qt::Horizontal, this);
    layout->addWidget(m_split);

    m_outline = new QTreeWidget(m_split);
    m_outline->setObjectName(QStringLiteral("Outline"));
    m_outline->setHeaderHidden(true);
    m_outline->setColumnCount(1);
    m_split->addWidget(m_outline);

    m_scroll = new QScrollArea(m_split);
    m_scroll->setObjectName(QStringLiteral("PageScroll"));
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    // The canvas is created without a parent. setWidget gives it the scroll area as its parent.
    m_canvas = new PreviewCanvas(this);
    m_scroll->setWidget(m_canvas);
    m_split->addWidget(m_scroll);
    // The outline keeps its width, and the page view takes any extra room.
    m_split->setStretchFactor(0, 0);
    m_split->setStretchFactor(1, 1);
    m_split->setSizes({OutlineWidth, 600});
    // The page modes follow the page view's own size, which settles after the window's.
    m_scroll->viewport()->installEventFilter(this);

    connect(m_outline, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (!item)
            return;
        // Reads back the page and top that fillOutline packed into the item.
        const QPointF at = item->data(0, EntryRole).toPointF();
        OutlineEntry e;
        e.page = int(at.x());
        e.top = at.y();
        jumpTo(e);
    });
    // Sizes the canvas for the current state, which has no page yet.
    updateZoom();
}

ReportPreview::~ReportPreview() = default;

QWidget *ReportPreview::pageView() const
{
    return m_canvas;
}

void ReportPreview::setPrepared(PreparedReport prepared)
{
    m_prepared = std::move(prepared);
    m_foundPage = 0;
    m_foundItem = -1;
    // Resetting to 0 makes setPage(1) count as a change, so pageChanged is emitted for the new
    // report.
    m_page = 0;
    fillOutline();
    setPage(1);
    // setPage returns early when there are no pages, so the empty report is announced here
    // instead.
    if (m_prepared.pages.empty())
        Q_EMIT pageChanged(0, 0);
}

void ReportPreview::setPage(int page)
{
    if (m_prepared.pages.empty())
        return;
    // Example: with 5 pages, asking for 0 shows page 1 and asking for 9 shows page 5.
    page = std::clamp(page, 1, pageCount());
    const bool changed = page != m_page;
    m_page = page;
    // The fitted zooms depend on the size of the page being shown, so they are worked out again.
    updateZoom();
    m_canvas->update();
    if (changed)
        Q_EMIT pageChanged(m_page, pageCount());
}

void ReportPreview::setZoom(double factor)
{
    // Setting an explicit factor leaves either fit mode.
    m_zoomMode = ZoomMode::Percent;
    m_zoom = std::clamp(factor, MinZoom, MaxZoom);
    updateZoom();
}

void ReportPreview::setZoomMode(ZoomMode mode)
{
    m_zoomMode = mode;
    updateZoom();
}

void ReportPreview::updateZoom()
{
    // In Percent mode, m_zoom is kept as it is. The fit modes need a page to measure.
    if (m_zoomMode != ZoomMode::Percent && m_canvas->page()) {
        const QSizeF page = m_canvas->page()->sizePixels();
        // The view without its scroll bars; the page width takes the vertical bar's room when
        // the page at that width is taller than the view (the whole page needs no bar).
        const QScrollBar *vbar = m_scroll->verticalScrollBar();
        const QScrollBar *hbar = m_scroll->horizontalScrollBar();
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, vbar);
        // Adding back the visible bars gives the room the view would have without any scroll bars.
        const QSize view = m_scroll->viewport()->size()
                           + QSize(vbar->isVisible() ? vbar->width() : 0,
                                   hbar->isVisible() ? hbar->height() : 0);
        // A pixel to spare, so the rounded-up page never overflows the room.
        const auto fit = [](int room, double length) {
            // Example: 820 px of room for a 794 px page gives (820-20-1)/794 ≈ 1.006.
            return std::max(1, room - 2 * PageMargin - 1) / length;
        };
        double w = fit(view.width(), page.width());
        const double h = fit(view.height(), page.height());
        // If the page at width-fit zoom is taller than the view, a vertical bar will appear, so
        // the width is fitted again without the bar's room. The whole-page mode takes the smaller
        // of the two fits.
        if (m_zoomMode == ZoomMode::PageWidth
            && qCeil(page.height() * w) + 2 * PageMargin > view.height())
            w = fit(view.width() - bar, page.width());
        m_zoom = std::clamp(m_zoomMode == ZoomMode::PageWidth ? w : std::min(w, h), MinZoom,
                            MaxZoom);
    }
    m_canvas->resize(m_canvas->sizeFor(m_zoom));
    m_canvas->update();
    // zoomChanged is emitted only when the value really moves, not on every resize.
    if (!qFuzzyCompare(m_shownZoom, m_zoom)) {
        m_shownZoom = m_zoom;
        Q_EMIT zoomChanged(m_zoom);
    }
}

void ReportPreview::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateZoom();
}

bool ReportPreview::eventFilter(QObject *watched, QEvent *event)
{
    // Viewport resizes matter only to the fit modes.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize
        && m_zoomMode != ZoomMode::Percent)
        updateZoom();
    return QWidget::eventFilter(watched, event);
}

// --- find -------------------------------------------------------------------------------------

std::optional<PreparedItem> ReportPreview::foundItem() const
{
    // A found page of 0 means nothing is found.
    if (m_foundPage <= 0 || m_foundPage > pageCount())
        return std::nullopt;
    const PageItems items = m_prepared.pages[size_t(m_foundPage - 1)].items();
    if (m_foundItem < 0 || size_t(m_foundItem) >= items.size())
        return std::nullopt;
    return items[size_t(m_foundItem)];
}

bool ReportPreview::find(const QString &text, bool fromStart)
{
    if (text.isEmpty() || m_prepared.pages.empty())
        return false;
    int page = 1;
    int item = 0;
    // The same text, compared without case, continues from the item after the last hit. Other text
    // that is not from the start begins at the current page's first item. fromStart begins at page
    // 1.
    if (!fromStart && text.compare(m_findText, Qt::CaseInsensitive) == 0 && m_foundPage > 0) {
        page = m_foundPage;
        item = m_foundItem + 1;
    } else if (!fromStart) {
        page = std::max(1, m_page);
    }
    m_findText = text;
    // The item index goes back to 0 on every page after the first one searched.
    for (; page <= pageCount(); ++page, item = 0) {
        // Held while the page found is shown: showing it reads pages of its own.
        const PageItems items = m_prepared.pages[size_t(page - 1)].items();
        for (; size_t(item) < items.size(); ++item) {
            const PreparedItem &it = items[size_t(item)];
            // Only text items are searched, for the text anywhere inside them, without case.
            if (it.kind == PreparedItem::Text && it.text.contains(text, Qt::CaseInsensitive)) {
                m_foundPage = page;
                m_foundItem = item;
                setPage(page);
                // This runs after setPage, which may have changed the zoom in a fit mode. The
                // item's centre is turned into canvas pixels at that new zoom.
                m_scroll->ensureVisible(int(PageMargin + it.rect.center().x() * m_zoom),
                                        int(PageMargin + it.rect.center().y() * m_zoom));
                m_canvas->update();
                return true;
            }
        }
    }
    // On a miss the mark is cleared, so the next search without fromStart begins at the current
    // page.
    m_foundPage = 0;
    m_foundItem = -1;
    m_canvas->update();
    return false;
}

// --- outline ----------------------------------------------------------------------------------

bool ReportPreview::outlineVisible() const
{
    return !m_outline->isHidden();
}

void ReportPreview::setOutlineVisible(bool visible)
{
    m_outline->setVisible(visible);
}

void ReportPreview::fillOutline()
{
    // Blocks signals so that clearing and refilling the tree does not fire currentItemChanged and
    // jump.
    const QSignalBlocker block(m_outline);
    m_outline->clear();
    // Held in a std::function so the lambda can call itself for child entries.
    std::function<void(const std::vector<OutlineEntry> &, QTreeWidgetItem *)> add =
        [&](const std::vector<OutlineEntry> &entries, QTreeWidgetItem *parent) {
            for (const OutlineEntry &e : entries) {
                auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_outline);
                item->setText(0, e.text);
                item->setData(0, EntryRole, QPointF(e.page, e.top));
                add(e.children, item);
            }
        };
    add(m_prepared.outline, nullptr);
    m_outline->expandAll();
}

void ReportPreview::jumpTo(const OutlineEntry &entry)
{
    // Outline pages count from 0, and setPage clamps out-of-range values.
    setPage(entry.page + 1);
    // Scrolls after setPage, so the entry's top is placed at the zoom now in effect.
    m_scroll->verticalScrollBar()->setValue(int(PageMargin + entry.top * m_zoom));
}

// --- work -------------------------------------------------------------------------------------

void ReportPreview::cancel()
{
    // keepGoing reads this flag. An engine that is preparing is also told to stop at once.
    m_cancelRequested = true;
    if (m_engine)
        m_engine->cancel();
}

bool ReportPreview::keepGoing(Work work, int position, int count)
{
    Q_EMIT workProgress(work, position, count);
    // The host's "Durdur" is a click: let it through while the work runs, now and then.
    static QElapsedTimer since;
    if (!since.isValid() || since.elapsed() >= 50) {
        QCoreApplication::processEvents();
        since.restart();
    }
    return !m_cancelRequested;
}

template <typename F> auto ReportPreview::runWork(Work work, F &&body)
{
    // Events let through by keepGoing could start a second job while one is running. The busy flag
    // turns that into an error.
    if (m_busy)
        throw Error(QStringLiteral("The preview is busy"));
    m_busy = true;
    m_cancelRequested = false;
    Q_EMIT workStarted(work);
    // The destructor runs on a normal return or on an exception. Either way it clears the busy
    // flag and the engine pointer and emits workStopped.
    struct Done
    {
        ReportPreview *p;
        Work w;
        ~Done()
        {
            p->m_busy = false;
            p->m_engine = nullptr;
            Q_EMIT p->workStopped(w);
        }
    } done{this, work};
    // The return type is whatever the body returns, so the same wrapper serves bool, QStringList
    // and void jobs.
    return body();
}

bool ReportPreview::prepare(ReportEngine &engine)
{
    return runWork(Work::Preparing, [&] {
        m_engine = &engine;
        const QMetaObject::Connection c =
            connect(&engine, &ReportEngine::progress, this, [this](int rows, int pages) {
                // When keepGoing says stop, the engine is cancelled from inside its own progress
                // signal.
                if (!keepGoing(Work::Preparing, rows, pages) && m_engine)
                    m_engine->cancel();
            });
        // A cancel that arrived before the start skips preparing entirely.
        const bool ok = !m_cancelRequested && engine.prepare();
        // The connection is removed before the prepared pages are taken, so later progress from
        // this engine is not forwarded.
        disconnect(c);
        if (ok)
            setPrepared(engine.prepared());
        return ok;
    });
}

QStringList ReportPreview::exportTo(ExportFormat format, const QString &path,
                                    ExportOptions options)
{
    return runWork(Work::Exporting, [&] {
        // options was taken by value, so the progress hook is set only on this copy.
        options.progress = [this](int done, int count) {
            return keepGoing(Work::Exporting, done, count);
        };
        return exportReport(m_prepared, format, path, options);
    });
}

void ReportPreview::print(PrintJob job)
{
    runWork(Work::Printing, [&] {
        job.progress = [this](int done, int count) {
            return keepGoing(Work::Printing, done, count);
        };
        printPrepared(m_prepared, job);
    });
}

bool ReportPreview::printWithPrompt(PrintJob job)
{
    return runWork(Work::Printing, [&] {
        job.progress = [this](int done, int count) {
            return keepGoing(Work::Printing, done, count);
        };
        // The namespace qualification calls the free function rather than this member.
        return nv::report::printWithPrompt(m_prepared, job);
    });
}

} // namespace nv::report
