// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/lifecycle.h"

#include "app/application.h"
#include "app/mainUnit.h"
#include "app/scaledwindow.h"
#include "app/waylandlog.h"
#include "display/displaymode.h"
#include "display/displaysession.h"
#include "fonts/fonts.h"
#include "platform/calculator.h"
#include "platform/messages.h"
#include "platform/tickclock.h"
#include "platform/translations.h"
#include "process/startfailure.h"
#include "process/startmessages.h"
#include "process/termination.h"

#include <QApplication>
#include <QThread>

#include <utility>

Lifecycle::Lifecycle(int argc, char *argv[]) : m_argc(argc), m_argv(argv) {}

Lifecycle::~Lifecycle()
{
    end(0);
}

int Lifecycle::run(const std::function<void(TForm1 &)> &beforeShow)
{
    if (const auto status = beforeQt())
        return end(*status);
    if (const auto status = startQt())
        return end(*status);
    return end(showWindow(beforeShow));
}

std::optional<int> Lifecycle::beforeQt()
{
    m_commandLine = readCommandLine(m_argc, m_argv);
    if (m_commandLine.exitStatus)
        return m_commandLine.exitStatus;
    // Forked before the process has a second thread.
    DisplaySession::startGuardian(m_commandLine.platform);
    // Caught from here until the display is back: a start stuck inside Qt's
    // own (a thread it cannot make) can still be ended.
    m_termination = std::make_unique<TerminationSignals>();
    // Until a window is drawn, a signal or a crash (on the thread below too)
    // that ends the program says it could not start, with Qt's first
    // warning; what Qt says is held until it has started.
    StartFailure::begin(m_commandLine.name.constData());
    routeWaylandLog(m_commandLine.platform);
    // Qt takes the first thread that uses it for its main thread: this one,
    // before the thread below reads files through Qt.
    QThread::currentThread();
    // The font configuration is read ahead while the display and Qt start.
    m_ahead = std::make_unique<AheadJobs>();
    m_fontsRead = m_ahead->post([this] { m_fonts = loadFontConfiguration(); });
    // The scale that makes the window fit must be set before the GUI starts.
    m_session = std::make_unique<DisplaySession>(m_commandLine.platform, m_commandLine.display);
    if (m_session->anotherCopyRaised())
        return m_session->anotherCopyStatus();
    return std::nullopt;
}

std::optional<int> Lifecycle::startQt()
{
    m_app = std::make_unique<QApplication>(m_argc, m_argv);
    StartMessages::passOn();
    m_termination->listen();
    StartFailure::watch(m_app.get());
    DisplayMode &display = m_session->displayMode();
    // The window asks for the mode once made; it is changed while it is built.
    m_session->changeModeAhead(*m_ahead);
    installQtTranslations(*m_app);
    // Lets Wayland docks match the window to its desktop entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.voltlab.Voltlab"));
    m_ahead->wait(m_fontsRead);
    useFontConfiguration(std::move(m_fonts));
    applyLook();

    m_pictures = std::make_unique<PictureSet>();
    QString error;
    if (!m_pictures->load(&error)) {
        showError(nullptr, error);
        return 1;
    }

    m_clock = std::make_unique<SteadyTickClock>();
    m_calculator = std::make_unique<SystemCalculator>();
    m_form =
        std::make_unique<TForm1>(*m_pictures, TForm1::Services{display, *m_clock, *m_calculator});
    QObject::connect(m_termination.get(), &TerminationSignals::received, m_form.get(),
                     [this](int sig) { m_form->terminate(sig); });
    // Smaller than its own size, the window is drawn scaled inside one that
    // stands for it.
    if (m_session->windowScale() < 1.0)
        m_host = std::make_unique<ScaledWindow>(*m_form, m_session->windowScale(), display);
    return std::nullopt;
}

int Lifecycle::showWindow(const std::function<void(TForm1 &)> &beforeShow)
{
    if (beforeShow)
        beforeShow(*m_form);
    m_form->show();
    QWidget &window = m_host ? static_cast<QWidget &>(*m_host) : *m_form;
    window.show();
    m_session->announceWindow(window.winId());
    const int status = m_app->exec();
    // The loop ended with no window drawn and no signal: Qt ended the start
    // itself (newer Qt quits the loop where its X connection breaks).
    if (!TerminationSignals::caught())
        StartFailure::reportQtEnded();
    return status;
}

int Lifecycle::end(int loopStatus)
{
    // The usual status of a process ended by a signal, whatever quit the loop
    // last; main ends by the signal itself once the mode is back.
    const int signalled = TerminationSignals::caught();
    // The event loop ended it before a window was drawn (one the window
    // manager never showed, say): that is a start that failed.
    if (signalled && StartFailure::starting())
        StartFailure::report(signalled);
    // Whatever Qt said while it started is passed on, however the start went.
    StartFailure::finish();
    // The window goes first: closing it puts the teacher's mode back.
    m_host.reset();
    m_form.reset();
    m_calculator.reset();
    m_clock.reset();
    m_pictures.reset();
    m_app.reset();
    m_session.reset();
    m_ahead.reset();
    m_fonts.reset();
    m_termination.reset();
    return signalled ? 128 + signalled : loopStatus;
}
