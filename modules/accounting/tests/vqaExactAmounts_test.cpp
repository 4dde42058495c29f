// Base amounts are exact decimals: a voucher line's base amount is the exact
// product of its currency amount and its rate taken as the decimal it was
// typed as, unrounded, and money halves go to even (what the writer stores
// and sums is tested in vqaVouWriter_test.cpp). A firm database of the
// previous schema version, whose base amounts were doubles, is upgraded in
// place with every row kept and each double carried as the decimal it shows.
#include "modules/accounting/agent/vqaClassesWriter.h"

#include "modules/accounting/tests/vqaTestFirm.h"

#include "framework/database/PGScriptor.h"
#include "framework/objects/prmMoneyRate.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using vqatest::CreateAccountingFirm;
using vqatest::Money;
using vqetest::Exec;
using vqetest::Scalar;

} // namespace

TEST(ExactAmounts, ALineIsItsCurrencyAmountTimesTheRateAsTyped) {
    const struct {
        const char* CurDebit;
        double Equ;
        const char* Exact;
    } cases[] = {
        {"118", 3.7515, "442.677"},                         // 3.7515, never 3.75149999...
        {"442.7183", 3.75, "1660.193625"},                  // unrounded: the totals round it
        {"0.0001", 0.4, "0.00004"},                         // below money's last digit
        {"237.05", 3.748, "888.4634"},                      // the double product is 888.46340000000009
        {"250000000000.0001", 3.75, "937500000000.000375"}, // past 9 x 10^11 with its decimals
        {"-12.5", 1, "-12.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.CurDebit);
        TItmBand band = TItmBand::Create(7);
        band.CurDebit = Money(c.CurDebit);
        band.Equ = c.Equ;
        EXPECT_EQ(prmMoneyRate::DecimalText(band.ExactDebit()), c.Exact);
        EXPECT_TRUE(band.ExactCredit().IsZero());
    }
    // An explicit base amount stands for itself.
    TItmBand band = TItmBand::Create(7);
    band.CurDebit = Money("100");
    band.Equ = 3.75;
    band.IDebit = Money("374.9999");
    EXPECT_EQ(prmMoneyRate::DecimalText(band.ExactDebit()), "374.9999");
    // Money halves go to even, as the writer rounds its totals.
    EXPECT_EQ(prmMoneyRate::DecimalToMoney(prmMoneyRate::DecimalTimesRate(Money("442.7183"), 3.75)),
              Money("1660.1936"));
    EXPECT_EQ(prmMoneyRate::DecimalToMoney(prmMoneyRate::DecimalTimesRate(Money("442.7185"), 3.75)),
              Money("1660.1944"));
    EXPECT_EQ(prmMoneyRate::DecimalToMoney(prmMoneyRate::DecimalTimesRate(Money("-0.0001"), 0.5)), Money("0"));
}

// A firm made by the previous schema version held its base amounts as
// doubles: the upgrade keeps every row and carries each double as the decimal
// it shows (its shortest text), the large and the unrounded ones included.
TEST(ExactAmountsUpgrade, AFirmOfThePreviousVersionKeepsItsRowsWithTheirAmountsAsDecimals) {
    KV_REQUIRE_PG();
    vqetest::TFirmDatabase firm;
    ASSERT_TRUE(CreateAccountingFirm(firm));
    std::string lines;
    {
        std::unique_ptr<TprmPGConnection> connection = firm.Connect();
        const int version = std::stoi(Scalar(*connection, "select \"GudVersion\" from \"Guids\" where \"GudClassGuid\" "
                                                          "= 'Database' and \"GudName\" = 'Ledgerwise'"));
        // What the previous version made: the base amounts as doubles. Its
        // views go first (a rebuild makes every view anew: only the tables'
        // rows are carried).
        Exec(*connection, R"(do $$
            declare
              aViews text[];
              aView text;
            begin
              select array_agg(distinct v.oid::regclass::text) into aViews
              from pg_depend d join pg_rewrite w on w.oid = d.objid join pg_class v on v.oid = w.ev_class
              where d.refobjid in ('"VouItems"'::regclass, '"CurExchanges"'::regclass) and v.relkind = 'v';
              foreach aView in array coalesce(aViews, '{}') loop
                execute 'drop view if exists ' || aView || ' cascade';
              end loop;
            end $$)");
        Exec(*connection, "alter table \"VouItems\" alter column \"ItmDebit\" type double precision, "
                          "alter column \"ItmCredit\" type double precision");
        Exec(*connection, "alter table \"CurExchanges\" alter column \"CexgDebit\" type double precision, "
                          "alter column \"CexgCredit\" type double precision");
        Exec(*connection, "update \"Guids\" set \"GudVersion\" = " + std::to_string(version - 1) +
                              " where \"GudClassGuid\" = 'Database' and \"GudName\" = 'Ledgerwise'");
        (void)Scalar(*connection, "select procLogin(1, 'قبل الترقية')");
        Exec(*connection, "insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (3, 'الصندوق'), (4, 'المبيعات')");
        Exec(*connection, "insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values (2, 'دولار', 3.75), "
                          "(3, 'يورو', 3.7515)");
        // The rows as the previous version's writer left them; its totals
        // functions are not this version's, so no trigger runs here.
        Exec(*connection, "set session_replication_role = replica");
        Exec(*connection, "insert into \"Vouchers\" (\"VouID\", \"VouMuniment\", \"VouDate\", \"VouDebit\", "
                          "\"VouCredit\", \"VouCount\") values (5000000001, 12, '2025-12-31', 900000001102.8008, "
                          "900000001102.8008, 5)");
        Exec(*connection,
             "insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmFace\", \"ItmMuniment\", \"ItmDate\", "
             "\"ItmAccount\", \"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", \"ItmCredit\", "
             "\"ItmNote\") values "
             "(5000000001, 0, 0, 12, '2025-12-31', 3, 3, 3.7515, 118, 0, 442.677, 0, 'يورو'), "
             "(5000000001, 1, 0, 12, '2025-12-31', 3, 2, 3.75, 176.0001, 0, 660.000375, 0, 'دولار'), "
             "(5000000001, 2, 0, 12, '2025-12-31', 3, 2, 0.4, 0.0001, 0, 0.00004, 0, 'صغير'), "
             "(5000000001, 3, 0, 12, '2025-12-31', 3, 1, 1, 900000000000.1234, 0, 900000000000.1234, 0, 'كبير'), "
             "(5000000001, 4, 0, 12, '2025-12-31', 4, 1, 1, 0, 900000001102.8008, 0, 900000001102.8008, 'المبيعات')");
        Exec(*connection, "insert into \"CurExchanges\" (\"CexgUID\", \"CexgID\", \"CexgMuniment\", \"CexgDate\", "
                          "\"CexgBuyCur\", \"CexgBuyEqu\", \"CexgBuyValue\", \"CexgSaleCur\", \"CexgSaleEqu\", "
                          "\"CexgSaleValue\", \"CexgDebit\", \"CexgCredit\") values ('{6E1D4C1A-0B9B-4C55-9F38-"
                          "2D2B1C7F0A11}', 7000000001, 1, '2025-12-31', 3, 3.7515, 118, 2, 3.75, 442.7183, "
                          "442.677, 1660.1936)");
        Exec(*connection, "set session_replication_role = origin");
        EXPECT_EQ(Scalar(*connection, "select data_type from information_schema.columns where table_name = "
                                      "'VouItems' and column_name = 'ItmDebit'"),
                  "double precision");
        lines = Scalar(*connection, "select string_agg(\"ItmNumber\" || ':' || \"ItmDebit\" || ':' || \"ItmCredit\" "
                                    "|| ':' || \"ItmNote\", ' ' order by \"ItmNumber\") from \"VouItems\"");
    }
    EXPECT_EQ(lines, "0:442.677:0:يورو 1:660.000375:0:دولار 2:4e-05:0:صغير 3:900000000000.1234:0:كبير "
                     "4:0:900000001102.8008:المبيعات")
        << "what the doubles show";

    std::unique_ptr<TPGScriptor> scriptor = firm.Scriptor();
    EXPECT_EQ(scriptor->Check(firm.Name)->State(), TDatabaseInfoStates{dsNeedRebuild});
    ASSERT_TRUE(scriptor->AutoDB(firm.Name, true));
    EXPECT_TRUE(scriptor->Check(firm.Name)->State().Empty());

    std::unique_ptr<TprmPGConnection> connection = firm.Connect();
    for (const char* column : {"ItmDebit", "ItmCredit"})
        EXPECT_EQ(Scalar(*connection, std::string("select data_type from information_schema.columns where "
                                                  "table_name = 'VouItems' and column_name = '") +
                                          column + "'"),
                  "numeric");
    EXPECT_EQ(Scalar(*connection, "select string_agg(\"ItmNumber\" || ':' || \"ItmDebit\" || ':' || \"ItmCredit\" "
                                  "|| ':' || \"ItmNote\", ' ' order by \"ItmNumber\") from \"VouItems\""),
              "0:442.677:0:يورو 1:660.000375:0:دولار 2:0.00004:0:صغير 3:900000000000.1234:0:كبير "
              "4:0:900000001102.8008:المبيعات");
    EXPECT_EQ(Scalar(*connection, "select \"CexgDebit\" || ' ' || \"CexgCredit\" || ' ' || \"CexgID\" from "
                                  "\"CurExchanges\""),
              "442.6770 1660.1936 7000000001");
    EXPECT_EQ(Scalar(*connection, "select \"VouDebit\" from \"Vouchers\" where \"VouID\" = 5000000001"),
              "900000001102.8008");
    // The totals made from the carried lines balance to the ten-thousandth.
    Exec(*connection, "select procFixAccTotals(), procFixVouInfo()");
    EXPECT_EQ(Scalar(*connection, "select \"ActDebit\" || ' ' || \"ActCredit\" from \"AccTotals\" where "
                                  "\"ActAccount\" = 3"),
              "900000001102.8008 0.0000")
        << "442.6770 + 660.0004 + 0.0000 + 900000000000.1234";
    EXPECT_EQ(Scalar(*connection, "select \"VonfDebit\" || ' ' || \"VonfCredit\" from \"VouInfo\" where "
                                  "\"VonfMaster\" = 5000000001"),
              "900000001102.8008 900000001102.8008");
}
