// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/embeddedfonts.h"

#include <cstring>

#ifdef VOLTLAB_FONT_DIR

// The faces go into .lrodata, which the linker puts in a segment of its own
// at the end of the program, so no page of them is read in or counted as the
// program's memory unless a face is really loaded. Kept among the other
// read-only data, they shared pages with data read at every start.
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

VOLTLAB_EMBED_FACE(voltlab_face_regular, "LiberationSans-Regular.ttf")
VOLTLAB_EMBED_FACE(voltlab_face_bold, "LiberationSans-Bold.ttf")
VOLTLAB_EMBED_FACE(voltlab_face_italic, "LiberationSans-Italic.ttf")
VOLTLAB_EMBED_FACE(voltlab_face_bold_italic, "LiberationSans-BoldItalic.ttf")

QByteArrayView embeddedFace(const char *file)
{
    struct Face {
        const char *file;
        const char *begin;
        const char *end;
    };
    static const Face faces[] = {
        {"LiberationSans-Regular.ttf", voltlab_face_regular_begin, voltlab_face_regular_end},
        {"LiberationSans-Bold.ttf", voltlab_face_bold_begin, voltlab_face_bold_end},
        {"LiberationSans-Italic.ttf", voltlab_face_italic_begin, voltlab_face_italic_end},
        {"LiberationSans-BoldItalic.ttf", voltlab_face_bold_italic_begin,
         voltlab_face_bold_italic_end},
    };
    for (const Face &face : faces)
        if (std::strcmp(face.file, file) == 0)
            return QByteArrayView(face.begin, face.end - face.begin);
    return {};
}

#else

QByteArrayView embeddedFace(const char *)
{
    return {};
}

#endif
