// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/messages.h"

#include "platform/apptitle.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMessageBox>

namespace
{
// A window drawn scaled inside a view has no window of its own on the screen:
// its boxes belong to the view's, as windows of their own, not drawn into it.
QWidget *onScreenOwner(QWidget *parent)
{
    for (QWidget *w = parent; w; w = w->parentWidget())
        if (const QGraphicsProxyWidget *proxy = w->graphicsProxyWidget())
            if (proxy->scene() && !proxy->scene()->views().isEmpty())
                return proxy->scene()->views().constFirst()->window();
    return parent;
}

void showBox(QWidget *parent, QMessageBox::Icon icon, const QString &text)
{
    QMessageBox box(icon, applicationTitle(), text, QMessageBox::Ok, onScreenOwner(parent));
    // The text can hold what the student typed or pasted: shown as typed,
    // never read as markup (which could load any file named in it).
    box.setTextFormat(Qt::PlainText);
    box.setObjectName(icon == QMessageBox::Critical ? QStringLiteral("errorBox")
                                                    : QStringLiteral("messageBox"));
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}
} // namespace

void showMessage(QWidget *parent, const QString &text)
{
    showBox(parent, QMessageBox::NoIcon, text);
}

void showError(QWidget *parent, const QString &text)
{
    showBox(parent, QMessageBox::Critical, text);
}
