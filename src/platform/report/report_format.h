#pragma once
// Display formats of report texts, and the fonts texts are measured and drawn with.
#include "platform/report/report_expression.h"
#include "platform/report/report_model.h"

#include <QFont>

namespace nv::report {

// Room between a text's frame and its letters, in report pixels.
inline constexpr double TextPaddingX = 2;
inline constexpr double TextPaddingY = 1;

// The text of a value under a display format: numbers by the platform's Format ("%2.2n") or
// FormatFloat ("#,##0.00"), dates and times by FormatDateTime ("HH:MM"), with the program's
// separators. A value the format does not fit, and the None and Text kinds, show `plain`.
QString formatValue(const DisplayFormat &format, const QVariant &value, const QString &plain);
// The text of an expression's value in a text with the format: a field's own display text when
// the text has no format of its own.
QString showValue(const DisplayFormat &format, const ExprValue &value);

// The font of a text at its size in points; dot-matrix texts take a fixed-pitch face.
QFont toQFont(const TextFont &font, bool fixedPitch = false);

// Qt's alignment flags for a text.
int alignmentFlags(HAlign h, VAlign v, bool wordWrap);

} // namespace nv::report
