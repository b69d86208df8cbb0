// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Looking at a real X display from a test: its mode through a connection of
// the test's own, its pixels, the program's window, and real input through
// xdotool.

#include "processes.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QMap>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

struct _XDisplay;

// The primary output's state as the server reports it right now.
struct ScreenMode {
    bool valid = false;
    QSize crtc;         // the mode shown on the primary output
    QSize screen;       // the root window
    double refresh = 0; // Hz, of the shown mode
    int depth = 0;      // of the root window
    QString modeName;
    unsigned long crtcTimestamp = 0; // moves on every mode set, even a redundant one
    QString outputName;
};

class XClient
{
public:
    XClient() = default;
    explicit XClient(const QByteArray &displayName);
    ~XClient();
    XClient(const XClient &) = delete;
    XClient &operator=(const XClient &) = delete;

    // Connects a client made without a display; false where it cannot.
    bool open(const QByteArray &displayName);
    bool isOpen() const { return m_dpy != nullptr; }
    ScreenMode mode() const;
    // Screen pixels of an area of the root window, clipped to the screen.
    QImage grab(const QRect &area) const;
    QImage grabScreen() const;
    // Every lit output by name, with its place on the screen.
    QMap<QString, QRect> outputs() const;

private:
    _XDisplay *m_dpy = nullptr;
};

// Every column and row of the screen shown by some output, and no two
// outputs overlapping unless one mirrors the other from the same corner.
bool outputsTile(const QMap<QString, QRect> &outputs, QSize screen);
QString describeOutputs(const QMap<QString, QRect> &outputs);
// Whether the root window holds the program's record of a changed mode.
bool hasModeRecord(const QProcessEnvironment &env);
// `env` for a program whose crash must end it the way a crash does: under
// AddressSanitizer it would end in its report and exit(1).
QProcessEnvironment crashingAsCrashes(QProcessEnvironment env);

// "current W x H" of xrandr's own listing, a second opinion on the screen size.
QSize xrandrCurrentSize(const QProcessEnvironment &env);
// All that `xrandr -q` lists: modes, rates, places, primary, screen size.
QString xrandrQuery(const QProcessEnvironment &env);
// Runs xrandr with the arguments; true when it says it did.
bool xrandr(const QProcessEnvironment &env, const QStringList &args);
// Sets the output's mode with the xrandr tool; true when it says it did.
bool xrandrSetMode(const QProcessEnvironment &env, const QString &output, const QString &mode);

// The visible window whose title matches the regular expression, or 0.
unsigned long findWindow(const QProcessEnvironment &env, const QString &titlePattern);
// Its position and size on the screen, through xdotool getwindowgeometry.
QRect windowGeometry(const QProcessEnvironment &env, unsigned long window);

// xdotool's arguments for a click there.
QStringList clickArguments(QPoint screenPos, int button = 1);
bool clickAt(const QProcessEnvironment &env, QPoint screenPos, int button = 1);
bool typeText(const QProcessEnvironment &env, const QString &text);

// The program under test on one of the test's servers, killed if it outlives
// the object; its output goes to a file.
class VoltlabProcess
{
public:
    explicit VoltlabProcess(const QProcessEnvironment &env);
    ~VoltlabProcess();
    VoltlabProcess(const VoltlabProcess &) = delete;
    VoltlabProcess &operator=(const VoltlabProcess &) = delete;

    // `wrapper` (valgrind, say) runs the program, with its arguments first.
    bool start(const QStringList &wrapper = {}, const QStringList &arguments = {});
    // Until the main window is mapped, or the process ends, or time runs out.
    bool waitForWindow(int timeoutMs = 20000);
    bool waitForExit(int timeoutMs = 15000);

    // The steps most tests take, each empty once done, otherwise what went
    // wrong with the program's output (for VERIFY_DONE):
    // started, and its window mapped;
    QString open(const QStringList &wrapper = {}, const QStringList &arguments = {},
                 int timeoutMs = 20000);
    // "Закрыть" clicked, and the program ended by it with status 0;
    QString closeByButton();
    // ended with status 0, by whatever closed it;
    QString waitForCleanExit(int timeoutMs = 15000);
    // ended by the signal, sent to it now.
    QString endBy(int signalNumber, int timeoutMs = 15000);

    qint64 pid() const { return m_process.processId(); }
    // The program's own child that puts the mode back after it, 0 for none.
    qint64 guardianPid() const;
    bool exitedNormally() const;
    // The signal that ended the process, 0 where it exited.
    int endingSignal() const;
    int exitCode() const { return m_process.exitCode(); }
    QString output() const;
    // How it ended, or that it runs on, in words.
    QString ending() const;

    unsigned long window() const { return m_window; }
    // The client area on the screen, as xdotool reports it.
    QRect geometry() const { return m_geometry; }
    QPoint at(QPoint client) const { return m_geometry.topLeft() + client; }
    QRect at(const QRect &client) const { return client.translated(m_geometry.topLeft()); }
    bool click(QPoint client) { return clickAt(m_env, at(client)); }

private:
    QProcessEnvironment m_env;
    QTemporaryDir m_dir;
    QProcess m_process;
    unsigned long m_window = 0;
    QRect m_geometry;
};

// In a test function: fails with the reason where a step that tells what went
// wrong (VoltlabProcess::open, closeByButton, endBy) did not happen.
#define VERIFY_DONE(step)                                                                          \
    do {                                                                                           \
        const QString whyNot_ = (step);                                                            \
        QVERIFY2(whyNot_.isEmpty(), qPrintable(whyNot_));                                          \
    } while (false)

// A run of the program to its end, with no window expected, in a working
// folder of its own; leftFiles tells whether it wrote anything there.
struct FinishedRun {
    bool finished = false; // within the time
    QProcess::ExitStatus status = QProcess::CrashExit;
    int exitCode = -1;
    QByteArray out, err;
    bool leftFiles = false; // in its working folder
};
FinishedRun runToEnd(const QProcessEnvironment &env, const QStringList &arguments = {},
                     int timeoutMs = 15000);

// The program under test, its WM_DELETE_WINDOW sender and the source root.
QString voltlabExecutable();
QString closeWindowHelper();
QString sourceDir();

// The main window's client-area places a test clicks or reads.
namespace form
{
inline const QString kTitle = QStringLiteral("Измерение напряжения");
inline const QString kBoxTitle = QStringLiteral("^Voltlab$");
constexpr QSize kClientSize{992, 669};
constexpr QSize kOuterSize{1008, 707};

constexpr QPoint kTitleButton{5 + 60, 632 + 12};        // Button4 "Заставка"
constexpr QPoint kExperimentButton{277 + 60, 632 + 12}; // Button2 "Эксперимент"
constexpr QPoint kCloseButton{840 + 60, 632 + 12};      // Button5 "Закрыть"
constexpr QPoint kSwitch{64 + 32, 366 + 30};            // Img_vkl
inline QPoint keyBox(int box, int n)
{
    return {(box == 1 ? 672 : 848) + 30, 160 + 24 * (n - 1) + 8};
}
inline QPoint taskButton(int task)
{
    return {672 + 76, 16 + 32 * (task - 1) + 14};
}

// The answer panel GroupBox4 sits at client (8,504).
constexpr QPoint kEdCen{8 + 312 + 24, 504 + 7 + 13};
constexpr QPoint kEdPok{8 + 312 + 24, 504 + 39 + 13};
constexpr QPoint kEdPred{8 + 312 + 24, 504 + 71 + 13};
constexpr QPoint kCheckButton{8 + 440 + 76, 504 + 38 + 14}; // Button6 "Проверить"
constexpr QPoint kResetButton{8 + 440 + 76, 504 + 70 + 14}; // Button7 "Сброс"
inline QPoint transferButton(int task)
{
    return {8 + 656 + 72 * (task - 1) + 24, 504 + 38 + 13};
}
// Inside Edit1..Edit3, clear of their frames.
inline QRect sumField(int task)
{
    return {8 + 656 + 72 * (task - 1) + 4, 504 + 7 + 4, 41, 18};
}
constexpr QRect kVerdict{8 + 445, 504 + 10, 170, 24};   // Lbl_prav
constexpr QRect kResistance1{8 + 142, 8 + 282, 70, 48}; // Lbl_Rm1 "10" / "5"

// The needle Img_str: client x = 8 + Left, rows 73..114; Left 250 is 0 V.
constexpr int kNeedleBase = 250;
constexpr int kNeedleTop = 8 + 65;
// Rows clear of the dial's tick marks, across the whole travel (overshoot
// included) and short of the dial's right edge.
constexpr QRect kNeedleBand{8 + kNeedleBase - 6, kNeedleTop + 14, 6 + 200 + 4 + 10, 18};
} // namespace form

// The needle's dark pixels, taken from a grab of form::kNeedleBand with the
// needle at rest (Left 250); the dial's own dark marks stay out of the rest spot.
struct NeedleShape {
    QList<QPoint> dark; // relative to the needle's left edge and the band's top
    bool valid() const { return dark.size() >= 20; }
};
// Invalid unless the band shows a light dial, so not a half-painted window.
NeedleShape needleShape(const QImage &restBand);
// Waits until the band shows the same painted dial in two grabs running, and
// takes the needle's shape from it.
NeedleShape waitForRestingNeedle(const XClient &probe, const QRect &screenBand, int timeoutMs);
// Where the needle stands (its Left) in a grab of the same band: the place
// where all of its dark pixels are dark; -1 when no place fits.
int needleLeft(const NeedleShape &shape, const QImage &band);
// Waits until the needle stands at `left` in two grabs running, taken some
// 10 ms apart while a sweep moves it every 2 ms: it has come to rest there.
// Returns where it was last seen, -1 for nowhere.
int waitForNeedleAt(const XClient &probe, const NeedleShape &shape, const QRect &screenBand,
                    int left, int timeoutMs);

// Pixels in `image` close to `colour` (each channel within `tolerance`).
int countColour(const QImage &image, QColor colour, int tolerance);
// Width of the red digits in a grab of a label: a resistance's "10" is wider
// than its "5".
int redWidth(const QImage &label);
// Pixels of `image` that are neither the image's most common colour nor near it.
int countInk(const QImage &image, int threshold = 30);
// Share of opaque pixels of `expected` matching `actual` at the same place.
double matchShare(const QImage &actual, const QImage &expected, int tolerance);

// Keeps a picture of a failed check next to the test for a person to look at.
void saveForDiagnosis(const QImage &image, const QString &name);

// On leaving a failed test function, keeps the screen under the test's name.
struct KeepScreenOnFailure {
    const XClient &probe;
    ~KeepScreenOnFailure();
};
