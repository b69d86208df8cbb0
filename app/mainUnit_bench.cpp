// SPDX-License-Identifier: GPL-3.0-or-later
// The bench handlers of the main window: model, drawing, switch, needle, keys, tasks.
#include "app/mainUnit.h"

#include "app/scaledwindow.h"
#include "bench/benchpainter.h"
#include "bench/keybox.h"
#include "bench/surfaceview.h"
#include "bench/switcharea.h"
#include "platform/messages.h"
#include "platform/tickclock.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

void TForm1::connectBench()
{
    connect(m_bench.Img_vkl, &QAbstractButton::clicked, this, &TForm1::Img_vklClick);
    using Handler = void (TForm1::*)();
    static constexpr Handler keyHandlers[2][4] = {{&TForm1::CB1_1MouseUp, &TForm1::CB1_2MouseUp,
                                                   &TForm1::CB1_3MouseUp, &TForm1::CB1_4MouseUp},
                                                  {&TForm1::CB2_1MouseUp, &TForm1::CB2_2MouseUp,
                                                   &TForm1::CB2_3MouseUp, &TForm1::CB2_4MouseUp}};
    for (int box = 1; box <= 2; ++box)
        for (int n = 1; n <= 4; ++n)
            connect(m_bench.keyBox(box, n), &KeyBox::mouseUp, this, keyHandlers[box - 1][n - 1]);
    connect(m_bench.Button8, &QPushButton::clicked, this, &TForm1::Button8Click);
    connect(m_bench.Button9, &QPushButton::clicked, this, &TForm1::Button9Click);
    connect(m_bench.Button10, &QPushButton::clicked, this, &TForm1::Button10Click);
}

void TForm1::reostat()
{
    circuit::compute(m_state);
    m_bench.resistanceShown(1, m_state.R1);
    m_bench.resistanceShown(2, m_state.R2);
}

void TForm1::paint_st()
{
    bench::paintBench(m_state, m_pics, m_osn, m_shema);
    m_bench.Img_osn->surfaceChanged();
    // The schematic is the task's picture alone: where it is not white is
    // found once for each.
    m_bench.Img_shema->surfaceChanged(static_cast<int>(bench::schematicPicture(m_state)));
    m_bench.Img_vkl->showState(m_state.switch_on == 1);
    m_bench.lampFor(m_state.switch_on == 1);
}

void TForm1::Img_vklClick()
{
    const Telling telling(*this);
    if (m_state.switch_on == 1) {
        clearAnswers();
        m_state.switch_on = 0;
    } else {
        m_state.switch_on = 1;
    }
    paint_st();
    ampermetr();
    tell(needleAndLamp());
}

void TForm1::ampermetr()
{
    ++m_sweepDepth;
    m_inputHold.hold();
    needle::sweep(m_state, *this);
    m_inputHold.release();
    --m_sweepDepth;
    if (m_sweepDepth == 0)
        m_bench.needleAtRest(needleLeft() - m_state.needle_base);
}

int TForm1::needleLeft() const
{
    return m_bench.Img_str->x();
}

void TForm1::setNeedleLeft(int left)
{
    m_bench.Img_str->move(left, m_bench.Img_str->y());
}

void TForm1::waitStep()
{
    // User input is held until the sweep is over (m_inputHold), so the needle
    // always comes to rest where the switch says; closing the window, painting
    // and signals still get through. Between them the wait sleeps until the
    // clock has moved on.
    // A sweep started from a posted event (held input replayed, say) runs
    // inside Qt's delivery of posted events, and there the event loop takes
    // what was already posted (the repaint) as delivered: it is sent here.
    const std::int64_t start = m_services.clock.ms();
    while (!m_closing && m_services.clock.ms() - start < needle::kStepMs) {
        QCoreApplication::sendPostedEvents();
        m_stepWait.waitFor(m_services.clock.timeUntil(start + needle::kStepMs));
    }
}

void TForm1::keyMouseUp(int box, int n)
{
    const Telling telling(*this);
    KeyBox *clicked = m_bench.keyBox(box, n);
    bool allIn = true;
    for (int k = 1; k <= 4; ++k)
        allIn = allIn && m_bench.keyBox(box, k)->isChecked();
    if (allIn) {
        showMessage(windowOnScreen(this), tr("Один из ключей должен быть разомкнут!"));
        clicked->setChecked(false);
    }
    m_state.key(box, n) = clicked->isChecked() ? 1 : 0;
    if (m_state.switch_on == 1)
        Img_vklClick();
    reostat();
    paint_st();
    clearAnswers();
    m_told.prepend(
        tr("Сопротивление %1-го реостата %2 Ом").arg(box).arg(box == 1 ? m_state.R1 : m_state.R2));
}

void TForm1::chooseTask(int n)
{
    const Telling telling(*this);
    const bool wasUp = m_state.switch_on == 1 || needleLeft() != m_state.needle_base;
    m_state.task = n;
    m_state.switch_on = 0;
    paint_st();
    // The chosen button is disabled; the keyboard stays in the row of tasks.
    for (int t = 1; t <= 3; ++t)
        if (t != n)
            m_bench.taskButton(t)->setEnabled(true);
    keepFocus(m_bench.taskButton(n), m_bench.taskButton(n % 3 + 1));
    m_bench.taskButton(n)->setEnabled(false);
    clearAnswers();
    setNeedleLeft(m_state.needle_base);
    m_bench.needleAtRest(0);
    m_bench.diagramFor(n);
    reostat();
    m_told.prepend(tr("Выбрано задание %1: %2").arg(n).arg(BenchControls::circuitText(n)));
    if (wasUp)
        tell(needleAndLamp());
}
