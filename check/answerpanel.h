// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The answer panel's controls, named as on the form.
struct AnswerPanel {
    Q_DECLARE_TR_FUNCTIONS(AnswerPanel)

public:
    QGroupBox *GroupBox4 = nullptr;
    QLabel *Label13 = nullptr, *Label5 = nullptr, *Label2 = nullptr, *Label22 = nullptr;
    QLabel *Label4 = nullptr, *Label6 = nullptr, *Label7 = nullptr;
    QLineEdit *Ed_cen = nullptr, *Ed_pok = nullptr, *Ed_pred = nullptr;
    QLineEdit *Edit1 = nullptr, *Edit2 = nullptr, *Edit3 = nullptr;
    QLabel *Lbl_prav = nullptr;
    QPushButton *Button6 = nullptr, *Button7 = nullptr;
    QPushButton *Button11 = nullptr, *Button13 = nullptr, *Button14 = nullptr;
    QPushButton *Button12 = nullptr;

    // The transfer button and sum-row field of a task.
    QPushButton *transferButton(int task) const;
    QLineEdit *sumField(int task) const;
};

// Builds the panel on P3 with the numeric filter on all six fields.
AnswerPanel buildAnswerPanel(QWidget *P3);
