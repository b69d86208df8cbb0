// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/benchcontrols.h"

#include "bench/keybox.h"
#include "bench/needletext.h"
#include "bench/surfaceview.h"
#include "bench/switcharea.h"
#include "fonts/fonts.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

// Builds the experiment screen's widgets at fixed pixel places and keeps the spoken texts of the
// needle and the diagram in step with the bench. buildBenchControls makes each widget under P3 or
// GroupBox3, whose Qt parentage owns it, and returns a struct of plain pointers that stay good
// only while those parents live. The screen starts in task 1 with the needle at zero; later
// changes go through needleAtRest and diagramFor.
QPushButton *BenchControls::taskButton(int task) const
{
    return task == 1 ? Button8 : task == 2 ? Button9 : Button10;
}

// Qt announces every set, even of the same text; a reader hears only news.
void BenchControls::needleAtRest(int offset) const
{
    const QString text = needleRestingText(offset);
    if (Img_str->accessibleName() != text)
        Img_str->setAccessibleName(text);
}

// Named with what they are, as the review reads the name alone: a bare
// «10 10» says nothing of which box is which.
void BenchControls::resistanceShown(int box, int ohms) const
{
    QLabel *l = box == 1 ? Lbl_Rm1 : Lbl_Rm2;
    l->setText(QString::number(ohms));
    l->adjustSize();
    const QString name = tr("R%1 = %2 Ом").arg(box).arg(ohms);
    if (l->accessibleName() != name)
        l->setAccessibleName(name);
}

void BenchControls::lampFor(bool lit) const
{
    const QString name = lit ? tr("Лампа горит") : tr("Лампа не горит");
    if (lampState->accessibleName() != name)
        lampState->setAccessibleName(name);
}

QString BenchControls::circuitText(int task)
{
    return task == 1   ? tr("вольтметр подключён к R1")
           : task == 2 ? tr("вольтметр подключён к R2")
                       : tr("вольтметр подключён к R1 и R2");
}

void BenchControls::diagramFor(int task) const
{
    const QString text = circuitText(task);
    if (Img_shema->accessibleDescription() != text)
        Img_shema->setAccessibleDescription(text);
}

namespace
{

// The chosen task's button is the disabled one, which Fusion greys out: at
// 1.81:1 it reads as "unavailable". Filled dark with white text it reads as
// chosen, and stands out from the panel at well over 3:1.
void lookChosenWhenDisabled(QPushButton *b)
{
    QPalette pal = b->palette();
    pal.setColor(QPalette::Disabled, QPalette::Button,
                 pal.color(QPalette::Active, QPalette::Highlight).darker(170));
    pal.setColor(QPalette::Disabled, QPalette::ButtonText, Qt::white);
    b->setPalette(pal);
}

QPushButton *taskButton(QWidget *parent, const char *name, int y, int task)
{
    auto *b = new QPushButton(BenchControls::tr("задание %1").arg(task), parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(672, y, 153, 28);
    b->setFont(programFont(24));
    b->setAccessibleName(BenchControls::tr("Задание %1").arg(task));
    lookChosenWhenDisabled(b);
    return b;
}

QLabel *resistanceLabel(QWidget *parent, const char *name, int x, int box)
{
    auto *l = new QLabel(QStringLiteral("10"), parent);
    l->setObjectName(QLatin1String(name));
    l->setFont(programFont(24, true));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, QColor(255, 0, 0));
    pal.setColor(QPalette::Window, parent->palette().color(QPalette::Window));
    l->setPalette(pal);
    l->setAutoFillBackground(true);
    // Named and described; the ohms are set with the name (resistanceShown).
    l->setAccessibleDescription(BenchControls::tr("Сопротивление %1-го реостата, Ом").arg(box));
    l->move(x, 290);
    l->adjustSize();
    return l;
}

} // namespace

BenchControls buildBenchControls(QWidget *P3, const QImage *osn, const QImage *shema,
                                 const PictureSet &pics)
{
    BenchControls c;
    c.GroupBox3 = new QGroupBox(P3);
    c.GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    c.GroupBox3->setGeometry(8, 8, 657, 490);

    // Created back to front: bench surface, click area, needle, labels.
    c.Img_osn = new SurfaceView(osn, false, c.GroupBox3);
    c.Img_osn->setObjectName(QStringLiteral("Img_osn"));
    c.Img_osn->setGeometry(8, 8, 641, 480);
    c.Img_osn->setAccessibleName(BenchControls::tr("Лабораторный стол"));

    // The meter's face as a sighted student sees it, for a screen reader's
    // review of the window; it shows nothing itself.
    auto *scale = new QWidget(c.GroupBox3);
    scale->setObjectName(QStringLiteral("VoltmeterScale"));
    scale->setGeometry(8 + 222 + 20, 8 + 10, 210, 50);
    scale->setAttribute(Qt::WA_TransparentForMouseEvents);
    scale->setAccessibleName(BenchControls::tr("Шкала вольтметра от 0 до 10 В, 40 делений, "
                                               "подписаны отметки 0, 5 и 10"));

    c.Img_vkl = new SwitchArea(c.GroupBox3);
    c.Img_vkl->setObjectName(QStringLiteral("Img_vkl"));
    c.Img_vkl->setGeometry(56, 358, 65, 60);

    c.Img_str = new QLabel(c.GroupBox3);
    c.Img_str->setObjectName(QStringLiteral("Img_str"));
    // At its logical size whatever the ratio: the sharp copy is of ratio 2.
    c.Img_str->setPixmap(
        QPixmap::fromImage(pics.forRatio(Picture::Img_str, qApp->devicePixelRatio())));
    c.Img_str->setGeometry(250, 65, 10, 42);
    c.Img_str->setAttribute(Qt::WA_TransparentForMouseEvents);
    c.Img_str->setAccessibleDescription(BenchControls::tr("Стрелка вольтметра"));
    c.needleAtRest(0);

    c.Lbl_Rm1 = resistanceLabel(c.GroupBox3, "Lbl_Rm1", 150, 1);
    c.Lbl_Rm2 = resistanceLabel(c.GroupBox3, "Lbl_Rm2", 460, 2);
    c.resistanceShown(1, 10);
    c.resistanceShown(2, 10);

    // Over the lamp's picture: where the review finds it.
    c.lampState = new QWidget(c.GroupBox3);
    c.lampState->setObjectName(QStringLiteral("LampState"));
    c.lampState->setGeometry(8 + 480, 8 + 332, 127, 142);
    c.lampState->setAttribute(Qt::WA_TransparentForMouseEvents);
    c.lampFor(false);

    c.Img_shema = new SurfaceView(shema, true, P3);
    c.Img_shema->setObjectName(QStringLiteral("Img_shema"));
    c.Img_shema->setGeometry(672, 328, 310, 165);
    c.Img_shema->setAccessibleName(BenchControls::tr("Схема цепи"));
    c.diagramFor(1);

    c.Button8 = taskButton(P3, "Button8", 16, 1);
    c.Button9 = taskButton(P3, "Button9", 48, 2);
    c.Button10 = taskButton(P3, "Button10", 80, 3);
    c.Button8->setEnabled(false);

    c.Label8 = new QLabel(BenchControls::tr("Установка сопротивления \n    R1") +
                              QString(38, QLatin1Char(' ')) + QStringLiteral("R2"),
                          P3);
    c.Label8->setObjectName(QStringLiteral("Label8"));
    c.Label8->setGeometry(669, 116, 300, 53);
    c.Label8->setFont(programFont(16, true, true));
    c.Label8->setWordWrap(true);
    c.Label8->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    for (int box = 1; box <= 2; ++box) {
        for (int n = 1; n <= 4; ++n) {
            auto *k = new KeyBox(BenchControls::tr("ключ %1").arg(n), P3);
            k->setObjectName(QStringLiteral("CB%1_%2").arg(box).arg(n));
            k->setGeometry(box == 1 ? 672 : 848, 160 + 24 * (n - 1), box == 1 ? 89 : 97, 17);
            k->setFont(programFont(16, true, true));
            k->setAccessibleName(BenchControls::tr("Ключ %1 реостата %2").arg(n).arg(box));
            // The box's sections, 1, 2, 2 and 5 Ω, are marked under its slots.
            static constexpr int kSectionOhms[4] = {1, 2, 2, 5};
            k->setAccessibleDescription(
                BenchControls::tr("замыкает секцию %1 Ом").arg(kSectionOhms[n - 1]));
            c.keys[box - 1][n - 1] = k;
        }
    }
    return c;
}
