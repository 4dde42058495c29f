#pragma once

// Helpers of the add-on element tests: a Bootstrap page rendered into memory
// and golden pages (which the browser tests load) checked by tidy.

#include "base/web/kvBootstraps.h"

#include "testing/kvRunTool.h"
#include "testing/kvSourceFolder.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace kvwtest {

struct TBSPage {
    TBSPage() : Web(rtl::New<TkvwWeb>(nullptr)), Schema(rtl::New<THTML>(Web.get(), "page", "page")) {}

    std::string Render(TDirection Direction = dirLeftToRight, const std::string& Language = "en") {
        auto renderer = rtl::New<TBSRenderer>(nullptr);
        TMemoryStream memory;
        TkvTidyWriter writer("", &memory);
        TkvwContext ctx(nullptr, Web.get(), renderer.get(), &writer);
        ctx.Schema = Schema.get();
        ctx.Element = Schema.get();
        ctx.Direction = Direction;
        ctx.Language = Language;
        if (!Schema->State().Contains(estComposed)) Schema->Compose(ctx);
        Schema->PrepareRenderer(ctx);
        Schema->Render(ctx);
        return std::string(static_cast<const char*>(memory.Memory()), static_cast<size_t>(memory.Size()));
    }
    TkvwElement* Main() { return Schema->Document()->Body()->Main(); }

    std::unique_ptr<TkvwWeb> Web;
    std::unique_ptr<THTML> Schema;
};

inline std::string ReadText(const std::string& Name) {
    std::ifstream in(Name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Compares with tests/golden/<Name> of the test program's source folder;
// KV_UPDATE_GOLDEN=1 rewrites the file there. tidy (when present) finds no
// errors.
inline void ExpectGoldenPage(const std::string& Html, const std::string& Name) {
    kvtest::ExpectGoldenFile(Html, "tests/golden/" + Name);
    if (!kvtest::HaveTool("tidy")) return;
    kvtest::TempDir dir;
    const std::string file = dir.File("page.html");
    std::ofstream(file, std::ios::binary) << Html;
    const std::string report = dir.File("report.txt");
    int status = 0;
    (void)kvtest::RunTool({"/usr/bin/tidy", "-errors", "-quiet", "-f", report, file}, status);
    EXPECT_LT(status, 2) << ReadText(report);
}

inline size_t Occurrences(const std::string& Text, const std::string& Part) {
    size_t count = 0;
    for (size_t at = Text.find(Part); at != std::string::npos; at = Text.find(Part, at + 1))
        ++count;
    return count;
}

// The text between the first Begin after From and the End after it.
inline std::string Between(const std::string& Text, const std::string& Begin, const std::string& End) {
    const size_t start = Text.find(Begin);
    if (start == std::string::npos) return "";
    const size_t stop = Text.find(End, start + Begin.size());
    return stop == std::string::npos ? "" : Text.substr(start + Begin.size(), stop - start - Begin.size());
}

} // namespace kvwtest
