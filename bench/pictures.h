// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// The fourteen built-in pictures, named as on the form.
enum class Picture {
    Img_akum,
    Img_vk0,
    Img_vk1,
    Img_l1,
    Img_l0,
    Img_Rm,
    Img_kluch,
    Img_amp,
    Img_str,
    Img_sh1,
    Img_sh2,
    Img_sh3,
    Image1,
    Image2,
};
constexpr int kPictureCount = 14;

// A row's stretch of opaque pixels in a palette picture.
struct OpaqueRun {
    std::uint16_t y, x, length;
};
// The opaque runs of a palette (Indexed8) picture, row by row and left to
// right: what drawing it over a surface has to copy. Empty for other formats.
std::vector<OpaqueRun> findOpaqueRuns(const QImage &picture);

// The pictures, decoded when the program was built: the JPEGs as RGB32, the
// GIFs as Indexed8, one byte per pixel through the GIF's palette (padded to
// 256 entries), whose transparent entry is the one with alpha 0. Each image
// is made on the built-in bytes in place, so loading copies and decodes
// nothing.
class PictureSet
{
public:
    PictureSet() = default;
    PictureSet(const PictureSet &) = delete;
    PictureSet &operator=(const PictureSet &) = delete;

    // Takes the pictures from `baked` (scripts/bake-pictures' layout: the
    // fourteen, then their sharp copies), which must outlive the set; the
    // built-in ones by default. False, with a message naming the picture that
    // cannot be read, where the bytes do not hold the set.
    bool load(QString *error);
    bool load(QString *error, QByteArrayView baked);
    // A null image before a load.
    const QImage &get(Picture p) const { return m_images[static_cast<int>(p)]; }
    // The copy drawn at twice the size, of device pixel ratio 2 and the same
    // logical size.
    const QImage &sharp(Picture p) const { return m_sharp[static_cast<int>(p)]; }
    // What a surface or a screen of device pixel ratio `ratio` shows: the
    // sharp copy above 1, the picture itself otherwise.
    const QImage &forRatio(Picture p, qreal ratio) const
    {
        return ratio > 1.0 && !sharp(p).isNull() ? sharp(p) : get(p);
    }
    // The opaque runs of a palette picture (of its sharp copy when `sharpCopy`),
    // in its own pixels, found when first asked for (only the bench's pictures
    // ever are).
    const std::vector<OpaqueRun> &opaqueRuns(Picture p, bool sharpCopy = false) const;

    static const char *name(Picture p);
    // The artwork each picture was decoded from (assets/).
    static QString fileName(Picture p);
    // The sharp copy's: the picture's name with "@2x" before the extension.
    static QString sharpFileName(Picture p);

private:
    std::array<QImage, kPictureCount> m_images;
    std::array<QImage, kPictureCount> m_sharp;
    mutable std::array<std::optional<std::vector<OpaqueRun>>, kPictureCount> m_runs;
    mutable std::array<std::optional<std::vector<OpaqueRun>>, kPictureCount> m_sharpRuns;
};
