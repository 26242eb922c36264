#pragma once
// TFConfirmMsgForm, the framework's message box: question, information, warning and error, each
// plain or formatted ("%s"/"%d" with Args). The class operations send their request through the
// prompt seam (platform/ui/prompt.h), untranslated; the program's handler (InstallMessageBox)
// runs the window for it, which translates the message, modally, then frees it. The silent ends
// sit in the class operations, so scripted answers obey them too: ShowError always ends the user
// action (Abort) after the box, and a Confirm with CanCancel ends it when answered Cancel.
//
// The window: buttons "&Evet" (OK, the default) / "&Tamam", "&Hayır" (No), "&Vazgeç" (Cancel,
// shown with CanCancel); Esc and closing give Cancel. Its size follows the message: 424 wide, the
// label's width + 102 when that is above 450, at most the screen width - 100; as high as its
// lines need, as high as the screen when taller, the text then scrolling. Buttons and pictures
// keep their sizes.
#include "forms/base/form_ml.h"
#include "platform/ui/prompt.h"

#include <QStyle>
#include <QVariantList>

class QLabel;
class QFrame;
class QScrollArea;
class QToolButton;

namespace nv::forms {

class TFConfirmMsgForm : public TFormML
{
    Q_OBJECT
public:
    explicit TFConfirmMsgForm(QWidget *parent = nullptr);

    // --- class operations --------------------------------------------------------------------
    // True when answered Yes.
    static bool Confirm(const QString &Msg);
    static bool Confirm(const QString &Msg, const QVariantList &Args);
    // With CanCancel a Cancel button; Cancel ends the user action.
    static bool Confirm(const QString &Msg, bool CanCancel);
    static bool Confirm(const QString &Msg, bool CanCancel, const QVariantList &Args);
    static void ShowMsg(const QString &Msg);
    static void ShowMsg(const QString &Msg, const QVariantList &Args);
    static void ShowWarning(const QString &Msg);
    static void ShowWarning(const QString &Msg, const QVariantList &Args);
    [[noreturn]] static void ShowError(const QString &Msg);
    [[noreturn]] static void ShowError(const QString &Msg, const QVariantList &Args);

    // The window for one message request, run modally and freed; other kinds go to the
    // platform's dialogs. The program's prompt handler.
    static prompt::Answer Run(const prompt::Request &request);
    // The message a request shows: its text (formatted), or with the translation switch on the
    // sentence translation of its key when there is one, formatted once. A failing lookup, or a
    // translated pattern that takes other arguments than the source, gives the untranslated one.
    static QString ShownMessage(const prompt::Request &request);

    // --- the window --------------------------------------------------------------------------
    void FormCreate() override;
    void FormShow() override;
    // Puts the message on the clipboard.
    void BitBtn1Click();
    // Refuses every resize (bound to nothing).
    void Splitter1CanResize(int &newSize, bool &accept);

    QFrame *cxScrollBox1;
    QLabel *Image1; // question
    QLabel *Image2; // information
    QLabel *Image3; // error
    QLabel *Image4; // warning
    QFrame *pTop;
    QFrame *pBottom;
    QFrame *pLeft;
    QFrame *pRight;
    QScrollArea *cxScrollBox2;
    QLabel *lblmsg;
    QFrame *Panel2;
    QFrame *Panel1;
    QToolButton *BitBtn1;
    QFrame *Panel3;
    QPushButton *BtnPost;
    QFrame *Panel4;
    QPushButton *btnNo;
    QFrame *Panel5;
    QPushButton *btnCancel;

private:
    // Steps 2 to 4 of a class operation: the kind's buttons and picture, the message.
    void prepare(const prompt::Request &request);
    // Steps 5 to 7 of the show step: the size for the message.
    void fitToMessage();
    // The box's size over a part's, by width and height, as designed (0: the part is larger).
    struct Ratios
    {
        int buttonWidth, buttonHeight, panelWidth, pictureWidth, pictureHeight;
    };
    Ratios designRatios() const;
    // The buttons, the pictures and the copy button's panel grown with the box by those ratios.
    void scaleToBox(const Ratios &ratios);
    QLabel *picture(const char *name, QStyle::StandardPixmap icon);
    static QFrame *edge(QWidget *parent, const char *name);

    prompt::Kind m_kind = prompt::Kind::Information;
    QString m_message;
    QWidget *m_labelArea = nullptr;
};

// Installs TFConfirmMsgForm::Run as the prompt handler (the program's start); without a screen
// to answer, the platform's unattended answer stays.
void InstallMessageBox();

} // namespace nv::forms
