// SPDX-License-Identifier: GPL-3.0-or-later
// The answer check and the key filter's decision, without widgets.
#include "check/answercheck.h"
#include "check/numericfilter.h"

#include <QTest>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Checks the way from typed text to a verdict. parseDecimal() turns the reading into digits and a
// count of decimals, extendedBand() gives the band of voltages that reading stands for, and
// isCorrect() joins that band with the division and range, which are compared as text. The filter
// test covers the step before, where each key is let through, changed or dropped. The widest test
// runs every deflection from 0 to 200 against whole-number arithmetic and, where long double has a
// 64-bit mantissa, against the machine's own result.
class TestAnswerCheck : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void expectedIsDeflectionOverTwenty();
    void verdict_data();
    void verdict();
    void sameVerdictOnEveryMachine_data();
    void sameVerdictOnEveryMachine();
    void tooLargeIsNotANumber();
    void filter_data();
    void filter();
};

// A number is its digits over a power of ten: "007,50" is 750 with 2 decimals, so leading zeros go
// but trailing ones stay. For text that is no number the last two columns are only fillers.
void TestAnswerCheck::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<QString>("digits");
    QTest::addColumn<int>("decimals");
    QTest::newRow("integer") << "5" << true << "5" << 0;
    QTest::newRow("decimal") << "3,35" << true << "335" << 2;
    QTest::newRow("leading comma") << ",5" << true << "5" << 1;
    QTest::newRow("trailing comma") << "5," << true << "5" << 0;
    QTest::newRow("leading zeros") << "007,50" << true << "750" << 2;
    // Zero has one form however it is typed: no digits and no decimals.
    QTest::newRow("zero") << "0" << true << "" << 0;
    QTest::newRow("zero with decimals") << "0,000" << true << "" << 0;
    QTest::newRow("small") << "0,05" << true << "5" << 2;
    QTest::newRow("empty") << "" << false << "" << 0;
    QTest::newRow("lone comma") << "," << false << "" << 0;
    QTest::newRow("two commas") << "1,2,3" << false << "" << 0;
    // Only the comma separates decimals here; a typed full stop is turned into one earlier, by the
    // key filter.
    QTest::newRow("full stop") << "3.35" << false << "" << 0;
    QTest::newRow("minus") << "-5" << false << "" << 0;
    QTest::newRow("plus") << "+5" << false << "" << 0;
    QTest::newRow("space") << " 5" << false << "" << 0;
    QTest::newRow("exponent") << "1e3" << false << "" << 0;
    QTest::newRow("letters") << "abc" << false << "" << 0;
    QTest::newRow("cyrillic") << "пять" << false << "" << 0;
    QTest::newRow("inf") << "inf" << false << "" << 0;
}

void TestAnswerCheck::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, isNumber);
    QFETCH(QString, digits);
    QFETCH(int, decimals);
    const auto parsed = answer::parseDecimal(text.toStdString());
    QCOMPARE(parsed.has_value(), isNumber);
    // The parts may be read only when there is a value; for the other rows its absence is the
    // whole result.
    if (isNumber) {
        QCOMPARE(QString::fromStdString(parsed->digits), digits);
        QCOMPARE(int(parsed->decimals), decimals);
    }
}

void TestAnswerCheck::expectedIsDeflectionOverTwenty()
{
    // Full scale, 200, is 10 V, and 67 is 3.35 V. QCOMPARE allows doubles a small relative
    // difference, so this does not ask for equal bits.
    for (int d = 0; d <= 200; ++d)
        QCOMPARE(answer::expectedVolts(d), d / 20.0);
}

// A reading is right if the needle's voltage lies within 0.1 of it, both ends included. Division
// and range must match their text exactly, while the reading is judged by its value.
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
    // Upper edge of the band, not the highest reading: 4.9 + 0.1 just meets the needle's 5 V. The
    // next row meets it from the other side with 5.1 - 0.1.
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
    QTest::newRow("3,4 for 67") << "0,25"
                                << "3,4"
                                << "10" << 67 << true;
    // R2 = 7 (keys 1 and 2 of the second box), task 1: 10/17 of full scale.
    QTest::newRow("5,8 for 118") << "0,25"
                                 << "5,8"
                                 << "10" << 118 << true;
    // 118 stands for 5.9 V, the lower end of this reading's band; 5,8 above has it at the upper
    // end.
    QTest::newRow("6 for 118") << "0,25"
                               << "6"
                               << "10" << 118 << true;
    // Past the band by less than the extended type can tell: right, as on x86.
    QTest::newRow("0,150000000000000001 for 1") << "0,25"
                                                << "0,150000000000000001"
                                                << "10" << 1 << true;
    QTest::newRow("5,799999999999999999999 for 118") << "0,25"
                                                     << "5,799999999999999999999"
                                                     << "10" << 118 << true;
    // Past the end by 1e-13, which a double near 0.05 can still tell apart, so this one is wrong;
    // the 1e-18 of the row for the same deflection above is lost in rounding.
    QTest::newRow("0,1500000000001 for 1") << "0,25"
                                           << "0,1500000000001"
                                           << "10" << 1 << false;
    QTest::newRow("full scale") << "0,25"
                                << "10"
                                << "10" << 200 << true;
    QTest::newRow("zero") << "0,25"
                          << "0"
                          << "10" << 0 << true;
    // Equal to 0,25 in value but not in text, and so refused; the range rows below test the same
    // rule with 10,0 and 010.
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
    // Every reading in the table must parse, or the dereference below would have nothing to read.
    QVERIFY(value);
    QCOMPARE(answer::isCorrect(division.toStdString(), *value, range.toStdString(),
                               answer::expectedVolts(deflection)),
             correct);
}

namespace
{
// n / 10^decimals as the student would type it.
std::string typed(long n, int decimals)
{
    std::string t = std::to_string(n);
    if (decimals == 0)
        return t;
    // Pads until a digit is left in front of the comma: 5 with 2 decimals goes from "5" to "005"
    // and ends as "0,05". n must not be negative, as a minus sign would be counted as a digit.
    while (int(t.size()) <= decimals)
        t.insert(t.begin(), '0');
    t.insert(t.end() - decimals, ',');
    return t;
}

#if LDBL_MANT_DIG == 64
// The reference: the band as an x86-64 build computes it in its own extended type.
bool extendedTypeSays(const std::string &text, double expected)
{
    std::string c = text;
    // from_chars reads a full stop whatever the locale, never a comma.
    std::replace(c.begin(), c.end(), ',', '.');
    long double r = 0;
    std::from_chars(c.data(), c.data() + c.size(), r);
    // Both ends are worked out in the extended type and then rounded to double before the
    // comparison. That last rounding decides the cases that lie a hair past the band.
    return static_cast<double>(r - 0.1L) <= expected && expected <= static_cast<double>(r + 0.1L);
}
#endif
} // namespace

void TestAnswerCheck::sameVerdictOnEveryMachine_data()
{
    QTest::addColumn<int>("deflection");
    for (int d = 0; d <= 200; ++d)
        QTest::addRow("%d px", d) << d;
}

// The band of each reading n / 10^decimals for n up to last, worked out once:
// the readings are the same for every deflection.
static const std::vector<answer::Band> &bands(int decimals, long last)
{
    // Kept across all rows of the test, one list for each number of decimals. The caller holds one
    // list while asking for another, which is sound because a map's elements stay where they are
    // when more are added.
    static std::map<int, std::vector<answer::Band>> made;
    std::vector<answer::Band> &list = made[decimals];
    // Starts where the list ends, so only missing readings are worked out, and the index always
    // equals n.
    for (long n = long(list.size()); n <= last; ++n) {
        const auto value = answer::parseDecimal(typed(n, decimals));
        const auto band = value ? answer::extendedBand(*value) : std::nullopt;
        // A reading without a band gets one whose low end is above its high end. No voltage fits
        // in it, so the test fails wherever that reading should be right.
        list.push_back(band.value_or(answer::Band{1e9, -1e9}));
    }
    return list;
}

// Every reading 0,00-10,30 and every three-decimal one within 0,15 of the
// needle: on these the x86 band is the band in decimals, ends included. Where
// long double is that type, the machine itself is asked too, and about longer
// readings at the ends, where the type's rounding decides.
void TestAnswerCheck::sameVerdictOnEveryMachine()
{
    QFETCH(int, deflection);
    const double expected = answer::expectedVolts(deflection);
    const auto judged = [&](const answer::Band &b) {
        return b.low <= expected && expected <= b.high;
    };
    const auto wrongly = [](const std::string &text, bool right) {
        // right is the verdict wanted, so the message names the opposite, which is what was given.
        return text + (right ? " is judged wrong" : " is judged right");
    };
    const std::vector<answer::Band> &hundredths = bands(2, 1030);
    for (long h = 0; h <= 1030; ++h) {
        // In hundredths of a volt the needle stands at 5 * deflection and the band reaches 10
        // either way. For 67 that is 335, so 3,25 to 3,45 are right. Whole numbers leave no
        // rounding in the reference.
        const bool right = std::labs(h - 5L * deflection) <= 10;
        if (judged(hundredths[std::size_t(h)]) != right)
            QFAIL(wrongly(typed(h, 2), right).c_str());
#if LDBL_MANT_DIG == 64
        QCOMPARE(extendedTypeSays(typed(h, 2), expected), right);
#endif
    }
    // The last index needed is 50 * 200 + 150 = 10150, for the needle at full scale.
    const std::vector<answer::Band> &thousandths = bands(3, 10150);
    // Now in thousandths: 67 stands at 3350, so 3,200 to 3,500 are tried and 3,250 to 3,450 are
    // right. Near zero the start is held at 0, as there are no negative readings.
    for (long t = std::max(0L, 50L * deflection - 150); t <= 50L * deflection + 150; ++t) {
        const bool right = std::labs(t - 50L * deflection) <= 100;
        if (judged(thousandths[std::size_t(t)]) != right)
            QFAIL(wrongly(typed(t, 3), right).c_str());
    }
    // The whole check at the band's ends.
    const auto check = [&](const std::string &text, bool right) {
        const auto value = answer::parseDecimal(text);
        // Leaves the lambda before the value is read if the text did not parse.
        QVERIFY(value);
        QVERIFY2(answer::isCorrect("0,25", *value, "10", expected) == right,
                 wrongly(text, right).c_str());
    };
    // The last reading inside and the first outside, at both ends; those that would fall below
    // zero are skipped.
    for (long off : {-11L, -10L, 10L, 11L}) {
        if (5L * deflection + off >= 0)
            check(typed(5L * deflection + off, 2), std::labs(off) <= 10);
    }
#if LDBL_MANT_DIG == 64
    for (int places = 15; places <= 22; ++places) {
        for (long edge : {5L * deflection - 10, 5L * deflection + 10}) {
            // The second text is built from edge - 1, which must not be negative.
            if (edge < 1)
                continue;
            // Two readings with places decimals, one just above the edge and one just below. For
            // an edge of 345 and 15 places they are 3,45 with twelve zeros and a 1, and 3,44 with
            // thirteen nines. Here the extended type's own verdict is the reference.
            for (const std::string &text : {typed(edge, 2) + std::string(places - 3, '0') + "1",
                                            typed(edge - 1, 2) + std::string(places - 2, '9')})
                check(text, extendedTypeSays(text, expected));
        }
    }
#endif
}

// Too large for the extended type is the conversion error, not a silent 0;
// larger than a double is still a number.
void TestAnswerCheck::tooLargeIsNotANumber()
{
    QVERIFY(!answer::parseDecimal(std::string(5000, '9')));
    QVERIFY(!answer::parseDecimal(std::string(5000, '1') + ",5"));
    // The largest the type holds, 1,18973e4932, and just past where it rounds to infinity.
    QVERIFY(answer::parseDecimal("1" + std::string(4932, '0')));
    // Twice the power of ten that still parsed is already beyond the largest value.
    QVERIFY(!answer::parseDecimal("2" + std::string(4932, '0')));
    const auto huge = answer::parseDecimal("1" + std::string(400, '0'));
    QVERIFY(huge);
    // 1e400 is more than a double can hold, yet it must give a plain wrong verdict and not a
    // failure.
    QVERIFY(!answer::isCorrect("0,25", *huge, "10", 5.0));
    // Tiny is just small: it reads as (about) zero.
    const auto tiny = answer::parseDecimal("0," + std::string(5000, '0') + "1");
    // 1e-5001 is below the smallest value of the extended type, so its band is that of zero: 0.1
    // is still inside, 0.15 is not.
    QVERIFY(tiny);
    QVERIFY(answer::isCorrect("0,25", *tiny, "10", 0.0));
    QVERIFY(answer::isCorrect("0,25", *tiny, "10", 0.1));
    QVERIFY(!answer::isCorrect("0,25", *tiny, "10", 0.15));
}

// The result is the character to enter, or 0 when the key is dropped. It depends on the text
// already there, since only one comma may stand in it.
void TestAnswerCheck::filter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("typed");
    QTest::addColumn<int>("result");
    QTest::newRow("digit") << "" << int('7') << int('7');
    QTest::newRow("backspace") << "1,5" << 8 << 8;
    QTest::newRow("full stop becomes comma") << "3" << int('.') << int(',');
    QTest::newRow("comma") << "3" << int(',') << int(',');
    QTest::newRow("second comma") << "0," << int(',') << 0;
    QTest::newRow("full stop after comma") << "0,2" << int('.') << 0;
    QTest::newRow("minus") << "" << int('-') << 0;
    QTest::newRow("space") << "" << int(' ') << 0;
    QTest::newRow("letter") << "" << int('a') << 0;
    QTest::newRow("cyrillic letter") << "" << 0x0431 << 0;
    // Held with Ctrl, a letter arrives as its place in the alphabet: A is 1 and V is 22. Of the
    // control codes tried here only backspace, 8, passes.
    QTest::newRow("ctrl+a") << "12" << 1 << 0;
    QTest::newRow("ctrl+v") << "12" << 22 << 0;
    QTest::newRow("return") << "12" << 13 << 0;
    QTest::newRow("escape") << "12" << 27 << 0;
    // A digit by Unicode's reckoning but not one of 0 to 9, so a general test for digits would
    // wrongly let it in.
    QTest::newRow("fullwidth digit") << "" << 0xFF11 << 0;
}

void TestAnswerCheck::filter()
{
    QFETCH(QString, text);
    // This local hides the helper function typed() above. The code is kept as an int and narrowed
    // to char16_t only for the call, and the result is compared as an int, so a failure prints
    // numbers.
    QFETCH(int, typed);
    QFETCH(int, result);
    QCOMPARE(int(numeric::filterKey(char16_t(typed), text.toStdU16String())), result);
}

// No application object is made, as neither the check nor the filter needs one.
QTEST_APPLESS_MAIN(TestAnswerCheck)
#include "tst_answercheck.moc"
