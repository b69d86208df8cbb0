#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <array>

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
// A GIF's transparent palette entry becomes alpha 0; the result is premultiplied ARGB32.
QImage decodeGif(const QByteArray &bytes, QString *error);

class PictureSet
{
public:
    // Decodes every picture from the folder (the built-in one by default);
    // false with a message naming the picture that failed.
    bool load(QString *error, const QString &folder = QStringLiteral(":/pictures"));
    const QImage &get(Picture p) const { return m_images[static_cast<int>(p)]; }

    static const char *name(Picture p);
    static QString fileName(Picture p);
    static QString resourcePath(Picture p) { return QStringLiteral(":/pictures/") + fileName(p); }

private:
    std::array<QImage, kPictureCount> m_images;
};
