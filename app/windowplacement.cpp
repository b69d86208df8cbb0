// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/windowplacement.h"

#include "display/displaymode.h"

#include <QTimer>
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
} // namespace

void centreOnOutputWhenMapped(QWidget *window, const DisplayMode &display, QSize assumedFrame)
{
    if (display.desktopPlacesWindows())
        return;
    centreOnOutput(window, display, assumedFrame);
    // A window manager puts its frame round the window once it is mapped,
    // without moving it: look for a while, and centre once more with the frame
    // it really draws rather than the one assumed.
    auto *watch = new QTimer(window);
    watch->setInterval(20);
    QObject::connect(watch, &QTimer::timeout, window,
                     [window, &display, watch, left = 100]() mutable {
                         const QSize frame = window->frameGeometry().size();
                         if (frame != window->size())
                             centreOnOutput(window, display, frame);
                         if (frame != window->size() || --left == 0)
                             watch->deleteLater();
                     });
    watch->start();
}
