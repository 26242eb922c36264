/*
 * Keeps one Qt translator for Qt's Turkish texts: it is loaded on the first switch-on, parented to
 * the application, and kept for later switches, while g_installed tracks whether it is installed
 * now.
 */
#include "shell/qt_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace nv::shell {

namespace {
QTranslator *&translator()
{
    static QTranslator *t = nullptr;
    return t;
}
bool g_installed = false;
} // namespace

QString QtTranslationsFolder()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool SetQtTurkishTexts(bool on)
{
    if (!QCoreApplication::instance())
        return false;
    // Asking for the current state changes nothing and returns it.
    if (on == g_installed)
        return g_installed;
    if (!on) {
        QCoreApplication::removeTranslator(translator());
        g_installed = false;
        return false;
    }
    // A failed load keeps no translator, so the next switch-on tries the file again.
    if (!translator()) {
        auto *t = new QTranslator(QCoreApplication::instance());
        if (!t->load(QStringLiteral("qtbase_tr"), QtTranslationsFolder())) {
            delete t;
            return false;
        }
        translator() = t;
    }
    g_installed = QCoreApplication::installTranslator(translator());
    return g_installed;
}

bool QtTurkishTextsInstalled()
{
    return g_installed;
}

} // namespace nv::shell
