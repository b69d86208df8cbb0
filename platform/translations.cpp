// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

// Each function loads a catalogue into a translator owned by the application and deletes it if
// loading or installing fails.
bool installProgramTexts(QCoreApplication &app)
{
    // One per application object: a test may make a second one later.
    static QPointer<QTranslator> installed;
    // The pointer clears itself when an earlier application deletes its translator, so the next
    // one loads afresh.
    if (installed && installed->parent() == &app)
        return true;
    auto *texts = new QTranslator(&app);
    if (texts->load(QStringLiteral(":/i18n/voltlab_ru.qm")) &&
        QCoreApplication::installTranslator(texts)) {
        installed = texts;
        return true;
    }
    delete texts;
    return false;
}

bool installQtTranslations(QCoreApplication &app)
{
    // Its failure doesn't change the result; Qt searches the translator installed last first, so
    // qtbase comes before it.
    installProgramTexts(app);
    auto *qtbase = new QTranslator(&app);
    if (qtbase->load(QStringLiteral("qtbase_ru"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(qtbase))
        return true;
    delete qtbase;
    return false;
}
