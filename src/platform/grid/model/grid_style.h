#pragma once
// Styles of grid cells and titles: a background colour, a text colour and a font, each of them
// optional. Named styles live in a repository (the data module's `cxStyleRepStd`) and are shared
// by the views and columns that refer to them; a change repaints them.
#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <optional>

class QStyleOptionViewItem;

namespace nv::grid
{

struct StyleValues {
    QColor color;     // background (of a cell, or of a title); invalid: not set
    QColor textColor; // invalid: not set
    // Only the attributes set on the font count (a font with only bold set makes the text bold).
    std::optional<QFont> font;

    bool isEmpty() const { return !color.isValid() && !textColor.isValid() && !font; }
    // These values where set, `under`'s elsewhere.
    StyleValues over(const StyleValues &under) const;
    // The font these values give over `base`.
    QFont fontOver(const QFont &base) const;
    bool operator==(const StyleValues &o) const;
};

// Puts a content style on the option a delegate draws a cell with.
void applyStyle(QStyleOptionViewItem &option, const StyleValues &style);

class GridStyle : public QObject
{
    Q_OBJECT
public:
    explicit GridStyle(const QString &name = {}, QObject *parent = nullptr);

    const StyleValues &values() const { return m_values; }
    void setValues(const StyleValues &values);
    void setColor(const QColor &color);
    void setTextColor(const QColor &color);
    void setFont(const QFont &font);
    void clearFont();

Q_SIGNALS:
    void changed();

private:
    StyleValues m_values;
};

// The values of a named style, none for null.
inline StyleValues valuesOf(const GridStyle *style)
{
    return style ? style->values() : StyleValues{};
}

class StyleRepository : public QObject
{
    Q_OBJECT
public:
    explicit StyleRepository(QObject *parent = nullptr) : QObject(parent) {}

    // Adds a style of that name (or gives the one there is).
    GridStyle *addStyle(const QString &name);
    // Null when there is none (names compared without case).
    GridStyle *style(const QString &name) const;
    QList<GridStyle *> styles() const;
};

} // namespace nv::grid
