#pragma once
// TFHelp ("Help"), the help window: the help text of a window (the file named after the
// window's component name in the Help folder) beside the user's own notes on it (the same name
// + "Ek"). One instance, made by its first caller and kept; the caller sets LDosya.
#include "forms/base/form_ml.h"

class QLabel;
class QMenu;
class QTabWidget;
class QTextEdit;

namespace nv::forms {

// The module's values: the full path of the help file shown now.
struct HelpValues {
    QString HelpPath;
};
HelpValues &helpValues();
void resetHelpValues();

// The text of an RTF document: groups of destinations (font and colour tables, pictures, \*)
// left out, \par and \line as line breaks, \'hh as Windows-1254, \uN as its character.
QString RtfToText(const QByteArray &rtf);
// A help file's content into an editor: RTF as its text, HTML as HTML, anything else as plain
// text. A missing file leaves the editor empty; one that is no regular file or is larger than
// MaxHelpFileBytes is refused (nv::FileRefused).
void LoadHelpFile(QTextEdit *editor, const QString &path);
// Writes the editor's text as HTML (an empty text as an empty file); throws nv::Error when the
// file cannot be written.
void SaveHelpFile(const QTextEdit *editor, const QString &path);

class TFHelp : public TFormML
{
    Q_OBJECT
public:
    explicit TFHelp(QWidget *parent = nullptr);

    void FormShow() override;
    void FormClose(CloseAction &action) override;
    void FormKeyDown(int &key, TShiftState shift) override;
    void BtnKapatClick();
    void Kaydet1Click();
    void YazlabilirYap1Click();

    QLabel *LDosya;
    QTabWidget *PageControl1;
    QWidget *TabSheet1;
    QWidget *TabSheet2;
    QTextEdit *HelpText;
    QTextEdit *KullaniciText;
    QPushButton *BtnKapat;
    QMenu *PopupMenu1;
    QAction *Kaydet1;
    QAction *YazlabilirYap1;
};

} // namespace nv::forms
