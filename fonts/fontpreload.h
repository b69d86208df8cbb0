// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

typedef struct _FcConfig FcConfig;

struct FontConfigurationRelease {
    void operator()(FcConfig *config) const;
};
using FontConfiguration = std::unique_ptr<FcConfig, FontConfigurationRelease>;

// The system's font configuration (fontconfig's, a good part of a start) as
// FcInit makes it, without the templates FcInit also parses only to describe
// them; null where FcInit would fall back on one of its own (no configuration
// it can read, no cache directory). It only reads files, so it is read on
// another thread while the display and Qt start.
FontConfiguration loadFontConfiguration();

// Makes it the configuration Qt's font database reads when first used (with
// null, FcInit makes its own). On the thread that uses fonts, before it does:
// replacing the configuration beside a thread that uses it would not be safe.
void useFontConfiguration(FontConfiguration config);
