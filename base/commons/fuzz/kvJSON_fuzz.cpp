// libFuzzer target: the JSON document readers over arbitrary input. The first
// byte picks the options; the rest is the text. The whole-text reader (which
// takes plain texts a shorter way) and the reader fed in pieces must build
// the same tree and fail alike, and what is written of a tree read without
// errors must read back as the same text. A refused text raises, which is an answer; a difference,
// a crash, a sanitizer report or a leak is a fault.

#include "base/commons/kvDON.h"

#include "platform/rtl/rtlExceptions.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct Outcome {
    std::string Text;  // the tree written compact
    std::string Error; // what was raised
};

template <class Read> Outcome Run(Read&& read) {
    Outcome outcome;
    try {
        const std::unique_ptr<TDON_Pair> holder = read();
        outcome.Text = kvDON::JsonSaveString(holder->Value(), {sroCompact});
    } catch (const Exception& e) {
        outcome.Error = e.Message();
    }
    return outcome;
}

[[noreturn]] void Differ(const char* what, const std::string& a, const std::string& b) {
    std::fprintf(stderr, "%s differ:\n%s\n%s\n", what, a.c_str(), b.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    if (Size == 0) return 0;
    TJSONParseOptions options;
    if (Data[0] & 1) options.Include(jsoModern);
    if (Data[0] & 2) options.Include(jsoSafe);
    const std::string text(reinterpret_cast<const char*>(Data) + 1, Size - 1);
    const size_t piece = 1 + Data[0] / 4 % 16;
    const Outcome whole = Run([&] { return kvDON::JsonParsePairString(text, options); });
    const Outcome pieces = Run([&] { return kvDON::JsonParseChunks(text, options, piece); });
    if (whole.Text != pieces.Text) Differ("trees", whole.Text, pieces.Text);
    if (whole.Error != pieces.Error) Differ("errors", whole.Error, pieces.Error);
    // Under jsoSafe a damaged text leaves a damaged tree behind; elsewhere
    // every tree read is whole.
    if (!options.Contains(jsoSafe) && whole.Error.empty() && !whole.Text.empty()) {
        const Outcome again = Run([&] { return kvDON::JsonParsePairString(whole.Text, TJSONParseOptions{jsoModern}); });
        if (again.Text != whole.Text) Differ("written and read back", whole.Text, again.Text);
    }
    return 0;
}
