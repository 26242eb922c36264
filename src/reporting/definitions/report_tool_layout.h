#pragma once
// The band layout the reporting tool builds from a grid view: the view's visible columns as the
// texts of a master-data band scaled to the printable width, its grouped columns as group
// headers and footers, its footer and group summaries as aggregates, and the grid link's print
// settings as page setup, page header and page footer. Laser and dot-matrix layouts differ in
// their text kind and band steps.
#include "platform/report/report_model.h"

#include <QString>

namespace nv::grid {
class GridController;
struct PrintSettings;
} // namespace nv::grid

namespace nv::reporting {

// The source every generated text reads, and the data band that walks it.
inline constexpr auto MasterDataSetName = "MasterDataSet";
inline constexpr auto MasterBandName = "MasterData1";

enum FRReportType { frLaser = 0, frDotMatrix = 1 };

struct GridLayoutInput {
    // The view mirrored; its shown columns' tags take their left positions. Without one the
    // layout has no columns and no groups.
    grid::GridController *view = nullptr;
    // The grid link's settings; an empty right part of the page header or footer is given its
    // default here, in the settings themselves. Without them, the link's defaults.
    grid::PrintSettings *settings = nullptr;
    QString title; // the report's caption
    int type = frLaser;
    // The screen's, by which centimetres become pixels.
    double pixelsPerInch = 96;
    // The company logo; empty or unreadable: the company title's placeholder in its place.
    QString logoFile;
};

// Replaces the report's layout by the one built from the input.
void buildGridLayout(report::Report &report, const GridLayoutInput &input);

// Pixels of a length in centimetres: the truncated value of ppi / 2.54 * cm.
int centimetresToPixels(double cm, double pixelsPerInch);

// A static text as the engine shows it unchanged: each "[" written as an expression giving
// "[", so no part of it is read as an expression.
QString literalText(const QString &text);
// The expression of a field of the master source: [MasterDataSet."F"] (a quote doubled).
QString fieldExpression(const QString &fieldName);

} // namespace nv::reporting
