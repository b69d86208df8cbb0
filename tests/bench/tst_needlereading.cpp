// SPDX-License-Identifier: GPL-3.0-or-later
// What the needle tells a screen reader at rest: divisions from zero to the
// nearest half, with the Russian word in the form its number takes, as the
// program's catalogue gives it.
#include "bench/needlereading.h"
#include "bench/needletext.h"
#include "platform/translations.h"

#include <QTest>

class TestNeedleReading : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void restingText_data();
    void restingText();
};

void TestNeedleReading::initTestCase()
{
    QVERIFY(installProgramTexts(*QCoreApplication::instance()));
}

void TestNeedleReading::restingText_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("text");
    const auto row = [](const char *name, int offset, const char *divisions) {
        QTest::newRow(name)
            << offset << QStringLiteral("стрелка: %1 от нуля").arg(QString::fromUtf8(divisions));
    };
    row("at zero", 0, "0 делений");
    row("1 px rounds down to zero", 1, "0 делений");
    row("2 px is half a division", 2, "0,5 деления");
    row("3 px is still half", 3, "0,5 деления");
    row("4 px rounds up to one", 4, "1 деление");
    row("7 px is one and a half", 7, "1,5 деления");
    row("two", 10, "2 деления");
    row("five", 25, "5 делений");
    row("eleven", 55, "11 делений");
    row("twelve", 60, "12 делений");
    row("deflection 67", 67, "13,5 деления");
    row("87 px", 87, "17,5 деления");
    row("88 px", 88, "17,5 деления");
    row("89 px rounds up to 18", 89, "18 делений");
    row("5 V", 100, "20 делений");
    row("twenty-one", 105, "21 деление");
    row("twenty-two", 110, "22 деления");
    row("twenty-four", 120, "24 деления");
    row("thirty-one and a half", 157, "31,5 деления");
    row("full scale", 200, "40 делений");
    // Past the scale: the forms the catalogue holds for larger counts.
    row("one hundred and one", 505, "101 деление");
    row("one hundred and eleven", 555, "111 делений");
    row("one hundred and twelve", 560, "112 делений");
    row("one hundred and twenty-two", 610, "122 деления");
    row("minus one", -5, "-1 деление");
    row("minus two and a half", -12, "-2,5 деления");
    row("minus five", -25, "-5 делений");
}

void TestNeedleReading::restingText()
{
    QFETCH(int, offset);
    QFETCH(QString, text);
    QCOMPARE(needleRestingText(offset), text);
}

QTEST_GUILESS_MAIN(TestNeedleReading)
#include "tst_needlereading.moc"
