/*
 * Shows one loading window at a time, owned by a module-level holder. ShowWait creates the holder
 * and window on first use, sets the translated text and counts users in FSay. CloseWait decrements
 * that count and destroys the holder at zero, and the holder's destructor stops the timer, hides
 * the window and frees it. The idle timer and a double click both go through handle() into
 * CloseWait. handle() sets m_handling so that the destructor defers deletion while the window's
 * own handler is still running. g_interval is shared by every window and reapplied by IdleApp.
 */
#include "forms/prompts/loading_form.h"

#include "forms/base/window_fonts.h"
#include "lang/dictionary.h"
#include "platform/ui/guard.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMovie>
#include <QScreen>
#include <QTimer>

namespace nv::forms {

namespace {

std::unique_ptr<TLoadingFormTh> g_holder;
// The default, also used by setIdleInterval when it is given zero or a negative value.
int g_interval = 2000;

} // namespace

TFLoadingForm::TFLoadingForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FLoadingForm"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFont(DesignFont("Tahoma", 11));
    setFixedSize(324, 53);

    cxGroupBox1 = new QFrame(this);
    cxGroupBox1->setObjectName(QStringLiteral("cxGroupBox1"));
    cxGroupBox1->setFrameShape(QFrame::StyledPanel);
    cxGroupBox1->setGeometry(rect());
    Image1 = new QLabel(cxGroupBox1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(3, 1, 50, 50);
    Image1->setAttribute(Qt::WA_TranslucentBackground);
    animation = new QMovie(QStringLiteral(":/forms/loading.gif"), QByteArray(), this);
    Image1->setMovie(animation);
    lblMessage = new QLabel(cxGroupBox1);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setTextFormat(Qt::PlainText);
    // One line high; longer text is clipped at the window's right edge.
    lblMessage->setGeometry(70, 20, width() - 74, fontMetrics().height());
    lblMessage->setAttribute(Qt::WA_TranslucentBackground);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(g_interval);
    connect(Timer1, &QTimer::timeout, this, [this] { handle([this] { Timer1Timer(); }); });
    // The filter sits on the frame, which covers the whole window, and on both labels, so a double
    // click anywhere on the window reaches eventFilter.
    for (QWidget *w : {static_cast<QWidget *>(cxGroupBox1), static_cast<QWidget *>(lblMessage),
                       static_cast<QWidget *>(Image1)})
        w->installEventFilter(this);

    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
}

TFLoadingForm::~TFLoadingForm() = default;

bool TFLoadingForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        handle([this] { cxGroupBox1DblClick(); });
        // The double click is consumed; by now the window may be waiting for deferred deletion.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFLoadingForm::handle(const std::function<void()> &handler)
{
    // The QPointer becomes null if the handler destroyed the window, so the flag is not written to
    // freed memory.
    QPointer<TFLoadingForm> self(this);
    m_handling = true;
    guarded(handler);
    if (self)
        m_handling = false;
}

void TFLoadingForm::FormCreate()
{
    animation->start();
}

void TFLoadingForm::Timer1Timer()
{
    CloseWait();
}

void TFLoadingForm::cxGroupBox1DblClick()
{
    CloseWait();
}

// --- the holder ------------------------------------------------------------------------------

TLoadingFormTh::~TLoadingFormTh()
{
    // The QPointer nulls itself if the window was destroyed elsewhere, so this also covers a
    // holder whose window is already gone.
    if (!FLoadingForm)
        return;
    FLoadingForm->Timer1->stop();
    FLoadingForm->hide();
    // While the window's own handler is on the stack, deleting it now would free the object under
    // that call; deleteLater waits for the event loop.
    if (FLoadingForm->m_handling)
        FLoadingForm->deleteLater();
    else
        delete FLoadingForm.data();
}

void TLoadingFormTh::setCaption(const QString &caption)
{
    FCaption = caption;
    if (FLoadingForm)
        FLoadingForm->lblMessage->setText(caption);
}

void TLoadingFormTh::show()
{
    // The window has no parent, so it lives until this holder deletes it.
    FLoadingForm = new TFLoadingForm;
    FLoadingForm->FormCreate();
    FLoadingForm->lblMessage->setText(FCaption);
    FLoadingForm->show();
}

void TLoadingFormTh::SetOnTop(bool AValue)
{
    if (!FLoadingForm)
        return;
    TFLoadingForm *w = FLoadingForm;
    // Changing the window flags can reset the window's position, so the position is saved here and
    // restored after the change.
    const QPoint at = w->pos();
    const bool shown = w->isVisible();
    w->setWindowFlag(Qt::WindowStaysOnTopHint, AValue);
    w->move(at);
    if (shown)
        w->show(); // changing the flags hides the window
}

// --- class operations ------------------------------------------------------------------------

void TFLoadingForm::ShowWait(const QString &s, bool AInc)
{
    if (!g_holder)
        g_holder = std::make_unique<TLoadingFormTh>();
    g_holder->setCaption(lang::Tr(s));
    if (!g_holder->FLoadingForm) {
        g_holder->show();
        // A new window starts with no users: ShowWait(a, true) then ShowWait(b, true) gives 2, and
        // two CloseWait calls close it. A window shown with AInc false closes at the first
        // CloseWait.
        g_holder->FSay = 0;
    }
    // A pending idle close is cancelled before the events run: its tick must not close the
    // window under this call.
    g_holder->FLoadingForm->Timer1->stop();
    g_holder->FLoadingForm->lblMessage->repaint();
    // Running events here can reach CloseWait and reset g_holder, so it is checked again before
    // counting.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (AInc && g_holder)
        ++g_holder->FSay;
}

void TFLoadingForm::CloseWait()
{
    if (!g_holder)
        return;
    // The count never drops below zero; a window with no users closes at the first call.
    if (g_holder->FSay > 0)
        --g_holder->FSay;
    if (g_holder->FSay > 0)
        return;
    // The reference is cleared first: freeing the window may run events.
    std::unique_ptr<TLoadingFormTh> holder = std::move(g_holder);
}

void TFLoadingForm::IdleApp()
{
    if (g_holder && g_holder->FLoadingForm) {
        // The interval is read again here, so a setIdleInterval call made after the window was
        // created still takes effect.
        g_holder->FLoadingForm->Timer1->setInterval(g_interval);
        g_holder->FLoadingForm->Timer1->start();
    }
}

bool TFLoadingForm::isShowing()
{
    return g_holder != nullptr;
}

void TFLoadingForm::SetOnTop(bool AValue)
{
    if (g_holder)
        g_holder->SetOnTop(AValue);
}

void TFLoadingForm::setIdleInterval(int ms)
{
    g_interval = ms > 0 ? ms : 2000;
}

int TFLoadingForm::idleInterval()
{
    return g_interval;
}

TFLoadingForm *TFLoadingForm::current()
{
    return g_holder ? g_holder->FLoadingForm.data() : nullptr;
}

int TFLoadingForm::users()
{
    return g_holder ? g_holder->FSay : 0;
}

} // namespace nv::forms
