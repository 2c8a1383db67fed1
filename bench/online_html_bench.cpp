// LIBS: online
// RemoveTags on a page of the fetch limit (1 MiB) with 100 000 tags (target: well under 100 ms),
// and on a denser page (1.5 M characters, 200 000 tags, an entity in every element).
#include "online/cParseWebSite.h"

#include <benchmark/benchmark.h>

namespace
{
void runRemoveTags(benchmark::State &state, const QString &page)
{
    for (auto _ : state) {
        QString text = cParseWebSite::RemoveTags(page);
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(state.iterations() * page.size() * 2);
}
} // namespace

static void BM_RemoveTags1MiB100kTags(benchmark::State &state)
{
    // 50 000 elements of 20 characters (two tags, one entity, text between), then text up to 1 MiB.
    QString page;
    page.reserve(1 << 20);
    for (int i = 0; i < 50000; ++i)
        page += QStringLiteral("<b>Gr&uuml;</b>xxxxx");
    while (page.size() < (1 << 20))
        page += QLatin1Char('x');
    runRemoveTags(state, page);
}
BENCHMARK(BM_RemoveTags1MiB100kTags)->Unit(benchmark::kMillisecond);

static void BM_RemoveTags1MiB(benchmark::State &state)
{
    QString page;
    page.reserve(1 << 20);
    for (int i = 0; i < 100000; ++i)
        page += QStringLiteral("<b>Gr&uuml;</b>");
    while (page.size() < (1 << 20))
        page += QLatin1Char('x');
    runRemoveTags(state, page);
}
BENCHMARK(BM_RemoveTags1MiB)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
