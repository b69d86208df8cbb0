// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

// Loads Qt's Russian texts from Qt's own translations directory; the translator lives as the
// application's child, or is deleted if loading or installing fails.
bool installQtTranslations(QCoreApplication &app)
{
    auto *qtbase = new QTranslator(&app);
    if (qtbase->load(QStringLiteral("qtbase_ru"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(qtbase))
        return true;
    delete qtbase;
    return false;
}
