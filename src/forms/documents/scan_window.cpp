/*
 * Holds the scan window and its image view. reloadSources fills the source combo from a background
 * listing. chosenDevice opens the chosen source once and keeps it in m_device until another name
 * is chosen or the list is reloaded. btntaraClick resets the source, lets the user set options,
 * scans under a progress dialog while m_scanning blocks closing, then crops and shows the page and
 * proposes a counter-based name. btnkaydetClick saves that image as a JPEG into the folder of the
 * open TFStdBelge dialog, reading its HedefDizin, TableName and RecordID as properties.
 */
#include "forms/documents/scan_window.h"

#include "core/data/counters.h"
#include "core/data/ddset.h"
#include "core/data/logs.h"
#include "forms/base/form_registry.h"
#include "forms/base/modal.h"
#include "platform/error.h"
#include "platform/scan/crop.h"
#include "platform/scan/options_dialog.h"
#include "platform/scan/scanner.h"
#include "platform/ui/guard.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDir>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QWheelEvent>

namespace nv::forms {

namespace {

// Unlike the documents dialog's helper, this one adds the button to no layout; the caller places
// it.
QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// One plain file name: no folder part, no "." or "..", no control character.
bool isPlainFileName(const QString &name)
{
    // '/', '\' and ':' are refused, so the name cannot climb out of the folder or name a drive. An
    // empty name passes here, but btnkaydetClick refuses it first.
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name)
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20)
            return false;
    return true;
}

} // namespace

// --- the image view ------------------------------------------------------------------------------

ScanImageView::ScanImageView(QWidget *parent) : QGraphicsView(parent)
{
    // The scene is parented to the view and holds one pixmap item for the window's whole life;
    // setImage only swaps its pixmap.
    setScene(new QGraphicsScene(this));
    m_item = scene()->addPixmap(QPixmap());
    // Dragging draws a rubber band, and the anchor keeps the point under the mouse still while the
    // wheel zooms.
    setDragMode(QGraphicsView::RubberBandDrag);
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    // A photo-like dark background around the page.
    setBackgroundBrush(QColor(96, 96, 96));
}

void ScanImageView::setImage(const QImage &image)
{
    m_image = image;
    m_item->setPixmap(QPixmap::fromImage(image));
    // The scene rect is reset to the new pixmap, so the scroll range follows the current image
    // instead of growing to cover every image shown.
    scene()->setSceneRect(m_item->boundingRect());
}

void ScanImageView::fit()
{
    // A null image has nothing to fit, so the view keeps its transform.
    if (!m_image.isNull())
        fitInView(m_item, Qt::KeepAspectRatio);
}

void ScanImageView::wheelEvent(QWheelEvent *event)
{
    // 1.25 and 0.8 are reciprocals, so one notch in and one notch out return to the same scale. A
    // zero vertical delta counts as zooming out.
    const double factor = event->angleDelta().y() > 0 ? 1.25 : 0.8;
    scale(factor, factor);
    event->accept();
}

// --- the window ----------------------------------------------------------------------------------

TFStdBelgeTara::TFStdBelgeTara(QWidget *parent) : TFormML(parent)
{
    setWindowTitle(QStringLiteral("Belge Tara"));
    resize(760, 620);
    auto *column = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    Label7 = new QLabel(QString::fromUtf8("Tarayıcı"), this);
    Label7->setObjectName(QStringLiteral("Label7"));
    Label7->setCursor(Qt::PointingHandCursor);
    Label7->installEventFilter(this);
    CB_TARAYICISec = new QComboBox(this);
    CB_TARAYICISec->setObjectName(QStringLiteral("CB_TARAYICISec"));
    CB_TARAYICISec->setMinimumWidth(260);
    btntara = button(this, "btntara", QStringLiteral("Tara"));
    BtnAyar = button(this, "BtnAyar", QStringLiteral("Ayar"));
    top->addWidget(Label7);
    top->addWidget(CB_TARAYICISec, 1);
    top->addWidget(btntara);
    top->addWidget(BtnAyar);
    column->addLayout(top);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    Hedef = new ScanImageView(PageControl1);
    Hedef->setObjectName(QStringLiteral("Hedef"));
    PageControl1->addTab(Hedef, QStringLiteral("Taranan Belge"));
    auto *textPage = new QWidget(PageControl1);
    textPage->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(textPage, QString::fromUtf8("Metne Dönüşümü"));
    column->addWidget(PageControl1, 1);

    auto *bottom = new QHBoxLayout;
    Label1 = new QLabel(QString::fromUtf8("Dosya Adı"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    EFormAdi = new QLineEdit(this);
    EFormAdi->setObjectName(QStringLiteral("EFormAdi"));
    btnkaydet = button(this, "btnkaydet", QStringLiteral("Kaydet"));
    btnKapat = button(this, "btnKapat", QStringLiteral("Kapat"));
    bottom->addWidget(Label1);
    bottom->addWidget(EFormAdi, 1);
    bottom->addWidget(btnkaydet);
    bottom->addWidget(btnKapat);
    column->addLayout(bottom);

    connect(btntara, &QPushButton::clicked, this, [this] { guarded([this] { btntaraClick(); }); });
    connect(BtnAyar, &QPushButton::clicked, this, [this] { guarded([this] { BtnAyarClick(); }); });
    connect(btnkaydet, &QPushButton::clicked, this,
            [this] { guarded([this] { btnkaydetClick(); }); });
    connect(btnKapat, &QPushButton::clicked, this, [this] { guarded([this] { btnKapatClick(); }); });
}

TFStdBelgeTara::~TFStdBelgeTara() = default;

bool TFStdBelgeTara::eventFilter(QObject *watched, QEvent *event)
{
    // Only a left-button release on the label counts as its click; the event is consumed, so the
    // label sees nothing more of it.
    if (watched == Label7 && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        guarded([this] { Label7Click(); });
        return true;
    }
    return TFormML::eventFilter(watched, event);
}

// Each show lists the sources again, so a source plugged in while the window was hidden appears.
void TFStdBelgeTara::FormShow()
{
    // The platform's own window: no translation step.
    reloadSources();
}

void TFStdBelgeTara::FormCloseQuery(bool &canClose)
{
    // m_scanning is set only around runBlocking in btntaraClick.
    canClose = !m_scanning;
}

void TFStdBelgeTara::Label7Click()
{
    reloadSources();
}

void TFStdBelgeTara::reloadSources()
{
    // Probing the backends can take seconds: the window stays live and says it is looking.
    if (m_listing) {
        // A request made during a listing is remembered, not run. The running listing's callback
        // then starts one more listing instead of filling the combo, so the list shown comes from
        // the latest request.
        m_listAgain = true;
        return;
    }
    m_listing = true;
    // The open source is closed first, since it may not be in the new list.
    m_device.reset();
    CB_TARAYICISec->clear();
    CB_TARAYICISec->setPlaceholderText(QString::fromUtf8("Tarayıcılar aranıyor…"));
    setCursor(Qt::BusyCursor);
    scan::reloadSourcesInBackground(
        this, [this](const QList<scan::Source> &sources, const QString &failure) {
            m_listing = false;
            unsetCursor();
            if (m_listAgain) {
                m_listAgain = false;
                reloadSources();
                return;
            }
            for (const scan::Source &s : sources)
                CB_TARAYICISec->addItem(s.name, s.name);
            // The placeholder shows only while nothing is current, so this text appears just when
            // no source was found.
            CB_TARAYICISec->setPlaceholderText(
                QString::fromUtf8("Tarayıcı veya kamera bulunamadı"));
            if (CB_TARAYICISec->count() > 0)
                CB_TARAYICISec->setCurrentIndex(0);
            // The failure is shown only after the found sources are listed, so the ones that were
            // found can still be chosen.
            if (!failure.isEmpty())
                guarded([&failure] { core::ShowErrorAndAbort(failure); });
        });
}

scan::Device &TFStdBelgeTara::chosenDevice()
{
    // With nothing chosen, the message stops the caller here, before any source is opened.
    if (CB_TARAYICISec->currentIndex() < 0)
        core::ShowErrorAndAbort(QString::fromUtf8("Önce Tarayıcı veya KamerayıSeçiniz"));
    const QString name = CB_TARAYICISec->currentData().toString();
    // The same name reuses the open source. Another name closes the old source first, so two
    // sources are never open at once.
    if (!m_device || m_device->name() != name) {
        m_device.reset();
        m_device = std::make_unique<scan::Device>(name);
    }
    return *m_device;
}

void TFStdBelgeTara::BtnAyarClick()
{
    // The options dialog edits the kept device; btntaraClick resets these settings to the defaults
    // before the next scan.
    scan::Device &device = chosenDevice();
    scan::OptionsDialog options(device, this);
    ShowModal(&options);
}

void TFStdBelgeTara::btntaraClick()
{
    scan::Device &device = chosenDevice();
    // Each scan starts from the source's defaults, and the user's options are applied on top.
    device.resetDefaults();
    {
        // The enclosing block ends the dialog's life before the scan starts; a rejected dialog
        // scans nothing.
        scan::OptionsDialog options(device, this);
        if (ShowModal(&options) != QDialog::Accepted)
            return;
    }
    // These are set after the dialog, so border removal, deskew and 100 dpi hold whatever the
    // dialog chose.
    device.setAutoBorderAndDeskew(true);
    device.setResolution(100);

    scan::Acquisition acquisition(device);
    QProgressDialog progress(QString(), QStringLiteral("Cancel"), 0, 100, this);
    progress.setObjectName(QStringLiteral("ScanProgress"));
    progress.setWindowTitle(windowTitle());
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    // With neither auto close nor auto reset, reaching 100 does not hide the dialog before
    // runBlocking returns; the reset below hides it.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    connect(&acquisition, &scan::Acquisition::progressChanged, &progress, [&progress](int p) {
        // Negative values carry no percentage and leave the bar as it is.
        if (p >= 0)
            progress.setValue(p);
    });
    connect(&progress, &QProgressDialog::canceled, &acquisition, &scan::Acquisition::cancel);
    QString status;
    // Kept true during the blocking run, so FormCloseQuery refuses to close the window whose
    // handler is still running.
    m_scanning = true;
    const QImage image = acquisition.runBlocking(&status);
    m_scanning = false;
    progress.reset();
    // Cancelled or failed: the name stays and no counter value is drawn.
    if (image.isNull() && acquisition.cancelled())
        return;
    // A failure not caused by cancelling stops with the status text that runBlocking filled in.
    if (image.isNull())
        core::ShowErrorAndAbort(status);
    // The crop takes white as the border colour.
    Hedef->setImage(scan::autoCrop(image, Qt::white, 0));
    Hedef->fit();
    // The counter is drawn only once an image exists; e.g. a counter value of 42 gives
    // "Form100042". The user may change the name before saving.
    EFormAdi->setText(QStringLiteral("Form")
                      + QString::number(core::NextCounter(QStringLiteral("TarananForm")) + 100000));
}

void TFStdBelgeTara::btnkaydetClick()
{
    const QString name = EFormAdi->text();
    if (name.isEmpty())
        core::ShowErrorAndAbort(QString::fromUtf8("Önce Form Adını Giriniz !"));
    if (!isPlainFileName(name))
        core::ShowErrorAndAbort(QString::fromUtf8("Dosya adı bir klasör içeremez: ") + name);
    // The folder comes from the open documents dialog, found under its object name; with none open
    // there is nowhere to save.
    QWidget *documents = FindForm(QStringLiteral("FStdBelge"));
    if (!documents)
        core::ShowErrorAndAbort(
            QString::fromUtf8("İlgili Dökümanlar penceresi kapalı: belge kaydedilemez."));
    if (Hedef->image().isNull())
        core::ShowErrorAndAbort(QString::fromUtf8("Kaydedilecek taranmış belge yok."));
    if (!core::Confirm(QString::fromUtf8("Kaydetmek İstiyor musunuz ?")))
        return;
    // The dialog's values at saving: the folder of the record it was opened for last.
    QString folder = documents->property("HedefDizin").toString();
    // The same separator rule as TFBelgeBase::targetFolder.
    if (!folder.isEmpty() && !folder.endsWith(u'/') && !folder.endsWith(u'\\'))
        folder += u'/';
    // E.g. "D:/Belge/12/" and "Form100042" give "D:/Belge/12/Form100042.jpg".
    const QString path = folder + name + QStringLiteral(".jpg");
    const bool saved = Hedef->image().save(path, "JPG");
    // The audit row goes to the documents dialog's table and record.
    core::WriteAuditLog(documents->property("TableName").toString(),
                        documents->property("RecordID").toString(), QStringLiteral("EKLE"),
                        QStringLiteral("BELGE -> ") + path);
    if (!saved)
        core::ShowErrorAndAbort(QStringLiteral("Cannot create file \"")
                                + QDir::toNativeSeparators(path) + u'"');
}

void TFStdBelgeTara::btnKapatClick()
{
    // close still asks FormCloseQuery, so it is refused while a scan runs.
    close();
}

} // namespace nv::forms
