// SPDX-License-Identifier: GPL-3.0-or-later
// The answer check and the key filter's decision, without widgets.
#include "check/answercheck.h"
#include "check/numericfilter.h"

#include <QTest>

#include <string>
#include <utility>

// Checks how a typed answer is filtered, read and judged, each stage on its own and then together.
// numeric::filterKey() decides on one key at a time, answer::parseDecimal() turns the text into a
// number or nothing, and answer::isCorrect() weighs that number, with the division and range still
// as text, against answer::expectedVolts() of the needle's deflection. The table-driven tests take
// their rows from the function of the same name ending in _data; the others carry their cases
// inside.
class TestAnswerCheck : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void expectedIsDeflectionOverTwenty();
    void verdict_data();
    void verdict();
    void bandOverEveryDeflection_data();
    void bandOverEveryDeflection();
    void readsTheTextItself();
    void tooLargeIsNotANumber();
    void message();
    void filter_data();
    void filter();
};

void TestAnswerCheck::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<double>("value");
    QTest::newRow("integer") << "5" << true << 5.0;
    QTest::newRow("decimal") << "3,35" << true << 3.35;
    // Digits may be missing on one side of the comma but not on both: ',5' and '5,' are numbers, a
    // lone ',' is not.
    QTest::newRow("leading comma") << ",5" << true << 0.5;
    QTest::newRow("trailing comma") << "5," << true << 5.0;
    QTest::newRow("leading zeros") << "007,50" << true << 7.5;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("lone comma") << "," << false << 0.0;
    QTest::newRow("two commas") << "1,2,3" << false << 0.0;
    // The parser accepts only the comma; a full stop is turned into one earlier, by the key
    // filter.
    QTest::newRow("full stop") << "3.35" << false << 0.0;
    QTest::newRow("minus") << "-5" << false << 0.0;
    QTest::newRow("plus") << "+5" << false << 0.0;
    QTest::newRow("space") << " 5" << false << 0.0;
    // Signs, spaces, exponents and 'inf' are forms the C library's number readers accept, so these
    // rows hold the parser to plain digits and one comma.
    QTest::newRow("exponent") << "1e3" << false << 0.0;
    QTest::newRow("letters") << "abc" << false << 0.0;
    QTest::newRow("cyrillic") << "пять" << false << 0.0;
    QTest::newRow("inf") << "inf" << false << 0.0;
}

void TestAnswerCheck::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, isNumber);
    QFETCH(double, value);
    const auto parsed = answer::parseDecimal(text.toStdString());
    QCOMPARE(parsed.has_value(), isNumber);
    // A refused text has no value to read, so its 0.0 in the table is only a filler. QCOMPARE on
    // doubles allows a tiny relative difference; the exact comparison is in readsTheTextItself().
    if (isNumber)
        QCOMPARE(double(*parsed), value);
}

void TestAnswerCheck::expectedIsDeflectionOverTwenty()
{
    // Covers the whole scale, 0 to 200 px for 0 to 10 V; 67 px gives 3.35 V.
    for (int d = 0; d <= 200; ++d)
        QCOMPARE(answer::expectedVolts(d), d / 20.0);
}

void TestAnswerCheck::verdict_data()
{
    QTest::addColumn<QString>("division");
    QTest::addColumn<QString>("reading");
    QTest::addColumn<QString>("range");
    QTest::addColumn<int>("deflection");
    QTest::addColumn<bool>("correct");
    QTest::newRow("exact") << "0,25"
                           << "5"
                           << "10" << 100 << true;
    QTest::newRow("within band") << "0,25"
                                 << "5,05"
                                 << "10" << 100 << true;
    // 4,9 is exactly 0,1 away from the expected 5 V, and the edge belongs to the band; 4,89 below
    // is already outside.
    QTest::newRow("band's upper edge") << "0,25"
                                       << "4,9"
                                       << "10" << 100 << true;
    QTest::newRow("band's lower edge") << "0,25"
                                       << "5,1"
                                       << "10" << 100 << true;
    QTest::newRow("just outside above") << "0,25"
                                        << "5,11"
                                        << "10" << 100 << false;
    QTest::newRow("just outside below") << "0,25"
                                        << "4,89"
                                        << "10" << 100 << false;
    QTest::newRow("too far") << "0,25"
                             << "5,2"
                             << "10" << 100 << false;
    QTest::newRow("3,35 for 67") << "0,25"
                                 << "3,35"
                                 << "10" << 67 << true;
    // The expected value is 67 / 20 = 3,35, so 3,4 is only 0,05 away.
    QTest::newRow("3,4 for 67") << "0,25"
                                << "3,4"
                                << "10" << 67 << true;
    QTest::newRow("full scale") << "0,25"
                                << "10"
                                << "10" << 200 << true;
    QTest::newRow("zero") << "0,25"
                          << "0"
                          << "10" << 0 << true;
    // Division and range are matched as text, not as numbers: 0,250 and ,25 equal 0,25 in value
    // and are still wrong, as are 10,0 and 010 for the range. Parsing them before the comparison
    // would break these rows.
    QTest::newRow("division 0,250") << "0,250"
                                    << "5"
                                    << "10" << 100 << false;
    QTest::newRow("division ,25") << ",25"
                                  << "5"
                                  << "10" << 100 << false;
    QTest::newRow("division 0,3") << "0,3"
                                  << "5"
                                  << "10" << 100 << false;
    QTest::newRow("range 10,0") << "0,25"
                                << "5"
                                << "10,0" << 100 << false;
    QTest::newRow("range 010") << "0,25"
                               << "5"
                               << "010" << 100 << false;
    QTest::newRow("range empty") << "0,25"
                                 << "5"
                                 << "" << 100 << false;
}

void TestAnswerCheck::verdict()
{
    QFETCH(QString, division);
    QFETCH(QString, reading);
    QFETCH(QString, range);
    QFETCH(int, deflection);
    QFETCH(bool, correct);
    const auto value = answer::parseDecimal(reading.toStdString());
    // Stops the row here if the reading does not parse, since *value on an empty optional is
    // undefined.
    QVERIFY(value);
    QCOMPARE(answer::isCorrect(division.toStdString(), *value, range.toStdString(),
                               answer::expectedVolts(deflection)),
             correct);
}

void TestAnswerCheck::bandOverEveryDeflection_data()
{
    QTest::addColumn<int>("deflection");
    for (int d = 0; d <= 200; ++d)
        QTest::addRow("%d px", d) << d;
}

// Readings exactly 0,1 from the expected value are right, 0,11 away wrong,
// on both sides (below zero nothing can be typed).
void TestAnswerCheck::bandOverEveryDeflection()
{
    QFETCH(int, deflection);
    const double expected = answer::expectedVolts(deflection);
    // One pixel is 1/20 V, or 5 hundredths, so whole numbers give the typed text without rounding:
    // 67 px is 335, and 11 more make 346, typed as 3,46.
    const int hundredths = deflection * 5;
    for (const auto &[offset, right] :
         {std::pair{10, true}, std::pair{-10, true}, std::pair{11, false}, std::pair{-11, false}}) {
        const int h = hundredths + offset;
        // Reached only near zero: at 1 px, 5 - 10 gives -5, while at 2 px, 10 - 10 gives 0 and is
        // still tested.
        if (h < 0)
            continue;
        // The fraction is padded to two digits; without that, 305 would become 3,5 instead of
        // 3,05.
        const QString text =
            QStringLiteral("%1,%2").arg(h / 100).arg(h % 100, 2, 10, QLatin1Char('0'));
        const auto value = answer::parseDecimal(text.toStdString());
        QVERIFY(value);
        // 0,1 has no exact binary form, so a difference at the edge can come out a hair over it;
        // each deflection checks that the edge still counts. The message prints only on a
        // mismatch, so it names the opposite of `right`, which is the verdict actually given.
        QVERIFY2(answer::isCorrect("0,25", *value, "10", expected) == right,
                 qPrintable(QStringLiteral("%1 for %2 is judged %3")
                                .arg(text)
                                .arg(expected, 0, 'f', 2)
                                .arg(right ? "wrong" : "right")));
    }
}

// The text is read straight into the extended type, not through double.
void TestAnswerCheck::readsTheTextItself()
{
    // The L suffix keeps the expected values in long double. Where that type is wider than double,
    // 4.3 read through double differs from 4.3L and the exact == below fails.
    const struct {
        const char *text;
        long double value;
    } cases[] = {{"4,3", 4.3L},   {"0,1", 0.1L},  {",05", 0.05L},
                 {"6,65", 6.65L}, {"10,", 10.0L}, {"0004,40", 4.4L}};
    for (const auto &c : cases) {
        const auto value = answer::parseDecimal(c.text);
        QVERIFY(value);
        QVERIFY2(*value == c.value, c.text);
    }
}

// Too large for the type is the conversion error, not a silent 0; larger
// than a double is still a number.
void TestAnswerCheck::tooLargeIsNotANumber()
{
    // 5000 digits exceed even an 80-bit or 128-bit long double, which ends near 1e4932; the second
    // text shows that a fraction does not change the refusal.
    QVERIFY(!answer::parseDecimal(std::string(5000, '9')));
    QVERIFY(!answer::parseDecimal(std::string(5000, '1') + ",5"));
    // This is 1e400, beyond double's limit of about 1.8e308 but within a wider long double, so the
    // test relies on a platform that has one.
    const auto huge = answer::parseDecimal("1" + std::string(400, '0'));
    QVERIFY(huge && *huge > 1e308L);
    QVERIFY(!answer::isCorrect("0,25", *huge, "10", 5.0));
    // Tiny is just small: it reads as (about) zero.
    const auto tiny = answer::parseDecimal("0," + std::string(5000, '0') + "1");
    // The text stands for 1e-5001, too small for the type to hold, so either 0 or a tiny remainder
    // is accepted. Underflow must not be refused the way overflow is.
    QVERIFY(tiny && *tiny >= 0 && *tiny < 1e-4000L);
    QVERIFY(answer::isCorrect("0,25", *tiny, "10", 0.0));
}

void TestAnswerCheck::message()
{
    // The text is quoted as it stands, even when empty. Both texts can be typed through the key
    // filter and are still not numbers.
    QCOMPARE(answer::notANumberMessage(""), std::string("'' is not a valid floating point value."));
    QCOMPARE(answer::notANumberMessage(","),
             std::string("',' is not a valid floating point value."));
}

void TestAnswerCheck::filter_data()
{
    // Holds what is in the field before the key arrives; it matters for the comma, which is
    // allowed once.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("typed");
    // The character to put in, which may differ from the one typed, or 0 when the key is
    // swallowed.
    QTest::addColumn<int>("result");
    QTest::newRow("digit") << "" << int('7') << int('7');
    QTest::newRow("backspace") << "1,5" << 8 << 8;
    QTest::newRow("full stop becomes comma") << "3" << int('.') << int(',');
    QTest::newRow("comma") << "3" << int(',') << int(',');
    QTest::newRow("second comma") << "0," << int(',') << 0;
    // The full stop counts as a comma before the check for a second one, so it is refused here
    // too.
    QTest::newRow("full stop after comma") << "0,2" << int('.') << 0;
    QTest::newRow("minus") << "" << int('-') << 0;
    QTest::newRow("space") << "" << int(' ') << 0;
    QTest::newRow("letter") << "" << int('a') << 0;
    QTest::newRow("cyrillic letter") << "" << 0x0431 << 0;
    // Control characters are swallowed, shortcuts for selecting and pasting included; backspace,
    // 8, is the one that passes in this table.
    QTest::newRow("ctrl+a") << "12" << 1 << 0;
    QTest::newRow("ctrl+v") << "12" << 22 << 0;
    QTest::newRow("return") << "12" << 13 << 0;
    QTest::newRow("escape") << "12" << 27 << 0;
    // Unicode classes this as a digit, so a general test such as QChar::isDigit() would let it in;
    // only 0 to 9 may pass.
    QTest::newRow("fullwidth digit") << "" << 0xFF11 << 0;
}

void TestAnswerCheck::filter()
{
    QFETCH(QString, text);
    QFETCH(int, typed);
    QFETCH(int, result);
    QCOMPARE(int(numeric::filterKey(char16_t(typed), text.toStdU16String())), result);
}

QTEST_APPLESS_MAIN(TestAnswerCheck)
#include "tst_answercheck.moc"
