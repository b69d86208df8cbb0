// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reads the system's font configuration (fontconfig's, a good part of a
// start) as Qt's font database would when first used; done on another thread
// while the display and Qt start, it is then found read.
void readFontConfiguration();
