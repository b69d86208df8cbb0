// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>

// The layout is fixed in pixels, so every text uses Liberation Sans, which has
// Arial's metrics, whatever fonts the machine has.
QFont arialFont(int pixelHeight, bool bold = false, bool italic = false);
// After the application object exists: loads the program's own copy of each
// Liberation Sans face the system lacks, then maps Arial and MS Sans Serif to it.
void installFontSubstitutes();
// The faces the last installFontSubstitutes() loaded from the program's own copy.
int embeddedFacesLoaded();
