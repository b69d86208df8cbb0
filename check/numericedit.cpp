// SPDX-License-Identifier: GPL-3.0-or-later
#include "check/numericedit.h"

#include "check/numericfilter.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

NumericKeyFilter *NumericKeyFilter::install(QLineEdit *edit)
{
    // The field is the filter's parent, so Qt deletes the filter together with it.
    auto *filter = new NumericKeyFilter(edit);
    edit->installEventFilter(filter);
    return filter;
}

bool NumericKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *edit = qobject_cast<QLineEdit *>(watched);
    auto *key = static_cast<QKeyEvent *>(event);
    const QString text = key->text();
    switch (key->key()) {
    // These keys can carry a control character as their text, which the filter below would
    // swallow, so they are let through before the text is looked at.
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
    // A shortcut (Ctrl+A, say) is not typing, whatever text it carries.
    bool visible = false;
    if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        for (QChar ch : text)
            visible = visible || ch.isPrint();
    // Nothing is left to type, so returning true keeps the event from the field. A control
    // character swallowed here, such as Enter's, goes without a signal because it is not
    // printable.
    if (result.isEmpty()) {
        if (visible)
            emit refused(text.contains(u',') || text.contains(u'.')
                             ? tr("Не принято: запятая уже есть")
                             : tr("Не принято: только цифры и запятая"));
        return true;
    }
    // A selection makes room because typing replaces it, and a backspace only shortens the text,
    // so neither counts as full.
    const bool full = edit->maxLength() > 0 && edit->text().size() >= edit->maxLength() &&
                      !edit->hasSelectedText() && result != QString(QChar(numeric::kBackspace));
    if (full && visible)
        emit refused(tr("Не принято: поле заполнено"));
    if (result == text)
        return false;
    // A full stop turned into a comma: hand the field the comma instead.
    QKeyEvent replaced(QEvent::KeyPress, Qt::Key_Comma, Qt::NoModifier, result);
    // This event passes through this same filter again. A "." typed after "3" comes back as ",",
    // which filterKey leaves unchanged, so the second pass returns false and the field receives
    // it.
    QCoreApplication::sendEvent(edit, &replaced);
    return true;
}
