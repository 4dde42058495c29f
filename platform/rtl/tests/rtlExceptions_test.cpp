#include "platform/rtl/rtlExceptions.h"

#include <cerrno>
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
        FAIL();
    } catch (const EOSError& e) {
        EXPECT_EQ(e.Message(), "open /nope: No such file or directory (errno 2)");
    }
}
