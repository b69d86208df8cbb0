// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPixmap>
#include <QProxyStyle>

// Fusion, with its untitled group-box frame drawn without scaling it whole.
// Fusion stretches the middle of a 98 × 38 frame picture over the whole box,
// which sends a large box through the scaled-image path that starts Qt's
// drawing threads, and loads the picture through every image plugin (both
// still so on Qt 6.4.2 and 6.8.2: tst_labstyle shows it). Here the picture is
// read by Qt's PNG reader alone and the frame is drawn in bands of rows.
// Check boxes get a frame dark enough to be seen at 3:1 or more.
class LabStyle : public QProxyStyle
{
    Q_OBJECT
public:
    LabStyle();
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;

private:
    void drawCheckBoxIndicator(const QStyleOption *option, QPainter *painter,
                               const QWidget *widget) const;

    QPixmap m_groupBoxFrame;
};
