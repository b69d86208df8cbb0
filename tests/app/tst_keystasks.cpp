// SPDX-License-Identifier: GPL-3.0-or-later
// Plug keys and task buttons through the real check boxes and buttons, and the
// whole exercise from end to end.
#include "windowfixture.h"

#include "app/scaledwindow.h"
#include "platform/apptitle.h"

#include <QCheckBox>
#include <QPainter>

namespace
{
// Left edges of the plugs on the bench, by box and then by key. Both indexes start at 0 here,
// while the helpers below count boxes and keys from 1.
const int plugXs[2][4] = {{89, 133, 176, 220}, {399, 443, 486, 530}};

// Judges a plug by one pixel: the bench at 8 to the right of the plug's left edge, height 200,
// against pixel (8, 3) of the plug's picture. For key 3 of box 2 that is x = 486 + 8 = 494. The
// mask drops the alpha byte that QImage::pixel puts on top of the colour.
bool plugDrawn(const Window &w, int box, int n)
{
    const QImage &plug = testPictures().get(Picture::Img_kluch);
    return w.bench(plugXs[box - 1][n - 1] + 8, 200) == (plug.pixel(8, 3) & 0xffffff);
}

// Takes box 1 to 2 and n 1 to 4, with no check of the range. The names are static literals, so the
// pointer stays good after the call.
const char *keyName(int box, int n)
{
    static const char *names[2][4] = {{"CB1_1", "CB1_2", "CB1_3", "CB1_4"},
                                      {"CB2_1", "CB2_2", "CB2_3", "CB2_4"}};
    return names[box - 1][n - 1];
}

// Every box agrees with its key state and with the plugs on the bench.
void checkKeysAgree(const Window &w)
{
    // A QCOMPARE that fails in here returns from this helper only: the test is marked failed, but
    // its caller runs on to the next line.
    for (int box = 1; box <= 2; ++box)
        for (int n = 1; n <= 4; ++n) {
            const bool checked = w.get<QCheckBox>(keyName(box, n))->isChecked();
            QCOMPARE(w.state().key(box, n), checked ? 1 : 0);
            QCOMPARE(plugDrawn(w, box, n), checked);
        }
    QCOMPARE(w.text("Lbl_Rm1"), QString::number(w.state().R1));
    QCOMPARE(w.text("Lbl_Rm2"), QString::number(w.state().R2));
}

void fillAnswers(const Window &w)
{
    w.answer("0,25", "5", "10");
}

// Covers the verdict in Lbl_prav besides the three entry fields, so a handler that clears the
// fields but leaves the verdict standing does not pass.
bool answersEmpty(const Window &w)
{
    for (const char *f : {"Ed_cen", "Ed_pok", "Ed_pred", "Lbl_prav"})
        if (!w.text(f).isEmpty())
            return false;
    return true;
}
} // namespace

// Drives the fixture's window by clicks and key presses, then compares three views of the same
// thing: the widgets, the numbers in state() and the pixels of the bench. Most tests open the
// experiment with Button2 before touching a key. Needle positions are x coordinates: 250 is rest,
// and a closed circuit adds the deflection, up to 200.
class TestKeysTasks : public QObject
{
    Q_OBJECT
private slots:
    void controls();
    void keysSetResistance_data();
    void keysSetResistance();
    void fourthPlugIsRefused();
    void boxOfAScaledWindowIsOnTheScreen();
    void keyChangeOpensAClosedCircuit();
    void releasesThatDoNotToggle_data();
    void releasesThatDoNotToggle();
    void bothButtonsReleased_data();
    void bothButtonsReleased();
    void keyboardToggleRunsTheHandler();
    void taskButtons_data();
    void taskButtons();
    void wholeExercise();
};

void TestKeysTasks::controls()
{
    Window w;
    const struct {
        const char *name;
        QRect geometry;
        const char *text;
    } buttons[] = {{"Button8", {672, 16, 153, 28}, "задание 1"},
                   {"Button9", {672, 48, 153, 28}, "задание 2"},
                   {"Button10", {672, 80, 153, 28}, "задание 3"}};
    for (const auto &b : buttons) {
        QCOMPARE(w.get(b.name)->geometry(), b.geometry);
        QCOMPARE(w.text(b.name), QString::fromUtf8(b.text));
        QCOMPARE(w.get(b.name)->font().pixelSize(), 24);
    }
    // Task 1 is chosen from the start, and the chosen task's button is the disabled one.
    QVERIFY(!w.get("Button8")->isEnabled());
    QVERIFY(w.get("Button9")->isEnabled() && w.get("Button10")->isEnabled());
    auto *label8 = w.get<QLabel>("Label8");
    QCOMPARE(label8->geometry(), QRect(669, 116, 300, 53));
    QCOMPARE(label8->text(), QString("Установка сопротивления \n    R1") + QString(38, ' ') + "R2");
    QVERIFY(label8->wordWrap());
    for (int box = 1; box <= 2; ++box)
        for (int n = 1; n <= 4; ++n) {
            auto *cb = w.get<QCheckBox>(keyName(box, n));
            // Rows are 24 apart: key 3 sits at y = 160 + 48 = 208 in either box. The second column
            // is wider, 97 against 89.
            QCOMPARE(cb->geometry(),
                     QRect(box == 1 ? 672 : 848, 160 + 24 * (n - 1), box == 1 ? 89 : 97, 17));
            QCOMPARE(cb->text(), QStringLiteral("ключ %1").arg(n));
            QVERIFY(cb->font().bold() && cb->font().italic());
            QCOMPARE(cb->font().pixelSize(), 16);
            QVERIFY(!cb->isChecked());
            // The caption fits the box.
            QVERIFY(cb->sizeHint().width() <= cb->width());
        }
}

// A plug takes its section out of the 10 ohms of its box: 1, 2, 2 and 5 for keys 1 to 4. In task 1
// the deflection is 200 * R1 / (R1 + R2), rounded. Keys 1 and 3 with key 1 of box 2 give R1 = 7
// and R2 = 9, so 1400 / 16 = 87.5, which becomes 88.
void TestKeysTasks::keysSetResistance_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<int>("r1");
    QTest::addColumn<int>("r2");
    QTest::addColumn<int>("deflection");
    QTest::newRow("key 4 of box 1") << QStringList{"CB1_4"} << 5 << 10 << 67;
    QTest::newRow("keys 1, 3 of box 1, key 1 of box 2")
        << QStringList{"CB1_1", "CB1_3", "CB2_1"} << 7 << 9 << 88;
    QTest::newRow("in and out again") << QStringList{"CB1_2", "CB1_2"} << 10 << 10 << 100;
    QTest::newRow("keys 2, 3, 4 of box 1")
        << QStringList{"CB1_2", "CB1_3", "CB1_4"} << 1 << 10 << 18;
    QTest::newRow("keys 1, 2, 3 of box 2")
        << QStringList{"CB2_1", "CB2_2", "CB2_3"} << 10 << 5 << 133;
}

void TestKeysTasks::keysSetResistance()
{
    QFETCH(QStringList, clicks);
    QFETCH(int, r1);
    QFETCH(int, r2);
    QFETCH(int, deflection);
    Window w;
    w.click("Button2");
    for (const QString &c : clicks) {
        // Checked after every click and not just at the end, so a plug drawn or removed one step
        // late shows up.
        w.click(qPrintable(c));
        checkKeysAgree(w);
    }
    QCOMPARE(w.state().R1, r1);
    QCOMPARE(w.state().R2, r2);
    QCOMPARE(w.state().deflection, deflection);
}

void TestKeysTasks::fourthPlugIsRefused()
{
    Window w;
    w.click("Button2");
    for (const char *k : {"CB1_1", "CB1_2", "CB1_3"})
        w.click(k);
    // 10 - 1 - 2 - 2: the least a box reaches with keys 1 to 3, and the value the refusal must
    // leave alone.
    QCOMPARE(w.state().R1, 5);
    w.click("Img_vkl");
    fillAnswers(w);
    // Must exist before the click, because the message box comes up and is answered while the
    // click is still being handled.
    BoxAnswerer answerer;
    w.click("CB1_4");
    // QCOMPARE wants both sides of one type, hence the size_t.
    QCOMPARE(answerer.boxes.size(), size_t(1));
    QCOMPARE(answerer.boxes[0].text, QString("Один из ключей должен быть разомкнут!"));
    QCOMPARE(answerer.boxes[0].title, applicationTitle());
    QCOMPARE(answerer.boxes[0].buttons, QStringList{"OK"});
    QCOMPARE(answerer.boxes[0].format, Qt::PlainText);
    QCOMPARE(answerer.boxes[0].owner, w.form.get());
    QVERIFY(!w.get<QCheckBox>("CB1_4")->isChecked());
    QCOMPARE(w.state().key1_4, 0);
    QCOMPARE(w.state().R1, 5);
    // The handler went on: circuit opened, answers cleared, bench redrawn.
    QCOMPARE(w.state().switch_on, 0);
    QCOMPARE(w.needle(), 250);
    QVERIFY(answersEmpty(w));
    checkKeysAgree(w);
    // The other box is not limited by this one.
    for (const char *k : {"CB2_1", "CB2_2", "CB2_3"})
        w.click(k);
    QCOMPARE(w.state().R2, 5);
    // Still the one box from before: three plugs in box 2 are allowed and bring no message.
    QCOMPARE(answerer.boxes.size(), size_t(1));
}

// Drawn scaled inside a view, the window's box is a window of its own on the
// screen, belonging to the view, not one drawn into its scene.
void TestKeysTasks::boxOfAScaledWindowIsOnTheScreen()
{
    Window w(false);
    // The view is built round the form before either is shown, and the clicks wait until the form
    // reports itself ready.
    ScaledWindow host(*w.form, 0.75, w.display);
    w.form->show();
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QTRY_VERIFY(w.form->isReady());
    w.click("Button2");
    for (const char *k : {"CB1_1", "CB1_2", "CB1_3"})
        w.click(k);
    BoxAnswerer answerer;
    w.click("CB1_4");
    QCOMPARE(answerer.boxes.size(), size_t(1));
    // Unscaled, the owner is the form itself, as fourthPlugIsRefused checks.
    QCOMPARE(answerer.boxes[0].owner, &host);
}

void TestKeysTasks::keyChangeOpensAClosedCircuit()
{
    Window w;
    w.click("Button2");
    w.click("Img_vkl");
    QCOMPARE(w.needle(), 350);
    fillAnswers(w);
    // Has the answers checked, so that Lbl_prav holds a verdict which the key change must clear
    // too.
    w.click("Button6");
    std::vector<int> lefts;
    // Called as the clock is looked at during the sweep. Only changes of position are kept, so
    // lefts is the path of the needle without repeats.
    w.clock.onLook = [&] {
        if (lefts.empty() || lefts.back() != w.needle())
            lefts.push_back(w.needle());
    };
    w.click("CB2_1");
    // Taken off before the switch is closed again below, or that sweep would be added to the path
    // as well.
    w.clock.onLook = {};
    // Swept down from the old reading, not jumped.
    QCOMPARE(lefts.front(), 350);
    // The last position seen lies 4 beyond rest; by the time the click returns the needle stands
    // at 250.
    QCOMPARE(lefts.back(), 246);
    QCOMPARE(w.needle(), 250);
    QCOMPARE(w.state().switch_on, 0);
    QVERIFY(answersEmpty(w));
    QCOMPARE(w.state().R2, 9);
    // The new reading only once the switch is closed again: 10 / 19 of full scale.
    QCOMPARE(w.state().deflection, 105);
    w.click("Img_vkl");
    QCOMPARE(w.needle(), 355);
}

void TestKeysTasks::releasesThatDoNotToggle_data()
{
    QTest::addColumn<bool>("rightButton");
    QTest::newRow("right button") << true;
    QTest::newRow("left press dragged off") << false;
}

// The handler runs on a release even when the box does not toggle. The keys and R1 stay as they
// were, yet the circuit opens and the answers go.
void TestKeysTasks::releasesThatDoNotToggle()
{
    QFETCH(bool, rightButton);
    Window w;
    w.click("Button2");
    w.click("CB1_4");
    w.click("Img_vkl");
    fillAnswers(w);
    auto *cb = w.get<QCheckBox>("CB1_1");
    if (rightButton) {
        QTest::mouseClick(cb, Qt::RightButton);
    } else {
        QTest::mousePress(cb, Qt::LeftButton);
        // Released far off the box: the box holds the mouse, so it hears the release.
        QTest::mouseRelease(cb, Qt::LeftButton, {}, QPoint(-150, 60));
    }
    QVERIFY(!cb->isChecked());
    QCOMPARE(w.state().key1_1, 0);
    QCOMPARE(w.state().R1, 5);
    QCOMPARE(w.state().switch_on, 0);
    QCOMPARE(w.needle(), 250);
    QVERIFY(answersEmpty(w));
    checkKeysAgree(w);
}

void TestKeysTasks::bothButtonsReleased_data()
{
    QTest::addColumn<bool>("leftFirst");
    QTest::newRow("left up first") << true;
    QTest::newRow("right up first") << false;
}

// Left and right pressed on one box: each release runs the handler, the left
// one after toggling the box, so the plug goes in whichever is let go first.
void TestKeysTasks::bothButtonsReleased()
{
    QFETCH(bool, leftFirst);
    Window w;
    w.click("Button2");
    w.click("Img_vkl");
    fillAnswers(w);
    auto *cb = w.get<QCheckBox>("CB1_1");
    QTest::mousePress(cb, Qt::LeftButton);
    QTest::mousePress(cb, Qt::RightButton);
    QTest::mouseRelease(cb, leftFirst ? Qt::LeftButton : Qt::RightButton);
    // With the right button up first the box is still unchecked here, but the circuit is open and
    // the answers are gone already.
    QCOMPARE(cb->isChecked(), leftFirst);
    QCOMPARE(w.state().key1_1, leftFirst ? 1 : 0);
    QCOMPARE(w.state().switch_on, 0);
    QVERIFY(answersEmpty(w));
    checkKeysAgree(w);

    // The second release runs the handler again: it clears the answers once more.
    // (Set without moving the focus, which would take the press off the box.)
    w.get<QLineEdit>("Ed_pok")->setText("5");
    QTest::mouseRelease(cb, leftFirst ? Qt::RightButton : Qt::LeftButton);
    QVERIFY(cb->isChecked());
    QCOMPARE(w.state().key1_1, 1);
    // One toggle in all, whichever order: 10 - 1 = 9. A second toggle would bring it back to 10.
    QCOMPARE(w.state().R1, 9);
    QCOMPARE(w.state().switch_on, 0);
    QCOMPARE(w.needle(), 250);
    QVERIFY(answersEmpty(w));
    checkKeysAgree(w);
}

// No mouse release happens here, so this covers the other way into the handler. Key 2 takes out 2
// ohms, giving 8, and the second press of Space puts them back.
void TestKeysTasks::keyboardToggleRunsTheHandler()
{
    Window w;
    w.click("Button2");
    w.click("Img_vkl");
    auto *cb = w.get<QCheckBox>("CB2_2");
    cb->setFocus(Qt::TabFocusReason);
    QTest::keyClick(cb, Qt::Key_Space);
    QVERIFY(cb->isChecked());
    QCOMPARE(w.state().key2_2, 1);
    QCOMPARE(w.state().R2, 8);
    QCOMPARE(w.state().switch_on, 0);
    QCOMPARE(w.needle(), 250);
    checkKeysAgree(w);
    QTest::keyClick(cb, Qt::Key_Space);
    QVERIFY(!cb->isChecked());
    QCOMPARE(w.state().R2, 10);
    checkKeysAgree(w);
}

void TestKeysTasks::taskButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("task");
    QTest::addColumn<int>("minusX");
    QTest::addColumn<int>("plusX");
    QTest::addColumn<int>("deflection"); // with R1 = 5, R2 = 10
    // The meter spans R1, R2 or both, so the share of 200 is 5/15, 10/15 or 15/15. minusX and
    // plusX are where its two leads then stand on the bench.
    QTest::newRow("задание 1") << "Button8" << 1 << 32 << 320 << 67;
    QTest::newRow("задание 2") << "Button9" << 2 << 320 << 602 << 133;
    QTest::newRow("задание 3") << "Button10" << 3 << 32 << 602 << 200;
}

void TestKeysTasks::taskButtons()
{
    QFETCH(QString, button);
    QFETCH(int, task);
    QFETCH(int, minusX);
    QFETCH(int, plusX);
    QFETCH(int, deflection);
    Window w;
    w.click("Button2");
    w.click("CB1_4");
    // Leave task 1 first so every button is pressed while enabled.
    if (task == 1)
        w.click("Button10");
    fillAnswers(w);
    w.click("Button6");
    // Task 1 is tested coming from task 3, the other two coming from task 1, so the transfer
    // button has to match the task being left.
    w.click(w.state().task == 1 ? "Button11" : "Button14");
    // Kept as they read now and only compared later, so the test does not depend on what the
    // transfer wrote.
    const QString sum1 = w.text("Edit1"), sum3 = w.text("Edit3");
    w.click("Img_vkl");
    QCOMPARE(w.state().switch_on, 1);
    // Gives the task button something to clear while the circuit is closed.
    w.type("Ed_pok", "1");

    int looks = 0;
    // A sweep looks at the clock at every step. A count of 0 therefore means that the needle went
    // from its reading to 250 in one go, unlike after a key change.
    w.clock.onLook = [&] { ++looks; };
    w.click(qPrintable(button));
    w.clock.onLook = {};
    QCOMPARE(looks, 0); // no sweep
    QCOMPARE(w.needle(), 250);
    QCOMPARE(w.state().switch_on, 0);
    QCOMPARE(w.state().task, task);
    QCOMPARE(w.state().deflection, deflection);
    const char *taskButtons[] = {"Button8", "Button9", "Button10"};
    // Exactly one of the three is disabled, the one just pressed.
    for (int t = 1; t <= 3; ++t)
        QCOMPARE(w.get(taskButtons[t - 1])->isEnabled(), t != task);
    QVERIFY(answersEmpty(w));
    // Keys, resistances and the sum row stay.
    QVERIFY(w.get<QCheckBox>("CB1_4")->isChecked());
    QCOMPARE(w.state().R1, 5);
    QCOMPARE(w.text("Edit1"), sum1);
    QCOMPARE(w.text("Edit3"), sum3);
    // Leads and dots moved; the lamp is dark.
    const QRgb silver = 0xc0c0c0, white = 0xffffff;
    // All three possible places are tried. For task 1, 32 and 320 must show a silver lead and a
    // white dot, and 602 must show neither.
    for (int x : {32, 320, 602}) {
        const bool used = x == minusX || x == plusX;
        QCOMPARE(w.bench(x, 195) == silver, used);
        QCOMPARE(w.bench(x + 1, 221) == white, used);
    }
    const QImage &unlit = testPictures().get(Picture::Img_l0);
    // One pixel stands for the whole lamp: (20, 30) of its dark picture, which is drawn with its
    // corner at (517, 358).
    QCOMPARE(w.bench(517 + 20, 358 + 30), unlit.pixel(20, 30) & 0xffffff);
    const Picture schematics[] = {Picture::Img_sh1, Picture::Img_sh2, Picture::Img_sh3};
    // Copied for its size and format, then painted over, so the comparison covers the whole
    // surface, including the white outside the schematic.
    QImage expected = w.form->shemaSurface().copy();
    expected.fill(Qt::white);
    {
        // The inner block ends the painter before the image is compared.
        QPainter p(&expected);
        p.drawImage(QPoint(0, 0), testPictures().get(schematics[task - 1]));
    }
    QCOMPARE(w.form->shemaSurface(), expected);
    // Closing again reads the new task.
    w.click("Img_vkl");
    // 317, 383 and 450 for the three tasks.
    QCOMPARE(w.needle(), 250 + deflection);
}

void TestKeysTasks::wholeExercise()
{
    Window w;
    w.click("Button1");
    w.click("Button2");
    w.click("CB1_4"); // R1 = 5
    w.click("CB2_1"); // R2 = 9
    // For each task: the button that chooses it, the button that transfers its reading, and the
    // field of the sum row that receives it.
    const struct {
        const char *task, *transfer, *field;
    } course[] = {{"Button8", "Button11", "Edit1"},
                  {"Button9", "Button13", "Edit2"},
                  {"Button10", "Button14", "Edit3"}};
    for (const auto &c : course) {
        // Button8 is disabled in the first round because task 1 is already chosen.
        if (w.get(c.task)->isEnabled())
            w.click(c.task);
        w.click("Img_vkl");
        // Read the meter as the student does: where the needle stands, 20 px a volt.
        const double volts = (w.needle() - 250) / 20.0;
        // QString::number writes a point whatever the locale, and the fields show a comma.
        const QString reading = QString::number(volts, 'f', 2).replace('.', ',');
        w.answer("0.25", reading, "10");
        w.click("Button6");
        QCOMPARE(w.text("Lbl_prav"), QString("Правильно"));
        w.click(c.transfer);
        QCOMPARE(w.text(c.field), reading);
        // Opens the circuit again, so that the click at the top of the next round closes it.
        w.click("Img_vkl");
        QVERIFY(answersEmpty(w));
    }
    auto value = [&](const char *f) { return w.text(f).replace(',', '.').toDouble(); };
    QCOMPARE(w.text("Edit1"), QString("3,55"));
    QCOMPARE(w.text("Edit2"), QString("6,45"));
    QCOMPARE(w.text("Edit3"), QString("10,00"));
    // Holds although each reading was rounded by itself: 71 + 129 = 200. QCOMPARE compares doubles
    // with a small tolerance.
    QCOMPARE(value("Edit1") + value("Edit2"), value("Edit3"));
    QVERIFY(w.get("Button12")->isEnabled());
    w.click("Button12");
    QVERIFY(w.text("Edit1").isEmpty() && !w.get("Button12")->isEnabled());
}

QTEST_MAIN(TestKeysTasks)
#include "tst_keystasks.moc"
