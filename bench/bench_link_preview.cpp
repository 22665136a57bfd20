// What one link preview parse costs on pathological pages beside a plain page of the same size.
// The floor is gumbo parsing a well-formed page of the same 64 KiB the preview reads at most.
// Figures are printed, never asserted. Run: ./build/bench/bench_link_preview
// After each case the process's peak resident size so far is printed as "peak_rss_mb".
#include "services/HtmlPreviewParser.h"

#include <QByteArray>
#include <QUrl>
#include <benchmark/benchmark.h>
#include <gumbo.h>
#include <sys/resource.h>

namespace {
const QByteArray kType = QByteArrayLiteral("text/html; charset=utf-8");
const QUrl kPage(QStringLiteral("https://page.mirel.test/"));

QByteArray repeated(const char *piece, qsizetype bytes)
{
    QByteArray out;
    while (out.size() < bytes)
        out += piece;
    return out;
}

QByteArray head()
{
    return "<!DOCTYPE html><html><head><title>제목</title><meta property=\"og:title\" content=\"T\">"
           "<meta property=\"og:image\" content=\"/a.png\">";
}

double peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void parsePage(benchmark::State &state, const QByteArray &body)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(HtmlPreviewParser::parse(body, kType, kPage));
    state.counters["peak_rss_mb"] = peakRssMb();
    state.SetBytesProcessed(int64_t(state.iterations()) * body.size());
}

// The floor: gumbo alone over a well-formed page of the size a preview reads at most.
void BM_Floor_GumboWellFormed64KiB(benchmark::State &state)
{
    const QByteArray body =
        head() + "</head><body>" + repeated("<p>문단 하나의 글</p>", 64 * 1024 - 200) + "</body></html>";
    for (auto _ : state) {
        GumboOutput *out =
            gumbo_parse_with_options(&kGumboDefaultOptions, body.constData(), size_t(body.size()));
        benchmark::DoNotOptimize(out);
        gumbo_destroy_output(&kGumboDefaultOptions, out);
    }
    state.counters["peak_rss_mb"] = peakRssMb();
}

void BM_PlainPage_1MiB(benchmark::State &state)
{
    parsePage(state,
              head() + "</head><body>" + repeated("<p>문단 하나의 글</p>", 1024 * 1024) + "</body></html>");
}

void BM_UnclosedDivs_100KB(benchmark::State &state)
{
    parsePage(state, head() + repeated("<div>", 100 * 1000));
}

void BM_UnclosedDivs_200KB(benchmark::State &state)
{
    parsePage(state, head() + repeated("<div>", 200 * 1000));
}

void BM_UnclosedFormattingAndTables_200KB(benchmark::State &state)
{
    parsePage(state, head() + repeated("<b><i><table><td><a>", 200 * 1000));
}

void BM_UnclosedDivsAfterHead_1MiB(benchmark::State &state)
{
    parsePage(state, head() + "</head><body>" + repeated("<div>", 1024 * 1024));
}
} // namespace

BENCHMARK(BM_Floor_GumboWellFormed64KiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainPage_1MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnclosedDivs_100KB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnclosedDivs_200KB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnclosedFormattingAndTables_200KB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnclosedDivsAfterHead_1MiB)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
