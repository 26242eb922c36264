#pragma once
// The preview control: prepared pages drawn by the renderer, one page at a time in a scroll
// area, with zoom, page navigation, find, an outline panel and the progress of the work it
// runs (preparing, exporting, printing) so that a host can show a progress and "Durdur".
// Pages are numbered from 1 here. Thumbnails are not offered.
#include "platform/report/prepared_report.h"
#include "platform/report/report_export.h"
#include "platform/report/report_print.h"

#include <QWidget>
#include <optional>

class QScrollArea;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;

namespace nv::report {

class ReportEngine;
class PreviewCanvas;

class ReportPreview : public QWidget
{
    Q_OBJECT
public:
    enum class ZoomMode { Percent, PageWidth, WholePage };
    enum class Work { Preparing, Exporting, Printing };
    static constexpr double ZoomStep = 0.25;
    static constexpr double MinZoom = 0.1;
    static constexpr double MaxZoom = 8.0;

    explicit ReportPreview(QWidget *parent = nullptr);
    ~ReportPreview() override;

    // Shows these pages from the first one; the find mark is cleared.
    void setPrepared(PreparedReport prepared);
    const PreparedReport &prepared() const { return m_prepared; }
    void clear() { setPrepared({}); }

    int pageCount() const { return int(m_prepared.pages.size()); }
    int currentPage() const { return m_page; } // 0 when there are no pages

    // The zoom as a factor (1 = 100%); in the page modes the factor they give now.
    double zoom() const { return m_zoom; }
    ZoomMode zoomMode() const { return m_zoomMode; }
    void setZoom(double factor); // a percentage mode
    void setZoomMode(ZoomMode mode);

    // Finds the text (without case) in the items after the one found last, over the pages
    // from the current one; from the first page when `fromStart`. The page found is shown and
    // its item marked; false when no item holds it, and the mark is cleared.
    bool find(const QString &text, bool fromStart = false);
    int foundPage() const { return m_foundPage; } // 0 when none
    // A copy of the item found, as it stands on its page.
    std::optional<PreparedItem> foundItem() const;

    bool outlineVisible() const;
    void setOutlineVisible(bool visible);
    QTreeWidget *outline() const { return m_outline; }
    // Shows the page of the outline entry and scrolls to its top.
    void jumpTo(const OutlineEntry &entry);

    // Prepares the engine's report and shows it; the progress signals run meanwhile and
    // cancel() stops it. False on an error or a cancel (the engine says which); the pages
    // shown before stay then.
    bool prepare(ReportEngine &engine);
    // Exports or prints the pages shown, with the progress signals; throw nv::Error.
    QStringList exportTo(ExportFormat format, const QString &path, ExportOptions options = {});
    void print(PrintJob job);
    bool printWithPrompt(PrintJob job);
    bool busy() const { return m_busy; }

    // The scroll area's view, for hosts and tests.
    QWidget *pageView() const;

public Q_SLOTS:
    void setPage(int page);
    void first() { setPage(1); }
    void prior() { setPage(m_page - 1); }
    void next() { setPage(m_page + 1); }
    void last() { setPage(pageCount()); }
    void zoomIn() { setZoom(m_zoom + ZoomStep); }
    void zoomOut() { setZoom(m_zoom - ZoomStep); }
    // Stops the work under way (the host's "Durdur").
    void cancel();

Q_SIGNALS:
    void pageChanged(int page, int pageCount);
    void zoomChanged(double factor);
    void workStarted(nv::report::ReportPreview::Work work);
    // Preparing: rows and pages so far; exporting and printing: pages done of `count`.
    void workProgress(nv::report::ReportPreview::Work work, int position, int count);
    void workStopped(nv::report::ReportPreview::Work work);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class PreviewCanvas;
    void updateZoom();
    void fillOutline();
    bool keepGoing(Work work, int position, int count);
    template <typename F> auto runWork(Work work, F &&body);

    PreparedReport m_prepared;
    int m_page = 0;
    double m_zoom = 1.0;
    double m_shownZoom = 1.0; // the zoom zoomChanged last told
    ZoomMode m_zoomMode = ZoomMode::Percent;
    QString m_findText;
    int m_foundPage = 0;
    int m_foundItem = -1;
    bool m_busy = false;
    bool m_cancelRequested = false;
    ReportEngine *m_engine = nullptr;
    QSplitter *m_split = nullptr;
    QTreeWidget *m_outline = nullptr;
    QScrollArea *m_scroll = nullptr;
    PreviewCanvas *m_canvas = nullptr;
};

} // namespace nv::report
