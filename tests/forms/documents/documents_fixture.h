#pragma once
// A list window over BELGELI (KOD, ADI) that opens the documents dialog by its "&Belgeler"
// action, on either back end, with the documents windows registered; the LOG rows the
// dialogs write, and a private SANE configuration of the `test` backend.
#include "prompts/look_and_feel_fixture.h"
#include "modal_script.h"
#include "nvtest.h"

#include "core/data/fsdm.h"
#include "core/data/values.h"
#include "forms/base/form_globals.h"
#include "forms/base/form_registry.h"
#include "forms/documents/documents_dialog.h"
#include "forms/list/std_list_window.h"
#include "forms/opening/form_opener.h"

#include <QMainWindow>
#include <QPointer>
#include <QTemporaryDir>

#include <memory>

namespace nv::forms::doctest {

inline const QString kListClass = QStringLiteral("TFBelgeListe");

class TFBelgeListe : public TFStdDev
{
public:
    explicit TFBelgeListe(QWidget *parent) : TFStdDev(parent)
    {
        setWindowTitle(QStringLiteral("Belgeli Kayıtlar"));
        tDBG->eTableName = QStringLiteral("BELGELI");
        tDBG->eOrder = QStringLiteral("KOD");
    }
};

// One LOG row as the dialogs write it.
struct AuditRow
{
    QString table, key, action, text;
    bool operator==(const AuditRow &) const = default;
};
void PrintTo(const AuditRow &r, std::ostream *os);

class DocumentsTest : public nvtest::ModuleTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    static db::Connection &db() { return *core::FSDM->DB; }
    // Replaces BELGELI's rows with one row of each key.
    void setKeys(const QStringList &keys);
    // The list window, opened once, on its first row; the dialog its action showed.
    TFStdBelge *openDocuments();
    std::vector<AuditRow> auditRows() const;

    std::unique_ptr<QMainWindow> main;
    QPointer<QWidget> list;
};

// A SANE configuration naming only the `test` backend, written for each test. libsane reads
// SANE_CONFIG_DIR once per process, so the folder is one for the whole test program and each
// test writes its files anew (the sources are read again at the window's show).
class SaneTestConfig
{
public:
    explicit SaneTestConfig(const QString &picture = QStringLiteral("Solid white"),
                            const QString &mode = QStringLiteral("Color"),
                            const QString &readStatus = QStringLiteral("Default"));
    void write(const QString &picture, const QString &mode, const QString &readStatus);
    // The backends SANE loads (the `test` backend unless told otherwise).
    void setBackends(const QStringList &names);

private:
    QString m_dir;
};

} // namespace nv::forms::doctest
