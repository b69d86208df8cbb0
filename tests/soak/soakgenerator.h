// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The soak's student: seeded random clicks, drags, chords, typing, screen
// changes, sweeps with input arriving mid-sweep, and filled-in checks, sent
// through the window-system queue. The same seed gives the same events.

#include "soakinput.h"
#include "windowfixture.h"

#include <QObject>
#include <QRandomGenerator>

#include <deque>
#include <memory>
#include <vector>

class Expectations;
class SoakLog;

class EventGenerator : public QObject
{
    Q_OBJECT
public:
    EventGenerator(quint32 seed, const Window &window, SoakLog &log, Expectations &expect);
    ~EventGenerator() override;

    // One random action, delivered to the end.
    void step();

    int eventsWithSweep() const { return m_eventsWithSweep; }
    int heldSent() const { return m_heldSent; }

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    int pick(int n) { return int(m_rng.bounded(quint32(n))); }
    bool chance(int percent) { return pick(100) < percent; }

    // Where to click.
    QRect rectOf(const QWidget *w) const;
    QPoint pointIn(const QWidget *w);
    QPoint randomPoint();
    QPoint releasePoint();
    Qt::MouseButton randomButton();
    QWidget *randomTarget();
    QString at(QPoint p) const;

    // Sending.
    void deliver();
    void humanPause();
    void click(QPoint p, Qt::MouseButton b);
    void clickWidget(QWidget *w, Qt::MouseButton b = Qt::LeftButton);
    void typeKey(const Key &k);
    bool focusIsSafe() const;
    void showExperiment();
    void closeMenu();
    void fill(const char *name, const QString &text);

    // The actions.
    void doClick();
    void doDragOff();
    void doChord();
    void doRandomPoint();
    void doType();
    void doScreen();
    void doSweep();
    void doCheck();
    void sendHeld();
    void heldClick(QPoint p, Qt::MouseButton b);

    const Window &m_w;
    SoakLog &m_log;
    Expectations &m_expect;
    QRandomGenerator m_rng;
    const std::vector<Key> m_keys;
    std::unique_ptr<Input> m_input;
    std::vector<QWidget *> m_targets;
    QLabel *m_needle;
    QPushButton *m_closeButton;

    std::deque<int> m_held; // needle moves, counted from the action, at which held input arrives
    int m_moves = 0;
    bool m_inSweep = false;
    quint64 m_activity = 0;
    int m_eventsWithSweep = 0;
    int m_heldSent = 0;
};
