// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up, the window itself, navigation, the calculator and shutdown.
#include "windowfixture.h"

#include <QFrame>
#include <QTimer>
#include <QWindow>

namespace
{
// Counts the timeouts of QTimers anywhere in the application.
class TimerCount : public QObject
{
public:
    // A filter on the application object sees the events of every object in its thread, so no
    // timer has to be known by name.
    TimerCount() { qApp->installEventFilter(this); }
    ~TimerCount() override { qApp->removeEventFilter(this); }
    int fired = 0;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // Only timeouts delivered to a QTimer count. Timer events that other objects get from
        // startTimer pass uncounted.
        if (e->type() == QEvent::Timer && qobject_cast<QTimer *>(o))
            ++fired;
        // False lets the event go on to its receiver: counting must not stop the timers it counts.
        return false;
    }
};
} // namespace

// Checks the form as a whole against a fake display, calculator and clock, whose records tell what
// the form asked of them. The fake display begins at 1280 by 1024, and the form changes it to 1024
// by 768 for as long as it lives. Tests of the display's return therefore destroy the form first
// and look at the fake afterwards.
class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void startUp();
    void windowFrameAndCaption();
    void idleOnceShown();
    void navigation_data();
    void navigation();
    void switchingScreensKeepsTheBench();
    void calculatorEachPress();
    void closeRestoresDisplay_data();
    void closeRestoresDisplay();
    void displayAlreadyAt1024IsLeftAlone();
    void displayWithoutTheModeRunsOn();
};

void TestMainWindow::startUp()
{
    Window w;
    // One request and no more. The size saved for later, checked below, is the one from before the
    // change.
    QCOMPARE(w.display.entered, (std::vector<QSize>{{1024, 768}}));
    QCOMPARE(w.display.putBacks, 0);
    QCOMPARE(int(w.form->savedWidth()), 1280);
    QCOMPARE(int(w.form->savedHeight()), 1024);
    QVERIFY(w.get("P1")->isVisible());
    QVERIFY(!w.get("P2")->isVisible());
    QVERIFY(!w.get("P3")->isVisible());
    QCOMPARE(w.state().R1, 10);
    QCOMPARE(w.state().R2, 10);
    QCOMPARE(w.state().deflection, 100);
    QCOMPARE(w.state().task, 1);
    QCOMPARE(w.state().switch_on, 0);
    QCOMPARE(w.needle(), 250);
    QCOMPARE(w.text("Lbl_prav"), QString());
}

void TestMainWindow::windowFrameAndCaption()
{
    Window w;
    // Size, minimum and maximum are all the same, which is what keeps the window from being
    // resized.
    QCOMPARE(w.form->size(), QSize(992, 669));
    QCOMPARE(w.form->minimumSize(), QSize(992, 669));
    QCOMPARE(w.form->maximumSize(), QSize(992, 669));
    QVERIFY(!(w.form->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(w.form->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(w.form->windowTitle().startsWith(
        "  Измерение напряжения на различных участках электрической цепи  ("));
    QVERIFY(w.form->windowTitle().endsWith(")"));
    QCOMPARE(w.form->windowHandle()->title(), w.form->windowTitle());
    QVERIFY(!w.form->windowIcon().isNull());
    // Centred on the display as it is after the change, with the frame the
    // platform really puts round the window.
    const QSize frame = w.form->frameGeometry().size();
    // Retried, since the position may settle only after the window is exposed. With no frame it is
    // (1024 - 992) / 2 = 16 and (768 - 669) / 2 = 49, the half dropped.
    QTRY_COMPARE(w.form->pos(), QPoint((1024 - frame.width()) / 2, (768 - frame.height()) / 2));
    QCOMPARE(w.form->palette().color(QPalette::Window), QColor(Qt::white));
    // A point between the panels, which end at 617, and the row of buttons, which begins at 632.
    QCOMPARE(w.form->grab().toImage().pixelColor(500, 620), QColor(Qt::white));
    for (const char *name : {"Button4", "Button1", "Button2", "Button3", "Button5"}) {
        auto *b = w.get<QPushButton>(name);
        QCOMPARE(b->size(), QSize(120, 25));
        QCOMPARE(b->y(), 632);
        QCOMPARE(b->font().pixelSize(), 16);
        QVERIFY(b->isEnabled());
    }
    QCOMPARE(w.text("Button4"), QString("Заставка"));
    QCOMPARE(w.text("Button1"), QString("Ход работы"));
    QCOMPARE(w.text("Button2"), QString("Эксперимент"));
    QCOMPARE(w.text("Button3"), QString("Калькулятор"));
    QCOMPARE(w.text("Button5"), QString("Закрыть"));
    QCOMPARE(w.get("Button4")->x(), 5);
    QCOMPARE(w.get("Button1")->x(), 141);
    QCOMPARE(w.get("Button2")->x(), 277);
    QCOMPARE(w.get("Button3")->x(), 413);
    QCOMPARE(w.get("Button5")->x(), 840);
    for (const char *p : {"P1", "P2", "P3"})
        QCOMPARE(w.get(p)->geometry(), QRect(0, 0, 992, 617));
    QCOMPARE(w.get<QFrame>("P3")->frameShadow(), QFrame::Raised);
}

// Where no window manager ever draws a frame, nothing waits for one: the
// window shown and ready, no timer goes off while nobody does anything.
void TestMainWindow::idleOnceShown()
{
    Window w;
    // Waited for before counting starts, so that whatever start-up needs is not held against the
    // idle window.
    QTRY_VERIFY(w.form->isReady());
    TimerCount timers;
    QTest::qWait(300);
    QCOMPARE(timers.fired, 0);
}

void TestMainWindow::navigation_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("screen");
    QTest::newRow("Заставка") << "Button4"
                              << "P1";
    QTest::newRow("Ход работы") << "Button1"
                                << "P2";
    QTest::newRow("Эксперимент") << "Button2"
                                 << "P3";
}

void TestMainWindow::navigation()
{
    QFETCH(QString, button);
    QFETCH(QString, screen);
    Window w;
    // From every screen to the chosen one.
    for (const char *from : {"Button4", "Button1", "Button2"}) {
        // The round includes the screen's own button, so pressing it twice is covered and must
        // leave the same screen up.
        w.click(from);
        w.click(qPrintable(button));
        for (const char *p : {"P1", "P2", "P3"})
            QCOMPARE(w.get(p)->isVisible(), screen == QLatin1String(p));
    }
}

void TestMainWindow::switchingScreensKeepsTheBench()
{
    Window w;
    w.click("Button2");
    w.click("CB1_4");
    w.click("Img_vkl");
    w.type("Ed_cen", "0,25");
    // Taken as pixels, before and after, so a bench that is repainted differently on its return is
    // caught even if its state is right.
    auto bench = [&] {
        return std::make_pair(w.get("GroupBox3")->grab().toImage(),
                              w.get("Img_shema")->grab().toImage());
    };
    const auto before = bench();
    const int needle = w.needle();
    // CB1_4 leaves R1 = 5 against R2 = 10, and 200 * 5 / 15 rounds to 67.
    QCOMPARE(needle, 250 + 67);
    w.click("Button4");
    w.click("Button1");
    w.click("Button2");
    QCOMPARE(w.needle(), needle);
    QCOMPARE(w.text("Ed_cen"), QString("0,25"));
    QCOMPARE(bench(), before);
}

void TestMainWindow::calculatorEachPress()
{
    Window w;
    w.click("Button3");
    w.click("Button3");
    // The second press starts it again; nothing remembers that it was started before.
    QCOMPARE(w.calculator.starts, 2);
    QVERIFY(w.form->isVisible());
    w.click("Button2");
    QVERIFY(w.get("P3")->isVisible());
}

void TestMainWindow::closeRestoresDisplay_data()
{
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("Закрыть") << false;
    QTest::newRow("close box") << true;
}

void TestMainWindow::closeRestoresDisplay()
{
    QFETCH(bool, closeBox);
    Window w;
    QCOMPARE(w.display.w, 1024);
    // The event loop ends when the window closes.
    QVERIFY(runEventLoop(w.form.get(), [&] {
        // The two ways out, the window's own close and the Button5 in it, must end alike.
        if (closeBox)
            w.form->windowHandle()->close();
        else
            w.click("Button5");
    }));
    QVERIFY(!w.form->isVisible());
    w.form.reset();
    QCOMPARE(w.display.entered, (std::vector<QSize>{{1024, 768}}));
    // Counted after the form is destroyed, so closing and destruction together put the display
    // back just once.
    QCOMPARE(w.display.putBacks, 1);
    QCOMPARE(w.display.w, 1280);
    QCOMPARE(w.display.h, 1024);
}

void TestMainWindow::displayAlreadyAt1024IsLeftAlone()
{
    FakeDisplay display;
    display.w = 1024;
    display.h = 768;
    SteppingClock clock;
    FakeCalculator calc;
    {
        // The block destroys the form while display, clock and calc, declared outside it, are
        // still there for it to use.
        TForm1 form(testPictures(), {display, clock, calc});
        QCOMPARE(display.w, 1024);
    }
    // Asked for what it already has, both ways: the mode never moves.
    for (const QSize &s : display.entered)
        QCOMPARE(s, QSize(1024, 768));
    QCOMPARE(display.w, 1024);
    QCOMPARE(display.h, 768);
}

void TestMainWindow::displayWithoutTheModeRunsOn()
{
    FakeDisplay display;
    // Leaves 1280 by 1024 as the only mode, so the change to 1024 by 768 cannot be made.
    display.modes = {{1280, 1024}};
    SteppingClock clock;
    FakeCalculator calc;
    {
        TForm1 form(testPictures(), {display, clock, calc});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(display.w, 1280);
        const QSize frame = form.frameGeometry().size();
        // Centred on the display as it stayed: without a frame, (1280 - 992) / 2 = 144 and (1024 -
        // 669) / 2 = 177.
        QTRY_COMPARE(form.pos(), QPoint((1280 - frame.width()) / 2, (1024 - frame.height()) / 2));
        // The form is built here without the Window fixture, so its widgets are looked up by
        // object name.
        QTest::mouseClick(form.findChild<QWidget *>("Button2"), Qt::LeftButton);
        QVERIFY(form.findChild<QWidget *>("P3")->isVisible());
    }
    QCOMPARE(display.w, 1280);
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
