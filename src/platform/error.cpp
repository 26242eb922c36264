/*
 * Gives the text of any exception, taking an nv::Error's own QString message before what().
 */
#include "platform/error.h"

namespace nv {

QString exceptionText(const std::exception &e)
{
    if (auto *err = dynamic_cast<const Error *>(&e))
        return err->message();
    return QString::fromUtf8(e.what());
}

} // namespace nv
