/*
 * Holds one style per view part and forwards each style's changed signal as the sheet's own. It
 * also builds the single built-in sheet on demand. A style must be placed through setStyle so that
 * the signal connection follows the slot. builtIn creates the sheet once under the application
 * object and returns that same sheet on later calls.
 */
#include "platform/grid/model/grid_style_sheet.h"

#include <QCoreApplication>
#include <QFont>

namespace nv::grid
{

GridStyleSheet::GridStyleSheet(const QString &name, QObject *parent) : QObject(parent)
{
    setObjectName(name);
}

void GridStyleSheet::setStyle(StylePart part, GridStyle *style)
{
    // The slot is a QPointer, so a style deleted elsewhere reads as null here and is neither
    // disconnected nor compared as a dangling pointer.
    QPointer<GridStyle> &slot = m_styles[int(part)];
    if (slot == style)
        return;
    // The old style is disconnected so that its later changes no longer repaint views using this
    // sheet.
    if (slot)
        disconnect(slot, &GridStyle::changed, this, &GridStyleSheet::changed);
    slot = style;
    if (style)
        connect(style, &GridStyle::changed, this, &GridStyleSheet::changed);
    Q_EMIT changed();
}

namespace
{

// Light blue bands around white rows, darker titles, bold group rows and footers.
GridStyleSheet *makeDevExpressSheet(QObject *owner)
{
    auto *sheet = new GridStyleSheet(QStringLiteral("DevExpress"), owner);
    QFont bold;
    bold.setBold(true);
    struct Part {
        StylePart part;
        const char *color, *text;
        bool bold;
    };
    const Part parts[] = {
        {StylePart::Background, "#dbe6f4", nullptr, false},
        {StylePart::Content, "#ffffff", "#000000", false},
        {StylePart::ContentOdd, "#ffffff", nullptr, false},
        {StylePart::ContentEven, "#eef3fa", nullptr, false},
        {StylePart::Header, "#c3d5ee", "#15428b", true},
        {StylePart::Group, "#d6e2f3", "#15428b", true},
        {StylePart::Footer, "#c3d5ee", "#000000", true},
        {StylePart::GroupFooter, "#e3ebf7", "#000000", true},
    };
    for (const Part &p : parts) {
        StyleValues v;
        v.color = QColor(QLatin1String(p.color));
        if (p.text)
            v.textColor = QColor(QLatin1String(p.text));
        if (p.bold)
            v.font = bold;
        // Each style's parent is the sheet, so the sheet frees them. They have no name and belong
        // to no repository.
        auto *style = new GridStyle(QString(), sheet);
        style->setValues(v);
        sheet->setStyle(p.part, style);
    }
    return sheet;
}

} // namespace

GridStyleSheet *GridStyleSheet::builtIn(const QString &name)
{
    if (name.compare(QLatin1String("DevExpress"), Qt::CaseInsensitive) != 0)
        return nullptr;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return nullptr;
    // One sheet for the run, freed with the application object.
    static QPointer<GridStyleSheet> sheet;
    if (!sheet)
        sheet = makeDevExpressSheet(app);
    return sheet;
}

} // namespace nv::grid
