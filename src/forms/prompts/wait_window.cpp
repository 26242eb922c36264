/*
 * Keeps a single "FBekle" wait window with a painted hourglass and a message, plus one
 * application-wide busy state. ShowWaitWindow looks the window up by name and creates it when
 * missing. SetWaitText only updates an existing window. HideWaitWindow frees the window and then
 * ends the busy state. The busy state is a static optional SqlWaitCursor that exists from
 * ShowBusyCursor until HideBusy, and HideBusy also calls the loading-window closer registered
 * through setLoadingWindowCloser. Each entry point wraps its user-interface work in `swallowed`.
 */
#include "forms/prompts/wait_window.h"

#include "core/data/sql_helpers.h"
#include "platform/text/translate.h"
#include "forms/base/form_registry.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

#include <optional>
#include <utility>

namespace nv::forms {

namespace {

const QString kName = QStringLiteral("FBekle");

// An hourglass on a pale sky, drawn here so the window needs no picture file.
QPixmap waitPicture()
{
    // The 240×100 pixmap starts uninitialised. The gradient fill below covers every pixel before
    // anything else is drawn.
    QPixmap pm(240, 100);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, pm.height());
    sky.setColorAt(0, QColor(0xF4, 0xF8, 0xFD));
    sky.setColorAt(1, QColor(0xC9, 0xDB, 0xF0));
    p.fillRect(pm.rect(), sky);

    // The glass spans x 100–140 and y 12–88 on the 240-wide pixmap, so its centre is at (120, 50).
    // The waist is 6 px wide, 117–123.
    const QRectF glass(100, 12, 40, 76);
    const qreal mid = glass.center().y();
    QPainterPath outline;
    outline.moveTo(glass.topLeft());
    outline.lineTo(glass.topRight());
    outline.lineTo(glass.center().x() + 3, mid);
    outline.lineTo(glass.bottomRight());
    outline.lineTo(glass.bottomLeft());
    outline.lineTo(glass.center().x() - 3, mid);
    outline.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawPath(outline);

    // Sand: what is left above, the heap below and the thin stream between.
    const QColor sand(0xD9, 0xA4, 0x41);
    p.setBrush(sand);
    QPainterPath top;
    top.moveTo(glass.left() + 9, glass.top() + 20);
    top.lineTo(glass.right() - 9, glass.top() + 20);
    top.lineTo(glass.center().x() + 2, mid - 2);
    top.lineTo(glass.center().x() - 2, mid - 2);
    top.closeSubpath();
    p.drawPath(top);
    QPainterPath heap;
    heap.moveTo(glass.left() + 4, glass.bottom() - 2);
    heap.lineTo(glass.right() - 4, glass.bottom() - 2);
    heap.lineTo(glass.center().x(), glass.bottom() - 18);
    heap.closeSubpath();
    p.drawPath(heap);
    p.setPen(QPen(sand, 1.5));
    // The stream runs from the waist at y 50 down to y 72, just above the heap's peak at y 70.
    p.drawLine(QPointF(glass.center().x(), mid), QPointF(glass.center().x(), glass.bottom() - 16));

    p.setPen(QPen(QColor(0x3A, 0x5F, 0x8F), 2));
    p.setBrush(Qt::NoBrush);
    // The outline is stroked after the sand so it is drawn on top of the sand's edges.
    p.drawPath(outline);
    p.setBrush(QColor(0x7A, 0x52, 0x30));
    p.setPen(Qt::NoPen);
    // The two caps extend 8 px past each side of the glass (x 92–148) and are 7 px tall, above y
    // 12 and below y 88.
    p.drawRoundedRect(QRectF(glass.left() - 8, glass.top() - 7, glass.width() + 16, 7), 2, 2);
    p.drawRoundedRect(QRectF(glass.left() - 8, glass.bottom(), glass.width() + 16, 7), 2, 2);
    return pm;
}

std::optional<core::SqlWaitCursor> &busyCursor()
{
    // Function-local statics: the cursor lives from ShowBusyCursor until HideBusy, or until
    // program exit.
    static std::optional<core::SqlWaitCursor> cursor;
    return cursor;
}

LoadingWindowCloser &loadingWindowCloser()
{
    static LoadingWindowCloser closer;
    return closer;
}

template <typename F>
void swallowed(F &&fn)
{
    // Only std::exception is caught. Anything else still propagates to the caller.
    try {
        fn();
    } catch (const std::exception &) {
    }
}

} // namespace

TFBekle::TFBekle(QWidget *parent) : TFormML(parent)
{
    setObjectName(kName);
    setWindowTitle(QStringLiteral("Lütfen Bekleyiniz..."));
    // CustomizeWindowHint with only the title hint gives a title bar without system buttons, so
    // the user cannot close the window.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    setFixedSize(300, 170);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    Image1->setPixmap(waitPicture());
    // Ignored size policies let the scaled pixmap shrink or stretch to whatever room the layout
    // leaves above the message.
    Image1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);

    Lmsg = new QLabel(QStringLiteral("..."), this);
    Lmsg->setObjectName(QStringLiteral("Lmsg"));
    Lmsg->setAlignment(Qt::AlignCenter);
    Lmsg->setWordWrap(true);
    Lmsg->setMinimumHeight(44);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    column->addWidget(Image1, 1);
    column->addWidget(Lmsg);

    if (QScreen *s = QGuiApplication::primaryScreen()) {
        // Centred on the primary screen's available area, using the frame geometry the window has
        // before it is first shown.
        QRect r = frameGeometry();
        r.moveCenter(s->availableGeometry().center());
        move(r.topLeft());
    }
}

TFBekle *WaitWindow()
{
    return qobject_cast<TFBekle *>(FindForm(kName));
}

void ShowWaitWindow(const QString &message)
{
    swallowed([&] {
        TFBekle *w = WaitWindow();
        if (!w)
            w = MakeForm<TFBekle>();
        // The window is shown before the text is set. repaint() then paints at once, without
        // returning to the event loop.
        w->show();
        w->Lmsg->setText(core::Translate(message));
        w->repaint();
    });
}

void SetWaitText(const QString &message)
{
    swallowed([&] {
        if (TFBekle *w = WaitWindow()) {
            // Unlike ShowWaitWindow, the text is not translated.
            w->Lmsg->setText(message);
            w->repaint();
        }
    });
}

void HideWaitWindow()
{
    swallowed([] { FreeForm(WaitWindow()); });
    // Called outside `swallowed`, because HideBusy swallows its own failures.
    HideBusy();
}

void ShowBusyCursor(const QString &)
{
    swallowed([] {
        // A second call while busy does nothing, so a single HideBusy ends any number of nested
        // shows.
        if (!busyCursor())
            busyCursor().emplace();
    });
}

bool IsBusy()
{
    return busyCursor().has_value();
}

void HideBusy()
{
    swallowed([] {
        busyCursor().reset();
        // The closer is copied into a reference before it is tested. An empty std::function is
        // skipped.
        if (const LoadingWindowCloser &close = loadingWindowCloser())
            close();
    });
}

LoadingWindowCloser setLoadingWindowCloser(LoadingWindowCloser closer)
{
    // The previous closer is returned, so a caller can put it back later.
    return std::exchange(loadingWindowCloser(), std::move(closer));
}

} // namespace nv::forms
