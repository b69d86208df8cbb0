// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a screen reader is told beyond what Qt tells it by itself: the roles the
// window's parts play, a screen that has just been shown, and the outcome of
// an action, said where the student is without moving the focus.

#include <QWidget>

class QPushButton;

namespace screenreader
{
// Installs the roles of the window, its screens, its pictures, the task
// buttons and the announcer; once per program.
void installRoles();

// Called just before `screen` is shown. Qt's AT-SPI bridge tells a reader
// only that a shown widget is "showing", never that it is "visible", so a
// reader that looked at the screen while it was hidden keeps it hidden in
// its cache for good. The screen and everything on it get new accessible
// objects instead, which the reader looks at afresh.
void renewBeforeShow(QWidget *screen);

// A task button that is disabled because its task is the chosen one is heard
// as chosen (checked), not only as unavailable.
void markAsChoice(QPushButton *button);
} // namespace screenreader

// A notification that is never shown: each text given to it is spoken by a
// screen reader at once, wherever the focus is, the way a desktop
// notification is. It takes no input.
class Announcer : public QWidget
{
    Q_OBJECT
public:
    explicit Announcer(QWidget *parent);

    void announce(const QString &text);
};
