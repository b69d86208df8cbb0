// SPDX-License-Identifier: GPL-3.0-or-later
#include "check/answerfield.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QMetaObject>

AnswerField::AnswerField(QWidget *parent) : QLineEdit(parent)
{
    setMaxLength(kMaxLength);
}

QRect AnswerField::characterRect(int offset) const
{
    const QString t = displayText();
    if (offset < 0 || offset >= t.size())
        return {};
    // The cursor's rectangle is the one place Qt gives, scrolling included;
    // the character is found from there by the widths of the text between.
    const QFontMetrics fm(font());
    const QRect caret = cursorRect();
    const int cursorX = caret.center().x();
    const int x = cursorX + fm.horizontalAdvance(t.left(offset)) -
                  fm.horizontalAdvance(t.left(cursorPosition()));
    return QRect(x, caret.top(), fm.horizontalAdvance(t.at(offset)), caret.height());
}

void AnswerField::focusInEvent(QFocusEvent *e)
{
    const Qt::FocusReason reason = e->reason();
    if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason &&
        reason != Qt::ShortcutFocusReason) {
        QLineEdit::focusInEvent(e);
        return;
    }
    QFocusEvent withoutSelecting(QEvent::FocusIn, Qt::OtherFocusReason);
    QLineEdit::focusInEvent(&withoutSelecting);
    // Queued: Qt sends the focus to screen readers once this returns.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (hasFocus() && !hasSelectedText())
                selectAll();
        },
        Qt::QueuedConnection);
}
