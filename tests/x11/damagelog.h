// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every drawing into a window as the X server reports it (DAMAGE), with the
// server's time of it: unlike screenshots taken now and then, it misses none.

#include <QByteArray>
#include <QList>
#include <QRect>

struct _XDisplay;

// One drawing request's damage: the rectangles a request reports come one
// event each, the last with `more` unset.
struct Frame {
    QRect box;          // window (client) coordinates
    unsigned long time; // server milliseconds
};

class DamageLog
{
public:
    DamageLog(const QByteArray &display, unsigned long window);
    ~DamageLog();
    DamageLog(const DamageLog &) = delete;
    DamageLog &operator=(const DamageLog &) = delete;

    bool isOpen() const { return m_damage != 0; }
    // Reads what has come in, waiting up to `ms` for the first event.
    void read(int ms);
    // Reads until nothing has come in for `quietMs`, or `atMostMs` have passed.
    void readUntilQuiet(int quietMs = 500, int atMostMs = 10000);
    // The server's time now: it stamps a change of a property of ours.
    unsigned long serverNow();

    QList<Frame> frames;

private:
    _XDisplay *m_dpy = nullptr;
    int m_event = 0;
    unsigned long m_damage = 0;
    unsigned long m_clock = 0; // a window of our own
    unsigned long m_serverTime = 0;
    QRect m_open;
};
