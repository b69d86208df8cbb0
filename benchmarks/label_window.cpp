// SPDX-License-Identifier: GPL-3.0-or-later
// The fair floor for start-up and memory: the empty window of bare_window
// showing one label in the program's font, so Qt's font start-up is counted.
// Built a second time with VOLTLAB_FLOOR_SYSTEM_FONT as label_window_system_font:
// the same window in the system's Liberation Sans, the floor that shows what
// loading the program's own faces costs.
#include "firstpaint.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QWidget>

#ifdef VOLTLAB_FLOOR_SYSTEM_FONT
namespace
{
QFont programFont(int pixelHeight)
{
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(pixelHeight);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}
void installFontSubstitutes() {}
} // namespace
#else
#include "fonts/fonts.h"
#endif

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
