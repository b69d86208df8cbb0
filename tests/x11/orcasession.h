// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Debian's Orca screen reader on one of the test's X servers and accessibility
// buses, speaking Russian through speech-dispatcher into a null sound device,
// with openbox managing the windows. What Orca says is read back from its
// debug log, where every utterance is a "SPEECH OUTPUT" line.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

class OrcaSession
{
public:
    ~OrcaSession();

    // Empty when this machine has everything the session needs, otherwise
    // what it lacks (for a skip).
    static QString whatIsMissing();

    // The user environment the program and Orca share: a home, XDG folders
    // and the Russian locale of the test's own, on top of `busEnvironment`.
    // Empty and *why set when it cannot be made.
    QProcessEnvironment prepare(const QProcessEnvironment &busEnvironment, QString *why);
    // Starts openbox and speech-dispatcher; empty once both run.
    QString startDesktop();
    // Starts Orca in a PID namespace of its own; empty once it has spoken.
    // Where the machine will not let it run (another Orca it cannot be kept
    // from seeing, no namespaces), empty with *refusal saying what Orca or
    // unshare said.
    QString startOrca(QString *refusal);

    // Every utterance so far, oldest first.
    QStringList spoken();
    // Utterances from index `from` on, waiting until `done` holds for them.
    // Orca writes its log in blocks: while waiting, a Shift press (which
    // types nothing and, with key echo off, says nothing) makes it write,
    // unless `nudge` is false.
    bool waitFor(int from, const std::function<bool(const QStringList &)> &done, QStringList *heard,
                 int timeoutMs = 15000, bool nudge = true);

    // xdotool key presses, one after the other.
    bool keys(const QStringList &names);
    bool type(const QString &text);
    // The desktop layout's flat review of the whole window: KP_Add twice.
    bool reviewWindow();

    QString logTail(int utterances = 40);

private:
    QByteArray readTail(const QString &name);
    QString run(QProcess &p, const QString &program, const QStringList &args, const QString &name);

    QTemporaryDir m_dir;
    QProcessEnvironment m_env;
    QProcess m_openbox;
    QProcess m_speechd;
    QProcess m_orca;
};
