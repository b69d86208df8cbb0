// SPDX-License-Identifier: GPL-3.0-or-later
// label_window with the system's Liberation Sans in place of the program's
// own faces: the floor that shows what loading those faces costs.
#include "firstpaint.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QWidget>

namespace
{
QFont liberationSans(int pixelHeight)
{
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(pixelHeight);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setFont(liberationSans(11));
    QWidget window;
    window.setFixedSize(992, 669);
    QLabel label(QStringLiteral("Лабораторная работа"), &window);
    label.setFont(liberationSans(21));
    label.move(144, 16);
    FirstPaintReporter reporter(&window);
    window.show();
    return app.exec();
}
