// SPDX-License-Identifier: GPL-3.0-or-later
// What Qt still does that the program's drawing works around, in a process
// of its own, where no drawing thread has been started before.
#include "platform/qtdrawing.h"

#include "threadcount.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QTest>
#include <QThread>

#include <algorithm>

class TestQtDrawing : public QObject
{
    Q_OBJECT
private slots:
    // What the bench views' bands work around (seen on Qt 6.4.2): a bench-sized picture
    // drawn in one call round the labels that stand on it is split across
    // Qt's drawing threads, in bands it is not.
    void tallDrawingGoesToThreads()
    {
        const int before = threadCount();
        if (before < 0)
            QSKIP("no /proc to count the threads in");
        if (QThread::idealThreadCount() < 2)
            QSKIP("one processor: Qt draws on one thread");
        QImage bench(641, 480, QImage::Format_RGB32);
        bench.fill(Qt::white);
        QImage window(641, 480, QImage::Format_ARGB32_Premultiplied);
        const QRegion round = QRegion(bench.rect()) - QRect(100, 200, 40, 20);
        {
            QPainter p(&window);
            p.setClipRegion(round);
            for (int y = 0; y < bench.height(); y += kSingleThreadBandRows)
                p.drawImage(QPoint(0, y), bench,
                            QRect(0, y, bench.width(),
                                  std::min(kSingleThreadBandRows, bench.height() - y)));
        }
        QCOMPARE(threadCount(), before);
        {
            QPainter p(&window);
            p.setClipRegion(round);
            p.drawImage(QPoint(0, 0), bench);
        }
        QVERIFY2(threadCount() > before,
                 "Qt draws a tall picture on this thread: the bench views need no bands");
    }
};

QTEST_MAIN(TestQtDrawing)
#include "tst_qtdrawing.moc"
