// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QGraphicsView>

class DisplayMode;
class QGraphicsProxyWidget;

// The top-level window where the main window must be shown smaller than its
// own size: Qt's widgets paint nothing finer than one device pixel per pixel,
// so the main window is drawn into a scene and scaled evenly here. This window
// stands for it: its caption and icon, its close box, its place on the output.
class ScaledWindow : public QGraphicsView
{
    Q_OBJECT
public:
    // `content` is a top-level widget of fixed size, not yet shown; it stays
    // the caller's and must outlive this window.
    ScaledWindow(QWidget &content, double scale, const DisplayMode &display);
    ~ScaledWindow() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget &m_content;
    const DisplayMode &m_display;
    QGraphicsProxyWidget *m_proxy = nullptr;
    bool m_placed = false;
    bool m_closing = false;
};

// The window on the screen that shows `widget`: the one it is drawn scaled in,
// or its own. A box opened for the main window belongs to it, a window of its
// own rather than one drawn into the scene.
QWidget *windowOnScreen(QWidget *widget);
