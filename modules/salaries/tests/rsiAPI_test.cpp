// The hand reader's data-log elements read from their 28 bytes.
#include "modules/salaries/rsiAPI.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// An element of reader 1 with the user id 00 00 01 23 45, read on
// 2024-03-04 at 08:30:45, of the kind and second data part given.
rsiAPI::TRsiDataLogElement Element(Cardinal vKind, std::vector<Byte> vSecond = {}, Byte vYear = 24, Byte vHour = 8) {
    // Byte 0 is the reader, 1 to 6 the time from the second up to the year, 8 to 11 the kind, 12
    // to 16 the user id and 20 to 27 the second data part. Bytes not set stay zero.
    std::vector<Byte> bytes(rsiAPI::DataLogElementSize, 0);
    bytes[0] = 1;
    bytes[1] = 45;
    bytes[2] = 30;
    bytes[3] = vHour;
    bytes[4] = 4;
    bytes[5] = 3;
    bytes[6] = vYear;
    // Lowest byte first: kind 27 is stored as 1B 00 00 00.
    for (int i = 0; i < 4; ++i)
        bytes[8 + i] = static_cast<Byte>(vKind >> (8 * i));
    const Byte user[] = {0x00, 0x00, 0x01, 0x23, 0x45};
    std::copy(std::begin(user), std::end(user), bytes.begin() + 12);
    // Room for eight bytes up to the end of the element; a longer vSecond would write past it.
    std::copy(vSecond.begin(), vSecond.end(), bytes.begin() + 20);
    return rsiAPI::ReadDataLogElement(bytes.data(), bytes.size());
}

// The text drops the 45 seconds and gives reader and kind as two hex digits, so kind 27 shows as
// 1B. A kind without a name of its own shows as KIND and its decimal number.
TEST(rsiAPI, AnElementReadsAsItsTextByKind) {
    struct TCase {
        const char* Name;
        rsiAPI::TRsiDataLogElement Element;
        const char* Text;
    };
    // The kind decides how much of the second part is printed. With a type in front, the three
    // bytes after it are skipped: 02 00 00 00 12 34 56 78 gives 0212345678. An override of type 9
    // prints three bytes after the type, other types four.
    const TCase cases[] = {
        {"an enrolment: the five bytes of the second part", Element(1, {1, 2, 3, 4, 5}),
         "03/04/2024,08:30,01,01,USER ENROLLED,0000012345,0102030405"},
        {"a score", Element(5, {0xF4, 0x01}), "03/04/2024,08:30,01,05,KIND 5,0000012345,01F4"},
        {"a type and four bytes", Element(7, {2, 0, 0, 0, 0x12, 0x34, 0x56, 0x78}),
         "03/04/2024,08:30,01,07,KIND 7,0000012345,0212345678"},
        {"an override of type 9", Element(15, {9, 0, 0, 0, 0x0B, 0x0A, 0x0C}),
         "03/04/2024,08:30,01,0F,KIND 15,0000012345,090A0B0C"},
        {"an override of another type", Element(15, {3, 0, 0, 0, 0x12, 0x34, 0x56, 0x78}),
         "03/04/2024,08:30,01,0F,KIND 15,0000012345,0312345678"},
        {"a threshold in the first part", Element(27), "03/04/2024,08:30,01,1B,REJECT THRESHOLD SET,0000,0000000000"},
        {"no second part at all", Element(35), "03/04/2024,08:30,01,23,KIND 35,0000012345"},
        {"time restrictions: the type alone", Element(51, {4}),
         "03/04/2024,08:30,01,33,TIME RESTRICTIONS,0000012345,04"},
        {"the tamper kind keeps its trailing blank", Element(14),
         "03/04/2024,08:30,01,0E,TAMPER ACTIVATED ,0000012345,0000000000"},
        {"year byte 0: day 0 of the date system", Element(0, {}, 0),
         "12/30/1899,08:30,01,00,BUFFER EMPTY,0000012345,0000000000"},
        {"hour byte 0: time 0 whatever its minutes", Element(0, {}, 24, 0),
         "03/04/2024,00:00,01,00,BUFFER EMPTY,0000012345,0000000000"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(rsiAPI::DataText(c.Element), c.Text);
    }
}

TEST(rsiAPI, ThePunchTimeAndTheUserAreTheElements) {
    // A date-time is a count of days with the time as its fraction. A zero year therefore leaves
    // the time alone, a zero hour the date alone, and both together 0.
    EXPECT_DOUBLE_EQ(rsiAPI::DateTimeOf(Element(1)), rtl::EncodeDateTime(2024, 3, 4, 8, 30, 45, 0));
    EXPECT_DOUBLE_EQ(rsiAPI::DateTimeOf(Element(1, {}, 0)), rtl::EncodeTime(8, 30, 45, 0));
    EXPECT_DOUBLE_EQ(rsiAPI::DateTimeOf(Element(1, {}, 24, 0)), rtl::EncodeDate(2024, 3, 4));
    EXPECT_DOUBLE_EQ(rsiAPI::DateTimeOf(Element(1, {}, 0, 0)), 0);

    EXPECT_EQ(rsiAPI::UserCode(Element(1)), "12345") << "the BCD digits without leading zeros";
    EXPECT_EQ(rsiAPI::UserCode(Element(27)), "") << "a threshold is no user";
    std::vector<Byte> bytes(rsiAPI::DataLogElementSize, 0);
    EXPECT_EQ(rsiAPI::UserCode(rsiAPI::ReadDataLogElement(bytes.data(), bytes.size())), "") << "all zeros";
    // The last byte of the user id; its low half is A, which is no decimal digit, and that makes
    // the whole code empty.
    bytes[16] = 0x4A;
    EXPECT_EQ(rsiAPI::UserCode(rsiAPI::ReadDataLogElement(bytes.data(), bytes.size())), "") << "not BCD";
    // One byte short of an element has to throw and not read past the buffer.
    EXPECT_ANY_THROW((void)rsiAPI::ReadDataLogElement(bytes.data(), 27));
    EXPECT_EQ(rsiAPI::FormatName(14), "TAMPER ACTIVATED ");
    EXPECT_EQ(rsiAPI::FormatName(0), "BUFFER EMPTY");
}

} // namespace
