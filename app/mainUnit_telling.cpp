// SPDX-License-Identifier: GPL-3.0-or-later
// What the main window tells a screen reader of the outcome of each action.
#include "app/mainUnit.h"

#include "app/screenreader.h"
#include "bench/needletext.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TForm1::Telling::Telling(TForm1 &f) : form(f)
{
    ++form.m_tellingDepth;
}

// Only the outermost Telling speaks. When keyMouseUp() runs Img_vklClick(), the depth goes 1, 2, 1
// and the inner end returns here. Phrases "A" and "B" become "A. B.", and the list is emptied even
// without an announcer.
TForm1::Telling::~Telling()
{
    if (--form.m_tellingDepth > 0 || form.m_told.isEmpty())
        return;
    const QString text = form.m_told.join(QStringLiteral(". ")) + QLatin1Char('.');
    form.m_told.clear();
    if (form.m_announcer)
        form.m_announcer->announce(text);
}

// A phrase told twice within one action is kept once, at its first place.
void TForm1::tell(const QString &phrase)
{
    if (!m_told.contains(phrase))
        m_told << phrase;
}

QString TForm1::needleAndLamp() const
{
    const QString lamp = m_state.switch_on == 1 ? tr("Цепь замкнута, лампа горит")
                                                : tr("Цепь разомкнута, лампа не горит");
    const int offset = m_bench.Img_str->x() - m_state.needle_base;
    return lamp + QStringLiteral(", ") + needleRestingText(offset);
}

void TForm1::clearAnswers()
{
    // Looked at before the click, which empties all four.
    const bool anything =
        !m_answers.Ed_cen->text().isEmpty() || !m_answers.Ed_pok->text().isEmpty() ||
        !m_answers.Ed_pred->text().isEmpty() || !m_answers.Lbl_prav->text().isEmpty();
    // click() runs Button7Click() before it returns, so the flag covers just that call.
    m_resetFromCode = true;
    m_answers.Button7->click();
    m_resetFromCode = false;
    if (anything)
        tell(tr("Ответы стёрты"));
}

void TForm1::keepFocus(QWidget *leaving, QWidget *to)
{
    if (leaving->hasFocus() && to->isEnabled())
        to->setFocus(Qt::OtherFocusReason);
}
