// The hotel agent over the bill writer's firm (modules/stock/tests/
// stcWriterFirm.h: riyals and dollars at 3.75, an output tax of 15 %, the
// sale kind 32) with the hotel project: "فندق الواحة" with rooms "101" and
// "102" (ids 1101 and 1102), the guest "محمد العتيبي" of the customer's account, the night's
// service 62 of class 4 and the options naming the sale kind as the due kind
// and descriptor 5 for the room. A booking of three nights is registered
// through the actions, its dues of 115.00 written under due document 255.
#include "modules/hotel/forms/htlBokAccPayments.h"
#include "modules/hotel/forms/htlBokActions.h"
#include "modules/hotel/records/htlClassesAgent.h"
#include "modules/hotel/controls/htlClassesKinds.h"
#include "modules/hotel/records/htlClassesStatistics.h"
#include "modules/hotel/records/htlConsts.h"
#include "modules/hotel/forms/htlCreateDueService.h"
#include "modules/hotel/forms/htlCreateDues.h"
#include "modules/hotel/forms/htlCreateSales.h"
#include "modules/hotel/controls/htlDBCtrls.h"
#include "modules/hotel/forms/htlEditBokContract.h"
#include "modules/hotel/forms/htlEditBokGroup.h"
#include "modules/hotel/forms/htlEditRomClass.h"
#include "modules/hotel/forms/htlEditRomState.h"
#include "modules/hotel/controls/htlGrids.h"
#include "modules/hotel/forms/htlGuestDues.h"
#include "modules/hotel/reports/htlReports.h"
#include "modules/hotel/controls/htlSelectBookings.h"
#include "modules/hotel/controls/htlSelectEntries.h"
#include "modules/hotel/records/htlUtils.h"
#include "modules/hotel/tests/htlFirmDatabase.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/stock/agent/stcClassesAgent.h"
#include "modules/stock/reports/stcReportsPrints.h"
#include "modules/stock/tests/stcWriterFirm.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/users/tests/vqUserPassTesting.h"

#include "core/model/vqeClasses.h"
#include "core/session/vqeElements.h"
#include "core/screens/vqeDBCtrls.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/tests/prmGridsTestKeys.h"
#include "framework/objects/prmStrings.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/params/pmpClassesParams.h"
#include "framework/sql/prmSQL.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlThreads.h"
#include "platform/toolkit/tkKeys.h"
#include "platform/toolkit/tkTypes.h"

#include "testing/kvReportRunner.h"
#include "testing/kvRunTool.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Qt's font database keeps fontconfig patterns for the process's life.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer calls this hook at start-up for extra suppressions, one "type:pattern" a line.
    // Leaks whose stack passes through libfontconfig.so are dropped from its report, while a leak
    // of any other origin still fails the run.
    return "leak:libfontconfig.so\n";
}

namespace {

// A guarantee purchase kind as the guarantees' library defines it.
class THtlTestGuaranteeMuniment : public TBuyBillMuniment {
public:
    std::string ClassName() const override { return "THtlTestGuaranteeMuniment"; }

protected:
    void DoFillMunData(TMunData& vData) const override {
        // The base class fills its own data first and the guid is put over it afterwards. The same
        // text has to stand as "MunGuid" in the row the serials test inserts for kind 62, since
        // that row is meant to load as this class.
        TBuyBillMuniment::DoFillMunData(vData);
        vData.Guid = "htlTestGuarantee";
    }
    void DoEnumOptions(TMunOptions& vOptions) override {
        TBuyBillMuniment::DoEnumOptions(vOptions);
        // The option is handed the list in its constructor and no pointer to it is kept here. The
        // serials test stores VQLString() of an instance as the row's "MunOptions", so the mark
        // set here travels into the database with the kind.
        new TMunOption(vOptions, "MnoIsGrnt", true);
    }
};

using stctest::WriterMoney;

// Due() turns this id into the "BkenParent" of its rows through htlUtils::DueParent, and the bills
// written for it carry it as "BilRefID". SQL texts below repeat it as 255 and as the key ending in
// FF, so a change here has to be made there too.
constexpr Int64 kDueDocument = 255;

// Most tests here start from this fixture. BeforeLogIn puts the hotel's rows in before the session
// opens; Book, Due and ThreeNights then build database state by plain SQL, so that the agent, the
// grids and the dialogs under test meet rows they did not write themselves.
class ThtlAgentTest : public stctest::TstcWriterFirmTest {
public:
    std::string FirmResources() const override { return htltest::HotelResourceFolder(); }
    // Runs before the session opens, so the agents, the options row and the reception kind 40 are
    // in place when the log-in reads them. Rows of kinds that a test adds later need
    // Session->Muniments().Reload() to be seen.
    void BeforeLogIn() override {
        RegisterAgents<TAccAgent>("TAccAgent");
        RegisterAgents<ThtlAgent>("ThtlAgent");
        // Later statements name ids of earlier ones: the booking class 1 sells service 62, the
        // rooms lie under hotel 10, and the one price row joins booking class 1 with room class 1.
        // Room class 2 gets no price row, so its price can only come from its own "RmcsPrice" of
        // 375.
        for (const char* sql : {
                 "insert into \"viewMatServices\" (\"ElmID\", \"ElmName\", \"SrvAccount\", \"SrvDirection\", "
                 "\"MtsClass\") values (62, 'إقامة ليلة', 590, -1, 4)",
                 "insert into \"RomClasses\" (\"RmcsID\", \"RmcsName\", \"RmcsPrice\") values (1, 'مفردة', 345), (2, "
                 "'جناح', 375)",
                 "insert into \"RomStates\" (\"RmstID\", \"RmstName\") values (1, 'جاهزة')",
                 "insert into \"Hotels\" (\"ElmID\", \"ElmName\", \"ElmIsBook\") values (10, 'فندق الواحة', true)",
                 "insert into \"Hotels\" (\"ElmID\", \"ElmName\", \"ElmParent\", \"HtlClass\", \"HtlState\") values "
                 "(1101, '101', 10, 1, 1), (1102, '102', 10, 2, 1)",
                 "insert into \"Guests\" (\"ElmID\", \"ElmName\", \"SbaAccount\") values (41, 'محمد العتيبي', 501)",
                 "insert into \"BokClasses\" (\"BkcsID\", \"BkcsName\", \"BkcsElement\") values (1, 'إقامة', 62)",
                 "insert into \"BokPrices\" (\"BkprClass\", \"BkprRomClass\", \"BkprCur\", \"BkprPrice\") values (1, 1, 1, "
                 "345)",
                 "insert into \"Registry\" (\"RegGuid\", \"RegData\", \"RegName\", \"RegValue\") values ('Hotels', 0, "
                 "'Options', '{\"DueMuniment\": 32, \"DscRoom\": 5}')",
             })
            Run(sql);
        // The reception kind that sells with the sale kind 32 at the hotel's price kind 7.
        AddKind<ThtlReceptionMuniment>(40, "استقبال الواحة", "htlReception", [](ThtlReceptionMuniment& vKind) {
            vKind.SetSaleMuniment(32);
            vKind.SetPrice(7);
        });
    }
    void TearDown() override {
        // The base teardown closes the session, and the check has to come after it: only then does
        // a null pointer show that the agent takes itself out of htlClasses::htlAgent() when its
        // session ends.
        stctest::TstcWriterFirmTest::TearDown();
        EXPECT_EQ(htlClasses::htlAgent(), nullptr) << "no hotel agent after log-out";
    }

    ThtlAgent& Hotel() {
        // The agent is looked up on each call instead of being kept in a field, so a test that
        // logs in again with LogInAlone gets the agent of the session then open.
        ThtlAgent* agent = Session->Agents().Find<ThtlAgent>();
        EXPECT_NE(agent, nullptr);
        return *agent;
    }
    // A booking of room 101 from 2026-03-01 to 2026-03-04, its UID.
    std::string Book() {
        // Only the action's guid and JSON are inserted; the database itself makes the booking, its
        // state and its 'Service' entry from them and fills in "BkactBooking", which is why the
        // statement can return a column it was not given. The nights are 1, 2 and 3 March, the
        // check-out day not being one.
        return Read("insert into \"BokActions\" (\"BkactGuid\", \"BkactData\") values ('Register', '{\"BokRoom\": 1101, "
                    "\"BokGuest\": 41, \"BokAccount\": 501, \"BokClass\": 1, \"BokCur\": 1, \"BokPrice\": 115, "
                    "\"BokInDate\": \"2026-03-01\", \"BokOutDate\": \"2026-03-04\"}') returning \"BkactBooking\"");
    }
    // The due of one night of the booking under due document 255, its UID.
    std::string Due(const std::string& vBooking, const char* vDay, const char* vAmount = "115") {
        // The due has to name the booking's service entry in "BkenRefUID": a night is matched to
        // the service it settles through that link, and without it the night would still be listed
        // as open.
        const std::string service = Read("select \"BkenUID\" from \"BokEntries\" where \"BkenGuid\" = 'Service' and "
                                         "\"BkenBooking\" = '" + vBooking + "'");
        // The amount goes into the statement unquoted, so vAmount must be the text of a plain
        // number. It is the night's price with its tax inside: the default 115 holds 100 and 15 %
        // of tax on it.
        return Read(std::string("insert into \"BokEntries\" (\"BkenGuid\", \"BkenBooking\", \"BkenDate\", \"BkenElement\", "
                                "\"BkenCur\", \"BkenEqu\", \"BkenCurDebit\", \"BkenRefUID\", \"BkenParent\") values ('Due', '") +
                    vBooking + "', '" + vDay + "', 62, 1, 1, " + vAmount + ", '" + service + "', '" +
                    htlUtils::DueParent(kDueDocument) + "') returning \"BkenUID\"");
    }
    std::vector<std::string> ThreeNights(const std::string& vBooking) {
        // The elements of a braced list are evaluated from left to right, so the dues are created
        // in the order of their nights. Tests rely on that when they compare dues[i] with
        // bills[i].
        return {Due(vBooking, "2026-03-01"), Due(vBooking, "2026-03-02"), Due(vBooking, "2026-03-03")};
    }
};

// A shown amount ("1,234.50") as money.
Currency Money(std::string vText) {
    // Report cells show thousands with commas, which are taken out before the text is parsed:
    // "1,234.50" becomes "1234.50". An empty cell counts as zero, so a report that leaves a zero
    // blank compares equal to one that prints it.
    std::erase(vText, ',');
    return vText.empty() ? Currency() : WriterMoney(vText.c_str());
}

std::string Ids(const std::vector<Int64>& vIds) {
    std::string text;
    // The ids are joined with commas and no brackets, so a list of one reads like std::to_string
    // of that id and can be compared with it. An empty list gives "", which is not mistaken for
    // the id 0.
    for (const Int64 id : vIds) text += (text.empty() ? "" : ",") + std::to_string(id);
    return text;
}

TEST(htlUtils, TheDueDocumentsParentKeyIsItsIdInUuidForm) {
    EXPECT_EQ(htlUtils::DueParent(255), "00000000-0000-0000-0000-0000000000FF");
    // This id has bits set above the low 48, so it does not fit in the twelve digits of the key's
    // last group. The round trip shows that no high bit is lost on the way there or back.
    const Int64 far = (Int64(0x7ABC) << 48) | 0x123456789ABCLL;
    EXPECT_EQ(htlUtils::DueOfParent(htlUtils::DueParent(far)), far);
    // Four texts that are no due key: nothing at all, a G where a hex digit belongs, a digit set
    // in the leading part that a due key keeps at zero, and an ordinary UUID. The answer is 0 for
    // each, without an exception.
    for (const char* other : {"", "00000000-0000-0000-0000-0000000000FG", "10000000-0000-0000-0000-0000000000FF",
                              "6f1c4b8e-2d3a-4f5b-9c7d-1e2f3a4b5c6d"})
        EXPECT_EQ(htlUtils::DueOfParent(other), 0) << other;
}

TEST_F(ThtlAgentTest, TheAgentIsOpenWhileTheSessionIsWithPriority600) {
    EXPECT_EQ(ThtlAgent::Priority(), 600);
    EXPECT_EQ(htlClasses::htlAgent(), &Hotel());
    // The argument stands for the clock in milliseconds, so the test moves time on without
    // waiting. This first call at 1 fills the cache from the row that BeforeLogIn wrote.
    EXPECT_EQ(Hotel().Options(1)->DueMuniment, 32);
    Run("update \"Registry\" set \"RegValue\" = '{\"DueMuniment\": 36}' where \"RegGuid\" = 'Hotels'");
    // A call counts as a use and starts the waiting time again. The next call is 15002 - 5001 =
    // 10001 ms after this one, just over ten seconds, and only then is the changed row read.
    EXPECT_EQ(Hotel().Options(5001)->DueMuniment, 32) << "5 s later: the cache";
    EXPECT_EQ(Hotel().Options(15002)->DueMuniment, 36) << "10.001 s after the last use: the row";
}

TEST_F(ThtlAgentTest, ThePricesComeFromTheClassesTheContractsAndTheRoomClassInTheCurrency) {
    ThtlAgent& hotel = Hotel();
    // Nothing is on record for these ids, and the answer is a zero amount and not an error.
    // Callers therefore have to take zero as "no price".
    EXPECT_EQ(hotel.LookupClassPrice(0, 0, 0, 7), Currency());
    // Room 1101 is of class 1, and the price row for booking class 1, room class 1 and currency 1
    // answers directly with 345.
    EXPECT_EQ(hotel.LookupRoomPrice(1101, 1, 1), WriterMoney("345"));
    // Room 1102 is of class 2, which has no price row, so the class's own 375 is taken and
    // converted: 375 / 3.75 = 100 in currency 2. Currency 0 on the next line has no rate to
    // convert by and gives zero.
    EXPECT_EQ(hotel.LookupRoomPrice(1102, 1, 2), WriterMoney("100")) << "375 riyals at 3.75 a dollar";
    EXPECT_EQ(hotel.LookupRoomPrice(1102, 1, 0), Currency());
    EXPECT_EQ(hotel.LookupAccPrice(0, 0, 0, 0), Currency());
    // Three contracts of one account and currency: the first is in force at 300, the second is
    // newer and in force at 1,250.75, the third was created last but ended twenty days ago. A
    // look-up that sorted by creation alone would answer 999. The second price also carries a
    // thousands comma that has to be read.
    Run("insert into \"BokContracts\" (\"BkcntAccount\", \"BkcntCur\", \"BkcntFromDate\", \"BkcntToDate\", \"BkcntItems\", "
        "\"BkcntCreateDate\") values (501, 1, current_date - 10, current_date + 10, '{\"rows\": [{\"cells\": [{\"name\": "
        "\"RomClass\", \"data\": 1}, {\"name\": \"BokClass\", \"data\": 1}, {\"name\": \"Price\", \"text\": \"300\"}]}]}', "
        "now() - interval '1 day'), (501, 1, current_date - 1, current_date + 1, '{\"rows\": [{\"cells\": [{\"name\": "
        "\"RomClass\", \"data\": 1}, {\"name\": \"BokClass\", \"data\": 1}, {\"name\": \"Price\", \"text\": \"1,250.75\"}]}]}', "
        "now()), (501, 1, current_date - 30, current_date - 20, '{\"rows\": [{\"cells\": [{\"name\": \"RomClass\", \"data\": "
        "1}, {\"name\": \"BokClass\", \"data\": 1}, {\"name\": \"Price\", \"text\": \"999\"}]}]}', now() + interval '1 day')");
    EXPECT_EQ(hotel.LookupAccPrice(501, 1, 1, 1), WriterMoney("1250.75")) << "the newest active line";
    // No contract line matches the 2, and the answer is zero. The look-up does not fall back to
    // the class prices or convert from the contract it does have.
    EXPECT_EQ(hotel.LookupAccPrice(501, 2, 1, 1), Currency());
}

TEST_F(ThtlAgentTest, ThePaymentKindsAreTheAllowedOnesTheListNamesExactly) {
    // Kind 2 is a payment kind too and its digit occurs inside "12", so it would come out of the
    // list below if ids were searched without their brackets.
    for (const char* sql : {"insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", "
                            "\"MunNumber\", \"MunCategory\", \"MunOptions\") values (1, 'سند قبض', 'DebitPayments', false, "
                            "0, '', ''), (2, 'سند صرف', 'CreditPayments', false, 0, '', ''), (12, 'سند قبض نزلاء', "
                            "'DebitPayments', false, 0, '', '')"})
        Run(sql);
    // The rows were inserted after the log-in had read the kinds, so the session's list has to be
    // loaded again before it can answer with them.
    Session->Muniments().Reload();
    std::string names;
    for (const TCustomMunimentItem* kind : Hotel().EnumPayMuniments("[1][12]"))
        names += std::to_string(kind->ID()) + " ";
    EXPECT_EQ(names, "1 12 ");
    // An empty list allows no payment kind at all; it does not mean that all are allowed.
    EXPECT_TRUE(Hotel().EnumPayMuniments("").empty());
}

TEST_F(ThtlAgentTest, ABookingsEntriesAndAContractAreReadByTheirUIDs) {
    const std::string booking = Book();
    const std::string due = Due(booking, "2026-03-01");
    TManagedParamsArray entries = Hotel().EnumEntries(booking);
    // One entry is the 'Service' that the registration made by itself, the other the due added
    // here. The service comes first, then the due.
    ASSERT_EQ(entries.Count(), 2);
    EXPECT_EQ(entries.Data(0, "BkenGuid").AsString(), "Service");
    EXPECT_EQ(entries.Data(1, "BkenUID").AsString(), due);
    EXPECT_EQ(entries.Data(1, "BkenGuid").AsString(), "Due");
    // An empty UID and a text that is no UUID at all both give an empty result. Neither may raise
    // a database error, because screens ask with whatever key they hold.
    EXPECT_TRUE(Hotel().EnumEntries("").empty());
    EXPECT_TRUE(Hotel().EnumBookings("no-such-group").empty());

    const std::string contract = Read(
        "insert into \"BokContracts\" (\"BkcntAccount\", \"BkcntCur\", \"BkcntFromDate\", \"BkcntToDate\", "
        "\"BkcntNote\") values (501, 2, current_date, current_date + 30, 'عقد شركة النور') returning \"BkcntUID\"");
    // Beside the contract's own columns the row carries the names of its account and currency, so
    // a form can show them without a second look-up.
    TManagedParams row = Hotel().LookupContract(contract);
    EXPECT_EQ(row.GetData("BkcntUID").AsString(), contract);
    EXPECT_EQ(row.GetData("AccName").AsString(), "شركة النور للتجارة");
    EXPECT_EQ(row.GetData("CurName").AsString(), "دولار");
    EXPECT_EQ(row.GetData("BkcntNote").AsString(), "عقد شركة النور");
    // For an empty or unknown UID the result has no fields. Count() of 0 is how a caller tells
    // that there is no such contract.
    EXPECT_EQ(Hotel().LookupContract("").Count(), 0);
    EXPECT_EQ(Hotel().LookupContract("no-such-contract").Count(), 0);
}

TEST_F(ThtlAgentTest, TheFirstUnbilledNightIsTheMinimumDueDateElseNow) {
    const TDateTime before = rtl::Now();
    const TDateTime none = Hotel().MinDueDate();
    // TDateTime counts in days, so 1.0 / 86400 is one second. That margin absorbs rounding between
    // the clock readings and the agent's answer; with no booking on record the answer lies between
    // the two.
    EXPECT_GE(none.Value, before.Value - 1.0 / 86400);
    EXPECT_LE(none.Value, rtl::Now().Value + 1.0 / 86400);
    const std::string booking = Book();
    Due(booking, "2026-03-01");
    // A due on 1 March settles that night even though no bill has been written for it, so 2 March
    // becomes the earliest open one.
    EXPECT_EQ(rtl::FormatDateTime("yyyy-mm-dd", Hotel().MinDueDate()), "2026-03-02");
    // Two nights of the stay are still open. An empty booking UID has none and must not be
    // answered from the firm's other bookings.
    EXPECT_TRUE(Hotel().BokHasDues(booking));
    EXPECT_FALSE(Hotel().BokHasDues(""));
}

TEST_F(ThtlAgentTest, EachDueBecomesOneBillOfExactMoneyWithItsVoucherAndIsRewrittenNotDoubled) {
    const std::string booking = Book();
    const std::vector<std::string> dues = ThreeNights(booking);
    // The overload with a document id bills the dues under that document and gives the bills' ids
    // in the order of the dues, which lets the loop below compare bills[i] with dues[i].
    const std::vector<Int64> bills = Hotel().WriteDueBills(Transaction(), kDueDocument);
    ASSERT_EQ(bills.size(), 3u);
    const std::string code = Read("select \"BokCode\" from \"Bookings\" where \"BokUID\" = '" + booking + "'");
    const std::string bokJournal = Read("select \"BokJournal\" from \"Bookings\" where \"BokUID\" = '" + booking + "'");
    for (size_t i = 0; i < bills.size(); ++i) {
        SCOPED_TRACE(i);
        const std::string id = std::to_string(bills[i]);
        // Each due's bill takes the due kind 32, the document as "BilRefID", the booking as
        // "BilRefUID", account and guest, the booking's code as document and the room's name in
        // brackets as note. Its date is the night's own, so the bill at index 1 is dated 2 March.
        EXPECT_EQ(Read("select row(\"BilMuniment\", \"BilRefID\", \"BilRefUID\", \"BilAccount\", \"BilSubAccount\", "
                       "\"BilDoc\", \"BilNote\", \"BilDate\"::date)::text from \"Bills\" where \"BilID\" = " +
                       id),
                  "(32,255," + booking + ",501,41," + code + ",[101],2026-03-0" + std::to_string(i + 1) + ")")
            << "the guest is the bill's sub-account, as on its voucher's lines";
        // The amount of 115 holds its tax: 115 / 1.15 = 100 is the price and 15 the tax, kept with
        // a minus sign on a sale. The last figure is the quantity of one night.
        EXPECT_EQ(Read("select row(\"BtmElement\", \"BtmPrice\", \"BtmDiscount\", \"BtmTax\", \"BtmCredit\")::text from "
                       "\"BilItems\" where \"BtmMaster\" = " + id),
                  "(62,100,0,-15.0000,1.0000)");
        // The voucher lines hang on the bill's own journal. Debit and credit both have to come to
        // the full 115, tax included.
        EXPECT_EQ(Read("select sum(\"ItmDebit\") || '/' || sum(\"ItmCredit\") from \"VouItems\" i join \"Bills\" b on "
                       "b.\"BilJournal\" = i.\"ItmJournal\" where b.\"BilID\" = " + id),
                  "115/115");
        EXPECT_EQ(Read("select \"JurParent\" from \"Journals\" j join \"Bills\" b on b.\"BilJournal\" = j.\"JurID\" where "
                       "b.\"BilID\" = " + id),
                  bokJournal)
            << "the bill's own journal under the booking's";
        // The due is written back with the bill's id and kind. This link is what lets a later call
        // find the bill and rewrite it instead of adding another.
        EXPECT_EQ(Read("select \"BkenRefID\" || '/' || \"BkenRefMuniment\" from \"BokEntries\" where \"BkenUID\" = '" +
                       dues[i] + "'"),
                  id + "/32");
    }
    // The options name descriptor 5 for the room, and each bill stores the room's id under it
    // once: three bills, three values of 1101.
    EXPECT_EQ(Read("select string_agg(\"DscdValue\", ',') || '/' || count(*) from \"DscData\" where \"DscdGuid\" = 'Bills' "
                   "and \"DscdDescriptor\" = 5"),
              "1101,1101,1101/3");

    // Doubling the due's amount gives the rewrite something to show: 230 / 1.15 = 200 must replace
    // the price of 100 on the bill that is already there.
    Read("update \"BokEntries\" set \"BkenCurDebit\" = 230 where \"BkenUID\" = '" + dues[1] + "' returning 1");
    // The overload with a due's UID bills that due alone. The id it returns is the old bill's, so
    // the references to the bill stay good.
    EXPECT_EQ(Ids(Hotel().WriteDueBills(Transaction(), dues[1])), std::to_string(bills[1]));
    EXPECT_EQ(Read("select \"BtmPrice\" from \"BilItems\" where \"BtmMaster\" = " + std::to_string(bills[1])),
              "200");
    EXPECT_EQ(Read("select (select count(*) from \"Bills\" where \"BilRefID\" = 255) || '/' || (select count(*) from "
                   "\"DscData\" where \"DscdGuid\" = 'Bills')"),
              "3/3")
        << "a rewrite adds no bill and no second room value";
    // The explicit types choose the two overloads. An empty due UID and document 0 both write
    // nothing; they do not reach for dues that stand under no document.
    EXPECT_TRUE(Hotel().WriteDueBills(Transaction(), std::string()).empty());
    EXPECT_TRUE(Hotel().WriteDueBills(Transaction(), Int64(0)).empty());
}

// The new bills of a call are written together, beside the billed dues it
// rewrites one by one: each due still gets its own bill, voucher, journal
// under the booking's and room value, in the dues' order.
TEST_F(ThtlAgentTest, ANewNightBesideBilledOnesGetsItsOwnBillAndTheBilledAreRewrittenInPlace) {
    const std::string booking = Book();
    std::vector<std::string> dues = ThreeNights(booking);
    const std::vector<Int64> first = Hotel().WriteDueBills(Transaction(), kDueDocument);
    ASSERT_EQ(first.size(), 3u);
    // One billed due changes its amount and one new night is added, so the next call has to
    // rewrite three bills and create a fourth in the same pass.
    Read("update \"BokEntries\" set \"BkenCurDebit\" = 230 where \"BkenUID\" = '" + dues[1] + "' returning 1");
    // The amount does not divide evenly by 1.15, which puts the rounding of price and tax to the
    // test: 1234567.89 / 1.15 is 1073537.29565..., kept as 1073537.2957.
    dues.push_back(Due(booking, "2026-03-04", "1234567.89"));
    const std::vector<Int64> second = Hotel().WriteDueBills(Transaction(), kDueDocument);
    ASSERT_EQ(second.size(), 4u);
    EXPECT_EQ(std::vector<Int64>(second.begin(), second.begin() + 3), first) << "the billed dues keep their bills";
    // The new bill comes last in the list and has the higher id, while the ids before it are the
    // old ones. A delete and insert would have given new ids to all four.
    EXPECT_GT(second[3], first[2]);
    const std::string bokJournal = Read("select \"BokJournal\" from \"Bookings\" where \"BokUID\" = '" + booking + "'");
    const char* const prices[] = {"100", "200", "100", "1073537.2957"};
    for (size_t i = 0; i < second.size(); ++i) {
        SCOPED_TRACE(i);
        const std::string id = std::to_string(second[i]);
        // Price and tax together must be the due's amount to the last decimal. For the fourth
        // night the tax has to be 161030.5943, what is left of the amount; 15 % of the rounded
        // price rounds to 161030.5944, and the sum would be 0.0001 too high.
        EXPECT_EQ(Read("select i.\"BtmPrice\" || '/' || (i.\"BtmPrice\" - i.\"BtmTax\" = e.\"BkenCurDebit\") from "
                       "\"BilItems\" i "
                       "join \"BokEntries\" e on e.\"BkenRefID\" = i.\"BtmMaster\" where i.\"BtmMaster\" = " +
                       id),
                  std::string(prices[i]) + "/true")
            << "the price and its tax make the night's amount";
        // The query compares the sums inside the database, so no rounding by text can hide a
        // difference. Grouping by the due's amount is what lets it stand beside the two sums.
        EXPECT_EQ(Read("select (sum(\"ItmDebit\") = \"BkenCurDebit\" and sum(\"ItmDebit\") = sum(\"ItmCredit\"))::text "
                       "from \"VouItems\" i join "
                       "\"Bills\" b on b.\"BilJournal\" = i.\"ItmJournal\" join \"BokEntries\" e on e.\"BkenRefID\" = "
                       "b.\"BilID\" "
                       "where b.\"BilID\" = " +
                       id + " group by e.\"BkenCurDebit\""),
                  "true")
            << "the voucher posts the night's amount, balanced";
        // The journal of the new bill and those of the rewritten ones all have the booking's
        // journal as parent, so the whole stay can be read from one journal.
        EXPECT_EQ(
            Read("select \"JurParent\" from \"Journals\" j join \"Bills\" b on b.\"BilJournal\" = j.\"JurID\" where "
                 "b.\"BilID\" = " +
                 id),
            bokJournal);
        EXPECT_EQ(Read("select \"BkenRefID\" || '/' || \"BkenRefMuniment\" from \"BokEntries\" where \"BkenUID\" = '" +
                       dues[i] + "'"),
                  id + "/32");
        // A rewrite must not leave a second room value beside the old one, nor may the new bill go
        // without: each bill has one value, room 1101.
        EXPECT_EQ(Read("select count(*) || '/' || min(\"DscdValue\") from \"DscData\" where \"DscdGuid\" = 'Bills' and "
                       "\"DscdID\" = " +
                       id),
                  "1/1101");
    }
    // Counting the vouchers through the bills' journals shows that the rewrite left no second
    // voucher behind: four bills, four vouchers.
    EXPECT_EQ(
        Read("select (select count(*) from \"Bills\" where \"BilRefID\" = 255) || '/' || (select count(*) from "
             "\"Vouchers\" v join \"Bills\" b on b.\"BilJournal\" = v.\"VouJournal\" where b.\"BilRefID\" = 255)"),
        "4/4");
}

TEST_F(ThtlAgentTest, CancelledDuesOrNoDueKindWriteNothing) {
    const std::string booking = Book();
    const std::vector<std::string> dues = ThreeNights(booking);
    // CancelDue answers with the booking's UID, which a caller can use to refresh what it shows of
    // that booking. An empty answer means that there was no such due.
    for (const std::string& due : dues)
        EXPECT_EQ(Hotel().CancelDue(Transaction(), due, "خطأ في الإدخال"), booking);
    // Each cancellation is logged as an action of its own, so three dues leave three 'CancelEntry'
    // rows, and the one distinct note shows that the reason was passed on to each unchanged.
    EXPECT_EQ(Read("select count(*) || '/' || count(distinct \"BkactNote\") || '/' || min(\"BkactNote\") from "
                   "\"BokActions\" where \"BkactGuid\" = 'CancelEntry'"),
              "3/1/خطأ في الإدخال");
    // A cancelled due keeps its row and only goes to state -1. The rows are still there afterwards
    // for the billing to pass over.
    EXPECT_EQ(Read("select string_agg(\"BkenState\"::text, ',') from \"BokEntries\" where \"BkenGuid\" = 'Due'"),
              "-1,-1,-1");
    // An entry that does not exist is no error: the answer is empty. The text is not even a UUID,
    // and that must not raise one either.
    EXPECT_EQ(Hotel().CancelDue(Transaction(), "no-such-entry", "x"), "");
    EXPECT_TRUE(Hotel().WriteDueBills(Transaction(), kDueDocument).empty());

    // A live due is needed here: with the cancelled ones alone an empty result would say nothing
    // about the due kind.
    const std::string again = Due(booking, "2026-03-01");
    // The options now name 99 as the due kind. The due stays unbilled; it does not get a bill of a
    // kind that is not there, and the call does not throw.
    Read("update \"Registry\" set \"RegValue\" = '{\"DueMuniment\": 99}' where \"RegGuid\" = 'Hotels' returning 1");
    EXPECT_TRUE(Hotel().WriteDueBills(Transaction(), again).empty());
    EXPECT_EQ(Read("select count(*) from \"Bills\" where \"BilRefID\" = 255"), "0");
}

TEST_F(ThtlAgentTest, ACancelledBilledDueTakesItsBillVoucherAndJournalAndLeavesTheBookings) {
    const std::string booking = Book();
    const std::vector<std::string> dues = ThreeNights(booking);
    const std::vector<Int64> bills = Hotel().WriteDueBills(Transaction(), kDueDocument);
    ASSERT_EQ(bills.size(), 3u);
    // The journal's id has to be read before the cancellation, because the bill's row that names
    // it is gone afterwards.
    const std::string journal = Read("select \"BilJournal\" from \"Bills\" where \"BilID\" = " + std::to_string(bills[0]));
    EXPECT_EQ(Hotel().CancelDue(Transaction(), dues[0], "ملغاة"), booking);
    // The four figures are the cancelled due's bill, the lines on its journal, the booking's own
    // journal and the bills left under the document. "0/0/1/2" means that the first two went,
    // while the journal above them and the other two nights' bills stayed.
    EXPECT_EQ(Read("select (select count(*) from \"Bills\" where \"BilID\" = " + std::to_string(bills[0]) +
                   ") || '/' || (select count(*) from \"VouItems\" where \"ItmJournal\" = " + journal +
                   ") || '/' || (select count(*) from \"Journals\" j join \"Bookings\" b on b.\"BokJournal\" = j.\"JurID\" "
                   "where b.\"BokUID\" = '" + booking + "') || '/' || (select count(*) from \"Bills\" where \"BilRefID\" = "
                   "255)"),
              "0/0/1/2");
}

TEST_F(ThtlAgentTest, AFailingBillUnderTheCallersRollbackLeavesNone) {
    const std::string booking = Book();
    ThreeNights(booking);
    // The trigger lets the bills of 1 and 2 March through and refuses the one of 3 March, so the
    // failure comes from within a run of three bills and not from a call that had nothing to do.
    Run("create function fnTestRefuseThirdNight() returns trigger as $$ begin if new.\"BilDate\"::date = '2026-03-03' "
        "then raise exception 'the third night is refused'; end if; return new; end; $$ language plpgsql");
    Run("create trigger trgTestRefuseThirdNight before insert on \"Bills\" for each row execute procedure "
        "fnTestRefuseThirdNight()");
    // The caller's TRExecute is what undoes the work: it rolls back on the exception and passes it
    // on. Called without it, WriteDueBills would leave the decision about the transaction to
    // whoever holds it.
    EXPECT_THROW(prmDB::TRExecute(Transaction(), [&] { (void)Hotel().WriteDueBills(Transaction(), kDueDocument); }),
                 Exception);
    // Both halves have to be undone together. A due that kept a "BkenRefID" to a bill that was
    // rolled back would look billed and yet have none.
    EXPECT_EQ(Read("select (select count(*) from \"Bills\" where \"BilRefID\" = 255) || '/' || (select count(*) from "
                   "\"BokEntries\" where \"BkenRefID\" is not null)"),
              "0/0");
}

TEST_F(ThtlAgentTest, ASecondSessionBillingTheSameDueRewritesTheFirstOnesBill) {
    const std::string booking = Book();
    const std::string due = Due(booking, "2026-03-01");
    const std::vector<Int64> first = Hotel().WriteDueBills(Transaction(), due);
    ASSERT_EQ(first.size(), 1u);
    // Another log-in gives a session with nothing remembered from the first billing. The bill can
    // then be found only through the link kept on the due's row.
    LogInAlone(vqetest::sAdminName, vqetest::sAdminPassword);
    const std::vector<Int64> second = Hotel().WriteDueBills(Transaction(), due);
    EXPECT_EQ(Ids(second), Ids(first));
    EXPECT_EQ(Sql("select count(*) from \"Bills\" where \"BilRefUID\" = '" + booking + "'"), "1");
}

// Another session bills the due while this one selects it: this one waits
// for that session's lock on the due, then rewrites the bill it wrote.
TEST_F(ThtlAgentTest, ADueAnotherSessionIsBillingIsWaitedForAndItsBillRewrittenNotDoubled) {
    const std::string booking = Book();
    const std::string due = Due(booking, "2026-03-01");
    // Two more connections are needed. One holds the lock on the due, the other watches, since
    // this session is blocked while it waits, and PostgreSQL shows a transaction that stays open
    // the same picture of pg_stat_activity for as long as it lasts.
    std::unique_ptr<TprmPGConnection> other = Firm.Connect();
    std::unique_ptr<TprmPGConnection> watcher = Firm.Connect();
    std::unique_ptr<TkvcSQLTransaction> billing = other->CreateTransaction();
    billing->Start();
    // Runs a statement in the other session's open transaction and gives the first column of its
    // first row. A statement without rows gives "", so the lambda serves locks and updates as well
    // as "returning".
    const auto inOther = [&](const std::string& vSQL) {
        std::unique_ptr<TkvcSQLCommand> command = billing->CreateCommand(vSQL);
        return command->Execute(true) && !command->Done() ? kvFields::ReadAsString(command->Fields()->Items(0))
                                                          : std::string();
    };
    // The row lock is held until the transaction ends. It is the only thing that makes
    // WriteDueBills wait below, as the rows written next are not visible to it before the commit.
    inOther("select 1 from \"BokEntries\" where \"BkenUID\" = '" + due + "' for update");
    // The other session's bill is only a header without lines. That makes the rewrite visible at
    // the end, when the same bill has one line.
    const std::string theirs =
        inOther("insert into \"Bills\" (\"BilMuniment\", \"BilDate\", \"BilAccount\", \"BilRefUID\") values (32, "
                "'2026-03-01', 501, '" + booking + "') returning \"BilID\"");
    inOther("update \"BokEntries\" set \"BkenRefID\" = " + theirs + ", \"BkenRefMuniment\" = 32 where \"BkenUID\" = '" +
            due + "' returning 1");
    // The flag is set by the helper thread and read by both threads, hence atomic. It also tells a
    // real wait from a billing that merely happened to run after the commit.
    std::atomic<bool> waited{false};
    // A thread has to do the commit, because the main one is inside WriteDueBills and cannot go on
    // until the lock is released.
    std::thread release([&] {
        // The other session commits once this one waits on its lock (20 s at most).
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline && !waited) {
            // A backend that waits for a row lock reports 'Lock' as its wait event type. Asking
            // for it replaces a fixed pause, which would be too short on a slow machine and wasted
            // time on a fast one.
            waited = vqetest::Scalar(*watcher, "select count(*) from pg_stat_activity where datname = current_database() "
                                               "and wait_event_type = 'Lock'") != "0";
            if (!waited) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // The commit stands after the loop and runs whether a waiter was seen or not. If none
        // appears the test ends with a failed expectation on the flag after twenty seconds and
        // does not hang.
        billing->Commit();
    });
    const std::vector<Int64> ours = Hotel().WriteDueBills(Transaction(), due);
    // The join comes before the expectations: a thread object that is destroyed while still
    // joinable ends the program.
    release.join();
    EXPECT_TRUE(waited) << "this session waited for the other's lock on the due";
    EXPECT_EQ(Ids(ours), theirs) << "the other session's bill is rewritten";
    // Bill 900 is left out of the count; apart from it there must be a single bill, and it belongs
    // to the booking.
    EXPECT_EQ(Read("select count(*) || '/' || min(\"BilRefUID\") from \"Bills\" where \"BilID\" <> 900"), "1/" + booking);
    // Their header had no line and now has one, so the bill was filled in by this session and was
    // not merely returned as found.
    EXPECT_EQ(Read("select count(*) from \"BilItems\" where \"BtmMaster\" = " + theirs), "1");
}

TEST_F(ThtlAgentTest, ASaleOfTheBookingIsOneBillInItsCurrency) {
    const std::string booking = Book();
    TManagedParams params;
    // The values are given as text whatever their type, so the sale also has to read ids, the rate
    // and the price from strings. The date alone is set as a date.
    for (const auto& [name, value] : std::vector<std::pair<const char*, std::string>>{
             {"BilMuniment", "32"}, {"BilCur", "2"}, {"BilEqu", "3.75"}, {"BtmElement", "62"}, {"BtmPrice", "115"},
             {"BtmDiscountRate", "10"}, {"BtmNote", "غسيل ملابس"}, {"BkstUID", booking}, {"BkstAccount", "501"},
             {"BkstGuest", "41"}, {"BkstRoom", "1101"}, {"BkstRomName", "101"}, {"BokCode", "B-7"}})
        params.GetData(name).SetAsString(value);
    params.GetData("BilDate").SetAsDateTime(stctest::WriterDay(5));
    // Writes the bill with its voucher and gives the new bill's id; 0 stands for no sale.
    const Int64 bill = htlUtils::BokCreateSale(Transaction(), params);
    ASSERT_NE(bill, 0);
    const std::string id = std::to_string(bill);
    // Currency and rate are those passed in, not the firm's own. "BilDoc" is the code given in the
    // parameters, B-7, and is not read from the booking again; the note is the room's name in
    // brackets.
    EXPECT_EQ(
        Read("select row(\"BilCur\", \"BilEqu\", \"BilRefUID\", \"BilDoc\", \"BilNote\", \"BilSubAccount\")::text "
             "from \"Bills\" where \"BilID\" = " +
             id),
        "(2,3.75," + booking + ",B-7,[101],41)")
        << "the guest is the sale's sub-account";
    // The price of 115 holds its tax, so 100 is stored. The discount of 10 % is -10, and the tax
    // is taken from what is left: 15 % of 90 is 13.5.
    EXPECT_EQ(Read("select row(\"BtmPrice\", \"BtmDiscount\", \"BtmTax\", \"BtmNote\")::text from \"BilItems\" where "
                   "\"BtmMaster\" = " + id),
              "(100,-10,-13.5000,\"غسيل ملابس\")");
    // What the guest owes is 100 - 10 + 13.5 = 103.5 in the bill's currency, and the voucher posts
    // it in the local one: 103.5 x 3.75 = 388.125, kept to the third decimal.
    EXPECT_EQ(Read("select sum(\"ItmDebit\") from \"VouItems\" i join \"Bills\" b on b.\"BilJournal\" = i.\"ItmJournal\" "
                   "where b.\"BilID\" = " + id),
              "388.125")
        << "103.50 dollars at 3.75";
    // Without an element there is nothing to sell. The call gives 0 and does not write a bill
    // without a line.
    params.GetData("BtmElement").SetAsInteger(0);
    EXPECT_EQ(htlUtils::BokCreateSale(Transaction(), params), 0);
}

TEST_F(ThtlAgentTest, TheBookingsInformationPanelShowsItsCodeGuestAndActivities) {
    const std::string booking = Book();
    TBokInfoProvider provider;
    std::unique_ptr<TInfoItems> items = provider.FillInfo(booking);
    ASSERT_NE(items, nullptr);
    // The panel has ten fixed items, the last of them the caption of the activities. The check has
    // to stop the test when there are fewer, because the items are read by index below.
    ASSERT_GE(items->Count(), 10);
    EXPECT_EQ(items->Items(0).Value, Read("select \"BokCode\" from \"Bookings\""));
    EXPECT_EQ(items->Items(1).Value, "محمد العتيبي");
    EXPECT_EQ(items->Items(7).Value, "0");
    EXPECT_TRUE(items->Items(9).IsCaption);
    EXPECT_EQ(items->Items(9).Color, 0xe0ffff);
    EXPECT_EQ(items->Count(), 10) << "no activity yet";
    // An unknown booking gives an empty list, not a null pointer, so a caller may ask for Count()
    // without checking first.
    EXPECT_EQ(provider.FillInfo("no-such-booking")->Count(), 0);

    // An activity written under the booking, as its activities list writes it, shows under the caption.
    const TvqeActivityData data = Hotel().BokActivityData(booking);
    ASSERT_TRUE(data.IsValid());
    EXPECT_EQ(std::to_string(data.ID), Read("select \"BokID\" from \"Bookings\""));
    TActivitiesRec activity;
    // All three keys are copied into the record. The panel and the session's own list of
    // activities look for it in different ways, and with one key left out one of the two would not
    // find it.
    activity.Guid = data.Guid;
    activity.RefUID = data.UID;
    activity.RefID = data.ID;
    activity.Name = "اتصال بالنزيل";
    activity.Note = "طلب سرير إضافي للجناح";
    Session->WriteActivity(activity);
    // FillInfo reads the booking afresh each time. The list filled earlier does not change by
    // itself, so it is replaced before counting again.
    items = provider.FillInfo(booking);
    ASSERT_EQ(items->Count(), 11);
    EXPECT_EQ(items->Items(10).Name, "اتصال بالنزيل");
    EXPECT_EQ(items->Items(10).Value, "طلب سرير إضافي للجناح");
    // The database function behind the panel gives the activity inside its JSON as well, so
    // clients that call it directly see the same list.
    EXPECT_EQ(Read("select fnBokInfo('" + booking + "')::jsonb->'Activities'->0->>'ActvName'"), "اتصال بالنزيل");
    EXPECT_EQ(Session->EnumActivities("Bookings", data.ID).size(), 1u) << "the actions dialog's links find it too";
}

TEST_F(ThtlAgentTest, TheHotelKindsCarryTheirGuidsGroupAndOption) {
    std::unique_ptr<ThtlReceptionMuniment> reception = rtl::New<ThtlReceptionMuniment>();
    EXPECT_EQ(reception->Guid(), "htlReception");
    EXPECT_EQ(reception->Group(), "Hotels");
    EXPECT_EQ(reception->ReportName(), "repPrintReception");
    EXPECT_TRUE(reception->Options()->GetAsBoolean("MnoIsHotel"));
    // The names are looked up from the ids: kind 32 gives the name of the firm's sale kind, while
    // the payment kind, which was not set, gives an empty name and no error.
    reception->SetSaleMuniment(32);
    EXPECT_EQ(reception->SaleMunName(), "فاتورة مبيعات");
    EXPECT_EQ(reception->PayMunName(), "");
    std::unique_ptr<ThtlBillMuniment> bill = rtl::New<ThtlBillMuniment>();
    EXPECT_EQ(bill->Guid(), "htlBill");
    EXPECT_EQ(bill->GetDirection(), -1) << "a hotel bill charges the guest as a sale does";
    // The option's name is written here as "MnoIshtl" and differs from the reception kind's
    // "MnoIsHotel". It is stored with the kinds and searched by its text, so the two must not be
    // exchanged.
    EXPECT_TRUE(bill->Options()->GetAsBoolean("MnoIshtl"));
}

// ---- the pickers

// The ids a look-up's statement gives, in its order.
std::vector<std::string> LookupRows(TkvcSQLTransaction& vTR, TprmLookupEdit& vEdit, const char* vField) {
    TSQLGather gather;
    // The editor adds its own tables, columns and conditions to the gathered statement. Running
    // what comes out tests the very filter the picker works with, without opening its drop-down
    // list.
    vEdit.GatherSQL(gather);
    std::unique_ptr<TkvcSQLCommand> command = vTR.CreateCommand(gather.MakeSelectSQL().str());
    std::vector<std::string> rows;
    // A result can end in two ways, by a call that answers false or by Done(), and the loop
    // respects both, so an empty result reads no row.
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next())
        rows.push_back(kvFields::ReadAsString(command->Field(vField)));
    return rows;
}

TEST_F(ThtlAgentTest, TheRoomsPickerKeepsToItsClassAndClearsARoomOfAnother) {
    auto rooms = std::make_unique<THotelsEdit>();
    EXPECT_EQ(rooms->ChainGuid(), "htlRooms");
    const std::vector<std::string> all = LookupRows(Transaction(), *rooms, "ElmID");
    EXPECT_NE(std::find(all.begin(), all.end(), "1101"), all.end());
    EXPECT_NE(std::find(all.begin(), all.end(), "1102"), all.end());
    // A room has to be chosen before the class is set, because what is tested is how the class
    // treats a choice already made.
    rooms->SetData(1101);
    // The room belongs to class 1, so choosing that class must not make the user pick the room
    // again.
    rooms->SetHtlClass(1);
    EXPECT_EQ(rooms->Data(), 1101) << "a room of that class stays";
    rooms->SetHtlClass(2);
    EXPECT_EQ(rooms->Data(), 0) << "a room of class 1 is cleared when the class becomes 2";
    // The class narrows the list as well as clearing the choice: room 1101 is no longer offered
    // once class 2 is set.
    EXPECT_EQ(LookupRows(Transaction(), *rooms, "ElmID"), std::vector<std::string>{"1102"});

    auto classes = std::make_unique<ThtlRomClassesEdit>();
    classes->LoadFromRoom(0);
    EXPECT_EQ(classes->Data(), 0);
    // The class is found from the room's id and its name comes with it. Room 0 before it left the
    // editor empty and raised nothing.
    classes->LoadFromRoom(1102);
    EXPECT_EQ(classes->Data(), 2);
    EXPECT_EQ(classes->Text(), "جناح");
}

TEST_F(ThtlAgentTest, AGuestIsAddedFromThePickerOnlyByAUserAllowedToInsertGuests) {
    auto guests = std::make_unique<ThtlGuestsEdit>();
    EXPECT_EQ(guests->ChainGuid(), "htlGuests");
    EXPECT_EQ(guests->AddNewSeed(), "AddNewGuest") << "the administrator may";
    // The user is created with no rights at all, so what the editor still allows after the next
    // log-in is what it allows to anyone.
    AddUser("clerk", "{}");
    LogInAlone("clerk");
    // The same editor object is asked again and answers differently, so the right is looked up in
    // the session at the time of the call and is not fixed when the editor is made.
    EXPECT_EQ(guests->AddNewSeed(), "") << "a clerk without \"htlGuests.Insert\" may not";
}

TEST_F(ThtlAgentTest, TheGroupPickerTheStateAndEntryListsAndTheHotelBillKinds) {
    auto groups = std::make_unique<ThtlBokGroupsEdit>();
    // A value is put in first, so that the 0 expected after SetUData() shows a reset and not
    // merely an editor that was empty from the start.
    groups->SetData(7);
    groups->SetUData("0");
    EXPECT_EQ(groups->Data(), 0);
    // A UID that no group has clears the editor too, and its being no proper UUID does not raise
    // an error.
    groups->SetUData("no-such-group");
    EXPECT_EQ(groups->Data(), 0);

    auto states = rtl::New<ThtlBokStatesList>();
    states->LoadItems();
    // The list holds the seven booking states by their numbers, from -100 up to 400. It has no
    // line for "all", unlike the states box tested further down, which has eight lines.
    ASSERT_EQ(states->Count(), 7);
    EXPECT_EQ(states->ItemIndex(), -1) << "none selected";
    EXPECT_EQ(states->Items()->Items(0)->Tag(), -100);
    EXPECT_EQ(states->Items()->Items(6)->Tag(), 400);
    auto kinds = rtl::New<ThtlBkenGuidList>();
    kinds->LoadItems();
    ASSERT_EQ(kinds->Count(), 4);
    EXPECT_EQ(kinds->Items()->Items(1)->Name(), "Due");

    std::unique_ptr<ThtlBillMuniment> hotelBill = rtl::New<ThtlBillMuniment>();
    // A hotel bill kind is stored the way the firm keeps its kinds: the guid names the class and
    // VQLString() gives the options as text. SQLStr puts that text into quotes, since it may hold
    // some itself.
    Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
        "\"MunCategory\", \"MunOptions\") values (61, 'فاتورة فندق', 'htlBill', false, 0, '', " +
        prmSQL::SQLStr(hotelBill->VQLString()).str() + ")");
    Session->Muniments().Reload();
    auto bills = rtl::New<ThtlBillsMunListBox>();
    bills->LoadItems();
    std::vector<Int64> tags;
    for (Integer i = 0; i < bills->Count(); ++i)
        if (bills->Items()->Items(i)->Tag() > 0) tags.push_back(bills->Items()->Items(i)->Tag());
    EXPECT_EQ(tags, std::vector<Int64>{61}) << "the hotel bill kind only, not the sale or purchase bills";
}

TEST_F(ThtlAgentTest, ABookingsActivitiesAreOpenedUnderItsUIDCodeAndGuest) {
    const std::string booking = Book();
    const std::string code = Read("select \"BokCode\" from \"Bookings\" where \"BokUID\" = '" + booking + "'");
    std::vector<TvqeActivityData> opened;
    // The procedure that opens the activities dialog is a global one held by reference. Putting a
    // recorder in its place lets the test see what would be opened, without a window.
    vqeDBCtrls::TManageActivitiesProc& manage = vqeDBCtrls::ManageActivitiesProc();
    const vqeDBCtrls::TManageActivitiesProc before = manage;
    manage = [&](TvqeSession&, const TvqeActivityData& vData) { opened.push_back(vData); };
    Hotel().BokManageActivity(booking);
    Hotel().BokManageActivity("");
    Hotel().BokManageActivity("no-such-booking");
    // The old procedure is put back before the first assertion. ASSERT_EQ leaves the test on
    // failure, and the recorder refers to a local vector that would then be gone.
    manage = before;
    ASSERT_EQ(opened.size(), 1u) << "nothing for no booking or an unknown one";
    EXPECT_EQ(opened[0].Guid, "Bookings");
    EXPECT_EQ(opened[0].UID, booking);
    EXPECT_EQ(opened[0].Text, prmStrings::MergeCode(code, "محمد العتيبي"));
    // This is the check behind the silent calls above: an unknown booking gives data that is not
    // valid, and nothing is opened for such data.
    EXPECT_FALSE(Hotel().BokActivityData("no-such-booking").IsValid());
}

TEST_F(ThtlAgentTest, TheBookingsInformationIsAskedForOnceTheCallerReturns) {
    // Collects the text of the information events and ignores all others. An event without
    // parameters is kept as an empty text, so it would still be counted.
    struct TInfoListener : IEventer {
        void ProcessEvent(const std::string& vName, const std::shared_ptr<IMiscParams>& vParams, bool&) override {
            if (vName == "evntShowInfo") Events.push_back(vParams != nullptr ? vParams->GetText() : std::string());
        }
        std::vector<std::string> Events;
    };
    // What earlier steps queued goes first.
    while (rtl::ProcessPending()) {
    }
    auto listener = std::make_shared<TInfoListener>();
    // The event engine is shared by the whole program, so the listener is added only for the span
    // of the call and taken out again below.
    prmEngines::Eventer()->Add(listener);
    Hotel().ShowBokInfo("6f1c4b8e-2d3a-4f5b-9c7d-1e2f3a4b5c6d");
    // The count is taken before the queue is run. It has to be 0 here: an event sent inside the
    // call would already have arrived.
    const size_t before = listener->Events.size();
    while (rtl::ProcessPending()) {
    }
    // The listener goes before the expectations are checked, so no later event can reach it
    // through the shared engine.
    prmEngines::Eventer()->Remove(listener.get());
    EXPECT_EQ(before, 0u) << "queued, not sent inside the call";
    // The parameters arrive as "name=value" lines, each ended by CR and LF. A receiver that splits
    // them must expect a line end after the last one too.
    EXPECT_EQ(listener->Events, std::vector<std::string>{"Name=Bookings\r\nUID=6f1c4b8e-2d3a-4f5b-9c7d-1e2f3a4b5c6d\r\n"});
}

// ---- the due items grid

TEST_F(ThtlAgentTest, TheBookingStatesBoxListsEveryStateWithAllFirstAndSelected) {
    auto box = std::make_unique<ThtlBokStatesBox>();
    box->RebuildItems();
    // The eight lines are the seven booking states with one more in front of them, tagged 0, that
    // stands for all.
    ASSERT_EQ(box->Items()->Count(), 8);
    EXPECT_EQ(box->ItemIndex(), 0) << "all states selected";
    EXPECT_EQ(box->Items()->Items(0)->Tag(), 0);
    EXPECT_EQ(box->Items()->Items(7)->Tag(), 400);
    EXPECT_EQ(box->Items()->Items(0)->Text(), htlConsts::BokStateTitle(0));
}

// The ticked lines charge their price less its discount, times the rate.
TEST_F(ThtlAgentTest, TheDueItemsTotalIsWhatTheTickedLinesChargeInTheLocalCurrency) {
    struct TLine {
        bool Checked;
        const char* Price;
        const char* DiscountRate;
        double Equ;
    };
    struct TTotalCase {
        const char* Name;
        std::vector<TLine> Lines;
        const char* Total;
    };
    // The cases, worked out: 100 x 3.75 + 10 = 385; 103.5 + 103.509 = 207.009, not rounded to two
    // decimals; a rate of 100 leaves nothing; the unticked 100 is not counted and 0.0001 x 3.75 =
    // 0.000375 is kept as 0.0004; the large amount has to come back to its last decimal.
    const TTotalCase cases[] = {
        {"two currencies", {{true, "100", "0", 3.75}, {true, "10", "0", 1}}, "385"},
        {"a discount", {{true, "115", "10", 1}, {true, "115.01", "10", 1}}, "207.009"},
        {"the whole discount", {{true, "115", "100", 1}}, "0"},
        {"unticked lines", {{false, "100", "0", 1}, {true, "0.0001", "0", 3.75}}, "0.0004"},
        {"money at the edge", {{true, "922337203685.4775", "0", 1}}, "922337203685.4775"},
    };
    for (const TTotalCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A grid is made for each case, so rows and ticks of the case before cannot enter the sum.
        auto grid = rtl::New<ThtlDueItemsGrid>();
        for (Integer row = 0; row < static_cast<Integer>(c.Lines.size()); ++row) {
            // The column setters write into the active row, so it has to be chosen before any cell
            // is set.
            grid->SetActiveRow(row);
            grid->CheckedCol->SetAsBoolean(c.Lines[row].Checked);
            grid->PriceCol->SetAsCurrency(WriterMoney(c.Lines[row].Price));
            grid->DiscountRateCol->SetAsCurrency(WriterMoney(c.Lines[row].DiscountRate));
            grid->EquCol->SetAsDouble(c.Lines[row].Equ);
        }
        EXPECT_EQ(grid->Total(), WriterMoney(c.Total));
    }
}

// A due document is written once from the unbilled nights; saving it again
// would drop its billed dues and leave their bills behind, so it is refused.
TEST_F(ThtlAgentTest, TheDueItemsGridWritesTheTickedNightsWithTheirBillsAndRefusesToRewriteThem) {
    const std::string booking = Book();
    // The discount stands on the service entry and not on the nights. The grid has to carry it
    // over to each night it lists.
    Run("update \"BokEntries\" set \"BkenDiscountRate\" = 10 where \"BkenGuid\" = 'Service'");
    const std::string service = Read("select \"BkenUID\" from \"BokEntries\" where \"BkenGuid\" = 'Service'");
    TManagedParams params;
    // "BkstUID" limits the list to this booking. Without it the grid would show the open nights of
    // all bookings.
    params.Force("BkstUID").SetAsString(booking);
    auto grid = rtl::New<ThtlDueItemsGrid>();
    grid->LoadDues(params);
    ASSERT_EQ(grid->RowCount(), 3);
    for (Integer row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        grid->SetActiveRow(row);
        EXPECT_TRUE(grid->CheckedCol->AsBoolean());
        EXPECT_EQ(rtl::FormatDateTime("yyyy-mm-dd", grid->DateCol->AsDateTime()), "2026-03-0" + std::to_string(row + 1));
        EXPECT_EQ(grid->RoomCol->AsData(), 1101);
        EXPECT_EQ(grid->GuestCol->AsString(), "محمد العتيبي");
        // Each row keeps the UID of the service it comes from. WriteGrid puts it into the due's
        // "BkenRefUID", and so a night that was written is not listed again.
        EXPECT_EQ(grid->RowParam(row, "BkenRefUID"), service);
    }
    // Each night is 115 less 10 %, that is 103.5, and three of them are 310.5. With the third
    // unticked the sum falls to 207.
    EXPECT_EQ(grid->Total(), WriterMoney("310.5")) << "three nights of 115.00 less 10 %";
    grid->SetActiveRow(2);
    grid->CheckedCol->SetAsBoolean(false);
    EXPECT_EQ(grid->Total(), WriterMoney("207"));

    // Writing the grid does both steps: it stores a due for each ticked night under the document
    // and has the bills written for them.
    grid->WriteGrid(kDueDocument, prmClasses::MakeParams());
    // The dues keep the full price of 115 with the rate of 10 beside it; the discount is not taken
    // off the stored amount. The last two values of each row say that the service link is right
    // and that a bill has been written.
    EXPECT_EQ(Read("select string_agg(row(\"BkenDate\"::date, \"BkenRoom\", \"BkenGuest\", \"BkenCurDebit\", "
                   "\"BkenDiscountRate\", \"BkenRefUID\" = '" + service + "', \"BkenRefID\" is not null)::text, ';' order "
                   "by \"BkenDate\") from \"BokEntries\" where \"BkenGuid\" = 'Due' and \"BkenParent\" = "
                   "'00000000-0000-0000-0000-0000000000FF'"),
              "(2026-03-01,1101,41,115.0000,10.0000,t,t);(2026-03-02,1101,41,115.0000,10.0000,t,t)")
        << "the ticked nights only, each billed";
    // The customer's lines show where the discount is applied: 2 x 103.5 = 207. Had the bills
    // ignored the rate, the sum would be 230.
    EXPECT_EQ(Read("select count(distinct b.\"BilID\") || '/' || trim_scale(sum(\"ItmDebit\")) from \"VouItems\" i "
                   "join \"Bills\" b on b.\"BilJournal\" = i.\"ItmJournal\" where b.\"BilRefID\" = 255 and "
                   "\"ItmAccount\" = 501"),
              "2/207")
        << "each bill charges the night less its discount";
    // Loading again asks the database which nights are still open, so the two written nights are
    // gone from the list and the one left unticked remains.
    grid->LoadDues(params);
    EXPECT_EQ(grid->RowCount(), 1) << "the third night is still to be billed";

    // A second grid reads the document back, so the rows come from the database and not from what
    // the first grid still holds.
    auto shown = rtl::New<ThtlDueItemsGrid>();
    shown->ReadGrid(kDueDocument, prmClasses::MakeParams());
    ASSERT_EQ(shown->RowCount(), 2);
    shown->SetActiveRow(0);
    EXPECT_FALSE(shown->CheckedCol->AsBoolean()) << "read back unticked";
    // The link to the bill is read back with the row. It tells the grid that the document is
    // billed and lets it refuse the write that follows.
    EXPECT_NE(shown->RowParam(0, "BkenRefID"), "");
    EXPECT_EQ(shown->RowParam(0, "BkenRefMuniment"), "32");
    try {
        shown->WriteGrid(kDueDocument, prmClasses::MakeParams());
        // The failure is recorded inside the try block and raises nothing itself, so the catch
        // below sees only what WriteGrid throws.
        ADD_FAILURE() << "a billed due document was written again";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), prmLangs::_("msgHtlDuesBilled"));
    }
    // The refusal has to come before anything is deleted: the counts of dues and bills are the
    // same as before the attempt.
    EXPECT_EQ(Read("select (select count(*) from \"BokEntries\" where \"BkenGuid\" = 'Due') || '/' || (select count(*) "
                   "from \"Bills\" where \"BilRefID\" = 255)"),
              "2/2")
        << "nothing deleted, no bill left behind";

    const std::string first = shown->RowParam(0, "BkenUID");
    EXPECT_EQ(Hotel().CancelDue(Transaction(), first, "ملغاة"), booking);
    // State -1024 stands for a deleted entry and -1 for a cancelled one. Both kinds are put under
    // the document so that the next read has to tell them apart.
    Run("update \"BokEntries\" set \"BkenState\" = -1024 where \"BkenGuid\" = 'Due' and \"BkenUID\" <> '" + first + "'");
    shown->ReadGrid(kDueDocument, prmClasses::MakeParams());
    ASSERT_EQ(shown->RowCount(), 1) << "a deleted due is not shown";
    EXPECT_EQ(shown->RowParam(0, "BkenUID"), first);
    // A cancelled due is still shown, since the document once charged it. Its colour is the only
    // sign in the list that it no longer counts.
    EXPECT_EQ(shown->Columns()->GetRows(0)->FontColor(), clRed) << "a cancelled due in red";
}

// Without a booking the nights of every booking in the range are listed.
TEST_F(ThtlAgentTest, TheDueItemsOfEveryBookingInADateRangeAndTheEntriesList) {
    const std::string first = Book();
    const std::string second =
        Read("insert into \"BokActions\" (\"BkactGuid\", \"BkactData\") values ('Register', '{\"BokRoom\": 1102, "
             "\"BokGuest\": 41, \"BokAccount\": 501, \"BokClass\": 1, \"BokCur\": 2, \"BokEqu\": 3.75, \"BokPrice\": "
             "100, \"BokInDate\": \"2026-03-02\", \"BokOutDate\": \"2026-03-05\"}') returning \"BkactBooking\"");
    // No booking is named and the range is 2 to 3 March, both days included. The first stay also
    // has a night on the 1st and the second one on the 4th; neither may be listed.
    TManagedParams params;
    params.Force("BkstFromDate").SetAsDateTime(rtl::EncodeDate(2026, 3, 2));
    params.Force("BkstToDate").SetAsDateTime(rtl::EncodeDate(2026, 3, 3));
    auto grid = rtl::New<ThtlDueItemsGrid>();
    grid->LoadDues(params);
    std::vector<std::string> rows;
    for (Integer row = 0; row < grid->RowCount(); ++row) {
        grid->SetActiveRow(row);
        // "BkenBooking" is kept with each row, which is how nights of different stays are told
        // apart once they stand in one list.
        rows.push_back(rtl::FormatDateTime("dd", grid->DateCol->AsDateTime()) + " " + grid->RoomCol->AsString() + " " +
                       (grid->RowParam(row, "BkenBooking") == first ? "first" : "second"));
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"02 101 first", "02 102 second", "03 101 first", "03 102 second"}))
        << "by night, then by the entry's creation";

    Run("update \"BokEntries\" set \"BkenNote\" = 'الإقامة', \"BkenCurCredit\" = 15 where \"BkenBooking\" = '" + second + "'");
    // Moving the first booking's entry an hour back leaves no doubt about which of the two is
    // newer, so the expected order does not hang on how fast they were created.
    Run("update \"BokEntries\" set \"BkenCreateDate\" = \"BkenCreateDate\" - interval '1 hour' where \"BkenBooking\" = '" +
        first + "'");
    auto entries = rtl::New<ThtlDuesGrid>();
    // Empty parameters mean no filter at all: both bookings' service entries are listed.
    TManagedParams none;
    entries->Reload(none);
    ASSERT_EQ(entries->RowCount(), 2);
    entries->SetActiveRow(0);
    EXPECT_EQ(entries->NoteCol->AsString(), "الإقامة") << "newest first";
    EXPECT_EQ(entries->CreditCol->AsCurrency(), WriterMoney("15"));
    EXPECT_TRUE(entries->IsReadOnly());
}

// ---- the booking states report

// Three stays: one booked (101, 1-4 March), one in the house (102, 2-5
// March), one cancelled (101, 10-12 March).
TEST_F(ThtlAgentTest, TheBookingStatesReportListsTheStatesItsFiltersChoose) {
    const std::string booked = Book();
    // Registers a stay of the same guest and price for a room and its two days, as Book() does for
    // its fixed one, and gives the new booking's UID.
    const auto registered = [this](const char* vRoom, const char* vIn, const char* vOut) {
        return Read(std::string("insert into \"BokActions\" (\"BkactGuid\", \"BkactData\") values ('Register', "
                                "'{\"BokRoom\": ") + vRoom + ", \"BokGuest\": 41, \"BokAccount\": 501, \"BokClass\": 1, "
                    "\"BokCur\": 1, \"BokPrice\": 115, \"BokInDate\": \"" + vIn + "\", \"BokOutDate\": \"" + vOut +
                    "\"}') returning \"BkactBooking\"");
    };
    const std::string inHouse = registered("1102", "2026-03-02", "2026-03-05");
    const std::string cancelled = registered("1101", "2026-03-10", "2026-03-12");
    Read("insert into \"BokActions\" (\"BkactGuid\", \"BkactBooking\", \"BkactData\") values ('CheckIn', '" + inHouse +
         "', '{}') returning 1");
    // The cancelling action's guid is spelled 'Cnacel'. It is a key and not a text for the user,
    // so it has to be written just so for the booking to be cancelled.
    Read("insert into \"BokActions\" (\"BkactGuid\", \"BkactBooking\", \"BkactData\") values ('Cnacel', '" + cancelled +
         "', '{}') returning 1");
    const auto code = [this](const std::string& vUID) {
        return Read("select \"BokCode\" from \"Bookings\" where \"BokUID\" = '" + vUID + "'");
    };
    const std::string bokID = Read("select \"BokID\" from \"Bookings\" where \"BokUID\" = '" + inHouse + "'");
    // The code is set before code(inHouse) is read for the expected rows below. In the other order
    // the expectation would hold the old code.
    Read("update \"Bookings\" set \"BokCode\" = 'AB12' where \"BokUID\" = '" + inHouse + "' returning 1");

    struct TStatesCase {
        const char* Name;
        std::vector<std::pair<std::string, std::string>> Params;
        std::vector<std::string> Rows;
    };
    // An expected row is the code, the state's title, the room's name and the balance, which is 0
    // as none of the three stays has been billed. States 1, 100 and -1 are those of a registered,
    // a checked-in and a cancelled booking.
    const std::string all = code(booked) + "|" + htlConsts::BokStateTitle(1) + "|101|0";
    const std::string house = code(inHouse) + "|" + htlConsts::BokStateTitle(100) + "|102|0";
    const std::string gone = code(cancelled) + "|" + htlConsts::BokStateTitle(-1) + "|101|0";
    // Filters worth knowing: the states are a list in braces; the code is searched by part and
    // without regard to case, so "b1" finds AB12; the period of 9 to 11 March meets only the stay
    // of 10 to 12 March; the arrivals take their day from "BkstToDate". The code with a quote is
    // compared as text and finds nothing.
    const TStatesCase cases[] = {
        {"no parameters", {}, {all, house, gone}},
        {"states 100 and 200", {{"BkstStates", "{100,200}"}}, {house}},
        {"in the house", {{"BokInHouse", "True"}}, {house}},
        {"a part of the code in small letters", {{"BokCode", "b1"}}, {house}},
        {"one booking", {{"BokUID", booked}}, {all}},
        {"the booking's id", {{"BokID", bokID}}, {house}},
        {"the stays of a period", {{"BkstFromDate", "2026-03-09"}, {"BkstToDate", "2026-03-11"}}, {gone}},
        {"a state by its field name", {{"State", "-1"}}, {gone}},
        {"the arrivals of a day", {{"BokArrivals", "True"}, {"BkstToDate", "2026-03-02"}}, {house}},
        {"the departures of today", {{"BokDepartures", "True"}}, {}},
        {"the account's subtree", {{"BkstAccount", "501"}}, {all, house, gone}},
        {"another account", {{"BkstAccount", "590"}}, {}},
        {"a code with a quote", {{"BokCode", "x' or '1'='1"}}, {}},
    };
    for (const TStatesCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        // Parameters are set as text even where they stand for dates, numbers or flags, so the
        // report has to convert them itself.
        for (const auto& [name, value] : c.Params) params->GetParam(name)->SetAsString(value);
        std::unique_ptr<TrepBokStates> report = rtl::New<TrepBokStates>(params);
        kvtest::TReportRunner runner(*report);
        // The runner is told which fields the section shows, as a design would do it. The cells
        // read below exist only because they are named here.
        runner.Show("Detail", {"BokCode", "BkstState", "BkstRomName", "BokBalance"});
        const kvtest::TReportDump dump = runner.Run();
        std::vector<std::string> rows;
        for (const kvtest::TReportDumpRow* row : dump.Of({"Detail"})) {
            rows.push_back(row->Cell("BokCode") + "|" + row->Cell("BkstState") + "|" + row->Cell("BkstRomName") + "|" +
                           row->Cell("BokBalance"));
            EXPECT_NE(row->Data("BokUID"), "") << "the row drills down to its booking";
        }
        EXPECT_EQ(rows, c.Rows);
    }
}

// Each booking's escorts are the rows of its escorts' section, their
// sub-account descriptor cells the escort's values; a booking without
// escorts, or with a text that is no grid document, has none. The report's
// caches name the room classes, states and booking classes; the business
// accounts are the business book's subtree.
TEST_F(ThtlAgentTest, TheBookingStatesReportListsEachBookingsEscortsWithTheirDescriptorValues) {
    // The two descriptors belong to the group of the escorts and to that of the sub-accounts. The
    // grid's document names its cells by descriptor id, and the report shows them under the
    // sub-account's field names.
    Run("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\", \"DscGuids\", \"DscSize\", \"DscNotEmpty\") "
        "values (12, 'اسم المرافق', 0, '{Escorts,SubAccounts}', 60, false), (13, 'رقم الهوية', 0, "
        "'{Escorts,SubAccounts}', 10, false)");
    const std::string first = Book();
    const std::string second =
        Read("insert into \"BokActions\" (\"BkactGuid\", \"BkactData\") values ('Register', '{\"BokRoom\": 1102, "
             "\"BokGuest\": 41, \"BokAccount\": 501, \"BokClass\": 1, \"BokCur\": 1, \"BokPrice\": 115, \"BokInDate\": "
             "\"2026-03-05\", \"BokOutDate\": \"2026-03-06\"}') returning \"BkactBooking\"");
    // The document is what the escorts grid would store: "_DSC12" is the cell of descriptor 12.
    // The second escort has no cell for 13, so the report has to cope with rows of different
    // length.
    Run("update \"BokStates\" set \"BkstEscorts\" = '{\"name\": \"EscortsGrid\", \"count\": 2, \"rows\": [{\"index\": "
        "\"0\", \"cells\": [{\"name\": \"_DSC12\", \"text\": \"سارة العتيبي\"}, {\"name\": \"_DSC13\", \"text\": "
        "\"1023456789\"}]}, {\"index\": \"1\", \"cells\": [{\"name\": \"_DSC12\", \"text\": \"خالد العتيبي\"}]}]}' "
        "where \"BkstUID\" = '" + first + "'");
    Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmIsBook\") values (495, 'حسابات الشركات', true)");
    // The customer's account is hung under the new book 495, which the options then name as the
    // business book. An account outside that subtree is not a business account.
    Run("update \"Accounts\" set \"ElmParent\" = 495 where \"ElmID\" = 501");
    Run("update \"Registry\" set \"RegValue\" = '{\"DueMuniment\": 32, \"BusinessBook\": 495}' where \"RegGuid\" = 'Hotels'");
    // The report names its descriptor columns through the same function, so the test takes the
    // names from it instead of writing them out.
    const std::string name = vqeClasses::DscField(12, "SubAccounts", false);
    const std::string number = vqeClasses::DscField(13, "SubAccounts", false);
    // The first pass leaves the second booking's escorts as the registration made them; the second
    // pass stores a text that does not parse. Both have to give the same rows and no error.
    for (const char* escorts : {"", "not a document"}) {
        SCOPED_TRACE(escorts);
        if (*escorts != '\0')
            Run("update \"BokStates\" set \"BkstEscorts\" = '" + std::string(escorts) + "' where \"BkstUID\" = '" +
                second + "'");
        std::unique_ptr<TrepBokStates> report = rtl::New<TrepBokStates>(prmClasses::MakeParams());
        kvtest::TReportRunner runner(*report);
        runner.Show("Detail", {"BkstRomName"});
        runner.Show("EscrortsDetails", {name, number});
        const kvtest::TReportDump dump = runner.Run();
        std::vector<std::string> rows;
        // The rows of both sections are read in the order they were printed, so the list shows
        // under which booking each escort stands, which two separate lists could not.
        for (const kvtest::TReportDumpRow* row : dump.Of({"Detail", "EscrortsDetails"}))
            rows.push_back(row->Section == "Detail" ? row->Cell("BkstRomName")
                                                    : "  " + row->Cell(name) + "|" + row->Cell(number));
        // The second escort's absent number is an empty cell, and room 102 is followed by no
        // escort row.
        EXPECT_EQ(rows, (std::vector<std::string>{"101", "  سارة العتيبي|1023456789", "  خالد العتيبي|", "102"}));
        // The names come from the report's caches by table and id. An id that is not there gives
        // "", as the last of the four look-ups shows.
        EXPECT_EQ(report->CachedName("RomClasses", 2), "جناح");
        EXPECT_EQ(report->CachedName("RomStates", 1), "جاهزة");
        EXPECT_EQ(report->CachedName("BokClasses", 1), "إقامة");
        EXPECT_EQ(report->CachedName("RomClasses", 9), "");
        // The business accounts are the array expression for the subtree of book 495. Looking for
        // 501 in it as well makes sure that two empty texts do not pass as equal.
        EXPECT_EQ(report->BusinessAccounts(), vqaClasses::AccArrayAgg(495, 0, 0, 0, 0, false, false));
        EXPECT_NE(report->BusinessAccounts().find("501"), std::string::npos) << report->BusinessAccounts();
    }
}

// A stay of three nights billed on the customer's account, which the
// business book holds: one header for the booking and the account, a line
// per bill with running totals, the like lines of a voucher as one, the
// tax of the bills in one row, and the riyal as the one currency used.
// Without a business book there are no rows and no error.
TEST_F(ThtlAgentTest, TheBookingAccountEntriesAreAStatementOfEachBusinessAccountInTheBookingsJournal) {
    Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmIsBook\") values (495, 'حسابات الشركات', true)");
    Run("update \"Accounts\" set \"ElmParent\" = 495 where \"ElmID\" = 501");
    const std::string booking = Book();
    (void)ThreeNights(booking);
    ASSERT_EQ(Hotel().WriteDueBills(Transaction(), kDueDocument).size(), 3u);
    // A second line of the first bill's voucher on the account, with a document of its own, and
    // its other side on another account of that voucher (outside the business book).
    Read(
        "insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmMuniment\", \"ItmAccount\", \"ItmJournal\", "
        "\"ItmDate\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmCur\", \"ItmEqu\", \"ItmDebit\", \"ItmCredit\", "
        "\"ItmSubAccount\", \"ItmNote\", \"ItmDoc\") select f.\"ItmMaster\", 90 + k, f.\"ItmMuniment\", "
        "case k when 0 then f.\"ItmAccount\" else (select o.\"ItmAccount\" from \"VouItems\" o where o.\"ItmMaster\" = "
        "f.\"ItmMaster\" and o.\"ItmAccount\" <> 501 order by o.\"ItmNumber\" limit 1) end, f.\"ItmJournal\", "
        "f.\"ItmDate\", 10 * (1 - k), 10 * k, f.\"ItmCur\", f.\"ItmEqu\", 10 * (1 - k), 10 * k, "
        "case k when 0 then f.\"ItmSubAccount\" end, f.\"ItmNote\", case k when 0 then 'إيصال 7' else '' end "
        "from (select * from \"VouItems\" where \"ItmAccount\" = 501 order by \"ItmMaster\", \"ItmNumber\" limit 1) f "
        "cross join generate_series(0, 1) k returning 1");
    // Runs the report once and returns its headers and lines in printed order; the taxes and
    // currencies are appended to the two vectors. The first run adds nothing to them, so the
    // second can use the same ones.
    const auto run = [this](std::vector<std::string>& vTaxes, std::vector<std::string>& vCurrencies) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        std::unique_ptr<TrepBokAccEntries> report = rtl::New<TrepBokAccEntries>(params);
        kvtest::TReportRunner runner(*report);
        runner.Show("HeaderDetail", {"BokCode", "BokItmName"});
        runner.Show("Detail", {"ItmDebit", "ItmDoc", "TotalBalance", "DebtBalance"});
        runner.Show("BokTaxesDetails", {"BtxTaxValue"});
        runner.Show("CurrencyDetails", {"CurName"});
        const kvtest::TReportDump dump = runner.Run();
        std::vector<std::string> rows;
        for (const kvtest::TReportDumpRow* row : dump.Of({"HeaderDetail", "Detail"}))
            rows.push_back(row->Section == "HeaderDetail"
                               ? row->Cell("BokItmName")
                               : row->Cell("ItmDebit") + "|" + row->Cell("ItmDoc") + "|" + row->Cell("TotalBalance") +
                                     "|" + row->Cell("DebtBalance"));
        for (const kvtest::TReportDumpRow* row : dump.Of({"BokTaxesDetails"})) vTaxes.push_back(row->Cell("BtxTaxValue"));
        for (const kvtest::TReportDumpRow* row : dump.Of({"CurrencyDetails"})) vCurrencies.push_back(row->Cell("CurName"));
        return rows;
    };
    std::vector<std::string> taxes, currencies;
    // The options row names no business book at this point, and the report must treat that as an
    // empty set of accounts, not as all accounts.
    EXPECT_EQ(run(taxes, currencies), std::vector<std::string>{}) << "no business book: no rows";

    // The book is set in the options object that the agent holds, not in the registry row, and
    // takes effect at once for the next run.
    Hotel().Options()->BusinessBook = 495;
    const std::vector<std::string> rows = run(taxes, currencies);
    // One header and three lines are expected. The added line must not make a fourth, because it
    // belongs to the first bill's voucher and is joined to that bill's line.
    ASSERT_EQ(rows.size(), 4u) << ::testing::PrintToString(rows);
    EXPECT_EQ(rows[0], "شركة النور للتجارة");
    // Two lines were added to the first voucher: 10 debit on the customer's account with a
    // document of its own, and 10 credit on another account. Only the first falls under the
    // business book, and it is merged, its document joined with " + ".
    EXPECT_TRUE(rows[1].find(" + إيصال 7|") != std::string::npos) << rows[1] << ": the like lines as one, documents joined";
    EXPECT_EQ(Money(rows[1].substr(0, rows[1].find('|'))), WriterMoney("125")) << "115.00 and 10.00 summed";
    ASSERT_EQ(taxes.size(), 1u) << "one row per tax";
    // Each night's tax is 15 % of 100, kept negative on a sale, so three of them make -45.
    EXPECT_EQ(Money(taxes[0]), WriterMoney("-45")) << "15 % of three nights of 100.00, a sale's tax as the bills keep it";
    EXPECT_EQ(currencies, std::vector<std::string>{"ريال"}) << "the riyal lines' currency, not the local total";
}

// Two stays, 30 January to 2 February (101) and 1 to 3 February (102),
// each checked in and out, and a cancelled one that never counts. The
// nights fall in the buckets of the period; the first stay's dues, billed,
// count once in its balance whatever the buckets.
TEST_F(ThtlAgentTest, TheBookingMovementGroupsTheNightsInThePeriodsBucketsAndCountsABalanceOnce) {
    Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmIsBook\") values (495, 'حسابات الشركات', true)");
    Run("update \"Accounts\" set \"ElmParent\" = 495 where \"ElmID\" in (501, 502)");
    // Registers a stay and then either cancels it or checks it in and out on its own two days. Any
    // vAction other than 'Cnacel' gives the full stay.
    const auto stay = [this](const char* vRoom, const char* vIn, const char* vOut, const char* vAction) {
        const std::string uid =
            Read(std::string("insert into \"BokActions\" (\"BkactGuid\", \"BkactData\") values ('Register', "
                             "'{\"BokRoom\": ") + vRoom + ", \"BokGuest\": 41, \"BokAccount\": 501, \"BokClass\": 1, "
                 "\"BokCur\": 1, \"BokPrice\": 115, \"BokInDate\": \"" + vIn + "\", \"BokOutDate\": \"" + vOut +
                 "\"}') returning \"BkactBooking\"");
        if (std::string(vAction) == "Cnacel") {
            Read("insert into \"BokActions\" (\"BkactGuid\", \"BkactBooking\", \"BkactData\") values ('Cnacel', '" + uid +
                 "', '{}') returning 1");
            return uid;
        }
        // "BokDate" dates the check-in on the stay's first day. Without it the action would be
        // dated by the clock, and the nights would not fall where the cases expect them.
        Read("insert into \"BokActions\" (\"BkactGuid\", \"BkactBooking\", \"BkactData\") values ('CheckIn', '" + uid +
             "', '{\"BokDate\": \"" + vIn + "\"}') returning 1");
        Read("insert into \"BokActions\" (\"BkactGuid\", \"BkactBooking\", \"BkactData\") values ('CheckOut', '" + uid +
             "', '{\"BokDate\": \"" + vOut + "\"}') returning 1");
        return uid;
    };
    const std::string first = stay("1101", "2026-01-30", "2026-02-02", "");
    (void)stay("1102", "2026-02-01", "2026-02-03", "");
    (void)stay("1102", "2026-02-10", "2026-02-12", "Cnacel");
    (void)Due(first, "2026-01-30");
    (void)Due(first, "2026-01-31");
    (void)Due(first, "2026-02-01");
    ASSERT_EQ(Hotel().WriteDueBills(Transaction(), kDueDocument).size(), 3u);
    Hotel().Options()->BusinessBook = 495;

    struct TMoveCase {
        const char* Name;
        std::vector<std::string> Dimensions;
        const char* Period;
        std::vector<std::string> Rows; // dimension|count|price|debit
    };
    const auto day = [](const char* vDate) { return vDate; };
    // The stays have nights on 30 and 31 January and 1 February, and on 1 and 2 February. By month
    // that is 2 x 115 = 230 and 3 x 115 = 345, by quarter 5 x 115 = 575. Without a date each stay
    // gives its price once: 230. The 345 billed for the first stay stands only in the bucket of
    // its first night.
    const TMoveCase cases[] = {
        {"no dimension: one row of totals, each state once", {}, "0", {"|2|230|345"}},
        {"by month", {"cmfDate"}, "2", {"2026-01-01|1|230|345", "2026-02-01|2|345|0"}},
        {"by quarter", {"cmfDate"}, "3", {"2026-01-01|2|575|345"}},
        {"by night",
         {"cmfDate"},
         "0",
         {std::string(day("2026-01-30")) + "|1|115|345", "2026-01-31|1|115|0", "2026-02-01|2|230|0",
          "2026-02-02|1|115|0"}},
        {"by account: every business account, the book too",
         {"AccName"},
         "0",
         {"حسابات الشركات|0|0|0", "شركة النور للتجارة|2|230|345", "O'Hara Trading|0|0|0"}},
    };
    for (const TMoveCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        // The period chooses the bucket's length: 2 for months and 3 for quarters in these cases,
        // while 0 keeps single nights. A bucket is named by its first day.
        params->GetParam("Period")->SetAsString(c.Period);
        std::unique_ptr<TrepBokMovement> report = rtl::New<TrepBokMovement>(params);
        kvtest::TReportRunner runner(*report);
        // The dimensions shown decide how the report groups, so each case lists its own ahead of
        // the three figures. An empty list gives one row of totals.
        std::vector<std::string> header = c.Dimensions;
        for (const char* name : {"BkstCount", "BkstPrice", "BokItmDebit"}) header.push_back(name);
        runner.Show("HeaderDetail", header);
        const kvtest::TReportDump dump = runner.Run();
        std::vector<std::string> rows;
        for (const kvtest::TReportDumpRow* row : dump.Of({"HeaderDetail"})) {
            std::string dimension;
            if (!c.Dimensions.empty()) {
                dimension = row->Cell(c.Dimensions[0]);
                // For a date the cell's raw value is formatted here and its shown text is not
                // used, so the expectation does not depend on how the report prints a period.
                if (const kvtest::TReportDumpCell* cell = row->FindCell("cmfDate"))
                    dimension = rtl::FormatDateTime("yyyy-mm-dd", static_cast<TDateTime>(cell->Data));
            }
            // Amounts go through Money and back to a bare number: "230.00" and "230" both become
            // "230", and an empty cell becomes "0".
            rows.push_back(dimension + "|" + row->Cell("BkstCount") + "|" +
                           rtl::FormatCurr("0.####", Money(row->Cell("BkstPrice"))) + "|" +
                           rtl::FormatCurr("0.####", Money(row->Cell("BokItmDebit"))));
        }
        EXPECT_EQ(rows, c.Rows);
    }
}

// A stay in 101 checked in on 1 March and out on 4 March among the two
// rooms: the database's figures of 2 March count room nights over each
// period's days; the statement item lists its 29 lines with the day's,
// month's and year's figures of the date and of the comparison date.
TEST_F(ThtlAgentTest, TheHotelsFiguresOfADayAreRoomNightsOfItsPeriodsAndTheStatementListsThem) {
    const std::string booking = Book();
    Read("insert into \"BokActions\" (\"BkactGuid\", \"BkactBooking\", \"BkactData\") values ('CheckIn', '" + booking +
         "', '{\"BokDate\": \"2026-03-01\"}') returning 1");
    // Two adults in one room make the guests' figures differ from the rooms', so the two cannot be
    // mixed up unnoticed.
    Read("update \"BokStates\" set \"BkstAdults\" = 2 where \"BkstUID\" = '" + booking + "' returning 1");
    const ThtlDatesInfo info = ThtlDatesInfo::Create(Read("select htlDateSheet('2026-03-02')"));
    // The three figures are for the day, the month so far and the year so far. To 2 March that is
    // 1, 2 and 31 + 28 + 2 = 61 days, and two rooms give 2, 4 and 122 room nights.
    EXPECT_EQ(info.Rooms, (ThtlCounts{2, 4, 122})) << "two rooms over 1, 2 and 61 days";
    // The room was taken in the nights of 1 and 2 March: one night for the day, two for the month
    // and two for the year.
    EXPECT_EQ(info.RomRent, (ThtlCounts{1, 2, 2}));
    EXPECT_EQ(info.Adults, (ThtlCounts{2, 4, 4})) << "guest nights";
    // The guest arrived on 1 March, so 2 March itself has no arrival while its month and its year
    // have one.
    EXPECT_EQ(info.RomArrivals, (ThtlCounts{0, 1, 1}));
    // One of two rooms is 50 %. For the month two of four room nights give 50 % again, so the rate
    // is taken from the sums and not added up over the days.
    EXPECT_EQ(info.OccuRate().Day, WriterMoney("50"));
    EXPECT_EQ(info.OccuRate().Month, WriterMoney("50"));

    THotelsSheetItem item;
    TSheetData data;
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->GetParam("SheetDate")->SetAsDateTime(rtl::EncodeDate(2026, 3, 2));
    params->GetParam("SheetAltDate")->SetAsDateTime(rtl::EncodeDate(2026, 3, 1));
    // Compute loads the figures of both dates and Collect then turns them into lines. The order
    // matters, as Collect only reads what data holds.
    item.Compute(data, params);
    TSheetElements lines;
    // The item has to be expanded before it is collected, since the single figures are its inner
    // lines.
    item.SetExpanded(true);
    item.Collect(data, &lines, params, 0, 0);
    std::vector<const TSheetElement*> hotel;
    // The two lines are found by their translated titles, since other lines may stand around them
    // in the collected list.
    for (const auto& line : lines)
        if (line->Name == prmLangs::_("msgRomRent") || line->Name == prmLangs::_("msgRPAR")) hotel.push_back(line.get());
    ASSERT_EQ(hotel.size(), 2u);
    EXPECT_GE(lines.Count(), 29);
    EXPECT_EQ(hotel[0]->Data.Day, WriterMoney("1"));
    EXPECT_EQ(hotel[0]->Data.Month, WriterMoney("2"));
    // Up to the comparison date of 1 March the month holds one night, against two up to 2 March.
    EXPECT_EQ(hotel[0]->Data.AltMonth, WriterMoney("1")) << "the comparison date's month holds one night";
    EXPECT_EQ(hotel[0]->Value.GetValue(), WriterMoney("2")) << "the year's figure";
}

TEST(htlReports, ASpanIsWrittenInDaysHoursMinutesAndSeconds) {
    // Leading units that are zero are left out, while those below the first one present are kept
    // with two digits: 125 seconds are 02M:05S, and three hours are 03H:00M:00S. Days carry no
    // leading zero, and a span of nothing still reads 00S.
    const std::pair<Int64, const char*> cases[] = {
        {0, "00S"}, {45, "45S"}, {125, "02M:05S"}, {3 * 3600, "03H:00M:00S"}, {86400, "1D:00H:00M:00S"},
        {12 * 86400 + 3 * 3600 + 4 * 60 + 5, "12D:03H:04M:05S"}};
    for (const auto& [seconds, text] : cases) EXPECT_EQ(htlReports::PeriodText(seconds), text) << seconds;
}

// Room 101 ready for 45 seconds, then a state the firm has no name for;
// room 102 ready for a day. The next state's name comes from the cache, so
// an unknown one is empty; the room's last state lasts on, without a span.
TEST_F(ThtlAgentTest, TheRoomStatesReportListsEachStateWithTheOneThatFollowedAndHowLongItLasted) {
    // A span is the time from one row to the next of the same room: 10:00:00 to 10:00:45 gives
    // 45S, and 08:00 to 08:00 of the next day gives one day. State 9 has no row in "RomStates",
    // and the second change of room 102 repeats its state.
    Run("insert into \"RomData\" (\"RmdtGuid\", \"RmdtRoom\", \"RmdtID\", \"RmdtCreateDate\") values ('RomStates', 1101, 1, "
        "'2026-03-01 10:00:00'), ('RomStates', 1101, 9, '2026-03-01 10:00:45'), ('RomStates', 1102, 1, "
        "'2026-03-01 08:00:00'), ('RomStates', 1102, 1, '2026-03-02 08:00:00')");
    struct TRomCase {
        const char* Name;
        std::vector<std::pair<std::string, std::string>> Params;
        std::vector<std::string> Rows;
    };
    // The filters choose rows but leave what is said about them: for one room the next state and
    // the span are unchanged. The day's case has the same date at both ends and still finds the
    // change at 08:00, so the last day counts whole.
    const TRomCase cases[] = {
        {"every change", {}, {"101|جاهزة||45S", "101|||", "102|جاهزة|جاهزة|1D:00H:00M:00S", "102|جاهزة||"}},
        {"one room", {{"RmdtRoom", "1102"}}, {"102|جاهزة|جاهزة|1D:00H:00M:00S", "102|جاهزة||"}},
        {"one state", {{"RmdtState", "9"}}, {"101|||"}},
        {"a day", {{"FromDate", "2026-03-02"}, {"ToDate", "2026-03-02"}}, {"102|جاهزة||"}},
    };
    for (const TRomCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        for (const auto& [name, value] : c.Params) params->GetParam(name)->SetAsString(value);
        std::unique_ptr<TrepRomStates> report = rtl::New<TrepRomStates>(params);
        kvtest::TReportRunner runner(*report);
        runner.Show("Detail", {"ElmName", "RmstName", "RmdtToState", "RmdtPeriod"});
        const kvtest::TReportDump dump = runner.Run();
        std::vector<std::string> rows;
        for (const kvtest::TReportDumpRow* row : dump.Of({"Detail"}))
            rows.push_back(row->Cell("ElmName") + "|" + row->Cell("RmstName") + "|" + row->Cell("RmdtToState") + "|" +
                           row->Cell("RmdtPeriod"));
        EXPECT_EQ(rows, c.Rows);
    }
}

// A registration and a check-in of one booking, a registration of
// another: the actions by time with their data's names; a part of a code
// finds none; the two ranges of time apply together.
TEST_F(ThtlAgentTest, TheBookingActionsReportListsTheActionsByTimeWithTheirDataAndBothRanges) {
    const std::string booking = Book();
    // The check-in's data holds only a date. Its room and guest cells are therefore empty in the
    // report, which shows what the action itself recorded and does not fill it in from the
    // booking.
    Read("insert into \"BokActions\" (\"BkactGuid\", \"BkactBooking\", \"BkactData\") values ('CheckIn', '" + booking +
         "', '{\"BokDate\": \"2026-03-01\"}') returning 1");
    (void)Read("insert into \"BokActions\" (\"BkactGuid\", \"BkactData\") values ('Register', '{\"BokRoom\": 1102, "
               "\"BokGuest\": 41, \"BokAccount\": 501, \"BokClass\": 1, \"BokCur\": 1, \"BokPrice\": 100, \"BokInDate\": "
               "\"2026-03-05\", \"BokOutDate\": \"2026-03-06\"}') returning \"BkactBooking\"");
    // The registration is moved back to February, so the two time filters have something to tell
    // apart. The check-in and the other booking keep the time of the run.
    Read("update \"BokActions\" set \"BkactCreateDate\" = '2026-02-20 09:00' where \"BkactBooking\" = '" + booking +
         "' and \"BkactGuid\" = 'Register' returning 1");
    Read("update \"Bookings\" set \"BokCode\" = 'AB12' where \"BokUID\" = '" + booking + "' returning 1");
    const std::string code = "AB12";
    struct TActCase {
        const char* Name;
        std::vector<std::pair<std::string, std::string>> Params;
        std::vector<std::string> Rows;
    };
    const std::string today = rtl::FormatDateTime("yyyy-mm-dd", rtl::Date());
    // The code has to match whole here, so "AB" finds nothing although AB12 exists. With both
    // ranges given, an action would have to lie in February and not before today, which none does;
    // the first range alone finds the registration.
    const TActCase cases[] = {
        {"every action", {}, {"Register|101|محمد العتيبي", "CheckIn||", "Register|102|محمد العتيبي"}},
        {"one booking's code", {{"BokCode", code}}, {"Register|101|محمد العتيبي", "CheckIn||"}},
        {"a part of the code", {{"BokCode", "AB"}}, {}},
        {"the room", {{"BkstRoom", "1102"}}, {"Register|102|محمد العتيبي"}},
        {"both ranges", {{"BkstFromDate", "2026-02-01"}, {"BkstToDate", "2026-02-28"}, {"FromDate", today}}, {}},
        {"the first range", {{"BkstFromDate", "2026-02-01"}, {"BkstToDate", "2026-02-28"}}, {"Register|101|محمد العتيبي"}},
    };
    for (const TActCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        for (const auto& [name, value] : c.Params) params->GetParam(name)->SetAsString(value);
        std::unique_ptr<TrepBokActions> report = rtl::New<TrepBokActions>(params);
        kvtest::TReportRunner runner(*report);
        runner.Show("Detail", {"BkactGuid", "RomName", "BokGuestName"});
        const kvtest::TReportDump dump = runner.Run();
        std::vector<std::string> rows;
        for (const kvtest::TReportDumpRow* row : dump.Of({"Detail"})) {
            rows.push_back(row->Cell("BkactGuid") + "|" + row->Cell("RomName") + "|" + row->Cell("BokGuestName"));
            // Each row carries the booking's UID as data beside its cells, even where the action's
            // own data names no room or guest.
            EXPECT_NE(row->Data("BokUID"), "");
        }
        EXPECT_EQ(rows, c.Rows);
    }
}

TEST_F(ThtlAgentTest, TheBookingEntriesReportShowsTheLiveEntriesOrEveryStateAndTheKindsAsked) {
    const std::string booking = Book();
    const std::vector<std::string> dues = {Due(booking, "2026-03-01"), Due(booking, "2026-03-02")};
    // One of the two dues is cancelled, which leaves one live due and one at state -1 to tell the
    // filters apart.
    EXPECT_EQ(Hotel().CancelDue(Transaction(), dues[1], "ملغاة"), booking);
    struct TEntriesCase {
        const char* Name;
        std::vector<std::pair<std::string, std::string>> Params;
        std::vector<std::string> Rows;
    };
    // With no state given, cancelled entries are left out; a state below 0 brings in all of them
    // and is not a search for that one state. "BkenGuids" is a list in braces. The last UID
    // belongs to no booking here.
    const TEntriesCase cases[] = {
        {"no state: the live entries", {}, {"Service|0|f", "Due|0|f"}},
        {"a state below 0: every entry", {{"BkenState", "-1"}}, {"Service|0|f", "Due|0|f", "Due|-1|t"}},
        {"the dues only", {{"BkenGuids", "{Due}"}}, {"Due|0|f"}},
        {"another booking", {{"BokUID", "6f1c4b8e-2d3a-4f5b-9c7d-1e2f3a4b5c6d"}}, {}},
    };
    for (const TEntriesCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        for (const auto& [name, value] : c.Params) params->GetParam(name)->SetAsString(value);
        std::unique_ptr<TrepBokEntries> report = rtl::New<TrepBokEntries>(params);
        kvtest::TReportRunner runner(*report);
        runner.Show("Detail", {"BkenGuid", "BkenState", "BokCode"});
        const kvtest::TReportDump dump = runner.Run();
        std::vector<std::string> rows;
        for (const kvtest::TReportDumpRow* row : dump.Of({"Detail"})) {
            // The cell shows the kind's translated title and not its key, so it is turned back
            // into a short name that does not depend on the language.
            rows.push_back(std::string(row->Cell("BkenGuid") == prmLangs::_("msgDue") ? "Due" : "Service") + "|" +
                           row->Cell("BkenState") + "|" + (row->Locked ? "t" : "f"));
            EXPECT_EQ(row->Data("BokUID"), booking);
            // A cancelled entry is locked and struck out together. The flag arrives as text in
            // either spelling, so both are accepted.
            EXPECT_EQ(row->Data("StrikeOut") == "true" || row->Data("StrikeOut") == "True", row->Locked);
        }
        EXPECT_EQ(rows, c.Rows);
    }
}

// ---- the escorts

TEST_F(ThtlAgentTest, TheEscortsGridHasOneColumnPerDescriptorOfTheEscortsGroupByID) {
    // The columns are made while the grid is constructed, from the group the options name at that
    // time. This grid was made without such a group and has none.
    const Integer before = rtl::New<ThtlEscortsGrid>()->Columns()->Count();
    EXPECT_EQ(before, 0) << "no escorts group: no columns";
    Run("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\", \"DscGuids\", \"DscSize\", "
        "\"DscNotEmpty\") values (12, 'اسم المرافق', 0, '{Escorts}', 60, false), (13, 'رقم الهوية', 0, '{Escorts}', "
        "10, false), (15, 'تاريخ الميلاد', 3, '{Escorts}', 0, false)");
    // The group lists its descriptors as 15, 12, 13, in an order unlike that of their ids. The
    // column order checked below can therefore not come from this list.
    Run("insert into \"DscGroups\" (\"DcgID\", \"DcgName\", \"DcgGuid\", \"DcgItems\") values (7, 'المرافقون', "
        "'Escorts', '{15,12,13}')");
    Run("update \"Registry\" set \"RegValue\" = '{\"DueMuniment\": 32, \"DcgEscorts\": 7}' where \"RegGuid\" = "
        "'Hotels'");
    // A new grid is made after the options changed, because an existing one keeps the columns it
    // was built with.
    auto grid = rtl::New<ThtlEscortsGrid>();
    ASSERT_EQ(grid->Columns()->Count(), 3);
    std::vector<std::string> names;
    for (Integer i = 0; i < grid->Columns()->Count(); ++i)
        names.push_back(grid->Columns()->Column(i)->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"_DSC12", "_DSC13", "_DSC15"})) << "by descriptor id";
    // The vector is indexed by descriptor id, so it is as long as the highest id plus one: 15 + 1
    // = 16. Places without a column hold null, as 14 does, and have to be checked before use.
    ASSERT_EQ(grid->DscCols().size(), 16u);
    EXPECT_EQ(grid->DscCols()[12]->Title(), "اسم المرافق");
    EXPECT_EQ(grid->DscCols()[15]->ClassName(), "TprmDBDateColumn");
    EXPECT_EQ(grid->DscCols()[14], nullptr);
}

// ---- the older due items grid and the guest dues dialog

// The validation items of vKind raised so far, cleared.
std::vector<std::string> Raised(TprmValidateKind vKind) {
    // The validator is only read here and keeps its items. The tests call Clear() before they
    // raise anything and again afterwards.
    std::vector<std::string> result;
    for (const TprmValidateItem* item : *prmEngines::Validator())
        if (item->Kind() == vKind) result.push_back(item->Msg());
    return result;
}

// The older grid lists the nights with their service entry and keeps only
// the ticked ones, without their tick, as its JSON document; a discount rate
// must lie from 0 to 100, and not above the rate of a user whose discounts
// are limited.
TEST_F(ThtlAgentTest, TheOlderDueItemsGridKeepsTheTickedNightsAsItsDocumentAndChecksTheirDiscount) {
    const std::string booking = Book();
    TManagedParams params;
    params.Force("BkstUID").SetAsString(booking);
    auto grid = rtl::New<TxxhtlDueItemsGrid>();
    // This grid is loaded with Reload and keeps the service entry's own UID as "BkenUID" of each
    // row, whereas the newer grid keeps it as "BkenRefUID".
    grid->Reload(params);
    ASSERT_EQ(grid->RowCount(), 3);
    const std::string service = Read("select \"BkenUID\" from \"BokEntries\" where \"BkenGuid\" = 'Service'");
    for (Integer row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        grid->SetActiveRow(row);
        EXPECT_TRUE(grid->CheckedCol->AsBoolean());
        EXPECT_EQ(rtl::FormatDateTime("yyyy-mm-dd", grid->DateCol->AsDateTime()), "2026-03-0" + std::to_string(row + 1));
        EXPECT_EQ(grid->RoomCol->AsString(), "101");
        EXPECT_EQ(grid->GuestCol->AsString(), "محمد العتيبي");
        EXPECT_EQ(grid->ServiceCol->AsString(), "إقامة ليلة");
        EXPECT_EQ(grid->PriceCol->AsCurrency(), WriterMoney("115"));
        EXPECT_EQ(grid->RowParam(row, "BkenUID"), service);
        EXPECT_EQ(grid->RowParam(row, "BkenBooking"), booking);
    }
    EXPECT_EQ(grid->Total(), WriterMoney("345"));
    grid->SetActiveRow(2);
    grid->CheckedCol->SetAsBoolean(false);
    EXPECT_EQ(grid->Total(), WriterMoney("230"));

    // The rows keep the index they had in the grid, counted from 0. With the third night unticked
    // the document has a count of 2 and the indexes 0 and 1.
    const std::string document = grid->AsJson();
    EXPECT_NE(document.find("\"count\":2"), std::string::npos) << document;
    EXPECT_NE(document.find("\"index\":\"1\""), std::string::npos) << "the ticked nights only: " << document;
    EXPECT_EQ(document.find("\"index\":\"2\""), std::string::npos) << document;
    EXPECT_EQ(document.find("\"Checked\""), std::string::npos) << "the tick is not kept";
    EXPECT_NE(document.find("\"Price\""), std::string::npos);
    EXPECT_TRUE(grid->HasData());
    // Building the document walks over the rows, after which the active row can still be set and
    // read as before.
    grid->SetActiveRow(1);
    EXPECT_EQ(grid->ActiveRow(), 1);

    struct TRateCase {
        const char* Rate;
        bool Limited;
        std::vector<std::string> Errors, Warnings;
    };
    const std::string over = prmLangs::_("تجاوز نسبة الحسم");
    // Both ends, 0 and 100, are allowed, and one step of 0.0001 beyond either is an error for any
    // user. The user's own limit of 10 is also allowed at its edge; 10.5 passes the general check
    // and raises only the milder kind.
    const TRateCase cases[] = {
        {"100", false, {}, {}},
        {"100.0001", false, {over}, {}},
        {"-0.0001", false, {over}, {}},
        {"0", false, {}, {}},
        {"10", true, {}, {}},
        {"10.5", true, {}, {over}},
    };
    TstcAgent* stock = stcClasses::stcAgent();
    ASSERT_NE(stock, nullptr);
    // The options are a live object of the stock agent and are shared by what runs after this, so
    // a copy is kept and put back at the end.
    const TstcUserOptions kept = stock->UserOptions;
    for (const TRateCase& c : cases) {
        SCOPED_TRACE(c.Rate);
        stock->UserOptions.LimitDiscount = c.Limited;
        stock->UserOptions.DiscountRate = WriterMoney("10");
        grid->SetActiveRow(0);
        grid->DiscountRateCol->SetAsCurrency(WriterMoney(c.Rate));
        grid->SetActiveRow(2);
        grid->DiscountRateCol->SetAsCurrency(WriterMoney("150")); // unticked: not kept, not checked
        // Items of the case before would be counted again without this, as the validator is shared
        // and only grows.
        prmEngines::Validator()->Clear();
        // Runs the checks that come before a save and leaves their results in the validator;
        // nothing is written.
        grid->InitPostValidators();
        EXPECT_EQ(Raised(vkError), c.Errors);
        EXPECT_EQ(Raised(Session->GetUserValidateKind() == vkError ? vkOK : vkWarning), c.Warnings)
            << "the administrator is warned";
        prmEngines::Validator()->Clear();
    }
    stock->UserOptions = kept;
}

// The dialog of a stay of three nights: the booking shown, its nights
// ticked; OK with the third unticked writes one due document of the two
// nights' total with their entries and bills. A second look lists the third
// night alone; OK with nothing ticked saves nothing.
TEST_F(ThtlAgentTest, TheGuestDuesDialogBillsTheTickedNightsAsOneDueDocument) {
    const std::string booking = Book();
    Run("update \"BokEntries\" set \"BkenDiscountRate\" = 10 where \"BkenGuid\" = 'Service'");
    // The answer is false, and no handler has been set for a dialog at this point: for an unknown
    // booking none may open.
    EXPECT_FALSE(htlGuestDues::DoCheckBokDues("htlGuestDues", "00000000-0000-0000-0000-000000000000"))
        << "no such booking";
    const kvtest::TempDir pictures;
    std::string shown, message;
    // The handler has to be set before the call that opens the dialog, because that call does not
    // return until the dialog is closed.
    vqetest::OnDialog<ThtlGuestDuesForm>([&](ThtlGuestDuesForm& vForm) {
        // The text ends in "ro" without "guest": the grid is read-only and hides the guest's
        // column, as the form names one guest. The ticks can still be changed through their column
        // below.
        shown = vForm.BokCodeEdit.Text() + "|" + rtl::FormatDateTime("yyyy-mm-dd", vForm.FromDateEdit.AsDate()) + "|" +
                rtl::FormatDateTime("yyyy-mm-dd", vForm.ToDateEdit.AsDate()) + "|" + vForm.GuestsEdit.Text() + "|" +
                std::to_string(vForm.RoomsEdit.Data()) + "|" + std::to_string(vForm.DueItemsGrid.RowCount()) + "|" +
                (vForm.DueItemsGrid.GuestCol->Visible() ? "guest" : "") + (vForm.DueItemsGrid.IsReadOnly() ? "ro" : "");
        vForm.DueItemsGrid.SetActiveRow(2);
        vForm.DueItemsGrid.CheckedCol->SetAsBoolean(false);
        // Only the text of the question is asked for here; no due is cancelled by it. It has to
        // name the nights that are ticked at this moment, so it is taken after the third was
        // unticked.
        message = vForm.CancelDuesMessage();
        vForm.Show();
        vqetest::SavePicture(vForm.Grab(), pictures, "htlGuestDues.png");
        vForm.SetModalResult(mrOk);
    });
    EXPECT_TRUE(htlGuestDues::DoCheckBokDues("htlGuestDues", booking));
    const std::string code = Read("select \"BokCode\" from \"Bookings\"");
    EXPECT_EQ(shown, code + "|2026-03-01|2026-03-04|محمد العتيبي|1101|3|ro");
    // The text is the heading, then a CR before each ticked night's line, so two nights give two
    // of them.
    EXPECT_EQ(message.substr(0, prmLangs::_("msgCancelDues").size() + 1), prmLangs::_("msgCancelDues") + "\r");
    EXPECT_EQ(std::count(message.begin(), message.end(), '\r'), 2) << "a line per ticked night";
    EXPECT_TRUE(message.ends_with("-إقامة ليلة{$t-}")) << message;

    // The document keeps the whole stay as its period, although only two nights were ticked. Its
    // amount is that of the two: 2 x 103.5 = 207.
    EXPECT_EQ(Read("select \"BkduFromDate\"::date || '|' || \"BkduToDate\"::date || '|' || \"BkduDebit\" from \"BokDues\""),
              "2026-03-01|2026-03-04|207.0000")
        << "two nights of 115.00 less 10 %";
    // The dialog creates a document of its own, so its id is read back and turned into the parent
    // key; the fixed 255 is not used here.
    const std::string parent = htlUtils::DueParent(std::stoll(Read("select \"BkduID\" from \"BokDues\"")));
    EXPECT_EQ(Read("select string_agg(\"BkenDate\"::date || ':' || (\"BkenRefID\" is not null), ',' order by "
                   "\"BkenDate\") from \"BokEntries\" where \"BkenGuid\" = 'Due' and \"BkenParent\" = '" + parent + "'"),
              "2026-03-01:true,2026-03-02:true")
        << "the ticked nights, each billed";

    std::string left;
    vqetest::OnDialog<ThtlGuestDuesForm>([&](ThtlGuestDuesForm& vForm) {
        left = std::to_string(vForm.DueItemsGrid.RowCount());
        vForm.DueItemsGrid.SetActiveRow(0);
        vForm.DueItemsGrid.CheckedCol->SetAsBoolean(false);
        vForm.SetModalResult(mrOk);
    });
    // OK without a ticked night answers false and leaves no empty document behind, so the count of
    // documents below is still 1.
    EXPECT_FALSE(htlGuestDues::DoCheckBokDues("htlGuestDues", booking)) << "nothing ticked, nothing saved";
    EXPECT_EQ(left, "1") << "the third night alone";
    EXPECT_EQ(Read("select count(*) from \"BokDues\""), "1");
}

// Cancelling the ticked dues asks for a note each time: an empty note, or
// the note's dialog cancelled, writes nothing. With a note each ticked
// night, which is on no due document yet, gets a due entry that is
// cancelled at once: the night is waived, nothing is billed, and the dialog
// lists only the night left unticked.
TEST_F(ThtlAgentTest, CancellingTickedDuesTakesANoteAndAnEmptyNoteCancelsNothing) {
    const std::string booking = Book();
    // The scripted boxer answers notes and messages in place of a user and records what was asked.
    // It is set for the whole program and has to be taken out again before the test ends.
    auto boxer = std::make_shared<vqetest::TScriptedBoxer>();
    prmClasses::MsgBox()->SetMsgBoxer(boxer);
    const std::string cancelled = "select count(*) from \"BokActions\" where \"BkactGuid\" = 'CancelEntry'";
    std::vector<std::string> after;
    Integer rows = 0;
    vqetest::OnDialog<ThtlGuestDuesForm>([&](ThtlGuestDuesForm& vForm) {
        rows = vForm.DueItemsGrid.RowCount();
        vForm.DueItemsGrid.SetActiveRow(2);
        vForm.DueItemsGrid.CheckedCol->SetAsBoolean(false);
        // The three attempts are OK without a text, a text but not OK, and OK with a text. Only
        // the last may write anything.
        for (const auto& [ok, note] : std::vector<std::pair<bool, std::string>>{
                 {true, ""}, {false, "انتقل الى غرفة اخرى"}, {true, "انتقل الى غرفة اخرى"}}) {
            boxer->NoteOk = ok;
            boxer->Note = note;
            vForm.CancelDueClick();
            // After each attempt the cancellations on record, the prompts so far and the rows left
            // are noted. "2/3/1" means two cancellations, a third prompt and one night still
            // listed, so the list was reloaded inside the open dialog.
            after.push_back(Read(cancelled) + "/" + std::to_string(boxer->Prompts.size()) + "/" +
                            std::to_string(vForm.DueItemsGrid.RowCount()));
        }
        // The dialog is closed without OK, so it answers false. The cancellations were written by
        // the button already and stay.
        vForm.SetModalResult(mrCancel);
    });
    EXPECT_FALSE(htlGuestDues::DoCheckBokDues("htlGuestDues", booking));
    prmClasses::MsgBox()->SetMsgBoxer(nullptr);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(after, (std::vector<std::string>{"0/1/3", "0/2/3", "2/3/1"}))
        << "asked each time; only a note cancels, the two ticked nights";
    // The dues are joined to the stay's one service entry. The two dashes are an empty parent and
    // an empty bill link, and the closing "true" says that the due settles that service, which is
    // what takes the night off the list.
    EXPECT_EQ(Read("select string_agg(e.\"BkenDate\"::date || ':' || e.\"BkenState\" || ':' || coalesce(e.\"BkenParent\", "
                   "'-') || ':' || coalesce(e.\"BkenRefID\"::text, '-') || ':' || e.\"BkenCurDebit\" || ':' || "
                   "(e.\"BkenRefUID\" = s.\"BkenUID\"), ',' order by e.\"BkenDate\") from \"BokEntries\" e, \"BokEntries\" s "
                   "where e.\"BkenGuid\" = 'Due' and s.\"BkenGuid\" = 'Service'"),
              "2026-03-01:-1:-:-:115.0000:true,2026-03-02:-1:-:-:115.0000:true")
        << "a cancelled due of each ticked night, of its service, on no document, unbilled";
    // "0/1/2026-03-03/true" reads: no bill for the booking, one distinct note for both
    // cancellations, the third night alone still open, and the database's own check agreeing that
    // something is due.
    EXPECT_EQ(Read("select (select count(*) from \"Bills\" where \"BilRefUID\" = '" + booking + "') || '/' || (select count(distinct \"BkactNote\") from "
                   "\"BokActions\" where \"BkactGuid\" = 'CancelEntry') || '/' || (select string_agg(\"BesvDueDate\"::date::text, "
                   "',') from \"viewBesvBokDues\" where \"BesvDueUID\" is null) || '/' || fnHasDues('" + booking + "')"),
              "0/1/2026-03-03/true")
        << "no bill; one note; the third night alone still due";
}

// ---- the dues and sale forms

// The hotel's price kind 7 lists the minibar's fruit basket 63 at 40.50 a
// piece; the night's service 62 is priced 345.00 by the service itself (a
// service has no units, so no list price).
void HtlPriceList(const std::function<void(const std::string&)>& vRun) {
    // This helper stands outside the fixture and gets the function that runs a statement handed
    // in. The order follows the references: material and unit come first, then the unit of the
    // material, and last the price, which is found by material, price kind and unit together.
    for (const char* sql : {
             "update \"Services\" set \"SrvPrice\" = 345 where \"ElmID\" = 62",
             "insert into \"Materials\" (\"ElmID\", \"ElmName\", \"MatClass\", \"MatCostWay\") values (63, 'سلة "
             "فواكه', 4, 0)",
             "insert into \"Units\" (\"SelmID\", \"SelmName\") values (70, 'قطعة')",
             "insert into \"Prices\" (\"SelmID\", \"SelmName\") values (7, 'سعر الفندق')",
             "insert into \"MatUnits\" (\"MtuElement\", \"MtuNumber\", \"MtuUnity\", \"MtuExchange\") values (63, 0, 70, 1)",
             "insert into \"MatPrices\" (\"MtpElement\", \"MtpPrice\", \"MtpUnity\", \"MtpValue\") values (63, 7, 70, "
             "40.5)"})
        vRun(sql);
}

// The dues form shows the booking read-only with the whole stay as its
// period and the night's listed price; OK writes a "Due" a night, dated
// from the first night to the one before the check-out, each at the full
// price with the booking's discount rate beside it. A period that is not
// inside the stay, or ends where it starts, cannot be saved; a night
// already owed is not charged again; a failure on one night writes none.
TEST_F(ThtlAgentTest, TheDuesFormChargesEachNightOfItsPeriodOnceAtTheListedPrice) {
    HtlPriceList([this](const std::string& vSQL) { Run(vSQL); });
    const std::string booking = Book();
    // The booking is given the reception kind 40. Through it the forms learn the price kind 7 and
    // the sale kind 32, which a booking without a kind does not name.
    Run("update \"Bookings\" set \"BokMuniment\" = 40");
    // The discount is set on the booking's state, from where the form has to bring it into each
    // due it writes.
    Run("update \"BokStates\" set \"BkstDiscountRate\" = 10");
    auto boxer = std::make_shared<vqetest::TScriptedBoxer>();
    prmClasses::MsgBox()->SetMsgBoxer(boxer);
    EXPECT_FALSE(htlCreateDues::DoCreateDues("htlCreateDues", "00000000-0000-0000-0000-000000000000", 62))
        << "no such booking";
    // Reads all dues as one text in order of their nights. Without any due string_agg gives null,
    // which is shown as "-".
    const std::string dues = "select coalesce(string_agg(\"BkenDate\"::date || '|' || \"BkenCurDebit\" || '|' || "
                             "\"BkenDiscountRate\" || '|' || \"BkenCur\" || '|' || \"BkenElement\" || '|' || "
                             "coalesce(\"BkenNote\", ''), ',' order by \"BkenDate\"), '-') from \"BokEntries\" where "
                             "\"BkenGuid\" = 'Due'";
    struct TPeriodCase {
        const char* Name;
        TDateTime From, To;
        bool Saved;
        const char* Refused; // the message of a period refused; "" for none
        const char* After;   // the dues then
    };
    const TDateTime day1 = rtl::EncodeDate(2026, 3, 1);
    // Adding 1 to a TDateTime moves it by a day. The cases build on each other, since the dues
    // written by one are there for the next. A night starts on its date, so a period from day1 +
    // 3, the check-out day, has none inside the stay; the period's last day is not charged either.
    const std::vector<TPeriodCase> cases{
        {"from the stay's last day", day1 + 3, day1 + 4, false, "msgInvalidDate", "-"},
        {"before the stay", day1 - 1, day1 + 1, false, "msgInvalidDate", "-"},
        {"ending where it starts", day1 + 1, day1 + 1, false, "msgInvalidDate", "-"},
        {"one night", day1, day1 + 1, true, "", "2026-03-01|345.0000|10.0000|1|62|ليلة اولى"},
        {"the whole stay: the first night is owed already", day1, day1 + 3, true, "",
         "2026-03-01|345.0000|10.0000|1|62|ليلة اولى,2026-03-02|345.0000|10.0000|1|62|ليلة اولى,2026-03-03|345.0000|"
         "10.0000|1|62|ليلة اولى"},
        {"the whole stay again: nothing owed is left", day1, day1 + 3, false, "",
         "2026-03-01|345.0000|10.0000|1|62|ليلة اولى,2026-03-02|345.0000|10.0000|1|62|ليلة اولى,2026-03-03|345.0000|"
         "10.0000|1|62|ليلة اولى"},
    };
    std::string shown;
    const kvtest::TempDir pictures;
    for (const TPeriodCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<std::string> refused;
        vqetest::OnDialog<ThtlCreateDuesForm>([&](ThtlCreateDuesForm& vForm) {
            // The values shown at opening are the same in each case, so they are taken and
            // pictured only the first time, before the dates are changed.
            if (shown.empty()) {
                shown = vForm.Caption() + "|" + vForm.BokCodeEdit.Text() + "|" +
                        rtl::FormatDateTime("yyyy-mm-dd", vForm.FromDateEdit.AsDate()) + "|" +
                        rtl::FormatDateTime("yyyy-mm-dd", vForm.ToDateEdit.AsDate()) + "|" + vForm.GuestsEdit.Text() +
                        "|" + std::to_string(vForm.ElementsEdit.Data()) + "|" + rtl::CurrToStr(vForm.PriceEdit.AsCurrency()) +
                        "|" + rtl::CurrToStr(vForm.DiscountRateEdit.AsCurrency()) + "|" +
                        (vForm.PriceEdit.ReadOnly() && vForm.ElementsEdit.ReadOnly() ? "ro" : "rw");
                vqetest::SaveShownPicture(vForm, pictures, "htlCreateDues.png");
            }
            vForm.FromDateEdit.SetAsDate(c.From);
            vForm.ToDateEdit.SetAsDate(c.To);
            vForm.NoteEdit.SetText("ليلة اولى");
            // The checks of OK, as closing with OK runs them: a refusal shows its message and keeps the dialog.
            const size_t before = boxer->Messages.size();
            // ValidateClose runs the checks without closing. If it refuses, the test has to cancel
            // the dialog itself, or the call that opened it would not return.
            if (vForm.ValidateClose(mrOk)) {
                vForm.SetModalResult(mrOk);
                return;
            }
            // Only the messages added since the check began are taken; the boxer keeps those of
            // the earlier cases.
            refused.assign(boxer->Messages.begin() + static_cast<std::ptrdiff_t>(before), boxer->Messages.end());
            vForm.SetModalResult(mrCancel);
        });
        // The last case passes the checks and still answers false: the period is right, but no
        // night in it was left to charge.
        EXPECT_EQ(htlCreateDues::DoCreateDues("htlCreateDues", booking, 62), c.Saved);
        EXPECT_EQ(refused, c.Refused[0] == 0 ? std::vector<std::string>{}
                                             : std::vector<std::string>{prmLangs::_(c.Refused)});
        EXPECT_EQ(Read(dues), c.After);
    }
    EXPECT_EQ(shown, prmLangs::_("الاستحقاق") + "|" + Read("select \"BokCode\" from \"Bookings\"") +
                         "|2026-03-01|2026-03-04|محمد العتيبي|62|" + rtl::CurrToStr(Currency(345)) + "|" +
                         rtl::CurrToStr(Currency(10)) + "|ro");

    // A second booking whose third night fails: none of its nights is written.
    Run("update \"BokEntries\" set \"BkenState\" = -1 where \"BkenGuid\" = 'Due'");
    Run("create function fnHtlTestRefuse() returns trigger as $$ begin if new.\"BkenDate\"::date = '2026-03-03' then "
        "raise exception 'refused'; end if; return new; end $$ language plpgsql");
    // The trigger looks at dues only and fails on the third night, after the first two have been
    // inserted. Those two are what the rollback has to take back.
    Run("create trigger trgHtlTestRefuse before insert on \"BokEntries\" for each row when (new.\"BkenGuid\" = 'Due') "
        "execute procedure fnHtlTestRefuse()");
    vqetest::OnDialog<ThtlCreateDuesForm>([](ThtlCreateDuesForm& vForm) { vForm.SetModalResult(mrOk); });
    EXPECT_ANY_THROW((void)htlCreateDues::DoCreateDues("htlCreateDues", booking, 62));
    EXPECT_EQ(Read("select count(*) from \"BokEntries\" where \"BkenGuid\" = 'Due' and \"BkenState\" = 0"), "0")
        << "the failed period is rolled back whole";
    // The trigger is dropped first, because PostgreSQL refuses to drop a function that a trigger
    // still uses.
    Run("drop trigger trgHtlTestRefuse on \"BokEntries\"");
    Run("drop function fnHtlTestRefuse()");
    prmClasses::MsgBox()->SetMsgBoxer(nullptr);
}

// The dues form's nights are the stay's nights billed: checking out after
// it asks for no night again, so the stay ends with one bill a night. The
// options name no guests' account: a new booking takes no account, and
// the check-out is judged by the booking's accounts alone.
TEST_F(ThtlAgentTest, TheDuesFormsNightsAreBilledOnceAndTheCheckOutAsksForNoneAgain) {
    HtlPriceList([this](const std::string& vSQL) { Run(vSQL); });
    const std::string booking = Book();
    Run("update \"Bookings\" set \"BokMuniment\" = 40");
    (void)Read("insert into \"BokActions\" (\"BkactGuid\", \"BkactBooking\", \"BkactData\") values ('CheckIn', '" +
               booking + "', '{\"BokDate\": \"2026-03-01\"}') returning \"BkactBooking\"");
    auto boxer = std::make_shared<vqetest::TScriptedBoxer>();
    prmClasses::MsgBox()->SetMsgBoxer(boxer);
    // The form opens with the whole stay as its period, so OK without a change charges the three
    // nights.
    vqetest::OnDialog<ThtlCreateDuesForm>([](ThtlCreateDuesForm& vForm) { vForm.SetModalResult(mrOk); });
    ASSERT_TRUE(htlCreateDues::DoCreateDues("htlCreateDues", booking, 62)) << "the whole stay: three nights";
    EXPECT_FALSE(Hotel().BokHasDues(booking)) << "the form's dues settle their nights";

    bool duesAsked = false, paysShown = false;
    // The period is settled already, so the check-out may ask about the bills but not about
    // nights. The handler records which of the two dialogs comes up.
    vqetest::OnDialog<ThtlBokActionsForm>([&](ThtlBokActionsForm& vForm) {
        vForm.DateEdit.SetAsDate(rtl::EncodeDate(2026, 3, 4));
        // Only the booking's accounts may open a dialog; nights asked for again would fail the test.
        QTimer::singleShot(200, QCoreApplication::instance(), [&] {
            if (auto* dues = vqetest::ShownDialog<ThtlGuestDuesForm>()) {
                duesAsked = true;
                dues->SetModalResult(mrCancel);
            }
            // The dialog of the accounts is closed without a payment. The check-out must go
            // through all the same, as its result is checked below.
            if (auto* pays = vqetest::ShownDialog<ThtlBokAccPaymentsForm>()) {
                paysShown = true;
                pays->SetModalResult(mrCancel);
            }
        });
        // Setting the result runs the checks of OK and may open further dialogs before it returns.
        // The timer therefore has to be started before this line; it fires inside the event loop
        // of the dialog that is then open.
        vForm.SetModalResult(mrOk);
        // A result of mrNone after that means that the checks refused it and the form stays open.
        // It is recorded and cancelled, since the test would otherwise wait without end.
        if (vForm.ModalResult() == mrNone) {
            ADD_FAILURE() << "the check-out was refused";
            vForm.SetModalResult(mrCancel);
        }
    });
    TManagedParams params;
    params.Force("BkactGuid").SetAsString("CheckOut");
    // The action's seed is looked up from its guid, so the form opens with the rights that belong
    // to this action.
    params.Force("SeedName").SetAsString(htlBokActions::SeedName("CheckOut"));
    params.Force("BokUID").SetAsString(booking);
    EXPECT_TRUE(htlBokActions::DoBokAction(params));
    EXPECT_FALSE(duesAsked) << "no night was asked for again";
    EXPECT_TRUE(paysShown) << "the bills' accounts stand open until paid";
    EXPECT_EQ(Read("select \"BkstState\" from \"BokStates\""), "400") << "no guests' account to hold the guest back";
    // Three dues of 345 make 1035, on three different days and with three bill links. A night
    // charged twice would raise the first figure above the third.
    EXPECT_EQ(Read("select count(*) || '|' || sum(\"BkenCurDebit\") || '|' || count(distinct \"BkenDate\"::date) || '|' || "
                   "count(\"BkenRefID\") from \"BokEntries\" where \"BkenGuid\" = 'Due' and \"BkenState\" = 0"),
              "3|1035.0000|3|3")
        << "three nights, three dues of 345.00, each with its bill";
    EXPECT_EQ(Read("select count(*) from \"BokEntries\" d join \"BokEntries\" s on s.\"BkenUID\" = d.\"BkenRefUID\" "
                   "where d.\"BkenGuid\" = 'Due' and s.\"BkenGuid\" = 'Service'"),
              "3")
        << "each due bills a night of the stay's service";

    // A new booking: the options name no guests' account, so the dialog shows none and the booking takes none.
    std::string account = "?";
    // The form shows 0 as its account. Guest and booking class are all that is filled in, and that
    // has to be enough for the registration to pass.
    vqetest::OnDialog<ThtlBokActionsForm>([&](ThtlBokActionsForm& vForm) {
        account = std::to_string(vForm.AccEdit.Data());
        vForm.GuestsEdit.SetData(41);
        vForm.BokClassesEdit.SetData(1);
        vForm.SetModalResult(mrOk);
        if (vForm.ModalResult() == mrNone) {
            ADD_FAILURE() << "the registration was refused";
            vForm.SetModalResult(mrCancel);
        }
    });
    TManagedParams fresh;
    fresh.Force("BkactGuid").SetAsString("Register");
    fresh.Force("BkstRoom").SetAsInteger(1102);
    EXPECT_TRUE(htlBokActions::DoBokAction(fresh));
    EXPECT_EQ(account, "0");
    // The database holds null and not 0 for the absent account, so joins and filters by account
    // treat the booking as having none.
    EXPECT_EQ(Read("select count(*) from \"Bookings\" where \"BokRoom\" = 1102 and \"BokAccount\" is null"), "1");
    prmClasses::MsgBox()->SetMsgBoxer(nullptr);
}

// The sale form sells on a day of the stay, both ends included, at the
// element's listed price, in the booking's currency and rate, with no
// discount, on a bill of the reception kind's sale kind; a user without the
// seed's rights on the bill's fields cannot change them.
TEST_F(ThtlAgentTest, TheSaleFormSellsOnADayOfTheStayAtTheListedPriceWithoutDiscount) {
    HtlPriceList([this](const std::string& vSQL) { Run(vSQL); });
    const std::string booking = Book();
    Run("update \"Bookings\" set \"BokMuniment\" = 40");
    // The booking has a discount rate of 10 and the currency 2. The sale has to take the currency
    // and leave the discount out, so both are set to values that would show.
    Run("update \"BokStates\" set \"BkstDiscountRate\" = 10, \"BkstCur\" = 2");
    auto boxer = std::make_shared<vqetest::TScriptedBoxer>();
    prmClasses::MsgBox()->SetMsgBoxer(boxer);
    struct TSaleCase {
        const char* Name;
        TDateTime Day;
        const char* Refused;
    };
    const TDateTime day1 = rtl::EncodeDate(2026, 3, 1);
    std::string shown;
    const kvtest::TempDir pictures;
    // For a sale the check-out day still counts, unlike for a night's due: day1 + 3 is 4 March and
    // is accepted, the day after it is not, nor is the day before the arrival.
    for (const TSaleCase& c : std::vector<TSaleCase>{{"the day after the stay", day1 + 4, "msgInvalidDate"},
                                                     {"the day before it", day1 - 1, "msgInvalidDate"},
                                                     {"the stay's last day", day1 + 3, ""}}) {
        SCOPED_TRACE(c.Name);
        std::vector<std::string> refused;
        vqetest::OnDialog<ThtlCreateSalesForm>([&](ThtlCreateSalesForm& vForm) {
            // The minibar's basket picked.
            vForm.ElementsEdit.SetData(63);
            if (shown.empty()) {
                shown = std::to_string(vForm.ElementsEdit.Data()) + "|" + rtl::CurrToStr(vForm.PriceEdit.AsCurrency()) +
                        "|" + std::to_string(vForm.CurEdit.Data()) + "|" + rtl::FloatToStr(vForm.EquEdit.AsDouble()) +
                        "|" + (vForm.DiscountRateEdit.Visible() ? "rate shown" : "rate hidden") + "|" +
                        (vForm.PriceEdit.Enabled() && vForm.DateEdit.Enabled() ? "admin" : "-");
                vqetest::SaveShownPicture(vForm, pictures, "htlCreateSales.png");
            }
            vForm.DateEdit.SetAsDate(c.Day);
            vForm.NoteEdit.SetText("غسيل قميصين");
            // The checks of OK, as closing with OK runs them: a refusal shows its message and keeps the dialog.
            const size_t before = boxer->Messages.size();
            if (vForm.ValidateClose(mrOk)) {
                vForm.SetModalResult(mrOk);
                return;
            }
            refused.assign(boxer->Messages.begin() + static_cast<std::ptrdiff_t>(before), boxer->Messages.end());
            vForm.SetModalResult(mrCancel);
        });
        // The form gives the new bill's id, or 0 when it was cancelled or refused, so 0 cannot be
        // told apart further.
        const Int64 bill = htlCreateSales::DoCreateSales("htlCreateSales", booking, 0);
        EXPECT_EQ(bill != 0, c.Refused[0] == 0);
        EXPECT_EQ(refused, c.Refused[0] == 0 ? std::vector<std::string>{}
                                             : std::vector<std::string>{prmLangs::_(c.Refused)});
        if (bill == 0) continue;
        const std::string id = std::to_string(bill);
        // The bill is of kind 32, the sale kind of the reception kind 40 that the booking carries,
        // and is dated by the day chosen in the form.
        EXPECT_EQ(Read("select row(\"BilMuniment\", \"BilDate\"::date, \"BilCur\", \"BilEqu\", \"BilRefUID\", "
                       "\"BilNote\")::text from \"Bills\" where \"BilID\" = " + id),
                  "(32,2026-03-04,2,3.75," + booking + ",[101])");
        // The listed 40.5 holds its tax: 40.5 / 1.15 = 35.2174 is stored as the price. The
        // discount is 0 although the booking has a rate of 10.
        EXPECT_EQ(Read("select row(\"BtmElement\", \"BtmPrice\", \"BtmDiscount\", \"BtmNote\")::text from "
                       "\"BilItems\" where \"BtmMaster\" = " + id),
                  "(63,35.2174,0,\"غسيل قميصين\")")
            << "the listed price with its 15 % tax inside, no discount";
        // The customer owes 40.5 in the booking's currency, which is posted as 40.5 x 3.75 =
        // 151.875 in the local one. trim_scale only takes off the trailing zeros.
        EXPECT_EQ(Read("select trim_scale(sum(\"ItmDebit\")) from \"VouItems\" i join \"Bills\" b on "
                       "b.\"BilJournal\" = i.\"ItmJournal\" where b.\"BilID\" = " + id),
                  "151.875")
            << "the guest charged 40.50 dollars at 3.75";
    }
    EXPECT_EQ(shown, "63|" + rtl::CurrToStr(WriterMoney("40.5")) + "|2|3.75|rate hidden|admin");
    EXPECT_EQ(htlCreateSales::DoCreateSales("htlCreateSales", "00000000-0000-0000-0000-000000000000", 63), 0);

    // A clerk of the sales seed without the bill fields' rights sees them disabled.
    AddUser("clerk", "[{\"Name\":\"htlCreateSales\",\"Security\":2},{\"Name\":\"htlCreateSales.BtmCur\","
                     "\"Security\":2}]");
    LogInAlone("clerk");
    std::string clerk;
    vqetest::OnDialog<ThtlCreateSalesForm>([&](ThtlCreateSalesForm& vForm) {
        // Each edit that is disabled adds a dash, so "---cur" reads as price, date and rate closed
        // and the currency open.
        clerk = std::string(vForm.PriceEdit.Enabled() ? "price" : "-") + (vForm.DateEdit.Enabled() ? "date" : "-") +
                (vForm.EquEdit.Enabled() ? "rate" : "-") + (vForm.CurEdit.Enabled() ? "cur" : "-");
        vForm.SetModalResult(mrCancel);
    });
    EXPECT_EQ(htlCreateSales::DoCreateSales("htlCreateSales", booking, 63), 0);
    EXPECT_EQ(clerk, "---cur") << "only the currency is the clerk's to change";
    prmClasses::MsgBox()->SetMsgBoxer(nullptr);
}

// The due service form: a "Payment" entry opens nothing; a new service is
// priced from the list in the booking's currency; price, discount and rate
// follow each other; a rate over the user's limit is an error for a clerk
// and a warning for the admin; editing a due posts "EditEntry" and bills it
// again in one transaction; a base service changes its class without a bill
// and refuses cancellation; a sale keeps the discount typed; a clerk without
// the bill fields' rights cannot change them.
// A scripted boxer that also keeps the kinds of its messages.
class THtlKindBoxer : public vqetest::TScriptedBoxer {
public:
    Integer OutMsg(const std::string& Msg, TMsgChoices Choices, TMsgChoice vDefault, TMsgChoice vCancel, TMsgKind Kind,
                   Integer vHelp) override {
        // The kind is noted before the base class answers, so Kinds grows with each message and
        // Kinds.back() belongs to the latest one, also when the answer is to decline.
        Kinds.push_back(Kind);
        return vqetest::TScriptedBoxer::OutMsg(Msg, Choices, vDefault, vCancel, Kind, vHelp);
    }
    std::vector<TMsgKind> Kinds;
};

TEST_F(ThtlAgentTest, TheDueServiceFormAddsEditsCancelsAndSellsABookingsPricedEntries) {
    HtlPriceList([this](const std::string& vSQL) { Run(vSQL); });
    const std::string booking = Book();
    Run("update \"Bookings\" set \"BokMuniment\" = 40");
    Run("update \"BokStates\" set \"BkstCur\" = 2");
    // A second booking class on the same element is needed later, when the base service is moved
    // from class 1 to class 2.
    Run("insert into \"BokClasses\" (\"BkcsID\", \"BkcsName\", \"BkcsElement\") values (2, 'جناح مع فطور', 62)");
    auto boxer = std::make_shared<THtlKindBoxer>();
    prmClasses::MsgBox()->SetMsgBoxer(boxer);
    // Finds one entry of the booking by a further condition. The condition goes into the statement
    // as it is, so it must fit a single entry.
    const auto entry = [this, &booking](const char* vWhere) {
        return Read("select \"BkenUID\" from \"BokEntries\" where \"BkenBooking\" = '" + booking + "' and " + vWhere);
    };

    // A payment is not a priced entry: nothing opens.
    Run("insert into \"BokEntries\" (\"BkenGuid\", \"BkenBooking\", \"BkenDate\", \"BkenCurCredit\") values "
        "('Payment', '" + booking + "', '2026-03-01', 100)");
    bool opened = false;
    vqetest::OnDialog<ThtlCreateDueServiceForm>([&](ThtlCreateDueServiceForm& vForm) {
        opened = true;
        vForm.SetModalResult(mrCancel);
    });
    // An entry that is neither a service nor a due has no price to edit. The form gives false
    // before it opens, and so it does for an unknown UID.
    EXPECT_FALSE(htlCreateDueService::DoEditDueService("htlEditDueService", entry("\"BkenGuid\" = 'Payment'")));
    EXPECT_FALSE(opened) << "a payment opens nothing";
    EXPECT_FALSE(htlCreateDueService::DoEditDueService("htlEditDueService", "no-such-entry"));

    // A new service: 345.00 listed, in dollars at 3.75.
    std::string shown;
    const kvtest::TempDir pictures;
    vqetest::OnDialog<ThtlCreateDueServiceForm>([&](ThtlCreateDueServiceForm& vForm) {
        // 345 in the local currency is 345 / 3.75 = 92 in the booking's. Price and account can
        // only be read, while the date is open to the user.
        shown = rtl::CurrToStr(vForm.PriceEdit.AsCurrency()) + "|" + std::to_string(vForm.CurEdit.Data()) + "|" +
                (vForm.PriceEdit.ReadOnly() && vForm.AccEdit.ReadOnly() && !vForm.FromDateEdit.ReadOnly() ? "date only"
                                                                                                         : "-");
        vqetest::SaveShownPicture(vForm, pictures, "htlCreateDueService.png");
        vForm.FromDateEdit.SetAsDate(rtl::EncodeDate(2026, 3, 2));
        vForm.NoteEdit.SetText("كي");
        vForm.SetModalResult(vForm.ValidateClose(mrOk) ? mrOk : mrCancel);
    });
    EXPECT_TRUE(htlCreateDueService::DoCreateDueService("htlDueService", booking, 62));
    EXPECT_EQ(shown, rtl::CurrToStr(WriterMoney("92")) + "|2|date only");
    // An added service refers to nothing, whereas the stay's own service carries a fixed key in
    // "BkenRefUID". That is how the two are told apart here and further below.
    const std::string service = entry("\"BkenGuid\" = 'Service' and \"BkenRefUID\" is null");
    EXPECT_EQ(Read("select concat_ws('|', \"BkenDate\"::date, \"BkenCurDebit\", \"BkenCur\", \"BkenEqu\", "
                   "\"BkenGuest\", \"BkenAccount\", \"BkenRoom\", \"BkenElement\", \"BkenNote\") from \"BokEntries\" "
                   "where \"BkenUID\" = '" + service + "'"),
              "2026-03-02|92.0000|2|3.75|41|501|1101|62|كي");

    // Price, discount and rate follow each other; the user's limit on the rate.
    TstcAgent* stock = stcClasses::stcAgent();
    ASSERT_NE(stock, nullptr);
    stock->UserOptions.LimitDiscount = true;
    stock->UserOptions.DiscountRate = Currency(10);
    std::string coupled, data;
    std::vector<std::string> warned;
    bool passed = false;
    vqetest::OnDialog<ThtlCreateDueServiceForm>([&](ThtlCreateDueServiceForm& vForm) {
        vForm.PriceEdit.SetAsCurrency(Currency(200));
        // A discount of 50 on 200 sets the rate to 25. A rate of 120 is then cut to 100, and the
        // discount follows it to the whole price of 200.
        vForm.DiscountEdit.SetAsCurrency(Currency(50));
        coupled = rtl::CurrToStr(vForm.DiscountRateEdit.AsCurrency());
        vForm.DiscountRateEdit.SetAsCurrency(Currency(120));
        coupled += "|" + rtl::CurrToStr(vForm.DiscountRateEdit.AsCurrency()) + "|" +
                   rtl::CurrToStr(vForm.DiscountEdit.AsCurrency());
        // 12 lies above the user's limit of 10 but inside the general range, so what follows is
        // about the user's limit alone.
        vForm.DiscountRateEdit.SetAsCurrency(Currency(12));
        data = vForm.EditData();
        const size_t before = boxer->Messages.size();
        // The warning asks whether to go on. The scripted answer is no, so the check fails
        // although a warning by itself would not stop this user.
        passed = vForm.ValidateClose(mrOk);
        warned.assign(boxer->Messages.begin() + static_cast<std::ptrdiff_t>(before), boxer->Messages.end());
        if (boxer->Kinds.size() > before) warned.push_back(boxer->Kinds.back() == msgkWarning ? "warning" : "error");
        vForm.SetModalResult(mrCancel);
    });
    EXPECT_FALSE(htlCreateDueService::DoEditDueService("htlEditDueService", service));
    EXPECT_EQ(coupled, rtl::CurrToStr(Currency(25)) + "|" + rtl::CurrToStr(Currency(100)) + "|" +
                           rtl::CurrToStr(Currency(200)));
    EXPECT_FALSE(passed) << "the warning declined";
    EXPECT_EQ(warned, (std::vector<std::string>{prmLangs::_("تجاوز نسبة الحسم"), "warning"}))
        << "over the limit only warns the admin";
    // This is the text an 'EditEntry' action would store. It holds the edited price of 200 and
    // rate of 12, while the entry keeps its old values, as the dialog was cancelled.
    EXPECT_EQ(data, "{\"BkenUID\":\"" + service +
                        "\",\"BokGuest\":41,\"BokAccount\":501,\"BokRoom\":1101,\"BkenElement\":62,\"BokDate\":"
                        "\"2026-03-02T00:00:00.000Z\",\"BokCur\":2,\"BokEqu\":3.75,\"BokPrice\":200,"
                        "\"BokDiscountRate\":12,\"BokClass\":1}");
    // The limit is lifted again, so that the edits that follow are not stopped by it.
    stock->UserOptions.LimitDiscount = false;

    // A due edited: its action and its bill together; a bill refused leaves neither.
    const std::string due = Due(booking, "2026-03-02");
    // Opens the due, gives it a new price and closes with OK if the checks allow it. An exception
    // from the save goes on to the caller, which the first use below relies on.
    const auto reprice = [&](const char* vPrice) {
        vqetest::OnDialog<ThtlCreateDueServiceForm>([vPrice](ThtlCreateDueServiceForm& vForm) {
            vForm.PriceEdit.SetAsCurrency(WriterMoney(vPrice));
            vForm.SetModalResult(vForm.ValidateClose(mrOk) ? mrOk : mrCancel);
        });
        return htlCreateDueService::DoEditDueService("htlEditDueService", due);
    };
    // The three parts are the due's amount, whether it has a bill, and how many edits are on
    // record. Together they show whether an edit happened in whole or not at all.
    const std::string dueState = "select concat_ws('|', \"BkenCurDebit\", \"BkenRefID\" is not null, (select count(*) "
                                 "from \"BokActions\" where \"BkactGuid\" = 'EditEntry')) from \"BokEntries\" where "
                                 "\"BkenUID\" = '" + due + "'";
    Run("create function fnHtlTestRefuseBill() returns trigger as $$ begin raise exception 'refused'; end $$ "
        "language plpgsql");
    Run("create trigger trgHtlTestRefuseBill before insert on \"Bills\" for each row execute procedure "
        "fnHtlTestRefuseBill()");
    // The bill is written after the action, so its refusal comes when the action is already in.
    // Sharing one transaction is what takes the action back.
    EXPECT_ANY_THROW((void)reprice("130"));
    EXPECT_EQ(Read(dueState), "115.0000|f|0") << "the refused bill takes the action with it";
    Run("drop trigger trgHtlTestRefuseBill on \"Bills\"");
    Run("drop function fnHtlTestRefuseBill()");
    EXPECT_TRUE(reprice("120"));
    // The amount is changed, the bill exists and one edit is on record; the failed attempt has
    // left no trace in the count.
    EXPECT_EQ(Read(dueState), "120.0000|t|1");

    // The base service: its class changes with the booking's, no bill; it is never cancelled.
    const std::string base = entry("\"BkenRefUID\" = '00000001-0000-0000-0000-000000000000'");
    const std::string bills = Read("select count(*) from \"Bills\"");
    std::string baseShown;
    vqetest::OnDialog<ThtlCreateDueServiceForm>([&](ThtlCreateDueServiceForm& vForm) {
        baseShown = std::string(vForm.ElementsEdit.Enabled() ? "element" : "-") +
                    (vForm.BokClassesEdit.ReadOnly() ? "-" : "class");
        const size_t before = boxer->Messages.size();
        // The stay's own service cannot be cancelled: the button only shows a message and the
        // dialog stays open, so that the class can still be changed after it.
        vForm.CancelDueClick();
        if (boxer->Messages.size() > before) baseShown += "|" + boxer->Messages.back();
        vForm.BokClassesEdit.SetData(2);
        vForm.SetModalResult(vForm.ValidateClose(mrOk) ? mrOk : mrCancel);
    });
    EXPECT_TRUE(htlCreateDueService::DoEditDueService("htlEditDueService", base));
    EXPECT_EQ(baseShown, "-class|" + prmLangs::_("msgDueService"));
    // The booking's state has moved to class 2; the two edits are the due's and this one; and the
    // service is still live at 0 after the attempt to cancel it.
    EXPECT_EQ(Read("select concat_ws('|', \"BkstBokClass\", (select count(*) from \"BokActions\" where \"BkactGuid\" "
                   "= 'EditEntry'), (select \"BkenState\" from \"BokEntries\" where \"BkenUID\" = '" + base +
                   "')) from \"BokStates\" where \"BkstUID\" = '" + booking + "'"),
              "2|2|0");
    EXPECT_EQ(Read("select count(*) from \"Bills\""), bills) << "no bill rewritten for the class";

    // Cancelling the service: an empty note writes nothing and keeps the dialog; a note cancels it.
    boxer->NoteOk = true;
    std::string afterEmpty;
    vqetest::OnDialog<ThtlCreateDueServiceForm>([&](ThtlCreateDueServiceForm& vForm) {
        // The first click gives an empty note and has to leave everything as it was. The second,
        // with a text, cancels the entry and closes the dialog by itself.
        boxer->Note.clear();
        vForm.CancelDueClick();
        afterEmpty = std::to_string(vForm.ModalResult());
        boxer->Note = "سجل خطأ";
        vForm.CancelDueClick();
    });
    // The answer is false although something was written: the dialog was left by cancelling and
    // not by OK.
    EXPECT_FALSE(htlCreateDueService::DoEditDueService("htlEditDueService", service));
    EXPECT_EQ(afterEmpty, "0") << "an empty note leaves the dialog open";
    EXPECT_EQ(Read("select concat_ws('|', e.\"BkenState\", a.\"BkactNote\") from \"BokEntries\" e join \"BokActions\" a "
                   "on a.\"BkactGuid\" = 'CancelEntry' where e.\"BkenUID\" = '" + service + "'"),
              "-1|سجل خطأ");

    // A sale at 10 % off, in the base currency at 1, of the reception kind's sale kind.
    std::string sale;
    vqetest::OnDialog<ThtlCreateDueServiceForm>([&](ThtlCreateDueServiceForm& vForm) {
        sale = rtl::CurrToStr(vForm.PriceEdit.AsCurrency()) + "|" + std::to_string(vForm.CurEdit.Data()) + "|" +
               rtl::FloatToStr(vForm.EquEdit.AsDouble());
        vForm.FromDateEdit.SetAsDate(rtl::EncodeDate(2026, 3, 3));
        vForm.DiscountRateEdit.SetAsCurrency(Currency(10));
        vForm.SetModalResult(vForm.ValidateClose(mrOk) ? mrOk : mrCancel);
    });
    // Kind 32 is a sale kind and not a reception kind, so the call gives 0 and must open nothing.
    // The handler set above is meant for the call after it.
    EXPECT_EQ(htlCreateDueService::DoCreateSale("htlDueSale", booking, 32, 63), 0) << "not a reception kind";
    const Int64 bill = htlCreateDueService::DoCreateSale("htlDueSale", booking, 40, 63);
    ASSERT_NE(bill, 0);
    // The form starts in currency 1 at a rate of 1, although the booking's own currency is 2, so
    // the listed 40.5 is shown without conversion.
    EXPECT_EQ(sale, rtl::CurrToStr(WriterMoney("40.5")) + "|1|1");
    // The stored price is 40.5 / 1.15 = 35.2174 and 10 % of it is 3.5217, kept with a minus sign.
    // Here the discount the user typed is used, unlike in the plain sale form.
    EXPECT_EQ(Read("select concat_ws('|', b.\"BilMuniment\", b.\"BilDate\"::date, b.\"BilCur\", i.\"BtmPrice\", "
                   "i.\"BtmDiscount\") from \"Bills\" b join \"BilItems\" i on i.\"BtmMaster\" = b.\"BilID\" where "
                   "b.\"BilID\" = " + std::to_string(bill)),
              "32|2026-03-03|1|35.2174|-3.5217")
        << "40.50 with its 15 % tax inside, 10 % off";

    // A clerk of the sale without the bill fields' rights; over his limit an error.
    AddUser("clerk", "[{\"Name\":\"htlDueSale\",\"Security\":2},{\"Name\":\"htlDueSale.BtmCur\",\"Security\":2}]");
    LogInAlone("clerk");
    // The agent is asked for again after the log-in, because the pointer taken earlier belongs to
    // the session before. The limit has to be set on the clerk's own options.
    stcClasses::stcAgent()->UserOptions.LimitDiscount = true;
    stcClasses::stcAgent()->UserOptions.DiscountRate = Currency(10);
    std::string clerk;
    vqetest::OnDialog<ThtlCreateDueServiceForm>([&](ThtlCreateDueServiceForm& vForm) {
        clerk = std::string(vForm.PriceEdit.Enabled() ? "price" : "-") + (vForm.FromDateEdit.Enabled() ? "date" : "-") +
                (vForm.EquEdit.Enabled() ? "rate" : "-") + (vForm.CurEdit.Enabled() ? "cur" : "-");
        // This is the same rate of 12 over the same limit of 10 as the administrator's above. Only
        // the user differs, and so does the kind of the message.
        vForm.DiscountRateEdit.SetAsCurrency(Currency(12));
        clerk += vForm.ValidateClose(mrOk) ? "|passed" : "|refused";
        clerk += boxer->Kinds.back() == msgkWarning ? "|warning" : "|error";
        vForm.SetModalResult(mrCancel);
    });
    EXPECT_EQ(htlCreateDueService::DoCreateSale("htlDueSale", booking, 40, 63), 0);
    EXPECT_EQ(clerk, "---cur|refused|error");
    prmClasses::MsgBox()->SetMsgBoxer(nullptr);
}

// The booking classes' accounts grid: its columns come from the fields of
// "BokClasses", and its document names the cells by those fields, read back
// whole (the ids, the money at its edge).
TEST_F(ThtlAgentTest, TheBookingClassesAccountsGridNamesItsCellsByTheClassesFields) {
    std::unique_ptr<TBkcsAccountsGrid> grid = rtl::New<TBkcsAccountsGrid>();
    std::string columns;
    // The columns are created by the grid from the field list, so each pointer is checked before
    // it is used. The text then holds name, title, width and class in the order the user sees
    // them.
    for (TprmCustomColumn* column : {grid->AccountCol, grid->AccBenefitCol, grid->RateCol, grid->ValueCol}) {
        ASSERT_NE(column, nullptr);
        columns += (columns.empty() ? "" : ",") + column->Name() + "/" + column->Title() + "/" +
                   std::to_string(column->Width()) + "/" + column->ClassName();
    }
    EXPECT_EQ(columns, "colAccount/Account/140/TvqaAccountCol,colBenefit/Benefit/140/TvqaAccountCol,"
                       "colRate/Rate/40/TprmDBCurrencyColumn,colValue/Value/40/TprmDBCurrencyColumn");
    grid->SetActiveRow(0);
    grid->AccountCol->SetDataInfo(501, "حساب الشركة");
    grid->AccBenefitCol->SetDataInfo(590, "عمولة الوكيل");
    grid->RateCol->SetAsCurrency(WriterMoney("12.5"));
    // This is the largest amount that a 64-bit integer scaled by 10,000 can hold. A document that
    // passed it through a floating-point number would change its last digits.
    grid->ValueCol->SetAsCurrency(WriterMoney("922337203685477.5807"));
    const std::string json = grid->GetAsJson();
    for (const char* cell : {"\"name\":\"Account\"", "\"name\":\"Benefit\"", "\"name\":\"Rate\"", "\"name\":\"Value\""})
        EXPECT_NE(json.find(cell), std::string::npos) << cell << " in " << json;
    // A second, empty grid reads the document, so that the values compared come from the text and
    // not from the cells they were typed into.
    std::unique_ptr<TBkcsAccountsGrid> read = rtl::New<TBkcsAccountsGrid>();
    read->SetAsJson(json);
    ASSERT_EQ(read->RowCount(), 1);
    read->SetActiveRow(0);
    // The two accounts come back as ids and not by their names; the names only accompany them for
    // display.
    EXPECT_EQ(std::to_string(read->AccountCol->AsData()) + "|" + std::to_string(read->AccBenefitCol->AsData()) + "|" +
                  rtl::CurrToStr(read->RateCol->AsCurrency()) + "|" + rtl::CurrToStr(read->ValueCol->AsCurrency()),
              "501|590|" + rtl::CurrToStr(WriterMoney("12.5")) + "|" +
                  rtl::CurrToStr(WriterMoney("922337203685477.5807")));
}

// The contracts: a new one has a line for every room class with every
// booking class, all 0; a line priced 80.00 in dollars is what the night's
// price then answers for the account; a copy takes the account, currency,
// days and note but no prices; the list is newest first, an inactive one
// maroon and hidden when only the active are asked; cancelling asks and
// commits on its own. The class prices: switching the class saves the one
// shown, and a class whose prices are all 0 keeps no rows.
TEST_F(ThtlAgentTest, ContractsPriceAnAccountsNightsAndTheClassPricesAreSavedAsTheClassChanges) {
    // With this there are three room classes, and the next statement makes two booking classes. A
    // new contract has to offer all 3 x 2 = 6 pairs.
    Run("insert into \"RomClasses\" (\"RmcsID\", \"RmcsName\", \"RmcsPrice\") values (3, 'عائلية', 400)");
    Run("insert into \"BokClasses\" (\"BkcsID\", \"BkcsName\", \"BkcsElement\") values (2, 'مع فطور', 62)");
    auto boxer = std::make_shared<vqetest::TScriptedBoxer>();
    prmClasses::MsgBox()->SetMsgBoxer(boxer);
    const TDateTime today = rtl::DateOf(rtl::Now());
    std::string lines;
    const kvtest::TempDir pictures;
    vqetest::OnDialog<ThtlEditBokContractForm>([&](ThtlEditBokContractForm& vForm) {
        TBkcntItemsGrid& grid = vForm.BkcntItemsGrid;
        // The lines are read before anything is typed, so the text shows what a new contract
        // offers by itself: sorted by room class, then by booking class, each at zero.
        for (Integer row = 0; row < grid.RowCount(); ++row) {
            grid.SetActiveRow(row);
            lines += (row ? "," : "") + std::to_string(grid.RomClassCol->AsData()) + "/" +
                     std::to_string(grid.BokClassCol->AsData()) + "=" + rtl::CurrToStr(grid.PriceCol->AsCurrency());
        }
        vForm.AccEdit.SetData(501);
        vForm.CurEdit.SetData(2);
        vForm.FromDateEdit.SetAsDate(today - 1);
        vForm.ToDateEdit.SetAsDate(today + 30);
        vForm.NoteEdit.SetText("عقد الموسم");
        // The first line is room class 1 with booking class 1, the pair that is asked about by
        // fnRomPrice afterwards.
        grid.SetActiveRow(0);
        grid.PriceCol->SetAsCurrency(WriterMoney("80"));
        vqetest::SaveShownPicture(vForm, pictures, "htlEditBokContract.png");
        vForm.SetModalResult(vForm.ValidateClose(mrOk) ? mrOk : mrCancel);
    });
    EXPECT_TRUE(htlEditBokContract::DoNewBokContract(TManagedParams()));
    const std::string zero = rtl::CurrToStr(Currency());
    EXPECT_EQ(lines, "1/1=" + zero + ",1/2=" + zero + ",2/1=" + zero + ",2/2=" + zero + ",3/1=" + zero + ",3/2=" + zero);
    // The arguments are room class, booking class, account and currency. The first answer is the
    // contract's 80; the second has no account, so 345 / 3.75 = 92; the third meets the contract's
    // line left at 0, which does not count as a price, and falls back to 92 too.
    EXPECT_EQ(Read("select concat_ws('|', fnRomPrice(1, 1, 501, 2), fnRomPrice(1, 1, 0, 2), fnRomPrice(1, 2, 501, 2))"),
              "80.0000|92.0000|92.0000")
        << "the account's contract first; without it the room class's 345 at 3.75";

    // The list, and a copy of its cursor contract with its prices left out and no lines at all.
    std::unique_ptr<TBokContractsGrid> grid = rtl::New<TBokContractsGrid>();
    grid->UpdateParams(TManagedParams());
    ASSERT_EQ(grid->RowCount(), 1);
    grid->SetCurRow(0);
    std::string copied;
    vqetest::OnDialog<ThtlEditBokContractForm>([&](ThtlEditBokContractForm& vForm) {
        copied = std::to_string(vForm.AccEdit.Data()) + "|" + std::to_string(vForm.CurEdit.Data()) + "|" +
                 rtl::FormatDateTime("yyyy-mm-dd", vForm.ToDateEdit.AsDate()) + "|" + vForm.NoteEdit.Text() + "|" +
                 vForm.CodeEdit.Text();
        vForm.BkcntItemsGrid.SetActiveRow(0);
        copied += "|" + rtl::CurrToStr(vForm.BkcntItemsGrid.PriceCol->AsCurrency());
        // The copy's lines are taken out altogether, not left at zero, to see what a contract
        // without lines is stored as.
        vForm.BkcntItemsGrid.Clear();
        vForm.SetModalResult(vForm.ValidateClose(mrOk) ? mrOk : mrCancel);
    });
    grid->NewContract(true);
    // The empty place before the price is the code: a copy does not take it over, as it belongs to
    // the contract it was copied from. The price is back at zero.
    EXPECT_EQ(copied, "501|2|" + rtl::FormatDateTime("yyyy-mm-dd", today + 30) + "|عقد الموسم||" + zero);
    // A contract without lines is kept as null and not as an empty text, so readers that parse the
    // column meet a document or nothing.
    EXPECT_EQ(Read("select string_agg(case when \"BkcntItems\" = '' then 'empty' when \"BkcntItems\" is null then "
                   "'null' else 'lines' end, ',' order by \"BkcntCreateDate\") from \"BokContracts\""),
              "lines,null")
        << "the copy is a second contract with no lines";
    ASSERT_EQ(grid->RowCount(), 2);
    // The row's name is the contract's UID, which is also the key that cancelling uses.
    const std::string newest = grid->Columns()->GetRows(0)->Name();
    EXPECT_EQ(Read("select \"BkcntUID\" from \"BokContracts\" where \"BkcntItems\" is null"), newest) << "newest first";

    // Cancelling asks; declined, nothing; accepted, committed at once, then maroon and hidden from the active.
    grid->SetCurRow(0);
    // The first attempt is declined and has to answer false. The row is chosen again before the
    // second, so that the result does not hang on where the cursor was left.
    boxer->Answer = false;
    EXPECT_FALSE(grid->CancelCurrent());
    boxer->Answer = true;
    grid->SetCurRow(0);
    EXPECT_TRUE(grid->CancelCurrent());
    EXPECT_EQ(Read("select \"BkcntIsCancelled\" from \"BokContracts\" where \"BkcntUID\" = '" + newest + "'"), "t");
    // The cancelled contract keeps its row in the full list and is set apart by its colour; the
    // other one has no colour of its own.
    EXPECT_EQ(grid->Columns()->GetRows(0)->FontColor(), clMaroon);
    EXPECT_EQ(grid->Columns()->GetRows(1)->FontColor(), clNone);
    TManagedParams active;
    // With this parameter the list holds only what can still give a price, so the cancelled
    // contract drops out.
    active.Force("BkcntIsActive").SetAsBoolean(true);
    grid->UpdateParams(active);
    EXPECT_EQ(grid->RowCount(), 1);

    // The class prices: class 1's lines, one priced; switching to 2 writes 1 first.
    std::unique_ptr<ThtlBkprGrid> prices = rtl::New<ThtlBkprGrid>();
    // Choosing a class loads its lines, one for each room class in each currency, whether a price
    // is on record for it or not.
    prices->SetBokClass(1);
    ASSERT_EQ(prices->RowCount(), 6) << "three room classes in two currencies";
    std::string shown;
    for (Integer row = 0; row < prices->RowCount(); ++row) {
        shown += (row ? "," : "") + std::to_string(prices->RomClassCol->GetForceCells(row)->GetAsData64()) + "/" +
                 std::to_string(prices->CurCol->GetForceCells(row)->GetAsData64()) + "=" +
                 rtl::CurrToStr(prices->PriceCol->GetForceCells(row)->AsCurrency());
        // The line is searched by its two ids and not taken by its position, so the test holds
        // even if the lines were sorted in another way.
        if (prices->RomClassCol->GetForceCells(row)->GetAsData64() == 2 &&
            prices->CurCol->GetForceCells(row)->GetAsData64() == 2) {
            prices->PriceCol->GetForceCells(row)->SetAsCurrency(WriterMoney("100.5"));
            // The price for accounts is kept beside the ordinary one. fnRomPrice must choose it
            // when an account is named.
            prices->AccPriceCol->GetForceCells(row)->SetAsCurrency(WriterMoney("95"));
        }
    }
    EXPECT_EQ(shown, "1/1=" + rtl::CurrToStr(Currency(345)) + ",1/2=" + zero + ",2/1=" + zero + ",2/2=" + zero +
                         ",3/1=" + zero + ",3/2=" + zero);
    const std::string stored = "select coalesce(string_agg(concat_ws('/', \"BkprClass\", \"BkprRomClass\", \"BkprCur\", "
                               "\"BkprPrice\", \"BkprAccPrice\"), ',' order by \"BkprClass\", \"BkprRomClass\", "
                               "\"BkprCur\"), '-') from \"BokPrices\"";
    // Changing the class first writes the lines of class 1. Of its six only the two with a price
    // become rows; the others stay out of the table.
    prices->SetBokClass(2);
    EXPECT_EQ(Read(stored), "1/1/1/345.0000/0.0000,1/2/2/100.5000/95.0000");
    EXPECT_EQ(prices->RowCount(), 6);
    // The account has no contract line with a price for room class 2, so the class price decides.
    // Since an account is named, the 95 counts and not the 100.5.
    EXPECT_EQ(Read("select fnRomPrice(2, 1, 501, 2)"), "95.0000") << "the accounts' price for an account";
    // Class 1 again, every price 0: its rows go.
    prices->SetBokClass(1);
    // Only the price column is set to zero; the accounts' price of 95 is not touched here, and the
    // rows still have to go.
    for (Integer row = 0; row < prices->RowCount(); ++row) prices->PriceCol->GetForceCells(row)->SetAsCurrency(Currency());
    // Class 0 stands for none: the lines of class 1 are written first, then the grid is emptied.
    prices->SetBokClass(0);
    EXPECT_EQ(Read(stored), "-");
    EXPECT_EQ(prices->RowCount(), 0);
    prmClasses::MsgBox()->SetMsgBoxer(nullptr);
}

// The group bookings: the lines are priced once both the account and the
// currency are known, a line's total its price times its whole count; a
// complete line without a price stops the save; the rooms are the counts'
// sum cut to a whole number. Turning a group into bookings registers every
// room of every line in line order, all or none; a turned group opens read
// only; voiding a temporary group logs it, a turned one asks nothing.
TEST_F(ThtlAgentTest, AGroupsLinesArePricedForItsAccountAndBecomeOneRegisteredBookingPerRoom) {
    // Room class 2 gets a price in currency 1. Class 9, used further down, has none, and so gives
    // the line that must stop the save.
    Run("insert into \"BokPrices\" (\"BkprClass\", \"BkprRomClass\", \"BkprCur\", \"BkprPrice\") values (1, 2, 1, 250.5)");
    auto boxer = std::make_shared<vqetest::TScriptedBoxer>();
    prmClasses::MsgBox()->SetMsgBoxer(boxer);
    // Fills a row directly through its columns, without the steps of typing. Counts are amounts
    // and not whole numbers, so "1.5" is possible.
    const auto line = [](TBkgItemsGrid& vGrid, Integer vRow, Integer vRomClass, const char* vCount) {
        vGrid.SetActiveRow(vRow);
        vGrid.RomClassCol->SetDataInfo(vRomClass, vRomClass == 1 ? "مفردة" : "جناح");
        vGrid.BokClassCol->SetDataInfo(1, "إقامة");
        vGrid.CountCol->SetAsCurrency(WriterMoney(vCount));
    };
    // Writes the first three rows as price x count = total, in order to compare the grid before
    // and after each step as one text.
    const auto cells = [](TBkgItemsGrid& vGrid) {
        std::string text;
        for (Integer row = 0; row < 3; ++row) {
            vGrid.SetActiveRow(row);
            text += (row ? "," : "") + rtl::CurrToStr(vGrid.PriceCol->AsCurrency()) + "x" +
                    rtl::CurrToStr(vGrid.CountCol->AsCurrency()) + "=" + rtl::CurrToStr(vGrid.TotalCol->AsCurrency());
        }
        return text;
    };
    // A line typed as the user types it, its room class first, into the
    // empty row under the lines.
    const auto type = [](TBkgItemsGrid& vGrid, Integer vRow, const char* vRomClass, const char* vCount) {
        prmGridsTest::TypeCell(vGrid, vRow, *vGrid.RomClassCol, vRomClass);
        prmGridsTest::TypeCell(vGrid, vRow, *vGrid.BokClassCol, "إقامة");
        prmGridsTest::TypeCell(vGrid, vRow, *vGrid.CountCol, vCount);
    };
    std::string entered, unpriced, priced, refused, typed;
    Integer emptyRows = -1;
    const kvtest::TempDir pictures;
    vqetest::OnDialog<ThtlEditBokGroupForm>([&](ThtlEditBokGroupForm& vForm) {
        TBkgItemsGrid& grid = vForm.BkgItemsGrid;
        emptyRows = grid.RowCount();
        type(grid, 0, "مفردة", "2");
        type(grid, 1, "جناح", "4");
        for (Integer row = 0; row < grid.RowCount(); ++row) {
            grid.SetActiveRow(row);
            typed += (row ? "," : "") + std::to_string(grid.RomClassCol->AsData()) + "/" +
                     std::to_string(grid.BokClassCol->AsData()) + "/" + rtl::CurrToStr(grid.CountCol->AsCurrency());
        }
        line(grid, 2, 9, "1"); // a class no longer listed: no name to type
        entered = cells(grid);
        vForm.CurEdit.SetData(1);
        // The currency is made known to the grid while the account is still unknown. No price may
        // appear yet, since the price can depend on the account's contract.
        grid.SetCur(1);
        unpriced = cells(grid);
        vForm.AccEdit.SetData(501);
        // Now both are known and all lines are priced at once: 345 x 2 = 690 and 250.5 x 4 = 1002.
        // The class without a price stays at zero.
        grid.SetAcc(501);
        priced = cells(grid);
        vForm.GuestsEdit.SetData(41);
        vForm.FromDateEdit.SetAsDate(rtl::EncodeDate(2026, 4, 1));
        vForm.ToDateEdit.SetAsDate(rtl::EncodeDate(2026, 4, 3));
        vForm.NoteEdit.SetText("وفد الشركة");
        const size_t before = boxer->Messages.size();
        // The check is expected to fail on the line at zero, and its message is taken only if one
        // was really added.
        if (!vForm.ValidateClose(mrOk) && boxer->Messages.size() > before) refused = boxer->Messages.back();
        // The line of no price taken out, the second made one and a half rooms.
        grid.SetActiveRow(2);
        grid.Columns()->DeleteRow(2);
        line(grid, 1, 2, "1.5");
        // The row was filled directly through its columns, so the prices are brought up to date by
        // hand before the save.
        grid.UpdatePrices();
        vqetest::SaveShownPicture(vForm, pictures, "htlEditBokGroup.png");
        vForm.SetModalResult(vForm.ValidateClose(mrOk) ? mrOk : mrCancel);
    });
    TManagedParams kind;
    kind.Force("BkgMuniment").SetAsInteger(40);
    EXPECT_TRUE(htlEditBokGroup::DoNewBokGroup(kind));
    EXPECT_EQ(emptyRows, 0) << "a new group has no line";
    EXPECT_EQ(typed, "1/1/" + rtl::CurrToStr(Currency(2)) + ",2/1/" + rtl::CurrToStr(Currency(4)))
        << "each typed line keeps its classes and count";
    const std::string zero = rtl::CurrToStr(Currency());
    EXPECT_EQ(unpriced, entered)
        << "a currency without the account prices nothing";
    EXPECT_EQ(priced, rtl::CurrToStr(Currency(345)) + "x" + rtl::CurrToStr(Currency(2)) + "=" +
                          rtl::CurrToStr(Currency(690)) + "," + rtl::CurrToStr(WriterMoney("250.5")) + "x" +
                          rtl::CurrToStr(Currency(4)) + "=" + rtl::CurrToStr(Currency(1002)) + "," + zero + "x" +
                          rtl::CurrToStr(Currency(1)) + "=" + zero);
    EXPECT_EQ(refused, prmLangs::_("msgInvalidPrice"));
    const std::string group = Read("select \"BkgUID\" from \"BokGroups\"");
    // The group starts at state 1, temporary, and keeps the kind 40 that was passed in.
    EXPECT_EQ(Read("select concat_ws('|', \"BkgState\", \"BkgMuniment\", \"BkgRomCount\", \"BkgGuest\", "
                   "\"BkgAccount\", \"BkgCur\", \"BkgFromDate\"::date) from \"BokGroups\""),
              "1|40|3|41|501|1|2026-04-01")
        << "2 + 1.5 rooms cut to 3";

    // Turning it into bookings: one registration refused takes them all back.
    std::unique_ptr<ThtlBokGroupsGrid> groups = rtl::New<ThtlBokGroupsGrid>();
    groups->Reload(TManagedParams());
    ASSERT_EQ(groups->RowCount(), 1);
    groups->SetCurRow(0);
    // The trigger refuses the registration of room class 2, which comes last. The two rooms of the
    // first line are registered by then and have to be taken back.
    Run("create function fnHtlTestRefuseSuite() returns trigger as $$ begin if new.\"BkactData\" like "
        "'%\"BokRomClass\":2%' then raise exception 'refused'; end if; return new; end $$ language plpgsql");
    Run("create trigger trgHtlTestRefuseSuite before insert on \"BokActions\" for each row execute procedure "
        "fnHtlTestRefuseSuite()");
    // The failure must also leave the group's own state at 1, or it could not be turned into
    // bookings again once the cause is gone.
    EXPECT_ANY_THROW((void)groups->CreateCurrentBookings());
    EXPECT_EQ(Read("select concat_ws('|', (select \"BkgState\" from \"BokGroups\"), (select count(*) from "
                   "\"Bookings\" where \"BokGroup\" = '" + group + "'))"),
              "1|0");
    Run("drop trigger trgHtlTestRefuseSuite on \"BokActions\"");
    Run("drop function fnHtlTestRefuseSuite()");
    EXPECT_TRUE(groups->CreateCurrentBookings());
    // The first line's count of 2 gives two bookings and the second line's 1.5 gives one, each
    // with its line's price and registered at state 1. The group itself moves to 100.
    EXPECT_EQ(Read("select concat_ws('|', (select \"BkgState\" from \"BokGroups\"), string_agg(s.\"BkstRomClass\" || "
                   "'/' || s.\"BkstPrice\" || '/' || s.\"BkstState\", ',' order by b.\"BokID\")) from \"Bookings\" b "
                   "join \"BokStates\" s on s.\"BkstUID\" = b.\"BokUID\" where b.\"BokGroup\" = '" + group + "'"),
              "100|1/345.0000/1,1/345.0000/1,2/250.5000/1")
        << "line 1, line 1, line 2";
    // What the registration stores is the group's guest, account, days and currency with the
    // line's classes and price. No room is named: a group books a class, and the room is chosen
    // later.
    EXPECT_EQ(Read("select \"BkactData\" from \"BokActions\" a join \"Bookings\" b on b.\"BokUID\" = a.\"BkactBooking\" "
                   "where b.\"BokGroup\" = '" + group + "' order by b.\"BokID\" limit 1"),
              "{\"BokGroup\":\"" + group +
                  "\",\"BokGuest\":41,\"BokAccount\":501,\"BokInDate\":\"2026-04-01\",\"BokOutDate\":\"2026-04-03\","
                  "\"BokAdults\":1,\"BokCur\":1,\"BokRomClass\":1,\"BokClass\":1,\"BokPrice\":345}");
    EXPECT_FALSE(groups->CreateCurrentBookings()) << "a turned group is not turned again";
    EXPECT_EQ(Read("select count(*) from \"Bookings\" where \"BokGroup\" = '" + group + "'"), "3");

    // Turned, it opens read only; voiding it asks nothing.
    std::string readOnly;
    // The same form opens for a turned group but with its OK button off and its edits locked, so
    // closing it can only cancel.
    vqetest::OnDialog<ThtlEditBokGroupForm>([&](ThtlEditBokGroupForm& vForm) {
        readOnly = std::string(vForm.OKBtn() != nullptr && vForm.OKBtn()->Enabled() ? "ok" : "-") +
                   (vForm.AccEdit.ReadOnly() && vForm.FromDateEdit.ReadOnly() ? "ro" : "rw") +
                   (vForm.BkgItemsGrid.ReadOnly() ? "ro" : "rw");
        vForm.SetModalResult(mrCancel);
    });
    EXPECT_FALSE(htlEditBokGroup::DoEditBokGroup(group));
    EXPECT_EQ(readOnly, "-roro");
    groups->Reload();
    groups->SetCurRow(0);
    // The number of messages is kept to show that the refusal comes without a question. Asking
    // first and then doing nothing would mislead the user.
    const size_t asked = boxer->Messages.size();
    EXPECT_FALSE(groups->VoidCurrent("htlBokGroups"));
    EXPECT_EQ(boxer->Messages.size(), asked) << "nothing asked of a turned group";

    // A temporary group voided, and logged.
    Run("insert into \"BokGroups\" (\"BkgMuniment\", \"BkgState\", \"BkgAccount\", \"BkgNote\") values (40, 1, 501, "
        "'ملغاة')");
    // Reloading brings in the row just inserted, and it is taken as the cursor row before its key
    // is read.
    groups->Reload();
    groups->SetCurRow(0);
    const std::string second = groups->Current();
    EXPECT_TRUE(groups->VoidCurrent("htlBokGroups"));
    // Voiding sets the state to -1 and leaves one line in the application log with the screen's
    // name, the word 'Void' and the group's UID.
    EXPECT_EQ(Read("select concat_ws('|', (select \"BkgState\" from \"BokGroups\" where \"BkgUID\" = '" + second +
                   "'), (select count(*) from \"AppLogs\" where \"AplgGuid\" = 'DBAction' and \"AplgName\" = "
                   "'htlBokGroups' and \"AplgText\" = 'Void' and \"AplgRefUID\" = '" + second + "'))"),
              "-1|1");
    prmClasses::MsgBox()->SetMsgBoxer(nullptr);
}

// Two sessions turn the same temporary group into bookings at once: the one
// that turns it first books its rooms; the other waits on its lock, finds
// the group no longer temporary and books nothing, so the rooms are booked
// once.
TEST_F(ThtlAgentTest, TwoSessionsMakingAGroupsBookingsAtOnceMakeThemOnce) {
    auto boxer = std::make_shared<vqetest::TScriptedBoxer>();
    prmClasses::MsgBox()->SetMsgBoxer(boxer);
    // The stored lines are the grid's document: one line of two rooms at 345. The group is
    // inserted directly, so no dialog is needed.
    const std::string group = Read(
        "insert into \"BokGroups\" (\"BkgMuniment\", \"BkgState\", \"BkgAccount\", \"BkgGuest\", \"BkgCur\", "
        "\"BkgFromDate\", \"BkgToDate\", \"BkgRomCount\", \"BkgItems\") values (40, 1, 501, 41, 1, '2026-05-01', "
        "'2026-05-03', 2, '{\"rows\":[{\"cells\":[{\"name\":\"RomClass\",\"data\":1},{\"name\":\"BokClass\",\"data\":1},"
        "{\"name\":\"Count\",\"text\":\"2\"},{\"name\":\"Price\",\"text\":\"345\"}]}]}') returning \"BkgUID\"");
    std::unique_ptr<ThtlBokGroupsGrid> groups = rtl::New<ThtlBokGroupsGrid>();
    groups->Reload(TManagedParams());
    ASSERT_GE(groups->RowCount(), 1);
    groups->SetCurRow(0);
    // The cursor has to stand on this very group. If another were there, the test would wait for a
    // lock that no one holds.
    ASSERT_EQ(groups->Current(), group);
    // The other session turns the group and books its two rooms, and holds its transaction open.
    std::unique_ptr<TprmPGConnection> other = Firm.Connect();
    std::unique_ptr<TprmPGConnection> watcher = Firm.Connect();
    std::unique_ptr<TkvcSQLTransaction> theirs = other->CreateTransaction();
    theirs->Start();
    const auto inOther = [&](const std::string& vSQL) {
        std::unique_ptr<TkvcSQLCommand> command = theirs->CreateCommand(vSQL);
        return command->Execute(true) && !command->Done() ? kvFields::ReadAsString(command->Fields()->Items(0))
                                                          : std::string();
    };
    // The state is changed only if it is still 1, and the UID comes back only when a row was
    // changed. The update also locks the group's row until the other session commits.
    ASSERT_EQ(inOther("update \"BokGroups\" set \"BkgState\" = 100 where \"BkgUID\" = '" + group +
                      "' and \"BkgState\" = 1 returning \"BkgUID\""),
              group);
    // The other session books the two rooms itself, so that a second set made by this session
    // would be seen as four bookings instead of two.
    for (int room = 0; room < 2; ++room)
        inOther("insert into \"BokActions\" (\"BkactMuniment\", \"BkactGuid\", \"BkactData\") values (40, 'Register', "
                "'{\"BokGroup\":\"" + group + "\",\"BokGuest\":41,\"BokAccount\":501,\"BokInDate\":\"2026-05-01\","
                "\"BokOutDate\":\"2026-05-03\",\"BokAdults\":1,\"BokCur\":1,\"BokRomClass\":1,\"BokClass\":1,"
                "\"BokPrice\":345}') returning \"BkactBooking\"");
    std::atomic<bool> waited{false};
    // This session blocks inside CreateCurrentBookings, so the commit that releases it has to come
    // from another thread, as in the billing test further up.
    std::thread release([&] {
        // The other session commits once this one waits on its lock (20 s at most).
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline && !waited) {
            waited = vqetest::Scalar(*watcher, "select count(*) from pg_stat_activity where datname = current_database() "
                                               "and wait_event_type = 'Lock'") != "0";
            if (!waited) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        theirs->Commit();
    });
    std::string refused;
    // The refusal arrives as an exception. It is caught here so that the thread can be joined
    // before anything is checked.
    try {
        (void)groups->CreateCurrentBookings();
    } catch (const Exception& e) {
        refused = e.what();
    }
    release.join();
    EXPECT_TRUE(waited) << "this session waited for the other's lock on the group";
    // The message says what happened to the group, and the test looks for that part, as another
    // error would also end in an exception.
    EXPECT_NE(refused.find("no longer temporary"), std::string::npos) << refused;
    EXPECT_EQ(Read("select concat_ws('|', (select \"BkgState\" from \"BokGroups\" where \"BkgUID\" = '" + group +
                   "'), (select count(*) from \"Bookings\" where \"BokGroup\" = '" + group + "'))"),
              "100|2")
        << "the rooms booked once, by the session that turned the group first";
    prmClasses::MsgBox()->SetMsgBoxer(nullptr);
}

// The database plan of the reception: the hotel's group as its section, its
// rooms by code, the booking of the days shown as a bar with its values;
// the search binds its text; finished bookings only when asked; the room
// classes' mode reads "taken / rooms" a night. A state or class chosen on
// the room's menus writes the rooms' log and the plan reloads with it; the
// same class is refused and cancel writes nothing.
TEST_F(ThtlAgentTest, TheReceptionPlanReadsTheHotelAndItsMenusWriteTheRoomsLog) {
    const std::string booking = Book();
    // The rooms are sorted by their code, which the fixture leaves empty, so they are given their
    // names as codes.
    Run("update \"Hotels\" set \"ElmCode\" = \"ElmName\" where \"ElmID\" in (1101, 1102)");
    TvqeReceptionManager plan;
    plan.SetDate(rtl::EncodeDate(2026, 3, 2));
    // Loads the plan with the given filters and lists its bars as "name@part". "Root" is set only
    // when asked for, since a plan without it covers all hotels.
    const auto reload = [&](const std::string& vText, bool vShowDone, bool vClasses, Integer vRoot = 0) {
        TManagedParams params;
        if (vRoot != 0) params.Force("Root").SetAsInteger(vRoot);
        params.Force("Text").SetAsString(vText);
        params.Force("ShowDone").SetAsBoolean(vShowDone);
        params.Force("ShowRomClasses").SetAsBoolean(vClasses);
        plan.UpdateParams(params);
        std::string bars;
        for (const auto& item : plan.Items()) bars += (bars.empty() ? "" : ",") + item->Name + "@" + std::to_string(item->Part());
        return bars;
    };
    // The part is the room's id, so the bar stands in the row of room 1101.
    EXPECT_EQ(reload("", false, false), "محمد العتيبي@1101");
    ASSERT_EQ(plan.Sections().size(), 1u);
    EXPECT_EQ(plan.Sections()[0]->Name, "فندق الواحة");
    ASSERT_EQ(plan.Parts().size(), 2u);
    // A room's row holds its class's name as tier, the class id as tag and its state. The menus
    // further down take the current class and state from these.
    EXPECT_EQ(plan.Parts()[0]->Name + "|" + plan.Parts()[0]->Tier + "|" + std::to_string(plan.Parts()[0]->Tag) + "|" +
                  std::to_string(plan.Parts()[0]->State),
              "101|مفردة|1|1");
    const TCustomReceptionItem& bar = *plan.Items()[0];
    EXPECT_EQ(bar.UID, booking);
    EXPECT_EQ(rtl::FormatDateTime("yyyy-mm-dd", bar.StartDate()) + "|" + rtl::FormatDateTime("yyyy-mm-dd", bar.EndDate()),
              "2026-03-01|2026-03-04");
    // The booking's values travel with the bar as text, so that its menus can work without reading
    // the booking again.
    EXPECT_EQ(bar.Params.at("BokGuest"), "41");
    std::string shown;
    vqetest::OnDialog<ThtlBokActionsForm>([&](ThtlBokActionsForm& vForm) {
        shown = vForm.BokUID();
        vForm.SetModalResult(mrCancel);
    });
    // The double click opens the booking's dialog and returns when it is closed, so the text
    // filled by the handler can be checked right after.
    plan.Items()[0]->DblClick();
    EXPECT_EQ(shown, booking) << "a double click on a bar shows its booking";
    EXPECT_EQ(reload("محمد", false, false), "محمد العتيبي@1101") << "a guest's name searched";
    EXPECT_EQ(reload("x' or 'a'='a", false, false), "") << "the text is bound, not SQL";
    EXPECT_EQ(reload("", false, false, 10), "محمد العتيبي@1101") << "the bookings of the hotel named by \"Root\"";
    EXPECT_EQ(reload("", false, false, 11), "") << "and none of another hotel's";
    // State 400 is that of a stay that has been checked out, as the check-out test shows. It is
    // set directly here, without the actions.
    Run("update \"BokStates\" set \"BkstState\" = 400");
    EXPECT_EQ(reload("", false, false), "") << "a finished booking is hidden";
    EXPECT_EQ(reload("", true, false), "محمد العتيبي@1101") << "and shown when asked";
    Run("update \"BokStates\" set \"BkstState\" = 4, \"BkstRomClass\" = 1");
    // In the classes' mode a bar stands for a night of a class: taken rooms, a slash, the class's
    // rooms. The part is then the class id and not a room's, so "1 / 1@1" is class 1.
    const std::string nights = reload("", false, true);
    EXPECT_EQ(nights.substr(0, nights.find(',')), "1 / 1@1") << "one of the class's one room taken";
    ASSERT_EQ(plan.Parts().size(), 2u);
    EXPECT_EQ(plan.Parts()[1]->Name, "جناح") << "a class without a code shows its name";

    (void)reload("", false, false);
    // The reload made new parts, so the selection has to be looked up again by the room's id.
    plan.SetSelectedPart(plan.FindPart(1101));
    TTBXPopupMenu* states = plan.RomStatePopupMenu();
    ASSERT_NE(states, nullptr);
    ASSERT_EQ(states->Items().Count(), 1);
    // The menu is built from the room states on record. With only one of them the single entry is
    // the room's own state, which cannot be chosen.
    EXPECT_FALSE(states->Items().Items(0)->Enabled()) << "the room's own state";
    Run("insert into \"RomStates\" (\"RmstID\", \"RmstName\") values (2, 'صيانة')");
    (void)reload("", false, false);
    plan.SetSelectedPart(plan.FindPart(1101));
    states = plan.RomStatePopupMenu();
    ASSERT_EQ(states->Items().Count(), 2);
    bool cancelled = false;
    vqetest::OnDialog<ThtlEditRomStateForm>([&](ThtlEditRomStateForm& vForm) {
        // The state chosen on the menu has to arrive in the editor as its target.
        cancelled = vForm.ToStatesEdit.Data() == 2;
        vForm.SetModalResult(mrCancel);
    });
    states->Items().Items(1)->Click();
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(Read("select count(*) from \"RomData\""), "0") << "cancel writes nothing";
    vqetest::OnDialog<ThtlEditRomStateForm>([&](ThtlEditRomStateForm& vForm) {
        vForm.NoteEdit.SetText("تسرب ماء");
        vForm.SetModalResult(mrOk);
    });
    plan.RomStatePopupMenu()->Items().Items(1)->Click();
    EXPECT_EQ(Read("select \"RmdtGuid\" || '|' || \"RmdtRoom\" || '|' || \"RmdtID\" || '|' || \"RmdtNote\" from \"RomData\""),
              "RomStates|1101|2|تسرب ماء");
    // The plan reloads itself after the log was written, so the part is searched again and not
    // taken from the old pointer.
    EXPECT_EQ(plan.FindPart(1101)->State, 2) << "the plan reloaded with it";

    plan.SetSelectedPart(plan.FindPart(1101));
    TTBXPopupMenu* classes = plan.RomClassPopupMenu();
    ASSERT_NE(classes, nullptr);
    ASSERT_EQ(classes->Items().Count(), 2);
    EXPECT_FALSE(classes->Items().Items(0)->Enabled()) << "the room's own class";
    EXPECT_EQ(plan.SelectedPartClassName(), "مفردة");
    std::string refused;
    bool toDisabled = false;
    auto boxer = std::make_shared<vqetest::TScriptedBoxer>();
    prmClasses::MsgBox()->SetMsgBoxer(boxer);
    vqetest::OnDialog<ThtlEditRomClassForm>([&](ThtlEditRomClassForm& vForm) {
        toDisabled = !vForm.ToClassesEdit.Enabled();
        vForm.ToClassesEdit.SetData(1);
        vForm.SetModalResult(mrOk);
        // The first OK names the room's own class and is refused, which leaves the form open. This
        // second handler, set from inside the first, finds the same form still shown and goes on
        // with class 2.
        vqetest::OnDialog<ThtlEditRomClassForm>([&](ThtlEditRomClassForm& vAgain) {
            refused = vAgain.Visible() ? "refused" : "";
            vAgain.ToClassesEdit.SetData(2);
            vAgain.SetModalResult(mrOk);
        }, 50);
    });
    classes->Items().Items(1)->Click();
    prmClasses::MsgBox()->SetMsgBoxer(nullptr);
    EXPECT_TRUE(toDisabled) << "a target given: the to-class edit disabled";
    EXPECT_EQ(refused, "refused") << "the same class";
    // One row is on record for the change of class, the accepted one; the refused attempt wrote
    // nothing.
    EXPECT_EQ(Read("select \"RmdtGuid\" || '|' || \"RmdtID\" from \"RomData\" where \"RmdtGuid\" = 'RomClasses'"),
              "RomClasses|2");
    // The log row also changes the room itself: its class in "Hotels" is now 2, and the plan below
    // shows the same.
    EXPECT_EQ(Read("select \"HtlClass\" from \"Hotels\" where \"ElmID\" = 1101"), "2");
    EXPECT_EQ(plan.FindPart(1101)->Tag, 2);
}

// A user holding the reception screen but not its rights to change a room
// is shown neither editor; with the state's right the state's editor shows.
TEST_F(ThtlAgentTest, TheRoomEditorsNeedTheReceptionsRights) {
    // The user has the reception screen and the right to change a room's state, but no right named
    // for its class.
    AddUser("clerk", "[{\"Name\":\"htlReception\",\"Security\":2},{\"Name\":\"htlReception.ChangeRomState\","
                     "\"Security\":2}]");
    LogInAlone("clerk");
    bool shown = false;
    {
        // Should the class editor show, it is cancelled; the timer goes with the scope.
        QTimer guard;
        guard.setSingleShot(true);
        // The connection has no receiver object to bind it, so it lives as long as the timer. The
        // scope ends both before the state's dialog is opened.
        QObject::connect(&guard, &QTimer::timeout, [&] {
            if (auto* form = vqetest::ShownDialog<ThtlEditRomClassForm>()) {
                shown = true;
                form->SetModalResult(mrCancel);
            }
        });
        guard.start(200);
        // The call has to give false at once. Were the editor to open, the timer would close it
        // after 200 ms and the flag would tell.
        EXPECT_FALSE(htlEditRomClass::DoEditRomClass(1101, 1, 2));
    }
    bool stateShown = false;
    vqetest::OnDialog<ThtlEditRomStateForm>([&](ThtlEditRomStateForm& vForm) {
        stateShown = true;
        vForm.SetModalResult(mrCancel);
    });
    EXPECT_FALSE(htlEditRomState::DoEditRomState(1101, 1, 0)) << "cancelled";
    EXPECT_TRUE(stateShown) << "the state's right shows its editor";
    EXPECT_FALSE(shown) << "no class editor without its right";
    EXPECT_EQ(Sql("select count(*) from \"RomData\""), "0");
}

// ---- the shipped designs and the stock and voucher variants

// The design cells of a section's design rows, by layout name.
std::vector<std::string> DesignCells(TpmrCustomReport& vReport, const char* vSection) {
    std::vector<std::string> names;
    TkvrSection* section = vReport.Sections()->Find(vSection);
    // A section that the report does not have gives an empty list. The caller uses that to try the
    // next section.
    if (section == nullptr) return names;
    for (TkvrDesignRow* row = section->DesignRows()->First(); row != nullptr; row = row->Next())
        for (TkvrDesignCell* cell = row->First(); cell != nullptr; cell = cell->Next())
            names.push_back(cell->Layout() != nullptr ? cell->Layout()->Name() : std::string());
    return names;
}

template <class TReport>
std::unique_ptr<TpmrDesignReport> HtlMakeReport(const std::shared_ptr<IMiscParams>& vParams) {
    // All instances share one signature and return the common base, which is what lets reports of
    // different classes stand in one table of function pointers.
    return rtl::New<TReport>(vParams);
}

// Each hotel report reads the design shipped beside the program while the
// firm keeps none of its own, and its rows then show the design's cells.
TEST_F(ThtlAgentTest, EveryHotelReportReadsTheDesignShippedForItAndShowsItsRows) {
    const std::string booking = Book();
    const std::string code = Read("select \"BokCode\" from \"Bookings\" where \"BokUID\" = '" + booking + "'");
    using TMake = std::unique_ptr<TpmrDesignReport> (*)(const std::shared_ptr<IMiscParams>&);
    struct TDesignCase {
        const char* Name;
        TMake Make;
        const char* FirstCell;
    };
    // The first cell is checked only where a name is given; for the others it is enough that the
    // design has at least three cells.
    const TDesignCase cases[] = {
        {"repBokStates", &HtlMakeReport<TrepBokStates>, "BokCode"},
        {"repBokEntries", &HtlMakeReport<TrepBokEntries>, ""},
        {"repBokAccEntries", &HtlMakeReport<TrepBokAccEntries>, ""},
        {"repBokMovement", &HtlMakeReport<TrepBokMovement>, ""},
        {"repRomStates", &HtlMakeReport<TrepRomStates>, "ElmName"},
        {"repBokActions", &HtlMakeReport<TrepBokActions>, "BkactCreateDate"},
        {"repBokVouItems", &HtlMakeReport<TrepBokVouItems>, "ItmDate"},
        {"rephtlSerials", &HtlMakeReport<TrephtlSerials>, "BtmDate"},
        {"repPrintGurarantee", &HtlMakeReport<TrepPrintGurarantee>, "BtmDate"},
        {"rephtlMatBalances", &HtlMakeReport<TrephtlMatBalances>, "MatCode"},
    };
    for (const TDesignCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        // This parameter makes the report read the design shipped with the program when the firm
        // has none. It has to be set before the report is made.
        params->GetParam(TstcPrintDesignProfiler::UseShippedParam)->SetAsBoolean(true);
        std::unique_ptr<TpmrDesignReport> report = c.Make(params);
        // The design's file is named after the class without its leading T, so renaming a report
        // class would cut it off from its design.
        EXPECT_EQ(report->ClassName().substr(1), c.Name) << "the shipped file's name";
        kvtest::TReportRunner runner(*report);
        // Some reports have their cells in "Detail", others in the header's section, so the second
        // is tried when the first is empty.
        std::vector<std::string> cells = DesignCells(*report, "Detail");
        if (cells.empty()) cells = DesignCells(*report, "HeaderDetail");
        ASSERT_GE(cells.size(), 3u) << "the design's cells were read";
        if (*c.FirstCell != 0) {
            EXPECT_EQ(cells.front(), c.FirstCell);
        }
        const kvtest::TReportDump dump = runner.Run();
        if (std::string(c.Name) == "repBokStates") {
            ASSERT_EQ(dump.Of({"Detail"}).size(), 1u) << dump.Text();
            EXPECT_EQ(dump.Of({"Detail"})[0]->Cell("BokCode"), code);
            EXPECT_EQ(dump.Of({"Detail"})[0]->Cell("BkstRomName"), "101");
        }
    }
    // Printed, the shipped design's titles head the booking's row.
    if (kvtest::HaveTool("pdftotext")) {
        const kvtest::TempDir folder;
        const std::string pdf = folder.File("states.pdf");
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->GetParam(TstcPrintDesignProfiler::UseShippedParam)->SetAsBoolean(true);
        // Naming the PDF viewer and a file sends the pages to disk, so Show() needs no window and
        // no printer.
        params->GetParam("Viewer")->SetAsString("PMRPDFPRINTVIEWER");
        params->GetParam("PDFExportFileName")->SetAsString(pdf);
        std::unique_ptr<TrepBokStates> printed = rtl::New<TrepBokStates>(params);
        printed->Prepare();
        ASSERT_TRUE(printed->Show());
        int status = 0;
        const std::string text = kvtest::RunTool({"pdftotext", "-layout", pdf, "-"}, status);
        EXPECT_EQ(status, 0);
        EXPECT_NE(text.find(code), std::string::npos) << text;
        EXPECT_NE(text.find("101"), std::string::npos) << text;
    }
    // Without the client's seed asking for it the firm's own design alone counts.
    std::unique_ptr<TrepBokStates> plain = rtl::New<TrepBokStates>(prmClasses::MakeParams());
    plain->Prepare();
    // Without the parameter and without a design of the firm's own the section stays empty; the
    // shipped one is not used silently.
    EXPECT_EQ(DesignCells(*plain, "Detail"), std::vector<std::string>{});
}

// The booking vouchers are the lines of the bookings' journals and their
// bills', each with its booking; a bill of no booking never shows.
TEST_F(ThtlAgentTest, TheBookingVouchersAreTheLinesOfTheBookingsJournalsWithTheirBooking) {
    const std::string booking = Book();
    (void)ThreeNights(booking);
    ASSERT_EQ(Hotel().WriteDueBills(Transaction(), kDueDocument).size(), 3u);
    const std::string code = Read("select \"BokCode\" from \"Bookings\" where \"BokUID\" = '" + booking + "'");
    const std::string bokID = Read("select \"BokID\" from \"Bookings\" where \"BokUID\" = '" + booking + "'");
    // A sale of no booking, with its voucher.
    std::unique_ptr<TBilWriter> writer = Writer(stctest::kindSale, stctest::accCustomer);
    (void)Line(*writer, 3, 4, "1", 50, "0", -1);
    const Int64 other = Save(*writer);
    const std::string otherJournal =
        Read("select \"BilJournal\" from \"Bills\" where \"BilID\" = " + std::to_string(other));
    // The other bill must really have voucher lines. If it had none, their absence from the report
    // would prove nothing.
    ASSERT_NE(Read("select count(*) from \"VouItems\" where \"ItmJournal\" = " + otherJournal), "0");
    // A line belongs to a booking if its journal is the booking's own or has it as parent, which
    // is where the bills' journals hang. The expected number is counted in the database by that
    // rule.
    const std::string booked = Read("select count(*) from \"VouItems\" i join \"Journals\" j on j.\"JurID\" = "
                                    "i.\"ItmJournal\" join \"Bookings\" b on b.\"BokJournal\" in (j.\"JurID\", "
                                    "j.\"JurParent\")");
    ASSERT_NE(booked, "0");
    struct TVouCase {
        const char* Name;
        std::string BokID;
        std::string Rows;
    };
    // The id "0" means no filter and gives all bookings' lines. An id that does not exist gives
    // none, and is not taken for "no filter".
    const TVouCase cases[] = {
        {"every booking", "0", booked}, {"the booking", bokID, booked}, {"no such booking", "999999999999", "0"}};
    for (const TVouCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->GetParam("BokID")->SetAsString(c.BokID);
        std::unique_ptr<TrepBokVouItems> report = rtl::New<TrepBokVouItems>(params);
        kvtest::TReportRunner runner(*report);
        runner.Show("Detail", {"ItmDebit", "ItmCredit", "BokCode", "BkstState", "BkstRomName", "BkstGuestName"});
        const kvtest::TReportDump dump = runner.Run();
        const std::vector<const kvtest::TReportDumpRow*> rows = dump.Of({"Detail"});
        EXPECT_EQ(std::to_string(rows.size()), c.Rows);
        for (const kvtest::TReportDumpRow* row : rows) {
            EXPECT_EQ(row->Cell("BokCode"), code);
            EXPECT_EQ(row->Cell("BkstState"), htlConsts::BokStateTitle(1));
            EXPECT_EQ(row->Cell("BkstRomName"), "101");
            EXPECT_EQ(row->Cell("BkstGuestName"), "محمد العتيبي");
            EXPECT_EQ(row->Data("BokUID"), booking) << "the row drills down to its booking";
            // The journal is compared as well: a row could show the right booking and still come
            // from the sale that has none.
            EXPECT_NE(row->Data("Journal"), otherJournal);
        }
    }
}

// The hotel serials are those of the hotel bill kinds' lines, one a page,
// numbered by their index; a purchase bill's never show.
TEST_F(ThtlAgentTest, TheHotelSerialsAreTheHotelBillsOnesEachAPageNumberedByItsIndex) {
    std::unique_ptr<ThtlBillMuniment> hotelBill = rtl::New<ThtlBillMuniment>();
    Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
        "\"MunCategory\", \"MunOptions\") values (61, 'فاتورة فندق', 'htlBill', false, 0, '', " +
        prmSQL::SQLStr(hotelBill->VQLString()).str() + ")");
    Session->Muniments().Reload();
    // Writes a bill of three pieces of one material for the given kind and returns its id as text,
    // since it is only used inside statements.
    const auto bill = [this](Integer vKind) {
        std::unique_ptr<TBilWriter> writer = Writer(vKind, stctest::accCustomer);
        (void)Line(*writer, 4, 5, "3", 1200, "0", 1);
        return std::to_string(Save(*writer, false));
    };
    // A purchase kind marked as the guarantees' kind is (option "MnoIsGrnt"): the print names it too.
    vqeMuniments::RegisterMuniment<THtlTestGuaranteeMuniment>();
    std::unique_ptr<THtlTestGuaranteeMuniment> guarantee = rtl::New<THtlTestGuaranteeMuniment>();
    Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
        "\"MunCategory\", \"MunOptions\") values (62, 'ضمان مشتريات', 'htlTestGuarantee', false, 0, '', " +
        prmSQL::SQLStr(guarantee->VQLString()).str() + ")");
    Session->Muniments().Reload();
    const std::string hotel = bill(61);
    const std::string purchase = bill(stctest::kindBuy);
    const std::string guaranteed = bill(62);
    // Serials are stored by bill, line and index. The three bills differ only in their kind, so
    // the kind alone decides which serials appear.
    Run("insert into \"BtmSerials\" (\"BtsMaster\", \"BtsNumber\", \"BtsIndex\", \"BtsSerial\") values (" + hotel +
        ", 0, 0, 'SN-000121'), (" + hotel + ", 0, 1, 'SN-000122'), (" + hotel + ", 0, 2, 'SN-000123'), (" + purchase +
        ", 0, 0, 'SN-900001'), (" + guaranteed + ", 0, 0, 'SN-700001')");
    for (const bool print : {false, true}) {
        SCOPED_TRACE(print ? "the hotel bill kind's print" : "the hotel serials");
        // The print is a kind of the serials report, so one pointer type serves both runs and the
        // same fields are read from each.
        std::unique_ptr<TrephtlSerials> report = print ? rtl::New<TrepPrintGurarantee>(prmClasses::MakeParams())
                                                       : rtl::New<TrephtlSerials>(prmClasses::MakeParams());
        kvtest::TReportRunner runner(*report);
        runner.Show("Detail", {"BtsSerial", "MatName"});
        const kvtest::TReportDump dump = runner.Run();
        std::vector<std::string> rows;
        // "Number" is the serial's index counted from 0 and "Breaker" marks the end of a page
        // after it.
        for (const kvtest::TReportDumpRow* row : dump.Of({"Detail"}))
            rows.push_back(row->Cell("BtsSerial") + "|" + row->Data("Number") + "|" + row->Data("Breaker"));
        std::vector<std::string> expected{"SN-000121|0|true", "SN-000122|1|true", "SN-000123|2|true"};
        // Only the print also takes the kind marked as a guarantee. The purchase bill's serial
        // appears in neither run.
        if (print) expected.push_back("SN-700001|0|true");
        EXPECT_EQ(rows, expected) << dump.Text();
    }
}

// The hotel material balances walk the materials books first, then by
// parent and name, a flat list whether the books are shown or not.
TEST_F(ThtlAgentTest, TheHotelMaterialBalancesListBooksFirstThenByParentAndName) {
    Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"ElmIsBook\", \"MatClass\") values (7, 'أجهزة "
        "منزلية', true, 5)");
    // One material is put into the new book and the others stay at the top, which gives the
    // sorting by parent something to show.
    Run("update \"Materials\" set \"ElmParent\" = 7 where \"ElmID\" = 4");
    for (const char* books : {"False", "True"}) {
        SCOPED_TRACE(books);
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->GetParam("ShowBooks")->SetAsString(books);
        params->GetParam("MatSortID")->SetAsString("2");
        params->GetParam("ShowServices")->SetAsString("False");
        std::unique_ptr<TrephtlMatBalances> report = rtl::New<TrephtlMatBalances>(params);
        kvtest::TReportRunner runner(*report);
        runner.Show("Detail", {"MatName"});
        const kvtest::TReportDump dump = runner.Run();
        std::vector<std::string> names;
        for (const kvtest::TReportDumpRow* row : dump.Of({"Detail"})) names.push_back(row->Cell("MatName"));
        // By name alone the third material would stand second. It comes last because its parent is
        // sorted before its name.
        std::vector<std::string> expected{"أرز", "سكر", "ثلاجة"};
        // Showing the books adds the book itself in front of all materials and leaves the order
        // and the nesting of the others as they were.
        if (std::string(books) == "True") expected.insert(expected.begin(), "أجهزة منزلية");
        EXPECT_EQ(names, expected) << dump.Text();
    }
}

// ---- the bookings and entries lists, their pickers and the hotel bills' plug-in

class ThtlListsTest : public ThtlAgentTest {
public:
    // Four bookings: b1 (the fixture's, code "AB12", three billed nights),
    // b2 of "AB Tours" in 102, checked in, b3 of "مكتب ab للسفر" in 102, b4 of
    // no guest for O'Hara Trading in 101.
    void SetUpBookings() {
        Run("insert into \"Guests\" (\"ElmID\", \"ElmName\", \"SbaAccount\") values (42, 'AB Tours', 501), (43, 'مكتب ab "
            "للسفر', 501)");
        B1 = Book();
        // The code is set to a known one in capitals. The searches rely on it, as a generated code
        // could match or not by chance.
        Read("update \"Bookings\" set \"BokCode\" = 'AB12' where \"BokUID\" = '" + B1 + "' returning 1");
        (void)ThreeNights(B1);
        B2 = Register("1102", "42", "501", "2026-03-05", "2026-03-07");
        Read("insert into \"BokActions\" (\"BkactGuid\", \"BkactBooking\", \"BkactData\") values ('CheckIn', '" + B2 +
             "', '{}') returning 1");
        B3 = Register("1102", "43", "501", "2026-03-10", "2026-03-12");
        // The last booking has no guest and another account, so it is the one row that the filters
        // for those two have to tell from the rest.
        B4 = Register("1101", "", "502", "2026-03-20", "2026-03-22");
    }
    // An empty vGuest leaves the key out of the data altogether, which is not the same as a guest
    // 0. The closing brace is added after that, in the statement itself.
    std::string Register(const char* vRoom, const char* vGuest, const char* vAccount, const char* vIn, const char* vOut) {
        std::string data = std::string("{\"BokRoom\": ") + vRoom + ", \"BokAccount\": " + vAccount +
                           ", \"BokClass\": 1, \"BokCur\": 1, \"BokPrice\": 115, \"BokInDate\": \"" + vIn +
                           "\", \"BokOutDate\": \"" + vOut + "\"";
        if (*vGuest != 0) data += std::string(", \"BokGuest\": ") + vGuest;
        return Read("insert into \"BokActions\" (\"BkactGuid\", \"BkactData\") values ('Register', '" + data +
                    "}') returning \"BkactBooking\"");
    }
    // The rows' names (their keys) of a grid, in order.
    static std::vector<std::string> Names(TprmCustomGrid& vGrid) {
        std::vector<std::string> names;
        for (Integer row = 0; row < vGrid.RowCount(); ++row)
            if (TprmRow* gridRow = vGrid.Columns()->GetRows(row); gridRow != nullptr && !gridRow->Name().empty())
                names.push_back(gridRow->Name());
        return names;
    }
    static TManagedParams Filters(const std::vector<std::pair<std::string, std::string>>& vValues) {
        TManagedParams params;
        // Filters are passed as text in all cases, as the screens' parameters would be; the grids
        // convert them.
        for (const auto& [name, value] : vValues) params.Force(name).SetAsString(value);
        return params;
    }
    // The four UIDs in the order of arrival. They are empty until SetUpBookings has run, so a test
    // has to call it first.
    std::string B1, B2, B3, B4;
};

TEST_F(ThtlListsTest, TheBookingsListFiltersByItsParametersAndSearchesCodesUpperCasedAndNamesAsTyped) {
    SetUpBookings();
    struct TListCase {
        const char* Name;
        std::vector<std::pair<std::string, std::string>> Filters;
        std::vector<std::string> Rows;
    };
    // Two guest values are no ids: -2048 asks for bookings without a guest, -1024 for those with
    // one. "Active" and the states apply together, so a checked-in stay is not found among the
    // registered. The text "ab" is put in capitals for the codes and left as typed for the names.
    const TListCase cases[] = {
        {"no filter: by arrival", {}, {B1, B2, B3, B4}},
        {"newest first", {{"Backward", "True"}}, {B4, B3, B2, B1}},
        {"without a guest", {{"BkstGuest", "-2048"}}, {B4}},
        {"with a guest", {{"BkstGuest", "-1024"}}, {B1, B2, B3}},
        {"one guest", {{"BkstGuest", "42"}}, {B2}},
        {"one room", {{"BkstRoom", "1102"}}, {B2, B3}},
        {"one account", {{"BkstAccount", "502"}}, {B4}},
        {"in the house", {{"Active", "True"}}, {B2}},
        {"in the house and registered only", {{"Active", "True"}, {"BkstStates", "{1}"}}, {}},
        {"registered", {{"BkstStates", "{1}"}}, {B1, B3, B4}},
        {"ab: the code AB12 and a name with ab, not one with AB only", {{"Text", "ab"}}, {B1, B3}},
        {"a quote is searched as typed", {{"Text", "O'Hara"}}, {B4}},
        {"a quote that closes the literal", {{"Text", "x' or '1'='1"}}, {}},
    };
    // One grid serves all cases, so each Reload must also drop the filters of the case before.
    auto grid = rtl::New<ThtlBookingsGrid>();
    for (const TListCase& c : cases) {
        SCOPED_TRACE(c.Name);
        grid->Reload(Filters(c.Filters));
        EXPECT_EQ(Names(*grid), c.Rows);
    }
    grid->Reload({});
    ASSERT_EQ(grid->RowCount(), 4);
    // The row carries the booking's keys as parameters, which is what menus and pickers use; they
    // do not show among the cells.
    TprmRow* first = grid->Columns()->GetRows(0);
    EXPECT_EQ(first->GetParams("BokUID").AsString(), B1);
    EXPECT_EQ(first->GetParams("BokCode").AsString(), "AB12");
    EXPECT_EQ(first->GetParams("BokAccount").AsInteger(), 501);
    EXPECT_EQ(first->GetParams("BokGuest").AsInteger(), 41);
    EXPECT_EQ(first->GetParams("BkstState").AsInteger(), 1);
    EXPECT_NE(first->GetParams("BokJournal").AsInt64(), 0);
    grid->SetActiveRow(1);
    // The second row is the checked-in stay, and the cell shows the title of state 100, not the
    // number.
    EXPECT_EQ(grid->StateCol->AsString(), htlConsts::BokStateTitle(100));
    EXPECT_EQ(grid->GuestCol->AsString(), "AB Tours");
    EXPECT_EQ(grid->RoomCol->AsString(), "102");
    grid->SetActiveRow(3);
    EXPECT_EQ(grid->AccountCol->AsString(), "O'Hara Trading");
    EXPECT_EQ(grid->GuestCol->AsString(), "");
}

// 130 more bookings: a first page of 120 with the marker row after it, the
// next page after the marker is reached.
TEST_F(ThtlListsTest, TheBookingsListLoadsOneHundredAndTwentyRowsAPage) {
    SetUpBookings();
    // The statement registers 130 stays at once, one night each, on days that follow one another
    // from 1 January 2027. With the four above there are 134.
    Run("insert into \"BokActions\" (\"BkactGuid\", \"BkactData\") select 'Register', json_build_object('BokRoom', "
        "1101, 'BokGuest', 41, 'BokAccount', 501, 'BokClass', 1, 'BokCur', 1, 'BokPrice', 115, 'BokInDate', "
        "to_char(date '2027-01-01' + d, 'YYYY-MM-DD'), 'BokOutDate', to_char(date '2027-01-02' + d, "
        "'YYYY-MM-DD'))::text from generate_series(0, 129) d");
    auto grid = rtl::New<ThtlBookingsGrid>();
    grid->Reload({});
    // Only the bookings are counted here; RowCount() also includes the marker row and is one
    // higher.
    EXPECT_EQ(Names(*grid).size(), 120u);
    ASSERT_EQ(grid->RowCount(), 121) << "the marker row after a full page";
    grid->SetActiveRow(120);
    EXPECT_EQ(grid->AccountCol->AsString(), TprmCustomGrid::LazyMarkerText);
    // Moving the cursor onto the marker is what loads more. Reading its text through the active
    // row on the lines above did not.
    grid->SetCurRow(120);
    // The second page has the remaining 14 rows, 120 + 14 = 134. Being shorter than a page, it is
    // known to be the last.
    EXPECT_EQ(Names(*grid).size(), 134u) << "the cursor on the marker loads the next page";
    EXPECT_EQ(grid->RowCount(), 134) << "no marker after the last, short page";
}

TEST_F(ThtlListsTest, TheEntriesListKeepsTheLiveOnesWhenAskedAndFiltersByKindBookingAndName) {
    SetUpBookings();
    const std::string cancelled = Read("select \"BkenUID\" from \"BokEntries\" where \"BkenGuid\" = 'Due' and "
                                       "\"BkenBooking\" = '" + B1 + "' order by \"BkenDate\" desc limit 1");
    // The state is set directly and not through CancelDue, so no action is written and only the
    // list's own filter is tested.
    Read("update \"BokEntries\" set \"BkenState\" = -1 where \"BkenUID\" = '" + cancelled + "' returning 1");
    struct TEntriesCase {
        const char* Name;
        std::vector<std::pair<std::string, std::string>> Filters;
        size_t Rows;
    };
    // The first booking has its service and three dues, one of them cancelled: four in all, three
    // live and three dues. Each booking has one service, and only one stay is in the house.
    // Without a state the cancelled due is listed too.
    const TEntriesCase cases[] = {
        {"the booking's, every state", {{"BokUID", B1}}, 4},
        {"the booking's live ones", {{"BokUID", B1}, {"BkenState", "0"}}, 3},
        {"its dues", {{"BokUID", B1}, {"BkenGuid", "Due"}}, 3},
        {"every booking's services", {{"BkenGuid", "Service"}}, 4},
        {"in the house", {{"BkstState", "100"}}, 1},
        {"by the guest's name", {{"Text", "مكتب"}}, 1},
        {"by the account's name, a quote as typed", {{"Text", "O'Hara"}}, 1},
    };
    auto grid = rtl::New<ThtlEntriesGrid>();
    for (const TEntriesCase& c : cases) {
        SCOPED_TRACE(c.Name);
        grid->Reload(Filters(c.Filters));
        EXPECT_EQ(Names(*grid).size(), c.Rows);
    }
    // The kind and the booking are filtered together. The first row is a live due, as the
    // cancelled one is the last night's.
    grid->Reload(Filters({{"BokUID", B1}, {"BkenGuid", "Due"}}));
    grid->SetActiveRow(0);
    EXPECT_EQ(grid->GuidCol->AsString(), "Due");
    EXPECT_EQ(grid->GuestCol->AsString(), "محمد العتيبي");
    EXPECT_EQ(grid->ElementCol->AsString(), "إقامة ليلة");
    EXPECT_EQ(grid->ValueCol->AsCurrency(), WriterMoney("115"));
    EXPECT_EQ(grid->StateCol->AsString(), htlConsts::BkenStateTitle(0));
}

// The pickers return the cursor row's key on Return or a double click, ""
// on Escape or an empty list; the caller's text is shown and searched.
TEST_F(ThtlListsTest, ThePickersReturnTheCursorRowsKeyOnReturnAndNothingOnEscape) {
    SetUpBookings();
    std::string shown;
    vqetest::OnDialog<ThtlSelectBookingsForm>([&](ThtlSelectBookingsForm& vForm) {
        shown = vForm.FilterEdit.Text() + "|" + std::to_string(vForm.BookingsGrid.RowCount());
        // The text "ab" leaves two bookings, the one with the code and the one with the name, in
        // order of arrival. Row 1 is therefore the second of them.
        vForm.FilterEdit.SetText("ab");
        vForm.Reload();
        vForm.BookingsGrid.SetCurRow(1);
        // The key is passed by reference, so the form can mark it as used. That needs a variable
        // and not the constant itself.
        Word key = tkKeys::VkReturn;
        EXPECT_TRUE(vForm.PreviewKeyDown(key, {}));
    });
    // The result comes from the list as it stood after the second search and not from the one the
    // caller's text opened with.
    EXPECT_EQ(htlSelectBookings::DoSelectBooking(Filters({{"Text", "O'Hara"}})), B3);
    EXPECT_EQ(shown, "O'Hara|1") << "the caller's text narrows the first list";
    vqetest::OnDialog<ThtlSelectBookingsForm>([](ThtlSelectBookingsForm& vForm) {
        Word key = tkKeys::VkEscape;
        EXPECT_TRUE(vForm.PreviewKeyDown(key, {}));
    });
    EXPECT_EQ(htlSelectBookings::DoSelectBooking({}), "");
    vqetest::OnDialog<ThtlSelectBookingsForm>([](ThtlSelectBookingsForm& vForm) {
        EXPECT_EQ(vForm.BookingsGrid.RowCount(), 0);
        // Return on an empty list still closes the dialog. It has no cursor row to take a key from
        // and gives the empty text.
        Word key = tkKeys::VkReturn;
        EXPECT_TRUE(vForm.PreviewKeyDown(key, {}));
    });
    EXPECT_EQ(htlSelectBookings::DoSelectBooking(Filters({{"Text", "zzz"}})), "") << "Return on an empty list";
    vqetest::OnDialog<ThtlSelectBookingsForm>([](ThtlSelectBookingsForm& vForm) {
        vForm.BookingsGrid.SetCurRow(0);
        // A double click takes the cursor row just as Return does. Only one booking is in state
        // 100 or 200, so it is the first row.
        vForm.BookingsGrid.DblClick();
    });
    EXPECT_EQ(htlSelectBookings::DoSelectBooking(Filters({{"BkstStates", "{100,200}"}})), B2);

    const kvtest::TempDir pictures;
    vqetest::OnDialog<ThtlSelectEntriesForm>([&](ThtlSelectEntriesForm& vForm) {
        EXPECT_EQ(vForm.EntriesGrid.RowCount(), 3);
        vForm.FilterEdit.SetText("العتيبي");
        vForm.Reload();
        // The three dues all belong to the searched guest, so the text leaves the list as it is.
        // The third row is taken, so that a picker that gave back the first one would be noticed.
        vForm.EntriesGrid.SetCurRow(2);
        vForm.Show();
        vqetest::SavePicture(vForm.Grab(), pictures, "htlSelectEntries.png");
        Word key = tkKeys::VkReturn;
        EXPECT_TRUE(vForm.PreviewKeyDown(key, {}));
    });
    // The expected entry is the third by its creation, which is the order the picker lists the
    // entries in.
    const std::string third = Read("select \"BkenUID\" from \"BokEntries\" where \"BkenGuid\" = 'Due' and "
                                   "\"BkenBooking\" = '" + B1 + "' order by \"BkenCreateDate\" offset 2 limit 1");
    EXPECT_EQ(htlSelectEntries::DoSelectEntry(Filters({{"BokUID", B1}, {"BkenGuid", "Due"}})), third);
    vqetest::OnDialog<ThtlSelectEntriesForm>([](ThtlSelectEntriesForm& vForm) {
        Word key = tkKeys::VkEscape;
        EXPECT_TRUE(vForm.PreviewKeyDown(key, {}));
    });
    EXPECT_EQ(htlSelectEntries::DoSelectEntry({}), "");
}

// A new hotel bill asks for a booking in the house and takes its journal,
// UID, account, guest, code and room; none picked refuses the bill.
TEST_F(ThtlListsTest, TheHotelBillsPluginTiesANewBillToTheBookingPicked) {
    SetUpBookings();
    std::unique_ptr<ThtlBillMuniment> kind = rtl::New<ThtlBillMuniment>();
    EXPECT_EQ(kind->Plugin(), "htlBillsPlugin");
    // The plug-in is found through the kind and not made here, so this also shows that the hotel's
    // library has registered it under its name.
    TvqePlugin* plugin = kind->vqePlugin();
    ASSERT_NE(plugin, nullptr) << "the library registered it";
    EXPECT_EQ(plugin->Supports(), "Bills");
    // These are the bill's fields that the plug-in fills in by itself.
    EXPECT_EQ(plugin->Fields(),
              (std::vector<std::string>{"BilJournal", "BilRefUID", "BilAccount", "BilSubAccount", "BilDoc"}));
    std::string asked;
    std::string answer = B2;
    // The function that asks the user for a booking is a global one. It is kept and replaced by
    // one that answers from the variable, so no dialog opens.
    const auto saved = ThtlBillsPlugin::SelectBooking();
    ThtlBillsPlugin::SelectBooking() = [&](const TManagedParams& vParams) {
        // The parameters come as a constant and are copied, because GetData is called on the copy.
        // Their states show which bookings the plug-in offers.
        asked = TManagedParams(vParams).GetData("BkstStates").AsString();
        return answer;
    };
    TManagedParams bill;
    EXPECT_TRUE(plugin->AcceptNew(Transaction(), bill));
    // Only states 100 and 200 are offered, so a bill cannot be tied to a stay that is merely
    // registered or already finished.
    EXPECT_EQ(asked, "{100,200}");
    const std::string code = Read("select \"BokCode\" from \"Bookings\" where \"BokUID\" = '" + B2 + "'");
    const std::string journal = Read("select \"BokJournal\" from \"Bookings\" where \"BokUID\" = '" + B2 + "'");
    EXPECT_EQ(bill.GetData("BilRefUID").AsString(), B2);
    // The bill takes over the booking's own journal, which puts its voucher among the lines of the
    // stay.
    EXPECT_EQ(std::to_string(bill.GetData("BilJournal").AsInt64()), journal);
    EXPECT_EQ(bill.GetData("BilDoc").AsString(), code);
    EXPECT_EQ(bill.GetData("BilAccount").AsInteger(), 501);
    EXPECT_EQ(bill.GetData("BilSubAccount").AsInteger(), 42);
    EXPECT_EQ(bill.GetData("BilNote").AsString(), "[102]");
    // An empty answer is what the picker gives on Escape. The plug-in then refuses, and no bill
    // without a booking is begun.
    answer.clear();
    TManagedParams refused;
    EXPECT_FALSE(plugin->AcceptNew(Transaction(), refused)) << "no booking picked";
    // A key in the right form that belongs to no booking is refused as well, so the answer is
    // looked up and not merely checked for being empty.
    answer = "00000000-0000-0000-0000-000000000000";
    EXPECT_FALSE(plugin->AcceptNew(Transaction(), refused)) << "no such booking";
    // The replaced function refers to local variables of this test, so the old one has to be back
    // before they go.
    ThtlBillsPlugin::SelectBooking() = saved;
}

} // namespace
