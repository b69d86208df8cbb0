// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>

// The program's own face of Voltlab Sans in a style ("Regular", "Bold",
// "Italic", "BoldItalic"); empty when the program was built without its font.
QByteArrayView embeddedFace(const char *style);
