// SPDX-License-Identifier: GPL-3.0-or-later
#include "check/numericedit.h"

#include "check/numericfilter.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

// Filters key presses before a line edit acts on them: each character of the key's text goes
// through numeric::filterKey, and the outcome decides whether the event passes on, is dropped or
// is replaced by a new one.
void NumericKeyFilter::install(QLineEdit *edit)
{
    edit->installEventFilter(new NumericKeyFilter(edit));
}

bool NumericKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *edit = qobject_cast<QLineEdit *>(watched);
    auto *key = static_cast<QKeyEvent *>(event);
    const QString text = key->text();
    switch (key->key()) {
    // These keys can carry a control character as text, which filterKey would swallow.
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
        return false;
    default:
        break;
    }
    if (!edit || text.isEmpty())
        return false;

    const std::u16string current = edit->text().toStdU16String();
    QString result;
    for (QChar ch : text) {
        const char16_t c = numeric::filterKey(ch.unicode(), current);
        if (c != numeric::kSwallow)
            result.append(QChar(c));
    }
    if (result == text)
        return false;
    if (result.isEmpty())
        return true;
    // A full stop turned into a comma: hand the field the comma instead.
    QKeyEvent replaced(QEvent::KeyPress, Qt::Key_Comma, Qt::NoModifier, result);
    // The new event meets this filter again, but its comma now comes back unchanged and so reaches
    // the field.
    QCoreApplication::sendEvent(edit, &replaced);
    return true;
}
