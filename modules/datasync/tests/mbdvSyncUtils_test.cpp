// The mobile devices' synchroniser over the bill writer's firm
// (modules/stock/tests/stcWriterFirm.h: sugar (3) taxed at 15 %, the sale
// kind 32 and the sale return kind 33) with the data-sync and orders
// projects: the bill device "مندوب جدة" of the salesman user, the suspended
// "مندوب مكة", "مندوب الرياض" selling juices made as they are sold and giving
// quotations, and the rows the mobile application uploads, inserted as it
// does; psql reads what was written. The e-invoices go to the tax
// authority's portal stand-in (modules/stock/tests/stcZatcaPortal.py).

#include "modules/datasync/syncers/mbdvSyncUtils.h"
#include "modules/datasync/tests/mbdvSyncTesting.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/orders/records/ordClassesAgent.h"
#include "modules/orders/records/ordClassesKinds.h"
#include "modules/stock/einvoice/stcZatcaEInvoice.h"
#include "modules/stock/tests/stcZatcaPortalTesting.h"

#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"

#include "testing/kvRunTool.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Shared by the tests below: they store rows with Upload, run TmbdvSyncer().Execute() and read the
// outcome back by the row's id. Journal gives "pending/false" for a row that waits and "<journal
// id>/true" for an imported one; BillOf goes from the row over its journal to the bill. The
// helpers here add what Psql can't show, the state of the session's own connection, and the common
// picture after a run that stopped midway.
class TmbdvSyncTest : public dastest::TMobileBillsFirmTest {
protected:
    // The database's "SesID" as the session's next statement sees it.
    std::string SessionVariable() {
        // The variable is read through the session's own transaction object, since the value
        // wanted is the one this connection holds. An unset variable comes back as 'none'; the
        // text stays empty if the query gives no row, so neither case can equal a session's
        // number.
        std::string value;
        prmDB::TRExecute(*Session->Transaction(), [&](TkvcSQLCommand& vCommand) {
            vCommand.SetSQLText("select coalesce(procGetVar('SesID'), 'none')");
            if (vCommand.Execute(true) && !vCommand.Done()) value = kvFields::ReadAsString(vCommand.Fields()->Items(0));
        }, false);
        return value;
    }
    // As text, so that it compares directly with SessionVariable and with ids read by Psql.
    std::string LoginSession() { return std::to_string(Session->LoginUser()->SessionID); }
    // After a run the database stopped at a row: the cash sale before it
    // imported, the row and those after it waiting, nothing of the row kept
    // and the log-in's session back.
    void ExpectTheRunEndedAfterOneCashSale(Int64 vImported, std::initializer_list<Int64> vWaiting) {
        // The helper fits runs whose first row is a sale paid in cash and whose second row fails.
        // That sale leaves one bill, one payment and two vouchers, one for each of them; a test
        // with another first row needs other counts.
        EXPECT_TRUE(Log->Holds("SyncMobileBills ["));
        EXPECT_NE(Journal(vImported).find("/true"), std::string::npos);
        // The rows behind the failing one wait too, because the run stops there instead of
        // skipping it.
        for (const Int64 row : vWaiting)
            EXPECT_EQ(Journal(row), "pending/false") << row;
        EXPECT_EQ(Bills(), "1") << "the refused row's bill went with its transaction";
        EXPECT_EQ(Psql("select count(*) from \"Payments\""), "1");
        EXPECT_EQ(VouchersBalance(), "2 vouchers, 0 unbalanced");
        // The salesman's session must not outlive the failed row, or later statements on this
        // connection would be written under his session.
        EXPECT_EQ(SessionVariable(), LoginSession());
    }
};

using dastest::mbdvJuices;
using dastest::mbdvSuspended;

} // namespace

// One run over eight rows, four that must be imported and four that must wait without stopping it.
// A row's guid chooses the document, its IsCash and IsBank flags whether and how a bill is paid,
// and the device's profile the kinds, accounts and warehouse.
TEST_F(TmbdvSyncTest, ADaysUploadsBecomeBillsAndPaymentsOnceUnderTheSalesmansImportSession) {
    // Two sugars at 10 make 20, and 15 % tax adds 3, which is the 23.0000 in the rows' totals. The
    // return sends the same positive quantity and carries its direction in the guid and in the
    // negative total.
    const std::string sugar = Sugar("2", "0");
    const Int64 card = Upload({.Total = "23.0000", .IsCash = true, .IsBank = true, .NumberID = "A-15", .Items = sugar.c_str()});
    const Int64 giveBack =
        Upload({.Guid = "RetSale", .Total = "-23.0000", .IsCash = true, .NumberID = "A-16", .Items = sugar.c_str()});
    // A payment by itself has no lines; its total alone gives the value. The row brings -200 and
    // the payment stores 200.0000, unlike the return's payment, which keeps the minus sign.
    const Int64 paid = Upload({.Guid = "DebitPayment", .Total = "-200.0000", .NumberID = "A-17"});
    // A discount of -5 raises the price from 10 to 15, and with 15 % tax the line makes 17.25. The
    // guid "SALE" in capitals must find the same kind as "Sale". The row is not paid at once, so
    // it makes a bill and no payment.
    const std::string increment = Sugar("1", "-5");
    const Int64 dearer = Upload({.Guid = "SALE", .Total = "17.2500", .NumberID = "A-18", .Items = increment.c_str()});
    // Device 3 has no quotation kind: its profile was turned into text before SetMunQuotation was
    // called, so just the juices' device has one. The row waits and the run goes on.
    const Int64 quote = Upload({.Guid = "Quotation", .Items = sugar.c_str()});
    // A payment of zero is no payment: the row must wait without an error.
    const Int64 nothing = Upload({.Guid = "CreditPayment", .Total = "0"});
    const Int64 suspended = Upload({.Device = mbdvSuspended, .Total = "23.0000", .Items = sugar.c_str()});
    const Int64 deleted = Upload({.Total = "23.0000", .IsDeleted = true, .Items = sugar.c_str()});
    TmbdvSyncer().Execute();

    // On a failure the message prints the lines logged so far, where the reason for a waiting row
    // can be found.
    for (const Int64 imported : {card, giveBack, paid, dearer})
        EXPECT_NE(Journal(imported).find("/true"), std::string::npos) << imported << ": " << ::testing::PrintToString(Log->Drained());
    for (const Int64 waiting : {quote, nothing, suspended, deleted})
        EXPECT_EQ(Journal(waiting), "pending/false") << waiting;
    EXPECT_TRUE(Log->Holds("its device is suspended or deleted it"));

    // The account and the note come from the row, the warehouse from the device's profile. The
    // device's name and the row's NumberID are appended to the note in brackets, which lets a bill
    // be traced back to its upload.
    EXPECT_EQ(Psql("select concat_ws('|', \"BilMuniment\", \"BilAccount\", \"BilWarehouse\", \"BilNote\", \"BilDoc\") "
                   "from \"Bills\" where \"BilID\" = " +
                   BillOf(card)),
              "32|501|101|زيارة[مندوب جدة-A-15]|D-9");
    // The parts are kind, value, account, opposite account and note. IsBank moves the payment from
    // the receipt kind 40 on the cash account 600 to the bank kind 42 on account 601.
    EXPECT_EQ(Payments(BillOf(card)), "42:23.0000:501:601:زيارة[مندوب جدة-A-15]") << "a card sale through the bank's kind";
    EXPECT_EQ(Payments(BillOf(giveBack)), "41:-23.0000:501:600:زيارة[مندوب جدة-A-16]")
        << "a return paid at once by the payment kind, the row's signed total";
    // This payment belongs to no bill, so it is found by the journal written in the row's mark.
    // Its note has the bracketed part in front, where a bill's note has it at the end.
    EXPECT_EQ(Psql("select concat_ws('|', \"PayMuniment\", \"PayValue\", \"PayAccount\", \"PayAccMove\", \"PayNote\") "
                   "from \"Payments\" where \"PayJournal\" = (select \"MbdtJournal\" from \"MobileData\" where "
                   "\"MbdtID\" = " +
                   std::to_string(paid) + ")"),
              "41|200.0000|501|600|[مندوب جدة-A-17] زيارة");
    EXPECT_EQ(Psql("select concat_ws('|', \"BtmIncrement\", \"BtmDiscount\", \"BtmPrice\") from \"BilItems\" where "
                   "\"BtmMaster\" = " +
                   BillOf(dearer)),
              "-5|0|10")
        << "a negative discount on a sale is an increment (stored going out)";
    // The card sale and the return give two vouchers each, for bill and payment; the lone payment
    // and the unpaid sale give one each, six in all.
    EXPECT_EQ(VouchersBalance(), "6 vouchers, 0 unbalanced");

    // One import session for the salesman's rows, and the documents under it.
    EXPECT_EQ(Psql("select count(*) || '/' || min(\"SesNote\") from \"Sessions\" where \"SesUser\" = " +
                   std::to_string(Salesman)),
              "1/Import Mobile Data");
    // The waiting rows have a null journal, which matches no JurID, so just the imported rows'
    // journals are counted. "1/true" means they share one session and that it is the salesman's.
    EXPECT_EQ(Psql("select count(distinct \"JurSession\") || '/' || bool_and(\"JurSession\" = (select \"SesID\" from "
                   "\"Sessions\" where \"SesUser\" = " +
                   std::to_string(Salesman) + ")) from \"Journals\" where \"JurID\" in (select \"MbdtJournal\" from "
                                              "\"MobileData\")"),
              "1/true");

    // The four waiting rows are met again and the imported ones are passed over, so the count
    // stays at the card sale, the return and the dearer sale.
    TmbdvSyncer().Execute();
    EXPECT_EQ(Bills(), "3") << "nothing is imported twice";
}

// A row that fails with an exception is not like one that is refused or waits: it ends the run.
// Rows 1 and 2 must stay, row 3 must leave nothing, and row 4 must not be reached although it is
// good by itself.
TEST_F(TmbdvSyncTest, AFailingRowEndsTheRunAndLeavesTheRowsBeforeItImported) {
    // One sugar at 10 with 15 % tax makes the 11.5000 of the rows.
    const std::string sugar = Sugar("1", "0");
    const Int64 first = Upload({.Total = "11.5000", .NumberID = "B-1", .Items = sugar.c_str()});
    const Int64 second = Upload({.Total = "11.5000", .NumberID = "B-2", .Items = sugar.c_str()});
    // Paid at once, but the device names no kind for buys.
    const Int64 third = Upload({.Guid = "Buy", .Total = "11.5000", .NumberID = "B-3", .Items = sugar.c_str()});
    const Int64 fourth = Upload({.Total = "11.5000", .NumberID = "B-4", .Items = sugar.c_str()});
    EXPECT_THROW(TmbdvSyncer().Execute(), Exception);
    EXPECT_TRUE(Log->Holds("SyncMobileBills ["));
    EXPECT_NE(Journal(first), "pending/false");
    EXPECT_NE(Journal(second), "pending/false");
    EXPECT_EQ(Journal(third), "pending/false");
    EXPECT_EQ(Journal(fourth), "pending/false");
    EXPECT_EQ(Bills(), "2");
    EXPECT_FALSE(Session->Transaction()->Active()) << "the failed row's transaction is rolled back";
    // In PostgreSQL xmin is the transaction that wrote the row's present version. Two journals and
    // two xmin values show that each imported row was marked in its own transaction; one
    // transaction for the whole run would give "2/1".
    EXPECT_EQ(Psql("select count(distinct \"MbdtJournal\") || '/' || count(distinct xmin::text) from \"MobileData\" "
                   "where \"MbdtJournal\" is not null"),
              "2/2");
}

// A row whose payment the database refuses (its bank account is gone) takes
// back its bill and voucher with it and ends the run; the rows before it
// stay imported, and once the account is back the next run imports it and
// the rows after it.
TEST_F(TmbdvSyncTest, ARowTheDatabaseRefusesTakesBackItsBillAndTheNextRunImportsItAndTheRest) {
    // The three rows differ in one thing: the middle one is paid through the bank, so it alone
    // needs account 601. That places the failure after its bill and before its payment is stored.
    const std::string sugar = Sugar("2", "0");
    const Int64 first = Upload({.Total = "23.0000", .IsCash = true, .NumberID = "E-1", .Items = sugar.c_str()});
    const Int64 card =
        Upload({.Total = "23.0000", .IsCash = true, .IsBank = true, .NumberID = "E-2", .Items = sugar.c_str()});
    const Int64 last = Upload({.Total = "23.0000", .IsCash = true, .NumberID = "E-3", .Items = sugar.c_str()});
    // The account goes after the log-in, while the payment kinds already name it, so the fault is
    // met when the payment is written and not when the device is read.
    Run("delete from \"Accounts\" where \"ElmID\" = 601");
    EXPECT_THROW(TmbdvSyncer().Execute(), Exception);
    ExpectTheRunEndedAfterOneCashSale(first, {card, last});
    EXPECT_EQ(Payments(BillOf(first)), "40:23.0000:501:600:زيارة[مندوب جدة-E-1]");

    // The same id is needed, because the bank kind 42 still points at 601.
    Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (601, 'بنك الراجحي')");
    TmbdvSyncer().Execute();
    EXPECT_EQ(Payments(BillOf(card)), "42:23.0000:501:601:زيارة[مندوب جدة-E-2]");
    EXPECT_EQ(Payments(BillOf(last)), "40:23.0000:501:600:زيارة[مندوب جدة-E-3]");
    EXPECT_EQ(Bills(), "3");
    // Three sales paid at once, with a voucher for the bill and one for the payment: 3 x 2 = 6. A
    // bill left over from the failed run would raise both this count and the bills'.
    EXPECT_EQ(VouchersBalance(), "6 vouchers, 0 unbalanced");
    // The sessions are matched with "in" and not "=", since the two runs may have opened one each.
    EXPECT_EQ(Psql("select count(*) from \"Vouchers\" where \"VouSession\" in (select \"SesID\" from \"Sessions\" "
                   "where \"SesUser\" = " +
                   std::to_string(Salesman) + ")"),
              "6")
        << "every voucher, the payments' too, under an import session of the salesman";
}

// The salesman's session is the database's "SesID" for the row's statements
// alone: the row's own transaction ends it, and inside a transaction of the
// caller, which goes on after the run, it is set back to the log-in's.
TEST_F(TmbdvSyncTest, TheSalesmansSessionEndsWithEachRowAlsoInsideTheCallersTransaction) {
    // The two halves differ in who owns the transaction. In the first the syncer starts and ends
    // its own; in the second it works inside one that is already open, so the end of the row can't
    // be relied on to restore the variable.
    const std::string sugar = Sugar("1", "0");
    const Int64 own = Upload({.Total = "11.5000", .NumberID = "F-1", .Items = sugar.c_str()});
    TmbdvSyncer().Execute();
    EXPECT_NE(Journal(own), "pending/false");
    EXPECT_EQ(SessionVariable(), LoginSession());

    const Int64 nested = Upload({.Total = "11.5000", .NumberID = "F-2", .Items = sugar.c_str()});
    TkvcSQLTransaction& firm = *Session->Transaction();
    // Started here and committed below by the test, so the run in between must neither end it nor
    // leave the salesman's session set in it.
    firm.Start();
    TmbdvSyncer().Execute();
    EXPECT_EQ(SessionVariable(), LoginSession()) << "the caller's transaction goes on under the log-in's session";
    // The row's mark is read back after the commit, because Psql does not see what an open
    // transaction of another connection has written.
    firm.Commit();
    EXPECT_NE(Journal(nested), "pending/false");
    // Both bills, the nested one too, belong to import sessions of the salesman: restoring the
    // variable must not come before the row's statements are done.
    EXPECT_EQ(Psql("select count(*) from \"Bills\" where \"BilSession\" in (select \"SesID\" from \"Sessions\" "
                   "where \"SesUser\" = " +
                   std::to_string(Salesman) + ")"),
              "2");
}

// Two clients reading the same waiting rows would book them twice, so a run first takes an
// advisory lock of the database. A run that does not get it logs this and returns without an
// exception, leaving the rows for later.
TEST_F(TmbdvSyncTest, WhileAnotherClientImportsNothingIsRead) {
    const std::string sugar = Sugar("1", "0");
    (void)Upload({.Total = "11.5000", .Items = sugar.c_str()});
    // The lock must be held by another connection: PostgreSQL grants an advisory lock again to the
    // session that already has it, so taking it on the firm's own connection would stop nothing.
    std::unique_ptr<TprmPGConnection> other = Firm.Connect();
    // The key pair has to be the one the syncer asks for. The function returns void, so the query
    // selects a word of its own to have something to compare.
    EXPECT_EQ(vqetest::Scalar(*other, "select 'held' from pg_advisory_lock(-80, -1)"), "held");
    TmbdvSyncer().Execute();
    EXPECT_TRUE(Log->Holds("Lock Failed MobileBills"));
    EXPECT_EQ(Bills(), "0");
    // A session's advisory lock can be released just by the connection that took it; "true"
    // confirms that it was still held during the run.
    EXPECT_EQ(vqetest::Scalar(*other, "select pg_advisory_unlock(-80, -1)::text"), "true");
    TmbdvSyncer().Execute();
    EXPECT_EQ(Bills(), "1");
}

// Two devices at the edges of the session rule: one whose user is already logged in, which needs
// no import session, and one whose user id is not in the firm, under which nothing can be booked.
TEST_F(TmbdvSyncTest, TheLoggedInUsersDeviceMakesNoSessionAndADeviceOfNoUserFailsItsRow) {
    // A user and a sale kind are enough here, as the uploads are not paid at once and so need no
    // payment kind or cash account.
    const auto addDevice = [&](Integer vID, const char* vName, Integer vUser) {
        auto profile = rtl::New<TvqfxDeviceData>();
        profile->SetUser(vUser);
        profile->SetMunSale(stctest::kindSale);
        Run("insert into \"MobileDevices\" (\"MbdvID\", \"MbdvGuid\", \"MbdvName\", \"MbdvSuspend\", \"MbdvData\") "
            "values (" + std::to_string(vID) + ", 'BillDevice', '" + vName + "', false, " +
            prmSQL::SQLStr(profile->GetAsString()).str() + ")");
    };
    ASSERT_NE(Session->LoginUser(), nullptr);
    addDevice(6, "جوال المدير", Session->LoginUser()->ID);
    // The id fits a 32-bit integer and is far above those the firm's users get, so the profile is
    // well formed and just the search for the user fails.
    addDevice(7, "جوال بلا مستخدم", 2147483000);
    const std::string sugar = Sugar("1", "0");
    const Int64 own = Upload({.Device = 6, .Total = "11.5000", .NumberID = "C-1", .Items = sugar.c_str()});
    const Int64 nobody = Upload({.Device = 7, .Total = "11.5000", .NumberID = "C-2", .Items = sugar.c_str()});
    // Counted after the log-in and before the run, so an import session made for either device
    // would show as a difference.
    const std::string sessions = Psql("select count(*) from \"Sessions\"");
    try {
        TmbdvSyncer().Execute();
        // Reached if Execute returns normally. ADD_FAILURE does not leave the test, so the checks
        // after the catch still run and show what was imported.
        ADD_FAILURE() << "the row of no user was imported";
    } catch (const Exception& E) {
        EXPECT_NE(E.Message().find("2147483000 is no user of the firm"), std::string::npos) << E.Message();
    }
    EXPECT_NE(Journal(own), "pending/false");
    EXPECT_EQ(Journal(nobody), "pending/false");
    EXPECT_EQ(Psql("select count(*) from \"Sessions\""), sessions) << "the log-in's own session serves its device";
}

// Both rows come from the device that has a quotation kind and whose sale kind makes its goods as
// it sells them. They show that the document's kind, not the upload, decides how a negative
// discount is kept and which extra lines a bill gets.
TEST_F(TmbdvSyncTest, AQuotationKeepsItsDiscountForItsDaysAndAJuiceIsMadeAsItIsSold) {
    const std::string cheaper = Sugar("1", "-5");
    const Int64 quote = Upload({.Guid = "Quotation", .Device = mbdvJuices, .NumberID = "R-1", .Items = cheaper.c_str()});
    // Three juices at 10 make 30, with 15 % tax 34.5. Barcode and material are both changed to the
    // juice's, while the price and tax rate of the text stay the same.
    const std::string juices = Sugar("3", "0", "JUC-8", "8");
    const Int64 sold = Upload({.Device = mbdvJuices, .Total = "34.5000", .NumberID = "R-2", .Items = juices.c_str()});
    TmbdvSyncer().Execute();

    // The end date is the upload's day plus the kind's ValidDays: 1 March and 10 days give 11
    // March. The warehouse 101 is the one of the device's profile.
    EXPECT_EQ(Psql("select concat_ws('|', \"OrdMuniment\", \"OrdAccount\", \"OrdWarehouse\", \"OrdDate\"::date, "
                   "\"OrdEndDate\"::date, \"OrdNote\") from \"Orders\" where \"OrdJournal\" = (select \"MbdtJournal\" "
                   "from \"MobileData\" where \"MbdtID\" = " +
                   std::to_string(quote) + ")"),
              "50|501|101|2026-03-01|2026-03-11|زيارة[مندوب الرياض-R-1]")
        << "valid for the kind's ten days";
    // The same -5 on a sale is turned into an increment with a discount of 0; here it must stay in
    // the discount column as uploaded.
    EXPECT_EQ(Psql("select concat_ws('|', \"OtmElement\", \"OtmDiscount\", \"OtmPrice\") from \"OrdItems\" where "
                   "\"OtmMaster\" = (select \"OrdID\" from \"Orders\" where \"OrdMuniment\" = 50)"),
              "3|-5|10")
        << "a quotation keeps a negative discount";

    // Three juices: three made of six sugars taken from the production
    // warehouse, then the three sold, all in one face.
    EXPECT_EQ(Psql("select string_agg(concat_ws(':', \"BtmElement\", \"BtmQnt\", \"BtmWarehouse\", \"BtmFace\", "
                   "\"BtmIsAuto\"), ' ' order by \"BtmNumber\") from \"BilItems\" where \"BtmMaster\" = " +
                   BillOf(sold)),
              "8:3.0000:101:0:t 3:-6.0000:102:0:t 8:-3.0000:101:0:f");
    // The one voucher is the unpaid juice sale's; the quotation books nothing in the accounts.
    EXPECT_EQ(VouchersBalance(), "1 vouchers, 0 unbalanced");
}

namespace {

// The e-invoices the devices sign: agent "agent-1", onboarded and in
// production, reports for the sale kind.
class TmbdvEInvoiceTest : public TmbdvSyncTest {
public:
    // The base has to run first, because it sets up the kinds and materials the agent works with.
    // Tax 8 gets a code and name here since DeviceInvoice registers its tax under that id, and the
    // last row ties the agent to the sale kind 32.
    void BeforeLogIn() override {
        TmbdvSyncTest::BeforeLogIn();
        Run("update \"MatTaxes\" set \"MtxTaxCode\" = 'S', \"MtxTaxName\" = 'VAT' where \"MtxID\" = 8");
        Run("insert into \"EinvAgents\" (\"EnvgUUID\", \"EnvgGuid\", \"EnvgName\", \"EnvgParams\") values ('agent-1', "
            "'ZatcaEInvoice', 'المركز الرئيسي', " +
            prmSQL::SQLStr(stcClasses::EInvoiceParamsStored(stctest::ZatcaAgentParams())).str() + ")");
        Run("insert into \"EnvgMuniments\" (\"EnvmMuniment\", \"EnvmAgent\") values (32, 'agent-1')");
    }
    void SetUp() override {
        // GTEST_SKIP returns from SetUp, so a missing tool ends the test before the firm and the
        // portal are set up.
        for (const char* tool : {"openssl", "xmlstarlet", "xmllint", "python3"})
            if (!kvtest::HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
        TmbdvSyncTest::SetUp();
        // A skip or a fatal failure in the base's SetUp returns from that function alone; without
        // this check the lines below would go on with a session that may not exist.
        if (IsSkipped() || HasFatalFailure()) return;
        Portal = std::make_unique<stctest::TZatcaPortal>("../stock/tests/stcZatcaPortal.py");
        ASSERT_TRUE(Portal->Started());
        Session->ReloadMuniments();
        // Looked up after the reload, so that the options are set on the kind the agent holds from
        // then on. The two options name the agent and its class, matching the row stored in
        // BeforeLogIn.
        TstcBaseBillMuniment* sale = Agent->FindBilMuniment(stctest::kindSale);
        ASSERT_NE(sale, nullptr);
        sale->Options()->SetAsString("EnvgUUID", "agent-1");
        sale->Options()->SetAsString("EnvgGuid", "ZatcaEInvoice");
        ASSERT_TRUE(stctest::TZatcaPortal::Onboard(*Session, "agent-1"));
    }
    void TearDown() override {
        // The portal is let go while the firm still stands. TearDown also runs after a skipped
        // SetUp, when the pointer is null and reset does nothing.
        Portal.reset();
        TmbdvSyncTest::TearDown();
    }

    // The signed simplified invoice of a sale of two sugars at 10, as a
    // device signs it before it uploads the sale; its id.
    Int64 DeviceInvoice(bool vStandard = false) {
        // Creating the invoice may itself ask the portal, so it is told to accept first, whatever
        // an earlier case left. A caller who wants another answer must steer again after this
        // call.
        Steer("{\"reporting\": \"ok\"}");
        std::unique_ptr<TBilWriter> writer = Writer(stctest::kindSale, stctest::accCustomer);
        const Integer line = Line(*writer, 3, 4, "2", 10, "3", -1);
        // 15 % of two sugars at 10 is 3, the same tax as in the uploaded row, whose total is 23.
        writer->TaxBuffer().RegisterTax(line, 8, Currency(15), Currency(3));
        const Int64 bill = Save(*writer, true);
        TstcBaseBillMuniment* sale = Agent->FindBilMuniment(stctest::kindSale);
        // The invoice is made for a bill of the helper's own, not for the uploaded one. Its
        // EinvRefID therefore points at that bill until the run links it to the new one, which is
        // what the tests check.
        EXPECT_TRUE(sale != nullptr && sale->EInvoice() != nullptr &&
                    dynamic_cast<TstcEInvoiceAgent&>(*sale->EInvoice()).CreateEInvoice(bill));
        const Int64 id = std::stoll(Sql("select \"EinvID\" from \"EInvoices\" where \"EinvRefID\" = " +
                                        std::to_string(bill)));
        // As the device uploads it: signed, not yet reported.
        Run(std::string("update \"EInvoices\" set \"EinvStatus\" = null, \"EinvReported\" = false, \"EinvIsStandard\" = ") +
            (vStandard ? "true" : "false") + " where \"EinvID\" = " + std::to_string(id));
        // Forgets what the onboarding and the invoice's creation sent, so that Reported afterwards
        // lists just the requests of the run under test.
        Portal->ForgetRequests();
        return id;
    }
    void Steer(const std::string& vJson) { Portal->Steer(vJson); }
    // The invoices' UUIDs the stand-in was asked to report.
    std::vector<std::string> Reported() { return Portal->ReportedUUIDs(); }
    // "status|reported|bill|kind" of the invoice.
    std::string Invoice(Int64 vID) {
        // concat_ws leaves out nulls, so an absent status is written as '-'; without it the other
        // parts would move one place to the left. Booleans come out as t and f here, not as the
        // true and false of Journal.
        return Psql("select concat_ws('|', coalesce(\"EinvStatus\", '-'), \"EinvReported\", \"EinvRefID\", "
                    "\"EinvRefMuniment\") from \"EInvoices\" where \"EinvID\" = " +
                    std::to_string(vID));
    }
    std::string UUID(Int64 vID) {
        return Psql("select \"EinvUUID\" from \"EInvoices\" where \"EinvID\" = " + std::to_string(vID));
    }
    std::string Logs() {
        // Ordered by id, so new entries come at the end and a test can cut off the text it read
        // before the run.
        return Psql("select coalesce(string_agg(concat_ws('|', \"AplgName\", \"AplgText\", \"AplgRefID\"), ' ' order "
                    "by \"AplgID\"), '') from \"AppLogs\" where \"AplgGuid\" = 'EInvoice' and \"AplgText\" in "
                    "('Reported', 'Error')");
    }

    // Made in SetUp once the tools are known to be there, and null in a skipped test.
    std::unique_ptr<stctest::TZatcaPortal> Portal;
};

} // namespace

// Linking and reporting are two steps: the link is part of the row's transaction, the report
// follows its commit. A refusal by the authority can thus no longer undo the bill, and it leaves
// the invoice unreported.
TEST_F(TmbdvEInvoiceTest, ADevicesInvoiceIsLinkedToItsBillAndReportedAfterTheRowIsCommitted) {
    const std::string sugar = Sugar("2", "0");
    struct TCase {
        const char* Steer;
        bool Standard;
        const char* Status;   // the invoice's status and mark after the run
        bool Sent;
        const char* Logged;   // the application log's result, "" for none
    };
    // The two accepted answers set a status and the mark; the refusal is sent and logged but
    // leaves status and mark as uploaded. The standard invoice is linked and neither sent nor
    // logged, even though the portal would accept it.
    const std::vector<TCase> cases = {
        {"ok", false, "REPORTED|t", true, "Reported"},
        {"cleared", false, "ACCEPTED_WITH_WARNINGS|t", true, "Reported"},
        {"refuse", false, "-|f", true, "Error"},
        {"ok", true, "-|f", false, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Steer) + (c.Standard ? " standard" : ""));
        const Int64 invoice = DeviceInvoice(c.Standard);
        // Comes after DeviceInvoice, which steers the portal to "ok" for its own work.
        Steer(std::string("{\"reporting\": \"") + c.Steer + "\"}");
        // Read after DeviceInvoice as well, since making the invoice can write entries of the same
        // kind.
        const std::string before = Logs();
        const Int64 row = Upload({.Total = "23.0000", .NumberID = "E-1", .Items = sugar.c_str(), .EInvoice = invoice});
        TmbdvSyncer().Execute();
        EXPECT_EQ(Invoice(invoice), std::string(c.Status) + "|" + BillOf(row) + "|32")
            << "linked to the new bill whatever the authority said";
        EXPECT_EQ(Reported(), c.Sent ? std::vector<std::string>{UUID(invoice)} : std::vector<std::string>{});
        const std::string logged = Logs().substr(before.size());
        // A new entry is joined to earlier ones by a space, which is expected just when there were
        // some. Its last part is the new bill's id, not that of the bill the invoice was first
        // made for.
        EXPECT_EQ(logged, *c.Logged ? std::string(before.empty() ? "" : " ") + "upload|" + c.Logged + "|" + BillOf(row)
                                    : std::string());
    }
    std::string secret;
    Session->WithZatcaProduction("agent-1", [&](const TDON_Object& Credentials) {
        secret = stcZatcaEInvoice::JsonText(&Credentials, "secret");
    });
    // An empty text is found at position 0 of any line, so the loop below would fail on each line
    // and say nothing about the secret.
    ASSERT_FALSE(secret.empty());
    for (const std::string& line : Log->Drained())
        EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

// The opposite order to the test before: here the commit never comes, so the report that waits for
// it must not be sent. The portal would accept it, so an empty list shows that nothing was asked.
TEST_F(TmbdvEInvoiceTest, ARowRolledBackReportsNothing) {
    const std::string sugar = Sugar("2", "0");
    const Int64 invoice = DeviceInvoice();
    // The row's mark is refused: its transaction rolls back with its bill.
    Run("create function fnTestRefuseMark() returns trigger as $$ begin raise exception 'the mark is refused'; end; $$ "
        "language plpgsql");
    // The trigger fires on updates alone: Upload still inserts its row, and the syncer's mark, an
    // update, is what fails.
    Run("create trigger trgTestRefuseMark before update on \"MobileData\" for each row execute procedure "
        "fnTestRefuseMark()");
    const Int64 row = Upload({.Total = "23.0000", .NumberID = "E-2", .Items = sugar.c_str(), .EInvoice = invoice});
    EXPECT_THROW(TmbdvSyncer().Execute(), Exception);
    EXPECT_EQ(Journal(row), "pending/false");
    EXPECT_TRUE(Reported().empty()) << "nothing is sent for a bill that was never stored";
    EXPECT_EQ(Psql("select \"EinvReported\" from \"EInvoices\" where \"EinvID\" = " + std::to_string(invoice)), "f");
}

// Faults in a row's own content are found before anything is booked, and they don't end the run:
// Execute returns normally and the good row, uploaded last, is still reached.
TEST_F(TmbdvSyncTest, ARowWhoseLinesAreCutOrNotNumbersOrDoNotMakeItsTotalIsRefusedAndWaitsAndTheGoodRowIsBooked) {
    const std::string sugar = Sugar("2", "0");
    struct TCase {
        const char* Name;
        std::string Items;
        const char* Total;
        const char* Logged;
    };
    // Half of the text is no longer whole JSON; a quoted 2 is a string and not a number; 1e300 is
    // a number too large for a quantity. The unknown barcode comes with material 3, yet the line
    // is not taken and the bill is left empty. In the last case the lines make 23 while 34.5, the
    // price of three sugars, is claimed as paid.
    const TCase cases[] = {
        {"a cut text", sugar.substr(0, sugar.size() / 2), "23.0000", "MbdtItems is not whole JSON"},
        {"a text quantity", Sugar("\"2\"", "0"), "23.0000", "item 1: Qnt is not a number"},
        {"an overflowing quantity", Sugar("1e300", "0"), "23.0000", "item 1: Qnt is out of range"},
        {"no list", "{\"Items\": 5}", "23.0000", "MbdtItems holds no list of items"},
        {"an empty bill", "{\"Items\": []}", "34.5000", "the bill is empty"},
        {"an unknown barcode only", Sugar("2", "0", "NONE-1"), "23.0000", "the bill is empty"},
        {"paid more than sold", sugar, "34.5000", "the lines total 23, MbdtTotal is 34.5"},
    };
    std::vector<Int64> refused;
    // The case's name is uploaded as the NumberID, so the log line of each refusal can be matched
    // to its case. All are marked as paid in cash, so a row booked by mistake would also show as
    // money received.
    for (const TCase& item : cases)
        refused.push_back(Upload({.Total = item.Total, .IsCash = true, .NumberID = item.Name, .Items = item.Items.c_str()}));
    const Int64 good = Upload({.Total = "23.0000", .IsCash = true, .NumberID = "G-1", .Items = sugar.c_str()});
    TmbdvSyncer().Execute();

    for (size_t i = 0; i < refused.size(); ++i) {
        SCOPED_TRACE(cases[i].Name);
        EXPECT_EQ(Journal(refused[i]), "pending/false");
        // The message holds the row's id, the device's name with the NumberID, and the reason,
        // which is enough to find and correct the upload.
        EXPECT_TRUE(Log->Holds("Mobile row " + std::to_string(refused[i]) + " [مندوب جدة-" + cases[i].Name +
                               "] refused, it waits: " + cases[i].Logged));
    }
    EXPECT_NE(Journal(good).find("/true"), std::string::npos);
    EXPECT_EQ(Bills(), "1");
    EXPECT_EQ(Psql("select string_agg(concat_ws(':', \"PayValue\", \"PayAccount\", \"PayAccMove\"), ' ') from "
                   "\"Payments\""),
              "23.0000:501:600")
        << "only the good row's cash is received";
    EXPECT_EQ(PaymentSides(BillOf(good)), "600+23 501-23") << "the cash comes in";
    // The bill charges the customer 23 and the receipt takes 23 off again, so he stands at 0 and
    // the cash at 23.
    EXPECT_EQ(Balance(stctest::accCustomer) + "/" + Balance(dastest::mbdvAccCash), "0/23");
    EXPECT_EQ(VouchersBalance(), "2 vouchers, 0 unbalanced");

    // They wait: the next run refuses them again and books nothing twice.
    TmbdvSyncer().Execute();
    EXPECT_EQ(Bills(), "1");
    // The count is taken over the whole table: the seven refused rows still wait and the good one
    // does not.
    EXPECT_EQ(Psql("select count(*) from \"MobileData\" where not \"MbdtIsSynced\""), std::to_string(refused.size()));
}

// A day's bills one after another, of one line, of three and of a return,
// money up to the tens of billions, from the salesman's device and the
// logged-in user's in turn: each bill keeps its own lines, taxes and
// payment, read back line by line, and its user's session.
TEST_F(TmbdvSyncTest, EachBillOfADayKeepsItsOwnLinesTaxesAndPaymentAndItsSalesmansSession) {
    // A second barcode of the same sugar with its own price, so that bills can hold lines of one
    // material that differ in barcode and price.
    Run("insert into \"MatBarcodes\" (\"MbrElement\", \"MbrNumber\", \"MbrBarcode\", \"MbrUnity\", \"MbrPrice\") "
        "values (3, 1, 'SUG-2', 50, 12.5)");
    // The second device is the logged-in user's, whose documents go under the log-in's session.
    ASSERT_NE(Session->LoginUser(), nullptr);
    // This profile has no bank or quotation kind; its uploads are sales paid in cash, which need
    // neither.
    auto profile = rtl::New<TvqfxDeviceData>();
    profile->SetUser(Session->LoginUser()->ID);
    profile->SetMunSale(stctest::kindSale);
    profile->SetMunRetSale(stctest::kindRetSale);
    profile->SetMunCreditPayment(dastest::mbdvReceipt);
    profile->SetMunDebitPayment(dastest::mbdvPayment);
    profile->SetAccCash(dastest::mbdvAccCash);
    profile->SetWarehouse(101);
    Run("insert into \"MobileDevices\" (\"MbdvID\", \"MbdvGuid\", \"MbdvName\", \"MbdvSuspend\", \"MbdvData\") values "
        "(6, 'BillDevice', 'جوال مدير المبيعات في المنطقة الشرقية والدمام', false, " +
        prmSQL::SQLStr(profile->GetAsString()).str() + ")");
    // Builds the upload's text from barcode, quantity and price. The text ends in '[' just before
    // the first line, so that one gets no comma. Quantities and prices stay text, so 99999.9999
    // reaches the row without rounding.
    const auto items = [](std::initializer_list<std::tuple<const char*, const char*, const char*>> vLines) {
        std::string text = "{\"Items\": [";
        for (const auto& [barcode, qnt, price] : vLines)
            text += std::string(text.back() == '[' ? "" : ", ") + "{\"Barcode\": \"" + barcode + "\", \"Material\": 3, " +
                    "\"Qnt\": " + qnt + ", \"Price\": " + price + ", \"Discount\": 0, \"TaxRate\": 15}";
        return text + "]}";
    };
    struct TCase {
        const char* NumberID;
        const char* Guid;
        Integer Device;
        std::string Items;
        const char* Total;
        const char* Lines;   // number:qnt:price:tax, as stored
        const char* Taxes;   // number:value
        const char* Payment; // kind:value
    };
    // H-2 worked through: 10 + 37.5 + 250000 x 99999.9999 = 25000000022.5; the taxes 1.5 + 5.625 +
    // 3749999996.25 make 3750000003.375; together 28750000025.875. Sales store quantities and
    // taxes as negative, the return H-3 as positive, while their payments have the opposite signs.
    // The devices alternate, so a value or session kept from the row before would show in the next
    // bill.
    const TCase cases[] = {
        {"H-1", "Sale", dastest::mbdvDevice, items({{"SUG-1", "2", "10"}}), "23.0000", "0:-2:10:-3", "0:-3",
         "40:23.0000"},
        {"H-2", "Sale", 6, items({{"SUG-1", "1", "10"}, {"SUG-2", "3", "12.5"}, {"SUG-1", "250000", "99999.9999"}}),
         "28750000025.8750", "0:-1:10:-1.5 1:-3:12.5:-5.625 2:-250000:99999.9999:-3749999996.25",
         "0:-1.5 1:-5.625 2:-3749999996.25", "40:28750000025.8750"},
        {"H-3", "RetSale", dastest::mbdvDevice, items({{"SUG-2", "2", "12.5"}}), "-28.7500", "0:2:12.5:3.75",
         "0:3.75", "41:-28.7500"},
        {"H-4", "Sale", 6, items({{"SUG-2", "1", "12.5"}, {"SUG-1", "4", "10"}}), "60.3750",
         "0:-1:12.5:-1.875 1:-4:10:-6", "0:-1.875 1:-6", "40:60.3750"},
    };
    std::vector<Int64> rows;
    for (const TCase& item : cases)
        rows.push_back(Upload({.Guid = item.Guid, .Device = item.Device, .Total = item.Total, .IsCash = true,
                               .NumberID = item.NumberID, .Items = item.Items.c_str()}));
    TmbdvSyncer().Execute();
    // Read after the run, because the import session does not exist until the salesman's first row
    // needs it.
    const std::string salesmanSession =
        Psql("select \"SesID\" from \"Sessions\" where \"SesUser\" = " + std::to_string(Salesman));

    for (size_t i = 0; i < rows.size(); ++i) {
        const TCase& item = cases[i];
        SCOPED_TRACE(item.NumberID);
        // An assertion that ends the test, since a row without a bill gives an empty id and the
        // queries below could not be built from it.
        ASSERT_NE(Journal(rows[i]).find("/true"), std::string::npos) << ::testing::PrintToString(Log->Drained());
        const std::string bill = BillOf(rows[i]);
        // The cast to float8 drops the trailing zeros of the stored decimals, so -2.0000 is
        // compared as -2.
        EXPECT_EQ(Psql("select string_agg(concat_ws(':', \"BtmNumber\", \"BtmQnt\"::float8, \"BtmPrice\"::float8, "
                       "\"BtmTax\"::float8), ' ' order by \"BtmNumber\") from \"BilItems\" where \"BtmMaster\" = " +
                       bill),
                  item.Lines);
        EXPECT_EQ(Psql("select string_agg(concat_ws(':', \"BtxNumber\", \"BtxTaxValue\"::float8), ' ' order by "
                       "\"BtxNumber\") from \"BtmTaxes\" where \"BtxMaster\" = " +
                       bill),
                  item.Taxes);
        // The payment is found by the bill it refers to, so one booked to a neighbouring bill
        // would be missing here and doubled there.
        EXPECT_EQ(Psql("select string_agg(concat_ws(':', \"PayMuniment\", \"PayValue\"), ' ') from \"Payments\" "
                       "where \"PayRefID\" = " +
                       bill),
                  item.Payment);
        // Device 6 is the logged-in user's, so its bills stay under the log-in's session; the
        // bills between them are the salesman's.
        EXPECT_EQ(Psql("select \"BilSession\" from \"Bills\" where \"BilID\" = " + bill),
                  item.Device == 6 ? LoginSession() : salesmanSession);
    }
    EXPECT_EQ(Bills(), "4");
    EXPECT_EQ(VouchersBalance(), "8 vouchers, 0 unbalanced");
    // H-1 and H-3 share one import session although a row of the other user comes between them.
    EXPECT_EQ(Psql("select count(*) from \"Sessions\" where \"SesNote\" = 'Import Mobile Data'"), "1");
    EXPECT_EQ(SessionVariable(), LoginSession());
    // Each upload was a server transaction of its own: its bill and its mark
    // written by it alone, and no transaction is left open after the run.
    EXPECT_EQ(Psql("select count(distinct d.xmin::text) || '/' || count(*) filter (where d.xmin::text = b.xmin::text) "
                   "from \"MobileData\" d join \"Bills\" b on b.\"BilJournal\" = d.\"MbdtJournal\""),
              "4/4");
    EXPECT_FALSE(Session->Transaction()->Active());
}

// The row's mark, the last of its statements, refused by the database (a
// trigger of the firm's): the row's bill, voucher and payment go with its
// transaction, the run ends there and the rows after it wait; once the
// database takes the mark, the next run imports it and the rest.
TEST_F(TmbdvSyncTest, ARowWhoseMarkTheDatabaseRefusesTakesBackItsDocumentsAndTheNextRunImportsIt) {
    // The function refuses a row when three things hold: it is K-2, it is being marked as synced,
    // and test_refused has a row. The table works as a switch, so the refusal can be ended without
    // dropping the trigger.
    Run("create function test_refuse_mark() returns trigger language plpgsql as $$ begin if new.\"MbdtNumberID\" = "
        "'K-2' and new.\"MbdtIsSynced\" and exists (select from test_refused) then raise exception 'the mark of K-2 "
        "is refused'; end if; return new; end $$");
    // Can be created after the function that reads it, because PostgreSQL looks up the tables of a
    // plpgsql body when it runs.
    Run("create table test_refused (x int)");
    Run("insert into test_refused values (1)");
    Run("create trigger test_refuse_mark before update on \"MobileData\" for each row execute function "
        "test_refuse_mark()");
    const std::string sugar = Sugar("2", "0");
    const Int64 first = Upload({.Total = "23.0000", .IsCash = true, .NumberID = "K-1", .Items = sugar.c_str()});
    const Int64 refused = Upload({.Total = "23.0000", .IsCash = true, .NumberID = "K-2", .Items = sugar.c_str()});
    // A payment without a bill as the row behind the failure: had the run gone on, it would show
    // as a second payment in the check below.
    const Int64 last = Upload({.Guid = "DebitPayment", .Total = "-200.0000", .NumberID = "K-3"});
    try {
        TmbdvSyncer().Execute();
        ADD_FAILURE() << "the refused mark was not raised";
    } catch (const Exception& E) {
        EXPECT_NE(E.Message().find("the mark of K-2 is refused"), std::string::npos) << E.Message();
    }
    // K-2 fails at its last statement, when its bill, payment and vouchers are already written, so
    // the counts of one show that the rollback took them all.
    ExpectTheRunEndedAfterOneCashSale(first, {refused, last});

    Run("delete from test_refused");
    TmbdvSyncer().Execute();
    EXPECT_NE(Journal(refused).find("/true"), std::string::npos);
    EXPECT_NE(Journal(last).find("/true"), std::string::npos);
    EXPECT_EQ(Payments(BillOf(refused)), "40:23.0000:501:600:زيارة[مندوب جدة-K-2]");
    EXPECT_EQ(Bills(), "2");
    // K-1 and K-2 bring two vouchers each and the lone payment K-3 one, five in all; K-2's first
    // attempt adds none.
    EXPECT_EQ(VouchersBalance(), "5 vouchers, 0 unbalanced");
}
