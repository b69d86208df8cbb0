#pragma once
// A real main window with recording stand-ins for the display, the clock and
// the calculator, plus helpers to drive it the way a student does.

#include "app/application.h"
#include "app/mainUnit.h"
#include "bench/keybox.h"
#include "platform/calculator.h"
#include "platform/displaymode.h"
#include "platform/tickclock.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

// A display with a fixed list of modes; records every change asked of it.
struct FakeDisplay : DisplayMode {
    std::uint16_t w = 1280, h = 1024;
    std::vector<QSize> modes{{1280, 1024}, {1024, 768}};
    std::vector<QSize> calls;
    std::uint16_t width() const override { return w; }
    std::uint16_t height() const override { return h; }
    void set_resolution(std::uint16_t nw, std::uint16_t nh) override
    {
        calls.emplace_back(nw, nh);
        for (const QSize &m : modes)
            if (m == QSize(nw, nh)) {
                w = nw;
                h = nh;
            }
    }
};

struct FakeCalculator : CalculatorLauncher {
    int starts = 0;
    void start() override { ++starts; }
};

// Advances one millisecond per look, so a step's wait looks three times; each
// look can report to the test.
struct SteppingClock : TickClock {
    mutable std::int64_t now = 0;
    std::function<void()> onLook;
    std::int64_t ms() const override
    {
        if (onLook)
            onLook();
        return ++now;
    }
};

inline const PictureSet &testPictures()
{
    static PictureSet set;
    static bool loaded = [] {
        QString error;
        const bool ok = set.load(&error);
        if (!ok)
            qFatal("%s", qPrintable(error));
        return ok;
    }();
    Q_UNUSED(loaded);
    return set;
}

struct Window {
    FakeDisplay display;
    SteppingClock clock;
    FakeCalculator calculator;
    std::unique_ptr<TForm1> form;

    explicit Window(bool show = true)
    {
        applyLook();
        form = std::make_unique<TForm1>(testPictures(),
                                        TForm1::Services{display, clock, calculator});
        if (show) {
            form->show();
            if (!QTest::qWaitForWindowExposed(form.get()))
                qWarning("window not exposed");
        }
    }

    template <class T = QWidget> T *get(const char *name) const
    {
        T *w = form->findChild<T *>(QLatin1String(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    BenchState &state() const { return form->state(); }
    void click(const char *name) const { QTest::mouseClick(get(name), Qt::LeftButton); }
    int needle() const { return get<QLabel>("Img_str")->x(); }
    QString text(const char *name) const
    {
        if (auto *e = qobject_cast<QLineEdit *>(get(name)))
            return e->text();
        if (auto *l = qobject_cast<QLabel *>(get(name)))
            return l->text();
        return get<QAbstractButton>(name)->text();
    }
    void type(const char *name, const QString &s) const
    {
        auto *e = get<QLineEdit>(name);
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, s);
    }
    void answer(const QString &division, const QString &reading, const QString &range) const
    {
        type("Ed_cen", division);
        type("Ed_pok", reading);
        type("Ed_pred", range);
    }
    // Bench pixel (x, y) in logical coordinates, as the surface holds it.
    QRgb bench(int x, int y) const
    {
        const QImage &img = form->osnSurface();
        const qreal dpr = img.devicePixelRatio();
        return img.pixel(int(x * dpr + dpr / 2), int(y * dpr + dpr / 2)) & 0xffffff;
    }
};

// Runs the application's event loop, as the program does, with `start` as its
// first event; true when the loop ended by itself (the guard only stops a hang).
inline bool runEventLoop(QObject *context, const std::function<void()> &start)
{
    bool guardFired = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, qApp, [&] {
        guardFired = true;
        qApp->quit();
    });
    guard.start(10000);
    QTimer::singleShot(0, context, start);
    qApp->exec();
    return !guardFired;
}

// What a modal box said before the test dismissed it.
struct SeenBox {
    QString text, title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    // How the label that shows the text reads it.
    Qt::TextFormat format = Qt::AutoText;
};

// Answers every modal box that opens while it lives, recording what each said.
class BoxAnswerer
{
public:
    BoxAnswerer()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                SeenBox seen{box->text(), box->windowTitle(), box->icon(), {}};
                for (QAbstractButton *b : box->buttons())
                    seen.buttons << b->text();
                if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
                    seen.format = label->textFormat();
                boxes.push_back(seen);
                box->accept();
            }
        });
        m_timer.start();
    }
    std::vector<SeenBox> boxes;

private:
    QTimer m_timer;
};
