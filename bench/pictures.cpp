// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/pictures.h"

#include "platform/aheadjobs.h"

#include <QFile>
#include <QList>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdint>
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

namespace
{
using GifFile = std::unique_ptr<GifFileType, void (*)(GifFileType *)>;

// The whole file read by giflib from `src`, with a first image of a sane size.
GifFile readGif(GifSource &src, QString *error)
{
    int code = 0;
    GifFile gif(DGifOpen(&src, gifRead, &code), [](GifFileType *g) {
        int ignored = 0;
        DGifCloseFile(g, &ignored);
    });
    if (!gif) {
        setError(error, QStringLiteral("GIF: %1").arg(QString::fromUtf8(GifErrorString(code))));
        return gif;
    }
    if (DGifSlurp(gif.get()) != GIF_OK) {
        setError(error,
                 QStringLiteral("GIF: %1").arg(QString::fromUtf8(GifErrorString(gif->Error))));
        gif.reset();
    } else if (gif->ImageCount < 1 || gif->SWidth <= 0 || gif->SHeight <= 0 ||
               gif->SWidth > 16384 || gif->SHeight > 16384) {
        setError(error, QStringLiteral("GIF: no image"));
        gif.reset();
    }
    return gif;
}

// The first image's colours, its transparent entry the only clear one. A
// transparent index past the palette still means clear; any other index past
// it is damage, so `valid` says which indices may appear.
struct GifPalette {
    QList<QRgb> colours;
    std::array<bool, 256> valid{};
    int transparent = -1;
};

GifPalette gifPalette(GifFileType *gif, const ColorMapObject &map)
{
    GraphicsControlBlock gcb;
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    if (DGifSavedExtensionToGCB(gif, 0, &gcb) != GIF_OK)
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    GifPalette p;
    const int count = std::min(map.ColorCount, 256);
    p.transparent =
        gcb.TransparentColor >= 0 && gcb.TransparentColor < 256 ? gcb.TransparentColor : -1;
    p.colours = QList<QRgb>(std::max(count, p.transparent + 1), qRgba(0, 0, 0, 0));
    for (int i = 0; i < count; ++i) {
        p.colours[i] = qRgb(map.Colors[i].Red, map.Colors[i].Green, map.Colors[i].Blue);
        p.valid[size_t(i)] = true;
    }
    if (p.transparent >= 0) {
        p.colours[p.transparent] = qRgba(0, 0, 0, 0);
        p.valid[size_t(p.transparent)] = true;
    }
    return p;
}

// The palette entry that shows where a frame leaves the screen uncovered:
// clear, or white when the picture has no clear entry (added if need be);
// -1 where there is no room for one.
int uncoveredEntry(GifPalette &p)
{
    int entry = p.transparent;
    if (entry < 0)
        entry = int(p.colours.indexOf(qRgb(255, 255, 255)));
    if (entry < 0 && p.colours.size() < 256) {
        entry = int(p.colours.size());
        p.colours.append(qRgb(255, 255, 255));
    }
    return entry;
}
} // namespace

QImage decodeGif(const QByteArray &bytes, QString *error)
{
    GifSource src{&bytes, 0};
    const GifFile gif = readGif(src, error);
    if (!gif)
        return {};
    const SavedImage &frame = gif->SavedImages[0];
    const GifImageDesc &desc = frame.ImageDesc;
    const ColorMapObject *map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!map || !frame.RasterBits) {
        setError(error, QStringLiteral("GIF: no colour table"));
        return {};
    }
    // Kept as palette indices, a quarter of the memory of 32-bit pixels; the
    // bench draws them through the palette itself (bench::drawPicture) and Qt
    // reads them anywhere else.
    GifPalette palette = gifPalette(gif.get(), *map);

    // The frame clipped to the screen once, not per pixel.
    const int x0 = std::max(0, desc.Left), x1 = std::min(gif->SWidth, desc.Left + desc.Width);
    const int y0 = std::max(0, desc.Top), y1 = std::min(gif->SHeight, desc.Top + desc.Height);
    int background = palette.transparent;
    if (x0 > 0 || y0 > 0 || x1 < gif->SWidth || y1 < gif->SHeight) {
        background = uncoveredEntry(palette);
        if (background < 0) {
            setError(error, QStringLiteral("GIF: frame smaller than the picture"));
            return {};
        }
    }

    QImage image(gif->SWidth, gif->SHeight, QImage::Format_Indexed8);
    if (image.isNull()) {
        setError(error, QStringLiteral("GIF: out of memory"));
        return {};
    }
    image.setColorTable(palette.colours);
    if (background >= 0)
        image.fill(uint(background));
    // The indices are copied row by row and OR-ed together on the way: in a
    // palette of 2^n entries, as a GIF's always is, no bit above them means
    // every index has a colour. Only otherwise is each one looked up.
    const int width = x1 - x0;
    std::uint64_t seen = 0;
    for (int sy = y0; sy < y1 && width > 0; ++sy) {
        const GifByteType *raster =
            frame.RasterBits + qsizetype(sy - desc.Top) * desc.Width + (x0 - desc.Left);
        std::memcpy(image.scanLine(sy) + x0, raster, size_t(width));
        int i = 0;
        for (; i + 8 <= width; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, raster + i, sizeof word);
            seen |= word;
        }
        for (; i < width; ++i)
            seen |= raster[i];
    }
    seen |= seen >> 32;
    seen |= seen >> 16;
    seen |= seen >> 8;
    const int colours = std::min(map->ColorCount, 256);
    const bool powerOfTwo = colours > 0 && (colours & (colours - 1)) == 0;
    bool bad = false;
    if (!powerOfTwo || (unsigned(seen & 0xff) & ~unsigned(colours - 1)) != 0) {
        for (int sy = y0; sy < y1; ++sy) {
            const uchar *line = image.constScanLine(sy);
            for (int sx = x0; sx < x1; ++sx)
                bad |= !palette.valid[line[sx]];
        }
    }
    if (bad) {
        setError(error, QStringLiteral("GIF: colour index out of range"));
        return {};
    }
    return image;
}

std::vector<OpaqueRun> findOpaqueRuns(const QImage &picture)
{
    std::vector<OpaqueRun> runs;
    if (picture.format() != QImage::Format_Indexed8 || picture.width() > 0xffff ||
        picture.height() > 0xffff)
        return runs;
    std::array<bool, 256> opaque{};
    const QList<QRgb> colours = picture.colorTable();
    for (qsizetype i = 0; i < colours.size() && i < 256; ++i)
        opaque[size_t(i)] = qAlpha(colours[i]) == 255;
    const int width = picture.width(), height = picture.height();
    for (int y = 0; y < height; ++y) {
        const uchar *line = picture.constScanLine(y);
        for (int x = 0; x < width;) {
            if (!opaque[line[x]]) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < width && opaque[line[x]])
                ++x;
            runs.push_back({std::uint16_t(y), std::uint16_t(start), std::uint16_t(x - start)});
        }
    }
    runs.shrink_to_fit();
    return runs;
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

QString PictureSet::sharpFileName(Picture p)
{
    return QStringLiteral("%1@2x.%2")
        .arg(QLatin1String(name(p)), isJpeg(p) ? QStringLiteral("jpg") : QStringLiteral("gif"));
}

namespace
{
QImage decodeFile(const QString &path, QString *why)
{
    const bool jpeg = path.endsWith(QLatin1String(".jpg"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *why = file.errorString();
        return {};
    }
    const QByteArray bytes = file.readAll();
    return jpeg ? decodeJpeg(bytes, why) : decodeGif(bytes, why);
}
} // namespace

struct PictureSet::Decoded {
    QImage image;
    QString why;
};

struct PictureSet::AheadFile {
    QString path;
    AheadJobs::Ticket ticket;
    // Shared with the job, which may still run after the set is gone.
    std::shared_ptr<Decoded> result;
};

PictureSet::PictureSet(qreal ratio) : m_withSharp(ratio > 1.0) {}

PictureSet::~PictureSet() = default;

void PictureSet::askAhead(bool sharpCopies)
{
    QStringList paths;
    const auto add = [&](Picture p) {
        const QString path =
            m_aheadFolder + QLatin1Char('/') + (sharpCopies ? sharpFileName(p) : fileName(p));
        if (!paths.contains(path))
            paths << path;
    };
    for (Picture p : m_aheadFirst)
        add(p);
    for (int i = 0; i < kPictureCount; ++i)
        add(static_cast<Picture>(i));
    for (const QString &path : paths) {
        auto result = std::make_shared<Decoded>();
        const auto ticket =
            m_jobs->post([path, result] { result->image = decodeFile(path, &result->why); });
        m_ahead.push_back({path, ticket, std::move(result)});
    }
}

void PictureSet::decodeAhead(AheadJobs &jobs, std::initializer_list<Picture> first,
                             const QString &folder)
{
    m_jobs = &jobs;
    m_aheadFirst.assign(first);
    m_aheadFolder = folder;
    askAhead(false);
    if (m_withSharp)
        askAhead(true);
}

void PictureSet::setRatio(qreal ratio)
{
    const bool sharp = ratio > 1.0;
    if (sharp && !m_withSharp && m_jobs)
        askAhead(true);
    m_withSharp = sharp;
}

QImage PictureSet::read(const QString &path, QString *why) const
{
    const auto ahead = std::find_if(m_ahead.begin(), m_ahead.end(),
                                    [&](const AheadFile &f) { return f.path == path; });
    if (ahead == m_ahead.end())
        return decodeFile(path, why);
    m_jobs->wait(ahead->ticket);
    const std::shared_ptr<Decoded> done = std::move(ahead->result);
    m_ahead.erase(ahead);
    *why = done->why;
    return done->image;
}

bool PictureSet::decode(int i, QString *error) const
{
    const auto p = static_cast<Picture>(i);
    const auto fail = [&](const QString &what, const QString &why) {
        setError(error, QStringLiteral("Picture %1 cannot be read: %2").arg(what, why));
        return false;
    };
    QString why;
    if (m_images[size_t(i)].isNull()) {
        QImage image = read(m_folder + QLatin1Char('/') + fileName(p), &why);
        if (image.isNull())
            return fail(QLatin1String(name(p)), why);
        m_runs[size_t(i)].reset();
        m_images[size_t(i)] = image;
    }
    if (m_withSharp && m_sharp[size_t(i)].isNull()) {
        QImage image = read(m_folder + QLatin1Char('/') + sharpFileName(p), &why);
        const QSize logical = m_images[size_t(i)].size();
        if (!image.isNull() && image.size() != logical * 2)
            why = QStringLiteral("%1×%2, not twice %3×%4")
                      .arg(image.width())
                      .arg(image.height())
                      .arg(logical.width())
                      .arg(logical.height());
        if (image.isNull() || image.size() != logical * 2)
            return fail(sharpFileName(p), why);
        image.setDevicePixelRatio(2.0);
        m_sharpRuns[size_t(i)].reset();
        m_sharp[size_t(i)] = image;
    }
    return true;
}

const std::vector<OpaqueRun> &PictureSet::opaqueRuns(Picture p, bool sharpCopy) const
{
    auto &runs = sharpCopy ? m_sharpRuns[size_t(p)] : m_runs[size_t(p)];
    if (!runs)
        runs = findOpaqueRuns(sharpCopy ? m_sharp[size_t(p)] : m_images[size_t(p)]);
    return *runs;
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
