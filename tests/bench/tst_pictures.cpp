// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in pictures: each decodes to its size and transparency, and the
// decoders turn damaged bytes into an error rather than a crash.
#include "bench/pictures.h"
#include "platform/aheadjobs.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

#include <gif_lib.h>

namespace
{
QByteArray bytesOf(Picture p)
{
    QFile f(PictureSet::resourcePath(p));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Writes the whole set into dir with one picture cut in half, or left out.
bool writeSetWithBroken(const QString &dir, Picture broken, bool missing)
{
    for (int i = 0; i < kPictureCount; ++i) {
        const auto p = static_cast<Picture>(i);
        if (p == broken && missing)
            continue;
        QByteArray bytes = bytesOf(p);
        if (p == broken)
            bytes.truncate(bytes.size() / 2);
        QFile out(QDir(dir).filePath(PictureSet::fileName(p)));
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            return false;
    }
    return true;
}

bool isJpegName(Picture p)
{
    return PictureSet::resourcePath(p).endsWith(QLatin1String(".jpg"));
}

QImage decode(Picture p, const QByteArray &bytes, QString *error)
{
    return isJpegName(p) ? decodeJpeg(bytes, error) : decodeGif(bytes, error);
}

int transparentPixels(const QImage &img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += qAlpha(img.pixel(x, y)) == 0;
    return n;
}

const PictureSet &testSet()
{
    static PictureSet set;
    static const bool ok = set.load(nullptr);
    Q_UNUSED(ok);
    return set;
}

bool isDark(QRgb c)
{
    return qAlpha(c) == 255 && qGray(c) < 110;
}
} // namespace

Q_DECLARE_METATYPE(Picture)

class TestPictures : public QObject
{
    Q_OBJECT
private slots:
    void sizesAndTransparency_data();
    void sizesAndTransparency();
    void wholeSetLoads();
    void gifsAgreeWithQtsReader_data();
    void gifsAgreeWithQtsReader();
    void gifFrameSmallerThanThePicture_data();
    void gifFrameSmallerThanThePicture();
    void gifIndicesPastThePalette_data();
    void gifIndicesPastThePalette();
    void opaqueRunsOfAPalettePicture();
    void brokenPictureIsNamed_data();
    void brokenPictureIsNamed();
    void laterPicturesDecodeWhenAskedFor();
    void decodedAheadAsDecodedHere_data();
    void decodedAheadAsDecodedHere();
    void meterScaleMarks();
    void needleIsTaperedAndCentred();
    void plugTopLeftIsThePlug();
    void damagedBytesGiveAnError_data();
    void damagedBytesGiveAnError();
    void corruptedBytesNeverCrash_data();
    void corruptedBytesNeverCrash();
};

void TestPictures::sizesAndTransparency_data()
{
    QTest::addColumn<Picture>("picture");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("transparent");
    QTest::newRow("Img_akum") << Picture::Img_akum << QSize(166, 146) << true;
    QTest::newRow("Img_vk0") << Picture::Img_vk0 << QSize(103, 103) << false;
    QTest::newRow("Img_vk1") << Picture::Img_vk1 << QSize(103, 103) << false;
    QTest::newRow("Img_l1") << Picture::Img_l1 << QSize(127, 142) << true;
    QTest::newRow("Img_l0") << Picture::Img_l0 << QSize(53, 69) << false;
    QTest::newRow("Img_Rm") << Picture::Img_Rm << QSize(228, 109) << false;
    QTest::newRow("Img_kluch") << Picture::Img_kluch << QSize(17, 37) << true;
    QTest::newRow("Img_amp") << Picture::Img_amp << QSize(248, 159) << false;
    QTest::newRow("Img_str") << Picture::Img_str << QSize(10, 42) << true;
    QTest::newRow("Img_sh1") << Picture::Img_sh1 << QSize(302, 177) << true;
    QTest::newRow("Img_sh2") << Picture::Img_sh2 << QSize(302, 177) << true;
    QTest::newRow("Img_sh3") << Picture::Img_sh3 << QSize(302, 177) << true;
    QTest::newRow("Image1") << Picture::Image1 << QSize(496, 124) << true;
    QTest::newRow("Image2") << Picture::Image2 << QSize(234, 236) << false;
}

void TestPictures::sizesAndTransparency()
{
    QFETCH(Picture, picture);
    QFETCH(QSize, size);
    QFETCH(bool, transparent);
    const QByteArray bytes = bytesOf(picture);
    QVERIFY(!bytes.isEmpty());
    QString error;
    const QImage img = decode(picture, bytes, &error);
    QVERIFY2(!img.isNull(), qPrintable(error));
    QCOMPARE(img.size(), size);
    const int clear = transparentPixels(img);
    if (transparent) {
        QVERIFY(clear > 0);
        QVERIFY(clear < size.width() * size.height());
    } else {
        QCOMPARE(clear, 0);
    }
    // Binary transparency: no half-transparent fringe.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const int a = qAlpha(img.pixel(x, y));
            QVERIFY(a == 0 || a == 255);
        }
}

void TestPictures::wholeSetLoads()
{
    PictureSet set;
    QString error;
    QVERIFY2(set.load(&error), qPrintable(error));
    for (int i = 0; i < kPictureCount; ++i)
        QVERIFY(!set.get(static_cast<Picture>(i)).isNull());
}

void TestPictures::gifsAgreeWithQtsReader_data()
{
    QTest::addColumn<Picture>("picture");
    for (int i = 0; i < kPictureCount; ++i)
        if (!isJpegName(static_cast<Picture>(i)))
            QTest::newRow(PictureSet::name(static_cast<Picture>(i))) << static_cast<Picture>(i);
}

// Qt's own GIF reader is the second opinion on every pixel; the set keeps the
// palette indices, one byte a pixel, with the clear entry the only clear one.
void TestPictures::gifsAgreeWithQtsReader()
{
    QFETCH(Picture, picture);
    const QByteArray bytes = bytesOf(picture);
    QString error;
    const QImage mine = decodeGif(bytes, &error);
    QVERIFY2(!mine.isNull(), qPrintable(error));
    QCOMPARE(mine.format(), QImage::Format_Indexed8);
    QImage qt;
    QVERIFY(qt.loadFromData(bytes, "GIF"));
    QCOMPARE(mine.size(), qt.size());
    for (int y = 0; y < mine.height(); ++y)
        for (int x = 0; x < mine.width(); ++x) {
            const QRgb a = mine.pixel(x, y);
            const QRgb b = qt.pixel(x, y);
            if (qAlpha(a) != qAlpha(b) || (qAlpha(a) == 255 && a != b))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2: %3 against %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(a, 8, 16)
                                     .arg(b, 8, 16)));
        }
}

namespace
{
// A one-frame GIF89a of a screen of `screen` with the frame `frame`, its pixels
// given row by row, its palette `colours`, and a transparent index or -1.
QByteArray writeGif(QSize screen, QRect frame, const QList<QRgb> &colours, const QList<int> &pixels,
                    int transparent)
{
    QByteArray out;
    int code = 0;
    GifFileType *gif = EGifOpen(
        &out,
        [](GifFileType *g, const GifByteType *data, int n) {
            static_cast<QByteArray *>(g->UserData)->append(reinterpret_cast<const char *>(data), n);
            return n;
        },
        &code);
    if (!gif)
        return {};
    EGifSetGifVersion(gif, true);
    int bits = 1;
    while ((1 << bits) < colours.size())
        ++bits;
    ColorMapObject *map = GifMakeMapObject(1 << bits, nullptr);
    for (int i = 0; i < map->ColorCount; ++i) {
        const QRgb c = i < colours.size() ? colours[i] : qRgb(0, 0, 0);
        map->Colors[i] = {GifByteType(qRed(c)), GifByteType(qGreen(c)), GifByteType(qBlue(c))};
    }
    bool ok = EGifPutScreenDesc(gif, screen.width(), screen.height(), bits, 0, map) == GIF_OK;
    GraphicsControlBlock gcb{};
    gcb.TransparentColor = transparent < 0 ? NO_TRANSPARENT_COLOR : transparent;
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext) == GIF_OK;
    ok = ok && EGifPutImageDesc(gif, frame.x(), frame.y(), frame.width(), frame.height(), false,
                                nullptr) == GIF_OK;
    for (int y = 0; ok && y < frame.height(); ++y) {
        QList<GifPixelType> row;
        for (int x = 0; x < frame.width(); ++x)
            row.append(GifPixelType(pixels[y * frame.width() + x]));
        ok = EGifPutLine(gif, row.data(), frame.width()) == GIF_OK;
    }
    EGifCloseFile(gif, &code);
    GifFreeMapObject(map);
    return ok ? out : QByteArray();
}
} // namespace

void TestPictures::gifFrameSmallerThanThePicture_data()
{
    QTest::addColumn<int>("colourCount");
    QTest::addColumn<int>("transparent");
    QTest::addColumn<bool>("whiteInPalette");
    QTest::addColumn<bool>("decodes");
    QTest::addColumn<QRgb>("uncovered");
    QTest::newRow("no clear entry: white") << 2 << -1 << false << true << qRgb(255, 255, 255);
    QTest::newRow("clear entry: clear") << 2 << 1 << false << true << qRgba(0, 0, 0, 0);
    QTest::newRow("white in a full palette") << 256 << -1 << true << true << qRgb(255, 255, 255);
    // Nowhere to put white: an error, not a guess.
    QTest::newRow("full palette, no white, no clear") << 256 << -1 << false << false << QRgb(0);
}

// Where the frame leaves the picture uncovered it is clear, or white, never
// whatever the memory held.
void TestPictures::gifFrameSmallerThanThePicture()
{
    QFETCH(int, colourCount);
    QFETCH(int, transparent);
    QFETCH(bool, whiteInPalette);
    QFETCH(bool, decodes);
    QFETCH(QRgb, uncovered);
    QList<QRgb> colours;
    for (int i = 0; i < colourCount; ++i)
        colours.append(qRgb(200 - i % 200, i % 128, 7));
    if (whiteInPalette)
        colours[colourCount - 1] = qRgb(255, 255, 255);
    const QRect frame(1, 1, 2, 2);
    const QByteArray bytes = writeGif({4, 3}, frame, colours, {0, 0, 0, 0}, transparent);
    QVERIFY(!bytes.isEmpty());
    QString error;
    const QImage img = decodeGif(bytes, &error);
    if (!decodes) {
        QVERIFY(img.isNull());
        QVERIFY(!error.isEmpty());
        return;
    }
    QVERIFY2(!img.isNull(), qPrintable(error));
    QCOMPARE(img.size(), QSize(4, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            const QRgb c = img.pixel(x, y);
            if (frame.contains(x, y))
                QCOMPARE(c, colours[0]);
            else if (qAlpha(uncovered) == 0)
                QCOMPARE(qAlpha(c), 0);
            else
                QCOMPARE(c, uncovered);
        }
}

void TestPictures::gifIndicesPastThePalette_data()
{
    QTest::addColumn<int>("transparent");
    QTest::addColumn<QList<int>>("past"); // positions given index 9 or 10
    QTest::addColumn<bool>("decodes");
    QTest::newRow("all within") << -1 << QList<int>{} << true;
    QTest::newRow("one past, in a word") << -1 << QList<int>{3} << false;
    QTest::newRow("one past, in a row's tail") << -1 << QList<int>{20} << false;
    QTest::newRow("clear index past it") << 9 << QList<int>{3, 20} << true;
    QTest::newRow("clear and another past it") << 9 << QList<int>{3, -20} << false;
}

// A palette of four colours coded with eight bits, so that indices past it
// can be written: those are damage, unless it is the clear one.
void TestPictures::gifIndicesPastThePalette()
{
    QFETCH(int, transparent);
    QFETCH(QList<int>, past);
    QFETCH(bool, decodes);
    const QSize size(11, 2);
    QList<int> pixels;
    for (int i = 0; i < size.width() * size.height(); ++i)
        pixels.append(i % 4);
    for (const int p : past)
        pixels[std::abs(p)] = p < 0 ? 10 : 9;
    QList<QRgb> colours;
    for (int i = 0; i < 256; ++i)
        colours.append(qRgb(40 * i % 256, 255 - i, 3));
    QByteArray bytes = writeGif(size, QRect({0, 0}, size), colours, pixels, transparent);
    // The screen's table cut to its first four entries.
    constexpr int kPacked = 10, kTable = 13;
    QVERIFY(bytes.size() > kTable + 768 && (uchar(bytes[kPacked]) & 0x87) == 0x87);
    bytes[kPacked] = char((bytes[kPacked] & ~0x07) | 0x01);
    bytes.remove(kTable + 4 * 3, 768 - 4 * 3);
    QString error;
    const QImage img = decodeGif(bytes, &error);
    if (!decodes) {
        QVERIFY(img.isNull());
        QCOMPARE(error, QStringLiteral("GIF: colour index out of range"));
        return;
    }
    QVERIFY2(!img.isNull(), qPrintable(error));
    for (int i = 0; i < pixels.size(); ++i) {
        const QRgb c = img.pixel(i % size.width(), i / size.width());
        if (pixels[i] == transparent)
            QCOMPARE(qAlpha(c), 0);
        else
            QCOMPARE(c, colours[pixels[i]]);
    }
}

void TestPictures::opaqueRunsOfAPalettePicture()
{
    QImage img(7, 3, QImage::Format_Indexed8);
    img.setColorTable({qRgb(255, 0, 0), qRgba(0, 0, 0, 0), qRgb(0, 0, 255)});
    const uchar rows[3][7] = {{0, 0, 1, 2, 1, 1, 0}, {1, 1, 1, 1, 1, 1, 1}, {2, 2, 2, 2, 2, 2, 2}};
    for (int y = 0; y < 3; ++y)
        std::memcpy(img.scanLine(y), rows[y], 7);
    const std::vector<OpaqueRun> runs = findOpaqueRuns(img);
    QCOMPARE(runs.size(), size_t(4));
    const OpaqueRun expected[] = {{0, 0, 2}, {0, 3, 1}, {0, 6, 1}, {2, 0, 7}};
    for (size_t i = 0; i < runs.size(); ++i) {
        QCOMPARE(runs[i].y, expected[i].y);
        QCOMPARE(runs[i].x, expected[i].x);
        QCOMPARE(runs[i].length, expected[i].length);
    }
    QVERIFY(findOpaqueRuns(img.convertToFormat(QImage::Format_ARGB32)).empty());
}

void TestPictures::brokenPictureIsNamed_data()
{
    QTest::addColumn<Picture>("picture");
    QTest::addColumn<bool>("missing"); // else truncated
    QTest::newRow("Img_amp truncated") << Picture::Img_amp << false;
    QTest::newRow("Img_kluch truncated") << Picture::Img_kluch << false;
    QTest::newRow("Image2 missing") << Picture::Image2 << true;
}

void TestPictures::brokenPictureIsNamed()
{
    QFETCH(Picture, picture);
    QFETCH(bool, missing);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeSetWithBroken(dir.path(), picture, missing));
    PictureSet set;
    QString error;
    QVERIFY(!set.load(&error, dir.path()));
    QVERIFY2(error.contains(QLatin1String(PictureSet::name(picture))), qPrintable(error));
}

void TestPictures::laterPicturesDecodeWhenAskedFor()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeSetWithBroken(dir.path(), Picture::Img_sh2, false));
    PictureSet set;
    QString error;
    QVERIFY2(set.loadFirst(&error, {Picture::Image1, Picture::Image2}, dir.path()),
             qPrintable(error));
    QVERIFY(!set.get(Picture::Image1).isNull());
    QVERIFY(set.get(Picture::Img_akum).isNull());
    // The rest come from the same folder, and a broken one is still named.
    QVERIFY(!set.loadRemaining(&error));
    QVERIFY2(error.contains(QLatin1String("Img_sh2")), qPrintable(error));
    QVERIFY(!set.get(Picture::Img_akum).isNull());

    PictureSet builtIn;
    QVERIFY2(builtIn.loadFirst(&error, {Picture::Image1}), qPrintable(error));
    QVERIFY2(builtIn.loadRemaining(&error), qPrintable(error));
    for (int i = 0; i < kPictureCount; ++i)
        QCOMPARE(builtIn.get(static_cast<Picture>(i)).size(),
                 testSet().get(static_cast<Picture>(i)).size());
}

void TestPictures::decodedAheadAsDecodedHere_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<bool>("builtIn");
    QTest::addColumn<Picture>("broken"); // in the folder written, not the built-in one
    QTest::addColumn<bool>("missing");
    QTest::newRow("built-in") << 1.0 << true << Picture::Image1 << false;
    QTest::newRow("built-in, sharp copies") << 2.0 << true << Picture::Image1 << false;
    QTest::newRow("a later one truncated") << 1.0 << false << Picture::Img_sh2 << false;
    QTest::newRow("a first one missing") << 1.0 << false << Picture::Image2 << true;
}

void TestPictures::decodedAheadAsDecodedHere()
{
    QFETCH(qreal, ratio);
    QFETCH(bool, builtIn);
    QFETCH(Picture, broken);
    QFETCH(bool, missing);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = builtIn ? QStringLiteral(":/pictures") : dir.path();
    if (!builtIn)
        QVERIFY(writeSetWithBroken(dir.path(), broken, missing));

    // As the program starts: the ratio is known only once Qt runs.
    AheadJobs jobs;
    PictureSet ahead;
    ahead.decodeAhead(jobs, {Picture::Image1, Picture::Image2}, folder);
    ahead.setRatio(ratio);
    PictureSet here(ratio);
    QString aheadError, hereError;
    const bool aheadFirst =
        ahead.loadFirst(&aheadError, {Picture::Image1, Picture::Image2}, folder);
    const bool hereFirst = here.loadFirst(&hereError, {Picture::Image1, Picture::Image2}, folder);
    QCOMPARE(aheadFirst, hereFirst);
    if (aheadFirst) {
        QCOMPARE(ahead.loadRemaining(&aheadError), here.loadRemaining(&hereError));
    }
    QCOMPARE(aheadError, hereError);
    if (!builtIn)
        QVERIFY2(aheadError.contains(QLatin1String(PictureSet::name(broken))),
                 qPrintable(aheadError));
    for (int i = 0; i < kPictureCount; ++i) {
        const auto p = static_cast<Picture>(i);
        QCOMPARE(ahead.get(p), here.get(p));
        QCOMPARE(ahead.sharp(p), here.sharp(p));
        QCOMPARE(ahead.sharp(p).isNull(), ratio == 1.0 || here.get(p).isNull());
    }
}

void TestPictures::meterScaleMarks()
{
    QString error;
    const QImage amp = decodeJpeg(bytesOf(Picture::Img_amp), &error);
    QVERIFY2(!amp.isNull(), qPrintable(error));
    // The needle's tip reaches y = 57; the marks it reads stand just there, every
    // 5 px from x = 25 (0 V) to x = 225 (10 V), with light face between them.
    auto darkNear = [&](int x) {
        for (int y = 50; y <= 64; ++y)
            if (isDark(amp.pixel(x, y)))
                return true;
        return false;
    };
    for (int k = 0; k <= 40; ++k)
        QVERIFY2(darkNear(25 + 5 * k), qPrintable(QStringLiteral("no mark at %1").arg(25 + 5 * k)));
    QVERIFY(!darkNear(23) || !darkNear(22));
    QVERIFY(!darkNear(228));
    // The dark lower part carries the terminals.
    QVERIFY(qGray(amp.pixel(5, 150)) < 100);
}

void TestPictures::needleIsTaperedAndCentred()
{
    QString error;
    const QImage str = decodeGif(bytesOf(Picture::Img_str), &error);
    QVERIFY2(!str.isNull(), qPrintable(error));
    auto opaqueWidth = [&](int y, int &first, int &last) {
        first = -1;
        last = -1;
        for (int x = 0; x < str.width(); ++x)
            if (qAlpha(str.pixel(x, y)) == 255) {
                if (first < 0)
                    first = x;
                last = x;
            }
        return first < 0 ? 0 : last - first + 1;
    };
    int f = 0, l = 0;
    const int top = opaqueWidth(1, f, l);
    QVERIFY(top >= 1 && top <= 3);
    QVERIFY(f >= 3 && l <= 6);
    const int base = opaqueWidth(41, f, l);
    QVERIFY(base >= 8);
    QVERIFY(top < base);
}

void TestPictures::plugTopLeftIsThePlug()
{
    QString error;
    const QImage plug = decodeGif(bytesOf(Picture::Img_kluch), &error);
    QVERIFY2(!plug.isNull(), qPrintable(error));
    // The grip fills the top of the picture; the pin tapers to the bottom.
    int topOpaque = 0, bottomOpaque = 0;
    for (int x = 0; x < plug.width(); ++x) {
        topOpaque += qAlpha(plug.pixel(x, 3)) == 255;
        bottomOpaque += qAlpha(plug.pixel(x, 35)) == 255;
    }
    QVERIFY(topOpaque >= 12);
    QVERIFY(bottomOpaque >= 1 && bottomOpaque < topOpaque);
}

void TestPictures::damagedBytesGiveAnError_data()
{
    QTest::addColumn<Picture>("picture");
    QTest::addColumn<int>("keep"); // percent of the file kept
    for (Picture p : {Picture::Img_amp, Picture::Image2, Picture::Img_akum, Picture::Img_sh1})
        for (int keep : {0, 1, 10, 50, 90})
            QTest::addRow("%s, %d%%", PictureSet::name(p), keep) << p << keep;
}

void TestPictures::damagedBytesGiveAnError()
{
    QFETCH(Picture, picture);
    QFETCH(int, keep);
    const QByteArray bytes = bytesOf(picture);
    QString error;
    const QImage img = decode(picture, bytes.left(bytes.size() * keep / 100), &error);
    QVERIFY(img.isNull());
    QVERIFY(!error.isEmpty());
}

void TestPictures::corruptedBytesNeverCrash_data()
{
    QTest::addColumn<Picture>("picture");
    QTest::addColumn<int>("seed");
    for (Picture p : {Picture::Img_Rm, Picture::Img_l1, Picture::Image1})
        for (int seed = 1; seed <= 20; ++seed)
            QTest::addRow("%s, seed %d", PictureSet::name(p), seed) << p << seed;
}

void TestPictures::corruptedBytesNeverCrash()
{
    QFETCH(Picture, picture);
    QFETCH(int, seed);
    QByteArray bytes = bytesOf(picture);
    QRandomGenerator rng{quint32(seed)};
    // Damage the header on some seeds and the image data on the others.
    const int flips = 1 + int(rng.bounded(8));
    for (int i = 0; i < flips; ++i) {
        const qsizetype at =
            seed % 3 == 0 ? qsizetype(rng.bounded(int(std::min<qsizetype>(40, bytes.size()))))
                          : qsizetype(rng.bounded(int(bytes.size())));
        bytes[at] = char(rng.bounded(256));
    }
    QString error;
    const QImage img = decode(picture, bytes, &error);
    if (img.isNull())
        QVERIFY(!error.isEmpty());
    else
        QVERIFY(!img.size().isEmpty());
}

QTEST_GUILESS_MAIN(TestPictures)
#include "tst_pictures.moc"
