// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/embeddedfonts.h"

#include <cstring>

#ifdef VOLTLAB_FONT_DIR

// The faces go into .lrodata, which the linker puts in a segment of its own
// at the end of the program: kept among the other read-only data, they shared
// pages with data read at every start.
#define VOLTLAB_EMBED_FACE(symbol, file)                                                           \
    asm(".pushsection .lrodata.voltlab_fonts, \"a\", @progbits\n"                                  \
        ".balign 16\n"                                                                             \
        ".globl " #symbol "_begin\n"                                                               \
        ".hidden " #symbol "_begin\n" #symbol "_begin:\n"                                          \
        ".incbin \"" VOLTLAB_FONT_DIR "/" file "\"\n"                                              \
        ".globl " #symbol "_end\n"                                                                 \
        ".hidden " #symbol "_end\n" #symbol "_end:\n"                                              \
        ".popsection\n");                                                                          \
    extern "C" const char symbol##_begin[];                                                        \
    extern "C" const char symbol##_end[];

// Each use has the assembler copy one font file between two labels, so the file must be there when
// this source is built. The labels are declared as arrays because their addresses are what
// matters, and extern "C" keeps their names as the assembly spells them. Being hidden, they are
// not exported from the finished program.
VOLTLAB_EMBED_FACE(voltlab_face_regular, "VoltlabSans-Regular.ttf")
VOLTLAB_EMBED_FACE(voltlab_face_bold, "VoltlabSans-Bold.ttf")
VOLTLAB_EMBED_FACE(voltlab_face_italic, "VoltlabSans-Italic.ttf")
VOLTLAB_EMBED_FACE(voltlab_face_bold_italic, "VoltlabSans-BoldItalic.ttf")

QByteArrayView embeddedFace(const char *style)
{
    struct Face {
        const char *style;
        const char *begin;
        const char *end;
    };
    // Holds only addresses, so no font data is copied here. Each begin must stand beside the end
    // of the same face, as the length is worked out from the pair.
    static const Face faces[] = {
        {"Regular", voltlab_face_regular_begin, voltlab_face_regular_end},
        {"Bold", voltlab_face_bold_begin, voltlab_face_bold_end},
        {"Italic", voltlab_face_italic_begin, voltlab_face_italic_end},
        {"BoldItalic", voltlab_face_bold_italic_begin, voltlab_face_bold_italic_end},
    };
    // The length is the distance between the two labels. Alignment padding goes in before a begin
    // label, so it is never counted as part of a face.
    for (const Face &face : faces)
        if (std::strcmp(face.style, style) == 0)
            return QByteArrayView(face.begin, face.end - face.begin);
    // A name outside the table gives an empty view, not an error, so callers have to test for it
    // before using the data.
    return {};
}

#else

// The name is ignored: without the fonts built in, every request gets the same empty view.
QByteArrayView embeddedFace(const char *)
{
    return {};
}

#endif
