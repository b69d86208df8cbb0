// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/pictures.h"

#include "assets/builtinpictures.h"

#include <QList>

#include <cstring>

namespace
{
// scripts/bake-pictures' layout, every number little-endian.
constexpr char kMagic[4] = {'V', 'L', 'P', 'X'};
// A blob of a different version is refused by load, so a change of layout has to change this
// number too.
constexpr std::uint32_t kVersion = 2;
// The header is magic, version and entry count, four bytes each. Entry 3 therefore starts at 12 +
// 3 * 20 = 72, and the first sharp copy, entry 14, at 292.
constexpr qsizetype kHeaderSize = 12, kEntrySize = 20;
enum Format : std::uint8_t { Indexed8 = 1, Rgb32 = 2 };

// Put together byte by byte, so it works at any alignment and on a host of either byte order. The
// casts come before the shifts to keep the top byte out of a signed int's sign bit.
std::uint32_t le32(const uchar *p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

std::uint16_t le16(const uchar *p)
{
    return std::uint16_t(p[0] | p[1] << 8);
}

// Picture `index` of `baked`, made on its bytes in place; a null image, and
// why in *why, where its entry does not fit the bytes.
QImage bakedImage(QByteArrayView baked, int index, QString *why)
{
    const auto *bytes = reinterpret_cast<const uchar *>(baked.data());
    const qsizetype size = baked.size();
    const qsizetype at = kHeaderSize + qsizetype(index) * kEntrySize;
    // Checked before any field is read: the reads below rely on all 20 bytes of the entry being
    // there.
    if (at + kEntrySize > size) {
        *why = QStringLiteral("not in the built-in pictures");
        return {};
    }
    const uchar *e = bytes + at;
    const std::uint32_t pixels = le32(e), palette = le32(e + 4);
    const int width = le16(e + 8), height = le16(e + 10), colours = le16(e + 12);
    const std::uint8_t format = e[14];
    const std::uint32_t stride = le32(e + 16);
    // In 64 bits, so that no offset wraps where qsizetype has 32.
    const std::uint64_t end = std::uint64_t(size);
    // The least a row can take: 5 pixels need 5 bytes as Indexed8 and 20 as RGB32. The
    // multiple-of-4 rule below then raises the former to 8.
    const std::uint64_t minStride = format == Rgb32 ? std::uint64_t(width) * 4 : width;
    // Rows on 4 bytes, as QImage keeps its own; RGB32 words on their own boundary.
    const bool laidOut =
        (format == Indexed8 && colours == 256) || (format == Rgb32 && colours == 0);
    // The alignment test is on the address, not the offset alone, since the array itself may start
    // anywhere. The palette's extent is tested for RGB32 too, where it has no entries.
    if (!laidOut || width == 0 || height == 0 || stride < minStride || stride % 4 != 0 ||
        (reinterpret_cast<quintptr>(bytes) + pixels) % 4 != 0 ||
        std::uint64_t(palette) + 4 * std::uint64_t(colours) > end ||
        std::uint64_t(pixels) + std::uint64_t(stride) * std::uint64_t(height) > end) {
        *why = QStringLiteral("its entry in the built-in pictures is damaged");
        return {};
    }
    // Indexed8 needs no such copy: its pixels are single bytes, and its palette goes through le32
    // below.
    if (format == Rgb32 && Q_BYTE_ORDER == Q_BIG_ENDIAN) {
        // The words are stored little-endian: turned round into a copy.
        QImage image(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < width; ++x)
                line[x] = le32(bytes + pixels + qsizetype(y) * stride + 4 * x);
        }
        return image;
    }
    // Made from const bytes, the image is read-only over them: writing to its pixels would first
    // detach it into a copy.
    QImage image(bytes + pixels, width, height, qsizetype(stride),
                 format == Rgb32 ? QImage::Format_RGB32 : QImage::Format_Indexed8);
    if (format == Indexed8) {
        QList<QRgb> table(colours);
        for (int i = 0; i < colours; ++i)
            table[i] = le32(bytes + palette + 4 * i);
        image.setColorTable(table);
    }
    return image;
}
} // namespace

std::vector<OpaqueRun> findOpaqueRuns(const QImage &picture)
{
    std::vector<OpaqueRun> runs;
    // OpaqueRun keeps its numbers in 16 bits, so a larger picture gets no runs rather than wrapped
    // ones.
    if (picture.format() != QImage::Format_Indexed8 || picture.width() > 0xffff ||
        picture.height() > 0xffff)
        return runs;
    // One flag for each value a pixel byte can have, so the look-up below stays in range. An index
    // beyond the colour table counts as not opaque.
    std::array<bool, 256> opaque{};
    const QList<QRgb> colours = picture.colorTable();
    for (qsizetype i = 0; i < colours.size() && i < 256; ++i)
        opaque[size_t(i)] = qAlpha(colours[i]) == 255;
    const int width = picture.width(), height = picture.height();
    for (int y = 0; y < height; ++y) {
        const uchar *line = picture.constScanLine(y);
        // The body moves x itself, past one clear pixel or a whole run. Flags 0 1 1 0 1 in row y
        // give {y, 1, 2} and {y, 4, 1}.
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
    // In the order of the enum, whose value is the index here and the entry number in the baked
    // set.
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

const std::vector<OpaqueRun> &PictureSet::opaqueRuns(Picture p, bool sharpCopy) const
{
    // Filled from a const method without a lock, so first calls on one set must not overlap. An
    // empty list is kept as an answer too; the reference holds until the next load.
    auto &runs = sharpCopy ? m_sharpRuns[size_t(p)] : m_runs[size_t(p)];
    if (!runs)
        runs = findOpaqueRuns(sharpCopy ? m_sharp[size_t(p)] : m_images[size_t(p)]);
    return *runs;
}

bool PictureSet::load(QString *error)
{
    return load(error, builtInPictures());
}

bool PictureSet::load(QString *error, QByteArrayView baked)
{
    // A failed load leaves the set empty, dropping whatever an earlier load had put there.
    const auto fail = [&](const QString &what, const QString &why) {
        if (error)
            *error = QStringLiteral("Picture %1 cannot be read: %2").arg(what, why);
        m_images = {};
        m_sharp = {};
        m_runs = {};
        m_sharpRuns = {};
        return false;
    };
    const auto *bytes = reinterpret_cast<const uchar *>(baked.data());
    // The size test comes first, so the magic, version and count are read only where 12 bytes
    // exist.
    if (baked.size() < kHeaderSize || std::memcmp(bytes, kMagic, 4) != 0 ||
        le32(bytes + 4) != kVersion || le32(bytes + 8) != 2 * kPictureCount)
        return fail(
            QLatin1String(name(Picture::Img_akum)),
            QStringLiteral("the built-in pictures are not a set of %1").arg(2 * kPictureCount));
    for (int i = 0; i < kPictureCount; ++i) {
        const auto p = static_cast<Picture>(i);
        QString why;
        QImage image = bakedImage(baked, i, &why);
        if (image.isNull())
            return fail(QLatin1String(name(p)), why);
        // Where this fails, `why` already holds the reason; the size message replaces it only for
        // an image that was made. A 100×50 picture needs a 200×100 copy.
        QImage sharp = bakedImage(baked, kPictureCount + i, &why);
        if (!sharp.isNull() && sharp.size() != image.size() * 2)
            why = QStringLiteral("%1×%2, not twice %3×%4")
                      .arg(sharp.width())
                      .arg(sharp.height())
                      .arg(image.width())
                      .arg(image.height());
        if (sharp.isNull() || sharp.size() != image.size() * 2)
            return fail(sharpFileName(p), why);
        sharp.setDevicePixelRatio(2.0);
        m_images[size_t(i)] = image;
        m_sharp[size_t(i)] = sharp;
        // Runs found for an earlier load describe other pixels, so they are looked for afresh.
        m_runs[size_t(i)].reset();
        m_sharpRuns[size_t(i)].reset();
    }
    return true;
}
