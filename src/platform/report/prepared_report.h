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

struct PreparedPage {
    QSizeF paperSizeMm; // as printed (turned for landscape)
    Orientation orientation = Orientation::Portrait;
    bool dotMatrix = false;
    int bandRows = 0; // band printings placed on the page
    // The page in report pixels.
    QSizeF sizePixels() const { return paperSizeMm * PixelsPerMm; }

    // The page's items. A packed page unpacks them when asked; the items of the pages read last
    // on a thread stay unpacked (KeptPages of them), so a reference into them holds until that
    // many other pages were read.
    const std::vector<PreparedItem> &items() const;
    // The items to change: unpacked for good, until pack.
    std::vector<PreparedItem> &editItems();
    // Keeps the items in a compact form (the looks and numbers they share written once, the
    // texts as UTF-8, compressed) until asked.
    void pack();
    static constexpr int KeptPages = 16;

    // The text items of the page in order of their places (top, then left), and their texts:
    // for tests and exports.
    std::vector<const PreparedItem *> textItems() const;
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
