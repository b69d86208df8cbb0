// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

// Modal boxes with an OK button and the application title as caption; the
// text is shown as it stands, never as markup. `parent` is a window on the
// screen (a widget drawn inside a scene would take the box into the scene).
void showMessage(QWidget *parent, const QString &text);
void showError(QWidget *parent, const QString &text);
