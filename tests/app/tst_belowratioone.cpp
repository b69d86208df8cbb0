// SPDX-License-Identifier: GPL-3.0-or-later
// What the scaled view of a window too large for its screen works around, on
// the Qt in use: run at a device pixel ratio of 0.8 (QT_SCALE_FACTOR, set by
// CTest), a push button's frame is either where that ratio puts it, or at its
// unscaled place and clipped.
#include "display/fitscale.h"

#include <QApplication>
#include <QBackingStore>
#include <QPushButton>
#include <QTest>
#include <qpa/qplatformbackingstore.h>

#include <cmath>

class TestBelowRatioOne : public QObject
{
    Q_OBJECT
private slots:
    void buttonFrameWhereTheRatioPutsIt()
    {
        QWidget window;
        window.resize(200, 100);
        auto *button = new QPushButton(QStringLiteral("Закрыть"), &window);
        button->setGeometry(10, 10, 120, 25);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const double ratio = window.devicePixelRatioF();
        QVERIFY2(std::abs(ratio - 0.8) < 0.01, qPrintable(QString::number(ratio)));
        QTRY_VERIFY(!window.backingStore()->handle()->toImage().isNull());
        const QImage shown = window.backingStore()->handle()->toImage();

        // The frame's dark rows down a column through the button, in device pixels.
        int top = -1, bottom = -1;
        for (int y = 0; y < shown.height(); ++y)
            if (qGray(shown.pixel(40, y)) < 208) {
                if (top < 0)
                    top = y;
                bottom = y;
            }
        const bool placed = std::abs(top - 8) <= 1 && std::abs(bottom - 27) <= 1;
        qInfo("frame rows %d to %d at ratio %.2f", top, bottom, ratio);
        if (kWidgetsClippedBelowRatioOne)
            QVERIFY2(!placed, "Qt now paints widgets below a ratio of 1: no scaled view needed");
        else
            QVERIFY2(placed, "Qt clips widgets below a ratio of 1: show the window scaled");
    }
};

QTEST_MAIN(TestBelowRatioOne)
#include "tst_belowratioone.moc"
