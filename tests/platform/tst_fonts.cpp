// SPDX-License-Identifier: GPL-3.0-or-later
// The program's texts measure the same whatever fonts fontconfig offers: each
// case runs this program again under a fonts.conf of its own, where it measures
// the fonts the program draws with and says which faces it had to load itself.
#include "platform/embeddedfonts.h"
#include "platform/fonts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace
{
const QString kSample = QStringLiteral("Измерение напряжения 0,25 В Ход работы: U1 + U2 = U");

// How much of the mapping holding `address` is in memory, from /proc/self/smaps.
qint64 residentKiB(const void *address)
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    const auto at = quintptr(address);
    bool inside = false;
    // A /proc file has no size, so read until a line comes back empty.
    for (QByteArray line = smaps.readLine(); !line.isEmpty(); line = smaps.readLine()) {
        const qsizetype dash = line.indexOf('-');
        const qsizetype space = line.indexOf(' ');
        bool fromOk = false, toOk = false;
        if (dash > 0 && dash < space) {
            const quintptr from = line.left(dash).toULongLong(&fromOk, 16);
            const quintptr to = line.mid(dash + 1, space - dash - 1).toULongLong(&toOk, 16);
            if (fromOk && toOk) {
                inside = at >= from && at < to;
                continue;
            }
        }
        if (inside && line.startsWith("Rss:"))
            return line.mid(4).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// What each text of the program's sizes and styles measures, one line each,
// after a first line with the faces loaded from the program's own copy and
// how much of that copy was read into memory.
QByteArray measure()
{
    installFontSubstitutes();
    const int loaded = embeddedFacesLoaded();
    QByteArray out;
    const struct {
        int px;
        bool bold, italic;
    } uses[] = {{11, false, false}, {16, false, false}, {16, true, true},  {19, false, false},
                {21, false, true},  {24, false, false}, {24, true, false}, {24, true, true}};
    for (const auto &u : uses) {
        const QFont f = arialFont(u.px, u.bold, u.italic);
        const QFontMetrics m(f);
        const QFontInfo info(f);
        out += QStringLiteral("%1px%2%3 %4 bold=%5 italic=%6 width=%7 height=%8 ascent=%9\n")
                   .arg(u.px)
                   .arg(u.bold ? "b" : "")
                   .arg(u.italic ? "i" : "")
                   .arg(info.family())
                   .arg(info.bold())
                   .arg(info.italic())
                   .arg(m.horizontalAdvance(kSample))
                   .arg(m.height())
                   .arg(m.ascent())
                   .toUtf8();
    }
    // The substitutes the controls ask for.
    const QFontMetrics arial(QFont(QStringLiteral("MS Sans Serif"), 8));
    out += "MS Sans Serif " + QFontInfo(QFont(QStringLiteral("MS Sans Serif"))).family().toUtf8() +
           " width=" + QByteArray::number(arial.horizontalAdvance(kSample)) + "\n";
    const qint64 resident = residentKiB(embeddedFace("LiberationSans-Regular.ttf").data());
    return "loaded " + QByteArray::number(loaded) + " resident " + QByteArray::number(resident) +
           "\n" + out;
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
} // namespace

class TestFonts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void sameMetricsWithoutLiberation_data();
    void sameMetricsWithoutLiberation();

private:
    QByteArray m_reference;
};

void TestFonts::initTestCase()
{
    if (!QDir(QStringLiteral(VOLTLAB_LIBERATION_DIR))
             .exists(QStringLiteral("LiberationSans-Regular.ttf")))
        QSKIP("no system Liberation Sans to compare with");
    const Run withLiberation =
        measureUnder({QStringLiteral(VOLTLAB_LIBERATION_DIR), QStringLiteral(VOLTLAB_DEJAVU_DIR)});
    QVERIFY2(withLiberation.status == 0, withLiberation.err.constData());
    m_reference = withLiberation.out;
    // The system's faces are used and nothing of the program's own is loaded,
    // nor even read into memory.
    QVERIFY2(m_reference.startsWith("loaded 0 resident 0\n"), m_reference.constData());
    QVERIFY2(!m_reference.contains("bold=false italic=false width=0"), m_reference.constData());
}

void TestFonts::sameMetricsWithoutLiberation_data()
{
    QTest::addColumn<QStringList>("dirs");
    QTest::newRow("DejaVu only") << QStringList{QStringLiteral(VOLTLAB_DEJAVU_DIR)};
    QTest::newRow("no fonts at all") << QStringList{};
}

void TestFonts::sameMetricsWithoutLiberation()
{
    QFETCH(QStringList, dirs);
    const Run run = measureUnder(dirs);
    QVERIFY2(run.status == 0, run.err.constData());
    QVERIFY2(run.out.startsWith("loaded 4 resident "), run.out.constData());
    QVERIFY2(!run.out.startsWith("loaded 4 resident 0\n"), run.out.constData());
    // Apart from the count of faces loaded, every line as with the system's Liberation.
    QCOMPARE(run.out.mid(run.out.indexOf('\n')), m_reference.mid(m_reference.indexOf('\n')));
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
