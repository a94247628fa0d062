// The results report of the Registration page ("Итоги регистрации"), built against the simulated register
// into the page's memo, the register registered first (INN 7707083893, RNM from its own serial number,
// ОСН, autonomous mode). Registration, re-registration and closing write their short reports in the
// same line forms, but a register makes each of them only so often, so the repeatable report stands for
// all three. The page adds its lines one by one without an update bracket, as it is designed to.
//
// Counters: paints = repaints of the memo per report, lines = lines in the memo.

#include "PaintCounter.h"
#include "app/DefaultBackend.h"
#include "driver/untDriver.h"
#include "pages/fmuRegistration.h"
#include "platform/runtime/RegistrationNumbers.h"
#include "platform/widgets/ReportMemo.h"

#include <QCoreApplication>
#include <QWindow>
#include <benchmark/benchmark.h>

namespace {

// Registers the register through the contract unless an earlier benchmark of this run already did.
void RegisterOnce() {
    Driver->FNGetStatus();
    if (Driver->FNLifeState() != 1)
        return;
    const std::u16string inn = u"7707083893";
    Driver->SetINN(inn);
    Driver->SetKKTRegistrationNumber(BuildRNM(u"1234", inn, ReadTableStr(18, 1)));
    Driver->SetTaxType(1);
    Driver->SetWorkMode(2);
    CheckDriverResult(Driver->FNBuildRegistrationReport());
}

void BM_RegistrationResultsReport(benchmark::State& state) {
    SetDriverBackendFactory(CreateDefaultBackend);
    CreateDriver();
    RegisterOnce();
    {
        TfmRegistration page;
        page.show();
        while (!page.windowHandle() || !page.windowHandle()->isExposed())
            QCoreApplication::processEvents();
        TMemo* memo = page.findChild<TMemo*>(QStringLiteral("Memo"));
        if (!memo) {
            state.SkipWithError("the page has no memo");
            return;
        }
        PaintCounter counter;
        memo->viewport()->installEventFilter(&counter);
        QCoreApplication::processEvents();
        counter.paints = 0;

        for (auto _ : state) {
            page.btnGetFiscalResultClick();
            state.PauseTiming();
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
        state.counters["paints"] =
            static_cast<double>(counter.paints) / static_cast<double>(state.iterations());
        state.counters["lines"] = static_cast<double>(memo->Lines().size());
    }
    FreeDriver();
}
BENCHMARK(BM_RegistrationResultsReport)->Unit(benchmark::kMicrosecond);

} // namespace
