// Where a report's time goes, without the register: the memo alone, on screen (offscreen platform) at the
// Connection page's memo size and font, replacing its text by a report of 36 value lines in one bracket
// and putting the caret at the start, as every report does.

#include "platform/widgets/DesignFonts.h"
#include "platform/widgets/ReportMemo.h"

#include <QCoreApplication>
#include <QWindow>
#include <benchmark/benchmark.h>

namespace {

void BM_MemoReplaceReport(benchmark::State& state) {
    TMemo memo;
    memo.setFont(DesignFont(QStringLiteral("Courier New"), 15));
    memo.resize(650, 350);
    memo.show();
    while (!memo.windowHandle() || !memo.windowHandle()->isExposed())
        QCoreApplication::processEvents();
    QStringList lines;
    for (int i = 0; i < 36; ++i)
        lines << QStringLiteral(" %1: %2").arg(QStringLiteral("Строка отчета %1").arg(i), -26).arg(i * 7919);
    for (auto _ : state) {
        {
            MemoUpdate update(memo);
            memo.Clear();
            for (const QString& line : lines)
                memo.AddLine(line);
        }
        memo.CaretToStart();
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MemoReplaceReport)->Unit(benchmark::kMicrosecond);

} // namespace
