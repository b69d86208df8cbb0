// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <deque>

// The last events sent, for the report of a failure; with `verbose` every
// line is printed as it is logged, for replaying one.
class SoakLog
{
public:
    explicit SoakLog(bool verbose) : m_verbose(verbose) {}

    // The event the lines that follow belong to.
    void setEvent(int index) { m_index = index; }
    void add(const QString &what);

    // What failed at event `index` of a run of `events` with `seed`, the events
    // that led there, and how to replay them.
    QString report(quint32 seed, int events, int index, const QString &failure) const;

private:
    bool m_verbose;
    int m_index = -1;
    std::deque<QString> m_lines;
};
