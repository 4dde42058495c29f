// Links: basekit
// The parameter bag and the balance are passed at hundreds of call sites:
// look-ups, typed reads and their JSON forms should stay cheap.

#include "framework/params/pmpClasses.h"

#include <benchmark/benchmark.h>

namespace {

// Times a look-up, JSON writing and JSON reading on a parameter bag, then a text round trip and
// repeated addition on a balance. The three bag benchmarks start from the bag built here, outside
// their timed loops, so filling it doesn't count; the balance ones prepare their own values the
// same way.
TManagedParams RequestBag() {
    TManagedParams params;
    for (int i = 0; i < 20; ++i)
        params.GetData("Field" + std::to_string(i)).SetAsInteger(i * 1000);
    params.GetData("Amount").SetAsCurrency(rtl::StrToCurr("1234.5678"));
    params.UpdateType({"Field3", "Amount"}, {dtInteger, dtCurrency});
    return params;
}

void BM_GetDataLastOfTwenty(benchmark::State& state) {
    TManagedParams params = RequestBag();
    // Field19 is the twentieth entry added, with Amount after it, and is asked for here in lower
    // case.
    for (auto _ : state)
        benchmark::DoNotOptimize(params.GetData("field19").AsInteger());
}
BENCHMARK(BM_GetDataLastOfTwenty);

void BM_GetAsJson(benchmark::State& state) {
    const TManagedParams params = RequestBag();
    for (auto _ : state)
        benchmark::DoNotOptimize(params.GetAsJson());
}
BENCHMARK(BM_GetAsJson);

void BM_SetAsJson(benchmark::State& state) {
    const std::string text = RequestBag().GetAsJson();
    TManagedParams params;
    for (auto _ : state) {
        // The bag outlives the pass, so later passes load into one already used.
        params.SetAsJson(text);
        benchmark::DoNotOptimize(params.Count());
    }
}
BENCHMARK(BM_SetAsJson);

void BM_BalanceTextRoundTrip(benchmark::State& state) {
    TBalance balance(rtl::StrToCurr("1500.25"), rtl::StrToCurr("300.5"));
    balance.IncHold(rtl::StrToCurr("10"), Currency());
    for (auto _ : state)
        benchmark::DoNotOptimize(TBalance::FromString(balance.ToString()).Debit);
}
BENCHMARK(BM_BalanceTextRoundTrip);

void BM_BalanceArithmetic(benchmark::State& state) {
    TBalance total;
    const TBalance step(rtl::StrToCurr("0.0001"), rtl::StrToCurr("0.0002"));
    for (auto _ : state) {
        // total carries over between passes: 10,000 steps of 0.0001 and 0.0002 add up to 1 and 2.
        total.Inc(step);
        benchmark::DoNotOptimize(total.GetValue());
    }
}
BENCHMARK(BM_BalanceArithmetic);

} // namespace

BENCHMARK_MAIN();
