// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QContextMenuEvent>
#include <QEvent>
#include <QInputDevice>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QWindow>

#include <memory>
#include <optional>
#include <variant>

// One mouse, wheel, key or context-menu event as it reached a window: the
// fields it was made of, copied out when it arrived. Qt 6.4's own event
// objects (and their clones) share their point with the input device, which
// later input moves on, so a held event is kept as these values and built
// anew when it is delivered. Checked with real X input (tst_x11input replaying
// Qt's clones instead): clicks are lost on Qt 6.4.2, not on 6.8.2; kept for
// both, as one path that Debian 12's Qt needs.
class HeldInput
{
public:
    // Nothing for an event of another kind.
    static std::optional<HeldInput> record(QWindow *window, const QEvent *event);

    QWindow *window() const { return m_window; }
    QEvent::Type type() const { return m_type; }
    // The event as it was made: same type, place, buttons, keys, time and device.
    std::unique_ptr<QEvent> rebuild() const;

private:
    struct Mouse {
        QPointF position, scenePosition, globalPosition;
        Qt::MouseButton button;
        Qt::MouseButtons buttons;
        Qt::MouseEventSource source;
        bool doubleClick; // the press that Qt follows with a double-click event
    };
    struct Wheel {
        QPointF position, globalPosition;
        QPoint pixelDelta, angleDelta;
        Qt::MouseButtons buttons;
        Qt::ScrollPhase phase;
        bool inverted;
        Qt::MouseEventSource source;
    };
    struct Key {
        int key;
        quint32 scanCode, virtualKey, nativeModifiers;
        QString text;
        bool autoRepeat;
        quint16 count;
    };
    struct Menu {
        QContextMenuEvent::Reason reason;
        QPoint position, globalPosition;
    };

    QPointer<QWindow> m_window;
    QEvent::Type m_type = QEvent::None;
    quint64 m_timestamp = 0;
    Qt::KeyboardModifiers m_modifiers;
    QPointer<const QInputDevice> m_device;
    std::variant<Mouse, Wheel, Key, Menu> m_fields;
};
