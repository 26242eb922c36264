#pragma once
// The settings of the data module's Excel exporter (`ExcelRpr`): where the column titles and
// the rows go, the styles of the title, header, data and summary areas, and its field-count
// event.
#include "platform/xlsx/xlsx_writer.h"

#include <QString>
#include <functional>
#include <optional>

namespace nv::output {

struct ExcelRprStyle
{
    QString fontName = QStringLiteral("Arial");
    double fontSize = 10;
    bool bold = false;
    xlsx::Rgb fontColor = 0x000000;
    std::optional<xlsx::Rgb> backColor;
    bool doubleLine = false; // a double line above
};

struct ExcelRprSettings
{
    int titleRow = 5; // row numbers as the sheet shows them
    int dataRow = 6;
    bool fitWidths = true;
    // A summary row after the data: the sum of each numeric column, as a formula.
    bool summing = true;
    ExcelRprStyle title{QStringLiteral("Arial"), 10, true, 0xFFFFFF, 0x004080, false};
    // The style of header lines above the titles; the exports write none (their heading block
    // is written over rows 1 to 3 afterwards).
    ExcelRprStyle header{QStringLiteral("Arial"), 10, true, 0x000000, std::nullopt, false};
    ExcelRprStyle data{QStringLiteral("Arial"), 8, false, 0x000000, 0xFFFFCC, false};
    ExcelRprStyle summary{QStringLiteral("Arial"), 11, true, 0xFFFFFF, 0x800040, true};
    // Told the number of fields before the rows are written.
    std::function<void(int fieldCount)> onGetFieldCount;
};

} // namespace nv::output
