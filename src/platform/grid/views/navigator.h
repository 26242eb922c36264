#pragma once
// The navigator of a grid view: buttons in the platform's numbering and an info panel with the
// mask "[RecordIndex] /  [RecordCount]". A click tells buttonClicked first; a handler that marks
// it handled keeps the button's default from running.
#include <QPointer>
#include <QWidget>

class QLabel;
class QToolButton;

namespace nv::grid
{

class GridController;

class GridNavigator : public QWidget
{
    Q_OBJECT
public:
    enum Button {
        First,
        PriorPage,
        Prior,
        Next,
        NextPage,
        Last,
        Insert,
        Append,
        Delete,
        Edit,
        Post,
        Cancel,
        Refresh,
        SaveBookmark,
        GotoBookmark,
        Filter,
        ButtonCount
    };

    explicit GridNavigator(QWidget *parent = nullptr);

    void setController(GridController *controller);
    GridController *controller() const { return m_controller; }

    QToolButton *button(int index) const;
    void setButtonVisible(int index, bool visible);
    bool buttonVisible(int index) const;
    // Shows or hides every button (the info panel stays as it is).
    void setButtonsVisible(bool visible);

    void setInfoPanelVisible(bool visible);
    bool infoPanelVisible() const;
    const QString &infoMask() const { return m_infoMask; }
    void setInfoMask(const QString &mask);
    // The mask filled in: the focused row's number (0 for none) and the number of rows.
    QString infoText() const;

    // Presses a button as the user's click does (nothing when it is disabled).
    void click(int index);
    // The bookmark of button 13 (a row id; 0 for none).
    qint64 bookmark() const { return m_bookmark; }

Q_SIGNALS:
    // Before the default of a button; set `handled` to keep it from running.
    void buttonClicked(int index, bool &handled);

private:
    void runDefault(int index);
    void refresh();

    QPointer<GridController> m_controller;
    QList<QToolButton *> m_buttons;
    QLabel *m_info;
    QString m_infoMask;
    qint64 m_bookmark = 0;
};

} // namespace nv::grid
