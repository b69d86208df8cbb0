// SPDX-License-Identifier: GPL-3.0-or-later
#include "check/answerfield.h"

#include <QAccessible>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QMetaObject>

AnswerField::AnswerField(QWidget *parent) : QLineEdit(parent)
{
    setMaxLength(kMaxLength);
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (m_namedEmpty != (spokenName() != accessibleName()))
            tellNameChanged();
    });
}

void AnswerField::setLabelledOnScreen(bool labelled)
{
    m_labelled = labelled;
    m_namedEmpty = spokenName() != accessibleName();
}

QString AnswerField::spokenName() const
{
    // Orca's own word for a blank line.
    if (m_labelled && text().isEmpty() && !hasFocus())
        return tr("пусто");
    return accessibleName();
}

void AnswerField::tellNameChanged()
{
    m_namedEmpty = spokenName() != accessibleName();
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
    if (m_namedEmpty)
        tellNameChanged();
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
        this,
        [this] {
            if (!hasFocus() && m_namedEmpty != (spokenName() != accessibleName()))
                tellNameChanged();
        },
        Qt::QueuedConnection);
}
