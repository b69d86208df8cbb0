// SPDX-License-Identifier: GPL-3.0-or-later
// What Qt says while it starts is held, and Qt's xcb thread speaks while the
// main thread does: messages from several threads at once are each passed on
// once, in each thread's order, once Qt has started.
#include "process/startmessages.h"

#include <QHash>
#include <QList>
#include <QTest>

#include <latch>
#include <mutex>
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

class TestStartMessages : public QObject
{
    Q_OBJECT
private slots:
    void messagesFromManyThreadsEachPassedOnOnce();
};

void TestStartMessages::messagesFromManyThreadsEachPassedOnOnce()
{
    constexpr int kThreads = 8;
    constexpr int kEach = 4000;
    QStringList seen;
    g_seen = &seen;
    const QtMessageHandler before = qInstallMessageHandler(collect);
    {
        StartMessages::hold("voltlab");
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
        StartMessages::passOn();
        StartMessages::finish();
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

QTEST_GUILESS_MAIN(TestStartMessages)
#include "tst_startmessages.moc"
