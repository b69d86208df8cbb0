// SPDX-License-Identifier: GPL-3.0-or-later
// The program's style draws group boxes exactly as Fusion does, without
// starting Qt's drawing threads or loading image plugins on the way.
#include "platform/labstyle.h"
#include "platform/qtdrawing.h"

#include "threadcount.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QStyleFactory>
#include <QTest>

#include <memory>

namespace
{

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
    // First, while no Fusion group box has been painted in this process.
    void largeBoxStartsNoThreadsNorPlugins()
    {
        LabStyle style;
        const int before = threadCount();
        QVERIFY(before > 0);
        const QImage img = render(&style, {977, 601}, {}, QImage::Format_RGB32);
        QVERIFY(!img.isNull());
        QCOMPARE(threadCount(), before);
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

    // Plain Fusion, drawing the same box, starts drawing threads.
    void plainFusionStartsThreads()
    {
        std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        const int before = threadCount();
        const QImage img = render(fusion.get(), {977, 601}, {}, QImage::Format_RGB32);
        QVERIFY(!img.isNull());
        QVERIFY2(threadCount() > before, "Fusion no longer starts threads: draw it unbanded");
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
