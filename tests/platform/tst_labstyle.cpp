// SPDX-License-Identifier: GPL-3.0-or-later
// The program's style draws group boxes exactly as Fusion does, without
// loading image plugins on the way; and Qt still does what the program's
// drawing works around.
#include "platform/labstyle.h"
#include "platform/qtdrawing.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QPainter>
#include <QStyleFactory>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <memory>

namespace
{

int threadCount()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("Threads:"))
            return line.mid(8).trimmed().toInt();
    return -1;
}

bool imagePluginLoaded()
{
    QFile f(QStringLiteral("/proc/self/maps"));
    return f.open(QIODevice::ReadOnly) && f.readAll().contains("/imageformats/");
}

QImage render(QStyle *style, QSize size, const QString &title, QImage::Format format)
{
    QGroupBox box(title);
    box.setStyle(style);
    box.resize(size);
    QImage out(size, format);
    out.fill(Qt::white);
    box.render(&out);
    return out;
}

} // namespace

class TestLabStyle : public QObject
{
    Q_OBJECT
private slots:
    // First, while Qt has started no drawing thread in this process. What the
    // bench views' bands work around (seen on Qt 6.4.2): a bench-sized picture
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

    // While no Fusion group box has been painted in this process.
    void largeBoxLoadsNoPlugins()
    {
        LabStyle style;
        const QImage img = render(&style, {977, 601}, {}, QImage::Format_RGB32);
        QVERIFY(!img.isNull());
        QVERIFY(!imagePluginLoaded());
    }

    // What the style works around, on the Qt in use (seen on Qt 6.4.2 and
    // 6.8.2). Reading a picture without naming its format loads every image
    // plugin; after the tests above, so that they saw none loaded.
    void plainReaderLoadsPlugins()
    {
        QVERIFY(!imagePluginLoaded());
        QVERIFY(!readPng(QStringLiteral(":/qt-project.org/styles/commonstyle/images/"
                                        "fusion_groupbox.png"))
                     .isNull());
        QVERIFY(!imagePluginLoaded());
        QVERIFY(!QImage(QStringLiteral(":/qt-project.org/styles/commonstyle/images/"
                                       "fusion_groupbox.png"))
                     .isNull());
        // Qt 6.11.2 no longer loads them; readPng is then only a reader told
        // the format.
        if (QT_VERSION < QT_VERSION_CHECK(6, 11, 0))
            QVERIFY2(imagePluginLoaded(), "Qt's reader no longer loads the plugins");
        else
            QVERIFY(!imagePluginLoaded());
    }

    void samePixelsAsFusion_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("title");
        QTest::newRow("title screen") << QSize(977, 385) << QString();
        QTest::newRow("procedure screen") << QSize(977, 601) << QString();
        QTest::newRow("smaller than the corners") << QSize(9, 9) << QString();
        QTest::newRow("small") << QSize(40, 30) << QString();
        QTest::newRow("titled, left to Fusion") << QSize(300, 200) << QStringLiteral("Итог");
    }
    void samePixelsAsFusion()
    {
        QFETCH(QSize, size);
        QFETCH(QString, title);
        LabStyle lab;
        std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
            const QImage ours = render(&lab, size, title, format);
            const QImage theirs = render(fusion.get(), size, title, format);
            QCOMPARE(ours, theirs);
            // The frame is drawn at all: something differs from the white page.
            QImage blank(size, format);
            blank.fill(Qt::white);
            QVERIFY(ours != blank);
        }
    }
};

QTEST_MAIN(TestLabStyle)
#include "tst_labstyle.moc"
