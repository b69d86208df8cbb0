// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/heldinput.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QWheelEvent>

namespace
{

// A press that Qt follows with a double-click event is marked so, and the
// window then passes it over for that event; a rebuilt one keeps the mark.
class RebuiltMouseEvent : public QMouseEvent
{
public:
    using QMouseEvent::QMouseEvent;
    // No constructor takes this mark: it is a protected member inherited from Qt's event class, so
    // only a subclass can set it.
    void markDoubleClick() { m_doubleClick = true; }
};

// The device may be null by the time of the rebuild, because the record holds it through a
// QPointer that clears when the device is destroyed. Null, or a device that does not point, gives
// the primary pointing device.
const QPointingDevice *pointingDevice(const QInputDevice *device)
{
    if (auto *d = qobject_cast<const QPointingDevice *>(device))
        return d;
    return QPointingDevice::primaryPointingDevice();
}

} // namespace

// The type is matched first, since every cast below relies on it. Touch events end in the default
// branch, and InputHold then lets them through.
std::optional<HeldInput> HeldInput::record(QWindow *window, const QEvent *event)
{
    HeldInput h;
    h.m_window = window;
    h.m_type = event->type();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        auto *e = static_cast<const QMouseEvent *>(event);
        h.m_fields = Mouse{e->position(),
                           e->scenePosition(),
                           e->globalPosition(),
                           e->button(),
                           e->buttons(),
                           e->source(),
                           e->type() == QEvent::MouseButtonPress &&
                               e->flags().testFlag(Qt::MouseEventCreatedDoubleClick)};
        break;
    }
    case QEvent::Wheel: {
        auto *e = static_cast<const QWheelEvent *>(event);
        h.m_fields = Wheel{e->position(), e->globalPosition(), e->pixelDelta(), e->angleDelta(),
                           e->buttons(),  e->phase(),          e->inverted(),   e->source()};
        break;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto *e = static_cast<const QKeyEvent *>(event);
        h.m_fields =
            Key{e->key(),  e->nativeScanCode(), e->nativeVirtualKey(), e->nativeModifiers(),
                e->text(), e->isAutoRepeat(),   quint16(e->count())};
        break;
    }
    case QEvent::ContextMenu: {
        auto *e = static_cast<const QContextMenuEvent *>(event);
        h.m_fields = Menu{e->reason(), e->pos(), e->globalPos()};
        break;
    }
    default:
        return std::nullopt;
    }
    // Each type that gets past the switch belongs to a QInputEvent subclass, which makes this cast
    // valid.
    auto *input = static_cast<const QInputEvent *>(event);
    h.m_timestamp = input->timestamp();
    h.m_modifiers = input->modifiers();
    h.m_device = input->device();
    return h;
}

// The filled alternative of m_fields picks the event class; m_type only tells apart kinds that
// share one, such as press and release. So record() must store the alternative that matches the
// type. The caller owns the new event, and the record stays unchanged.
std::unique_ptr<QEvent> HeldInput::rebuild() const
{
    std::unique_ptr<QInputEvent> e;
    if (auto *m = std::get_if<Mouse>(&m_fields)) {
        auto mouse = std::make_unique<RebuiltMouseEvent>(
            m_type, m->position, m->scenePosition, m->globalPosition, m->button, m->buttons,
            m_modifiers, m->source, pointingDevice(m_device));
        if (m->doubleClick)
            mouse->markDoubleClick();
        e = std::move(mouse);
    } else if (auto *w = std::get_if<Wheel>(&m_fields)) {
        e = std::make_unique<QWheelEvent>(w->position, w->globalPosition, w->pixelDelta,
                                          w->angleDelta, w->buttons, m_modifiers, w->phase,
                                          w->inverted, w->source, pointingDevice(m_device));
    } else if (auto *k = std::get_if<Key>(&m_fields)) {
        // As with the pointing devices, a keyboard destroyed while its event was held is replaced
        // by the primary one.
        const QInputDevice *keyboard = m_device ? m_device.data() : QInputDevice::primaryKeyboard();
        e = std::make_unique<QKeyEvent>(m_type, k->key, m_modifiers, k->scanCode, k->virtualKey,
                                        k->nativeModifiers, k->text, k->autoRepeat, k->count,
                                        keyboard);
    } else if (auto *c = std::get_if<Menu>(&m_fields)) {
        e = std::make_unique<QContextMenuEvent>(c->reason, c->position, c->globalPosition,
                                                m_modifiers);
    }
    // The constructors above are given no time, so it is set afterwards; otherwise the event would
    // carry zero instead of the moment the input arrived.
    e->setTimestamp(m_timestamp);
    return e;
}
