/*
 * Sets up each sign-in window test. SetUp clears the sign-in values, registers the shell windows,
 * swaps in an end-program hook that only counts calls in programEnds, and selects the Turkish
 * language list. TearDown restores the earlier hook, drops the language source and clears the
 * values again, in the reverse order. The static helpers write user rows straight through the
 * database, read one column back, and drive the window's code field, password field and OK button.
 * With them a test can build rows, make a window with makeWindow and sign in.
 */
#pragma once
// The sign-in window on each back end: the program-ending hook observed, the system language
// chosen, and small helpers for USER rows.
#include "core/data/fsdm.h"
#include "core/data/password_store.h"
#include "core/data/sql_helpers.h"
#include "forms/prompts/look_and_feel.h"
#include "nvtest.h"
#include "shell/login_window.h"
#include "shell/shell_windows.h"
#include "shell/signin_values.h"

#include <QLineEdit>
#include <QPushButton>
#include <memory>

namespace shelltest {

class LoginTest : public nvtest::ModuleTest
{
protected:
    void SetUp() override
    {
        nvtest::ModuleTest::SetUp();
        // A skipped or failed base set-up passes over the rest, so no hook is swapped.
        if (IsSkipped() || HasFatalFailure())
            return;
        nv::shell::resetSignInValues();
        nv::shell::RegisterShellWindows();
        // The earlier hook is kept so TearDown can put it back. The test's hook only increments
        // programEnds, so a test can count how often the window asked to end the program.
        m_previousEnd = nv::shell::setEndProgramHook([this] { ++programEnds; });
        useLanguage(true);
    }
    void TearDown() override
    {
        nv::shell::setEndProgramHook(std::move(m_previousEnd));
        nv::forms::setLanguageNameSource({});
        nv::shell::resetSignInValues();
        nvtest::ModuleTest::TearDown();
    }
    static void useLanguage(bool turkish)
    {
        // The source returns two names for Turkish and one for English. Tests switch between them
        // before making a window.
        nv::forms::setLanguageNameSource([turkish] {
            return turkish ? QStringList{"Turkish", QString::fromUtf8("Türkçe")}
                           : QStringList{"English"};
        });
    }
    std::unique_ptr<nv::shell::TFLogin> makeWindow()
    {
        return std::unique_ptr<nv::shell::TFLogin>(nv::forms::MakeForm<nv::shell::TFLogin>());
    }
    // A user row; `stored` goes to SIFRESI as it is.
    static void addUser(const QString &code, const QString &stored = {},
                        const QString &group = {}, int level = 1)
    {
        // An empty group is bound as a null QVariant, so GRUBU is written as NULL and not as an
        // empty string. The code fills both KODU and ADI.
        nv::core::FSDM->DB->execute(
            "INSERT INTO \"user\" (KODU,ADI,SIFRESI,GRUBU,YETKISI) VALUES (:k,:k,:s,:g,:y)",
            {{"k", code}, {"s", stored}, {"g", group.isEmpty() ? QVariant() : group},
             {"y", level}});
    }
    static void addGroup(const QString &code, int level)
    {
        nv::core::FSDM->DB->execute(
            "INSERT INTO \"user\" (KODU,ADI,YETKISI,YGRUBU) VALUES (:k,:k,:y,:g)",
            {{"k", code}, {"y", level}, {"g", true}});
    }
    static QString column(const QString &code, const QString &name)
    {
        return nv::core::SqlLookup("SELECT " + name + " FROM \"user\" WHERE KODU="
                                   + nv::core::SqlQuote(code));
    }
    // Types the code and password and clicks OK.
    static void signIn(nv::shell::TFLogin &w, const QString &code, const QString &password)
    {
        w.EUserKodu->setText(code);
        w.ESifre->setText(password);
        w.BtnOk->click();
    }

    int programEnds = 0;

private:
    nv::shell::EndProgramHook m_previousEnd;
};

} // namespace shelltest
