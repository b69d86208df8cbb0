// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QString>

// A text of the layout, which gives Arial by its pixel height. The layout is
// fixed in pixels, so every text uses one family with Arial's metrics, whatever
// fonts the machine has: the program's own Voltlab Sans (its Liberation Sans,
// cut down to the characters it shows), or the system's Liberation Sans.
QFont programFont(int pixelHeight, bool bold = false, bool italic = false);
// After the application object exists: loads the program's own faces, then
// maps Arial and MS Sans Serif to them.
void installFontSubstitutes();
// The family programFont() asks for.
QString programFontFamily();
// The faces installFontSubstitutes() loaded from the program's own copy.
int embeddedFacesLoaded();
