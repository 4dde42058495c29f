// A web-element page of 500 elements answered by a web module on loopback.
//
// Started as `kvWebElements_bench --serve <port> <seconds>` it only serves
// /bench/page/ (bench/web_wrk.sh measures it with wrk beside nginx serving
// the same HTML as a file); `--page <file>` writes the page's HTML to the
// file; without arguments it times rendering the page into memory.
//
// Links: webloom socketry commonry

#include "base/web/kvWebElements.h"

#include "platform/rtl/rtlStreams.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

namespace {

constexpr int kElements = 500;

// A schema kept between requests whose body holds 500 paragraphs.
class TBenchPage : public THTML {
    KVW_SCHEMA_CLASS(TBenchPage, "TBenchPage", THTML)
public:
    using THTML::THTML;
    static TkvwSchemaCapabilities GetCapabilities() { return {schemaStatic}; }

protected:
    // The base class composes first, then the title and the paragraphs are added to its document.
    // This only builds the element tree: the HTML comes later, when Render calls the callbacks
    // stored here.
    void DoCompose(TkvwContext& Ctx) override {
        THTML::DoCompose(Ctx);
        Document()->Title = "Bench";
        for (int i = 0; i < kElements; ++i) {
            // The index is captured by value because the callback runs in Render, after this loop
            // has ended. It must not run while composing either, since BM_RenderPage composes with
            // a null writer.
            TkvwElement::New<TOutput>(Document()->Body()->Main(), [i](TkvwScope&, TkvwContext& C) {
                // The text goes out as ready-made HTML, so the ampersand is already written as an
                // entity; i = 7 gives a paragraph reading "Item 7 & more" in the browser.
                C.Writer()->WriteLn("<p class=\"item\">Item " + std::to_string(i) + " &amp; more</p>");
            });
        }
    }
};

class TBenchRenderer : public TkvwHTMLRenderer {
    KVW_RENDERER_CLASS(TBenchRenderer, "TBenchRenderer")
public:
    using TkvwHTMLRenderer::TkvwHTMLRenderer;
};

std::unique_ptr<TmodWebServer> StartServer(const std::string& Port) {
    // The renderer list outlives this function, so the class is looked up first and a second call
    // does not register it again.
    if (!kvWebElements::Renderers().FindBy(TBenchRenderer::StaticClass()))
        kvWebElements::Renderers().RegisterRenderer("bench", TBenchRenderer::StaticClass());
    auto server = rtl::New<TmodWebServer>();
    server->SetBind("127.0.0.1");
    server->SetPort(Port);
    auto* module = server->Add<TkvwWebModule>("web", "bench");
    module->Domain = "127.0.0.1";
    module->Web().CompactMode = false;
    // "page" here and the module's "bench" above form the path /bench/page/.
    module->Web().RegisterSchema<TBenchPage>("page");
    server->Start(true);
    return server;
}

// Composes and renders once with objects of its own. The context holds plain pointers to the
// others, so it is declared last and destroyed first.
std::string RenderPage() {
    auto web = rtl::New<TkvwWeb>(nullptr);
    auto page = rtl::New<TBenchPage>(web.get(), "page", "page");
    auto renderer = rtl::New<TBenchRenderer>(nullptr);
    TMemoryStream memory;
    TkvTidyWriter writer("", &memory);
    TkvwContext ctx(nullptr, web.get(), renderer.get(), &writer);
    ctx.Schema = page.get();
    ctx.Element = page.get();
    page->Compose(ctx);
    page->Render(ctx);
    // The length is passed explicitly, and the bytes are copied out before the stream is
    // destroyed.
    return std::string(static_cast<const char*>(memory.Memory()), static_cast<size_t>(memory.Size()));
}

// Composing happens once, outside the timed loop, so an iteration measures Render plus the set-up
// of its stream, writer and context.
void BM_RenderPage(benchmark::State& state) {
    auto web = rtl::New<TkvwWeb>(nullptr);
    auto page = rtl::New<TBenchPage>(web.get(), "page", "page");
    auto renderer = rtl::New<TBenchRenderer>(nullptr);
    TkvwContext compose(nullptr, web.get(), renderer.get(), nullptr);
    compose.Schema = page.get();
    page->Compose(compose);
    for (auto _ : state) {
        // A fresh stream for each iteration keeps the output from piling up across iterations.
        TMemoryStream memory;
        TkvTidyWriter writer("", &memory);
        TkvwContext ctx(nullptr, web.get(), renderer.get(), &writer);
        ctx.Schema = page.get();
        ctx.Element = page.get();
        page->Render(ctx);
        benchmark::DoNotOptimize(memory.Size());
    }
}
BENCHMARK(BM_RenderPage);

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--serve") == 0) {
        auto server = StartServer(argv[2]);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(std::stoi(argv[3]));
        // The deadline is checked only between calls, so serving can run past it by the length of
        // one call.
        while (std::chrono::steady_clock::now() < end) {
            rtl::ProcessPending(100);
        }
        server->Stop();
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--page") == 0) {
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the program returns.
        std::ofstream(argv[2], std::ios::binary) << RenderPage();
        return 0;
    }
    // Any other argument count or first word ends up here, so "--serve 8080" without the seconds
    // runs the benchmark instead of serving.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
