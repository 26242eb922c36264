#include "platform/ui/guard.h"

#include "platform/error.h"
#include "platform/ui/prompt.h"

namespace nv {

bool guarded(const std::function<void()> &fn)
{
    try {
        fn();
        return true;
    } catch (const Abort &) {
        return false;
    } catch (const std::exception &e) {
        try {
            prompt::show(prompt::Kind::Error, exceptionText(e));
        } catch (...) {
        }
        return false;
    } catch (...) {
        try {
            prompt::show(prompt::Kind::Error, QStringLiteral("Unknown error"));
        } catch (...) {
        }
        return false;
    }
}

} // namespace nv
