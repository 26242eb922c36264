// The layout file of TFStdAdo: reading it (or creating it on the first opening), the column
// set-up of the three grids and the filter bar's edits.
#include "forms/ado/std_ado_window.h"

#include "core/data/ddset.h"
#include "core/data/fsdm.h"
#include "forms/list/record_rules.h"
#include "platform/app_folder.h"
#include "platform/error.h"
#include "platform/grid/editors/data_source.h"
#include "platform/grid/editors/date_edits.h"
#include "platform/grid/views/db_grid.h"
#include "platform/grid/controller/grid_column.h"
#include "platform/ini/ini_file.h"
#include "platform/outside_file.h"
#include "platform/text/formats.h"
#include "platform/ui/guard.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace nv::forms {

namespace {

// Section names of the layout file.
const QString kGenel = QStringLiteral("Genel");
const QString kAlanlar = QStringLiteral("Alanlar");
const QString kZorunlu = QStringLiteral("Zorunlu Alanlar");
const QString kDetay = QStringLiteral("Detay Alanlar");
const QString kRecordDetay = QStringLiteral("Record Form Detay Alanlar");
const QString kRecordParams = QStringLiteral("Record Form Detay Parametreleri");
const QString kTabs = QStringLiteral("Ilk Formdaki Tab Ayarlari");

// Reads a key; an empty or missing one gets its default written.
QString readDefault(ini::IniFile &ini, const QString &section, const QString &key,
                    const QString &defaultValue)
{
    // Writing the default back means the first read of any key fills the file, ready for editing.
    QString v = ini.readString(section, key);
    if (v.isEmpty()) {
        ini.writeString(section, key, defaultValue);
        v = defaultValue;
    }
    return v;
}

bool isNumericKind(db::FieldKind k)
{
    using K = db::FieldKind;
    return k == K::Smallint || k == K::Integer || k == K::Float || k == K::Currency
           || k == K::AutoInc;
}

// The columns a grid shows now, as layout entries (field name = title,width).
void writeGridColumns(ini::IniFile &ini, const QString &section, grid::DBGrid *grid)
{
    // Each entry is title,width under the field name, the same form ParseLayoutColumn reads.
    for (grid::GridColumn *c : grid->controller()->columns())
        ini.writeString(section, c->fieldName(),
                        c->caption() + QLatin1Char(',') + QString::number(c->width()));
}

// Writes a grid's default columns into an empty section, opening its dataset meanwhile.
void writeDefaultColumns(ini::IniFile &ini, const QString &section, grid::DBGrid *grid)
{
    // Filled only when the section has no keys, so a user's layout is never overwritten. A closed
    // dataset is opened just to read its columns and closed again.
    if (!ini.keys(section).isEmpty())
        return;
    db::DataSet *ds = grid->controller()->dataSet();
    if (!ds)
        return;
    const bool wasOpen = ds->isActive();
    if (!wasOpen)
        ds->open();
    writeGridColumns(ini, section, grid);
    if (!wasOpen)
        ds->close();
}

grid::StyleValues titleStyle(const QColor &background, bool arial9, bool bold)
{
    grid::StyleValues v;
    v.color = background;
    v.textColor = Qt::white;
    // The font is set only when Arial 9 or bold is asked for; otherwise the style's font stays
    // unset.
    QFont f;
    if (arial9) {
        f.setFamily(QStringLiteral("Arial"));
        f.setPointSize(9);
    }
    if (bold)
        f.setBold(true);
    if (arial9 || bold)
        v.font = f;
    return v;
}

} // namespace

// Splits at the first comma; with no comma the default LayoutColumn comes back. Example: "Ad,120"
// gives title "Ad" and width 120; "Ad,x" keeps the default width.
LayoutColumn ParseLayoutColumn(const QString &value)
{
    LayoutColumn c;
    const int comma = int(value.indexOf(u','));
    if (comma < 0)
        return c;
    c.title = value.left(comma);
    bool ok = false;
    const int w = value.mid(comma + 1).trimmed().toInt(&ok);
    if (ok)
        c.width = w;
    return c;
}

// True only when openOutsideFile throws FileRefused, for example over MaxIniFileBytes; any other
// exception goes on to the caller.
bool LayoutFileUnreadable(const QString &path)
{
    try {
        QFile f(path);
        openOutsideFile(f, MaxIniFileBytes);
        return false;
    } catch (const FileRefused &) {
        return true;
    }
}

// Example: "  ..a/b..c " loses '/', its dot runs collapse to " .ab.c", trimming gives ".ab.c", and
// dropping leading dots gives "ab.c".
QString CleanLayoutName(const QString &caption)
{
    QString out;
    for (QChar ch : caption) {
        if (ch.unicode() < 32 || QStringLiteral("/\\:*?\"<>|").contains(ch))
            continue;
        out += ch;
    }
    while (out.contains(QLatin1String("..")))
        out.replace(QLatin1String(".."), QLatin1String("."));
    out = out.trimmed();
    while (out.startsWith(u'.'))
        out.remove(0, 1);
    return out;
}

QColor WindowsColor(quint32 bbggrr)
{
    // The low byte is red. Example: 0x00123456 gives red 0x56, green 0x34, blue 0x12.
    return QColor(int(bbggrr & 0xFF), int((bbggrr >> 8) & 0xFF), int((bbggrr >> 16) & 0xFF));
}

QString TFStdAdo::LayoutFileName() const
{
    // FGeneric forms share one objectName, so their file is named from the cleaned title, cut to 8
    // characters. An empty result falls back to objectName.
    if (objectName() == QLatin1String("FGeneric")) {
        const QString name = CleanLayoutName(windowTitle()).left(8).trimmed();
        if (!name.isEmpty())
            return name;
    }
    return objectName().left(8);
}

QString TFStdAdo::LayoutFilePath() const
{
    return programPath(QStringLiteral("Tnm/") + LayoutFileName() + QStringLiteral(".Tnm"));
}

// Returns false when the list is already open. Otherwise it opens with the filter "1=0", so fields
// arrive with no rows. After success the caller must close the list and restore eFilter. Only a
// failed open restores the filter here.
bool TFStdAdo::openListForFields()
{
    if (tDBG->isActive())
        return false;
    const QString filter = tDBG->eFilter;
    tDBG->eFilter = QStringLiteral("1=0");
    try {
        OpenReconnecting(*tDBG, [this] { tDBG->open(); }, [this] { showReconnected(); });
    } catch (...) {
        tDBG->eFilter = filter;
        throw;
    }
    return true;
}

void TFStdAdo::AlanlariOku()
{
    ensureProgramFolder(QStringLiteral("Tnm"));
    const QString path = LayoutFilePath();
    // A file that cannot be read leaves the defaults in memory.
    const bool writable = !LayoutFileUnreadable(path);
    ini::IniFile ini = writable ? ini::IniFile(path) : ini::IniFile::fromText({});
    // Runs at each exit: it saves a readable file, or shows the read-only notice once per form.
    const auto finish = [&] {
        if (writable) {
            ini.flush();
        } else if (!m_layoutReadOnlyTold) {
            m_layoutReadOnlyTold = true;
            core::ShowStatus(QStringLiteral("Form tasarım dosyası okunamıyor, varsayılanlar "
                                            "kullanılıyor: ")
                             + path);
        }
    };

    // The first opening: the list's columns and mandatory fields go into the file, no rows read.
    if (writable && !ini.sectionExists(kAlanlar)) {
        // wasOpen is true when the list was already open, because openListForFields then does
        // nothing. Only a list opened here is closed and has its filter restored.
        const QString filter = tDBG->eFilter;
        const bool wasOpen = !openListForFields();
        writeGridColumns(ini, kAlanlar, DBG);
        for (int i = 0; i < tDBG->fieldCount(); ++i) {
            db::Field *f = tDBG->fields(i);
            if (!f->required)
                continue;
            grid::GridColumn *c = DBG->controller()->columnByFieldName(f->fieldName());
            // The caption comes from the grid column when one exists, otherwise from the field's
            // display name.
            ini.writeString(kZorunlu, f->fieldName(), c ? c->caption() : f->displayName());
        }
        if (!wasOpen) {
            tDBG->close();
            tDBG->eFilter = filter;
        }
        // The first opening returns here, so this time the grids keep their designed columns and
        // no filter edits are built.
        finish();
        return;
    }

    // 1.-2. The list's columns go; the date filter.
    DBG->controller()->clearColumns();
    TarihFiltresiAktif = false;
    cbTarihFiltreVar->setVisible(false);
    if (readDefault(ini, kGenel, QStringLiteral("Tarih Filitresi Aktif"), QStringLiteral("0"))
        == QLatin1String("1")) {
        TarihFiltresiAktif = true;
        // Uppercased so buildFilterEdit can compare it with an uppercased column name.
        TarihFilitrelemeAlani = readDefault(ini, kGenel,
                                            QStringLiteral("Tablodaki Tarih Alaninin Adi"),
                                            QStringLiteral("TARIH"))
                                    .toUpper();
        TarihFiltreAlanSaatIceriyor =
            readDefault(ini, kGenel,
                        QStringLiteral("Tablodaki Tarih Filtresi Alanı Saat Bilgisi İçeriyor"),
                        QStringLiteral("0"))
            == QLatin1String("1");
        cbTarihFiltreVar->setVisible(true);
    }
    // 3. Mandatory fields.
    ZorunluAlanlar = ini.keys(kZorunlu);

    // 4.-5. The list columns in the file's order, each with its filter edit.
    const QString filter = tDBG->eFilter;
    // The list is opened only when it has no fields yet; the columns below need fields to style
    // them.
    const bool openedForFields =
        tDBG->fieldCount() == 0 && !tDBG->isActive() && openListForFields();
    // Every filter edit except SBSil goes. buildFilterEdit also deletes a same-named edit at once,
    // since deleteLater waits for the event loop.
    for (QObject *o : PFilter->children())
        if (o != static_cast<QObject *>(SBSil) && o->isWidgetType())
            o->deleteLater();
    int left = 13;
    bool first = true;
    for (const QString &key : ini.keys(kAlanlar)) {
        const LayoutColumn lc = ParseLayoutColumn(ini.readString(kAlanlar, key));
        grid::GridColumn *c = DBG->controller()->addColumn(key);
        c->setCaption(lc.title);
        c->setWidth(lc.width);
        c->setTitleValues(titleStyle(QColor(128, 0, 0), false, true));
        // left passes by reference so each filter edit lines up under its column. KolonAyarla may
        // make titles yellow or blue, and the next lines force them back to white.
        KolonAyarla(c, DBG, left, first);
        grid::StyleValues t = c->titleValues();
        t.textColor = Qt::white;
        c->setTitleValues(t);
        first = false;
    }
    if (openedForFields) {
        tDBG->close();
        tDBG->eFilter = filter;
    }

    // 6. Page captions.
    const QString caption = windowTitle();
    CTSG = readDefault(ini, QStringLiteral("Başlık"), QStringLiteral("Liste Başlığı"), caption);
    CTSR = readDefault(ini, QStringLiteral("Başlık"), QStringLiteral("Kart Başlığı"), caption);
    CTSD = readDefault(ini, QStringLiteral("Başlık"), QStringLiteral("Detay Başlığı"), caption);

    // 7. A read-only list.
    DBG->controller()->setReadOnly(
        readDefault(ini, kGenel, QStringLiteral("Listeden Bilgi Girilemesin"), QStringLiteral("0"))
        == QLatin1String("1"));

    // 8. The detail grid.
    if (!findChild<grid::DBGrid *>(QStringLiteral("DBD")))
        BtnDetay->setEnabled(false);
    // The detail grid is set up only when it has a data source; its left value is unused because
    // only the list gets filter edits.
    if (DBD->controller()->dataSource()) {
        DBD->controller()->setReadOnly(
            readDefault(ini, kGenel, QStringLiteral("Detay Listeden Bilgi Girilemesin"),
                        QStringLiteral("0"))
            == QLatin1String("1"));
        writeDefaultColumns(ini, kDetay, DBD);
        DBD->controller()->clearColumns();
        int unused = 0;
        for (const QString &key : ini.keys(kDetay)) {
            const LayoutColumn lc = ParseLayoutColumn(ini.readString(kDetay, key));
            grid::GridColumn *c = DBD->controller()->addColumn(key);
            c->setTitleValues(titleStyle(QColor(0, 0, 128), true, false));
            c->setCaption(lc.title);
            c->setWidth(lc.width);
            KolonAyarla(c, DBD, unused, false);
        }
    }

    // 9. The record-detail grid.
    if (RDBD->controller()->dataSource()) {
        writeDefaultColumns(ini, kRecordDetay, RDBD);
        const QStringList keys = ini.keys(kRecordDetay);
        // The edit-button column defaults to the first record-detail column and the auto-open
        // column to the second; with fewer keys the default is empty.
        FieldEditButton = readDefault(ini, kRecordParams, QStringLiteral("Edit Buton Kolonu"),
                                      keys.value(0))
                              .toUpper();
        OtomatikAcilanKolon = readDefault(ini, kRecordParams,
                                          QStringLiteral("Otomatik Acilacak Kolon"),
                                          keys.value(1))
                                  .toUpper();
        RDBD->controller()->clearColumns();
        int unused = 0;
        for (const QString &key : keys) {
            const LayoutColumn lc = ParseLayoutColumn(ini.readString(kRecordDetay, key));
            grid::GridColumn *c = RDBD->controller()->addColumn(key);
            c->setTitleValues(titleStyle(QColor(0, 0, 255), true, false));
            c->setCaption(lc.title);
            c->setWidth(lc.width);
            KolonAyarla(c, RDBD, unused, false);
            if (key.toUpper() == FieldEditButton)
                c->setButtonVisible(true);
        }
    }

    // 10. The tab field is written back as read; the tab strip.
    TabAlani = ini.readString(kTabs, QStringLiteral("Tab de kullanilacak Alan"));
    // Written back as read, so the key appears in the file even when empty.
    ini.writeString(kTabs, QStringLiteral("Tab de kullanilacak Alan"), TabAlani);
    if (!TabAlani.isEmpty()) {
        const int width = readDefault(ini, kTabs, QStringLiteral("Tab Genisligi"),
                                      QStringLiteral("0"))
                              .toInt();
        QStringList fixed;
        // Keys 1 to 100 are all read; missing ones give empty strings in the list.
        for (int n = 1; n <= 100; ++n)
            fixed << ini.readString(kTabs, QString::number(n));
        SetupTabs(width, ini.readString(kTabs, QStringLiteral("SQL")), fixed);
    }
    finish();
}

void TFStdAdo::KolonAyarla(grid::GridColumn *column, grid::DBGrid *grid, int &left, bool first)
{
    // Columns whose field cannot be found skip the styling but still get a filter edit.
    if (db::Field *f = column->field()) {
        // 1. Dates get the date mask unless they hold a time.
        if (f->dataType() == db::FieldKind::DateTime
            && !f->componentName().toUpper().contains(QLatin1String("SAAT")) && f->tag != 9)
            column->setEditMask(QStringLiteral("!99/99/0000;1;_"));
        // 2. Numbers get a right-aligned title.
        if (isNumericKind(f->dataType()))
            column->setTitleAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // 3. Booleans read "Evet;Hayır".
        if (f->dataType() == db::FieldKind::Boolean && f->displayValues.isEmpty())
            f->displayValues = QStringLiteral("Evet;Hayır");
        // 4. Lookup and calculated columns.
        if (!f->isDataField()) {
            grid::StyleValues title = column->titleValues();
            title.textColor = Qt::yellow;
            grid::StyleValues content = column->contentValues();
            // A content colour already set on the column is kept; lookup and calculated columns
            // otherwise get different background colours, and calculated titles turn blue.
            if (!content.color.isValid()) {
                if (f->lookup) {
                    content.color = WindowsColor(0x0080FFFF);
                } else {
                    content.color = WindowsColor(0x00FFFF80);
                    title.textColor = Qt::blue;
                }
                column->setContentValues(content);
            }
            column->setTitleValues(title);
        }
    }
    // 5. The list's filter edit.
    if (grid == DBG)
        buildFilterEdit(column, left, first);
}

void TFStdAdo::buildFilterEdit(grid::GridColumn *column, int &left, bool first)
{
    const QString name = column->fieldName();
    // The first edit starts at 13; later ones start where the previous edit ended.
    const int start = first ? 13 : left;
    try {
        if (QWidget *old = PFilter->findChild<QWidget *>(name, Qt::FindDirectChildrenOnly))
            delete old;
        db::Field *f = column->field();
        auto *edit = new QLineEdit(PFilter);
        edit->setObjectName(name);
        edit->setFrame(false);
        // The 99 tag enables the Up/Down day stepping in handleKey.
        if (f && f->dataType() == db::FieldKind::DateTime && column->width() > 55)
            edit->setProperty("tag", 99);
        edit->setGeometry(start, 5, column->width() + 1, 22);
        // Only data and lookup fields can be searched; other columns get a disabled edit in the
        // button colour.
        const bool enabled = f && (f->isDataField() || f->lookup);
        QPalette p = edit->palette();
        p.setColor(QPalette::Base, enabled ? WindowsColor(0x00C8FDFC)
                                           : palette().color(QPalette::Button));
        edit->setPalette(p);
        edit->setEnabled(enabled);
        edit->setToolTip(QStringLiteral("Aramak istediğiniz bilgiyi yazarak Enter a basınız. ")
                         + name);
        edit->show();
        // When the date filter is on and this is its column, the edit starts at today, and a date
        // picker of the same size is placed over it. Choosing a day in its calendar runs
        // dtpEFiltreCloseUp.
        if (AP == 0 && TarihFiltresiAktif && name.toUpper() == TarihFilitrelemeAlani) {
            edit->setText(fmt::shortDate(QDate::currentDate()));
            const QString dtpName = QStringLiteral("dtp") + name;
            if (QWidget *old = PFilter->findChild<QWidget *>(dtpName, Qt::FindDirectChildrenOnly))
                delete old;
            auto *dtp = new grid::EmptyableDateEdit(PFilter);
            dtp->setObjectName(dtpName);
            dtp->setCalendarPopup(true);
            dtp->setDate(QDate::currentDate());
            dtp->setGeometry(edit->geometry());
            dtp->setPalette(p);
            dtp->setEnabled(enabled);
            dtp->show();
            dtp->raise();
            connect(dtp->calendarWidget(), &QCalendarWidget::clicked, this,
                    [this] { guarded([this] { dtpEFiltreCloseUp(); }); });
        }
        // One pixel is added past the column width, matching the edit's width + 1.
        left = start + column->width() + 1;
    } catch (const Abort &) {
        // Abort passes through untouched. Any other error shows its text and leaves a disabled
        // edit so the bar keeps its alignment.
        throw;
    } catch (const std::exception &e) {
        core::ShowStatus(QString::fromUtf8(e.what()));
        const int fallbackLeft = first ? 14 : left;
        auto *edit = new QLineEdit(PFilter);
        edit->setObjectName(name);
        edit->setGeometry(fallbackLeft, 1, column->width(), 22);
        QPalette p = edit->palette();
        p.setColor(QPalette::Base, WindowsColor(0x008080FF));
        edit->setPalette(p);
        edit->setEnabled(false);
        edit->show();
        left = fallbackLeft + column->width();
    }
}

} // namespace nv::forms
