// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCheckBox>

// A plug-key check box. mouseUp fires on the release of any mouse button that
// was pressed on the box, wherever the pointer then is, after a left click has
// toggled it; a toggle from the keyboard fires it too, so the box can never
// show a plug that the bench does not have.
class KeyBox : public QCheckBox
{
    Q_OBJECT
public:
    KeyBox(const QString &text, QWidget *parent);

signals:
    void mouseUp();

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    bool m_pressed = false;
    bool m_inRelease = false;
};
