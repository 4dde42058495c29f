// libFuzzer target: the XML scanner over arbitrary input, in both of its
// modes. The first byte picks the mode: even, the node tree of FormatXML
// (text split into lines); odd, the stream reader over the bytes. A refused
// text raises, which is an answer; a crash, a sanitizer report, a leak or a
// stack overflow is a fault.

#include "framework/protocols/kvXMLNodes.h"
#include "framework/protocols/kvXMLReader.h"
#include "platform/rtl/rtlStreams.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

namespace {

// Touches every token, as the document index does with texts.
class TCollector : public TkvXMLReader {
public:
    using TkvXMLReader::TkvXMLReader;
    size_t Bytes = 0;

protected:
    void ReadOpenTag(const std::string& Name) override { Bytes += Name.size(); }
    void ReadAttributes(const std::string& Text) override {
        TkvXMLAttributes attributes;
        attributes.SetText(Text);
        Bytes += static_cast<size_t>(attributes.Count());
    }
    void ReadText(const std::string& Text) override { Bytes += Text.size(); }
    void ReadComment(const std::string& Text) override { Bytes += Text.size(); }
    void ReadCDATA(const std::string& Text) override { Bytes += Text.size(); }
    void ReadCloseTag(const std::string& Name) override { Bytes += Name.size(); }
};

void ReadStream(const std::string& Text) {
    TStringStream input(Text);
    TCollector reader(std::make_unique<TkvWrapperStream>(&input));
    reader.Start();
    reader.Stop();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    if (Size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(Data) + 1, Size - 1);
    try {
        if (Data[0] & 1)
            ReadStream(text);
        else
            (void)kvXMLNodes::FormatXML(text);
    } catch (const std::exception&) {
    }
    return 0;
}
