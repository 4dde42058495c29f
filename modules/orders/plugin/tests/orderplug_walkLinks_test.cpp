// The order screen's side panel and its commands as a new firm's
// administrator meets them, and the refusals of a save: the firm database
// the client's first start makes, every plug-in beside the program. A sale
// request's panel lists its tools in their order, each enabled as the state
// allows; its discount link spreads a typed discount over the lines and its
// end-date link sets and clears the order's end date. A discount over the
// user's limit warns an administrator, who may save it anyway; a transfer
// dictate names the warehouse its lines go to; a line's stock under the grid leaves out what open sale orders still
// have to deliver. psql reads what was stored.
#include "modules/orders/plugin/tests/orderplugWalkTesting.h"

#include "modules/orders/records/ordClasses.h"

#include "modules/stock/agent/stcClassesAgent.h"

#include "modules/accounting/dialogs/PayJournal.h"

#include "modules/accounting/kinds/vqaClassesActions.h"

#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/controls/prmLabelControl.h"
#include "framework/engines/prmLangs.h"

#include "platform/rtl/rtlFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class TorderplugLinksWalkTest : public orderplugtest::TOrdersWalk {
protected:
    // The panel entry of vCaption as the walk expects it: translated, then
    // " +" when enabled or " -" when not.
    static std::string Entry(const std::string& vCaption, bool vEnabled) {
        return prmLangs::_(vCaption) + (vEnabled ? " +" : " -");
    }
    // Clicks the shown link of caption vCaption; false when it is not shown.
    static bool Click(TCustomOrdersForm& vForm, const std::string& vCaption) {
        TToolLink* link = stpwtest::ShownLink(vForm, vCaption);
        if (link == nullptr) return false;
        link->Click();
        vqetest::WalkSettle();
        return true;
    }
};

// Whether vWanted stand in vShown in their order (others may stand between).
bool OlwInOrder(const std::vector<std::string>& vShown, const std::vector<std::string>& vWanted) {
    auto at = vShown.begin();
    for (const std::string& wanted : vWanted) {
        at = std::find(at, vShown.end(), wanted);
        if (at == vShown.end()) return false;
        ++at;
    }
    return true;
}

// A sale request of two lines (2 of material "101" and 3 of "102", both at
// 100) typed on its screen; its discount link given "10%#" spreads 10 % of
// the amounts before tax over the lines (20 and 30) before the save, which
// the line discounts' warning lets through when ignored. The saved order's
// panel in browse and in edit; its end-date link asked twice (Yes): set,
// then cleared; in the edit, the discount link given a text that is no
// number spreads nothing, and "-25" takes 25 off the lines' totals.
TEST_P(TorderplugLinksWalkTest, ASaleRequestsPanelListsItsToolsAndItsDiscountAndEndDateLinksWork) {
    const orderplugtest::TWalkCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    std::vector<std::string> onNew, onBrowse, onEdit, asked;
    std::vector<std::string> saved, endDates;
    std::vector<Currency> spread;
    Int64 order = 0, sugar = 0;
    stpwtest::TFirstSaleData data;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        data = orderplugtest::TypeSaleData(main);
        ASSERT_TRUE(data.Complete());
        sugar = stpwtest::TypeMaterial(
            main, {"سكر ناعم", "102", "مواد غذائية", "حبة", "سعر التجزئة", "100", "6281000000026"});
        ASSERT_NE(sugar, 0);
        TCustomOrdersForm* form =
            orderplugtest::TypeNewOrder(main, "ordSaleRequest", "TorderplugRequestsForm", data.Warehouse,
                                        {{"101", "2", "100"}, {"102", "3", "100"}});
        ASSERT_NE(form, nullptr);
        onNew = orderplugtest::PanelShown(*form);
        {
            orderplugtest::TAnsweringScope answering(Boxer.Boxer);
            answering.Boxer->Inputs = {"10%#"};
            EXPECT_TRUE(Click(*form, "توزيع حسم")) << "the discount link of a new sale request";
            asked = answering.Boxer->Asked;
        }
        {
            orderplugtest::TAnsweringScope answering(Boxer.Boxer);
            answering.Boxer->Answer = mrIgnore;
            saved = stpwtest::SaveDocument(*form, *answering.Boxer);
        }
        order = form->DBState() == dbsBrowse ? form->ID() : 0;
        ASSERT_NE(order, 0) << ::testing::PrintToString(saved);
        onBrowse = orderplugtest::PanelShown(*form);
        (void)Picture(*form, "sale-request-panel");
        const std::string read =
            "select coalesce(\"OrdEndDate\" is not null, false) from \"Orders\" where \"OrdID\" = " +
            std::to_string(order);
        for (int i = 0; i < 2; ++i) {
            orderplugtest::TAnsweringScope answering(Boxer.Boxer);
            answering.Boxer->Answer = mrYes;
            EXPECT_TRUE(Click(*form, "تعديل تاريخ الانتهاء")) << "the end-date link of a saved order";
            endDates.push_back(Psql(read));
        }
        form->PostDBMessage(TprmDBForm::CM_DBEDIT);
        vqetest::WalkSettle();
        EXPECT_EQ(form->DBState(), dbsEdit);
        onEdit = orderplugtest::PanelShown(*form);
        EXPECT_EQ(orderplugtest::KeysShown(*form), std::vector<std::string>{});
        // While editing: a text that is no number spreads nothing; an amount
        // without marks, its sign dropped, comes off the lines' totals.
        if (TprmCustomColumn* total = form->ItemsGrid()->TotalCol) {
            const Currency before = total->Total();
            orderplugtest::TAnsweringScope answering(Boxer.Boxer);
            answering.Boxer->Inputs = {"خمسة"};
            EXPECT_TRUE(Click(*form, "توزيع حسم"));
            spread.push_back(before - total->Total());
            answering.Boxer->Inputs = {"-25"};
            EXPECT_TRUE(Click(*form, "توزيع حسم"));
            spread.push_back(before - total->Total());
        }
        if (form->DBState() != dbsBrowse) stpwtest::DropDocument(*form);
        form->Close();
        vqetest::WalkSettle();
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    for (const std::string& message : saved)
        EXPECT_EQ(message.find(prmLangs::_("تجاوز نسبة الحسم")), 0u) << "only the line discounts' warning: " << message;
    EXPECT_EQ(asked, std::vector<std::string>{prmLangs::_("ادخل قيمة الحسم و استخدم % للنسبة # قبل الضريبه")});

    EXPECT_TRUE(OlwInOrder(
        onNew, {prmLangs::_("ادوات"), Entry("msgSelectOrder", false), Entry("توزيع حسم", true), Entry("نموذج", true)}))
        << ::testing::PrintToString(onNew);
    EXPECT_TRUE(OlwInOrder(onBrowse, {prmLangs::_("ادوات"), Entry("msgSelectOrder", true), Entry("توزيع حسم", true),
                                      Entry("نموذج", false), Entry("حركه الطلبيات", true), Entry("سجل العمليات", true),
                                      Entry("توقيع الكتروني", true), Entry("تعديل تاريخ الانتهاء", true),
                                      Entry("السند", true), Entry("ادراج مواد", true), Entry("اختيار مواد", true),
                                      Entry("التقرير ...", true), Entry("حركه الفواتير", true)}))
        << ::testing::PrintToString(onBrowse);
    for (const char* absent : {"الارقام التسلسلية", "الاستحقاقات", "orders->msgMakeProdDictate"}) {
        const std::string caption = prmLangs::_(absent);
        EXPECT_TRUE(std::none_of(onBrowse.begin(), onBrowse.end(),
                                 [&caption](const std::string& vEntry) { return vEntry.rfind(caption, 0) == 0; }))
            << absent << " on a sale request";
    }
    EXPECT_TRUE(OlwInOrder(onEdit, {Entry("نموذج", true), Entry("حركه الطلبيات", false),
                                    Entry("تعديل تاريخ الانتهاء", false), Entry("السند", false)}))
        << ::testing::PrintToString(onEdit);

    EXPECT_EQ(endDates, (std::vector<std::string>{"t\n", "f\n"})) << "set, then cleared";
    EXPECT_EQ(spread, (std::vector<Currency>{Currency(), Currency(25)})) << "nothing for no number, then 25";
    EXPECT_EQ(Psql("select string_agg(concat_ws(':', \"OtmElement\", abs(\"OtmDiscount\")), '|' order by "
                   "\"OtmNumber\") from \"OrdItems\" "
                   "where \"OtmMaster\" = " +
                   std::to_string(order)),
              std::to_string(data.Material) + ":20|" + std::to_string(sugar) + ":30\n")
        << "10 % of 200 and of 300";
}

INSTANTIATE_TEST_SUITE_P(Languages, TorderplugLinksWalkTest,
                         ::testing::Values(orderplugtest::cArabic, orderplugtest::cEnglish),
                         orderplugtest::WalkCaseName);

// The refusals and kinds below hold in either language; they walk in Arabic.
class TorderplugSavesWalkTest : public TorderplugLinksWalkTest {};

// A discount limit of 10 % on the administrator's orders and a sale request
// of 2 at 100: a header discount just over 10 % of the lines warns him.
// Answered No, nothing is stored and the screen stays on the new order;
// answered Ignore, the order is saved with its discount.
TEST_P(TorderplugSavesWalkTest, AnAdministratorIsWarnedOfADiscountOverHisLimitAndMaySaveIt) {
    const vqetest::TStartLanguage language(GetParam().Language);
    const vqetest::TPluginAgents agents;
    std::vector<std::string> warned, saved;
    bool stillNew = false;
    Int64 order = 0;
    std::string discount;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        const stpwtest::TFirstSaleData data = orderplugtest::TypeSaleData(main, nullptr, false);
        ASSERT_TRUE(data.Complete());
        // The request's discount is booked on the kind's discount account.
        ASSERT_TRUE(orderplugtest::SetOrderKind(main, "ordSaleRequest",
                                                {nullptr, "إيرادات المبيعات", nullptr, nullptr, "إيرادات المبيعات"}));
        TstcAgent* stock = stcClasses::stcAgent();
        ASSERT_NE(stock, nullptr);
        stock->UserOptions.LimitDiscount = true;
        stock->UserOptions.DiscountRate = Currency(10);
        TCustomOrdersForm* form = orderplugtest::TypeNewOrder(main, "ordSaleRequest", "TorderplugRequestsForm",
                                                              data.Warehouse, {{"101", "2", "100"}});
        ASSERT_NE(form, nullptr);
        ASSERT_NE(form->ItemsGrid()->TotalCol, nullptr);
        // A hundredth over a tenth of what the lines total.
        const double total = form->ItemsGrid()->TotalCol->Total().ToDouble();
        discount = rtl::Format("%.2f", {total / 10 + 0.01});
        stpwtest::TypeInto(*form, "DiscountEdit", discount);
        {
            orderplugtest::TAnsweringScope answering(Boxer.Boxer);
            answering.Boxer->Answer = mrNo;
            warned = stpwtest::SaveDocument(*form, *answering.Boxer);
            stillNew = form->DBState() == dbsNew;
        }
        {
            orderplugtest::TAnsweringScope answering(Boxer.Boxer);
            answering.Boxer->Answer = mrIgnore;
            saved = stpwtest::SaveDocument(*form, *answering.Boxer);
            order = form->DBState() == dbsBrowse ? form->ID() : 0;
        }
        if (form->DBState() != dbsBrowse) stpwtest::DropDocument(*form);
        form->Close();
        vqetest::WalkSettle();
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    ASSERT_EQ(warned.size(), 1u) << ::testing::PrintToString(warned);
    EXPECT_NE(warned[0].find(prmLangs::_("تجاوز نسبة الحسم")), std::string::npos) << warned[0];
    EXPECT_TRUE(stillNew) << "answered No, the screen stays on the new order";
    ASSERT_NE(order, 0) << "answered Ignore, the order is saved: " << ::testing::PrintToString(saved);
    EXPECT_EQ(Psql("select concat_ws('|', count(*), min(\"OrdDiscount\")) from \"Orders\""), "1|-" + discount + "00\n")
        << "one order, its discount stored negative";
}

// A transfer dictate kind (added on the order kinds' screen) and a second
// warehouse typed in its card; in a second start of the client a dictate of
// 4 from the main warehouse to the second, saved from its screen of lines
// without prices. It (of direction 1) carries its 4 on the debit side, no
// amounts, names the warehouse they go to and carries no voucher. (The
// production dictate's screen is walked in orderplug_walkProduction_test.)
TEST_P(TorderplugSavesWalkTest, ATransferDictateNamesWhereItsLinesGoWithoutAmounts) {
    const vqetest::TStartLanguage language(GetParam().Language);
    const vqetest::TPluginAgents agents;
    stpwtest::TFirstSaleData data;
    Int64 second = 0;
    Integer transferKind = 0;
    const bool prepared = RunClient([&](TvqeMainForm& main) {
        data = orderplugtest::TypeSaleData(main);
        ASSERT_TRUE(data.Complete());
        if (TprmDBForm* card = stpwtest::OpenCard(main, "WarehousesCard", "TWarehousesCardForm")) {
            stpwtest::NewCard(*card, "مستودع فرع الدمام");
            EXPECT_TRUE(stpwtest::SaveCard(*card));
            second = card->ID();
            stpwtest::CloseCard(*card);
        }
        transferKind = orderplugtest::AddOrderKind(main, "ordTransDictate", "أمر تحويل مخزني", "", {});
    });
    ASSERT_TRUE(prepared) << "the main window never showed its menu";
    ASSERT_NE(second, 0);
    ASSERT_NE(transferKind, 0);
    std::vector<std::string> saved;
    bool destinationShown = true, dictateHasNoPrice = false;
    Int64 transfer = 0;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        TCustomOrdersForm* form = orderplugtest::TypeNewOrder(main, "ordTransDictate", "TorderplugDictatesForm",
                                                              data.Warehouse, {{"101", "4", "100"}});
        ASSERT_NE(form, nullptr);
        dictateHasNoPrice = form->ItemsGrid()->PriceCol == nullptr && form->ItemsGrid()->TotalCol == nullptr;
        TControl* destination = stpwtest::Named(*form, "ToWarehouseEdit");
        destinationShown = destination != nullptr && destination->Visible();
        stpwtest::DocumentEdit(*form, "ToWarehouseEdit").SetData(second);
        vqetest::WalkSettle();
        saved = stpwtest::SaveDocument(*form, *Boxer.Boxer);
        transfer = form->DBState() == dbsBrowse ? form->ID() : 0;
        (void)Picture(*form, "transfer-dictate-saved");
        if (form->DBState() != dbsBrowse) stpwtest::DropDocument(*form);
        form->Close();
        vqetest::WalkSettle();
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_TRUE(dictateHasNoPrice) << "a transfer dictate's lines have no price";
    EXPECT_TRUE(destinationShown) << "a transfer kind's screen shows where the lines go";
    EXPECT_EQ(saved, std::vector<std::string>{}) << "saved without a message";
    ASSERT_NE(transfer, 0);
    const auto header = [this](Int64 vOrder) {
        return Psql("select concat_ws('|', \"OrdMuniment\", \"OrdCurDebit\", \"OrdCurCredit\", \"OrdDebit\", "
                    "\"OrdCredit\", \"OrdWarehouse\", coalesce(\"OrdToWarehouse\", 0)) from \"Orders\" where "
                    "\"OrdID\" = " +
                    std::to_string(vOrder));
    };
    const std::string warehouse = std::to_string(data.Warehouse);
    EXPECT_EQ(header(transfer), std::to_string(transferKind) + "|0.0000|0.0000|0.0000|0.0000|" + warehouse + "|" +
                                    std::to_string(second) + "\n")
        << "no amounts";
    EXPECT_EQ(Psql("select concat_ws('|', trim_scale(\"OtmQnt\"), trim_scale(\"OtmDebit\"), trim_scale(\"OtmCredit\"), "
                   "\"OtmPrice\") from \"OrdItems\" where \"OtmMaster\" = " +
                   std::to_string(transfer)),
              "4|4|0|0\n")
        << "its 4 on the debit side";
    EXPECT_EQ(Psql("select count(*) from \"Vouchers\" where \"VouRefID\" = " + std::to_string(transfer)), "0\n")
        << "a dictate carries no voucher";
}

// The stock a line's material shows under the grid: material "101" has no
// stock, and shows none on the first sale request's line; once a sale
// request of 10 is saved, a line of it on the next order shows the 10 the
// open request still has to deliver taken off.
TEST_P(TorderplugSavesWalkTest, ALinesStockShowsWhatOpenSaleOrdersStillHaveToDeliver) {
    const vqetest::TStartLanguage language(GetParam().Language);
    const vqetest::TPluginAgents agents;
    std::string before, after, unit;
    std::vector<std::string> saved;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        const stpwtest::TFirstSaleData data = orderplugtest::TypeSaleData(main);
        ASSERT_TRUE(data.Complete());
        TCustomOrdersForm* form = orderplugtest::TypeNewOrder(main, "ordSaleRequest", "TorderplugRequestsForm",
                                                              data.Warehouse, {{"101", "10", "115"}});
        ASSERT_NE(form, nullptr);
        auto* info = dynamic_cast<TprmLabelControl*>(stpwtest::Named(*form, "InfoControl"));
        ASSERT_NE(info, nullptr) << "the screen's information labels";
        const auto stock = [info] {
            for (const TLabelItem* item : info->Items())
                if (item->LabelText() == prmLangs::_("MatBalance")) return item->Caption();
            return std::string();
        };
        TstcBaseGrid& grid = *form->ItemsGrid();
        before = stock();
        saved = stpwtest::SaveDocument(*form, *Boxer.Boxer);
        ASSERT_EQ(form->DBState(), dbsBrowse) << ::testing::PrintToString(saved);
        form->New();
        vqetest::WalkSettle();
        stpwtest::ChooseIn(*form, "AccEdit", orderplugtest::cCustomer);
        stpwtest::DocumentEdit(*form, "WarehouseEdit").SetData(data.Warehouse);
        vqetest::WalkSettle();
        grid.SetBilWarehouse(static_cast<Integer>(data.Warehouse));
        stpwtest::TypeCell(grid, 0, *grid.BtmElementCol, "101");
        stpwtest::TypeCell(grid, 0, *grid.QntCol, "1");
        after = stock();
        if (const TMatData* line = grid.ActiveMatData()) unit = line->UntName();
        (void)Picture(*form, "sale-request-stock");
        if (form->DBState() != dbsBrowse) stpwtest::DropDocument(*form);
        form->Close();
        vqetest::WalkSettle();
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_EQ(before, "") << "no stock and no open order: no stock label";
    EXPECT_EQ(after, "[ -10 ] " + unit) << "the open request's 10 taken off";
}

// Four receipt kinds added on the accounting kinds' screen, and the sale
// request kind given three of them (ticked on its payments page), its
// materials account and the production dictate kind the first log-in made
// (on its orders page). A saved sale request's panel shows the label
// "التسديد" and a link of each kind by its name, and a dictate of the order;
// the first kind's link opens the payment dialog, where the cash box is
// chosen and the order paid in full: the payment joins the panel as a notice
// under "الاشعارات", whose link opens the payment in its kind's screen. The
// dictate link makes none (no material has a production model) and opens
// nothing. Once the kind takes all four, one link "اختيار التسديد" in orange
// red chooses among them.
TEST_P(TorderplugSavesWalkTest, ASaleRequestLinksUpToThreePaymentKindsAndOffersAChoiceOfMore) {
    const vqetest::TStartLanguage language(GetParam().Language);
    const vqetest::TPluginAgents agents;
    const std::vector<std::string> names = {"سند قبض نقدي", "سند قبض شيك", "سند قبض تحويل", "سند قبض بطاقة"};
    std::vector<Integer> receipts;
    std::vector<std::string> three, paid, four, told;
    std::string payMessages, paymentShown;
    TColor chooseColor = clNone;
    Int64 dictate = -1, request = 0, payment = 0;
    Integer productionKind = 0;
    std::string ordersBefore, ordersAfter;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        const stpwtest::TFirstSaleData data = orderplugtest::TypeSaleData(main, nullptr, false);
        ASSERT_TRUE(data.Complete());
        TAccAgent* accounts = vqaClasses::AccAgent();
        ASSERT_NE(accounts, nullptr);
        (void)vqaClasses::SpeedInsertAccount(*accounts, "الصندوق الرئيسي", "1101", 0, 0, false);
        // The first receipt kind takes the cash in the main cash box.
        orderplugtest::TKindSettings cash;
        cash.Other = {{"TPaymentsMunPropsForm", "AccMoveEdit", "الصندوق الرئيسي"}};
        receipts = orderplugtest::AddKinds(main, "AccKinds", "DebitPayments", names, &cash);
        ASSERT_EQ(std::count(receipts.begin(), receipts.end(), 0), 0) << "the four receipt kinds were made";
        TstcBaseBillMuniment* production = stpwtest::FirstKind("ordProdDictate");
        ASSERT_NE(production, nullptr);
        productionKind = production->ID();
        orderplugtest::TKindSettings settings;
        settings.AccMaterial = "إيرادات المبيعات";
        settings.Orders = {{"ProdDictateMunimentEdit", production->Name()}};
        settings.Payments = {names[0], names[1], names[2]};
        ASSERT_TRUE(orderplugtest::SetOrderKind(main, "ordSaleRequest", settings));
        auto* kind = dynamic_cast<TCustomOrderMuniment*>(stpwtest::FirstKind("ordSaleRequest"));
        ASSERT_NE(kind, nullptr);
        EXPECT_EQ(kind->ProdDictateMuniment(), productionKind) << "the kind chosen on the orders page";
        EXPECT_EQ(kind->Payments(), "[" + std::to_string(receipts[0]) + "][" + std::to_string(receipts[1]) + "][" +
                                        std::to_string(receipts[2]) + "]")
            << "the three ticked on the payments page";

        TCustomOrdersForm* form = orderplugtest::TypeNewOrder(main, "ordSaleRequest", "TorderplugRequestsForm",
                                                              data.Warehouse, {{"101", "1", "115"}});
        ASSERT_NE(form, nullptr);
        const std::vector<std::string> saved = stpwtest::SaveDocument(*form, *Boxer.Boxer);
        ASSERT_EQ(form->DBState(), dbsBrowse) << ::testing::PrintToString(saved);
        request = form->ID();
        three = orderplugtest::PanelShown(*form);

        // The first kind's link: the payment dialog, the cash box chosen, paid in full.
        Boxer.Boxer->Messages.clear();
        bool dialogShown = false;
        vqetest::OnDialog<TPayJournalForm>([&](TPayJournalForm& Dialog) {
            dialogShown = true;
            (void)stpwtest::Picture(Dialog, std::string("orderplug-request-payment-") + GetParam().Suffix);
            Dialog.PayFullBtn.Click();
            if (Dialog.Visible() && Dialog.ModalResult() != mrOk) {
                ADD_FAILURE() << "the full payment did not close the dialog";
                Dialog.SetModalResult(mrCancel);
            }
        });
        EXPECT_TRUE(Click(*form, names[0] + "{$t-}")) << "the first payment kind's link";
        EXPECT_TRUE(dialogShown);
        payMessages = ::testing::PrintToString(Boxer.Boxer->Messages);
        bool alive = false;
        for (int i = 0; i < Application()->FormCount(); ++i)
            alive = alive || Application()->Forms(i) == form;
        ASSERT_TRUE(alive) << "the request's screen stays open: " << payMessages;
        paid = orderplugtest::PanelShown(*form);
        payment = std::stoll("0" + Psql("select coalesce(max(\"PayID\"), 0) from \"Payments\" where \"PayJournal\" = "
                                       "(select \"OrdJournal\" from \"Orders\" where \"OrdID\" = " +
                                       std::to_string(request) + ")"));
        (void)Picture(*form, "sale-request-paid");
        // The notice's link, the first under "الاشعارات", opens the payment in its kind's screen.
        bool notices = false;
        for (TControl* control : form->Links()) {
            if (auto* label = dynamic_cast<TTBXLabel*>(control)) notices = label->Caption() == prmLangs::_("الاشعارات");
            auto* link = dynamic_cast<TToolLink*>(control);
            if (!notices || link == nullptr) continue;
            link->Click();
            vqetest::WalkSettle();
            break;
        }
        for (int i = Application()->FormCount() - 1; i >= 0; --i)
            if (auto* shown = dynamic_cast<TprmDBForm*>(Application()->Forms(i));
                shown != nullptr && shown->Visible() && shown->ClassName() == "TPaymentsForm") {
                paymentShown = std::to_string(shown->ID());
                shown->Close();
                vqetest::WalkSettle();
                break;
            }

        // No material has a production model: the dictate link makes none.
        ordersBefore = Psql("select count(*) from \"Orders\"");
        Boxer.Boxer->Messages.clear();
        if (stpwtest::ShownLink(*form, "orders->msgMakeProdDictate") != nullptr) dictate = form->MakeProdDictateClick();
        vqetest::WalkSettle();
        told = Boxer.Boxer->Messages;
        ordersAfter = Psql("select count(*) from \"Orders\"");

        // The fourth kind ticked too: one choice among them.
        orderplugtest::TKindSettings all;
        all.Payments = {names[3]};
        ASSERT_TRUE(orderplugtest::SetOrderKind(main, "ordSaleRequest", all));
        form->BuildLinks(form->DBState());
        four = orderplugtest::PanelShown(*form);
        if (TToolLink* choose = stpwtest::ShownLink(*form, "اختيار التسديد")) chooseColor = choose->FontColor();
        form->Close();
        vqetest::WalkSettle();
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_TRUE(OlwInOrder(three, {prmLangs::_("التسديد"), names[0] + " +", names[1] + " +", names[2] + " +",
                                   Entry("orders->msgMakeProdDictate", true), Entry("التقرير ...", true)}))
        << ::testing::PrintToString(three);
    EXPECT_EQ(std::count(three.begin(), three.end(), names[3] + " +"), 0) << "a kind the order kind does not take";
    EXPECT_EQ(payMessages, "{}") << "paid without a message";
    ASSERT_NE(payment, 0) << "the payment was written against the request's journal";
    EXPECT_EQ(Psql("select concat_ws('|', \"PayMuniment\", trim_scale(\"PayValue\")) from \"Payments\" where "
                   "\"PayID\" = " +
                   std::to_string(payment)),
              std::to_string(receipts[0]) + "|115\n")
        << "the first kind pays what the request's journal owes";
    EXPECT_TRUE(OlwInOrder(paid, {prmLangs::_("الاشعارات")})) << ::testing::PrintToString(paid);
    EXPECT_EQ(paymentShown, std::to_string(payment)) << "the notice opened the payment in its kind's screen";
    EXPECT_EQ(dictate, 0) << "no material has a production model";
    EXPECT_EQ(told, std::vector<std::string>{}) << "nothing made is no error";
    EXPECT_EQ(ordersAfter, ordersBefore) << "nothing written";
    EXPECT_TRUE(OlwInOrder(four, {Entry("اختيار التسديد", true)})) << ::testing::PrintToString(four);
    EXPECT_EQ(std::count(four.begin(), four.end(), prmLangs::_("التسديد")), 0) << ::testing::PrintToString(four);
    EXPECT_EQ(chooseColor, ordDBForms::SelectPaymentsColor) << "orange red";
}

INSTANTIATE_TEST_SUITE_P(Arabic, TorderplugSavesWalkTest, ::testing::Values(orderplugtest::cArabic),
                         orderplugtest::WalkCaseName);

} // namespace
