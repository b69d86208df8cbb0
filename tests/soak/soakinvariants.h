// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What holds between any two of the soak's events, whatever came before: one
// screen, one task, the keys, the model, the needle, the pictures on the
// bench, the fields, and the calls to the display and the calculator.

#include "windowfixture.h"

#include <QObject>
#include <QStringList>

class Invariants
{
public:
    explicit Invariants(const Window &window);

    // False when no bench pixel tells a plug from what lies under it.
    bool probesFound() const { return m_probesFound; }
    // Each invariant that does not hold, said in a line of `bad`.
    void check(QStringList &bad) const;

private:
    void findPlugProbes();
    void checkScreensAndTasks(QStringList &bad) const;
    void checkKeys(QStringList &bad) const;
    void checkModelAndNeedle(QStringList &bad) const;
    void checkPictures(QStringList &bad) const;
    void checkFieldsAndServices(QStringList &bad) const;

    const Window &m_w;
    int m_calculatorClicks = 0;
    QObject m_context;
    struct Probe {
        QPoint at;
        QRgb plug = 0, bare = 0;
    };
    Probe m_probes[2][4];
    bool m_probesFound = false;
};
