#pragma once

// The root of every failure raised in the system, and the runtime's standard
// errors that many units name. A message is UTF-8 text, copied exactly as the
// code that raises it words it.

#include <exception>
#include <string>
#include <string_view>

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : FMessage(std::move(message)) {}
    ~Exception() override = default;

    const char* what() const noexcept override { return FMessage.c_str(); }
    const std::string& Message() const noexcept { return FMessage; }
    void SetMessage(std::string message) { FMessage = std::move(message); }
    // The class name that error texts and logs show ("EConvertError").
    virtual const char* ClassName() const noexcept { return "Exception"; }

private:
    std::string FMessage;
};

// Declares an exception class deriving from Parent whose ClassName() is its own name.
#define RTL_DECLARE_EXCEPTION(Name, Parent)                                                                            \
    class Name : public Parent {                                                                                       \
    public:                                                                                                            \
        using Parent::Parent;                                                                                          \
        const char* ClassName() const noexcept override { return #Name; }                                              \
    }

RTL_DECLARE_EXCEPTION(EAbort, Exception);
RTL_DECLARE_EXCEPTION(EArgumentException, Exception);
RTL_DECLARE_EXCEPTION(EArgumentOutOfRangeException, EArgumentException);
RTL_DECLARE_EXCEPTION(EArgumentNilException, EArgumentException);
RTL_DECLARE_EXCEPTION(EConvertError, Exception);
RTL_DECLARE_EXCEPTION(EListError, Exception);
RTL_DECLARE_EXCEPTION(EStringListError, Exception);
RTL_DECLARE_EXCEPTION(EStreamError, Exception);
RTL_DECLARE_EXCEPTION(EReadError, EStreamError);
RTL_DECLARE_EXCEPTION(EWriteError, EStreamError);
RTL_DECLARE_EXCEPTION(EFileStreamError, EStreamError);
RTL_DECLARE_EXCEPTION(EFCreateError, EFileStreamError);
RTL_DECLARE_EXCEPTION(EFOpenError, EFileStreamError);
RTL_DECLARE_EXCEPTION(EInOutError, Exception);
RTL_DECLARE_EXCEPTION(EOSError, Exception);
RTL_DECLARE_EXCEPTION(EIntError, Exception);
RTL_DECLARE_EXCEPTION(EIntOverflow, EIntError);
RTL_DECLARE_EXCEPTION(EDivByZero, EIntError);
RTL_DECLARE_EXCEPTION(ERangeError, EIntError);
RTL_DECLARE_EXCEPTION(EMathError, Exception);
RTL_DECLARE_EXCEPTION(EOverflow, EMathError);
RTL_DECLARE_EXCEPTION(EZeroDivide, EMathError);
RTL_DECLARE_EXCEPTION(EInvalidOp, EMathError);
RTL_DECLARE_EXCEPTION(EVariantError, Exception);
RTL_DECLARE_EXCEPTION(EVariantTypeCastError, EVariantError);
RTL_DECLARE_EXCEPTION(EInvalidCast, Exception);
RTL_DECLARE_EXCEPTION(EInvalidOperation, Exception);
RTL_DECLARE_EXCEPTION(ENotSupportedException, Exception);
RTL_DECLARE_EXCEPTION(ENotImplemented, Exception);
RTL_DECLARE_EXCEPTION(EThread, Exception);
RTL_DECLARE_EXCEPTION(EEncodingError, Exception);

namespace rtl {

// errno, read through a function so that templates in headers need not include <cerrno>.
int LastOSErrorCode() noexcept;

// Raises EOSError for the current errno, with what was being done and the
// system's own text: "<action>: <strerror> (errno N)".
[[noreturn]] void RaiseLastOSError(std::string_view action);

// The text of our own failures of the system: "Cannot <action> \"<object>\":
// <the system's reason>", the reason taken from the error code (errno by default).
std::string CannotText(std::string_view action, std::string_view object, int code);

// Raises E with CannotText, e.g. RaiseCannot<EFOpenError>("open file", path).
template <class E = EOSError>
[[noreturn]] void RaiseCannot(std::string_view action, std::string_view object, int code) {
    throw E(CannotText(action, object, code));
}
template <class E = EOSError>
[[noreturn]] void RaiseCannot(std::string_view action, std::string_view object) {
    RaiseCannot<E>(action, object, LastOSErrorCode());
}

// The message of the exception that error holds: what() of a std::exception,
// "Unknown exception" for anything else, "" for none.
std::string ExceptionMessage(const std::exception_ptr& error);

// Raises EConvertError "'<text>' is not a valid <what>" for text that a StrTo
// routine cannot read ("integer value", "date" ...).
[[noreturn]] void RaiseNotValid(std::string_view text, std::string_view what);

} // namespace rtl
