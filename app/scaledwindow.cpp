// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/scaledwindow.h"

#include "app/windowplacement.h"

#include <QCloseEvent>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>

ScaledWindow::ScaledWindow(QWidget &content, double scale, const DisplayMode &display)
    : m_content(content), m_display(display)
{
    setWindowFlags(content.windowFlags());
    setWindowTitle(content.windowTitle());
    setWindowIcon(content.windowIcon());

    const QSize size(qRound(content.width() * scale), qRound(content.height() * scale));
    auto *scene = new QGraphicsScene(this);
    m_proxy = scene->addWidget(&content);
    m_proxy->setScale(scale);
    scene->setSceneRect(0, 0, size.width(), size.height());
    scene->setBackgroundBrush(content.palette().window());
    setScene(scene);

    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                   QPainter::SmoothPixmapTransform);
    setFixedSize(size);
    content.installEventFilter(this);
}

ScaledWindow::~ScaledWindow()
{
    m_content.removeEventFilter(this);
    // The main window is the caller's: out of the scene before the scene goes.
    m_content.hide();
    m_proxy->setWidget(nullptr);
}

bool ScaledWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_content) {
        switch (event->type()) {
        case QEvent::WindowTitleChange:
            setWindowTitle(m_content.windowTitle());
            break;
        case QEvent::WindowIconChange:
            setWindowIcon(m_content.windowIcon());
            break;
        case QEvent::Hide:
            // Closed by its own button or by a signal: this window goes with it.
            if (m_content.isHidden() && !m_closing)
                close();
            break;
        default:
            break;
        }
    }
    return QGraphicsView::eventFilter(watched, event);
}

void ScaledWindow::closeEvent(QCloseEvent *event)
{
    // The close box closes the main window as its own would.
    m_closing = true;
    const bool closed = m_content.isHidden() || m_content.close();
    m_closing = false;
    event->setAccepted(closed);
}

void ScaledWindow::showEvent(QShowEvent *event)
{
    QGraphicsView::showEvent(event);
    if (m_placed)
        return;
    m_placed = true;
    // The frame a window manager commonly draws, until the real one is known.
    centreOnOutputWhenMapped(this, m_display, size() + QSize(16, 38));
}

QWidget *windowOnScreen(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget())
        if (const QGraphicsProxyWidget *proxy = w->graphicsProxyWidget())
            if (proxy->scene() && !proxy->scene()->views().isEmpty())
                return proxy->scene()->views().constFirst()->window();
    return widget;
}
