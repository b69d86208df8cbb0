// Thousands of seeded random mouse and keyboard events on the real window, fed
// through the window-system queue the way real input arrives, with the bench's
// invariants checked after each one.
//
// VOLTLAB_SOAK_SEED and VOLTLAB_SOAK_EVENTS override the seed and the count;
// VOLTLAB_SOAK_VERBOSE=1 prints every event as it is sent, for replaying a failure.
#include "app/application.h"
#include "app/mainUnit.h"
#include "bench/benchpainter.h"
#include "bench/circuitmodel.h"
#include "bench/keybox.h"
#include "platform/calculator.h"
#include "platform/displaymode.h"
#include "platform/fonts.h"
#include "platform/tickclock.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <cmath>
#include <cstdio>
#include <deque>
#include <memory>
#include <vector>

namespace {

constexpr quint32 kDefaultSeed = 20260314;
constexpr int kDefaultEvents = 5000;
constexpr int kLogDepth = 20;

quint32 envNumber(const char *name, quint32 fallback)
{
    bool ok = false;
    const quint32 v = qEnvironmentVariable(name).toUInt(&ok, 0);
    return ok ? v : fallback;
}

// Records every mode change asked of it; 1024×768 exists.
struct RecordingDisplay : DisplayMode {
    std::uint16_t w = 1280, h = 1024;
    std::vector<QSize> calls;
    std::uint16_t width() const override { return w; }
    std::uint16_t height() const override { return h; }
    void set_resolution(std::uint16_t nw, std::uint16_t nh) override
    {
        calls.emplace_back(nw, nh);
        w = nw;
        h = nh;
    }
};

struct CountingCalculator : CalculatorLauncher {
    int starts = 0;
    void start() override { ++starts; }
};

const PictureSet &pictures()
{
    static PictureSet set;
    static const bool loaded = [] {
        QString error;
        if (!set.load(&error))
            qFatal("%s", qPrintable(error));
        return true;
    }();
    Q_UNUSED(loaded);
    return set;
}

QString describe(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton:
        return QStringLiteral("L");
    case Qt::RightButton:
        return QStringLiteral("R");
    default:
        return QStringLiteral("M");
    }
}

struct Key {
    int code;
    Qt::KeyboardModifiers mods;
    QString text;
    QString name;
};

// What the keyboard sends for each kind of key, control characters included,
// as a real X server delivers them.
std::vector<Key> keyTable()
{
    std::vector<Key> keys;
    for (char c = '0'; c <= '9'; ++c)
        for (int i = 0; i < 3; ++i) // digits are what students type most
            keys.push_back({Qt::Key_0 + (c - '0'), Qt::NoModifier, QString(QChar(c)), QString(QChar(c))});
    keys.push_back({Qt::Key_Comma, Qt::NoModifier, QStringLiteral(","), QStringLiteral("','")});
    keys.push_back({Qt::Key_Comma, Qt::NoModifier, QStringLiteral(","), QStringLiteral("','")});
    keys.push_back({Qt::Key_Period, Qt::NoModifier, QStringLiteral("."), QStringLiteral("'.'")});
    keys.push_back({Qt::Key_Period, Qt::NoModifier, QStringLiteral("."), QStringLiteral("'.'")});
    keys.push_back({Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), QStringLiteral("Space")});
    keys.push_back({Qt::Key_Minus, Qt::NoModifier, QStringLiteral("-"), QStringLiteral("'-'")});
    keys.push_back({Qt::Key_Plus, Qt::ShiftModifier, QStringLiteral("+"), QStringLiteral("'+'")});
    keys.push_back({Qt::Key_E, Qt::NoModifier, QStringLiteral("e"), QStringLiteral("'e'")});
    keys.push_back({Qt::Key_Q, Qt::ShiftModifier, QStringLiteral("Q"), QStringLiteral("'Q'")});
    keys.push_back({Qt::Key_X, Qt::NoModifier, QStringLiteral("x"), QStringLiteral("'x'")});
    keys.push_back({Qt::Key_unknown, Qt::NoModifier, QStringLiteral("ж"), QStringLiteral("'ж'")});
    keys.push_back({Qt::Key_unknown, Qt::ShiftModifier, QStringLiteral("Б"), QStringLiteral("'Б'")});
    for (char c : {'A', 'C', 'V', 'X', 'Z'})
        keys.push_back({Qt::Key_A + (c - 'A'), Qt::ControlModifier, QString(QChar(c - 'A' + 1)),
                        QStringLiteral("Ctrl+%1").arg(QChar(c))});
    keys.push_back({Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, QString(QChar(26)),
                    QStringLiteral("Ctrl+Shift+Z")});
    keys.push_back({Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"), QStringLiteral("Backspace")});
    keys.push_back({Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"), QStringLiteral("Backspace")});
    keys.push_back({Qt::Key_Delete, Qt::NoModifier, QString(QChar(127)), QStringLiteral("Delete")});
    keys.push_back({Qt::Key_Left, Qt::NoModifier, QString(), QStringLiteral("Left")});
    keys.push_back({Qt::Key_Right, Qt::NoModifier, QString(), QStringLiteral("Right")});
    keys.push_back({Qt::Key_Up, Qt::NoModifier, QString(), QStringLiteral("Up")});
    keys.push_back({Qt::Key_Down, Qt::NoModifier, QString(), QStringLiteral("Down")});
    keys.push_back({Qt::Key_Home, Qt::NoModifier, QString(), QStringLiteral("Home")});
    keys.push_back({Qt::Key_End, Qt::NoModifier, QString(), QStringLiteral("End")});
    keys.push_back({Qt::Key_Left, Qt::ShiftModifier, QString(), QStringLiteral("Shift+Left")});
    keys.push_back({Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), QStringLiteral("Return")});
    keys.push_back({Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"), QStringLiteral("Tab")});
    keys.push_back({Qt::Key_Backtab, Qt::ShiftModifier, QString(), QStringLiteral("Shift+Tab")});
    // The other clipboard keys type no text at all.
    keys.push_back({Qt::Key_Insert, Qt::ShiftModifier, QString(), QStringLiteral("Shift+Insert")});
    keys.push_back({Qt::Key_Insert, Qt::ControlModifier, QString(), QStringLiteral("Ctrl+Insert")});
    keys.push_back({Qt::Key_Delete, Qt::ShiftModifier, QString(), QStringLiteral("Shift+Delete")});
    return keys;
}

// The window-system side of the input: events go into Qt's platform queue, so
// a sweep holds them exactly as it holds real ones.
class Input
{
public:
    explicit Input(QWindow *window) : m_window(window) {}

    void move(QPoint p) { mouse(p, Qt::NoButton, QEvent::MouseMove); }
    void press(QPoint p, Qt::MouseButton b)
    {
        m_buttons |= b;
        mouse(p, b, QEvent::MouseButtonPress);
    }
    void release(QPoint p, Qt::MouseButton b)
    {
        m_buttons &= ~Qt::MouseButtons(b);
        mouse(p, b, QEvent::MouseButtonRelease);
    }
    void key(const Key &k)
    {
        m_time += 30;
        QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
            m_window, m_time, QEvent::KeyPress, k.code, k.mods, k.text);
        m_time += 30;
        QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
            m_window, m_time, QEvent::KeyRelease, k.code, k.mods, k.text);
    }
    // Time between two human actions: mostly apart, sometimes a double click.
    void pause(ulong ms) { m_time += ms; }

private:
    void mouse(QPoint p, Qt::MouseButton b, QEvent::Type type)
    {
        m_time += 40;
        const QPointF local(p);
        QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
            m_window, m_time, local, m_window->mapToGlobal(local), m_buttons, b, type);
    }

    QWindow *m_window;
    Qt::MouseButtons m_buttons;
    ulong m_time = 1000;
};

// One soak run: the window, its fakes, the generator and the checks.
class SoakRun : public QObject
{
public:
    SoakRun(quint32 seed, int events) : m_seed(seed), m_events(events), m_rng(seed), m_keys(keyTable())
    {
        m_verbose = qEnvironmentVariableIntValue("VOLTLAB_SOAK_VERBOSE") != 0;
        applyLook();
        m_form = std::make_unique<TForm1>(pictures(),
                                          TForm1::Services{m_display, m_clock, m_calculator});
        Form1 = m_form.get();
        m_form->show();
        m_form->activateWindow();
        m_exposed = QTest::qWaitForWindowExposed(m_form.get()) && QTest::qWaitForWindowActive(m_form.get());
        // The screens past the title follow the first paint.
        m_exposed = m_exposed && QTest::qWaitFor([this] { return m_form->isReady(); });
        m_input = std::make_unique<Input>(m_form->windowHandle());

        for (int box = 1; box <= 2; ++box)
            for (int n = 1; n <= 4; ++n)
                m_keyBoxes.push_back(get<KeyBox>(QStringLiteral("CB%1_%2").arg(box).arg(n)));
        m_needle = get<QLabel>("Img_str");
        m_button5 = get<QPushButton>("Button5");
        connect(get<QPushButton>("Button3"), &QPushButton::clicked, this, [this] { ++m_calculatorClicks; });
        qApp->installEventFilter(this);
        // Pasting is left unfiltered on purpose (the check then reports text that
        // is not a number), so an empty clipboard keeps the paste keys harmless
        // and the fields' content a test of what typing lets through.
        QGuiApplication::clipboard()->clear();
        if (QGuiApplication::clipboard()->supportsSelection())
            QGuiApplication::clipboard()->clear(QClipboard::Selection);

        findPlugProbes();

        for (const char *name : {"Img_vkl", "CB1_1", "CB1_2", "CB1_3", "CB1_4", "CB2_1", "CB2_2",
                                 "CB2_3", "CB2_4", "Button8", "Button9", "Button10", "Button4",
                                 "Button1", "Button2", "Button3", "Button6", "Button7", "Button11",
                                 "Button13", "Button14", "Button12", "Ed_cen", "Ed_pok", "Ed_pred",
                                 "Edit1", "Edit2", "Edit3", "Lbl_Rm1", "Img_shema"})
            m_targets.push_back(get<QWidget>(name));
    }

    ~SoakRun() override
    {
        qApp->removeEventFilter(this);
        if (Form1 == m_form.get())
            Form1 = nullptr;
    }

    bool exposed() const { return m_exposed; }
    bool probesFound() const { return m_probesFound; }

    // Runs every event; returns the first failure's report, or empty.
    QString run()
    {
        QString failure = check();
        if (!failure.isEmpty())
            return report(-1, failure);
        for (m_index = 0; m_index < m_events; ++m_index) {
            step();
            failure = check();
            if (!failure.isEmpty())
                return report(m_index, failure);
        }
        return {};
    }

    int boxesSeen() const { return m_boxesSeen; }
    int eventsWithSweep() const { return m_eventsWithSweep; }
    int heldSent() const { return m_heldSent; }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o->isWindowType() && InputHold::isUserInput(e->type()))
            ++m_activity;
        if (o == m_needle && e->type() == QEvent::Move)
            ++m_activity;
        // Input arriving at chosen points of a sweep, counted in needle steps.
        if (o == m_needle && e->type() == QEvent::Move && m_form->isSweeping()) {
            if (!m_inSweep) {
                m_inSweep = true;
                ++m_eventsWithSweep;
            }
            ++m_moves;
            while (!m_held.empty() && m_held.front() <= m_moves) {
                m_held.pop_front();
                sendHeld();
            }
        } else if (e->type() == QEvent::Show) {
            if (auto *box = qobject_cast<QMessageBox *>(o))
                boxShown(box);
        }
        return false;
    }

private:
    template <class T> T *get(const QString &name) const
    {
        T *w = m_form->findChild<T *>(name);
        if (!w)
            qFatal("no control %s", qPrintable(name));
        return w;
    }
    template <class T> T *get(const char *name) const { return get<T>(QLatin1String(name)); }

    int pick(int n) { return int(m_rng.bounded(quint32(n))); }
    bool chance(int percent) { return pick(100) < percent; }

    void log(const QString &what)
    {
        const QString line = QStringLiteral("#%1 %2").arg(m_index).arg(what);
        m_log.push_back(line);
        while (m_log.size() > kLogDepth)
            m_log.pop_front();
        if (m_verbose)
            std::fprintf(stderr, "%s\n", qPrintable(line));
    }

    QRect rectOf(const QWidget *w) const { return QRect(w->mapTo(m_form.get(), QPoint(0, 0)), w->size()); }
    QString nameOf(const QWidget *w) const { return w->objectName(); }

    QPoint pointIn(const QWidget *w)
    {
        const QRect r = rectOf(w);
        return {r.x() + pick(r.width()), r.y() + pick(r.height())};
    }

    // Anywhere in the window but on "Закрыть", which the soak never presses.
    QPoint randomPoint()
    {
        const QRect closeButton = rectOf(m_button5).adjusted(-2, -2, 2, 2);
        for (;;) {
            const QPoint p(pick(992), pick(669));
            if (!closeButton.contains(p))
                return p;
        }
    }

    // Where a dragged pointer lets go: a control, anywhere, or off the window.
    QPoint releasePoint()
    {
        const int r = pick(10);
        if (r < 4)
            return pointIn(randomTarget());
        if (r < 8)
            return QPoint(pick(992), pick(669));
        return QPoint(pick(1400) - 200, pick(1100) - 200);
    }

    Qt::MouseButton randomButton()
    {
        const int r = pick(100);
        return r < 70 ? Qt::LeftButton : r < 85 ? Qt::RightButton : Qt::MiddleButton;
    }

    QWidget *randomTarget()
    {
        std::vector<QWidget *> visible;
        for (QWidget *w : m_targets)
            if (w->isVisible())
                visible.push_back(w);
        return visible[pick(int(visible.size()))];
    }

    QString at(QPoint p) const
    {
        QWidget *w = m_form->childAt(p);
        return QStringLiteral("(%1,%2)%3").arg(p.x()).arg(p.y()).arg(w && !w->objectName().isEmpty() ? QLatin1Char(' ') + w->objectName() : QString());
    }

    // Delivers what is queued. Input the program held during a sweep is handed
    // on from the event loop and may start another sweep that holds more: run
    // the loop until a pass delivers no input and moves no needle.
    void deliver()
    {
        QWindowSystemInterface::flushWindowSystemEvents();
        for (;;) {
            const quint64 before = m_activity;
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            if (m_activity == before)
                break;
        }
    }

    void humanPause() { m_input->pause(chance(8) ? 0 : 150 + pick(900)); }

    void click(QPoint p, Qt::MouseButton b)
    {
        humanPause();
        m_input->move(p);
        deliver();
        m_input->press(p, b);
        deliver();
        m_input->release(p, b);
        deliver();
    }

    void clickWidget(QWidget *w, Qt::MouseButton b = Qt::LeftButton)
    {
        const QPoint p = pointIn(w);
        log(QStringLiteral("click %1 on %2 at %3").arg(describe(b), nameOf(w), at(p)));
        click(p, b);
    }

    void typeKey(const Key &k)
    {
        m_input->key(k);
        deliver();
    }

    // Keys go to the window's focus widget; never to "Закрыть".
    bool focusIsSafe() const { return m_form->focusWidget() != m_button5; }

    void showExperiment()
    {
        if (!get<QFrame>("P3")->isVisible())
            clickWidget(get<QWidget>("Button2"));
    }

    // One random action.
    void step()
    {
        m_inSweep = false;
        const int r = pick(100);
        if (r < 36)
            doClick();
        else if (r < 46)
            doDragOff();
        else if (r < 50)
            doChord();
        else if (r < 58)
            doRandomPoint();
        else if (r < 74)
            doType();
        else if (r < 80)
            doScreen();
        else if (r < 92)
            doSweep();
        else
            doCheck();
        if (!m_held.empty()) {
            log(QStringLiteral("(%1 held event(s) not sent: the sweeps ended first)").arg(m_held.size()));
            m_held.clear();
        }
        deliver();
    }

    // A plain click on a control, nothing held: what it must have done.
    void doClick()
    {
        QWidget *w = randomTarget();
        const Qt::MouseButton b = randomButton();
        const BenchState before = m_form->state();
        const bool enabled = w->isEnabled();
        const QString reading = get<QLineEdit>("Ed_pok")->text();
        QWidget *screen = nullptr;
        for (const char *p : {"P1", "P2", "P3"})
            if (get<QWidget>(p)->isVisible())
                screen = get<QWidget>(p);
        // An open context menu takes the press that closes it.
        const bool popup = QApplication::activePopupWidget() != nullptr;
        clickWidget(w, b);
        if (popup)
            return;

        const BenchState &s = m_form->state();
        const QString name = w->objectName();
        const bool left = b == Qt::LeftButton;
        auto expect = [&](bool ok, const char *what) {
            if (!ok)
                m_faults << QStringLiteral("%1 click on %2: %3").arg(describe(b), name, QLatin1String(what));
        };
        auto answersClear = [&] {
            for (const char *e : {"Ed_cen", "Ed_pok", "Ed_pred"})
                if (!get<QLineEdit>(e)->text().isEmpty())
                    return false;
            return get<QLabel>("Lbl_prav")->text().isEmpty();
        };
        if (qobject_cast<KeyBox *>(w)) {
            // Any button's release runs the key handler: it opens the switch and clears the answers.
            expect(s.switch_on == 0, "the switch is still closed");
            expect(answersClear(), "the answers were not cleared");
        } else if (name == QLatin1String("Img_vkl")) {
            expect(s.switch_on == (left ? 1 - before.switch_on : before.switch_on), "wrong switch state");
            if (left && before.switch_on == 1)
                expect(answersClear(), "opening the switch left the answers");
        } else if (name.startsWith(QLatin1String("Button")) && name.mid(6).toInt() >= 8 && name.mid(6).toInt() <= 10) {
            const int task = name.mid(6).toInt() - 7;
            if (left && enabled) {
                expect(s.task == task && s.switch_on == 0, "the task did not start with the switch open");
                expect(answersClear(), "the task change left the answers");
            } else {
                expect(s.task == before.task && s.switch_on == before.switch_on, "the bench changed");
            }
        } else if (name == QLatin1String("Button4") || name == QLatin1String("Button1") || name == QLatin1String("Button2")) {
            const char *target = name == QLatin1String("Button4") ? "P1" : name == QLatin1String("Button1") ? "P2" : "P3";
            expect(get<QWidget>(left ? target : qPrintable(screen->objectName()))->isVisible(), "wrong screen");
        } else if (name == QLatin1String("Button7") && left) {
            expect(answersClear(), "the answers were not cleared");
        } else if (name == QLatin1String("Button12") && left && enabled) {
            for (const char *e : {"Edit1", "Edit2", "Edit3"})
                expect(get<QLineEdit>(e)->text().isEmpty(), "a sum field kept its text");
            for (const char *t : {"Button11", "Button13", "Button14", "Button12"})
                expect(!get<QWidget>(t)->isEnabled(), "a sum button stayed enabled");
        } else if ((name == QLatin1String("Button11") || name == QLatin1String("Button13") ||
                    name == QLatin1String("Button14")) && left && enabled) {
            const char *field = name == QLatin1String("Button11") ? "Edit1" : name == QLatin1String("Button13") ? "Edit2" : "Edit3";
            expect(get<QLineEdit>(field)->text() == reading, "the reading was not copied");
            expect(!w->isEnabled(), "the transfer button stayed enabled");
        }
    }

    void doDragOff()
    {
        QWidget *w = randomTarget();
        const Qt::MouseButton b = randomButton();
        const QPoint from = pointIn(w), to = releasePoint();
        log(QStringLiteral("press %1 on %2 at %3, drag, release at %4")
                .arg(describe(b), nameOf(w), at(from), at(to)));
        humanPause();
        m_input->move(from);
        deliver();
        m_input->press(from, b);
        deliver();
        const QPoint mid((from.x() + to.x()) / 2, (from.y() + to.y()) / 2);
        m_input->move(mid);
        deliver();
        m_input->move(to);
        deliver();
        m_input->release(to, b);
        deliver();
    }

    // Two buttons down at once, let go in either order.
    void doChord()
    {
        QWidget *w = randomTarget();
        const Qt::MouseButton first = randomButton();
        Qt::MouseButton second = randomButton();
        if (second == first)
            second = first == Qt::LeftButton ? Qt::RightButton : Qt::LeftButton;
        const QPoint p = pointIn(w);
        const QPoint q = chance(50) ? p : releasePoint();
        const bool firstUpFirst = chance(50);
        log(QStringLiteral("press %1 then %2 on %3 at %4, release %5 first at %6")
                .arg(describe(first), describe(second), nameOf(w), at(p),
                     describe(firstUpFirst ? first : second), at(q)));
        humanPause();
        m_input->move(p);
        deliver();
        m_input->press(p, first);
        deliver();
        m_input->press(p, second);
        deliver();
        m_input->move(q);
        deliver();
        m_input->release(q, firstUpFirst ? first : second);
        deliver();
        m_input->release(q, firstUpFirst ? second : first);
        deliver();
    }

    void doRandomPoint()
    {
        const Qt::MouseButton b = randomButton();
        const QPoint p = randomPoint();
        if (chance(70)) {
            log(QStringLiteral("click %1 at %2").arg(describe(b), at(p)));
            click(p, b);
            return;
        }
        const QPoint q = releasePoint();
        log(QStringLiteral("press %1 at %2, release at %3").arg(describe(b), at(p), at(q)));
        humanPause();
        m_input->press(p, b);
        deliver();
        m_input->move(q);
        deliver();
        m_input->release(q, b);
        deliver();
    }

    void doType()
    {
        auto *edit = qobject_cast<QLineEdit *>(m_form->focusWidget());
        if ((!edit || !edit->isVisible()) && chance(85)) {
            closeMenu();
            showExperiment();
            const char *fields[] = {"Ed_cen", "Ed_pok", "Ed_pred"};
            clickWidget(get<QWidget>(fields[pick(3)]));
        }
        if (!focusIsSafe())
            return;
        const int n = 1 + pick(6);
        QStringList names;
        std::vector<const Key *> keys;
        for (int i = 0; i < n; ++i) {
            keys.push_back(&m_keys[pick(int(m_keys.size()))]);
            names << keys.back()->name;
        }
        QWidget *focus = m_form->focusWidget();
        log(QStringLiteral("type %1 into %2").arg(names.join(QLatin1Char(' ')),
                                                  focus ? nameOf(focus) : QStringLiteral("(no focus)")));
        for (const Key *k : keys) {
            if (!focusIsSafe())
                return;
            typeKey(*k);
        }
    }

    void doScreen()
    {
        const char *names[] = {"Button4", "Button1", "Button2", "Button2", "Button2"};
        clickWidget(get<QWidget>(names[pick(5)]));
    }

    // Something that starts a sweep, with input arriving while the needle moves.
    void doSweep()
    {
        closeMenu();
        showExperiment();
        const int held = 1 + pick(3);
        int at = 0;
        for (int i = 0; i < held; ++i) {
            at += 1 + pick(25);
            m_held.push_back(at);
        }
        m_moves = 0;
        QWidget *vkl = get<QWidget>("Img_vkl");
        const int r = pick(100);
        if (r < 60 || m_form->state().switch_on == 0) {
            if (r < 80) {
                clickWidget(vkl);
            } else {
                // The switch takes the focus from the keyboard only: Tab to it.
                const Key tab{Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"), QStringLiteral("Tab")};
                int tabs = 0;
                while (m_form->focusWidget() != vkl && tabs < 60) {
                    typeKey(tab);
                    ++tabs;
                }
                log(QStringLiteral("type %1 × Tab").arg(tabs));
                if (m_form->focusWidget() != vkl) {
                    m_faults << QStringLiteral("Tab never reached the switch");
                    return;
                }
                const Key space{Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), QStringLiteral("Space")};
                const Key enter{Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), QStringLiteral("Return")};
                const Key &toggle = chance(50) ? space : enter;
                log(QStringLiteral("type %1 into %2").arg(toggle.name, m_form->focusWidget() ? nameOf(m_form->focusWidget()) : QStringLiteral("(no focus)")));
                typeKey(toggle);
            }
        } else {
            clickWidget(m_keyBoxes[pick(8)]);
        }
    }

    void sendHeld()
    {
        ++m_heldSent;
        const int r = pick(100);
        if (r < 30) {
            const QPoint p = pointIn(get<QWidget>("Img_vkl"));
            log(QStringLiteral("  held: click L on Img_vkl at %1").arg(at(p)));
            heldClick(p, Qt::LeftButton);
        } else if (r < 60) {
            QWidget *w = randomTarget();
            const Qt::MouseButton b = randomButton();
            const QPoint p = pointIn(w);
            log(QStringLiteral("  held: click %1 on %2 at %3").arg(describe(b), nameOf(w), at(p)));
            heldClick(p, b);
        } else if (r < 80) {
            if (!focusIsSafe())
                return;
            // No Tab: replayed after the check above, it could bring the focus to "Закрыть".
            const Key *k = &m_keys[pick(int(m_keys.size()))];
            while (k->code == Qt::Key_Tab || k->code == Qt::Key_Backtab)
                k = &m_keys[pick(int(m_keys.size()))];
            log(QStringLiteral("  held: type %1").arg(k->name));
            m_input->key(*k);
        } else {
            const QPoint p = randomPoint();
            const Qt::MouseButton b = randomButton();
            log(QStringLiteral("  held: click %1 at %2").arg(describe(b), at(p)));
            heldClick(p, b);
        }
    }

    void heldClick(QPoint p, Qt::MouseButton b)
    {
        m_input->pause(200);
        m_input->move(p);
        m_input->press(p, b);
        m_input->release(p, b);
    }

    // Fills the three answers, right or wrong, by typing, and presses "Проверить".
    void doCheck()
    {
        closeMenu();
        showExperiment();
        if (!get<QWidget>("P3")->isVisible())
            return;
        const int deflection = m_form->state().deflection;
        const QString right = QString::number(deflection / 20.0, 'g', 4).replace(QLatin1Char('.'), QLatin1Char(','));
        const QString cen[] = {QStringLiteral("0,25"), QStringLiteral("0.25"), QStringLiteral("0,2"),
                               QStringLiteral("025"), QString()};
        const QString pred[] = {QStringLiteral("10"), QStringLiteral("1"), QStringLiteral("10,0"), QString()};
        QString pok;
        const int r = pick(100);
        if (r < 45)
            pok = right;
        else if (r < 60)
            pok = QString::number((deflection + (chance(50) ? 1 : -1) * (1 + pick(3))) / 20.0, 'g', 4)
                      .replace(QLatin1Char('.'), QLatin1Char(','));
        else if (r < 70)
            pok = QString();
        else if (r < 78)
            pok = QStringLiteral(",");
        else
            pok = QString::number(pick(1000)) + (chance(50) ? QStringLiteral(".") + QString::number(pick(100)) : QString());
        fill("Ed_cen", chance(75) ? cen[0] : cen[pick(5)]);
        fill("Ed_pok", pok);
        fill("Ed_pred", chance(75) ? pred[0] : pred[pick(4)]);

        const QString cenText = get<QLineEdit>("Ed_cen")->text();
        const QString pokText = get<QLineEdit>("Ed_pok")->text();
        const QString predText = get<QLineEdit>("Ed_pred")->text();
        closeMenu();
        clickWidget(get<QWidget>("Button6"));
        checkVerdict(cenText, pokText, predText);
        if (chance(40)) {
            const char *transfer[] = {"Button11", "Button13", "Button14"};
            clickWidget(get<QWidget>(transfer[m_form->state().task - 1]));
        }
    }

    // The verdict of a check whose reading is a plain number (no error box).
    void checkVerdict(const QString &cen, const QString &pok, const QString &pred)
    {
        static const QRegularExpression plain(QStringLiteral("^\\d+(,\\d+)?$"));
        if (!plain.match(pok).hasMatch())
            return;
        const int deflection = m_form->state().deflection;
        const double reading = QString(pok).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
        const double diff = std::abs(reading - deflection / 20.0);
        if (std::abs(diff - 0.1) < 1e-3)
            return; // on the tolerance's edge
        const bool right = cen == QStringLiteral("0,25") && pred == QStringLiteral("10") && diff < 0.1;
        const QString verdict = get<QLabel>("Lbl_prav")->text();
        if (verdict != (right ? QStringLiteral("Правильно") : QStringLiteral("Неправильно")))
            m_faults << QStringLiteral("verdict \"%1\" for \"%2\" \"%3\" \"%4\" at deflection %5")
                            .arg(verdict, cen, pok, pred).arg(deflection);
        const char *transfer[] = {"Button11", "Button13", "Button14"};
        if (right && !get<QWidget>(transfer[m_form->state().task - 1])->isEnabled())
            m_faults << QStringLiteral("a right answer in task %1 left its transfer button disabled")
                            .arg(m_form->state().task);
    }

    // A context menu left open takes the keys; a student closes it first.
    void closeMenu()
    {
        if (!QApplication::activePopupWidget())
            return;
        log(QStringLiteral("type Escape into the open context menu"));
        typeKey({Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)), QString()});
    }

    void fill(const char *name, const QString &text)
    {
        closeMenu();
        auto *edit = get<QLineEdit>(name);
        clickWidget(edit);
        if (m_form->focusWidget() != edit || QApplication::activePopupWidget())
            return;
        log(QStringLiteral("type End, %1 × Backspace, \"%2\" into %3").arg(edit->text().size() + 1).arg(text, QLatin1String(name)));
        typeKey({Qt::Key_End, Qt::NoModifier, QString(), QString()});
        for (qsizetype i = edit->text().size() + 1; i > 0; --i)
            typeKey({Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"), QString()});
        for (QChar c : text) {
            const int code = c == QLatin1Char(',')   ? Qt::Key_Comma
                             : c == QLatin1Char('.') ? Qt::Key_Period
                                                     : Qt::Key_0 + (c.unicode() - '0');
            typeKey({code, Qt::NoModifier, QString(c), QString()});
        }
        // Emptied first, so the field holds the typing with a full stop made a comma.
        const QString typed = QString(text).replace(QLatin1Char('.'), QLatin1Char(','));
        if (edit->text() != typed)
            m_faults << QStringLiteral("%1 holds \"%2\" after typing \"%3\" into it emptied")
                            .arg(QLatin1String(name), edit->text(), text);
    }

    // Every box that opens is one the program means to show, and is answered.
    void boxShown(QMessageBox *box)
    {
        ++m_boxesSeen;
        const QString text = box->text();
        const bool plugBox = box->objectName() == QLatin1String("messageBox");
        if (plugBox) {
            bool boxFull = false;
            for (int g = 0; g < 2; ++g) {
                bool all = true;
                for (int n = 0; n < 4; ++n)
                    all = all && m_keyBoxes[g * 4 + n]->isChecked();
                boxFull = boxFull || all;
            }
            if (text != QStringLiteral("Один из ключей должен быть разомкнут!") || box->icon() != QMessageBox::NoIcon)
                m_faults << QStringLiteral("unexpected message box \"%1\"").arg(text);
            else if (!boxFull)
                m_faults << QStringLiteral("the four-plugs box opened with no box holding four plugs");
        } else {
            const QString reading = get<QLineEdit>("Ed_pok")->text();
            const QString expected = QStringLiteral("'%1' is not a valid floating point value.").arg(reading);
            if (box->objectName() != QLatin1String("errorBox") || text != expected ||
                box->icon() != QMessageBox::Critical)
                m_faults << QStringLiteral("unexpected box %1 \"%2\" (reading field \"%3\")")
                                   .arg(box->objectName(), text, reading);
            if (QRegularExpression(QStringLiteral("^(\\d+,?\\d*|,\\d+)$")).match(reading).hasMatch())
                m_faults << QStringLiteral("error box for the number \"%1\"").arg(reading);
        }
        if (box->buttons().size() != 1)
            m_faults << QStringLiteral("box \"%1\" has %2 buttons").arg(text).arg(box->buttons().size());
        log(QStringLiteral("  box \"%1\" answered").arg(text));
        QPointer<QMessageBox> guard(box);
        QTimer::singleShot(0, box, [this, guard] {
            if (!guard)
                return;
            if (QApplication::activeModalWidget() != guard)
                m_faults << QStringLiteral("box \"%1\" is not the active modal window").arg(guard->text());
            guard->accept();
        });
    }

    // For each plug, one bench pixel that the plug picture covers opaquely and
    // that differs clearly from what lies there without it (the rheostat picture
    // or white), away from the wires and the other plugs. Found from the
    // pictures alone, so a drawing fault cannot hide in the reference.
    void findPlugProbes()
    {
        const QImage plug = pictures().get(Picture::Img_kluch).convertToFormat(QImage::Format_ARGB32);
        const QImage rheostat = pictures().get(Picture::Img_Rm).convertToFormat(QImage::Format_RGB32);
        const QPoint rheostats[] = {{50, 210}, {360, 210}};
        auto bare = [&](QPoint p) -> QRgb {
            for (QPoint at : rheostats)
                if (QRect(at, rheostat.size()).contains(p))
                    return rheostat.pixel(p - at) & 0xffffff;
            return 0xffffff;
        };
        auto distance = [](QRgb a, QRgb b) {
            return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
        };
        m_probesFound = !plug.isNull();
        for (int g = 1; g <= 2 && m_probesFound; ++g) {
            for (int n = 1; n <= 4 && m_probesFound; ++n) {
                const QPoint origin(bench::plugX(g, n), 197);
                bool found = false;
                for (int dy = 0; dy < plug.height() && !found; ++dy) {
                    for (int dx = 0; dx < plug.width() && !found; ++dx) {
                        const QRgb c = plug.pixel(dx, dy);
                        const QPoint p = origin + QPoint(dx, dy);
                        if (qAlpha(c) != 255 || (p.y() >= 214 && p.y() <= 228))
                            continue;
                        bool clear = true;
                        for (int lead : {32, 320, 602})
                            clear = clear && std::abs(p.x() - lead) > 5;
                        for (int og = 1; og <= 2; ++og)
                            for (int on = 1; on <= 4; ++on)
                                if ((og != g || on != n) && QRect(QPoint(bench::plugX(og, on), 197), plug.size()).contains(p))
                                    clear = false;
                        if (!clear || distance(c, bare(p)) < 120)
                            continue;
                        m_probes[g - 1][n - 1] = {p, c & 0xffffff, bare(p)};
                        found = true;
                    }
                }
                m_probesFound = found;
            }
        }
    }

    QString check()
    {
        QStringList bad;
        bad << m_faults;
        m_faults.clear();
        if (m_form->isSweeping())
            bad << QStringLiteral("a sweep is still running between events");
        if (m_form->isClosing() || !m_form->isVisible())
            bad << QStringLiteral("the window closed");

        const BenchState &s = m_form->state();
        int screens = 0;
        for (const char *p : {"P1", "P2", "P3"})
            screens += get<QFrame>(p)->isVisible() ? 1 : 0;
        if (screens != 1)
            bad << QStringLiteral("%1 screens visible").arg(screens);

        if (s.task < 1 || s.task > 3) {
            bad << QStringLiteral("task %1").arg(s.task);
        } else {
            int disabled = 0;
            for (int t = 1; t <= 3; ++t) {
                const bool off = !get<QPushButton>(QStringLiteral("Button%1").arg(7 + t))->isEnabled();
                disabled += off ? 1 : 0;
                if (off != (t == s.task))
                    bad << QStringLiteral("task %1's button is %2 in task %3")
                               .arg(t).arg(off ? "disabled" : "enabled").arg(s.task);
            }
            if (disabled != 1)
                bad << QStringLiteral("%1 task buttons disabled").arg(disabled);
        }

        for (int g = 1; g <= 2; ++g) {
            bool allKeys = true, allBoxes = true;
            for (int n = 1; n <= 4; ++n) {
                const int k = s.key(g, n);
                const bool checked = m_keyBoxes[(g - 1) * 4 + n - 1]->isChecked();
                allKeys = allKeys && k == 1;
                allBoxes = allBoxes && checked;
                if (k != 0 && k != 1)
                    bad << QStringLiteral("key%1_%2 = %3").arg(g).arg(n).arg(k);
                if (checked != (k == 1))
                    bad << QStringLiteral("CB%1_%2 is %3 but key%1_%2 = %4")
                               .arg(g).arg(n).arg(checked ? "checked" : "unchecked").arg(k);
            }
            if (allKeys)
                bad << QStringLiteral("box %1 has four plugs").arg(g);
            if (allBoxes)
                bad << QStringLiteral("all four key boxes of box %1 are checked").arg(g);
        }

        BenchState model = s;
        circuit::compute(model);
        if (model.R1 != s.R1 || model.R2 != s.R2 || model.R_sum != s.R_sum || model.deflection != s.deflection)
            bad << QStringLiteral("R1 %1 R2 %2 sum %3 deflection %4, the model gives %5 %6 %7 %8")
                       .arg(s.R1).arg(s.R2).arg(s.R_sum).arg(s.deflection)
                       .arg(model.R1).arg(model.R2).arg(model.R_sum).arg(model.deflection);
        if (get<QLabel>("Lbl_Rm1")->text() != QString::number(s.R1))
            bad << QStringLiteral("Lbl_Rm1 shows \"%1\", R1 = %2").arg(get<QLabel>("Lbl_Rm1")->text()).arg(s.R1);
        if (get<QLabel>("Lbl_Rm2")->text() != QString::number(s.R2))
            bad << QStringLiteral("Lbl_Rm2 shows \"%1\", R2 = %2").arg(get<QLabel>("Lbl_Rm2")->text()).arg(s.R2);

        if (s.switch_on != 0 && s.switch_on != 1)
            bad << QStringLiteral("switch_on = %1").arg(s.switch_on);
        const int rest = s.needle_base + (s.switch_on == 1 ? s.deflection : 0);
        if (s.needle_base != 250)
            bad << QStringLiteral("needle_base = %1").arg(s.needle_base);
        if (m_needle->x() != rest)
            bad << QStringLiteral("needle at %1 with the switch %2 and deflection %3 (should rest at %4)")
                       .arg(m_needle->x()).arg(s.switch_on == 1 ? "closed" : "open").arg(s.deflection).arg(rest);
        if (get<QAbstractButton>("Img_vkl")->isChecked() != (s.switch_on == 1))
            bad << QStringLiteral("the switch area says %1, switch_on = %2")
                       .arg(get<QAbstractButton>("Img_vkl")->isChecked() ? "on" : "off").arg(s.switch_on);

        // Each plug is on the bench exactly when its key is in.
        const QImage &surface = m_form->osnSurface();
        const qreal ratio = surface.devicePixelRatio();
        for (int g = 1; g <= 2 && m_probesFound; ++g) {
            for (int n = 1; n <= 4; ++n) {
                const Probe &probe = m_probes[g - 1][n - 1];
                const QRgb seen = surface.pixel(int(probe.at.x() * ratio + ratio / 2),
                                                int(probe.at.y() * ratio + ratio / 2)) & 0xffffff;
                const bool in = s.key(g, n) == 1;
                if (seen != (in ? probe.plug : probe.bare))
                    bad << QStringLiteral("bench pixel (%1,%2) is #%3: the plug of key%4_%5 %6")
                               .arg(probe.at.x()).arg(probe.at.y()).arg(seen, 6, 16, QLatin1Char('0'))
                               .arg(g).arg(n).arg(in ? "is missing" : "is drawn with the key out");
            }
        }

        // The surfaces hold exactly what a fresh drawing of this state gives.
        const qreal dpr = m_form->osnSurface().devicePixelRatio();
        QImage osn = bench::makeSurface(bench::kOsnSize, dpr);
        QImage shema = bench::makeSurface(bench::kShemaSize, dpr);
        bench::paintBench(s, pictures(), osn, shema);
        if (osn != m_form->osnSurface())
            bad << QStringLiteral("the bench surface differs from a drawing of the state");
        if (shema != m_form->shemaSurface())
            bad << QStringLiteral("the schematic surface differs from a drawing of the state");

        static const QRegularExpression numeric(QStringLiteral("^[0-9]*,?[0-9]*$"));
        for (const char *name : {"Ed_cen", "Ed_pok", "Ed_pred", "Edit1", "Edit2", "Edit3"}) {
            auto *e = get<QLineEdit>(name);
            if (!numeric.match(e->text()).hasMatch())
                bad << QStringLiteral("%1 holds \"%2\"").arg(QLatin1String(name), e->text());
        }
        for (const char *name : {"Edit1", "Edit2", "Edit3"})
            if (get<QWidget>(name)->isEnabled())
                bad << QStringLiteral("%1 is enabled").arg(QLatin1String(name));

        const QString verdict = get<QLabel>("Lbl_prav")->text();
        if (!verdict.isEmpty() && verdict != QStringLiteral("Правильно") && verdict != QStringLiteral("Неправильно"))
            bad << QStringLiteral("verdict \"%1\"").arg(verdict);

        if (m_calculator.starts != m_calculatorClicks)
            bad << QStringLiteral("calculator started %1 times for %2 clicks")
                       .arg(m_calculator.starts).arg(m_calculatorClicks);
        if (m_display.calls != std::vector<QSize>{QSize(1024, 768)})
            bad << QStringLiteral("%1 display mode changes").arg(m_display.calls.size());
        return bad.join(QStringLiteral("\n  "));
    }

    QString report(int index, const QString &failure) const
    {
        QString out = QStringLiteral("soak failure, seed %1, event %2 of %3:\n  %4\nlast events:\n")
                          .arg(m_seed).arg(index).arg(m_events).arg(failure);
        for (const QString &line : m_log)
            out += QStringLiteral("  ") + line + QLatin1Char('\n');
        out += QStringLiteral("replay: VOLTLAB_SOAK_SEED=%1 VOLTLAB_SOAK_EVENTS=%2 VOLTLAB_SOAK_VERBOSE=1")
                   .arg(m_seed).arg(index + 1);
        return out;
    }

    const quint32 m_seed;
    const int m_events;
    QRandomGenerator m_rng;
    const std::vector<Key> m_keys;
    bool m_verbose = false;
    bool m_exposed = false;

    RecordingDisplay m_display;
    SteadyTickClock m_clock;
    CountingCalculator m_calculator;
    std::unique_ptr<TForm1> m_form;
    std::unique_ptr<Input> m_input;

    std::vector<KeyBox *> m_keyBoxes;
    std::vector<QWidget *> m_targets;
    QLabel *m_needle = nullptr;
    struct Probe {
        QPoint at;
        QRgb plug = 0, bare = 0;
    };
    Probe m_probes[2][4];
    bool m_probesFound = false;
    QPushButton *m_button5 = nullptr;
    int m_calculatorClicks = 0;

    int m_index = -1;
    std::deque<QString> m_log;
    std::deque<int> m_held; // needle moves, counted from the action, at which held input arrives
    int m_moves = 0;
    bool m_inSweep = false;
    quint64 m_activity = 0;
    int m_eventsWithSweep = 0;
    int m_heldSent = 0;
    int m_boxesSeen = 0;
    QStringList m_faults;

};

} // namespace

class TestSoak : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void randomEvents();
};

// The offscreen platform says so each time a box opens or a label resizes;
// thousands of those would bury the report.
QtMessageHandler g_previousHandler = nullptr;
void quietPlatform(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("This plugin does not support")))
        return;
    g_previousHandler(type, context, message);
}

void TestSoak::initTestCase()
{
    g_previousHandler = qInstallMessageHandler(quietPlatform);
    // As main.cpp sets the application up.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    installFontSubstitutes();
    QApplication::setFont(arialFont(11));
}

void TestSoak::randomEvents()
{
    const quint32 seed = envNumber("VOLTLAB_SOAK_SEED", kDefaultSeed);
    const int events = int(envNumber("VOLTLAB_SOAK_EVENTS", kDefaultEvents));
    SoakRun soak(seed, events);
    QVERIFY(soak.exposed());
    QVERIFY2(soak.probesFound(), "no pixel tells a plug from the bench under it");
    const QString failure = soak.run();
    if (!failure.isEmpty())
        QFAIL(qPrintable(failure));
    qInfo("seed %u: %d events, %d of them swept the needle, %d inputs sent mid-sweep, %d boxes", seed, events,
          soak.eventsWithSweep(), soak.heldSent(), soak.boxesSeen());
    // A full-length soak that seldom swept, never sent input mid-sweep or never
    // opened a box tested little; short replays are exempt.
    if (events >= 1000) {
        QVERIFY(soak.eventsWithSweep() > events / 50);
        QVERIFY(soak.heldSent() > events / 50);
        QVERIFY(soak.boxesSeen() > 0);
    }
}

QTEST_MAIN(TestSoak)
#include "tst_soak.moc"
