// The GS1 reader: a drug pack's code decoded through the AI table and through
// the element list, the AI table's look-ups and the expiry date.
#include "modules/stock/sfda/sfdaClasses.h"

#include "platform/rtl/rtlDateTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace {

// A string of one character rather than the bare char, so that + joins it to the literals around
// it.
const std::string kGs1Sep(1, gs1GroupSeparator);

// GTIN, expiry, batch, GS, serial: the pack of the tests.
std::string Gs1Pack() {
    // Adjacent literals merge before + runs: 01 with 14 digits, 17 with 260131, 10 with B7, the
    // separator, 21 with 9X. Only the batch needs a separator after it, because GTIN and expiry
    // end by their fixed length and the serial ends with the text.
    return "0106281100000010" "17260131" "10B7" + kGs1Sep + "219X";
}

// An expected "" stands for an AI that must give no value. The Title is more than a label: the
// element list test skips cases whose title contains "twice" or "unknown".
struct TGs1Case {
    const char* Title;
    std::string Text;
    const char* GTIN;
    const char* Expiry;
    const char* Batch;
    const char* Serial;
};

// Both readers run over these cases, so a new one has to hold for Decode and Decode2 alike or
// carry one of the skipped words in its title. Without a separator an open value runs to the end:
// "219X10B7" gives the serial "9X10B7" and no batch.
std::vector<TGs1Case> Gs1Cases() {
    return {
        {"gtin, expiry, batch, serial", Gs1Pack(), "06281100000010", "260131", "B7", "9X"},
        {"a leading separator", kGs1Sep + Gs1Pack(), "06281100000010", "260131", "B7", "9X"},
        {"serial before batch", "0106281100000010" "219X" + kGs1Sep + "10B7", "06281100000010", "", "B7", "9X"},
        {"serial before batch without a separator", "0106281100000010" "219X10B7", "06281100000010", "", "",
         "9X10B7"},
        {"a symbology identifier first", "]d2" + Gs1Pack(), "", "", "", ""},
        {"an AI twice keeps the later", "10A1" + kGs1Sep + "10B2" + kGs1Sep + "0106281100000010",
         "06281100000010", "", "B2", ""},
        {"an unknown AI ends the decode", "0106281100000010" "99XY" "10B7", "06281100000010", "", "", ""},
        // A value cut short by the end keeps what is there, nothing beyond.
        {"a short GTIN", "01062811", "062811", "", "", ""},
        {"an expiry cut short", "0106281100000010" "1726", "06281100000010", "26", "", ""},
        {"an AI code alone at the end", "0106281100000010" "17", "06281100000010", "", "", ""},
        {"empty", "", "", "", "", ""},
    };
}

} // namespace

// Length 0 belongs to the separator itself and -1 to the values of open length, batch and serial;
// the others give an exact count of characters.
TEST(sfdaClasses, TheTableHoldsTheSeparatorAndSixAIsInSlotOrder) {
    const Tgs1Array& table = TGS1Data::gsArray();
    const Integer ids[] = {-1, 1, 10, 11, 15, 17, 21};
    const Integer lengths[] = {0, 14, -1, 6, 6, 6, -1};
    const char* names[] = {"GS", "GTIN", "BN", "PD", "BD", "XD", "SN"};
    for (std::size_t slot = 0; slot < table.size(); ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(table[slot].ID, ids[slot]);
        EXPECT_EQ(table[slot].Length, lengths[slot]);
        EXPECT_EQ(table[slot].Name, names[slot]);
    }
    EXPECT_EQ(table[0].Code, kGs1Sep);
    EXPECT_EQ(table[5].Code, "17");
    // The position counts from 0: at 2 in "xx21" stands "21", which is slot 6. A code cut off by
    // the end of the text, or a position past it, gives -1.
    EXPECT_EQ(Tgs1ArrayHelper::Match(table, "xx21", 2), 6);
    EXPECT_EQ(Tgs1ArrayHelper::Match(table, "xx2", 2), -1);
    EXPECT_EQ(Tgs1ArrayHelper::Match(table, "x", 5), -1);
    EXPECT_EQ(TGS1Data::GetElements(17).Name, "XD");
    const Tgs1Element none = TGS1Data::GetElements(99);
    EXPECT_EQ(none.ID, -1);
    EXPECT_EQ(none.Code, "");
    EXPECT_EQ(none.Length, 0);
    // The separator's slot also has ID -1, yet asking for -1 must not return it: the Code is
    // empty, not the separator.
    EXPECT_EQ(TGS1Data::GetElements(-1).Code, "");
}

TEST(sfdaClasses, DecodeReadsTheValuesOfAPack) {
    for (const TGs1Case& c : Gs1Cases()) {
        SCOPED_TRACE(c.Title);
        const TGS1Data data = TGS1Data::Create(c.Text);
        EXPECT_EQ(data.GetData("01"), c.GTIN);
        EXPECT_EQ(data.GetGSData(17), c.Expiry);
        EXPECT_EQ(data.GetGSData(10), c.Batch);
        EXPECT_EQ(data.GetData("21"), c.Serial);
        EXPECT_EQ(data.GetGSData(11), "");
    }
    const TGS1Data pack = TGS1Data::Create(Gs1Pack());
    EXPECT_EQ(pack.XDate(), rtl::EncodeDate(2026, 1, 31));
    EXPECT_EQ(pack.GetData(""), "");
    EXPECT_EQ(pack.GetData("99"), "");
    EXPECT_EQ(pack.GetGSData(99), "");
    EXPECT_EQ(pack.GetGSData(-1), "");
    // A new decode starts from seven empty values; copies are their own.
    TGS1Data again = pack;
    // The text holds a batch only, so an empty GTIN shows that the values of the copied pack were
    // dropped first.
    again.Decode("10C3");
    EXPECT_EQ(again.GTIN(), "");
    EXPECT_EQ(again.Batch(), "C3");
    EXPECT_EQ(pack.Batch(), "B7");
    again.Clear();
    EXPECT_EQ(again.Batch(), "");
}

TEST(sfdaClasses, Decode2StoresTheElementsInTheSlotsOfTheirAIs) {
    // The element list knows GTIN, expiry, batch and serial only, and reads
    // them into the same slots as Decode, so the accessors read both alike.
    const TStringElements& elements = sfdaClasses::StringElements();
    ASSERT_EQ(elements.Count(), 4);
    EXPECT_EQ(elements.Items(0)->ClassName(), "TGTINElement");
    EXPECT_EQ(elements.Items(3)->ClassName(), "TSNElement");
    for (Integer i = 0; i < 4; ++i)
        EXPECT_EQ(elements.Items(i)->Index(), i);
    for (const TGs1Case& c : Gs1Cases()) {
        // On a repeated or an unknown AI the element list is not held to Decode's results.
        if (std::string(c.Title).find("twice") != std::string::npos ||
            std::string(c.Title).find("unknown") != std::string::npos)
            continue;
        SCOPED_TRACE(c.Title);
        TGS1Data data;
        data.Decode2(c.Text);
        EXPECT_EQ(data.GTIN(), c.GTIN);
        EXPECT_EQ(data.Expiry(), c.Expiry);
        EXPECT_EQ(data.Batch(), c.Batch);
        EXPECT_EQ(data.Serial(), c.Serial);
    }
    // It knows no AI 11 and does not clear first.
    TGS1Data data = TGS1Data::Create("10OLD");
    // Reading ends at the leading 11, so the GTIN behind it is not stored, while the batch of the
    // earlier decode stays.
    data.Decode2("11260101" "0106281100000010");
    EXPECT_EQ(data.Batch(), "OLD");
    EXPECT_EQ(data.GTIN(), "");
}

TEST(sfdaClasses, YYMMDDToDateReadsSixDigitsElseGivesNow) {
    EXPECT_EQ(sfdaClasses::YYMMDDToDate("260131"), rtl::EncodeDate(2026, 1, 31));
    EXPECT_EQ(sfdaClasses::YYMMDDToDate("000229"), rtl::EncodeDate(2000, 2, 29));
    // The window starts fifty years back: this year minus 50 is in, minus 51 is a century on.
    const int year = rtl::YearOf(rtl::Now());
    const auto yy = [](int vYear) {
        const int two = vYear % 100;
        return std::string(1, static_cast<char>('0' + two / 10)) + static_cast<char>('0' + two % 10);
    };
    // In 2026, for example, "76" is read as 1976, while "75" would lie 51 years back and becomes
    // 2075, which is the year plus 49.
    EXPECT_EQ(rtl::YearOf(sfdaClasses::YYMMDDToDate(yy(year - 50) + "0601")), year - 50);
    EXPECT_EQ(rtl::YearOf(sfdaClasses::YYMMDDToDate(yy(year - 51) + "0601")), year + 49);
    for (const char* bad : {"", "261331", "260230", "2601", "26013a", "2601311"}) {
        SCOPED_TRACE(bad);
        // The fallback is the current time, which no fixed value can match, so it is bracketed by
        // a reading before and one after.
        const TDateTime before = rtl::Now();
        const TDateTime got = sfdaClasses::YYMMDDToDate(bad);
        EXPECT_GE(got, before);
        EXPECT_LE(got, rtl::Now());
        EXPECT_NE(got, std::floor(got)) << "the time of day is kept";
    }
    EXPECT_GE(TGS1Data::Create("0106281100000010").XDate(), std::floor(rtl::Now()));
}

TEST(sfdaClasses, ThreadsDecodingTogetherShareOneTableAndList) {
    std::vector<std::thread> threads;
    std::vector<std::string> serials(8);
    // Each thread writes its own element of a vector that no longer grows, so no lock is needed;
    // the strings are read only after the joins.
    for (std::size_t i = 0; i < serials.size(); ++i)
        threads.emplace_back([i, &serials] {
            TGS1Data data;
            data.Decode2(Gs1Pack());
            serials[i] = TGS1Data::Create(Gs1Pack()).Serial() + data.Serial();
        });
    for (std::thread& thread : threads)
        thread.join();
    for (const std::string& serial : serials)
        EXPECT_EQ(serial, "9X9X");
}
