// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's own texts come in Russian once its translation is installed: a field's
// context menu, as the student opens it with the right mouse button. The
// program's own catalogue comes with them, as the program installs both.
#include "platform/translations.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

namespace
{
// The entries of the context menu that a right click on the field opens,
// without mnemonics and shortcuts; the menu is closed again.
QStringList contextMenuOf(QLineEdit *field)
{
    const QPoint at = field->rect().center();
    QContextMenuEvent e(QContextMenuEvent::Mouse, at, field->mapToGlobal(at));
    QApplication::sendEvent(field, &e);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    if (!menu)
        return {QStringLiteral("(no menu)")};
    QStringList entries;
    for (QAction *a : menu->actions())
        if (!a->isSeparator())
            entries << a->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'));
    menu->close();
    return entries;
}
} // namespace

class TestTranslations : public QObject
{
    Q_OBJECT
private slots:
    void fieldContextMenuIsRussian();
    void programCatalogueComesAlong();
};

void TestTranslations::programCatalogueComesAlong()
{
    installQtTranslations(*qApp);
    QCOMPARE(QCoreApplication::translate("Needle", "стрелка: %1 делений от нуля", nullptr, 1),
             QString::fromUtf8("стрелка: %1 деление от нуля"));
}

void TestTranslations::fieldContextMenuIsRussian()
{
    QLineEdit field;
    field.setText(QStringLiteral("0,25"));
    field.show();
    QVERIFY(QTest::qWaitForWindowExposed(&field));
    QVERIFY2(contextMenuOf(&field).contains(QStringLiteral("Paste")),
             "the menu is not English before the translation is installed");

    QVERIFY(installQtTranslations(*qApp));
    const QStringList entries = contextMenuOf(&field);
    for (const char *russian : {"Вставить", "Копировать", "Вырезать", "Выделить всё"})
        QVERIFY2(entries.contains(QString::fromUtf8(russian)), qPrintable(entries.join(", ")));
    for (const char *english : {"Paste", "Copy", "Cut", "Select All", "Undo"})
        QVERIFY2(!entries.contains(QLatin1String(english)), qPrintable(entries.join(", ")));
}

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
