// SPDX-License-Identifier: GPL-3.0-or-later
#include "x11testing.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTest>
#include <QtDebug>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <csignal>
#include <memory>
#include <sys/prctl.h>

// Gives the X11 tests their eyes and hands: XClient reads modes, outputs and pixels over its own
// Xlib connection, VoltlabProcess runs the program, and free functions drive xdotool, xrandr and
// xprop in the environment they are given. A session goes from start to waitForWindow, which
// records the window and its geometry, and ends in one of the waits for exit. Methods that return
// a QString verdict give an empty one for success and otherwise the reason with the program's
// output. The needle functions work on grabbed images: a shape is taken from the needle at rest,
// then searched for in later grabs.
XClient::XClient(const QByteArray &displayName) : m_dpy(XOpenDisplay(displayName.constData())) {}

bool XClient::open(const QByteArray &displayName)
{
    // A connection that is already open is kept, whatever name is passed, so the call can be
    // repeated until the server answers.
    if (!m_dpy)
        m_dpy = XOpenDisplay(displayName.constData());
    return m_dpy != nullptr;
}

XClient::~XClient()
{
    if (m_dpy)
        XCloseDisplay(m_dpy);
}

// Filled in stages: screen and depth may be set although valid is still false, which happens when
// no output has a CRTC or a later query fails.
ScreenMode XClient::mode() const
{
    ScreenMode m;
    if (!m_dpy)
        return m;
    const Window root = DefaultRootWindow(m_dpy);
    Window r = 0;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    // Asks the server for the root window's size, since the size Xlib stored on connecting need
    // not follow a later mode change.
    if (!XGetGeometry(m_dpy, root, &r, &x, &y, &w, &h, &border, &depth))
        return m;
    m.screen = QSize(int(w), int(h));
    m.depth = int(depth);

    std::unique_ptr<XRRScreenResources, decltype(&XRRFreeScreenResources)> res(
        XRRGetScreenResourcesCurrent(m_dpy, root), XRRFreeScreenResources);
    if (!res)
        return m;
    // An id of 0, which stands for no primary output, gives null without a request to the server.
    auto outputInfo = [&](RROutput id) {
        return std::unique_ptr<XRROutputInfo, decltype(&XRRFreeOutputInfo)>(
            id ? XRRGetOutputInfo(m_dpy, res.get(), id) : nullptr, XRRFreeOutputInfo);
    };
    auto out = outputInfo(XRRGetOutputPrimary(m_dpy, root));
    // The primary output wins if it is lit; otherwise the first lit one is taken. The loop can end
    // on a dark output, so the same test is needed again after it.
    for (int i = 0; i < res->noutput && (!out || !out->crtc); ++i)
        out = outputInfo(res->outputs[i]);
    if (!out || !out->crtc)
        return m;
    m.outputName = QString::fromLocal8Bit(out->name, out->nameLen);

    std::unique_ptr<XRRCrtcInfo, decltype(&XRRFreeCrtcInfo)> crtc(
        XRRGetCrtcInfo(m_dpy, res.get(), out->crtc), XRRFreeCrtcInfo);
    if (!crtc)
        return m;
    m.crtc = QSize(int(crtc->width), int(crtc->height));
    m.crtcTimestamp = crtc->timestamp;
    for (int i = 0; i < res->nmode; ++i) {
        const XRRModeInfo &mi = res->modes[i];
        if (mi.id != crtc->mode)
            continue;
        m.modeName = QString::fromLocal8Bit(mi.name, int(mi.nameLength));
        // Pixel clock over pixels per full frame, blanking included: 148500000 / (2200 * 1125)
        // gives 60 Hz. Zero totals are skipped to avoid dividing by them.
        if (mi.hTotal && mi.vTotal)
            m.refresh = double(mi.dotClock) / (double(mi.hTotal) * double(mi.vTotal));
    }
    // Reached even if no listed mode has the CRTC's mode id; modeName and refresh then keep their
    // defaults.
    m.valid = true;
    return m;
}

QImage XClient::grab(const QRect &area) const
{
    if (!m_dpy)
        return {};
    const int screen = DefaultScreen(m_dpy);
    const ScreenMode now = mode();
    // XGetImage raises a BadMatch error for an area reaching outside the screen, and Xlib's
    // default handler ends the process on it. The area is therefore cut to the present size first.
    const QRect clipped = area.intersected(QRect(
        QPoint(0, 0), now.screen.isValid()
                          ? now.screen
                          : QSize(DisplayWidth(m_dpy, screen), DisplayHeight(m_dpy, screen))));
    if (clipped.isEmpty())
        return {};
    XImage *xi =
        XGetImage(m_dpy, RootWindow(m_dpy, screen), clipped.x(), clipped.y(),
                  unsigned(clipped.width()), unsigned(clipped.height()), AllPlanes, ZPixmap);
    if (!xi)
        return {};
    QImage img(clipped.size(), QImage::Format_RGB32);
    // With this layout a pixel already has the order of a QRgb and whole words can be copied;
    // every other layout goes through XGetPixel.
    const bool plain = xi->bits_per_pixel == 32 && xi->red_mask == 0xff0000 &&
                       xi->green_mask == 0xff00 && xi->blue_mask == 0xff &&
                       xi->byte_order == LSBFirst;
    for (int y = 0; y < clipped.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        if (plain) {
            const auto *src = reinterpret_cast<const quint32 *>(xi->data + y * xi->bytes_per_line);
            // The top byte carries no colour, so it is overwritten with full alpha.
            for (int x = 0; x < clipped.width(); ++x)
                line[x] = 0xff000000u | src[x];
        } else {
            for (int x = 0; x < clipped.width(); ++x) {
                const unsigned long p = XGetPixel(xi, x, y);
                // Shifts the mask down to its lowest set bit and scales the value to 0..255. For
                // mask 0xf800 the shift is 11 and the mask becomes 31, so a value of 16 gives 16 *
                // 255 / 31 = 131. An empty mask gives 0.
                auto channel = [p](unsigned long mask) {
                    int shift = 0;
                    while (mask && !(mask & 1)) {
                        mask >>= 1;
                        ++shift;
                    }
                    return mask ? int(((p >> shift) & mask) * 255 / mask) : 0;
                };
                line[x] =
                    qRgb(channel(xi->red_mask), channel(xi->green_mask), channel(xi->blue_mask));
            }
        }
    }
    // The pixels have been copied into img, so the X image and its data can go.
    XDestroyImage(xi);
    return img;
}

// Maps each lit output's name to its place on the screen. Outputs without a CRTC or a mode are
// left out, and mirrored ones appear with equal rectangles.
QMap<QString, QRect> XClient::outputs() const
{
    QMap<QString, QRect> lit;
    if (!m_dpy)
        return lit;
    std::unique_ptr<XRRScreenResources, decltype(&XRRFreeScreenResources)> res(
        XRRGetScreenResourcesCurrent(m_dpy, DefaultRootWindow(m_dpy)), XRRFreeScreenResources);
    for (int i = 0; res && i < res->noutput; ++i) {
        std::unique_ptr<XRROutputInfo, decltype(&XRRFreeOutputInfo)> out(
            XRRGetOutputInfo(m_dpy, res.get(), res->outputs[i]), XRRFreeOutputInfo);
        if (!out || !out->crtc)
            continue;
        std::unique_ptr<XRRCrtcInfo, decltype(&XRRFreeCrtcInfo)> crtc(
            XRRGetCrtcInfo(m_dpy, res.get(), out->crtc), XRRFreeCrtcInfo);
        if (crtc && crtc->mode != None)
            lit.insert(QString::fromLocal8Bit(out->name, out->nameLen),
                       QRect(crtc->x, crtc->y, int(crtc->width), int(crtc->height)));
    }
    return lit;
}

QImage XClient::grabScreen() const
{
    // Larger than the screen on purpose: grab cuts it down to the size the screen has at that
    // moment.
    return grab(QRect(0, 0, 65535, 65535));
}

// True if the outputs leave no column and no row of the screen uncovered and do not partly
// overlap. With no outputs, any screen that has a size fails at its first column.
bool outputsTile(const QMap<QString, QRect> &outputs, QSize screen)
{
    const QList<QRect> rects = outputs.values();
    // Outputs sharing a top left corner count as mirrors and may overlap, even with different
    // sizes.
    for (qsizetype i = 0; i < rects.size(); ++i)
        for (qsizetype j = i + 1; j < rects.size(); ++j)
            if (rects[i].topLeft() != rects[j].topLeft() && rects[i].intersects(rects[j]))
                return false;
    // Columns and rows are checked separately. 1920x1080 at 0,0 beside 1280x1024 at 1920,0 passes
    // for a 3200x1080 screen, although the second output ends 56 rows higher. QRect's right and
    // bottom are inclusive, hence the <=.
    for (int x = 0; x < screen.width(); ++x)
        if (std::none_of(rects.begin(), rects.end(),
                         [x](const QRect &r) { return x >= r.left() && x <= r.right(); }))
            return false;
    for (int y = 0; y < screen.height(); ++y)
        if (std::none_of(rects.begin(), rects.end(),
                         [y](const QRect &r) { return y >= r.top() && y <= r.bottom(); }))
            return false;
    return true;
}

QString describeOutputs(const QMap<QString, QRect> &outputs)
{
    QStringList parts;
    for (auto it = outputs.begin(); it != outputs.end(); ++it)
        parts << QStringLiteral("%1 %2x%3+%4+%5")
                     .arg(it.key())
                     .arg(it->width())
                     .arg(it->height())
                     .arg(it->x())
                     .arg(it->y());
    return parts.join(QStringLiteral(", "));
}

// With handle_segv=0 AddressSanitizer leaves SIGSEGV alone, so a crash ends the process by that
// signal and endingSignal can report it. The option is added after those already set, joined by a
// colon.
QProcessEnvironment crashingAsCrashes(QProcessEnvironment env)
{
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               asan + (asan.isEmpty() ? "" : ":") + QStringLiteral("handle_segv=0"));
    return env;
}

bool hasModeRecord(const QProcessEnvironment &env)
{
    QByteArray out;
    runTool(QStringLiteral("xprop"),
            {QStringLiteral("-root"), QStringLiteral("_VOLTLAB_TEACHER_MODE")}, env, &out);
    // xprop prints the type in brackets only for a property that exists, so the name alone in the
    // output would prove nothing.
    return out.contains("_VOLTLAB_TEACHER_MODE(STRING)");
}

QSize xrandrCurrentSize(const QProcessEnvironment &env)
{
    QByteArray out;
    if (runTool(QStringLiteral("xrandr"), {QStringLiteral("--query")}, env, &out) != 0)
        return {};
    // Matches the header line of xrandr, as in "current 1920 x 1080". Without a match, or if the
    // tool fails, the returned size is invalid.
    static const QRegularExpression current(QStringLiteral("current (\\d+) x (\\d+)"));
    const auto m = current.match(QString::fromLocal8Bit(out));
    return m.hasMatch() ? QSize(m.captured(1).toInt(), m.captured(2).toInt()) : QSize();
}

QString xrandrQuery(const QProcessEnvironment &env)
{
    QByteArray out;
    if (runTool(QStringLiteral("xrandr"), {QStringLiteral("--query")}, env, &out) != 0)
        return {};
    return QString::fromLocal8Bit(out);
}

bool xrandr(const QProcessEnvironment &env, const QStringList &args)
{
    return runTool(QStringLiteral("xrandr"), args, env) == 0;
}

bool xrandrSetMode(const QProcessEnvironment &env, const QString &output, const QString &mode)
{
    return runTool(QStringLiteral("xrandr"),
                   {QStringLiteral("--output"), output, QStringLiteral("--mode"), mode}, env) == 0;
}

// Returns the first visible window whose title matches the pattern, or 0 if there is none or
// xdotool fails.
unsigned long findWindow(const QProcessEnvironment &env, const QString &titlePattern)
{
    QByteArray out;
    if (runTool(QStringLiteral("xdotool"),
                {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                 QStringLiteral("--name"), titlePattern},
                env, &out) != 0)
        return 0;
    const QList<QByteArray> ids = out.trimmed().split('\n');
    return ids.isEmpty() ? 0 : ids.first().trimmed().toULong();
}

QRect windowGeometry(const QProcessEnvironment &env, unsigned long window)
{
    QByteArray out;
    if (runTool(QStringLiteral("xdotool"),
                {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"),
                 QString::number(window)},
                env, &out) != 0)
        return {};
    // The output consists of lines such as WIDTH=800. Lines without a key before the equals sign
    // are skipped, and a missing WIDTH makes the whole result invalid.
    QHash<QString, int> v;
    for (const QByteArray &line : out.split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq > 0)
            v.insert(QString::fromLatin1(line.left(eq)), line.mid(eq + 1).trimmed().toInt());
    }
    if (!v.contains(QStringLiteral("WIDTH")))
        return {};
    return QRect(v.value(QStringLiteral("X")), v.value(QStringLiteral("Y")),
                 v.value(QStringLiteral("WIDTH")), v.value(QStringLiteral("HEIGHT")));
}

// Move and click go into a single xdotool call, so the pointer is in place when the button goes
// down.
QStringList clickArguments(QPoint screenPos, int button)
{
    return {QStringLiteral("mousemove"), QString::number(screenPos.x()),
            QString::number(screenPos.y()), QStringLiteral("click"), QString::number(button)};
}

bool clickAt(const QProcessEnvironment &env, QPoint screenPos, int button)
{
    return runTool(QStringLiteral("xdotool"), clickArguments(screenPos, button), env) == 0;
}

bool typeText(const QProcessEnvironment &env, const QString &text)
{
    // The double dash ends the options, so a text such as -3 is typed and not parsed. The delay
    // leaves 30 ms between keys.
    return runTool(QStringLiteral("xdotool"),
                   {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"),
                    QStringLiteral("--"), text},
                   env) == 0;
}

VoltlabProcess::VoltlabProcess(const QProcessEnvironment &env) : m_env(env) {}

VoltlabProcess::~VoltlabProcess()
{
    // The wait makes sure the process is gone before the members it uses are destroyed, unless it
    // outlasts five seconds.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool VoltlabProcess::start(const QStringList &wrapper, const QStringList &arguments)
{
    // The first entry is what gets started: the wrapper if there is one, which then receives the
    // program's path and arguments, or else the program itself.
    QStringList args = wrapper;
    args << voltlabExecutable() << arguments;
    m_process.setProcessEnvironment(m_env);
    m_process.setWorkingDirectory(m_dir.path());
    // Writing to a file lets output() be called at any time, even while the program runs, and no
    // pipe can fill up and block it.
    m_process.setStandardOutputFile(m_dir.filePath(QStringLiteral("output")));
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // Runs in the child before exec: the kernel kills the program if the test that started it
    // dies, so none is left behind.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    // The list is passed by reference, so QProcess sees it without the entry taken off, whichever
    // argument is evaluated first.
    m_process.start(args.takeFirst(), args);
    return m_process.waitForStarted(10000);
}

bool VoltlabProcess::waitForWindow(int timeoutMs)
{
    const bool found = QTest::qWaitFor(
        [this] {
            // Ends the wait at once when the program has died, instead of using up the whole
            // timeout; the check of m_window after the wait tells the two cases apart.
            if (m_process.state() == QProcess::NotRunning)
                return true;
            m_window = findWindow(m_env, form::kTitle);
            return m_window != 0;
        },
        timeoutMs);
    if (!found || !m_window)
        return false;
    m_geometry = windowGeometry(m_env, m_window);
    return m_geometry.isValid();
}

// Gives the first child process that the kernel lists for the program's main thread, or 0 if the
// program is not running or has no child.
qint64 VoltlabProcess::guardianPid() const
{
    const qint64 pid = m_process.processId();
    QFile f(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
    if (pid <= 0 || !f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> kids = f.readAll().trimmed().split(' ');
    return kids.isEmpty() ? 0 : kids.first().toLongLong();
}

bool VoltlabProcess::waitForExit(int timeoutMs)
{
    // waitForFinished returns false for a process that has already ended, so the state is asked
    // first.
    return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(timeoutMs);
}

bool VoltlabProcess::exitedNormally() const
{
    return m_process.state() == QProcess::NotRunning &&
           m_process.exitStatus() == QProcess::NormalExit;
}

int VoltlabProcess::endingSignal() const
{
    // Qt gives the signal as the exit code of a process a signal ended.
    return m_process.state() == QProcess::NotRunning &&
                   m_process.exitStatus() == QProcess::CrashExit
               ? m_process.exitCode()
               : 0;
}

QString VoltlabProcess::output() const
{
    QFile f(m_dir.filePath(QStringLiteral("output")));
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
}

QString VoltlabProcess::ending() const
{
    if (m_process.state() != QProcess::NotRunning)
        return QStringLiteral("it runs on");
    return endingSignal() ? QStringLiteral("it was ended by signal %1").arg(endingSignal())
                          : QStringLiteral("it exited with status %1").arg(exitCode());
}

QString VoltlabProcess::open(const QStringList &wrapper, const QStringList &arguments,
                             int timeoutMs)
{
    if (!start(wrapper, arguments))
        return QStringLiteral("cannot start %1: %2")
            .arg(voltlabExecutable(), m_process.errorString());
    if (waitForWindow(timeoutMs))
        return {};
    // Tells an early death from a slow start, since waitForWindow returns false for both.
    const QString why = m_process.state() == QProcess::NotRunning
                            ? QStringLiteral("the program ended before its window showed")
                            : QStringLiteral("no window in %1 ms").arg(timeoutMs);
    return QStringLiteral("%1 (%2); its output:\n%3").arg(why, ending(), output());
}

QString VoltlabProcess::closeByButton()
{
    if (!click(form::kCloseButton))
        return QStringLiteral("xdotool could not click \"Закрыть\"");
    return waitForCleanExit();
}

QString VoltlabProcess::waitForCleanExit(int timeoutMs)
{
    if (waitForExit(timeoutMs) && exitedNormally() && exitCode() == 0)
        return {};
    return QStringLiteral("it did not end with status 0 (%1); its output:\n%2")
        .arg(ending(), output());
}

// Only death by this very signal counts: a program that catches it and exits with a status is
// reported as a failure.
QString VoltlabProcess::endBy(int signalNumber, int timeoutMs)
{
    ::kill(pid_t(pid()), signalNumber);
    if (waitForExit(timeoutMs) && endingSignal() == signalNumber)
        return {};
    return QStringLiteral("signal %1 did not end it (%2); its output:\n%3")
        .arg(signalNumber)
        .arg(ending(), output());
}

// For runs that are expected to end by themselves. The fresh working directory shows whether the
// program left files there, and it is deleted on return.
FinishedRun runToEnd(const QProcessEnvironment &env, const QStringList &arguments, int timeoutMs)
{
    FinishedRun run;
    QTemporaryDir cwd;
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(cwd.path());
    p.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    p.start(voltlabExecutable(), arguments);
    run.finished = p.waitForFinished(timeoutMs);
    // After a timeout, status and exitCode describe the kill below and not the program's own
    // ending, so callers need to look at finished first.
    if (!run.finished) {
        p.kill();
        p.waitForFinished(5000);
    }
    run.status = p.exitStatus();
    run.exitCode = p.exitCode();
    run.out = p.readAllStandardOutput();
    run.err = p.readAllStandardError();
    run.leftFiles = !QDir(cwd.path()).isEmpty(QDir::NoDotAndDotDot | QDir::AllEntries);
    return run;
}

QString voltlabExecutable()
{
    // Another build (an installed one, say) can be put through the same tests.
    const QString other = qEnvironmentVariable("VOLTLAB_EXE");
    return other.isEmpty() ? QStringLiteral(VOLTLAB_EXE) : other;
}

QString closeWindowHelper()
{
    return QStringLiteral(VOLTLAB_CLOSE_WINDOW_EXE);
}

QString sourceDir()
{
    return QStringLiteral(VOLTLAB_SOURCE_DIR);
}

namespace
{
// The shape takes only the needle's solid pixels; where it is matched, a
// margin allows for its soft edges blending into a lighter or darker dial.
bool isSolid(QRgb p)
{
    return qGray(p) < 70;
}

bool isDark(QRgb p)
{
    return qGray(p) < 120;
}
} // namespace

NeedleShape needleShape(const QImage &restBand)
{
    NeedleShape s;
    int light = 0;
    for (int y = 0; y < restBand.height(); ++y)
        for (int x = 0; x < restBand.width(); ++x)
            light += qGray(restBand.pixel(x, y)) > 150 ? 1 : 0;
    // At least half of the band must be light; otherwise the dial is not showing yet and the empty
    // shape is returned.
    if (light * 2 < restBand.width() * restBand.height())
        return s;
    // Column of the band where the sampled strip of 10 pixels begins. needleLeft takes the same 8
    // off again, so a needle at rest is reported at exactly kNeedleBase.
    const int left = 8 + form::kNeedleBase - form::kNeedleBand.x();
    for (int y = 0; y < restBand.height(); ++y)
        for (int x = 0; x < 10 && left + x < restBand.width(); ++x)
            if (isSolid(restBand.pixel(left + x, y)))
                s.dark.append(QPoint(x, y));
    return s;
}

NeedleShape waitForRestingNeedle(const XClient &probe, const QRect &screenBand, int timeoutMs)
{
    NeedleShape shape;
    QImage last;
    const bool steady = QTest::qWaitFor(
        [&] {
            const QImage now = probe.grab(screenBand);
            // Two equal grabs in a row are required, so neither a half-drawn window nor a moving
            // needle becomes the reference shape.
            const bool same = !last.isNull() && now == last;
            last = now;
            if (!same)
                return false;
            shape = needleShape(now);
            return shape.valid();
        },
        timeoutMs);
    return steady ? shape : NeedleShape{};
}

// Slides the shape along the band and returns the needle's left edge in the coordinates of
// kNeedleBand, or -1 if it fits nowhere.
int needleLeft(const NeedleShape &shape, const QImage &band)
{
    if (!shape.valid() || band.isNull())
        return -1;
    // The needle is opaque and drawn over the dial: where it stands, every one
    // of its solid pixels is dark, and darkest there of all the places that fit;
    // the dial's own marks cannot fill its whole shape.
    int best = -1;
    long bestGrey = 0;
    // The shape's columns run from 0 to 9, so this bound keeps every read inside the band's width.
    for (int x0 = 0; x0 + 10 <= band.width(); ++x0) {
        long grey = 0;
        bool all = true;
        for (const QPoint &p : shape.dark) {
            // Rows below a shorter band count as white, which rules the position out and avoids
            // reading past the image.
            const QRgb px =
                p.y() < band.height() ? band.pixel(x0 + p.x(), p.y()) : qRgb(255, 255, 255);
            if (!isDark(px)) {
                all = false;
                break;
            }
            grey += qGray(px);
        }
        // The smallest grey sum wins, and on a tie the position further left.
        if (all && (best < 0 || grey < bestGrey)) {
            best = x0;
            bestGrey = grey;
        }
    }
    return best < 0 ? -1 : form::kNeedleBand.x() + best - 8;
}

int waitForNeedleAt(const XClient &probe, const NeedleShape &shape, const QRect &screenBand,
                    int left, int timeoutMs)
{
    int last = -2;
    int now = -1;
    const bool atRest = QTest::qWaitFor(
        [&] {
            last = now;
            now = needleLeft(shape, probe.grab(screenBand));
            // Two readings in a row must agree, so a needle merely swinging past the mark is not
            // accepted. On a timeout the last reading is returned, which lets a failed comparison
            // show where the needle was.
            return now == left && last == left;
        },
        timeoutMs);
    return atRest ? left : now;
}

int countColour(const QImage &image, QColor colour, int tolerance)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // The tolerance holds for each channel by itself: with 40 around pure red, (215, 40,
            // 40) counts and (214, 0, 0) does not.
            if (qAbs(qRed(p) - colour.red()) <= tolerance &&
                qAbs(qGreen(p) - colour.green()) <= tolerance &&
                qAbs(qBlue(p) - colour.blue()) <= tolerance)
                ++n;
        }
    return n;
}

int redWidth(const QImage &label)
{
    // The starting values cross over, so an image without red yields 0. Gaps between letters are
    // included: red from column 12 to 47 gives 36.
    int left = label.width(), right = -1;
    for (int y = 0; y < label.height(); ++y)
        for (int x = 0; x < label.width(); ++x) {
            const QRgb p = label.pixel(x, y);
            if (qRed(p) > 200 && qGreen(p) < 70 && qBlue(p) < 70) {
                left = qMin(left, x);
                right = qMax(right, x);
            }
        }
    return right < left ? 0 : right - left + 1;
}

// Counts the pixels that stand out from the background, which is taken to be the most frequent
// colour, so the caller need not know it.
int countInk(const QImage &image, int threshold)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb background = 0;
    int best = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > best) {
            best = it.value();
            background = it.key();
        }
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // The largest difference in any one channel decides, and it must exceed the threshold,
            // not just reach it.
            if (qMax(qAbs(qRed(p) - qRed(background)), qMax(qAbs(qGreen(p) - qGreen(background)),
                                                            qAbs(qBlue(p) - qBlue(background)))) >
                threshold)
                ++n;
        }
    return n;
}

double matchShare(const QImage &actual, const QImage &expected, int tolerance)
{
    int opaque = 0, same = 0;
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb e = expected.pixel(x, y);
            // Only fully opaque pixels of the expected image are compared, so transparent parts
            // and soft edges have no say.
            if (qAlpha(e) != 255)
                continue;
            ++opaque;
            // Already counted as opaque, so a pixel beyond the edge of the actual image lowers the
            // share.
            if (x >= actual.width() || y >= actual.height())
                continue;
            const QRgb a = actual.pixel(x, y);
            if (qAbs(qRed(a) - qRed(e)) <= tolerance && qAbs(qGreen(a) - qGreen(e)) <= tolerance &&
                qAbs(qBlue(a) - qBlue(e)) <= tolerance)
                ++same;
        }
    // 190 matches out of 200 opaque pixels give 0.95; an expected image with no opaque pixel gives
    // 0 instead of a division by zero.
    return opaque ? double(same) / opaque : 0.0;
}

KeepScreenOnFailure::~KeepScreenOnFailure()
{
    // A failed check returns from the test function, which runs this destructor with the failure
    // already recorded.
    if (!QTest::currentTestFailed())
        return;
    QString name = QString::fromLatin1(QTest::currentTestFunction());
    if (const char *row = QTest::currentDataTag())
        name += QLatin1Char('-') + QString::fromUtf8(row);
    // Data tags may hold any character, so each run of others becomes one underscore: "row 1/2"
    // turns into "row_1_2".
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]+")), QStringLiteral("_"));
    saveForDiagnosis(probe.grabScreen(), QStringLiteral("failed-") + name);
}

void saveForDiagnosis(const QImage &image, const QString &name)
{
    // The picture lands in the test's own current directory, and a second one of the same name
    // replaces the first.
    const QString path = QDir::current().filePath(name + QStringLiteral(".png"));
    if (image.save(path))
        qInfo().noquote() << "screen kept in" << path;
}
