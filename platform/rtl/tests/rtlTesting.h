#pragma once

// Helpers that the rtl's tests share.

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"

#include <functional>
#include <string>

namespace rtltest {

// Restores the process-wide format settings that a test changes.
class ScopedFormatSettings {
public:
    ScopedFormatSettings() : FSaved(rtl::FormatSettings()) {}
    ~ScopedFormatSettings() { rtl::SetFormatSettings(FSaved); }
    ScopedFormatSettings(const ScopedFormatSettings&) = delete;
    ScopedFormatSettings& operator=(const ScopedFormatSettings&) = delete;

private:
    TFormatSettings FSaved;
};

// The message of the EConvertError that action raises, or "(no EConvertError)".
inline std::string ConvertErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const EConvertError& e) {
        return e.Message();
    }
    return "(no EConvertError)";
}

} // namespace rtltest
