// TFStdAdo's layout file written from the window: the columns of the active page saved, and
// the list columns chosen in the column chooser.
#include "forms/ado/std_ado_window.h"

#include "core/data/ddset.h"
#include "core/data/settings.h"
#include "forms/base/form_globals.h"
#include "forms/base/modal.h"
#include "forms/list/field_chooser.h"
#include "platform/error.h"
#include "platform/grid/editors/data_source.h"
#include "platform/grid/views/db_grid.h"
#include "platform/grid/controller/grid_column.h"
#include "platform/ini/ini_file.h"

#include <QListWidget>
#include <QToolButton>

namespace nv::forms {

namespace {

// Section of the main list's columns, shared by the save for page 0 and by the column chooser.
const QString kAlanlar = QStringLiteral("Alanlar");

// The layout file for a change; one that is there but cannot be read is never written over.
ini::IniFile layoutForChange(const QString &path)
{
    // Throwing here, before the file object is built, keeps an unreadable file from being replaced
    // by one that holds only the entries written later.
    if (LayoutFileUnreadable(path))
        throw Error(QStringLiteral("Form tasarım dosyası okunamıyor: ") + path);
    return ini::IniFile(path);
}

void flushLayout(ini::IniFile &ini)
{
    // A failed flush becomes an Error that carries the file's path, so the caller never goes on to
    // reread the layout as if it had been saved.
    if (!ini.flush())
        throw Error(QStringLiteral("Form tasarım dosyası yazılamadı: ") + ini.path());
}

// A grid's columns wider than `minWidth` as the section's only entries. The title written is
// the column's own, so that titles set in the file survive a save.
void saveColumns(ini::IniFile &ini, const QString &section, grid::DBGrid *grid, int minWidth)
{
    // The section is emptied first, so columns that were removed, or are now too narrow, do not
    // linger from an earlier save.
    ini.eraseSection(section);
    // Entries are written in the controller's column order. A column is kept only when strictly
    // wider than minWidth: with minWidth 10, a width of 10 is dropped and 11 is kept. Each value
    // is "caption,width".
    for (grid::GridColumn *c : grid->controller()->columns())
        if (c->width() > minWidth)
            ini.writeString(section, c->fieldName(),
                            c->sourceCaption() + u',' + QString::number(c->width()));
}

} // namespace

// Example: a grid 500 wide with 3 columns gives n=3 and each=max(30,461/3)=153. Two columns get
// 153 each (306 written), and the last gets max(30,500-306-45)=149, so the result is
// [153,153,149]. A count of 0 or less gives an empty list.
QList<int> ChosenColumnWidths(int gridWidth, int count)
{
    QList<int> widths;
    if (count <= 0)
        return widths;
    // More than 15 columns are sized as if there were 20, so each is narrower than an even split.
    // For example, 16 columns still divide by 20.
    const int n = count > 15 ? 20 : count;
    // Each column is given at least 30 pixels.
    const int each = std::max(30, (gridWidth - 39) / n);
    int written = 0;
    for (int i = 0; i + 1 < count; ++i) {
        widths << each;
        written += each;
    }
    // The last column takes what is left after the others and a 45-pixel margin, with at least 30.
    // With count 1 this is simply max(30, gridWidth-45).
    widths << std::max(30, gridWidth - written - 45);
    return widths;
}

void TFStdAdo::ListeAlanlarnKaydet1Click()
{
    // A password is asked only when the setting reads "1"; the default "0" saves without asking.
    // If the password check fails, the method returns before the file is touched.
    if (core::ReadConfig(QStringLiteral("Genel"), QStringLiteral("Form Tasarımını Kaydet Şifreli"),
                         QStringLiteral("0")) == QLatin1String("1") &&
        !CheckSystemPassword())
        return;
    ini::IniFile ini = layoutForChange(LayoutFilePath());
    // 0 is the list, 1 the record page and 2 the detail page. The list keeps columns wider than
    // 10, the other grids columns wider than 20.
    switch (activePageIndex()) {
    case 0:
        saveColumns(ini, kAlanlar, DBG, 10);
        break;
    case 2:
        saveColumns(ini, QStringLiteral("Detay Alanlar"), DBD, 20);
        break;
    case 1:
        // Without a data source the method returns before the flush, so nothing is written for
        // this page.
        if (!RDBD->controller()->dataSource())
            return;
        saveColumns(ini, QStringLiteral("Record Form Detay Alanlar"), RDBD, 20);
        break;
    }
    // Flushing first and then rereading with AlanlariOku makes the grid show exactly what the file
    // now holds.
    flushLayout(ini);
    AlanlariOku();
    update();
}

void TFStdAdo::AlanlarListedenSe1Click()
{
    // Unlike the save command, the chooser always asks for the system password.
    if (!CheckSystemPassword())
        return;
    ini::IniFile ini = layoutForChange(LayoutFilePath());
    // Keys of the main list's section in file order. Names are compared case-insensitively
    // throughout.
    const QStringList keys = ini.keys(kAlanlar);
    const auto inFile = [&keys](const QString &name) {
        return keys.contains(name, Qt::CaseInsensitive);
    };

    // The Free guard frees the chooser on every way out, including the return on cancel and any
    // exception.
    TFKolonD *chooser = MakeForm<TFKolonD>(this);
    struct Free
    {
        TFKolonD *w;
        ~Free() { FreeForm(w); }
    } freeChooser{chooser};
    // The left list holds the data set's fields that are not yet in the file. The right list
    // starts with the file's keys, in file order.
    for (int i = 0; i < tDBG->fieldCount(); ++i)
        if (const QString name = tDBG->fields(i)->fieldName(); !inFile(name))
            chooser->SrcList->addItem(name);
    chooser->DstList->addItems(keys);
    chooser->SetButtons();
    // On cancel, nothing is deleted or written.
    if (ShowModal(chooser) != mrOk)
        return;

    QStringList chosen;
    for (int i = 0; i < chooser->DstList->count(); ++i)
        chosen << chooser->DstList->item(i)->text();
    // Keys the user moved out of the right list are deleted from the section.
    for (const QString &key : keys)
        if (!chosen.contains(key, Qt::CaseInsensitive))
            ini.deleteKey(kAlanlar, key);
    // Widths are recomputed for every chosen column, so columns already in the file lose their
    // saved widths. widths[i] lines up with chosen[i] because both have chosen.size() entries.
    const QList<int> widths = ChosenColumnWidths(DBG->width(), int(chosen.size()));
    for (int i = 0; i < chosen.size(); ++i) {
        const QString &name = chosen[i];
        QString title;
        // The title comes from the column's existing entry, else from the field's display name,
        // else from the name itself.
        if (const auto value = ini.value(kAlanlar, name))
            title = ParseLayoutColumn(*value).title;
        else if (const db::Field *f = tDBG->findField(name))
            title = f->displayName();
        else
            title = name;
        // Entries are written in the order of the right list.
        ini.writeString(kAlanlar, name, title + u',' + QString::number(widths[i]));
    }
    flushLayout(ini);
    AlanlariOku();
    update();
}

} // namespace nv::forms
