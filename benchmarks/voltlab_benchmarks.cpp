// SPDX-License-Identifier: GPL-3.0-or-later
// The bench redraw and the needle sweep of the real window, each against its
// floor measured in the same run. Google Benchmark's own report goes to stderr;
// stdout gets the Markdown table rows (figure | program | floor | ratio).
#include "app/application.h"
#include "app/mainUnit.h"
#include "bench/benchpainter.h"
#include "bench/circuitmodel.h"
#include "bench/needlesweep.h"
#include "fonts/fonts.h"
#include "platform/tickclock.h"
#include "standins.h"
#include "testpictures.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyleFactory>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

const PictureSet *g_pictures = nullptr;
TForm1 *g_form = nullptr;

// A spread of what the bench shows: every task, both switch positions, plugs in
// each box.
std::vector<BenchState> sampleStates()
{
    std::vector<BenchState> states;
    for (int task = 1; task <= 3; ++task) {
        for (int on = 0; on <= 1; ++on) {
            BenchState s;
            s.task = task;
            s.switch_on = on;
            s.key1_1 = task != 2;
            s.key1_3 = on;
            s.key2_2 = 1;
            s.key2_4 = task == 3;
            circuit::compute(s);
            states.push_back(s);
        }
    }
    return states;
}

void BM_paint_st(benchmark::State &st)
{
    const std::vector<BenchState> states = sampleStates();
    const BenchState saved = g_form->state();
    std::size_t i = 0;
    for (auto _ : st) {
        g_form->state() = states[i++ % states.size()];
        g_form->paint_st();
    }
    g_form->state() = saved;
    g_form->paint_st();
    QCoreApplication::processEvents();
}

void BM_paintBench(benchmark::State &st)
{
    const std::vector<BenchState> states = sampleStates();
    const qreal dpr = qApp->devicePixelRatio();
    QImage osn = bench::makeSurface(bench::kOsnSize, dpr);
    QImage shema = bench::makeSurface(bench::kShemaSize, dpr);
    std::size_t i = 0;
    for (auto _ : st) {
        bench::paintBench(states[i++ % states.size()], *g_pictures, osn, shema);
        benchmark::DoNotOptimize(osn.constBits());
    }
}

// The least a full redraw of the bench surface can cost: clear it and copy one
// picture of its size onto it. Not inlined: callgrind counts it by name.
[[gnu::noinline]] void fillAndCopyOnce(QImage &surface, const QImage &picture)
{
    QPainter p(&surface);
    p.fillRect(QRect(QPoint(0, 0), bench::kOsnSize), Qt::white);
    p.drawImage(QPoint(0, 0), picture);
    p.end();
    benchmark::DoNotOptimize(surface.constBits());
}

struct FloorImages {
    QImage surface, picture, shema;
    FloorImages()
    {
        const qreal dpr = qApp->devicePixelRatio();
        surface = bench::makeSurface(bench::kOsnSize, dpr);
        picture = bench::makeSurface(bench::kOsnSize, dpr);
        shema = bench::makeSurface(bench::kShemaSize, dpr);
        bench::paintBench(sampleStates().back(), *g_pictures, picture, shema);
    }
};

void BM_fillAndCopy(benchmark::State &st)
{
    FloorImages images;
    for (auto _ : st)
        fillAndCopyOnce(images.surface, images.picture);
}

// For callgrind (scripts/run-benchmarks): `n` redraws of the program's and
// `n` of the floor's, untimed, so the instructions of one can be read off.
void redrawsOnly(int n)
{
    const std::vector<BenchState> states = sampleStates();
    for (int i = 0; i < n; ++i) {
        g_form->state() = states[std::size_t(i) % states.size()];
        g_form->paint_st();
    }
    FloorImages images;
    for (int i = 0; i < n; ++i)
        fillAndCopyOnce(images.surface, images.picture);
}

QPushButton *button(const char *name)
{
    return g_form->findChild<QPushButton *>(QLatin1String(name));
}

int needleLeft()
{
    return g_form->findChild<QLabel *>(QStringLiteral("Img_str"))->x();
}

double msSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Task 3 puts the whole source under the meter: deflection 200, full scale.
bool fullScaleTask(benchmark::State &st)
{
    // The current task's button is disabled; leave task 3 first to choose it afresh.
    if (!button("Button10")->isEnabled())
        button("Button8")->click();
    button("Button10")->click();
    QCoreApplication::processEvents();
    if (g_form->state().deflection != circuit::kFullScale || g_form->state().switch_on != 0) {
        st.SkipWithError("task 3 did not give a full-scale deflection with the switch open");
        return false;
    }
    return true;
}

void BM_sweepUp(benchmark::State &st)
{
    for (auto _ : st) {
        if (!fullScaleTask(st))
            break;
        const auto t0 = std::chrono::steady_clock::now();
        g_form->Img_vklClick();
        st.SetIterationTime(msSince(t0));
        if (needleLeft() != 250 + circuit::kFullScale) {
            st.SkipWithError("the needle did not come to rest at full scale");
            break;
        }
    }
}

void BM_sweepDown(benchmark::State &st)
{
    for (auto _ : st) {
        if (!fullScaleTask(st))
            break;
        g_form->Img_vklClick();
        QCoreApplication::processEvents();
        const auto t0 = std::chrono::steady_clock::now();
        g_form->Img_vklClick();
        st.SetIterationTime(msSince(t0));
        if (needleLeft() != 250) {
            st.SkipWithError("the needle did not come back to zero");
            break;
        }
    }
}

// The floor of a sweep: 52 steps of 2 ms (0, 4, … 200 and the overshoot to 204;
// the fall likewise passes 200 … 0 and -4).
constexpr int kSweepSteps = circuit::kFullScale / needle::kStep + 2;
constexpr double kSweepFloorMs = kSweepSteps * needle::kStepMs;

// Google Benchmark 1.8 replaced Run::error_occurred by Run::skipped.
template <typename R> bool failed(const R &r)
{
    if constexpr (requires { r.skipped; })
        return bool(r.skipped);
    else
        return r.error_occurred;
}

// Keeps each benchmark's median while the console reporter prints as usual.
class MedianCollector : public benchmark::ConsoleReporter
{
public:
    MedianCollector() : ConsoleReporter(OO_Tabular) {}
    std::map<std::string, double> seconds;

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median" && !failed(r))
                seconds[r.run_name.function_name] =
                    r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
        }
    }
};

void row(const char *figure, double program, double floor, const char *unit, double scale)
{
    std::printf("| %s | %.*f %s | %.*f %s | %.2f |\n", figure, program * scale < 10 ? 2 : 1,
                program * scale, unit, floor * scale < 10 ? 2 : 1, floor * scale, unit,
                program / floor);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    applyLook();

    const PictureSet &pictures = testPictures();
    // Already at the window's own mode, so the display never changes.
    FakeDisplay display;
    display.w = 1024;
    display.h = 768;
    SteadyTickClock clock;
    FakeCalculator calculator;
    auto form = std::make_unique<TForm1>(pictures, TForm1::Services{display, clock, calculator});
    g_pictures = &pictures;
    g_form = form.get();
    form->show();
    button("Button2")->click();
    QCoreApplication::processEvents();

    if (argc == 3 && std::string(argv[1]) == "--redraws-only") {
        redrawsOnly(std::max(1, std::atoi(argv[2])));
        g_form = nullptr;
        return 0;
    }

    using benchmark::kMicrosecond;
    using benchmark::kMillisecond;
    // Many short repetitions, run interleaved with the floor's (below): on a
    // shared machine the speed changes from second to second, and one figure
    // timed after the other takes a different machine.
    using Redraw = void (*)(benchmark::State &);
    const std::pair<const char *, Redraw> redraws[] = {
        {"paint_st", BM_paint_st}, {"paintBench", BM_paintBench}, {"fillAndCopy", BM_fillAndCopy}};
    for (const auto &[name, fn] : redraws)
        benchmark::RegisterBenchmark(name, fn)
            ->Unit(kMicrosecond)
            ->MinTime(0.1)
            ->Repetitions(15)
            ->ReportAggregatesOnly();
    benchmark::RegisterBenchmark("sweepUp", BM_sweepUp)
        ->Unit(kMillisecond)
        ->UseManualTime()
        ->Iterations(3)
        ->Repetitions(5)
        ->ReportAggregatesOnly();
    benchmark::RegisterBenchmark("sweepDown", BM_sweepDown)
        ->Unit(kMillisecond)
        ->UseManualTime()
        ->Iterations(3)
        ->Repetitions(5)
        ->ReportAggregatesOnly();

    // Interleaved by default; a later --benchmark_enable_random_interleaving wins.
    std::vector<char *> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    MedianCollector reporter;
    reporter.SetOutputStream(&std::cerr);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto &t = reporter.seconds;
    const bool haveAll = t.count("paint_st") && t.count("paintBench") && t.count("fillAndCopy") &&
                         t.count("sweepUp") && t.count("sweepDown");
    if (!haveAll) {
        std::fprintf(stderr, "voltlab_benchmarks: a benchmark failed or was filtered out\n");
        return 1;
    }
    const double floorSweep = kSweepFloorMs / 1000.0;
    row("Bench redraw, TForm1::paint_st (641×480 + 310×165)", t.at("paint_st"), t.at("fillAndCopy"),
        "µs", 1e6);
    row("Bench drawing alone, bench::paintBench", t.at("paintBench"), t.at("fillAndCopy"), "µs",
        1e6);
    char figure[160];
    std::snprintf(figure, sizeof figure, "Full-scale sweep up, task 3 (floor %d × %d ms)",
                  kSweepSteps, needle::kStepMs);
    row(figure, t.at("sweepUp"), floorSweep, "ms", 1e3);
    std::snprintf(figure, sizeof figure, "Full-scale sweep down, task 3 (floor %d × %d ms)",
                  kSweepSteps, needle::kStepMs);
    row(figure, t.at("sweepDown"), floorSweep, "ms", 1e3);

    g_form = nullptr;
    return 0;
}
