/*
 * Converts GUIDs to text and bytes and back, checks that malformed input is refused, and looks at
 * the fixed bits of newly created ones. Most tests share one constant sample.
 */
#include "platform/rtl/rtlGuid.h"

#include "platform/rtl/rtlExceptions.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Bytes differ within each part, so a swapped byte order changes the result.
const TGUID kSample{0x01234567, 0x89AB, 0xCDEF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};

} // namespace

TEST(rtlGuid, TextFormIsBracedUpperCaseHex) {
    EXPECT_EQ(rtl::GUIDToString(kSample), "{01234567-89AB-CDEF-0123-456789ABCDEF}");
    EXPECT_EQ(rtl::GUIDToString(GUID_NULL), "{00000000-0000-0000-0000-000000000000}");
    EXPECT_EQ(rtl::StringToGUID("{01234567-89ab-cdef-0123-456789abcdef}"), kSample);
}

TEST(rtlGuid, BadTextRaisesConvertError) {
    const char* bad[] = {
        "",
        "01234567-89AB-CDEF-0123-456789ABCDEF",    // no braces
        "{01234567-89AB-CDEF-0123-456789ABCDE}",   // short
        "{01234567-89AB-CDEF-0123-456789ABCDEFF}", // long
        "{01234567-89AB-CDEF+0123-456789ABCDEF}",  // separator
        "{0123456G-89AB-CDEF-0123-456789ABCDEF}",  // not hex
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        // Preset to a known value so that a partial write by a failed parse is noticed.
        TGUID guid = kSample;
        EXPECT_FALSE(rtl::TryStringToGUID(text, guid));
        EXPECT_EQ(guid, kSample); // untouched
        try {
            rtl::StringToGUID(text);
            ADD_FAILURE();
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), "'" + std::string(text) + "' is not a valid GUID value");
        }
    }
}

TEST(rtlGuid, BytesAreLittleEndianForTheNumberedParts) {
    // D1 is 0x01234567 and comes out as 67 45 23 01; D4 is already a byte array and keeps its
    // order.
    const TBytes bytes = rtl::GUIDToBytes(kSample);
    EXPECT_EQ(bytes,
              (TBytes{0x67, 0x45, 0x23, 0x01, 0xAB, 0x89, 0xEF, 0xCD, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}));
    EXPECT_TRUE(rtl::IsEqualGUID(rtl::BytesToGUID(bytes), kSample));
    // One byte short of the 16 a GUID needs.
    EXPECT_THROW(rtl::BytesToGUID(TBytes(15)), EArgumentException);
}

TEST(rtlGuid, CreatedGUIDsAreRandomVersion4) {
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        const TGUID guid = rtl::CreateGUID();
        // The top four bits of D3 hold the version, and the top two bits of D4[0] must be binary
        // 10, the variant.
        EXPECT_EQ(guid.D3 >> 12, 4);
        EXPECT_EQ(guid.D4[0] & 0xC0, 0x80);
        const std::string text = rtl::GUIDToString(guid);
        EXPECT_EQ(rtl::StringToGUID(text), guid);
        seen.insert(text);
    }
    // A set drops duplicates, so a size of 100 means no two texts were equal.
    EXPECT_EQ(seen.size(), 100u);
}
