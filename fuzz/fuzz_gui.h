#pragma once
// The application object the layout engine needs for its fonts.
#include "fuzz_support.h"

#include <QGuiApplication>

namespace nvfuzz {

// An offscreen application (fonts for the layout engine), made once.
inline void ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietMessages);
    static int argc = 1;
    static char name[] = "santral-fuzz";
    static char *argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
}

} // namespace nvfuzz
