// SPDX-License-Identifier: GPL-3.0-or-later
#include "testpictures.h"

#include <QGuiApplication>
#include <QString>
#include <QtGlobal>

const PictureSet &testPictures()
{
    // The set the program would make for this run's screen.
    static PictureSet set(qGuiApp ? qGuiApp->devicePixelRatio() : 1.0);
    static const bool loaded = [] {
        QString error;
        if (!set.load(&error))
            qFatal("%s", qPrintable(error));
        return true;
    }();
    Q_UNUSED(loaded);
    return set;
}
