// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/fieldaccessible.h"

#include "check/answerfield.h"

#include <QAccessibleWidget>

namespace
{

// Keeps no copy of the text, cursor or selection: each call asks the field or changes it, so the
// answers cannot go stale. Offsets count characters from 0, and the end of a range is the place
// after its last character.
class FieldAccessible : public QAccessibleWidget,
                        public QAccessibleTextInterface,
                        public QAccessibleEditableTextInterface
{
public:
    explicit FieldAccessible(AnswerField *f) : QAccessibleWidget(f, QAccessible::EditableText) {}

    // The cast holds because the constructor takes nothing but an AnswerField.
    AnswerField *field() const { return static_cast<AnswerField *>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return field()->text();
        if (t == QAccessible::Name)
            return field()->spokenName();
        return QAccessibleWidget::text(t);
    }

    void setText(QAccessible::Text t, const QString &text) override
    {
        // Only the value is the field's to change, and only while it is not read-only; other kinds
        // of text go to the base class.
        if (t != QAccessible::Value) {
            QAccessibleWidget::setText(t, text);
            return;
        }
        if (!field()->isReadOnly())
            field()->setText(text);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // As Qt's own line edit: editable, and read-only besides where so.
        s.editable = true;
        s.readOnly = field()->isReadOnly();
        s.selectableText = true;
        return s;
    }

    // Each cast names its base class because the result is a void pointer: with several bases
    // their parts lie at different addresses, and a plain "this" would be read as the wrong one.
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (t == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // The text has no attributes: one run over all of it.
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        // Whatever the offset, the answer is the same run: 0 to 4 for "0,25".
        Q_UNUSED(offset);
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

    void addSelection(int startOffset, int endOffset) override
    {
        // There is one selection at most, with index 0, so adding one replaces it.
        setSelection(0, startOffset, endOffset);
    }
    int cursorPosition() const override { return field()->cursorPosition(); }
    QRect characterRect(int offset) const override
    {
        // The field answers in its own coordinates and a screen reader works in the screen's. A
        // null rectangle is passed on unmoved, so that it gets no place on the screen.
        const QRect r = field()->characterRect(offset);
        return r.isNull() ? r : QRect(field()->mapToGlobal(r.topLeft()), r.size());
    }
    int selectionCount() const override { return field()->hasSelectedText() ? 1 : 0; }
    int offsetAtPoint(const QPoint &point) const override
    {
        return field()->cursorPositionAt(field()->mapFromGlobal(point));
    }
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        // The zeros set above stand when there is nothing to report. With "25" selected in "0,25"
        // the range is 2 to 4.
        if (selectionIndex != 0 || !field()->hasSelectedText())
            return;
        *startOffset = field()->selectionStart();
        *endOffset = *startOffset + int(field()->selectedText().size());
    }
    QString text(int startOffset, int endOffset) const override
    {
        // A length of -1 means "to the end" to mid(), so without this check a range of 3 to 2 in
        // "0,25" would return "5".
        if (startOffset > endOffset)
            return {};
        return field()->text().mid(startOffset, endOffset - startOffset);
    }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex == 0)
            field()->deselect();
    }
    void setCursorPosition(int position) override { field()->setCursorPosition(position); }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        // The field takes a start and a length, not an end: 2 to 4 becomes start 2, length 2.
        if (selectionIndex == 0)
            field()->setSelection(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(field()->text().size()); }
    void scrollToSubstring(int startIndex, int endIndex) override
    {
        Q_UNUSED(startIndex);
        // The cursor itself is moved, to the end of the range, so a scroll also changes where
        // typing goes on.
        field()->setCursorPosition(endIndex);
    }

    // Changes from a screen reader go where typing goes, not round the filter:
    // as a paste does.
    void deleteText(int startOffset, int endOffset) override
    {
        replaceText(startOffset, endOffset, QString());
    }
    void insertText(int offset, const QString &text) override { replaceText(offset, offset, text); }
    void replaceText(int startOffset, int endOffset, const QString &text) override
    {
        // Deleting and inserting both come through here, so this one check covers all three.
        if (field()->isReadOnly())
            return;
        // The whole new text is built first and set in one step: replacing 2 to 4 of "0,25" with
        // "5" sets "0,5".
        field()->setText(field()->text().replace(startOffset, endOffset - startOffset, text));
    }
};

} // namespace

QAccessibleInterface *fieldAccessible(AnswerField *field)
{
    // Nothing here keeps the new object; it passes to the caller.
    return new FieldAccessible(field);
}
