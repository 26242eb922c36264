/*
 * Draws text lines with a QPainter on a QPrinter. The painter starts on the first writeLine or
 * newPage. `m_y` moves down by one line spacing per line, and a line that would pass the
 * viewport's bottom starts a new page. Font changes reach the painter only once it is active.
 */
#include "platform/print/line_printer.h"

#include <QFontMetricsF>
#include <QPrinter>

namespace nv::print {

PainterLinePrinter::PainterLinePrinter(QPrinter *printer) : m_printer(printer)
{
    m_font.setStyleHint(QFont::TypeWriter);
}

PainterLinePrinter::~PainterLinePrinter()
{
    end();
}

bool PainterLinePrinter::begin()
{
    // Begins only once; later calls return the first outcome, so after a failed start every line
    // is dropped.
    if (m_started)
        return m_ok;
    m_started = true;
    m_ok = m_painter.begin(m_printer);
    if (m_ok)
        m_painter.setFont(m_font);
    m_y = 0;
    return m_ok;
}

void PainterLinePrinter::setFont(const QString &family, int pointSize, bool fixedPitch)
{
    const bool bold = m_font.bold();
    m_font = QFont(family, pointSize > 0 ? pointSize : 9);
    m_font.setBold(bold);
    if (fixedPitch) {
        m_font.setFixedPitch(true);
        m_font.setStyleHint(QFont::TypeWriter);
    }
    if (m_started && m_ok)
        m_painter.setFont(m_font);
}

void PainterLinePrinter::setBold(bool bold)
{
    m_font.setBold(bold);
    if (m_started && m_ok)
        m_painter.setFont(m_font);
}

void PainterLinePrinter::writeLine(const QString &line)
{
    if (!begin())
        return;
    const QFontMetricsF fm(m_font, m_printer);
    const double height = m_painter.viewport().height();
    // The `m_y > 0` test lets a line taller than the page print on an empty page instead of paging
    // without end.
    if (m_y > 0 && m_y + fm.lineSpacing() > height)
        newPage();
    if (!line.isEmpty())
        m_painter.drawText(QPointF(0, m_y + fm.ascent()), line);
    m_y += fm.lineSpacing();
}

void PainterLinePrinter::newPage()
{
    if (!begin())
        return;
    m_printer->newPage();
    m_y = 0;
}

void PainterLinePrinter::end()
{
    if (m_started && m_ok && m_painter.isActive())
        m_painter.end();
}

} // namespace nv::print
