// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/heldinput.h"

#include <QEvent>
#include <QObject>

#include <deque>

// Holds the mouse and keyboard input that reaches the application's windows
// while held, and hands it on in order once released, from the event loop.
// Everything else (painting, timers, closing the window) goes through at once.
class InputHold : public QObject
{
    Q_OBJECT
public:
    explicit InputHold(QObject *parent = nullptr);
    ~InputHold() override;

    // Mouse, keyboard, wheel, touch and context-menu events.
    static bool isUserInput(QEvent::Type type);

    void hold();
    void release();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void replay();

    int m_depth = 0;
    bool m_replaying = false;
    std::deque<HeldInput> m_held;
};
