/*
 * Builds the dictionary editor on LANGDICT of the setup database and runs its collecting items.
 * The constructor binds tDBG to DBSetup, defines thirteen grid fields with only ID read-only,
 * binds tServer to dbNORVANI and builds the menu, with every item's handler wrapped by guard. The
 * three collecting items share one pattern: they refuse when translation is off, show a wait
 * window that a scope guard hides on every exit, walk a window or data module with FormuCevir, and
 * then call afterCollect, which reopens the list so newly learned rows appear.
 */
#include "shell/lang_dict_window.h"

#include "core/data/fsdm.h"
#include "core/data/values.h"
#include "forms/base/form_globals.h"
#include "forms/base/form_registry.h"
#include "forms/prompts/message_box.h"
#include "forms/prompts/wait_window.h"
#include "lang/form_translate.h"
#include "platform/db/dataset.h"
#include "platform/grid/views/table_view.h"
#include "platform/ui/guard.h"

#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QTimer>

namespace nv::shell
{

namespace
{

// One grid field: name is the LANGDICT column and caption becomes its display label.
struct Column {
    const char *name;
    const char *caption;
};
// The list's fields in the grid's order, with their captions.
const Column kColumns[] = {
    {"ID", "ID"},      {"APPNAME", "App"}, {"TYPE", "Type"},  {"TR", "Turkish"}, {"EN", "English"},
    {"NOTE", "Notes"}, {"DE", "German"},   {"NL", "Dutch"},   {"FR", "French"},  {"RU", "Russian"},
    {"IT", "Italian"}, {"AR", "Arabic"},   {"FA", "Persian"},
};

// The registered class of a live window: the class whose component name the window carries,
// else its own class name when that is registered.
QString registeredClassOf(const QWidget *window)
{
    // The component name is matched first, ignoring case. After that comes the class name with any
    // namespace stripped, e.g. "nv::shell::TFLangDict" becomes "TFLangDict". An empty result makes
    // the caller skip the collecting.
    for (const QString &c : forms::RegisteredFormClasses())
        if (forms::ComponentNameOf(c).compare(window->objectName(), Qt::CaseInsensitive) == 0)
            return c;
    QString own = QString::fromLatin1(window->metaObject()->className());
    own = own.mid(own.lastIndexOf(QLatin1Char(':')) + 1);
    return forms::IsFormClassRegistered(own) ? own : QString();
}

// Refuses the collecting when the language is Turkish or none.
void requireLanguage()
{
    // An empty code or "TR" is refused, since TR is the key column of every row.
    const QString code = core::gv().LanguageCode;
    if (code.isEmpty() || code == QLatin1String("TR"))
        forms::TFConfirmMsgForm::ShowError(QStringLiteral("Lütfen Önce Bir Dil Seçiniz."));
}

} // namespace

TFLangDict::TFLangDict(QWidget *parent) : TFStdDev(parent)
{
    setWindowTitle(QStringLiteral("Langauge Dictionary"));
    // Without FSDM the list has no connection, but its table, order and fields are still set.
    if (core::FSDM)
        tDBG->setConnection(core::FSDM->DBSetup);
    tDBG->eTableName = QStringLiteral("LANGDICT");
    tDBG->eOrder = QStringLiteral("ID");
    for (const Column &c : kColumns) {
        db::FieldDef def{QString::fromLatin1(c.name)};
        def.properties.displayLabel = QString::fromLatin1(c.caption);
        def.readOnly = def.name == QLatin1String("ID");
        tDBG->addFieldDef(def);
    }
    // Multiple selection lets selectedRows return several rows for the server items.
    DBG->controller()->setMultiSelect(true);

    // tServer is owned by the window through its parent.
    tServer = new db::DataSet(this);
    tServer->setObjectName(QStringLiteral("tServer"));
    tServer->setCommandTimeout(300);
    if (core::FSDM)
        tServer->setConnection(core::FSDM->dbNORVANI);

    // Each action is owned by the window and named after its member. Its handler runs through
    // guard, the same wrapper the delayed afterCollect uses, and the triggered flag is dropped.
    const auto item = [this](QWidget *menu, const char *name, const QString &text,
                             void (TFLangDict::*handler)()) {
        auto *a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        menu->addAction(a);
        connect(a, &QAction::triggered, this, guard([this, handler](bool) { (this->*handler)(); }));
        return a;
    };
    FormdakiKelimeleriEkle1 =
        item(StdMenu, "FormdakiKelimeleriEkle1", QStringLiteral("Formdaki Kelimeleri Ekle"),
             &TFLangDict::FormdakiKelimeleriEkle1Click);
    SunucudanCevir1 = item(StdMenu, "SunucudanCevir1", QStringLiteral("Sunucudan Çevir"),
                           &TFLangDict::SunucudanCevir1Click);
    Dier1 = new QMenu(QStringLiteral("Diğer"), this);
    Dier1->setObjectName(QStringLiteral("Dier1"));
    StdMenu->addMenu(Dier1);
    AnaFormdakiKelimeleriEkle1 =
        item(Dier1, "AnaFormdakiKelimeleriEkle1", QStringLiteral("Ana Formdaki Kelimeleri Ekle"),
             &TFLangDict::AnaFormdakiKelimeleriEkle1Click);
    DataModuldekiKelimeleriEkle1 = item(Dier1, "DataModuldekiKelimeleriEkle1",
                                        QStringLiteral("Data Modüldeki Kelimeleri Ekle"),
                                        &TFLangDict::DataModuldekiKelimeleriEkle1Click);
    Dier1->addSeparator();
    XMLOlarakSakla1 = item(Dier1, "XMLOlarakSakla1", QStringLiteral("XML Olarak Sakla"),
                           &TFLangDict::XMLOlarakSakla1Click);
    XMLdenGuncelle1 = item(Dier1, "XMLdenGuncelle1", QStringLiteral("XML den Güncelle"),
                           &TFLangDict::XMLdenGuncelle1Click);
    FixDictonary1 = item(Dier1, "FixDictonary1", QStringLiteral("Fix Dictonary "),
                         &TFLangDict::FixDictonary1Click);
    SecilliKelimeleriSunucudaGuncelle1 =
        item(Dier1, "SecilliKelimeleriSunucudaGuncelle1",
             QStringLiteral("Seçilli kelimeleri sunucuda güncelle"),
             &TFLangDict::SecilliKelimeleriSunucudaGuncelle1Click);
}

TFLangDict::~TFLangDict() = default;

void TFLangDict::FormCreate()
{
    // Form is read from the shared form globals before the base create step runs.
    Form = forms::fg().LangDictForm;
    TFStdDev::FormCreate();
}

const QStringList &TFLangDict::ServerColumns()
{
    // The order here is the order in which the exchange fills or sends columns.
    static const QStringList columns{"EN", "FR", "DE", "RU", "AR", "IT"};
    return columns;
}

const QStringList &TFLangDict::MergedColumns()
{
    static const QStringList columns{"EN", "DE", "NL", "FR", "RU", "IT", "AR", "FA", "NOTE"};
    return columns;
}

QList<qint64> TFLangDict::selectedRows() const
{
    // With no selection, an open and non-empty list yields the focused row; an empty or closed
    // list yields nothing, so the server items do nothing.
    QList<qint64> rows = DBG->controller()->selectedRowIds();
    if (rows.isEmpty() && tDBG->isActive() && !tDBG->isEmpty())
        rows.append(tDBG->rowId());
    return rows;
}

// --- collecting -------------------------------------------------------------------------------

void TFLangDict::requireTranslation()
{
    // Checks only the translation switch; KelimeleriEkle then also checks the language code.
    if (!core::gv().TranslationOn)
        forms::TFConfirmMsgForm::ShowError(QStringLiteral("Türkçe olduğu için çevrilmez."));
}

void TFLangDict::afterCollect()
{
    // Closing first whenever the list is active means open always reads LANGDICT again, and it
    // also works when the list was never open.
    activateWindow();
    if (tDBG->isActive())
        tDBG->close();
    tDBG->open();
}

void TFLangDict::KelimeleriEkle(const QString &className)
{
    requireLanguage();
    forms::ShowWaitWindow(forms::ComponentNameOf(className) +
                          QStringLiteral(" is translated now..."));
    // Made without its create step: create steps write tables and change the session.
    const std::unique_ptr<forms::TFormML> instance = forms::ConstructForm(className, nullptr);
    // The cast also succeeds for subclasses of TFStdDev, so every list window is walked as a list
    // window.
    if (qobject_cast<forms::TFStdDev *>(instance.get()))
        lang::setWindowKind(instance.get(), lang::WindowKind::ListWindow);
    lang::FormuCevir(instance.get(), lang::WalkMode::CollectOnly);
}

void TFLangDict::KelimeleriEkle(QObject *component)
{
    requireLanguage();
    forms::ShowWaitWindow(component->objectName() + QStringLiteral(" is translated now..."));
    lang::FormuCevir(component, lang::WalkMode::CollectOnly);
}

void TFLangDict::FormdakiKelimeleriEkle1Click()
{
    requireTranslation();
    const auto closeWait = qScopeGuard([] { forms::HideWaitWindow(); });
    if (Form) {
        const QString className = registeredClassOf(Form);
        if (!className.isEmpty())
            KelimeleriEkle(className);
    }
    afterCollect();
}

void TFLangDict::AnaFormdakiKelimeleriEkle1Click()
{
    requireTranslation();
    const auto closeWait = qScopeGuard([] { forms::HideWaitWindow(); });
    // The three names are tried in order and the first window found is used; if none is found,
    // only afterCollect runs.
    QWidget *main = nullptr;
    for (const char *name : {"FMain", "FMainS", "FQABMain"})
        if (!main)
            main = forms::FindForm(QString::fromLatin1(name));
    if (main) {
        // The live main window is walked in the default mode, not CollectOnly as the other items
        // use.
        lang::FormuCevir(main);
        // The words the walk learned are written after this event: the list is read again then.
        QTimer::singleShot(0, this, guard([this] { afterCollect(); }));
    }
    // This runs at once, and when a main window was found it runs a second time from the timer.
    afterCollect();
}

void TFLangDict::DataModuldekiKelimeleriEkle1Click()
{
    requireTranslation();
    const auto closeWait = qScopeGuard([] { forms::HideWaitWindow(); });
    // The live data module, never a new one: a second one would connect and run the upkeep.
    if (core::FSDM)
        KelimeleriEkle(core::FSDM);
    afterCollect();
}

} // namespace nv::shell
