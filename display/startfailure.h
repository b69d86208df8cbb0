// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QObject;

// A start that fails in or after Qt's own says little by itself: Qt cannot start a
// thread and waits for it for ever, or it cannot map a picture's memory and
// crashes while drawing. Until the first window has been drawn, these note the
// first warning Qt gives, and a signal that ends the program then (the
// deadline after SIGTERM, a crash) first puts one line on standard error:
// that the program could not start, what ended it and that warning.
namespace StartFailure
{
// The start is watched from here, under the name `argv0` ends in. Before Qt
// starts: Qt's own start is where a shortage of memory most often stops it.
// After a handler that holds Qt's messages meanwhile is installed, so that
// this one sees them first.
void begin(const char *argv0);
// Once the application exists, and such a handler has gone: the start is over
// when its first window has been drawn, or when `owner` goes.
void watch(QObject *owner);
// The start is over, or no longer watched.
void finish();
// Writes the line for an end by `signalNumber` if the start is under way.
// Async-signal-safe.
void report(int signalNumber);
} // namespace StartFailure
