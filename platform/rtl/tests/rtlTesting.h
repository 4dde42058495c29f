#pragma once

// Helpers that the rtl's tests share.

#include "platform/rtl/rtlExceptions.h"

#include <functional>
#include <string>

namespace rtltest {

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
