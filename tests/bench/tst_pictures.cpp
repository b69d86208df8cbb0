// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in pictures: each is drawn at its size and transparency, pixel for
// pixel as Qt's own readers read its artwork, made on the program's bytes
// without a copy; damaged bytes are refused with the picture named.
#include "assets/builtinpictures.h"
#include "bench/pictures.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTest>

#include <cstring>

namespace
{
// Checks the pictures that PictureSet makes from the built-in bytes, and how its loading answers
// bytes that are wrong. Tests that only look at pixels share one set through testSet(), loaded on
// first use; tests of loading itself make their own, so that they see the error text. The damage
// tests patch a copy of the bytes by way of putLe32() and le32(), following the layout of a
// 12-byte header and 20-byte entries. The last three tests look for landmarks at fixed pixel
// positions: scale marks, the needle's outline and the plug's.
int transparentPixels(const QImage &img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += qAlpha(img.pixel(x, y)) == 0;
    return n;
}

// The set is loaded once, when the first caller gets here. The result is not reported: after a
// failed load the pictures are null, so the callers' own checks fail, and madeOnTheBuiltInBytes()
// gives the reason.
const PictureSet &testSet()
{
    static PictureSet set;
    // Must stay below set, since its initialiser loads into it; being static, it runs a single
    // time.
    static const bool ok = set.load(nullptr);
    Q_UNUSED(ok);
    return set;
}

// Grey level below 110 of 255, and fully opaque: a clear pixel is not dark, whatever colour it
// holds.
bool isDark(QRgb c)
{
    return qAlpha(c) == 255 && qGray(c) < 110;
}

// True only if the whole pixel buffer, from its first byte to its last, lies within the built-in
// bytes; a pointer to the start alone would not show that the end fits.
bool inBuiltInBytes(const QImage &img)
{
    const QByteArrayView all = builtInPictures();
    const auto *first = reinterpret_cast<const uchar *>(all.data());
    return img.constBits() >= first && img.constBits() + img.sizeInBytes() <= first + all.size();
}

// Where scripts/bake-pictures' entry `index` keeps its numbers.
constexpr qsizetype kEntries = 12, kEntrySize = 20;

// Writes the lowest byte first on any machine: 26 becomes 1a 00 00 00. The four bytes must already
// exist, as the array is not grown.
void putLe32(QByteArray &bytes, qsizetype at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char(v >> (8 * i));
}

quint32 le32(const QByteArray &bytes, qsizetype at)
{
    quint32 v = 0;
    // Going through uchar keeps a byte such as 0xff from being sign-extended, which would set all
    // the higher bits.
    for (int i = 0; i < 4; ++i)
        v |= quint32(uchar(bytes[at + i])) << (8 * i);
    return v;
}
} // namespace

// Lets a Picture be a column of a test table, where addColumn and QFETCH go by Qt's meta-types.
Q_DECLARE_METATYPE(Picture)

class TestPictures : public QObject
{
    Q_OBJECT
private slots:
    void sizesAndTransparency_data();
    void sizesAndTransparency();
    void asQtReadsTheArtwork_data();
    void asQtReadsTheArtwork();
    void madeOnTheBuiltInBytes();
    void opaqueRunsOfAPalettePicture();
    void damagedBytesAreRefused_data();
    void damagedBytesAreRefused();
    void corruptedBytesNeverCrash_data();
    void corruptedBytesNeverCrash();
    void meterScaleMarks();
    void needleIsTaperedAndCentred();
    void plugTopLeftIsThePlug();
};

// Sizes are those of the ordinary pictures; the sharp ones are checked as twice these. The last
// column says whether any pixel is clear, which is not the same as having a palette: see Img_l0 in
// the format check.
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
    const QImage &img = testSet().get(picture);
    const QImage &sharp = testSet().sharp(picture);
    QCOMPARE(img.size(), size);
    // Every picture with clear pixels is a palette one. Img_l0 has a palette too though it is
    // opaque, and the rest are plain 32-bit.
    QCOMPARE(img.format(), transparent || picture == Picture::Img_l0 ? QImage::Format_Indexed8
                                                                     : QImage::Format_RGB32);
    // Twice the pixels at a ratio of 2 cover the same area on screen: Img_akum is 166 x 146, its
    // sharp copy 332 x 292.
    QCOMPARE(sharp.size(), size * 2);
    QCOMPARE(sharp.format(), img.format());
    QCOMPARE(sharp.devicePixelRatio(), 2.0);
    // Addresses are compared, not pixels: forRatio() has to hand out the set's own image and not a
    // copy of it.
    QCOMPARE(&testSet().forRatio(picture, 1.0), &img);
    QCOMPARE(&testSet().forRatio(picture, 2.0), &sharp);
    for (const QImage *i : {&img, &sharp}) {
        const int clear = transparentPixels(*i);
        if (transparent) {
            QVERIFY(clear > 0);
            // A picture that is clear all over would pass the check above, so some pixel must also
            // be opaque.
            QVERIFY(clear < i->width() * i->height());
        } else {
            QCOMPARE(clear, 0);
        }
        // Binary transparency: no half-transparent fringe.
        for (int y = 0; y < i->height(); ++y)
            for (int x = 0; x < i->width(); ++x) {
                const int a = qAlpha(i->pixel(x, y));
                QVERIFY(a == 0 || a == 255);
            }
    }
}

void TestPictures::asQtReadsTheArtwork_data()
{
    QTest::addColumn<Picture>("picture");
    QTest::addColumn<bool>("sharp");
    for (int i = 0; i < kPictureCount; ++i) {
        const auto p = static_cast<Picture>(i);
        // Rows are named after the artwork's file, so a failure tells which picture and which copy
        // is off.
        QTest::newRow(qPrintable(PictureSet::fileName(p))) << p << false;
        QTest::newRow(qPrintable(PictureSet::sharpFileName(p))) << p << true;
    }
}

// Qt's own GIF and JPEG readers are the second opinion on every pixel of
// what the build decoded: the colour of each opaque one, and which are clear.
void TestPictures::asQtReadsTheArtwork()
{
    QFETCH(Picture, picture);
    QFETCH(bool, sharp);
    const QString file = sharp ? PictureSet::sharpFileName(picture) : PictureSet::fileName(picture);
    // Read from the artwork folder while the test runs, so that folder must be there and Qt must
    // have a reader for the format; otherwise the image is null and the next check names the file.
    const QImage qt(QDir(QStringLiteral(VOLTLAB_ASSETS_DIR)).filePath(file));
    QVERIFY2(!qt.isNull(), qPrintable(file));
    const QImage &mine = sharp ? testSet().sharp(picture) : testSet().get(picture);
    QCOMPARE(mine.size(), qt.size());
    for (int y = 0; y < mine.height(); ++y)
        for (int x = 0; x < mine.width(); ++x) {
            const QRgb a = mine.pixel(x, y);
            const QRgb b = qt.pixel(x, y);
            // Alpha must agree everywhere, but colour only where the pixel is opaque: what a
            // palette holds under a clear pixel is never seen. The message gives both values in
            // hexadecimal.
            if (qAlpha(a) != qAlpha(b) || (qAlpha(a) == 255 && a != b))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2: %3 against %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(a, 8, 16)
                                     .arg(b, 8, 16)));
        }
}

// Nothing is copied: every image, and what drawing asks of it, reads the
// program's own bytes, which take memory only as they are read.
void TestPictures::madeOnTheBuiltInBytes()
{
    PictureSet set;
    QString error;
    QVERIFY2(set.load(&error), qPrintable(error));
    for (int i = 0; i < kPictureCount; ++i) {
        const auto p = static_cast<Picture>(i);
        // Asked for before the addresses are checked, so that an image which moved to memory of
        // its own while its runs were worked out would be caught.
        set.opaqueRuns(p);
        set.opaqueRuns(p, true);
        QVERIFY2(inBuiltInBytes(set.get(p)), PictureSet::name(p));
        QVERIFY2(inBuiltInBytes(set.sharp(p)), PictureSet::name(p));
    }
    // The counter-check: copy() allocates new memory, so inBuiltInBytes() must say no here, or its
    // yes above would prove nothing.
    const QImage copy = set.get(Picture::Img_sh1).copy();
    QVERIFY(!inBuiltInBytes(copy));
}

void TestPictures::opaqueRunsOfAPalettePicture()
{
    QImage img(7, 3, QImage::Format_Indexed8);
    img.setColorTable({qRgb(255, 0, 0), qRgba(0, 0, 0, 0), qRgb(0, 0, 255)});
    const uchar rows[3][7] = {{0, 0, 1, 2, 1, 1, 0}, {1, 1, 1, 1, 1, 1, 1}, {2, 2, 2, 2, 2, 2, 2}};
    // Copied row by row because a QImage pads each line to a multiple of four bytes: 7 pixels take
    // 8.
    for (int y = 0; y < 3; ++y)
        std::memcpy(img.scanLine(y), rows[y], 7);
    const std::vector<OpaqueRun> runs = findOpaqueRuns(img);
    QCOMPARE(runs.size(), size_t(4));
    // As y, x and length. Index 1 is the clear colour, so row 0 splits into three runs, the last
    // touching the right edge; row 1 gives none, and row 2 is one run of 7. Different opaque
    // colours do not split a run by themselves.
    const OpaqueRun expected[] = {{0, 0, 2}, {0, 3, 1}, {0, 6, 1}, {2, 0, 7}};
    for (size_t i = 0; i < runs.size(); ++i) {
        QCOMPARE(runs[i].y, expected[i].y);
        QCOMPARE(runs[i].x, expected[i].x);
        QCOMPARE(runs[i].length, expected[i].length);
    }
    // Runs are found for palette pictures only; the same pixels in ARGB32 give an empty list.
    QVERIFY(findOpaqueRuns(img.convertToFormat(QImage::Format_ARGB32)).empty());
}

// Each row damages one thing and says which picture the message must name. Faults in the header
// are put down to Img_akum, others to the picture whose entry or pixels are wrong.
void TestPictures::damagedBytesAreRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("named");
    const QByteArray good = builtInPictures().toByteArray();
    // Byte offset of a field in an entry: entry(1, 4) is 12 + 20 + 4 = 36. The fields used below
    // are the pixels' place at 0, the palette's at 4, the size at 8 and the row length at 16.
    const auto entry = [](int index, int field) { return kEntries + index * kEntrySize + field; };
    const auto with = [&](qsizetype at, quint32 v) {
        QByteArray b = good;
        putLe32(b, at, v);
        return b;
    };
    QTest::newRow("nothing") << QByteArray() << QStringLiteral("Img_akum");
    QTest::newRow("header only") << good.left(12) << QStringLiteral("Img_akum");
    QTest::newRow("cut short in the pixels") << good.left(good.size() / 2) << QStringLiteral("@2x");
    QTest::newRow("not the layout") << with(0, 0x58504c57) << QStringLiteral("Img_akum");
    QTest::newRow("another version") << with(4, 1) << QStringLiteral("Img_akum");
    // The count takes in both copies of each picture, so 26 means thirteen.
    QTest::newRow("thirteen pictures") << with(8, 26) << QStringLiteral("Img_akum");
    QTest::newRow("pixels past the end")
        << with(entry(int(Picture::Img_amp), 0), quint32(good.size())) << QStringLiteral("Img_amp");
    // The palette still starts inside the bytes, but only 16 are left, room for four colours;
    // testing the start alone would let it through.
    QTest::newRow("palette past the end")
        << with(entry(int(Picture::Img_str), 4), quint32(good.size() - 16))
        << QStringLiteral("Img_str");
    // A row of 228 pixels at four bytes each needs 912 bytes; this says 908, one pixel short.
    QTest::newRow("rows narrower than the picture")
        << with(entry(int(Picture::Img_Rm), 16), 4 * 228 - 4) << QStringLiteral("Img_Rm");
    // Img_vk0 has 32-bit pixels, which must start at a multiple of four; moving them by 2 breaks
    // that with the place still in range.
    QTest::newRow("pixels off their boundary")
        << with(entry(int(Picture::Img_vk0), 0), le32(good, entry(int(Picture::Img_vk0), 0)) + 2)
        << QStringLiteral("Img_vk0");
    QByteArray small = good;
    // The sharp copy of Image2 said to be 1 px narrower than twice the picture.
    const qsizetype size = entry(kPictureCount + int(Picture::Image2), 8);
    // Taking 1 from the lowest byte is enough: the width is 468, or 0x1d4, so there is no borrow
    // and it becomes 467.
    small[size] = char(uchar(small[size]) - 1);
    QTest::newRow("sharp copy not twice the size") << small << QStringLiteral("Image2@2x.jpg");
}

void TestPictures::damagedBytesAreRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, named);
    PictureSet set;
    QString error;
    QVERIFY(!set.load(&error, bytes));
    QVERIFY2(error.startsWith(QLatin1String("Picture ")) && error.contains(named),
             qPrintable(error));
    // Nothing half made is left to draw.
    for (int i = 0; i < kPictureCount; ++i) {
        QVERIFY(set.get(static_cast<Picture>(i)).isNull());
        QVERIFY(set.sharp(static_cast<Picture>(i)).isNull());
    }
}

void TestPictures::corruptedBytesNeverCrash_data()
{
    QTest::addColumn<int>("seed");
    for (int seed = 1; seed <= 40; ++seed)
        QTest::addRow("seed %d", seed) << seed;
}

// Bytes flipped in the header and the entries, where every offset and size
// is read: the set loads or is refused, and what it loads lies in the bytes.
void TestPictures::corruptedBytesNeverCrash()
{
    QFETCH(int, seed);
    QByteArray bytes = builtInPictures().toByteArray();
    // Seeded from the row, so a failing seed gives the same bytes each time it is run.
    QRandomGenerator rng{quint32(seed)};
    const int flips = 1 + int(rng.bounded(8));
    // One to eight writes, all before the first pixel or palette byte. A byte may be hit twice or
    // given the value it already had, so loading well is a fair outcome as well as being refused.
    for (int i = 0; i < flips; ++i)
        bytes[qsizetype(rng.bounded(int(kEntries + 2 * kPictureCount * kEntrySize)))] =
            char(rng.bounded(256));
    PictureSet set;
    QString error;
    if (!set.load(&error, bytes)) {
        QVERIFY(!error.isEmpty());
        return;
    }
    // The images point into this buffer, so bytes has to outlive the set; it is declared first and
    // therefore destroyed last.
    const auto *first = reinterpret_cast<const uchar *>(bytes.constData());
    for (int i = 0; i < kPictureCount; ++i)
        for (const QImage *img :
             {&set.get(static_cast<Picture>(i)), &set.sharp(static_cast<Picture>(i))}) {
            QVERIFY(!img->isNull());
            QVERIFY(img->constBits() >= first &&
                    img->constBits() + img->sizeInBytes() <= first + bytes.size());
            set.opaqueRuns(static_cast<Picture>(i), img == &set.sharp(static_cast<Picture>(i)));
        }
}

void TestPictures::meterScaleMarks()
{
    const QImage &amp = testSet().get(Picture::Img_amp);
    // The needle's tip reaches y = 57; the marks it reads stand just there, every
    // 5 px from x = 25 (0 V) to x = 225 (10 V), with light face between them.
    auto darkNear = [&](int x) {
        for (int y = 50; y <= 64; ++y)
            if (isDark(amp.pixel(x, y)))
                return true;
        return false;
    };
    // 41 marks make 40 divisions of 0.25 V each; k = 20 is x = 125, or 5 V.
    for (int k = 0; k <= 40; ++k)
        QVERIFY2(darkNear(25 + 5 * k), qPrintable(QStringLiteral("no mark at %1").arg(25 + 5 * k)));
    QVERIFY(!darkNear(23) || !darkNear(22));
    QVERIFY(!darkNear(228));
    // The dark lower part carries the terminals.
    QVERIFY(qGray(amp.pixel(5, 150)) < 100);
}

void TestPictures::needleIsTaperedAndCentred()
{
    const QImage &str = testSet().get(Picture::Img_str);
    // Width from the first opaque pixel of a row to the last, gaps included: 3 to 6 gives 4. An
    // empty row gives 0 and leaves both ends at -1.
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
    // Columns 3 to 6 are the middle four of the picture's ten, so the tip is held to the centre.
    QVERIFY(f >= 3 && l <= 6);
    const int base = opaqueWidth(41, f, l);
    QVERIFY(base >= 8);
    QVERIFY(top < base);
}

void TestPictures::plugTopLeftIsThePlug()
{
    const QImage &plug = testSet().get(Picture::Img_kluch);
    // The grip fills the top of the picture; the pin tapers to the bottom.
    int topOpaque = 0, bottomOpaque = 0;
    // Row 3 crosses the grip and row 35, one above the last, the pin. At least 12 of the 17
    // columns must be filled at the top, and fewer, though not none, at the bottom.
    for (int x = 0; x < plug.width(); ++x) {
        topOpaque += qAlpha(plug.pixel(x, 3)) == 255;
        bottomOpaque += qAlpha(plug.pixel(x, 35)) == 255;
    }
    QVERIFY(topOpaque >= 12);
    QVERIFY(bottomOpaque >= 1 && bottomOpaque < topOpaque);
}

// A QCoreApplication is enough for QImage, and with it Qt can find the plugins that read image
// files.
QTEST_GUILESS_MAIN(TestPictures)
#include "tst_pictures.moc"
