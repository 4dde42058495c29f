// The trip screens' grids in a logged-in session: the legs of an order
// (a leg with activated buses locked and kept, the others written again
// after it, date and time joined), the bus counts as text, activating the
// buses of a day with their vouchers, and paying their expenses.

#include "modules/trips/trsGrids.h"
#include "modules/trips/tests/trsAgentTesting.h"

#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/graphics/prmGraphics.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/dbcontrols/prmDBCtrls.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlExceptions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

class TtrsGridsTest : public trstest::TTripsAgentTest {
protected:
    // A logged-in session with a trip order kind (revenue 51, expense 52)
    // whose order 5000000001 of customer 70 has a journal; its kind.
    Integer SetUpOrder() {
        // LogIn sets up what the later calls need. A failed login returns 0, since a method with a
        // result cannot use ASSERT; that is why callers check the kind with ASSERT_GT before going
        // on.
        Agent = LogIn();
        if (Agent == nullptr) return 0;
        const Integer kind = TripOrderKind(51, 52);
        Journal1 = Journal(kind, 1001);
        // An update, so the order must stand already; on a missing row it would change nothing and
        // raise no error.
        Firm->Run("update \"TripOrders\" set \"TpoAccount\" = 70, \"TpoMuniment\" = " + std::to_string(kind) +
                  ", \"TpoJournal\" = " + Journal1 + " where \"TpoID\" = 5000000001");
        return kind;
    }
    // Takes the row tuples as raw SQL in the column order below. TptmMuniment is not among the
    // columns, so a leg put in here does not get the order's kind from this helper.
    void Legs(const std::string& vValues) {
        Firm->Run("insert into \"TpoItems\" (\"TptmMaster\", \"TptmNumber\", \"TptmDate\", \"TptmFrom\", \"TptmTo\", "
                  "\"TptmNote\") values " +
                  vValues);
    }
    // "number:date:from:to:note" of each stored leg of order 5000000001, by number.
    std::string StoredLegs() {
        // concat_ws leaves out a null column together with its colon, where joining with || would
        // turn the whole leg null. The order by makes the text independent of the order in which
        // the rows were written.
        return Firm->Sql("select string_agg(concat_ws(':', \"TptmNumber\", to_char(\"TptmDate\", "
                         "'YYYY-MM-DD HH24:MI'), \"TptmFrom\", \"TptmTo\", \"TptmNote\"), ' ' order by \"TptmNumber\") "
                         "from \"TpoItems\" where \"TptmMaster\" = 5000000001");
    }
    std::vector<std::string> Errors() {
        std::vector<std::string> result;
        // Items of other kinds are skipped, but the clear below removes them as well. Without that
        // clear the errors of one check would show up again in the next one of the same test.
        for (const TprmValidateItem* item : *prmEngines::Validator())
            if (item->Kind() == vkError) result.push_back(item->Msg());
        prmEngines::Validator()->Clear();
        return result;
    }
    static std::shared_ptr<IMiscParams> Params(const char* vName, Integer vValue) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->AddValue(vName, TValue::From(vValue));
        return params;
    }

    // Set by SetUpOrder only; a test that calls LogIn() itself leaves it null and must not use it.
    TtrsAgent* Agent = nullptr;
    // The journal's id as text, ready to be joined into SQL and into expected voucher lines.
    std::string Journal1;
};

} // namespace

TEST_F(TtrsGridsTest, ALegWithActivatedBusesIsLockedAndKeptAndTheOthersAreWrittenAfterIt) {
    const Integer kind = SetUpOrder();
    ASSERT_GT(kind, 0);
    Legs("(5000000001, 0, '2027-03-05 08:00', 1, 2, 'ذهاب'), (5000000001, 1, '2027-03-05 12:00', 2, 3, 'زيارة'), "
         "(5000000001, 2, '2027-03-06 18:00', 3, 1, 'عودة')");
    const std::shared_ptr<IMiscParams> params = Params("Muniment", kind);

    auto grid = rtl::New<TtrsTpoItemsGrid>();
    grid->ReadGrid(5000000001LL, params);
    ASSERT_EQ(grid->RowCount(), 3);
    // No cell was edited, so the grid is marked as modified by hand before the save.
    grid->SetModified(true);
    grid->WriteGrid(5000000001LL, params);
    EXPECT_EQ(StoredLegs(), "0:2027-03-05 08:00:1:2:ذهاب 1:2027-03-05 12:00:2:3:زيارة 2:2027-03-06 18:00:3:1:عودة")
        << "saved unchanged, the legs keep their numbers";

    Activate(5000000301LL, 61, 0);
    // Moves the activated bus to leg 1, so the locked leg has a free one on either side and the
    // renumbering of both can be seen.
    Firm->Run("update \"TptmBuses\" set \"TptmbNumber\" = 1 where \"TptmbID\" = 5000000301");
    // The lock is found while reading, so the grid has to be read again after the activation. The
    // next test saves without doing so and is refused.
    grid->ReadGrid(5000000001LL, params);
    ASSERT_EQ(grid->RowCount(), 3);
    EXPECT_FALSE(grid->Columns()->GetIsLocked(0));
    EXPECT_TRUE(grid->Columns()->GetIsLocked(1));
    EXPECT_EQ(grid->Columns()->GetRows(1)->Color(), prmGraphics::LightenColor(clRed, 222)) << "the locked leg is drawn red";
    EXPECT_EQ(grid->Columns()->GetRows(0)->Color(), clNone);
    // The first leg moves to 14:30 of 5 March, whatever day the time cell carries.
    grid->SetActiveRow(0);
    // A TDateTime is whole days plus a fraction of a day, so this sum is a moment on 31 December
    // 2030 with the fraction 14.5/24. Only the fraction may reach the stored leg; the day must
    // come from the leg's own date.
    grid->TimeCol->SetAsDateTime(rtl::EncodeDate(2030, 12, 31) + rtl::EncodeTime(14, 30, 0, 0));
    grid->SetModified(true);
    grid->WriteGrid(5000000001LL, params);
    // With nothing locked the first save numbered from 0. Now numbering goes on after the locked
    // 1: old leg 0 becomes 2, old leg 2 becomes 3, and 0 stays vacant. The numbers follow the rows
    // of the grid and the locked leg, not the hours.
    EXPECT_EQ(StoredLegs(), "1:2027-03-05 12:00:2:3:زيارة 2:2027-03-05 14:30:1:2:ذهاب 3:2027-03-06 18:00:3:1:عودة")
        << "the locked leg stays; the two others are written as 2 and 3";
    // The locked leg counts too, because the first save wrote it before it had a bus.
    EXPECT_EQ(Firm->Sql("select count(*) from \"TpoItems\" where \"TptmMuniment\" = " + std::to_string(kind)), "3")
        << "every leg written carries the order's kind";
}

TEST_F(TtrsGridsTest, ALegActivatedSinceTheReadRefusesTheSaveAndAFailedSaveKeepsTheStoredLegs) {
    const Integer kind = SetUpOrder();
    ASSERT_GT(kind, 0);
    Legs("(5000000001, 0, '2027-03-05 08:00', 1, 2, 'ذهاب'), (5000000001, 1, '2027-03-05 12:00', 2, 3, 'زيارة')");
    const std::shared_ptr<IMiscParams> params = Params("Muniment", kind);
    // Both failed saves below are compared with this text, so it is taken before anything is
    // tried.
    const std::string before = StoredLegs();

    auto grid = rtl::New<TtrsTpoItemsGrid>();
    grid->ReadGrid(5000000001LL, params);
    // Another user activates a bus on leg 0 while the order is open.
    Activate(5000000301LL, 61, 0);
    grid->SetModified(true);
    // The grid still holds leg 0 as free from its read, so WriteGrid has to look for activations
    // in the database and cannot rely on its own locked rows.
    EXPECT_THROW(grid->WriteGrid(5000000001LL, params), Exception)
        << "written, the activated leg would stand twice";
    EXPECT_EQ(StoredLegs(), before);
    EXPECT_EQ(grid->RowCount(), 2) << "the screen keeps its rows";

    // A refused insert rolls the whole save back.
    Firm->Run("delete from \"TptmBuses\"");
    // With the buses deleted no leg is activated any more, so this trigger alone can make the next
    // save fail.
    Firm->Run("create function fnTestNoLeg() returns trigger as $$ begin raise exception 'no leg'; end; $$ "
              "language plpgsql");
    // Only one of the two legs is refused. A save that did not run as one transaction could leave
    // the old legs deleted or the other leg written alone.
    Firm->Run("create trigger trgTestNoLeg before insert on \"TpoItems\" for each row when (new.\"TptmNote\" = "
              "'زيارة') execute procedure fnTestNoLeg()");
    grid->ReadGrid(5000000001LL, params);
    grid->SetModified(true);
    EXPECT_THROW(grid->WriteGrid(5000000001LL, params), Exception);
    EXPECT_EQ(StoredLegs(), before) << "nothing deleted";
}

TEST_F(TtrsGridsTest, TheBusCountsListEveryTypeAndWriteOnlyTheCountedOnes) {
    ASSERT_NE(LogIn(), nullptr);
    auto grid = rtl::New<TtrsTpoBusesGrid>();
    EXPECT_EQ(grid->GetDBField(), "TpoBuses");
    grid->FillGrid({});
    ASSERT_EQ(grid->RowCount(), 2) << "null shows every type";
    for (Integer row = 0; row < 2; ++row) {
        grid->SetActiveRow(row);
        EXPECT_EQ(grid->CountCol->AsCurrency(), Currency());
    }
    grid->SetActiveRow(0);
    // The row's tag carries the id of its bus type, which is how a count finds its type again when
    // the text is built.
    EXPECT_EQ(grid->Columns()->GetRowsTag(0), 3);
    EXPECT_EQ(grid->BusTypeCol->AsString(), "كوستر");
    EXPECT_EQ(grid->BusesText(), "") << "all 0: null";

    // The first inner array holds bus type ids and the second their counts, paired by position:
    // two buses of type 3 and one of type 5.
    grid->FillGrid("{{3,5}, {2,1}}");
    grid->SetActiveRow(1);
    EXPECT_EQ(grid->CountCol->AsCurrency(), Currency(1));
    // A count of 0 takes type 5 out of both inner arrays together; dropping it from one alone
    // would shift the pairs.
    grid->CountCol->SetAsCurrency(Currency());
    EXPECT_EQ(grid->BusesText(), "{{3}, {2}}");
}

TEST_F(TtrsGridsTest, ActivatingADayListsTheBusesStillToAssignAndWritesEachRowWithItsVoucher) {
    const Integer kind = SetUpOrder();
    ASSERT_GT(kind, 0);
    ASSERT_TRUE(Agent->InsertDriver(41));
    ASSERT_TRUE(Agent->InsertDriver(42));
    ASSERT_TRUE(Agent->InsertBus(61));
    ASSERT_TRUE(Agent->InsertBus(62));
    // The two drivers get different rates so that a change of driver shows in the commission.
    Firm->Run("update \"Drivers\" set \"DrvCommissionRate\" = 10 where \"DrvID\" = 41");
    Firm->Run("update \"Drivers\" set \"DrvCommissionRate\" = 5 where \"DrvID\" = 42");
    // Bus 61 carries a driver and an account of its own, which the grid is to fill in when the bus
    // is chosen.
    Firm->Run("update \"Buses\" set \"BusType\" = 3, \"BusDriver\" = 41, \"BusAccount\" = 80 where \"BusID\" = 61");
    Firm->Run("update \"TripOrders\" set \"TpoBuses\" = '{{3}, {3}}' where \"TpoID\" = 5000000001");
    // A price belongs to a route and a bus type: this one matches the leg from 1 to 2 for type 3.
    // Type 5 gets none, which the type change further down relies on.
    Firm->Run("insert into \"TripPrices\" (\"TppID\", \"TppFrom\", \"TppTo\", \"TppBusType\", \"TppValue\") values "
              "(1, 1, 2, 3, 1000)");
    Legs("(5000000001, 0, '2027-03-05 08:00', 1, 2, 'ذهاب')");
    Activate(5000000301LL, 61, 0);
    const std::shared_ptr<IMiscParams> day = prmClasses::MakeParams();
    day->AddValue("Date", TValue::From(TDateTime(rtl::EncodeDate(2027, 3, 5))));

    auto grid = rtl::New<TtrsTripActivateGrid>();
    grid->ReadData(day);
    ASSERT_EQ(grid->RowCount(), 2) << "3 ordered, 1 activated";
    grid->SetActiveRow(0);
    EXPECT_EQ(grid->WtaValueCol->AsCurrency(), Currency(1000)) << "the route's price";
    EXPECT_EQ(grid->WtaTpoAccountCol->AsString(), "شركة الحرمين للسياحة");
    grid->WtaExpenseCol->SetAsCurrency(Currency(100));
    // Choosing the bus starts a chain: driver 41 and account 80 come from the bus, the rate 10
    // from the driver, and the commission is worked out on the value less the expense, (1000 -
    // 100) * 10 / 100 = 90. The expense is typed first so that the commission has it.
    grid->WtaBusCol->SetDataInfo(61, "كوستر 1");
    EXPECT_EQ(grid->WtaDriverCol->AsData64(), 41);
    EXPECT_EQ(grid->WtaAccountCol->AsData64(), 80);
    EXPECT_EQ(grid->WtaCommissionRateCol->AsCurrency(), Currency(10));
    EXPECT_EQ(grid->WtaCommissionCol->AsCurrency(), Currency(90));
    // A driver chosen by hand replaces the one from the bus and brings his own rate: 900 * 5 / 100
    // = 45. The bus and its account stay, as the stored row shows later.
    grid->WtaDriverCol->SetDataInfo(42, "ماجد الدوسري");
    EXPECT_EQ(grid->WtaCommissionCol->AsCurrency(), Currency(45));

    // A type change clears the bus and prices the new type (none: 0).
    grid->SetActiveRow(1);
    // Fills the second row first, so that there is a bus, driver, account, rate and expense for
    // the type change to clear.
    grid->WtaBusCol->SetDataInfo(61, "كوستر 1");
    grid->WtaExpenseCol->SetAsCurrency(Currency(100));
    grid->WtaBusTypeCol->SetDataInfo(5, "حافلة كبيرة");
    EXPECT_EQ(grid->WtaBusCol->AsData64(), 0);
    EXPECT_EQ(grid->WtaDriverCol->AsData64(), 0);
    EXPECT_EQ(grid->WtaAccountCol->AsData64(), 0);
    EXPECT_EQ(grid->WtaExpenseCol->AsCurrency(), Currency());
    EXPECT_EQ(grid->WtaCommissionRateCol->AsCurrency(), Currency());
    EXPECT_EQ(grid->WtaValueCol->AsCurrency(), Currency());
    // The bus column keeps the row's type as well, and it has to follow the change.
    EXPECT_EQ(grid->WtaBusCol->BusType(), 5);

    // A row with only a note is not empty: all three checks fail.
    grid->WtaNoteCol->SetAsString("بدون حافلة");
    grid->InitPostValidators();
    // The first row is complete and adds no error. The second still has a value of 0, and that
    // alone is not reported.
    EXPECT_EQ(Errors(), (std::vector<std::string>{prmLangs::_("Empty Bus"), prmLangs::_("Empty Driver"), prmLangs::_("Empty Account")}));

    // The type goes in first, because changing it clears the bus, driver, account and expense and
    // prices the row again. Set later, it would wipe what the next lines enter; the typed 1250.5
    // therefore comes last.
    grid->WtaBusTypeCol->SetDataInfo(3, "كوستر");
    grid->WtaBusCol->SetDataInfo(62, "حافلة 7");
    grid->WtaDriverCol->SetDataInfo(42, "ماجد الدوسري");
    grid->WtaAccountCol->SetDataInfo(80, "حساب الحافلات");
    grid->WtaValueCol->SetAsCurrency(rtl::StrToCurr("1250.5"));
    grid->InitPostValidators();
    EXPECT_TRUE(Errors().empty());
    grid->WriteData(day);
    // Row one keeps its expense of 100 and the rate of driver 42. Row two has an expense of 0,
    // since the type change cleared the 100 typed before it. The bus activated at the start is
    // left out by its id.
    EXPECT_EQ(Firm->Sql("select string_agg(concat_ws(':', \"TptmbBus\", \"TptmbDriver\", \"TptmbAccount\", "
                        "\"TptmbValue\", \"TptmbExpense\", \"TptmbCommissionRate\", \"TptmbRefID\" <> 0), ' ' order by "
                        "\"TptmbBus\") from \"TptmBuses\" where \"TptmbID\" <> 5000000301"),
              "61:42:80:1000.0000:100.0000:5.0000:t 62:42:80:1250.5000:0.0000:5.0000:t");
    EXPECT_EQ(Firm->Sql("select count(distinct \"TptmbRefID\") from \"TptmBuses\" where \"TptmbRefID\" <> 0"), "2")
        << "a voucher each";
    // Compares the totals over the lines of both vouchers. With no lines at all the sums would be
    // null and the answer not 't', so this also proves that lines were written.
    EXPECT_EQ(Firm->Sql("select sum(\"ItmDebit\") = sum(\"ItmCredit\") from \"VouItems\""), "t");
    // last_value is the number the sequence gave out last, so the highest new id must equal it.
    EXPECT_EQ(Firm->Sql("select max(\"TptmbID\") = (select last_value from seqtpoid) from \"TptmBuses\" where "
                        "\"TptmbID\" <> 5000000301"),
              "t")
        << "ids from the orders' sequence";
    grid->ReadData(day);
    EXPECT_EQ(grid->RowCount(), 0) << "3 activated: none left";
}

TEST_F(TtrsGridsTest, AFailedActivationWritesNothingAndTheGridKeepsItsRows) {
    const Integer kind = SetUpOrder();
    ASSERT_GT(kind, 0);
    ASSERT_TRUE(Agent->InsertBus(61));
    ASSERT_TRUE(Agent->InsertBus(62));
    ASSERT_TRUE(Agent->InsertDriver(41));
    Legs("(5000000001, 0, '2027-03-05 08:00', 1, 2, 'ذهاب')");
    // The second row's bus is refused by the database, after the first row
    // and its voucher were written.
    Firm->Run("create function fnTestNoBus() returns trigger as $$ begin raise exception 'no bus 62'; end; $$ "
              "language plpgsql");
    Firm->Run("create trigger trgTestNoBus before insert on \"TptmBuses\" for each row when (new.\"TptmbBus\" = 62) "
              "execute procedure fnTestNoBus()");
    const std::shared_ptr<IMiscParams> day = prmClasses::MakeParams();
    day->AddValue("Date", TValue::From(TDateTime(rtl::EncodeDate(2027, 3, 5))));
    auto grid = rtl::New<TtrsTripActivateGrid>();
    grid->ReadData(day);
    ASSERT_EQ(grid->RowCount(), 3);
    // Rows 0 and 1 get buses 61 and 62, so the trigger lets the first through and refuses the
    // second; the third row stays blank.
    for (Integer row = 0; row < 2; ++row) {
        grid->SetActiveRow(row);
        // The bus goes in before the driver and account, because choosing a bus can fill both and
        // would overwrite what was typed.
        grid->WtaBusCol->SetDataInfo(61 + row, "حافلة");
        grid->WtaDriverCol->SetDataInfo(41, "سالم القحطاني");
        grid->WtaAccountCol->SetDataInfo(80, "حساب الحافلات");
        grid->WtaValueCol->SetAsCurrency(Currency(500));
    }
    // Caught by hand instead of with EXPECT_THROW so the message can be read: it has to be the
    // trigger's refusal, not some earlier check that stopped the save before the first row was
    // written.
    try {
        grid->WriteData(day);
        ADD_FAILURE() << "written";
    } catch (const Exception& error) {
        EXPECT_NE(std::string(error.what()).find("no bus 62"), std::string::npos) << error.what();
    }
    EXPECT_EQ(Firm->Sql("select count(*) from \"TptmBuses\"") + "/" + Firm->Sql("select count(*) from \"Vouchers\""),
              "0/0")
        << "the first row and its voucher are rolled back with the second";
    EXPECT_EQ(grid->RowCount(), 3);
    grid->SetActiveRow(1);
    EXPECT_EQ(grid->WtaBusCol->AsData64(), 62) << "the rows stay as typed";
}

TEST_F(TtrsGridsTest, PayingListsUnpaidExpensesWritesAVoucherPerCheckedRowAndReleasingListsItAgain) {
    const Integer kind = SetUpOrder();
    ASSERT_GT(kind, 0);
    Legs("(5000000001, 0, '2027-03-05 08:00', 1, 2, 'ذهاب')");
    Firm->Run("insert into \"Drivers\" (\"DrvID\") values (41)");
    Firm->Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmIsBook\") values (900, 'الصندوق', false)");
    // Rows 301 and 302 are due for payment. Row 303 has an expense of 0 and row 304 already
    // carries a payment id, so each fails one of the two conditions for being listed. The
    // 99999999.9999 is there to show that a large amount reaches the voucher with all its
    // decimals.
    Firm->Run("insert into \"TptmBuses\" (\"TptmbID\", \"TptmbMaster\", \"TptmbNumber\", \"TptmbType\", \"TptmbBus\", "
              "\"TptmbDriver\", \"TptmbExpense\", \"TptmbPayID\", \"TptmbNote\") values "
              "(5000000301, 5000000001, 0, 3, 61, 41, 100, 0, 'وقود'), "
              "(5000000302, 5000000001, 0, 3, 62, 41, 99999999.9999, 0, ''), "
              "(5000000303, 5000000001, 0, 3, 63, 41, 0, 0, 'بلا مصروف'), "
              "(5000000304, 5000000001, 0, 3, 63, 41, 40, 777, 'مدفوع')");

    auto grid = rtl::New<TtrsTripsPayGrid>();
    grid->ReadData();
    ASSERT_EQ(grid->RowCount(), 2) << "no expense and paid rows are never listed";
    for (Integer row = 0; row < 2; ++row) {
        grid->SetActiveRow(row);
        EXPECT_TRUE(grid->WtaCheckedCol->AsBoolean()) << "rows come checked";
    }
    // Unchecks both rows, so the same call that pays them further down must first do nothing at
    // all.
    grid->UpdateRowsSelected(false);
    grid->WriteData(900, TDateTime());
    EXPECT_EQ(Firm->Sql("select count(*) from \"Vouchers\""), "0") << "nothing checked, nothing written";

    grid->UpdateRowsSelected(true);
    grid->WriteData(900, TDateTime());
    // Joined with ||, a boolean becomes 'true'; inside concat_ws, as in the activation test, it
    // becomes 't'. The expected texts differ for that reason.
    EXPECT_EQ(Firm->Sql("select string_agg(\"TptmbID\" || ':' || (\"TptmbPayID\" <> 0), ' ' order by \"TptmbID\") "
                        "from \"TptmBuses\" where \"TptmbID\" < 5000000303"),
              "5000000301:true 5000000302:true");
    const std::string pay1 = Firm->Sql("select \"TptmbPayID\" from \"TptmBuses\" where \"TptmbID\" = 5000000301");
    // The kind's expense account 52 is debited and the account given to WriteData, 900, is
    // credited with the same 100. Both lines carry the row's bus, 61.
    EXPECT_EQ(Lines(std::stoll(pay1)), "52:100.0000/0.0000:61:0:1 900:0.0000/100.0000:61:0:1");
    // The voucher points back to the paid bus row by VouRefID and takes the journal of the order.
    // Its note names the order and the driver.
    EXPECT_EQ(Firm->Sql("select \"VouNote\" || '|' || \"VouRefID\" || '|' || \"VouJournal\" || '|' || (\"VouDate\"::date "
                        "= current_date) from \"Vouchers\" where \"VouID\" = " +
                        pay1),
              "تسديد أمر رحلة [5000000001] [سالم القحطاني]|5000000301|" + Journal1 + "|true")
        << "date 0 dates the voucher now";
    const std::string pay2 = Firm->Sql("select \"TptmbPayID\" from \"TptmBuses\" where \"TptmbID\" = 5000000302");
    EXPECT_NE(pay1, pay2) << "a voucher each";
    EXPECT_EQ(Lines(std::stoll(pay2)), "52:99999999.9999/0.0000:62:0:1 900:0.0000/99999999.9999:62:0:1");
    grid->ReadData();
    EXPECT_EQ(grid->RowCount(), 0);

    // Deleting the voucher must also set the payment id of its bus row back to 0, or the row would
    // never be listed again. Row 302 keeps its own voucher and stays out of the list.
    ASSERT_TRUE(Agent->DeletePayVoucher(std::stoll(pay1)));
    grid->ReadData();
    ASSERT_EQ(grid->RowCount(), 1) << "a released payment is listed again";
    EXPECT_EQ(grid->Columns()->GetRowsTag(0), 5000000301LL);
}

TEST_F(TtrsGridsTest, AKindWithoutAnExpenseAccountRefusesThePaymentBeforeAnyVoucher) {
    ASSERT_NE(LogIn(), nullptr);
    // SetUpOrder is not used because its kind has the expense account 52. This kind has 0 there,
    // and the update below gives it to the order.
    const Integer kind = TripOrderKind(51, 0);
    ASSERT_GT(kind, 0);
    Firm->Run("update \"TripOrders\" set \"TpoMuniment\" = " + std::to_string(kind) + ", \"TpoJournal\" = " +
              Journal(kind, 1002) + " where \"TpoID\" = 5000000001");
    Legs("(5000000001, 0, '2027-03-05 08:00', 1, 2, 'ذهاب')");
    Firm->Run("insert into \"TptmBuses\" (\"TptmbID\", \"TptmbMaster\", \"TptmbNumber\", \"TptmbType\", \"TptmbBus\", "
              "\"TptmbExpense\", \"TptmbPayID\") values (5000000301, 5000000001, 0, 3, 61, 100, 0)");
    auto grid = rtl::New<TtrsTripsPayGrid>();
    grid->ReadData();
    ASSERT_EQ(grid->RowCount(), 1);
    try {
        grid->WriteData(900, TDateTime());
        ADD_FAILURE() << "paid";
    } catch (const Exception& error) {
        // The whole message is compared: it names the missing setting and, in brackets, the kind
        // of order in which to set it.
        EXPECT_EQ(std::string(error.what()), "AccExpense = 0 [أمر رحلة]");
    }
    // The second select has no condition because this test stores a single bus row.
    EXPECT_EQ(Firm->Sql("select count(*) from \"Vouchers\"") + "/" +
                  Firm->Sql("select \"TptmbPayID\" from \"TptmBuses\""),
              "0/0");
}

namespace {

// Runs vWork while vOther holds its uncommitted writes, and commits vOther
// from another thread once vWork has waited for it; whether vWork waited.
bool WhileTheOtherCommits(TkvcSQLTransaction& vOther, const std::function<void()>& vWork) {
    // Set just before the commit: vWork cannot end before it unless it never waited.
    std::atomic<bool> committing = false;
    std::thread other([&] {
        // Gives vWork time to run into the lock. Work that ends within these 400 ms never waited,
        // finds the flag still false and makes the function return false.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        // Has to come before the commit. The commit frees the lock, so with the flag set after it
        // vWork could finish and read false although it had waited.
        committing = true;
        vOther.Commit();
    });
    bool waited = false;
    try {
        vWork();
        waited = committing;
    } catch (...) {
        // Destroying a std::thread that was not joined ends the whole program, so the thread is
        // joined before the exception goes on. It also means that vOther has been committed by
        // then.
        other.join();
        throw;
    }
    other.join();
    return waited;
}

// Runs inside the caller's transaction and commits nothing, so the row locks taken here last until
// that transaction ends.
void RunOn(TkvcSQLTransaction& vTransaction, const std::string& vSQL) {
    std::unique_ptr<TkvcSQLCommand> command = vTransaction.CreateCommand(vSQL);
    (void)command->Execute(false);
}

} // namespace

// Another session activates the one bus of a type a leg still lacks and
// holds it uncommitted: this session's activation waits for the leg,
// counts after it and is refused; a grid read before another activation
// cannot add rows past the ordered count either.
TEST_F(TtrsGridsTest, ActivationRefusesBusesPastTheOrderedCountAlsoFromTwoSessionsAtOnce) {
    const Integer kind = SetUpOrder();
    ASSERT_GT(kind, 0);
    ASSERT_TRUE(Agent->InsertDriver(41));
    ASSERT_TRUE(Agent->InsertBus(61));
    ASSERT_TRUE(Agent->InsertBus(62));
    ASSERT_TRUE(Agent->InsertBus(63));
    Legs("(5000000001, 0, '2027-03-05 08:00', 1, 2, 'ذهاب')");
    const std::shared_ptr<IMiscParams> day = prmClasses::MakeParams();
    day->AddValue("Date", TValue::From(TDateTime(rtl::EncodeDate(2027, 3, 5))));
    // Two transactions can only block each other from separate connections, so the other session
    // gets its own. It is declared before its transaction and therefore outlives it.
    std::unique_ptr<TprmPGConnection> connection = Firm->Firm.Connect();
    std::unique_ptr<TkvcSQLTransaction> other = connection->CreateTransaction();
    // The row of the grid that stands for the ordered bus type vType; -1 for none.
    const auto rowOf = [](TtrsTripActivateGrid& vGrid, Int64 vType, Integer vAfter = -1) {
        // The search starts after vAfter, so passing a row already found gives the next one of the
        // same type. It moves the active row as it goes, which is why fill sets the active row
        // itself.
        for (Integer row = vAfter + 1; row < vGrid.RowCount(); ++row) {
            vGrid.SetActiveRow(row);
            if (vGrid.WtaTypeCol->AsData64() == vType) return row;
        }
        return Integer(-1);
    };
    const auto fill = [](TtrsTripActivateGrid& vGrid, Integer vRow, Integer vBus, Integer vValue) {
        vGrid.SetActiveRow(vRow);
        vGrid.WtaBusCol->SetDataInfo(vBus, "حافلة");
        vGrid.WtaDriverCol->SetDataInfo(41, "سالم القحطاني");
        vGrid.WtaAccountCol->SetDataInfo(80, "حساب الحافلات");
        vGrid.WtaValueCol->SetAsCurrency(Currency(vValue));
    };
    // The order asks for two buses of type 3 and one of type 5.
    auto grid = rtl::New<TtrsTripActivateGrid>();
    grid->ReadData(day);
    ASSERT_EQ(grid->RowCount(), 3);
    ASSERT_GE(rowOf(*grid, 5), 0);
    // The other session activates the type 5 bus as activating does: the leg locked, then the bus.
    other->Start();
    // The bus inserted next stays invisible to this session until the commit, so a plain count
    // would find type 5 still free. The lock on the leg makes the activation wait, and a count
    // taken after the wait includes the bus.
    RunOn(*other, "select 1 from \"TpoItems\" where \"TptmMaster\" = 5000000001 and \"TptmNumber\" = 0 for no key update");
    RunOn(*other, "insert into \"TptmBuses\" (\"TptmbID\", \"TptmbMaster\", \"TptmbNumber\", \"TptmbType\", \"TptmbBus\") "
                  "values (5000000401, 5000000001, 0, 5, 62)");
    fill(*grid, rowOf(*grid, 5), 63, 700);
    bool refused = false;
    // The lambda catches the refusal itself. An exception that left it would pass through
    // WhileTheOtherCommits, and whether the work had waited would be lost.
    const bool waited = WhileTheOtherCommits(*other, [&] {
        try {
            grid->WriteData(day);
        } catch (const Exception& error) {
            // The text is checked because a database error would throw the same Exception type
            // without proving that the count was made.
            refused = std::string(error.what()).find("ordered are all activated") != std::string::npos;
            EXPECT_TRUE(refused) << error.what();
        }
    });
    EXPECT_TRUE(waited) << "the activation did not wait for the leg";
    EXPECT_TRUE(refused);
    EXPECT_EQ(Firm->Sql("select string_agg(\"TptmbType\" || ':' || \"TptmbBus\", ' ') from \"TptmBuses\""), "5:62");
    EXPECT_EQ(Firm->Sql("select count(*) from \"Vouchers\""), "0") << "refused before its voucher";

    // Read before the other session took a type 3 bus: the grid's two type 3 rows are one too many.
    grid->ReadData(day);
    ASSERT_EQ(grid->RowCount(), 2);
    // No lock is held this time; the grid is merely out of date. Two of type 3 are ordered and one
    // is now stored, so the first filled row still fits and the second is one too many.
    Firm->Run("insert into \"TptmBuses\" (\"TptmbID\", \"TptmbMaster\", \"TptmbNumber\", \"TptmbType\", \"TptmbBus\") "
              "values (5000000402, 5000000001, 0, 3, 61)");
    const Integer one = rowOf(*grid, 3);
    fill(*grid, one, 63, 500);
    // Passing the first row found makes rowOf go on to the second row of type 3 and not return the
    // same one.
    fill(*grid, rowOf(*grid, 3, one), 62, 600);
    EXPECT_THROW(grid->WriteData(day), Exception);
    EXPECT_EQ(Firm->Sql("select string_agg(\"TptmbType\" || ':' || \"TptmbBus\", ' ' order by \"TptmbType\") from "
                        "\"TptmBuses\""),
              "3:61 5:62")
        << "nothing of the refused batch stays";
    EXPECT_EQ(Firm->Sql("select count(*) from \"Vouchers\""), "0") << "its first row's voucher went back with it";
    grid->ReadData(day);
    // Three buses are ordered and two stored, which leaves one of type 3.
    EXPECT_EQ(grid->RowCount(), 1);
}

// Another session pays a bus and holds the payment uncommitted: this
// session's payment of it waits, finds it paid and writes nothing.
TEST_F(TtrsGridsTest, ABusIsPaidOnceAlsoFromTwoSessionsAtOnce) {
    const Integer kind = SetUpOrder();
    ASSERT_GT(kind, 0);
    Legs("(5000000001, 0, '2027-03-05 08:00', 1, 2, 'ذهاب')");
    Firm->Run("insert into \"Drivers\" (\"DrvID\") values (41)");
    Firm->Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmIsBook\") values (900, 'الصندوق', false)");
    // The expenses differ, so the voucher total at the end tells which of the two buses was paid.
    Firm->Run("insert into \"TptmBuses\" (\"TptmbID\", \"TptmbMaster\", \"TptmbNumber\", \"TptmbType\", \"TptmbBus\", "
              "\"TptmbDriver\", \"TptmbExpense\", \"TptmbPayID\") values "
              "(5000000301, 5000000001, 0, 3, 61, 41, 100, 0), (5000000302, 5000000001, 0, 3, 62, 41, 250.5, 0)");
    std::unique_ptr<TprmPGConnection> connection = Firm->Firm.Connect();
    std::unique_ptr<TkvcSQLTransaction> other = connection->CreateTransaction();
    auto grid = rtl::New<TtrsTripsPayGrid>();
    grid->ReadData();
    ASSERT_EQ(grid->RowCount(), 2);
    // The other session marks bus 5000000301 paid by its voucher 777 and holds it; this one pays both.
    other->Start();
    // Marks the bus only if it is still unpaid. The uncommitted update keeps the row locked, so a
    // payment of the same bus from this session has to wait for it.
    RunOn(*other, "update \"TptmBuses\" set \"TptmbPayID\" = 777 where \"TptmbID\" = 5000000301 and \"TptmbPayID\" = 0");
    bool refused = false;
    const bool waited = WhileTheOtherCommits(*other, [&] {
        try {
            // Both rows come checked from ReadData, so this call tries to pay the held bus and the
            // free one in a single batch.
            grid->WriteData(900, TDateTime(rtl::EncodeDate(2027, 3, 7)));
        } catch (const Exception& error) {
            refused = std::string(error.what()).find("paid already") != std::string::npos;
            EXPECT_TRUE(refused) << error.what();
        }
    });
    EXPECT_TRUE(waited) << "the payment did not wait for the bus";
    EXPECT_TRUE(refused);
    // Bus 302 was free to pay but stays at 0, because one refused row takes back the whole batch.
    EXPECT_EQ(Firm->Sql("select string_agg(\"TptmbID\" || ':' || \"TptmbPayID\", ' ' order by \"TptmbID\") from "
                        "\"TptmBuses\""),
              "5000000301:777 5000000302:0")
        << "paid once, by the other session; this batch went back whole";
    // The 777 is just a number the other session wrote, with no voucher behind it, so the table
    // must be empty.
    EXPECT_EQ(Firm->Sql("select count(*) from \"Vouchers\""), "0");

    // Read again, the paid bus is gone and the other one pays.
    grid->ReadData();
    ASSERT_EQ(grid->RowCount(), 1);
    grid->WriteData(900, TDateTime(rtl::EncodeDate(2027, 3, 7)));
    EXPECT_EQ(Firm->Sql("select count(*) from \"TptmBuses\" where \"TptmbPayID\" = 0"), "0");
    // 250.5 is the expense of bus 302 alone; had bus 301 been paid again the sum would be 350.5.
    // The cast fixes the text at four decimals.
    EXPECT_EQ(Firm->Sql("select sum(\"ItmDebit\")::numeric(19,4) from \"VouItems\""), "250.5000");
}
