// SPDX-License-Identifier: GPL-3.0-or-later
#include "testpictures.h"

#include <QString>
#include <QtGlobal>

// The first call loads the set through a static initializer that runs once; later calls return the
// same object.
const PictureSet &testPictures()
{
    static PictureSet set;
    static const bool loaded = [] {
        QString error;
        if (!set.load(&error))
            qFatal("%s", qPrintable(error));
        return true;
    }();
    Q_UNUSED(loaded);
    return set;
}
