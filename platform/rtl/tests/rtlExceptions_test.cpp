/*
 * Raises errors and checks the exact text they carry, some thrown directly and some through the
 * helpers in rtl. The tests of RaiseLastOSError and RaiseCannot assign errno just before the call,
 * since the message is built from it.
 */
#include "platform/rtl/rtlExceptions.h"

#include <cerrno>
#include <stdexcept>
#include <gtest/gtest.h>

TEST(rtlExceptions, CarriesMessageAndClassName) {
    try {
        throw EConvertError("'x' is not a valid integer value");
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "'x' is not a valid integer value");
        EXPECT_STREQ(e.ClassName(), "EConvertError");
    }
}

TEST(rtlExceptions, OSErrorNamesTheAction) {
    errno = ENOENT;
    try {
        rtl::RaiseLastOSError("open /nope");
        // Reached only when the helper returns without throwing, which would otherwise let the
        // test pass unnoticed.
        FAIL();
    } catch (const EOSError& e) {
        EXPECT_EQ(e.Message(), "open /nope: No such file or directory (errno 2)");
    }
}

TEST(rtlExceptions, CannotNamesTheObjectAndTheSystemsReason) {
    errno = EACCES;
    try {
        rtl::RaiseCannot<EFOpenError>("open file", "/srv/a b.txt");
        FAIL();
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), "Cannot open file \"/srv/a b.txt\": Permission denied");
    }
    // The error number is an argument here: errno was set to EACCES above, yet ENOENT decides the
    // text.
    EXPECT_EQ(rtl::CannotText("delete", "x", ENOENT), "Cannot delete \"x\": No such file or directory");
}

TEST(rtlExceptions, MessagesOfHeldExceptions) {
    EXPECT_EQ(rtl::ExceptionMessage(std::make_exception_ptr(EConvertError("bad"))), "bad");
    EXPECT_EQ(rtl::ExceptionMessage(std::make_exception_ptr(std::runtime_error("gone"))), "gone");
    // An int carries no message to read, so a fixed text stands in for it.
    EXPECT_EQ(rtl::ExceptionMessage(std::make_exception_ptr(42)), "Unknown exception");
    EXPECT_EQ(rtl::ExceptionMessage(nullptr), "");
}

TEST(rtlExceptions, NotValidNamesTheTextAndWhatItShouldBe) {
    try {
        rtl::RaiseNotValid("x1", "date");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'x1' is not a valid date");
    }
}
