/*
 * Builds the two documents dialogs on one shared base. TFBelgeBase lays out the view-style radio
 * group, the DocumentList and a side column of buttons, and keeps HedefDizin and HdfFilterFileExt;
 * it shows them through the virtual showFolder when the form is shown or, while it is visible,
 * when either one changes. TFStdBelge adds a scan button and a QR code of the folder, and wires
 * add, delete and scan; TFBelge wires only add. Both copy a chosen file into targetFolder under
 * its own name, and the scan button reuses one TFStdBelgeTara window.
 */
#include "forms/documents/documents_dialog.h"

#include "core/data/ddset.h"
#include "core/data/settings.h"
#include "core/data/sql_helpers.h"
#include "forms/base/form_registry.h"
#include "forms/base/modal.h"
#include "forms/documents/document_list.h"
#include "forms/documents/qr_code.h"
#include "forms/documents/scan_window.h"
#include "platform/ui/guard.h"
#include "platform/ui/prompt.h"
#include "platform/ui/radio_group.h"

#include <QBoxLayout>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

namespace nv::forms {

namespace {

// Each button is added to the parent's layout, so the parent must already have one; here that is
// m_side's QVBoxLayout.
QPushButton *sideButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumHeight(30);
    parent->layout()->addWidget(b);
    return b;
}

// The audit text of a file; the scan window writes the same prefix by hand when it saves a page.
QString auditText(const QString &path)
{
    return QStringLiteral("BELGE -> ") + path;
}

} // namespace

// A text without any '|' holds no pairs and yields an empty filter, e.g. "*.pdf" gives "".
QString FileFilterOfPairs(const QString &pairs)
{
    return pairs.contains(u'|') ? prompt::qtFileFilter(pairs) : QString();
}

// --- the shared part ----------------------------------------------------------------------------

TFBelgeBase::TFBelgeBase(QWidget *parent) : TFSimple(parent)
{
    setWindowTitle(QString::fromUtf8("İlgili Dökümanlar"));
    resize(640, 460);
    auto *row = new QHBoxLayout(Panel3);
    auto *column = new QVBoxLayout;
    rgtip = new ui::RadioGroup(QStringLiteral("rgtip"), QString(),
                               {QStringLiteral("Resim"), QStringLiteral("Liste"),
                                QStringLiteral("Detay")},
                               Panel3);
    // Only a box layout has a direction; any other layout is left as it is.
    if (auto *box = qobject_cast<QBoxLayout *>(rgtip->layout()))
        box->setDirection(QBoxLayout::LeftToRight); // three columns
    // The items are in ViewStyle order (Resim, Liste, Detay), so an item index is a style, and the
    // first choice matches DocumentList's default of Details.
    rgtip->setItemIndex(DocumentList::Details);
    column->addWidget(rgtip);
    SLV = new DocumentList(Panel3);
    SLV->setObjectName(QStringLiteral("SLV"));
    column->addWidget(SLV, 1);
    row->addLayout(column, 1);
    m_side = new QWidget(Panel3);
    m_side->setObjectName(QStringLiteral("PanelButtons"));
    auto *side = new QVBoxLayout(m_side);
    side->setContentsMargins(0, 0, 0, 0);
    BBEkle = sideButton(m_side, "BBEkle", QStringLiteral("&Ekle"));
    BBSil = sideButton(m_side, "BBSil", QStringLiteral("&Sil"));
    row->addWidget(m_side);
    BtnPost->hide();
    BtnVazgec->setText(QStringLiteral("&Kapat"));
    // rgtipClick is virtual, so a subclass's version runs from this connection.
    connect(rgtip, &ui::RadioGroup::itemClicked, this, [this] { guarded([this] { rgtipClick(); }); });
}

// While the dialog is hidden, the folder is only stored; FormShow shows it later.
void TFBelgeBase::setHedefDizin(const QString &folder)
{
    HedefDizin = folder;
    if (isVisible())
        showFolder();
}

// The same rule as setHedefDizin: a hidden dialog waits for FormShow.
void TFBelgeBase::setHdfFilterFileExt(const QString &mask)
{
    HdfFilterFileExt = mask;
    if (isVisible())
        showFolder();
}

// An empty folder stays empty, and one that already ends in either separator is kept; e.g.
// "D:/Belge" gives "D:/Belge/", and "D:\Belge\" is unchanged.
QString TFBelgeBase::targetFolder() const
{
    if (HedefDizin.isEmpty() || HedefDizin.endsWith(u'/') || HedefDizin.endsWith(u'\\'))
        return HedefDizin;
    return HedefDizin + u'/';
}

// Without a folder the list keeps what it showed. mkpath makes the folder with any missing
// parents, so a new record's folder exists before it is listed.
void TFBelgeBase::showFolder()
{
    if (HedefDizin.isEmpty())
        return;
    QDir().mkpath(HedefDizin);
    SLV->setRoot(HedefDizin, HdfFilterFileExt);
    rgtip->setToolTip(HedefDizin);
}

void TFBelgeBase::FormShow()
{
    TFSimple::FormShow();
    showFolder();
}

void TFBelgeBase::BtnVazgecClick()
{
    TFSimple::BtnVazgecClick();
    // A modal run ends by the button's result; a shown dialog closes.
    if (!isRunningModal())
        close();
}

// itemIndex is -1 when nothing is checked, and that leaves the style as it is.
void TFBelgeBase::rgtipClick()
{
    const int i = rgtip->itemIndex();
    if (i >= 0)
        SLV->setViewStyle(DocumentList::ViewStyle(i));
}

// --- TFStdBelge ---------------------------------------------------------------------------------

TFStdBelge::TFStdBelge(QWidget *parent) : TFBelgeBase(parent)
{
    BBTara = sideButton(m_side, "BBTara", QStringLiteral("&Tara"));
    QrCode = new QLabel(m_side);
    QrCode->setObjectName(QStringLiteral("QrCode"));
    QrCode->setAlignment(Qt::AlignCenter);
    QrCode->setMinimumSize(120, 120);
    m_side->layout()->addWidget(QrCode);
    // The stretch below the QR code keeps the buttons at the top of the column.
    static_cast<QVBoxLayout *>(m_side->layout())->addStretch();
    connect(BBEkle, &QPushButton::clicked, this, [this] { guarded([this] { BBEkleClick(); }); });
    connect(BBSil, &QPushButton::clicked, this, [this] { guarded([this] { BBSilClick(); }); });
    connect(BBTara, &QPushButton::clicked, this, [this] { guarded([this] { BBTaraClick(); }); });
}

void TFStdBelge::FormShow()
{
    // Calls TFSimple::FormShow and not TFBelgeBase::FormShow, which would call showFolder as well;
    // here showFolder runs once, after the reads.
    TFSimple::FormShow();
    const QString no = QStringLiteral("0");
    core::ReadConfig(QStringLiteral("Belgeler"),
                     QStringLiteral("Belgeler Sabit Bir Klasorde Kullaniliyor"), no);
    core::ReadConfig(QStringLiteral("Belgeler"), QStringLiteral("Belgeler Klasoru"),
                     core::AppFolder(QStringLiteral("BELGELER")));
    showFolder();
}

void TFStdBelge::showFolder()
{
    TFBelgeBase::showFolder();
    // Three pixels a module: a version-1 code of 21 modules gives an image (21 + 8) × 3 = 87
    // pixels wide.
    QrCode->setPixmap(QPixmap::fromImage(QrCodeImage(HedefDizin, 3)));
}

void TFStdBelge::BBEkleClick()
{
    const QString pairs = core::ReadConfig(
        QStringLiteral("Belge"), QStringLiteral("Izin Verilen Belge Turleri"),
        QStringLiteral("Word Belge|*.doc*|Excel Belge|*.xls*|Resim Belge|*.jpg|Resim Belge|*.png|"
                       "Text Belge|*.txt|PDF|*.pdf"));
    // A mask set on the dialog wins over the configured default type, which is "*" unless it is
    // configured.
    const QString extension = !HdfFilterFileExt.isEmpty()
                                  ? HdfFilterFileExt
                                  : core::ReadConfig(QStringLiteral("Belge"),
                                                     QStringLiteral("Varsayilan Belge Turu"),
                                                     QStringLiteral("*"));
    TFSimple::BtnPostClick();
    const std::optional<QString> chosen = prompt::askOpenFile(
        QString::fromUtf8("Dosyayı Seçiniz"), pairs.isEmpty() ? QString() : FileFilterOfPairs(pairs),
        extension);
    // A cancelled dialog or an empty answer copies nothing and writes no audit row.
    if (!chosen || chosen->isEmpty())
        return;
    // The copy keeps the chosen file's name, e.g. "C:/tmp/a.pdf" goes to "D:/Belge/12/a.pdf".
    const QString target = targetFolder() + QFileInfo(*chosen).fileName();
    // The audit row names the target path and is written before the copy starts.
    core::WriteAuditLog(TableName, RecordID, QStringLiteral("EKLE"), auditText(target));
    core::CopyFileTo(*chosen, target);
}

void TFStdBelge::BBSilClick()
{
    // The question is asked once for each selected file; a No skips only that file, and the loop
    // goes on with the next one.
    for (const QString &path : SLV->selectedFiles()) {
        prompt::Request ask;
        ask.kind = prompt::Kind::Question;
        ask.title = QStringLiteral("Dikkat");
        ask.text = QString::fromUtf8("Seçilen dosya(lar) silinecektir emin misiniz?");
        if (prompt::show(ask) != prompt::Answer::Yes)
            continue;
        QFile::remove(path);
        core::WriteAuditLog(TableName, RecordID, QStringLiteral("SIL"), auditText(path));
    }
}

void TFStdBelge::BBTaraClick()
{
    // An open scan window found under its object name is reused; a new one is made from the
    // registered class name only when none is found.
    QWidget *window = FindForm(QStringLiteral("FStdBelgeTara"));
    if (!window)
        window = CreateForm(QStringLiteral("TFStdBelgeTara"));
    ShowNonModal(window);
}

// --- TFBelge ------------------------------------------------------------------------------------

TFBelge::TFBelge(QWidget *parent) : TFBelgeBase(parent)
{
    // These captions have no & accelerator, unlike the base's captions.
    BBEkle->setText(QStringLiteral("Ekle"));
    BBSil->setText(QStringLiteral("Sil"));
    static_cast<QVBoxLayout *>(m_side->layout())->addStretch();
    // Only the add button is connected here.
    connect(BBEkle, &QPushButton::clicked, this, [this] { guarded([this] { Button1Click(); }); });
}

void TFBelge::Button1Click()
{
    TFSimple::BtnPostClick();
    // No type list is passed, so every file is offered.
    const std::optional<QString> chosen =
        prompt::askOpenFile(QString::fromUtf8("Dosyayı Seçiniz"), QStringLiteral("*"));
    if (!chosen || chosen->isEmpty())
        return;
    core::CopyFileTo(*chosen, targetFolder() + QFileInfo(*chosen).fileName());
}

void RegisterDocumentWindows()
{
    // These class names are the ones CreateForm takes, as in BBTaraClick.
    RegisterFormClass<TFStdBelge>(QStringLiteral("TFStdBelge"));
    RegisterFormClass<TFBelge>(QStringLiteral("TFBelge"));
    RegisterFormClass<TFStdBelgeTara>(QStringLiteral("TFStdBelgeTara"));
}

} // namespace nv::forms
