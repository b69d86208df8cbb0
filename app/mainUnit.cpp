// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/mainUnit.h"

#include "app/screenreader.h"
#include "app/windowplacement.h"
#include "bench/benchpainter.h"
#include "display/displaymode.h"
#include "fonts/fonts.h"
#include "platform/calculator.h"
#include "platform/qtdrawing.h"
#include "screens/screens.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

namespace
{
constexpr int kClientWidth = 992;
constexpr int kClientHeight = 669;
constexpr int kOuterWidth = 1008;
constexpr int kOuterHeight = 707;

QFrame *screenPanel(QWidget *parent, const char *name, bool raised)
{
    auto *p = new QFrame(parent);
    p->setObjectName(QLatin1String(name));
    p->setGeometry(0, 0, kClientWidth, 617);
    p->setFrameStyle(raised ? (QFrame::Panel | QFrame::Raised) : QFrame::NoFrame);
    p->setAutoFillBackground(true);
    QPalette pal = p->palette();
    pal.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
    p->setPalette(pal);
    return p;
}
} // namespace

QString TForm1::caption()
{
    return tr("  Измерение напряжения на различных участках электрической цепи  "
              "(Voltlab, виртуальная лабораторная работа, 2026)");
}

TForm1::TForm1(const PictureSet &pictures, Services services, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_pics(pictures), m_services(services)
{
    screenreader::installRoles();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(caption());
    // Heard again each time the window comes back from a message box: the
    // title without the credit.
    setAccessibleName(caption().section(QLatin1Char('('), 0, 0));
    setFont(programFont(11));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    // Only the title screen is built now; the other two follow the first paint.
    P1 = screenPanel(this, "P1", false);
    P2 = screenPanel(this, "P2", false);
    P3 = screenPanel(this, "P3", true);
    buildTitleScreen(P1, m_pics);
    buildNavigation();

    FormCreate();
}

bool TForm1::event(QEvent *e)
{
    const bool done = QWidget::event(e);
    // The zero timer runs once the whole first frame has been painted and flushed.
    if (e->type() == QEvent::Paint && !m_ready && !m_completionQueued) {
        m_completionQueued = true;
        QTimer::singleShot(0, this, &TForm1::completeStartup);
    }
    // The first focused button shows its focus frame before any Tab, as a
    // student who starts with the keyboard expects; a click takes it away.
    if (e->type() == QEvent::WindowActivate && !m_focusFrameShown) {
        m_focusFrameShown = true;
        const auto showFrame = [this] {
            setAttribute(Qt::WA_KeyboardFocusChange);
            if (QWidget *f = focusWidget())
                f->update();
        };
        showFrame();
        // Qt gives the window its focus just after this event, and Qt 6.11
        // (not 6.8) clears the frame on any focus not given by the keyboard:
        // it is set again once that focus is in, for this activation only.
        const QMetaObject::Connection once =
            connect(qApp, &QApplication::focusChanged, this, showFrame, Qt::SingleShotConnection);
        QTimer::singleShot(0, this, [once] { disconnect(once); });
    }
    return done;
}

void TForm1::completeStartup()
{
    if (m_ready)
        return;
    m_ready = true;
    setWindowIcon(QIcon(QPixmap::fromImage(readPng(QStringLiteral(":/pictures/voltlab.png")))));
    buildProcedureScreen(P2, m_pics);
    // The bench surfaces are made on first use, the first drawing just below.
    const qreal dpr = qApp->devicePixelRatio();
    m_osn = bench::makeSurface(bench::kOsnSize, dpr);
    m_shema = bench::makeSurface(bench::kShemaSize, dpr);
    m_bench = buildBenchControls(P3, &m_osn, &m_shema, m_pics);
    m_answers = buildAnswerPanel(P3);
    for (int t = 1; t <= 3; ++t)
        screenreader::markAsChoice(m_bench.taskButton(t));
    // Never shown: it is heard only when it says something.
    m_announcer = new Announcer(this);
    connectBench();
    connectAnswers();
    // The verdict starts empty.
    m_answers.Lbl_prav->clear();
    paint_st();
    reostat();
}

TForm1::~TForm1()
{
    FormDestroy();
}

void TForm1::buildNavigation()
{
    // Each button with its handler, as the row of the form has them.
    auto nav = [this](const char *name, const QString &text, int x, void (TForm1::*click)()) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(x, 632, 120, 25);
        b->setFont(programFont(16));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, click);
        return b;
    };
    Button4 = nav("Button4", tr("Заставка"), 5, &TForm1::Button4Click);
    Button1 = nav("Button1", tr("Ход работы"), 141, &TForm1::Button1Click);
    Button2 = nav("Button2", tr("Эксперимент"), 277, &TForm1::Button2Click);
    Button3 = nav("Button3", tr("Калькулятор"), 413, &TForm1::Button3Click);
    Button5 = nav("Button5", tr("Закрыть"), 840, &TForm1::Button5Click);
}

void TForm1::FormCreate()
{
    saved_width = m_services.display.foundWidth();
    saved_height = m_services.display.foundHeight();
    set_resolution(1024, 768);
    // The client area is fixed; the window manager adds the frame around it.
    setFixedSize(kClientWidth, kClientHeight);
    P1->show();
    P2->hide();
    P3->hide();
    circuit::compute(m_state);
}

void TForm1::FormDestroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    set_resolution(saved_width, saved_height);
    setFixedSize(kClientWidth, kClientHeight);
}

void TForm1::set_resolution(std::uint16_t width, std::uint16_t height)
{
    // The size found at start is the teacher's mode: asking for it puts that
    // back as it was, other outputs included; any other is the lab's.
    if (width == saved_width && height == saved_height)
        m_services.display.putBackTeachers();
    else
        m_services.display.enterLabMode(width, height);
}

void TForm1::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (m_centred)
        return;
    m_centred = true;
    // Shown scaled inside a window of its own, that window is the one placed.
    if (graphicsProxyWidget())
        return;
    centreOnOutputWhenMapped(this, m_services.display, QSize(kOuterWidth, kOuterHeight));
}

void TForm1::closeEvent(QCloseEvent *e)
{
    // A sweep under way sees this and finishes without waiting.
    m_closing = true;
    e->accept();
}

void TForm1::terminate(int signalNumber)
{
    m_closing = true;
    close();
    QCoreApplication::exit(128 + signalNumber);
}

void TForm1::showScreen(QFrame *screen, const QString &name)
{
    screenreader::renewBeforeShow(screen);
    for (QFrame *p : {P1, P2, P3})
        p->setVisible(p == screen);
    // The focus stays on the navigation row, so nothing else would say it.
    const Telling telling(*this);
    tell(tr("Экран «%1»").arg(name));
}

void TForm1::Button4Click()
{
    showScreen(P1, Button4->text());
}

void TForm1::Button1Click()
{
    completeStartup();
    showScreen(P2, Button1->text());
}

void TForm1::Button2Click()
{
    completeStartup();
    showScreen(P3, Button2->text());
}

void TForm1::Button3Click()
{
    // Nothing shows when no calculator starts; a screen reader is told.
    if (!m_services.calculator.start()) {
        const Telling telling(*this);
        tell(tr("Калькулятор не установлен"));
    }
}

void TForm1::Button5Click()
{
    close();
}
