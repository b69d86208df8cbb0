// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up guard holds what Qt says while it starts, and Qt's xcb thread
// speaks while the main thread does: messages from several threads at once
// are each passed on once, in each thread's order, when the guard goes.
#include "app/startup.h"

#include <QHash>
#include <QList>
#include <QTest>

#include <latch>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace
{
std::mutex g_seenLock;
QStringList *g_seen = nullptr;

void collect(QtMsgType, const QMessageLogContext &, const QString &text)
{
    const std::lock_guard<std::mutex> locked(g_seenLock);
    g_seen->append(text);
}
} // namespace

class TestStartupGuard : public QObject
{
    Q_OBJECT
private slots:
    void messagesFromManyThreadsEachPassedOnOnce();
};

void TestStartupGuard::messagesFromManyThreadsEachPassedOnOnce()
{
    constexpr int kThreads = 8;
    constexpr int kEach = 4000;
    QStringList seen;
    g_seen = &seen;
    const QtMessageHandler before = qInstallMessageHandler(collect);
    {
        char name[] = "voltlab";
        std::optional<StartupGuard> guard(std::in_place, name);
        std::latch go(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([t, &go] {
                go.arrive_and_wait();
                for (int i = 0; i < kEach; ++i)
                    qWarning("thread %d message %d", t, i);
            });
        for (std::thread &th : threads)
            th.join();
        QVERIFY2(seen.isEmpty(), "passed on while Qt was still starting");
        guard.reset();
    }
    qInstallMessageHandler(before);
    g_seen = nullptr;

    QCOMPARE(seen.size(), kThreads * kEach);
    QList<int> next(kThreads, 0);
    for (const QString &text : seen) {
        const QStringList words = text.split(QLatin1Char(' '));
        QCOMPARE(words.size(), 4);
        const int t = words.at(1).toInt(), i = words.at(3).toInt();
        QVERIFY2(t >= 0 && t < kThreads, qPrintable(text));
        // Each thread's own messages in its order, none twice, none lost.
        QCOMPARE(i, next[t]);
        ++next[t];
    }
}

QTEST_GUILESS_MAIN(TestStartupGuard)
#include "tst_startupguard.moc"
