// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/commandline.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

namespace
{

// The options QGuiApplication and QApplication take for themselves; the first
// group takes a value.
const char *const kQtOptionsWithValue[] = {
    "platform",        "platformpluginpath", "platformtheme", "plugin",
    "qwindowgeometry", "qwindowicon",        "qwindowtitle",  "session",
    "display",         "geometry",           "title",         "name",
    "style",           "stylesheet",         "qmljsdebugger"};
// Declared without a value, so the word after one of these is parsed on its own: in "-sync foo",
// foo is a positional argument and is refused.
const char *const kQtFlags[] = {"reverse", "widgetcount", "nograb", "dograb",
                                "sync",    "visual",      "ncols",  "cmap"};

// After the options: what a teacher or an administrator asks about most.
const char kHelpEnd[] = QT_TRANSLATE_NOOP(
    "CommandLine",
    "\n"
    "Экран (the display):\n"
    "  В сеансе X11 программа на время работы переключает экран в 1024x768 и при\n"
    "  закрытии возвращает прежний режим. Если экран остался в 1024x768 (программу\n"
    "  убили), запустите её и закройте: она вернёт сохранённый режим; или: xrandr --auto.\n"
    "  В сеансе Wayland (и через XWayland) режим экрана не меняется.\n"
    "  On X11 the display is switched to 1024x768 while the program runs and put back\n"
    "  when it ends; should it stay at 1024x768, start the program and close it, or run\n"
    "  'xrandr --auto'. Under Wayland the mode is never changed.\n"
    "\n"
    "Переменные окружения (environment):\n"
    "  DISPLAY                             дисплей X (the X display)\n"
    "  QT_QPA_PLATFORM=wayland | xcb       окно Wayland (пакет qt6-wayland) или X11\n"
    "                                      (a Wayland window, with qt6-wayland, or X11)\n"
    "  WAYLAND_DISPLAY, XDG_SESSION_TYPE   по ним узнаётся сеанс Wayland\n"
    "                                      (tell a Wayland session)\n"
    "  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1  для экранного диктора Orca, если рабочий\n"
    "                                      стол его не включает (for a screen reader)\n"
    "\n"
    "Подробнее (more): man voltlab; руководство учителя (the teacher's guide):\n"
    "teachers-guide.md в /usr/share/doc/voltlab/ (в исходных текстах: docs/).\n");

// The value of one of Qt's own options as Qt reads it: the word after the
// option (-name or --name, never -name=value), the last one given counting.
QByteArray qtValue(const QStringList &args, const QString &name)
{
    QString value;
    // The program's name at 0 is skipped, and the loop stops one word short of the end, so an
    // option given last, with no word after it, counts as not given.
    for (qsizetype i = 1; i + 1 < args.size(); ++i) {
        QString arg = args.at(i);
        if (arg.startsWith(QLatin1String("--")))
            arg.remove(0, 1);
        // For "platform" the word must be the 9 characters "-platform", so "-platform=xcb" does
        // not match. Stepping over the value keeps it from being read as an option itself, and
        // going on to the end lets the last one win: "-display :1 -display :2" gives ":2".
        if (arg.size() == name.size() + 1 && arg.startsWith(QLatin1Char('-')) && arg.mid(1) == name)
            value = args.at(++i);
    }
    return value.toLocal8Bit();
}

void print(FILE *to, const QString &text)
{
    // The length is counted after the conversion, in bytes: in UTF-8 a Cyrillic letter takes two,
    // so the count of characters would cut the text short.
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), to);
    std::fflush(to);
}

} // namespace

// Errors are looked at first, then help, then version: "--help foo" reports foo with status 1, and
// "--help --version" prints the help alone. Where exitStatus is set, platform and display stay
// empty, and the run must end before they are used.
CommandLine readCommandLine(int argc, char *argv[])
{
    CommandLine read;
    QStringList args;
    // Converted by hand, since Qt's own list of arguments needs an application object and none
    // exists yet.
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // The name is the last part of the path, "voltlab" for "/usr/bin/voltlab". A process can be
    // started with no arguments at all, not even its name, hence the fixed one.
    const QString name =
        args.isEmpty() ? QStringLiteral("voltlab") : QFileInfo(args.first()).fileName();
    read.name = name.toLocal8Bit();

    QCommandLineParser parser;
    // -platform is one word, as Qt reads it, not -p -l -a …
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QCoreApplication::translate(
        "CommandLine",
        "Виртуальная лабораторная работа по физике «Измерение напряжения на различных "
        "участках электрической цепи».\n"
        "Virtual physics lab: measuring voltage in a series circuit."));
    const QCommandLineOption help(
        {QStringLiteral("h"), QStringLiteral("help")},
        QCoreApplication::translate("CommandLine", "Показать эту справку (show this help)."));
    const QCommandLineOption version(
        {QStringLiteral("v"), QStringLiteral("version")},
        QCoreApplication::translate("CommandLine", "Показать версию (show the version)."));
    parser.addOption(help);
    parser.addOption(version);
    for (const char *qt : kQtOptionsWithValue) {
        // The value name is what makes the parser take the next word as the option's value, though
        // the help never shows it. Without it, xcb in "-platform xcb" would be a positional
        // argument and end the run.
        QCommandLineOption o(QString::fromLatin1(qt), QString(), QStringLiteral("value"));
        o.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(o);
    }
    for (const char *qt : kQtFlags) {
        QCommandLineOption o(QString::fromLatin1(qt));
        o.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(o);
    }

    QString error;
    // parse() only reports what it found, where process() would print and exit by itself and needs
    // an application object. Words that belong to no option are no error to the parser, so they
    // are refused separately.
    if (!parser.parse(args))
        error = parser.errorText();
    else if (!parser.positionalArguments().isEmpty())
        error = QCoreApplication::translate("CommandLine", "unexpected argument '%1'.")
                    .arg(parser.positionalArguments().first());
    if (!error.isEmpty()) {
        // Both texts go in with one call of arg(), so a "%1" or "%2" in what the user typed is
        // left as it is. For a stray foo the line reads: voltlab: unexpected argument 'foo'. Try
        // 'voltlab --help'.
        print(stderr, QCoreApplication::translate("CommandLine", "%1: %2 Try '%1 --help'.\n")
                          .arg(name, error));
        read.exitStatus = 1;
        return read;
    }
    if (parser.isSet(help)) {
        // helpText() reads the program's name from the application object; a
        // QCoreApplication opens no display and is gone before anything else runs.
        QCoreApplication core(argc, argv);
        print(stdout, parser.helpText() + QCoreApplication::translate("CommandLine", kHelpEnd));
        read.exitStatus = 0;
        return read;
    }
    if (parser.isSet(version)) {
        print(stdout, QStringLiteral("%1 %2\n").arg(name, QStringLiteral(VOLTLAB_VERSION)));
        read.exitStatus = 0;
        return read;
    }
    // Read by qtValue() and not from the parser, which would accept "-platform=wayland" as well:
    // the answer has to be the one Qt itself will come to.
    read.platform = qtValue(args, QStringLiteral("platform"));
    // The option goes before the environment, and an option with an empty value counts as not
    // given. With neither, platform stays empty.
    if (read.platform.isEmpty())
        read.platform = qgetenv("QT_QPA_PLATFORM");
    read.display = qtValue(args, QStringLiteral("display"));
    return read;
}
