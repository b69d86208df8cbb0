// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

struct _XDisplay;

// What the running copy leaves on the X server itself: the program keeps no
// files, and the server forgets a client's selections when it goes.

// Takes the program's selection for this copy; false when another running
// copy holds it. The selection lasts as long as the connection.
bool x11ClaimInstance(_XDisplay *dpy, unsigned long &ownerWindow);
// What holds the selection another start found taken.
struct RunningCopy {
    enum Kind {
        Gone,     // no one holds it by now
        Answered, // a copy whose window was brought to the front and answered
        Silent,   // a copy that does not answer: stopped, or hung
        NotACopy, // a client that is no copy of the program
    } kind = Gone;
    long pid = 0; // the copy's, where it says
};
// Brings the window of the copy that holds the selection to the front, and
// asks it whether it answers; waits up to `windowMs` for a copy that is still
// starting to show its window, and `answerMs` for the answer.
RunningCopy x11RaiseRunningCopy(_XDisplay *dpy, int windowMs, int answerMs);
// Tells later copies which window to bring to the front.
void x11AnnounceWindow(_XDisplay *dpy, unsigned long ownerWindow, unsigned long window);

// The process of the copy that holds the program's selection now: 0 for
// none, -1 for a holder that does not say. Window ids are no help here: a
// copy's connection may get the same ids as one that has gone.
long x11InstancePid(_XDisplay *dpy);
