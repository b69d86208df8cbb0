// SPDX-License-Identifier: GPL-3.0-or-later
#include "fonts/fontpreload.h"

#include <fontconfig/fontconfig.h>

namespace
{
bool hasCacheDir(FcConfig *config)
{
    FcStrList *dirs = FcConfigGetCacheDirs(config);
    if (!dirs)
        return false;
    const bool any = FcStrListNext(dirs) != nullptr;
    FcStrListDone(dirs);
    return any;
}
} // namespace

void FontConfigurationRelease::operator()(FcConfig *config) const
{
    FcConfigDestroy(config);
}

FontConfiguration loadFontConfiguration()
{
    // FcInit reads the configuration, then every template in fontconfig's
    // conf.avail too (some sixty files, more than a third of its start), only
    // so that fc-conflist can describe them: they choose and draw no font.
    FontConfiguration config(FcConfigCreate());
    if (config && FcConfigParseAndLoad(config.get(), nullptr, FcTrue) &&
        hasCacheDir(config.get()) && FcConfigBuildFonts(config.get()))
        return config;
    return nullptr;
}

void useFontConfiguration(FontConfiguration config)
{
    // The current configuration takes a reference of its own.
    if (config && FcConfigSetCurrent(config.get()))
        return;
    FcInit();
}
