// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/inputhold.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

bool InputHold::isUserInput(QEvent::Type t)
{
    switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    default:
        return false;
    }
}

InputHold::InputHold(QObject *parent) : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
}

InputHold::~InputHold()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

void InputHold::hold()
{
    ++m_depth;
}

void InputHold::release()
{
    if (--m_depth == 0 && !m_held.empty())
        QTimer::singleShot(0, this, &InputHold::replay);
}

bool InputHold::eventFilter(QObject *watched, QEvent *event)
{
    // Input arrives at a window first and is routed to its widgets from there;
    // holding it at the window keeps that routing (grabs, focus) intact.
    if (!isUserInput(event->type()) || !watched->isWindowType())
        return false;
    // While held input waits its turn, newer input queues behind it.
    const bool queueing = m_depth > 0 || (!m_held.empty() && !m_replaying);
    if (!queueing)
        return false;
    // No widget here takes touch: left alone, a touch comes back as the mouse
    // events Qt makes of it, and those are held.
    auto held = HeldInput::record(static_cast<QWindow *>(watched), event);
    if (!held)
        return false;
    m_held.push_back(std::move(*held));
    return true;
}

void InputHold::replay()
{
    if (m_replaying)
        return;
    m_replaying = true;
    while (!m_held.empty() && m_depth == 0) {
        const HeldInput next = std::move(m_held.front());
        m_held.pop_front();
        if (QWindow *window = next.window()) {
            const std::unique_ptr<QEvent> event = next.rebuild();
            QCoreApplication::sendEvent(window, event.get());
        }
    }
    m_replaying = false;
}
