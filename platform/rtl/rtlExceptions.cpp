/*
 * Turns errno, a held exception or unreadable text into message strings, and throws the matching
 * exception in the raising routines.
 */
#include "platform/rtl/rtlExceptions.h"

#include <cerrno>
#include <cstring>

namespace rtl {

void RaiseLastOSError(std::string_view action) {
    // errno is copied before any string is built, since an allocation or library call made for the
    // message may change it.
    const int code = errno;
    throw EOSError(std::string(action) + ": " + std::strerror(code) + " (errno " + std::to_string(code) + ")");
}

int LastOSErrorCode() noexcept { return errno; }

std::string CannotText(std::string_view action, std::string_view object, int code) {
    return "Cannot " + std::string(action) + " \"" + std::string(object) + "\": " + std::strerror(code);
}

std::string ExceptionMessage(const std::exception_ptr& error) {
    if (!error) return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown exception";
    }
}

void RaiseNotValid(std::string_view text, std::string_view what) {
    throw EConvertError("'" + std::string(text) + "' is not a valid " + std::string(what));
}

} // namespace rtl
