#pragma once
// The bare library beside the band engine's PDF: QPainter on a QPdfWriter drawing the texts of
// prepared pages at their places, one font per text, no engine.
#include "platform/report/report_format.h"
#include "platform/report/report_render.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>

namespace benchpdf
{

using namespace nv::report;

// Milliseconds to draw the texts of `prepared` into a PDF at `path`.
inline double bareMs(const PreparedReport &prepared, const QString &path)
{
    QElapsedTimer t;
    t.start();
    QPdfWriter writer(path);
    writer.setResolution(600);
    applyPageLayout(writer, prepared.pages.front());
    QPainter p(&writer);
    const double scale = writer.resolution() / PixelsPerInch;
    for (size_t i = 0; i < prepared.pages.size(); ++i) {
        if (i > 0)
            writer.newPage();
        p.save();
        p.scale(scale, scale);
        for (const PreparedItem &it : prepared.pages[i].items()) {
            if (it.kind != PreparedItem::Text)
                continue;
            QFont f = toQFont(it.font);
            f.setPointSizeF(f.pointSizeF() * PixelsPerInch / writer.resolution());
            p.setFont(f);
            p.drawText(it.rect, alignmentFlags(it.hAlign, it.vAlign, it.wordWrap), it.text);
        }
        p.restore();
    }
    p.end();
    return t.nsecsElapsed() / 1e6;
}

} // namespace benchpdf
