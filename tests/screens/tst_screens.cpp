// SPDX-License-Identifier: GPL-3.0-or-later
// The title and procedure screens: texts, places, pictures, and no behaviour.
#include "windowfixture.h"

#include "bench/surfaceview.h"
#include "fonts/fonts.h"
#include "screens/pictureview.h"
#include "screens/screens.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QFontInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QRawFont>

class TestScreens : public QObject
{
    Q_OBJECT
private slots:
    void titleScreen();
    void procedureTexts();
    void procedureLayout();
    void diagramsAreTheSchematicViews();
    void picturesScaledWhole();
    void picturesSmoothWhenShrunk();
    void nothingReacts();
    void everyTextInTheProgramsFont();
};

void TestScreens::titleScreen()
{
    Window w;
    auto *label1 = w.get<QLabel>("Label1");
    QCOMPARE(label1->parentWidget(), w.get("P1"));
    QCOMPARE(label1->text(), QString("Лабораторная работа"));
    QCOMPARE(label1->pos(), QPoint(144, 16));
    QCOMPARE(label1->font().pixelSize(), 21);
    QVERIFY(label1->width() >= label1->sizeHint().width());
    QVERIFY(!label1->autoFillBackground());
    auto *g = w.get<QGroupBox>("GroupBox2");
    QCOMPARE(g->geometry(), QRect(8, 104, 977, 385));
    QVERIFY(g->title().isEmpty());
    QCOMPARE(w.get("Shape1")->geometry(), QRect(80, 8, 244, 246));
    QCOMPARE(w.get("Shape1")->metaObject()->className(), "Shape");
    QCOMPARE(w.get("Image1")->geometry(), QRect(352, 18, 496, 124));
    QCOMPARE(w.get("Image2")->geometry(), QRect(85, 13, 234, 236));
    QCOMPARE(w.get("Image1")->parentWidget(), g);

    const QImage shot = g->grab().toImage();
    const qreal dpr = shot.devicePixelRatio();
    auto at = [&](int x, int y) { return shot.pixelColor(int(x * dpr), int(y * dpr)); };
    // Shape1: a white margin of 5 px around the photograph, in a coloured outline.
    QCOMPARE(at(82, 150), QColor(Qt::white));
    QCOMPARE(at(80, 150), w.form->palette().color(QPalette::Active, QPalette::Highlight));
    QCOMPARE(at(200, 10), QColor(Qt::white));
    // The photograph is opaque and where it belongs.
    const QImage &photo = testPictures().get(Picture::Image2);
    QCOMPARE(at(85 + 100, 13 + 100).rgb(), photo.pixel(100, 100));
    // The title's see-through pixels show the frame's face.
    const QImage &title = testPictures().get(Picture::Image1);
    QVERIFY(qAlpha(title.pixel(2, 2)) == 0);
    const QColor face = at(349, 20);
    // Every pixel of the title, band after band: itself where opaque, the face elsewhere.
    for (int y = 0; y < title.height(); ++y)
        for (int x = 0; x < title.width(); ++x) {
            const QRgb c = title.pixel(x, y);
            const QColor expected = qAlpha(c) == 255 ? QColor(c) : face;
            if (at(352 + x, 18 + y) != expected)
                QFAIL(qPrintable(QStringLiteral("title pixel %1,%2").arg(x).arg(y)));
        }
    // A reader calls the pictures pictures, by their names.
    for (const char *name : {"Image1", "Image2"}) {
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w.get(name));
        QVERIFY(a);
        QCOMPARE(a->role(), QAccessible::Graphic);
        QCOMPARE(a->text(QAccessible::Name), w.get(name)->accessibleName());
    }
    QCOMPARE(w.get<PictureView>("Image1")->picture().size(), QSize(496, 124));
}

void TestScreens::procedureTexts()
{
    Window w;
    QCOMPARE(w.text("Label3"), QString("Ход работы:"));
    QCOMPARE(w.text("Label9"),
             QString("Цель работы: измерить напряжение на участке цепи, состоящем из двух "
                     "последовательно соединенных спиралей, и сравнить его с напряжением на "
                     "концах каждой спирали."));
    const QStringList lines = w.text("Label10").split('\n');
    QCOMPARE(lines.size(), 7);
    QCOMPARE(lines[0], QString("Предполагается измерить напряжение на первой спирали U1, на "
                               "второй спирали U2 и на двух спиралях вместе U."));
    QCOMPARE(lines[1], QString("Теория предсказывает следующее соотношение: U=U1+U2."));
    QCOMPARE(lines[2], QString("1. Установите с помощью ключей сопротивление первого и второго "
                               "реостатов."));
    QCOMPARE(lines[3], QString("2. Запустите задания 1, 2 и 3."));
    QCOMPARE(lines[4], QString("3. В каждом задании определите напряжение с помощью вольтметра."));
    QCOMPARE(lines[5], QString("4. Убедитесь в справедливости U=U1+U2."));
    QCOMPARE(lines[6], QString("5. Вывод:  напряжение на концах двух соединенных "
                               "последовательно проводников равно сумме напряжений на каждом "
                               "из них."));
    QCOMPARE(w.get<QLabel>("Label10")->textFormat(), Qt::PlainText);
}

void TestScreens::procedureLayout()
{
    Window w;
    QCOMPARE(w.get("GroupBox1")->geometry(), QRect(8, 8, 977, 601));
    QCOMPARE(w.get("GroupBox1")->parentWidget(), w.get("P2"));
    auto *heading = w.get<QLabel>("Label3");
    QCOMPARE(heading->pos(), QPoint(16, 16));
    QVERIFY(heading->font().italic());
    QCOMPARE(heading->font().pixelSize(), 21);
    QCOMPARE(heading->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    for (const char *name : {"Label9", "Label10"}) {
        auto *l = w.get<QLabel>(name);
        QVERIFY(l->wordWrap());
        QCOMPARE(l->font().pixelSize(), 19);
        // All the text fits the fixed size.
        QVERIFY2(l->heightForWidth(l->width()) <= l->height(), name);
    }
    QCOMPARE(w.get("Label9")->geometry(), QRect(8, 40, 961, 273));
    QCOMPARE(w.get("Label10")->geometry(), QRect(8, 320, 953, 201));
    QCOMPARE(w.get("Img_sh1")->geometry(), QRect(16, 96, 302, 177));
    QCOMPARE(w.get("Img_sh2")->geometry(), QRect(320, 96, 302, 177));
    QCOMPARE(w.get("Img_sh3")->geometry(), QRect(624, 96, 302, 177));
    // The aim's text ends above the diagrams that share its area.
    auto *aim = w.get<QLabel>("Label9");
    QFontMetrics fm(aim->font());
    const QRect textRect =
        fm.boundingRect(QRect(0, 0, aim->width(), 1000), Qt::TextWordWrap, aim->text());
    QVERIFY(aim->y() + textRect.height() <= 96);
}

void TestScreens::diagramsAreTheSchematicViews()
{
    Window w;
    const char *views[] = {"Img_sh1", "Img_sh2", "Img_sh3"};
    const char *tasks[] = {"Button8", "Button9", "Button10"};
    w.click("Button2");
    for (int t = 0; t < 3; ++t) {
        if (w.get(tasks[t])->isEnabled())
            w.click(tasks[t]);
        // The schematic view's surface is the diagram over white.
        QImage procedure(302, 165, QImage::Format_RGB32);
        procedure.fill(Qt::white);
        QPainter p(&procedure);
        p.drawImage(0, 0, w.get<PictureView>(views[t])->picture());
        p.end();
        const QImage shown = w.form->shemaSurface()
                                 .scaled(w.form->shemaSurface().deviceIndependentSize().toSize())
                                 .copy(0, 0, 302, 165)
                                 .convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown, procedure);
    }
}

// Scaled, to fit a small screen or on a high-DPI one, a picture looks as a
// label showing its 32-bit pixmap does: drawn in one piece, for bands would
// meet at fractions of a pixel.
void TestScreens::picturesScaledWhole()
{
    Window w;
    // The window shrunk by the program, and a screen of ratio 1.25.
    const struct {
        qreal scale, ratio;
    } cases[] = {{0.8, 1.0}, {1.0, 1.25}};
    for (const auto &c : cases)
        for (const char *name : {"Image1", "Image2"}) {
            auto *view = w.get<PictureView>(name);
            QLabel label;
            label.setPixmap(QPixmap::fromImage(
                view->picture().convertToFormat(QImage::Format_ARGB32_Premultiplied)));
            label.setGeometry(view->geometry());
            auto shot = [&](QWidget *widget) {
                QImage img(QSize(640, 320), QImage::Format_RGB32);
                img.setDevicePixelRatio(c.ratio);
                img.fill(Qt::gray);
                QPainter p(&img);
                // As the window shrunk to fit draws it.
                p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
                p.scale(c.scale, c.scale);
                // Where the window puts it, in device pixels a fraction off the grid.
                widget->render(&p, QPoint(3, 1), QRegion(), QWidget::DrawChildren);
                return img;
            };
            QVERIFY2(
                shot(view) == shot(&label),
                qPrintable(
                    QStringLiteral("%1 at %2×, ratio %3").arg(name).arg(c.scale).arg(c.ratio)));
        }
}

// Drawn at a fraction of their size by a painter that asks for nothing, as Qt
// 6.8 paints the window at its own scale 0.8 on a screen too small for it, the
// pictures are sampled smoothly all the same.
void TestScreens::picturesSmoothWhenShrunk()
{
    Window w;
    for (const char *name : {"Image1", "Image2"}) {
        auto *view = w.get<PictureView>(name);
        QVERIFY2(renderScaled(view, {640, 320}, Qt::gray, 0.8, false) ==
                     renderScaled(view, {640, 320}, Qt::gray, 0.8, true),
                 name);
    }
}

void TestScreens::nothingReacts()
{
    Window w;
    for (const char *screen : {"P1", "P2"}) {
        w.click(screen == QByteArray("P1") ? "Button4" : "Button1");
        const QImage before = w.form->grab().toImage();
        const BenchState state = w.state();
        const QList<QWidget *> all = w.get(screen)->findChildren<QWidget *>();
        QVERIFY(!all.isEmpty());
        for (QWidget *c : all) {
            QCOMPARE(c->focusPolicy(), Qt::NoFocus);
            QTest::mouseClick(c, Qt::LeftButton);
            QTest::mouseClick(c, Qt::RightButton);
            QTest::mouseDClick(c, Qt::LeftButton);
            QTest::keyClick(c, Qt::Key_Space);
        }
        QVERIFY(w.get(screen)->isVisible());
        QCOMPARE(w.state().switch_on, state.switch_on);
        QCOMPARE(w.form->grab().toImage(), before);
    }
}

// The program's own faces hold only the characters it shows: every text on
// every screen is drawn from them, none from a fallback.
void TestScreens::everyTextInTheProgramsFont()
{
    Window w;
    int texts = 0;
    for (QWidget *widget : w.form->findChildren<QWidget *>()) {
        QString text;
        if (auto *l = qobject_cast<QLabel *>(widget))
            text = l->text();
        else if (auto *b = qobject_cast<QAbstractButton *>(widget))
            text = b->text();
        else if (auto *g = qobject_cast<QGroupBox *>(widget))
            text = g->title();
        else if (auto *e = qobject_cast<QLineEdit *>(widget))
            text = e->text();
        if (text.trimmed().isEmpty())
            continue;
        ++texts;
        const QByteArray what = (widget->objectName() + ": " + text).toUtf8();
        QVERIFY2(QFontInfo(widget->font()).family() == programFontFamily(), what.constData());
        const QRawFont face = QRawFont::fromFont(widget->font());
        for (const QChar c : text)
            if (!c.isSpace())
                QVERIFY2(face.supportsCharacter(c),
                         (what + " lacks " + QString(c).toUtf8()).constData());
    }
    QVERIFY(texts >= 36);
}

QTEST_MAIN(TestScreens)
#include "tst_screens.moc"
