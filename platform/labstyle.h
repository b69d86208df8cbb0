// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPixmap>
#include <QProxyStyle>

// Fusion, with the picture of its untitled group-box frame read by Qt's PNG
// reader alone: Fusion loads it through every image plugin (still so on Qt
// 6.4.2 and 6.8.2: tst_labstyle shows it).
class LabStyle : public QProxyStyle
{
    Q_OBJECT
public:
    LabStyle();
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;

private:
    QPixmap m_groupBoxFrame;
};
