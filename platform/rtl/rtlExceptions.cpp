#include "platform/rtl/rtlExceptions.h"

#include <cerrno>
#include <cstring>

namespace rtl {

void RaiseLastOSError(std::string_view action) {
    const int code = errno;
    throw EOSError(std::string(action) + ": " + std::strerror(code) + " (errno " + std::to_string(code) + ")");
}

}  // namespace rtl
