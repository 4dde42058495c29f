// The cross rates and the rate history of the accounting schema, on a firm
// database of the test PostgreSQL: a rate of 0 leaves a pair without a rate
// rather than failing the statements that divide by it, and the history
// gives each day the last rate entered on or before it.
#include "modules/accounting/tests/vqaTestFirm.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using vqatest::CreateAccountingFirm;
using vqetest::Exec;
using vqetest::Scalar;

class vqaCurRatesSchema : public ::testing::Test {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        ASSERT_TRUE(CreateAccountingFirm(Firm));
        Db = Firm.Connect();
        Exec(*Db, "delete from \"Currencies\"");
        Exec(*Db, "insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values (1, 'دينار', 1), "
                  "(2, 'دولار', 3.8), (3, 'عملة بلا سعر', 0)");
    }
    std::string Sql(const std::string& vSQL) { return Scalar(*Db, vSQL); }

    vqetest::TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Db;
};

} // namespace

TEST_F(vqaCurRatesSchema, CrossRatesDivideThroughNullifSoARateOfZeroGivesNoRate) {
    struct TCase {
        int From;
        int To;
        const char* Rates; // CurEqu|CurToEqu|CurConv
    } cases[] = {
        {2, 1, "0.2632|1|3.8000"}, // to-rate over from-rate; a from-currency amount / CurEqu is the to-currency's
        {1, 2, "3.8000|3.8|0.2632"}, {2, 2, "1.0000|3.8|1.0000"}, {3, 1, "<none>|1|<none>"}, // from a rate of 0
        {1, 3, "<none>|0|<none>"},                                                           // to a rate of 0
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.From) + "->" + std::to_string(c.To));
        EXPECT_EQ(Sql("select coalesce(round(\"CurEqu\"::numeric, 4)::text, '<none>') || '|' || \"CurToEqu\" || '|' "
                      "|| coalesce(round(\"CurConv\"::numeric, 4)::text, '<none>') from \"viewCurRates\" where "
                      "\"CurFromID\" = " +
                      std::to_string(c.From) + " and \"CurToID\" = " + std::to_string(c.To)),
                  c.Rates);
    }
    EXPECT_EQ(Sql("select count(*) from \"viewCurRates\""), "9") << "every pair, each way and with itself";
    EXPECT_EQ(Sql("select \"CurFromName\" || '>' || \"CurToName\" from \"viewCurRates\" where \"CurFromID\" = 2 and "
                  "\"CurToID\" = 1"),
              "دولار>دينار");
    // A statement dividing by the rate of a currency without one answers null, not a division error.
    EXPECT_EQ(Sql("select coalesce((100 / \"CurEqu\")::text, '<null>') from \"viewCurRates\" where \"CurFromID\" = 3 "
                  "and \"CurToID\" = 1"),
              "<null>");
}

TEST_F(vqaCurRatesSchema, TheHistoryGivesEachDayTheLastRateOnOrBeforeIt) {
    Exec(*Db, "insert into \"CurHistory\" (\"CrhCur\", \"CrhDate\", \"CrhEqu\") values "
              "(2, '2024-03-01', 3.70), (2, '2024-03-03 10:00', 3.75), (2, '2024-03-03 09:00', 3.72), "
              "(2, '2024-03-05', 3.80), (3, '2024-03-04', 0.5)");
    struct TCase {
        int Cur;
        const char* Day;
        const char* Equ;
    } cases[] = {
        {2, "2024-02-29", "<no row>"},                                                      // before the first rate
        {2, "2024-03-01", "3.7"},      {2, "2024-03-02", "3.7"}, {2, "2024-03-03", "3.75"}, // the day's latest entry
        {2, "2024-03-04", "3.75"},     {2, "2024-03-05", "3.8"}, {3, "2024-03-03", "<no row>"},
        {3, "2024-03-09", "0.5"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Cur) + " " + c.Day);
        EXPECT_EQ(Sql("select \"Equ\" from fnCurHistory() where \"Cur\" = " + std::to_string(c.Cur) +
                      " and \"Date\" = '" + c.Day + "'"),
                  c.Equ);
    }
    EXPECT_EQ(Sql("select count(*) from fnCurHistory() where \"Cur\" = 1"), "0") << "no rates entered, no rows";
    EXPECT_EQ(Sql("select count(*) from (select \"Cur\", \"Date\" from fnCurHistory() group by 1, 2 having count(*) > "
                  "1) d"),
              "0")
        << "one row a currency and day";
    EXPECT_EQ(Sql("select max(\"Date\")::date >= current_date from fnCurHistory() where \"Cur\" = 2"), "t");
    EXPECT_EQ(Sql("select bool_and(\"Date\" = date_trunc('day', \"Date\")) from fnCurHistory()"), "t")
        << "days at midnight, as the lines' dates";
}
