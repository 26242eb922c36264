#pragma once
// The scanning window `TFStdBelgeTara` ("Belge Tara", not translated): chooses a scanner
// source, shows its options, scans at 100 dpi, crops the white border and saves the page as a
// JPEG file into the folder of the documents dialog that is open (TFStdBelge), with its audit
// row. The source stays open while the window lives; the list is reloaded on show and by a
// click on `Label7`. Closing frees the window.
#include "forms/base/form_ml.h"

#include <QGraphicsView>
#include <QImage>
#include <memory>

class QComboBox;
class QGraphicsPixmapItem;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace nv::scan {
class Device;
}

namespace nv::forms {

// The image view: zoom with the wheel, a rubber-band selection with the mouse, fitted on
// demand.
class ScanImageView : public QGraphicsView
{
    Q_OBJECT
public:
    explicit ScanImageView(QWidget *parent = nullptr);
    void setImage(const QImage &image);
    QImage image() const { return m_image; }
    void fit();

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    QImage m_image;
    QGraphicsPixmapItem *m_item;
};

class TFStdBelgeTara : public TFormML
{
    Q_OBJECT
public:
    explicit TFStdBelgeTara(QWidget *parent = nullptr);
    ~TFStdBelgeTara() override;

    void FormShow() override;
    // Refused while a scan runs: the scan's loop runs inside the window's handler.
    void FormCloseQuery(bool &canClose) override;
    void Label7Click();
    // Whether the source list is still being filled (it is filled off the GUI thread).
    bool listingSources() const { return m_listing; }
    void btntaraClick();
    void BtnAyarClick();
    void btnkaydetClick();
    void btnKapatClick();

    QComboBox *CB_TARAYICISec;
    QLabel *Label7;
    QPushButton *btntara;
    QPushButton *BtnAyar;
    QTabWidget *PageControl1;
    ScanImageView *Hedef;
    QLabel *Label1;
    QLineEdit *EFormAdi;
    QPushButton *btnkaydet;
    QPushButton *btnKapat;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reloadSources();
    // The chosen source, opened; stops with the message when none is chosen.
    scan::Device &chosenDevice();

    std::unique_ptr<scan::Device> m_device;
    bool m_scanning = false;
    bool m_listing = false;   // the sources are being listed
    bool m_listAgain = false; // asked again meanwhile
};

} // namespace nv::forms
