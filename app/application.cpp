// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/application.h"

#include "app/commandline.h"
#include "app/mainUnit.h"
#include "app/scaledwindow.h"
#include "app/startup.h"
#include "display/displaymode.h"
#include "display/displaysession.h"
#include "display/startfailure.h"
#include "display/termination.h"
#include "platform/aheadjobs.h"
#include "platform/calculator.h"
#include "platform/fontpreload.h"
#include "platform/fonts.h"
#include "platform/labstyle.h"
#include "platform/messages.h"
#include "platform/tickclock.h"
#include "platform/translations.h"

#include <QApplication>
#include <QThread>

#include <memory>
#include <optional>
#include <utility>

void applyLook()
{
    QApplication::setStyle(new LabStyle);
    installFontSubstitutes();
    QApplication::setFont(programFont(11));
}

int runVoltlab(int argc, char *argv[], const std::function<void(TForm1 &)> &beforeShow)
{
    if (const auto status = handleCommandLine(argc, argv))
        return *status;
    // Forked before the process has a second thread.
    DisplaySession::startGuardian(argc, argv);
    // Caught from here until the display is back: a start stuck inside Qt's
    // own (a thread it cannot make) can still be ended.
    TerminationSignals termination;
    std::optional<StartupGuard> startup(std::in_place, argv[0]);
    routeWaylandLog(argc, argv);
    // Until a window is drawn, a signal or a crash (on the thread below too)
    // that ends the program says it could not start, with Qt's first warning,
    // seen here before the guard holds it.
    StartFailure::begin(argv[0]);
    // Qt takes the first thread that uses it for its main thread: this one,
    // before the thread below reads files through Qt.
    QThread::currentThread();
    // The font configuration is read ahead while the display and Qt start.
    FontConfiguration fonts;
    AheadJobs ahead;
    const AheadJobs::Ticket fontConfiguration =
        ahead.post([&fonts] { fonts = loadFontConfiguration(); });
    // The scale that makes the window fit must be set before the GUI starts.
    DisplaySession session(argc, argv);
    if (session.anotherCopyRaised())
        return session.anotherCopyStatus();

    QApplication app(argc, argv);
    startup.reset();
    termination.listen();
    StartFailure::watch(&app);
    DisplayMode &display = session.displayMode();
    // The window asks for the mode once made; it is changed while it is built.
    session.changeModeAhead(ahead);
    installQtTranslations(app);
    // Lets Wayland docks match the window to its desktop entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.voltlab.Voltlab"));
    ahead.wait(fontConfiguration);
    useFontConfiguration(std::move(fonts));
    applyLook();

    PictureSet pictures;
    QString error;
    if (!pictures.load(&error)) {
        showError(nullptr, error);
        return 1;
    }

    SteadyTickClock clock;
    SystemCalculator calculator;
    TForm1 form(pictures, {display, clock, calculator});

    QObject::connect(&termination, &TerminationSignals::received, &form,
                     [&](int sig) { form.terminate(sig); });

    // Smaller than its own size, the window is drawn scaled inside one that
    // stands for it.
    std::unique_ptr<ScaledWindow> host;
    if (session.windowScale() < 1.0)
        host = std::make_unique<ScaledWindow>(form, session.windowScale(), display);

    if (beforeShow)
        beforeShow(form);
    form.show();
    QWidget &window = host ? static_cast<QWidget &>(*host) : form;
    window.show();
    session.announceWindow(window.winId());
    const int rc = app.exec();
    // The usual status of a process ended by a signal, whatever quit the loop
    // last; main ends by the signal itself once the mode is back.
    const int signalled = TerminationSignals::caught();
    return signalled ? 128 + signalled : rc;
}
