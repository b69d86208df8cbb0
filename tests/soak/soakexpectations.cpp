// SPDX-License-Identifier: GPL-3.0-or-later
#include "soakexpectations.h"

#include "soakinput.h"
#include "soaklog.h"

#include <QPointer>
#include <QRegularExpression>

#include <cmath>

// Compares the window with what an action must have done, and answers the message boxes that open
// meanwhile. The filter on the application sees a box's Show event even while the click that
// opened it is still being delivered; boxShown() then checks the box and queues its closing.
// before() has to run ahead of a click and its result goes to afterClick(). Faults pile up in
// m_faults without stopping the run, until takeFaults() hands them over and leaves the list empty.
// The window and the log are held by reference and must outlive this object.
Expectations::Expectations(const Window &window, SoakLog &log) : m_w(window), m_log(log)
{
    qApp->installEventFilter(this);
}

Expectations::~Expectations()
{
    qApp->removeEventFilter(this);
}

QStringList Expectations::takeFaults()
{
    QStringList faults;
    faults.swap(m_faults);
    return faults;
}

bool Expectations::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::Show)
        if (auto *box = qobject_cast<QMessageBox *>(o))
            boxShown(box);
    // The filter only watches: returning false lets the event go on to its receiver.
    return false;
}

Expectations::Before Expectations::before(QWidget *target) const
{
    Before b{m_w.state(), target->isEnabled(), m_w.get<QLineEdit>("Ed_pok")->text(), nullptr};
    // Notes which screen is showing, so that afterClick() can tell that a right or middle click
    // left it in place.
    for (const char *p : {"P1", "P2", "P3"})
        if (m_w.get(p)->isVisible())
            b.screen = m_w.get(p);
    return b;
}

// Chooses the rule by the widget's type or object name; one without a branch, such as Button3 or a
// text field, passes unchecked. The caller skips this when a popup was open.
void Expectations::afterClick(QWidget *w, Qt::MouseButton b, const Before &before)
{
    const BenchState &s = m_w.state();
    const QString name = w->objectName();
    const bool left = b == Qt::LeftButton;
    const bool enabled = before.enabled;
    auto expect = [&](bool ok, const char *what) {
        if (!ok)
            m_faults
                << QStringLiteral("%1 click on %2: %3").arg(describe(b), name, QLatin1String(what));
    };
    auto answersClear = [&] {
        for (const char *e : {"Ed_cen", "Ed_pok", "Ed_pred"})
            if (!m_w.get<QLineEdit>(e)->text().isEmpty())
                return false;
        return m_w.get<QLabel>("Lbl_prav")->text().isEmpty();
    };
    if (qobject_cast<KeyBox *>(w)) {
        // Any button's release runs the key handler: it opens the switch and clears the answers.
        expect(s.switch_on == 0, "the switch is still closed");
        expect(answersClear(), "the answers were not cleared");
    } else if (name == QLatin1String("Img_vkl")) {
        // A left click flips the switch between 0 and 1, and another button leaves it alone. Only
        // opening it must clear the answers; nothing is asked of them on closing.
        expect(s.switch_on == (left ? 1 - before.state.switch_on : before.state.switch_on),
               "wrong switch state");
        if (left && before.state.switch_on == 1)
            expect(answersClear(), "opening the switch left the answers");
    } else if (name.startsWith(QLatin1String("Button")) && name.mid(6).toInt() >= 8 &&
               name.mid(6).toInt() <= 10) {
        // Button8, Button9 and Button10 start tasks 1, 2 and 3. Clicked with another button, or
        // while disabled, they must leave both task and switch as they were.
        const int task = name.mid(6).toInt() - 7;
        if (left && enabled) {
            expect(s.task == task && s.switch_on == 0,
                   "the task did not start with the switch open");
            expect(answersClear(), "the task change left the answers");
        } else {
            expect(s.task == before.state.task && s.switch_on == before.state.switch_on,
                   "the bench changed");
        }
    } else if (name == QLatin1String("Button4") || name == QLatin1String("Button1") ||
               name == QLatin1String("Button2")) {
        const char *target = name == QLatin1String("Button4")   ? "P1"
                             : name == QLatin1String("Button1") ? "P2"
                                                                : "P3";
        expect(
            m_w.get(left ? QString::fromLatin1(target) : before.screen->objectName())->isVisible(),
            "wrong screen");
    } else if (name == QLatin1String("Button7") && left) {
        expect(answersClear(), "the answers were not cleared");
    } else if (name == QLatin1String("Button12") && left && enabled) {
        for (const char *e : {"Edit1", "Edit2", "Edit3"})
            expect(m_w.get<QLineEdit>(e)->text().isEmpty(), "a sum field kept its text");
        for (const char *t : {"Button11", "Button13", "Button14", "Button12"})
            expect(!m_w.get(t)->isEnabled(), "a sum button stayed enabled");
    } else if ((name == QLatin1String("Button11") || name == QLatin1String("Button13") ||
                name == QLatin1String("Button14")) &&
               left && enabled) {
        const char *field = name == QLatin1String("Button11")   ? "Edit1"
                            : name == QLatin1String("Button13") ? "Edit2"
                                                                : "Edit3";
        // Compared with the field's text from before the click, so a click that changed the
        // reading itself would show up too.
        expect(m_w.get<QLineEdit>(field)->text() == before.reading, "the reading was not copied");
        expect(!w->isEnabled(), "the transfer button stayed enabled");
    }
}

void Expectations::afterTyping(const QLineEdit *edit, const QString &text)
{
    // Emptied first, so the field holds the typing with a full stop made a comma.
    const QString typed = QString(text).replace(QLatin1Char('.'), QLatin1Char(','));
    if (edit->text() != typed)
        m_faults << QStringLiteral("%1 holds \"%2\" after typing \"%3\" into it emptied")
                        .arg(edit->objectName(), edit->text(), text);
}

void Expectations::afterCheck(const QString &cen, const QString &pok, const QString &pred)
{
    // Judges readings such as "12" or "3,5". Empty text, a lone comma or "3," is left without a
    // verdict here.
    static const QRegularExpression plain(QStringLiteral("^\\d+(,\\d+)?$"));
    if (!plain.match(pok).hasMatch())
        return;
    const int deflection = m_w.state().deflection;
    const double reading = QString(pok).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
    const double diff = std::abs(reading - deflection / 20.0);
    // At a difference of 0.1 rounding in the doubles could tip the comparison either way. With
    // deflection 37 the right value is 1.85, so "1,95" is not judged, "1,9" must pass and "2" must
    // fail.
    if (std::abs(diff - 0.1) < 1e-3)
        return; // on the tolerance's edge
    // The first and last answers are compared as text, so "10,0" counts as wrong although it
    // equals ten.
    const bool right = cen == QStringLiteral("0,25") && pred == QStringLiteral("10") && diff < 0.1;
    const QString verdict = m_w.get<QLabel>("Lbl_prav")->text();
    if (verdict != (right ? QStringLiteral("Правильно") : QStringLiteral("Неправильно")))
        m_faults << QStringLiteral("verdict \"%1\" for \"%2\" \"%3\" \"%4\" at deflection %5")
                        .arg(verdict, cen, pok, pred)
                        .arg(deflection);
    const char *transfer[] = {"Button11", "Button13", "Button14"};
    // Checked one way only: a button left enabled after a wrong answer is no fault here.
    if (right && !m_w.get(transfer[m_w.state().task - 1])->isEnabled())
        m_faults << QStringLiteral("a right answer in task %1 left its transfer button disabled")
                        .arg(m_w.state().task);
}

// Every box that opens is one the program means to show, and is answered.
void Expectations::boxShown(QMessageBox *box)
{
    ++m_boxesSeen;
    const QString text = box->text();
    const bool plugBox = box->objectName() == QLatin1String("messageBox");
    if (plugBox) {
        bool boxFull = false;
        // Four plugs have to sit in the same box. Three in box 1 and one in box 2 do not count;
        // all four in either one do.
        for (int g = 1; g <= 2; ++g) {
            bool all = true;
            for (int n = 1; n <= 4; ++n)
                all = all && keyBox(m_w, g, n)->isChecked();
            boxFull = boxFull || all;
        }
        if (text != QStringLiteral("Один из ключей должен быть разомкнут!") ||
            box->icon() != QMessageBox::NoIcon)
            m_faults << QStringLiteral("unexpected message box \"%1\"").arg(text);
        else if (!boxFull)
            m_faults << QStringLiteral("the four-plugs box opened with no box holding four plugs");
    } else {
        const QString reading = m_w.get<QLineEdit>("Ed_pok")->text();
        const QString expected =
            QStringLiteral("'%1' is not a valid floating point value.").arg(reading);
        if (box->objectName() != QLatin1String("errorBox") || text != expected ||
            box->icon() != QMessageBox::Critical)
            m_faults << QStringLiteral("unexpected box %1 \"%2\" (reading field \"%3\")")
                            .arg(box->objectName(), text, reading);
        // Wider than the pattern in afterCheck(): "5", "5,", "5,2" and ",5" all count as numbers,
        // so an error box for them is a fault. Empty text and a lone comma do not match, and the
        // box is right to open.
        if (QRegularExpression(QStringLiteral("^(\\d+,?\\d*|,\\d+)$")).match(reading).hasMatch())
            m_faults << QStringLiteral("error box for the number \"%1\"").arg(reading);
    }
    if (box->buttons().size() != 1)
        m_faults
            << QStringLiteral("box \"%1\" has %2 buttons").arg(text).arg(box->buttons().size());
    m_log.add(QStringLiteral("  box \"%1\" answered").arg(text));
    QPointer<QMessageBox> guard(box);
    // Closing waits for the next turn of the event loop, because during Show the box is not yet
    // fully open and the modal check would come too early. With the box as context the timer is
    // dropped if the box is destroyed first.
    QTimer::singleShot(0, box, [this, guard] {
        if (!guard)
            return;
        if (QApplication::activeModalWidget() != guard)
            m_faults
                << QStringLiteral("box \"%1\" is not the active modal window").arg(guard->text());
        guard->accept();
    });
}
