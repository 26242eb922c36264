/*
 * Merges and applies cell styles. StyleValues layers the values that are set over another set, and
 * applyStyle puts them on the option a delegate draws with. GridStyle holds one named set and
 * emits changed only when its values really differ. StyleRepository finds its styles among its
 * direct children by name, ignoring case. Each GridStyle setter copies the values, changes one
 * field and goes through setValues, so the equality test that guards the signal lives in one
 * place.
 */
#include "platform/grid/model/grid_style.h"

#include <QStyleOptionViewItem>

namespace nv::grid
{

StyleValues StyleValues::over(const StyleValues &under) const
{
    StyleValues out = under;
    if (color.isValid())
        out.color = color;
    if (textColor.isValid())
        out.textColor = textColor;
    if (font)
        out.font = under.font ? font->resolve(*under.font) : *font;
    return out;
}

QFont StyleValues::fontOver(const QFont &base) const
{
    return font ? font->resolve(base) : base;
}

bool StyleValues::operator==(const StyleValues &o) const
{
    return color == o.color && textColor == o.textColor && font == o.font;
}

void applyStyle(QStyleOptionViewItem &option, const StyleValues &style)
{
    if (style.color.isValid())
        option.backgroundBrush = style.color;
    if (style.textColor.isValid())
        option.palette.setColor(QPalette::Text, style.textColor);
    if (style.font) {
        option.font = style.fontOver(option.font);
        // The metrics are rebuilt so that eliding and size hints measure the new font, not the
        // option's previous one.
        option.fontMetrics = QFontMetrics(option.font);
    }
}

GridStyle::GridStyle(const QString &name, QObject *parent) : QObject(parent)
{
    setObjectName(name);
}

void GridStyle::setValues(const StyleValues &values)
{
    // Equal values return without a signal, so setting the same style again repaints nothing.
    if (values == m_values)
        return;
    m_values = values;
    Q_EMIT changed();
}

void GridStyle::setColor(const QColor &color)
{
    StyleValues v = m_values;
    v.color = color;
    setValues(v);
}

void GridStyle::setTextColor(const QColor &color)
{
    StyleValues v = m_values;
    v.textColor = color;
    setValues(v);
}

void GridStyle::setFont(const QFont &font)
{
    StyleValues v = m_values;
    v.font = font;
    setValues(v);
}

void GridStyle::clearFont()
{
    StyleValues v = m_values;
    v.font.reset();
    setValues(v);
}

GridStyle *StyleRepository::addStyle(const QString &name)
{
    if (GridStyle *s = style(name))
        return s;
    // The new style's parent is the repository, which keeps it alive and lets styles() find it. A
    // name that differs only in case returns the existing style instead.
    return new GridStyle(name, this);
}

GridStyle *StyleRepository::style(const QString &name) const
{
    for (GridStyle *s : styles())
        if (s->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return s;
    return nullptr;
}

QList<GridStyle *> StyleRepository::styles() const
{
    return findChildren<GridStyle *>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace nv::grid
