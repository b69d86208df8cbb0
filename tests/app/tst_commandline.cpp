// SPDX-License-Identifier: GPL-3.0-or-later
// The command line is read once, and the platform and display it asks Qt
// for are handed on from there: they must be the ones Qt itself will take.
#include "app/commandline.h"

#include <QTest>

#include <vector>

// Runs a table of command lines through readCommandLine and compares the name, platform and
// display it reports with the expected ones. Each row gives the arguments and a value for
// QT_QPA_PLATFORM, which goes into the process environment before the call. The main is the
// guiless one, so the rows may name platforms that are not there to be started.
class TestCommandLine : public QObject
{
    Q_OBJECT
private slots:
    void qtsOptionsAsQtReadsThem_data();
    void qtsOptionsAsQtReadsThem();
};

void TestCommandLine::qtsOptionsAsQtReadsThem_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("environment"); // QT_QPA_PLATFORM
    QTest::addColumn<QByteArray>("platform");
    QTest::addColumn<QByteArray>("display");
    QTest::newRow("nothing asked") << QStringList{} << QByteArray() << QByteArray() << QByteArray();
    QTest::newRow("environment only")
        << QStringList{} << QByteArray("wayland") << QByteArray("wayland") << QByteArray();
    QTest::newRow("-platform over the environment")
        << QStringList{"-platform", "xcb"} << QByteArray("wayland") << QByteArray("xcb")
        << QByteArray();
    QTest::newRow("--platform") << QStringList{"--platform", "wayland;xcb"} << QByteArray()
                                << QByteArray("wayland;xcb") << QByteArray();
    QTest::newRow("the last one counts")
        << QStringList{"-platform", "xcb", "-platform", "offscreen"} << QByteArray()
        << QByteArray("offscreen") << QByteArray();
    // Qt takes no -platform=…: the environment's platform is the one it starts.
    QTest::newRow("-platform=value is not Qt's")
        << QStringList{"-platform=wayland"} << QByteArray("xcb") << QByteArray("xcb")
        << QByteArray();
    // An option that is neither of the two stands first with its value, and must not shift how the
    // later pairs are read.
    QTest::newRow("-display with other options")
        << QStringList{"-style", "fusion", "-display", ":7", "-platform", "xcb"} << QByteArray()
        << QByteArray("xcb") << QByteArray(":7");
    QTest::newRow("--display") << QStringList{"--display", ":3.0"} << QByteArray() << QByteArray()
                               << QByteArray(":3.0");
}

void TestCommandLine::qtsOptionsAsQtReadsThem()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, environment);
    QFETCH(QByteArray, platform);
    QFETCH(QByteArray, display);
    const QByteArray saved = qgetenv("QT_QPA_PLATFORM");
    // An empty column means the variable is absent, not set to an empty text.
    if (environment.isEmpty())
        qunsetenv("QT_QPA_PLATFORM");
    else
        qputenv("QT_QPA_PLATFORM", environment);

    std::vector<QByteArray> words{"voltlab"};
    for (const QString &a : args)
        words.push_back(a.toLocal8Bit());
    // These pointers lead into the buffers that words owns, so words is filled first and left
    // alone until the call is over.
    std::vector<char *> argv;
    for (QByteArray &w : words)
        argv.push_back(w.data());
    // Ends the array as main's argv ends. The count passed on leaves it out: "-platform xcb" gives
    // 3 words and 4 pointers.
    argv.push_back(nullptr);
    const CommandLine read = readCommandLine(int(words.size()), argv.data());
    qputenv("QT_QPA_PLATFORM", saved);

    QVERIFY(!read.exitStatus);
    QCOMPARE(read.name, QByteArray("voltlab"));
    QCOMPARE(read.platform, platform);
    QCOMPARE(read.display, display);
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
