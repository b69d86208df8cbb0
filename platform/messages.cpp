// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/messages.h"

#include "platform/apptitle.h"

#include <QMessageBox>

namespace
{
void showBox(QWidget *parent, QMessageBox::Icon icon, const QString &text)
{
    QMessageBox box(icon, applicationTitle(), text, QMessageBox::Ok, parent);
    // The text can hold what the student typed or pasted: shown as typed,
    // never read as markup (which could load any file named in it).
    box.setTextFormat(Qt::PlainText);
    box.setObjectName(icon == QMessageBox::Critical ? QStringLiteral("errorBox")
                                                    : QStringLiteral("messageBox"));
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}
} // namespace

void showMessage(QWidget *parent, const QString &text)
{
    showBox(parent, QMessageBox::NoIcon, text);
}

void showError(QWidget *parent, const QString &text)
{
    showBox(parent, QMessageBox::Critical, text);
}
