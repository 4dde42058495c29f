// Links: frameheart
//
// The XML writer and the stream reader on one generated UBL-like document of
// about 100 MB (invoice lines with Arabic and Latin texts, entities and
// attributes), against libxml2's streaming parser run as
// `xmllint --stream --noout` on the same file; and the node tree loading a
// 4 MB mixed-content document (notes whose text runs between many small
// elements), against xmllint building its tree (`xmllint --noout`).
//
//   build-bench/bin/kvXML_bench [benchmark options]
//
// Times are CPU time of the work (the child's user + system time for xmllint),
// reported as manual time; throughput is in MB/s of the document. After the
// run it prints the ratio (xmllint time / reader time, so above 1 is faster
// than the peer) and the peak resident memory of reading the document and one
// of twice its size, each in a child process of its own: streaming keeps it
// flat. Files go to $TMPDIR (or /tmp) and are removed at the end.

#include "framework/protocols/kvXMLNodes.h"
#include "framework/protocols/kvXMLReader.h"
#include "framework/protocols/kvXMLWriter.h"
#include "platform/rtl/rtlStreams.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int64_t TargetSize = 100'000'000;

std::string TempFile(const std::string& Name) {
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder && *folder ? folder : "/tmp") + "/kvXML_bench_" + std::to_string(::getpid()) + "_" + Name;
}

double CpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A file written through a buffer of its own, so that the writer's many small
// writes do not each become a system call.
class TBufferedFileWriter : public TStream {
public:
    explicit TBufferedFileWriter(const std::string& FileName) : FFile(FileName, fmCreate) { FBuffer.reserve(Block); }
    ~TBufferedFileWriter() override { Flush(); }
    int32_t Read(void*, int32_t) override { return 0; }
    int32_t Write(const void* Buffer, int32_t Count) override {
        FBuffer.append(static_cast<const char*>(Buffer), static_cast<size_t>(Count));
        FWritten += Count;
        if (FBuffer.size() >= Block) Flush();
        return Count;
    }
    int64_t Seek(int64_t, TSeekOrigin) override { return FWritten; }
    int64_t Written() const { return FWritten; }
    void Flush() {
        if (!FBuffer.empty()) FFile.WriteBuffer(FBuffer.data(), static_cast<int64_t>(FBuffer.size()));
        FBuffer.clear();
    }

private:
    static constexpr size_t Block = 1 << 20;
    TFileStream FFile;
    std::string FBuffer;
    int64_t FWritten = 0;
};

// Writes the document with the smart writer; returns its size in bytes.
int64_t WriteDocument(const std::string& FileName, int64_t Size) {
    static const char* const names[] = {
        "\xD9\x82\xD9\x84\xD9\x85 \xD8\xB1\xD8\xB5\xD8\xA7\xD8\xB5 & \xD9\x85\xD8\xAD\xD8\xA7\xD9\x8A\xD8\xA9",
        "Printer paper A4 <80 g>", "\xD9\x85\xD8\xA7\xD8\xA1 \"\xD8\xB5\xD8\xAD\xD8\xA9\"", "Stapler & staples"};
    TBufferedFileWriter file(FileName);
    {
        TkvXMLWriter writer(std::make_unique<TkvWrapperStream>(&file));
        writer.SetSmart(true);
        writer.Start();
        writer.StartTag("Invoice");
        writer.AddXMLNS("", "urn:oasis:names:specification:ubl:schema:xsd:Invoice-2");
        writer.AddXMLNS("cac", "urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2");
        writer.AddXMLNS("cbc", "urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2");
        writer.StopTag("Invoice");
        writer.AddText("cbc", "ID", "SME00010", {}, {});
        using TNames = TkvCustomXMLWriter::TNames;
        for (int64_t line = 1; file.Written() < Size; ++line) {
            const std::string id = std::to_string(line);
            writer.AddTag("cac", "InvoiceLine", [&] {
                writer.AddText("cbc", "ID", id, {}, {});
                writer.AddText("cbc", "InvoicedQuantity", std::to_string(line % 17 + 1) + ".000000", TNames{"unitCode"},
                               TNames{"PCE"});
                writer.AddText("cbc", "LineExtensionAmount", std::to_string(line % 997) + ".25", TNames{"currencyID"},
                               TNames{"SAR"});
                writer.AddTag("cac", "TaxTotal", [&] {
                    writer.AddText("cbc", "TaxAmount", std::to_string(line % 149) + ".04", TNames{"currencyID"},
                                   TNames{"SAR"});
                });
                writer.AddTag("cac", "Item", [&] {
                    writer.AddText("cbc", "Name", names[line % 4], {}, {});
                    writer.AddTag("cac", "ClassifiedTaxCategory", [&] {
                        writer.AddText("cbc", "ID", "S", {}, {});
                        writer.AddText("cbc", "Percent", "15.00", {}, {});
                    });
                });
                writer.AddTag("cac", "Price", [&] {
                    writer.AddText("cbc", "PriceAmount", std::to_string(line % 50) + ".00", TNames{"currencyID"},
                                   TNames{"SAR"});
                });
            });
        }
        writer.Stop();
    }
    file.Flush();
    TFileStream check(FileName, fmOpenRead);
    return check.Size();
}

// Counts what the reader delivers, so that nothing is optimised away.
class TCountingReader : public TkvXMLReader {
public:
    using TkvXMLReader::TkvXMLReader;
    int64_t Elements = 0;
    int64_t TextBytes = 0;

protected:
    void ReadOpenTag(const std::string&) override { ++Elements; }
    void ReadText(const std::string& Text) override { TextBytes += static_cast<int64_t>(Text.size()); }
};

int64_t ReadDocument(const std::string& FileName) {
    auto wrapper = std::make_unique<TkvWrapperStream>(std::make_unique<TFileStream>(FileName, fmOpenRead));
    wrapper->SetReadBufferSize(64 * 1024);
    TCountingReader reader(std::move(wrapper));
    reader.Start();
    reader.Stop();
    return reader.Elements;
}

// The document of the run, written once.
const std::string& Document() {
    static const std::string name = [] {
        const std::string file = TempFile("100mb.xml");
        WriteDocument(file, TargetSize);
        return file;
    }();
    return name;
}

int64_t FileSize(const std::string& FileName) {
    TFileStream file(FileName, fmOpenRead);
    return file.Size();
}

struct TChildRun {
    double CpuSeconds = 0;
    long MaxRssKiB = 0;
};

TChildRun Usage(pid_t Pid) {
    int status = 0;
    rusage usage{};
    if (::wait4(Pid, &status, 0, &usage) != Pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the child run failed");
    TChildRun run;
    run.CpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    run.MaxRssKiB = usage.ru_maxrss;
    return run;
}

TChildRun RunXmllint(const std::string& FileName, bool Stream = true) {
    std::vector<std::string> args{"xmllint", "--noout", FileName};
    if (Stream) args.insert(args.begin() + 1, "--stream");
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, "xmllint", nullptr, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("Cannot run xmllint");
    return Usage(pid);
}

// Reads the file in a child process of its own, so that its peak memory is
// the reader's alone.
TChildRun ReadInChild(const std::string& FileName) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        try {
            ReadDocument(FileName);
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    return Usage(pid);
}

void BM_WriteXML(benchmark::State& state) {
    const std::string file = TempFile("write.xml");
    int64_t bytes = 0;
    for (auto _ : state) {
        const double start = CpuSeconds();
        bytes = WriteDocument(file, TargetSize);
        state.SetIterationTime(CpuSeconds() - start);
    }
    ::unlink(file.c_str());
    state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_ReadXML(benchmark::State& state) {
    const std::string& file = Document();
    int64_t elements = 0;
    for (auto _ : state) {
        const double start = CpuSeconds();
        elements = ReadDocument(file);
        state.SetIterationTime(CpuSeconds() - start);
    }
    state.counters["elements"] = static_cast<double>(elements);
    state.SetBytesProcessed(state.iterations() * FileSize(file));
}

void BM_XmllintStream(benchmark::State& state) {
    const std::string& file = Document();
    for (auto _ : state)
        state.SetIterationTime(RunXmllint(file).CpuSeconds);
    state.SetBytesProcessed(state.iterations() * FileSize(file));
}

// A document whose one element holds text between many small elements, as a
// note with marked words does: the element's text comes in 100,000 pieces.
const std::string& MixedContent() {
    static const std::string text = [] {
        std::string document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<note>";
        for (int i = 0; document.size() < 4'000'000; ++i) {
            document +=
                i % 2 ? "\xD9\x85\xD9\x84\xD8\xA7\xD8\xAD\xD8\xB8\xD8\xA9 &amp; remark " : "the customer asked for ";
            document += "<b>" + std::to_string(i) + "</b>";
        }
        document += "</note>\n";
        return document;
    }();
    return text;
}

const std::string& MixedContentFile() {
    static const std::string name = [] {
        const std::string file = TempFile("mixed.xml");
        TFileStream stream(file, fmCreate);
        stream.WriteBuffer(MixedContent().data(), static_cast<int64_t>(MixedContent().size()));
        return file;
    }();
    return name;
}

void BM_LoadMixedContent(benchmark::State& state) {
    const std::string& document = MixedContent();
    size_t textBytes = 0;
    for (auto _ : state) {
        const double start = CpuSeconds();
        TkvXMLNodes nodes;
        nodes.LoadFromString(document);
        textBytes = nodes.Root()->Value().size();
        state.SetIterationTime(CpuSeconds() - start);
    }
    state.counters["text_bytes"] = static_cast<double>(textBytes);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(document.size()));
}

void BM_XmllintMixedContent(benchmark::State& state) {
    const std::string& file = MixedContentFile();
    for (auto _ : state)
        state.SetIterationTime(RunXmllint(file, false).CpuSeconds);
    state.SetBytesProcessed(state.iterations() * FileSize(file));
}

BENCHMARK(BM_LoadMixedContent)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmllintMixedContent)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteXML)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadXML)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmllintStream)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

// Keeps the best manual time of each benchmark.
class TBestTimeReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Iteration) {
                const double time = run.GetAdjustedRealTime();
                const auto [entry, added] = FBest.emplace(run.run_name.function_name, time);
                if (!added && time < entry->second) entry->second = time;
            }
        ConsoleReporter::ReportRuns(runs);
    }
    double Best(const std::string& name) const {
        const auto found = FBest.find(name);
        return found == FBest.end() ? 0 : found->second;
    }

private:
    std::map<std::string, double> FBest;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TBestTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.Best("BM_ReadXML");
    const double peer = reporter.Best("BM_XmllintStream");
    if (ours > 0 && peer > 0) std::printf("ratio BM_ReadXML / BM_XmllintStream: %.2fx\n", peer / ours);
    const double tree = reporter.Best("BM_LoadMixedContent");
    const double peerTree = reporter.Best("BM_XmllintMixedContent");
    if (tree > 0 && peerTree > 0)
        std::printf("ratio BM_LoadMixedContent / BM_XmllintMixedContent: %.2fx\n", peerTree / tree);
    ::unlink(MixedContentFile().c_str());

    // Peak memory of reading the document and one of twice its size.
    const std::string& single = Document();
    const std::string twice = TempFile("200mb.xml");
    WriteDocument(twice, 2 * TargetSize);
    const TChildRun one = ReadInChild(single);
    const TChildRun two = ReadInChild(twice);
    const TChildRun peerOne = RunXmllint(single);
    const TChildRun peerTwo = RunXmllint(twice);
    std::printf("peak RSS reading %.0f MB: %ld KiB, %.0f MB: %ld KiB (xmllint --stream: %ld KiB, %ld KiB)\n",
                static_cast<double>(FileSize(single)) / 1e6, one.MaxRssKiB, static_cast<double>(FileSize(twice)) / 1e6,
                two.MaxRssKiB, peerOne.MaxRssKiB, peerTwo.MaxRssKiB);
    ::unlink(twice.c_str());
    ::unlink(single.c_str());
    benchmark::Shutdown();
    return 0;
}
