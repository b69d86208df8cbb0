// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ahead/aheadjobs.h"
#include "app/commandline.h"
#include "fonts/fontpreload.h"

#include <functional>
#include <memory>
#include <optional>

class DisplaySession;
class PictureSet;
class QApplication;
class ScaledWindow;
class SteadyTickClock;
class SystemCalculator;
class TForm1;
class TerminationSignals;

// The process's life, from the command line to the status it ends with, in
// four phases, each needing the ones before; run() is their one sequence.
class Lifecycle
{
public:
    Lifecycle(int argc, char *argv[]);
    // What is left of a run that ended early goes in the ending's order.
    ~Lifecycle();
    Lifecycle(const Lifecycle &) = delete;
    Lifecycle &operator=(const Lifecycle &) = delete;

    // beforeShow lets a measuring harness watch the window; the program
    // passes none.
    int run(const std::function<void(TForm1 &)> &beforeShow);

private:
    // Before Qt: the command line, the guardian (forked while this is the
    // only thread), the signals, the capture of Qt's messages, the font
    // configuration read ahead and the display session. A status where the
    // run ends here.
    std::optional<int> beforeQt();
    // Qt started: the application, the mode changed ahead, the look, the
    // pictures and the window built.
    std::optional<int> startQt();
    // The window shown; the start is over once it is drawn, and the event
    // loop runs until the window closes. Its status.
    int showWindow(const std::function<void(TForm1 &)> &beforeShow);
    // Ending: the status, and everything put back, the display first.
    int end(int loopStatus);

    int m_argc;
    char **m_argv;
    CommandLine m_commandLine;
    // Declared in the order they are made: they go in the reverse.
    std::unique_ptr<TerminationSignals> m_termination;
    FontConfiguration m_fonts;
    std::unique_ptr<AheadJobs> m_ahead;
    AheadJobs::Ticket m_fontsRead = 0;
    std::unique_ptr<DisplaySession> m_session;
    std::unique_ptr<QApplication> m_app;
    std::unique_ptr<PictureSet> m_pictures;
    std::unique_ptr<SteadyTickClock> m_clock;
    std::unique_ptr<SystemCalculator> m_calculator;
    std::unique_ptr<TForm1> m_form;
    std::unique_ptr<ScaledWindow> m_host;
};
