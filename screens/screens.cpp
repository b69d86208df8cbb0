// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/screens.h"

#include "fonts/fonts.h"
#include "platform/layout.h"
#include "screens/pictureview.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QStringList>

// Fills two pages with fixed content, placing child widgets by pixel position inside a group box
// or on the page itself. Nothing is returned: the Qt parent owns what is built, and the object
// names are the way to find a control later. The texts are kept as source strings that are only
// marked for translation; the lookup in the "Screens" context happens while a screen is being
// built, so a translator installed afterwards does not change labels that already exist.
const char *const kAimText = QT_TRANSLATE_NOOP(
    "Screens",
    "Цель работы: измерить напряжение на участке цепи, состоящем из двух последовательно "
    "соединенных спиралей, и сравнить его с напряжением на концах каждой спирали.");

// The order here is the order on screen, as the lines are joined from first to last. The size must
// agree with the extern declaration in the header.
const char *const kInstructionLines[7] = {
    QT_TRANSLATE_NOOP(
        "Screens",
        "Предполагается измерить напряжение на первой спирали U1, на второй спирали U2 и на двух "
        "спиралях вместе U."),
    QT_TRANSLATE_NOOP("Screens", "Теория предсказывает следующее соотношение: U=U1+U2."),
    QT_TRANSLATE_NOOP("Screens",
                      "1. Установите с помощью ключей сопротивление первого и второго реостатов."),
    QT_TRANSLATE_NOOP("Screens", "2. Запустите задания 1, 2 и 3."),
    QT_TRANSLATE_NOOP("Screens", "3. В каждом задании определите напряжение с помощью вольтметра."),
    QT_TRANSLATE_NOOP("Screens", "4. Убедитесь в справедливости U=U1+U2."),
    QT_TRANSLATE_NOOP(
        "Screens",
        "5. Вывод:  напряжение на концах двух соединенных последовательно проводников равно сумме "
        "напряжений на каждом из них."),
};

namespace
{

// A white rectangle outlined in the active title bar's colour.
class Shape : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    // A 1 px pen draws one pixel beyond the rectangle's width and height. Taking 1 off both keeps
    // the right and bottom edges inside the widget: at 244 x 246 the outline covers columns 0 to
    // 243 and rows 0 to 245.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(QPen(palette().color(QPalette::Active, QPalette::Highlight), 1));
        p.setBrush(Qt::white);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

// The size comes from the ordinary picture even where a sharp copy is given, so the layout is the
// same whichever of the two gets drawn.
PictureView *picture(QWidget *parent, const char *name, const PictureSet &pics, Picture which,
                     QPoint at)
{
    auto *v = new PictureView(pics.get(which), pics.sharp(which), parent);
    v->setObjectName(QLatin1String(name));
    v->setGeometry(QRect(at, pics.get(which).size()));
    return v;
}

// Plain text is set explicitly, since QLabel would otherwise guess and could take a text for
// markup. Wrapping stays off unless the caller turns it on. An empty rectangle is passed where
// placeLabel is given the position instead.
QLabel *text(QWidget *parent, const char *name, const QString &s, QRect geometry, const QFont &font)
{
    auto *l = new QLabel(s, parent);
    l->setObjectName(QLatin1String(name));
    l->setTextFormat(Qt::PlainText);
    l->setFont(font);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setGeometry(geometry);
    return l;
}

} // namespace

void buildTitleScreen(QWidget *P1, const PictureSet &pics)
{
    placeLabel(text(P1, "Label1", QCoreApplication::translate("Screens", "Лабораторная работа"), {},
                    programFont(21)),
               {144, 16, 215, 24});

    auto *g = new QGroupBox(P1);
    g->setObjectName(QStringLiteral("GroupBox2"));
    g->setGeometry(8, 104, 977, 385);
    // Untitled, but Fusion measures its title all the same, in the box's own
    // font: in the navigation row's, which the first paint loads anyway, the
    // window is shown without loading the form's 11 px font first.
    g->setFont(programFont(16));

    // Siblings stack in the order they are made, so the shape has to come before Image2, which
    // starts at (85, 13) inside the shape's area from (80, 8). Made later, the white fill would
    // cover the picture.
    auto *shape = new Shape(g);
    shape->setObjectName(QStringLiteral("Shape1"));
    shape->setGeometry(80, 8, 244, 246);

    picture(g, "Image1", pics, Picture::Image1, {352, 18})
        ->setAccessibleName(QCoreApplication::translate(
            "Screens", "Измерение напряжения на различных участках электрической цепи"));
    picture(g, "Image2", pics, Picture::Image2, {85, 13})
        ->setAccessibleName(QCoreApplication::translate("Screens", "Вольтметр"));
}

void buildProcedureScreen(QWidget *P2, const PictureSet &pics)
{
    auto *g = new QGroupBox(P2);
    g->setObjectName(QStringLiteral("GroupBox1"));
    g->setGeometry(8, 8, 977, 601);

    QLabel *heading = text(g, "Label3", QCoreApplication::translate("Screens", "Ход работы:"), {},
                           programFont(21, false, true));
    placeLabel(heading, {16, 16, 130, 24});
    // QLabel draws its text in WindowText. Changing a copy of the label's palette leaves the other
    // roles as they were.
    QPalette pal = heading->palette();
    pal.setColor(QPalette::WindowText, QColor(0, 0, 255));
    heading->setPalette(pal);

    // This label reaches down to y 312, over the diagrams that start at y 96. It is made first so
    // that they lie above it, and its wrapped text has the 56 px from y 40 to 96 to itself.
    QLabel *aim = text(g, "Label9", QCoreApplication::translate("Screens", kAimText),
                       {8, 40, 961, 273}, programFont(19));
    aim->setWordWrap(true);

    picture(g, "Img_sh1", pics, Picture::Img_sh1, {16, 96})
        ->setAccessibleName(
            QCoreApplication::translate("Screens", "Схема: вольтметр подключён к R1"));
    picture(g, "Img_sh2", pics, Picture::Img_sh2, {320, 96})
        ->setAccessibleName(
            QCoreApplication::translate("Screens", "Схема: вольтметр подключён к R2"));
    picture(g, "Img_sh3", pics, Picture::Img_sh3, {624, 96})
        ->setAccessibleName(
            QCoreApplication::translate("Screens", "Схема: вольтметр подключён к R1 и R2"));

    // Lines are translated one at a time, as they were marked; the joined string would match no
    // entry.
    QStringList lines;
    for (const char *line : kInstructionLines)
        lines << QCoreApplication::translate("Screens", line);
    QLabel *steps =
        text(g, "Label10", lines.join(QLatin1Char('\n')), {8, 320, 953, 201}, programFont(19));
    steps->setWordWrap(true);
}

#include "screens.moc"
