// SPDX-License-Identifier: GPL-3.0-or-later
// The answer panel through its real controls: check, error box, transfers, filter.
#include "windowfixture.h"

#include "check/numericedit.h"
#include "platform/apptitle.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

// Works the answer panel as a user would, with a new window for every test. Answers go into
// Ed_cen, Ed_pok and Ed_pred, and Button6 judges them and shows the verdict in Lbl_prav. A right
// answer raises pass_count and enables the transfer button of the current task, which copies the
// reading into the sum row. A transfer made at a count of 3 enables Button12 and puts the count
// back to zero. The clipboard is shared by the whole process, so a test that uses it sets it
// first.
class TestAnswerPanel : public QObject
{
    Q_OBJECT
private slots:
    void layout();
    void check_data();
    void check();
    void notANumberShowsTheErrorBox_data();
    void notANumberShowsTheErrorBox();
    void pastedMarkupIsShownAsTyped();
    void resetClearsAnswersOnly();
    void wholeCourseOfThreeTasks();
    void repeatedChecksUnlockSumResetEarly();
    void filterTyped_data();
    void filterTyped();
    void filterLooksAtItsOwnField();
    void shortcutsAreSwallowed();
    void navigationKeysWork();
    void pasteIsNotFiltered();
    void fieldsTakeNoMoreThanAReadingNeeds();
};

// Checks the panel as it stands before anything is clicked. Positions are relative to each
// control's parent, so moving the whole panel breaks only the check of GroupBox4.
void TestAnswerPanel::layout()
{
    Window w;
    QCOMPARE(w.get("GroupBox4")->geometry(), QRect(8, 504, 977, 105));
    QVERIFY(w.get<QGroupBox>("GroupBox4")->title().isEmpty());
    struct Item {
        const char *name;
        QRect geometry;
        const char *text;
    };
    const Item edits[] = {{"Ed_cen", {312, 7, 49, 26}, ""},   {"Ed_pok", {312, 39, 49, 26}, ""},
                          {"Ed_pred", {312, 71, 49, 26}, ""}, {"Edit1", {656, 7, 49, 26}, ""},
                          {"Edit2", {728, 7, 49, 26}, ""},    {"Edit3", {800, 7, 49, 26}, ""}};
    for (const Item &i : edits) {
        QCOMPARE(w.get(i.name)->geometry(), i.geometry);
        QCOMPARE(w.text(i.name), QString());
        QCOMPARE(w.get(i.name)->font().pixelSize(), 16);
        QVERIFY(w.get(i.name)->font().bold() && w.get(i.name)->font().italic());
    }
    // At the start only the three answers can be typed. The sum row and its buttons stay disabled
    // until right answers unlock them.
    for (const char *name : {"Ed_cen", "Ed_pok", "Ed_pred"})
        QVERIFY(w.get(name)->isEnabled());
    for (const char *name :
         {"Edit1", "Edit2", "Edit3", "Button11", "Button13", "Button14", "Button12"})
        QVERIFY(!w.get(name)->isEnabled());
    const Item buttons[] = {
        {"Button6", {440, 38, 153, 28}, "Проверить"}, {"Button7", {440, 70, 153, 28}, "Сброс"},
        {"Button11", {656, 38, 49, 26}, "^"},         {"Button13", {728, 38, 49, 26}, "^"},
        {"Button14", {800, 38, 49, 26}, "^"},         {"Button12", {656, 70, 193, 28}, "Сброс"}};
    for (const Item &i : buttons) {
        QCOMPARE(w.get(i.name)->geometry(), i.geometry);
        QCOMPARE(w.text(i.name), QString::fromUtf8(i.text));
        QCOMPARE(w.get(i.name)->font().pixelSize(), 24);
    }
    // Label7 is one text laid across the sum row: it starts at x 708, just past Edit1, which ends
    // at 704, and runs beyond Edit2 at 728 to 776. The run of spaces puts the plus sign before
    // Edit2 and the equals sign after it, so the number of spaces matters.
    const Item labels[] = {{"Label13", {6, 12, 226, 18}, "Цена деления вольтметра:"},
                           {"Label5", {365, 12, 44, 18}, "В/дел"},
                           {"Label2", {6, 44, 270, 18}, "Текущее показание вольтметра:"},
                           {"Label22", {365, 44, 11, 18}, "В"},
                           {"Label4", {6, 76, 264, 18}, "Предел измерения вольтметра:"},
                           {"Label6", {365, 76, 11, 18}, "В"},
                           {"Label7", {708, 12, 86, 18}, " +                ="}};
    for (const Item &i : labels) {
        auto *l = w.get<QLabel>(i.name);
        QCOMPARE(l->text(), QString::fromUtf8(i.text));
        QCOMPARE(l->pos(), i.geometry.topLeft());
        // At least its laid-out size, and wide enough for its whole text.
        QVERIFY(l->width() >= i.geometry.width());
        QVERIFY(l->width() >= l->sizeHint().width());
        QVERIFY(!l->autoFillBackground());
    }
    // The verdict is empty at first, so only its position can be checked here; its width is
    // checked once it has a text.
    QCOMPARE(w.get("Lbl_prav")->pos(), QPoint(445, 12));
}

// The readings follow from a 10 V supply over two boxes in series, 10 Ω each at the start. Tasks
// 1, 2 and 3 measure across the first box, the second and both.
void TestAnswerPanel::check_data()
{
    // One digit for each plug to click, so "234" means CB1_2, CB1_3 and CB1_4; an empty string
    // leaves the box at 10 Ω.
    QTest::addColumn<QString>("keys"); // plugs of the first box
    QTest::addColumn<int>("task");
    QTest::addColumn<QString>("division");
    QTest::addColumn<QString>("reading");
    QTest::addColumn<QString>("range");
    QTest::addColumn<bool>("correct");
    // Half of the 20 Ω lies in the first box, so it takes 5 V of the 10 V.
    QTest::newRow("start, exact") << "" << 1 << "0,25"
                                  << "5"
                                  << "10" << true;
    QTest::newRow("start, 5,05") << "" << 1 << "0,25"
                                 << "5,05"
                                 << "10" << true;
    // The reading has a tolerance: 5,1 and 4,9 still pass for a true 5 V, while 5,2 does not.
    QTest::newRow("start, band edge 5,1") << "" << 1 << "0,25"
                                          << "5,1"
                                          << "10" << true;
    QTest::newRow("start, band edge 4,9") << "" << 1 << "0,25"
                                          << "4,9"
                                          << "10" << true;
    QTest::newRow("start, 5,2") << "" << 1 << "0,25"
                                << "5,2"
                                << "10" << false;
    // The range must be written exactly as 10; the equal value 10,0 is refused. The division is as
    // strict: 0,250 and ,25 fail where 0,25 passes. Only the reading is judged by value.
    QTest::newRow("start, range 10,0") << "" << 1 << "0,25"
                                       << "5"
                                       << "10,0" << false;
    QTest::newRow("start, division 0,3") << "" << 1 << "0,3"
                                         << "5"
                                         << "10" << false;
    QTest::newRow("start, division 0,250") << "" << 1 << "0,250"
                                           << "5"
                                           << "10" << false;
    QTest::newRow("start, division ,25") << "" << 1 << ",25"
                                         << "5"
                                         << "10" << false;
    // Plug 4 shorts the 5 Ω section, which leaves 5 Ω of 15 Ω: 10 * 5 / 15 = 3,33 V. So 3,35 is
    // 0,02 off and passes, and 3,5 is 0,17 off and fails.
    QTest::newRow("R1=5 task 1, 3,35") << "4" << 1 << "0,25"
                                       << "3,35"
                                       << "10" << true;
    QTest::newRow("R1=5 task 1, 3,5") << "4" << 1 << "0,25"
                                      << "3,5"
                                      << "10" << false;
    // The second box keeps its 10 Ω of 15 Ω, which gives 6,67 V.
    QTest::newRow("R1=5 task 2, 6,65") << "4" << 2 << "0,25"
                                       << "6,65"
                                       << "10" << true;
    // Across both boxes the voltage is the whole 10 V, whatever the plugs do.
    QTest::newRow("R1=5 task 3, 10") << "4" << 3 << "0,25"
                                     << "10"
                                     << "10" << true;
    // Three plugs leave 1 Ω of 11 Ω, which gives 0,91 V.
    QTest::newRow("R1=1 task 1, 0,9") << "234" << 1 << "0,25"
                                      << "0,9"
                                      << "10" << true;
    // The same value without its leading zero is accepted, unlike the division ,25 above.
    QTest::newRow("R1=1 task 1, ,9") << "234" << 1 << "0,25"
                                     << ",9"
                                     << "10" << true;
}

// Sets the circuit before answering, since the right reading depends on both the plugs and the
// task.
void TestAnswerPanel::check()
{
    QFETCH(QString, keys);
    QFETCH(int, task);
    QFETCH(QString, division);
    QFETCH(QString, reading);
    QFETCH(QString, range);
    QFETCH(bool, correct);
    Window w;
    w.click("Button2");
    for (QChar k : keys)
        w.click(qPrintable(QStringLiteral("CB1_%1").arg(k)));
    const char *taskButtons[] = {"Button8", "Button9", "Button10"};
    // The window opens on task 1, so its button needs no click.
    if (task != 1)
        w.click(taskButtons[task - 1]);
    w.answer(division, reading, range);
    // Makes sure the key filter let the reading through unchanged; otherwise the verdict would be
    // about some other text.
    QCOMPARE(w.text("Ed_pok"), reading);
    w.click("Button6");
    auto *verdict = w.get<QLabel>("Lbl_prav");
    QCOMPARE(verdict->text(), correct ? QString("Правильно") : QString("Неправильно"));
    QCOMPARE(verdict->palette().color(QPalette::WindowText),
             correct ? QColor(0, 128, 0) : QColor(255, 0, 0));
    // The two verdicts differ in length, so the label has to be fitted again to each new text.
    QCOMPARE(verdict->width(), verdict->sizeHint().width());
    const char *transfer[] = {"Button11", "Button13", "Button14"};
    // A right answer unlocks the transfer of its own task and no other; a wrong one unlocks none.
    for (int t = 1; t <= 3; ++t)
        QCOMPARE(w.get(transfer[t - 1])->isEnabled(), correct && t == task);
    QCOMPARE(w.state().pass_count, correct ? 1 : 0);
    if (correct) {
        // A right answer counts again each time it is checked, even when nothing was changed in
        // between.
        w.click("Button6");
        QCOMPARE(w.state().pass_count, 2);
    }
}

void TestAnswerPanel::notANumberShowsTheErrorBox_data()
{
    QTest::addColumn<QString>("reading");
    // The pasted rows cannot be typed: the key filter drops letters and signs and turns a full
    // stop into a comma. They are put in with setText, which sends no keys.
    QTest::addColumn<bool>("typed"); // else pasted
    QTest::newRow("empty") << "" << true;
    QTest::newRow("lone comma") << "," << true;
    QTest::newRow("pasted letters") << "5 B" << false;
    QTest::newRow("pasted full stop") << "5.0" << false;
    QTest::newRow("pasted minus") << "-5" << false;
}

void TestAnswerPanel::notANumberShowsTheErrorBox()
{
    QFETCH(QString, reading);
    QFETCH(bool, typed);
    Window w;
    w.click("Button2");
    // A wrong verdict first, so that "unchanged" means something.
    w.answer("0,3", "5", "1");
    w.click("Button6");
    QCOMPARE(w.text("Lbl_prav"), QString("Неправильно"));
    if (typed)
        w.type("Ed_pok", reading);
    else
        w.get<QLineEdit>("Ed_pok")->setText(reading);
    QCOMPARE(w.text("Ed_pok"), reading);

    // Made before the click, because the box opens and has to be answered while the click is still
    // being handled.
    BoxAnswerer answerer;
    w.click("Button6");
    QCOMPARE(answerer.boxes.size(), size_t(1));
    const SeenBox &box = answerer.boxes.front();
    QCOMPARE(box.text, QStringLiteral("'%1' is not a valid floating point value.").arg(reading));
    QCOMPARE(box.title, applicationTitle());
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QStringList{"OK"});
    QCOMPARE(box.format, Qt::PlainText);
    // A reading that is no number ends the check before it changes anything: the earlier verdict,
    // its colour, the count and the transfer button all stay as they were.
    QCOMPARE(w.text("Lbl_prav"), QString("Неправильно"));
    QCOMPARE(w.get<QLabel>("Lbl_prav")->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    QCOMPARE(w.state().pass_count, 0);
    QVERIFY(!w.get("Button11")->isEnabled());
    // The program carries on.
    w.answer("0,25", "5", "10");
    w.click("Button6");
    QCOMPARE(w.text("Lbl_prav"), QString("Правильно"));
}

// A heading and a picture pasted into the reading: the error box shows the
// characters themselves and never opens the file.
void TestAnswerPanel::pastedMarkupIsShownAsTyped()
{
    QTemporaryDir dir;
    // Named from the folder, so that the markup fits into the field.
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    // Declared after the temporary folder, so it runs first and the process has left the folder by
    // the time it is removed. It also runs when a failed check returns early.
    const auto back = qScopeGuard([&before] { QDir::setCurrent(before); });
    const QString picture = QStringLiteral("p.png");
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(picture));
    // Non-blocking, because the expected outcome is that no event arrives, and a blocking read
    // would then hang the test.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QVERIFY(watch >= 0);
    const auto closeWatch = qScopeGuard([watch] { ::close(watch); });
    // The watch starts after the picture is saved, so that writing the file leaves no events of
    // its own in the queue.
    QVERIFY(inotify_add_watch(watch, QFile::encodeName(picture).constData(), IN_OPEN | IN_ACCESS) >=
            0);

    Window w;
    w.click("Button2");
    // With the short relative name the markup has 27 characters, within the field's limit of 32. A
    // full path could be cut off, and the picture would no longer be named.
    const QString pasted = QStringLiteral("<h1>5</h1><img src=\"%1\">").arg(picture);
    QVERIFY(pasted.size() <= w.get<QLineEdit>("Ed_pok")->maxLength());
    QApplication::clipboard()->setText(pasted);
    auto *e = w.get<QLineEdit>("Ed_pok");
    e->setFocus();
    e->paste();
    QCOMPARE(e->text(), pasted);

    BoxAnswerer answerer;
    w.click("Button6");
    QCOMPARE(answerer.boxes.size(), size_t(1));
    QCOMPARE(answerer.boxes[0].text,
             QStringLiteral("'%1' is not a valid floating point value.").arg(pasted));
    QCOMPARE(answerer.boxes[0].format, Qt::PlainText);
    char events[4096];
    // Failing with EAGAIN means the queue is empty, so nobody has opened or read the picture since
    // the watch began. Any other error fails the test too.
    const ssize_t read = ::read(watch, events, sizeof events);
    QVERIFY2(read < 0 && errno == EAGAIN, "the picture named in the reading was opened");
}

// Goes through a transfer first, so that there is something outside the answers for the reset to
// leave alone: the 5 in Edit1 and the count of 1.
void TestAnswerPanel::resetClearsAnswersOnly()
{
    Window w;
    w.click("Button2");
    w.answer("0,25", "5", "10");
    w.click("Button6");
    w.click("Button11");
    w.type("Ed_pok", "4");
    w.click("Button7");
    for (const char *name : {"Ed_cen", "Ed_pok", "Ed_pred", "Lbl_prav"})
        QCOMPARE(w.text(name), QString());
    // The reset empties the verdict's text but keeps the green of the last right answer.
    QCOMPARE(w.get<QLabel>("Lbl_prav")->palette().color(QPalette::WindowText), QColor(0, 128, 0));
    QCOMPARE(w.text("Edit1"), QString("5"));
    QCOMPARE(w.state().pass_count, 1);
}

// The intended path: one right check and one transfer per task. The count equals the number of
// tasks done until the third transfer, which clears it.
void TestAnswerPanel::wholeCourseOfThreeTasks()
{
    Window w;
    w.click("Button2");
    int n = 0;
    for (const CourseStep &c : kCourse) {
        if (c.taskButton)
            w.click(c.taskButton);
        w.answer("0,25", c.reading, "10");
        w.click("Button6");
        QCOMPARE(w.state().pass_count, ++n);
        QVERIFY(w.get(c.transfer)->isEnabled());
        w.click(c.transfer);
        QCOMPARE(w.text(c.field), QString(c.reading));
        QVERIFY(!w.get(c.transfer)->isEnabled());
        // The sum row's reset opens with the third transfer, not with the third right check.
        QCOMPARE(w.get("Button12")->isEnabled(), n == 3);
    }
    QCOMPARE(w.state().pass_count, 0);
    w.click("Button12");
    for (const char *f : {"Edit1", "Edit2", "Edit3"})
        QCOMPARE(w.text(f), QString());
    for (const char *b : {"Button11", "Button13", "Button14", "Button12"})
        QVERIFY(!w.get(b)->isEnabled());
    QCOMPARE(w.state().pass_count, 0);
}

// What unlocks the sum row's reset is the number of right checks, not of different tasks: two in
// task 1 and one in task 2 make 3.
void TestAnswerPanel::repeatedChecksUnlockSumResetEarly()
{
    Window w;
    w.click("Button2");
    w.answer("0,25", "5", "10");
    w.click("Button6");
    w.click("Button6");
    w.click("Button11");
    // A transfer at a count of 2 unlocks nothing and leaves the count alone, so the next right
    // check brings it to 3.
    QVERIFY(!w.get("Button12")->isEnabled());
    w.click("Button9");
    // With both boxes still at 10 Ω the second one also takes 5 V, so the same answers are right
    // in task 2.
    w.answer("0,25", "5", "10");
    w.click("Button6");
    QCOMPARE(w.state().pass_count, 3);
    // The transfer copies what the field holds now, even if edited after the check.
    w.type("Ed_pok", "4,95");
    w.click("Button13");
    QCOMPARE(w.text("Edit2"), QString("4,95"));
    QVERIFY(w.get("Button12")->isEnabled());
    QCOMPARE(w.state().pass_count, 0);
}

void TestAnswerPanel::filterTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("full stop to comma") << "3.35"
                                        << "3,35";
    QTest::newRow("second comma") << "0,,25"
                                  << "0,25";
    // The full stop would become a second comma and is dropped, while the 5 after it still goes
    // in.
    QTest::newRow("comma then full stop") << "1,2.5"
                                          << "1,25";
    // The letter e is dropped like the others, so a number with an exponent cannot be typed.
    QTest::newRow("signs, spaces, letters") << "-1 +a2бe3"
                                            << "123";
    // The \b stands for the Backspace key: 12 becomes 1, then 3 follows. It shows that the filter
    // lets editing keys through.
    QTest::newRow("backspace") << "12\b3"
                               << "13";
}

void TestAnswerPanel::filterTyped()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    Window w;
    w.click("Button2");
    for (const char *field : {"Ed_cen", "Ed_pok", "Ed_pred"}) {
        auto *e = w.get<QLineEdit>(field);
        e->setFocus();
        for (QChar c : typed) {
            // keyClicks finds the key from an ASCII character. A Cyrillic letter has no such key,
            // so it is sent as the text of an unknown one.
            if (c == '\b')
                QTest::keyClick(e, Qt::Key_Backspace);
            else if (c.unicode() < 128)
                QTest::keyClicks(e, QString(c));
            else
                QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
        QCOMPARE(e->text(), shown);
    }
}

void TestAnswerPanel::filterLooksAtItsOwnField()
{
    Window w;
    w.click("Button2");
    w.type("Ed_pok", "3,35");
    // Ed_pok already holds a comma, which must not keep Ed_cen from taking its first.
    w.type("Ed_cen", "0,25");
    QCOMPARE(w.text("Ed_cen"), QString("0,25"));
    // A comma typed over a selected comma is still a second comma.
    auto *e = w.get<QLineEdit>("Ed_cen");
    e->setSelection(1, 1);
    QTest::keyClicks(e, ",");
    QCOMPARE(e->text(), QString("0,25"));
    // The sum-row fields carry the filter too.
    auto *sum = w.get<QLineEdit>("Edit1");
    // Shown only, they take no keys: made to take them here.
    sum->setEnabled(true);
    sum->setReadOnly(false);
    sum->setFocus();
    // The letter is dropped, the first full stop becomes the comma and the second is refused,
    // which leaves 1,5.
    QTest::keyClicks(sum, "a1.5.");
    QCOMPARE(sum->text(), QString("1,5"));
    // One filter per field, found by its own type.
    for (const char *name : {"Ed_cen", "Ed_pok", "Ed_pred", "Edit1", "Edit2", "Edit3"})
        QCOMPARE(w.get(name)->findChildren<NumericKeyFilter *>().size(), 1);
}

// The 99 on the clipboard shows up both kinds of leak: copy or cut would replace it, and paste
// would put it into the field. Select-all goes first, so that copy and cut would have a selection
// to act on if it got through.
void TestAnswerPanel::shortcutsAreSwallowed()
{
    Window w;
    w.click("Button2");
    w.type("Ed_pok", "12,5");
    auto *e = w.get<QLineEdit>("Ed_pok");
    QApplication::clipboard()->setText("99");
    e->setCursorPosition(4);
    for (Qt::Key k : {Qt::Key_A, Qt::Key_C, Qt::Key_X, Qt::Key_V, Qt::Key_Z})
        QTest::keyClick(e, k, Qt::ControlModifier);
    QCOMPARE(e->text(), QString("12,5"));
    QVERIFY(!e->hasSelectedText());
    QCOMPARE(QApplication::clipboard()->text(), QString("99"));
    QTest::keyClick(e, Qt::Key_Return);
    QTest::keyClick(e, Qt::Key_Escape);
    QCOMPARE(e->text(), QString("12,5"));
}

// From 125, Home and Right put the cursor after the 1, and Delete takes out the 2. End and Left
// then put it between 1 and 5, so the full stop, turned into a comma, must go in at the cursor and
// not at the end.
void TestAnswerPanel::navigationKeysWork()
{
    Window w;
    w.click("Button2");
    w.type("Ed_pok", "125");
    auto *e = w.get<QLineEdit>("Ed_pok");
    QTest::keyClick(e, Qt::Key_Home);
    QCOMPARE(e->cursorPosition(), 0);
    QTest::keyClick(e, Qt::Key_Right);
    QTest::keyClick(e, Qt::Key_Delete);
    QCOMPARE(e->text(), QString("15"));
    QTest::keyClick(e, Qt::Key_End);
    QTest::keyClick(e, Qt::Key_Left);
    QTest::keyClicks(e, ".");
    QCOMPARE(e->text(), QString("1,5"));
}

// The filter sees keys only, so a field can hold a text that is no number, and the check has to
// cope with it.
void TestAnswerPanel::pasteIsNotFiltered()
{
    Window w;
    w.click("Button2");
    auto *e = w.get<QLineEdit>("Ed_pok");
    QApplication::clipboard()->setText("x.5");
    // What the context menu's Paste does.
    e->setFocus();
    e->paste();
    QCOMPARE(e->text(), QString("x.5"));
}

// Every key costs more the longer the text; no reading is near 32 characters.
void TestAnswerPanel::fieldsTakeNoMoreThanAReadingNeeds()
{
    Window w;
    w.click("Button2");
    for (const char *name : {"Ed_cen", "Ed_pok", "Ed_pred", "Edit1", "Edit2", "Edit3"})
        QCOMPARE(w.get<QLineEdit>(name)->maxLength(), 32);
    // Of the 42 characters typed the first 32 stay: the 3, the comma and 30 more digits.
    w.type("Ed_pok", "3," + QString(40, '3'));
    QCOMPARE(w.text("Ed_pok"), "3," + QString(30, '3'));
    // A paste gets past the key filter but not past the length limit: 5000 digits are cut to 32.
    QApplication::clipboard()->setText(QString(5000, '9'));
    auto *e = w.get<QLineEdit>("Ed_cen");
    e->setFocus();
    e->paste();
    QCOMPARE(e->text(), QString(32, '9'));
}

QTEST_MAIN(TestAnswerPanel)
#include "tst_answerpanel.moc"
