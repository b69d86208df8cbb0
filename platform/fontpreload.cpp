// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/fontpreload.h"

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

FcConfig *loadFontConfiguration()
{
    // FcInit reads the configuration, then every template in fontconfig's
    // conf.avail too (some sixty files, more than a third of its start), only
    // so that fc-conflist can describe them: they choose and draw no font.
    FcConfig *config = FcConfigCreate();
    if (!config)
        return nullptr;
    if (FcConfigParseAndLoad(config, nullptr, FcTrue) && hasCacheDir(config) &&
        FcConfigBuildFonts(config))
        return config;
    FcConfigDestroy(config);
    return nullptr;
}

void readFontConfiguration()
{
    if (FcConfig *config = loadFontConfiguration()) {
        const bool made = FcConfigSetCurrent(config);
        // The current configuration holds a reference of its own.
        FcConfigDestroy(config);
        if (made)
            return;
    }
    FcInit();
}
