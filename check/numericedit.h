// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QLineEdit;

// Applies the numeric key filter to a line edit: it sees each typed character
// before the field does and lets it through, changes it or swallows it. Keys
// that type nothing (arrows, Home, End, Delete, Tab) are left to the field.
class NumericKeyFilter : public QObject
{
    Q_OBJECT
public:
    static void install(QLineEdit *edit);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
