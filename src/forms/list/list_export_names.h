#pragma once
// The names of the files a list window exports into the user's folder.
#include <QDate>
#include <QString>
#include <functional>

namespace nv::forms {

// A window caption as a file name: "/" and "\" become "_", control characters go, no ".." is
// left and no leading dot; "Liste" when nothing is left.
QString ExportCaption(const QString &caption);
// The Excel export's name without suffix and extension: the first 25 characters of the caption
// (cleaned), "_", year, "_", month, "_", day, without leading zeros ("Cari_Hesap_Liste Raporu
// U_2024_3_5").
QString ExcelExportStem(const QString &caption, const QDate &day);
// `folder` + the stem + a suffix 0 to 99 + ".xlsx" that names no file yet. The first suffix
// comes from `draw`; a taken one draws again (a suffix drawn twice moves on to the next
// untried one), and when all 100 are taken an error names the folder.
QString FreeExcelExportPath(const QString &folder, const QString &caption, const QDate &day,
                            const std::function<int()> &draw);

} // namespace nv::forms
