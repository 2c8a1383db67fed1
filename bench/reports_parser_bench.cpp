// LIBS: reports
// Template engine throughput: a large template with many placeholders, and a long list.
#include "reports/cOrvParser.h"

#include <QStringList>
#include <benchmark/benchmark.h>

namespace
{

// Host that answers every request without data files: fields, conditions and list rows are all
// made up on the spot.
struct BenchHost : cIOrvParserEvents {
    int rows = 0;
    int served = 0;
    // Each placeholder is replaced by characters 1 to 6 of the field name it is asked for (mid(1,
    // 6)).
    void NeedData(QString &Fieldname, QString &Value, bool &) override { Value = Fieldname.mid(1, 6); }
    // Every condition is true, so every conditional block is kept.
    void EvalIF(QString &, bool &IsStatementTrue, bool &) override { IsStatementTrue = true; }
    // Each call serves one row whose values read "row-column", e.g. the third row's fifth column
    // is "3-4". EndOfList turns true on the call where served reaches rows.
    void NeedListData(qint16 &, QStringList &Fieldname, QStringList &Value, bool &EndOfList, bool &) override
    {
        ++served;
        for (qsizetype i = 0; i < Fieldname.size(); ++i)
            Value[i] = QStringLiteral("%1-%2").arg(served).arg(i);
        EndOfList = served >= rows;
    }
};

// About 1 000 000 characters of RTF-like text with 5 000 placeholders (1 000 distinct names,
// some with function chains) and a few conditional blocks.
QString bigTemplate()
{
    QString t;
    t.reserve(1000000);
    int i = 0;
    // Adds a paragraph of about 130 characters per round until 999000 characters; only the first
    // 5000 rounds add a placeholder, and i % 1000 reuses 1000 names.
    while (t.size() < 999000) {
        t += QStringLiteral(
            "\\pard Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor "
            "incididunt ut labore et dolore magna aliqua \\par\r\n");
        if (i < 5000) {
            // Every third placeholder carries the function chain $UPPER$LFILL(12~0).
            if (i % 3 == 0)
                t += QStringLiteral("[FIELD%1$UPPER$LFILL(12~0)] ").arg(i % 1000);
            else
                t += QStringLiteral("[FIELD%1] ").arg(i % 1000);
            // Every 500th round adds a conditional block with a name of its own, e.g. i = 1000
            // gives [IF_C1000].
            if (i % 500 == 0)
                t += QStringLiteral("[IF_C%1]kept[ENDIF_C%1]").arg(i);
            ++i;
        }
    }
    // The text is cut to at most 1000000 characters, even where that splits a paragraph.
    return t.left(1000000);
}

void BM_LargeTemplate(benchmark::State &state)
{
    const QString templ = bigTemplate();
    for (auto _ : state) {
        BenchHost host;
        cOrvParser parser(&host);
        parser.setParserType(cOrvParser::RTF);
        QString result;
        if (!parser.ParseString(templ, result))
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(result);
    }
    state.counters["chars"] = templ.size();
}
BENCHMARK(BM_LargeTemplate)->Unit(benchmark::kMillisecond);

void BM_LongList(benchmark::State &state)
{
    // A table row of ten columns; the odd columns carry $TRIM.
    QString templ = QStringLiteral("<table>\r\n[LIST_START_1]<tr>");
    for (int f = 0; f < 10; ++f)
        templ += QStringLiteral("<td>[COL%1%2]</td>").arg(f).arg(f % 2 ? QStringLiteral("$TRIM") : QString());
    templ += QStringLiteral("</tr>\r\n[LIST_END_1]</table>");
    for (auto _ : state) {
        BenchHost host;
        // The row count comes from the argument, 20000 here.
        host.rows = int(state.range(0));
        cOrvParser parser(&host);
        parser.setParserType(cOrvParser::HTML);
        QString result;
        parser.ParseString(templ, result);
        benchmark::DoNotOptimize(result);
        // Output size of the last pass, as a check that all rows were written.
        state.counters["out_chars"] = result.size();
    }
}
BENCHMARK(BM_LongList)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_LongListWithConditions(benchmark::State &state)
{
    // Each row starts with a conditional, so the condition is evaluated once per row.
    QString templ = QStringLiteral("[LIST_START_1][IF_REMARK]*[ENDIF_REMARK]");
    for (int f = 0; f < 10; ++f)
        templ += QStringLiteral("[COL%1];").arg(f);
    templ += QStringLiteral("\r\n[LIST_END_1]");
    for (auto _ : state) {
        BenchHost host;
        host.rows = int(state.range(0));
        cOrvParser parser(&host);
        QString result;
        parser.ParseString(templ, result);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_LongListWithConditions)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
