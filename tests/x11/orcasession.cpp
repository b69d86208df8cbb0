// SPDX-License-Identifier: GPL-3.0-or-later
#include "orcasession.h"

#include "processes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <QtCore/qtestsupport_core.h>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace
{

// Runs openbox, speech-dispatcher and Orca for a test, with their files in one temporary
// directory, and reads Orca's speech back from its debug log. The calls go in order: prepare
// builds the environment and keeps it in m_env, startDesktop brings up the window manager and the
// speech server, and startOrca needs both. After that xdotool sends keys under the same
// environment, while waitFor polls spoken until the test's condition holds. The bus environment
// passed in must already name the display, since nothing here adds it.
const QString kEspeakModule = QStringLiteral("/usr/lib/speech-dispatcher-modules/sd_espeak-ng");
const QString kRussianSource = QStringLiteral("/usr/share/i18n/locales/ru_RU");

// A short write counts as failure, just like a file that cannot be opened.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

} // namespace

OrcaSession::~OrcaSession()
{
    // Orca stops first, while the speech server and window manager it uses still run. Each stop
    // can take up to seven seconds, and the temporary directory goes only afterwards, when the
    // members are destroyed.
    stopProcess(m_orca);
    stopProcess(m_speechd);
    stopProcess(m_openbox);
}

QString OrcaSession::whatIsMissing()
{
    const struct {
        const char *program, *package;
    } needed[] = {{"orca", "orca"},          {"speech-dispatcher", "speech-dispatcher"},
                  {"localedef", "libc-bin"}, {"openbox", "openbox"},
                  {"xdotool", "xdotool"},    {"unshare", "util-linux"}};
    for (const auto &n : needed)
        if (QStandardPaths::findExecutable(QLatin1String(n.program)).isEmpty())
            return QStringLiteral("%1 is not installed (package %2)")
                .arg(QLatin1String(n.program), QLatin1String(n.package));
    if (!QFileInfo(kEspeakModule).isExecutable())
        return QStringLiteral("no espeak-ng voice (package speech-dispatcher-espeak-ng)");
    if (!QFileInfo::exists(kRussianSource))
        return QStringLiteral("no Russian locale source (package locales)");
    return {};
}

QProcessEnvironment OrcaSession::prepare(const QProcessEnvironment &busEnvironment, QString *why)
{
    if (!m_dir.isValid()) {
        *why = QStringLiteral("no temporary directory");
        return {};
    }
    QProcessEnvironment env = busEnvironment;
    // A user of the test's own: Orca's settings, speech-dispatcher's and
    // every cache stay in here.
    const QString home = m_dir.filePath(QStringLiteral("home"));
    for (const char *sub :
         {"home", "config", "data", "cache", "runtime", "locale", "orca", "speechd"})
        QDir(m_dir.path()).mkpath(QLatin1String(sub));
    // The XDG runtime directory has to be accessible to its owner alone.
    QFile::setPermissions(m_dir.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_dir.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("runtime")));

    // Russian speech and role names, from a locale made here: the machine
    // need not have it generated.
    const QString locales = m_dir.filePath(QStringLiteral("locale"));
    // The exit code is left unused: localedef can return non-zero for mere warnings and still
    // write the locale. Whether LC_CTYPE exists decides.
    runTool(QStringLiteral("localedef"),
            {QStringLiteral("-i"), QStringLiteral("ru_RU"), QStringLiteral("-f"),
             QStringLiteral("UTF-8"), locales + QStringLiteral("/ru_RU.UTF-8")},
            env, nullptr, 60000);
    if (!QFileInfo::exists(locales + QStringLiteral("/ru_RU.UTF-8/LC_CTYPE"))) {
        *why = QStringLiteral("localedef did not make ru_RU.UTF-8");
        return {};
    }
    // LOCPATH sends glibc to this directory for the locale that LANG names.
    env.insert(QStringLiteral("LOCPATH"), locales);
    env.insert(QStringLiteral("LANG"), QStringLiteral("ru_RU.UTF-8"));
    // An inherited LC_ALL would override LANG, and LANGUAGE would override the language of
    // translated messages.
    env.remove(QStringLiteral("LC_ALL"));
    env.remove(QStringLiteral("LANGUAGE"));
    // Must stay the same path as the socket startDesktop gives to speech-dispatcher, or clients
    // would look for the server elsewhere.
    env.insert(QStringLiteral("SPEECHD_ADDRESS"),
               QStringLiteral("unix_socket:") + m_dir.filePath(QStringLiteral("speechd/sock")));
    // Kept for run and the xdotool calls. The failure returns above leave m_env as it was.
    m_env = env;
    return env;
}

QString OrcaSession::run(QProcess &p, const QString &program, const QStringList &args,
                         const QString &name)
{
    p.setProcessEnvironment(m_env);
    p.setWorkingDirectory(m_dir.path());
    // Output goes to files, so no pipe has to be drained while the process runs; startOrca quotes
    // orca.err when Orca stays silent.
    p.setStandardOutputFile(m_dir.filePath(name + QStringLiteral(".out")));
    p.setStandardErrorFile(m_dir.filePath(name + QStringLiteral(".err")));
    // Runs in the child before exec, and the setting survives exec. The signal follows the thread
    // that started the child, so that thread must live as long as the session.
    p.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    p.start(program, args);
    // This proves only that the program was launched. Readiness is checked separately: by the
    // socket for speech-dispatcher, by the first utterance for Orca.
    return p.waitForStarted(10000)
               ? QString()
               : QStringLiteral("cannot run %1: %2").arg(program, p.errorString());
}

QString OrcaSession::startDesktop()
{
    QString why = run(m_openbox, QStringLiteral("openbox"), {}, QStringLiteral("openbox"));
    if (!why.isEmpty())
        return why;
    // With no sound card and no PulseAudio, ALSA's null device takes the
    // speech; without it speech-dispatcher waits for audio for ever.
    const QString conf = m_dir.filePath(QStringLiteral("speechd"));
    if (!writeFile(conf + QStringLiteral("/speechd.conf"),
                   "AudioOutputMethod \"alsa\"\nAudioALSADevice \"null\"\n"
                   "DefaultModule espeak-ng\nDefaultLanguage \"ru\"\n"
                   "AddModule \"espeak-ng\" \"sd_espeak-ng\" \"espeak-ng.conf\"\n"))
        return QStringLiteral("cannot write speechd.conf");
    const QString socket = conf + QStringLiteral("/sock");
    // -s keeps the server in the foreground, so m_speechd holds the real process and can stop it;
    // -t 0 keeps it from exiting while no client is connected.
    why = run(m_speechd, QStringLiteral("speech-dispatcher"),
              {QStringLiteral("-s"), QStringLiteral("-t"), QStringLiteral("0"),
               QStringLiteral("-c"), QStringLiteral("unix_socket"), QStringLiteral("-S"), socket,
               QStringLiteral("-C"), conf},
              QStringLiteral("speechd"));
    if (!why.isEmpty())
        return why;
    // Orca is started after this, so the socket has to be there for it to connect to.
    if (!QTest::qWaitFor([&] { return QFileInfo::exists(socket); }, 10000))
        return QStringLiteral("speech-dispatcher made no socket");
    return {};
}

QString OrcaSession::startOrca(QString *refusal)
{
    // The desktop layout; no key echo, so that only what the program makes
    // Orca say is in the log besides the keys' own effect.
    const QString prefs = m_dir.filePath(QStringLiteral("orca"));
    if (!writeFile(prefs + QStringLiteral("/user-settings.conf"),
                   R"({"general": {"enableKeyEcho": false, "enableEchoByCharacter": false,
 "enableEchoByWord": false, "speechServerFactory": "speechdispatcherfactory",
 "keyboardLayout": 1, "profile": ["Default", "default"],
 "activeProfile": ["Default", "default"], "startingProfile": ["Default", "default"]},
 "profiles": {"default": {"profile": ["Default", "default"], "pronunciations": {},
 "keybindings": {}}}, "pronunciations": {}, "keybindings": {}}
)"))
        return QStringLiteral("cannot write Orca's settings");
    // Orca will not start while any other process of this user is named orca
    // (a developer's own reader, another run of the suite): it asks pgrep,
    // which in a PID namespace of its own sees only this Orca. Whatever is
    // left in there goes with it. pgrep reads /proc, so the namespace gets a
    // /proc of its own, mounted privately: unshare's --mount-proc would first
    // make "/" private, which fails where "/" is no mount point (a chroot).
    QStringList args{QStringLiteral("--pid"), QStringLiteral("--kill-child"),
                     QStringLiteral("--mount"), QStringLiteral("--propagation"),
                     QStringLiteral("unchanged")};
    if (::geteuid() != 0)
        args.prepend(QStringLiteral("--map-current-user"));
    args << QStringLiteral("sh") << QStringLiteral("-c")
         << QStringLiteral("mount --make-private /proc && mount -t proc proc /proc && "
                           "exec \"$@\"")
         << QStringLiteral("orca-alone") << QStringLiteral("orca") << QStringLiteral("-u") << prefs
         << QStringLiteral("--debug-file=") + m_dir.filePath(QStringLiteral("orca.debug"));
    const QString why = run(m_orca, QStringLiteral("unshare"), args, QStringLiteral("orca"));
    if (!why.isEmpty())
        return why;
    // No key until Orca has spoken: a key while it registers its keyboard
    // listener holds both it and the program up for many seconds.
    QStringList heard;
    bool ended = false;
    const bool settled = QTest::qWaitFor(
        [&] {
            heard = spoken();
            ended = m_orca.state() == QProcess::NotRunning;
            return !heard.isEmpty() || ended;
        },
        30000);
    if (settled && !heard.isEmpty())
        return {};
    const QString output = QString::fromLocal8Bit(readTail(QStringLiteral("orca.out")) +
                                                  readTail(QStringLiteral("orca.err")))
                               .trimmed();
    // Refused by the machine, not by anything of the program's: said as Orca
    // or unshare said it.
    if (ended && (output.contains(QLatin1String("Another screen reader process")) ||
                  output.contains(QLatin1String("unshare failed")))) {
        *refusal = QStringLiteral("Orca would not start: ") + output;
        return {};
    }
    return QStringLiteral("Orca said nothing%1: ")
               .arg(ended ? QStringLiteral(" and ended") : QString()) +
           logTail() + QLatin1Char('\n') + output;
}

QByteArray OrcaSession::readTail(const QString &name)
{
    QFile f(m_dir.filePath(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll().right(3000) : QByteArray();
}

QStringList OrcaSession::spoken()
{
    QFile f(m_dir.filePath(QStringLiteral("orca.debug")));
    // A log that does not exist yet counts as nothing said, so polling can begin before Orca
    // creates it.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString log = QString::fromUtf8(f.readAll());
    // An utterance may hold line breaks; it ends at the quote before its voice
    // (or at the end of the line, as other Orca versions write it).
    static const QRegularExpression utterance(
        QStringLiteral(R"(SPEECH OUTPUT: '(.*?)'(?= ?(?:None|\{|\n|$)))"),
        QRegularExpression::DotMatchesEverythingOption);
    QStringList out;
    // simplified turns line breaks and runs of spaces into single spaces, so tests can compare
    // plain text.
    for (auto it = utterance.globalMatch(log); it.hasNext();)
        out << it.next().captured(1).simplified();
    return out;
}

bool OrcaSession::waitFor(int from, const std::function<bool(const QStringList &)> &done,
                          QStringList *heard, int timeoutMs, bool nudge)
{
    return QTest::qWaitFor(
        [&] {
            *heard = spoken().mid(from);
            if (done(*heard))
                return true;
            // Comes after the check, so no key is sent once the condition holds. Each nudge also
            // slows the polling by the pause in keys.
            if (nudge)
                keys({QStringLiteral("shift")});
            return false;
        },
        timeoutMs);
}

bool OrcaSession::keys(const QStringList &names)
{
    for (const QString &k : names) {
        // Stops at the first key that fails; the keys before it have already been sent.
        if (runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), k}, m_env) != 0)
            return false;
        // Orca takes a key as its own only once the last one is handled.
        QThread::msleep(150);
    }
    return true;
}

bool OrcaSession::type(const QString &text)
{
    // runTool's default limit of 20 seconds applies: at 60 ms a character, that is reached at
    // roughly 330 characters.
    return runTool(QStringLiteral("xdotool"),
                   {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), text},
                   m_env) == 0;
}

// Both presses go in one xdotool call, 100 ms apart; through keys, a new process and a 150 ms
// pause would come between them.
bool OrcaSession::reviewWindow()
{
    // Orca counts two presses within its double-click time as one double press.
    return runTool(QStringLiteral("xdotool"),
                   {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100"),
                    QStringLiteral("KP_Add"), QStringLiteral("KP_Add")},
                   m_env) == 0;
}

QString OrcaSession::logTail(int utterances)
{
    const QStringList all = spoken();
    // With 50 utterances and a limit of 40, the text starts at index 10; with 3, all are shown and
    // the heading says last 3 of 3.
    return QStringLiteral("Orca said (last %1 of %2):\n  ")
               .arg(qMin<qsizetype>(utterances, all.size()))
               .arg(all.size()) +
           all.mid(qMax<qsizetype>(0, all.size() - utterances)).join(QStringLiteral("\n  "));
}
