// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

class CalculatorLauncher
{
public:
    virtual ~CalculatorLauncher() = default;
    // Fire and forget: false when no calculator could be started, which the
    // window does not show.
    virtual bool start() = 0;
};

// Starts the desktop's calculator, detached, without a shell: the first
// installed desktop entry in the category Calculator (in the XDG data
// directories, the user's own first), or else the first of a fixed list of
// calculators found on PATH.
class SystemCalculator : public CalculatorLauncher
{
public:
    static QStringList candidates();
    // $XDG_DATA_HOME/applications, then each of $XDG_DATA_DIRS's.
    static QStringList applicationDirs();
    // The program, with its full path, and its arguments that start() would
    // run; empty when there is none.
    static QStringList find();
    bool start() override;
};
