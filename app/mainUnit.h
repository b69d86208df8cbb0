// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/inputhold.h"
#include "bench/benchcontrols.h"
#include "bench/circuitmodel.h"
#include "bench/needlesweep.h"
#include "bench/pictures.h"
#include "check/answerpanel.h"
#include "platform/eventwait.h"

#include <QImage>
#include <QStringList>
#include <QWidget>

#include <cstdint>

class Announcer;
class CalculatorLauncher;
class DisplayMode;
class QFrame;
class QPushButton;
class TickClock;

// The main window: the three screens, the navigation row, and every handler of
// the bench and the answer panel.
class TForm1 : public QWidget, private NeedleHost
{
    Q_OBJECT
public:
    struct Services {
        DisplayMode &display;
        TickClock &clock;
        CalculatorLauncher &calculator;
    };

    TForm1(const PictureSet &pictures, Services services, QWidget *parent = nullptr);
    ~TForm1() override;

    static QString caption();

    BenchState &state() { return m_state; }
    const QImage &osnSurface() const { return m_osn; }
    const QImage &shemaSurface() const { return m_shema; }
    bool isClosing() const { return m_closing; }
    bool isSweeping() const { return m_sweepDepth > 0; }
    std::uint16_t savedWidth() const { return saved_width; }
    std::uint16_t savedHeight() const { return saved_height; }

    // A termination signal: close at once, even from inside a sweep or a box.
    void terminate(int signalNumber);

    // Start-up and shutdown.
    void FormCreate();
    void FormDestroy();
    void set_resolution(std::uint16_t width, std::uint16_t height);
    // Builds the procedure and experiment screens and draws the bench; runs by
    // itself right after the first paint, or earlier when one of those screens
    // is asked for. The bench and answer handlers exist only after it.
    void completeStartup();
    bool isReady() const { return m_ready; }

    // Navigation.
    void Button4Click();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button5Click();

    // The bench.
    void reostat();
    void paint_st();
    void ampermetr();
    void Img_vklClick();
    void keyMouseUp(int box, int n);
    void CB1_1MouseUp() { keyMouseUp(1, 1); }
    void CB1_2MouseUp() { keyMouseUp(1, 2); }
    void CB1_3MouseUp() { keyMouseUp(1, 3); }
    void CB1_4MouseUp() { keyMouseUp(1, 4); }
    void CB2_1MouseUp() { keyMouseUp(2, 1); }
    void CB2_2MouseUp() { keyMouseUp(2, 2); }
    void CB2_3MouseUp() { keyMouseUp(2, 3); }
    void CB2_4MouseUp() { keyMouseUp(2, 4); }
    void chooseTask(int n);
    void Button8Click() { chooseTask(1); }
    void Button9Click() { chooseTask(2); }
    void Button10Click() { chooseTask(3); }

    // The answer panel.
    void Button6Click();
    void Button7Click();
    void transfer(int task);
    void Button11Click() { transfer(1); }
    void Button13Click() { transfer(2); }
    void Button14Click() { transfer(3); }
    void Button12Click();

protected:
    bool event(QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    int needleLeft() const override;
    void setNeedleLeft(int left) override;
    void waitStep() override;

    void buildNavigation();
    void connectBench();
    void connectAnswers();
    void showScreen(QFrame *screen, const QString &name);

    // The outcome of what the student did, told to a screen reader once the
    // outermost handler is done (a key change runs the switch's handler, and
    // both sweep the needle): phrases gather while a Telling is alive.
    struct Telling {
        explicit Telling(TForm1 &form);
        ~Telling();
        TForm1 &form;
    };
    void tell(const QString &phrase);
    QString needleAndLamp() const;
    // Clears the answer fields from code (clicking Button7), telling only
    // whether there was anything to clear.
    void clearAnswers();
    // Before `leaving` is disabled, puts the keyboard focus on `to`, if
    // `leaving` has it, so that it stays where the student works.
    static void keepFocus(QWidget *leaving, QWidget *to);

    const PictureSet &m_pics;
    Services m_services;
    BenchState m_state;
    std::uint16_t saved_width = 0;
    std::uint16_t saved_height = 0;
    bool m_destroyed = false;
    bool m_closing = false;
    bool m_centred = false;
    bool m_focusFrameShown = false;
    bool m_ready = false;
    bool m_completionQueued = false;
    int m_sweepDepth = 0;
    int m_tellingDepth = 0;
    bool m_resetFromCode = false;
    QStringList m_told;
    Announcer *m_announcer = nullptr;
    InputHold m_inputHold;
    EventLoopWait m_stepWait;

    QImage m_osn;
    QImage m_shema;

    QFrame *P1 = nullptr;
    QFrame *P2 = nullptr;
    QFrame *P3 = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr, *Button3 = nullptr;
    QPushButton *Button4 = nullptr, *Button5 = nullptr;
    BenchControls m_bench;
    AnswerPanel m_answers;
};
