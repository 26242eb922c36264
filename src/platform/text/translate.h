#pragma once
// The translate operation of the dictionary: texts pass unchanged until a dictionary is set.
#include <QString>
#include <functional>

namespace nv::core {

QString Translate(const QString &text);
void setTranslator(std::function<QString(const QString &)> fn);

} // namespace nv::core
