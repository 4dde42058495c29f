// Instalment plans in the client as a new user meets them: the firm database
// its first start makes, the reference data typed into the cards, a way of
// four monthly dues typed on the instalment ways' card; then the instalment
// plans' entry in the stock menu's documents group opens its screen, where
// the way is picked and "خطة تقسيط جديدة" opens the new-entitlement dialog:
// the customer, the value and the down payment typed, the planned dues shown,
// OK. The plan's first due falls due today and gets its receipt at once; the
// open dues are listed and one more is ticked and given its receipt. psql
// reads the plan, its dues, their receipts and vouchers back. Arabic (right
// to left) and English (left to right), each language's case starting the
// client again.
#include "modules/stock/plugin/tests/stockplugDocumentsTesting.h"
#include "modules/stock/forms/stcEnttNew.h"
#include "modules/stock/grids/stcGridsEntitlements.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesActions.h"
#include "modules/accounting/kinds/vqaClassesKinds.h"

#include "platform/toolkit/tkCheckBoxes.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <string>
#include <vector>

namespace {

struct TsdeCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    bool RightToLeft;
    const char* Suffix;
    const char* Caption;     // the plans' screen title: its entry's caption
    const char* WaysCaption; // the ways' card title
    const char* DialogCaption;
};

class TstockplugDocumentsEntitlementsTest : public stpwtest::TDocumentsWalkTest<TsdeCase> {};

// A plan of 1,150 with 250 down over the way's four monthly dues: 250 today,
// then 300 a month for three months. The first due is today's, so the plan's
// save makes its receipt (the way's payment kind, into its cash account, the
// customer credited); three dues stay open, earliest first; the first of them
// ticked gets its receipt of 300 and two stay open.
TEST_P(TstockplugDocumentsEntitlementsTest, APlanTypedThroughTheDialogWritesItsDuesAndEachDueItsReceipt) {
    const TsdeCase& c = GetParam();
    stpwtest::TFirstSaleData data;
    Integer customer = 0, cash = 0, receiptKind = 0;
    Int64 way = 0;
    std::string caption, waysCaption, dialogCaption;
    std::vector<Currency> planned;
    Integer plansListed = -1, duesShown = -1, openBefore = -1, openAfter = -1;
    Currency firstOpen;
    std::vector<std::string> shown;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        data = stpwtest::TypeFirstSaleData(main);
        ASSERT_TRUE(data.Complete());
        TAccAgent* accounts = vqaClasses::AccAgent();
        ASSERT_NE(accounts, nullptr);
        customer = vqaClasses::SpeedInsertAccount(*accounts, "مؤسسة النخيل للتجارة والمقاولات", "1201", 0, 0, false);
        cash = vqaClasses::SpeedInsertAccount(*accounts, "الصندوق الرئيسي", "1101", 0, 0, false);
        ASSERT_TRUE(customer != 0 && cash != 0);
        // The firm's payment kind that credits its account takes the dues in.
        auto* receipts = stpwtest::FirstKindAs<TCreditPaymentMuniment>("CreditPayments");
        ASSERT_NE(receipts, nullptr) << "the first log-in made the payment kind that credits its account";
        receiptKind = receipts->ID();
        receipts->SetAccMove(cash);
        receipts->Save();

        // The way, typed on its card.
        TprmDBForm* card = stpwtest::OpenCard(main, "EnttWaysCard", "TstockplugEnttWaysCardForm");
        ASSERT_NE(card, nullptr);
        waysCaption = card->Caption();
        stpwtest::NewCard(*card, "تقسيط شهري على أربعة أقساط");
        stpwtest::TypeInto(*card, "CountEdit", "4");
        stpwtest::TypeInto(*card, "IntervalEdit", "1 mon");
        stpwtest::DocumentEdit(*card, "MunimentEdit").SetData(receiptKind);
        (void)stpwtest::PictureDocument(*card, std::string("stockplug-enttways-") + c.Suffix, c.RightToLeft,
                                        waysCaption);
        ASSERT_TRUE(stpwtest::SaveCard(*card)) << "the way is saved";
        way = card->ID();
        stpwtest::CloseCard(*card);

        TTBCustomItem* entry = vqetest::WalkEntry(main.MenuBar()->Items(), "EntitlementsCard");
        ASSERT_NE(entry, nullptr) << "the instalment plans' entry";
        EXPECT_EQ(entry->Parent() != nullptr ? entry->Parent()->Caption() : std::string(), prmLangs::_("مستندات"))
            << "in the stock menu's documents group";
        entry->Click();
        TCustomForm* form = stpwtest::ShownScreen("TstockplugEntitlementsForm");
        ASSERT_NE(form, nullptr) << "the entry opened the instalment plans' screen";
        caption = form->Caption();
        auto* plans = dynamic_cast<TEntitlemnetsGrid*>(stpwtest::Named(*form, "PlansGrid"));
        auto* dues = dynamic_cast<TEnttItemsGrid*>(stpwtest::Named(*form, "DuesGrid"));
        auto* wayEdit = dynamic_cast<TWinControl*>(stpwtest::Named(*form, "WayEdit"));
        auto* newPlan = dynamic_cast<TButton*>(stpwtest::Named(*form, "NewBtn"));
        auto* showDues = dynamic_cast<TCustomCheckBox*>(stpwtest::Named(*form, "ShowDuesChk"));
        auto* makeDues = dynamic_cast<TButton*>(stpwtest::Named(*form, "CreateDuesBtn"));
        ASSERT_TRUE(plans != nullptr && dues != nullptr && wayEdit != nullptr && newPlan != nullptr &&
                    showDues != nullptr && makeDues != nullptr)
            << "the screen's grids, way, buttons and dues check box";
        stpwtest::ChooseIn(*wayEdit, "تقسيط شهري على أربعة أقساط");
        vqetest::OnDialog<TEnttNewForm>([&](TEnttNewForm& vDialog) {
            dialogCaption = vDialog.Caption();
            vDialog.AccEdit.SetData(customer);
            stpwtest::TypeKeys(vDialog.ValueEdit, "1150");
            stpwtest::TypeKeys(vDialog.FirstPayEdit, "250");
            // The dialog plans the dues a moment after the last key.
            QElapsedTimer waiting;
            waiting.start();
            while (vDialog.EntiGrid.GetEnttDataArr().size() != 4 && waiting.elapsed() < 5000)
                vqetest::WalkSettle();
            for (const TEnttData& due : vDialog.EntiGrid.GetEnttDataArr())
                planned.push_back(due.Value);
            (void)stpwtest::PictureDocument(vDialog, std::string("stockplug-enttnew-") + c.Suffix, c.RightToLeft,
                                            dialogCaption);
            vDialog.OKBtn.Click();
            // A refused OK leaves the dialog open: the walk fails and cancels it.
            QTimer::singleShot(3000, QCoreApplication::instance(), [] {
                if (TEnttNewForm* still = vqetest::ShownDialog<TEnttNewForm>()) {
                    ADD_FAILURE() << "the dialog refused its OK";
                    still->SetModalResult(mrCancel);
                }
            });
        });
        newPlan->Click();
        vqetest::WalkSettle();
        plansListed = plans->RowCount();
        duesShown = dues->RowCount();
        (void)stpwtest::PictureDocument(*form, std::string("stockplug-entitlements-") + c.Suffix, c.RightToLeft,
                                        caption);
        // The open dues, the earliest ticked and given its receipt.
        showDues->SetChecked(true);
        vqetest::WalkSettle();
        openBefore = plans->RowCount();
        ASSERT_GT(openBefore, 0);
        firstOpen = plans->ValueCol->ReadRowValue<Currency>(0);
        plans->SetCurCell(0, plans->SelectCol->VisibleIndex(), false, false);
        vqetest::WalkSettle();
        stpwtest::Key(*plans, Qt::Key_Space, " ");
        (void)stpwtest::PictureDocument(*form, std::string("stockplug-entitlements-dues-") + c.Suffix, c.RightToLeft,
                                        caption);
        makeDues->Click();
        vqetest::WalkSettle();
        openAfter = plans->RowCount();
        shown = Boxer.Boxer->Messages;
        form->Close();
        vqetest::WalkSettle();
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_EQ(caption, c.Caption);
    EXPECT_EQ(waysCaption, c.WaysCaption);
    EXPECT_EQ(dialogCaption, c.DialogCaption);
    EXPECT_EQ(shown, std::vector<std::string>{}) << "no message was shown";
    EXPECT_EQ(planned, (std::vector<Currency>{Currency(250), Currency(300), Currency(300), Currency(300)}))
        << "the dues the dialog planned";
    EXPECT_EQ(plansListed, 1) << "the new plan is listed";
    EXPECT_EQ(duesShown, 4) << "its four dues under it";
    EXPECT_EQ(openBefore, 3) << "today's due was collected when the plan was saved";
    EXPECT_EQ(firstOpen, Currency(300));
    EXPECT_EQ(openAfter, 2) << "the ticked due was collected";

    const auto n = [](Int64 vID) { return std::to_string(vID); };
    EXPECT_EQ(Psql("select \"EntwName\", \"EntwMuniment\", \"EntwCount\", \"EntwInterval\", \"EntwIsManual\" from "
                   "\"EnttWays\""),
              "تقسيط شهري على أربعة أقساط|" + n(receiptKind) + "|4|1 mon|f\n")
        << "the way as typed on its card";
    const std::string head = Sql("select \"EnttID\" from \"Entitlements\" where \"EnttParent\" = 0");
    EXPECT_EQ(Psql("select \"EnttWay\", \"EnttAccount\", \"EnttCount\", \"EnttCurDebit\", \"EnttCurCredit\", "
                   "\"EnttDate\"::date = current_date from \"Entitlements\" where \"EnttParent\" = 0"),
              n(way) + "|" + n(customer) + "|4|1150.0000|0.0000|t\n")
        << "the plan's head: its way, customer, four dues and value, from today";
    EXPECT_EQ(Psql("select \"EnttCurDebit\", \"EnttCount\", \"EnttAccount\", \"EnttDate\"::date = (current_date + "
                   "(row_number() over (order by \"EnttID\") - 1) * interval '1 mon')::date from \"Entitlements\" "
                   "where \"EnttParent\" = " +
                   head + " order by \"EnttID\""),
              "250.0000|1|" + n(customer) + "|t\n300.0000|1|" + n(customer) + "|t\n300.0000|1|" + n(customer) +
                  "|t\n300.0000|1|" + n(customer) + "|t\n")
        << "the dues: today's down payment, then one a month";
    EXPECT_EQ(Psql("select d.\"EntdDueMuniment\", p.\"PayMuniment\", p.\"PayAccount\", p.\"PayAccMove\", "
                   "p.\"PayValue\" from \"EnttDues\" d join \"Payments\" p on p.\"PayID\" = d.\"EntdDueID\" order by "
                   "d.\"EntdID\""),
              n(receiptKind) + "|" + n(receiptKind) + "|" + n(customer) + "|" + n(cash) + "|250.0000\n" +
                  n(receiptKind) + "|" + n(receiptKind) + "|" + n(customer) + "|" + n(cash) + "|300.0000\n")
        << "the two collected dues, each with its receipt from the customer into the cash";
    EXPECT_EQ(
        Psql("select i.\"ItmAccount\", i.\"ItmDebit\", i.\"ItmCredit\" from \"VouItems\" i join \"Vouchers\" v on "
             "v.\"VouID\" = i.\"ItmMaster\" join \"Payments\" p on p.\"PayID\" = v.\"VouRefID\" and "
             "p.\"PayMuniment\" = v.\"VouMuniment\" order by p.\"PayID\", i.\"ItmNumber\""),
        n(cash) + "|250|0\n" + n(customer) + "|0|250\n" + n(cash) + "|300|0\n" + n(customer) + "|0|300\n")
        << "the receipts' vouchers: the cash in, the customer credited";
}

INSTANTIATE_TEST_SUITE_P(Languages, TstockplugDocumentsEntitlementsTest,
                         ::testing::Values(TsdeCase{"", true, "rtl", "خطط التقسيط", "طرق التقسيط", "جديد"},
                                           TsdeCase{"English", false, "ltr", "Instalment plans", "Instalment ways",
                                                    "New"}),
                         stpwtest::CaseSuffix<TsdeCase>);

} // namespace
