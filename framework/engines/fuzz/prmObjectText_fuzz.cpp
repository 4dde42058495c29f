// libFuzzer target: both object text readers over arbitrary input. The first
// byte picks the reader; the rest is the text. A refused text raises, which
// is an answer; a crash, a sanitizer report or a leak is a fault.

#include "framework/engines/prmJson.h"
#include "framework/engines/prmVQL.h"
#include "platform/rtl/rtlStrings.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

namespace {

void ReadVQL(const std::string& Text) {
    auto list = rtl::New<TVQLDataList>();
    list->SetVQLString(Text);
    TStringList lines;
    prmVQL::vqlReadObject(&lines, Text);
}

void ReadJson(const std::string& Text) {
    auto items = rtl::New<TJsonDataItems>();
    items->SetJSONString(Text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    if (Size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(Data) + 1, Size - 1);
    try {
        if (Data[0] & 1)
            ReadJson(text);
        else
            ReadVQL(text);
    } catch (const std::exception&) {
    }
    return 0;
}
