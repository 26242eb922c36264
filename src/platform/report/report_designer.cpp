/*
 * A modal window edits the engine's report in place: a canvas draws the first page's bands stacked
 * in kind order with their objects and turns mouse, key and field drops into edits, a table shows
 * the selection's properties, and side tabs list data fields, variables and functions. Most edits
 * save the whole report as XML for undo, change the model, then call changed() to refresh canvas,
 * properties and title. The selection is a band and object pointer pair, found again by name after
 * the report is rebuilt. Property rows are getter and setter pairs rebuilt on each use.
 */
#include "platform/report/report_designer.h"

#include "platform/error.h"
#include "platform/report/report_actions.h"
#include "platform/report/report_engine.h"
#include "platform/report/report_file.h"
#include "platform/report/report_preview_window.h"
#include "platform/ui/prompt.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDrag>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace nv::report {

namespace {

// Drags from the data tree carry the field text under this type alone; the canvas accepts drags
// and drops only when it is present.
const QString FieldMime = QStringLiteral("application/x-nv-report-field");
// Shared by the open and save dialogs; save() adds DefaultExtension to a chosen name that has no
// suffix.
const QString FileFilter = QStringLiteral("Rapor Dizaynı (*.fr3);;Tüm Dosyalar (*)");
const QString DefaultExtension = QStringLiteral("fr3");

// The order bands are shown in; bands of one kind follow their tops.
int bandRank(BandKind k)
{
    switch (k) {
    case BandKind::ReportTitle: return 0;
    case BandKind::PageHeader: return 1;
    case BandKind::Header: return 2;
    case BandKind::GroupHeader: return 3;
    case BandKind::MasterData: return 4;
    case BandKind::DetailData: return 5;
    case BandKind::GroupFooter: return 6;
    case BandKind::Footer: return 7;
    case BandKind::ReportSummary: return 8;
    case BandKind::PageFooter: return 9;
    }
    // Reached only for a value outside the listed kinds, which then sorts after all of them.
    return 10;
}

// The band-kind combo lists kinds in this order, the same order bandRank gives on the canvas.
constexpr BandKind AllKinds[] = {
    BandKind::ReportTitle, BandKind::PageHeader,  BandKind::Header,
    BandKind::GroupHeader, BandKind::MasterData,  BandKind::DetailData,
    BandKind::GroupFooter, BandKind::Footer,      BandKind::ReportSummary,
    BandKind::PageFooter};

QString propNumber(double v)
{
    // Ten significant digits in the shortest form, so 12.5 shows as 12.5 and the sum 0.1 + 0.2 as
    // 0.3.
    return QString::number(v, 'g', 10);
}

bool parsePropNumber(const QString &text, double *out, double min = -1e7)
{
    bool ok = false;
    // A comma is read as the decimal point, so " 3,5 " gives 3.5; a value that is not finite, is
    // below min (-1e7 unless given) or above 1e7 is refused and *out is left as it was.
    const double v = QString(text).trimmed().replace(u',', u'.').toDouble(&ok);
    if (!ok || !std::isfinite(v) || v < min || v > 1e7)
        return false;
    *out = v;
    return true;
}

QString propBool(bool b)
{
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

bool parsePropBool(const QString &text, bool *out)
{
    // Case and surrounding spaces are ignored; only true, false, 1 and 0 are taken, anything else
    // leaves *out alone.
    const QString t = text.trimmed().toLower();
    if (t == u"true" || t == u"1")
        *out = true;
    else if (t == u"false" || t == u"0")
        *out = false;
    else
        return false;
    return true;
}

QString propColor(const QColor &c)
{
    // An invalid colour shows as empty text, an opaque one as #rrggbb and a translucent one as
    // #aarrggbb; parsePropColor reads each form back.
    return !c.isValid() ? QString() : c.alpha() == 255 ? c.name() : c.name(QColor::HexArgb);
}

bool parsePropColor(const QString &text, QColor *out)
{
    // Empty text clears the colour, the counterpart of propColor's empty text for an invalid one.
    if (text.trimmed().isEmpty()) {
        *out = QColor();
        return true;
    }
    const QColor c = QColor::fromString(text.trimmed());
    if (!c.isValid())
        return false;
    *out = c;
    return true;
}

// A choice among names, by index.
template <typename E>
bool parsePropChoice(const QString &text, const QStringList &names, E *out)
{
    // The matching index becomes the enum value, and the getters index the same lists by the
    // enum's value, so each list has to follow its enum's order.
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(text.trimmed(), Qt::CaseInsensitive) == 0) {
            *out = E(i);
            return true;
        }
    return false;
}

const QStringList HAligns = {QStringLiteral("Left"), QStringLiteral("Center"),
                             QStringLiteral("Right"), QStringLiteral("Justify")};
const QStringList VAligns = {QStringLiteral("Top"), QStringLiteral("Center"),
                             QStringLiteral("Bottom")};
const QStringList FormatKinds = {QStringLiteral("None"), QStringLiteral("Number"),
                                 QStringLiteral("DateTime"), QStringLiteral("Text")};
const QStringList StyleNames = {QStringLiteral("Bold"), QStringLiteral("Italic"),
                                QStringLiteral("Underline"), QStringLiteral("StrikeOut")};

QString propStyle(int style)
{
    QStringList out;
    // Bit i of the style stands for StyleNames[i]; e.g. style 5 (bits 0 and 2) gives
    // Bold,Underline, and 0 gives empty text.
    for (int i = 0; i < StyleNames.size(); ++i)
        if (style & (1 << i))
            out << StyleNames[i];
    return out.join(u',');
}

bool parsePropStyle(const QString &text, int *out)
{
    // Empty text gives style 0; each comma-separated part must name a style without regard to
    // case, and one unknown part refuses the whole text, leaving *out unchanged.
    int style = 0;
    for (const QString &part : text.split(u',', Qt::SkipEmptyParts)) {
        int flag = -1;
        for (int i = 0; i < StyleNames.size(); ++i)
            if (StyleNames[i].compare(part.trimmed(), Qt::CaseInsensitive) == 0)
                flag = 1 << i;
        if (flag < 0)
            return false;
        style |= flag;
    }
    *out = style;
    return true;
}

QFont screenFont(const TextFont &f)
{
    QFont font(f.name);
    // The size is raised to at least 1 point, so a zero or negative size in the layout still gives
    // a font the canvas can draw with.
    font.setPointSizeF(std::max(1.0, f.size));
    font.setBold(f.style & Bold);
    font.setItalic(f.style & Italic);
    font.setUnderline(f.style & Underline);
    font.setStrikeOut(f.style & StrikeOut);
    return font;
}

Qt::Alignment alignmentOf(const TextObject &t)
{
    Qt::Alignment a;
    switch (t.hAlign) {
    case HAlign::Left: a |= Qt::AlignLeft; break;
    case HAlign::Center: a |= Qt::AlignHCenter; break;
    case HAlign::Right: a |= Qt::AlignRight; break;
    case HAlign::Justify: a |= Qt::AlignJustify; break;
    }
    switch (t.vAlign) {
    case VAlign::Top: a |= Qt::AlignTop; break;
    case VAlign::Center: a |= Qt::AlignVCenter; break;
    case VAlign::Bottom: a |= Qt::AlignBottom; break;
    }
    return a;
}

// A value table cell that shows the text and takes edits.
QTableWidgetItem *propCell(const QString &text, bool editable)
{
    auto *item = new QTableWidgetItem(text);
    // Name cells are read-only, so edits come only from the value column, the one the cellChanged
    // handlers act on.
    if (!editable)
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

} // namespace

// --- the canvas -------------------------------------------------------------------------------

ReportDesignCanvas::ReportDesignCanvas(ReportDesigner *designer)
    : QWidget(designer), m_designer(designer)
{
    setObjectName(QStringLiteral("canvas"));
    // Strong focus lets arrow and Delete keys reach keyPressEvent after a click, which calls
    // setFocus.
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    // Tracking is on, but mouseMoveEvent acts only while the left button is held.
    setMouseTracking(true);
    setAutoFillBackground(true);
    // The window colour is the grey around the white page that paintEvent draws.
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xb0, 0xb0, 0xb0));
    setPalette(p);
}

double ReportDesignCanvas::pageWidth() const
{
    const Report &r = m_designer->report();
    // Only the first page is designed; without pages a width of 718 pixels is assumed.
    return r.pages().empty() ? 718 : r.pages().front()->contentSize().width();
}

std::vector<ReportDesignCanvas::Place> ReportDesignCanvas::places() const
{
    std::vector<Place> out;
    const Report &r = m_designer->report();
    if (r.pages().empty())
        return out;
    std::vector<Band *> bands;
    for (const auto &b : r.pages().front()->bands())
        bands.push_back(b.get());
    // Bands are shown by kind in bandRank order and by top within a kind; stable_sort keeps the
    // page's own order for equal tops.
    std::stable_sort(bands.begin(), bands.end(), [](const Band *a, const Band *b) {
        if (bandRank(a->kind) != bandRank(b->kind))
            return bandRank(a->kind) < bandRank(b->kind);
        return a->top < b->top;
    });
    // Each band's caption strip comes first, then its area rounded up to whole pixels, then a gap;
    // e.g. the second band's area starts at Margin + CaptionHeight + ceil(first height) + Gap +
    // CaptionHeight. Positions are computed afresh on every call, so they follow any change to the
    // report.
    int y = Margin;
    for (Band *b : bands) {
        y += CaptionHeight;
        out.push_back({b, y});
        y += int(std::ceil(b->height)) + Gap;
    }
    return out;
}

QRect ReportDesignCanvas::bandRect(const Band *band) const
{
    // The band's area without its caption; a band not on the first page gives an empty rectangle.
    for (const Place &p : places())
        if (p.band == band)
            return QRect(Margin, p.top, int(std::ceil(pageWidth())), int(std::ceil(band->height)));
    return {};
}

QRect ReportDesignCanvas::objectRect(const ReportObject *object) const
{
    if (!object || !object->band())
        return {};
    const QRect b = bandRect(object->band());
    // Object geometry is relative to its band, so it is moved by the band area's top-left.
    const QRectF g = object->geometry.translated(b.topLeft());
    QRect r = g.toRect();
    // A line's rectangle is normalized and grown by 2 pixels each side, so a zero-height line
    // still has an area to click.
    if (object->kind() == ObjectKind::Line)
        r = r.normalized().adjusted(-2, -2, 2, 2);
    return r;
}

Band *ReportDesignCanvas::bandAt(const QPoint &pos) const
{
    for (const Place &p : places()) {
        // The hit area includes the caption above the band, so a click on the caption selects the
        // band.
        const QRect area(Margin, p.top - CaptionHeight, int(std::ceil(pageWidth())),
                         CaptionHeight + int(std::ceil(p.band->height)));
        if (area.contains(pos))
            return p.band;
    }
    return nullptr;
}

ReportObject *ReportDesignCanvas::objectAt(const QPoint &pos) const
{
    // Only the objects of the band under the point are searched.
    Band *b = bandAt(pos);
    if (!b)
        return nullptr;
    // The last drawn is on top.
    for (auto it = b->objects().rbegin(); it != b->objects().rend(); ++it)
        if (objectRect(it->get()).contains(pos))
            return it->get();
    return nullptr;
}

QSize ReportDesignCanvas::sizeHint() const
{
    const auto ps = places();
    // bottom is where the last band ends, or Margin without bands; two margins are added to it and
    // to the page width.
    const int bottom = ps.empty() ? Margin
                                  : ps.back().top + int(std::ceil(ps.back().band->height));
    return QSize(int(std::ceil(pageWidth())) + 2 * Margin, bottom + 2 * Margin);
}

void ReportDesignCanvas::relayout()
{
    // The canvas is grown to at least its parent's size, the scroll area's viewport once set
    // there, so grey fills the view; the minimum size keeps the real extent for scrolling.
    resize(sizeHint().expandedTo(parentWidget() ? parentWidget()->size() : QSize()));
    setMinimumSize(sizeHint());
    update();
}

void ReportDesignCanvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int width = int(std::ceil(pageWidth()));
    const auto ps = places();
    // Without bands the page shown is 40 pixels tall, so an empty layout still shows a white
    // strip.
    const int bottom = ps.empty() ? Margin + 40 : ps.back().top + int(std::ceil(ps.back().band->height));
    p.fillRect(QRect(Margin, Margin, width, bottom - Margin), Qt::white);
    for (const Place &pl : ps) {
        Band *b = pl.band;
        const QRect caption(Margin, pl.top - CaptionHeight, width, CaptionHeight);
        // A band's caption is highlighted only when the band is selected without an object.
        const bool selected = b == m_designer->selectedBand() && !m_designer->selectedObject();
        p.fillRect(caption, selected ? QColor(0x5b, 0x8d, 0xd6) : QColor(0xdd, 0xe4, 0xee));
        p.setPen(selected ? Qt::white : Qt::black);
        // The caption reads the kind's name and the band's name, with the data source in brackets
        // when set.
        QString text = QStringLiteral("%1: %2").arg(bandKindName(b->kind), b->name);
        if (!b->dataSource.isEmpty())
            text += QStringLiteral(" (%1)").arg(b->dataSource);
        p.drawText(caption.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
        const QRect area(Margin, pl.top, width, int(std::ceil(b->height)));
        p.setPen(QPen(QColor(0xc0, 0xc0, 0xc0), 1, Qt::DotLine));
        p.drawRect(area.adjusted(0, 0, -1, -1));
        p.save();
        // Objects are clipped to their band's area, so parts past its edge do not show.
        p.setClipRect(area);
        for (const auto &o : b->objects()) {
            const QRectF g = o->geometry.translated(area.topLeft());
            switch (o->kind()) {
            case ObjectKind::Text: {
                const auto *t = static_cast<const TextObject *>(o.get());
                if (t->fill.isValid())
                    p.fillRect(g, t->fill);
                // Every text gets a dotted outline as a design guide, under its real frame sides
                // drawn next.
                p.setPen(QPen(QColor(0xa0, 0xa0, 0xa0), 1, Qt::DotLine));
                p.drawRect(g);
                if (t->frame.any()) {
                    p.setPen(QPen(t->frame.color, t->frame.width));
                    if (t->frame.left) p.drawLine(g.topLeft(), g.bottomLeft());
                    if (t->frame.top) p.drawLine(g.topLeft(), g.topRight());
                    if (t->frame.right) p.drawLine(g.topRight(), g.bottomRight());
                    if (t->frame.bottom) p.drawLine(g.bottomLeft(), g.bottomRight());
                }
                p.setFont(screenFont(t->font));
                p.setPen(t->font.color);
                // The text is inset by 2 pixels left and right and wrapped at words when its flag
                // is set.
                p.drawText(g.adjusted(2, 0, -2, 0),
                           int(alignmentOf(*t)) | (t->wordWrap ? Qt::TextWordWrap : 0), t->text);
                break;
            }
            case ObjectKind::Picture: {
                const auto *pic = static_cast<const PictureObject *>(o.get());
                QImage img;
                // The picture is decoded on every paint; empty or undecodable data shows a crossed
                // dashed box instead.
                if (!pic->data.isEmpty())
                    img.loadFromData(pic->data);
                if (!img.isNull())
                    p.drawImage(g, img);
                else {
                    p.setPen(QPen(Qt::darkGray, 1, Qt::DashLine));
                    p.drawRect(g);
                    p.drawLine(g.topLeft(), g.bottomRight());
                    p.drawLine(g.topRight(), g.bottomLeft());
                }
                break;
            }
            case ObjectKind::Line: {
                const auto *l = static_cast<const LineObject *>(o.get());
                p.setPen(QPen(l->color, l->width));
                // A line runs from its geometry's top-left to bottom-right, so a zero-height
                // geometry is a horizontal line.
                p.drawLine(g.topLeft(), g.bottomRight());
                break;
            }
            }
        }
        p.restore();
    }
    if (ReportObject *o = m_designer->selectedObject()) {
        const QRect r = objectRect(o);
        p.setPen(QPen(QColor(0x20, 0x60, 0xd0), 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(-1, -1, 0, 0));
        // The resize handle is a Handle-sized square inside the selection's bottom-right corner;
        // mousePressEvent tests a slightly larger square around it.
        p.fillRect(QRect(r.bottomRight() - QPoint(Handle - 1, Handle - 1), QSize(Handle, Handle)),
                   QColor(0x20, 0x60, 0xd0));
    }
}

void ReportDesignCanvas::mousePressEvent(QMouseEvent *event)
{
    setFocus();
    // Any press ends an earlier drag; only the left button starts a new one.
    m_drag = Drag::None;
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    ReportObject *o = objectAt(pos);
    // The corner of the selected object resizes it even where another object lies over it.
    ReportObject *sel = m_designer->selectedObject();
    if (sel) {
        const QRect r = objectRect(sel);
        // The corner area is Handle + 2 pixels square, starting Handle pixels before the
        // bottom-right corner, so it reaches a little past the drawn handle.
        const QRect corner(r.bottomRight() - QPoint(Handle, Handle), QSize(Handle + 2, Handle + 2));
        if (corner.contains(pos))
            o = sel;
    }
    if (o) {
        m_designer->select(o->band(), o);
        const QRect r = objectRect(o);
        const QRect corner(r.bottomRight() - QPoint(Handle, Handle), QSize(Handle + 2, Handle + 2));
        // Pressing the corner of the pressed object resizes it; anywhere else on it moves it.
        m_drag = corner.contains(pos) ? Drag::Resize : Drag::Move;
        m_pressPos = pos;
        m_pressGeometry = o->geometry;
        // The press point and geometry are kept, and no undo snapshot is taken yet, so a click
        // without moving adds no undo step.
        m_remembered = false;
        return;
    }
    // A press on a band's empty space or caption selects the band; one outside every band clears
    // the selection.
    if (Band *b = bandAt(pos))
        m_designer->select(b);
    else
        m_designer->select(nullptr);
}

void ReportDesignCanvas::mouseMoveEvent(QMouseEvent *event)
{
    ReportObject *o = m_designer->selectedObject();
    if (m_drag == Drag::None || !o || !(event->buttons() & Qt::LeftButton))
        return;
    // The offset is measured from the press, not from the last move, and applied to the press
    // geometry, so rounding does not add up over many moves.
    const QPoint d = event->position().toPoint() - m_pressPos;
    if (d.isNull())
        return;
    // The snapshot is taken at a drag's first real movement, giving one undo step for the whole
    // drag.
    if (!m_remembered) {
        m_designer->remember();
        m_remembered = true;
    }
    QRectF g = m_pressGeometry;
    // Moving keeps the top-left at 0 or more; e.g. geometry (10,10,100,18) dragged by (-30,5)
    // moves to (0,15). Resizing keeps width at 1 or more and height at 1 or more, or 0 for a line.
    if (m_drag == Drag::Move)
        g.moveTopLeft(QPointF(std::max(0.0, g.left() + d.x()), std::max(0.0, g.top() + d.y())));
    else
        g.setSize(QSizeF(std::max(1.0, g.width() + d.x()),
                         std::max(o->kind() == ObjectKind::Line ? 0.0 : 1.0, g.height() + d.y())));
    o->geometry = g;
    // changed() runs on every move, so the property table and title follow the drag.
    m_designer->changed();
}

void ReportDesignCanvas::mouseReleaseEvent(QMouseEvent *)
{
    m_drag = Drag::None;
}

void ReportDesignCanvas::keyPressEvent(QKeyEvent *event)
{
    // Arrows step by GridStep, or by one pixel with Ctrl; with Shift they resize instead of move.
    const int step = (event->modifiers() & Qt::ControlModifier) ? 1 : ReportDesigner::GridStep;
    int dx = 0, dy = 0;
    switch (event->key()) {
    case Qt::Key_Left: dx = -step; break;
    case Qt::Key_Right: dx = step; break;
    case Qt::Key_Up: dy = -step; break;
    case Qt::Key_Down: dy = step; break;
    // Delete also works with only a band selected, since deleteSelection then removes the band.
    case Qt::Key_Delete:
        m_designer->deleteSelection();
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // Arrow keys with no selected object do nothing.
    if (!m_designer->selectedObject())
        return;
    if (event->modifiers() & Qt::ShiftModifier)
        m_designer->resizeSelection(dx, dy);
    else
        m_designer->moveSelection(dx, dy);
}

void ReportDesignCanvas::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasFormat(FieldMime))
        event->acceptProposedAction();
}

void ReportDesignCanvas::dragMoveEvent(QDragMoveEvent *event)
{
    // A drag is accepted only while over a band or its caption, so the cursor shows where a drop
    // can land.
    if (event->mimeData()->hasFormat(FieldMime) && bandAt(event->position().toPoint()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ReportDesignCanvas::dropEvent(QDropEvent *event)
{
    const QPoint pos = event->position().toPoint();
    Band *b = bandAt(pos);
    if (!b || !event->mimeData()->hasFormat(FieldMime))
        return;
    const QRect area = bandRect(b);
    // The drop point is turned into band coordinates and kept at 0 or more, so a drop on the
    // caption places the text at the band's top.
    const QPointF at(std::max(0, pos.x() - area.left()), std::max(0, pos.y() - area.top()));
    m_designer->addFieldText(b, QString::fromUtf8(event->mimeData()->data(FieldMime)), at);
    event->acceptProposedAction();
}

// --- the data tree, whose fields drag out as texts -------------------------------------------

namespace {

// A tree whose drags carry a field's expression as FieldMime data.
class DataTree : public QTreeWidget
{
public:
    using QTreeWidget::QTreeWidget;

protected:
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override
    {
        // Only field items, those with a parent, drag; a source item gives no data, and only the
        // first of the dragged items counts.
        if (items.isEmpty() || !items.front()->parent())
            return nullptr;
        auto *m = new QMimeData;
        const QString text = items.front()->data(0, Qt::UserRole).toString();
        m->setData(FieldMime, text.toUtf8());
        m->setText(text);
        return m;
    }
};

QString fieldText(const QString &source, const QString &field)
{
    // Builds the expression a field text holds, e.g. source Orders and field Total give
    // [Orders."Total"].
    return QStringLiteral("[%1.\"%2\"]").arg(source, field);
}

} // namespace

// --- the window -------------------------------------------------------------------------------

ReportDesigner::ReportDesigner(ReportEngine &engine, const DesignerOptions &options,
                               QWidget *parent)
    : QDialog(parent, Qt::Window), m_engine(engine), m_options(options)
{
    // Actions and widgets get object names that action() and textSlots() key on.
    setObjectName(QLatin1String(ComponentName));
    resize(1200, 850);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("DesignerBar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(bar);
    // add creates a named action, puts it on the bar and connects it, returning it so the undo
    // entry can get its shortcut.
    const auto add = [&](const char *name, const QString &caption, auto slot) {
        QAction *a = makeAction(name, caption);
        bar->addAction(a);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add("actNew", QStringLiteral("Yeni Rapor"), [this] { newReport(); });
    add("actOpen", QStringLiteral("Aç"), [this] { openReport(); });
    add("actSave", QStringLiteral("Kaydet"), [this] { save(false); });
    add("actSaveAs", QStringLiteral("Farklı Kaydet"), [this] { save(true); });
    bar->addSeparator();
    add("actUndo", QStringLiteral("Geri Al"), [this] { undo(); })->setShortcut(QKeySequence::Undo);
    add("actPageSetup", QStringLiteral("Sayfa Ayarları"), [this] { pageSetup(); });
    add("actPreview", QStringLiteral("Önizleme"), [this] { preview(); });
    bar->addSeparator();
    add("actAddText", QStringLiteral("Metin"), [this] { addObject(ObjectKind::Text); });
    add("actAddPicture", QStringLiteral("Resim"), [this] { addObject(ObjectKind::Picture); });
    add("actAddLine", QStringLiteral("Çizgi"), [this] { addObject(ObjectKind::Line); });
    add("actDelete", QStringLiteral("Sil"), [this] { deleteSelection(); });
    bar->addSeparator();
    m_bandKind = new QComboBox(this);
    m_bandKind->setObjectName(QStringLiteral("cbBandKind"));
    // Each entry carries its BandKind as int data, read back by actAddBand; master data is chosen
    // at start.
    for (BandKind k : AllKinds)
        m_bandKind->addItem(bandKindName(k), int(k));
    m_bandKind->setCurrentIndex(m_bandKind->findData(int(BandKind::MasterData)));
    bar->addWidget(m_bandKind);
    add("actAddBand", QStringLiteral("Bant Ekle"),
        [this] { addBand(BandKind(m_bandKind->currentData().toInt())); });

    auto *split = new QSplitter(this);
    layout->addWidget(split, 1);

    m_tabs = new QTabWidget(split);
    m_tabs->setObjectName(QStringLiteral("tabsLeft"));
    m_data = new DataTree(m_tabs);
    m_data->setObjectName(QStringLiteral("treeData"));
    m_data->setHeaderHidden(true);
    m_data->setDragEnabled(true);
    m_data->setDragDropMode(QAbstractItemView::DragOnly);
    // Double-clicking a field adds it as a text without a drag; see dataActivated.
    connect(m_data, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *item) { dataActivated(item); });
    m_tabs->addTab(m_data, QStringLiteral("Veri"));

    auto *varPage = new QWidget(m_tabs);
    auto *varLayout = new QVBoxLayout(varPage);
    m_variables = new QTableWidget(0, 2, varPage);
    m_variables->setObjectName(QStringLiteral("tblVariables"));
    m_variables->setHorizontalHeaderLabels({QStringLiteral("Ad"), QStringLiteral("Değer")});
    m_variables->horizontalHeader()->setStretchLastSection(true);
    m_variables->verticalHeader()->hide();
    connect(m_variables, &QTableWidget::cellChanged, this,
            [this](int row, int column) { variableEdited(row, column); });
    varLayout->addWidget(m_variables);
    auto *varButtons = new QHBoxLayout;
    auto *addVar = new QPushButton(QStringLiteral("Ekle"), varPage);
    addVar->setObjectName(QStringLiteral("btnAddVariable"));
    auto *removeVar = new QPushButton(QStringLiteral("Kaldır"), varPage);
    removeVar->setObjectName(QStringLiteral("btnRemoveVariable"));
    connect(addVar, &QPushButton::clicked, this, [this] { addVariable(); });
    connect(removeVar, &QPushButton::clicked, this, [this] { removeVariable(); });
    varButtons->addWidget(addVar);
    varButtons->addWidget(removeVar);
    varLayout->addLayout(varButtons);
    m_tabs->addTab(varPage, QStringLiteral("Değişkenler"));

    auto *funcPage = new QWidget(m_tabs);
    auto *funcLayout = new QVBoxLayout(funcPage);
    m_functions = new QTreeWidget(funcPage);
    m_functions->setObjectName(QStringLiteral("treeFunctions"));
    m_functions->setHeaderHidden(true);
    m_functionHelp = new QLabel(funcPage);
    m_functionHelp->setObjectName(QStringLiteral("lblFunctionHelp"));
    m_functionHelp->setWordWrap(true);
    // A function item's help text is in its UserRole data and shows below the tree when it becomes
    // current.
    connect(m_functions, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        m_functionHelp->setText(item ? item->data(0, Qt::UserRole).toString() : QString());
    });
    funcLayout->addWidget(m_functions, 1);
    funcLayout->addWidget(m_functionHelp);
    m_tabs->addTab(funcPage, QStringLiteral("Fonksiyonlar"));

    auto *scroll = new QScrollArea(split);
    scroll->setObjectName(QStringLiteral("canvasScroll"));
    m_canvas = new ReportDesignCanvas(this);
    // setWidget moves the canvas into the scroll area's viewport; not resizable, because relayout
    // sets the canvas's own size.
    scroll->setWidget(m_canvas);
    scroll->setWidgetResizable(false);

    m_props = new QTableWidget(0, 2, split);
    m_props->setObjectName(QStringLiteral("tblProperties"));
    m_props->setHorizontalHeaderLabels({QStringLiteral("Özellik"), QStringLiteral("Değer")});
    m_props->horizontalHeader()->setStretchLastSection(true);
    m_props->verticalHeader()->hide();
    m_props->verticalHeader()->setDefaultSectionSize(22);
    connect(m_props, &QTableWidget::cellChanged, this,
            [this](int row, int column) { propertyEdited(row, column); });

    // Only the canvas pane takes extra width when the window grows.
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setStretchFactor(2, 0);
    split->setSizes({220, 700, 280});

    // The canvas and addBand work on the first page, so an empty report gets one.
    if (report().pages().empty())
        report().addPage();
    fillAll();
    updateTitle();
}

ReportDesigner::~ReportDesigner() = default;

Report &ReportDesigner::report() const
{
    // The designer edits the engine's own report, not a copy, so each change is seen by the engine
    // and its owner at once.
    return m_engine.report();
}

QAction *ReportDesigner::makeAction(const char *name, const QString &caption)
{
    // Actions are owned by the window and listed in m_actions, which action() and textSlots()
    // read.
    auto *a = new QAction(caption, this);
    a->setObjectName(QLatin1String(name));
    m_actions << a;
    return a;
}

QAction *ReportDesigner::action(const QString &name) const
{
    return actionNamed(m_actions, name);
}

void ReportDesigner::updateTitle()
{
    const QString name = m_options.fileName.isEmpty() ? QStringLiteral("Yeni Rapor")
                                                      : QFileInfo(m_options.fileName).fileName();
    // A * after the name marks unsaved changes.
    setWindowTitle(QStringLiteral("Rapor Tasarımı - %1%2").arg(name, m_modified ? QStringLiteral("*") : QString()));
}

int ReportDesigner::run()
{
    return runModal(this);
}

// --- selection --------------------------------------------------------------------------------

void ReportDesigner::select(Band *band, ReportObject *object)
{
    // An object's own band wins over the band argument, so the selected band is the selected
    // object's band.
    m_band = object ? object->band() : band;
    m_object = object;
    fillProperties();
    m_canvas->update();
}

bool ReportDesigner::selectByName(const QString &name)
{
    // Bands are looked up before objects, so a band wins when a band and an object share the name.
    if (Band *b = report().findBand(name)) {
        select(b);
        return true;
    }
    if (ReportObject *o = report().findObject(name)) {
        select(o->band(), o);
        return true;
    }
    return false;
}

QString ReportDesigner::selectionName() const
{
    return m_object ? m_object->name : m_band ? m_band->name : QString();
}

void ReportDesigner::reselect(const QString &bandName, const QString &objectName)
{
    // Pointers do not survive a rebuilt report, so the selection is found again by name; a name no
    // longer present clears that part. Nothing is refreshed here; callers follow with fillAll.
    m_band = bandName.isEmpty() ? nullptr : report().findBand(bandName);
    m_object = objectName.isEmpty() ? nullptr : report().findObject(objectName);
    if (m_object)
        m_band = m_object->band();
}

// --- editing ----------------------------------------------------------------------------------

void ReportDesigner::remember()
{
    // Each undo step is the whole report as XML; past UndoDepth steps the oldest is dropped.
    m_undo.push_back(reportToXml(report()));
    if (int(m_undo.size()) > UndoDepth)
        m_undo.erase(m_undo.begin());
}

bool ReportDesigner::undo()
{
    if (m_undo.empty())
        return false;
    // The selection's names are taken before the reload, which replaces the bands and objects the
    // pointers point to.
    const QString band = m_band ? m_band->name : QString();
    const QString object = m_object ? m_object->name : QString();
    const QByteArray xml = std::move(m_undo.back());
    m_undo.pop_back();
    try {
        // A failed reload shows the error and returns false; the step is already off the stack.
        reportFromXml(report(), xml, QStringLiteral("undo"));
    } catch (const Error &e) {
        prompt::show(prompt::Kind::Error, e.message());
        return false;
    }
    reselect(band, object);
    // Undo marks the report modified whatever state it returns to.
    m_modified = true;
    fillAll();
    updateTitle();
    return true;
}

void ReportDesigner::changed()
{
    // The common tail of an edit; it takes no snapshot, so callers call remember() before changing
    // the report.
    m_modified = true;
    m_canvas->relayout();
    fillProperties();
    updateTitle();
}

void ReportDesigner::moveSelection(double dx, double dy)
{
    if (!m_object)
        return;
    QRectF g = m_object->geometry;
    // The same clamps as a mouse drag; setSelectedGeometry then turns a move that changes nothing
    // into a no-op.
    g.moveTopLeft(QPointF(std::max(0.0, g.left() + dx), std::max(0.0, g.top() + dy)));
    setSelectedGeometry(g);
}

void ReportDesigner::resizeSelection(double dw, double dh)
{
    if (!m_object)
        return;
    QRectF g = m_object->geometry;
    // Width stays at 1 or more and height at 1 or more, or 0 for a line, as when dragging the
    // corner.
    const double minHeight = m_object->kind() == ObjectKind::Line ? 0.0 : 1.0;
    g.setSize(QSizeF(std::max(1.0, g.width() + dw), std::max(minHeight, g.height() + dh)));
    setSelectedGeometry(g);
}

void ReportDesigner::setSelectedGeometry(const QRectF &geometry)
{
    // An unchanged geometry adds no undo step, e.g. moving an object already at left 0 further
    // left.
    if (!m_object || m_object->geometry == geometry)
        return;
    remember();
    m_object->geometry = geometry;
    changed();
}

ReportObject *ReportDesigner::addObject(ObjectKind kind)
{
    Band *band = m_band;
    // Without a selected band the first band in display order takes the object; with no bands a
    // warning is shown and nothing is added.
    if (!band) {
        const auto ps = m_canvas->places();
        if (ps.empty()) {
            prompt::show(prompt::Kind::Warning, QStringLiteral("Önce bir bant ekleyiniz."));
            return nullptr;
        }
        band = ps.front().band;
    }
    remember();
    std::unique_ptr<ReportObject> o;
    switch (kind) {
    case ObjectKind::Text: {
        auto t = std::make_unique<TextObject>();
        t->name = report().uniqueName(QStringLiteral("Memo"));
        // A new text is 100 wide and 18 tall, or as tall as the band when that is lower.
        t->geometry = QRectF(0, 0, 100, std::min(18.0, band->height));
        o = std::move(t);
        break;
    }
    case ObjectKind::Picture: {
        auto p = std::make_unique<PictureObject>();
        p->name = report().uniqueName(QStringLiteral("Picture"));
        // A picture is 64 square, its height lowered to the band's but never below 1.
        p->geometry = QRectF(0, 0, 64, std::max(1.0, std::min(64.0, band->height)));
        o = std::move(p);
        break;
    }
    case ObjectKind::Line: {
        auto l = std::make_unique<LineObject>();
        l->name = report().uniqueName(QStringLiteral("Line"));
        // A line starts horizontal, 100 long with zero height.
        l->geometry = QRectF(0, 0, 100, 0);
        o = std::move(l);
        break;
    }
    }
    // The band takes ownership of the object; the pointer it returns is the one selected.
    ReportObject *added = band->add(std::move(o));
    // Selecting before changed() lets the property table show the new object.
    select(band, added);
    changed();
    return added;
}

TextObject *ReportDesigner::addFieldText(Band *band, const QString &source, const QString &field,
                                         const QPointF &at)
{
    return addFieldText(band, fieldText(source, field), at);
}

TextObject *ReportDesigner::addFieldText(Band *band, const QString &text, const QPointF &at)
{
    // Without a band nothing is remembered or added.
    if (!band)
        return nullptr;
    remember();
    TextObject *t = band->addText(report().uniqueName(QStringLiteral("Memo")),
                                  QRectF(at, QSizeF(100, std::min(18.0, band->height))), text);
    // "[frDB."ADI"]": the source joins the layout's sources.
    const int dot = text.indexOf(u'.');
    // The name between '[' and the first dot, at least one character long, is recorded; e.g.
    // [Orders."Total"] records Orders.
    if (text.startsWith(u'[') && dot > 1)
        noteSource(text.mid(1, dot - 1));
    select(band, t);
    changed();
    return t;
}

void ReportDesigner::noteSource(const QString &source)
{
    // Names are compared with sameName, so a source already listed is not added twice.
    for (const QString &s : report().dataSourceNames)
        if (sameName(s, source))
            return;
    report().dataSourceNames << source;
}

void ReportDesigner::dataActivated(QTreeWidgetItem *item)
{
    // Source items, which have no parent, are ignored; only fields are added.
    if (!item || !item->parent())
        return;
    // Into the selected band, else the first data band, else the first band, to the right of
    // what is there.
    Band *band = m_band;
    const auto ps = m_canvas->places();
    // The first master or detail band in display order is taken when none is selected.
    for (const auto &p : ps)
        if (!band && (p.band->kind == BandKind::MasterData || p.band->kind == BandKind::DetailData))
            band = p.band;
    if (!band && !ps.empty())
        band = ps.front().band;
    if (!band) {
        prompt::show(prompt::Kind::Warning, QStringLiteral("Önce bir bant ekleyiniz."));
        return;
    }
    // x is the rightmost right edge of the band's objects, 0 when it has none; e.g. objects ending
    // at 100 and 250 put the new text at (250, 0).
    double x = 0;
    for (const auto &o : band->objects())
        x = std::max(x, o->geometry.right());
    addFieldText(band, item->data(0, Qt::UserRole).toString(), QPointF(x, 0));
}

bool ReportDesigner::deleteSelection()
{
    // A selected object is deleted before a band is considered; its band stays selected
    // afterwards.
    if (m_object) {
        Band *band = m_object->band();
        remember();
        band->remove(m_object);
        select(band);
        changed();
        return true;
    }
    if (m_band) {
        remember();
        // The band is removed by its name through the report, and the selection is cleared.
        report().removeBand(m_band->name);
        select(nullptr);
        changed();
        return true;
    }
    return false;
}

Band *ReportDesigner::addBand(BandKind kind)
{
    if (report().pages().empty())
        report().addPage();
    remember();
    Page *page = report().pages().front().get();
    // The new band's top is the lowest band bottom so far, e.g. bands at 0 (height 20) and 20
    // (height 30) give 50, so its top is at or below every existing band's.
    double top = 0;
    for (const auto &b : page->bands())
        top = std::max(top, b->top + b->height);
    Band *b = page->addBand(kind, report().uniqueName(bandKindName(kind)));
    b->top = top;
    // Data bands start bound to the first source name the layout lists, when it lists any.
    if ((kind == BandKind::MasterData || kind == BandKind::DetailData) &&
        !report().dataSourceNames.isEmpty())
        b->dataSource = report().dataSourceNames.front();
    select(b);
    changed();
    return b;
}

bool ReportDesigner::pageSetup()
{
    if (report().pages().empty())
        return false;
    Page &page = *report().pages().front();
    ReportPageSetupDialog dialog(PageSetup::of(page), this);
    if (runModal(&dialog) != QDialog::Accepted)
        return false;
    // The snapshot comes only after the dialog is accepted, so a cancelled setup leaves no undo
    // step.
    remember();
    dialog.setup().applyTo(page);
    changed();
    return true;
}

// --- properties -------------------------------------------------------------------------------

std::vector<ReportDesigner::Property> ReportDesigner::properties() const
{
    // Each Property is a name, a getter giving text and a setter that parses text and returns
    // false on refusal. The lambdas capture pointers into the selected band or object, so a list
    // is valid only while that selection lives; it is built again on each use.
    std::vector<Property> out;
    Report *r = &report();
    const auto name = [r](QString *target, const void *self) {
        return [r, target, self](const QString &v) {
            // A name is trimmed and refused when empty, when it has a space or a dot, or when
            // another band or object already uses it; keeping its own name is allowed.
            const QString n = v.trimmed();
            if (n.isEmpty() || n.contains(u' ') || n.contains(u'.'))
                return false;
            const Band *b = r->findBand(n);
            const ReportObject *o = r->findObject(n);
            if ((b && b != self) || (o && o != self))
                return false;
            *target = n;
            return true;
        };
    };
    // text takes any string; num, flag and color delegate to the parsers above, num with the
    // minimum it is given.
    const auto text = [](QString *target) {
        return Property{{}, [target] { return *target; }, [target](const QString &v) {
                            *target = v;
                            return true;
                        }};
    };
    const auto num = [](double *target, double min) {
        return Property{{}, [target] { return propNumber(*target); },
                        [target, min](const QString &v) { return parsePropNumber(v, target, min); }};
    };
    const auto flag = [](bool *target) {
        return Property{{}, [target] { return propBool(*target); },
                        [target](const QString &v) { return parsePropBool(v, target); }};
    };
    const auto color = [](QColor *target) {
        return Property{{}, [target] { return propColor(*target); },
                        [target](const QString &v) { return parsePropColor(v, target); }};
    };
    // named sets the row name and appends the row, so rows appear in the order they are added
    // here.
    const auto named = [&out](const char *n, Property p) {
        p.name = QLatin1String(n);
        out.push_back(std::move(p));
    };

    if (m_object) {
        ReportObject *o = m_object;
        named("Name", Property{{}, [o] { return o->name; }, name(&o->name, o)});
        // part 0 to 3 is left, top, width, height. Left and top take anything from -1e7; width
        // takes 1 or more, height 1 or more, or 0 for a line. moveLeft and moveTop keep the size.
        const auto geom = [o](int part) {
            return Property{{},
                            [o, part] {
                                const QRectF &g = o->geometry;
                                const double v[] = {g.left(), g.top(), g.width(), g.height()};
                                return propNumber(v[part]);
                            },
                            [o, part](const QString &v) {
                                double d;
                                const double min = part < 2 ? 0 : (part == 3 && o->kind() == ObjectKind::Line ? 0 : 1);
                                if (!parsePropNumber(v, &d, part < 2 ? -1e7 : min))
                                    return false;
                                QRectF &g = o->geometry;
                                if (part == 0) g.moveLeft(d);
                                else if (part == 1) g.moveTop(d);
                                else if (part == 2) g.setWidth(d);
                                else g.setHeight(d);
                                return true;
                            }};
        };
        named("Left", geom(0));
        named("Top", geom(1));
        named("Width", geom(2));
        named("Height", geom(3));
        named("Visible", flag(&o->visible));
        // Texts add font, alignment, format, highlight and frame rows; pictures their file and
        // placement; any other kind is handled as a line.
        if (o->kind() == ObjectKind::Text) {
            auto *t = static_cast<TextObject *>(o);
            named("Text", text(&t->text));
            named("FontName", text(&t->font.name));
            named("FontSize", num(&t->font.size, 1));
            named("FontStyle", Property{{}, [t] { return propStyle(t->font.style); },
                                        [t](const QString &v) { return parsePropStyle(v, &t->font.style); }});
            named("FontColor", color(&t->font.color));
            named("Fill", color(&t->fill));
            named("HAlign", Property{{}, [t] { return HAligns[int(t->hAlign)]; },
                                     [t](const QString &v) { return parsePropChoice(v, HAligns, &t->hAlign); }});
            named("VAlign", Property{{}, [t] { return VAligns[int(t->vAlign)]; },
                                     [t](const QString &v) { return parsePropChoice(v, VAligns, &t->vAlign); }});
            named("WordWrap", flag(&t->wordWrap));
            named("AutoGrow", flag(&t->autoGrow));
            named("DisplayFormatKind",
                  Property{{}, [t] { return FormatKinds[int(t->displayFormat.kind)]; },
                           [t](const QString &v) {
                               return parsePropChoice(v, FormatKinds, &t->displayFormat.kind);
                           }});
            named("DisplayFormat", text(&t->displayFormat.format));
            named("HighlightCondition", text(&t->highlight.condition));
            named("HighlightFontColor", color(&t->highlight.font.color));
            named("HighlightFill", color(&t->highlight.fill));
            named("FrameLeft", flag(&t->frame.left));
            named("FrameTop", flag(&t->frame.top));
            named("FrameRight", flag(&t->frame.right));
            named("FrameBottom", flag(&t->frame.bottom));
            named("FrameWidth", num(&t->frame.width, 0));
            named("FrameColor", color(&t->frame.color));
        } else if (o->kind() == ObjectKind::Picture) {
            auto *p = static_cast<PictureObject *>(o);
            named("FileName", text(&p->fileName));
            named("KeepAspectRatio", flag(&p->keepAspectRatio));
            named("Center", flag(&p->center));
        } else {
            auto *l = static_cast<LineObject *>(o);
            named("Color", color(&l->color));
            named("LineWidth", num(&l->width, 0));
        }
    } else if (m_band) {
        Band *b = m_band;
        named("Name", Property{{}, [b] { return b->name; }, name(&b->name, b)});
        named("Height", num(&b->height, 0));
        named("Visible", flag(&b->visible));
        named("Stretch", flag(&b->stretch));
        // Band rows depend on kind: DataSource only for master and detail bands, Link for all but
        // title, page header, page footer and summary, Condition only for group headers,
        // ReprintOnNewPage for headers and group headers.
        if (b->kind == BandKind::MasterData || b->kind == BandKind::DetailData)
            named("DataSource", text(&b->dataSource));
        if (b->kind != BandKind::ReportTitle && b->kind != BandKind::PageHeader &&
            b->kind != BandKind::PageFooter && b->kind != BandKind::ReportSummary)
            named("Link", text(&b->link));
        if (b->kind == BandKind::GroupHeader)
            named("Condition", text(&b->condition));
        if (b->kind == BandKind::Header || b->kind == BandKind::GroupHeader)
            named("ReprintOnNewPage", flag(&b->reprintOnNewPage));
    }
    return out;
}

QStringList ReportDesigner::propertyNames() const
{
    QStringList out;
    for (const Property &p : properties())
        out << p.name;
    return out;
}

QString ReportDesigner::propertyValue(const QString &name) const
{
    // An unknown name, or one the current selection lacks, gives empty text.
    for (const Property &p : properties())
        if (p.name == name)
            return p.get();
    return {};
}

bool ReportDesigner::setPropertyValue(const QString &name, const QString &value)
{
    for (const Property &p : properties()) {
        if (p.name != name)
            continue;
        // Setting a property to the text it already shows succeeds with no undo step.
        if (p.get() == value)
            return true;
        // The report is saved before the setter runs and pushed as an undo step only when it
        // succeeds, so a refused value leaves no step.
        const QByteArray before = reportToXml(report());
        if (!p.set(value)) {
            prompt::show(prompt::Kind::Error,
                         QStringLiteral("\"%1\" geçerli bir %2 değeri değil.").arg(value, name));
            // Refilling puts the old value back into the edited cell.
            fillProperties();
            return false;
        }
        m_undo.push_back(before);
        if (int(m_undo.size()) > UndoDepth)
            m_undo.erase(m_undo.begin());
        // A data source typed into a band is also added to the layout's source list.
        if (name == u"DataSource" && !value.trimmed().isEmpty())
            noteSource(value.trimmed());
        changed();
        return true;
    }
    // No property of that name for the current selection.
    return false;
}

void ReportDesigner::fillProperties()
{
    // m_filling makes the cellChanged handlers ignore the table's own updates while it is filled.
    m_filling = true;
    const std::vector<Property> props = properties();
    // The same properties: values put in place, so an edit in progress keeps its cell.
    bool same = m_props->rowCount() == int(props.size());
    for (int i = 0; same && i < int(props.size()); ++i)
        same = m_props->item(i, 0) && m_props->item(i, 0)->text() == props[i].name;
    if (same) {
        for (int i = 0; i < int(props.size()); ++i)
            if (m_props->item(i, 1)->text() != props[i].get())
                m_props->item(i, 1)->setText(props[i].get());
        m_filling = false;
        return;
    }
    // Different rows, as after selecting another kind of object, rebuild the whole table.
    m_props->setRowCount(int(props.size()));
    for (int i = 0; i < int(props.size()); ++i) {
        m_props->setItem(i, 0, propCell(props[i].name, false));
        m_props->setItem(i, 1, propCell(props[i].get(), true));
    }
    m_filling = false;
}

void ReportDesigner::propertyEdited(int row, int column)
{
    // Only value-column edits made outside a refill count.
    if (m_filling || column != 1)
        return;
    const QTableWidgetItem *key = m_props->item(row, 0);
    const QTableWidgetItem *value = m_props->item(row, 1);
    if (key && value)
        setPropertyValue(key->text(), value->text());
}

// --- data, variables, functions ---------------------------------------------------------------

void ReportDesigner::fillData()
{
    m_data->clear();
    // Sources bound to the engine come first, then names the layout lists that are not bound;
    // fields are listed only for names the engine returns a source for.
    QStringList names = m_engine.sourceNames();
    for (const QString &n : report().dataSourceNames)
        if (std::none_of(names.begin(), names.end(), [&](const QString &s) { return sameName(s, n); }))
            names << n;
    for (const QString &n : names) {
        auto *top = new QTreeWidgetItem(m_data, {n});
        // Source rows cannot be dragged; each field row keeps its expression text in UserRole for
        // drag and double-click.
        top->setFlags(top->flags() & ~Qt::ItemIsDragEnabled);
        if (ReportDataSource *s = m_engine.source(n))
            for (const QString &f : s->fieldNames()) {
                auto *item = new QTreeWidgetItem(top, {f});
                item->setData(0, Qt::UserRole, fieldText(n, f));
            }
    }
    m_data->expandAll();
}

void ReportDesigner::fillVariables()
{
    // Guarded like the property table, so setItem raises no edits.
    m_filling = true;
    const auto &vars = report().variables();
    m_variables->setRowCount(int(vars.size()));
    for (int i = 0; i < int(vars.size()); ++i) {
        m_variables->setItem(i, 0, propCell(vars[i].name, false));
        m_variables->setItem(i, 1, propCell(vars[i].value, true));
    }
    m_filling = false;
}

void ReportDesigner::variableEdited(int row, int column)
{
    if (m_filling || column != 1)
        return;
    const QTableWidgetItem *key = m_variables->item(row, 0);
    const QTableWidgetItem *value = m_variables->item(row, 1);
    // A value equal to the variable's current one, as after a refill, adds no undo step.
    if (!key || !value || report().variable(key->text()) == value->text())
        return;
    remember();
    report().setVariable(key->text(), value->text());
    changed();
}

void ReportDesigner::addVariable()
{
    const std::optional<QString> name =
        prompt::askText(QStringLiteral("Değişken"), QStringLiteral("Değişkenin adı"));
    // A cancelled prompt or blank name does nothing; names are trimmed and must not exist yet.
    if (!name || name->trimmed().isEmpty())
        return;
    if (report().hasVariable(name->trimmed())) {
        prompt::show(prompt::Kind::Error,
                     QStringLiteral("\"%1\" değişkeni zaten var.").arg(name->trimmed()));
        return;
    }
    remember();
    // A new variable starts with an empty value.
    report().setVariable(name->trimmed(), {});
    fillVariables();
    changed();
}

void ReportDesigner::removeVariable()
{
    // With no current row, item() gives null and nothing is removed.
    const QTableWidgetItem *key = m_variables->item(m_variables->currentRow(), 0);
    if (!key)
        return;
    remember();
    report().removeVariable(key->text());
    fillVariables();
    changed();
}

void ReportDesigner::fillFunctions()
{
    m_functions->clear();
    std::vector<std::pair<QString, QTreeWidgetItem *>> categories;
    for (const UserFunction &f : m_engine.functions()) {
        QTreeWidgetItem *cat = nullptr;
        // Categories keep the order they are first met in, each found by a linear search over
        // those seen so far.
        for (const auto &c : categories)
            if (c.first == f.category)
                cat = c.second;
        if (!cat) {
            cat = new QTreeWidgetItem(m_functions, {f.category});
            categories.emplace_back(f.category, cat);
        }
        auto *item = new QTreeWidgetItem(cat, {f.declaration});
        item->setData(0, Qt::UserRole, f.help);
    }
    m_functions->expandAll();
}

void ReportDesigner::fillAll()
{
    // Refreshes every pane from the report, as needed after it is replaced or reloaded.
    fillData();
    fillVariables();
    fillFunctions();
    fillProperties();
    m_canvas->relayout();
}

// --- files ------------------------------------------------------------------------------------

void ReportDesigner::newReport()
{
    // Remembered first, so clearing the layout can be undone; the file name is dropped, so the
    // next save asks for one.
    remember();
    report().clear();
    report().addPage(); // A4 portrait, margins 10 mm
    m_options.fileName.clear();
    m_band = nullptr;
    m_object = nullptr;
    m_modified = false;
    fillAll();
    updateTitle();
}

bool ReportDesigner::openReport()
{
    // The dialog opens in openFolder when set, else in the current file's folder, else in its own
    // default.
    const QString start = !m_options.openFolder.isEmpty() ? m_options.openFolder
                          : m_options.fileName.isEmpty()  ? QString()
                                                          : QFileInfo(m_options.fileName).path();
    const std::optional<QString> path =
        prompt::askOpenFile(QStringLiteral("Rapor Aç"), FileFilter, start);
    // A cancelled dialog gives false with no message.
    return path && openFile(*path);
}

bool ReportDesigner::openFile(const QString &path)
{
    // Loading into a separate report keeps the current layout intact when the file is refused.
    Report read;
    try {
        loadReport(read, path);
    } catch (const Error &e) {
        prompt::show(prompt::Kind::Error, e.message());
        return false;
    }
    // The snapshot precedes the swap, so undo brings the previous layout back.
    remember();
    report().swap(read);
    if (report().pages().empty())
        report().addPage();
    m_options.fileName = path;
    m_band = nullptr;
    m_object = nullptr;
    m_modified = false;
    fillAll();
    updateTitle();
    return true;
}

bool ReportDesigner::save(bool saveAs)
{
    // A saveHook that returns true has saved; the title drops its mark and no file is written
    // here. A false return falls through to the current file or the dialog.
    if (m_options.saveHook && m_options.saveHook(*this, saveAs)) {
        m_modified = false;
        updateTitle();
        return true;
    }
    QString path = m_options.fileName;
    if (saveAs || path.isEmpty()) {
        // Save as, or a first save, asks for a path: in saveFolder if set, else in the current
        // file's folder; the proposed name is the current base name, or a default one, with
        // DefaultExtension.
        const QString folder = !m_options.saveFolder.isEmpty() ? m_options.saveFolder
                               : path.isEmpty()                 ? QString()
                                                                : QFileInfo(path).path();
        const QString base =
            path.isEmpty() ? QStringLiteral("Rapor") : QFileInfo(path).completeBaseName();
        const QString proposed = QDir(folder.isEmpty() ? QStringLiteral(".") : folder)
                                     .filePath(base + u'.' + DefaultExtension);
        const std::optional<QString> chosen =
            prompt::askSaveFile(QStringLiteral("Rapor Kaydet"), FileFilter,
                                folder.isEmpty() ? base + u'.' + DefaultExtension : proposed);
        // A cancelled or blank choice saves nothing.
        if (!chosen || chosen->trimmed().isEmpty())
            return false;
        path = *chosen;
        // A name chosen without a suffix gets DefaultExtension, e.g. sales becomes sales.fr3.
        if (QFileInfo(path).suffix().isEmpty())
            path += u'.' + DefaultExtension;
    }
    return saveFile(path);
}

bool ReportDesigner::saveFile(const QString &path)
{
    try {
        saveReport(report(), path); // a temporary file renamed over the old one
    } catch (const Error &e) {
        prompt::show(prompt::Kind::Error, e.message());
        return false;
    }
    // Only a written file becomes the current one and clears the modified mark.
    m_options.fileName = path;
    m_modified = false;
    updateTitle();
    return true;
}

bool ReportDesigner::preview()
{
    if (!m_engine.prepare()) {
        // A cancelled preparation is not reported as an error.
        if (!m_engine.wasCancelled())
            prompt::show(prompt::Kind::Error, m_engine.errorText());
        return false;
    }
    PreviewButtons buttons;
    // The preview's edit button is turned off, so it cannot open a second designer over this one.
    buttons.edit = false;
    ReportPreviewWindow window(m_engine, buttons, this);
    window.run();
    // Its page setup may have changed the pages.
    const QString band = m_band ? m_band->name : QString();
    const QString object = m_object ? m_object->name : QString();
    reselect(band, object);
    fillAll();
    return true;
}

// --- translation ------------------------------------------------------------------------------

QList<ui::TextSlot> ReportDesigner::textSlots()
{
    QList<ui::TextSlot> out;
    appendActionSlots(out, m_actions);
    // Each tab's caption is keyed by its index, tab0, tab1 and so on.
    for (int i = 0; i < m_tabs->count(); ++i)
        out.append({ui::TextSlotKind::Caption, QStringLiteral("tab%1").arg(i), {m_tabs->tabText(i)},
                    [this, i](const QStringList &t) {
                        if (!t.isEmpty())
                            m_tabs->setTabText(i, t.front());
                    }});
    // A table's header labels form one slot; its setter applies as many texts as there are columns
    // and ignores the rest.
    const auto headers = [](QTableWidget *table, const QString &key) {
        QStringList texts;
        for (int i = 0; i < table->columnCount(); ++i)
            texts << table->horizontalHeaderItem(i)->text();
        return ui::TextSlot{ui::TextSlotKind::ItemsByItem, key, texts,
                            [table](const QStringList &t) {
                                for (int i = 0; i < std::min(int(t.size()), table->columnCount()); ++i)
                                    table->horizontalHeaderItem(i)->setText(t[i]);
                            }};
    };
    out.append(headers(m_props, QStringLiteral("tblProperties")));
    out.append(headers(m_variables, QStringLiteral("tblVariables")));
    return out;
}

} // namespace nv::report
