// SPDX-License-Identifier: GPL-3.0-or-later
#include "windowfixture.h"

#include "platform/translations.h"

#include <QPainter>

// Builds the main window on the fakes, shown or not, then types into its controls and reads their
// text and pixels. BoxAnswerer works beside it from a timer, so a test can trigger a modal box and
// look at what it said afterwards. renderScaled stands apart and draws any widget into an image.
Window::Window(bool show, TickClock *otherClock)
{
    applyLook();
    // The window's plural forms come from the program's catalogue.
    installProgramTexts(*qApp);
    form = std::make_unique<TForm1>(
        testPictures(), TForm1::Services{display, otherClock ? *otherClock : clock, calculator});
    if (show) {
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get()))
            qWarning("window not exposed");
        // As a student finds it: the other screens follow the first paint.
        if (!QTest::qWaitFor([this] { return form->isReady(); }))
            qWarning("window not ready after its first paint");
    } else {
        form->completeStartup();
    }
}

QString Window::text(const char *name) const
{
    // Anything that is neither a line edit nor a label must be a button, or get ends the program.
    if (auto *e = qobject_cast<QLineEdit *>(get(name)))
        return e->text();
    if (auto *l = qobject_cast<QLabel *>(get(name)))
        return l->text();
    return get<QAbstractButton>(name)->text();
}

void Window::type(const char *name, const QString &s) const
{
    auto *e = get<QLineEdit>(name);
    e->setFocus();
    // With everything selected one Backspace empties the field, so an empty s leaves it empty.
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, s);
}

void Window::answer(const QString &division, const QString &reading, const QString &range) const
{
    type("Ed_cen", division);
    type("Ed_pok", reading);
    type("Ed_pred", range);
}

QRgb Window::bench(int x, int y) const
{
    const QImage &img = form->osnSurface();
    const qreal dpr = img.devicePixelRatio();
    // Samples the middle of the logical pixel: x = 3 reads column 7 at a ratio of 2 and column 3
    // at 1. The mask drops the alpha byte.
    return img.pixel(int(x * dpr + dpr / 2), int(y * dpr + dpr / 2)) & 0xffffff;
}

BoxAnswerer::BoxAnswerer()
{
    m_timer.setInterval(5);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        // A modal box runs an event loop of its own, in which this timer still fires while the
        // code that opened the box waits.
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            SeenBox seen{box->text(), box->windowTitle(), box->icon(), {}};
            seen.owner = box->parentWidget();
            for (QAbstractButton *b : box->buttons())
                seen.buttons << b->text();
            if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
                seen.format = label->textFormat();
            boxes.push_back(seen);
            // Accepted only after the copy is stored, as the opener may then carry on and destroy
            // the box.
            box->accept();
        }
    });
    m_timer.start();
}

QImage renderScaled(QWidget *w, QSize size, const QColor &background, qreal scale, bool smooth)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(background);
    QPainter p(&img);
    if (smooth)
        p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Only the drawing is scaled, not the image: at 1.5 a widget 100 wide needs a size 150 wide to
    // fit.
    p.scale(scale, scale);
    // Without DrawWindowBackground the fill shows through wherever the widget itself paints
    // nothing.
    w->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
    return img;
}
