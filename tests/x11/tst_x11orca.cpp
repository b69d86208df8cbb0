// SPDX-License-Identifier: GPL-3.0-or-later
// What a blind student hears: Debian's Orca on Xvfb, with openbox, the
// accessibility bus and speech-dispatcher, and the real program driven by the
// keyboard alone, as a student does the exercise. Each check reads what Orca
// spoke from its debug log.
#include "accessibilitybus.h"
#include "orcasession.h"
#include "x11testing.h"
#include "xtestserver.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

namespace
{

using Heard = QStringList;

bool anyContains(const Heard &heard, const QString &part)
{
    for (const QString &s : heard)
        if (s.contains(part))
            return true;
    return false;
}

bool anyStartsWith(const Heard &heard, const QString &start)
{
    for (const QString &s : heard)
        if (s.startsWith(start))
            return true;
    return false;
}

auto contains(const QString &part)
{
    return [part](const Heard &h) { return anyContains(h, part); };
}

auto startsWith(const QString &start)
{
    return [start](const Heard &h) { return anyStartsWith(h, start); };
}

} // namespace

class TestX11Orca : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void procedureIsReadAfterTheSwitch();
    void experimentIsReadAfterTheSwitch();
    void scaleIsDescribed();
    void missingCalculatorIsSaid();
    void closingTheSwitchTellsNeedleAndLamp();
    void answerFieldsAreHeardOnTheFirstTab();
    void refusedKeysAreHeardAsRefused();
    void filledFieldsAreReadWhole();
    void reviewReadsEachValueAfterItsLabel();
    void transferIsSpoken();
    void chosenTaskIsHeardAndFocusStaysInTheRow();
    void reviewNamesTheChosenTask();
    void lastTaskLeadsRoundTheRow();
    void keyTellsItsSectionAndTheNewOhms();
    void verdictIsSpokenWhereTheStudentIs();
    void focusStaysAfterTransferAndSumReset();
    void wrongVerdictAndResetAreSpoken();

private:
    // Presses the keys once Orca has written out all it said before, and
    // waits until what it says after them satisfies `done`.
    // With `review`, the keys are the window's flat review instead.
    bool press(const QStringList &keys, const std::function<bool(const Heard &)> &done,
               Heard *heard = nullptr, bool review = false);
    bool typeAndWait(const QString &text);
    // Orca's "where am I" speaks the object with the keyboard focus.
    bool focusIsOn(const QString &name);
    QByteArray why(const QString &what, const Heard &heard);

    std::unique_ptr<TestXServer> m_server;
    std::unique_ptr<ScreenReaderBus> m_bus;
    std::unique_ptr<OrcaSession> m_orca;
    std::unique_ptr<VoltlabProcess> m_app;
    Heard m_review; // the flat review of the experiment screen
    QTemporaryDir m_empty;
};

bool TestX11Orca::press(const QStringList &keys, const std::function<bool(const Heard &)> &done,
                        Heard *heard, bool review)
{
    // Orca writes its log in blocks; a few Shift presses write out the last.
    const QStringList flush(8, QStringLiteral("shift"));
    if (!m_orca->keys(flush))
        return false;
    const int from = int(m_orca->spoken().size());
    if (!(review ? m_orca->reviewWindow() : m_orca->keys(keys)))
        return false;
    Heard local;
    const bool ok = m_orca->waitFor(from, done, heard ? heard : &local);
    return ok;
}

bool TestX11Orca::typeAndWait(const QString &text)
{
    const bool typed = m_orca->type(text);
    QTest::qWait(300);
    return typed;
}

bool TestX11Orca::focusIsOn(const QString &name)
{
    Heard heard;
    return press({QStringLiteral("KP_Enter")}, contains(name), &heard);
}

QByteArray TestX11Orca::why(const QString &what, const Heard &heard)
{
    return (QStringLiteral("not heard: %1\nheard after the keys:\n  %2\n")
                .arg(what, heard.join(QStringLiteral("\n  "))) +
            m_orca->logTail(20))
        .toUtf8();
}

void TestX11Orca::initTestCase()
{
    const QString missing = OrcaSession::whatIsMissing();
    if (!missing.isEmpty())
        QSKIP(qPrintable(missing));
    m_server = std::make_unique<TestXServer>(TestXServer::Kind::Xvfb);
    START_X_SERVER(*m_server);
    m_bus = std::make_unique<ScreenReaderBus>();
    const QString noBus = m_bus->start(m_server->clientEnvironment());
    if (!noBus.isEmpty())
        QSKIP(qPrintable(noBus));

    m_orca = std::make_unique<OrcaSession>();
    QString whyNot;
    const QProcessEnvironment env = m_orca->prepare(m_bus->readerEnvironment(), &whyNot);
    QVERIFY2(whyNot.isEmpty(), qPrintable(whyNot));
    whyNot = m_orca->startDesktop();
    QVERIFY2(whyNot.isEmpty(), qPrintable(whyNot));

    // The program finds the accessibility bus through the session bus, as
    // on a desktop; a reader's being there is said by the variable.
    QProcessEnvironment appEnv = env;
    const QProcessEnvironment busOnly = m_bus->programEnvironment();
    for (const char *name : {"AT_SPI_BUS_ADDRESS", "GSETTINGS_BACKEND"})
        if (!busOnly.contains(QLatin1String(name)))
            appEnv.remove(QLatin1String(name));
    for (const QString &name : busOnly.keys())
        if (name.startsWith(QLatin1String("QT_")))
            appEnv.insert(name, busOnly.value(name));
    // No calculator to be found, as after `make run` on a bare machine.
    appEnv.insert(QStringLiteral("PATH"), m_empty.path());
    appEnv.insert(QStringLiteral("XDG_DATA_DIRS"), m_empty.path());
    m_app = std::make_unique<VoltlabProcess>(appEnv);
    QVERIFY(m_app->start());
    QVERIFY2(m_app->waitForWindow(), qPrintable(m_app->output()));

    QString refusal;
    whyNot = m_orca->startOrca(&refusal);
    QVERIFY2(whyNot.isEmpty(), qPrintable(whyNot));
    if (!refusal.isEmpty())
        QSKIP(qPrintable(refusal));
    // Orca greets the window by its title; the focus is on the first button.
    Heard heard;
    QVERIFY2(m_orca->waitFor(0, startsWith(QStringLiteral("Заставка")), &heard, 30000),
             why(QStringLiteral("the first button"), heard));
    QVERIFY2(anyContains(heard, QStringLiteral("Измерение напряжения")),
             why(QStringLiteral("the window's title"), heard));
}

void TestX11Orca::cleanupTestCase()
{
    m_orca.reset();
    m_app.reset();
    m_bus.reset();
    m_server.reset();
}

// Qt's bridge tells a shown screen "showing" but never "visible"; Orca's
// review then skips the screen unless the program works round it.
void TestX11Orca::procedureIsReadAfterTheSwitch()
{
    Heard heard;
    QVERIFY2(press({QStringLiteral("Tab")}, startsWith(QStringLiteral("Ход работы")), &heard),
             why(QStringLiteral("Ход работы"), heard));
    // The focus stays on the button: the new screen is announced.
    Heard shown;
    const bool told =
        press({QStringLiteral("space")}, contains(QStringLiteral("Экран «Ход работы»")), &shown);
    Heard review;
    QVERIFY2(press({}, contains(QStringLiteral("Заставка Ход работы Эксперимент")), &review, true),
             why(QStringLiteral("the review"), review));
    QVERIFY2(anyContains(review, QStringLiteral("Цель работы")),
             why(QStringLiteral("the aim"), review));
    QVERIFY2(anyContains(review, QStringLiteral("U=U1+U2")),
             why(QStringLiteral("the instructions"), review));
    QVERIFY2(told, why(QStringLiteral("the procedure screen shown"), shown));
}

void TestX11Orca::experimentIsReadAfterTheSwitch()
{
    Heard heard;
    QVERIFY2(press({QStringLiteral("Tab")}, startsWith(QStringLiteral("Эксперимент")), &heard),
             why(QStringLiteral("Эксперимент"), heard));
    Heard shown;
    const bool told =
        press({QStringLiteral("space")}, contains(QStringLiteral("Экран «Эксперимент»")), &shown);
    // The review ends with the navigation row, the last line of the window.
    QVERIFY2(press({QStringLiteral("KP_Add")},
                   contains(QStringLiteral("Заставка Ход работы Эксперимент")), &m_review, true),
             why(QStringLiteral("the review"), m_review));
    QVERIFY2(anyContains(m_review, QStringLiteral("стрелка: 0 делений от нуля")),
             why(QStringLiteral("the needle"), m_review));
    // Each resistance with its box; the lamp, which otherwise only the
    // announcements tell.
    QVERIFY2(anyContains(m_review, QStringLiteral("R1 = 10 Ом R2 = 10 Ом")),
             why(QStringLiteral("R1 and R2 named"), m_review));
    QVERIFY2(anyContains(m_review, QStringLiteral("Лампа не горит")),
             why(QStringLiteral("the lamp"), m_review));
    QVERIFY2(anyContains(m_review, QStringLiteral("Цена деления вольтметра:")),
             why(QStringLiteral("the answer panel"), m_review));
    QVERIFY2(anyContains(m_review, QStringLiteral("Ключ 1 реостата 1")),
             why(QStringLiteral("the keys"), m_review));
    QVERIFY2(told, why(QStringLiteral("the experiment screen shown"), shown));
}

void TestX11Orca::scaleIsDescribed()
{
    QVERIFY(!m_review.isEmpty());
    // As a sighted student sees the face: its range, its divisions and its
    // labelled marks; what one division is worth is left to the student.
    QVERIFY2(anyContains(m_review, QStringLiteral("от 0 до 10 В")),
             why(QStringLiteral("the range"), m_review));
    QVERIFY2(anyContains(m_review, QStringLiteral("40 делений")),
             why(QStringLiteral("the divisions"), m_review));
    QVERIFY2(!anyContains(m_review, QStringLiteral("0,25")),
             why(QStringLiteral("no answer"), m_review));
    // An empty field is read as empty between its label and its unit, not by
    // a name that says both again.
    for (const QString &line : {QStringLiteral("Цена деления вольтметра: пусто В/дел"),
                                QStringLiteral("Текущее показание вольтметра: пусто В"),
                                QStringLiteral("Предел измерения вольтметра: пусто В")})
        QVERIFY2(anyContains(m_review, line),
                 why(line, m_review.filter(QStringLiteral("вольтметра"))));
    // The chosen task is heard as chosen, not only as unavailable.
    QVERIFY2(anyContains(m_review, QStringLiteral("выбрано Задание 1")),
             why(QStringLiteral("task 1 chosen"), m_review));
}

// Nothing shows on the screen when there is no calculator to start.
void TestX11Orca::missingCalculatorIsSaid()
{
    Heard heard;
    QVERIFY2(press({QStringLiteral("Tab")}, startsWith(QStringLiteral("Калькулятор")), &heard),
             why(QStringLiteral("Калькулятор"), heard));
    QVERIFY2(press({QStringLiteral("space")}, contains(QStringLiteral("Калькулятор не установлен")),
                   &heard),
             why(QStringLiteral("no calculator"), heard));
}

void TestX11Orca::closingTheSwitchTellsNeedleAndLamp()
{
    Heard heard;
    QVERIFY2(press({QStringLiteral("Tab"), QStringLiteral("Tab")},
                   startsWith(QStringLiteral("Выключатель")), &heard),
             why(QStringLiteral("Выключатель"), heard));
    // 10 Ω of 20 Ω: 5 V, 100 px, 20 divisions.
    QVERIFY2(press({QStringLiteral("space")},
                   contains(QStringLiteral("стрелка: 20 делений от нуля")), &heard),
             why(QStringLiteral("where the needle rests"), heard));
    QVERIFY2(anyContains(heard, QStringLiteral("лампа горит")),
             why(QStringLiteral("the lamp"), heard));
}

// The likeliest path of a fresh start: the fields have never been cleared
// when the student first Tabs into them.
void TestX11Orca::answerFieldsAreHeardOnTheFirstTab()
{
    // The two other tasks and the eight keys lie between.
    Heard division, reading, range;
    const bool divisionHeard =
        press(QStringList(11, QStringLiteral("Tab")),
              startsWith(QStringLiteral("Цена деления вольтметра")), &division);
    const bool readingHeard =
        press({QStringLiteral("Tab")}, startsWith(QStringLiteral("Текущее показание вольтметра")),
              &reading);
    const bool rangeHeard = press(
        {QStringLiteral("Tab")}, startsWith(QStringLiteral("Предел измерения вольтметра")), &range);
    QVERIFY2(divisionHeard, why(QStringLiteral("the division field on the first Tab"), division));
    QVERIFY2(readingHeard, why(QStringLiteral("the reading field on the first Tab"), reading));
    QVERIFY2(rangeHeard, why(QStringLiteral("the range field on the first Tab"), range));
}

// A refused key is heard as refused, whatever the key echo says; what the
// traps said is checked once the course has gone on past them.
void TestX11Orca::refusedKeysAreHeardAsRefused()
{
    Heard heard, letter, comma;
    QVERIFY2(press({QStringLiteral("shift+Tab"), QStringLiteral("shift+Tab")},
                   startsWith(QStringLiteral("Цена деления вольтметра")), &heard),
             why(QStringLiteral("the division field"), heard));
    const bool letterRefused =
        press({QStringLiteral("a")}, contains(QStringLiteral("Не принято")), &letter);
    QVERIFY(typeAndWait(QStringLiteral("0,25")));
    const bool commaRefused =
        press({QStringLiteral("comma")}, contains(QStringLiteral("запятая уже есть")), &comma);
    QVERIFY2(press({QStringLiteral("Tab")},
                   startsWith(QStringLiteral("Текущее показание вольтметра")), &heard),
             why(QStringLiteral("the reading field"), heard));
    // 10 Ω of 20 Ω: 5 V.
    QVERIFY(typeAndWait(QStringLiteral("5")));
    QVERIFY2(press({QStringLiteral("Tab")},
                   startsWith(QStringLiteral("Предел измерения вольтметра")), &heard),
             why(QStringLiteral("the range field"), heard));
    QVERIFY(typeAndWait(QStringLiteral("10")));
    QVERIFY2(press({QStringLiteral("Tab")}, startsWith(QStringLiteral("Проверить")), &heard),
             why(QStringLiteral("Проверить"), heard));
    QVERIFY2(press({QStringLiteral("space")}, contains(QStringLiteral("Правильно")), &heard),
             why(QStringLiteral("Правильно"), heard));
    QVERIFY2(letterRefused, why(QStringLiteral("the letter refused"), letter));
    QVERIFY2(commaRefused, why(QStringLiteral("the second comma refused"), comma));
}

// A field's text is said whole, not one character short («1» for 10).
void TestX11Orca::filledFieldsAreReadWhole()
{
    static const QRegularExpression shortTen(QStringLiteral("(^|\\s)1(\\s|$)"));
    static const QRegularExpression shortDivision(QStringLiteral("0,2(?!5)"));
    const auto none = [](const Heard &h, const QRegularExpression &re) {
        for (const QString &s : h)
            if (re.match(s).hasMatch())
                return false;
        return true;
    };
    // Tab selects the text, and Orca says it as selected, after the field's
    // name (a field passed on the way says «выделен» too).
    const auto selected = [](const QString &field) {
        return [field](const Heard &h) {
            const auto named = std::find_if(h.begin(), h.end(),
                                            [&](const QString &s) { return s.startsWith(field); });
            return named != h.end() && std::any_of(named + 1, h.end(), [](const QString &s) {
                       return s.contains(QStringLiteral("выделен"));
                   });
        };
    };
    Heard range, division;
    const bool rangeHeard = press({QStringLiteral("shift+Tab")},
                                  selected(QStringLiteral("Предел измерения вольтметра")), &range);
    const bool divisionHeard =
        press({QStringLiteral("shift+Tab"), QStringLiteral("shift+Tab")},
              selected(QStringLiteral("Цена деления вольтметра")), &division);
    QVERIFY2(rangeHeard, why(QStringLiteral("the range field"), range));
    QVERIFY2(anyContains(range, QStringLiteral("10")), why(QStringLiteral("10"), range));
    QVERIFY2(none(range, shortTen), why(QStringLiteral("10, not 1"), range));
    QVERIFY2(divisionHeard, why(QStringLiteral("the division field"), division));
    QVERIFY2(anyContains(division, QStringLiteral("0,25")), why(QStringLiteral("0,25"), division));
    QVERIFY2(none(division, shortDivision), why(QStringLiteral("0,25, not 0,2"), division));
}

// The review reads each value after its label and before its unit. Read from
// a button: from a text field Orca 48 reads the field, not the window.
void TestX11Orca::reviewReadsEachValueAfterItsLabel()
{
    Heard heard, review;
    QVERIFY2(press(QStringList(3, QStringLiteral("Tab")), startsWith(QStringLiteral("Проверить")),
                   &heard),
             why(QStringLiteral("Проверить"), heard));
    QVERIFY2(press({}, contains(QStringLiteral("Заставка Ход работы Эксперимент")), &review, true),
             why(QStringLiteral("the review"), review));
    for (const QString &line : {QStringLiteral("Цена деления вольтметра: 0,25 В/дел"),
                                QStringLiteral("Текущее показание вольтметра: 5 В"),
                                QStringLiteral("Предел измерения вольтметра: 10 В")})
        QVERIFY2(anyContains(review, line), why(line, review.filter(QStringLiteral("вольтметра"))));
}

void TestX11Orca::transferIsSpoken()
{
    Heard heard;
    // On past «Сброс ответов».
    QVERIFY2(press(QStringList(2, QStringLiteral("Tab")),
                   startsWith(QStringLiteral("Перенести показание в U1")), &heard),
             why(QStringLiteral("the transfer into U1"), heard));
    QVERIFY2(press({QStringLiteral("space")}, contains(QStringLiteral("U1 = 5 В")), &heard),
             why(QStringLiteral("U1 = 5 В"), heard));
    QVERIFY2(focusIsOn(QStringLiteral("Проверить")), why(QStringLiteral("focus on Проверить"), {}));
}

void TestX11Orca::chosenTaskIsHeardAndFocusStaysInTheRow()
{
    Heard heard;
    // Round the window: the answer panel's reset, the navigation row, the switch.
    QVERIFY2(press(QStringList(8, QStringLiteral("Tab")), startsWith(QStringLiteral("Задание 2")),
                   &heard),
             why(QStringLiteral("Задание 2"), heard));
    QVERIFY2(
        press({QStringLiteral("space")}, contains(QStringLiteral("Выбрано задание 2")), &heard),
        why(QStringLiteral("task 2 chosen"), heard));
    // The switch was closed: choosing a task opens it and zeroes the needle.
    QVERIFY2(anyContains(heard, QStringLiteral("стрелка: 0 делений от нуля")),
             why(QStringLiteral("the needle back at zero"), heard));
    QVERIFY2(focusIsOn(QStringLiteral("Задание 3")), why(QStringLiteral("focus on Задание 3"), {}));
}

// The review names the task now chosen, not the one chosen at start.
void TestX11Orca::reviewNamesTheChosenTask()
{
    Heard review;
    QVERIFY2(press({}, contains(QStringLiteral("Заставка Ход работы Эксперимент")), &review, true),
             why(QStringLiteral("the review"), review));
    static const QRegularExpression chosen2(QStringLiteral("(^|[^е] )выбрано Задание 2"));
    bool two = false;
    for (const QString &line : review)
        two = two || chosen2.match(line).hasMatch();
    QVERIFY2(two, why(QStringLiteral("task 2 chosen in the review"), review));
    QVERIFY2(anyContains(review, QStringLiteral("не выбрано Задание 1")),
             why(QStringLiteral("task 1 no longer chosen"), review));
}

void TestX11Orca::lastTaskLeadsRoundTheRow()
{
    Heard heard;
    // The last of the row: the focus goes round to the first, not on to the keys.
    QVERIFY2(
        press({QStringLiteral("space")}, contains(QStringLiteral("Выбрано задание 3")), &heard),
        why(QStringLiteral("task 3 chosen"), heard));
    QVERIFY2(!anyContains(heard, QStringLiteral("Ключ")), why(QStringLiteral("no key"), heard));
    QVERIFY2(focusIsOn(QStringLiteral("Задание 1")), why(QStringLiteral("focus on Задание 1"), {}));
}

void TestX11Orca::keyTellsItsSectionAndTheNewOhms()
{
    Heard heard;
    QVERIFY2(press({QStringLiteral("Tab"), QStringLiteral("Tab")},
                   contains(QStringLiteral("секцию 1 Ом")), &heard),
             why(QStringLiteral("key 1's section of 1 Ω"), heard));
    QVERIFY2(anyStartsWith(heard, QStringLiteral("Ключ 1 реостата 1")),
             why(QStringLiteral("Ключ 1 реостата 1"), heard));
    QVERIFY2(press({QStringLiteral("space")},
                   contains(QStringLiteral("Сопротивление 1-го реостата 9 Ом")), &heard),
             why(QStringLiteral("R1 now 9 Ω"), heard));
}

void TestX11Orca::verdictIsSpokenWhereTheStudentIs()
{
    Heard heard;
    QVERIFY2(press(QStringList(8, QStringLiteral("Tab")),
                   startsWith(QStringLiteral("Цена деления вольтметра")), &heard),
             why(QStringLiteral("the division field"), heard));
    // Task 3 reads the whole 10 V, whatever the keys.
    QVERIFY(typeAndWait(QStringLiteral("0,25")));
    // Each field is heard again once the task change has cleared it.
    QVERIFY2(press({QStringLiteral("Tab")},
                   startsWith(QStringLiteral("Текущее показание вольтметра")), &heard),
             why(QStringLiteral("the reading field"), heard));
    QVERIFY(typeAndWait(QStringLiteral("10")));
    QVERIFY2(press({QStringLiteral("Tab")},
                   startsWith(QStringLiteral("Предел измерения вольтметра")), &heard),
             why(QStringLiteral("the range field"), heard));
    QVERIFY(typeAndWait(QStringLiteral("10")));
    QVERIFY2(press({QStringLiteral("Tab")}, startsWith(QStringLiteral("Проверить")), &heard),
             why(QStringLiteral("Проверить"), heard));
    QVERIFY2(press({QStringLiteral("space")}, contains(QStringLiteral("Правильно")), &heard),
             why(QStringLiteral("Правильно"), heard));
    QVERIFY2(focusIsOn(QStringLiteral("Проверить")), why(QStringLiteral("focus kept"), {}));
    // Two more right checks: three in all, so the next transfer ends the row.
    QVERIFY2(press(
                 {QStringLiteral("space"), QStringLiteral("space")},
                 [](const Heard &h) { return h.filter(QStringLiteral("Правильно")).size() >= 2; },
                 &heard),
             why(QStringLiteral("Правильно twice"), heard));
}

void TestX11Orca::focusStaysAfterTransferAndSumReset()
{
    Heard heard;
    QVERIFY2(press({QStringLiteral("Tab"), QStringLiteral("Tab")},
                   startsWith(QStringLiteral("Перенести показание в U")), &heard),
             why(QStringLiteral("the transfer into U"), heard));
    QVERIFY2(press({QStringLiteral("space")}, contains(QStringLiteral("U = 10 В")), &heard),
             why(QStringLiteral("U = 10 В"), heard));
    QVERIFY2(focusIsOn(QStringLiteral("Сброс суммы")),
             why(QStringLiteral("focus on the sum reset"), {}));
    QVERIFY2(press({QStringLiteral("space")}, contains(QStringLiteral("Сумма стёрта")), &heard),
             why(QStringLiteral("the sum cleared"), heard));
    QVERIFY2(!anyStartsWith(heard, QStringLiteral("Заставка")),
             why(QStringLiteral("no jump"), heard));
    QVERIFY2(focusIsOn(QStringLiteral("Проверить")), why(QStringLiteral("focus on Проверить"), {}));
}

void TestX11Orca::wrongVerdictAndResetAreSpoken()
{
    Heard heard;
    QVERIFY2(press({QStringLiteral("shift+Tab")},
                   startsWith(QStringLiteral("Предел измерения вольтметра")), &heard),
             why(QStringLiteral("the range field"), heard));
    // The field's text is selected on Tab: this replaces it.
    QVERIFY(typeAndWait(QStringLiteral("0")));
    QVERIFY2(press({QStringLiteral("Tab")}, startsWith(QStringLiteral("Проверить")), &heard),
             why(QStringLiteral("Проверить"), heard));
    QVERIFY2(press({QStringLiteral("space")}, contains(QStringLiteral("Неправильно")), &heard),
             why(QStringLiteral("Неправильно"), heard));
    QVERIFY2(press({QStringLiteral("Tab")}, startsWith(QStringLiteral("Сброс ответов")), &heard),
             why(QStringLiteral("Сброс ответов"), heard));
    QVERIFY2(press({QStringLiteral("space")}, contains(QStringLiteral("Ответы стёрты")), &heard),
             why(QStringLiteral("the answers cleared"), heard));
}

QTEST_GUILESS_MAIN(TestX11Orca)
#include "tst_x11orca.moc"
