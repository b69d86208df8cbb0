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

QString envOr(const char *name, const QString &fallback)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}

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
    const QString home = envOr("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share"));
    QStringList dirs{home};
    dirs += envOr("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"))
                .split(u':', Qt::SkipEmptyParts);
    QStringList out;
    for (const QString &d : dirs) {
        // Relative entries are invalid in the base directory specification.
        if (QDir::isAbsolutePath(d))
            out << QDir::cleanPath(d + QStringLiteral("/applications"));
    }
    out.removeDuplicates();
    return out;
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

void SystemCalculator::start()
{
    QStringList command = find();
    if (command.isEmpty())
        return;
    const QString program = command.takeFirst();
    QProcess::startDetached(program, command);
}
