// LIBS: online
// RemoveTags on a 1 MiB page with 100 000 tags (target: well under 100 ms).
#include "online/cParseWebSite.h"

#include <benchmark/benchmark.h>

static void BM_RemoveTags1MiB(benchmark::State &state)
{
    QString page;
    page.reserve(1 << 20);
    for (int i = 0; i < 100000; ++i)
        page += QStringLiteral("<b>Gr&uuml;</b>");
    while (page.size() < (1 << 20))
        page += QLatin1Char('x');
    for (auto _ : state) {
        QString text = cParseWebSite::RemoveTags(page);
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(state.iterations() * page.size() * 2);
}
BENCHMARK(BM_RemoveTags1MiB)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
