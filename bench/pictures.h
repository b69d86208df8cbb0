// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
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

// Decoders for the embedded files, straight into the formats the surfaces draw
// fastest. On failure they return a null image and say why in *error; they
// never crash on truncated or corrupted bytes.
// The result is RGB32.
QImage decodeJpeg(const QByteArray &bytes, QString *error);
// The result is Indexed8: one byte per pixel through the GIF's palette, whose
// transparent entry becomes the one with alpha 0.
QImage decodeGif(const QByteArray &bytes, QString *error);

// A row's stretch of opaque pixels in a palette picture.
struct OpaqueRun {
    std::uint16_t y, x, length;
};
// The opaque runs of a palette (Indexed8) picture, row by row and left to
// right: what drawing it over a surface has to copy. Empty for other formats.
std::vector<OpaqueRun> findOpaqueRuns(const QImage &picture);

class AheadJobs;

class PictureSet
{
public:
    // `ratio` is the device pixel ratio the pictures are shown at: above 1 the
    // copies drawn at twice the size are decoded as well, and sharp() gives them.
    explicit PictureSet(qreal ratio = 1.0);
    ~PictureSet();
    PictureSet(const PictureSet &) = delete;
    PictureSet &operator=(const PictureSet &) = delete;

    // Queues the decoding of every picture of the folder on `jobs`, `first`
    // first, so that loading them later mostly finds them done; `jobs` must
    // outlive the loading. Before any window exists the ratio is not known
    // yet: setRatio() adds the sharp copies when it is above 1.
    void decodeAhead(AheadJobs &jobs, std::initializer_list<Picture> first,
                     const QString &folder = QStringLiteral(":/pictures"));
    void setRatio(qreal ratio);

    // Decodes every picture from the folder (the built-in one by default);
    // false with a message naming the picture that failed.
    bool load(QString *error, const QString &folder = QStringLiteral(":/pictures"));
    // Decodes only the pictures needed now; loadRemaining() decodes the others
    // from the same folder when they are first needed.
    bool loadFirst(QString *error, std::initializer_list<Picture> now,
                   const QString &folder = QStringLiteral(":/pictures"));
    // The set stays the same pictures; only their decoding is put off.
    bool loadRemaining(QString *error) const;
    // A picture not decoded yet is a null image.
    const QImage &get(Picture p) const { return m_images[static_cast<int>(p)]; }
    // The copy drawn at twice the size, of device pixel ratio 2 and the same
    // logical size; a null image when the set was made for a ratio of 1.
    const QImage &sharp(Picture p) const { return m_sharp[static_cast<int>(p)]; }
    // What a surface or a screen of device pixel ratio `ratio` shows: the
    // sharp copy above 1 where there is one, the picture itself otherwise.
    const QImage &forRatio(Picture p, qreal ratio) const
    {
        return ratio > 1.0 && !sharp(p).isNull() ? sharp(p) : get(p);
    }
    // The opaque runs of a palette picture (of its sharp copy when `sharpCopy`),
    // in its own pixels, found when first asked for (only the bench's pictures
    // ever are).
    const std::vector<OpaqueRun> &opaqueRuns(Picture p, bool sharpCopy = false) const;

    static const char *name(Picture p);
    static QString fileName(Picture p);
    // The sharp copy's file: the picture's name with "@2x" before the extension.
    static QString sharpFileName(Picture p);
    static QString resourcePath(Picture p) { return QStringLiteral(":/pictures/") + fileName(p); }

private:
    bool decode(int i, QString *error) const;
    QImage read(const QString &path, QString *why) const;
    void askAhead(bool sharpCopies);

    QString m_folder = QStringLiteral(":/pictures");
    bool m_withSharp;
    struct Decoded;
    struct AheadFile;
    AheadJobs *m_jobs = nullptr;
    std::vector<Picture> m_aheadFirst;
    QString m_aheadFolder;
    mutable std::vector<AheadFile> m_ahead;
    mutable std::array<QImage, kPictureCount> m_images;
    mutable std::array<QImage, kPictureCount> m_sharp;
    mutable std::array<std::optional<std::vector<OpaqueRun>>, kPictureCount> m_runs;
    mutable std::array<std::optional<std::vector<OpaqueRun>>, kPictureCount> m_sharpRuns;
};
