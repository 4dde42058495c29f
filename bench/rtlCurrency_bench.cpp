// Links: rtl
//
// Summing ten million amounts: Currency (checked for overflow at every step)
// against plain int64 additions of the same raw values, one run, the ratio
// printed at the end.

#include "bench/benchRatio.h"

#include "platform/rtl/rtlCurrency.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <type_traits>
#include <vector>

namespace {

constexpr size_t Count = 10'000'000;

// Amounts between -1,000,000 and 1,000,000 with four decimals, as raw
// ten-thousandths; a fixed seed so that every run sums the same values.
const std::vector<int64_t>& RawAmounts() {
    static const std::vector<int64_t> amounts = [] {
        std::mt19937_64 random(20261218);
        std::uniform_int_distribution<int64_t> amount(-10'000'000'000, 10'000'000'000);
        std::vector<int64_t> values(Count);
        for (int64_t& value : values)
            value = amount(random);
        return values;
    }();
    return amounts;
}

const std::vector<Currency>& Amounts() {
    static const std::vector<Currency> amounts = [] {
        std::vector<Currency> values;
        values.reserve(Count);
        for (const int64_t raw : RawAmounts())
            values.push_back(Currency::FromRaw(raw));
        return values;
    }();
    return amounts;
}

// The same loops over either type: Currency, or its raw int64 values.
template <typename T> const std::vector<T>& Values() {
    if constexpr (std::is_same_v<T, Currency>)
        return Amounts();
    else
        return RawAmounts();
}

template <typename T> void Sum(benchmark::State& state) {
    const std::vector<T>& amounts = Values<T>();
    for (auto _ : state) {
        T total{};
        for (const T amount : amounts)
            total += amount;
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * Count));
}

// Comparing, the other hot path of totals: how many amounts exceed a limit.
template <typename T> void CountAbove(benchmark::State& state) {
    const std::vector<T>& amounts = Values<T>();
    const T limit = Values<T>()[Count / 2];
    for (auto _ : state) {
        size_t above = 0;
        for (const T amount : amounts)
            above += amount > limit;
        benchmark::DoNotOptimize(above);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * Count));
}

BENCHMARK(Sum<Currency>)->Name("BM_CurrencySum")->Unit(benchmark::kMillisecond);
BENCHMARK(Sum<int64_t>)->Name("BM_Int64Sum")->Unit(benchmark::kMillisecond);
BENCHMARK(CountAbove<Currency>)->Name("BM_CurrencyCompare")->Unit(benchmark::kMillisecond);
BENCHMARK(CountAbove<int64_t>)->Name("BM_Int64Compare")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return benchRatio::RunAndCompare(argc, argv,
                                     {{"BM_CurrencySum", "BM_Int64Sum"}, {"BM_CurrencyCompare", "BM_Int64Compare"}});
}
