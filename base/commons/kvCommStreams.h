#pragma once

// The serial port stream that users create:
//   auto port = rtl::New<TkvCommStream>(false, "/dev/ttyUSB0", 115200, dbEight, prNone, sbOneStopBit, hsNone);

#include "base/commons/kvWinCommStreams.h"

class TkvCommStream : public TkvOSCommStream {
public:
    using TkvOSCommStream::TkvOSCommStream;
    std::string ClassName() const override { return "TkvCommStream"; }
};
