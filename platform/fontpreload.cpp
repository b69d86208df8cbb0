// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/fontpreload.h"

#include <fontconfig/fontconfig.h>

void readFontConfiguration()
{
    FcInit();
}
