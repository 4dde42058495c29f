// The production activities' grid on the production firm (tests/
// stfProdFirm.h): its rows and filters, and the production bill MakeProduct
// writes under the dictate's lock, with the machine's up-time and down-time
// lines, the rejects taken in and the rejects' credit beside the bill.
#include "modules/store/stfGrids.h"
#include "modules/store/tests/stfProdFirm.h"

#include "framework/database/prmPostgre.h"

#include "platform/rtl/rtlFormat.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Drives TPactGrid against a real database and judges it by the rows it leaves there. Grid reads
// the activities and picks a current row, MakeProduct turns that row into a bill, and Lines, Scrap
// and Bills read the tables back as one string each, so a single comparison covers order, amounts
// and missing rows. The steps of a test share its database, so an early bill or update changes
// what later steps find. MakeBand, which builds a machine time line, is checked alone without a
// firm.
class TstfGridsProdTest : public stftest::TstfProdFirmTest {
protected:
    // The defaults, empty text and dictate 0, filter nothing. Row 0 is made current because
    // RowParam and MakeProduct work on the current row; an empty result is returned without one.
    std::unique_ptr<TPactGrid> Grid(const std::string& vText = {}, Int64 vDictate = 0) {
        std::unique_ptr<TPactGrid> grid = rtl::New<TPactGrid>();
        TManagedParams params;
        params.Force("Text").SetAsString(vText);
        params.Force("PactDictate").SetAsInt64(vDictate);
        grid->ReadData(params);
        if (grid->RowCount() > 0) grid->SetCurRow(0);
        return grid;
    }
    // The lines of bill vBill: "material:qnt@price debit/credit" in line order.
    std::string Lines(Int64 vBill) {
        // The price is rounded to four decimals because a spread cost has no short end (15 / 1805
        // = 0.00831...). concat skips nulls, so a line without a note gets no trailing blank.
        return Read("select string_agg(concat(\"BtmElement\", ':', trim_scale(\"BtmQnt\"), '@', "
                    "trim_scale(round(\"BtmPrice\"::numeric, 4)), ' ', trim_scale(\"BtmDebit\"), '/', trim_scale(\"BtmCredit\"), "
                    "case when coalesce(\"BtmNote\", '') <> '' then ' ' || \"BtmNote\" end), ' | ' order by "
                    "\"BtmNumber\") from \"BilItems\" where \"BtmMaster\" = " +
                    std::to_string(vBill));
    }
    std::string Scrap() {
        // Each row reads debit/credit/quantity/has a bill, in id order: "0/1/6/t" is credit 1 and
        // quantity 6 with a bill. An empty table gives "-".
        return Read("select coalesce(string_agg(concat(trim_scale(\"PtdpDebit\"), '/', trim_scale(\"PtdpCredit\"), '/', "
                    "trim_scale(\"PtdpProdQnt\"), '/', \"PtdpBill\" is not null), ' ' order by \"PtdpID\"), '-') "
                    "from \"PactDepreciations\"");
    }
    std::string Bills() { return Read("select count(*) from \"Bills\" where \"BilMuniment\" = 35"); }
};

} // namespace

TEST_F(TstfGridsProdTest, TheActivitiesAreListedWithTheirCountersAndFilteredByDictateAndText) {
    // The id is 2^40 + 14, so it is lost if cut to 32 bits. The row names no dictate, which is why
    // the dictate filter below finds one activity of the two.
    Run("insert into \"ProdActivities\" (\"PactID\", \"PactDevice\", \"PactModel\", \"PactMaterial\", "
        "\"PactFromDate\", \"PactIsClosed\", \"PactToDate\") values (1099511627790, 8, 21, 6, '2026-11-01 08:00', "
        "true, '2026-11-01 09:00')");
    std::unique_ptr<TPactGrid> grid = Grid();
    ASSERT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(grid->Columns()->GetRowsTag(0), 1099511627790) << "newest first";
    EXPECT_NE(grid->Columns()->GetRows(0)->Color(), clNone) << "a closed activity is tinted";
    grid->SetCurRow(1);
    EXPECT_EQ(grid->RowParam("PinfCount").AsInteger(), 100);
    EXPECT_EQ(grid->RowParam("PinfUpTime").AsCurrency(), Currency(1800));
    EXPECT_EQ(grid->RowParam("MdlCount").AsInteger(), 4);
    EXPECT_EQ(grid->RowParam("ElmDepreciation").AsInteger(), stftest::matScrap);
    EXPECT_EQ(grid->DeviceCol->ReadRowValue<std::string>(1), "ماكينة حقن 7");

    EXPECT_EQ(Grid({}, stftest::cDictate)->RowCount(), 1) << "the dictate past 2^31";
    EXPECT_EQ(Grid("ماكينة 8")->RowCount(), 1);
    EXPECT_EQ(Grid("قالب")->RowCount(), 2);
    EXPECT_EQ(Grid("o'clock")->RowCount(), 0) << "a quote is text";
    // These parameters hold neither Text nor PactDictate, unlike those that Grid builds.
    grid->ReadData(TManagedParams());
    EXPECT_EQ(grid->CurRow(), 1) << "the current row survives a reload";
}

TEST(stfGrids, AMachineTimeLineCountsSecondsAtItsHourlyCost) {
    TMatInfo upTime;
    upTime.ID = 70;
    upTime.UntID = 50;
    upTime.UntSize = 1;
    // 90.00 an hour is 0.0250 a second.
    const TBtmBand up = stfGrids::MakeBand(upTime, Currency(1800), 0.025);
    EXPECT_EQ(up.Debit, Currency(1800));
    EXPECT_EQ(up.Credit, Currency());
    // 1800 s * 0.025 = 45. The invariant settings keep the decimal sign independent of the
    // machine's locale.
    EXPECT_EQ(rtl::CurrToStrF(up.PreTax(), ffFixed, 4, rtl::InvariantFormatSettings()), "45.0000");
    // The sign of the seconds picks the side: -600 becomes credit 600 with an empty debit.
    const TBtmBand down = stfGrids::MakeBand(upTime, Currency(-600), 0.025);
    EXPECT_EQ(down.Debit, Currency());
    EXPECT_EQ(down.Credit, Currency(600)) << "an outgoing line credits";
    // Element 0 marks a band that is no line. Each of the three calls voids one input and keeps
    // the other two valid.
    EXPECT_EQ(stfGrids::MakeBand(upTime, Currency(), 0.025).Element, 0) << "no seconds, no line";
    EXPECT_EQ(stfGrids::MakeBand(upTime, Currency(1800), 0).Element, 0) << "no cost, no line";
    EXPECT_EQ(stfGrids::MakeBand(TMatInfo(), Currency(1800), 0.025).Element, 0) << "no material, no line";
}

TEST_F(TstfGridsProdTest, AProductionBillCarriesTheModelTheMachineTimesAndTheRejects) {
    std::unique_ptr<TPactGrid> grid = Grid();
    ASSERT_EQ(grid->RowCount(), 1);
    EXPECT_EQ(grid->UpTimeMat.ID, stftest::matUpTime);

    const Int64 bill = grid->MakeProduct(Currency(5), Currency(), "");
    ASSERT_NE(bill, 0);
    // The costing spreads what was consumed (600 s down at 0.025, the rice at
    // 0) over what came in (the sugar and the 1800 s up) by quantity.
    EXPECT_EQ(Lines(bill), "3:5@0.0083 5/0 | 6:-10@0 0/10 | 70:1800@0.0083 1800/0 | 71:-600@0.025 0/600");
    // A bill without rejects still gets its row, with credit 0 and the quantity made.
    EXPECT_EQ(Scrap(), "0/0/5/t") << "the credit row beside the bill";
    EXPECT_EQ(Read("select \"JurParent\" from \"Journals\" j join \"Bills\" b on b.\"BilJournal\" = j.\"JurID\" where "
                   "b.\"BilID\" = " + std::to_string(bill)),
              std::to_string(stftest::cDictateJournal))
        << "the bill's journal under the dictate's";
    // Nothing here reads the grid again after MakeProduct, so the new bill's id can be in the row
    // only if MakeProduct refreshed it itself.
    EXPECT_EQ(grid->Columns()->GetRowsNumber(0), static_cast<Integer>(bill)) << "the row read again";

    // One reject: the model for 6, the product line at 5, the scrap material 1 at 1.00.
    const Int64 second = grid->MakeProduct(Currency(5), Currency(1), "كسر");
    ASSERT_NE(second, 0);
    // Each piece takes 2 of material 6, and a reject takes as much as a good one: 2 * (5 + 1) =
    // 12. The price is 15.00 / (5 + 1800 + 1), still 0.0083. The note lands on the scrap line
    // alone.
    EXPECT_EQ(Lines(second), "3:5@0.0083 5/0 | 6:-12@0 0/12 | 70:1800@0.0083 1800/0 | 71:-600@0.025 0/600 | "
                             "72:1@0.0083 1/0 كسر");
    // Rejects alone: the product line falls to 0 and goes.
    const Int64 third = grid->MakeProduct(Currency(), Currency(1), "");
    ASSERT_NE(third, 0);
    // The machine's 1800 s and 600 s come in full on each bill; an earlier bill does not use them
    // up.
    EXPECT_EQ(Lines(third), "6:-2@0 0/2 | 70:1800@0.0083 1800/0 | 71:-600@0.025 0/600 | 72:1@0.0083 1/0");
    EXPECT_EQ(Scrap(), "0/0/5/t 0/1/6/t 0/1/1/t");

    // Nothing to make: no bill, no row.
    EXPECT_EQ(grid->MakeProduct(Currency(), Currency(), ""), 0);
    // The change goes past the grid, so ReloadCurrent has to fetch it before MakeProduct can meet
    // the unknown model.
    Run("update \"OrdMatModels\" set \"OmmModel\" = 999");
    grid->ReloadCurrent();
    EXPECT_EQ(grid->MakeProduct(Currency(5), Currency(), ""), 0) << "an unknown model";
    EXPECT_EQ(Scrap(), "0/0/5/t 0/1/6/t 0/1/1/t") << "no credit without a bill";
    Run("update \"ProdActivities\" set \"PactIsClosed\" = true, \"PactToDate\" = '2026-12-01 10:00'");
    // The known model is put back so that the closed activity is the one reason left for the 0
    // below.
    Run("update \"OrdMatModels\" set \"OmmModel\" = 801");
    grid->ReloadCurrent();
    EXPECT_EQ(grid->MakeProduct(Currency(5), Currency(), ""), 0) << "a closed activity";
    EXPECT_EQ(Bills(), "3");
    std::unique_ptr<TPactGrid> empty = rtl::New<TPactGrid>();
    EXPECT_EQ(empty->MakeProduct(Currency(5), Currency(), ""), 0) << "no row";
}

TEST_F(TstfGridsProdTest, ASecondUserHoldingTheDictatesLockStopsTheBillAndTheUserIsTold) {
    // PostgreSQL's two-key advisory lock takes 32-bit keys, so a 64-bit id must be folded.
    // 3000000001 is past 2^31 - 1 and wraps to -1294967295.
    EXPECT_EQ(stfGrids::PactLockKey(3000000001), static_cast<Integer>(3000000001u)) << "folded into 32 bits";
    EXPECT_NE(stfGrids::PactLockKey(stftest::cActivity), stfGrids::PactLockKey(5)) << "the high half counts";
    std::unique_ptr<TPactGrid> grid = Grid();
    // PostgreSQL grants an advisory lock again to the session that already holds it, so the rival
    // must sit on a session other than the grid's.
    std::unique_ptr<TkvcSQLTransaction> other = Admin->CreateTransaction();
    other->SetActive(true);
    // Both keys must equal those MakeProduct uses, -90 and the folded dictate (not the activity),
    // or the two would not collide.
    ASSERT_TRUE(prmPostgre::pgTryAdvisoryXactLock(*other, -90, stfGrids::PactLockKey(stftest::cDictate)));
    Messages->Shown.clear();
    EXPECT_EQ(grid->MakeProduct(Currency(5), Currency(1), ""), 0);
    EXPECT_EQ(Bills(), "0");
    EXPECT_EQ(Scrap(), "-");
    ASSERT_EQ(Messages->Shown.size(), 1u) << "the user sees why";
    EXPECT_EQ(Messages->Shown[0], prmLangs::_(TPactGrid::MsgLockFail));
    // Ending the transaction is what frees a transaction-level lock. The same grid can then retry
    // without being read again.
    other->SetActive(false);
    EXPECT_NE(grid->MakeProduct(Currency(5), Currency(), ""), 0) << "the lock went with the other transaction";
}
