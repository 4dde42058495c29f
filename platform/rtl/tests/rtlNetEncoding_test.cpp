#include "platform/rtl/rtlNetEncoding.h"

#include "platform/rtl/rtlExceptions.h"

#include <gtest/gtest.h>

namespace {

TEST(rtlNetEncoding, Base64OfTheRfc4648Vectors) {
    struct Case {
        const char* Plain;
        const char* Encoded;
    };
    const Case cases[] = {{"", ""},
                          {"f", "Zg=="},
                          {"fo", "Zm8="},
                          {"foo", "Zm9v"},
                          {"foob", "Zm9vYg=="},
                          {"fooba", "Zm9vYmE="},
                          {"foobar", "Zm9vYmFy"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Plain);
        const std::string plain = c.Plain;
        EXPECT_EQ(rtl::Base64Encode(plain.data(), plain.size()), c.Encoded);
        EXPECT_EQ(rtl::Base64Decode(c.Encoded), TBytes(plain.begin(), plain.end()));
    }
}

TEST(rtlNetEncoding, Base64CarriesEveryByteAndSkipsLineBreaks) {
    TBytes all(256);
    for (int i = 0; i < 256; ++i)
        all[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    const std::string text = rtl::Base64Encode(all);
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(rtl::Base64Decode(text), all);
    EXPECT_EQ(rtl::Base64Decode(text.substr(0, 76) + "\r\n" + text.substr(76)), all);
}

TEST(rtlNetEncoding, Base64RefusesBrokenText) {
    for (const char* text : {"Zm9", "Z===", "Zm9v!", "Zg==Zg==", "=Zg=", "Zm=v"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(rtl::Base64Decode(text), EEncodingError);
    }
}

} // namespace
