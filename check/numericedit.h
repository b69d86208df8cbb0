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
    static NumericKeyFilter *install(QLineEdit *edit);

signals:
    // A visible character was not taken: swallowed, or the field is full.
    // `why` says so in words, for a screen reader, whose key echo has
    // already spoken the key as if it were typed.
    void refused(const QString &why);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
