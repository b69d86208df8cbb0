// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A session bus, the AT-SPI accessibility bus on it and the registry, for tests
// that read the program the way a screen reader does.

#include "processes.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The buses and the registry, the test's own and gone with the object. Each
// process takes SIGTERM when the test dies, so the launcher still takes its
// accessibility bus along.
class ScreenReaderBus
{
public:
    ~ScreenReaderBus();

    // Empty once the registry answers on the accessibility bus, otherwise why not.
    QString start(QProcessEnvironment env);

    // For a reader of the tree: both buses known.
    QProcessEnvironment readerEnvironment() const { return m_env; }
    // For the program: the session bus only; it asks the launcher for the
    // accessibility bus the way it does on a desktop.
    QProcessEnvironment programEnvironment() const;

private:
    QString run(QProcess &p, const QString &program, const QStringList &args,
                const QProcessEnvironment &env, const QString &name);
    QString log(const QString &name) const;

    QTemporaryDir m_dir;
    QString m_dbusSend;
    QProcess m_bus;
    QProcess m_launcher;
    QProcess m_registry;
    QProcessEnvironment m_env;
};
