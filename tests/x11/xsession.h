// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a test of the display starts from: a server of its own, the clients'
// environment for it, a connection of the test's own to look at it, and its
// outputs (`xrandr -q`) before the test ran anything.

#include "x11testing.h"
#include "xtestserver.h"

#include <QProcessEnvironment>
#include <QString>

#include <memory>

struct XSession {
    explicit XSession(TestXServer::Kind kind) : server(kind) {}

    TestXServer server;
    QProcessEnvironment env;
    XClient probe;
    QString before;

    struct Start {
        bool skip = false; // no such server on this machine
        QString whyNot;    // empty once all is ready
    };
    Start start();
};

// Starts the session; skips where the server cannot be had, fails where it
// runs but cannot be looked at.
#define VERIFY_X_SESSION_STARTS(session)                                                           \
    do {                                                                                           \
        const XSession::Start s_ = (session).start();                                              \
        if (s_.skip)                                                                               \
            QSKIP(qPrintable(s_.whyNot));                                                          \
        if (!s_.whyNot.isEmpty())                                                                  \
            QFAIL(qPrintable(s_.whyNot));                                                          \
    } while (false)

// Starts the session and names its parts in the test: `server`, `env`,
// `probe` and `before`. A test that sets the outputs up first reads
// `before = xrandrQuery(env)` again after that.
#define START_X_SESSION(kind)                                                                      \
    XSession xSession_(kind);                                                                      \
    VERIFY_X_SESSION_STARTS(xSession_);                                                            \
    auto &[server, env, probe, before] = xSession_

// One session for the whole test case, from initTestCase on, in a member
// `std::unique_ptr<XSession> session`.
#define START_X_SESSION_FOR_CASE(session, kind)                                                    \
    session = std::make_unique<XSession>(kind);                                                    \
    VERIFY_X_SESSION_STARTS(*session)
