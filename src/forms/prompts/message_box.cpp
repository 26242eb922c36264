/*
 * Shows the program's message and question box and holds its static entry points. Confirm,
 * ShowMsg, ShowWarning and ShowError build a prompt::Request and pass it to prompt::show, so
 * whichever handler is installed answers it. InstallMessageBox installs a handler that sends
 * requests to Run whenever a screen can answer. Run creates the form, and prepare sets the
 * buttons, picture and red frame by kind and translates the text. FormShow then sets the captions,
 * fits the window to the message and rescales the buttons and pictures by their proportions before
 * the resize; ShowError and a cancelled Confirm throw Abort.
 */
#include "forms/prompts/message_box.h"

#include "core/data/values.h"
#include "forms/base/window_fonts.h"
#include "lang/dictionary.h"
#include "lang/form_translate.h"
#include "platform/error.h"
#include "platform/text/formats.h"
#include "platform/ui/guard.h"

#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace nv::forms {

namespace {

using prompt::Answer;
using prompt::Kind;
using prompt::Request;

// The window as designed.
constexpr int kWidth = 424;
// The designed height, and also the base that fitToMessage adds the text lines to.
constexpr int kHeight = 120;
constexpr int kPictureColumn = 49; // cxScrollBox2's left: the pictures stand before it
constexpr int kLabelLeft = 3;
constexpr int kLabelTop = 17; // a label top of 16 or less becomes 17
// The window widens only when the text needs more than this; below it, the designed width stays.
constexpr int kWidenAbove = 450;

// Lines as a string list counts them: a final line break adds none.
int lineCount(const QString &text)
{
    // "a\nb" gives 2, "a\nb\n" gives 2, "\n" gives 1 and an empty text gives 0.
    if (text.isEmpty())
        return 0;
    int n = int(text.count(u'\n')) + 1;
    if (text.endsWith(u'\n'))
        --n;
    return n;
}

QString withLineFeeds(QString text)
{
    // CRLF is replaced first; otherwise the lone-CR pass would turn each "\r\n" into "\n\n" and
    // add a blank line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

void setCaption(QPushButton *button, const QString &caption)
{
    // The slot keeps its source text, so caption editing still finds the Turkish one.
    if (!lang::showTranslation(button, ui::TextSlotKind::Caption, caption))
        button->setText(caption);
}

// The pointer tells "no arguments" from an empty list: formatted is set whenever a list is passed,
// even an empty one.
Answer ask(Kind kind, const QString &msg, const QVariantList *args, bool canCancel = false)
{
    Request r;
    r.kind = kind;
    r.text = msg;
    if (args) {
        r.args = *args;
        r.formatted = true;
    }
    r.canCancel = canCancel;
    return prompt::show(r);
}

bool confirmed(Answer a, bool canCancel)
{
    // Cancel throws only when cancelling was offered; otherwise any answer but Yes, including
    // Cancel, gives false.
    if (canCancel && a == Answer::Cancel)
        throw Abort();
    return a == Answer::Yes;
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFixedSize(75, 25);
    return b;
}

QFrame *spacer(QWidget *parent, const char *name)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setFixedWidth(6);
    return f;
}

} // namespace

// --- class operations ------------------------------------------------------------------------

bool TFConfirmMsgForm::Confirm(const QString &Msg)
{
    return confirmed(ask(Kind::Question, Msg, nullptr), false);
}

bool TFConfirmMsgForm::Confirm(const QString &Msg, const QVariantList &Args)
{
    return confirmed(ask(Kind::Question, Msg, &Args), false);
}

bool TFConfirmMsgForm::Confirm(const QString &Msg, bool CanCancel)
{
    return confirmed(ask(Kind::Question, Msg, nullptr, CanCancel), CanCancel);
}

bool TFConfirmMsgForm::Confirm(const QString &Msg, bool CanCancel, const QVariantList &Args)
{
    return confirmed(ask(Kind::Question, Msg, &Args, CanCancel), CanCancel);
}

void TFConfirmMsgForm::ShowMsg(const QString &Msg)
{
    ask(Kind::Information, Msg, nullptr);
}

void TFConfirmMsgForm::ShowMsg(const QString &Msg, const QVariantList &Args)
{
    ask(Kind::Information, Msg, &Args);
}

void TFConfirmMsgForm::ShowWarning(const QString &Msg)
{
    ask(Kind::Warning, Msg, nullptr);
}

void TFConfirmMsgForm::ShowWarning(const QString &Msg, const QVariantList &Args)
{
    ask(Kind::Warning, Msg, &Args);
}

void TFConfirmMsgForm::ShowError(const QString &Msg)
{
    ask(Kind::Error, Msg, nullptr);
    // The box is shown first and then Abort is thrown, whatever the answer, ending the caller's
    // action.
    throw Abort();
}

void TFConfirmMsgForm::ShowError(const QString &Msg, const QVariantList &Args)
{
    ask(Kind::Error, Msg, &Args);
    throw Abort();
}

prompt::Answer TFConfirmMsgForm::Run(const Request &request)
{
    // Requests that are not messages get the platform's answer instead of this window.
    if (!request.isMessage())
        return prompt::platformAnswer(request);
    auto *form = MakeForm<TFConfirmMsgForm>();
    form->prepare(request);
    // mrOk maps to Yes for a question and to Ok otherwise; mrNo maps to No, and any other result
    // maps to Cancel.
    const int result = ShowModalAndFree(form);
    if (result == mrOk)
        return request.kind == Kind::Question ? Answer::Yes : Answer::Ok;
    return result == mrNo ? Answer::No : Answer::Cancel;
}

QString TFConfirmMsgForm::ShownMessage(const Request &request)
{
    // The source text formatted with its arguments, used whenever no usable translation is found.
    const QString shown = request.formattedText();
    if (!core::gv().TranslationOn)
        return shown;
    try {
        // The lookup uses the unformatted source text, normalised and upper-cased, so the
        // arguments never affect which translation is found.
        const QString key = lang::NormalizeKey(request.text).toUpper();
        const QString translation = lang::Tr(key, true);
        // A translation that normalises back to the key itself is treated as no translation.
        if (lang::NormalizeKey(translation).toUpper() == key)
            return shown;
        if (!request.formatted)
            return translation;
        // If the translation's placeholders differ from the source's, for example %s in one and %d
        // in the other, formatting it with the caller's arguments could misplace or reject them,
        // so the formatted source is shown instead.
        if (fmt::patternSpecifiers(translation) != fmt::patternSpecifiers(request.text))
            return shown;
        return fmt::formatPattern(translation, request.args);
    } catch (const std::exception &) {
        // Any std::exception from the lookup or the formatting falls back to the formatted source
        // text.
        return shown;
    }
}

void InstallMessageBox()
{
    // Where no screen can answer, the platform's unattended answer holds for every kind.
    prompt::setHandler([](const Request &r) {
        // Checked for each request, so the same handler serves both screen and unattended runs.
        return prompt::screenCanAnswer() ? TFConfirmMsgForm::Run(r) : prompt::platformAnswer(r);
    });
}

// --- the window ------------------------------------------------------------------------------

QLabel *TFConfirmMsgForm::picture(const char *name, QStyle::StandardPixmap icon)
{
    auto *l = new QLabel;
    l->setObjectName(QString::fromLatin1(name));
    l->setFixedSize(37, 40);
    l->setAlignment(Qt::AlignCenter);
    // Taken from the current style; every picture stays hidden until prepare shows the one that
    // matches the kind.
    l->setPixmap(style()->standardIcon(icon).pixmap(32, 32));
    l->hide();
    return l;
}

QFrame *TFConfirmMsgForm::edge(QWidget *parent, const char *name)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setAutoFillBackground(true);
    QPalette p = f->palette();
    // A red background; the edges stay hidden unless prepare handles an error.
    p.setColor(QPalette::Window, Qt::red);
    f->setPalette(p);
    f->setMinimumSize(1, 1);
    f->hide();
    return f;
}

TFConfirmMsgForm::TFConfirmMsgForm(QWidget *parent) : TFormML(parent)
{
    setObjectName(QStringLiteral("FConfirmMsgForm"));
    setWindowTitle(QStringLiteral("Message"));
    // CustomizeWindowHint with only the title hint gives a title bar with no close button, so the
    // box must be answered through its buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowStaysOnTopHint);
    setFont(DesignFont("Tahoma", 12));
    setFixedSize(kWidth, kHeight);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    cxScrollBox1 = new QFrame(this);
    cxScrollBox1->setObjectName(QStringLiteral("cxScrollBox1"));
    outer->addWidget(cxScrollBox1);

    // The red frame of an error box: four one-pixel edges around the rest.
    auto *frame = new QGridLayout(cxScrollBox1);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);
    pTop = edge(cxScrollBox1, "pTop");
    pBottom = edge(cxScrollBox1, "pBottom");
    pLeft = edge(cxScrollBox1, "pLeft");
    pRight = edge(cxScrollBox1, "pRight");
    auto *body = new QWidget(cxScrollBox1);
    frame->addWidget(pTop, 0, 0, 1, 3);
    frame->addWidget(pLeft, 1, 0);
    frame->addWidget(body, 1, 1);
    frame->addWidget(pRight, 1, 2);
    frame->addWidget(pBottom, 2, 0, 1, 3);

    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 10, 9, 5);
    top->setSpacing(0);
    auto *pictures = new QVBoxLayout;
    pictures->setContentsMargins(12, 7, 0, 0);
    Image1 = picture("Image1", QStyle::SP_MessageBoxQuestion);
    Image2 = picture("Image2", QStyle::SP_MessageBoxInformation);
    Image3 = picture("Image3", QStyle::SP_MessageBoxCritical);
    Image4 = picture("Image4", QStyle::SP_MessageBoxWarning);
    for (QLabel *image : {Image1, Image2, Image3, Image4})
        pictures->addWidget(image);
    pictures->addStretch();
    auto *pictureColumn = new QWidget(body);
    pictureColumn->setFixedWidth(kPictureColumn);
    pictureColumn->setLayout(pictures);
    top->addWidget(pictureColumn);

    cxScrollBox2 = new QScrollArea(body);
    cxScrollBox2->setObjectName(QStringLiteral("cxScrollBox2"));
    cxScrollBox2->setFrameShape(QFrame::NoFrame);
    // Not resizable: m_labelArea keeps the size fitToMessage gives it, so scroll bars appear when
    // the label is larger than the view.
    cxScrollBox2->setWidgetResizable(false);
    m_labelArea = new QWidget;
    lblmsg = new QLabel(m_labelArea);
    lblmsg->setObjectName(QStringLiteral("lblmsg"));
    lblmsg->setFont(DesignFont("MS Sans Serif", 13));
    lblmsg->setTextFormat(Qt::PlainText); // a message is never markup
    lblmsg->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblmsg->move(kLabelLeft, 10);
    cxScrollBox2->setWidget(m_labelArea);
    top->addWidget(cxScrollBox2, 1);
    column->addLayout(top, 1);

    Panel2 = new QFrame(body);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedHeight(41);
    auto *bar = new QHBoxLayout(Panel2);
    bar->setContentsMargins(8, 8, 9, 8);
    Panel1 = new QFrame(Panel2);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // The copy button between its two spacers.
    Panel1->setFixedWidth(41);
    auto *copyRow = new QHBoxLayout(Panel1);
    copyRow->setContentsMargins(0, 0, 0, 0);
    BitBtn1 = new QToolButton(Panel1);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAutoRaise(true);
    BitBtn1->setFixedSize(25, 25);
    BitBtn1->setIcon(QIcon::fromTheme(QStringLiteral("edit-copy"),
                                      style()->standardIcon(QStyle::SP_FileDialogDetailedView)));
    BitBtn1->setToolTip(QStringLiteral("Mesajı clipboarda kopyalar."));
    copyRow->addWidget(BitBtn1);
    bar->addWidget(Panel1);
    bar->addStretch();
    Panel3 = new QFrame(Panel2);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    auto *buttons = new QHBoxLayout(Panel3);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    BtnPost = button(Panel3, "BtnPost", QStringLiteral("&Evet"));
    Panel4 = spacer(Panel3, "Panel4");
    btnNo = button(Panel3, "btnNo", QStringLiteral("&Hayır"));
    Panel5 = spacer(Panel3, "Panel5");
    btnCancel = button(Panel3, "btnCancel", QStringLiteral("&Vazgeç"));
    // Hidden by default; only a question asked with canCancel shows it.
    btnCancel->hide();
    for (QWidget *w : {static_cast<QWidget *>(BtnPost), static_cast<QWidget *>(Panel4),
                       static_cast<QWidget *>(btnNo), static_cast<QWidget *>(Panel5),
                       static_cast<QWidget *>(btnCancel)})
        buttons->addWidget(w);
    bar->addWidget(Panel3);
    column->addWidget(Panel2);

    setDefaultButton(BtnPost);
    setCancelButton(btnCancel);
    connect(BtnPost, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(btnNo, &QPushButton::clicked, this, [this] { done(mrNo); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    // A failure while copying is caught by guarded instead of leaving the click handler.
    connect(BitBtn1, &QToolButton::clicked, this, [this] { guarded([this] { BitBtn1Click(); }); });
}

void TFConfirmMsgForm::FormCreate()
{
    TFormML::FormCreate();
    NoShowInWindowList = true;
}

void TFConfirmMsgForm::prepare(const Request &request)
{
    m_kind = request.kind;
    switch (request.kind) {
    case Kind::Question:
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
        btnNo->show();
        Image1->show();
        btnCancel->setVisible(request.canCancel);
        break;
    case Kind::Error:
        for (QFrame *f : {pTop, pBottom, pLeft, pRight})
            f->show();
        // An error also takes the single-button layout and the picture choice of the default
        // branch.
        [[fallthrough]];
    default:
        btnNo->hide();
        Panel4->hide();
        // Only one button remains, so its caption becomes "&Tamam" and the Panel4 spacer is hidden
        // to leave no gap.
        BtnPost->setText(QStringLiteral("&Tamam"));
        setDefaultButton(BtnPost);
        (request.kind == Kind::Error     ? Image3
         : request.kind == Kind::Warning ? Image4
                                         : Image2)
            ->show();
        break;
    }
    // Keeps the untranslated source text, while m_message holds what is shown.
    OrgMsg = request.text;
    // Line breaks are normalised, so lineCount counts the same lines the label shows.
    m_message = withLineFeeds(ShownMessage(request));
}

void TFConfirmMsgForm::FormShow()
{
    // The designed proportions, before anything changes a size.
    const Ratios ratios = designRatios();
    // The label is still empty here: the base step's walk would take the message for a word.
    TFormML::FormShow();
    if (core::gv().TranslationOn) {
        // With translation on, the buttons get English captions through setCaption; btnCancel's
        // caption is left as it is.
        setCaption(BtnPost, m_kind == Kind::Question ? QStringLiteral("&Yes") : QStringLiteral("&OK"));
        setCaption(btnNo, QStringLiteral("&No"));
    }
    // Replaces the constructor's plain "Message" with the module code in front.
    setWindowTitle(core::gv().ModuleCode + QStringLiteral(" Message"));
    lblmsg->setText(m_message);
    // The text must be set before fitToMessage measures it, and scaleToBox runs after the fit so
    // the ratios apply to the new size.
    fitToMessage();
    scaleToBox(ratios);
}

TFConfirmMsgForm::Ratios TFConfirmMsgForm::designRatios() const
{
    // Truncated, as the sizes they give are; a part wider than the box gives 0.
    auto ratio = [](int whole, int part) { return part > 0 ? whole / part : 0; };
    // Example: a window 424 wide and 120 high with a 75×25 button gives width ratio 5 and height
    // ratio 4; fitted to 600×160, scaleToBox makes the buttons 120×40.
    return {ratio(width(), BtnPost->width()),  ratio(height(), BtnPost->height()),
            ratio(width(), Panel1->width()),   ratio(width(), Image1->width()),
            ratio(height(), Image1->height())};
}

void TFConfirmMsgForm::scaleToBox(const Ratios &r)
{
    // A ratio of 0 would divide by zero: that size stays as it is.
    auto scaled = [](int whole, int ratio, int current) { return ratio > 0 ? whole / ratio : current; };
    int buttonHeight = 0;
    for (QPushButton *b : {BtnPost, btnNo, btnCancel}) {
        b->setFixedSize(scaled(width(), r.buttonWidth, b->width()),
                        scaled(height(), r.buttonHeight, b->height()));
        buttonHeight = std::max(buttonHeight, b->height());
    }
    // The bottom bar holds the buttons whole.
    const QMargins bar = Panel2->layout()->contentsMargins();
    // The bar only grows: with 40-high buttons and top and bottom margins of 8, its height becomes
    // at least 56.
    Panel2->setFixedHeight(std::max(Panel2->height(), buttonHeight + bar.top() + bar.bottom()));
    int pictureWidth = 0;
    for (QLabel *image : {Image1, Image2, Image3, Image4}) {
        image->setFixedSize(scaled(width(), r.pictureWidth, image->width()),
                            scaled(height(), r.pictureHeight, image->height()));
        pictureWidth = std::max(pictureWidth, image->width());
    }
    if (QWidget *column = Image1->parentWidget()) {
        const QMargins m = column->layout() ? column->layout()->contentsMargins() : QMargins();
        // The picture column is at least its designed 49 pixels, or the layout's left margin plus
        // the widest picture if that is larger.
        column->setFixedWidth(std::max(kPictureColumn, m.left() + pictureWidth));
    }
    Panel1->setFixedWidth(scaled(width(), r.panelWidth, Panel1->width()));
}

void TFConfirmMsgForm::fitToMessage()
{
    const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    // Without any screen, a 1024×768 area is assumed for sizing and centring.
    const QRect area = s ? s->geometry() : QRect(0, 0, 1024, 768);
    const QString text = lblmsg->text();
    const QSize textSize = QFontMetrics(lblmsg->font()).size(0, text);
    const int lines = lineCount(text);

    int width = kWidth;
    // Text 500 pixels wide gives 49 + 500 + 3 + 50 = 602, above 450, so the width becomes 602;
    // text 300 wide gives 402 and the width stays 424.
    const int w = kPictureColumn + textSize.width() + kLabelLeft + 50;
    if (w > kWidenAbove)
        width = w;
    // Centred as designed, the window may not reach past the screen's right edge.
    const int left = (area.width() - kWidth) / 2;
    if (left + width > area.width())
        width = area.width() - 100;

    // Three lines with a font height of 16 give 48 + 120 + 2 = 170.
    int height = lines * fontMetrics().height() + kHeight + 2;
    int labelHeight = textSize.height();
    // Clipped to the screen's height; the label keeps at least the full height of its lines, so
    // the area scrolls instead of cutting the text off.
    if (height > area.height()) {
        height = area.height();
        labelHeight = std::max(lines * fontMetrics().height(), labelHeight);
    }
    lblmsg->setGeometry(kLabelLeft, kLabelTop, textSize.width(), labelHeight);
    // The area scrolls when the label is wider or higher than the box shows.
    m_labelArea->resize(kLabelLeft + textSize.width(), kLabelTop + labelHeight);
    setFixedSize(width, height);
    // Centred on the screen area using the final size.
    move(area.x() + (area.width() - width) / 2, area.y() + (area.height() - height) / 2);
}

void TFConfirmMsgForm::BitBtn1Click()
{
    if (QClipboard *c = QGuiApplication::clipboard())
        c->setText(lblmsg->text());
}

void TFConfirmMsgForm::Splitter1CanResize(int &, bool &accept)
{
    // Refuses every resize, whatever size is asked for.
    accept = false;
}

} // namespace nv::forms
