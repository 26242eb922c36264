// The list window's form row (FORMLAR, keyed by the component name in ASCII upper case), its
// size and design tools, and the grid layouts in the layout file (a section per view).
#include "forms/list/std_list_window.h"

#include "core/data/ddset.h"
#include "core/data/fsdm.h"
#include "core/data/logs.h"
#include "core/data/settings.h"
#include "core/data/sql_helpers.h"
#include "core/data/values.h"
#include "forms/base/form_globals.h"
#include "forms/base/modal_form.h"
#include "forms/prompts/check_list_pick.h"
#include "lang/dictionary.h"
#include "platform/error.h"
#include "platform/grid/editors/data_source.h"
#include "platform/grid/editors/date_edits.h"
#include "platform/grid/controller/grid_column.h"
#include "platform/grid/controller/grid_controller.h"
#include "platform/grid/layouts/grid_layout_store.h"
#include "platform/grid/views/table_view.h"
#include "platform/ui/app_windows.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QLabel>
#include <QListWidget>
#include <QSaveFile>
#include <QAbstractButton>
#include <QToolBar>

namespace nv::forms {

namespace {

// The key of the window's row: the component name with ASCII letters upper case (the back
// ends' Turkish upper() would make "FSabitler" "FSABİTLER").
QString formKey(const QObject *w)
{
    // Only a to z change. Other letters, such as ı or ş, are kept as they are.
    QString key = w->objectName();
    for (QChar &c : key)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return key;
}

// This trims values to the widths used for the FORMLAR columns in the INSERT below.
QString cut(const QString &text, int width)
{
    return text.left(width);
}

// The default is returned when ReadConfigChecked yields no value.
QString settingOf(const QString &section, const QString &key, const QString &defaultValue)
{
    return core::ReadConfigChecked(section, key, defaultValue).value_or(defaultValue);
}

core::TDDSet *viewSet(const grid::TableView *view)
{
    grid::DataSource *source = view ? view->controller()->dataSource() : nullptr;
    return source ? qobject_cast<core::TDDSet *>(source->dataSet()) : nullptr;
}

} // namespace

void TFStdDev::ReadFormValues()
{
    // This loads the window's FORMLAR row, creating it from the current window state when missing,
    // and applies its columns. qForm is created once and reused on later calls.
    const QString key = formKey(this);
    const QString select = QStringLiteral("SELECT * FROM FORMLAR WHERE FORMADI=") + core::SqlQuote(key);
    if (!qForm)
        qForm = new core::TDDSet(this);
    core::TDDSet *q = qForm;
    // 1-2
    // The detail view goes with its page when the show drops it.
    grid::TableView *detailView = findChild<grid::TableView *>(QStringLiteral("DBD"));
    const bool detailEditing = detailView && detailView->controller()->editing();
    // When no row exists, the missing record and detail captions take the window title. A row is
    // inserted with design on and the current size, state and list settings, then read back.
    if (!core::OpenQueryInto(q, select)) {
        if (StdKayitFormCaption.isEmpty())
            StdKayitFormCaption = windowTitle();
        if (StdDetayFormCaption.isEmpty())
            StdDetayFormCaption = windowTitle();
        const QString caption = windowTitle();
        try {
            core::FSDM->DB->execute(
                QStringLiteral(
                    "INSERT INTO FORMLAR (FORMADI, TASARIMAKTIF, CAPTION, WSTATE, MAXKAYIT, LBASLIK, "
                    "KBASLIK, DBASLIK, LGIRIS, DGIRIS, ETABLENAME, EFILTER, ECOLUMNS, EORDER, WIDTH, "
                    "HEIGHT, TARIHALANI, TARIHARALIGI) VALUES (:FORMADI, 1, :CAPTION, :WSTATE, "
                    ":MAXKAYIT, :LBASLIK, :KBASLIK, :DBASLIK, :LGIRIS, :DGIRIS, :ETABLENAME, :EFILTER, "
                    ":ECOLUMNS, :EORDER, :WIDTH, :HEIGHT, :TARIHALANI, :TARIHARALIGI)"),
                db::Params{{"FORMADI", cut(key, 50)},
                 {"CAPTION", cut(caption, 100)},
                 {"WSTATE", QVariant(isMaximized() ? 2 : 0)},
                 {"MAXKAYIT", QVariant(core::gv().StdRecordCount.toInt())},
                 {"LBASLIK", cut(caption, 100)},
                 {"KBASLIK", cut(StdKayitFormCaption, 100)},
                 {"DBASLIK", cut(StdDetayFormCaption, 100)},
                 {"LGIRIS", QVariant(DBG->controller()->editing() ? 1 : 0)},
                 {"DGIRIS", QVariant(detailEditing ? 1 : 0)},
                 {"ETABLENAME", cut(tDBG->eTableName, 50)},
                 {"EFILTER", cut(tDBG->eFilter, 150)},
                 {"ECOLUMNS", cut(tDBG->eColumns, 100)},
                 {"EORDER", cut(tDBG->eOrder, 15)},
                 {"WIDTH", QVariant(width())},
                 {"HEIGHT", QVariant(height())},
                 {"TARIHALANI", cut(PStdT->windowTitle(), 15)},
                 {"TARIHARALIGI", QVariant(SDTP1->property("Tag").toInt())}});
        } catch (const Abort &) {
            throw;
        } catch (const std::exception &e) {
            // A failed insert is only logged, and the method returns before any setting is
            // applied.
            core::SaveErrorLog(exceptionText(e));
            return;
        }
        // If the row still cannot be read after the insert, no setting is applied.
        if (!core::OpenQueryInto(q, select))
            return;
    }
    // A missing column reads as empty text.
    const auto text = [q](const char *name) {
        const db::Field *f = q->findField(QLatin1String(name));
        return f ? f->asString() : QString();
    };
    // A missing column or NULL reads as -1, which lets TASARIMAKTIF and WIDTH tell "unset" from 0.
    const auto number = [q](const char *name) {
        const db::Field *f = q->findField(QLatin1String(name));
        return f && !f->isNull() ? f->asInteger() : -1;
    };
    // Names from the row stand in SQL: only plain names of a field or table.
    const auto name = [this](const QString &value, const char *column) {
        if (value.isEmpty() || db::isPlainIdentifier(value))
            return value;
        core::SaveErrorLog(QStringLiteral("FORMLAR %1 of %2 ignored: '%3'")
                               .arg(QLatin1String(column), objectName(), value));
        // A rejected value is logged and then treated as empty.
        return QString();
    };
    // 3
    KayitSayfasiAktif = number("KAYITSAYFASIAKTIF") == 1;
    DETAYTABLO = name(text("DETAYTABLO"), "DETAYTABLO");
    if (!DETAYTABLO.isEmpty() && !core::FSDM->DB->tableExists(DETAYTABLO)) {
        core::SaveErrorLog(QStringLiteral("FORMLAR DETAYTABLO names no table: ") + DETAYTABLO);
        DETAYTABLO.clear();
    }
    DETAYKEY = name(text("DETAYKEY"), "DETAYKEY");
    MASTERKEY = name(text("MASTERKEY"), "MASTERKEY");
    // A detail table needs both keys as well. Without either one, DETAYTABLO is cleared and no
    // detail is set up.
    if (DETAYKEY.isEmpty() || MASTERKEY.isEmpty())
        DETAYTABLO.clear();
    const int design = number("TASARIMAKTIF");
    // An unset TASARIMAKTIF (-1) counts as on, like 1. Any other value turns design off.
    TasarimAktif = design == -1 || design == 1;
    // 4
    if (number("WSTATE") == 2) {
        setWindowState(Qt::WindowMaximized);
    } else {
        setWindowState(Qt::WindowNoState);
        const int w = number("WIDTH"), h = number("HEIGHT");
        // A stored size is used only above 100 pixels per side. For example, WIDTH 80 keeps the
        // current width.
        resize(w > 100 ? w : width(), h > 100 ? h : height());
    }
    // Below the main window's toolbar when the main window shows its picture.
    if (!isQabProgram()
        && settingOf(QStringLiteral("Sistem"), QStringLiteral("Ana Ekranda Formlar ToolBar Altinda Kalsın"),
                     QStringLiteral("1"))
               == QLatin1String("1")) {
        // The window is moved only when FMain is another window that has a MainImage child.
        QWidget *main = ui::topLevelWindow(QStringLiteral("FMain"));
        if (main && main != this && main->findChild<QObject *>(QStringLiteral("MainImage")))
            move(50, 150);
    }
    // 5
    const QString lb = text("LBASLIK"), kb = text("KBASLIK"), db = text("DBASLIK");
    CTSG = lang::Tr(lb);
    // When KBASLIK or DBASLIK equal LBASLIK, the already translated list caption is reused.
    CTSR = kb != lb ? lang::Tr(kb) : CTSG;
    CTSD = db != lb ? lang::Tr(db) : CTSG;
    // 6
    FormMaxKayitSayisi = text("MAXKAYIT");
    // 7
    DBG->controller()->setEditing(number("LGIRIS") == 1);
    DBG->controller()->setInserting(number("LGIRIS") == 1);
    if (detailView) {
        detailView->controller()->setEditing(number("DGIRIS") == 1);
        detailView->controller()->setInserting(number("DGIRIS") == 1);
    }
    // 8: the date field must be a field of the list when the list is open.
    TarihFilitrelemeAlani = name(text("TARIHALANI"), "TARIHALANI");
    if (!TarihFilitrelemeAlani.isEmpty() && tDBG->isActive()
        && !tDBG->findField(TarihFilitrelemeAlani)) {
        core::SaveErrorLog(QStringLiteral("FORMLAR TARIHALANI names no field: ")
                           + TarihFilitrelemeAlani);
        TarihFilitrelemeAlani.clear();
    }
    // The date filter is active only while a checked field name remains.
    TarihFiltresiAktif = !TarihFilitrelemeAlani.isEmpty();
    // TARIHARALIGI is stored in SDTP1's "Tag" property before SetTarihAralik runs. A missing value
    // stores -1.
    SDTP1->setProperty("Tag", number("TARIHARALIGI"));
    SetTarihAralik();
    PStdT->setVisible(TarihFiltresiAktif);
    // 9
    FilitrelemeAlani = name(text("TABALAN"), "TABALAN");
    TabGenisligi = std::max(0, number("TABGENISLIK"));
    TabSql = text("TABSQL");
    Tabs = text("TABS");
    // 10: as written, a plain text search ("AD," also marks SOYAD).
    ZorunluAlan = text("ZORUNLUALAN");
    // The last name also needs its trailing comma to match. Fields are marked only when the list
    // is already open.
    if (tDBG->isActive())
        for (int i = 0; i < tDBG->fieldCount(); ++i)
            tDBG->fields(i)->required =
                ZorunluAlan.contains(tDBG->fields(i)->fieldName() + u',', Qt::CaseInsensitive);
    // 11: "name=text;" pairs; a last pair without its ";" is left out.
    QStringList pieces = text("ETIKETLER").split(u';');
    // For example, "lblA=Adı;btnB=Git" sets both, while "lblA=Adı;btnB=Git" without the final ";"
    // sets only lblA.
    pieces.removeLast();
    for (const QString &piece : pieces) {
        const qsizetype eq = piece.indexOf(u'=');
        if (eq < 0)
            continue;
        // Pieces without "=" and targets that are neither a QLabel nor a button are ignored.
        QWidget *target = findChild<QWidget *>(piece.left(eq).trimmed());
        if (auto *label = qobject_cast<QLabel *>(target))
            label->setText(piece.mid(eq + 1));
        else if (auto *button = qobject_cast<QAbstractButton *>(target))
            button->setText(piece.mid(eq + 1));
    }
}

void TFStdDev::ReadFormSize()
{
    try {
        // Fields are read by position in the order of this SELECT. A missing row changes nothing.
        const auto rows = core::OpenAdHocQuery(
            QStringLiteral("SELECT WIDTH, HEIGHT, WSTATE FROM FORMLAR WHERE FORMADI=")
            + core::SqlQuote(formKey(this)));
        if (!rows || rows->isEmpty())
            return;
        // A stored state of 2 maximizes the window and skips the size. A zero width or height
        // leaves the window as it is.
        if (rows->fields(2)->asInteger() == 2) {
            setWindowState(Qt::WindowMaximized);
            return;
        }
        const int w = rows->fields(0)->asInteger(), h = rows->fields(1)->asInteger();
        if (w == 0 || h == 0)
            return;
        const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
        const QRect area = s ? s->availableGeometry() : QRect(0, 0, w, h);
        // The size is clamped to the screen's available area.
        resize(std::min(w, area.width()), std::min(h, area.height()));
        if (isQabProgram())
            placeOverMainArea();
    } catch (const Abort &) {
        throw;
    } catch (const std::exception &e) {
        // Errors are logged, not shown; Abort still passes through.
        core::SaveErrorLog(exceptionText(e));
    }
}

bool TFStdDev::isQabProgram()
{
    // The match is case-sensitive on the program file name.
    return ProgramFileName().contains(QLatin1String("QAB"));
}

void TFStdDev::placeOverMainArea()
{
    QWidget *main = ui::topLevelWindow(QStringLiteral("FMain"));
    if (!main || main == this)
        return;
    // The target area is FMain's MainGB child, or FMain itself when there is none.
    QWidget *area = main->findChild<QWidget *>(QStringLiteral("MainGB"));
    if (!area)
        area = main;
    const QRect r(area->mapToGlobal(QPoint(0, 0)), area->size());
    if (settingOf(QStringLiteral("StdForm"), QStringLiteral("Form Boyutu Max Olsun"),
                  QStringLiteral("1"))
        == QLatin1String("1")) {
        // With the setting on, the window grows to at least the area's size and sits at its top
        // left, dropped by one title-bar height.
        resize(std::max(width(), r.width()), std::max(height(), r.height()));
        move(r.left(), r.top() + style()->pixelMetric(QStyle::PM_TitleBarHeight));
        return;
    }
    // Centred on the area and kept inside it.
    const int x = r.left() + std::max(0, (r.width() - width()) / 2);
    const int y = r.top() + std::max(0, (r.height() - height()) / 2);
    move(x, y);
}

void TFStdDev::FormTasariminiYukle()
{
    (void)core::ReadConfig(QStringLiteral("Tasarim"), QStringLiteral("Form Tasarimi Aktif"),
                           QStringLiteral("1"));
}

void TFStdDev::btnFormBoyutlariniKaydetClick()
{
    if (!core::Confirm(QStringLiteral("Form Boyutları Değiştirilecektir; Emin misiniz ?")))
        return;
    // The state is 2 when maximized, 1 when minimized and 0 otherwise. Only 2 is treated specially
    // when the row is read back.
    const int state = isMaximized() ? 2 : isMinimized() ? 1 : 0;
    core::FSDM->DB->execute(
        QStringLiteral("UPDATE FORMLAR SET WSTATE=:S, WIDTH = :W, HEIGHT = :H WHERE FORMADI=:F"),
        db::Params{{"S", state}, {"W", width()}, {"H", height()}, {"F", formKey(this)}});
}

void TFStdDev::AFormSilExecute()
{
    // This needs the system password and a confirmation. FORMDETAY rows are deleted before the
    // FORMLAR row, and the layout file is removed only on a second confirmation.
    if (!CheckSystemPassword())
        return;
    if (!core::Confirm(QStringLiteral("Kullanıcı Form Dizaynı Silinecektir; Emin misiniz ?")))
        return;
    try {
        const db::Params key{{"F", formKey(this)}};
        core::FSDM->DB->execute(QStringLiteral("DELETE FROM FORMDETAY WHERE FORMADI=:F"), key);
        core::FSDM->DB->execute(QStringLiteral("DELETE FROM FORMLAR WHERE FORMADI=:F"), key);
        if (core::Confirm(QStringLiteral("Kolon Tasarımları da Silinsin mi ?")))
            QFile::remove(TnmFile2);
    } catch (...) {
        // On any failure the reopen message is still shown before the exception passes on.
        core::ShowMsg(QStringLiteral("Lütfen Formu Kapatıp Tekrar Açınız"));
        throw;
    }
    core::ShowMsg(QStringLiteral("Lütfen Formu Kapatıp Tekrar Açınız"));
}

void TFStdDev::AZorunluExecute()
{
    // This requires user level 5 or more.
    if (core::gv().UserLevel < 5)
        throw Error(QStringLiteral("Yetki Seviyesi 5 ten küçük olduğu için yapılamaz."));
    // Every field of the list, checked when it is required.
    QString current = QStringLiteral(",");
    for (int i = 0; i < tDBG->fieldCount(); ++i)
        if (tDBG->fields(i)->required)
            current += tDBG->fields(i)->fieldName() + u',';
    ModalForm<TFLCSecim> form;
    for (int i = 0; i < tDBG->fieldCount(); ++i)
        form->addItem(tDBG->fields(i)->fieldName(), current);
    if (form.run() != mrOk || !form.get())
        return;
    QString list;
    for (int i = 0; i < form->CLB->count(); ++i) {
        const bool on = form->CLB->item(i)->checkState() == Qt::Checked;
        db::Field *f = tDBG->findField(form->CLB->item(i)->text());
        // Checked names that match no field are still saved to the list.
        if (f)
            f->required = on;
        if (on)
            list += form->CLB->item(i)->text() + u',';
    }
    // The column holds 100 characters: whole names only.
    if (list.size() > 100)
        list = list.left(list.left(100).lastIndexOf(u',') + 1);
    core::FSDM->DB->execute(QStringLiteral("UPDATE FORMLAR SET ZORUNLUALAN=:Z WHERE FORMADI=:F"),
                            db::Params{{"Z", list}, {"F", formKey(this)}});
    ZorunluAlan = list;
}

// --- layouts ----------------------------------------------------------------------------------

void TFStdDev::AlanlariOku()
{
    // Only the views named DBG, RDBD and DBD are handled.
    for (grid::TableView *view : findChildren<grid::TableView *>()) {
        const QString n = view->objectName();
        if (n != QLatin1String("DBG") && n != QLatin1String("RDBD") && n != QLatin1String("DBD"))
            continue;
        core::TDDSet *set = viewSet(view);
        if (!set)
            continue;
        grid::GridController *g = view->controller();
        // DBD's data set is opened just long enough to build and style its columns, then closed
        // again.
        const bool opened = n == QLatin1String("DBD") && !set->isActive();
        try {
            if (opened)
                set->open();
            // Columns are created from the fields only when the grid has none; the saved layout,
            // if any, is applied over them.
            if (g->columnCount() == 0)
                g->createColumnsFromFields();
            if (QFileInfo::exists(TnmFile2))
                grid::layout::restore(TnmFile2, {g});
        } catch (const Abort &) {
            throw;
        } catch (const std::exception &e) {
            // A failure is logged and the column styling below still runs.
            core::SaveErrorLog(exceptionText(e));
        }
        // Lookup and calculated columns show their kind.
        for (int i = 0; i < g->columnCount(); ++i) {
            grid::GridColumn *c = g->column(i);
            const db::Field *f = c->field();
            if (f && f->lookup)
                c->setContentStyle(core::FSDM->cxStyleFilter);
            else if (f && f->calculated)
                c->setContentStyle(core::FSDM->cxSCalculated);
        }
        if (opened)
            set->close();
    }
}

void TFStdDev::ListeAlanlariniKaydet()
{
    // When the "Genel" setting asks for it, saving needs the system password.
    if (settingOf(QStringLiteral("Genel"), QStringLiteral("Form Tasarımını Kaydet Şifreli"),
                  QStringLiteral("0"))
            == QLatin1String("1")
        && !CheckSystemPassword())
        return;
    QDir().mkpath(QFileInfo(TnmFile2).absolutePath());
    QList<const grid::GridController *> views;
    for (const char *n : {"DBG", "DBD", "RDBD"})
        if (auto *v = findChild<grid::TableView *>(QLatin1String(n)))
            views << v->controller();
    // The layouts of DBG, DBD and RDBD, as far as they exist, go into one file. A failed write
    // throws.
    if (!grid::layout::save(TnmFile2, views))
        throw Error(QStringLiteral("Kolon tasarımı yazılamadı: ") + TnmFile2);
    // The column list: a file that could not be written is said, as the layouts' is.
    QSaveFile side(TnmFile2 + QStringLiteral(".ini"));
    // QSaveFile replaces the file only on commit. If open failed, commit fails too and the error
    // is thrown. Each line is "FIELD=Caption" for a visible DBG column.
    if (side.open(QIODevice::WriteOnly | QIODevice::Text)) {
        for (grid::GridColumn *c : DBG->controller()->visibleColumns())
            side.write((c->fieldName() + u'=' + c->caption() + u'\n').toUtf8());
    }
    if (!side.commit())
        throw Error(QStringLiteral("Kolon listesi yazılamadı: ") + side.fileName());
}

void TFStdDev::AKolonTasSifirlaExecute()
{
    // Once the file is gone, AlanlariOku finds no layout to restore and only re-applies the lookup
    // and calculated column styles.
    QFile::remove(TnmFile2);
    AlanlariOku();
}

} // namespace nv::forms
