// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/calculator.h"

#include "platform/desktopentry.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>

namespace
{

// A program named in an entry: a full path as it stands, a bare name on PATH.
QString resolve(const QString &program)
{
    if (program.contains(u'/'))
        return QFileInfo(program).isExecutable() && QFileInfo(program).isFile() ? program
                                                                                : QString();
    return QStandardPaths::findExecutable(program);
}

QStringList fromDesktopEntries()
{
    // One desktop file id, however many directories hold it: the first one
    // found counts, so a user's own entry (Hidden=true, say) wins.
    QSet<QString> seen;
    for (const QString &dir : SystemCalculator::applicationDirs()) {
        QStringList files;
        QDirIterator it(dir, {QStringLiteral("*.desktop")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        files.sort();
        for (const QString &file : files) {
            const QString id = QDir(dir).relativeFilePath(file).replace(u'/', u'-');
            if (seen.contains(id))
                continue;
            seen.insert(id);
            const DesktopEntry entry = DesktopEntry::read(file);
            if (!entry.valid || entry.hidden || !entry.categories.contains(u"Calculator"))
                continue;
            if (!entry.tryExec.isEmpty() && resolve(entry.tryExec).isEmpty())
                continue;
            auto args = splitExec(entry.exec);
            if (!args)
                continue;
            const QString program = resolve(args->first());
            if (program.isEmpty())
                continue;
            args->first() = program;
            return *args;
        }
    }
    return {};
}

} // namespace

QStringList SystemCalculator::candidates()
{
    return {QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"),
            QStringLiteral("mate-calc"),        QStringLiteral("galculator"),
            QStringLiteral("qalculate-gtk"),    QStringLiteral("xcalc")};
}

QStringList SystemCalculator::applicationDirs()
{
    QStringList dirs = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    // Qt drops relative XDG_DATA_DIRS entries but keeps a relative XDG_DATA_HOME,
    // which would be looked up from wherever the program was started.
    dirs.removeIf([](const QString &d) { return QDir::isRelativePath(d); });
    return dirs;
}

QStringList SystemCalculator::find()
{
    QStringList command = fromDesktopEntries();
    if (!command.isEmpty())
        return command;
    for (const QString &name : candidates()) {
        const QString path = QStandardPaths::findExecutable(name);
        if (!path.isEmpty())
            return {path};
    }
    return {};
}

bool SystemCalculator::start()
{
    QStringList command = find();
    if (command.isEmpty())
        return false;
    const QString program = command.takeFirst();
    return QProcess::startDetached(program, command);
}
