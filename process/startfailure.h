// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QObject;

// A start that fails in or after Qt's own says little by itself: Qt cannot start a
// thread and waits for it for ever, or it cannot map a picture's memory and
// crashes while drawing. Until the first window has been drawn, a signal that
// ends the program (acted on by the event loop or by its deadline, or a
// crash), or Qt ending it with exit(), puts one line on standard error: that
// the program could not start, what ended it and the first warning Qt gave.
namespace StartFailure
{
// The start is watched from here, under the program's file name, and Qt's
// messages are held (StartMessages). Before Qt starts: Qt's own start is
// where a shortage of memory most often stops it.
void begin(const char *name);
// Once the application exists: the start is over when its first window has
// been drawn, or when `owner` goes.
void watch(QObject *owner);
// Whether the start is still under way: no window drawn yet.
bool starting();
// The start is over, or no longer watched; Qt's messages go their usual way.
void finish();
// Writes the line for an end by `signalNumber` if the start is under way.
// Async-signal-safe.
void report(int signalNumber);
// Writes the line for a start that Qt ended itself (its X connection broken:
// Qt 6.4 calls exit(), which is caught here as well) if it is under way.
void reportQtEnded();
} // namespace StartFailure
