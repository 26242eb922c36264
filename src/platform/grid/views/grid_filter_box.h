#pragma once
// The filter box of a grid view: a bar under the rows with the filter's display text, a check
// that switches the criteria's active flag (the conditions are kept) and a button that clears
// them. It is shown never, only while the view's filter holds a condition, or always.
#include <QFrame>
#include <QPointer>

class QCheckBox;
class QLabel;
class QToolButton;

namespace nv::grid
{

class GridControl;
class GridController;

class GridFilterBox : public QFrame
{
    Q_OBJECT
public:
    enum class Mode { Never, NonEmpty, Always };

    GridFilterBox(GridController *controller, QWidget *parent);
    // The box of a grid control, placed under its view (made on the first call).
    static GridFilterBox *of(GridControl *control);

    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    // The display text shown ("" when the filter holds no condition).
    QString text() const;
    QCheckBox *activeCheck() const { return m_active; }
    QToolButton *clearButton() const { return m_clear; }

private:
    void refresh();
    void setActive(bool on);
    void clearFilter();

    QPointer<GridController> m_controller;
    Mode m_mode = Mode::NonEmpty;
    QCheckBox *m_active;
    QLabel *m_text;
    QToolButton *m_clear;
};

} // namespace nv::grid
