/*
 * Runs handlers and turns their exceptions into a false result: Abort ends silently, and any other
 * exception's text goes to the installed reporter, which by default writes to standard error.
 */
#include "platform/ui/guard.h"

#include "platform/error.h"

#include <cstdio>

namespace nv {

namespace {

void toStandardError(const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

constinit GuardReporter g_report = &toStandardError;

} // namespace

void setGuardReporter(GuardReporter reporter)
{
    // A null reporter restores the standard-error writer, so g_report is never null when called.
    g_report = reporter ? reporter : &toStandardError;
}

bool guarded(const std::function<void()> &fn)
{
    try {
        fn();
        return true;
    } catch (const Abort &) {
        return false;
    } catch (const std::exception &e) {
        // A reporter that throws is ignored, so no exception escapes from guarded.
        try {
            g_report(exceptionText(e));
        } catch (...) {
        }
        return false;
    } catch (...) {
        try {
            g_report(QStringLiteral("Unknown error"));
        } catch (...) {
        }
        return false;
    }
}

} // namespace nv
