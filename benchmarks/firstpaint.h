// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Ends a start-up measurement: once a window has been painted for the first
// time, says so on stdout ("painted"); says "ready" and quits as soon as the
// program says it is ready too (every screen built, every picture loaded),
// so that the time to ready and peak memory count everything it builds at
// start-up. A window with nothing left to build is ready once painted.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <functional>

class FirstPaintReporter : public QObject
{
    Q_OBJECT
public:
    explicit FirstPaintReporter(QWidget *window, std::function<bool()> ready = {})
        : QObject(window), m_window(window), m_ready(std::move(ready))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o == m_window && e->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            // The window gets its paint event before its children; the zero
            // timer runs once the whole backing store has been painted and flushed.
            QTimer::singleShot(0, this, [this] {
                std::fputs("painted\n", stdout);
                std::fflush(stdout);
                quitWhenReady();
            });
        }
        return false;
    }

private:
    void quitWhenReady()
    {
        if (!m_ready || m_ready()) {
            std::fputs("ready\n", stdout);
            std::fflush(stdout);
            QCoreApplication::quit();
        } else
            QTimer::singleShot(0, this, [this] { quitWhenReady(); });
    }

    QWidget *m_window;
    std::function<bool()> m_ready;
    bool m_seen = false;
};
