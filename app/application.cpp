#include "app/application.h"

#include "app/commandline.h"
#include "app/mainUnit.h"
#include "app/startup.h"
#include "platform/calculator.h"
#include "platform/displaymode.h"
#include "platform/fonts.h"
#include "platform/messages.h"
#include "platform/termination.h"
#include "platform/tickclock.h"

#include <QApplication>
#include <QFileInfo>
#include <QStyleFactory>

#include <cstdio>

void applyLook()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    installFontSubstitutes();
    QApplication::setFont(arialFont(11));
}

int runVoltlab(int argc, char *argv[], const std::function<void(TForm1 &)> &beforeShow)
{
    if (const auto status = handleCommandLine(argc, argv))
        return *status;
    const QString noDisplay = missingDisplayReason();
    if (!noDisplay.isEmpty()) {
        const QByteArray name = QFileInfo(QString::fromLocal8Bit(argv[0])).fileName().toLocal8Bit();
        std::fprintf(stderr, "%s: %s\n", name.constData(), noDisplay.toLocal8Bit().constData());
        return 1;
    }

    QApplication app(argc, argv);
    // Lets Wayland docks match the window to its desktop entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.voltlab.Voltlab"));
    applyLook();

    PictureSet pictures;
    QString error;
    if (!pictures.load(&error)) {
        showError(nullptr, error);
        return 1;
    }

    // Catch the signals before the display changes and until it is back.
    TerminationSignals termination;
    auto display = createSystemDisplayMode();
    SteadyTickClock clock;
    SystemCalculator calculator;
    TForm1 form(pictures, {*display, clock, calculator});
    Form1 = &form;

    int signalled = 0;
    QObject::connect(&termination, &TerminationSignals::received, &form, [&](int sig) {
        if (signalled == 0)
            signalled = sig;
        form.terminate(sig);
    });

    if (beforeShow)
        beforeShow(form);
    form.show();
    const int rc = app.exec();
    // The usual status of a process ended by a signal, whatever quit the loop last.
    return signalled ? 128 + signalled : rc;
}
