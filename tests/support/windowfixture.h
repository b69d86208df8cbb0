// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A real main window with recording stand-ins for the display, the clock and
// the calculator, plus helpers to drive it the way a student does.

#include "app/application.h"
#include "app/mainUnit.h"
#include "bench/keybox.h"
#include "eventloop.h"
#include "standins.h"
#include "testpictures.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>
#include <vector>

struct Window {
    FakeDisplay display;
    SteppingClock clock;
    FakeCalculator calculator;
    std::unique_ptr<TForm1> form;

    // `otherClock`, when given, times the window in place of `clock`.
    explicit Window(bool show = true, TickClock *otherClock = nullptr);

    template <class T = QWidget> T *get(const QString &name) const
    {
        T *w = form->findChild<T *>(name);
        if (!w)
            qFatal("no control %s", qPrintable(name));
        return w;
    }
    template <class T = QWidget> T *get(const char *name) const
    {
        return get<T>(QLatin1String(name));
    }
    BenchState &state() const { return form->state(); }
    void click(const char *name) const { QTest::mouseClick(get(name), Qt::LeftButton); }
    int needle() const { return get<QLabel>("Img_str")->x(); }
    QString text(const char *name) const;
    void type(const char *name, const QString &s) const;
    void answer(const QString &division, const QString &reading, const QString &range) const;
    // Bench pixel (x, y) in logical coordinates, as the surface holds it.
    QRgb bench(int x, int y) const;
};

// `w` and its children drawn at `scale` into an image of `size` filled with
// `background`, smooth sampling asked of the painter or not: what a window
// painted at a fractional scale shows of it.
QImage renderScaled(QWidget *w, QSize size, const QColor &background, qreal scale, bool smooth);

// The usual course with no plugs: each task's button (none for the first),
// its right reading, its transfer button and the sum-row field it fills.
struct CourseStep {
    const char *taskButton, *reading, *transfer, *field;
};
inline constexpr CourseStep kCourse[] = {{nullptr, "5", "Button11", "Edit1"},
                                         {"Button9", "5", "Button13", "Edit2"},
                                         {"Button10", "10", "Button14", "Edit3"}};

// What a modal box said before the test dismissed it.
struct SeenBox {
    QString text, title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    // How the label that shows the text reads it.
    Qt::TextFormat format = Qt::AutoText;
    // The window the box belongs to.
    const QWidget *owner = nullptr;
};

// Answers every modal box that opens while it lives, recording what each said.
class BoxAnswerer
{
public:
    BoxAnswerer();
    std::vector<SeenBox> boxes;

private:
    QTimer m_timer;
};
