// SPDX-License-Identifier: GPL-3.0-or-later
// The generator's plumbing: where it clicks, how input is sent and delivered,
// and the input it sends in the middle of a sweep. The actions themselves are
// in soakactions.cpp.
#include "soakgenerator.h"

#include "soakexpectations.h"
#include "soaklog.h"

#include <QClipboard>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

EventGenerator::EventGenerator(quint32 seed, const Window &window, SoakLog &log,
                               Expectations &expect)
    : m_w(window), m_log(log), m_expect(expect), m_rng(seed), m_keys(keyTable()),
      m_input(std::make_unique<Input>(window.form->windowHandle())),
      m_needle(window.get<QLabel>("Img_str")), m_closeButton(window.get<QPushButton>("Button5"))
{
    qApp->installEventFilter(this);
    // Pasting is left unfiltered on purpose (the check then reports text that
    // is not a number), so an empty clipboard keeps the paste keys harmless
    // and the fields' content a test of what typing lets through.
    QGuiApplication::clipboard()->clear();
    if (QGuiApplication::clipboard()->supportsSelection())
        QGuiApplication::clipboard()->clear(QClipboard::Selection);

    for (const char *name :
         {"Img_vkl",  "CB1_1",    "CB1_2",    "CB1_3",    "CB1_4",   "CB2_1",
          "CB2_2",    "CB2_3",    "CB2_4",    "Button8",  "Button9", "Button10",
          "Button4",  "Button1",  "Button2",  "Button3",  "Button6", "Button7",
          "Button11", "Button13", "Button14", "Button12", "Ed_cen",  "Ed_pok",
          "Ed_pred",  "Edit1",    "Edit2",    "Edit3",    "Lbl_Rm1", "Img_shema"})
        m_targets.push_back(m_w.get(name));
}

EventGenerator::~EventGenerator()
{
    qApp->removeEventFilter(this);
}

bool EventGenerator::eventFilter(QObject *o, QEvent *e)
{
    if (o->isWindowType() && InputHold::isUserInput(e->type()))
        ++m_activity;
    if (o == m_needle && e->type() == QEvent::Move)
        ++m_activity;
    // Input arriving at chosen points of a sweep, counted in needle steps.
    if (o == m_needle && e->type() == QEvent::Move && m_w.form->isSweeping()) {
        if (!m_inSweep) {
            m_inSweep = true;
            ++m_eventsWithSweep;
        }
        ++m_moves;
        while (!m_held.empty() && m_held.front() <= m_moves) {
            m_held.pop_front();
            sendHeld();
        }
    }
    return false;
}

void EventGenerator::step()
{
    m_inSweep = false;
    const int r = pick(100);
    if (r < 36)
        doClick();
    else if (r < 46)
        doDragOff();
    else if (r < 50)
        doChord();
    else if (r < 58)
        doRandomPoint();
    else if (r < 74)
        doType();
    else if (r < 80)
        doScreen();
    else if (r < 92)
        doSweep();
    else
        doCheck();
    if (!m_held.empty()) {
        m_log.add(QStringLiteral("(%1 held event(s) not sent: the sweeps ended first)")
                      .arg(m_held.size()));
        m_held.clear();
    }
    deliver();
}

QRect EventGenerator::rectOf(const QWidget *w) const
{
    return QRect(w->mapTo(m_w.form.get(), QPoint(0, 0)), w->size());
}

QPoint EventGenerator::pointIn(const QWidget *w)
{
    const QRect r = rectOf(w);
    return {r.x() + pick(r.width()), r.y() + pick(r.height())};
}

// Anywhere in the window but on "Закрыть", which the soak never presses.
QPoint EventGenerator::randomPoint()
{
    const QRect closeButton = rectOf(m_closeButton).adjusted(-2, -2, 2, 2);
    for (;;) {
        const QPoint p(pick(992), pick(669));
        if (!closeButton.contains(p))
            return p;
    }
}

// Where a dragged pointer lets go: a control, anywhere, or off the window.
QPoint EventGenerator::releasePoint()
{
    const int r = pick(10);
    if (r < 4)
        return pointIn(randomTarget());
    if (r < 8)
        return QPoint(pick(992), pick(669));
    return QPoint(pick(1400) - 200, pick(1100) - 200);
}

Qt::MouseButton EventGenerator::randomButton()
{
    const int r = pick(100);
    return r < 70 ? Qt::LeftButton : r < 85 ? Qt::RightButton : Qt::MiddleButton;
}

QWidget *EventGenerator::randomTarget()
{
    std::vector<QWidget *> visible;
    for (QWidget *w : m_targets)
        if (w->isVisible())
            visible.push_back(w);
    return visible[pick(int(visible.size()))];
}

QString EventGenerator::at(QPoint p) const
{
    QWidget *w = m_w.form->childAt(p);
    return QStringLiteral("(%1,%2)%3")
        .arg(p.x())
        .arg(p.y())
        .arg(w && !w->objectName().isEmpty() ? QLatin1Char(' ') + w->objectName() : QString());
}

// Delivers what is queued. Input the program held during a sweep is handed
// on from the event loop and may start another sweep that holds more: run
// the loop until a pass delivers no input and moves no needle.
void EventGenerator::deliver()
{
    QWindowSystemInterface::flushWindowSystemEvents();
    for (;;) {
        const quint64 before = m_activity;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        if (m_activity == before)
            break;
    }
}

void EventGenerator::humanPause()
{
    m_input->pause(chance(8) ? 0 : 150 + pick(900));
}

void EventGenerator::click(QPoint p, Qt::MouseButton b)
{
    humanPause();
    m_input->move(p);
    deliver();
    m_input->press(p, b);
    deliver();
    m_input->release(p, b);
    deliver();
}

void EventGenerator::clickWidget(QWidget *w, Qt::MouseButton b)
{
    const QPoint p = pointIn(w);
    m_log.add(QStringLiteral("click %1 on %2 at %3").arg(describe(b), w->objectName(), at(p)));
    click(p, b);
}

void EventGenerator::typeKey(const Key &k)
{
    m_input->key(k);
    deliver();
}

// Keys go to the window's focus widget; never to "Закрыть".
bool EventGenerator::focusIsSafe() const
{
    return m_w.form->focusWidget() != m_closeButton;
}

void EventGenerator::showExperiment()
{
    if (!m_w.get("P3")->isVisible())
        clickWidget(m_w.get("Button2"));
}

// A context menu left open takes the keys; a student closes it first.
void EventGenerator::closeMenu()
{
    if (!QApplication::activePopupWidget())
        return;
    m_log.add(QStringLiteral("type Escape into the open context menu"));
    typeKey({Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)), QString()});
}

// Empties a field and types `text` into it, as a student does.
void EventGenerator::fill(const char *name, const QString &text)
{
    closeMenu();
    auto *edit = m_w.get<QLineEdit>(name);
    clickWidget(edit);
    if (m_w.form->focusWidget() != edit || QApplication::activePopupWidget())
        return;
    m_log.add(QStringLiteral("type End, %1 × Backspace, \"%2\" into %3")
                  .arg(edit->text().size() + 1)
                  .arg(text, QLatin1String(name)));
    typeKey({Qt::Key_End, Qt::NoModifier, QString(), QString()});
    for (qsizetype i = edit->text().size() + 1; i > 0; --i)
        typeKey({Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"), QString()});
    for (QChar c : text) {
        const int code = c == QLatin1Char(',')   ? Qt::Key_Comma
                         : c == QLatin1Char('.') ? Qt::Key_Period
                                                 : Qt::Key_0 + (c.unicode() - '0');
        typeKey({code, Qt::NoModifier, QString(c), QString()});
    }
    m_expect.afterTyping(edit, text);
}

// Input arriving mid-sweep, held by the program until the needle rests.
void EventGenerator::sendHeld()
{
    ++m_heldSent;
    const int r = pick(100);
    if (r < 30) {
        const QPoint p = pointIn(m_w.get("Img_vkl"));
        m_log.add(QStringLiteral("  held: click L on Img_vkl at %1").arg(at(p)));
        heldClick(p, Qt::LeftButton);
    } else if (r < 60) {
        QWidget *w = randomTarget();
        const Qt::MouseButton b = randomButton();
        const QPoint p = pointIn(w);
        m_log.add(QStringLiteral("  held: click %1 on %2 at %3")
                      .arg(describe(b), w->objectName(), at(p)));
        heldClick(p, b);
    } else if (r < 80) {
        if (!focusIsSafe())
            return;
        // No Tab: replayed after the check above, it could bring the focus to "Закрыть".
        const Key *k = &m_keys[pick(int(m_keys.size()))];
        while (k->code == Qt::Key_Tab || k->code == Qt::Key_Backtab)
            k = &m_keys[pick(int(m_keys.size()))];
        m_log.add(QStringLiteral("  held: type %1").arg(k->name));
        m_input->key(*k);
    } else {
        const QPoint p = randomPoint();
        const Qt::MouseButton b = randomButton();
        m_log.add(QStringLiteral("  held: click %1 at %2").arg(describe(b), at(p)));
        heldClick(p, b);
    }
}

void EventGenerator::heldClick(QPoint p, Qt::MouseButton b)
{
    m_input->pause(200);
    m_input->move(p);
    m_input->press(p, b);
    m_input->release(p, b);
}
