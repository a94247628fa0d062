// The two reports of the Connection page, built against the simulated register (factory state, fiscal
// drive supported) into the page's memo as the operator gets them. "report" times building the report
// alone; the memo's repaint happens between iterations, outside the timing, and is counted. "shown"
// times the whole cycle: building the report and the repaint it causes.
//
// Counters: paints = repaints of the memo per report (the goal is one), lines = lines in the memo.

#include "PaintCounter.h"
#include "app/DefaultBackend.h"
#include "driver/untDriver.h"
#include "pages/fmuConnection.h"
#include "platform/widgets/ReportMemo.h"

#include <QCoreApplication>
#include <QWindow>
#include <benchmark/benchmark.h>

namespace {

// The page on screen (the offscreen platform), its memo painted once before the first report.
class ShownPage {
public:
    ShownPage() {
        SetDriverBackendFactory(CreateDefaultBackend);
        CreateDriver();
        page = std::make_unique<TfmConnection>();
        page->show();
        while (!page->windowHandle() || !page->windowHandle()->isExposed())
            QCoreApplication::processEvents();
        memo = page->findChild<TMemo*>(QStringLiteral("Memo"));
        memo->viewport()->installEventFilter(&counter);
        QCoreApplication::processEvents();
        counter.paints = 0;
    }
    ~ShownPage() {
        page.reset();
        FreeDriver();
    }

    std::unique_ptr<TfmConnection> page;
    TMemo* memo = nullptr;
    PaintCounter counter;
};

using Report = void (TfmConnection::*)();

void Publish(benchmark::State& state, const ShownPage& shown) {
    state.counters["paints"] =
        static_cast<double>(shown.counter.paints) / static_cast<double>(state.iterations());
    state.counters["lines"] = static_cast<double>(shown.memo->Lines().size());
}

void ReportOnly(benchmark::State& state, Report report) {
    ShownPage shown;
    for (auto _ : state) {
        (shown.page.get()->*report)();
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    Publish(state, shown);
}

void ReportShown(benchmark::State& state, Report report) {
    ShownPage shown;
    for (auto _ : state) {
        (shown.page.get()->*report)();
        QCoreApplication::processEvents();
    }
    Publish(state, shown);
}

BENCHMARK_CAPTURE(ReportOnly, ECRStatus, &TfmConnection::btnGetStatusClick)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ReportOnly, FNStatus, &TfmConnection::btnGetFNStatusClick)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ReportShown, ECRStatus, &TfmConnection::btnGetStatusClick)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ReportShown, FNStatus, &TfmConnection::btnGetFNStatusClick)->Unit(benchmark::kMicrosecond);

} // namespace
