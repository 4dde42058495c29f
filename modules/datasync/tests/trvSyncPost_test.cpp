// The posting pass of the outside POS synchroniser over the bill writer's
// firm (modules/stock/tests/stcWriterFirm.h: an output tax of 15 % on class
// 4, materials 3 "سكر" and 6 "أرز" of that class, the sale kind 32 and the
// sale return kind 33) with the data-sync project: point 2 "نقطة البطحاء"
// with the sale and return kinds, point 3 "نقطة السويدي" with the sale kind
// only. The staged rows are what the import writes (tested by
// trvSyncUtils_test.cpp); psql reads what was posted.

#include "modules/datasync/records/dasPosting.h"
#include "modules/datasync/syncers/trvSyncUtils.h"
#include "modules/datasync/tests/dasPostingTesting.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/stock/tests/stcWriterFirm.h"

#include "framework/objects/prmClassesLogger.h"

#include "platform/rtl/rtlExceptions.h"

#include "testing/kvRunTool.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

class TtrvPostTestDasAgent : public TdasAgent {
public:
    using TdasAgent::TdasAgent;
    std::string ClassName() const override { return "TtrvPostTestDasAgent"; }
};

// The accounts and kinds the points add to the writer's firm.
enum : Integer {
    trvAccCash = 600,
    trvAccBank = 601,
    trvAccDiff = 602,
    trvAccOffers = 603,
    trvAccCashier = 701, // the outside user
    trvPayReceipt = 40,
    trvPayPayment = 41,
    trvPayBank = 42,
    trvPayAttach = 43,
    trvPayOffers = 44
};

class TtrvPostTest : public dastest::TPostingFirmTest {
public:
    void BeforeLogIn() override {
        RegisterAgents<TAccAgent>("TAccAgent");
        RegisterAgents<TtrvPostTestDasAgent>("TtrvPostTestDasAgent");
        Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (600, 'الصندوق'), (601, 'بنك الراجحي'), (602, "
            "'فروقات النقاط'), (603, 'خصم العروض'), (701, 'محمد العتيبي')");
        // Receipts are of the kinds the cards offer for them (money in).
        AddPayKind<TCreditPaymentMuniment>(trvPayReceipt, "سند قبض", "CreditPayments", trvAccCash);
        AddPayKind<TDebitPaymentMuniment>(trvPayPayment, "سند صرف", "DebitPayments", trvAccCash);
        AddPayKind<TCreditPaymentMuniment>(trvPayBank, "قبض شبكة", "CreditPayments", trvAccBank);
        AddPayKind<TDebitPaymentMuniment>(trvPayAttach, "قيد ملحق", "DebitPayments", trvAccCash);
        AddPayKind<TCreditPaymentMuniment>(trvPayOffers, "خصم عروض", "CreditPayments", trvAccOffers);
        Run("insert into \"TrvPoses\" (\"ShpID\", \"ShpName\", \"ShpHost\", \"ShpWarehouse\", \"ShpBranch\", "
            "\"ShpAccCash\", \"ShpAccDiff\", \"ShpAccCommission\", \"ShpAccSale\", \"ShpSaleMuniment\", "
            "\"ShpRetSaleMuniment\", \"ShpReceiptMuniment\", \"ShpPayMuniment\", \"ShpBankMuniment\", "
            "\"ShpAttachMuniment\", \"ShpOffersMuniment\") values (2, 'نقطة البطحاء', '127.0.0.6', 101, 71, 600, "
            "602, 532, 510, 32, 33, 40, 41, 42, 43, 44), (3, 'نقطة السويدي', '127.0.0.7', 102, 72, 600, 602, 532, "
            "510, 32, null, 40, 41, 42, 43, 44)");
    }

    // A staged entry as the import writes it; its staged id.
    struct TStaged {
        Integer Pos = 2;
        Integer Kind = 1;
        Integer Account = stctest::accCustomer;
        const char* Date = "2026-03-01 10:00";
        bool IsCash = true;
        const char* Total = "0";
        const char* Cash = "0";
        const char* Paid = "0";
        const char* Addition = "0";
        const char* Offers = "0";
    };
    Int64 Stage(const TStaged& vEntry) {
        return std::stoll(
            Sql("insert into \"TrvBills\" (\"ShbPos\", \"ShbPrclID\", \"ShbPrclDate\", \"ShbRefID\", \"ShbUser\", "
                "\"ShbKind\", \"ShbAccount\", \"ShbDate\", \"ShbIsCash\", \"ShbTotal\", \"ShbCash\", \"ShbPaid\", "
                "\"ShbAddition\", \"ShbOffers\", \"ShbDiscount\", \"ShbItemsCount\") values (" +
                std::to_string(vEntry.Pos) + ", 9, '" + vEntry.Date + "', " + std::to_string(++FRefID) + ", " +
                std::to_string(trvAccCashier) + ", " + std::to_string(vEntry.Kind) + ", " +
                std::to_string(vEntry.Account) + ", '" + vEntry.Date + "', " + (vEntry.IsCash ? "true" : "false") +
                ", " + vEntry.Total + ", " + vEntry.Cash + ", " + vEntry.Paid + ", " + vEntry.Addition + ", " +
                vEntry.Offers + ", 0, 1) returning \"ShbID\""));
    }
    void Item(Int64 vEntry, Integer vElement, const char* vBarcode, const char* vQnt, const char* vTotal) {
        Run("insert into \"ShbItems\" (\"SbtmMaster\", \"SbtmNumber\", \"SbtmElement\", \"SbtmBarcode\", \"SbtmSize\", "
            "\"SbtmQnt\", \"SbtmTotal\") values (" +
            std::to_string(vEntry) + ", " + std::to_string(++FLine) + ", " + std::to_string(vElement) + ", '" +
            vBarcode + "', 1, " + vQnt + ", " + vTotal + ")");
    }
    void Card(Int64 vEntry, const char* vValue, const char* vCommission) {
        Run("insert into \"ShbPayments\" (\"SbptMaster\", \"SbptNumber\", \"SbptAccount\", \"SbptValue\", "
            "\"SbptCurValue\", \"SbptCommission\") values (" +
            std::to_string(vEntry) + ", " + std::to_string(++FLine) + ", " + std::to_string(trvAccBank) + ", " + vValue +
            ", " + vValue + ", " + vCommission + ")");
    }
    void Post(bool vBillByBill = false) {
        TtrvSyncer syncer;
        syncer.FPostBillByBill = vBillByBill;
        syncer.ExecData();
    }

    // The firm's tables and sequences kept in the schema "cmp", for
    // PostedRows to compare with and TakeBack to restore.
    void KeepFirm() {
        Psql("create schema cmp; do $$ declare r record; begin for r in select table_name from "
             "information_schema.tables where table_schema = 'public' and table_type = 'BASE TABLE' loop execute "
             "format('create table cmp.%I as select * from public.%I', r.table_name, r.table_name); end loop; end $$; "
             "create table cmp.seqs as select schemaname || '.' || sequencename as name, last_value from pg_sequences "
             "where schemaname = 'public'");
    }
    // The firm's rows and sequences back to what KeepFirm kept (the
    // triggers off, as a restore).
    void TakeBack() {
        Psql("begin; set local session_replication_role = replica; do $$ declare r record; begin for r in select "
             "table_name from information_schema.tables where table_schema = 'public' and table_type = 'BASE TABLE' "
             "loop execute format('delete from public.%1$I t where t::text not in (select b::text from cmp.%1$I b); "
             "insert into public.%1$I select * from cmp.%1$I b where b::text not in (select t::text from public.%1$I "
             "t)', r.table_name); end loop; end $$; commit; select setval(name, coalesce(last_value, 1), last_value is "
             "not null) from cmp.seqs");
    }
    // Every row the posting added or changed, a line each ("table {row}"),
    // sorted. A voucher is named by its kind and document and an audit row
    // by its table, action and row, since bills written together take their
    // vouchers' ids in another order than bills written one by one; the
    // times of writing are left out.
    std::string PostedRows() {
        return Psql(
            "drop table if exists cmp.vmap, cmp.amap; create table cmp.vmap as select \"VouID\" id, 'V' || "
            "\"VouMuniment\" || ':' || coalesce(\"VouRefID\", 0) label from public.\"Vouchers\" v where v::text not "
            "in (select b::text from cmp.\"Vouchers\" b); create table cmp.amap as select a.\"AdtID\" id, "
            "concat_ws(':', c.\"AcadTable\", a.\"AdtAction\", coalesce(m.label, a.\"AdtKey\"), row_number() over "
            "(partition by c.\"AcadTable\", a.\"AdtAction\", coalesce(m.label, a.\"AdtKey\") order by a.\"AdtID\")) "
            "label from public.\"Audits\" a left join public.\"AccAudits\" c on c.\"AcadID\" = a.\"AdtID\" left join "
            "cmp.vmap m on c.\"AcadTable\" = 'Vouchers' and m.id::text = a.\"AdtKey\" where a.\"AdtID\" not in (select "
            "\"AdtID\" from cmp.\"Audits\"); create or replace function cmp.canon(r jsonb) returns jsonb language sql as "
            "$$ select coalesce(jsonb_object_agg(k, case when k in ('VouID', 'ItmMaster', 'VonfMaster') then "
            "to_jsonb((select label from cmp.vmap where id = (v #>> '{}')::bigint)) when k in ('AdtID', 'AcadID') then "
            "to_jsonb((select label from cmp.amap where id = (v #>> '{}')::bigint)) when k = 'AcadData' then "
            "cmp.canon(v) else v end), '{}') from jsonb_each(r) as e(k, v) where k not like '%CreateDate' and k not "
            "like '%EditDate' and k not in ('AdtDate', 'AdtKey') $$; create or replace function cmp.dump() returns text language plpgsql as $$ "
            "declare r record; x text; s text = ''; begin for r in select table_name from information_schema.tables "
            "where table_schema = 'public' and table_type = 'BASE TABLE' order by 1 loop execute format('select "
            "string_agg(%L || '' '' || cmp.canon(to_jsonb(t))::text, E''\\n'' order by cmp.canon(to_jsonb(t))::text) "
            "from public.%I t where t::text not in (select b::text from cmp.%I b)', r.table_name, r.table_name, "
            "r.table_name) into x; if x is not null then s = s || x || E'\\n'; end if; end loop; return s; end $$; "
            "select cmp.dump()");
    }

    std::string BillOf(Int64 vStaged) {
        return Psql("select \"ShbBilID\" from \"TrvBills\" where \"ShbID\" = " + std::to_string(vStaged));
    }

private:
    Integer FRefID = 0;
    Integer FLine = 0;
};

} // namespace

TEST_F(TtrvPostTest, ADayOfCashSalesIsOneBillACreditSaleAnotherWithTheirPaymentsToTheLastDecimal) {
    // Two cash sales of one day: sugar 2 for 115.00 with an addition of 2.50
    // and offers of 5.00, then sugar 1 for 57.50 paid 80.00 in all, 100.00 of
    // it by card with a commission of 1.75; a credit sale the same day.
    const Int64 first = Stage({.Total = "115.0000", .Cash = "40.0000", .Addition = "2.5000", .Offers = "5.0000"});
    Item(first, 3, "SUG-1", "2", "115.0000");
    const Int64 second = Stage({.Date = "2026-03-01 21:30", .Total = "57.5000", .Cash = "40.0000"});
    Item(second, 3, "SUG-1", "1", "57.5000");
    Card(second, "100.0000", "1.7500");
    const Int64 credit = Stage({.IsCash = false, .Total = "34.5000"});
    Item(credit, 6, "RIC-1", "3", "34.5000");
    for (const Integer pending : {dasClasses::knTrans, dasClasses::knSaleOrder, dasClasses::knBuyOrder})
        Item(Stage({.Kind = pending, .Total = "11.5000"}), 3, "SUG-1", "1", "11.5000");
    Post();

    ASSERT_EQ(Bills(), "2") << ::testing::PrintToString(Log->Drained());
    const std::string cash = BillOf(first);
    EXPECT_EQ(BillOf(second), cash) << "one bill for the day's cash sales";
    EXPECT_NE(BillOf(credit), cash);
    EXPECT_EQ(Psql("select concat_ws('|', \"BilMuniment\", \"BilDate\"::date, \"BilAccount\", \"BilAccDealer\", "
                   "\"BilWarehouse\", \"BilBranch\") from \"Bills\" where \"BilID\" = " +
                   cash),
              "32|2026-03-01|501|701|101|71");
    EXPECT_EQ(Psql("select string_agg(concat_ws('|', \"BtmElement\", \"BtmCredit\", \"BtmPrice\", \"BtmTax\"), ' ' "
                   "order by \"BtmElement\") from \"BilItems\" where \"BtmMaster\" = " +
                   cash),
              "3|3.0000|50|-22.5000")
        << "115.00 for 2 and 57.50 for 1 at 15 %: price 50, tax 22.50";
    EXPECT_EQ(Payments(cash), "40:80.0000:501:600 43:2.5000:602:501 44:5.0000:501:603 42:100.0000:501:601 "
                              "43:1.7500:601:532")
        << "cash, the addition, the offers, the card and its commission";
    EXPECT_EQ(Payments(BillOf(credit)), "") << "nothing paid on credit";
    EXPECT_EQ(Psql("select string_agg(\"ShbKind\"::text, ',' order by \"ShbKind\") from \"TrvBills\" where "
                   "\"ShbBilID\" is null and \"ShbPayID\" is null"),
              "5,21,22")
        << "transfers and orders stay pending";
    EXPECT_EQ(VouchersBalance(), "7 vouchers, 0 unbalanced");

    Post();
    EXPECT_EQ(Bills(), "2") << "a second pass finds nothing left to post";
}

TEST_F(TtrvPostTest, AReceiptIsOnePaymentAReturnGetsNoOffersAndAnEntryOfAPointWithoutTheKindIsSetAside) {
    const Int64 receipt = Stage({.Kind = dasClasses::knReceive, .Paid = "12345678901.2345"});
    const Int64 nothing = Stage({.Kind = dasClasses::knReceive, .Account = stctest::accSupplier, .Paid = "0"});
    const Int64 giveBack = Stage({.Kind = dasClasses::knRetSale, .Total = "-11.5000", .Offers = "1.0000"});
    Item(giveBack, 3, "SUG-1", "-1", "-11.5000");
    // Point 3 has no return kind.
    const Int64 orphan = Stage({.Pos = 3, .Kind = dasClasses::knRetSale, .Total = "-23.0000"});
    Item(orphan, 6, "RIC-1", "-2", "-23.0000");
    EXPECT_NO_THROW(Post());
    EXPECT_TRUE(Log->Holds("SyncIDs................. Error ["));
    EXPECT_TRUE(Log->Holds("trv Pos-3 {" + std::to_string(orphan) + "} set aside: "));
    EXPECT_NE(Psql("select \"DsaReason\" from \"DasSetAsides\" where \"DsaKind\" = 'trv' and \"DsaStaged\" = " +
                   std::to_string(orphan))
                  .find("نقطة السويدي [127.0.0.7]"),
              std::string::npos)
        << "the reason names the point";
    EXPECT_EQ(Bills(), "1") << "the other point's return posts";

    // Mended and released, it posts on the next pass.
    Run("update \"TrvPoses\" set \"ShpRetSaleMuniment\" = 33 where \"ShpID\" = 3");
    Run("delete from \"DasSetAsides\"");
    Post();
    EXPECT_EQ(Bills(), "2");
    EXPECT_EQ(Psql("select concat_ws(':', \"PayMuniment\", \"PayValue\", \"PayAccount\", \"PayAccMove\", "
                   "\"PayAccDealer\") from \"Payments\" where \"PayID\" = (select \"ShbPayID\" from \"TrvBills\" where "
                   "\"ShbID\" = " +
                   std::to_string(receipt) + ")"),
              "40:12345678901.2345:501:600:701");
    EXPECT_EQ(Psql("select string_agg(case when \"ItmDebit\" <> 0 then \"ItmAccount\" || '+' || \"ItmDebit\" else "
                   "\"ItmAccount\" || '-' || \"ItmCredit\" end, ' ' order by \"ItmDebit\" = 0) from \"VouItems\" i join "
                   "\"Vouchers\" v on v.\"VouID\" = i.\"ItmMaster\" where v.\"VouMuniment\" = 40"),
              "600+12345678901.2345 501-12345678901.2345")
        << "the receipt's money comes into the cash box from the customer";
    EXPECT_EQ(Payments(BillOf(giveBack)), "") << "no offers on a return";
    EXPECT_EQ(Psql("select \"ShbPayID\" is null from \"TrvBills\" where \"ShbID\" = " + std::to_string(nothing)), "t")
        << "nothing received stays pending";
    EXPECT_EQ(VouchersBalance(), "3 vouchers, 0 unbalanced");
}

// What the bills viewer does with an entry set aside: re-mapped, its lines
// of the material take the one picked and it waits for the posting again;
// dropped, it stays aside though its cause is mended; released, it posts.
TEST_F(TtrvPostTest, AnEntrySetAsideIsReMappedDroppedAndReleased) {
    const Int64 orphan = Stage({.Pos = 3, .Kind = dasClasses::knRetSale, .Total = "-23.0000"});
    Item(orphan, 6, "RIC-1", "-2", "-23.0000");
    const std::string id = std::to_string(orphan);
    const auto act = [this](const std::function<bool(TkvcSQLTransaction&)>& vAction) {
        Transaction().Start();
        const bool changed = vAction(Transaction());
        Transaction().Commit();
        return changed;
    };
    Post();
    ASSERT_NE(Psql("select count(*) from \"DasSetAsides\" where \"DsaStaged\" = " + id), "0");
    EXPECT_TRUE(act([&](TkvcSQLTransaction& vTR) {
        return dasPosting::RemapSetAside(vTR, dasPosting::SetAsideTrv, orphan, 6, 3) == 1;
    }));
    EXPECT_EQ(Psql("select \"SbtmElement\" from \"ShbItems\" where \"SbtmMaster\" = " + id), "3");
    EXPECT_EQ(Psql("select count(*) from \"DasSetAsides\""), "0") << "released by the re-map";
    EXPECT_FALSE(act([&](TkvcSQLTransaction& vTR) {
        return dasPosting::RemapSetAside(vTR, dasPosting::SetAsideVqpos, orphan, 3, 6) > 0;
    })) << "an own point's re-map leaves the outside entry alone";

    Post();
    EXPECT_EQ(Bills(), "0") << "its point still has no return kind";
    EXPECT_TRUE(
        act([&](TkvcSQLTransaction& vTR) { return dasPosting::DropSetAside(vTR, dasPosting::SetAsideTrv, orphan); }));
    Run("update \"TrvPoses\" set \"ShpRetSaleMuniment\" = 33 where \"ShpID\" = 3");
    Post();
    EXPECT_EQ(Bills(), "0") << "dropped, it stays aside";
    EXPECT_EQ(Psql("select \"DsaDropped\" from \"DasSetAsides\" where \"DsaStaged\" = " + id), "t");

    EXPECT_TRUE(act(
        [&](TkvcSQLTransaction& vTR) { return dasPosting::ReleaseSetAside(vTR, dasPosting::SetAsideTrv, orphan); }));
    Post();
    EXPECT_EQ(Bills(), "1") << "released after its cause is mended, it posts";
    EXPECT_EQ(Psql("select \"ShbBilID\" is not null from \"TrvBills\" where \"ShbID\" = " + id), "t");
}

TEST_F(TtrvPostTest, WhileAnotherClientPostsNothingIsPosted) {
    Item(Stage({.Total = "11.5000"}), 3, "SUG-1", "1", "11.5000");
    std::unique_ptr<TprmPGConnection> other = Firm.Connect();
    EXPECT_EQ(vqetest::Scalar(*other, "select 'held' from pg_advisory_lock(-71, -1)"), "held");
    Post();
    EXPECT_TRUE(Log->Holds("TrvData Lock Fail"));
    EXPECT_EQ(Bills(), "0");
    EXPECT_EQ(vqetest::Scalar(*other, "select pg_advisory_unlock(-71, -1)::text"), "true");
    Post();
    EXPECT_EQ(Bills(), "1");
}

TEST_F(TtrvPostTest, APassWrittenTogetherStoresTheRowsOfItsGroupsWrittenOneByOne) {
    // Two points' day: at point 2 cash sales with an addition, offers and a
    // card payment with its commission, a credit sale, a return and a sale
    // of a material kept in perpetual inventory (written on its own, after
    // the bills before it); at point 3 a cash sale paid by card, a credit
    // sale and a receipt of the same customer.
    Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (702, 'مؤسسة الرياض للتجارة')");
    const Int64 first = Stage({.Total = "115.0000", .Cash = "40.0000", .Addition = "2.5000", .Offers = "5.0000"});
    Item(first, 3, "SUG-1", "2", "115.0000");
    const Int64 second = Stage({.Date = "2026-03-01 21:30", .Total = "157.5000", .Cash = "40.0000"});
    Item(second, 3, "SUG-1", "1", "57.5000");
    Item(second, 6, "RIC-1", "8", "100.0000");
    Card(second, "100.0000", "1.7500");
    Item(Stage({.IsCash = false, .Total = "34.5000"}), 6, "RIC-1", "3", "34.5000");
    Item(Stage({.Kind = dasClasses::knRetSale, .Total = "-11.5000"}), 3, "SUG-1", "-1", "-11.5000");
    Item(Stage({.Account = trvAccDiff, .Total = "230.0000", .Cash = "230.0000"}), 4, "FRG-1", "1", "230.0000");
    const Int64 card = Stage({.Pos = 3, .Total = "69.0000"});
    Item(card, 6, "RIC-1", "6", "69.0000");
    Card(card, "69.0000", "0.5000");
    Item(Stage({.Pos = 3, .Account = 702, .IsCash = false, .Total = "23.0000"}), 6, "RIC-1", "2", "23.0000");
    (void)Stage({.Pos = 3, .Kind = dasClasses::knReceive, .Account = 702, .Paid = "12345678901.2345"});
    KeepFirm();

    Post(true);
    const std::string oneByOne = PostedRows();
    ASSERT_EQ(Bills(), "6") << ::testing::PrintToString(Log->Drained());
    EXPECT_TRUE(VouchersBalance().ends_with(" 0 unbalanced")) << VouchersBalance();
    TakeBack();
    ASSERT_EQ(Bills(), "0");
    Post();
    EXPECT_EQ(Bills(), "6");
    const std::string together = PostedRows();
    EXPECT_EQ(together, oneByOne);
    EXPECT_NE(oneByOne.find("\"BtmElement\": 4"), std::string::npos) << oneByOne;
    EXPECT_NE(oneByOne.find("\"PayValue\": 12345678901.2345"), std::string::npos);
}
