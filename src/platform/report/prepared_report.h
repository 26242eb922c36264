#pragma once
// A prepared report: pages of positioned items in report pixels, page-relative (the margins
// included), and an outline of the group headers. Preview, print and every export read it.
#include "platform/report/report_model.h"

#include <QByteArray>
#include <QImage>
#include <QLineF>
#include <QRectF>
#include <QString>
#include <memory>
#include <vector>

namespace nv::report
{

struct PreparedItem {
    enum Kind { Text, Fill, Line, Picture };
    Kind kind = Text;
    QRectF rect;        // Text: the clip rectangle; Fill and Picture: the area
    QString objectName; // the layout object it came from
    int row = -1;       // the band printing on its page that placed it, from 0
    // Text
    QString text;
    TextFont font;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = true;
    bool fixedPitch = false; // a dot-matrix text
    // Fill: the colour; Line: its colour and width
    QColor color;
    QLineF line;
    double lineWidth = 1;
    // Picture
    QImage image;
    bool keepAspectRatio = true;
    bool center = true;
};

// The items of a page as handed out: they hold for as long as this is kept, whatever pages are
// read, changed or packed meanwhile (a copy of it shares them).
class PageItems
{
public:
    using Items = std::vector<PreparedItem>;
    PageItems() = default;
    explicit PageItems(std::shared_ptr<const Items> items) : m_items(std::move(items)) {}

    Items::const_iterator begin() const { return all().begin(); }
    Items::const_iterator end() const { return all().end(); }
    size_t size() const { return all().size(); }
    bool empty() const { return all().empty(); }
    const PreparedItem &operator[](size_t i) const { return all()[i]; }
    const PreparedItem &front() const { return all().front(); }
    const PreparedItem &back() const { return all().back(); }
    // The items in order of their places (top, then left) that are texts.
    std::vector<const PreparedItem *> textsByPlace() const;

private:
    const Items &all() const;
    std::shared_ptr<const Items> m_items;
};

struct PreparedPage {
    QSizeF paperSizeMm; // as printed (turned for landscape)
    Orientation orientation = Orientation::Portrait;
    bool dotMatrix = false;
    int bandRows = 0; // band printings placed on the page
    // The page in report pixels.
    QSizeF sizePixels() const { return paperSizeMm * PixelsPerMm; }

    // The page's items. A packed page unpacks them when asked; the items of the pages read last
    // on a thread stay unpacked (KeptPages of them), so that reading them again costs nothing.
    PageItems items() const;
    // The items to change: unpacked for good, until pack. Items handed out before keep what
    // they held.
    std::vector<PreparedItem> &editItems();
    // Keeps the items in a compact form (the looks and numbers they share written once, the
    // texts as UTF-8, compressed) until asked.
    void pack();
    static constexpr int KeptPages = 16;

    // The texts of the page in order of their places (top, then left): for tests and exports.
    QStringList texts() const;

private:
    std::shared_ptr<std::vector<PreparedItem>> m_open; // while being built or edited
    QByteArray m_packed;
    std::vector<QImage> m_images; // the pictures of a packed page
    mutable std::weak_ptr<const std::vector<PreparedItem>> m_unpacked;
};

struct OutlineEntry {
    QString text;
    int page = 0;   // index into pages
    double top = 0; // report pixels from the page's top
    std::vector<OutlineEntry> children;
};

struct PreparedReport {
    std::vector<PreparedPage> pages;
    std::vector<OutlineEntry> outline;
    void clear()
    {
        pages.clear();
        outline.clear();
    }
};

} // namespace nv::report
