// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractButton>

// The click area over the switch picture: shows nothing but a focus frame, and
// is a checkable button to the keyboard and to screen readers (checked = on).
class SwitchArea : public QAbstractButton
{
    Q_OBJECT
public:
    explicit SwitchArea(QWidget *parent);
    void showState(bool on);

protected:
    void paintEvent(QPaintEvent *) override;
    void keyPressEvent(QKeyEvent *e) override;
    void nextCheckState() override {}
};
