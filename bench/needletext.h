// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// What the needle says to a screen reader at rest, for an offset from zero in
// pixels: «стрелка: 17,5 деления от нуля».
QString needleRestingText(int offsetPx);
