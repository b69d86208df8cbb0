// SPDX-License-Identifier: GPL-3.0-or-later
// The program draws its texts in its own cut-down copy of Liberation Sans:
// the same whatever fonts fontconfig offers (each such case runs this program
// again under a fonts.conf of its own), pixel for pixel as the whole
// Liberation Sans draws them, and with a fallback for what the copy lacks.
#include "fonts/embeddedfonts.h"
#include "fonts/fonts.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRawFont>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>

#include <cstdio>

namespace
{
// The program's texts, and pairs that Liberation Sans kerns.
const QStringList kSamples = {
    QStringLiteral("Измерение напряжения на различных участках электрической цепи"),
    QStringLiteral("Ход работы: «Установка сопротивления» — Ёё Щщ Ъъ Юю Яя"),
    QStringLiteral("Цена деления вольтметра: 0,25 В/дел U1 + U2 = U ^ 1234567890"),
    QStringLiteral("AVATAR Tor Yo LT Г. Т, У. ТА ГА «Я» 10 Ω × ± № …"),
};

struct Use {
    int px;
    bool bold, italic;
};
// Every size and style the program draws in.
constexpr Use kUses[] = {{11, false, false}, {16, false, false}, {16, true, true},
                         {19, false, false}, {21, false, false}, {21, false, true},
                         {24, false, false}, {24, true, false},  {24, true, true}};

// What each use measures, one line each, after a first line with the faces
// loaded from the program's own copy.
QByteArray measure()
{
    installFontSubstitutes();
    QByteArray out = "loaded " + QByteArray::number(embeddedFacesLoaded()) + "\n";
    for (const Use &u : kUses) {
        const QFont f = programFont(u.px, u.bold, u.italic);
        const QFontMetrics m(f);
        const QFontInfo info(f);
        out += QStringLiteral("%1px%2%3 %4 bold=%5 italic=%6 width=%7 height=%8 ascent=%9\n")
                   .arg(u.px)
                   .arg(u.bold ? "b" : "")
                   .arg(u.italic ? "i" : "")
                   .arg(info.family())
                   .arg(info.bold())
                   .arg(info.italic())
                   .arg(m.horizontalAdvance(kSamples.join(' ')))
                   .arg(m.height())
                   .arg(m.ascent())
                   .toUtf8();
    }
    // The substitutes the controls ask for.
    const QFont arial(QStringLiteral("MS Sans Serif"), 8);
    out += "MS Sans Serif " + QFontInfo(arial).family().toUtf8() +
           " width=" + QByteArray::number(QFontMetrics(arial).horizontalAdvance(kSamples[0])) +
           "\n";
    return out;
}

struct Run {
    int status = -1;
    QByteArray out, err;
};

// This program again, with a fonts.conf that holds only `dirs`.
Run measureUnder(const QStringList &dirs)
{
    QTemporaryDir dir;
    QByteArray conf = "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                      "<fontconfig>\n";
    for (const QString &d : dirs)
        conf += "  <dir>" + d.toUtf8() + "</dir>\n";
    conf += "  <cachedir>" + dir.filePath("cache").toUtf8() + "</cachedir>\n</fontconfig>\n";
    QFile f(dir.filePath("fonts.conf"));
    if (!f.open(QIODevice::WriteOnly) || f.write(conf) != conf.size())
        return {};
    f.close();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FONTCONFIG_FILE"), f.fileName());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--measure")});
    if (!p.waitForFinished(60000))
        return {};
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

// The text as drawn, and below it as the shrunk window draws it (scaled 0.8).
QImage drawn(const QFont &font, const QString &text)
{
    const QFontMetrics m(font);
    QImage image(m.horizontalAdvance(text) + 8, 2 * m.height() + 8, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(4, 4 + m.ascent(), text);
    p.translate(4, 4 + m.height());
    p.scale(0.8, 0.8);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.drawText(0, m.ascent(), text);
    return image;
}
} // namespace

class TestFonts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void sameWhateverFontconfigOffers_data();
    void sameWhateverFontconfigOffers();
    void drawnAsTheWholeLiberationSans();
    void charactersOutsideTheCopyFallBack();

private:
    QByteArray m_reference;
    bool m_childrenStart = false;
};

void TestFonts::initTestCase()
{
    // Under an emulator (qemu-user running another architecture's tests) a
    // program may not be able to start another.
    m_childrenStart = QProcess::execute(QStringLiteral("/bin/true"), {}) == 0;
    if (!m_childrenStart)
        return;
    const Run withLiberation =
        measureUnder({QStringLiteral(VOLTLAB_LIBERATION_DIR), QStringLiteral(VOLTLAB_DEJAVU_DIR)});
    QVERIFY2(withLiberation.status == 0, withLiberation.err.constData());
    m_reference = withLiberation.out;
    // The program's own faces are used even where the system has Liberation Sans.
    QVERIFY2(m_reference.startsWith("loaded 4\n"), m_reference.constData());
    for (const QByteArray &line : m_reference.split('\n').mid(1, int(std::size(kUses))))
        QVERIFY2(line.contains(" Voltlab Sans bold="), line.constData());
    QVERIFY2(m_reference.contains("\n16pxbi Voltlab Sans bold=1 italic=1"),
             m_reference.constData());
    QVERIFY2(m_reference.contains("\n21pxi Voltlab Sans bold=0 italic=1"), m_reference.constData());
    QVERIFY2(m_reference.contains("\nMS Sans Serif Voltlab Sans width="), m_reference.constData());
    QVERIFY2(!m_reference.contains("width=0 "), m_reference.constData());
}

void TestFonts::sameWhateverFontconfigOffers_data()
{
    QTest::addColumn<QStringList>("dirs");
    QTest::newRow("DejaVu only") << QStringList{QStringLiteral(VOLTLAB_DEJAVU_DIR)};
    QTest::newRow("no fonts at all") << QStringList{};
}

void TestFonts::sameWhateverFontconfigOffers()
{
    QFETCH(QStringList, dirs);
    if (!m_childrenStart)
        QSKIP("this system cannot start a child process (an emulator?)");
    const Run run = measureUnder(dirs);
    QVERIFY2(run.status == 0, run.err.constData());
    QCOMPARE(run.out, m_reference);
}

// Cutting the faces down keeps every outline, hint and kerning pair of the
// glyphs kept: each text, in each size and style, is drawn exactly as the
// system's whole Liberation Sans draws it.
void TestFonts::drawnAsTheWholeLiberationSans()
{
    installFontSubstitutes();
    QCOMPARE(embeddedFacesLoaded(), 4);
    for (const Use &u : kUses) {
        const QFont own = programFont(u.px, u.bold, u.italic);
        QFont whole = own;
        whole.setFamily(QStringLiteral("Liberation Sans"));
        const QFontInfo info(whole);
        QCOMPARE(info.family(), QStringLiteral("Liberation Sans"));
        QCOMPARE(info.bold(), u.bold);
        QCOMPARE(info.italic(), u.italic);
        QCOMPARE(QFontInfo(own).family(), QStringLiteral("Voltlab Sans"));
        for (const QString &text : kSamples) {
            const QByteArray what = QStringLiteral("%1 px%2%3: %4")
                                        .arg(u.px)
                                        .arg(u.bold ? " bold" : "")
                                        .arg(u.italic ? " italic" : "")
                                        .arg(text)
                                        .toUtf8();
            QVERIFY2(QRawFont::fromFont(own).supportsCharacter(text.at(0)), what.constData());
            QVERIFY2(drawn(own, text) == drawn(whole, text), what.constData());
        }
    }
}

// What the copy lacks (a pasted name, say) comes from another font, not as
// empty boxes.
void TestFonts::charactersOutsideTheCopyFallBack()
{
    installFontSubstitutes();
    const QString text = QStringLiteral("Ж ő Ł");
    QTextLayout layout(text, programFont(16));
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList families;
    for (const QGlyphRun &run : layout.glyphRuns()) {
        QVERIFY(!run.glyphIndexes().contains(0));
        families << run.rawFont().familyName();
    }
    QVERIFY2(families.contains(QStringLiteral("Voltlab Sans")), qPrintable(families.join(',')));
    QVERIFY2(families.size() > 1, qPrintable(families.join(',')));
    QVERIFY(!QRawFont::fromFont(programFont(16)).supportsCharacter(QChar(0x0151)));
}

int main(int argc, char *argv[])
{
    if (argc == 2 && qstrcmp(argv[1], "--measure") == 0) {
        QApplication app(argc, argv);
        const QByteArray out = measure();
        std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
        return 0;
    }
    QApplication app(argc, argv);
    TestFonts t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_fonts.moc"
