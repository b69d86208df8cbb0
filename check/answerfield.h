// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLineEdit>

// A numeric field of the answer panel. Tab selects its text, as in any line
// edit, but only once the focus has been told to a screen reader: Qt selects
// inside the focus-in, before it sends the focus, so a reader first hears of
// a caret in a field that already says "focused". Orca then takes the field
// for the focus without a word and stays silent when the focus comes (seen
// whenever it had not looked at the field before, as on a fresh start).
class AnswerField : public QLineEdit
{
    Q_OBJECT
public:
    // Far more than any reading needs (a pasted slip still shows whole in
    // the error box); a field of any length makes every key cost more.
    static constexpr int kMaxLength = 32;

    explicit AnswerField(QWidget *parent);

    // Where the character at `offset` is drawn, in the field's coordinates.
    QRect characterRect(int offset) const;

protected:
    void focusInEvent(QFocusEvent *e) override;
};
