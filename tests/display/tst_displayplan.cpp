// SPDX-License-Identifier: GPL-3.0-or-later
// The pure parts of the display session: the plan of a change, the plan of
// putting a record back, the fit scale and the record's text.
#include "display/fitscale.h"
#include "display/plan.h"
#include "display/record.h"

#include <QTest>

namespace
{
// Modes as numbers: 1 is 1280x1024, 2 is 1024x768, 3 is 1600x1200, 4 is 800x600.
CrtcState crtc(unsigned long id, int x, int y, unsigned long mode)
{
    // Any mode number other than 2, 3 or 4 gives 1280x1024, so a mistyped mode passes for mode 1.
    const int w = mode == 2 ? 1024 : mode == 3 ? 1600 : mode == 4 ? 800 : 1280;
    const int h = mode == 2 ? 768 : mode == 3 ? 1200 : mode == 4 ? 600 : 1024;
    // The 1 is the rotation. The one output's id is the CRTC's plus 100: CRTC 1 drives output 101,
    // and the record texts in recordParsing_data() rely on that.
    return CrtcState{id, x, y, mode, w, h, 1, {id + 100}};
}

// Sizes the screen to the furthest right and bottom edges of its CRTCs, at four pixels to the
// millimetre. Two 1280x1024 outputs side by side make 2560x1024 and 640x256 mm.
ScreenState screen(std::vector<CrtcState> crtcs)
{
    ScreenState s;
    s.crtcs = std::move(crtcs);
    for (const CrtcState &c : s.crtcs) {
        s.width = std::max(s.width, c.right());
        s.height = std::max(s.height, c.bottom());
    }
    s.mmWidth = s.width / 4;
    s.mmHeight = s.height / 4;
    return s;
}

// Gives the screen's size, then id:WxH+X+Y for each CRTC in list order, so comparing two texts
// also compares the order. Mode ids, rotation, outputs and millimetres are not in it and need
// checks of their own.
QString describe(const ScreenState &s)
{
    QStringList parts{QStringLiteral("%1x%2").arg(s.width).arg(s.height)};
    for (const CrtcState &c : s.crtcs)
        parts << QStringLiteral("%1:%2x%3+%4+%5")
                     .arg(c.id)
                     .arg(c.width)
                     .arg(c.height)
                     .arg(c.x)
                     .arg(c.y);
    return parts.join(QLatin1Char(' '));
}

// From CRTC id to the id of its 1024x768 mode. Ids that a row's screen does not have do no harm.
const std::map<unsigned long, unsigned long> kAllHaveIt{{1, 2}, {2, 2}, {3, 2}, {4, 2}};
} // namespace

// QTest keeps table values by their metatype, so both types are declared here, at global scope,
// ahead of the addColumn and QFETCH calls that use them.
Q_DECLARE_METATYPE(ScreenState)
Q_DECLARE_METATYPE(DisplayRecord)

class TestDisplayPlan : public QObject
{
    Q_OBJECT
private slots:
    // QTest runs the slot with the _data suffix first, then the slot of the same name once for
    // each row; the two names have to stay in step.
    void change_data();
    void change();
    void restore_data();
    void restore();
    void roomForThePrimary_data();
    void roomForThePrimary();
    void fitScale_data();
    void fitScale();
    void recordParsing_data();
    void recordParsing();
};

void TestDisplayPlan::change_data()
{
    QTest::addColumn<ScreenState>("now");
    QTest::addColumn<bool>("modeOnOthers");
    QTest::addColumn<QString>("expected"); // empty: nothing to change
    QTest::newRow("one monitor") << screen({crtc(1, 0, 0, 1)}) << true << "1024x768 1:1024x768+0+0";
    // The primary is in the wanted mode already, so no plan comes back and nothing is to be
    // recorded or undone.
    QTest::newRow("already 1024x768") << screen({crtc(1, 0, 0, 2)}) << true << "";
    QTest::newRow("no such mode") << screen({crtc(1, 0, 0, 1)}) << false << "";
    // The primary loses 1280 - 1024 = 256 pixels of width, so its neighbour moves from x 1280 to
    // 1024 and the screen becomes 1024 + 1280 = 2304 wide. The neighbour keeps the height at 1024.
    QTest::newRow("another right of it") << screen({crtc(1, 0, 0, 1), crtc(2, 1280, 0, 1)}) << false
                                         << "2304x1024 1:1024x768+0+0 2:1280x1024+1024+0";
    // The same downwards: 1024 - 768 = 256, so y 1024 becomes 768 and the height 768 + 1024 =
    // 1792.
    QTest::newRow("another below it") << screen({crtc(1, 0, 0, 1), crtc(2, 0, 1024, 1)}) << false
                                      << "1280x1792 1:1024x768+0+0 2:1280x1024+0+768";
    // The primary is second in the list here, so it has to be found by its id. What stands left of
    // it keeps its place; only the screen's right edge comes in, to 1280 + 1024 = 2304.
    QTest::newRow("another left of it") << screen({crtc(2, 0, 0, 1), crtc(1, 1280, 0, 1)}) << false
                                        << "2304x1024 2:1280x1024+0+0 1:1024x768+1280+0";
    // Only what stands beside the primary moves; one below its neighbour stays.
    QTest::newRow("L-shape") << screen(
                                    {crtc(1, 0, 0, 1), crtc(2, 1280, 0, 1), crtc(3, 1280, 1024, 1)})
                             << false
                             << "2560x2048 1:1024x768+0+0 2:1280x1024+1024+0 3:1280x1024+1280+1024";
    // Both outputs to the right move by the same 256 pixels, the last from 2560 to 2304, so the
    // row stays closed.
    QTest::newRow("a row of three")
        << screen({crtc(1, 0, 0, 1), crtc(2, 1280, 0, 1), crtc(3, 2560, 0, 1)}) << false
        << "3584x1024 1:1024x768+0+0 2:1280x1024+1024+0 3:1280x1024+2304+0";
    QTest::newRow("mirror with the mode") << screen({crtc(1, 0, 0, 1), crtc(2, 0, 0, 1)}) << true
                                          << "1024x768 1:1024x768+0+0 2:1024x768+0+0";
    // The mirror cannot take the mode and keeps its size, so the screen cannot shrink below
    // 1280x1024 although the primary does.
    QTest::newRow("mirror without it") << screen({crtc(1, 0, 0, 1), crtc(2, 0, 0, 1)}) << false
                                       << "1280x1024 1:1024x768+0+0 2:1280x1024+0+0";
}

void TestDisplayPlan::change()
{
    QFETCH(ScreenState, now);
    QFETCH(bool, modeOnOthers);
    QFETCH(QString, expected);
    // Without the mode on the others only the primary's entry is left, so the plan has no mode to
    // give to a mirror.
    std::map<unsigned long, unsigned long> modes = kAllHaveIt;
    if (!modeOnOthers)
        modes = {{1, 2}};
    // This row is known by its tag: rename it in change_data() and the primary keeps its mode
    // here, so the row fails.
    if (QByteArray(QTest::currentDataTag()) == "no such mode")
        modes.clear();
    const auto target = planChange(now, 1, 1024, 768, modes);
    // No plan turns into an empty text, which is what the rows with nothing to change expect.
    QCOMPARE(target ? describe(*target) : QString(), expected);
    if (target) {
        QVERIFY2(tiledWithoutGaps(*target), qPrintable(describe(*target)));
        // screen() gave the old screen a quarter of its pixels in millimetres, so the new size has
        // to keep that density: 2304 pixels make 576 mm.
        QCOMPARE(target->mmWidth, target->width / 4);
    }
}

void TestDisplayPlan::restore_data()
{
    QTest::addColumn<DisplayRecord>("record");
    QTest::addColumn<ScreenState>("now");
    QTest::addColumn<QString>("expected");
    // Builds the record a change leaves: pid, primary, the screen found and the screen planned.
    // The plan is dereferenced unchecked, so `before` must have its primary in a mode other than
    // 2. Only CRTC 1 has the 1024x768 mode here.
    auto record = [](const ScreenState &before) {
        return DisplayRecord{42, 1, before, *planChange(before, 1, 1024, 768, {{1, 2}})};
    };
    const ScreenState one = screen({crtc(1, 0, 0, 1)});
    const ScreenState two = screen({crtc(1, 0, 0, 1), crtc(2, 1280, 0, 1)});
    const ScreenState lShape =
        screen({crtc(1, 0, 0, 1), crtc(2, 1280, 0, 1), crtc(3, 1280, 1024, 1)});
    // The screen now is just what the change left, so the screen found has to come back whole.
    QTest::newRow("untouched") << record(two) << record(two).after << describe(two);
    QTest::newRow("L-shape untouched")
        << record(lShape) << record(lShape).after << describe(lShape);
    // The projector stands at the shrunk primary's edge, x 1024. The primary grows back by 256, so
    // the projector goes to 1280 and the width becomes 1280 + 1280 = 2560.
    QTest::newRow("projector plugged in right of it")
        << record(one) << screen({crtc(1, 0, 0, 2), crtc(2, 1024, 0, 1)})
        << "2560x1024 1:1280x1024+0+0 2:1280x1024+1280+0";
    QTest::newRow("projector plugged in below it")
        << record(one) << screen({crtc(1, 0, 0, 2), crtc(2, 0, 768, 1)})
        << "1280x2048 1:1280x1024+0+0 2:1280x1024+0+1024";
    // The neighbour's mode was changed after the record was made. It keeps the new mode and only
    // its position is put back, giving 1280 + 1024 = 2304.
    QTest::newRow("neighbour set to 1024x768")
        << record(two) << screen({crtc(1, 0, 0, 2), crtc(2, 1024, 0, 2)})
        << "2304x1024 1:1280x1024+0+0 2:1024x768+1280+0";
    // An output turned off since stays off, though the record still lists it.
    QTest::newRow("neighbour turned off")
        << record(two) << screen({crtc(1, 0, 0, 2)}) << "1280x1024 1:1280x1024+0+0";
    // The primary is no longer in the mode the record left it in, so that later choice stands and
    // the recorded mode is not put back.
    QTest::newRow("primary set to 1600x1200")
        << record(one) << screen({crtc(1, 0, 0, 3)}) << "1600x1200 1:1600x1200+0+0";
    QTest::newRow("primary set anew, neighbour left where it is")
        << record(two) << screen({crtc(1, 0, 0, 3), crtc(2, 1600, 0, 1)})
        << "2880x1200 1:1600x1200+0+0 2:1280x1024+1600+0";
    // The mirror goes back with the primary, and what was plugged in since
    // makes room for both.
    const ScreenState mirror = screen({crtc(1, 0, 0, 1), crtc(2, 0, 0, 1)});
    // The helper above offers the mode to CRTC 1 alone. Here the mirror has to have changed too,
    // so the record is built by hand with the mode on both.
    QTest::newRow("mirror, then a monitor plugged in")
        << DisplayRecord{42, 1, mirror, *planChange(mirror, 1, 1024, 768, {{1, 2}, {2, 2}})}
        << screen({crtc(1, 0, 0, 2), crtc(2, 0, 0, 2), crtc(3, 1024, 0, 1)})
        << "2560x1024 1:1280x1024+0+0 2:1280x1024+0+0 3:1280x1024+1280+0";
    // Plugged in where the neighbour goes back to: it moves on past it.
    QTest::newRow("projector where the neighbour returns")
        << record(two) << screen({crtc(1, 0, 0, 2), crtc(2, 1024, 0, 1), crtc(3, 2304, 0, 2)})
        << "3584x1024 1:1280x1024+0+0 2:1280x1024+1280+0 3:1024x768+2560+0";
}

void TestDisplayPlan::restore()
{
    QFETCH(DisplayRecord, record);
    QFETCH(ScreenState, now);
    QFETCH(QString, expected);
    const ScreenState target = planRestore(record, now);
    QCOMPARE(describe(target), expected);
    QVERIFY2(tiledWithoutGaps(target), qPrintable(describe(target)));
    // Nothing changed since: exactly the screen found, millimetres included.
    if (QByteArray(QTest::currentDataTag()).contains("untouched")) {
        // describe() leaves the millimetres out, so they are compared apart. Both rows with
        // "untouched" in their tag come here.
        QCOMPARE(target.mmWidth, record.before.mmWidth);
        QCOMPARE(target.mmHeight, record.before.mmHeight);
    }
}

void TestDisplayPlan::roomForThePrimary_data()
{
    QTest::addColumn<DisplayRecord>("record");
    QTest::addColumn<ScreenState>("now");
    // These texts leave out the screen size, unlike those of restore_data(), because the step is
    // looked at before the whole plan is done.
    QTest::addColumn<QString>("expected"); // the outputs once the primary has room
    auto record = [](const ScreenState &before) {
        return DisplayRecord{42, 1, before, *planChange(before, 1, 1024, 768, {{1, 2}})};
    };
    const ScreenState one = screen({crtc(1, 0, 0, 1)});
    QTest::newRow("plugged in right of it")
        << record(one) << screen({crtc(1, 0, 0, 2), crtc(2, 1024, 0, 1)})
        << "1:1280x1024+0+0 2:1280x1024+1280+0";
    QTest::newRow("plugged in below it")
        << record(one) << screen({crtc(1, 0, 0, 2), crtc(2, 0, 768, 1)})
        << "1:1280x1024+0+0 2:1280x1024+0+1024";
    // Both move by the primary's 256 pixels: 1024 to 1280 and 2304 to 2560. Moving only the one
    // that touches the primary would make the two overlap.
    QTest::newRow("a row of two plugged in")
        << record(one) << screen({crtc(1, 0, 0, 2), crtc(2, 1024, 0, 1), crtc(3, 2304, 0, 2)})
        << "1:1280x1024+0+0 2:1280x1024+1280+0 3:1024x768+2560+0";
    // Found smaller than the lab's mode: what stands against it follows it back.
    QTest::newRow("plugged in right of it, primary shrinking back")
        << record(screen({crtc(1, 0, 0, 4)})) << screen({crtc(1, 0, 0, 2), crtc(2, 1024, 0, 1)})
        << "1:800x600+0+0 2:1280x1024+800+0";
    // Here the change made the primary larger, from 800x600 to 1024x768, so going back pulls the
    // others in by 224 pixels: CRTC 3 below goes from 2304 to 2080, the neighbour's right edge at
    // 800 + 1280.
    const ScreenState smallTwo = screen({crtc(1, 0, 0, 4), crtc(2, 800, 0, 1)});
    QTest::newRow("past the neighbour, primary shrinking back")
        << record(smallTwo) << screen({crtc(1, 0, 0, 2), crtc(2, 1024, 0, 1), crtc(3, 2304, 0, 2)})
        << "1:800x600+0+0 2:1280x1024+800+0 3:1024x768+2080+0";
    const ScreenState two = screen({crtc(1, 0, 0, 1), crtc(2, 1280, 0, 1)});
    // CRTC 3 shows the same corner as the neighbour, so it goes with it to x 1280 and keeps its
    // own smaller mode.
    QTest::newRow("a mirror of the neighbour")
        << record(two) << screen({crtc(1, 0, 0, 2), crtc(2, 1024, 0, 1), crtc(3, 1024, 0, 2)})
        << "1:1280x1024+0+0 2:1280x1024+1280+0 3:1024x768+1280+0";
    // Already clear of the primary as it comes back: moving it would leave
    // a strip of the screen that no output shows.
    const ScreenState mirror = screen({crtc(1, 0, 0, 1), crtc(2, 0, 0, 1)});
    // The mirror still reaches to 1280, where CRTC 3 stands and where the primary will end. A
    // shift by 256 would put it at 1536 and leave 1280 to 1536 uncovered.
    QTest::newRow("right of a mirror that kept its size")
        << record(mirror) << screen({crtc(1, 0, 0, 2), crtc(2, 0, 0, 1), crtc(3, 1280, 0, 2)})
        << "1:1280x1024+0+0 2:1280x1024+0+0 3:1024x768+1280+0";
    QTest::newRow("right of a larger mirror plugged in since")
        << record(one) << screen({crtc(1, 0, 0, 2), crtc(2, 0, 0, 3), crtc(3, 1600, 0, 2)})
        << "1:1280x1024+0+0 2:1600x1200+0+0 3:1024x768+1600+0";
    const ScreenState wideBelow = screen({crtc(1, 0, 0, 1), crtc(2, 0, 1024, 3)});
    // CRTC 3 stands against the wide output's right edge at 1600, not against the primary's. The
    // wide output goes back down to y 1024, and CRTC 3 keeps its place.
    QTest::newRow("right of a wider output below it")
        << record(wideBelow) << screen({crtc(1, 0, 0, 2), crtc(2, 0, 768, 3), crtc(3, 1600, 0, 2)})
        << "1:1280x1024+0+0 2:1600x1200+0+1024 3:1024x768+1600+0";
    const ScreenState wideRight = screen({crtc(1, 0, 0, 1), crtc(2, 1280, 0, 3)});
    // The same turned on its side: CRTC 3 lies at y 1200, under the taller output's bottom edge,
    // and the primary comes back only as far as 1024.
    QTest::newRow("below a taller output right of it")
        << record(wideRight) << screen({crtc(1, 0, 0, 2), crtc(2, 1024, 0, 3), crtc(3, 0, 1200, 2)})
        << "1:1280x1024+0+0 2:1600x1200+1280+0 3:1024x768+0+1200";
}

void TestDisplayPlan::roomForThePrimary()
{
    QFETCH(DisplayRecord, record);
    QFETCH(ScreenState, now);
    QFETCH(QString, expected);
    // The order matters: the first call makes the step, the second works on that step in place,
    // and its screen is read only after both.
    RestoreStep step = putBackAsLeft(record, now);
    makeRoomForPrimary(record, now, step);
    // Drops the first word, the screen size, which the expected texts do not have.
    QCOMPARE(describe(step.screen).section(QLatin1Char(' '), 1), expected);
    const ScreenState target = planRestore(record, now);
    QVERIFY2(tiledWithoutGaps(target), qPrintable(describe(target)));
}

void TestDisplayPlan::fitScale_data()
{
    QTest::addColumn<int>("availableWidth");
    QTest::addColumn<int>("availableHeight");
    QTest::addColumn<double>("natural");
    QTest::addColumn<double>("expected");
    // The window would fit at 1024 / 1008 = 1.016, but the scale does not go above the natural
    // one.
    QTest::newRow("1024x768 at 1") << 1024 << 768 << 1.0 << 1.0;
    QTest::newRow("exactly the window") << 1008 << 707 << 1.0 << 1.0;
    // The height decides: 600 / 707 is 0.849, and the result is a rounder value below it, so that
    // the window still fits.
    QTest::newRow("1024x600 netbook") << 1024 << 600 << 1.0 << 0.8;
    QTest::newRow("1024x768 at 2") << 1024 << 768 << 2.0 << 1.0;
    QTest::newRow("2048x1536 at 2") << 2048 << 1536 << 2.0 << 2.0;
    // The width decides here: 1280 / 1008 is 1.27, which comes down to 1.25, under the natural
    // 1.5.
    QTest::newRow("1280x1024 at 1.5") << 1280 << 1024 << 1.5 << 1.25;
    // 100 / 1008 is about 0.1, so the window does not fit at all; 0.25 is the least the scale goes
    // down to.
    QTest::newRow("tiny screen") << 100 << 100 << 1.0 << 0.25;
}

void TestDisplayPlan::fitScale()
{
    QFETCH(int, availableWidth);
    QFETCH(int, availableHeight);
    QFETCH(double, natural);
    QFETCH(double, expected);
    // 1008x707 is the window's size at scale 1. QCOMPARE takes doubles as equal within a small
    // relative error, so 0.8 need not match to the last bit.
    QCOMPARE(fittingScale(1008, 707, availableWidth, availableHeight, natural), expected);
}

void TestDisplayPlan::recordParsing_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("valid");
    // The record with one of its lines replaced.
    auto with = [](QByteArray text, const char *line, const char *by) {
        // The text is a copy, so `good` stays whole for the next row. If the line is not found the
        // text comes back unchanged and still valid, and a row that expects false fails.
        return text.replace(line, by);
    };
    const DisplayRecord r{42, 1, screen({crtc(1, 0, 0, 1), crtc(2, 1280, 0, 1)}),
                          screen({crtc(1, 0, 0, 2), crtc(2, 1024, 0, 1)})};
    const QByteArray good = QByteArray::fromStdString(r.serialize());
    QTest::newRow("as written") << good << true;
    QTest::newRow("empty") << QByteArray() << false;
    // Neither a primary line nor the words before and after: such a text is refused, not read in
    // part.
    QTest::newRow("an older copy's") << QByteArray("pid 42\nscreen 1280 1024 338 270\n"
                                                   "crtc 62 0 0 94 1 78\n")
                                     << false;
    QTest::newRow("no pid") << QByteArray(good).replace("pid 42\n", "") << false;
    QTest::newRow("pid 0") << QByteArray(good).replace("pid 42", "pid 0") << false;
    QTest::newRow("primary not recorded")
        << QByteArray(good).replace("primary 1", "primary 9") << false;
    // Ends the text where the first "after" begins, so the screen found is still there and the
    // screen left is missing.
    QTest::newRow("no after") << good.left(good.indexOf("after")) << false;
    // Takes output 102 away from CRTC 2 wherever it is listed, so its lines end at the rotation.
    QTest::newRow("crtc with no output") << QByteArray(good).replace(" 102\n", "\n") << false;
    QTest::newRow("stray word") << QByteArray(good).replace("before crtc 1 0 0 1 1280 1024 1 101",
                                                            "before crtc 1 0 0 1 1280 1024 1 x")
                                << false;
    QTest::newRow("cut short") << good.left(good.size() - 8) << false;
    QTest::newRow("unknown line") << good + "extra 1\n" << false;
    // Values no X server has: positions are 16-bit signed, sizes 16-bit
    // unsigned and above 0, ids 29-bit.
    const char *primaryBefore = "before crtc 1 0 0 1 1280 1024 1 101";
    // Has to match the serialized line to the letter: 2560x1024 pixels, and a quarter of that in
    // millimetres.
    const char *screenBefore = "before screen 2560 1024 640 256";
    // Most rows stand one step past a limit: 32768 after 32767, 65536 after 65535, 536870912 =
    // 2^29. The rotation is a bit mask that needs exactly one of its four rotation bits: 3 has two
    // of them, and 65 sets bit 64, past the two reflections at 16 and 32.
    const QList<std::pair<const char *, const char *>> beyond{
        {"offset 2147483647", "before crtc 1 2147483647 0 1 1280 1024 1 101"},
        {"offset -2147483648", "before crtc 1 0 -2147483648 1 1280 1024 1 101"},
        {"offset 32768", "before crtc 1 32768 0 1 1280 1024 1 101"},
        {"offset past any type", "before crtc 1 99999999999999999999 0 1 1280 1024 1 101"},
        {"output of width 0", "before crtc 1 0 0 1 0 1024 1 101"},
        {"output of height -1", "before crtc 1 0 0 1 1280 -1 1 101"},
        {"output of width 65536", "before crtc 1 0 0 1 65536 1024 1 101"},
        {"mode id past 29 bits", "before crtc 1 0 0 536870912 1280 1024 1 101"},
        {"output id -1", "before crtc 1 0 0 1 1280 1024 1 -1"},
        {"two rotations", "before crtc 1 0 0 1 1280 1024 3 101"},
        {"rotation past the reflections", "before crtc 1 0 0 1 1280 1024 65 101"},
    };
    for (const auto &[name, line] : beyond)
        QTest::newRow(name) << with(good, primaryBefore, line) << false;
    QTest::newRow("screen of width 0")
        << with(good, screenBefore, "before screen 0 1024 640 256") << false;
    QTest::newRow("screen of height -5")
        << with(good, screenBefore, "before screen 2560 -5 640 256") << false;
    QTest::newRow("screen of width 65536")
        << with(good, screenBefore, "before screen 65536 1024 640 256") << false;
    // 2147483648 is 2^31, one more than a signed 32-bit pid_t holds.
    QTest::newRow("pid past pid_t") << with(good, "pid 42", "pid 2147483648") << false;
    // The other side of the limits: each of these values is the last one allowed. The output
    // reaches far past the screen (32767 + 65535 = 98302), and the record is still accepted.
    QTest::newRow("largest values X has")
        << with(with(good, primaryBefore, "before crtc 1 32767 -32768 536870911 65535 65535 1 101"),
                screenBefore, "before screen 65535 65535 65535 65535")
        << true;
}

void TestDisplayPlan::recordParsing()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, valid);
    std::string why;
    const auto parsed = DisplayRecord::parse(text.toStdString(), &why);
    // Whatever it accepts is planned on without overflow (the sanitizer
    // build checks), against the screen it left and the one it found.
    if (parsed) {
        // Planned ahead of the comparison with `valid`, so that a text accepted by mistake goes
        // through the planning too.
        const ScreenState back = planRestore(*parsed, parsed->after);
        const ScreenState again = planRestore(*parsed, parsed->before);
        QVERIFY(back.width > 0 && again.width > 0);
    }
    QCOMPARE(bool(parsed), valid);
    // An accepted text has to be written back byte for byte, so a valid row must be in the very
    // form serialize() gives. A refused one must come with a reason.
    if (parsed)
        QCOMPARE(parsed->serialize(), text.toStdString());
    else
        QVERIFY2(!why.empty(), "no reason given");
}

// No application object is made, as nothing here needs an event loop. The moc file is included
// below because the Q_OBJECT class is declared in this source file.
QTEST_APPLESS_MAIN(TestDisplayPlan)
#include "tst_displayplan.moc"
