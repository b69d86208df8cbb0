// SPDX-License-Identifier: GPL-3.0-or-later
#include "assets/builtinpictures.h"

namespace
{
// Generated at build time; the images are made on these bytes in place.
alignas(16) const unsigned char kPictures[] = {
#include "pictures.inc"
};
} // namespace

QByteArrayView builtInPictures()
{
    return QByteArrayView(reinterpret_cast<const char *>(kPictures), qsizetype(sizeof kPictures));
}
