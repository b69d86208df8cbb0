// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/screenreader.h"

#include "app/fieldaccessible.h"
#include "check/answerfield.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QPushButton>

namespace
{

const char *const kChoiceProperty = "voltlabChoice";

// A task button: one of three, and the disabled one is the chosen task, so
// a reader hears the row as radio buttons, the chosen one checked.
class ChoiceAccessible : public QAccessibleWidget
{
public:
    explicit ChoiceAccessible(QPushButton *b) : QAccessibleWidget(b, QAccessible::RadioButton) {}

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = !widget()->isEnabled();
        return s;
    }

    QStringList actionNames() const override
    {
        if (!widget()->isEnabled())
            return QAccessibleWidget::actionNames();
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &action) override
    {
        if (action == pressAction() && widget()->isEnabled())
            static_cast<QPushButton *>(widget())->click();
        else
            QAccessibleWidget::doAction(action);
    }
};

// Qt tells a reader that a button's "enabled" changed, and nothing of its
// "checked": a reader would keep the task it first saw as the chosen one.
class ChoiceWatcher : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::EnabledChange && QAccessible::isActive()) {
            QAccessible::State changed;
            changed.checked = true;
            QAccessibleStateChangeEvent told(watched, changed);
            QAccessible::updateAccessibility(&told);
        }
        return false;
    }
};

class AnnouncerAccessible : public QAccessibleWidget
{
public:
    explicit AnnouncerAccessible(QWidget *w) : QAccessibleWidget(w, QAccessible::Notification) {}
};

// A plain QWidget reaches screen readers as a filler; the main window must be a
// window, the three screens panes and the pictures graphics, for them to find
// their way around.
QAccessibleInterface *roles(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *w = static_cast<QWidget *>(object);
    if (className == QLatin1String("TForm1"))
        return new QAccessibleWidget(w, QAccessible::Window);
    if (className == QLatin1String("QFrame") && w->parentWidget() &&
        w->parentWidget()->inherits("TForm1"))
        return new QAccessibleWidget(w, QAccessible::Pane);
    // A reader calls the pictures pictures, as it does a label showing one.
    if (className == QLatin1String("PictureView"))
        return new QAccessibleWidget(w, QAccessible::Graphic);
    if (className == QLatin1String("Announcer"))
        return new AnnouncerAccessible(w);
    if (className == QLatin1String("AnswerField"))
        return fieldAccessible(static_cast<AnswerField *>(w));
    if (className == QLatin1String("QPushButton") && w->property(kChoiceProperty).toBool())
        return new ChoiceAccessible(static_cast<QPushButton *>(w));
    return nullptr;
}

void forget(QObject *object)
{
    if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

} // namespace

namespace screenreader
{

void installRoles()
{
    static const bool installed = [] {
        QAccessible::installFactory(roles);
        return true;
    }();
    Q_UNUSED(installed);
}

void renewBeforeShow(QWidget *screen)
{
    // Without a reader there are no accessible objects to renew.
    if (!QAccessible::isActive() || screen->isVisible())
        return;
    const QList<QWidget *> inside = screen->findChildren<QWidget *>();
    for (QWidget *w : inside)
        forget(w);
    forget(screen);
}

void markAsChoice(QPushButton *button)
{
    button->setProperty(kChoiceProperty, true);
    button->installEventFilter(new ChoiceWatcher(button));
    // Qt may have made the plain button's object already.
    if (QAccessible::isActive())
        forget(button);
}

} // namespace screenreader

Announcer::Announcer(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Announcer"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 0, 0);
}

void Announcer::announce(const QString &text)
{
    if (!QAccessible::isActive())
        return;
    // The name first, so that the reader reads the new text when told.
    setAccessibleName(text);
    QAccessibleEvent shown(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}
