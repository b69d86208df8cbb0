// SPDX-License-Identifier: GPL-3.0-or-later
#include "soakinput.h"

#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

// Supplies the keys the soak can press and turns moves, presses, releases and keystrokes into
// events on Qt's window-system queue. press() and release() first update the set of held buttons;
// they and move() then meet in mouse(), which stamps the time and queues the event. Mouse and key
// events advance one shared clock, so their timestamps follow the order of the calls. Delivery is
// asynchronous: a call returns before the window has handled the event, so the caller has to let
// the queue be processed.
std::vector<Key> keyTable()
{
    std::vector<Key> keys;
    // Repeating an entry is how a key gets its weight: a uniform draw from the 64 entries gives a
    // digit 30 times in 64, and comma, period and Backspace 2 times each.
    for (char c = '0'; c <= '9'; ++c)
        for (int i = 0; i < 3; ++i) // digits are what students type most
            keys.push_back(
                {Qt::Key_0 + (c - '0'), Qt::NoModifier, QString(QChar(c)), QString(QChar(c))});
    keys.push_back({Qt::Key_Comma, Qt::NoModifier, QStringLiteral(","), QStringLiteral("','")});
    keys.push_back({Qt::Key_Comma, Qt::NoModifier, QStringLiteral(","), QStringLiteral("','")});
    keys.push_back({Qt::Key_Period, Qt::NoModifier, QStringLiteral("."), QStringLiteral("'.'")});
    keys.push_back({Qt::Key_Period, Qt::NoModifier, QStringLiteral("."), QStringLiteral("'.'")});
    keys.push_back({Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), QStringLiteral("Space")});
    keys.push_back({Qt::Key_Minus, Qt::NoModifier, QStringLiteral("-"), QStringLiteral("'-'")});
    keys.push_back({Qt::Key_Plus, Qt::ShiftModifier, QStringLiteral("+"), QStringLiteral("'+'")});
    keys.push_back({Qt::Key_E, Qt::NoModifier, QStringLiteral("e"), QStringLiteral("'e'")});
    keys.push_back({Qt::Key_Q, Qt::ShiftModifier, QStringLiteral("Q"), QStringLiteral("'Q'")});
    keys.push_back({Qt::Key_X, Qt::NoModifier, QStringLiteral("x"), QStringLiteral("'x'")});
    // The Cyrillic letters have no key code here, so only their text tells them apart.
    keys.push_back({Qt::Key_unknown, Qt::NoModifier, QStringLiteral("ж"), QStringLiteral("'ж'")});
    keys.push_back(
        {Qt::Key_unknown, Qt::ShiftModifier, QStringLiteral("Б"), QStringLiteral("'Б'")});
    // Ctrl with a letter carries a control character as its text, not the letter: 'C' - 'A' + 1 =
    // 3, and 'Z' gives 26.
    for (char c : {'A', 'C', 'V', 'X', 'Z'})
        keys.push_back({Qt::Key_A + (c - 'A'), Qt::ControlModifier, QString(QChar(c - 'A' + 1)),
                        QStringLiteral("Ctrl+%1").arg(QChar(c))});
    // The text is the same character 26 as for Ctrl+Z, so only the Shift modifier tells the two
    // apart.
    keys.push_back({Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, QString(QChar(26)),
                    QStringLiteral("Ctrl+Shift+Z")});
    keys.push_back(
        {Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"), QStringLiteral("Backspace")});
    keys.push_back(
        {Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"), QStringLiteral("Backspace")});
    keys.push_back({Qt::Key_Delete, Qt::NoModifier, QString(QChar(127)), QStringLiteral("Delete")});
    keys.push_back({Qt::Key_Left, Qt::NoModifier, QString(), QStringLiteral("Left")});
    keys.push_back({Qt::Key_Right, Qt::NoModifier, QString(), QStringLiteral("Right")});
    keys.push_back({Qt::Key_Up, Qt::NoModifier, QString(), QStringLiteral("Up")});
    keys.push_back({Qt::Key_Down, Qt::NoModifier, QString(), QStringLiteral("Down")});
    keys.push_back({Qt::Key_Home, Qt::NoModifier, QString(), QStringLiteral("Home")});
    keys.push_back({Qt::Key_End, Qt::NoModifier, QString(), QStringLiteral("End")});
    keys.push_back({Qt::Key_Left, Qt::ShiftModifier, QString(), QStringLiteral("Shift+Left")});
    keys.push_back(
        {Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), QStringLiteral("Return")});
    keys.push_back({Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"), QStringLiteral("Tab")});
    // Shift+Tab has a key code of its own, not Key_Tab with Shift added.
    keys.push_back({Qt::Key_Backtab, Qt::ShiftModifier, QString(), QStringLiteral("Shift+Tab")});
    // The other clipboard keys type no text at all.
    keys.push_back({Qt::Key_Insert, Qt::ShiftModifier, QString(), QStringLiteral("Shift+Insert")});
    keys.push_back({Qt::Key_Insert, Qt::ControlModifier, QString(), QStringLiteral("Ctrl+Insert")});
    keys.push_back({Qt::Key_Delete, Qt::ShiftModifier, QString(), QStringLiteral("Shift+Delete")});
    return keys;
}

QString describe(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton:
        return QStringLiteral("L");
    case Qt::RightButton:
        return QStringLiteral("R");
    default:
        return QStringLiteral("M");
    }
}

void Input::move(QPoint p)
{
    mouse(p, Qt::NoButton, QEvent::MouseMove);
}

void Input::press(QPoint p, Qt::MouseButton b)
{
    // Updated before the event is queued, because a press has to report its own button among those
    // held.
    m_buttons |= b;
    mouse(p, b, QEvent::MouseButtonPress);
}

void Input::release(QPoint p, Qt::MouseButton b)
{
    // Only this button is cleared: in a chord the release of one button still reports the other as
    // held.
    m_buttons &= ~Qt::MouseButtons(b);
    mouse(p, b, QEvent::MouseButtonRelease);
}

void Input::key(const Key &k)
{
    m_time += 30;
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
        m_window, m_time, QEvent::KeyPress, k.code, k.mods, k.text);
    m_time += 30;
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
        m_window, m_time, QEvent::KeyRelease, k.code, k.mods, k.text);
}

void Input::mouse(QPoint p, Qt::MouseButton b, QEvent::Type type)
{
    // Press, release, press puts two presses 80 ms apart, close enough for a usual double click;
    // pause() is what separates them.
    m_time += 40;
    const QPointF local(p);
    // m_buttons is the state after the change and b the button that changed, NoButton for a move.
    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
        m_window, m_time, local, m_window->mapToGlobal(local), m_buttons, b, type);
}
