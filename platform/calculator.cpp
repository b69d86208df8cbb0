#include "platform/calculator.h"

#include <QProcess>
#include <QStandardPaths>

QStringList SystemCalculator::candidates()
{
    return {QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"),
            QStringLiteral("mate-calc"),        QStringLiteral("galculator"),
            QStringLiteral("qalculate-gtk"),    QStringLiteral("xcalc")};
}

QString SystemCalculator::find()
{
    for (const QString &name : candidates()) {
        const QString path = QStandardPaths::findExecutable(name);
        if (!path.isEmpty())
            return path;
    }
    return {};
}

void SystemCalculator::start()
{
    const QString path = find();
    if (!path.isEmpty())
        QProcess::startDetached(path, {});
}
