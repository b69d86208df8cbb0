// SPDX-License-Identifier: GPL-3.0-or-later
// The sum row U1 + U2 = U: when its "Сброс" unlocks, what it resets, and
// that its disabled fields can still be read.
#include "contrast.h"
#include "windowfixture.h"

#include <QHash>

#include <algorithm>

class TestSumRow : public QObject
{
    Q_OBJECT
private slots:
    void fourChecksBeforeTransfersUnlockSumReset();
    void sumResetStartsTheCountAgain();
    void sumRowIsReadable();
};

namespace
{
// Checks the task's reading right `checks` times, then carries it down.
void checkAndTransfer(const Window &w, int task, int checks)
{
    const char *taskButtons[] = {"Button8", "Button9", "Button10"};
    const char *transfers[] = {"Button11", "Button13", "Button14"};
    if (w.get(taskButtons[task - 1])->isEnabled())
        w.click(taskButtons[task - 1]);
    w.answer("0,25", task == 3 ? "10" : "5", "10");
    for (int i = 0; i < checks; ++i)
        w.click("Button6");
    QVERIFY(w.get(transfers[task - 1])->isEnabled());
    w.click(transfers[task - 1]);
}
} // namespace

// More right checks than transfers take the count past 3; a transfer made
// then still unlocks the sum row's "Сброс".
void TestSumRow::fourChecksBeforeTransfersUnlockSumReset()
{
    Window w;
    w.click("Button2");
    checkAndTransfer(w, 1, 2);
    QVERIFY(!w.get("Button12")->isEnabled());
    checkAndTransfer(w, 2, 2);
    QVERIFY(w.get("Button12")->isEnabled());
    QCOMPARE(w.state().pass_count, 0);
}

// After the sum row's "Сброс", a new course needs three right checks again
// before it unlocks: the checks made before it no longer count.
void TestSumRow::sumResetStartsTheCountAgain()
{
    Window w;
    w.click("Button2");
    for (int task = 1; task <= 3; ++task)
        checkAndTransfer(w, task, 1);
    QVERIFY(w.get("Button12")->isEnabled());
    // Two more right checks, then the row is cleared.
    w.click("Button6");
    w.click("Button6");
    w.click("Button12");
    QVERIFY(!w.get("Button12")->isEnabled());
    for (int task = 1; task <= 3; ++task) {
        checkAndTransfer(w, task, 1);
        QCOMPARE(w.get("Button12")->isEnabled(), task == 3);
    }
}

namespace
{
// The strongest contrast between the text drawn inside a field and the
// field's own background (its most common colour).
double textContrast(const QImage &field)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < field.height(); ++y)
        for (int x = 0; x < field.width(); ++x)
            ++counts[field.pixel(x, y) & 0xffffff];
    QRgb background = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    double best = 1.0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = std::max(best, contrast(it.key(), background));
    return best;
}
} // namespace

// The sum row stays disabled, yet its readings are drawn in the window-text
// colour, as legible as any text on the panel.
void TestSumRow::sumRowIsReadable()
{
    Window w;
    w.click("Button2");
    for (const CourseStep &c : kCourse) {
        if (c.taskButton)
            w.click(c.taskButton);
        w.answer("0,25", c.reading, "10");
        w.click("Button6");
        w.click(c.transfer);
        QCOMPARE(w.text(c.field), QString(c.reading));
    }
    for (const char *name : {"Edit1", "Edit2", "Edit3"}) {
        QWidget *field = w.get(name);
        QVERIFY(!field->isEnabled());
        // Inside the frame, where the digits are.
        const QImage shown = field->grab(field->rect().adjusted(3, 3, -3, -3)).toImage();
        const double ratio = textContrast(shown);
        QVERIFY2(ratio >= 7.0,
                 qPrintable(QStringLiteral("%1: contrast %2:1").arg(name).arg(ratio)));
    }
}

QTEST_MAIN(TestSumRow)
#include "tst_sumrow.moc"
