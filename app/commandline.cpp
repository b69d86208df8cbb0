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
// Declared without a value, so the word after one of these is an argument of its own: "-sync foo"
// ends in the unexpected-argument error for foo, while "-style foo" takes foo as its value.
const char *const kQtFlags[] = {"reverse", "widgetcount", "nograb", "dograb",
                                "sync",    "visual",      "ncols",  "cmap"};

// The help text holds Cyrillic, so it goes out in the locale's encoding rather than as Latin-1.
void print(FILE *to, const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), to);
    std::fflush(to);
}

} // namespace

// Errors are settled before help, and help before version: "--help foo" reports foo and returns 1,
// "--help --version" prints the help alone. When the run goes on, argv is as it came, so
// QApplication still finds Qt's options there.
std::optional<int> handleCommandLine(int argc, char *argv[])
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // With argc 0 there is no first argument to read, hence the fixed name. Otherwise the
    // directory is dropped: /usr/bin/voltlab becomes voltlab.
    const QString name =
        args.isEmpty() ? QStringLiteral("voltlab") : QFileInfo(args.first()).fileName();

    QCommandLineParser parser;
    // -platform is one word, as Qt reads it, not -p -l -a …
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QStringLiteral(
        "Виртуальная лабораторная работа по физике «Измерение напряжения на различных "
        "участках электрической цепи».\n"
        "Virtual physics lab: measuring voltage in a series circuit."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Показать эту справку (show this help)."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Показать версию (show the version)."));
    parser.addOption(help);
    parser.addOption(version);
    // Registered only so that the parser accepts them; nothing here looks at their values. Without
    // this "-style fusion" would be an unknown option.
    for (const char *qt : kQtOptionsWithValue) {
        QCommandLineOption o(QString::fromLatin1(qt), QString(), QStringLiteral("value"));
        o.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(o);
    }
    for (const char *qt : kQtFlags) {
        QCommandLineOption o(QString::fromLatin1(qt));
        o.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(o);
    }

    // parse() hands a failure back, where process() would print and exit by itself.
    QString error;
    if (!parser.parse(args))
        error = parser.errorText();
    else if (!parser.positionalArguments().isEmpty())
        error =
            QStringLiteral("unexpected argument '%1'.").arg(parser.positionalArguments().first());
    if (!error.isEmpty()) {
        // Both texts go in with one arg() call, so a "%2" typed by the user is not taken for a
        // placeholder.
        print(stderr, QStringLiteral("%1: %2 Try '%1 --help'.\n").arg(name, error));
        return 1;
    }
    if (parser.isSet(help)) {
        // helpText() reads the program's name from the application object; a
        // QCoreApplication opens no display and is gone before anything else runs.
        QCoreApplication core(argc, argv);
        print(stdout, parser.helpText());
        return 0;
    }
    if (parser.isSet(version)) {
        print(stdout, QStringLiteral("%1 %2\n").arg(name, QStringLiteral(VOLTLAB_VERSION)));
        return 0;
    }
    return std::nullopt;
}
