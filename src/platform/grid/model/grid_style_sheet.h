#pragma once
// Style sheets of the table view: a named set of styles, one per part of the view. A view with
// a sheet draws each part that has no style of its own with the sheet's. One sheet is built in,
// "DevExpress".
#include "platform/grid/model/grid_style.h"

#include <QObject>
#include <QPointer>

namespace nv::grid
{

enum class StylePart {
    Background,
    Content,
    ContentOdd,
    ContentEven,
    Header,
    Group,
    Footer,
    GroupFooter,
};
inline constexpr int StylePartCount = int(StylePart::GroupFooter) + 1;

class GridStyleSheet : public QObject
{
    Q_OBJECT
public:
    explicit GridStyleSheet(const QString &name = {}, QObject *parent = nullptr);

    GridStyle *style(StylePart part) const { return m_styles[int(part)]; }
    void setStyle(StylePart part, GridStyle *style);
    StyleValues values(StylePart part) const { return valuesOf(m_styles[int(part)]); }

    // The sheet built in under that name (compared without case); null for another name or
    // before the application object exists.
    static GridStyleSheet *builtIn(const QString &name);

Q_SIGNALS:
    // A style was set or one of the styles changed.
    void changed();

private:
    QPointer<GridStyle> m_styles[StylePartCount];
};

} // namespace nv::grid
