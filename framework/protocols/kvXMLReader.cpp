/*
 * Feeds a stream to the scanner line by line until the document completes or the stream ends.
 */
#include "framework/protocols/kvXMLReader.h"

#include "platform/rtl/rtlUnicode.h"

void TkvXMLReader::DoStart() {
    if (Stream() != nullptr) ParseStream();
}

void TkvXMLReader::ParseStream() {
    TkvWrapperStream& stream = *Stream();
    std::string line;
    // Completed is tested between lines, so the last line is parsed whole.
    for (Integer number = 1; !Completed(); ++number) {
        if (!stream.ReadUTF8Line(line, false)) break;
        if (rtl::IsValidUtf8(line))
            ParseLine(line, number);
        else
            ParseLine(rtl::ValidUtf8(line), number);
    }
}
