#pragma once

// Puts process-wide format settings in place for the life of the object (or
// only keeps them, for a test that changes them itself) and restores the
// previous ones afterwards, also when the test fails.

#include "platform/rtl/rtlFormat.h"

namespace kvtest {

class ScopedFormatSettings {
public:
    ScopedFormatSettings() : FSaved(rtl::FormatSettings()) {}
    explicit ScopedFormatSettings(const TFormatSettings& settings) : ScopedFormatSettings() {
        rtl::SetFormatSettings(settings);
    }
    ~ScopedFormatSettings() { rtl::SetFormatSettings(FSaved); }
    ScopedFormatSettings(const ScopedFormatSettings&) = delete;
    ScopedFormatSettings& operator=(const ScopedFormatSettings&) = delete;

private:
    TFormatSettings FSaved;
};

} // namespace kvtest
