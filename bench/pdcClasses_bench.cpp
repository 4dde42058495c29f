// Links: frameheart
// Copying the headers of a received message into another (what a command
// does when it hands a request's headers on), for 10,000 to 80,000 headers:
// the time grows in proportion to the count. Beside it, the same (group,
// name, value) triples copied into a std::unordered_map keyed by the folded
// group and name, the least any index costs; the ratio at the end is the
// map's time over ours at 40,000 headers (1: as fast as the bare map).

#include "framework/protocols/pdcClasses.h"

#include "bench/benchRatio.h"

#include <benchmark/benchmark.h>

#include <cctype>
#include <memory>
#include <string>
#include <unordered_map>

namespace {

// "Prefix" followed by the number (appended: GCC 12 warns wrongly on a
// literal added to a temporary string).
std::string Numbered(const char* Prefix, int64_t Number) {
    std::string text = Prefix;
    text += std::to_string(Number);
    return text;
}

// A received message: its headers loaded from the object text, as a server
// reads them.

std::unique_ptr<TStreamData> ReceivedMessage(int64_t Count) {
    auto sent = rtl::New<TStreamData>();
    for (int64_t i = 0; i < Count; ++i)
        sent->RegisterHeader(Numbered("Group", i % 7), Numbered("Header", i), Numbered("value ", i));
    TMemoryStream text;
    sent->SaveToStream(text);
    text.SetPosition(0);
    auto received = rtl::New<TStreamData>();
    received->LoadFromStream(text);
    return received;
}

void BM_pdcCopyHeaders(benchmark::State& state) {
    const std::unique_ptr<TStreamData> request = ReceivedMessage(state.range(0));
    for (auto _ : state) {
        auto answer = rtl::New<TStreamData>();
        answer->RegisterHeaders(request.get());
        benchmark::DoNotOptimize(answer->Count());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}

std::string Folded(const std::string& Group, const std::string& Name) {
    std::string key = Group;
    key += '\0';
    key += Name;
    for (char& c : key)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

void BM_mapCopyHeaders(benchmark::State& state) {
    const std::unique_ptr<TStreamData> request = ReceivedMessage(state.range(0));
    for (auto _ : state) {
        std::unordered_map<std::string, std::string> copy;
        for (Integer i = 0; i < request->Count(); ++i) {
            const TStreamDataHeader* header = request->Items(i);
            copy.try_emplace(Folded(header->Guid(), header->Name()), header->Data());
        }
        benchmark::DoNotOptimize(copy.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_pdcCopyHeaders)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Arg(80000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(BM_mapCopyHeaders)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Arg(80000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

} // namespace

int main(int argc, char** argv) {
    return benchRatio::RunAndCompare(argc, argv, {{"BM_pdcCopyHeaders/40000", "BM_mapCopyHeaders/40000"}});
}
