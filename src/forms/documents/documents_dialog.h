#pragma once
// The documents dialogs of a record: `TFStdBelge` ("İlgili Dökümanlar") lists the record's
// folder `HedefDizin`, adds a file by copying it in, deletes the selected files (each with its
// audit row) and opens the scanning window; the older `TFBelge` only lists and adds. The list
// window's "&Belgeler" action sets `HedefDizin` and `HdfFilterFileExt` by name and shows the
// dialog non-modally; set while the dialog is shown, they show the new folder at once.
#include "forms/prompts/simple_form.h"

class QLabel;

namespace nv::ui {
class RadioGroup;
}

namespace nv::forms {

class DocumentList;

// What both dialogs share: the folder, the list and its view styles.
class TFBelgeBase : public TFSimple
{
    Q_OBJECT
    Q_PROPERTY(QString HedefDizin READ hedefDizin WRITE setHedefDizin)
    Q_PROPERTY(QString HdfFilterFileExt READ hdfFilterFileExt WRITE setHdfFilterFileExt)
public:
    explicit TFBelgeBase(QWidget *parent = nullptr);

    QString hedefDizin() const { return HedefDizin; }
    void setHedefDizin(const QString &folder);
    QString hdfFilterFileExt() const { return HdfFilterFileExt; }
    void setHdfFilterFileExt(const QString &mask);
    // The folder with its trailing separator.
    QString targetFolder() const;

    void FormShow() override;
    void BtnVazgecClick() override;
    virtual void rgtipClick();

    QString HedefDizin;
    QString HdfFilterFileExt;

    DocumentList *SLV;
    ui::RadioGroup *rgtip;
    QPushButton *BBEkle;
    QPushButton *BBSil;

protected:
    // Makes the folder and shows it in the list.
    virtual void showFolder();
    // The column beside the list that holds the buttons.
    QWidget *m_side;
};

class TFStdBelge : public TFBelgeBase
{
    Q_OBJECT
    Q_PROPERTY(QString TableName MEMBER TableName)
    Q_PROPERTY(QString RecordID MEMBER RecordID)
public:
    explicit TFStdBelge(QWidget *parent = nullptr);

    void FormShow() override;
    void BBEkleClick();
    // The list, its hint and the QR code of the folder.
    void showFolder() override;
    void BBSilClick();
    void BBTaraClick();

    QString TableName;
    QString RecordID;

    QPushButton *BBTara;
    QLabel *QrCode;
};

class TFBelge : public TFBelgeBase
{
    Q_OBJECT
public:
    explicit TFBelge(QWidget *parent = nullptr);

    void Button1Click();
};

// "Name|mask|Name|mask" pairs as a Qt file-dialog filter ("Name (mask);;Name (mask)").
QString FileFilterOfPairs(const QString &pairs);

// Registers TFStdBelge, TFBelge and TFStdBelgeTara.
void RegisterDocumentWindows();

} // namespace nv::forms
