// Writing and reading a 10,000-item list in the VQL and the JSON object text,
// and the JSON reading beside RapidJSON parsing the same text into its DOM.
// Links: frameheart

#include "bench/benchRatio.h"
#include "framework/engines/prmJson.h"
#include "framework/engines/prmVQL.h"

#include <rapidjson/document.h>

namespace {

// Times turning 10,000 items into text and back in two formats. Each reading benchmark gets its
// text from the matching writer, once and before the timed loop, so a change in what the writer
// emits also shifts the reading figures. Just the two JSON readers are paired for the ratio; the
// VQL benchmarks and the JSON writer have no peer.
constexpr int ItemCount = 10000;

std::unique_ptr<TVQLDataList> MakeVQLList() {
    auto list = rtl::New<TVQLDataList>();
    // The apostrophe in each text makes the list carry a quote character in every item; the second
    // argument cycles through 0 to 6.
    for (int i = 1; i <= ItemCount; ++i)
        list->Add(i, i % 7, "Item number " + std::to_string(i) + " it's here");
    return list;
}

std::unique_ptr<TJsonDataItems> MakeJsonItems() {
    auto items = rtl::New<TJsonDataItems>();
    for (int i = 1; i <= ItemCount; ++i)
        items->RegisterItem("Name" + std::to_string(i), "Item number " + std::to_string(i), i);
    return items;
}

void BM_VQLWrite(benchmark::State& state) {
    auto list = MakeVQLList();
    for (auto _ : state)
        benchmark::DoNotOptimize(list->VQLString());
}
BENCHMARK(BM_VQLWrite)->Unit(benchmark::kMillisecond);

void BM_VQLRead(benchmark::State& state) {
    const std::string text = MakeVQLList()->VQLString();
    for (auto _ : state) {
        // A new list for each pass, so reading never starts from a filled one; creating and
        // freeing it count in the time.
        auto list = rtl::New<TVQLDataList>();
        list->SetVQLString(text);
        benchmark::DoNotOptimize(list->Count());
    }
}
BENCHMARK(BM_VQLRead)->Unit(benchmark::kMillisecond);

void BM_JsonWrite(benchmark::State& state) {
    auto items = MakeJsonItems();
    for (auto _ : state)
        benchmark::DoNotOptimize(items->JSONString());
}
BENCHMARK(BM_JsonWrite)->Unit(benchmark::kMillisecond);

void BM_JsonRead(benchmark::State& state) {
    const std::string text = MakeJsonItems()->JSONString();
    for (auto _ : state) {
        auto items = rtl::New<TJsonDataItems>();
        items->SetJSONString(text);
        benchmark::DoNotOptimize(items->Count());
    }
}
BENCHMARK(BM_JsonRead)->Unit(benchmark::kMillisecond);

// The same text (as UTF-8) into RapidJSON's DOM.
void BM_RapidJsonParse(benchmark::State& state) {
    const std::string text = MakeJsonItems()->JSONString();
    for (auto _ : state) {
        rapidjson::Document document;
        document.Parse(text.c_str(), text.size());
        if (document.HasParseError()) state.SkipWithError("RapidJSON cannot parse the text");
        // Relies on a top-level "Objects" key holding an array: RapidJSON asserts on a missing
        // key, and Size() is for arrays.
        benchmark::DoNotOptimize(document["Objects"].Size());
    }
}
BENCHMARK(BM_RapidJsonParse)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return benchRatio::RunAndCompare(argc, argv, {{"BM_JsonRead", "BM_RapidJsonParse"}});
}
