// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The soak's keyboard and mouse: what each key sends, and a way to put input
// into Qt's window-system queue as a real X server does.

#include <QEvent>
#include <QPoint>
#include <QString>

#include <vector>

class QWindow;

struct Key {
    int code;
    Qt::KeyboardModifiers mods;
    QString text;
    QString name;
};

// What the keyboard sends for each kind of key, control characters included,
// as a real X server delivers them; digits come up most, as students type them.
std::vector<Key> keyTable();

// "L", "R" or "M", for the log.
QString describe(Qt::MouseButton b);

// The window-system side of the input: events go into Qt's platform queue, so
// a sweep holds them exactly as it holds real ones.
class Input
{
public:
    explicit Input(QWindow *window) : m_window(window) {}

    void move(QPoint p);
    void press(QPoint p, Qt::MouseButton b);
    void release(QPoint p, Qt::MouseButton b);
    void key(const Key &k);
    // Time between two human actions: mostly apart, sometimes a double click.
    void pause(ulong ms) { m_time += ms; }

private:
    void mouse(QPoint p, Qt::MouseButton b, QEvent::Type type);

    QWindow *m_window;
    Qt::MouseButtons m_buttons;
    ulong m_time = 1000;
};
