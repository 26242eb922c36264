#pragma once
// The layout designer: a modal window on an engine's report and its bound sources. A page
// canvas shows the bands and their text, picture and line objects; an object is selected,
// moved and resized with the mouse and the arrow keys (Ctrl: one pixel, Shift: resize). A
// property table edits the selected band or object; the data tree, the variables and the
// registered functions sit beside it. Files open and save in the folders the caller gives
// (extension "fr3"); a caller's save hook may store the layout itself. The designer only edits
// layouts: nothing in it runs a script or SQL.
#include "platform/report/report_model.h"
#include "platform/ui/text_holder.h"

#include <QDialog>
#include <QWidget>
#include <functional>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QTableWidget;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace nv::report {

class ReportDesigner;
class ReportEngine;

// The page as designed: bands one under the other, each below a caption strip.
class ReportDesignCanvas : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Margin = 20;        // around the page, screen pixels
    static constexpr int CaptionHeight = 18; // the band's name strip
    static constexpr int Gap = 4;            // between bands
    static constexpr int Handle = 6;         // the resize corner

    explicit ReportDesignCanvas(ReportDesigner *designer);

    // Bands in the order shown, with the top of their area on the canvas.
    struct Place {
        Band *band;
        int top;
    };
    std::vector<Place> places() const;
    // The object's and the band's rectangles on the canvas.
    QRect objectRect(const ReportObject *object) const;
    QRect bandRect(const Band *band) const;
    Band *bandAt(const QPoint &pos) const;
    ReportObject *objectAt(const QPoint &pos) const;
    void relayout();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    double pageWidth() const;

    ReportDesigner *m_designer;
    enum class Drag { None, Move, Resize } m_drag = Drag::None;
    QPoint m_pressPos;
    QRectF m_pressGeometry;
    bool m_remembered = false;
};

// Where the designer opens and saves, and who stores a saved layout.
struct DesignerOptions {
    QString openFolder;
    QString saveFolder;
    QString fileName; // the layout's file, the one Save writes
    // Asked on each save with the save-as flag; true: the caller stored the layout and no
    // file is written.
    std::function<bool(ReportDesigner &designer, bool saveAs)> saveHook;
};

class ReportDesigner : public QDialog, public ui::TextHolder
{
    Q_OBJECT
public:
    static constexpr auto ComponentName = "ReportDesigner";
    static constexpr int GridStep = 4;
    static constexpr int UndoDepth = 50;

    explicit ReportDesigner(ReportEngine &engine, const DesignerOptions &options = {},
                            QWidget *parent = nullptr);
    ~ReportDesigner() override;

    Report &report() const;
    ReportEngine &engine() const { return m_engine; }
    DesignerOptions &options() { return m_options; }
    const QString &fileName() const { return m_options.fileName; }
    bool isModified() const { return m_modified; }

    // --- selection ---------------------------------------------------------------------------
    Band *selectedBand() const { return m_band; }
    ReportObject *selectedObject() const { return m_object; }
    void select(Band *band, ReportObject *object = nullptr);
    bool selectByName(const QString &name); // a band or an object

    // --- editing (each change can be undone) -------------------------------------------------
    // Keeps the layout as it is for undo; call before a change.
    void remember();
    bool undo();
    bool canUndo() const { return !m_undo.empty(); }
    // Moves or resizes the selected object by the amounts.
    void moveSelection(double dx, double dy);
    void resizeSelection(double dw, double dh);
    void setSelectedGeometry(const QRectF &geometry);
    // Adds an object to the selected band (the first band when none is selected).
    ReportObject *addObject(ObjectKind kind);
    // A text showing the field, in the band at the place (band coordinates).
    TextObject *addFieldText(Band *band, const QString &source, const QString &field,
                             const QPointF &at);
    TextObject *addFieldText(Band *band, const QString &fieldText, const QPointF &at);
    bool deleteSelection();
    Band *addBand(BandKind kind);
    // The selected object's or band's property; false with an error box for a refused value.
    bool setPropertyValue(const QString &name, const QString &value);
    QString propertyValue(const QString &name) const;
    QStringList propertyNames() const;
    bool pageSetup();
    void changed(); // after any change: shown again, marked modified

    // --- files -------------------------------------------------------------------------------
    void newReport();
    bool openReport();
    bool openFile(const QString &path);
    bool save(bool saveAs = false);
    bool saveFile(const QString &path);
    // Prepares and runs the preview window.
    bool preview();

    // Runs the window through the modal runner. Skins leave it in the platform's style (the
    // skin controller knows it by its class name).
    int run();

    // --- controls ----------------------------------------------------------------------------
    QAction *action(const QString &name) const;
    ReportDesignCanvas *canvas() const { return m_canvas; }
    QTableWidget *propertyTable() const { return m_props; }
    QTreeWidget *dataTree() const { return m_data; }
    QTableWidget *variableTable() const { return m_variables; }
    QTreeWidget *functionTree() const { return m_functions; }
    QLabel *functionHelp() const { return m_functionHelp; }
    QComboBox *bandKindCombo() const { return m_bandKind; }

    QList<ui::TextSlot> textSlots() override;

private:
    struct Property {
        QString name;
        std::function<QString()> get;
        std::function<bool(const QString &)> set;
    };
    std::vector<Property> properties() const;
    void fillProperties();
    void fillData();
    void fillVariables();
    void fillFunctions();
    void fillAll();
    void propertyEdited(int row, int column);
    void variableEdited(int row, int column);
    void addVariable();
    void removeVariable();
    void dataActivated(QTreeWidgetItem *item);
    void noteSource(const QString &source);
    QString selectionName() const;
    void reselect(const QString &bandName, const QString &objectName);
    QAction *makeAction(const char *name, const QString &caption);
    void updateTitle();

    ReportEngine &m_engine;
    DesignerOptions m_options;
    Band *m_band = nullptr;
    ReportObject *m_object = nullptr;
    std::vector<QByteArray> m_undo;
    bool m_modified = false;
    bool m_filling = false;

    ReportDesignCanvas *m_canvas = nullptr;
    QTableWidget *m_props = nullptr;
    QTabWidget *m_tabs = nullptr;
    QTreeWidget *m_data = nullptr;
    QTableWidget *m_variables = nullptr;
    QTreeWidget *m_functions = nullptr;
    QLabel *m_functionHelp = nullptr;
    QComboBox *m_bandKind = nullptr;
    QList<QAction *> m_actions;
};

} // namespace nv::report
