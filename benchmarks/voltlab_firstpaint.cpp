// The real program's start-up, step for step as app/main.cpp does it, quitting
// after the main window's first paint. Keep it in step with main.cpp.
#include "firstpaint.h"

#include "app/mainUnit.h"
#include "app/startup.h"
#include "platform/calculator.h"
#include "platform/displaymode.h"
#include "platform/fonts.h"
#include "platform/messages.h"
#include "platform/termination.h"
#include "platform/tickclock.h"

#include <QApplication>
#include <QStyleFactory>

#include <cstdio>

int main(int argc, char *argv[])
{
    const QString noDisplay = missingDisplayReason();
    if (!noDisplay.isEmpty()) {
        std::fprintf(stderr, "voltlab_firstpaint: %s\n", noDisplay.toLocal8Bit().constData());
        return 1;
    }

    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    installFontSubstitutes();
    QApplication::setFont(arialFont(11));

    PictureSet pictures;
    QString error;
    if (!pictures.load(&error)) {
        showError(nullptr, error);
        return 1;
    }

    auto display = createSystemDisplayMode();
    SteadyTickClock clock;
    SystemCalculator calculator;
    TForm1 form(pictures, {*display, clock, calculator});
    Form1 = &form;

    TerminationSignals termination;
    int signalled = 0;
    QObject::connect(&termination, &TerminationSignals::received, &form, [&](int sig) {
        if (signalled == 0)
            signalled = sig;
        form.terminate(sig);
    });

    FirstPaintReporter reporter(&form);
    form.show();
    const int rc = app.exec();
    return signalled ? 128 + signalled : rc;
}
