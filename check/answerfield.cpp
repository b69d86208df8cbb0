// SPDX-License-Identifier: GPL-3.0-or-later
#include "check/answerfield.h"

#include <QAccessible>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QMetaObject>

AnswerField::AnswerField(QWidget *parent) : QLineEdit(parent)
{
    setMaxLength(kMaxLength);
    connect(this, &QLineEdit::textChanged, this, &AnswerField::tellNameIfChanged);
}

void AnswerField::setLabelledOnScreen(bool labelled)
{
    m_labelled = labelled;
    m_namedEmpty = namedEmpty();
}

QString AnswerField::spokenName() const
{
    // Orca's own word for a blank line.
    return namedEmpty() ? tr("пусто") : accessibleName();
}

bool AnswerField::namedEmpty() const
{
    return m_labelled && text().isEmpty() && !hasFocus();
}

void AnswerField::tellNameIfChanged()
{
    if (m_namedEmpty == namedEmpty())
        return;
    m_namedEmpty = !m_namedEmpty;
    QAccessibleEvent changed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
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
    // The whole name, told before the focus, which a reader then speaks with it.
    tellNameIfChanged();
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

void AnswerField::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    // Named empty again once the focus has moved on: a reader speaks a new
    // name of the object it is on.
    QMetaObject::invokeMethod(
        this, [this] { tellNameIfChanged(); }, Qt::QueuedConnection);
}
