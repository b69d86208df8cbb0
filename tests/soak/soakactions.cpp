// SPDX-License-Identifier: GPL-3.0-or-later
// The generator's actions, one random pick each; what each must have done is
// left to the expectations.
#include "soakexpectations.h"
#include "soakgenerator.h"
#include "soaklog.h"

// Turns random picks into mouse and keyboard input for the window. An action usually settles its
// target, button and text, logs them, then sends the events singly with deliver() after each, so
// the program has reacted before the next arrives. A plain click is bracketed by before() and
// afterClick(), and a check is followed by afterCheck(); drags, chords, stray clicks and free
// typing are not compared with an outcome here.
void EventGenerator::doClick()
{
    QWidget *w = randomTarget();
    const Qt::MouseButton b = randomButton();
    // Has to be read ahead of the click: afterClick() judges the switch, the task and the copied
    // reading against these old values.
    const Expectations::Before before = m_expect.before(w);
    // An open context menu takes the press that closes it.
    const bool popup = QApplication::activePopupWidget() != nullptr;
    clickWidget(w, b);
    if (!popup)
        m_expect.afterClick(w, b, before);
}

// Presses on a control and lets go elsewhere. releasePoint() can land on "Закрыть", but that does
// not press it: a Qt button clicks only if the press began on it, and it is not among the targets.
void EventGenerator::doDragOff()
{
    QWidget *w = randomTarget();
    const Qt::MouseButton b = randomButton();
    const QPoint from = pointIn(w), to = releasePoint();
    m_log.add(QStringLiteral("press %1 on %2 at %3, drag, release at %4")
                  .arg(describe(b), w->objectName(), at(from), at(to)));
    humanPause();
    m_input->move(from);
    deliver();
    m_input->press(from, b);
    deliver();
    const QPoint mid((from.x() + to.x()) / 2, (from.y() + to.y()) / 2);
    m_input->move(mid);
    deliver();
    m_input->move(to);
    deliver();
    m_input->release(to, b);
    deliver();
}

// Two buttons down at once, let go in either order.
void EventGenerator::doChord()
{
    QWidget *w = randomTarget();
    const Qt::MouseButton first = randomButton();
    Qt::MouseButton second = randomButton();
    // A chord needs two different buttons. When both picks agree, a left pair becomes left and
    // right, and a right or middle pair becomes that button and left.
    if (second == first)
        second = first == Qt::LeftButton ? Qt::RightButton : Qt::LeftButton;
    const QPoint p = pointIn(w);
    const QPoint q = chance(50) ? p : releasePoint();
    const bool firstUpFirst = chance(50);
    m_log.add(QStringLiteral("press %1 then %2 on %3 at %4, release %5 first at %6")
                  .arg(describe(first), describe(second), w->objectName(), at(p),
                       describe(firstUpFirst ? first : second), at(q)));
    humanPause();
    m_input->move(p);
    deliver();
    m_input->press(p, first);
    deliver();
    m_input->press(p, second);
    deliver();
    m_input->move(q);
    deliver();
    m_input->release(q, firstUpFirst ? first : second);
    deliver();
    m_input->release(q, firstUpFirst ? second : first);
    deliver();
}

void EventGenerator::doRandomPoint()
{
    const Qt::MouseButton b = randomButton();
    const QPoint p = randomPoint();
    if (chance(70)) {
        m_log.add(QStringLiteral("click %1 at %2").arg(describe(b), at(p)));
        click(p, b);
        return;
    }
    const QPoint q = releasePoint();
    m_log.add(QStringLiteral("press %1 at %2, release at %3").arg(describe(b), at(p), at(q)));
    humanPause();
    m_input->press(p, b);
    deliver();
    m_input->move(q);
    deliver();
    m_input->release(q, b);
    deliver();
}

void EventGenerator::doType()
{
    auto *edit = qobject_cast<QLineEdit *>(m_w.form->focusWidget());
    // Without a visible line edit in focus, 85 times in 100 an answer field is clicked first;
    // otherwise the keys go to whatever holds the focus.
    if ((!edit || !edit->isVisible()) && chance(85)) {
        closeMenu();
        showExperiment();
        const char *fields[] = {"Ed_cen", "Ed_pok", "Ed_pred"};
        clickWidget(m_w.get(fields[pick(3)]));
    }
    if (!focusIsSafe())
        return;
    const int n = 1 + pick(6);
    QStringList names;
    std::vector<const Key *> keys;
    for (int i = 0; i < n; ++i) {
        keys.push_back(&m_keys[pick(int(m_keys.size()))]);
        names << keys.back()->name;
    }
    QWidget *focus = m_w.form->focusWidget();
    m_log.add(QStringLiteral("type %1 into %2")
                  .arg(names.join(QLatin1Char(' ')),
                       focus ? focus->objectName() : QStringLiteral("(no focus)")));
    for (const Key *k : keys) {
        // Repeated before each key because the one before may have moved the focus, as Tab does.
        // The log line above can therefore name keys that were not sent.
        if (!focusIsSafe())
            return;
        typeKey(*k);
    }
}

void EventGenerator::doScreen()
{
    const char *names[] = {"Button4", "Button1", "Button2", "Button2", "Button2"};
    clickWidget(m_w.get(names[pick(5)]));
}

// Something that starts a sweep, with input arriving while the needle moves.
void EventGenerator::doSweep()
{
    closeMenu();
    showExperiment();
    // Each gap is at least 1, so the needle counts rise strictly, as eventFilter() needs when it
    // takes them from the front: gaps of 5, 20 and 1 give 5, 25 and 26. They are queued before the
    // input that starts the sweep.
    const int held = 1 + pick(3);
    int at = 0;
    for (int i = 0; i < held; ++i) {
        at += 1 + pick(25);
        m_held.push_back(at);
    }
    m_moves = 0;
    QWidget *vkl = m_w.get("Img_vkl");
    const int r = pick(100);
    // With the switch closed, picks from 60 up click a key box. With it open they fall through: 60
    // to 79 click the switch, 80 to 99 work it from the keyboard.
    if (r >= 60 && m_w.state().switch_on != 0) {
        const int box = pick(8);
        clickWidget(keyBox(m_w, box / 4 + 1, box % 4 + 1));
        return;
    }
    if (r < 80) {
        clickWidget(vkl);
        return;
    }
    // The switch takes the focus from the keyboard only: Tab to it.
    const Key tab{Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"), QStringLiteral("Tab")};
    int tabs = 0;
    // The limit turns a tab order that misses the switch into a fault instead of an endless loop.
    while (m_w.form->focusWidget() != vkl && tabs < 60) {
        typeKey(tab);
        ++tabs;
    }
    m_log.add(QStringLiteral("type %1 × Tab").arg(tabs));
    if (m_w.form->focusWidget() != vkl) {
        m_expect.fault(QStringLiteral("Tab never reached the switch"));
        return;
    }
    const Key space{Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), QStringLiteral("Space")};
    const Key enter{Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), QStringLiteral("Return")};
    const Key &toggle = chance(50) ? space : enter;
    QWidget *focus = m_w.form->focusWidget();
    m_log.add(QStringLiteral("type %1 into %2")
                  .arg(toggle.name, focus ? focus->objectName() : QStringLiteral("(no focus)")));
    typeKey(toggle);
}

// Fills the three answers, right or wrong, by typing, and presses "Проверить".
void EventGenerator::doCheck()
{
    closeMenu();
    showExperiment();
    if (!m_w.get("P3")->isVisible())
        return;
    const int deflection = m_w.state().deflection;
    // The right reading is a twentieth of the deflection, written with a decimal comma: 37 gives
    // "1,85".
    const QString right =
        QString::number(deflection / 20.0, 'g', 4).replace(QLatin1Char('.'), QLatin1Char(','));
    const QString cen[] = {QStringLiteral("0,25"), QStringLiteral("0.25"), QStringLiteral("0,2"),
                           QStringLiteral("025"), QString()};
    const QString pred[] = {QStringLiteral("10"), QStringLiteral("1"), QStringLiteral("10,0"),
                            QString()};
    QString pok;
    // Of 100 readings about 45 are right and 15 are off by 1 to 3 units of deflection. That is
    // 0.05, 0.1 or 0.15, so inside, on or outside the tolerance in afterCheck(). The rest are
    // empty, a lone comma or a random number.
    const int r = pick(100);
    if (r < 45)
        pok = right;
    else if (r < 60)
        pok = QString::number((deflection + (chance(50) ? 1 : -1) * (1 + pick(3))) / 20.0, 'g', 4)
                  .replace(QLatin1Char('.'), QLatin1Char(','));
    else if (r < 70)
        pok = QString();
    else if (r < 78)
        pok = QStringLiteral(",");
    else
        pok = QString::number(pick(1000)) +
              (chance(50) ? QStringLiteral(".") + QString::number(pick(100)) : QString());
    fill("Ed_cen", chance(75) ? cen[0] : cen[pick(5)]);
    fill("Ed_pok", pok);
    fill("Ed_pred", chance(75) ? pred[0] : pred[pick(4)]);

    // Read back from the fields because fill() returns without typing when a field does not get
    // the focus, and a typed full stop becomes a comma.
    const QString cenText = m_w.text("Ed_cen");
    const QString pokText = m_w.text("Ed_pok");
    const QString predText = m_w.text("Ed_pred");
    closeMenu();
    clickWidget(m_w.get("Button6"));
    m_expect.afterCheck(cenText, pokText, predText);
    if (chance(40)) {
        const char *transfer[] = {"Button11", "Button13", "Button14"};
        clickWidget(m_w.get(transfer[m_w.state().task - 1]));
    }
}
