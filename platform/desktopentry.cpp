// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktopentry.h"

#include <QFile>

namespace
{

// The escapes every string value may hold: \s \n \t \r \\.
QString unescapeValue(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A backslash that ends the value has nothing to escape and is kept as it is.
        if (c != u'\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar n = value.at(++i);
        switch (n.unicode()) {
        case 's':
            out += u' ';
            break;
        case 'n':
            out += u'\n';
            break;
        case 't':
            out += u'\t';
            break;
        case 'r':
            out += u'\r';
            break;
        case '\\':
            out += u'\\';
            break;
        default:
            // An unknown pair keeps its backslash: \" in an Exec value reaches splitExec()
            // unchanged, which needs it to tell an escaped quote from a closing one.
            out += c;
            out += n;
            break;
        }
    }
    return out;
}

bool isTrue(const QString &value)
{
    // Only the exact lower-case word counts; "True" and "1" read as false.
    return value.trimmed() == u"true";
}

} // namespace

DesktopEntry DesktopEntry::read(const QString &path)
{
    // valid starts out false, so a file that cannot be opened gives an entry that callers reject.
    DesktopEntry entry;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return entry;
    bool inGroup = false, application = false;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            // Only the first group is the entry; later ones are actions.
            if (inGroup)
                break;
            // Any other group met first leaves this false, and its lines are skipped until the
            // right header comes.
            inGroup = line == u"[Desktop Entry]";
            continue;
        }
        if (!inGroup)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        // -1 is a line without =, 0 one with an empty key.
        if (eq <= 0)
            continue;
        // Localised keys (Name[ru]) do not matter here.
        const QString key = line.left(eq).trimmed();
        // Only the first = divides: "Exec=env A=b calc" gives the value "env A=b calc".
        const QString value = line.mid(eq + 1).trimmed();
        if (key == u"Type")
            application = value == u"Application";
        else if (key == u"Hidden" || key == u"NoDisplay")
            entry.hidden = entry.hidden || isTrue(value);
        else if (key == u"Categories")
            entry.categories = value.split(u';', Qt::SkipEmptyParts);
        else if (key == u"TryExec")
            entry.tryExec = unescapeValue(value);
        else if (key == u"Exec")
            entry.exec = unescapeValue(value);
    }
    // The break on a later header comes before inGroup is reassigned, so it is still true here.
    entry.valid = inGroup && application;
    return entry;
}

// Walks the text once, gathering one argument at a time in current. For example, "/opt/my calc"
// --file=%f %U gives two arguments: /opt/my calc and --file=.
std::optional<QStringList> splitExec(const QString &exec)
{
    QStringList args;
    QString current;
    // inArg is kept apart from current so that "" counts as an argument, though an empty one.
    bool inArg = false, quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (quoted) {
            if (c == u'"') {
                quoted = false;
            } else if (c == u'\\' && i + 1 < exec.size() &&
                       QStringView(u"\"`$\\").contains(exec.at(i + 1))) {
                current += exec.at(++i);
            } else {
                current += c;
            }
            continue;
        }
        if (c == u' ' || c == u'\t' || c == u'\n') {
            if (inArg)
                args << current;
            current.clear();
            inArg = false;
            continue;
        }
        inArg = true;
        if (c == u'"') {
            quoted = true;
        } else if (c == u'%' && i + 1 < exec.size()) {
            // %% is a per cent sign; every other field code is left out.
            if (exec.at(++i) == u'%')
                current += u'%';
            else if (current.isEmpty() && (i + 1 == exec.size() || exec.at(i + 1).isSpace()))
                inArg = false; // a field code alone is no argument at all
        } else {
            current += c;
        }
    }
    if (quoted)
        return std::nullopt;
    if (inArg)
        args << current;
    // Callers take first() unchecked, so a value of nothing but field codes, or one whose program
    // is "", is refused here.
    if (args.isEmpty() || args.first().isEmpty())
        return std::nullopt;
    return args;
}
