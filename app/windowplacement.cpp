// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/windowplacement.h"

#include "display/displaymode.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace
{
void centreOnOutput(QWidget *window, const DisplayMode &display, QSize frame)
{
    // Qt learns of the new mode a moment after the change, so centre on the
    // output the display itself reports now. Its size is in device pixels; Qt
    // keeps a screen's origin and scales what lies within it.
    const QRect out = display.outputGeometry();
    const qreal dpr = window->devicePixelRatioF() > 0 ? window->devicePixelRatioF() : 1.0;
    const int w = int(out.width() / dpr), h = int(out.height() / dpr);
    const QPoint at(out.x() + std::max(0, (w - frame.width()) / 2),
                    out.y() + std::max(0, (h - frame.height()) / 2));
    if (frame == window->size() || !window->windowHandle()) {
        window->move(at);
        return;
    }
    // With the frame known, place the client area itself: where a frame's
    // corner is asked for, Qt and window managers disagree by the frame.
    const QMargins m = window->windowHandle()->frameMargins();
    window->setGeometry(QRect(at + QPoint(m.left(), m.top()), window->size()));
}

// Centres the window once more when the window manager's frame has come:
// what the window hears after mapping (its placement, exposure, focus) is
// looked at until a frame is there. With no window manager nothing comes.
class FrameWatch : public QObject
{
public:
    FrameWatch(QWidget *window, const DisplayMode &display)
        : QObject(window), m_window(window), m_display(display)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() != QEvent::Paint) {
            const QSize frame = m_window->frameGeometry().size();
            if (frame != m_window->size()) {
                m_window->removeEventFilter(this);
                centreOnOutput(m_window, m_display, frame);
                deleteLater();
            }
        }
        return false;
    }

private:
    QWidget *m_window;
    const DisplayMode &m_display;
};
} // namespace

void centreOnOutputWhenMapped(QWidget *window, const DisplayMode &display, QSize assumedFrame)
{
    if (display.desktopPlacesWindows())
        return;
    centreOnOutput(window, display, assumedFrame);
    new FrameWatch(window, display);
}
