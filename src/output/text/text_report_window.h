#pragma once
// TFCikti, the text report window: the filled report in a plain-text editor with a tool bar of
// function keys (save, font, open, Windows print, DOS print, mail, settings, close) and the
// lines per page and font size of the next Windows print.
#include "forms/base/form_ml.h"

#include <QFont>
#include <QStringList>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QToolBar;

namespace nv::ui {
class StatusBar;
}

namespace nv::output
{

// The screen output's font: per-computer "Printer"/"Ekran Çıktı Font Adı" ("Courier") and
// "Ekran Çıktı Font Büyüklüğü" ("9"; 9 when it is no number).
QFont ScreenOutputFont();
// The font prompt (fixed pitch) over the editor's font: a chosen font becomes the editor's and
// is written to the two settings. False when cancelled.
bool AskScreenOutputFont(QPlainTextEdit *editor);

class TFCikti : public forms::TFormML
{
    Q_OBJECT
public:
    explicit TFCikti(QWidget *parent = nullptr);

    void FormCreate() override;
    void FormShow() override;
    void FormDestroy() override;
    void FormKeyDown(int &key, forms::TShiftState shift) override;

    // The report's lines (printer codes as their carriers); the editor shows them as text.
    void SetReportLines(const QStringList &lines);
    // The editor's lines.
    QStringList Lines() const;
    // The text the send-mail action hands on (set when shown).
    QString MailText() const { return m_mailText; }

    // The steps of the keys and buttons.
    void Kaydet();         // F1
    void FontDegistir();   // F2 and the pop-up entry
    void Ac();             // F3
    void WindowsYazdir();  // F4
    void DosYazdir();      // F5
    void MailGonder();     // the F7 button
    void Ayarlar();        // F8
    void SayfaTahmini();   // the tool bar's double click

    // Applies the screen font of the settings and refills ESS and EFB (the settings window).
    void ApplySettings();

    QPlainTextEdit *M;
    QMenu *PopupMenu1;
    QAction *Fontudegistir1;
    QToolBar *ToolBar1;
    QAction *btnKaydet, *btnBuyut, *btnAc, *btnGrafik, *btnText, *btnEMail, *btnAyarlar,
        *btnKapat;
    QGroupBox *GroupBox1;
    QLabel *Label1, *Label2;
    QLineEdit *ESS;
    QLineEdit *EFB;
    ui::StatusBar *StatusBar1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QStringList m_lines;
    QString m_shownText;
    QString m_mailText;
};

} // namespace nv::output
