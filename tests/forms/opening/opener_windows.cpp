/*
 * Builds the windows the opener tests open by class name and registers them for one fixture.
 * TFListe puts a two-page control over a TDDSet on the given table, counts each afterOpen in
 * opens, and opens the set at show only if it is still closed. TFBasit appends its component name
 * to a static log when destroyed. OpenerClasses installs the opener, records each class's earlier
 * constructor before replacing it, and puts the registry back when destroyed.
 */
#include "opening/opener_windows.h"

#include "core/data/ddset.h"
#include "core/data/values.h"
#include "forms/base/form_registry.h"
#include "forms/opening/form_opener.h"

#include <QVBoxLayout>

namespace openerwin {

namespace {

struct Plain
{
    const char *className;
    const char *caption;
};
const Plain kPlain[] = {
    {"TFBasit", "Basit Pencere"}, {"TFLogin", "Giriş"},   {"TFLogin2", "Giriş 2"},
    {"TFSifreD", "Şifre Değiştirme"}, {"TFSira1", "Sıra 1"}, {"TFSira2", "Sıra 2"},
    {"TFSira3", "Sıra 3"},
};

} // namespace

TFListe::TFListe(QWidget *parent, const QString &caption, const QString &table)
    : testwin::TFStdDev(parent)
{
    setWindowTitle(caption);
    auto *column = new QVBoxLayout(this);
    PC = new nv::forms::TPageControl(this);
    PC->addPage(QStringLiteral("TSG"), QStringLiteral("Liste"));
    PC->addPage(QStringLiteral("TSR"), QStringLiteral("Kayıt"));
    column->addWidget(PC);
    tList = new nv::core::TDDSet(this);
    tList->setObjectName(QStringLiteral("tList"));
    tList->eTableName = table;
    connect(tList, &nv::db::DataSet::afterOpen, this, [this] { ++opens; });
}

void TFListe::FormShow()
{
    TFStdDev::FormShow();
    // A list the opener has already opened keeps its filter and state; only a list that is still
    // closed is opened here.
    if (!tList->isActive())
        tList->open();
}

QStringList TFBasit::destroyed;

TFBasit::TFBasit(QWidget *parent, const QString &caption) : TFormML(parent)
{
    setWindowTitle(caption);
    resize(200, 80);
}

void TFBasit::FormDestroy()
{
    TFormML::FormDestroy();
    destroyed << objectName();
}

void OpenerClasses::add(const QString &className, nv::forms::FormConstructor construct)
{
    // A class that was not registered saves an empty constructor, which the destructor turns into
    // an unregistration.
    m_previous.append({className, nv::forms::FormClassConstructor(className)});
    nv::forms::RegisterFormClass(className, std::move(construct));
}

OpenerClasses::OpenerClasses()
{
    nv::forms::InstallFormOpener();
    // The log is cleared for each fixture, so a test sees only its own destructions.
    TFBasit::destroyed.clear();
    add(QStringLiteral("TFListe"), [](QWidget *p) {
        return new TFListe(p, QStringLiteral("Liste Penceresi"), QStringLiteral("TESTLISTE"));
    });
    add(QStringLiteral("TFYetkiTDev"), [](QWidget *p) {
        return new TFListe(p, QStringLiteral("Yetki Tanımlama"), QStringLiteral("USERD"));
    });
    for (const Plain &c : kPlain) {
        const QString caption = QString::fromUtf8(c.caption);
        add(QString::fromLatin1(c.className),
            [caption](QWidget *p) { return new TFBasit(p, caption); });
    }
}

OpenerClasses::~OpenerClasses()
{
    // Opened windows are freed first; then each class gets back its saved constructor, in the
    // order the classes were added.
    nv::forms::FreeOpenedWindows();
    for (const auto &[className, construct] : m_previous) {
        if (construct)
            nv::forms::RegisterFormClass(className, construct);
        else
            nv::forms::UnregisterFormClass(className);
    }
}

} // namespace openerwin
