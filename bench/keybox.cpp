// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/keybox.h"

#include <QMouseEvent>

KeyBox::KeyBox(const QString &text, QWidget *parent) : QCheckBox(text, parent)
{
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (!m_inRelease)
            emit mouseUp();
    });
}

void KeyBox::mousePressEvent(QMouseEvent *e)
{
    m_pressed = true;
    QCheckBox::mousePressEvent(e);
    // Keep every button's press here, so its release comes back to this box.
    e->accept();
}

void KeyBox::mouseReleaseEvent(QMouseEvent *e)
{
    m_inRelease = true;
    QCheckBox::mouseReleaseEvent(e);
    m_inRelease = false;
    e->accept();
    if (!m_pressed)
        return;
    if (e->buttons() == Qt::NoButton)
        m_pressed = false;
    emit mouseUp();
}
