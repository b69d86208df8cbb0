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

LabStyle::LabStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
    const QImage frame =
        readPng(QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png"))
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    m_groupBoxFrame = QPixmap::fromImage(frame);
    // The middle of the picture is one colour in every Fusion seen (6.4.2,
    // 6.8.2, 6.11.2): stretched over a box it gives that colour, which a fill
    // gives at a fraction of the cost (most of a first paint's drawing).
    const QRect middle =
        frame.rect().adjusted(kFrameMargin, kFrameMargin, -kFrameMargin, -kFrameMargin);
    if (middle.isEmpty())
        return;
    const QRgb first = frame.pixel(middle.topLeft());
    for (int y = middle.top(); y <= middle.bottom(); ++y)
        for (int x = middle.left(); x <= middle.right(); ++x)
            if (frame.pixel(x, y) != first)
                return;
    // Only a colour that a fill gives back exactly.
    const QColor colour = QColor::fromRgba(qUnpremultiply(first));
    if (qPremultiply(colour.rgba()) == first)
        m_frameMiddle = colour;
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
    // Fusion's own drawing, a band of rows at a time: the stretched middle of
    // the picture is then drawn by the same code, with the same rounding, but
    // each call is short enough to stay on this thread.
    const QRect frame = option->rect.adjusted(0, kUntitledTopMargin, 0, 0);
    const QMargins m(kFrameMargin, kFrameMargin, kFrameMargin, kFrameMargin);
    // Where the picture lands pixel for pixel, its one-colour middle is filled.
    const QRect middle = frame - m;
    const bool fillMiddle = m_frameMiddle.isValid() && !middle.isEmpty() &&
                            painter->deviceTransform().type() <= QTransform::TxTranslate &&
                            painter->compositionMode() == QPainter::CompositionMode_SourceOver;
    const QRegion edges = fillMiddle ? QRegion(frame).subtracted(middle) : QRegion();
    for (int top = frame.top(); top <= frame.bottom(); top += kSingleThreadBandRows) {
        const QRect band(frame.left(), top, frame.width(), kSingleThreadBandRows);
        painter->save();
        if (fillMiddle)
            painter->setClipRegion(edges.intersected(band), Qt::IntersectClip);
        else
            painter->setClipRect(band, Qt::IntersectClip);
        qDrawBorderPixmap(painter, frame, m, m_groupBoxFrame);
        painter->restore();
        if (fillMiddle)
            painter->fillRect(middle.intersected(band), m_frameMiddle);
    }
}
