// A sale request typed in the client as a new firm's administrator meets it:
// the firm database the client's first start makes, every plug-in beside
// the program, Arabic right to left and English left to right. The sale
// request kind the first log-in made shows under the orders menu; its entry
// opens the order screen, where the customer (an account with an Arabic
// name) is chosen, a discount and a note typed, and the order saved by the
// screen's save command. psql reads the row back: the kind and its
// entitlement flag the insert wrote, the journal the schema numbered, the
// sale's discount stored negative, and still negative after the order is
// edited and saved again; amounts of 0 without lines. The screen is pictured
// before and after the save, and shows no message key. A sale request of two
// lines carries its taxes once its kind has a tax account; a bill quotation
// typed in its screen becomes one sale bill with its voucher from its link.
#include "modules/orders/plugin/tests/orderplugWalkTesting.h"

#include "modules/orders/records/ordClasses.h"
#include "modules/orders/forms/ordDBForms.h"

#include "modules/accounting/kinds/vqaClassesActions.h"

#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeSessions.h"

#include "framework/controls/prmCtrlsDate.h"
#include "framework/engines/prmLangs.h"

#include "platform/rtl/rtlDateTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

// What the walk saw on the screen.
struct TOowSeen {
    std::string EntryParent;
    bool Opened = false;
    std::vector<std::string> Keys, Messages, SecondSave;
    bool Edited = false, Hidden = true;
    Int64 Order = 0;
    Integer Customer = 0, Kind = 0;
    std::string Caption, KindName, SerialsAsked;
};

class TorderplugOrdersWalkTest : public orderplugtest::TOrdersWalk {};

// Both sides of the firm's own currency, one case each: the riyal typed on
// the currencies card before the first document, or the first sale request
// saved in the local currency the firm was made with, which the card then
// renames the riyal, and a second request saved after it.
struct TOowCurrencySide {
    const char* Suffix;
    stpwtest::TOwnCurrency Currency;
};
constexpr TOowCurrencySide cCurrencySides[] = {{"rtl", stpwtest::TOwnCurrency::TypedFirst},
                                               {"ltr", stpwtest::TOwnCurrency::Seeded}};

// A voucher line as psql prints it: account, currency, the currency's debit
// and credit, and the same as local amounts (the currency's rate is 1).
std::string OowLine(Int64 vAccount, Int64 vCurrency, const char* vDebit, const char* vCredit) {
    return std::to_string(vAccount) + "|" + std::to_string(vCurrency) + "|" + vDebit + "|" + vCredit + "|" + vDebit +
           "|" + vCredit;
}

stpwtest::TOwnCurrency OowCurrencySide(const orderplugtest::TWalkCase& vCase) {
    for (const TOowCurrencySide& side : cCurrencySides)
        if (std::string(side.Suffix) == vCase.Suffix) return side.Currency;
    return stpwtest::TOwnCurrency::TypedFirst;
}

TEST_P(TorderplugOrdersWalkTest, ASaleRequestOpensFromTheOrdersMenuAndSavesItsHeaderWithTheKindAndAJournal) {
    const orderplugtest::TWalkCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    TOowSeen seen;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        TAccAgent* accounts = vqaClasses::AccAgent();
        ASSERT_NE(accounts, nullptr);
        seen.Customer = vqaClasses::SpeedInsertAccount(*accounts, orderplugtest::cCustomer, "1201", 0, 0, false);
        TstcBaseBillMuniment* kind = stpwtest::FirstKind("ordSaleRequest");
        ASSERT_NE(kind, nullptr) << "the first log-in made the sale request kind";
        seen.Kind = kind->ID();
        seen.KindName = kind->Name();
        TTBCustomItem* entry = stpwtest::KindEntry(main, "ordSaleRequest");
        ASSERT_NE(entry, nullptr) << "the sale request kind's entry is on the menu";
        seen.EntryParent = entry->Parent() != nullptr ? entry->Parent()->Caption() : std::string();
        entry->Click();
        vqetest::WalkSettle();
        auto* form = dynamic_cast<TCustomOrdersForm*>(stpwtest::ShownDocument("TorderplugRequestsForm"));
        ASSERT_NE(form, nullptr) << "the entry opened the order screen";
        seen.Opened = true;
        form->New();
        vqetest::WalkSettle();
        ASSERT_EQ(form->DBState(), dbsNew);
        stpwtest::ChooseIn(*form, "AccEdit", orderplugtest::cCustomer);
        stpwtest::TypeInto(*form, "DiscountEdit", "5");
        stpwtest::TypeInto(*form, "NoteEdit", "طلب عاجل - الدفعة الأولى");
        (void)Picture(*form, "sale-request-new");
        seen.Messages = stpwtest::SaveDocument(*form, *Boxer.Boxer);
        seen.Order = form->DBState() == dbsBrowse ? form->ID() : 0;
        seen.Keys = orderplugtest::KeysShown(*form);
        seen.Caption = form->Caption();
        (void)Picture(*form, "sale-request-saved");
        // Edited and saved again as it shows: the discount keeps its sign.
        if (seen.Order != 0) {
            form->PostDBMessage(TprmDBForm::CM_DBEDIT);
            vqetest::WalkSettle();
            seen.Edited = form->DBState() == dbsEdit;
            stpwtest::TypeInto(*form, "NoteEdit", " - معدل");
            seen.SecondSave = stpwtest::SaveDocument(*form, *Boxer.Boxer);
        }
        if (form->DBState() != dbsBrowse) stpwtest::DropDocument(*form);
        form->Close();
        vqetest::WalkSettle();
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_EQ(seen.EntryParent, prmLangs::_("الطلبيات")) << "under the orders menu";
    if (!c.RightToLeft) {
        EXPECT_EQ(seen.EntryParent, "Orders");
    }
    ASSERT_TRUE(seen.Opened);
    EXPECT_EQ(seen.Messages, std::vector<std::string>{}) << "saved without a message";
    ASSERT_NE(seen.Order, 0) << "the order was saved";
    EXPECT_EQ(seen.Keys, std::vector<std::string>{});
    EXPECT_FALSE(seen.KindName.empty());
    EXPECT_EQ(seen.Caption, seen.KindName) << "the screen is titled with its kind's name";

    EXPECT_TRUE(seen.Edited);
    EXPECT_EQ(seen.SecondSave, std::vector<std::string>{}) << "saved again without a message";

    const std::string id = std::to_string(seen.Order);
    EXPECT_EQ(Psql("select concat_ws('|', \"OrdMuniment\", \"OrdAccount\", \"OrdUseEntitlement\", \"OrdDiscount\", "
                   "\"OrdCurDebit\", \"OrdCurCredit\", \"OrdDebit\", \"OrdCredit\", \"OrdCount\", \"OrdRound\", "
                   "\"OrdNote\" like '%الدفعة الأولى%' and \"OrdNote\" like '%معدل%', \"OrdJournal\" is not null) "
                   "from \"Orders\" where \"OrdID\" = " +
                   id),
              std::to_string(seen.Kind) + "|" + std::to_string(seen.Customer) +
                  "|f|-5.0000|0.0000|0.0000|0.0000|0.0000|0|0.0000|t|t\n");
    EXPECT_EQ(Psql("select concat_ws('|', j.\"JurMuniment\", j.\"JurMunNumber\") from \"Orders\" o join \"Journals\" j "
                   "on j.\"JurID\" = o.\"OrdJournal\" where o.\"OrdID\" = " +
                   id),
              std::to_string(seen.Kind) + "|1\n")
        << "the first order of its kind";
    EXPECT_EQ(Psql("select count(*) from \"OrdStates\" where \"OdstOrder\" = " + id), "1\n") << "its first state";
}

// The firm's first sale data typed through the cards (the riyal, a 15 %
// output VAT, the warehouse and material "101") and a second material "102"
// of the same class, then a sale request of two lines: 2 of "101" at 115 and
// 3 of "102" at 100, saved from the order screen. psql reads its lines, the
// header's total and the voucher the save wrote. Where the firm's currency
// is renamed after that request, a second request of 1 of "101" saved then
// states its voucher in it too, with no new log-in.
TEST_P(TorderplugOrdersWalkTest, ASaleRequestOfTwoLinesIsSavedWithItsLinesItsTotalAndItsVoucher) {
    const orderplugtest::TWalkCase& c = GetParam();
    const stpwtest::TOwnCurrency side = OowCurrencySide(c);
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    TOowSeen seen;
    stpwtest::TFirstSaleData data;
    Int64 sugar = 0, after = 0;
    bool renamed = false;
    std::vector<std::string> afterMessages;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        data = stpwtest::TypeFirstSaleData(main, false, side);
        ASSERT_TRUE(data.Complete());
        sugar = stpwtest::TypeMaterial(
            main, {"سكر ناعم", "102", "مواد غذائية", "حبة", "سعر التجزئة", "100", "6281000000026"});
        ASSERT_NE(sugar, 0);
        TAccAgent* accounts = vqaClasses::AccAgent();
        ASSERT_NE(accounts, nullptr);
        seen.Customer = vqaClasses::SpeedInsertAccount(*accounts, orderplugtest::cCustomer, "1201", 0, 0, false);
        TstcBaseBillMuniment* kind = stpwtest::FirstKind("ordSaleRequest");
        ASSERT_NE(kind, nullptr);
        seen.Kind = kind->ID();
        // The first kind is made with its settings empty: it is given its
        // materials account, without which its voucher is refused, and a
        // tax account, with which its lines carry taxes as the stock's sale
        // kind's do, on the order kinds' screen.
        ASSERT_TRUE(orderplugtest::SetOrderKind(
            main, "ordSaleRequest", {nullptr, "إيرادات المبيعات", nullptr, "ضريبة القيمة المضافة المستحقة"}));
        kind = stpwtest::FirstKind("ordSaleRequest");
        ASSERT_NE(kind, nullptr);
        EXPECT_EQ(kind->AccTax(), data.TaxAccount) << "the tax account chosen in the settings";
        EXPECT_EQ(kind->AccMaterial(), data.SalesAccount);
        TCustomOrdersForm* form =
            orderplugtest::TypeNewOrder(main, "ordSaleRequest", "TorderplugRequestsForm", data.Warehouse,
                                        {{"101", "2", "115"}, {"102", "3", "100"}});
        ASSERT_NE(form, nullptr);
        seen.Opened = true;
        (void)Picture(*form, "sale-request-lines");
        // F6 opens the serials editor on the line, adding allowed.
        {
            TstcBaseGrid::TEditBilSerials& serials = TstcBaseGrid::EditBilSerialsDialog();
            const TstcBaseGrid::TEditBilSerials before = serials;
            serials = [&seen](TstcBaseGrid&, bool vAllowInsert) {
                seen.SerialsAsked = vAllowInsert ? "insert" : "view";
                return false;
            };
            Word f6 = 117;
            form->KeyDown(f6, {});
            serials = before;
        }
        seen.Messages = stpwtest::SaveDocument(*form, *Boxer.Boxer);
        seen.Order = form->DBState() == dbsBrowse ? form->ID() : 0;
        vqetest::WalkSettle();
        seen.Hidden = form->IsHiddenItems();
        seen.Keys = orderplugtest::KeysShown(*form);
        (void)Picture(*form, "sale-request-lines-saved");
        if (form->DBState() != dbsBrowse) stpwtest::DropDocument(*form);
        form->Close();
        vqetest::WalkSettle();
        if (side != stpwtest::TOwnCurrency::Seeded) return;
        renamed = stpwtest::RenameLocalCurrency(main, data.Currency, "ريال سعودي", "SAR");
        TCustomOrdersForm* next = orderplugtest::TypeNewOrder(main, "ordSaleRequest", "TorderplugRequestsForm",
                                                              data.Warehouse, {{"101", "1", "115"}});
        ASSERT_NE(next, nullptr);
        afterMessages = stpwtest::SaveDocument(*next, *Boxer.Boxer);
        after = next->DBState() == dbsBrowse ? next->ID() : 0;
        if (next->DBState() != dbsBrowse) stpwtest::DropDocument(*next);
        next->Close();
        vqetest::WalkSettle();
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    ASSERT_TRUE(seen.Opened);
    EXPECT_EQ(seen.Messages, std::vector<std::string>{}) << "saved without a message";
    ASSERT_NE(seen.Order, 0) << "the order was saved";
    EXPECT_EQ(seen.Keys, std::vector<std::string>{});
    EXPECT_EQ(seen.SerialsAsked, "insert") << "F6 opened the serials editor";
    EXPECT_FALSE(seen.Hidden) << "the saved order shows all its lines as the user's own";

    const std::string id = std::to_string(seen.Order);
    // 2 x 115 + 3 x 100 = 530 before tax, on the credit side: the header
    // holds the lines' total with whatever tax the lines carry.
    EXPECT_EQ(Psql("select concat_ws('|', \"OrdCount\", \"OrdCurDebit\", \"OrdCurCredit\" = 530 + (select "
                   "coalesce(sum(abs(\"OtxTaxValue\")), 0) from \"OtmTaxes\" where \"OtxMaster\" = \"OrdID\"), "
                   "\"OrdCredit\" = \"OrdCurCredit\") from \"Orders\" where \"OrdID\" = " +
                   id),
              "2|0.0000|t|t\n");
    EXPECT_EQ(Psql("select string_agg(concat_ws('|', \"OtmNumber\", \"OtmElement\", abs(\"OtmQnt\"), \"OtmPrice\"), "
                   "' ' order by \"OtmNumber\") from \"OrdItems\" where \"OtmMaster\" = " +
                   id),
              "0|" + std::to_string(data.Material) + "|2.0000|115 1|" + std::to_string(sugar) + "|3.0000|100\n");
    // The sale request's voucher line by line, in the firm's one currency
    // (the riyal typed on the currencies card, or the local currency it
    // renamed): the customer owes the lines against the sales, and their tax
    // against the tax account.
    EXPECT_EQ(Psql("select concat_ws('|', \"CurID\", \"CurName\", \"CurCode\", \"CurEqu\") from \"Currencies\""),
              std::to_string(data.Currency) + "|ريال سعودي|SAR|1\n")
        << "the firm's own currency, whichever side of the first document it was typed";
    const std::string currency = std::to_string(data.Currency);
    const auto line = [&currency](Integer vAccount, const char* vDebit, const char* vCredit) {
        return std::to_string(vAccount) + "|" + currency + "|" + vDebit + "|" + vCredit + "|" + vDebit + "|" + vCredit;
    };
    const auto voucher = [&](Int64 vOrder) {
        return Psql("select string_agg(concat_ws('|', i.\"ItmAccount\", i.\"ItmCur\", i.\"ItmCurDebit\", "
                    "i.\"ItmCurCredit\", i.\"ItmDebit\"::numeric(19, 4), i.\"ItmCredit\"::numeric(19, 4)), ' ' order "
                    "by i.\"ItmNumber\") from \"VouItems\" i join \"Vouchers\" v on v.\"VouID\" = i.\"ItmMaster\" "
                    "where v.\"VouMuniment\" = " +
                    std::to_string(seen.Kind) + " and v.\"VouRefID\" = " + std::to_string(vOrder));
    };
    EXPECT_EQ(voucher(seen.Order), line(seen.Customer, "530.0000", "0.0000") + " " +
                                       line(data.SalesAccount, "0.0000", "530.0000") + " " +
                                       line(seen.Customer, "79.5000", "0.0000") + " " +
                                       line(data.TaxAccount, "0.0000", "79.5000") + "\n")
        << "the sale request's voucher";
    if (side == stpwtest::TOwnCurrency::Seeded) {
        EXPECT_TRUE(renamed) << "the local currency renamed on its card";
        EXPECT_EQ(afterMessages, std::vector<std::string>{}) << "the request after the rename saved without a message";
        ASSERT_NE(after, 0) << "the request after the rename was saved";
        EXPECT_EQ(voucher(after), line(seen.Customer, "115.0000", "0.0000") + " " +
                                      line(data.SalesAccount, "0.0000", "115.0000") + " " +
                                      line(seen.Customer, "17.2500", "0.0000") + " " +
                                      line(data.TaxAccount, "0.0000", "17.2500") + "\n")
            << "the voucher of the request saved after the rename";
    }
    EXPECT_EQ(Psql("select string_agg(concat_ws('|', \"OtxNumber\", abs(\"OtxTaxValue\")), ' ' order by \"OtxNumber\") "
                   "from \"OtmTaxes\" where \"OtxMaster\" = " +
                   id),
              "0|34.5000 1|45.0000\n")
        << "15 % of each line, the kind having a tax account";
}

// The quotation-to-bill road: the reference data typed as for a first sale,
// the first sale kind priced and taxed, and a bill quotation kind added on
// the order kinds' screen that makes sale bills of that kind; then, in a
// second start of the client, a bill quotation of two lines typed in its
// screen from the orders menu and saved, and its link "msgMakeSaleBill"
// clicked twice. psql reads one sale bill of the quotation's lines with its
// voucher, named on the quotation.
TEST_P(TorderplugOrdersWalkTest, ABillQuotationTypedInItsScreenBecomesOneSaleBillWithItsVoucher) {
    const orderplugtest::TWalkCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    TOowSeen seen;
    stpwtest::TFirstSaleData data;
    Integer sale = 0;
    const bool prepared = RunClient([&](TvqeMainForm& main) {
        data = orderplugtest::TypeSaleData(main, &seen.Customer);
        ASSERT_TRUE(data.Complete());
        TstcBaseBillMuniment* saleKind = stpwtest::PriceSaleKind(data);
        ASSERT_NE(saleKind, nullptr);
        sale = saleKind->ID();
        // The bill quotation kind added on the order kinds' screen, the sale
        // kind its bills are made of chosen on its orders page by name.
        orderplugtest::TKindSettings settings;
        settings.Orders = {{"SaleMunimentEdit", saleKind->Name()}};
        seen.Kind = orderplugtest::AddOrderKind(main, "ordBillQuotation", "عرض سعر فاتورة", "", settings);
        const auto* kind = dynamic_cast<const TordBillQuotationsMuniment*>(stpwtest::FirstKind("ordBillQuotation"));
        ASSERT_NE(kind, nullptr);
        EXPECT_EQ(kind->SaleMuniment(), sale) << "the sale kind chosen on the orders page";
    });
    ASSERT_TRUE(prepared) << "the main window never showed its menu";
    ASSERT_NE(seen.Kind, 0);
    std::vector<std::string> afterBill;
    bool linked = false;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        TCustomOrdersForm* form = orderplugtest::TypeNewOrder(main, "ordBillQuotation", "TorderplugQuotationsForm",
                                                              data.Warehouse, {{"101", "2", "115"}});
        ASSERT_NE(form, nullptr);
        seen.Opened = true;
        seen.Messages = stpwtest::SaveDocument(*form, *Boxer.Boxer);
        seen.Order = form->DBState() == dbsBrowse ? form->ID() : 0;
        vqetest::WalkSettle();
        (void)Picture(*form, "bill-quotation-saved");
        TToolLink* link = stpwtest::ShownLink(*form, "msgMakeSaleBill");
        linked = link != nullptr && link->Enabled();
        if (linked) {
            Boxer.Boxer->Messages.clear();
            link->Click();
            vqetest::WalkSettle();
            afterBill = Boxer.Boxer->Messages;
            // Asked again, the quotation keeps the bill it has.
            if (TToolLink* again = stpwtest::ShownLink(*form, "msgMakeSaleBill")) again->Click();
            vqetest::WalkSettle();
        }
        seen.Keys = orderplugtest::KeysShown(*form);
        (void)Picture(*form, "bill-quotation-billed");
        if (form->DBState() != dbsBrowse) stpwtest::DropDocument(*form);
        form->Close();
        vqetest::WalkSettle();
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    ASSERT_TRUE(seen.Opened);
    EXPECT_EQ(seen.Messages, std::vector<std::string>{}) << "saved without a message";
    ASSERT_NE(seen.Order, 0) << "the quotation was saved";
    EXPECT_TRUE(linked) << "the saved quotation shows its enabled link to make the sale bill";
    EXPECT_EQ(afterBill, std::vector<std::string>{}) << "the bill was made without a message";
    EXPECT_EQ(seen.Keys, std::vector<std::string>{});

    const std::string order = std::to_string(seen.Order);
    const std::string bills = "from \"Bills\" where \"BilMuniment\" = " + std::to_string(sale);
    EXPECT_EQ(Psql("select count(*) " + bills), "1\n") << "one sale bill, however often asked";
    EXPECT_EQ(Psql("select concat_ws('|', b.\"BilAccount\", o.\"OrdBill\" = b.\"BilID\") from \"Bills\" b join "
                   "\"Orders\" o on o.\"OrdID\" = " +
                   order + " where b.\"BilMuniment\" = " + std::to_string(sale)),
              std::to_string(seen.Customer) + "|t\n")
        << "the customer's bill, named on the quotation";
    EXPECT_EQ(Psql("select string_agg(concat_ws('|', \"BtmElement\", abs(\"BtmQnt\"), \"BtmPrice\"), ' ') from "
                   "\"BilItems\" where \"BtmMaster\" = (select \"BilID\" " +
                   bills + ")"),
              std::to_string(data.Material) + "|2.0000|115\n");
    // The sale bill's voucher line by line, in the riyal: the customer owes
    // the quotation's 2 x 115 against the sales (the quotation kind, without
    // a tax account, priced its lines without tax, and the bill takes them as
    // they are).
    EXPECT_EQ(Psql("select string_agg(concat_ws('|', i.\"ItmAccount\", i.\"ItmCur\", i.\"ItmCurDebit\", "
                   "i.\"ItmCurCredit\", i.\"ItmDebit\"::numeric(19, 4), i.\"ItmCredit\"::numeric(19, 4)), ' ' order "
                   "by i.\"ItmAccount\", i.\"ItmCurDebit\", i.\"ItmCurCredit\") from \"VouItems\" i join \"Vouchers\" v "
                   "on v.\"VouID\" = i.\"ItmMaster\" where v.\"VouMuniment\" = " +
                   std::to_string(sale) + " and v.\"VouRefID\" = (select \"BilID\" " + bills + ")"),
              OowLine(data.SalesAccount, data.Currency, "0.0000", "230.0000") + " " +
                  OowLine(seen.Customer, data.Currency, "230.0000", "0.0000") + "\n")
        << "the sale bill's voucher, the accounts ordered by id: the sales account was made before the customer's";
}

// The kind's header checks on the whole screen: a sale request kind that
// asks for a dealer, a branch and a document, and an order saved with none
// of them. Every refusal is told in one box, nothing is stored and the
// screen stays on the new order.
TEST_P(TorderplugOrdersWalkTest, TheKindsHeaderChecksAreToldInOneBoxAndNothingIsStored) {
    const orderplugtest::TWalkCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    TOowSeen seen;
    bool stillNew = false;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        const stpwtest::TFirstSaleData data = orderplugtest::TypeSaleData(main, &seen.Customer);
        ASSERT_TRUE(data.Complete());
        TstcBaseBillMuniment* kind = stpwtest::FirstKind("ordSaleRequest");
        ASSERT_NE(kind, nullptr);
        seen.Kind = kind->ID();
        kind->SetUseAccDealer(true);
        kind->SetUseBranch(true);
        kind->SetUseDoc(true);
        kind->Save();
        TCustomOrdersForm* form = orderplugtest::TypeNewOrder(main, "ordSaleRequest", "TorderplugRequestsForm",
                                                              data.Warehouse, {{"101", "1", "115"}});
        ASSERT_NE(form, nullptr);
        seen.Messages = stpwtest::SaveDocument(*form, *Boxer.Boxer);
        stillNew = form->DBState() == dbsNew;
        (void)Picture(*form, "sale-request-refused");
        if (form->DBState() != dbsBrowse) stpwtest::DropDocument(*form);
        form->Close();
        vqetest::WalkSettle();
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    ASSERT_EQ(seen.Messages.size(), 1u) << "one box: " << ::testing::PrintToString(seen.Messages);
    for (const char* refusal : {"يجب تحديد المندوب", "يجب تحديد الفرع", "يجب تحديد الوثيقه"})
        EXPECT_NE(seen.Messages[0].find(prmLangs::_(refusal)), std::string::npos) << refusal;
    EXPECT_TRUE(stillNew) << "the screen stays on the new order";
    EXPECT_EQ(Psql("select count(*) from \"Orders\" where \"OrdMuniment\" = " + std::to_string(seen.Kind)), "0\n");
}

// The tax period on the whole screen: a sale request kind of monthly tax
// periods, and an order dated two months back saved on its screen.
// The screen's edit is refused, told so; its delete is not let through
// either, and the order stays as it was stored.
TEST_P(TorderplugOrdersWalkTest, AnOrderOfAClosedTaxPeriodIsNeitherEditedNorDeleted) {
    const orderplugtest::TWalkCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    TOowSeen seen;
    std::vector<std::string> onEdit, onDelete;
    bool browsing = false;
    const TDateTime day = rtl::IncMonth(rtl::Date(), -2);
    const bool ran = RunClient([&](TvqeMainForm& main) {
        const stpwtest::TFirstSaleData data = orderplugtest::TypeSaleData(main, &seen.Customer);
        ASSERT_TRUE(data.Complete());
        TstcBaseBillMuniment* kind = stpwtest::FirstKind("ordSaleRequest");
        ASSERT_NE(kind, nullptr);
        seen.Kind = kind->ID();
        kind->SetTaxPeriod(1);
        kind->Save();
        TCustomOrdersForm* form = orderplugtest::TypeNewOrder(main, "ordSaleRequest", "TorderplugRequestsForm",
                                                              data.Warehouse, {{"101", "1", "115"}});
        ASSERT_NE(form, nullptr);
        auto* date = dynamic_cast<TprmCustomDateEdit*>(stpwtest::Named(*form, "DateEdit"));
        ASSERT_NE(date, nullptr);
        date->SetAsDate(day);
        vqetest::WalkSettle();
        seen.Messages = stpwtest::SaveDocument(*form, *Boxer.Boxer);
        seen.Order = form->DBState() == dbsBrowse ? form->ID() : 0;
        if (seen.Order != 0) {
            Boxer.Boxer->Messages.clear();
            form->PostDBMessage(TprmDBForm::CM_DBEDIT);
            vqetest::WalkSettle();
            onEdit = Boxer.Boxer->Messages;
            Boxer.Boxer->Messages.clear();
            form->PostDBMessage(TprmDBForm::CM_DBDELETE);
            vqetest::WalkSettle();
            onDelete = Boxer.Boxer->Messages;
            browsing = form->DBState() == dbsBrowse;
        }
        if (form->DBState() != dbsBrowse) stpwtest::DropDocument(*form);
        form->Close();
        vqetest::WalkSettle();
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_EQ(seen.Messages, std::vector<std::string>{}) << "a new order of an earlier period is saved";
    ASSERT_NE(seen.Order, 0);
    const std::string refusal = prmLangs::_(std::string(ordDBForms::MsgErrTaxPeriod));
    EXPECT_NE(std::find(onEdit.begin(), onEdit.end(), refusal), onEdit.end()) << ::testing::PrintToString(onEdit);
    // A new firm allows no document to be deleted (its option
    // "aoptMunAllowDelete" is off), so the delete stops before the tax
    // period is asked, and the user is told so; the period's refusal of a
    // delete is the order form's rule tested apart (ordDBFormsTaxPeriod).
    const std::string notAllowed = prmLangs::_("screens->msgMunDeleteNotAllowed");
    EXPECT_EQ(onDelete, std::vector<std::string>{notAllowed});
    EXPECT_EQ(notAllowed, c.RightToLeft ? "حذف المستندات غير مسموح في خيارات المنشأة"
                                        : "The firm's options do not allow deleting documents");
    EXPECT_TRUE(browsing) << "the screen stays on the stored order";
    EXPECT_EQ(Psql("select concat_ws('|', count(*), min(\"OrdDate\")::date = '" +
                   rtl::FormatDateTime("yyyy-mm-dd", day) +
                   "') from \"Orders\" where \"OrdID\" = " + std::to_string(seen.Order)),
              "1|t\n")
        << "the order stays, dated as typed";
}

INSTANTIATE_TEST_SUITE_P(Languages, TorderplugOrdersWalkTest,
                         ::testing::Values(orderplugtest::cArabic, orderplugtest::cEnglish),
                         orderplugtest::WalkCaseName);

} // namespace
