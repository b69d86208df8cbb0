// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

typedef struct _FcConfig FcConfig;

// Reads the system's font configuration (fontconfig's, a good part of a
// start) as Qt's font database would when first used, and makes it the
// current one; done on another thread while the display and Qt start, it is
// then found read. Nothing may use fontconfig until it has returned.
void readFontConfiguration();

// The configuration FcInit would make, without the templates FcInit also
// parses only to describe them; null where FcInit would fall back on one of
// its own (no configuration it can read, no cache directory).
FcConfig *loadFontConfiguration();
