// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/switcharea.h"

#include <QKeyEvent>
#include <QPainter>

SwitchArea::SwitchArea(QWidget *parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    // Reached with Tab; a mouse click does not leave a frame on the bench.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(tr("Выключатель"));
    showState(false);
}

void SwitchArea::showState(bool on)
{
    setChecked(on);
    // Every redraw comes here; Qt would announce the same state each time.
    const QString state = on ? tr("включён") : tr("выключен");
    if (accessibleDescription() != state)
        setAccessibleDescription(state);
}

void SwitchArea::paintEvent(QPaintEvent *)
{
    if (!hasFocus())
        return;
    QPainter p(this);
    QPen pen(palette().color(QPalette::Highlight), 2, Qt::DashLine);
    p.setPen(pen);
    p.drawRect(rect().adjusted(1, 1, -2, -2));
}

void SwitchArea::keyPressEvent(QKeyEvent *e)
{
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !e->isAutoRepeat()) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}
