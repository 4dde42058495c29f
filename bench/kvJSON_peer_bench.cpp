// Links: commonry
//
// The document tree against RapidJSON (header-only, compiled here with the
// same flags) on two generated documents of 40,000 records each. "records":
// business records (invoices) dense in short texts, Arabic and Latin, integers,
// 4-place decimals, Booleans, nulls and nested arrays, about 8.7 MB, made by
// kvJSON_records.h. "notes": about 13 MB of similar records each carrying a long
// ASCII note, a third of the text. Reading into the tree against RapidJSON's
// DOM, compact writing against its Writer, the memory of the tree against its
// document's, and the time to free the tree. After the run it prints each ratio
// (peer time / our time, so above 1 is faster than the peer) from the figures
// of that run, in CPU time, which other work on a shared machine disturbs less
// than wall time; run it with --benchmark_repetitions=N to take the medians.
//
// The peer reads with its default flags, and again with full-precision numbers
// and UTF-8 validation, the work the tree's reader always does.
//
// The general parser (kvJSON), which reads streams and files in pieces and
// every text the plain reader leaves to it, is measured twice: building the
// tree from 64 KiB pieces against the peer's DOM, and the lint, which builds
// nothing, against the peer's SAX reader with a handler that does nothing.

#include "base/commons/kvDON.h"
#include "base/commons/kvJSON.h"
#include "bench/kvJSON_records.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <rapidjson/document.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int Records = 40000;
constexpr size_t TargetSize = 8'000'000;

// Deterministic: the same document on every run.
std::string MakeNotesDocument() {
    static const char* const arabic[] = {"\xD8\xA7\xD9\x84\xD8\xB9\xD9\x85\xD9\x8A\xD9\x84",         // client
                                         "\xD9\x85\xD8\xAD\xD9\x85\xD8\xAF \xD8\xB9\xD9\x84\xD9\x8A", // a name
                                         "\xD8\xA7\xD9\x84\xD8\xB1\xD9\x8A\xD8\xA7\xD8\xB6",         // a city
                                         "\xD9\x81\xD8\xA7\xD8\xAA\xD9\x88\xD8\xB1\xD8\xA9 \xD8\xB4\xD9\x87\xD8\xB1\xD9\x8A\xD8\xA9"};
    static const char* const latin[] = {"Northwind Traders", "Invoice for March", "Riyadh branch", "Cash sale"};
    // A note of fixed length fills each record up to the target size.
    const std::string note(110, 'n');
    std::string text;
    text.reserve(TargetSize + TargetSize / 8);
    text += "{\"version\":3,\"records\":[";
    unsigned seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFFFF;
    };
    for (int i = 0; i < Records; ++i) {
        if (i > 0) text += ',';
        const unsigned r = next();
        char amount[32];
        std::snprintf(amount, sizeof amount, "%u.%04u", r % 100000, next() % 10000);
        text += "{\"id\":" + std::to_string(100000 + i);
        text += ",\"name\":\"" + std::string(arabic[r % 4]) + " " + std::to_string(i) + "\"";
        text += ",\"title\":\"" + std::string(latin[(r >> 3) % 4]) + "\"";
        text += ",\"amount\":" + std::string(amount);
        text += ",\"quantity\":" + std::to_string(static_cast<int>(r % 2001) - 1000);
        text += ",\"active\":" + std::string(r % 3 ? "true" : "false");
        text += ",\"parent\":null";
        text += ",\"tags\":[\"" + std::string(arabic[(r >> 5) % 4]) + "\",\"" + latin[(r >> 7) % 4] + "\"," +
                std::to_string(r % 17) + "]";
        text += ",\"lines\":[[" + std::to_string(r % 100) + ",\"" + std::string(amount) + "\"],[" +
                std::to_string(r % 7) + ",null,false]]";
        text += ",\"note\":\"" + note.substr(0, (r % 2) ? note.size() : note.size() - 20) + "\"}";
    }
    text += "]}";
    return text;
}

// The documents by name; each is made once, on first use.
const std::string& Document(const std::string& Name) {
    static const std::string notes = MakeNotesDocument();
    static const std::string records = kvJSONBench::MakeRecordsDocument(Records);
    return Name == "notes" ? notes : records;
}
const char* const DocumentNames[] = {"records", "notes"};

size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void SetBytes(benchmark::State& state, const std::string& text) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

// --- reading ------------------------------------------------------------------------

// The tree is freed outside the timing: freeing has its own benchmark.
template <typename TRead> void TimeReading(benchmark::State& state, const std::string& text, TRead read) {
    for (auto _ : state) {
        auto root = read(text);
        benchmark::DoNotOptimize(root.get());
        state.PauseTiming();
        root.reset();
        state.ResumeTiming();
    }
    SetBytes(state, text);
}

void TreeParse(benchmark::State& state, const std::string& text) {
    TimeReading(state, text, [](const std::string& t) { return kvDON::JsonParseValueString(t, {}); });
}

template <unsigned Flags> void PeerParse(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        auto document = std::make_unique<rapidjson::Document>();
        document->Parse<Flags>(text.data(), text.size());
        if (document->HasParseError()) state.SkipWithError("the peer refused the document");
        benchmark::DoNotOptimize(document.get());
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
    SetBytes(state, text);
}

// Through the general parser, in the 64 KiB pieces a stream or a file is
// read in (kvDON::JsonLoadStream), as text that the plain reader does not
// take (comments, relaxed quotes) is read whole.
void TreeParsePieces(benchmark::State& state, const std::string& text) {
    TimeReading(state, text, [](const std::string& t) { return kvDON::JsonParseChunks(t, {}, 64 * 1024); });
}

// Checking a text without building anything.
void Lint(benchmark::State& state, const std::string& text) {
    for (auto _ : state)
        if (!kvJSON::JsonLintString(text, {}).empty()) state.SkipWithError("the lint refused the document");
    SetBytes(state, text);
}

template <unsigned Flags> void PeerLint(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        rapidjson::Reader reader;
        rapidjson::BaseReaderHandler<> handler;
        rapidjson::StringStream stream(text.c_str());
        if (reader.Parse<Flags>(stream, handler).IsError()) state.SkipWithError("the peer refused the document");
    }
    SetBytes(state, text);
}

void TreeFree(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        state.PauseTiming();
        auto root = kvDON::JsonParseValueString(text, {});
        state.ResumeTiming();
        root.reset();
    }
    SetBytes(state, text);
}

// --- writing ------------------------------------------------------------------------

void TreeWriteCompact(benchmark::State& state, const std::string& source) {
    const auto root = kvDON::JsonParseValueString(source, {});
    std::string text;
    for (auto _ : state) {
        kvDON::JsonSaveString(root.get(), text, {sroCompact});
        benchmark::DoNotOptimize(text.data());
    }
    SetBytes(state, source);
}

void PeerWriteCompact(benchmark::State& state, const std::string& source) {
    rapidjson::Document document;
    document.Parse(source.data(), source.size());
    for (auto _ : state) {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        document.Accept(writer);
        benchmark::DoNotOptimize(buffer.GetString());
    }
    SetBytes(state, source);
}

// Registers every benchmark for each document, as "<document>/<benchmark>".
void RegisterAll() {
    using TBench = void (*)(benchmark::State&, const std::string&);
    const std::pair<const char*, TBench> benches[] = {
        {"TreeParse", TreeParse},
        {"PeerParse", PeerParse<rapidjson::kParseDefaultFlags>},
        {"PeerParseExact", PeerParse<rapidjson::kParseFullPrecisionFlag | rapidjson::kParseValidateEncodingFlag>},
        {"TreeParsePieces", TreeParsePieces},
        {"Lint", Lint},
        {"PeerLint", PeerLint<rapidjson::kParseDefaultFlags>},
        {"PeerLintExact", PeerLint<rapidjson::kParseFullPrecisionFlag | rapidjson::kParseValidateEncodingFlag>},
        {"TreeFree", TreeFree},
        {"TreeWriteCompact", TreeWriteCompact},
        {"PeerWriteCompact", PeerWriteCompact}};
    for (const char* document : DocumentNames)
        for (const auto& [name, bench] : benches) {
            auto* registered = benchmark::RegisterBenchmark((std::string(document) + "/" + name).c_str(),
                                                            [bench, document](benchmark::State& state) {
                                                                bench(state, Document(document));
                                                            });
            registered->Unit(benchmark::kMillisecond);
            // A free much shorter than the parse outside its timing would
            // take the run a great many iterations to fill its minimum time.
            if (bench == TreeFree) registered->Iterations(20);
        }
}

// --- the ratios -----------------------------------------------------------------------

// Keeps each benchmark's time per iteration while the console shows the run.
// With --benchmark_repetitions the median of the repetitions counts, which a
// busy machine disturbs less than any single run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            if (run.run_type == Run::RT_Iteration && !Medians.contains(run.run_name.str()))
                Times[run.run_name.str()] = run.GetAdjustedCPUTime();
            else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                Times[run.run_name.str()] = run.GetAdjustedCPUTime();
                Medians.insert(run.run_name.str());
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::set<std::string> Medians;
    std::map<std::string, double> Times;
};

void PrintRatio(const RatioReporter& reporter, const std::string& what, const std::string& ours,
                const std::string& peer) {
    const auto o = reporter.Times.find(ours);
    const auto p = reporter.Times.find(peer);
    if (o == reporter.Times.end() || p == reporter.Times.end()) return;
    std::printf("%-52s %6.2fx  (%.1f ms against %.1f ms)\n", what.c_str(), p->second / o->second, o->second,
                p->second);
}

void PrintShare(const RatioReporter& reporter, const std::string& document) {
    const auto free = reporter.Times.lower_bound(document + "/TreeFree"); // its name tells its iterations
    const auto parse = reporter.Times.find(document + "/TreeParse");
    if (free == reporter.Times.end() || !free->first.starts_with(document + "/TreeFree") ||
        parse == reporter.Times.end())
        return;
    std::printf("%-52s %6.4f   (%.3f ms against %.1f ms)\n", (document + ": freeing the tree / parsing it").c_str(),
                free->second / parse->second, free->second, parse->second);
}

struct MemoryFigures {
    size_t Tree = 0;
    size_t Peer = 0;
};

// Measured in a child process of its own for each document, before any
// benchmark runs: the memory of the tree is then all new to the heap, none of
// it blocks that an earlier tree left to the next reader.
MemoryFigures MeasureMemoryHere(const std::string& text) {
    const size_t before = HeapInUse();
    auto root = kvDON::JsonParseValueString(text, {});
    const size_t tree = HeapInUse() - before;
    root.reset();
    const size_t beforePeer = HeapInUse();
    auto document = std::make_unique<rapidjson::Document>();
    document->Parse(text.data(), text.size());
    const size_t peer = HeapInUse() - beforePeer;
    document.reset();
    return {tree, peer};
}

MemoryFigures MeasureMemory(const std::string& text) {
    int channel[2];
    if (pipe(channel) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        const MemoryFigures figures = MeasureMemoryHere(text);
        const ssize_t written = write(channel[1], &figures, sizeof figures);
        _exit(written == sizeof figures ? 0 : 1);
    }
    close(channel[1]);
    MemoryFigures figures;
    if (child < 0 || read(channel[0], &figures, sizeof figures) != sizeof figures) figures = {};
    close(channel[0]);
    if (child > 0) waitpid(child, nullptr, 0);
    return figures;
}

void PrintMemory(const std::string& document, const MemoryFigures& Figures) {
    if (Figures.Peer == 0) return;
    std::printf("%-52s %6.2fx  (%.1f MB against %.1f MB)\n",
                (document + ": tree memory / peer document memory").c_str(),
                static_cast<double>(Figures.Tree) / static_cast<double>(Figures.Peer), Figures.Tree / 1e6,
                Figures.Peer / 1e6);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::map<std::string, MemoryFigures> memory;
    for (const std::string document : DocumentNames) {
        std::printf("%s document: %zu bytes, %d records\n", document.c_str(), Document(document).size(), Records);
        memory[document] = MeasureMemory(Document(document));
    }
    RegisterAll();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nratios of this run (peer time / our time; above 1 is faster than the peer):\n");
    for (const std::string document : DocumentNames) {
        const std::string d = document + "/";
        PrintRatio(reporter, document + ": parse into the tree / peer DOM parse", d + "TreeParse", d + "PeerParse");
        PrintRatio(reporter, document + ": parse into the tree / peer exact DOM parse", d + "TreeParse",
                   d + "PeerParseExact");
        PrintRatio(reporter, document + ": parse in 64 KiB pieces / peer DOM parse", d + "TreeParsePieces",
                   d + "PeerParse");
        PrintRatio(reporter, document + ": parse in 64 KiB pieces / peer exact DOM parse", d + "TreeParsePieces",
                   d + "PeerParseExact");
        PrintRatio(reporter, document + ": lint / peer SAX reader", d + "Lint", d + "PeerLint");
        PrintRatio(reporter, document + ": lint / peer exact SAX reader", d + "Lint", d + "PeerLintExact");
        PrintRatio(reporter, document + ": compact write / peer Writer", d + "TreeWriteCompact",
                   d + "PeerWriteCompact");
        PrintShare(reporter, document);
        PrintMemory(document, memory[document]);
    }
    benchmark::Shutdown();
    return 0;
}
