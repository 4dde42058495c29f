// The equipment effectiveness of one activity: the results of a table of
// cases to four places, the dates in either order, and the names the
// report layer reads and fills.
#include "modules/store/stfcross.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The same record is driven in two ways: through its fields and result methods, and by name
// through SetOEEValue and OEEValue. A table row holds the inputs of one activity and its results
// as four-place text, so the comparison follows the rounding to currency and not the raw doubles.
// The row runs twice, with the dates in order and swapped. The results build on one another: OEE
// is the product of availability, performance and quality, taken as percentages.
struct TOEECase {
    const char* Name;
    double Seconds;
    double UpTime;
    double Count;
    Integer MdlCount;
    double StandardTime;
    double Depreciation;
    const char* Production;
    const char* StandardProduction;
    const char* Availability;
    const char* Performance;
    const char* Quality;
    const char* OEE;
};

// The invariant settings keep the decimal separator the same whatever the machine's locale.
std::string Four(double vValue) {
    return rtl::CurrToStrF(stfcross::OEECurrency(vValue), ffFixed, 4, rtl::InvariantFormatSettings());
}

} // namespace

TEST(stfcross, TheEffectivenessOfAnActivityToFourPlaces) {
    // First row: production 100 * 4 = 400, standard production 3600 / 30 * 4 = 480, availability
    // 1800 / 3600 = 50%, performance 400 / 480 = 83.3333%, quality (400 - 20) / 400 = 95%. A zero
    // divisor must give 0, not infinity. Quality is not clamped: 500 rejects give (400 - 500) /
    // 400 = -25%, and OEE turns negative with it.
    const TOEECase cases[] = {
        {"an hour, half of it up", 3600, 1800, 100, 4, 30, 20, "400.0000", "480.0000", "50.0000", "83.3333",
         "95.0000", "39.5833"},
        {"equal dates", 0, 1800, 100, 4, 30, 20, "400.0000", "0.0000", "0.0000", "0.0000", "95.0000", "0.0000"},
        {"no standard time", 3600, 1800, 100, 4, 0, 20, "400.0000", "0.0000", "50.0000", "0.0000", "95.0000",
         "0.0000"},
        {"no cavities", 3600, 1800, 100, 0, 30, 20, "0.0000", "0.0000", "50.0000", "0.0000", "0.0000", "0.0000"},
        {"more rejects than pieces", 3600, 1800, 100, 4, 30, 500, "400.0000", "480.0000", "50.0000", "83.3333",
         "-25.0000", "-10.4167"},
    };
    const TDateTime from = rtl::EncodeDateTime(2026, 12, 1, 8, 0, 0, 0);
    for (const TOEECase& c : cases) {
        SCOPED_TRACE(c.Name);
        for (bool swapped : {false, true}) {
            TOEEData data;
            data.Create("");
            // The cast drops fractions, so Seconds in the table must be whole.
            const TDateTime to = rtl::IncSecond(from, static_cast<Int64>(c.Seconds));
            data.FromDate = swapped ? to : from;
            data.ToDate = swapped ? from : to;
            data.UpTime = c.UpTime;
            data.Count = c.Count;
            data.MdlCount = c.MdlCount;
            data.StandardTime = c.StandardTime;
            data.Depreciation = c.Depreciation;
            // Compared exactly, although an hour is 1/24 of a day and has no exact binary form.
            EXPECT_EQ(data.ElapseTime(), c.Seconds);
            EXPECT_EQ(Four(data.Production()), c.Production);
            EXPECT_EQ(Four(data.StandardProduction()), c.StandardProduction);
            EXPECT_EQ(Four(data.Availability()), c.Availability);
            EXPECT_EQ(Four(data.Performance()), c.Performance);
            EXPECT_EQ(Four(data.Quality()), c.Quality);
            EXPECT_EQ(Four(data.OEE()), c.OEE);
        }
    }
}

TEST(stfcross, TheReportLayerReadsAndFillsTheRecordByName) {
    TOEEData data;
    data.Create("M1");
    EXPECT_EQ(data.DevName, "M1");
    const double from = static_cast<double>(rtl::EncodeDateTime(2026, 12, 1, 8, 0, 0, 0));
    EXPECT_TRUE(stfcross::SetOEEValue(data, "FromDate", from));
    // The lower-case name must find ToDate: names match without regard to case.
    EXPECT_TRUE(stfcross::SetOEEValue(data, "todate", from + 1.0 / 24));
    // These are the inputs of the table's first row, so the same 480 and 39.5833 must come out.
    // DownTime is filled too and does not alter them.
    for (const auto& [name, value] : {std::pair{"UpTime", 1800.0}, {"Count", 100.0}, {"MdlCount", 4.0},
                                      {"StandardTime", 30.0}, {"Depreciation", 20.0}, {"DownTime", 600.0}})
        EXPECT_TRUE(stfcross::SetOEEValue(data, name, value)) << name;
    EXPECT_FALSE(stfcross::SetOEEValue(data, "OEE", 1)) << "a result is not filled";
    EXPECT_FALSE(stfcross::SetOEEValue(data, "Speed", 1));
    EXPECT_EQ(stfcross::OEEValue(data, "ElapseTime"), 3600);
    EXPECT_EQ(Four(*stfcross::OEEValue(data, "OEE")), "39.5833");
    EXPECT_EQ(*stfcross::OEEValue(data, "StandardProduction"), 480);
    EXPECT_EQ(*stfcross::OEEValue(data, "DownTime"), 600);
    // An unknown name gives an empty optional, so a caller must test it before dereferencing.
    EXPECT_FALSE(stfcross::OEEValue(data, "Speed").has_value());
}
