// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/labstyle.h"

#include "platform/qtdrawing.h"

#include <QGroupBox>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <qdrawutil.h>

namespace
{
// As Fusion: the frame's corners and edges are 6 px; an untitled box's frame
// starts 3 px below the top up to Qt 6.7 (seen on 6.4.2), at the top from 6.8
// (seen on 6.8.2).
constexpr int kFrameMargin = 6;
constexpr int kUntitledTopMargin = QT_VERSION < QT_VERSION_CHECK(6, 8, 0) ? 3 : 0;
} // namespace

LabStyle::LabStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))),
      m_groupBoxFrame(QPixmap::fromImage(readPng(
          QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png"))))
{
}

// Fusion frames a check box in its window colour darkened, 1.65:1 against the
// white box and the panel around it: too faint to find for a student who sees
// poorly. Drawn from a darker window colour the frame is #646464, above 5:1
// against both; the focus still frames it in the highlight.
void LabStyle::drawCheckBoxIndicator(const QStyleOption *option, QPainter *painter,
                                     const QWidget *widget) const
{
    const auto *box = qstyleoption_cast<const QStyleOptionButton *>(option);
    if (!box) {
        QProxyStyle::drawPrimitive(PE_IndicatorCheckBox, option, painter, widget);
        return;
    }
    QStyleOptionButton darker = *box;
    darker.palette.setColor(QPalette::Window, QColor(128, 128, 128));
    QProxyStyle::drawPrimitive(PE_IndicatorCheckBox, &darker, painter, widget);
}

void LabStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                             QPainter *painter, const QWidget *widget) const
{
    if (element == PE_IndicatorCheckBox) {
        drawCheckBoxIndicator(option, painter, widget);
        return;
    }
    const auto *box = qobject_cast<const QGroupBox *>(widget);
    // Titled or checkable boxes place the frame by their title; Fusion draws those.
    if (element != PE_FrameGroupBox || !box || box->isCheckable() || !box->title().isEmpty() ||
        m_groupBoxFrame.isNull()) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // Fusion's own drawing, a band of rows at a time: each call is short enough
    // to stay on this thread.
    const QRect frame = option->rect.adjusted(0, kUntitledTopMargin, 0, 0);
    const QMargins m(kFrameMargin, kFrameMargin, kFrameMargin, kFrameMargin);
    for (int top = frame.top(); top <= frame.bottom(); top += kSingleThreadBandRows) {
        painter->save();
        painter->setClipRect(QRect(frame.left(), top, frame.width(), kSingleThreadBandRows),
                             Qt::IntersectClip);
        qDrawBorderPixmap(painter, frame, m, m_groupBoxFrame);
        painter->restore();
    }
}
