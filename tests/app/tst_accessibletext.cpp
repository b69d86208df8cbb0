// SPDX-License-Identifier: GPL-3.0-or-later
// What the window's labels and pictures tell a screen reader, and that every
// change of it is sent as an accessibility event. Qt's accessibility is off on
// the offscreen platform until switched on, and the events come to a handler
// of the test's own.
#include "windowfixture.h"

#include <QAccessible>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace
{
struct Heard {
    QAccessible::Event type;
    QString object;
    QString name;
    QString description;
};
std::vector<Heard> g_heard;

void record(QAccessibleEvent *e)
{
    const QAccessible::Event t = e->type();
    if (t != QAccessible::NameChanged && t != QAccessible::DescriptionChanged &&
        t != QAccessible::Focus && t != QAccessible::TextSelectionChanged)
        return;
    QAccessibleInterface *a = e->accessibleInterface();
    g_heard.push_back({t, e->object() ? e->object()->objectName() : QString(),
                       a ? a->text(QAccessible::Name) : QString(),
                       a ? a->text(QAccessible::Description) : QString()});
}

QString nameOf(QObject *o)
{
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(o);
    return a ? a->text(QAccessible::Name) : QStringLiteral("(no interface)");
}

QString descriptionOf(QObject *o)
{
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(o);
    return a ? a->text(QAccessible::Description) : QStringLiteral("(no interface)");
}

// The names heard for one control since the last clear, in order.
QStringList namesHeard(const QString &object)
{
    QStringList names;
    for (const Heard &h : g_heard)
        if (h.object == object && h.type == QAccessible::NameChanged)
            names << h.name;
    return names;
}

// What was told of the fields, in order: "Ed_cen focus", "Ed_cen name <name>"…
QStringList fieldEvents()
{
    QStringList out;
    for (const Heard &h : g_heard) {
        if (!h.object.startsWith(QLatin1String("Ed_")))
            continue;
        if (h.type == QAccessible::Focus)
            out << h.object + QLatin1String(" focus");
        else if (h.type == QAccessible::TextSelectionChanged)
            out << h.object + QLatin1String(" selection");
        else if (h.type == QAccessible::NameChanged)
            out << h.object + QLatin1String(" name ") + h.name;
    }
    return out;
}

QStringList descriptionsHeard(const QString &object)
{
    QStringList out;
    for (const Heard &h : g_heard)
        if (h.object == object && h.type == QAccessible::DescriptionChanged)
            out << h.description;
    return out;
}
} // namespace

class TestAccessibleText : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void verdictIsHeardAsItsText();
    void resistanceLabelsSayTheirOhms();
    void lampSaysWhetherItIsLit();
    void needleSaysItsDivisionsAtRest();
    void diagramSaysWhichCircuit();
    void switchIsToldOncePerChange();
    void emptyFieldIsNamedEmptyOffFocus();
};

void TestAccessibleText::initTestCase()
{
    QAccessible::installUpdateHandler(record);
    QPlatformAccessibility *platform =
        QGuiApplicationPrivate::platformIntegration()->accessibility();
    QVERIFY(platform);
    platform->setActive(true);
    QVERIFY(QAccessible::isActive());
}

void TestAccessibleText::verdictIsHeardAsItsText()
{
    Window w;
    w.click("Button2");
    g_heard.clear();
    auto *verdict = w.get<QLabel>("Lbl_prav");
    QCOMPARE(descriptionOf(verdict), QStringLiteral("Результат проверки"));
    QCOMPARE(nameOf(verdict), QString());

    w.answer("0,25", "5", "10");
    w.click("Button6");
    QCOMPARE(w.text("Lbl_prav"), QStringLiteral("Правильно"));
    QCOMPARE(nameOf(verdict), QStringLiteral("Правильно"));
    QCOMPARE(namesHeard("Lbl_prav"), QStringList{QStringLiteral("Правильно")});

    w.answer("0,25", "6", "10");
    w.click("Button6");
    QCOMPARE(nameOf(verdict), QStringLiteral("Неправильно"));
    QCOMPARE(namesHeard("Lbl_prav").last(), QStringLiteral("Неправильно"));

    // A cleared verdict is told too, or a reader would go on reading the last one.
    g_heard.clear();
    w.click("Button7");
    QCOMPARE(nameOf(verdict), QString());
    QCOMPARE(namesHeard("Lbl_prav"), QStringList{QString()});
}

void TestAccessibleText::resistanceLabelsSayTheirOhms()
{
    Window w;
    w.click("Button2");
    g_heard.clear();
    auto *r1 = w.get<QLabel>("Lbl_Rm1");
    auto *r2 = w.get<QLabel>("Lbl_Rm2");
    // Named with the box: a screen reader's review reads the name alone.
    QCOMPARE(nameOf(r1), QStringLiteral("R1 = 10 Ом"));
    QCOMPARE(nameOf(r2), QStringLiteral("R2 = 10 Ом"));
    QCOMPARE(descriptionOf(r1), QStringLiteral("Сопротивление 1-го реостата, Ом"));
    QCOMPARE(descriptionOf(r2), QStringLiteral("Сопротивление 2-го реостата, Ом"));

    w.click("CB1_2"); // the 2 Ω section of the first box shorted: 8 Ω
    QCOMPARE(nameOf(r1), QStringLiteral("R1 = 8 Ом"));
    QCOMPARE(r1->text(), QStringLiteral("8"));
    QCOMPARE(namesHeard("Lbl_Rm1"), QStringList{QStringLiteral("R1 = 8 Ом")});
    w.click("CB2_4"); // the 5 Ω section of the second: 5 Ω
    QCOMPARE(nameOf(r2), QStringLiteral("R2 = 5 Ом"));
    QCOMPARE(namesHeard("Lbl_Rm2"), QStringList{QStringLiteral("R2 = 5 Ом")});
    QCOMPARE(namesHeard("Lbl_Rm1"), QStringList{QStringLiteral("R1 = 8 Ом")});
}

// Otherwise only an announcement says it, when it changes.
void TestAccessibleText::lampSaysWhetherItIsLit()
{
    Window w;
    w.click("Button2");
    g_heard.clear();
    QWidget *lamp = w.get("LampState");
    QCOMPARE(nameOf(lamp), QStringLiteral("Лампа не горит"));
    QVERIFY(lamp->testAttribute(Qt::WA_TransparentForMouseEvents));
    w.click("CB1_1"); // redrawn, still dark: no news
    QCOMPARE(namesHeard("LampState"), QStringList());
    w.click("Img_vkl");
    QCOMPARE(nameOf(lamp), QStringLiteral("Лампа горит"));
    w.click("Button9"); // a task change opens the circuit
    QCOMPARE(namesHeard("LampState"),
             (QStringList{QStringLiteral("Лампа горит"), QStringLiteral("Лампа не горит")}));
}

void TestAccessibleText::needleSaysItsDivisionsAtRest()
{
    Window w;
    w.click("Button2");
    g_heard.clear();
    auto *needle = w.get<QLabel>("Img_str");
    QCOMPARE(descriptionOf(needle), QStringLiteral("Стрелка вольтметра"));
    QCOMPARE(nameOf(needle), QStringLiteral("стрелка: 0 делений от нуля"));

    // A whole sweep is one announcement, where the needle comes to rest.
    w.click("Img_vkl");
    QCOMPARE(w.needle(), 350);
    QCOMPARE(nameOf(needle), QStringLiteral("стрелка: 20 делений от нуля"));
    QCOMPARE(namesHeard("Img_str"), QStringList{QStringLiteral("стрелка: 20 делений от нуля")});

    // 8 Ω of 18 Ω: 4,44 V, 89 px, 17,8 divisions; the key change first sweeps it back.
    g_heard.clear();
    w.click("CB1_2");
    w.click("Img_vkl");
    QCOMPARE(w.needle(), 250 + w.state().deflection);
    QCOMPARE(w.state().deflection, 89);
    QCOMPARE(namesHeard("Img_str"), (QStringList{QStringLiteral("стрелка: 0 делений от нуля"),
                                                 QStringLiteral("стрелка: 18 делений от нуля")}));

    // A task change puts the needle at zero without a sweep; it says so too.
    g_heard.clear();
    w.click("Button10");
    QCOMPARE(w.needle(), 250);
    QCOMPARE(nameOf(needle), QStringLiteral("стрелка: 0 делений от нуля"));
    QCOMPARE(namesHeard("Img_str"), QStringList{QStringLiteral("стрелка: 0 делений от нуля")});
}

void TestAccessibleText::diagramSaysWhichCircuit()
{
    Window w;
    w.click("Button2");
    g_heard.clear();
    auto *diagram = w.get<QWidget>("Img_shema");
    QCOMPARE(nameOf(diagram), QStringLiteral("Схема цепи"));
    QCOMPARE(descriptionOf(diagram), QStringLiteral("вольтметр подключён к R1"));
    w.click("Button10");
    QCOMPARE(descriptionOf(diagram), QStringLiteral("вольтметр подключён к R1 и R2"));
    w.click("Button9");
    QCOMPARE(descriptionOf(diagram), QStringLiteral("вольтметр подключён к R2"));
    QCOMPARE(descriptionsHeard("Img_shema"),
             (QStringList{QStringLiteral("вольтметр подключён к R1 и R2"),
                          QStringLiteral("вольтметр подключён к R2")}));
}

void TestAccessibleText::switchIsToldOncePerChange()
{
    Window w;
    w.click("Button2");
    g_heard.clear();
    // The bench is redrawn on a key change; the open switch has no news.
    w.click("CB1_2");
    QCOMPARE(descriptionsHeard("Img_vkl"), QStringList());
    w.click("Img_vkl");
    QCOMPARE(descriptionsHeard("Img_vkl"), QStringList{QStringLiteral("включён")});
    g_heard.clear();
    w.click("CB1_2"); // opens it again
    QCOMPARE(descriptionsHeard("Img_vkl"), QStringList{QStringLiteral("выключен")});
}

QTEST_MAIN(TestAccessibleText)
#include "tst_accessibletext.moc"

// A review reads an empty field by its name, between the label and the unit
// that the name repeats: off the focus it is named empty. The whole name is
// told before the focus comes, the empty one only once the focus has gone on
// (Orca speaks a new name of the object it is on).
void TestAccessibleText::emptyFieldIsNamedEmptyOffFocus()
{
    Window w;
    w.click("Button2");
    auto *division = w.get<QLineEdit>("Ed_cen");
    auto *reading = w.get<QLineEdit>("Ed_pok");
    const QString divisionName = QStringLiteral("Цена деления вольтметра, В/дел");
    QCOMPARE(nameOf(division), QStringLiteral("пусто"));
    QCOMPARE(nameOf(reading), QStringLiteral("пусто"));
    // The sum row has no labels of its own: its names stay.
    QCOMPARE(nameOf(w.get("Edit1")), QStringLiteral("U1, В"));

    g_heard.clear();
    division->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    QCOMPARE(fieldEvents().mid(0, 2), (QStringList{QStringLiteral("Ed_cen name ") + divisionName,
                                                   QStringLiteral("Ed_cen focus")}));
    QCOMPARE(nameOf(division), divisionName);

    // Left empty: named so after the next field's focus.
    g_heard.clear();
    reading->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    QCOMPARE(fieldEvents().mid(0, 2),
             (QStringList{QStringLiteral("Ed_pok name Текущее показание вольтметра, В"),
                          QStringLiteral("Ed_pok focus")}));
    QCOMPARE(fieldEvents().filter(QStringLiteral("Ed_cen")),
             QStringList{QStringLiteral("Ed_cen name пусто")});

    division->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(division, QStringLiteral("0,25"));
    reading->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    QCOMPARE(nameOf(division), divisionName);

    // Emptied off the focus (the answers reset from the panel's button).
    g_heard.clear();
    w.click("Button7");
    QCoreApplication::processEvents();
    QCOMPARE(division->text(), QString());
    QVERIFY(fieldEvents().contains(QStringLiteral("Ed_cen name пусто")));
    QCOMPARE(nameOf(division), QStringLiteral("пусто"));
}
