// Links: commonry
//
// Reading and writing a JSON document of about 1 MB: records as a web service
// or the data server exchanges them (names, Arabic and escaped text, integers,
// amounts, flags, nested lists).

#include "base/commons/kvDON.h"
#include "base/commons/kvJSON.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string MakeDocument() {
    std::string text = "{\"version\": 3, \"rows\": [\n";
    for (int i = 0; text.size() < 1'000'000; ++i) {
        if (i > 0) text += ",\n";
        text += "  {\"id\": " + std::to_string(100000 + i) + ", \"code\": \"C-" + std::to_string(i * 7) +
                "\", \"name\": \"\xD8\xA7\xD9\x84\xD8\xB9\xD9\x85\xD9\x8A\xD9\x84 " + std::to_string(i) +
                "\", \"note\": \"line\\none \\\"quoted\\\" \\u00e9\", \"amount\": " + std::to_string(i % 1000) + "." +
                std::to_string(i % 100) + ", \"rate\": 1.5e-3, \"active\": " + (i % 3 ? "true" : "false") +
                ", \"parent\": null, \"tags\": [\"a\", \"b\", " + std::to_string(i % 17) + "]}";
    }
    text += "\n]}\n";
    return text;
}

const std::string& Document() {
    static const std::string document = MakeDocument();
    return document;
}

void BM_LintWhole(benchmark::State& state) {
    const std::string& text = Document();
    for (auto _ : state)
        benchmark::DoNotOptimize(kvJSON::JsonLintString(text, {}));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_LintWhole)->Unit(benchmark::kMillisecond);

void BM_ParseWhole(benchmark::State& state) {
    const std::string& text = Document();
    for (auto _ : state)
        benchmark::DoNotOptimize(kvDON::JsonParseValueString(text, {}));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseWhole)->Unit(benchmark::kMillisecond);

// In pieces of the given size, as a network reader feeds it.
void BM_ParseChunks(benchmark::State& state) {
    const std::string& text = Document();
    const auto size = static_cast<size_t>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(kvDON::JsonParseChunks(text, {}, size));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseChunks)->Arg(64)->Arg(4096)->Unit(benchmark::kMillisecond);

void BM_WriteCompact(benchmark::State& state) {
    const auto root = kvDON::JsonParseValueString(Document(), {});
    std::string text;
    for (auto _ : state) {
        kvDON::JsonSaveString(root.get(), text, {sroCompact});
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_WriteCompact)->Unit(benchmark::kMillisecond);

void BM_WriteIndented(benchmark::State& state) {
    const auto root = kvDON::JsonParseValueString(Document(), {});
    std::string text;
    for (auto _ : state) {
        kvDON::JsonSaveString(root.get(), text, {});
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_WriteIndented)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
