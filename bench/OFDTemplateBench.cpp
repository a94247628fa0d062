// The ОФД settings template: its bytes built from the ten values and read back, and the whole save to a
// file (atomic replace) and load from it, as the page does (server 127.0.0.1, port 7777, Cyrillic texts).

#include "pages/OFDTemplate.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

OFDTemplateValues SampleValues() {
    return {QStringLiteral("127.0.0.1"),  QStringLiteral("7777"),
            QStringLiteral("60"),         QStringLiteral("ООО «Ромашка»"),
            QStringLiteral("Иванов"),     QStringLiteral("Москва, ул. Лесная, 1"),
            QStringLiteral("ОФД"),        QStringLiteral("ofd.example"),
            QStringLiteral("7707083893"), QStringLiteral("nalog.example")};
}

void BM_BuildOFDTemplate(benchmark::State& state) {
    const OFDTemplateValues values = SampleValues();
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildOFDTemplate(values));
}
BENCHMARK(BM_BuildOFDTemplate)->Unit(benchmark::kMicrosecond);

void BM_ParseOFDTemplate(benchmark::State& state) {
    const QByteArray bytes = BuildOFDTemplate(SampleValues());
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseOFDTemplate(bytes));
}
BENCHMARK(BM_ParseOFDTemplate)->Unit(benchmark::kMicrosecond);

void BM_SaveOFDTemplateFile(benchmark::State& state) {
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("ofd.xml"));
    const OFDTemplateValues values = SampleValues();
    for (auto _ : state)
        SaveOFDTemplateFile(fileName, values);
}
BENCHMARK(BM_SaveOFDTemplateFile)->Unit(benchmark::kMicrosecond);

void BM_LoadOFDTemplateFile(benchmark::State& state) {
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("ofd.xml"));
    SaveOFDTemplateFile(fileName, SampleValues());
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadOFDTemplateFile(fileName));
}
BENCHMARK(BM_LoadOFDTemplateFile)->Unit(benchmark::kMicrosecond);

} // namespace
