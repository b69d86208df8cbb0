// SPDX-License-Identifier: GPL-3.0-or-later
// The program that the test runner's own test runs: it passes and skips a row,
// and does what VOLTLAB_PROBE asks besides, as a broken test program would.
#include <QTest>

#include <cstdlib>

class TestGateProbe : public QObject
{
    Q_OBJECT

private slots:
    void passes();
    void skipsARow_data();
    void skipsARow();
    void asked();
};

void TestGateProbe::passes()
{
    QVERIFY(true);
}

void TestGateProbe::skipsARow_data()
{
    QTest::addColumn<bool>("skip");
    QTest::newRow("runs") << false;
    // A name that the text log cannot tell from the reason.
    QTest::newRow("odd (row): name") << true;
}

void TestGateProbe::skipsARow()
{
    QFETCH(bool, skip);
    if (skip)
        QSKIP("the probe's usual skip");
}

void TestGateProbe::asked()
{
    const QByteArray what = qgetenv("VOLTLAB_PROBE");
    if (what == "fail")
        QFAIL("asked to fail");
    if (what == "skip")
        QSKIP("asked to skip");
    if (what == "skip-silently")
        QSKIP("");
    if (what == "crash")
        std::abort();
    if (what == "quit")
        std::_Exit(0);
}

QTEST_APPLESS_MAIN(TestGateProbe)
#include "tst_gateprobe.moc"
