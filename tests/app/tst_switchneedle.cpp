// SPDX-License-Identifier: GPL-3.0-or-later
// The switch and the needle through the real window, step by step.
#include "windowfixture.h"

#include "bench/switcharea.h"
#include "platform/apptitle.h"

#include <QAccessible>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

namespace
{
// Records every place the needle stands at while the sweep waits.
struct Track {
    // Each place once per stay: looks that find the needle where the last one did add nothing, so
    // three looks in one step's wait leave one entry.
    std::vector<int> lefts;
    // Counts all looks, moved or not, so a test can tell a sweep that waits from one that hurries
    // through.
    int looks = 0;
    // The step callback gets the number of places seen so far, the starting place included: 1 at
    // 250, 5 at 266 on a rise in fours.
    explicit Track(Window &w, std::function<void(int)> atStep = {})
    {
        // The clock keeps this callback, which points at this Track, after the Track is gone. A
        // new Track must take its place before the next sweep, and a Track must not be copied or
        // moved.
        w.clock.onLook = [this, &w, atStep] {
            ++looks;
            const int x = w.needle();
            if (lefts.empty() || lefts.back() != x) {
                lefts.push_back(x);
                if (atStep)
                    atStep(int(lefts.size()));
            }
        };
    }
};

// Both ends are included when the step lands on them: steps(250, 354, 4) gives 27 places. A
// negative step counts down; the step must not be zero.
std::vector<int> steps(int from, int to, int step)
{
    std::vector<int> v;
    for (int x = from; step > 0 ? x <= to : x >= to; x += step)
        v.push_back(x);
    return v;
}

// A click as the window system delivers it: queued, not sent at once.
void queueClick(QWidget *target, QPoint local = {})
{
    // The event goes to the native window, so the window must have been shown. A null `local`
    // means the centre, and so does (0, 0), which QPoint also calls null.
    QWidget *top = target->window();
    QWindow *win = top->windowHandle();
    const QPoint p = target->mapTo(top, local.isNull() ? target->rect().center() : local);
    const QPoint g = top->mapToGlobal(p);
    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
        win, p, g, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
    // The button state is the one after the event: left held at the press, none held at the
    // release.
    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
        win, p, g, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
}

// Compares one pixel of the lit lamp's picture, placed at (480, 332) on the bench, with what the
// bench holds there. The mask drops alpha, as bench() does.
bool lampLit(const Window &w)
{
    const QImage &lit = testPictures().get(Picture::Img_l1);
    const QRgb c = lit.pixel(63, 60);
    return w.bench(480 + 63, 332 + 60) == (c & 0xffffff);
}

// Samples a grid of 100 points in the middle of the switch picture, which lies at (30, 332) on the
// bench; one differing pixel is enough to say no.
bool switchShows(const Window &w, Picture p)
{
    const QImage &pic = testPictures().get(p);
    for (int y = 30; y < 70; y += 4)
        for (int x = 30; x < 70; x += 4)
            if (w.bench(30 + x, 332 + y) != (pic.pixel(x, y) & 0xffffff))
                return false;
    return true;
}
} // namespace

// Each test builds its own window and presses Button2 before it works the switch. The switch's
// click runs the whole sweep before it returns, so the needle's resting place can be checked on
// the next line, while Track sees the places in between through the clock.
class TestSwitchNeedle : public QObject
{
    Q_OBJECT
private slots:
    void controls();
    void closeAndOpen();
    void sweepPath_data();
    void sweepPath();
    void clickBesideTheArea_data();
    void clickBesideTheArea();
    void clickDuringSweepIsHeldUntilItEnds();
    void closeBoxDuringSweepEndsItAtOnce();
    void closeButtonDuringSweepWaitsForIt();
    void keyboardAndScreenReader();
};

void TestSwitchNeedle::controls()
{
    Window w;
    auto *area = w.get("Img_vkl");
    auto *needle = w.get<QLabel>("Img_str");
    QCOMPARE(area->geometry(), QRect(56, 358, 65, 60));
    QCOMPARE(area->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(needle->geometry(), QRect(250, 65, 10, 42));
    // Images in different formats do not compare equal, so both sides are brought to ARGB32 first.
    QCOMPARE(needle->pixmap().toImage().convertToFormat(QImage::Format_ARGB32),
             testPictures().get(Picture::Img_str).convertToFormat(QImage::Format_ARGB32));
    // Front to back: labels, needle, click area, bench.
    const QObjectList order = w.get("GroupBox3")->children();
    // Qt paints later siblings over earlier ones, so a higher index among the children means
    // nearer the front.
    QVERIFY(order.indexOf(w.get("Img_osn")) < order.indexOf(area));
    QVERIFY(order.indexOf(area) < order.indexOf(needle));
    QVERIFY(order.indexOf(needle) < order.indexOf(w.get("Lbl_Rm1")));
    QVERIFY(order.indexOf(needle) < order.indexOf(w.get("Lbl_Rm2")));
    // The needle's see-through pixels show the meter face.
    w.click("Button2");
    const QImage shot = w.get("GroupBox3")->grab().toImage();
    // The grab is in device pixels, so the logical point is scaled before it is read.
    const qreal dpr = shot.devicePixelRatio();
    const QImage &str = testPictures().get(Picture::Img_str);
    QVERIFY(qAlpha(str.pixel(0, 0)) == 0);
    // The needle's corner at (250, 65) in the group box is (242, 57) on the bench, which starts 8
    // pixels in both ways. That corner is fully transparent, so the bench's pixel must come
    // through.
    QCOMPARE(shot.pixel(int(250 * dpr), int(65 * dpr)) & 0xffffff, w.bench(242, 57));
}

void TestSwitchNeedle::closeAndOpen()
{
    Window w;
    w.click("Button2");
    w.type("Ed_cen", "0,25");
    QVERIFY(!lampLit(w));
    QVERIFY(switchShows(w, Picture::Img_vk0));
    w.click("Img_vkl");
    QCOMPARE(w.state().switch_on, 1);
    // No plugs give a deflection of 100, and the needle rests at 250 + 100.
    QCOMPARE(w.needle(), 350);
    QVERIFY(lampLit(w));
    QVERIFY(switchShows(w, Picture::Img_vk1));
    QCOMPARE(w.text("Ed_cen"), QString("0,25")); // closing leaves the answers alone

    w.type("Ed_pok", "5");
    w.type("Ed_pred", "10");
    w.click("Button6");
    QCOMPARE(w.text("Lbl_prav"), QString("Правильно"));
    w.click("Img_vkl");
    QCOMPARE(w.state().switch_on, 0);
    QCOMPARE(w.needle(), 250);
    QVERIFY(!lampLit(w));
    QVERIFY(switchShows(w, Picture::Img_vk0));
    // Opening the switch, unlike closing it, empties the three answers and the verdict.
    for (const char *f : {"Ed_cen", "Ed_pok", "Ed_pred", "Lbl_prav"})
        QCOMPARE(w.text(f), QString());
}

// Deflections are 200 for the full 10 V, so 3,35 V is 67 and 0,9 V is 18. The rows leave
// remainders 0, 3, 0 and 2 when divided by the step of 4, which decides how far each sweep
// overshoots.
void TestSwitchNeedle::sweepPath_data()
{
    QTest::addColumn<QString>("setup"); // key boxes to click, then task buttons
    QTest::addColumn<int>("deflection");
    QTest::newRow("5 V") << "" << 100;
    QTest::newRow("3,35 V") << "CB1_4" << 67;
    QTest::newRow("full scale") << "Button10" << 200;
    QTest::newRow("0,9 V") << "CB1_2 CB1_3 CB1_4" << 18;
}

void TestSwitchNeedle::sweepPath()
{
    QFETCH(QString, setup);
    QFETCH(int, deflection);
    Window w;
    w.click("Button2");
    for (const QString &name : setup.split(' ', Qt::SkipEmptyParts))
        w.click(qPrintable(name));
    QCOMPARE(w.state().deflection, deflection);
    // The rise goes on to the first step past the target, even when a step lands on it: 100 gives
    // 104, 67 gives 68, 18 gives 20. The needle is then set back to the exact place.
    const int over = (deflection / 4 + 1) * 4;
    {
        Track t(w);
        w.click("Img_vkl");
        QCOMPARE(t.lefts, steps(250, 250 + over, 4));
        QCOMPARE(w.needle(), 250 + deflection);
    }
    {
        Track t(w);
        w.click("Img_vkl");
        // The fall starts from the exact place and stops at the first step below 250: from 350 it
        // reaches 246, from 317 it reaches 249, from 268 it reaches 248. It then settles at 250.
        const int below = deflection % 4 == 0 ? -4 : deflection % 4 - 4;
        QCOMPARE(t.lefts, steps(250 + deflection, 250 + below, -4));
        QCOMPARE(w.needle(), 250);
    }
}

// The area covers x 56 to 120 and y 358 to 417, both ends included, so 121 and 418 are the first
// points outside and the two corners the last ones inside.
void TestSwitchNeedle::clickBesideTheArea_data()
{
    QTest::addColumn<QPoint>("at"); // in GroupBox3
    QTest::addColumn<bool>("toggles");
    QTest::newRow("left of it") << QPoint(55, 380) << false;
    QTest::newRow("right of it") << QPoint(121, 380) << false;
    QTest::newRow("above it") << QPoint(80, 357) << false;
    QTest::newRow("below it") << QPoint(80, 418) << false;
    QTest::newRow("on the switch picture, outside the area") << QPoint(45, 345) << false;
    QTest::newRow("top-left corner") << QPoint(56, 358) << true;
    QTest::newRow("bottom-right corner") << QPoint(120, 417) << true;
}

void TestSwitchNeedle::clickBesideTheArea()
{
    QFETCH(QPoint, at);
    QFETCH(bool, toggles);
    Window w;
    w.click("Button2");
    // Routed by the window to whatever control is under the point.
    const QPoint p = w.get("GroupBox3")->mapTo(w.form.get(), at);
    // Sent to the window and not to the area, so that Qt's own search for the control under the
    // point is tested too.
    QTest::mouseClick(w.form->windowHandle(), Qt::LeftButton, {}, p);
    QCOMPARE(w.state().switch_on, toggles ? 1 : 0);
    QCOMPARE(w.needle(), toggles ? 350 : 250);
}

void TestSwitchNeedle::clickDuringSweepIsHeldUntilItEnds()
{
    Window w;
    w.click("Button2");
    bool queued = false;
    // The fifth place is 266, well inside the rise. Both clicks are only queued here; sending them
    // at once would run their handlers inside the sweep.
    Track t(w, [&](int n) {
        if (n == 5 && !queued) {
            queued = true;
            queueClick(w.get("Img_vkl"));
            queueClick(w.get("CB1_4"));
        }
    });
    w.click("Img_vkl");
    // The rise ran to its end untouched.
    QCOMPARE(t.lefts, steps(250, 354, 4));
    QCOMPARE(w.needle(), 350);
    QCOMPARE(w.state().switch_on, 1);
    QVERIFY(!w.get<QCheckBox>("CB1_4")->isChecked());
    // Then the held clicks, in order: the switch opens, then the key goes in.
    QTRY_VERIFY(w.get<QCheckBox>("CB1_4")->isChecked());
    QCOMPARE(w.state().switch_on, 0);
    QCOMPARE(w.needle(), 250);
    // Plug 4 takes 5 ohms out of the box's 10.
    QCOMPARE(w.state().R1, 5);
    QVERIFY(!lampLit(w));
}

void TestSwitchNeedle::closeBoxDuringSweepEndsItAtOnce()
{
    auto w = std::make_unique<Window>();
    w->click("Button2");
    w->click("Button10"); // full scale: 52 steps
    int looksAtClose = -1;
    Track t(*w, [&](int n) {
        if (n == 3 && looksAtClose < 0) {
            looksAtClose = t.looks;
            QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::AsynchronousDelivery>(
                w->form->windowHandle());
        }
    });
    QVERIFY(runEventLoop(w->form.get(), [&] { w->click("Img_vkl"); }));
    QVERIFY(w->form->isClosing());
    QVERIFY(!w->form->isVisible());
    // The remaining ~50 steps did not wait: one look each at most.
    QVERIFY(t.looks - looksAtClose <= 52 + 3);
    QCOMPARE(w->needle(), 450);
    FakeDisplay &display = w->display;
    w->form.reset();
    QCOMPARE(display.putBacks, 1);
    QCOMPARE(display.w, 1280);
}

// The counterpart of the test above: a click on the window's own button waits its turn like other
// clicks, so the rise passes through all its places before the window goes.
void TestSwitchNeedle::closeButtonDuringSweepWaitsForIt()
{
    Window w;
    w.click("Button2");
    bool queued = false;
    Track t(w, [&](int n) {
        if (n == 3 && !queued) {
            queued = true;
            queueClick(w.get("Button5"));
        }
    });
    QVERIFY(runEventLoop(w.form.get(), [&] { w.click("Img_vkl"); }));
    QVERIFY(!w.form->isVisible());
    QCOMPARE(t.lefts, steps(250, 354, 4));
    QCOMPARE(w.needle(), 350);
}

void TestSwitchNeedle::keyboardAndScreenReader()
{
    Window w;
    w.click("Button2");
    auto *area = w.get<SwitchArea>("Img_vkl");
    // Found by its own type, not as any button that happens to carry the name.
    QCOMPARE(w.form->findChildren<SwitchArea *>(), QList<SwitchArea *>{area});
    // Tab reaches the area, but a mouse click does not give it the focus.
    QCOMPARE(area->focusPolicy(), Qt::TabFocus);
    const QImage unfocused = area->grab().toImage();
    area->setFocus(Qt::TabFocusReason);
    QVERIFY(area->hasFocus());
    // Only the focus changed between the two grabs, so a difference means the focus is drawn.
    QVERIFY(area->grab().toImage() != unfocused);

    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(area);
    QVERIFY(a);
    QCOMPARE(a->text(QAccessible::Name), QString("Выключатель"));
    // A two-state control: announced with its on/off state.
    QCOMPARE(a->role(), QAccessible::CheckBox);
    QVERIFY(a->state().checkable);
    QVERIFY(!a->state().checked);

    // Space, Return and the keypad's Enter each toggle the switch, and the same accessible
    // interface is asked again to show that it follows the state.
    QTest::keyClick(area, Qt::Key_Space);
    QCOMPARE(w.state().switch_on, 1);
    QCOMPARE(w.needle(), 350);
    QVERIFY(a->state().checked);
    QTest::keyClick(area, Qt::Key_Return);
    QCOMPARE(w.state().switch_on, 0);
    QCOMPARE(w.needle(), 250);
    QVERIFY(!a->state().checked);
    QTest::keyClick(area, Qt::Key_Enter);
    QCOMPARE(w.state().switch_on, 1);
}

// Widgets need a full QApplication, which this main creates.
QTEST_MAIN(TestSwitchNeedle)
#include "tst_switchneedle.moc"
