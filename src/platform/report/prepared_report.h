#pragma once
// A prepared report: pages of positioned items in report pixels, page-relative (the margins
// included), and an outline of the group headers. Preview, print and every export read it.
#include "platform/report/report_model.h"

#include <QImage>
#include <QLineF>
#include <QRectF>
#include <QString>
#include <vector>

namespace nv::report {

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
    std::vector<PreparedItem> items;
    int bandRows = 0; // band printings placed on the page
    // The page in report pixels.
    QSizeF sizePixels() const { return paperSizeMm * PixelsPerMm; }
    // The text items of the page in order of their places (top, then left), and their texts:
    // for tests and exports.
    std::vector<const PreparedItem *> textItems() const;
    QStringList texts() const;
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
