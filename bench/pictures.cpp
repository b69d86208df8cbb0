// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/pictures.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include <gif_lib.h>
#include <jpeglib.h>

namespace
{

struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void jpegFail(j_common_ptr cinfo)
{
    auto *err = reinterpret_cast<JpegError *>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

void jpegWarn(j_common_ptr cinfo, int level)
{
    // A warning (level -1) means corrupt data that libjpeg would paper over with grey.
    if (level < 0)
        jpegFail(cinfo);
}

struct GifSource {
    const QByteArray *bytes;
    qsizetype pos;
};

int gifRead(GifFileType *gif, GifByteType *buf, int len)
{
    auto *src = static_cast<GifSource *>(gif->UserData);
    const qsizetype left = src->bytes->size() - src->pos;
    const int n = int(std::min<qsizetype>(left, len));
    if (n > 0)
        std::memcpy(buf, src->bytes->constData() + src->pos, size_t(n));
    src->pos += n;
    return n;
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

namespace
{
// All state lives in the caller's frame, so nothing this frame changes after
// setjmp is lost by the longjmp out of libjpeg.
bool jpegDecodeInto(const QByteArray &bytes, jpeg_decompress_struct &cinfo, JpegError &jerr,
                    QImage &out)
{
    if (setjmp(jerr.jump))
        return false;
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char *>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    // libjpeg-turbo writes QImage's RGB32 word order itself, with an opaque
    // top byte, so the rows go straight into the image.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    cinfo.out_color_space = JCS_EXT_BGRA;
#else
    cinfo.out_color_space = JCS_EXT_ARGB;
#endif
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_components != 4 || cinfo.output_width == 0 || cinfo.output_height == 0 ||
        cinfo.output_width > 16384 || cinfo.output_height > 16384) {
        std::snprintf(jerr.message, sizeof jerr.message, "unsupported image layout");
        return false;
    }
    out = QImage(int(cinfo.output_width), int(cinfo.output_height), QImage::Format_RGB32);
    if (out.isNull()) {
        std::snprintf(jerr.message, sizeof jerr.message, "out of memory");
        return false;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out.scanLine(int(cinfo.output_scanline));
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    return true;
}
} // namespace

QImage decodeJpeg(const QByteArray &bytes, QString *error)
{
    if (bytes.isEmpty()) {
        setError(error, QStringLiteral("JPEG: no data"));
        return {};
    }
    jpeg_decompress_struct cinfo;
    JpegError jerr;
    jerr.message[0] = '\0';
    cinfo.err = jpeg_std_error(&jerr.mgr);
    jerr.mgr.error_exit = jpegFail;
    jerr.mgr.emit_message = jpegWarn;
    QImage image;
    const bool ok = jpegDecodeInto(bytes, cinfo, jerr, image);
    jpeg_destroy_decompress(&cinfo);
    if (!ok) {
        setError(error, QStringLiteral("JPEG: %1").arg(QString::fromLocal8Bit(jerr.message)));
        return {};
    }
    return image;
}

QImage decodeGif(const QByteArray &bytes, QString *error)
{
    GifSource src{&bytes, 0};
    int code = 0;
    std::unique_ptr<GifFileType, void (*)(GifFileType *)> gif(DGifOpen(&src, gifRead, &code),
                                                              [](GifFileType *g) {
                                                                  int ignored = 0;
                                                                  DGifCloseFile(g, &ignored);
                                                              });
    if (!gif) {
        setError(error, QStringLiteral("GIF: %1").arg(QString::fromUtf8(GifErrorString(code))));
        return {};
    }
    if (DGifSlurp(gif.get()) != GIF_OK) {
        setError(error,
                 QStringLiteral("GIF: %1").arg(QString::fromUtf8(GifErrorString(gif->Error))));
        return {};
    }
    if (gif->ImageCount < 1 || gif->SWidth <= 0 || gif->SHeight <= 0 || gif->SWidth > 16384 ||
        gif->SHeight > 16384) {
        setError(error, QStringLiteral("GIF: no image"));
        return {};
    }
    const SavedImage &frame = gif->SavedImages[0];
    const GifImageDesc &desc = frame.ImageDesc;
    const ColorMapObject *map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!map || !frame.RasterBits) {
        setError(error, QStringLiteral("GIF: no colour table"));
        return {};
    }
    GraphicsControlBlock gcb;
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    if (DGifSavedExtensionToGCB(gif.get(), 0, &gcb) != GIF_OK)
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;

    // Alpha is 0 or 255 only, so the premultiplied words equal the plain ones;
    // premultiplied is what the raster engine blends fastest.
    QImage image(gif->SWidth, gif->SHeight, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        setError(error, QStringLiteral("GIF: out of memory"));
        return {};
    }
    image.fill(gcb.TransparentColor != NO_TRANSPARENT_COLOR ? qRgba(0, 0, 0, 0)
                                                            : qRgb(255, 255, 255));
    // One word per palette index; indices past the table are marked so a single
    // test per pixel catches them.
    constexpr quint32 kBadIndex = 0x00ffffffu; // not premultiplied, so never a real colour
    std::array<quint32, 256> colours;
    colours.fill(kBadIndex);
    for (int i = 0; i < std::min(map->ColorCount, 256); ++i)
        colours[size_t(i)] = qRgb(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue);
    if (gcb.TransparentColor >= 0 && gcb.TransparentColor < 256)
        colours[size_t(gcb.TransparentColor)] = 0;
    // The frame clipped to the screen once, not per pixel.
    const int x0 = std::max(0, desc.Left), x1 = std::min(image.width(), desc.Left + desc.Width);
    const int y0 = std::max(0, desc.Top), y1 = std::min(image.height(), desc.Top + desc.Height);
    quint32 bad = 0;
    for (int sy = y0; sy < y1; ++sy) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(sy));
        const GifByteType *raster = frame.RasterBits + qsizetype(sy - desc.Top) * desc.Width;
        for (int sx = x0; sx < x1; ++sx) {
            const quint32 c = colours[raster[sx - desc.Left]];
            bad |= c == kBadIndex;
            line[sx] = c;
        }
    }
    if (bad) {
        setError(error, QStringLiteral("GIF: colour index out of range"));
        return {};
    }
    return image;
}

const char *PictureSet::name(Picture p)
{
    static const char *const names[kPictureCount] = {
        "Img_akum", "Img_vk0", "Img_vk1", "Img_l1",  "Img_l0",  "Img_Rm", "Img_kluch",
        "Img_amp",  "Img_str", "Img_sh1", "Img_sh2", "Img_sh3", "Image1", "Image2"};
    return names[static_cast<int>(p)];
}

namespace
{
bool isJpeg(Picture p)
{
    return p == Picture::Img_vk0 || p == Picture::Img_vk1 || p == Picture::Img_Rm ||
           p == Picture::Img_amp || p == Picture::Image2;
}
} // namespace

QString PictureSet::fileName(Picture p)
{
    return QStringLiteral("%1.%2").arg(QLatin1String(name(p)),
                                       isJpeg(p) ? QStringLiteral("jpg") : QStringLiteral("gif"));
}

bool PictureSet::decode(int i, QString *error) const
{
    if (!m_images[size_t(i)].isNull())
        return true;
    const auto p = static_cast<Picture>(i);
    QFile file(m_folder + QLatin1Char('/') + fileName(p));
    QString why;
    QImage image;
    if (!file.open(QIODevice::ReadOnly)) {
        why = file.errorString();
    } else {
        const QByteArray bytes = file.readAll();
        image = isJpeg(p) ? decodeJpeg(bytes, &why) : decodeGif(bytes, &why);
    }
    if (image.isNull()) {
        setError(error,
                 QStringLiteral("Picture %1 cannot be read: %2").arg(QLatin1String(name(p)), why));
        return false;
    }
    m_images[size_t(i)] = image;
    return true;
}

bool PictureSet::load(QString *error, const QString &folder)
{
    m_folder = folder;
    return loadRemaining(error);
}

bool PictureSet::loadFirst(QString *error, std::initializer_list<Picture> now,
                           const QString &folder)
{
    m_folder = folder;
    for (Picture p : now)
        if (!decode(static_cast<int>(p), error))
            return false;
    return true;
}

bool PictureSet::loadRemaining(QString *error) const
{
    for (int i = 0; i < kPictureCount; ++i)
        if (!decode(i, error))
            return false;
    return true;
}
