// SPDX-License-Identifier: GPL-3.0-or-later
#include "soakinvariants.h"

#include "bench/benchpainter.h"
#include "bench/circuitmodel.h"
#include "soakexpectations.h"

#include <QFrame>
#include <QRegularExpression>

#include <cmath>

// Compares the window under test with its own bench state and adds a line to the caller's list for
// each mismatch. Construction picks a probe pixel for each plug and starts counting Button3
// clicks; check() then only reads, passing the same list through groups for screens, keys, model,
// pictures and fields. The probes and the click count are the only things remembered between
// calls, the rest being read afresh from the window. The window is held by reference, so it must
// outlive this object.
Invariants::Invariants(const Window &window) : m_w(window)
{
    // m_context is the receiver, so the connection ends when that member is destroyed and the
    // captured `this` is not used afterwards. Counting starts at zero here, while
    // checkFieldsAndServices() compares with the total number of starts, so build this object
    // before the first click on Button3.
    QObject::connect(m_w.get<QPushButton>("Button3"), &QPushButton::clicked, &m_context,
                     [this] { ++m_calculatorClicks; });
    findPlugProbes();
}

// For each plug, one bench pixel that the plug picture covers opaquely and
// that differs clearly from what lies there without it (the rheostat picture
// or white), away from the wires and the other plugs. Found from the
// pictures alone, so a drawing fault cannot hide in the reference.
void Invariants::findPlugProbes()
{
    // ARGB32 keeps each pixel's alpha, which the search below needs to tell opaque pixels from
    // blended ones.
    const QImage plug =
        testPictures().get(Picture::Img_kluch).convertToFormat(QImage::Format_ARGB32);
    const QImage rheostat =
        testPictures().get(Picture::Img_Rm).convertToFormat(QImage::Format_RGB32);
    const QPoint rheostats[] = {{50, 210}, {360, 210}};
    // Colour under a plug, with the alpha bits masked off so that it compares with other 24-bit
    // colours. If the picture reaches that far, point (60,215) reads its pixel (10,5).
    auto bare = [&](QPoint p) -> QRgb {
        for (QPoint at : rheostats)
            if (QRect(at, rheostat.size()).contains(p))
                return rheostat.pixel(p - at) & 0xffffff;
        return 0xffffff;
    };
    // Sum of the three channel differences, from 0 for equal colours to 765 for black against
    // white.
    auto distance = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
               std::abs(qBlue(a) - qBlue(b));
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
                    // A translucent pixel would mix with the background and match neither stored
                    // colour. The band y 214 to 228 is rows 17 to 31 of the plug picture, as its
                    // top is at 197.
                    if (qAlpha(c) != 255 || (p.y() >= 214 && p.y() <= 228))
                        continue;
                    bool clear = true;
                    // Drops points up to 5 pixels either side of a wire: for 32, x from 27 to 37.
                    for (int lead : {32, 320, 602})
                        clear = clear && std::abs(p.x() - lead) > 5;
                    // A point inside another plug's rectangle could change colour with that other
                    // key, so it can't speak for this one.
                    for (int og = 1; og <= 2; ++og)
                        for (int on = 1; on <= 4; ++on)
                            if ((og != g || on != n) &&
                                QRect(QPoint(bench::plugX(og, on), 197), plug.size()).contains(p))
                                clear = false;
                    // Against white, a grey of 215 in each channel is exactly 120 away and is
                    // kept; 216 gives 117 and is passed over.
                    if (!clear || distance(c, bare(p)) < 120)
                        continue;
                    m_probes[g - 1][n - 1] = {p, c & 0xffffff, bare(p)};
                    found = true;
                }
            }
            // One plug without a usable pixel ends the whole search, and checkPictures() then
            // skips the probe test for all eight.
            m_probesFound = found;
        }
    }
}

// Appends to `bad` without clearing it, and runs every group even after an earlier one has found
// something.
void Invariants::check(QStringList &bad) const
{
    if (m_w.form->isSweeping())
        bad << QStringLiteral("a sweep is still running between events");
    if (m_w.form->isClosing() || !m_w.form->isVisible())
        bad << QStringLiteral("the window closed");
    checkScreensAndTasks(bad);
    checkKeys(bad);
    checkModelAndNeedle(bad);
    checkPictures(bad);
    checkFieldsAndServices(bad);
}

void Invariants::checkScreensAndTasks(QStringList &bad) const
{
    const BenchState &s = m_w.state();
    int screens = 0;
    for (const char *p : {"P1", "P2", "P3"})
        screens += m_w.get<QFrame>(p)->isVisible() ? 1 : 0;
    if (screens != 1)
        bad << QStringLiteral("%1 screens visible").arg(screens);

    // The button test needs a valid task to compare with, so a task out of range is reported
    // alone.
    if (s.task < 1 || s.task > 3) {
        bad << QStringLiteral("task %1").arg(s.task);
        return;
    }
    int disabled = 0;
    for (int t = 1; t <= 3; ++t) {
        // Tasks 1, 2 and 3 belong to Button8, Button9 and Button10; the current task's button is
        // the disabled one.
        const bool off = !m_w.get<QPushButton>(QStringLiteral("Button%1").arg(7 + t))->isEnabled();
        disabled += off ? 1 : 0;
        if (off != (t == s.task))
            bad << QStringLiteral("task %1's button is %2 in task %3")
                       .arg(t)
                       .arg(off ? "disabled" : "enabled")
                       .arg(s.task);
    }
    if (disabled != 1)
        bad << QStringLiteral("%1 task buttons disabled").arg(disabled);
}

// The stored keys and the check boxes are judged separately as well as against each other. A key
// of 2 with its box checked gives two lines: one for the value, one for the mismatch.
void Invariants::checkKeys(QStringList &bad) const
{
    const BenchState &s = m_w.state();
    for (int g = 1; g <= 2; ++g) {
        bool allKeys = true, allBoxes = true;
        for (int n = 1; n <= 4; ++n) {
            const int k = s.key(g, n);
            const bool checked = keyBox(m_w, g, n)->isChecked();
            allKeys = allKeys && k == 1;
            allBoxes = allBoxes && checked;
            if (k != 0 && k != 1)
                bad << QStringLiteral("key%1_%2 = %3").arg(g).arg(n).arg(k);
            if (checked != (k == 1))
                bad << QStringLiteral("CB%1_%2 is %3 but key%1_%2 = %4")
                           .arg(g)
                           .arg(n)
                           .arg(checked ? "checked" : "unchecked")
                           .arg(k);
        }
        if (allKeys)
            bad << QStringLiteral("box %1 has four plugs").arg(g);
        if (allBoxes)
            bad << QStringLiteral("all four key boxes of box %1 are checked").arg(g);
    }
}

// compute() works on a copy, so the window's state stays untouched, and the results must match
// exactly, with no tolerance.
void Invariants::checkModelAndNeedle(QStringList &bad) const
{
    const BenchState &s = m_w.state();
    BenchState model = s;
    circuit::compute(model);
    if (model.R1 != s.R1 || model.R2 != s.R2 || model.R_sum != s.R_sum ||
        model.deflection != s.deflection)
        bad << QStringLiteral("R1 %1 R2 %2 sum %3 deflection %4, the model gives %5 %6 %7 %8")
                   .arg(s.R1)
                   .arg(s.R2)
                   .arg(s.R_sum)
                   .arg(s.deflection)
                   .arg(model.R1)
                   .arg(model.R2)
                   .arg(model.R_sum)
                   .arg(model.deflection);
    if (m_w.text("Lbl_Rm1") != QString::number(s.R1))
        bad << QStringLiteral("Lbl_Rm1 shows \"%1\", R1 = %2").arg(m_w.text("Lbl_Rm1")).arg(s.R1);
    if (m_w.text("Lbl_Rm2") != QString::number(s.R2))
        bad << QStringLiteral("Lbl_Rm2 shows \"%1\", R2 = %2").arg(m_w.text("Lbl_Rm2")).arg(s.R2);

    if (s.switch_on != 0 && s.switch_on != 1)
        bad << QStringLiteral("switch_on = %1").arg(s.switch_on);
    // With base 250 and deflection 40 the needle rests at 290 when the switch is closed and at 250
    // when open. This holds only once a sweep is over.
    const int rest = s.needle_base + (s.switch_on == 1 ? s.deflection : 0);
    // Tested by itself because `rest` is built from the base: a needle that moved along with a
    // wrong base would still agree with it.
    if (s.needle_base != 250)
        bad << QStringLiteral("needle_base = %1").arg(s.needle_base);
    if (m_w.needle() != rest)
        bad << QStringLiteral(
                   "needle at %1 with the switch %2 and deflection %3 (should rest at %4)")
                   .arg(m_w.needle())
                   .arg(s.switch_on == 1 ? "closed" : "open")
                   .arg(s.deflection)
                   .arg(rest);
    const bool areaOn = m_w.get<QAbstractButton>("Img_vkl")->isChecked();
    if (areaOn != (s.switch_on == 1))
        bad << QStringLiteral("the switch area says %1, switch_on = %2")
                   .arg(areaOn ? "on" : "off")
                   .arg(s.switch_on);
}

void Invariants::checkPictures(QStringList &bad) const
{
    const BenchState &s = m_w.state();
    // Each plug is on the bench exactly when its key is in.
    const QImage &surface = m_w.form->osnSurface();
    const qreal ratio = surface.devicePixelRatio();
    for (int g = 1; g <= 2 && m_probesFound; ++g) {
        for (int n = 1; n <= 4; ++n) {
            const Probe &probe = m_probes[g - 1][n - 1];
            // Probes are in logical pixels, the surface in device pixels. Adding half the ratio
            // samples the middle of the block: x = 100 reads column 201 at ratio 2 and column 100
            // at ratio 1.
            const QRgb seen = surface.pixel(int(probe.at.x() * ratio + ratio / 2),
                                            int(probe.at.y() * ratio + ratio / 2)) &
                              0xffffff;
            const bool in = s.key(g, n) == 1;
            // The match is exact, so a colour that is neither the plug's nor the background's is
            // reported too.
            if (seen != (in ? probe.plug : probe.bare))
                bad << QStringLiteral("bench pixel (%1,%2) is #%3: the plug of key%4_%5 %6")
                           .arg(probe.at.x())
                           .arg(probe.at.y())
                           .arg(seen, 6, 16, QLatin1Char('0'))
                           .arg(g)
                           .arg(n)
                           .arg(in ? "is missing" : "is drawn with the key out");
        }
    }

    // The surfaces hold exactly what a fresh drawing of this state gives.
    QImage osn = bench::makeSurface(bench::kOsnSize, ratio);
    // Both fresh surfaces take the bench's ratio, since images of different sizes never compare
    // equal.
    QImage shema = bench::makeSurface(bench::kShemaSize, ratio);
    bench::paintBench(s, testPictures(), osn, shema);
    if (osn != m_w.form->osnSurface())
        bad << QStringLiteral("the bench surface differs from a drawing of the state");
    if (shema != m_w.form->shemaSurface())
        bad << QStringLiteral("the schematic surface differs from a drawing of the state");
}

void Invariants::checkFieldsAndServices(QStringList &bad) const
{
    // Digits with at most one comma: an empty field, "," and "12,5" pass, while "12.5", "-1" and
    // "1,2,3" don't.
    static const QRegularExpression numeric(QStringLiteral("^[0-9]*,?[0-9]*$"));
    for (const char *name : {"Ed_cen", "Ed_pok", "Ed_pred", "Edit1", "Edit2", "Edit3"}) {
        const QString text = m_w.text(name);
        if (!numeric.match(text).hasMatch())
            bad << QStringLiteral("%1 holds \"%2\"").arg(QLatin1String(name), text);
    }
    for (const char *name : {"Edit1", "Edit2", "Edit3"})
        if (m_w.get(name)->isEnabled())
            bad << QStringLiteral("%1 is enabled").arg(QLatin1String(name));

    // An empty label is allowed and means that no verdict is shown.
    const QString verdict = m_w.text("Lbl_prav");
    if (!verdict.isEmpty() && verdict != QStringLiteral("Правильно") &&
        verdict != QStringLiteral("Неправильно"))
        bad << QStringLiteral("verdict \"%1\"").arg(verdict);

    // Both numbers are running totals, so one lost or doubled start keeps being reported at later
    // checks.
    if (m_w.calculator.starts != m_calculatorClicks)
        bad << QStringLiteral("calculator started %1 times for %2 clicks")
                   .arg(m_w.calculator.starts)
                   .arg(m_calculatorClicks);
    // The list must hold exactly one entry of this size; a second identical entry fails as well,
    // and so does any put-back.
    if (m_w.display.entered != std::vector<QSize>{QSize(1024, 768)} || m_w.display.putBacks != 0)
        bad << QStringLiteral("%1 display mode changes")
                   .arg(m_w.display.entered.size() + std::size_t(m_w.display.putBacks));
}
