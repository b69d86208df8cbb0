// SPDX-License-Identifier: GPL-3.0-or-later
// The answer panel's handlers of the main window.
#include "app/mainUnit.h"

#include "app/scaledwindow.h"
#include "check/answercheck.h"
#include "check/numericedit.h"
#include "platform/messages.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace
{
// WindowText is the palette role a QLabel draws its text with, so the colour changes without a
// style sheet. The label is refitted last, since the two verdicts differ in length.
void setVerdict(QLabel *label, const QColor &colour, const QString &text)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
    label->setText(text);
    label->adjustSize();
}
} // namespace

void TForm1::connectAnswers()
{
    connect(m_answers.Button6, &QPushButton::clicked, this, &TForm1::Button6Click);
    connect(m_answers.Button7, &QPushButton::clicked, this, &TForm1::Button7Click);
    connect(m_answers.Button11, &QPushButton::clicked, this, &TForm1::Button11Click);
    connect(m_answers.Button13, &QPushButton::clicked, this, &TForm1::Button13Click);
    connect(m_answers.Button14, &QPushButton::clicked, this, &TForm1::Button14Click);
    connect(m_answers.Button12, &QPushButton::clicked, this, &TForm1::Button12Click);
    // Each field owns its NumericKeyFilter as a child object, so the filters must exist before
    // this runs: connect() given a null sender only warns, and a refused key would then go untold.
    for (QLineEdit *field : {m_answers.Ed_cen, m_answers.Ed_pok, m_answers.Ed_pred})
        connect(field->findChild<NumericKeyFilter *>(), &NumericKeyFilter::refused, this,
                [this](const QString &why) {
                    const Telling telling(*this);
                    tell(why);
                });
}

// Only the reading is parsed here; the other two answers go to isCorrect() as typed. A reading
// that does not parse returns early, leaving the verdict, the transfer buttons and pass_count as
// they were.
void TForm1::Button6Click()
{
    const Telling telling(*this);
    const double expected = answer::expectedVolts(m_state.deflection);
    const QString readingText = m_answers.Ed_pok->text();
    const auto reading = answer::parseDecimal(readingText.toStdString());
    if (!reading) {
        // The conversion error's text, with the field as typed.
        showError(windowOnScreen(this),
                  tr("'%1' is not a valid floating point value.").arg(readingText));
        return;
    }
    if (answer::isCorrect(m_answers.Ed_cen->text().toStdString(), *reading,
                          m_answers.Ed_pred->text().toStdString(), expected)) {
        setVerdict(m_answers.Lbl_prav, QColor(0, 128, 0), tr("Правильно"));
        tell(tr("Правильно"));
        m_answers.transferButton(m_state.task)->setEnabled(true);
        // Counts right checks, not distinct tasks; transfer() compares it with 3.
        ++m_state.pass_count;
    } else {
        setVerdict(m_answers.Lbl_prav, QColor(255, 0, 0), tr("Неправильно"));
        tell(tr("Неправильно"));
    }
}

// Runs on the student's click and, through clearAnswers(), from the bench handlers. The sums, the
// transfer buttons and pass_count are left alone.
void TForm1::Button7Click()
{
    m_answers.Ed_cen->clear();
    m_answers.Ed_pok->clear();
    m_answers.Ed_pred->clear();
    // Not clear(): only setText tells screen readers the verdict is gone.
    m_answers.Lbl_prav->setText(QString());
    m_answers.Lbl_prav->adjustSize();
    // From code the handler that clicked says what it cleared.
    if (!m_resetFromCode) {
        const Telling telling(*this);
        tell(tr("Ответы стёрты"));
    }
}

// Copies the reading's text as it stands now, without parsing it again, so an empty field empties
// the sum and is told as such.
void TForm1::transfer(int task)
{
    const Telling telling(*this);
    const QString reading = m_answers.Ed_pok->text();
    m_answers.sumField(task)->setText(reading);
    const QString field = task == 1   ? QStringLiteral("U1")
                          : task == 2 ? QStringLiteral("U2")
                                      : QStringLiteral("U");
    tell(reading.isEmpty() ? tr("%1 пусто").arg(field) : tr("%1 = %2 В").arg(field, reading));
    // Repeated right checks can take the count past 3 before a transfer. The
    // sum row's reset is enabled first so that the focus can go there.
    const bool rowDone = m_state.pass_count >= 3;
    // Counting from 0, one right check and one transfer for each task give 1, 2, 3: the third
    // transfer finds the row done and starts the count again.
    if (rowDone) {
        m_state.pass_count = 0;
        m_answers.Button12->setEnabled(true);
    }
    QPushButton *button = m_answers.transferButton(task);
    // Must come before the button is disabled: Qt takes the focus off a disabled widget, and
    // keepFocus() would find nothing to move.
    keepFocus(button, rowDone ? m_answers.Button12 : m_answers.Button6);
    button->setEnabled(false);
}

// Besides emptying the sums, this disables the transfer buttons, so a new sum needs a fresh right
// check.
void TForm1::Button12Click()
{
    const Telling telling(*this);
    keepFocus(m_answers.Button12, m_answers.Button6);
    for (int t = 1; t <= 3; ++t) {
        m_answers.sumField(t)->clear();
        m_answers.transferButton(t)->setEnabled(false);
    }
    m_answers.Button12->setEnabled(false);
    m_state.pass_count = 0;
    tell(tr("Сумма стёрта"));
}
