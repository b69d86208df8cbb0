// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QSocketNotifier;

// Turns the signals that end a program (SIGINT, SIGTERM, SIGHUP, SIGQUIT,
// SIGUSR1, SIGPIPE, SIGALRM) into a queued Qt signal, so the program can shut
// down (and put the display back) from the event loop rather than die. They
// are caught from its making on, which may be before Qt has started; they
// arrive as `received` once the application exists and `listen` was called. A
// signal ignored at start stays ignored (nohup); the others get back what
// they had when this goes.
//
// Should the event loop not act on it within a few seconds (the main thread
// stuck), or a second signal come, the guardian puts the mode back and the
// program ends by the first signal there and then.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    // Made before the application: from now on a signal (one caught since
    // included) arrives as `received`. Made after it, this has been done.
    void listen();

    // The first signal caught this run, 0 for none.
    static int caught();
    // Ends the process by `signalNumber` as if it had not been caught, so that
    // whoever started it sees how it ended.
    [[noreturn]] static void endBySignal(int signalNumber);

signals:
    void received(int signalNumber);

private:
    void readPipe();
    QSocketNotifier *m_notifier = nullptr;
};
