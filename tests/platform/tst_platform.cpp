// The platform layer's real implementations.
#include "platform/apptitle.h"
#include "platform/calculator.h"
#include "platform/displaymode.h"
#include "platform/termination.h"
#include "platform/tickclock.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

class TestPlatform : public QObject
{
    Q_OBJECT
private slots:
    void title_data();
    void title();
    void tickClockCountsMilliseconds();
    void calculatorStartsFirstFoundWithoutShell();
    void calculatorMissingIsIgnored();
    void fixedDisplayReportsScreenAndChangesNothing();
    void terminationSignalsArriveInTheEventLoop_data();
    void terminationSignalsArriveInTheEventLoop();

private:
    void writeScript(const QString &path, const QString &body);
};

void TestPlatform::title_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::newRow("plain") << "/usr/bin/voltlab" << "Voltlab";
    QTest::newRow("upper case") << "C:/lab/VOLTLAB.EXE" << "Voltlab";
    QTest::newRow("two dots") << "/opt/volt.lab.bin" << "Volt";
    QTest::newRow("mixed") << "vOLTlab" << "Voltlab";
    QTest::newRow("cyrillic") << "/x/ЛАБОРАТОРИЯ.exe" << "Лаборатория";
}

void TestPlatform::title()
{
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(titleFromExecutable(path), title);
}

void TestPlatform::tickClockCountsMilliseconds()
{
    SteadyTickClock clock;
    const auto start = clock.ms();
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 20) {
    }
    const auto elapsed = clock.ms() - start;
    QVERIFY(elapsed >= 19);
    QVERIFY(elapsed < 1000);
}

void TestPlatform::writeScript(const QString &path, const QString &body)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(("#!/bin/sh\n" + body + "\n").toUtf8());
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void TestPlatform::calculatorStartsFirstFoundWithoutShell()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString log = dir.filePath("started");
    // Two candidates on PATH: the earlier one in the list wins.
    writeScript(dir.filePath("galculator"), "echo galculator \"$#\" >> '" + log + "'");
    writeScript(dir.filePath("mate-calc"), "echo mate-calc \"$#\" >> '" + log + "'");
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", dir.path().toLocal8Bit());
    QCOMPARE(SystemCalculator::find(), dir.filePath("mate-calc"));
    SystemCalculator calc;
    calc.start();
    calc.start();
    qputenv("PATH", oldPath);
    QTRY_COMPARE_WITH_TIMEOUT(
        [&] {
            QFile f(log);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }(),
        QByteArray("mate-calc 0\nmate-calc 0\n"), 5000);
}

void TestPlatform::calculatorMissingIsIgnored()
{
    QTemporaryDir dir;
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", dir.path().toLocal8Bit());
    QVERIFY(SystemCalculator::find().isEmpty());
    SystemCalculator calc;
    calc.start(); // nothing to start, nothing to show
    qputenv("PATH", oldPath);
}

void TestPlatform::fixedDisplayReportsScreenAndChangesNothing()
{
    FixedDisplayMode d;
    const QSize screen = QGuiApplication::primaryScreen()->size();
    QCOMPARE(int(d.width()), screen.width());
    QCOMPARE(int(d.height()), screen.height());
    d.set_resolution(640, 480);
    QCOMPARE(int(d.width()), screen.width());
    // Off X, the system display mode is the fixed one.
    QVERIFY(dynamic_cast<FixedDisplayMode *>(createSystemDisplayMode().get()));
}

void TestPlatform::terminationSignalsArriveInTheEventLoop_data()
{
    QTest::addColumn<int>("sig");
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
}

void TestPlatform::terminationSignalsArriveInTheEventLoop()
{
    QFETCH(int, sig);
    TerminationSignals t;
    QSignalSpy spy(&t, &TerminationSignals::received);
    ::raise(sig);
    QVERIFY(spy.wait(2000));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), sig);
}

QTEST_MAIN(TestPlatform)
#include "tst_platform.moc"
