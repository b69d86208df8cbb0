// SPDX-License-Identifier: GPL-3.0-or-later
// Thousands of seeded random mouse and keyboard events on the real window, fed
// through the window-system queue the way real input arrives, with the bench's
// invariants checked after each one.
//
// VOLTLAB_SOAK_SEED and VOLTLAB_SOAK_EVENTS override the seed and the count;
// VOLTLAB_SOAK_VERBOSE=1 prints every event as it is sent, for replaying a failure.
#include "soakexpectations.h"
#include "soakgenerator.h"
#include "soakinvariants.h"
#include "soaklog.h"
#include "windowfixture.h"

#include "platform/tickclock.h"

#include <QTest>

namespace
{

constexpr quint32 kDefaultSeed = 20260314;
constexpr int kDefaultEvents = 5000;

quint32 envNumber(const char *name, quint32 fallback)
{
    bool ok = false;
    const quint32 v = qEnvironmentVariable(name).toUInt(&ok, 0);
    return ok ? v : fallback;
}

// One soak run: the window on the real clock, so that sweeps take their time
// and input can arrive in the middle of one; the generator; the checks.
class SoakRun
{
public:
    SoakRun(quint32 seed, int events)
        : m_seed(seed), m_events(events), m_window(false, &m_clock),
          m_log(qEnvironmentVariableIntValue("VOLTLAB_SOAK_VERBOSE") != 0)
    {
        m_window.form->show();
        m_window.form->activateWindow();
        m_exposed = QTest::qWaitForWindowExposed(m_window.form.get()) &&
                    QTest::qWaitForWindowActive(m_window.form.get());
        // The screens past the title follow the first paint.
        m_exposed = m_exposed && QTest::qWaitFor([this] { return m_window.form->isReady(); });
        m_expect = std::make_unique<Expectations>(m_window, m_log);
        m_generator = std::make_unique<EventGenerator>(seed, m_window, m_log, *m_expect);
        m_invariants = std::make_unique<Invariants>(m_window);
    }

    bool exposed() const { return m_exposed; }
    bool probesFound() const { return m_invariants->probesFound(); }
    int boxesSeen() const { return m_expect->boxesSeen(); }
    int eventsWithSweep() const { return m_generator->eventsWithSweep(); }
    int heldSent() const { return m_generator->heldSent(); }

    // Runs every event; returns the first failure's report, or empty.
    QString run()
    {
        QString failure = check();
        if (!failure.isEmpty())
            return m_log.report(m_seed, m_events, -1, failure);
        for (int i = 0; i < m_events; ++i) {
            m_log.setEvent(i);
            m_generator->step();
            failure = check();
            if (!failure.isEmpty())
                return m_log.report(m_seed, m_events, i, failure);
        }
        return {};
    }

private:
    // What the last action did wrong, then what does not hold now.
    QString check()
    {
        QStringList bad = m_expect->takeFaults();
        m_invariants->check(bad);
        return bad.join(QStringLiteral("\n  "));
    }

    const quint32 m_seed;
    const int m_events;
    SteadyTickClock m_clock;
    Window m_window;
    SoakLog m_log;
    bool m_exposed = false;
    std::unique_ptr<Expectations> m_expect;
    std::unique_ptr<EventGenerator> m_generator;
    std::unique_ptr<Invariants> m_invariants;
};

// The offscreen platform says so each time a box opens or a label resizes;
// thousands of those would bury the report.
QtMessageHandler g_previousHandler = nullptr;
void quietPlatform(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("This plugin does not support")))
        return;
    g_previousHandler(type, context, message);
}

} // namespace

class TestSoak : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void randomEvents();
};

void TestSoak::initTestCase()
{
    g_previousHandler = qInstallMessageHandler(quietPlatform);
}

void TestSoak::randomEvents()
{
    const quint32 seed = envNumber("VOLTLAB_SOAK_SEED", kDefaultSeed);
    const int events = int(envNumber("VOLTLAB_SOAK_EVENTS", kDefaultEvents));
    SoakRun soak(seed, events);
    QVERIFY(soak.exposed());
    QVERIFY2(soak.probesFound(), "no pixel tells a plug from the bench under it");
    const QString failure = soak.run();
    if (!failure.isEmpty())
        QFAIL(qPrintable(failure));
    qInfo("seed %u: %d events, %d of them swept the needle, %d inputs sent mid-sweep, %d boxes",
          seed, events, soak.eventsWithSweep(), soak.heldSent(), soak.boxesSeen());
    // A full-length soak that seldom swept, never sent input mid-sweep or never
    // opened a box tested little; short replays are exempt.
    if (events >= 1000) {
        QVERIFY(soak.eventsWithSweep() > events / 50);
        QVERIFY(soak.heldSent() > events / 50);
        QVERIFY(soak.boxesSeen() > 0);
    }
}

QTEST_MAIN(TestSoak)
#include "tst_soak.moc"
