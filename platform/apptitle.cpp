// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/apptitle.h"

#include <QCoreApplication>
#include <QFileInfo>

// Turns the executable's file name into a title, cut at the first dot with only the first letter
// upper case: /opt/voltLab.bin gives Voltlab.
QString titleFromExecutable(const QString &path)
{
    QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    if (name.isEmpty())
        return name;
    return name.left(1).toUpper() + name.mid(1).toLower();
}

QString applicationTitle()
{
    // Worked out at the first call and kept for the life of the process.
    static const QString title =
        titleFromExecutable(QCoreApplication::instance() ? QCoreApplication::applicationFilePath()
                                                         : QStringLiteral("voltlab"));
    return title;
}
