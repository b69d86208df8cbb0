// SPDX-License-Identifier: GPL-3.0-or-later
#include "soaklog.h"

#include <cstdio>

namespace
{
// Keeps the last 20 logged lines, each tagged with the current event's index, and builds the
// failure report from them.
constexpr std::size_t kLogDepth = 20;
}

void SoakLog::add(const QString &what)
{
    // `what` is filled in last, so a "%1" inside it stays as it is.
    const QString line = QStringLiteral("#%1 %2").arg(m_index).arg(what);
    m_lines.push_back(line);
    while (m_lines.size() > kLogDepth)
        m_lines.pop_front();
    if (m_verbose)
        std::fprintf(stderr, "%s\n", qPrintable(line));
}

QString SoakLog::report(quint32 seed, int events, int index, const QString &failure) const
{
    QString out = QStringLiteral("soak failure, seed %1, event %2 of %3:\n  %4\nlast events:\n")
                      .arg(seed)
                      .arg(index)
                      .arg(events)
                      .arg(failure);
    for (const QString &line : m_lines)
        out += QStringLiteral("  ") + line + QLatin1Char('\n');
    // Indexes start at 0, so replaying event 41 takes 42 events. A failure before the first event
    // has index -1 and gives 0.
    out +=
        QStringLiteral("replay: VOLTLAB_SOAK_SEED=%1 VOLTLAB_SOAK_EVENTS=%2 VOLTLAB_SOAK_VERBOSE=1")
            .arg(seed)
            .arg(index + 1);
    return out;
}
