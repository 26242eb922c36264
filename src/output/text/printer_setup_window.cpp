/*
 * Window for this computer's screen and printer settings, kept in the "Printer" section of the
 * per-computer configuration. The constructor only builds the widgets. FormShow fills them from
 * the stored values or this window's defaults. BtnPostClick writes them back, sets this run's list
 * output type, clears the configuration cache and asks an open preview to apply the settings. The
 * two font buttons open the font dialog only while a preview window exists.
 */
#include "output/text/printer_setup_window.h"

#include "core/data/settings.h"
#include "core/data/values.h"
#include "output/values/output_state.h"
#include "output/text/text_report_window.h"
#include "platform/ui/prompt.h"
#include "platform/ui/radio_group.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace nv::output
{

namespace {

// The one configuration section every key of this window is read from and written to.
const QString kPrinter = QStringLiteral("Printer");

// The keys and this window's defaults.
const char *const kWinRows = "Windows Çıktısında Satır Sayısı";
const char *const kWinSize = "Windows Çıktısındaki Font Büyüklüğü";
const char *const kWinFont = "Windows Çıktısındaki Font Adı";
const char *const kScreenFont = "Ekran Çıktı Font Adı";
const char *const kScreenSize = "Ekran Çıktı Font Büyüklüğü";
const char *const kDosRows = "DOS Çıktı Satır Sayısı";
const char *const kDosBold = "DOS Çıktı Koyu Yazı Komutu";
const char *const kDosCondensed = "DOS Çıktı Dar Yazı Modu";

// Reads a key of the Printer section with `def`, this window's own default, passed in as the
// fallback.
QString pc(const char *key, const char *def)
{
    return core::ReadPcConfig(kPrinter, QString::fromUtf8(key), QString::fromUtf8(def));
}

void writeWhenSet(const char *key, const QString &value)
{
    // An empty value writes nothing, so clearing a field keeps the stored value. The two DOS code
    // fields do not use this and can be stored empty.
    if (!value.isEmpty())
        core::WritePcConfig(kPrinter, QString::fromUtf8(key), value);
}

QComboBox *choices(QWidget *parent, const char *name, const QStringList &items)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    // Editable, so a value that is not in the list, such as 13, can be typed and saved.
    c->setEditable(true);
    c->addItems(items);
    return c;
}

QLineEdit *edit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

// The preview's font dialog, when the preview is there: the chosen family and size.
bool askPreviewFont(QLineEdit *name, QComboBox *size)
{
    // Without a preview the button does nothing and the fields keep what was typed.
    if (!outputState().FCikti)
        return false;
    prompt::FontChoice choice;
    choice.family = name->text();
    // A size text that is not a number gives 0 as the dialog's starting size.
    choice.pointSize = size->currentText().toInt();
    // When askFont returns false, both fields stay unchanged.
    if (!prompt::askFont(choice, true))
        return false;
    name->setText(choice.family);
    size->setCurrentText(QString::number(choice.pointSize));
    return true;
}

} // namespace

TFPrnSetup::TFPrnSetup(QWidget *parent) : TFSimple(parent)
{
    setObjectName(QStringLiteral("FPrnSetup"));
    setWindowTitle(QStringLiteral("Ekran ve Yazici Ayarlari"));
    resize(460, 460);
    // Everything goes into the base form's Panel3: the settings group on top and the output-type
    // choice below it.
    auto *outer = new QVBoxLayout(Panel3);
    GroupBox1 = new QGroupBox(QStringLiteral("Ayarlar"), Panel3);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    outer->addWidget(GroupBox1);
    auto *inner = new QVBoxLayout(GroupBox1);

    GroupBox2 = new QGroupBox(QStringLiteral("Ekran Ayarlari"), GroupBox1);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto *screen = new QFormLayout(GroupBox2);
    EkranFontName = edit(GroupBox2, "EkranFontName");
    EkranFontSize = choices(GroupBox2, "EkranFontSize",
                            {"7", "8", "9", "10", "11", "12", "14", "16"});
    EkranFontBtn = new QPushButton(QStringLiteral("..."), GroupBox2);
    EkranFontBtn->setObjectName(QStringLiteral("EkranFontBtn"));
    screen->addRow(QStringLiteral("Font"), EkranFontName);
    screen->addRow(QStringLiteral("Büyüklük"), EkranFontSize);
    screen->addRow(QString(), EkranFontBtn);
    inner->addWidget(GroupBox2);

    GroupBox3 = new QGroupBox(QStringLiteral("Windows Yazici Çiktisi"), GroupBox1);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    auto *win = new QFormLayout(GroupBox3);
    WinSatS = choices(GroupBox3, "WinSatS",
                      {"45", "50", "55", "60", "65", "70", "75", "80", "85"});
    WinFontName = edit(GroupBox3, "WinFontName");
    WinFontSize = choices(GroupBox3, "WinFontSize", {"7", "8", "9", "10", "11", "12", "14", "16"});
    WinFontBtn = new QPushButton(QStringLiteral("..."), GroupBox3);
    WinFontBtn->setObjectName(QStringLiteral("WinFontBtn"));
    win->addRow(QStringLiteral("Satir"), WinSatS);
    win->addRow(QStringLiteral("Font"), WinFontName);
    win->addRow(QStringLiteral("Büyüklük"), WinFontSize);
    win->addRow(QString(), WinFontBtn);
    inner->addWidget(GroupBox3);

    GroupBox4 = new QGroupBox(QStringLiteral("Dos Yazici Çiktisi"), GroupBox1);
    GroupBox4->setObjectName(QStringLiteral("GroupBox4"));
    auto *dos = new QFormLayout(GroupBox4);
    DosSatS = choices(GroupBox4, "DosSatS", {"45", "47", "50", "52", "55", "57", "60"});
    DosDar = edit(GroupBox4, "DosDar");
    DosKoyu = edit(GroupBox4, "DosKoyu");
    dos->addRow(QStringLiteral("Satir"), DosSatS);
    dos->addRow(QStringLiteral("Dar Yazi"), DosDar);
    dos->addRow(QStringLiteral("Koyu Yazi"), DosKoyu);
    inner->addWidget(GroupBox4);

    // The item index is stored as the list output type itself, so these four items stand for the
    // values 0 to 3 that DispatchTarget reads.
    RGCikti = new ui::RadioGroup(QStringLiteral("RGCikti"), QStringLiteral("Standart Çikti Türü"),
                                 {QStringLiteral("Ekran I"), QStringLiteral("Ekran II"),
                                  QStringLiteral("Excel"), QStringLiteral("Dosya")},
                                 Panel3);
    outer->addWidget(RGCikti);

    bindButton(EkranFontBtn, [this] { EkranFontClick(); });
    bindButton(WinFontBtn, [this] { WinFontClick(); });
}

void TFPrnSetup::FormShow()
{
    // The base FormShow runs first, and then the stored values overwrite whatever the fields hold.
    TFSimple::FormShow();
    WinSatS->setCurrentText(pc(kWinRows, "75"));
    WinFontSize->setCurrentText(pc(kWinSize, "8"));
    WinFontName->setText(pc(kWinFont, "Courier New"));
    EkranFontName->setText(pc(kScreenFont, "Courier New"));
    EkranFontSize->setCurrentText(pc(kScreenSize, "9"));
    DosSatS->setCurrentText(pc(kDosRows, "55"));
    // The DOS codes are shown and stored as the text typed; nothing here decodes them.
    DosKoyu->setText(pc(kDosBold, "027014"));
    DosDar->setText(pc(kDosCondensed, "027015"));
    RGCikti->setItemIndex(core::gv().ListOutputType);
}

void TFPrnSetup::EkranFontClick()
{
    askPreviewFont(EkranFontName, EkranFontSize);
}

void TFPrnSetup::WinFontClick()
{
    askPreviewFont(WinFontName, WinFontSize);
}

void TFPrnSetup::BtnPostClick()
{
    writeWhenSet(kWinRows, WinSatS->currentText());
    writeWhenSet(kWinSize, WinFontSize->currentText());
    writeWhenSet(kWinFont, WinFontName->text());
    writeWhenSet(kScreenFont, EkranFontName->text());
    writeWhenSet(kScreenSize, EkranFontSize->currentText());
    writeWhenSet(kDosRows, DosSatS->currentText());
    // These two are written even when empty, so blanking a field clears the stored codes.
    core::WritePcConfig(kPrinter, QString::fromUtf8(kDosBold), DosKoyu->text());
    core::WritePcConfig(kPrinter, QString::fromUtf8(kDosCondensed), DosDar->text());
    // For this run only: the stored output type stays.
    if (RGCikti->itemIndex() >= 0)
        core::gv().ListOutputType = RGCikti->itemIndex();
    // The cache is cleared only after every key has been written and before the base post and the
    // preview refresh run.
    core::ClearConfigCache();
    TFSimple::BtnPostClick();
    // Only an open preview is refreshed. Any exception from ApplySettings is caught here and does
    // not reach the caller.
    if (TFCikti *preview = outputState().FCikti) {
        try {
            preview->ApplySettings();
        } catch (...) {
            // A font the preview cannot take changes nothing of the saved settings.
        }
    }
}

} // namespace nv::output
