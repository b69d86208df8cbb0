// SPDX-License-Identifier: GPL-3.0-or-later
// What the window tells a screen reader beyond the names of its controls: the
// outcome of each action, announced by the notification; the chosen task as
// a checked choice; a screen's accessible objects made anew when it shows;
// the scale and the key sections described; and the keyboard focus kept where
// the student works when a button disables itself. Qt's accessibility is
// switched on, as a running screen reader does, and its events come to a
// handler of the test's own.
#include "windowfixture.h"

#include <QAccessible>
#include <QLineEdit>

#include <algorithm>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <vector>

namespace
{
// The texts the notification was shown with, in order.
QStringList g_announced;

struct Told {
    QAccessible::Event type;
    QString object;
    QAccessible::State changed; // of a StateChanged
};
// Every event, for the tests of their order and kind.
std::vector<Told> g_told;

void record(QAccessibleEvent *e)
{
    g_told.push_back({e->type(), e->object() ? e->object()->objectName() : QString(),
                      e->type() == QAccessible::StateChanged
                          ? static_cast<QAccessibleStateChangeEvent *>(e)->changedStates()
                          : QAccessible::State()});
    if (e->type() != QAccessible::ObjectShow || !e->object() ||
        e->object()->objectName() != QLatin1String("Announcer"))
        return;
    QAccessibleInterface *a = e->accessibleInterface();
    QVERIFY(a);
    QCOMPARE(a->role(), QAccessible::Notification);
    g_announced << a->text(QAccessible::Name);
}

QAccessibleInterface *accessible(QObject *o)
{
    return QAccessible::queryAccessibleInterface(o);
}

// A key press on a control with the keyboard focus, as a student makes it.
void press(Window &w, const char *name)
{
    QWidget *c = w.get(name);
    QVERIFY2(c->hasFocus(), name);
    QTest::keyClick(c, Qt::Key_Space);
}
} // namespace

class TestScreenReader : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init()
    {
        g_announced.clear();
        g_told.clear();
    }
    void outcomesAreAnnounced();
    void screensCalculatorAndRefusedKeysAreAnnounced();
    void fieldIsFocusedBeforeItsCaretMoves();
    void fieldTextIsOneRun();
    void chosenTaskChangeIsTold();
    void keyChangeWithTheSwitchClosedSaysAll();
    void chosenTaskIsACheckedChoice();
    void shownScreenGetsNewObjects();
    void scaleAndSectionsAreDescribed_data();
    void scaleAndSectionsAreDescribed();
    void sumRowIsNotEditable();
    void focusStaysInTheTaskRow();
    void focusStaysInTheAnswerPanel();
    void windowIsHeardByItsTitleAlone();
    void firstFocusShowsItsFrame();
};

void TestScreenReader::initTestCase()
{
    QAccessible::installUpdateHandler(record);
    QPlatformAccessibility *platform =
        QGuiApplicationPrivate::platformIntegration()->accessibility();
    QVERIFY(platform);
    platform->setActive(true);
    QVERIFY(QAccessible::isActive());
}

void TestScreenReader::outcomesAreAnnounced()
{
    Window w;
    w.click("Button2");
    g_announced.clear();
    w.click("Img_vkl");
    QCOMPARE(g_announced, QStringList{QStringLiteral(
                              "Цепь замкнута, лампа горит, стрелка: 20 делений от нуля.")});
    w.answer("0,25", "5", "10");
    w.click("Button6");
    QCOMPARE(g_announced.last(), QStringLiteral("Правильно."));
    w.answer("0,25", "6", "10");
    w.click("Button6");
    QCOMPARE(g_announced.last(), QStringLiteral("Неправильно."));
    w.click("Button7");
    QCOMPARE(g_announced.last(), QStringLiteral("Ответы стёрты."));
    // Opening by the switch clears answers only when there are some.
    w.click("Img_vkl");
    QCOMPARE(g_announced.last(),
             QStringLiteral("Цепь разомкнута, лампа не горит, стрелка: 0 делений от нуля."));
    w.click("Button11");
    QCOMPARE(g_announced.last(), QStringLiteral("U1 пусто."));
    w.click("Button10");
    QCOMPARE(g_announced.last(),
             QStringLiteral("Выбрано задание 3: вольтметр подключён к R1 и R2."));
    // Each action is one announcement, however many handlers it ran.
    QCOMPARE(g_announced.size(), 7);
}

// What shows nothing where the focus is: a screen that changes behind the
// navigation row, a calculator that is not there, a key the field refuses
// (which a reader's key echo has already spoken as typed).
void TestScreenReader::screensCalculatorAndRefusedKeysAreAnnounced()
{
    Window w;
    w.click("Button1");
    w.click("Button2");
    w.click("Button4");
    QCOMPARE(g_announced, (QStringList{QStringLiteral("Экран «Ход работы»."),
                                       QStringLiteral("Экран «Эксперимент»."),
                                       QStringLiteral("Экран «Заставка».")}));
    w.click("Button3");
    QCOMPARE(g_announced.size(), 3);
    w.calculator.installed = false;
    w.click("Button3");
    QCOMPARE(w.calculator.starts, 2);
    QCOMPARE(g_announced.last(), QStringLiteral("Калькулятор не установлен."));
    QVERIFY(w.get("P1")->isVisible());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);

    w.click("Button2");
    g_announced.clear();
    w.type("Ed_pok", "5a,.");
    QCOMPARE(w.text("Ed_pok"), QStringLiteral("5,"));
    QCOMPARE(g_announced, (QStringList{QStringLiteral("Не принято: только цифры и запятая."),
                                       QStringLiteral("Не принято: запятая уже есть.")}));
    // Keys that type nothing visible are no news.
    auto *e = w.get<QLineEdit>("Ed_pok");
    QTest::keyClick(e, Qt::Key_Return);
    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(g_announced.size(), 2);
    QTest::keyClicks(e, QString(30, '1'));
    QCOMPARE(w.text("Ed_pok").size(), 32);
    QCOMPARE(g_announced.size(), 2);
    QTest::keyClicks(e, "1");
    QCOMPARE(w.text("Ed_pok").size(), 32);
    QCOMPARE(g_announced.last(), QStringLiteral("Не принято: поле заполнено."));
    // Backspace still works in a full field, and says nothing.
    QTest::keyClick(e, Qt::Key_Backspace);
    QCOMPARE(w.text("Ed_pok").size(), 31);
    QCOMPARE(g_announced.size(), 3);
}

// Qt selects a field's text on Tab inside the focus-in, before it tells the
// focus; Orca, told of a caret in a field that already says "focused", takes
// it as the focus without a word and then says nothing when the focus comes.
void TestScreenReader::fieldIsFocusedBeforeItsCaretMoves()
{
    Window w;
    w.click("Button2");
    w.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    w.type("Ed_pok", "10");
    for (const char *field : {"Ed_cen", "Ed_pok"}) {
        w.get("Button7")->setFocus(Qt::OtherFocusReason);
        g_told.clear();
        w.get(field)->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(std::any_of(g_told.begin(), g_told.end(), [](const Told &t) {
            return t.type == QAccessible::TextSelectionChanged;
        }));
        bool focused = false;
        for (const Told &t : g_told) {
            if (t.object != QLatin1String(field))
                continue;
            if (t.type == QAccessible::Focus)
                focused = true;
            if (t.type == QAccessible::TextCaretMoved ||
                t.type == QAccessible::TextSelectionChanged)
                QVERIFY2(focused, field);
        }
    }
    // Tab still selects the text, so that typing replaces it.
    QCOMPARE(w.get<QLineEdit>("Ed_pok")->selectedText(), QStringLiteral("10"));
}

// Orca 43 says a text run by run; Qt 6.4's empty runs make it one character short.
void TestScreenReader::fieldTextIsOneRun()
{
    Window w;
    w.click("Button2");
    w.type("Ed_cen", "0,25");
    QAccessibleTextInterface *text = accessible(w.get("Ed_cen"))->textInterface();
    QVERIFY(text);
    QCOMPARE(text->characterCount(), 4);
    for (int offset = 0; offset < 4; ++offset) {
        int start = -1, end = -1;
        text->attributes(offset, &start, &end);
        QCOMPARE(start, 0);
        QCOMPARE(end, 4);
    }
    QCOMPARE(text->text(0, 4), QStringLiteral("0,25"));
    int start = -1, end = -1;
    QCOMPARE(text->textAtOffset(1, QAccessible::WordBoundary, &start, &end),
             QStringLiteral("0,25"));
    QCOMPARE(accessible(w.get("Ed_cen"))->text(QAccessible::Value), QStringLiteral("0,25"));
    QVERIFY(accessible(w.get("Ed_cen"))->editableTextInterface());
}

// Qt tells a change of "enabled"; a reader keeps the "checked" it first read.
void TestScreenReader::chosenTaskChangeIsTold()
{
    Window w;
    w.click("Button2");
    g_told.clear();
    w.click("Button9");
    QStringList told;
    for (const Told &t : g_told)
        if (t.type == QAccessible::StateChanged && t.changed.checked)
            told << t.object;
    told.sort();
    QCOMPARE(told, (QStringList{QStringLiteral("Button8"), QStringLiteral("Button9")}));
}

void TestScreenReader::keyChangeWithTheSwitchClosedSaysAll()
{
    Window w;
    w.click("Button2");
    w.click("Img_vkl");
    w.answer("0,25", "5", "10");
    g_announced.clear();
    w.click("CB1_1"); // the 1 Ω section shorted: 9 Ω
    QCOMPARE(g_announced,
             QStringList{QStringLiteral("Сопротивление 1-го реостата 9 Ом. Ответы стёрты. "
                                        "Цепь разомкнута, лампа не горит, стрелка: 0 делений "
                                        "от нуля.")});
    w.click("CB2_4");
    QCOMPARE(g_announced.last(), QStringLiteral("Сопротивление 2-го реостата 5 Ом."));
}

void TestScreenReader::chosenTaskIsACheckedChoice()
{
    Window w;
    w.click("Button2");
    const auto checked = [&](const char *name) {
        QAccessibleInterface *a = accessible(w.get(name));
        return a && a->role() == QAccessible::RadioButton && a->state().checkable &&
               a->state().checked;
    };
    QVERIFY(checked("Button8"));
    QVERIFY(!checked("Button9"));
    QVERIFY(accessible(w.get("Button9"))
                ->actionInterface()
                ->actionNames()
                .contains(QAccessibleActionInterface::pressAction()));
    // Pressed through the reader, as Orca's activation does.
    accessible(w.get("Button9"))
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(w.state().task, 2);
    QVERIFY(checked("Button9"));
    QVERIFY(!checked("Button8"));
    QVERIFY(!w.get("Button9")->isEnabled());
    QVERIFY(!accessible(w.get("Button9"))
                 ->actionInterface()
                 ->actionNames()
                 .contains(QAccessibleActionInterface::pressAction()));
}

// A reader keeps what it was told of an object; one it saw hidden must see
// the shown screen as new objects.
void TestScreenReader::shownScreenGetsNewObjects()
{
    Window w;
    w.click("Button2");
    w.click("Button4");
    QWidget *P3 = w.get("P3");
    QWidget *check = w.get("Button6");
    const QAccessible::Id screenBefore = QAccessible::uniqueId(accessible(P3));
    const QAccessible::Id buttonBefore = QAccessible::uniqueId(accessible(check));
    QVERIFY(accessible(check)->state().invisible);
    w.click("Button2");
    QVERIFY(QAccessible::uniqueId(accessible(P3)) != screenBefore);
    QVERIFY(QAccessible::uniqueId(accessible(check)) != buttonBefore);
    QVERIFY(!accessible(check)->state().invisible);
    QCOMPARE(accessible(check)->text(QAccessible::Name), QStringLiteral("Проверить"));
    // The screen already showing keeps its objects.
    const QAccessible::Id shown = QAccessible::uniqueId(accessible(check));
    w.click("Button2");
    QCOMPARE(QAccessible::uniqueId(accessible(check)), shown);
}

void TestScreenReader::scaleAndSectionsAreDescribed_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("heard");
    QTest::addColumn<bool>("asName");
    QTest::newRow("scale") << QStringLiteral("VoltmeterScale")
                           << QStringLiteral("Шкала вольтметра от 0 до 10 В, 40 делений, "
                                             "подписаны отметки 0, 5 и 10")
                           << true;
    const int ohms[] = {1, 2, 2, 5};
    for (int box = 1; box <= 2; ++box)
        for (int n = 1; n <= 4; ++n)
            QTest::addRow("CB%d_%d", box, n)
                << QStringLiteral("CB%1_%2").arg(box).arg(n)
                << QStringLiteral("замыкает секцию %1 Ом").arg(ohms[n - 1]) << false;
}

void TestScreenReader::scaleAndSectionsAreDescribed()
{
    QFETCH(QString, control);
    QFETCH(QString, heard);
    QFETCH(bool, asName);
    Window w;
    w.click("Button2");
    QAccessibleInterface *a = accessible(w.get(control));
    QVERIFY(a);
    QCOMPARE(a->text(asName ? QAccessible::Name : QAccessible::Description), heard);
    // The scale is only heard: nothing of it takes the mouse.
    if (asName)
        QVERIFY(w.get(control)->testAttribute(Qt::WA_TransparentForMouseEvents));
}

void TestScreenReader::sumRowIsNotEditable()
{
    Window w;
    w.click("Button2");
    // Qt calls every line edit editable; the sum row is read-only besides.
    for (const char *field : {"Edit1", "Edit2", "Edit3"})
        QVERIFY2(accessible(w.get(field))->state().readOnly, field);
    for (const char *field : {"Ed_cen", "Ed_pok", "Ed_pred"})
        QVERIFY2(!accessible(w.get(field))->state().readOnly, field);
}

void TestScreenReader::focusStaysInTheTaskRow()
{
    Window w;
    w.click("Button2");
    w.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    w.get("Button9")->setFocus(Qt::TabFocusReason);
    press(w, "Button9");
    QCOMPARE(w.state().task, 2);
    QCOMPARE(QApplication::focusWidget(), w.get("Button10"));
    press(w, "Button10");
    QCOMPARE(w.state().task, 3);
    // Round to the first of the row, not on to the keys.
    QCOMPARE(QApplication::focusWidget(), w.get("Button8"));
    QCOMPARE(g_announced.last(),
             QStringLiteral("Выбрано задание 3: вольтметр подключён к R1 и R2."));
}

void TestScreenReader::focusStaysInTheAnswerPanel()
{
    Window w;
    w.click("Button2");
    w.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    w.answer("0,25", "5", "10");
    w.click("Button6");
    w.get("Button11")->setFocus(Qt::TabFocusReason);
    press(w, "Button11");
    QCOMPARE(w.text("Edit1"), QStringLiteral("5"));
    QCOMPARE(QApplication::focusWidget(), w.get("Button6"));
    // Two more right checks: the third transfer ends the row and enables its reset.
    w.click("Button9");
    w.answer("0,25", "5", "10");
    w.click("Button6");
    w.click("Button6");
    w.get("Button13")->setFocus(Qt::TabFocusReason);
    press(w, "Button13");
    QVERIFY(w.get("Button12")->isEnabled());
    QCOMPARE(QApplication::focusWidget(), w.get("Button12"));
    QCOMPARE(g_announced.last(), QStringLiteral("U2 = 5 В."));
    press(w, "Button12");
    QCOMPARE(w.text("Edit1"), QString());
    QCOMPARE(QApplication::focusWidget(), w.get("Button6"));
    QCOMPARE(g_announced.last(), QStringLiteral("Сумма стёрта."));
}

// Heard on every return from a message box: the title, not the credit.
void TestScreenReader::windowIsHeardByItsTitleAlone()
{
    Window w;
    QCOMPARE(accessible(w.form.get())->text(QAccessible::Name),
             QStringLiteral("  Измерение напряжения на различных участках электрической цепи  "));
    QCOMPARE(w.form->windowTitle(), TForm1::caption());
    QVERIFY(TForm1::caption().contains(QLatin1Char('(')));
}

// A student who starts with the keyboard sees where the focus is before the
// first Tab.
void TestScreenReader::firstFocusShowsItsFrame()
{
    Window w;
    w.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    auto *first = w.get<QPushButton>("Button4");
    first->setFocus(Qt::ActiveWindowFocusReason);
    QVERIFY(first->hasFocus());
    const QImage focused = first->grab().toImage();
    w.get("Button1")->setFocus(Qt::ActiveWindowFocusReason);
    const QImage unfocused = first->grab().toImage();
    QVERIFY(focused != unfocused);
}

QTEST_MAIN(TestScreenReader)
#include "tst_screenreader.moc"
