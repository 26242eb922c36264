#pragma once
// The rights and settings editors on each back end, opened through the opener after the system
// password ("Gizli1"), as the windows open them; a plain base window to open them from.
#include "modal_script.h"
#include "nvtest.h"
#include "qt_print.h"

#include "core/data/fsdm.h"
#include "core/data/password_store.h"
#include "core/data/settings.h"
#include "core/data/values.h"
#include "forms/base/form_globals.h"
#include "forms/base/form_ml.h"
#include "forms/base/form_registry.h"
#include "forms/prompts/password_prompts.h"
#include "shell/shell_windows.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace shelltest {

inline const QString kSystemPassword = QStringLiteral("Gizli1");
inline const QString kSystemKey = QString::fromUtf8("Sistem Şifresi");

// A base window ("Deneme Penceresi") with one edit to type into.
class TFDeneme : public nv::forms::TFormML
{
public:
    explicit TFDeneme(QWidget *parent = nullptr) : TFormML(parent)
    {
        setWindowTitle(QStringLiteral("Deneme Penceresi"));
        Edit1 = new QLineEdit(this);
        (new QVBoxLayout(this))->addWidget(Edit1);
    }
    QLineEdit *Edit1;
};

class EditorTest : public nvtest::ModuleTest
{
protected:
    void SetUp() override
    {
        nvtest::ModuleTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_hooks = nv::forms::formHooks();
        nv::forms::resetFormsGlobals();
        nv::shell::RegisterShellWindows();
        nv::forms::RegisterFormClass<TFDeneme>(QStringLiteral("TFDeneme"));
        nv::forms::formHooks().checkSystemPassword = nv::forms::AskSystemPassword;
        nv::core::WriteSecretSetting(QStringLiteral("Sistem"), kSystemKey, kSystemPassword);
        nv::core::ResetCaches();
        // The editors' own rights are the business of the one test that signs a group in.
        nv::core::gv().RightsCheckOn = false;
    }
    void TearDown() override
    {
        if (module) {
            nv::forms::UnregisterFormClass(QStringLiteral("TFDeneme"));
            nv::forms::formHooks() = m_hooks;
            nv::forms::resetFormsGlobals();
        }
        nvtest::ModuleTest::TearDown();
    }

    // The system password typed at the next prompt for it.
    static void typeSystemPassword(const QString &password = kSystemPassword)
    {
        nvtest::expectInput(nv::prompt::Kind::Password, QString(), password);
    }
    static void exec(const QString &sql, const nv::db::Params &params = {})
    {
        nv::core::FSDM->DB->execute(sql, params);
    }
    static QStringList column(const QString &sql)
    {
        return nvtest::firstColumn(*nv::core::FSDM->DB, sql);
    }

private:
    nv::forms::FormHooks m_hooks;
};

} // namespace shelltest
