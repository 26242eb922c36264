/*
 * Holds one process-wide translator function: Translate calls it when one is set and otherwise
 * returns the text unchanged, and setTranslator replaces it.
 */
#include "platform/text/translate.h"

namespace nv::core {

namespace {
std::function<QString(const QString &)> &translator()
{
    static std::function<QString(const QString &)> fn;
    return fn;
}
} // namespace

QString Translate(const QString &text)
{
    return translator() ? translator()(text) : text;
}

void setTranslator(std::function<QString(const QString &)> fn)
{
    translator() = std::move(fn);
}

} // namespace nv::core
