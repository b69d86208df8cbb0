// SPDX-License-Identifier: GPL-3.0-or-later
#include "check/answerpanel.h"

#include "check/answerfield.h"
#include "check/numericedit.h"
#include "fonts/fonts.h"
#include "platform/layout.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Tasks 1 and 2 have their own button, and every other value, not just 3, falls through to
// Button14. The task number is not range-checked here, so a caller passing 0 gets the third
// column.
QPushButton *AnswerPanel::transferButton(int task) const
{
    return task == 1 ? Button11 : task == 2 ? Button13 : Button14;
}

// Must keep the same task mapping as transferButton(), so that the button and the field of one
// task share a column: task 2 gives Button13 and Edit2, both at x = 728.
QLineEdit *AnswerPanel::sumField(int task) const
{
    return task == 1 ? Edit1 : task == 2 ? Edit2 : Edit3;
}

namespace
{

// The parent owns the label. The object name matters beyond debugging, since findChild() looks
// widgets up by it.
QLabel *label(QWidget *parent, const char *name, const QString &text, QRect geometry)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setFont(programFont(16, true, true));
    placeLabel(l, geometry);
    return l;
}

// Returned as a QLineEdit but always created as an AnswerField; buildAnswerPanel() relies on that
// when it static_casts the three answer fields back.
QLineEdit *edit(QWidget *parent, const char *name, int x, int y, const QString &accessible)
{
    auto *e = new AnswerField(parent);
    e->setObjectName(QLatin1String(name));
    e->setGeometry(x, y, 49, 26);
    e->setFont(programFont(16, true, true));
    e->setAccessibleName(accessible);
    e->setTextMargins(0, 0, 0, 0);
    NumericKeyFilter::install(e);
    return e;
}

// The accessible name is separate from the text because a caption such as "^" tells a screen
// reader nothing.
QPushButton *button(QWidget *parent, const char *name, const QString &text, QRect geometry,
                    const QFont &font, const QString &accessible)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(geometry);
    b->setFont(font);
    b->setAccessibleName(accessible);
    // In a dialog, an auto-default button would be pressed by Enter while it has the focus.
    b->setAutoDefault(false);
    return b;
}

// The sum row is disabled but is read all the same (it shows U1 + U2 = U):
// its text keeps the window-text colour rather than the greyed one.
void keepTextReadable(QLineEdit *e)
{
    QPalette pal = e->palette();
    // Only the Disabled group changes. The colour is read from the Active group, as the disabled
    // one may already be greyed.
    pal.setColor(QPalette::Disabled, QPalette::Text,
                 pal.color(QPalette::Active, QPalette::WindowText));
    e->setPalette(pal);
}

} // namespace

// The returned struct holds plain pointers into P3's widget tree, so they are valid only as long
// as P3 keeps the group box. Child coordinates are relative to that box.
AnswerPanel buildAnswerPanel(QWidget *P3)
{
    AnswerPanel a;
    a.GroupBox4 = new QGroupBox(P3);
    a.GroupBox4->setObjectName(QStringLiteral("GroupBox4"));
    a.GroupBox4->setGeometry(8, 504, 977, 105);
    QWidget *g = a.GroupBox4;

    a.Label13 = label(g, "Label13", AnswerPanel::tr("Цена деления вольтметра:"), {6, 12, 226, 18});
    // With no explicit tab order set here, Tab follows the order of creation, so moving these
    // calls changes keyboard navigation.
    a.Ed_cen = edit(g, "Ed_cen", 312, 7, AnswerPanel::tr("Цена деления вольтметра, В/дел"));
    a.Label5 = label(g, "Label5", AnswerPanel::tr("В/дел"), {365, 12, 44, 18});
    a.Label2 =
        label(g, "Label2", AnswerPanel::tr("Текущее показание вольтметра:"), {6, 44, 270, 18});
    a.Ed_pok = edit(g, "Ed_pok", 312, 39, AnswerPanel::tr("Текущее показание вольтметра, В"));
    a.Label22 = label(g, "Label22", AnswerPanel::tr("В"), {365, 44, 11, 18});
    a.Label4 =
        label(g, "Label4", AnswerPanel::tr("Предел измерения вольтметра:"), {6, 76, 264, 18});
    a.Ed_pred = edit(g, "Ed_pred", 312, 71, AnswerPanel::tr("Предел измерения вольтметра, В"));
    a.Label6 = label(g, "Label6", AnswerPanel::tr("В"), {365, 76, 11, 18});
    for (QLineEdit *e : {a.Ed_cen, a.Ed_pok, a.Ed_pred})
        static_cast<AnswerField *>(e)->setLabelledOnScreen(true);

    a.Lbl_prav = label(g, "Lbl_prav", QString(), {445, 12, 0, 18});
    // Heard as the verdict it shows (a label without an accessible name is
    // named by its text, and Qt tells each new text); what it is, alongside.
    a.Lbl_prav->setAccessibleDescription(AnswerPanel::tr("Результат проверки"));

    const QFont big = programFont(24);
    a.Button6 = button(g, "Button6", AnswerPanel::tr("Проверить"), {440, 38, 153, 28}, big,
                       AnswerPanel::tr("Проверить"));
    a.Button7 = button(g, "Button7", AnswerPanel::tr("Сброс"), {440, 70, 153, 28}, big,
                       AnswerPanel::tr("Сброс ответов"));

    a.Edit1 = edit(g, "Edit1", 656, 7, AnswerPanel::tr("U1, В"));
    // One label draws both signs. It spans x = 708 to 794, and Edit2, created after it and
    // therefore stacked above, covers the run of spaces from 728 to 777.
    a.Label7 = label(g, "Label7", QStringLiteral(" +                ="), {708, 12, 86, 18});
    a.Edit2 = edit(g, "Edit2", 728, 7, AnswerPanel::tr("U2, В"));
    a.Edit3 = edit(g, "Edit3", 800, 7, AnswerPanel::tr("U, В"));
    const QFont caret = programFont(24, true, true);
    a.Button11 = button(g, "Button11", QStringLiteral("^"), {656, 38, 49, 26}, caret,
                        AnswerPanel::tr("Перенести показание в U1"));
    a.Button13 = button(g, "Button13", QStringLiteral("^"), {728, 38, 49, 26}, caret,
                        AnswerPanel::tr("Перенести показание в U2"));
    a.Button14 = button(g, "Button14", QStringLiteral("^"), {800, 38, 49, 26}, caret,
                        AnswerPanel::tr("Перенести показание в U"));
    // As wide as the three columns together: 656 + 193 = 849, the right edge of Edit3 (800 + 49).
    a.Button12 = button(g, "Button12", AnswerPanel::tr("Сброс"), {656, 70, 193, 28}, big,
                        AnswerPanel::tr("Сброс суммы"));

    for (QWidget *w : {static_cast<QWidget *>(a.Edit1), static_cast<QWidget *>(a.Edit2),
                       static_cast<QWidget *>(a.Edit3), static_cast<QWidget *>(a.Button11),
                       static_cast<QWidget *>(a.Button13), static_cast<QWidget *>(a.Button14),
                       static_cast<QWidget *>(a.Button12)})
        w->setEnabled(false);
    for (QLineEdit *e : {a.Edit1, a.Edit2, a.Edit3}) {
        // Takes effect because these fields were just disabled; an enabled field would not use the
        // changed colour.
        keepTextReadable(e);
        // Shown, never typed into: read-only to a screen reader too.
        e->setReadOnly(true);
    }
    return a;
}
