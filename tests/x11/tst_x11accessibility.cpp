// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader is told about the lab: the real executable on Xvfb with
// a session bus, AT-SPI bus and registry of the test's own, read back through
// pyatspi (atspi_dump.py) the way Orca reads it.
#include "accessibilitybus.h"
#include "xsession.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTest>

#include <csignal>
#include <functional>
#include <memory>
#include <sys/prctl.h>

namespace
{

const QString kCaption = QStringLiteral("  Измерение напряжения");
const QString kSwitchName = QStringLiteral("Выключатель");
constexpr QRect kSwitchArea{64, 366, 65, 60}; // Img_vkl in the client area

struct A11yNode {
    QString name;
    QString role;
    QString description;
    QStringList states;
    QStringList actions;
    QRect extents;
    int parent = -1;
    bool has(const char *state) const { return states.contains(QLatin1String(state)); }
};
// Depth first, the application first; each node knows its parent's index.
using A11yTree = QList<A11yNode>;

void flatten(const QJsonObject &o, int parent, A11yTree &out)
{
    A11yNode n;
    n.name = o.value(QLatin1String("name")).toString();
    n.role = o.value(QLatin1String("role")).toString();
    n.description = o.value(QLatin1String("description")).toString();
    for (const QJsonValue &s : o.value(QLatin1String("states")).toArray())
        n.states << s.toString();
    for (const QJsonValue &a : o.value(QLatin1String("actions")).toArray())
        n.actions << a.toString();
    const QJsonArray box = o.value(QLatin1String("extents")).toArray();
    if (box.size() == 4)
        n.extents = QRect(box[0].toInt(), box[1].toInt(), box[2].toInt(), box[3].toInt());
    n.parent = parent;
    out.append(n);
    const int self = int(out.size()) - 1;
    for (const QJsonValue &c : o.value(QLatin1String("children")).toArray())
        flatten(c.toObject(), self, out);
}

QList<const A11yNode *> named(const A11yTree &tree, const QString &name)
{
    QList<const A11yNode *> found;
    for (const A11yNode &n : tree)
        if (n.name == name)
            found << &n;
    return found;
}

// The one showing object with this description: the labels that are heard as
// what they show are told apart by what they are.
const A11yNode *described(const A11yTree &tree, const QString &description)
{
    const A11yNode *found = nullptr;
    for (const A11yNode &n : tree)
        if (n.description == description && n.has("showing")) {
            if (found)
                return nullptr;
            found = &n;
        }
    return found;
}

const A11yNode *theSwitch(const A11yTree &tree)
{
    const auto found = named(tree, kSwitchName);
    return found.size() == 1 ? found.first() : nullptr;
}

// The showing part of the tree, one object a line, for failure messages.
QString outline(const A11yTree &tree)
{
    QStringList lines;
    for (const A11yNode &n : tree) {
        if (n.parent >= 0 && !n.has("showing"))
            continue;
        int depth = 0;
        for (int p = n.parent; p >= 0; p = tree[p].parent)
            ++depth;
        lines << QStringLiteral("%1%2 \"%3\" [%4]")
                     .arg(QString(2 * depth, QLatin1Char(' ')), n.role, n.name,
                          n.states.join(QLatin1Char(' ')));
    }
    return lines.join(QLatin1Char('\n'));
}

// A Python with Debian's pyatspi: the system one first, since one on PATH
// (a virtualenv, say) need not see the distribution's packages.
QString pyatspiPython(const QProcessEnvironment &env)
{
    QStringList candidates{QStringLiteral("/usr/bin/python3")};
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (!onPath.isEmpty())
        candidates << onPath;
    for (const QString &python : candidates)
        if (QFileInfo(python).isExecutable() &&
            quietRun(python, {QStringLiteral("-c"), QStringLiteral("from pyatspi import Registry")},
                     env) == 0)
            return python;
    return {};
}

// A screen reader's ear: atspi_dump.py listening to the program's events.
class EventListener
{
public:
    ~EventListener() { stopProcess(m_process); }

    // True once the listener is registered with the AT-SPI registry.
    bool start(const QString &python, const QString &script, const QProcessEnvironment &env)
    {
        m_process.setProcessEnvironment(env);
        m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_process.start(python, {script, QStringLiteral("listen"), QStringLiteral("voltlab"),
                                 QStringLiteral("120")});
        const bool ready = QTest::qWaitFor(
            [&] {
                m_process.waitForReadyRead(100);
                m_out += m_process.readAllStandardOutput();
                return m_out.startsWith("ready\n") || m_process.state() == QProcess::NotRunning;
            },
            10000);
        return ready && m_out.startsWith("ready\n");
    }

    // Every event heard so far, oldest first.
    QList<QJsonObject> events()
    {
        m_out += m_process.readAllStandardOutput();
        QList<QJsonObject> heard;
        for (const QByteArray &line : m_out.split('\n'))
            if (line.startsWith('{'))
                heard << QJsonDocument::fromJson(line).object();
        return heard;
    }

    QString log()
    {
        m_out += m_process.readAllStandardOutput();
        return QString::fromUtf8(m_out + m_process.readAllStandardError());
    }

private:
    QProcess m_process;
    QByteArray m_out;
};

QString field(const QJsonObject &event, const char *key)
{
    return event.value(QLatin1String(key)).toString();
}

// A menu entry as read out: no shortcut after the tab.
QString menuEntry(const QString &name)
{
    return name.section(QLatin1Char('\t'), 0, 0);
}

} // namespace

class TestX11Accessibility : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void windowIsNamedByItsCaption();
    void navigationButtons_data();
    void navigationButtons();
    void experimentControls_data();
    void experimentControls();
    void everyControlHasAName();
    void pressedSwitchReadsAsChecked();
    void shownValuesAreHeardAndAnnounced();
    void fieldMenuIsRussian();

private:
    // The program's tree as pyatspi reads it now; empty (and *why says why)
    // while the program is not on the accessibility bus.
    A11yTree readTree(QString *why = nullptr) const;
    // Reads the tree until `ready` holds for it; the last one read comes back.
    A11yTree waitForTree(const std::function<bool(const A11yTree &)> &ready, bool *met,
                         int timeoutMs = 10000) const;
    // Puts the experiment screen up the way a screen reader user does, by the
    // button's action, unless it is up already.
    bool showExperiment(A11yTree *tree);
    // Waits until the object with this description is named `name`.
    bool waitForName(const QString &description, const QString &name, A11yTree *tree) const;

    std::unique_ptr<XSession> m_x;
    std::unique_ptr<ScreenReaderBus> m_bus;
    std::unique_ptr<VoltlabProcess> m_app;
    QString m_python;
    QString m_script;
    QProcessEnvironment m_readerEnv;
    A11yTree m_experiment; // read once for the table of experiment controls
};

A11yTree TestX11Accessibility::readTree(QString *why) const
{
    QByteArray out, err;
    const int code =
        quietRun(m_python, {m_script, QStringLiteral("tree"), QStringLiteral("voltlab")},
                 m_readerEnv, &out, &err);
    A11yTree tree;
    QJsonParseError parsed{};
    const QJsonDocument doc = QJsonDocument::fromJson(out, &parsed);
    if (code == 0 && doc.isObject())
        flatten(doc.object(), -1, tree);
    else if (why)
        *why = QStringLiteral("atspi_dump.py exit %1%2: %3")
                   .arg(code)
                   .arg(code == 0 ? QStringLiteral(", ") + parsed.errorString() : QString())
                   .arg(QString::fromLocal8Bit(err.trimmed()));
    return tree;
}

A11yTree TestX11Accessibility::waitForTree(const std::function<bool(const A11yTree &)> &ready,
                                           bool *met, int timeoutMs) const
{
    A11yTree tree;
    *met = QTest::qWaitFor(
        [&] {
            tree = readTree();
            return !tree.isEmpty() && ready(tree);
        },
        timeoutMs);
    return tree;
}

bool TestX11Accessibility::showExperiment(A11yTree *tree)
{
    // Told by a button of the experiment screen, so a switch gone wrong
    // still fails on the switch.
    const auto experimentShowing = [](const A11yTree &t) {
        const auto found = named(t, QStringLiteral("Задание 2"));
        return found.size() == 1 && found.first()->has("showing");
    };
    // The reader walks the tree one call at a time while the program runs on;
    // a walk that met the screen being switched holds some controls from
    // before, so the table is read from one more walk after the screen shows.
    const auto reread = [&] {
        const A11yTree again = readTree(nullptr);
        if (experimentShowing(again))
            *tree = again;
    };
    bool shown = false;
    *tree = waitForTree(experimentShowing, &shown, 0);
    if (shown) {
        reread();
        return true;
    }
    QByteArray err;
    const int code = quietRun(m_python,
                              {m_script, QStringLiteral("act"), QStringLiteral("voltlab"),
                               QStringLiteral("push button"), QStringLiteral("Эксперимент"),
                               QStringLiteral("Press")},
                              m_readerEnv, nullptr, &err);
    if (code != 0) {
        qWarning().noquote() << "\"Эксперимент\" Press: exit" << code << err.trimmed();
        return false;
    }
    *tree = waitForTree(experimentShowing, &shown);
    if (!shown) {
        qWarning().noquote() << "no experiment screen after \"Эксперимент\":\n" << outline(*tree);
        return false;
    }
    reread();
    return true;
}

bool TestX11Accessibility::waitForName(const QString &description, const QString &name,
                                       A11yTree *tree) const
{
    bool met = false;
    *tree = waitForTree(
        [&](const A11yTree &t) {
            const A11yNode *n = described(t, description);
            return n && n->name == name;
        },
        &met);
    if (!met) {
        const A11yNode *n = described(*tree, description);
        qWarning().noquote() << description << "is"
                             << (n ? QStringLiteral("\"%1\"").arg(n->name)
                                   : QStringLiteral("not there"))
                             << "and not" << name;
    }
    return met;
}

void TestX11Accessibility::initTestCase()
{
    START_X_SESSION_FOR_CASE(m_x, TestXServer::Kind::Xvfb);

    QProcessEnvironment env = m_x->env;
    env.remove(QStringLiteral("PYTHONHOME"));
    env.remove(QStringLiteral("PYTHONPATH"));
    m_python = pyatspiPython(env);
    if (m_python.isEmpty())
        QSKIP("no Python 3 with pyatspi (package python3-pyatspi)");
    m_script = sourceDir() + QStringLiteral("/tests/x11/atspi_dump.py");
    QVERIFY2(QFileInfo::exists(m_script), qPrintable(m_script));

    m_bus = std::make_unique<ScreenReaderBus>();
    const QString whyNot = m_bus->start(env);
    if (!whyNot.isEmpty())
        QSKIP(qPrintable(whyNot));
    m_readerEnv = m_bus->readerEnvironment();

    m_app = std::make_unique<VoltlabProcess>(m_bus->programEnvironment());
    VERIFY_DONE(m_app->open());

    // The program joins the accessibility bus a little after its window shows.
    bool there = false;
    const A11yTree tree = waitForTree(
        [](const A11yTree &t) {
            for (const A11yNode &n : t)
                if (n.parent == 0 && n.has("showing") && n.name.startsWith(kCaption))
                    return true;
            return false;
        },
        &there, 15000);
    QString why;
    if (!there)
        readTree(&why);
    QVERIFY2(there, qPrintable(QStringLiteral("no window on the accessibility bus: %1\n%2\n%3")
                                   .arg(why, outline(tree), m_app->output())));
}

void TestX11Accessibility::cleanupTestCase()
{
    m_app.reset();
    m_bus.reset();
    m_x.reset();
}

void TestX11Accessibility::windowIsNamedByItsCaption()
{
    const A11yTree tree = readTree();
    QVERIFY(!tree.isEmpty());
    QCOMPARE(tree.first().role, QStringLiteral("application"));
    QList<const A11yNode *> windows;
    for (const A11yNode &n : tree)
        if (n.parent == 0 && n.has("showing"))
            windows << &n;
    QCOMPARE(windows.size(), 1);
    const A11yNode &window = *windows.first();
    QVERIFY2(window.name.startsWith(kCaption), qPrintable(window.name));
    QCOMPARE(window.extents, m_app->geometry());
    // Orca takes an application's child of one of these roles for the window
    // whose title it reads; a plain QWidget top level comes out as a filler.
    QVERIFY2(window.role == QLatin1String("frame") || window.role == QLatin1String("window"),
             qPrintable(window.role));
}

void TestX11Accessibility::navigationButtons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("x");
    QTest::newRow("Заставка") << QStringLiteral("Заставка") << 5;
    QTest::newRow("Ход работы") << QStringLiteral("Ход работы") << 141;
    QTest::newRow("Эксперимент") << QStringLiteral("Эксперимент") << 277;
    QTest::newRow("Калькулятор") << QStringLiteral("Калькулятор") << 413;
    QTest::newRow("Закрыть") << QStringLiteral("Закрыть") << 840;
}

void TestX11Accessibility::navigationButtons()
{
    QFETCH(QString, name);
    QFETCH(int, x);
    const A11yTree tree = readTree();
    const auto found = named(tree, name);
    QVERIFY2(found.size() == 1, qPrintable(outline(tree)));
    const A11yNode &b = *found.first();
    QCOMPARE(b.role, QStringLiteral("push button"));
    for (const char *state : {"showing", "enabled", "sensitive", "focusable"})
        QVERIFY2(b.has(state), qPrintable(QStringLiteral("%1 not %2").arg(name, state)));
    QVERIFY2(b.actions.contains(QLatin1String("Press")), qPrintable(b.actions.join(',')));
    QCOMPARE(b.extents, m_app->at(QRect(x, 632, 120, 25)));
}

void TestX11Accessibility::experimentControls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("roles");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QRect>("place"); // in the client area

    const QStringList checkBox{QStringLiteral("check box")};
    const QStringList text{QStringLiteral("text")};
    QTest::newRow("switch") << kSwitchName
                            << QStringList{QStringLiteral("check box"),
                                           QStringLiteral("toggle button")}
                            << true << kSwitchArea;
    for (int box = 1; box <= 2; ++box)
        for (int n = 1; n <= 4; ++n)
            QTest::addRow("key %d of box %d", n, box)
                << QStringLiteral("Ключ %1 реостата %2").arg(n).arg(box) << checkBox << true
                << QRect(box == 1 ? 672 : 848, 160 + 24 * (n - 1), box == 1 ? 89 : 97, 17);
    // The answer panel GroupBox4 is at (8,504). An empty field between its
    // label and unit is named «пусто» until it has the focus.
    QTest::newRow("Ed_cen") << QStringLiteral("пусто") << text << true
                            << QRect(8 + 312, 504 + 7, 49, 26);
    QTest::newRow("Ed_pok") << QStringLiteral("пусто") << text << true
                            << QRect(8 + 312, 504 + 39, 49, 26);
    QTest::newRow("Ed_pred") << QStringLiteral("пусто") << text << true
                             << QRect(8 + 312, 504 + 71, 49, 26);
    QTest::newRow("Edit1") << QStringLiteral("U1, В") << text << false
                           << QRect(8 + 656, 504 + 7, 49, 26);
    QTest::newRow("Edit2") << QStringLiteral("U2, В") << text << false
                           << QRect(8 + 728, 504 + 7, 49, 26);
    QTest::newRow("Edit3") << QStringLiteral("U, В") << text << false
                           << QRect(8 + 800, 504 + 7, 49, 26);
}

void TestX11Accessibility::experimentControls()
{
    QFETCH(QString, name);
    QFETCH(QStringList, roles);
    QFETCH(bool, enabled);
    QFETCH(QRect, place);
    if (m_experiment.isEmpty())
        QVERIFY(showExperiment(&m_experiment));

    auto found = named(m_experiment, name);
    // Several of one name: the one in its place.
    const QRect onScreen = m_app->at(place);
    if (found.size() > 1)
        found.removeIf(
            [&](const A11yNode *n) { return n->extents.topLeft() != onScreen.topLeft(); });
    QVERIFY2(found.size() == 1, qPrintable(outline(m_experiment)));
    const A11yNode &c = *found.first();
    QVERIFY2(roles.contains(c.role), qPrintable(c.role));
    QVERIFY2(c.has("showing"), qPrintable(c.states.join(' ')));
    QCOMPARE(c.has("enabled"), enabled);
    QCOMPARE(c.has("sensitive"), enabled);
    if (enabled)
        QVERIFY2(c.has("focusable"), qPrintable(c.states.join(' ')));
    if (c.role == QLatin1String("text"))
        QVERIFY2(c.has("editable"), qPrintable(c.states.join(' ')));
    else
        QVERIFY2(!c.has("checked"), "checked on a fresh experiment screen");
    // Qt counts only the part of a check box that takes clicks (box and text)
    // as its extents, not its whole width.
    QVERIFY2(onScreen.contains(c.extents) && c.extents.topLeft() == onScreen.topLeft() &&
                 c.extents.height() == onScreen.height() && c.extents.width() >= 17,
             qPrintable(QStringLiteral("extents %1,%2 %3x%4 on a control at %5,%6 %7x%8")
                            .arg(c.extents.x())
                            .arg(c.extents.y())
                            .arg(c.extents.width())
                            .arg(c.extents.height())
                            .arg(onScreen.x())
                            .arg(onScreen.y())
                            .arg(onScreen.width())
                            .arg(onScreen.height())));
}

void TestX11Accessibility::everyControlHasAName()
{
    // Hidden screens are in the tree too, so one read covers all three.
    const A11yTree tree = readTree();
    QVERIFY(!tree.isEmpty());
    static const QStringList controls{
        QStringLiteral("push button"), QStringLiteral("toggle button"),
        QStringLiteral("check box"),   QStringLiteral("radio button"),
        QStringLiteral("text"),        QStringLiteral("entry"),
        QStringLiteral("combo box"),   QStringLiteral("spin button"),
        QStringLiteral("slider")};
    QStringList nameless;
    int seen = 0;
    for (const A11yNode &n : tree) {
        if (!controls.contains(n.role))
            continue;
        ++seen;
        if (n.name.trimmed().isEmpty())
            nameless << QStringLiteral("%1 at %2,%3 [%4]")
                            .arg(n.role)
                            .arg(n.extents.x())
                            .arg(n.extents.y())
                            .arg(n.states.join(' '));
    }
    // 5 navigation, 3 task, 8 keys, the switch, 6 edits and 6 answer buttons.
    QVERIFY2(seen >= 29, qPrintable(outline(tree)));
    QVERIFY2(nameless.isEmpty(), qPrintable(nameless.join('\n')));
}

void TestX11Accessibility::pressedSwitchReadsAsChecked()
{
    KeepScreenOnFailure keep{m_x->probe};
    A11yTree tree;
    QVERIFY(showExperiment(&tree));
    const A11yNode *off = theSwitch(tree);
    QVERIFY(off);
    QVERIFY2(!off->has("checked"), qPrintable(off->states.join(' ')));
    QCOMPARE(off->description, QStringLiteral("выключен"));
    // Where a screen reader's mouse routing would click is where the switch takes clicks.
    QCOMPARE(off->extents, m_app->at(kSwitchArea));

    const auto checked = [](bool on) {
        return [on](const A11yTree &t) {
            const A11yNode *s = theSwitch(t);
            return s && s->has("checked") == on;
        };
    };
    bool met = false;
    QVERIFY(m_app->click(form::kSwitch));
    tree = waitForTree(checked(true), &met);
    QVERIFY2(met, qPrintable(outline(tree)));
    const A11yNode *on = theSwitch(tree);
    QCOMPARE(on->description, QStringLiteral("включён"));
    QCOMPARE(on->extents, m_app->at(kSwitchArea));

    // Open again (once the sweep up is over): the state follows both ways.
    QVERIFY(m_app->click(form::kSwitch));
    tree = waitForTree(checked(false), &met);
    QVERIFY2(met, qPrintable(outline(tree)));
    QCOMPARE(theSwitch(tree)->description, QStringLiteral("выключен"));
}

// What a screen reader hears of a label or picture is what a sighted student
// sees on it, and each change comes as an event, so that it is read out when
// it happens. The events are taken the way Orca takes them, by a listener
// registered with the AT-SPI registry.
void TestX11Accessibility::shownValuesAreHeardAndAnnounced()
{
    KeepScreenOnFailure keep{m_x->probe};
    const QString ohms1 = QStringLiteral("Сопротивление 1-го реостата, Ом");
    const QString ohms2 = QStringLiteral("Сопротивление 2-го реостата, Ом");
    const QString needle = QStringLiteral("Стрелка вольтметра");
    const QString verdict = QStringLiteral("Результат проверки");
    A11yTree tree;
    QVERIFY(showExperiment(&tree));
    QVERIFY(waitForName(ohms1, QStringLiteral("R1 = 10 Ом"), &tree));
    QVERIFY(waitForName(ohms2, QStringLiteral("R2 = 10 Ом"), &tree));
    QVERIFY(waitForName(needle, QStringLiteral("стрелка: 0 делений от нуля"), &tree));

    EventListener listener;
    QVERIFY2(listener.start(m_python, m_script, m_readerEnv), qPrintable(listener.log()));

    // Key 4 of the first box shorts its 5 Ω section, key 2 of the second a 2 Ω one.
    QVERIFY(m_app->click(form::keyBox(1, 4)));
    QVERIFY(waitForName(ohms1, QStringLiteral("R1 = 5 Ом"), &tree));
    QVERIFY(m_app->click(form::keyBox(2, 2)));
    QVERIFY(waitForName(ohms2, QStringLiteral("R2 = 8 Ом"), &tree));

    // 5 Ω of 13 Ω: 77 px, 15,4 divisions, heard to the half division.
    const QString reading = QStringLiteral("стрелка: 15,5 деления от нуля");
    QVERIFY(m_app->click(form::kSwitch));
    QVERIFY(waitForName(needle, reading, &tree));

    const auto answer = [&](const QString &pok) {
        for (const auto &[field, text] :
             {std::pair{form::kEdCen, QStringLiteral("0,25")}, std::pair{form::kEdPok, pok},
              std::pair{form::kEdPred, QStringLiteral("10")}})
            if (!m_app->click(field) || !typeText(m_readerEnv, text))
                return false;
        return m_app->click(form::kCheckButton);
    };
    QVERIFY(answer(QStringLiteral("3,85")));
    QVERIFY(waitForName(verdict, QStringLiteral("Правильно"), &tree));
    QVERIFY(m_app->click(form::kResetButton));
    QVERIFY(waitForName(verdict, QString(), &tree));
    QVERIFY(answer(QStringLiteral("3")));
    QVERIFY(waitForName(verdict, QStringLiteral("Неправильно"), &tree));

    struct Change {
        QString description, name;
    };
    const QList<Change> expected{{ohms1, QStringLiteral("R1 = 5 Ом")},
                                 {ohms2, QStringLiteral("R2 = 8 Ом")},
                                 {needle, reading},
                                 {verdict, QStringLiteral("Правильно")},
                                 {verdict, QString()},
                                 {verdict, QStringLiteral("Неправильно")}};
    QList<QJsonObject> events;
    const auto allHeard = [&] {
        events = listener.events();
        for (const Change &c : expected) {
            bool found = false;
            for (const QJsonObject &e : events)
                found =
                    found ||
                    (field(e, "type") == QLatin1String("object:property-change:accessible-name") &&
                     field(e, "description") == c.description && field(e, "name") == c.name);
            if (!found)
                return false;
        }
        return true;
    };
    QVERIFY2(QTest::qWaitFor(allHeard, 5000), qPrintable(listener.log()));
    // The needle is told where it rests, not every place it passes.
    int needleEvents = 0;
    for (const QJsonObject &e : events)
        needleEvents += field(e, "description") == needle ? 1 : 0;
    QCOMPARE(needleEvents, 1);
}

// The field's context menu, opened with the right button, is in Russian.
void TestX11Accessibility::fieldMenuIsRussian()
{
    KeepScreenOnFailure keep{m_x->probe};
    A11yTree tree;
    QVERIFY(showExperiment(&tree));
    EventListener listener;
    QVERIFY2(listener.start(m_python, m_script, m_readerEnv), qPrintable(listener.log()));
    // A field with text in it, so that the menu has entries to go to.
    QVERIFY(m_app->click(form::kEdPok));
    QVERIFY(typeText(m_readerEnv, QStringLiteral("5")));
    QVERIFY(clickAt(m_readerEnv, m_app->at(form::kEdPok), 3));
    // Down to the first entry, as a keyboard user goes into the menu.
    QStringList entries;
    const bool inMenu = QTest::qWaitFor(
        [&] {
            runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Down")},
                    m_readerEnv);
            for (const QJsonObject &e : listener.events())
                if (field(e, "type") == QLatin1String("object:state-changed:focused") &&
                    field(e, "role") == QLatin1String("menu item")) {
                    entries.clear();
                    for (const QJsonValue &v : e.value(QLatin1String("siblings")).toArray())
                        entries << menuEntry(v.toString());
                    return true;
                }
            return false;
        },
        10000);
    runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")},
            m_readerEnv);
    QVERIFY2(inMenu, qPrintable(listener.log()));
    for (const char *russian : {"Вставить", "Копировать", "Выделить всё"})
        QVERIFY2(entries.contains(QString::fromUtf8(russian)), qPrintable(entries.join(", ")));
    QVERIFY2(!entries.contains(QStringLiteral("Paste")), qPrintable(entries.join(", ")));
}

QTEST_GUILESS_MAIN(TestX11Accessibility)
#include "tst_x11accessibility.moc"
