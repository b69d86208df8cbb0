#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWindow>

#include <deque>
#include <memory>

// Holds the mouse and keyboard input that reaches the application's windows
// while held, and hands it on in order once released, from the event loop.
// Everything else (painting, timers, closing the window) goes through at once.
class InputHold : public QObject
{
public:
    explicit InputHold(QObject *parent = nullptr);
    ~InputHold() override;

    // Mouse, keyboard, wheel, touch and context-menu events.
    static bool isUserInput(QEvent::Type type);

    void hold();
    void release();
    bool isHolding() const { return m_depth > 0; }
    std::size_t pending() const { return m_held.size(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void replay();

    struct Held {
        QPointer<QWindow> window;
        std::unique_ptr<QEvent> event;
    };
    int m_depth = 0;
    bool m_replaying = false;
    std::deque<Held> m_held;
};
