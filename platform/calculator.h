#pragma once

#include <QString>
#include <QStringList>

class CalculatorLauncher
{
public:
    virtual ~CalculatorLauncher() = default;
    // Fire and forget: a missing or failing calculator is silently ignored.
    virtual void start() = 0;
};

// Starts the first desktop calculator found on PATH, detached, without a shell.
class SystemCalculator : public CalculatorLauncher
{
public:
    static QStringList candidates();
    // Full path of the calculator that start() would run, or empty.
    static QString find();
    void start() override;
};
