// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What each of the soak's actions must have done, and that every box that
// opens is one the program means to show. Faults gather here until the run
// looks at them after the event.

#include "windowfixture.h"

#include <QObject>
#include <QStringList>

class QMessageBox;
class SoakLog;

// The key box of box g and key n.
inline KeyBox *keyBox(const Window &w, int g, int n)
{
    return w.get<KeyBox>(QStringLiteral("CB%1_%2").arg(g).arg(n));
}

class Expectations : public QObject
{
    Q_OBJECT
public:
    Expectations(const Window &window, SoakLog &log);
    ~Expectations() override;

    void fault(const QString &what) { m_faults << what; }
    QStringList takeFaults();
    int boxesSeen() const { return m_boxesSeen; }

    // The window as a plain click on `target` finds it.
    struct Before {
        BenchState state;
        bool enabled = false;
        QString reading;
        QWidget *screen = nullptr;
    };
    Before before(QWidget *target) const;
    // A plain click with `b` on `target`, nothing held: what it must have done.
    void afterClick(QWidget *target, Qt::MouseButton b, const Before &before);
    // `text` typed into `edit`, emptied first.
    void afterTyping(const QLineEdit *edit, const QString &text);
    // The verdict of a check whose reading is a plain number (no error box).
    void afterCheck(const QString &cen, const QString &pok, const QString &pred);

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void boxShown(QMessageBox *box);

    const Window &m_w;
    SoakLog &m_log;
    QStringList m_faults;
    int m_boxesSeen = 0;
};
