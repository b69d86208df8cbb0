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

    // The field stands between a label and a unit shown on the screen, which
    // its accessible name repeats for the moment it has the focus. A screen
    // reader's review reads those two on their own; it reads an empty field
    // by its name, so the name then says only that the field is empty.
    void setLabelledOnScreen(bool labelled);
    // What a screen reader is told the field is called now.
    QString spokenName() const;

protected:
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    bool namedEmpty() const;
    // Tells a screen reader the name, where it is not the one last told.
    void tellNameIfChanged();

    bool m_labelled = false;
    bool m_namedEmpty = false;
};
