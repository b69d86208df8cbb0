// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>

// The program's own copy of a Liberation Sans face, by its file name
// ("LiberationSans-Bold.ttf"); empty when the program was built without them.
QByteArrayView embeddedFace(const char *file);
