// SPDX-License-Identifier: GPL-3.0-or-later
// What a student who sees poorly can tell apart, measured from the pixels the
// window draws: the chosen task and the frames of the key boxes, each at 3:1
// or more against what lies beside it (WCAG's contrast of non-text parts).
#include "contrast.h"
#include "windowfixture.h"

#include <QCheckBox>
#include <QStyleOptionButton>

#include <algorithm>

namespace
{

QByteArray said(const char *what, double ratio)
{
    return QByteArray(what) + ": " + QByteArray::number(ratio, 'f', 2) + ":1";
}

} // namespace

class TestContrast : public QObject
{
    Q_OBJECT
private slots:
    void chosenTaskStandsOut();
    void keyFramesStandOut_data();
    void keyFramesStandOut();
};

void TestContrast::chosenTaskStandsOut()
{
    Window w;
    w.click("Button2");
    w.click("Button9");
    const QImage panel = w.get("P3")->grab().toImage();
    // Task 2 chosen; task 1 beside it, as every task looks when not chosen.
    const QRect chosen = w.get("Button9")->geometry();
    const QRect other = w.get("Button8")->geometry();
    const QRgb around = panel.pixel(chosen.left() - 2, chosen.center().y());
    // Away from the caption and the rounded corners.
    const QRgb face = panel.pixel(chosen.left() + 8, chosen.center().y());
    const QRgb otherFace = panel.pixel(other.left() + 8, other.center().y());
    QVERIFY2(contrast(face, around) >= 3, said("chosen against the panel", contrast(face, around)));
    QVERIFY2(contrast(face, otherFace) >= 3,
             said("chosen against not chosen", contrast(face, otherFace)));
    // Its caption still reads: the pixel of it farthest from the face.
    double caption = 0;
    for (int y = chosen.top() + 4; y < chosen.bottom() - 4; ++y)
        for (int x = chosen.left() + 4; x < chosen.right() - 4; ++x)
            caption = std::max(caption, contrast(panel.pixel(x, y), face));
    qInfo("%s, %s, %s", said("chosen against the panel", contrast(face, around)).constData(),
          said("against not chosen", contrast(face, otherFace)).constData(),
          said("caption", caption).constData());
    QVERIFY2(caption >= 4.5, said("caption against the face", caption));
    QVERIFY(!w.get("Button9")->isEnabled());
}

void TestContrast::keyFramesStandOut_data()
{
    QTest::addColumn<bool>("plugged");
    QTest::newRow("unplugged") << false;
    QTest::newRow("plugged") << true;
}

void TestContrast::keyFramesStandOut()
{
    QFETCH(bool, plugged);
    Window w;
    w.click("Button2");
    if (plugged)
        w.click("CB1_2");
    auto *box = w.get<QCheckBox>("CB1_2");
    QCOMPARE(box->isChecked(), plugged);
    // Away from the focus, which frames the box in another colour.
    w.get("Button6")->setFocus();
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect indicator =
        box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    QVERIFY(indicator.width() >= 13);
    const QImage image = w.get("P3")->grab(box->geometry().adjusted(-3, -3, 3, 3)).toImage();
    const QPoint at = indicator.topLeft() + QPoint(3, 3);
    const QRgb inside = image.pixel(at + QPoint(2, indicator.height() / 2));
    const QRgb outside = image.pixel(at + QPoint(-2, indicator.height() / 2));
    // The frame is the darkest pixel across the left edge.
    QRgb frame = inside;
    for (int x = at.x() - 1; x <= at.x() + 1; ++x) {
        const QRgb p = image.pixel(x, at.y() + indicator.height() / 2);
        if (luminance(p) < luminance(frame))
            frame = p;
    }
    qInfo("%s, %s", said("frame against the box", contrast(frame, inside)).constData(),
          said("against the panel", contrast(frame, outside)).constData());
    QVERIFY2(contrast(frame, inside) >= 3, said("frame against the box", contrast(frame, inside)));
    QVERIFY2(contrast(frame, outside) >= 3,
             said("frame against the panel", contrast(frame, outside)));
}

QTEST_MAIN(TestContrast)
#include "tst_contrast.moc"
