// SPDX-License-Identifier: GPL-3.0-or-later
// The platform layer's real implementations.
#include "display/displaymode.h"
#include "display/displaysession.h"
#include "platform/apptitle.h"
#include "platform/calculator.h"
#include "platform/desktopentry.h"
#include "platform/tickclock.h"
#include "process/termination.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <optional>

// Runs the platform code against the real system: temporary folders, shell scripts, environment
// variables, signals and /proc. The calculator tests lay out a small tree of programs and desktop
// entries, point PATH and the XDG variables at it, and compare what find() picks with what a
// started script wrote to a log. The display, signal and guardian tests look at this process
// itself, at its screen, its event loop and its children. The environment belongs to the whole
// process, so the calculator tests change it only under a guard that restores it when the test
// function returns.
class TestPlatform : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs the slots in the order declared here, and a slot named with _data fills the
    // table of rows for the slot of the same name without it.
    void title_data();
    void title();
    void tickClockCountsMilliseconds();
    void calculatorStartsFirstFoundWithoutShell();
    void calculatorFromDesktopEntries_data();
    void calculatorFromDesktopEntries();
    void execLineSplits_data();
    void execLineSplits();
    void calculatorMissingIsIgnored();
    void fixedDisplayReportsScreenAndChangesNothing();
    void guardianOnlyWhereXIsPossible_data();
    void guardianOnlyWhereXIsPossible();
    void terminationSignalsArriveInTheEventLoop_data();
    void terminationSignalsArriveInTheEventLoop();

private:
    static bool writeFile(const QString &path, const QByteArray &text, bool executable = false);
    static bool writeScript(const QString &path, const QString &log);
};

void TestPlatform::title_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::newRow("plain") << "/usr/bin/voltlab"
                           << "Voltlab";
    QTest::newRow("upper case") << "C:/lab/VOLTLAB.EXE"
                                << "Voltlab";
    // The name ends at the first dot, not the last: "volt.lab.bin" gives "volt", then "Volt".
    QTest::newRow("two dots") << "/opt/volt.lab.bin"
                              << "Volt";
    QTest::newRow("mixed") << "vOLTlab"
                           << "Voltlab";
    // Case is changed beyond ASCII too, so the Cyrillic capitals after the first become small
    // letters.
    QTest::newRow("cyrillic") << "/x/ЛАБОРАТОРИЯ.exe"
                              << "Лаборатория";
}

void TestPlatform::title()
{
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(titleFromExecutable(path), title);
}

void TestPlatform::tickClockCountsMilliseconds()
{
    SteadyTickClock clock;
    // Read before the timer starts, so the measured span covers the whole 20 ms loop.
    const auto start = clock.ms();
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 20) {
    }
    const auto elapsed = clock.ms() - start;
    // One millisecond is allowed for rounding between the two clocks. The upper bound catches a
    // wrong unit: 20 ms counted in microseconds would be about 20000.
    QVERIFY(elapsed >= 19);
    QVERIFY(elapsed < 1000);
}

namespace
{
// Sets environment variables for one test and puts them back however it ends.
auto overrideEnv(const QList<QPair<const char *, QByteArray>> &vars)
{
    // An unset variable is kept as nullopt, apart from one set to an empty value, so that it is
    // unset again and not left empty. Only the name's pointer is stored, so names must outlive the
    // guard, as string literals do.
    QList<QPair<const char *, std::optional<QByteArray>>> saved;
    for (const auto &[name, value] : vars) {
        saved.append(
            {name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
        qputenv(name, value);
    }
    // The list is captured by copy because the local one is gone when the guard runs. The caller
    // must keep the returned guard in a variable; a discarded one would restore the old values at
    // once.
    return qScopeGuard([saved] {
        for (const auto &[name, value] : saved) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    });
}

// Under an emulator (qemu-user running another architecture's tests) a
// program may not be able to start another.
bool childrenStart()
{
    // execute() gives a negative number when the program cannot start or crashes, so only 0 shows
    // that children work.
    return QProcess::execute(QStringLiteral("/bin/true"), {}) == 0;
}

// A file that is not there yet reads as empty, which lets a test poll the log before the script
// has created it.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

bool TestPlatform::writeFile(const QString &path, const QByteArray &text, bool executable)
{
    // The result is not looked at: if the folder could not be made, the open below fails and
    // reports it.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
        return false;
    // write() may only have filled QFile's buffer; closing puts the text on disk before the file
    // is used.
    f.close();
    auto perms = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (executable)
        perms |= QFileDevice::ExeOwner;
    // This replaces the whole set of permissions, so a file written without `executable` surely
    // has no execute bit, whatever the umask.
    return f.setPermissions(perms);
}

// A calculator stand-in that appends its name and arguments, one per line, to `log`.
bool TestPlatform::writeScript(const QString &path, const QString &log)
{
    // The first line is the script's base name and its argument count, then each argument stands
    // in brackets, so spaces and split words show. Called as "my calc" with -x and "a b" it logs
    // "my calc 2", "[-x]", "[a b]". It needs nothing from PATH, which the tests replace. `log`
    // stands in single quotes, so its path must not contain one.
    const QString body = "#!/bin/sh\n{ echo \"${0##*/} $#\"; for a in \"$@\"; do "
                         "echo \"[$a]\"; done; } >> '" +
                         log + "'\n";
    return writeFile(path, body.toUtf8(), true);
}

void TestPlatform::calculatorStartsFirstFoundWithoutShell()
{
    if (!childrenStart())
        QSKIP("this system cannot start a child process (an emulator?)");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString log = dir.filePath("started");
    // Two candidates on PATH: the earlier one in the list wins. No desktop entries.
    QVERIFY(writeScript(dir.filePath("bin/galculator"), log));
    QVERIFY(writeScript(dir.filePath("bin/mate-calc"), log));
    // The two XDG folders are never created, which keeps the machine's own desktop entries out of
    // the search.
    const auto restore = overrideEnv({{"PATH", dir.filePath("bin").toLocal8Bit()},
                                      {"XDG_DATA_HOME", dir.filePath("home").toLocal8Bit()},
                                      {"XDG_DATA_DIRS", dir.filePath("share").toLocal8Bit()}});
    QCOMPARE(SystemCalculator::find(), QStringList{dir.filePath("bin/mate-calc")});
    SystemCalculator calc;
    calc.start();
    calc.start();
    // Each start() runs a program of its own, and start() does not wait for it, so the log is
    // polled until both lines are there.
    QTRY_COMPARE_WITH_TIMEOUT(readAll(log), QByteArray("mate-calc 0\nmate-calc 0\n"), 5000);
}

void TestPlatform::calculatorFromDesktopEntries_data()
{
    QTest::addColumn<bool>("userHidesIt");
    QTest::addColumn<QString>("expected"); // the script that runs, or "mate-calc" from PATH
    // mate-calc is on PATH in both rows yet expected in neither: a usable desktop entry goes
    // before the names looked up on PATH.
    QTest::newRow("system entry") << false << "share2/my calc";
    QTest::newRow("hidden by the user's own entry") << true << "share2/other";
}

void TestPlatform::calculatorFromDesktopEntries()
{
    if (!childrenStart())
        QSKIP("this system cannot start a child process (an emulator?)");
    QFETCH(bool, userHidesIt);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString log = dir.filePath("started");
    const QString calc = dir.filePath("share2/my calc");
    QVERIFY(writeScript(calc, log));
    QVERIFY(writeScript(dir.filePath("share2/other"), log));
    QVERIFY(writeScript(dir.filePath("bin/mate-calc"), log));
    // `more` adds keys to the main group. The action group at the end has an Exec of its own,
    // which would be taken by a reader that did not stop at the next group header.
    auto entry = [](const QString &categories, const QString &exec, const QByteArray &more = {}) {
        return "# a comment\n[Desktop Entry]\nType=Application\nName=Calc\nCategories=" +
               categories.toUtf8() + "\nExec=" + exec.toUtf8() + "\n" + more +
               "\n[Desktop Action x]\nExec=nothing\n";
    };
    // Not a calculator; a calculator that is not installed; then the two real ones,
    // under a sub-folder (desktop id vendor-calc.desktop) and in a later directory.
    QVERIFY(writeFile(dir.filePath("share1/applications/a-editor.desktop"),
                      entry("Utility;TextEditor;", dir.filePath("share2/other"))));
    QVERIFY(writeFile(dir.filePath("share1/applications/b-gone.desktop"),
                      entry("Utility;Calculator;", dir.filePath("share2/missing"))));
    // The Exec program exists here; only the TryExec that cannot be found rules the entry out. A
    // wrong pick of this entry or of the editor shows in the first row, which expects another
    // program.
    QVERIFY(writeFile(dir.filePath("share1/applications/c-tryexec.desktop"),
                      entry("Calculator;", dir.filePath("share2/other"), "TryExec=no-such-calc")));
    // The file holds two backslashes before the last dollar sign. Reading the value makes them
    // one, and splitting the quoted argument then turns backslash-dollar into a plain dollar. %U
    // and %i vanish and 50%% becomes 50%.
    QVERIFY(writeFile(
        dir.filePath("share2/applications/vendor/calc.desktop"),
        entry("Utility;Calculator;", "\"" + calc + "\" --title \"a;b $HOME \\\\$\" %U 50%% %i")));
    // Categories has no closing semicolon here and must still match; %f is dropped, so the program
    // gets no arguments.
    QVERIFY(writeFile(dir.filePath("share3/applications/z.desktop"),
                      entry("Calculator", dir.filePath("share2/other") + " %f")));
    if (userHidesIt)
        QVERIFY(writeFile(dir.filePath("home/applications/vendor-calc.desktop"),
                          "[Desktop Entry]\nType=Application\nHidden=true\n"));
    // The slash after share2 must not change the desktop id found below it, or the user's entry
    // would no longer hide vendor/calc.desktop.
    const auto restore =
        overrideEnv({{"PATH", dir.filePath("bin").toLocal8Bit()},
                     {"XDG_DATA_HOME", dir.filePath("home").toLocal8Bit()},
                     {"XDG_DATA_DIRS", (dir.filePath("share1") + ":" + dir.filePath("share2") +
                                        "/:" + dir.filePath("share3"))
                                           .toLocal8Bit()}});

    const QStringList args =
        expected == "share2/my calc" ? QStringList{"--title", "a;b $HOME $", "50%"} : QStringList{};
    QCOMPARE(SystemCalculator::find(), QStringList{dir.filePath(expected)} + args);
    // The object is destroyed at the end of this statement, so the started program must not depend
    // on it.
    SystemCalculator().start();
    // For "my calc" this becomes "my calc 3", then "[--title]", "[a;b $HOME $]" and "[50%]", one
    // per line.
    QByteArray want =
        QFileInfo(expected).fileName().toUtf8() + " " + QByteArray::number(args.size()) + "\n";
    for (const QString &a : args)
        want += "[" + a.toUtf8() + "]\n";
    // No shell: $HOME and the semicolon reach the calculator as they stand.
    QTRY_COMPARE_WITH_TIMEOUT(readAll(log), want, 5000);
}

void TestPlatform::execLineSplits_data()
{
    QTest::addColumn<QString>("exec");
    QTest::addColumn<QStringList>("args"); // empty: rejected
    QTest::newRow("plain") << "gnome-calculator" << QStringList{"gnome-calculator"};
    QTest::newRow("field codes") << "kcalc -caption %c %i %U" << QStringList{"kcalc", "-caption"};
    // A field code within a word is cut out and the rest of the word stays, while a code standing
    // alone leaves no empty argument behind.
    QTest::newRow("code inside an argument") << "calc --file=%f" << QStringList{"calc", "--file="};
    QTest::newRow("per cent") << "calc 100%%" << QStringList{"calc", "100%"};
    QTest::newRow("quoted") << R"("/opt/my calc/bin" "a \"b\" \\ \$")"
                            << QStringList{"/opt/my calc/bin", R"(a "b" \ $)"};
    QTest::newRow("spaces") << "  calc\t  -x  " << QStringList{"calc", "-x"};
    // The whole line is refused, not just the part after the quote.
    QTest::newRow("unclosed quote") << R"("calc -x)" << QStringList{};
    QTest::newRow("empty") << "" << QStringList{};
    // Once the code is dropped no program name is left, so there is nothing to run.
    QTest::newRow("only a field code") << "%U" << QStringList{};
}

void TestPlatform::execLineSplits()
{
    QFETCH(QString, exec);
    QFETCH(QStringList, args);
    // A rejected line gives no value and is compared as an empty list, which no accepted row
    // expects.
    QCOMPARE(splitExec(exec).value_or(QStringList{}), args);
}

void TestPlatform::calculatorMissingIsIgnored()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString log = dir.filePath("started");
    // A candidate's name on PATH that is not executable, and calculator entries
    // that must not count: hidden, or naming a program that is not there.
    QVERIFY(writeFile(dir.filePath("bin/xcalc"),
                      "#!/bin/sh\necho xcalc >> '" + log.toUtf8() + "'\n", false));
    // This one exists and can run, so only NoDisplay in its entry keeps it from being started.
    QVERIFY(writeScript(dir.filePath("hidden-calc"), log));
    QVERIFY(writeFile(dir.filePath("share/applications/hidden.desktop"),
                      "[Desktop Entry]\nType=Application\nCategories=Calculator;\nNoDisplay=true\n"
                      "Exec=" +
                          dir.filePath("hidden-calc").toUtf8() + "\n"));
    QVERIFY(writeFile(dir.filePath("share/applications/missing.desktop"),
                      "[Desktop Entry]\nType=Application\nCategories=Calculator;\n"
                      "Exec=no-such-calculator\n"));
    const auto restore = overrideEnv({{"PATH", dir.filePath("bin").toLocal8Bit()},
                                      {"XDG_DATA_HOME", dir.filePath("home").toLocal8Bit()},
                                      {"XDG_DATA_DIRS", dir.filePath("share").toLocal8Bit()}});
    QCOMPARE(SystemCalculator::find(), QStringList{});
    SystemCalculator calc;
    calc.start(); // nothing to start, nothing to show
    // Nothing signals that nothing ran: give a stray process time to write.
    QTest::qWait(300);
    // Both scripts would append to this log, so its absence shows that neither ran.
    QVERIFY(!QFile::exists(log));
}

void TestPlatform::fixedDisplayReportsScreenAndChangesNothing()
{
    FixedDisplayMode d;
    const QSize screen = QGuiApplication::primaryScreen()->size();
    QCOMPARE(int(d.foundWidth()), screen.width());
    QCOMPARE(int(d.foundHeight()), screen.height());
    // The size asked for is ignored: the screen must measure the same after this call and after
    // putBackTeachers().
    d.enterLabMode(640, 480);
    QCOMPARE(QGuiApplication::primaryScreen()->size(), screen);
    // The screen's size is in logical pixels and the output geometry in device pixels: 800x600 at
    // a ratio of 2 gives 1600x1200.
    QCOMPARE(d.outputGeometry().size(),
             screen * QGuiApplication::primaryScreen()->devicePixelRatio());
    d.putBackTeachers();
    QCOMPARE(QGuiApplication::primaryScreen()->size(), screen);
    // Off X, the program's display mode is the fixed one, and the window is
    // placed by the program as on X.
    DisplaySession session(qgetenv("QT_QPA_PLATFORM"), {});
    DisplayMode &mode = session.displayMode();
    // The cast gives null for any other kind of display mode, which fails the check.
    QVERIFY(dynamic_cast<FixedDisplayMode *>(&mode));
    QVERIFY(!mode.desktopPlacesWindows());
    QCOMPARE(int(mode.foundWidth()), screen.width());
}

void TestPlatform::terminationSignalsArriveInTheEventLoop_data()
{
    QTest::addColumn<int>("sig");
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
}

void TestPlatform::terminationSignalsArriveInTheEventLoop()
{
    QFETCH(int, sig);
    // Must exist before the signal is raised; under the default action the signal would end the
    // test program.
    TerminationSignals t;
    QSignalSpy spy(&t, &TerminationSignals::received);
    ::raise(sig);
    // wait() runs the event loop and counts only emissions made from now on. Had received() been
    // emitted straight from within raise(), this would time out.
    QVERIFY(spy.wait(2000));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), sig);
}

namespace
{
// This process's children, from every thread's list.
QSet<QByteArray> childProcesses()
{
    QSet<QByteArray> pids;
    // Linux lists children under the thread that created them, so looking at the main thread alone
    // could miss some.
    QDirIterator tasks(QStringLiteral("/proc/self/task"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (tasks.hasNext()) {
        QFile list(tasks.next() + QStringLiteral("/children"));
        if (list.open(QIODevice::ReadOnly))
            for (const QByteArray &pid : list.readAll().split(' '))
                if (!pid.trimmed().isEmpty())
                    pids.insert(pid.trimmed());
    }
    // The lists separate ids with spaces and may end in one, so "12 34 " gives two ids and an
    // empty piece, which is left out.
    return pids;
}
} // namespace

void TestPlatform::guardianOnlyWhereXIsPossible_data()
{
    QTest::addColumn<QByteArray>("platform");
    QTest::addColumn<bool>("guardian");
    QTest::newRow("offscreen") << QByteArray("offscreen") << false;
    QTest::newRow("wayland") << QByteArray("wayland") << false;
    // Options after the colon belong to the plugin's name and must not be taken for a sign of X.
    QTest::newRow("minimal:enable_fonts") << QByteArray("minimal:enable_fonts") << false;
    // Last: the guardian it forks stays until this process ends.
    QTest::newRow("wayland;xcb") << QByteArray("wayland;xcb") << true;
}

// The second process that puts the mode back is forked only where Qt may run
// on X; elsewhere no mode is ever changed.
void TestPlatform::guardianOnlyWhereXIsPossible()
{
    QFETCH(QByteArray, platform);
    QFETCH(bool, guardian);
    const QSet<QByteArray> before = childProcesses();
    {
        DisplaySession session(platform, ":65000");
        QVERIFY(!session.anotherCopyRaised());
    }
    // Counted after the session is destroyed, which the guardian outlives. The comparison works
    // both ways: a missing guardian fails the last row, an unwanted one the others.
    QCOMPARE(childProcesses().size() > before.size(), guardian);
}

// Creates the GUI application before the tests run; primaryScreen() and the event loop that the
// signal test waits in need it.
QTEST_MAIN(TestPlatform)
#include "tst_platform.moc"
