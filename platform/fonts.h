#pragma once

#include <QFont>

// The layout is fixed in pixels, so every text uses Liberation Sans, which has
// Arial's metrics, whatever fonts the machine has.
QFont arialFont(int pixelHeight, bool bold = false, bool italic = false);
void installFontSubstitutes();
