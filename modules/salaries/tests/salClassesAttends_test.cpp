// The posting of a clock's punches into "AttcItems": each punch to the
// employee it names or whose badge it carries, once however often the clock
// is read.
#include "modules/salaries/tests/salPayrollFixture.h"

namespace {

class TsalAttendsTest : public saltest::TsalPayrollFixture {
protected:
    void SetUp() override {
        TsalPayrollFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Run("update \"Accounts\" set \"ElmBarcode\" = case \"ElmID\" when 1099 then '1002' else '7007' end");
        Run("insert into \"AttendClocks\" (\"AttcID\", \"AttcName\", \"AttcGuid\") values (3, 'بوابة الرياض', "
            "'ZKNativeDevice')");
    }
    // Posts the punches; what the log said.
    std::vector<std::string> Post(const TAttendItems& vItems, Integer& vWritten) {
        saltest::DrainQueue();
        auto sink = std::make_shared<saltest::TsalLogSink>();
        prmClasses::Log()->SetLogger(sink);
        vWritten = vItems.Post(*Session->Transaction());
        saltest::DrainQueue();
        prmClasses::Log()->SetLogger(nullptr);
        return sink->Lines;
    }
    std::string Rows() {
        return SessionSql("select string_agg(concat_ws(' ', \"AtctmClock\", \"AtctmEmployee\", \"AtctmDate\", "
                          "\"AtctmCode\", \"AtctmMode\", \"AtctmIsManual\", coalesce(nullif(\"AtctmData\", ''), '-')), ', ' "
                          "order by "
                          "\"AtctmDate\", \"AtctmEmployee\") from \"AttcItems\"");
    }
};

TEST_F(TsalAttendsTest, APunchGoesToTheEmployeeItNamesOrWhoseBadgeItCarries) {
    ASSERT_NE(LogIn(), nullptr);
    TAttendItems items;
    items.FData = TAttendClocksRec::Create(*Session->Transaction(), 3);
    Integer written = -1;
    EXPECT_TRUE(Post(items, written).empty()) << "nothing to post, nothing logged";
    EXPECT_EQ(written, 0);

    TAttendItem::Create(items, 3, saltest::At(2024, 3, 4, 8, 1), 0, "1002", "1002,2024-03-04 08:01", 0);
    TAttendItem::Create(items, 3, saltest::At(2024, 3, 4, 8, 2), 1, "", "", 0);
    TAttendItem::Create(items, 3, saltest::At(2024, 3, 4, 8, 3), 0, "9999", "", 0);
    TAttendItem::Create(items, 3, saltest::At(2024, 3, 4, 8, 4), 0, "1002", "", 1120);
    TAttendItem::Create(items, 3, saltest::At(2024, 3, 4, 8, 5), 1, "7007", "", 0);
    EXPECT_EQ(Post(items, written),
              (std::vector<std::string>{"missing element [ - -1]", "missing element [9999 - -1]"}));
    EXPECT_EQ(written, 3);
    EXPECT_EQ(Rows(), "3 1099 2024-03-04 08:01:00 1002 0 f 1002,2024-03-04 08:01, "
                      "3 1120 2024-03-04 08:04:00 1002 0 f -, 3 1107 2024-03-04 08:05:00 7007 1 f -")
        << "the badge's lower id, the named employee over his code, never by hand";

    // Read again (a relay keeps its log): each punch once; a new one joins them.
    TAttendItem::Create(items, 3, saltest::At(2024, 3, 4, 16, 0), 1, "1002", "", 0);
    EXPECT_EQ(Post(items, written).size(), 2u);
    EXPECT_EQ(written, 1);
    EXPECT_EQ(SessionSql("select count(*) from \"AttcItems\""), "4");
    EXPECT_EQ(SessionSql("select count(distinct \"AtctmID\") from \"AttcItems\""), "4");
}

} // namespace
