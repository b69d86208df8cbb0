// SPDX-License-Identifier: GPL-3.0-or-later
// The whole lab on Xvfb, done the way a student does it: real pointer and key
// events through xdotool, and what is drawn read back from the screen.
#include "xsession.h"

#include <QTest>

#include <memory>
#include <utility>

namespace
{
constexpr QColor kGreen(0, 128, 0);
constexpr QColor kRed(255, 0, 0);
constexpr QPoint kImage1{8 + 352, 104 + 18};           // the title picture on P1
constexpr QRect kSumReset{8 + 656, 504 + 70, 193, 28}; // Button12

int darkCount(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qGray(image.pixel(x, y)) < 80 ? 1 : 0;
    return n;
}

} // namespace

class TestX11Exercise : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void wholeExercise();

private:
    QImage client(const QRect &area) const { return m_x->probe.grab(m_app->at(area)); }
    int needle() const { return needleLeft(m_rest, client(form::kNeedleBand)); }
    int needleComesToRest(int left, int timeoutMs = 10000) const
    {
        return waitForNeedleAt(m_x->probe, m_rest, m_app->at(form::kNeedleBand), left, timeoutMs);
    }
    int verdictColour(QColor c) const { return countColour(client(form::kVerdict), c, 40); }
    void clickAndType(QPoint field, const QString &text);
    void answer(const QString &cen, const QString &pok, const QString &pred);
    void doTask(int task, int left, const QString &reading);

    std::unique_ptr<XSession> m_x;
    std::unique_ptr<VoltlabProcess> m_app;
    NeedleShape m_rest;
};

void TestX11Exercise::initTestCase()
{
    START_X_SESSION_FOR_CASE(m_x, TestXServer::Kind::Xvfb);
}

void TestX11Exercise::cleanupTestCase()
{
    m_app.reset();
    m_x.reset();
}

void TestX11Exercise::clickAndType(QPoint field, const QString &text)
{
    QVERIFY(m_app->click(field));
    QVERIFY(typeText(m_x->env, text));
}

void TestX11Exercise::answer(const QString &cen, const QString &pok, const QString &pred)
{
    for (const auto &[field, text] : {std::pair{form::kEdCen, cen}, std::pair{form::kEdPok, pok},
                                      std::pair{form::kEdPred, pred}}) {
        clickAndType(field, text);
        if (QTest::currentTestFailed())
            return;
    }
    QVERIFY(m_app->click(form::kCheckButton));
}

// Sets the task, closes the switch, reads the settled needle, answers right and
// carries the reading down into the sum row.
void TestX11Exercise::doTask(int task, int left, const QString &reading)
{
    if (task != 1) {
        QVERIFY(m_app->click(form::taskButton(task)));
        // A task change opens the switch without a sweep and clears the answers.
        QCOMPARE(needleComesToRest(form::kNeedleBase), form::kNeedleBase);
        QTRY_COMPARE(verdictColour(kGreen), 0);
    }
    QVERIFY(m_app->click(form::kSwitch));
    QCOMPARE(needleComesToRest(left), left);

    answer(QStringLiteral("0,25"), reading, QStringLiteral("10"));
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY2(verdictColour(kGreen) > 30, "no green \"Правильно\"");
    QCOMPARE(verdictColour(kRed), 0);

    QCOMPARE(countInk(client(form::sumField(task))), 0);
    QVERIFY(m_app->click(form::transferButton(task)));
    QTRY_VERIFY2(countInk(client(form::sumField(task))) > 10, "the reading did not move down");
}

void TestX11Exercise::wholeExercise()
{
    KeepScreenOnFailure keep{m_x->probe};
    m_app = std::make_unique<VoltlabProcess>(m_x->env);
    VERIFY_DONE(m_app->open());
    // Xvfb has no 1024x768: the window is centred on the 1280x1024 screen.
    QCOMPARE(m_x->probe.mode().screen, QSize(1280, 1024));
    QCOMPARE(m_app->geometry(), QRect(QPoint(136, 158), form::kClientSize));

    // The title screen: its picture is on the screen as the file has it.
    const QImage image1(sourceDir() + QStringLiteral("/assets/Image1.gif"));
    QVERIFY(!image1.isNull());
    const QRect image1Area(kImage1, image1.size());
    QTRY_VERIFY_WITH_TIMEOUT(matchShare(client(image1Area), image1, 12) > 0.9, 10000);

    // The bench: the title picture goes, the red resistance labels and the needle come.
    QVERIFY(m_app->click(form::kExperimentButton));
    QTRY_VERIFY(redWidth(client(form::kResistance1)) > 0);
    QVERIFY(matchShare(client(image1Area), image1, 12) < 0.5);
    m_rest = waitForRestingNeedle(m_x->probe, m_app->at(form::kNeedleBand), 10000);
    QVERIFY2(m_rest.valid(), "no needle at 0 V");
    QCOMPARE(needle(), form::kNeedleBase);
    const int sumResetDisabled = darkCount(client(kSumReset));

    // A plug in key 4 of the first box shorts its 5 ohm section: R1 shows 5, not 10.
    const int width10 = redWidth(client(form::kResistance1));
    QVERIFY(m_app->click(form::keyBox(1, 4)));
    QTRY_VERIFY(redWidth(client(form::kResistance1)) > 0 &&
                redWidth(client(form::kResistance1)) < width10 * 3 / 4);

    // A wrong reading first: red, and nothing to carry down.
    QVERIFY(m_app->click(form::kSwitch));
    QCOMPARE(needleComesToRest(form::kNeedleBase + 67), form::kNeedleBase + 67);
    answer(QStringLiteral("0,25"), QStringLiteral("3,0"), QStringLiteral("10"));
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY2(verdictColour(kRed) > 30, "no red \"Неправильно\"");
    QCOMPARE(verdictColour(kGreen), 0);
    QVERIFY(m_app->click(form::transferButton(1)));
    QVERIFY(m_app->click(form::kResetButton));
    QTRY_COMPARE(verdictColour(kRed), 0);
    QCOMPARE(countInk(client(form::sumField(1))), 0);
    // Opening the switch sweeps the needle back.
    QVERIFY(m_app->click(form::kSwitch));
    QCOMPARE(needleComesToRest(form::kNeedleBase), form::kNeedleBase);

    // R1 = 5, R2 = 10: 5/15, 10/15 and 15/15 of the 200 px scale.
    doTask(1, form::kNeedleBase + 67, QStringLiteral("3,35"));
    if (QTest::currentTestFailed())
        return;
    doTask(2, form::kNeedleBase + 133, QStringLiteral("6,65"));
    if (QTest::currentTestFailed())
        return;
    doTask(3, form::kNeedleBase + 200, QStringLiteral("10"));
    if (QTest::currentTestFailed())
        return;

    // The sum row is full and its reset button has come alive.
    for (int task = 1; task <= 3; ++task)
        QVERIFY(countInk(client(form::sumField(task))) > 10);
    QTRY_VERIFY(darkCount(client(kSumReset)) > sumResetDisabled + 20);

    VERIFY_DONE(m_app->closeByButton());
}

QTEST_GUILESS_MAIN(TestX11Exercise)
#include "tst_x11exercise.moc"
