#include "platform/rtl/rtlExceptions.h"

#include <cerrno>
#include <cstring>

namespace rtl {

void RaiseLastOSError(std::string_view action) {
    const int code = errno;
    throw EOSError(std::string(action) + ": " + std::strerror(code) + " (errno " + std::to_string(code) + ")");
}

void RaiseNotValid(std::string_view text, std::string_view what) {
    throw EConvertError("'" + std::string(text) + "' is not a valid " + std::string(what));
}

} // namespace rtl
