// The order form's rules that stand apart from its screen: the tax period an
// order may still be changed in (edits and deletes alike), the discount
// limit compared exactly, the kinds that carry a voucher, the privileges an
// order screen lists (with the firm's price types and entitlement ways) and
// the reminder messages queued after a save, the end date flipped in a
// transaction of its own, and the commands with nothing to act on, on a firm
// database of the test PostgreSQL.
#include "modules/orders/forms/ordDBForms.h"

#include "modules/orders/records/ordClassesKinds.h"
#include "modules/orders/controls/ordGridsBase.h"
#include "modules/orders/tests/ordSessionTesting.h"

#include "modules/agenda/agnClasses.h"

#include "framework/engines/prmEnginesPrivileges.h"
#include "framework/objects/prmClassesParams.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Midnight of the given day, so the period cases below compare dates without a time part.
TDateTime Day(Word vYear, Word vMonth, Word vDay) {
    return rtl::EncodeDate(vYear, vMonth, vDay);
}

} // namespace

TEST(ordDBFormsTaxPeriod, AnOrderIsChangedOnlyInsideItsOwnPeriodOfCalendarMonths) {
    struct TCase {
        const char* Name;
        TDateTime Order;
        TDateTime Server;
        Integer Months;
        bool Inside;
    };
    // A period is a run of whole calendar months, not a distance in days. With 3 months, 15
    // February and 31 March 2026 share a period though 44 days apart, while 31 May and 1 June
    // differ with monthly periods. The year counts as well: December 2026 and January 2027 fall
    // apart even with 12 months. The order may also be dated after the server's day, as 20
    // December against 2 January shows.
    const TCase cases[] = {
        {"15 February, last day of its quarter", Day(2026, 2, 15), Day(2026, 3, 31), 3, true},
        {"15 February, first day of the next quarter", Day(2026, 2, 15), Day(2026, 4, 1), 3, false},
        {"1 January, same quarter", Day(2026, 1, 1), Day(2026, 3, 15), 3, true},
        {"December, in the next January", Day(2026, 12, 20), Day(2027, 1, 5), 3, false},
        {"December, months of 12: a year's period", Day(2026, 12, 20), Day(2026, 1, 2), 12, true},
        {"December, the following year", Day(2026, 12, 31), Day(2027, 1, 1), 12, false},
        {"monthly periods", Day(2026, 5, 31), Day(2026, 6, 1), 1, false},
        {"no tax period: always", Day(2020, 1, 1), Day(2027, 1, 1), 0, true},
    };
    for (const TCase& each : cases) {
        SCOPED_TRACE(each.Name);
        EXPECT_EQ(ordDBForms::InsideTaxPeriod(each.Order, each.Server, each.Months), each.Inside);
    }
    // Months are counted as year * 12 plus the month from 0, then divided as integers. March 2026
    // gives 24314 / 3 = 8104, February 24313 / 3 = 8104 too, and April 24315 / 3 = 8105, the next
    // period.
    EXPECT_EQ(ordDBForms::TaxPeriodOf(Day(2026, 3, 31), 3), (2026 * 12 + 2) / 3);
    // A length of 0 means no tax period and must be answered before the division by it.
    EXPECT_EQ(ordDBForms::TaxPeriodOf(Day(2026, 3, 31), 0), 0);
}

TEST(ordDBFormsDiscount, TheLimitIsAPercentageOfTheLinesComparedExactly) {
    struct TCase {
        const char* Name;
        Currency Discount;
        Currency Total;
        Currency Rate;
        bool Over;
    };
    // Raw values carry four decimals, so 200100 is 20.01 and 199999 is 19.9999, on either side of
    // the 20 that ten percent of 200 allows. Reaching the limit is still allowed; going past it is
    // not. Negative lines count by their size, so a discount of 20 on -200 is at the limit too.
    // The largest Currency at 100 percent must compare as equal, without overflowing on the way.
    const TCase cases[] = {
        {"exactly ten percent of 200", Currency(20), Currency(200), Currency(10), false},
        {"one cent more", Currency::FromRaw(200100), Currency(200), Currency(10), true},
        {"a ten-thousandth under", Currency::FromRaw(199999), Currency(200), Currency(10), false},
        {"no discount", Currency(), Currency(200), Currency(0), false},
        {"lines of 0 with a discount", Currency(1), Currency(), Currency(10), true},
        {"lines of 0 without one", Currency(), Currency(), Currency(10), false},
        {"a sale's negative lines", Currency(20), Currency(-200), Currency(10), false},
        {"a fractional rate of 12.5 %", Currency::FromRaw(1250001), Currency(100), Currency::FromRaw(125000), true},
        {"the Currency's range", Currency::MaxValue(), Currency::MaxValue(), Currency(100), false},
    };
    for (const TCase& each : cases) {
        SCOPED_TRACE(each.Name);
        EXPECT_EQ(ordDBForms::DiscountOverLimit(each.Discount, each.Total, each.Rate), each.Over);
    }
}

namespace {

// Gives the kinds' constructions one common signature, so the table can hold them as plain
// function pointers and the object is made inside the loop and freed at the end of its pass.
template <typename TKind> std::unique_ptr<TCustomOrderMuniment> MakeKind() {
    return rtl::New<TKind>();
}

} // namespace

TEST(ordDBFormsKinds, ElevenKindsCarryAVoucherAndTheQuotationsAndDictatesNone) {
    struct TCase {
        std::unique_ptr<TCustomOrderMuniment> (*Make)();
        bool Voucher;
    };
    // Seventeen kinds, eleven with a voucher. Beside the quotations and dictates, the requests,
    // deliveries, returns, repeals, the retail sale and the transfer receipts are all expected to
    // carry one.
    const TCase cases[] = {
        {MakeKind<TordBuyDictatesMuniment>, false},     {MakeKind<TordBuyQuotationsMuniment>, false},
        {MakeKind<TordBuyRequestsMuniment>, true},      {MakeKind<TordBuyDeliverMuniment>, true},
        {MakeKind<TordBuyRepealMuniment>, true},        {MakeKind<TordSaleQuotationsMuniment>, false},
        {MakeKind<TordBillQuotationsMuniment>, false},  {MakeKind<TordSaleRequestsMuniment>, true},
        {MakeKind<TordSaleDeliverMuniment>, true},      {MakeKind<TordRetSaleMuniment>, true},
        {MakeKind<TordSaleBackMuniment>, true},         {MakeKind<TordSaleRepealMuniment>, true},
        {MakeKind<TordTransDictatesMuniment>, false},   {MakeKind<TordTransDeliverMuniment>, true},
        {MakeKind<TordTransDeliverRepealMuniment>, true}, {MakeKind<TordTransReceiptsMuniment>, true},
        {MakeKind<TordProdDictatesMuniment>, false}};
    Integer withVoucher = 0;
    for (const TCase& each : cases) {
        const std::unique_ptr<TCustomOrderMuniment> kind = each.Make();
        SCOPED_TRACE(kind->ClassName());
        EXPECT_EQ(ordDBForms::MunIsVouOrder(kind.get()), each.Voucher);
        // Counts the table's own expectations, not the results, so a row that is lost or switched
        // by mistake shows up in the total of 11 even when the kinds themselves agree with the
        // table.
        withVoucher += each.Voucher ? 1 : 0;
    }
    EXPECT_EQ(withVoucher, 11);
    // A missing kind is a valid question and is answered as one without a voucher.
    EXPECT_FALSE(ordDBForms::MunIsVouOrder(nullptr));
}

namespace {

// Helpers over the session fixture. SaleRequestKind reaches through Session, so a test logs in
// before it calls it.
class TordDBFormsTest : public ordtest::TordSessionTest {
protected:
    // "Value|Title|Class" of each privilege, in order.
    static std::vector<std::string> Listed(const TCustomPrivileges& vPrivileges) {
        std::vector<std::string> listed;
        for (Integer i = 0; i < vPrivileges.Count(); ++i) {
            const TPrivilege* privilege = vPrivileges.Items(i);
            // The class name is part of the text because two privileges may share a name; a
            // TPrivilege and a TUserPrivilege called OrdAccount differ in nothing else here. An
            // empty title leaves two bars side by side.
            listed.push_back(privilege->Name() + "|" + privilege->OwnTitle() + "|" + privilege->ClassName());
        }
        return listed;
    }
    // An account with its phone numbers; its id.
    Integer AddCustomer(const std::string& vName, const std::vector<std::string>& vPhones) {
        // The phone descriptor 31 is shared by all customers, so a second call must find it
        // already there without failing. The phone rows below refer to it by that number.
        Exec("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\", \"DscTypeName\", \"DscSubTypeName\", "
             "\"DscGuids\") values (31, 'الجوال', 0, 'Text', 'Phone', '{Accounts}') on conflict do nothing");
        const Integer id =
            std::stoi(Sql("insert into \"Accounts\" (\"ElmName\") values ('" + vName + "') returning \"ElmID\""));
        // Numbers the phones from 0 in the order given, which keeps several values of the same
        // descriptor apart for one account.
        Integer number = 0;
        for (const std::string& phone : vPhones)
            Exec("insert into \"DscData\" (\"DscdGuid\", \"DscdVersion\", \"DscdID\", \"DscdNumber\", "
                 "\"DscdDescriptor\", \"DscdValue\") values ('Elements', 0, " +
                 std::to_string(id) + ", " + std::to_string(number++) + ", 31, '" + phone + "')");
        return id;
    }
    // "number|message|kind|order|due" of the waiting reminders, in SmsID order.
    std::string Waiting() {
        // An empty queue reads as an empty string instead of a null. Note that concat_ws leaves
        // out null columns, so a reminder lacking one shows fewer fields rather than an empty one.
        return Sql("select coalesce(string_agg(concat_ws('|', \"SmsNumber\", \"SmsMessage\", \"SmsRefMuniment\", "
                   "\"SmsRefID\", to_char(\"SmsAutoSendDate\", 'YYYY-MM-DD HH24:MI')), E'\\n' order by \"SmsID\"), '') "
                   "from \"SMSs\" where not \"SmsIsSent\"");
    }
    // A sale request kind saved in the session; its id in vID.
    TCustomOrderMuniment* SaleRequestKind(Integer& vID) {
        auto* kind = dynamic_cast<TCustomOrderMuniment*>(
            vqClasses::MunClasses()->CreateItem("ordSaleRequest", Session->Muniments()));
        // On a class that cannot be made as an order kind the id stays as the caller set it, so
        // callers test the pointer before they use vID.
        if (kind == nullptr) return nullptr;
        kind->SetName("طلب مبيعات");
        kind->Save();
        vID = kind->ID();
        return kind;
    }
};

} // namespace

TEST_F(TordDBFormsTest, TheScreenListsItsBatchesThenEachPriceAndEachEntitlementWay) {
    ASSERT_NE(LogIn(), nullptr);
    // The prices go in as 4 then 2 but are expected as 2 then 4, which plain insertion order would
    // not give.
    Exec("insert into \"Prices\" (\"SelmID\", \"SelmName\") values (4, 'سعر الجملة'), (2, 'OrdAccount')");
    Exec("insert into \"EnttWays\" (\"EntwID\", \"EntwName\", \"EntwElement\", \"EntwMuniment\", \"EntwInterval\", "
         "\"EntwCount\") values (7, 'ثلاثة أشهر', 0, 0, '1 mon', 3)");
    TCustomPrivileges privileges;
    ordDBForms::EnumOrderPrivileges(privileges, Session->Transaction());
    const std::vector<std::string> listed = Listed(privileges);
    const size_t fixed = std::size(ordDBForms::OrderPrivileges);
    // Two prices and one entitlement way follow the fixed list, so the last index is fixed + 2.
    // The check is fatal because the lines below index into the list.
    ASSERT_EQ(listed.size(), fixed + 3);
    EXPECT_EQ(listed.front(), "OrdAccount||TPrivilege");
    EXPECT_EQ(listed[6], "OrdSubAccount||TPrivilege") << "the first batch ends with the sub-account";
    EXPECT_EQ(listed[fixed - 3], "OrdEndDate||TPrivilege");
    EXPECT_EQ(listed[fixed - 2], "ActivateOrder||TPrivilege");
    EXPECT_EQ(listed[fixed - 1], "DeleteOrderBills||TPrivilege");
    EXPECT_EQ(listed[fixed], "OrdAccount||TUserPrivilege") << "a price named like a header privilege is its own";
    EXPECT_EQ(listed[fixed + 1], "سعر الجملة||TUserPrivilege");
    // A way is named by its id, EnttWays.7, with its own name as the title, whereas a price's name
    // is the privilege's name and its title stays empty.
    EXPECT_EQ(listed[fixed + 2], "EnttWays.7|ثلاثة أشهر|TPrivilege");

    // A fresh list, so that the count holds nothing from the first call.
    TCustomPrivileges alone;
    ordDBForms::EnumOrderPrivileges(alone, nullptr);
    EXPECT_EQ(static_cast<size_t>(alone.Count()), fixed) << "without a transaction the fixed list only";
}

TEST_F(TordDBFormsTest, RemindersAreQueuedPerPhoneForEachDayLeftAndASecondSaveReplacesThem) {
    ASSERT_NE(LogIn(), nullptr);
    ASSERT_NE(agnAgent(), nullptr);
    const Integer customer = AddCustomer("مؤسسة الفجر", {"0501111111", "0502222222"});
    // The body uses all five placeholders the checks below rely on or pass through: account, order
    // id, kind name, date and days left.
    Exec("insert into \"HTMLTemplates\" (\"HtplID\", \"HtplName\", \"HtplBody\", \"HtplClass\") values "
         "(5, 'تذكير', 'عزيزنا %Account%، طلبكم %RefID% (%MunName%) يسلم %Date% بعد %DaysRemain% ايام', 0)");
    Integer kindID = 0;
    TCustomOrderMuniment* kind = SaleRequestKind(kindID);
    ASSERT_NE(kind, nullptr);
    kind->SetRemindSMSTemplate(5);
    kind->SetRemindSMSDays(3);
    kind->SetRemindSMSEveryDay(true);
    // This is 2^40 + 1, too large for 32 bits; an id cut short anywhere on the way would show as 1
    // in the message text and in the queue.
    const Int64 order = 1099511627777LL;
    Exec("insert into \"Orders\" (\"OrdID\", \"OrdMuniment\", \"OrdAccount\", \"OrdDate\", \"OrdDeliverDate\") values "
         "(" + std::to_string(order) + ", " + std::to_string(kindID) + ", " + std::to_string(customer) +
         ", '2027-03-01', '2027-03-10')");

    TOrdersRec saved = ordClasses::ordAgent()->LookupOrderInfo(order);
    // The day lies well before the delivery date; what the send dates take from this moment is its
    // time, 12:30.
    const TDateTime noon = rtl::EncodeDateTime(2027, 1, 1, 12, 30, 0, 0);
    const std::vector<ordDBForms::TOrdReminder> reminders =
        ordDBForms::OrderReminders(*Session->Transaction(), saved, *kind, "طلب مبيعات",
                                   agnAgent()->LookupHTMLTemplateBody(5), noon);
    // Reminders are grouped by phone: 0 to 2 belong to the first number and 3 to 5 to the second.
    // Fatal, since the indexes below depend on it.
    ASSERT_EQ(reminders.size(), 6u) << "three days for each of two phones";
    EXPECT_EQ(reminders[0].Number, "0501111111");
    EXPECT_EQ(reminders[0].Contact, customer);
    // Delivery on 10 March less 3 days is 7 March; the last of the set, at index 2, falls on the
    // 9th, so none is sent on the delivery day itself.
    EXPECT_EQ(reminders[0].SendDate, rtl::EncodeDateTime(2027, 3, 7, 12, 30, 0, 0)) << "three days before, at noon";
    EXPECT_EQ(reminders[2].SendDate, rtl::EncodeDateTime(2027, 3, 9, 12, 30, 0, 0));
    EXPECT_NE(reminders[0].Text.find("مؤسسة الفجر"), std::string::npos) << reminders[0].Text;
    EXPECT_NE(reminders[0].Text.find("1099511627777 (طلب مبيعات)"), std::string::npos) << reminders[0].Text;
    // The days left count down with the index: 3, 2, 1.
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(reminders[i].Text.find("بعد " + std::to_string(3 - i) + " ايام"), std::string::npos)
            << reminders[i].Text;
    }
    EXPECT_EQ(reminders[3].Number, "0502222222");

    kind->SetRemindSMSEveryDay(false);
    // A body made of the placeholder alone shows the exact replacement: the single reminder goes
    // out at the full 3 days.
    const auto once = ordDBForms::OrderReminders(*Session->Transaction(), saved, *kind, "x", "%DaysRemain%", noon);
    ASSERT_EQ(once.size(), 2u) << "one per phone when not every day";
    EXPECT_EQ(once[0].Text, "3");
    EXPECT_TRUE(ordDBForms::OrderReminders(*Session->Transaction(), saved, *kind, "x", "", noon).empty())
        << "no template body";

    // Through the agenda: a second save leaves only its own set.
    kind->SetRemindSMSEveryDay(true);
    ordDBForms::ProcessRemindSMS(*Session, *kind, kindID, order);
    EXPECT_EQ(std::stoi(Sql("select count(*) from \"SMSs\"")), 6);
    // The date is changed straight in the table, so the next call has to read the order again to
    // reach the new day.
    Exec("update \"Orders\" set \"OrdDeliverDate\" = '2027-04-20' where \"OrdID\" = " + std::to_string(order));
    kind->SetRemindSMSDays(2);
    ordDBForms::ProcessRemindSMS(*Session, *kind, kindID, order);
    const std::string waiting = Waiting();
    // Two days for two phones make 4; a total of 10 would mean that the first 6 were kept.
    EXPECT_EQ(std::stoi(Sql("select count(*) from \"SMSs\"")), 4) << waiting;
    // Delivery on 20 April less 2 days is 18 April. The match ends at the blank after the day,
    // because here the time comes from the moment of the call and not from a fixed noon.
    EXPECT_NE(waiting.find("|" + std::to_string(kindID) + "|1099511627777|2027-04-18 "), std::string::npos)
        << waiting;
    // The first set was due on 7, 8 and 9 March, which this prefix covers.
    EXPECT_EQ(waiting.find("2027-03-0"), std::string::npos) << "the first set is gone: " << waiting;

    // Without days nothing is dropped or queued.
    kind->SetRemindSMSDays(0);
    ordDBForms::ProcessRemindSMS(*Session, *kind, kindID, order);
    EXPECT_EQ(std::stoi(Sql("select count(*) from \"SMSs\"")), 4);
}

TEST_F(TordDBFormsTest, TheEndDateFlipsInATransactionOfItsOwnAndALockedOrderKeepsIt) {
    ASSERT_NE(LogIn(), nullptr);
    Integer kindID = 0;
    ASSERT_NE(SaleRequestKind(kindID), nullptr);
    const std::string order = "1099511627779";
    Exec("insert into \"Orders\" (\"OrdID\", \"OrdMuniment\", \"OrdDate\", \"OrdEndDate\") values (" + order + ", " +
         std::to_string(kindID) + ", '2027-03-01', '2027-03-31')");
    auto* form = TprmForm::CreateAs<TCustomOrdersForm>();
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->GetParam("Session")->SetAsObject(Session);
    params->AddValue("Muniment", TValue::From(kindID));
    // The form learns its session and kind from these parameters, so they are handed over before
    // any command is tried.
    form->UpdateParams(params);
    EXPECT_FALSE(form->FlipEndDate()) << "a new order has no end date to flip";
    form->SetID(std::stoll(order));
    // The cast to a date drops the time, so an end date set to the present moment compares as a
    // day, and a missing one reads as the word null.
    const std::string endDate = "select coalesce(\"OrdEndDate\"::date::text, 'null') from \"Orders\" where "
                                "\"OrdID\" = " + order;

    EXPECT_TRUE(form->FlipEndDate());
    EXPECT_EQ(Sql(endDate), "null") << "a set end date is cleared";
    EXPECT_TRUE(form->FlipEndDate());
    EXPECT_EQ(Sql(endDate), rtl::FormatDateTime("yyyy-mm-dd", rtl::Now())) << "an order without one ends now";
    // The protections the flag lifts are back for the next statement.
    std::unique_ptr<TkvcSQLCommand> after =
        Session->Transaction()->CreateCommand("select coalesce(procGetVar('Maintenance'), '')");
    ASSERT_TRUE(after->Execute(true));
    EXPECT_EQ(kvFields::ReadAsString(after->Fields()->Items(0)), "");
    after.reset();

    // The lock sits on the journal the order points to, not on the order. Were OrdJournal null,
    // this would update no row and the flip below would succeed.
    Exec("update \"Journals\" set \"JurIsLocked\" = true where \"JurID\" = (select \"OrdJournal\" from \"Orders\" "
         "where \"OrdID\" = " + order + ")");
    EXPECT_FALSE(form->FlipEndDate()) << "a locked journal keeps the order as it is";
    // The refused flip must leave the date written by the second one; clearing it would be the
    // flip's next step.
    EXPECT_NE(Sql(endDate), "null");
    Application()->FreeForm(form);
}

// The form's commands that have nothing to act on do nothing: a sale
// request asks the quotation picker for sale quotations, a production
// dictate (of direction 0) opens no picker; the linked orders' report of an
// unsaved order without a reference and a link to a deleted order open no
// screen.
TEST_F(TordDBFormsTest, CommandsWithNothingToActOnOpenNothing) {
    ASSERT_NE(LogIn(), nullptr);
    Integer requestKind = 0;
    ASSERT_NE(SaleRequestKind(requestKind), nullptr);
    auto* dictate = dynamic_cast<TCustomOrderMuniment*>(
        vqClasses::MunClasses()->CreateItem("ordProdDictate", Session->Muniments()));
    ASSERT_NE(dictate, nullptr);
    dictate->SetName("امر تصنيع");
    dictate->Save();
    // The id is copied out before the reload below, after which the kinds are addressed by id and
    // neither pointer is used again.
    const Integer dictateKind = dictate->ID();
    // The screens find the kinds the session lists from its next reading.
    Session->Muniments().Reload();

    // A reference to the hook shared by the forms, so assigning to it replaces the picker for the
    // code under test; the copy beside it is what gets put back.
    auto& select = ordDBForms::Dialogs().SelectQuotation;
    const auto before = select;
    std::vector<std::string> asked;
    // Stands in for the picker's screen: it notes which quotation class was asked for and returns
    // 0, as when nothing is chosen.
    select = [&asked](const std::string& vGuid, Integer, Integer) {
        asked.push_back(vGuid);
        return Int64(0);
    };
    const struct {
        Integer Kind;
        std::vector<std::string> Asked;
    } cases[] = {
        {requestKind, {"ordSaleQuotation"}},
        {dictateKind, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Kind);
        // Shared by both passes, so the first one's request must not be counted for the dictate.
        asked.clear();
        auto* form = TprmForm::CreateAs<TCustomOrdersForm>();
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->GetParam("Session")->SetAsObject(Session);
        params->AddValue("Muniment", TValue::From(c.Kind));
        form->UpdateParams(params);
        // The grid belongs to the test, and the form is merely given a pointer to it.
        std::unique_ptr<TordBaseGrid> grid = rtl::New<TordBaseGrid>();
        form->SetItemsGrid(grid.get());
        EXPECT_FALSE(form->InsertFromQuotation()) << "nothing chosen, nothing inserted";
        EXPECT_EQ(asked, c.Asked);

        // Taken after the form is created, so the count already includes it and any growth is a
        // newly opened screen.
        const Integer forms = Application()->FormCount();
        form->ViewJurOrdersClick(nullptr);
        // Inserting and then deleting a row yields an id that was really given out but has no
        // order behind it.
        const std::string deleted = Sql("insert into \"Orders\" (\"OrdMuniment\", \"OrdDate\") values (" +
                                        std::to_string(requestKind) + ", '2027-03-01') returning \"OrdID\"");
        Exec("delete from \"Orders\" where \"OrdID\" = " + deleted);
        form->RefClick(std::stoll(deleted));
        EXPECT_EQ(Application()->FormCount(), forms) << "no screen opened";
        // The form lets go of the grid before it is freed itself; the grid then dies at the end of
        // the pass with no form pointing to it.
        form->SetItemsGrid(nullptr);
        Application()->FreeForm(form);
    }
    // The lambda refers to a local vector, so the hook must not keep it past the end of this test.
    // The loop uses non-fatal checks, so a failed one still reaches this line.
    select = before;
}
