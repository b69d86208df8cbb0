#include "bench/switcharea.h"

#include <QKeyEvent>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

SwitchArea::SwitchArea(QWidget *parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Выключатель"));
    showState(false);
}

void SwitchArea::showState(bool on)
{
    setChecked(on);
    setAccessibleDescription(on ? QStringLiteral("включён") : QStringLiteral("выключен"));
}

void SwitchArea::paintEvent(QPaintEvent *)
{
    if (!hasFocus())
        return;
    QStylePainter p(this);
    QStyleOptionFocusRect opt;
    opt.initFrom(this);
    p.drawPrimitive(QStyle::PE_FrameFocusRect, opt);
}

void SwitchArea::keyPressEvent(QKeyEvent *e)
{
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !e->isAutoRepeat()) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}
