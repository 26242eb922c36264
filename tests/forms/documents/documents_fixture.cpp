#include "documents/documents_fixture.h"

#include "platform/db/connection.h"

#include <QFile>
#include <QSqlQuery>
#include <QTextStream>
#include <ostream>

namespace nv::forms::doctest {

void PrintTo(const AuditRow &r, std::ostream *os)
{
    *os << '{' << r.table.toStdString() << ", " << r.key.toStdString() << ", "
        << r.action.toStdString() << ", " << r.text.toStdString() << '}';
}

void DocumentsTest::SetUp()
{
    ModuleTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return;
    db().execute(QStringLiteral(
        "CREATE TABLE BELGELI (KOD VARCHAR(20) PRIMARY KEY, ADI VARCHAR(20))"));
    core::gv().MdiMode = true;
    core::gv().RightsCheckOn = false;
    InstallFormOpener();
    // A list test may have put a stand-in in its place.
    RegisterDocumentWindows();
    UnregisterFormClass(kListClass);
    RegisterFormClass(kListClass, [](QWidget *p) { return new TFBelgeListe(p); });
    main = lftest::mainWindow();
    main->show();
}

void DocumentsTest::TearDown()
{
    FreeOpenedWindows();
    for (const char *name : {"FStdBelgeTara", "FStdBelge", "FBelge"})
        while (QWidget *w = FindForm(QString::fromLatin1(name)))
            FreeForm(w);
    UnregisterFormClass(kListClass);
    main.reset();
    ModuleTest::TearDown();
}

void DocumentsTest::setKeys(const QStringList &keys)
{
    db().execute(QStringLiteral("DELETE FROM BELGELI"));
    for (const QString &k : keys)
        db().execute(QStringLiteral("INSERT INTO BELGELI (KOD) VALUES (:K)"),
                     {{QStringLiteral("K"), k}});
}

TFStdBelge *DocumentsTest::openDocuments()
{
    if (!list)
        OpenForm(kListClass, &list, 0, QString(), false);
    auto *w = dynamic_cast<TFStdDev *>(list.data());
    if (!w)
        return nullptr;
    w->StdActList->setIdleUpdates(false);
    w->action(QStringLiteral("ABelgeler"))->Execute();
    return dynamic_cast<TFStdBelge *>(FindForm(QStringLiteral("FStdBelge")));
}

std::vector<AuditRow> DocumentsTest::auditRows() const
{
    std::vector<AuditRow> rows;
    QSqlQuery q = db().runQuery(
        QStringLiteral("SELECT %1, KAYITNO, ISLEM, DEGISIKLIK FROM LOG WHERE ISLEM IN ('EKLE', "
                       "'SIL') ORDER BY LOGID")
            .arg(db().dialect().quoteIdent(QStringLiteral("TABLE"))),
        {}, true);
    while (q.next())
        rows.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                        q.value(3).toString()});
    return rows;
}

SaneTestConfig::SaneTestConfig(const QString &picture, const QString &mode,
                               const QString &readStatus)
{
    static QTemporaryDir folder;
    m_dir = folder.path();
    setBackends({QStringLiteral("test")});
    write(picture, mode, readStatus);
    qputenv("SANE_CONFIG_DIR", QFile::encodeName(m_dir));
}

void SaneTestConfig::setBackends(const QStringList &names)
{
    QFile dll(m_dir + QStringLiteral("/dll.conf"));
    if (dll.open(QIODevice::WriteOnly | QIODevice::Truncate))
        dll.write(names.isEmpty() ? QByteArray() : (names.join(u'\n') + u'\n').toUtf8());
}

void SaneTestConfig::write(const QString &picture, const QString &mode, const QString &readStatus)
{
    QFile conf(m_dir + QStringLiteral("/test.conf"));
    if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    QTextStream out(&conf);
    out << "number_of_devices 2\n"
        << "mode " << mode << "\n"
        << "depth 8\n"
        << "resolution 50.0\n"
        << "test-picture \"" << picture << "\"\n"
        << "read-status-code \"" << readStatus << "\"\n"
        << "br_x 80.0\nbr_y 100.0\n";
    // A read that ends in an error makes the backend close its pipe and then cancel its reader
    // thread, which it runs with asynchronous cancellation: a reader caught writing into the
    // closed pipe dies inside strerror holding the C library's locale locks, and the process
    // hangs at exit. With a delay between buffers the reader is asleep when it is ended.
    if (readStatus != QStringLiteral("Default"))
        out << "read-delay true\nread-delay-duration 100000\n";
}

} // namespace nv::forms::doctest
