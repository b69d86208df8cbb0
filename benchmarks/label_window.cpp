// SPDX-License-Identifier: GPL-3.0-or-later
// The fair floor for start-up and memory: the empty window of bare_window
// showing one label in the program's font, so Qt's font start-up is counted.
#include "firstpaint.h"

#include "platform/fonts.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    installFontSubstitutes();
    QApplication::setFont(programFont(11));
    QWidget window;
    window.setFixedSize(992, 669);
    QLabel label(QStringLiteral("Лабораторная работа"), &window);
    label.setFont(programFont(21));
    label.move(144, 16);
    FirstPaintReporter reporter(&window);
    window.show();
    return app.exec();
}
