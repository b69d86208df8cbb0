// SPDX-License-Identifier: GPL-3.0-or-later
// The circuit model on its own: box table, deflections, the series law.
#include "bench/circuitmodel.h"

#include <QTest>

#include <cfloat>
#include <cmath>

// Checks the circuit model from its parts up to the whole. The box table is tried through
// keyPattern() and boxResistance() and again through compute() on a BenchState; deflection() then
// sets plugs and a task and reads the result that compute() leaves in the state. The last two
// tests call deflectionFor() directly over ranges of resistances. Qt Test runs each _data slot
// before the slot of the same name, once per row, and no state passes from one test to another.
class TestCircuitModel : public QObject
{
    Q_OBJECT
private slots:
    void boxTable_data();
    void boxTable();
    void missingPatternKeepsResistance();
    void deflection_data();
    void deflection();
    void tasksOneAndTwoAddUpToTaskThree();
    void roundingIsTheSameOnEveryMachine();
};

// Fifteen rows: every set of plugs but all four. That one would come to 0 ohms and has no row in
// the model, so missingPatternKeepsResistance() takes it.
void TestCircuitModel::boxTable_data()
{
    QTest::addColumn<int>("k1");
    QTest::addColumn<int>("k2");
    QTest::addColumn<int>("k3");
    QTest::addColumn<int>("k4");
    QTest::addColumn<int>("pattern");
    QTest::addColumn<int>("ohms");
    // Every row is 10 - (1*k1 + 2*k2 + 2*k3 + 5*k4).
    for (int bits = 0; bits < 15; ++bits) {
        // The highest of the four bits is key 1. For bits = 11 (binary 1011) the pattern is 1011
        // and the resistance 10 - (1 + 2 + 5) = 2.
        const int k1 = (bits >> 3) & 1, k2 = (bits >> 2) & 1, k3 = (bits >> 1) & 1, k4 = bits & 1;
        const int pattern = k1 * 1000 + k2 * 100 + k3 * 10 + k4;
        QTest::addRow("%d%d%d%d", k1, k2, k3, k4)
            << k1 << k2 << k3 << k4 << pattern << 10 - (k1 + 2 * k2 + 2 * k3 + 5 * k4);
    }
}

void TestCircuitModel::boxTable()
{
    QFETCH(int, k1);
    QFETCH(int, k2);
    QFETCH(int, k3);
    QFETCH(int, k4);
    QFETCH(int, pattern);
    QFETCH(int, ohms);
    QCOMPARE(circuit::keyPattern(k1, k2, k3, k4), pattern);
    // No box gives -1, so a lookup that reported success without writing r would fail the next
    // comparison.
    std::int32_t r = -1;
    QVERIFY(circuit::boxResistance(pattern, r));
    QCOMPARE(r, ohms);

    // Both boxes get the same plugs, so a mix-up of keys within either box shows up, and the sum
    // must be twice one box.
    BenchState s;
    s.key1_1 = k1, s.key1_2 = k2, s.key1_3 = k3, s.key1_4 = k4;
    s.key2_1 = k1, s.key2_2 = k2, s.key2_3 = k3, s.key2_4 = k4;
    circuit::compute(s);
    QCOMPARE(s.R1, ohms);
    QCOMPARE(s.R2, ohms);
    QCOMPARE(s.R_sum, 2 * ohms);
}

void TestCircuitModel::missingPatternKeepsResistance()
{
    // A failed lookup must leave the caller's value alone; compute() is held to the same rule
    // below.
    std::int32_t r = 7;
    QVERIFY(!circuit::boxResistance(1111, r));
    QCOMPARE(r, 7);

    BenchState s;
    s.key1_1 = s.key1_2 = 1; // R1 = 7
    circuit::compute(s);
    QCOMPARE(s.R1, 7);
    s.key1_3 = s.key1_4 = 1; // all four in: no row, R1 stays
    circuit::compute(s);
    QCOMPARE(s.R1, 7);
    // The kept 7 of the first box plus the 10 of the second, which has no plugs.
    QCOMPARE(s.R_sum, 17);
}

// Expected values are 200 * R / (R1 + R2), where R is R1 in task 1, R2 in task 2 and their sum in
// task 3. With R1 = 5 and R2 = 10 that gives 66.7, so 67, and 133.3, so 133.
void TestCircuitModel::deflection_data()
{
    QTest::addColumn<QString>("box1"); // plugs in, as key numbers
    QTest::addColumn<QString>("box2");
    QTest::addColumn<int>("task");
    QTest::addColumn<int>("expected");
    QTest::newRow("no plugs, task 1") << ""
                                      << "" << 1 << 100;
    QTest::newRow("no plugs, task 2") << ""
                                      << "" << 2 << 100;
    QTest::newRow("no plugs, task 3") << ""
                                      << "" << 3 << 200;
    QTest::newRow("R1=5, task 1") << "4"
                                  << "" << 1 << 67;
    QTest::newRow("R1=5, task 2") << "4"
                                  << "" << 2 << 133;
    QTest::newRow("R1=1, task 1") << "234"
                                  << "" << 1 << 18;
    QTest::newRow("R1=1, task 2") << "234"
                                  << "" << 2 << 182;
    QTest::newRow("R1=1, task 3") << "234"
                                  << "" << 3 << 200;
    // 200 * 7 / 16 is 87.5 and goes up to 88, while 200 * 9 / 16 is 112.5 and goes down to 112.
    // Rounding both halves up would make 201 of the pair.
    QTest::newRow("R1=7 R2=9, half to even up") << "13"
                                                << "1" << 1 << 88;
    QTest::newRow("R1=7 R2=9, half to even down") << "13"
                                                  << "1" << 2 << 112;
    QTest::newRow("R1=9 R2=7, task 1") << "1"
                                       << "13" << 1 << 112;
    QTest::newRow("R1=9 R2=7, task 2") << "1"
                                       << "13" << 2 << 88;
    QTest::newRow("R1=1 R2=1") << "234"
                               << "234" << 1 << 100;
    QTest::newRow("R1=2 R2=10") << "134"
                                << "" << 1 << 33;
}

void TestCircuitModel::deflection()
{
    QFETCH(QString, box1);
    QFETCH(QString, box2);
    QFETCH(int, task);
    QFETCH(int, expected);
    BenchState s;
    // Each character is a key number, so "13" puts in plugs 1 and 3.
    for (QChar c : box1)
        s.key(1, c.digitValue()) = 1;
    for (QChar c : box2)
        s.key(2, c.digitValue()) = 1;
    s.task = task;
    circuit::compute(s);
    QCOMPARE(s.deflection, expected);
}

void TestCircuitModel::tasksOneAndTwoAddUpToTaskThree()
{
    const int ohms[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    for (int r1 : ohms) {
        for (int r2 : ohms) {
            const int u1 = circuit::deflectionFor(r1, r1 + r2);
            const int u2 = circuit::deflectionFor(r2, r1 + r2);
            // Holds because halves go to the even neighbour: if one share ends in a half, so does
            // the other, and one rounds up while the other rounds down.
            QVERIFY2(
                u1 + u2 == 200,
                qPrintable(QStringLiteral("R1=%1 R2=%2: %3 + %4").arg(r1).arg(r2).arg(u1).arg(u2)));
            QCOMPARE(circuit::deflectionFor(r1 + r2, r1 + r2), 200);
        }
    }
}

// Every share the boxes can give, against the quotient rounded by the
// machine: in double, whose halves (only h/16) are exact, and on x86 as the
// extended type gives it, as the model once computed it.
void TestCircuitModel::roundingIsTheSameOnEveryMachine()
{
    for (int rSum = 2; rSum <= 20; ++rSum) {
        for (int h = 1; h <= rSum; ++h) {
            const int d = circuit::deflectionFor(h, rSum);
            // nearbyint follows the current rounding mode, by default to nearest with halves to
            // even.
            QCOMPARE(d, int(std::nearbyint(200.0 * h / rSum)));
#if LDBL_MANT_DIG == 64
            // The division comes first here, so the quotient is rounded before it is multiplied by
            // 200; the result must still agree.
            QCOMPARE(d, int(std::nearbyint(static_cast<long double>(h) / rSum * 200)));
#endif
        }
    }
}

QTEST_APPLESS_MAIN(TestCircuitModel)
#include "tst_circuitmodel.moc"
