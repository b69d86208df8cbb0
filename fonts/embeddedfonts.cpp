// SPDX-License-Identifier: GPL-3.0-or-later
#include "fonts/embeddedfonts.h"

#include <cstring>

#ifdef VOLTLAB_EMBED_FONTS

namespace
{
// Generated from the cut-down faces at build time; FreeType reads them in place.
alignas(16) const unsigned char kRegular[] = {
#include "VoltlabSans-Regular.inc"
};
alignas(16) const unsigned char kBold[] = {
#include "VoltlabSans-Bold.inc"
};
alignas(16) const unsigned char kItalic[] = {
#include "VoltlabSans-Italic.inc"
};
alignas(16) const unsigned char kBoldItalic[] = {
#include "VoltlabSans-BoldItalic.inc"
};

// N is deduced from the array reference, so the length comes from the compiler and zero bytes
// inside the font don't cut it short. The view owns nothing; it stays usable because the arrays it
// is given last as long as the program.
template <std::size_t N> QByteArrayView view(const unsigned char (&bytes)[N])
{
    return QByteArrayView(reinterpret_cast<const char *>(bytes), qsizetype(N));
}
} // namespace

QByteArrayView embeddedFace(const char *style)
{
    struct Face {
        const char *style;
        QByteArrayView data;
    };
    static const Face faces[] = {
        {"Regular", view(kRegular)},
        {"Bold", view(kBold)},
        {"Italic", view(kItalic)},
        {"BoldItalic", view(kBoldItalic)},
    };
    // The whole name has to match, case included: "BoldItalic" finds its face, "Bold Italic" with
    // a space finds none. A null style must not be passed, since strcmp reads it.
    for (const Face &face : faces)
        if (std::strcmp(face.style, style) == 0)
            return face.data;
    return {};
}

#else

// Keeps the signature of the other branch, so callers build unchanged; builtIn() in
// fonts/fonts.cpp takes the empty view as its cue to use the system's family.
QByteArrayView embeddedFace(const char *)
{
    return {};
}

#endif
