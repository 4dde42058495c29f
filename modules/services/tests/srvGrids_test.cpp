// The services grids on a firm database of the test PostgreSQL: a service's
// expense split keeping one amount kind a row, a bill's expense lines with
// their totals and the bill's own account, the descriptors a service asks
// for and a bill's descriptor values in the service's order, and the bill
// lines grid drawn in both reading directions with the language store
// loaded.
#include "modules/services/srvClassesWriter.h"
#include "modules/services/srvDBCtrls.h"
#include "modules/services/srvGrids.h"
#include "modules/services/tests/srvSessionFirm.h"

#include "modules/accounting/kinds/vqaClassesKinds.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesFormulas.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkForms.h"

#include "testing/kvScopedUserFolders.h"
#include "testing/kvTempDir.h"

#include <QImage>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The font library keeps its pattern caches until the process ends, which the
// leak checker would report after a grid is drawn.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer finds this function by its unmangled name, hence the C linkage. The pattern
    // leaves out leaks whose allocation stack passes through the font library; others are still
    // reported.
    return "leak:libfontconfig.so\n";
}

namespace {

using srvtest::Money;
using vqetest::Exec;

// Adds to the session fixture what several grid tests share: the parameters a bill's grids are
// read and written with, the stored expense lines as one string, and the validator's errors.
class TSrvGridsTest : public srvtest::TSrvSessionTest {
protected:
    // The bill's parameters the grids read.
    static std::shared_ptr<IMiscParams> BillParams(Integer vAccount, Integer vService) {
        // The grids get the account and the service from here and not from the stored bill, so a
        // test passes the same pair when it writes a bill's lines and when it reads them back.
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->AddValue("SbilAccount", TValue::From(vAccount));
        params->AddValue("SbilService", TValue::From(vService));
        return params;
    }
    // The stored expense lines of bill vID as "number:account:benefit:total".
    std::string BillLines(Int64 vID) {
        // concat_ws leaves nulls out, so without coalesce a line with no account would lose a
        // field and the rest would move up: "1:901:7.0000" in place of "1:0:901:7.0000".
        return Sql("select string_agg(concat_ws(':', \"SlaeNumber\", coalesce(\"SlaeAccount\", 0), "
                   "coalesce(\"SlaeAccBenefit\", 0), \"SlaeTotal\"), ' ' order by \"SlaeNumber\") from "
                   "\"SbilAccExpense\" where \"SlaeMaster\" = " +
                   std::to_string(vID));
    }
    // Empties the shared validator after reading it, so each call returns only the errors added
    // since the one before.
    std::vector<std::string> Errors() {
        std::vector<std::string> result;
        // Entries of other kinds are not returned, but the clearing below drops them too.
        for (const TprmValidateItem* item : *prmEngines::Validator())
            if (item->Kind() == vkError) result.push_back(item->Msg());
        prmEngines::Validator()->Clear();
        return result;
    }
};

TEST_F(TSrvGridsTest, AServicesSplitKeepsOneAmountKindARowAndIsNumberedFromOne) {
    auto grid = rtl::New<TsrvAccExpenseGrid>();
    // Columns read and write the active row, so the row is chosen before its cells are touched.
    grid->SetActiveRow(0);
    grid->AccountCol->SetDataInfo(904, "مصروف قطع الغيار");
    // The three amounts are set in turn so that each has an earlier one to clear. The row ends
    // with the rate of 7.5 alone, which is what the stored row shows further down.
    grid->RateCol->SetAsCurrency(Money("5"));
    grid->ValueCol->SetAsCurrency(Money("12.5"));
    EXPECT_EQ(grid->RateCol->AsCurrency(), Currency()) << "a value clears the rate";
    grid->PriceCol->SetAsCurrency(Money("2"));
    EXPECT_EQ(grid->ValueCol->AsCurrency(), Currency()) << "a price clears the value";
    grid->RateCol->SetAsCurrency(Money("7.5"));
    EXPECT_EQ(grid->PriceCol->AsCurrency(), Currency()) << "a rate clears the price";
    grid->SetActiveRow(1);
    // This row names only a beneficiary and no account; with an amount it still passes validation.
    grid->AccBenefitCol->SetDataInfo(905, "مخزون قطع الغيار");
    grid->ValueCol->SetAsCurrency(Money("922337203685477.5807"));
    grid->InitPostValidators();
    EXPECT_TRUE(Errors().empty());

    // The service already has a stored split. It is removed first, so the query below sees only
    // the grid's rows.
    Exec(*Admin, "delete from \"SrvAccExpense\" where \"SaceMaster\" = 31");
    grid->SetModified(true);
    grid->WriteGrid(31, prmClasses::MakeParams());
    Commit();
    // The fields are number, account, beneficiary, rate, value and price. Grid rows 0 and 1 are
    // stored as numbers 1 and 2, and an account left empty shows as 0.
    EXPECT_EQ(Sql("select string_agg(concat_ws(':', \"SaceNumber\", coalesce(\"SaceAccount\", 0), "
                  "coalesce(\"SaceAccBenefit\", 0), \"SaceRate\", \"SaceValue\", \"SacePrice\"), ' ' order by "
                  "\"SaceNumber\") from \"SrvAccExpense\" where \"SaceMaster\" = 31"),
              "1:904:0:7.5000:0.0000:0.0000 2:0:905:0.0000:922337203685477.5807:0.0000");

    // A second grid, so the values checked come from the table and not from the first grid's
    // cells.
    auto again = rtl::New<TsrvAccExpenseGrid>();
    again->ReadGrid(31, prmClasses::MakeParams());
    ASSERT_GE(again->RowCount(), 2);
    again->SetActiveRow(0);
    EXPECT_EQ(again->AccountCol->AsData64(), 904);
    EXPECT_EQ(again->RateCol->AsCurrency(), Money("7.5"));
    again->SetActiveRow(1);
    EXPECT_EQ(again->ValueCol->AsCurrency(), Currency::MaxValue()) << "the edge of money's range read back exactly";

    // A row with an account and no amount is refused.
    again->SetActiveRow(2);
    // The two rows read back are valid, so this third one must account for the single error
    // expected below.
    again->AccountCol->SetDataInfo(904, "مصروف قطع الغيار");
    again->InitPostValidators();
    const std::vector<std::string> errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    // Tests for a prefix, since the message may go on with details after the translated text.
    EXPECT_EQ(errors[0].rfind(prmLangs::_("services->msgInvalidValue"), 0), 0u);
}

TEST_F(TSrvGridsTest, ABillsLinesFollowItsQuantityAndTotalAndStandForItsAccountWhenEmpty) {
    auto grid = rtl::New<TsrvBillAccExpenseGrid>();
    // Quantity and pre-total are given before the service is loaded, as the lines' totals are
    // worked out from them: 10 % of 100 is 10, and 2.5 times 4 is 10.
    grid->SrvQnt = Money("4");
    grid->SrvTotal = Money("100");
    grid->LoadService(31);
    ASSERT_GE(grid->RowCount(), 2);
    grid->SetActiveRow(0);
    EXPECT_EQ(grid->TotalCol->AsCurrency(), Money("10")) << "10 % of the pre-total";
    grid->SetActiveRow(1);
    EXPECT_EQ(grid->TotalCol->AsCurrency(), Money("10")) << "2.5 a unit of 4";
    // The new quantity is 2 and the new pre-total 50. The rate and the unit price stay, so the
    // totals become 10 % of 50 = 5 and 2.5 times 2 = 5.
    grid->UpdatePrices(Money("2"), Money("50"));
    grid->SetActiveRow(0);
    EXPECT_EQ(grid->TotalCol->AsCurrency(), Money("5"));
    grid->SetActiveRow(1);
    EXPECT_EQ(grid->TotalCol->AsCurrency(), Money("5"));

    // A total typed goes back to the line's own amount kind.
    grid->SetActiveRow(0);
    // The line is held by a rate, so the typed total is turned back into one: 20 of 50 is 40 %.
    grid->TotalCol->SetAsCurrency(Money("20"));
    EXPECT_EQ(grid->RateCol->AsCurrency(), Money("40"));
    grid->SetActiveRow(1);
    // This line is held by a unit price, so the total is divided by the quantity: 7 / 2 = 3.5.
    grid->TotalCol->SetAsCurrency(Money("7"));
    EXPECT_EQ(grid->PriceCol->AsCurrency(), Money("3.5"));
    // With a pre-total of 0 no rate can be worked out from a total, as that would divide by zero.
    // The 9 typed below therefore leaves the 40 % as it was.
    grid->UpdatePrices(Money("2"), Currency());
    grid->SetActiveRow(0);
    grid->TotalCol->SetAsCurrency(Money("9"));
    EXPECT_EQ(grid->RateCol->AsCurrency(), Money("40")) << "a pre-total of 0 changes no rate";

    // A value typed clears the rate and becomes the total.
    grid->ValueCol->SetAsCurrency(Money("6"));
    EXPECT_EQ(grid->RateCol->AsCurrency(), Currency());
    EXPECT_EQ(grid->TotalCol->AsCurrency(), Money("6"));
    grid->NoteCol->SetAsString("قطع غيار المكيف — الدور الثاني");

    // Written for bill account 901: the empty beneficiary of the second line
    // is the bill's account, and reads back empty.
    const Int64 bill = Agent->WriteSrvBill(Bill());
    // The account given here, 901, is what the second line's empty beneficiary is stored as.
    grid->WriteGrid(bill, BillParams(901, 31));
    Commit();
    // A bill's lines are numbered from 0, unlike a service's split, which starts at 1. The first
    // line keeps its own beneficiary, 905.
    EXPECT_EQ(BillLines(bill), "0:904:905:6.0000 1:905:901:7.0000");
    auto again = rtl::New<TsrvBillAccExpenseGrid>();
    // Read with the same account as it was written with: a beneficiary equal to it is shown empty,
    // and 905 on the other line would not be.
    again->ReadGrid(bill, BillParams(901, 31));
    again->SetActiveRow(1);
    EXPECT_EQ(again->AccountCol->AsData64(), 905);
    EXPECT_EQ(again->AccBenefitCol->AsData64(), 0) << "the bill's own account is shown empty";
    again->SetActiveRow(0);
    EXPECT_EQ(again->NoteCol->AsString(), "قطع غيار المكيف — الدور الثاني");
    EXPECT_EQ(again->TotalCol->AsCurrency(), Money("6"));
    again->SetModified(true);
    // Writes the row whose beneficiary is now shown empty. The stored lines must come out
    // unchanged, so reading and saving a bill again does not lose the account.
    again->WriteGrid(bill, BillParams(901, 31));
    Commit();
    EXPECT_EQ(BillLines(bill), "0:904:905:6.0000 1:905:901:7.0000") << "written back with the bill's account";

    // The writer takes the rows as they are shown.
    TsrvData writer(31);
    again->WriteExpenses(writer);
    // Unlike the stored lines, the writer's items keep the beneficiary at 0; the bill's account is
    // not filled in here.
    ASSERT_EQ(writer.Count(), 2);
    EXPECT_EQ(writer.Items(1)->AccBenefit(), 0);
    EXPECT_EQ(writer.Items(1)->Total(), Money("7"));
}

TEST_F(TSrvGridsTest, AServicesDescriptorsAreStoredOnceAndABillsComeInTheServicesOrder) {
    Exec(*Admin, "insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\", \"DscGuids\") values "
                 "(61, 'الساعات', 0, '{Services}'), (62, 'المساحة', 0, '{Services}'), "
                 "(63, 'نوع المكيف', 100, '{Services}'), (64, 'رقم أمر العمل', 0, '{Services}')");
    // The list entry 7 belongs to descriptor 63, so a stored value of 7 for it can be shown by
    // name further down.
    Exec(*Admin, "insert into \"DscLists\" (\"DclID\", \"DclName\", \"DclDescriptor\") values (7, 'مركزي', 63)");
    auto grid = rtl::New<TsrvDescriptorsGrid>();
    // Descriptor 62 is entered in rows 0 and 2, and the order differs from that of the ids, so
    // that sorting by id would show.
    for (const auto& [row, id, name] : {std::tuple{0, 62, "المساحة"}, std::tuple{1, 61, "الساعات"},
                                        std::tuple{2, 62, "المساحة"}, std::tuple{3, 63, "نوع المكيف"}}) {
        grid->SetActiveRow(row);
        grid->DescriptorCol->SetDataInfo(id, name);
    }
    grid->SetModified(true);
    grid->WriteGrid(31, prmClasses::MakeParams());
    Commit();
    // The repeated row is left out and the numbers close up behind it: descriptor 63 stood in the
    // fourth row but is stored as number 3.
    EXPECT_EQ(Sql("select string_agg(\"SdscNumber\" || ':' || \"SdscDescriptor\", ' ' order by \"SdscNumber\") "
                  "from \"SrvDescriptors\" where \"SdscMaster\" = 31"),
              "1:62 2:61 3:63")
        << "a descriptor twice is stored once";
    std::unique_ptr<TprmFormula> formula = grid->CreateFormula();
    // A formula refers to a descriptor as DSC followed by its id.
    EXPECT_NE(formula->Variables().Find("DSC62"), nullptr);

    // A new bill: the service's descriptors, empty, in its order.
    auto fresh = rtl::New<TsrvBillDescriptorsGrid>();
    // With -1 there is no saved bill to read values from, so the rows come from the service named
    // in the parameters.
    fresh->ReadGrid(-1, BillParams(901, 31));
    std::vector<Integer> order;
    // Rows with descriptor 0 name none and are skipped.
    for (const TvqeDscValueRow& row : fresh->ValueRows())
        if (row.Descriptor != 0) order.push_back(row.Descriptor);
    EXPECT_EQ(order, (std::vector<Integer>{62, 61, 63}));

    // A saved bill with values, one of a descriptor the service no longer asks for.
    const Int64 bill = Agent->WriteSrvBill(Bill());
    // The values are stored in the order 64, 61, 63, and 62 has none, so the service's order in
    // the result cannot come from the stored numbers.
    Exec(*Admin, "insert into \"DscData\" (\"DscdGuid\", \"DscdVersion\", \"DscdID\", \"DscdNumber\", "
                 "\"DscdDescriptor\", \"DscdValue\") values ('SrvBills', 0, " +
                     std::to_string(bill) + ", 0, 64, 'WO-77'), ('SrvBills', 0, " + std::to_string(bill) +
                     ", 1, 61, '12.5'), ('SrvBills', 0, " + std::to_string(bill) + ", 2, 63, '7')");
    auto saved = rtl::New<TsrvBillDescriptorsGrid>();
    saved->ReadGrid(bill, BillParams(901, 31));
    std::vector<std::string> rows;
    for (const TvqeDscValueRow& row : saved->ValueRows())
        if (row.Descriptor != 0) rows.push_back(std::to_string(row.Descriptor) + "=" + row.Text);
    // Descriptor 62 still gets its row with an empty text, and the stored 7 is shown as the name
    // of its list entry. 64 is not among the service's descriptors but is kept, so its value is
    // not lost from view.
    EXPECT_EQ(rows, (std::vector<std::string>{"62=", "61=12.5", "63=مركزي", "64=WO-77"}))
        << "the service's order, a list value by its name, the bill's own last";
    std::unique_ptr<TprmFormula> values = saved->CreateFormula();
    ASSERT_NE(values->Variables().Find("DSC61"), nullptr);
}

TEST_F(TSrvGridsTest, TheServicesEditOffersClassZeroUnlessToldAndTheTypeBoxItsDirections) {
    // Gives one service a class other than 0, and the edit must still start at class 0.
    Exec(*Admin, "update \"Services\" set \"SrvClass\" = 2 where \"ElmID\" = 33");
    TServicesEdit edit;
    EXPECT_EQ(edit.SrvClass(), 0);
    TSrvTypeBox box;
    // Fills the box. The tags checked below, 1 and then -1, are the two values the tests use for a
    // service's direction.
    box.RebuildItems();
    ASSERT_EQ(box.Items()->Count(), 2);
    EXPECT_EQ(box.Items()->Items(0)->Tag(), 1);
    EXPECT_EQ(box.Items()->Items(1)->Tag(), -1);
    // Changing the setting rebuilds the items by itself, with no further call, and puts the extra
    // item before the two directions.
    box.SetShowNone(true);
    ASSERT_EQ(box.Items()->Count(), 3);
    EXPECT_EQ(box.Items()->Items(0)->Name(), "srvTypeNone");
    box.SetShowNone(false);
    EXPECT_EQ(box.Items()->Count(), 2) << "rebuilt from empty";
}

// The bill's lines as the bill form shows them, in Arabic (right to left)
// and English (left to right), the language chosen and loaded as the user
// does.
TEST_F(TSrvGridsTest, ABillsLinesAreDrawnInBothReadingDirections) {
    // Both folders are made once for the two cases and outlive the loop.
    const kvtest::ScopedUserFolders user;
    const kvtest::TempDir pictures;
    const struct {
        const char* Language;
        TBiDiMode Mode;
        const char* Picture;
    } cases[] = {{"Arabic", bdRightToLeft, "srv-bill-lines-rtl.png"},
                 {"English", bdLeftToRight, "srv-bill-lines-ltr.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Language);
        // The order matters: the start language is chosen first, loading the languages then sets
        // the application's reading direction, and only after that is the grid made, so that its
        // titles and layout follow the language.
        const vqetest::TStartLanguage language(c.Language);
        (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(user.Dir));
        // Fatal, as the picture and the column positions below mean nothing in the wrong
        // direction.
        ASSERT_EQ(Application()->BiDiMode(), c.Mode);
        auto grid = rtl::New<TsrvBillAccExpenseGrid>();
        grid->SetBiDiMode(Application()->BiDiMode());
        grid->SrvQnt = Money("4");
        grid->SrvTotal = Money("100");
        grid->LoadService(31);
        grid->SetActiveRow(0);
        grid->NoteCol->SetAsString("قطع غيار");
        // The grid needs a size before it is drawn and before its cells are measured.
        grid->SetBounds(0, 0, 760, 120);
        const QImage image = grid->Grab().convertToFormat(QImage::Format_RGB32);
        vqetest::SavePicture(image, pictures, c.Picture);
        // Cells are addressed by a column's place among the visible ones, so it is asked for and
        // not assumed.
        const TRect account = grid->GetCellRect(0, grid->AccountCol->VisibleIndex());
        const TRect total = grid->GetCellRect(0, grid->TotalCol->VisibleIndex());
        // Compares two truths, so one line serves both cases: left to right the account lies left
        // of the total, right to left it must not.
        EXPECT_EQ(account.Left < total.Left, c.Mode == bdLeftToRight) << "the account column comes first";
        // The Arabic text is the key looked up in both languages, so the title must match its
        // translation in each.
        EXPECT_EQ(grid->TotalCol->Title(), prmLangs::_("الاجمالي"));
    }
}

} // namespace

namespace {

// Unsettled service bills, each with the kind its service's direction takes;
// a payment group written from the grid carries each bill's tax rate and
// dealer.
TEST_F(TSrvGridsTest, ThePayGridListsUnsettledBillsWithTheKindTheirServiceTakes) {
    Exec(*Admin, "insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (900, 'الصندوق'), (906, 'مؤسسة النخيل'), "
                 "(907, 'المندوب سالم')");
    // Direction -1 makes this service an expense, so its bills take the payment kind, while those
    // of service 31 take the receipt kind.
    Exec(*Admin, "update \"Services\" set \"SrvDirection\" = -1, \"SrvAccount\" = 904 where \"ElmID\" = 33");
    TvqeSession* session = Agent->Session();
    // A payment kind's moving account: the cash box its accounts page names.
    const auto kind = [&](const char* vClass, const char* vName, Integer vAccMove = 0) {
        // Makes one kind of the given class and saves it. The id is read only after Save, and
        // callers keep that id and not the item.
        TCustomMunimentItem* item = vqClasses::MunClasses()->CreateItem(vClass, session->Muniments());
        item->SetName(vName);
        // Only payment kinds have a moving account. For the group kind the cast gives null and the
        // step is skipped, as it is when no account is passed.
        if (auto* payments = dynamic_cast<TPaymentMuniment*>(item); payments != nullptr && vAccMove != 0)
            payments->SetAccMove(vAccMove);
        item->Save();
        return item->ID();
    };
    const Integer receipt = kind("CreditPayments", "سند قبض", 900);
    const Integer payment = kind("DebitPayments", "سند صرف");
    const Integer group = kind("SrvPay", "تسديد فواتير الخدمات");
    // Reads the kinds again once all three are saved, so that the session knows them before bills
    // and payments use them.
    session->ReloadMuniments();

    TSrvBillsRec income = Bill();
    // Neither the tax rate nor the dealer is typed into the grid later on; the payment at the end
    // must take both from this bill.
    income.TaxRate = Money("15");
    income.AccDealer = 907;
    const Int64 incomeID = Agent->WriteSrvBill(income);
    TSrvBillsRec expense = Bill(33);
    expense.Account = 906;
    // A bill in a foreign currency at a rate of 3.75, so its remainder differs from the amount in
    // its journal.
    expense.Cur = 2;
    expense.Equ = 3.75;
    const Int64 expenseID = Agent->WriteSrvBill(expense);
    const Int64 settledID = Agent->WriteSrvBill(Bill());
    // Fatal, because the third bill only serves its purpose if its payment was really written.
    ASSERT_GT(Agent->WriteSrvPayment(settledID, receipt, 900, rtl::EncodeDate(2026, 12, 16), Money("25")), 0);
    // What each bill's journal still owes on its account, in the base currency.
    const auto owes = [&](Int64 vBill, const char* vDebit, const char* vCredit) {
        // Sets the two sides of the bill's journal directly, finding the journal through the bill.
        Exec(*Admin, std::string("update \"Journals\" set \"JurElmDebit\" = ") + vDebit + ", \"JurElmCredit\" = " +
                         vCredit + " where \"JurID\" = (select \"SbilJournal\" from \"SrvBills\" where \"SbilID\" = " +
                         std::to_string(vBill) + ")");
    };
    // The first bill has 25 open on the debit side and the second 150 on the credit side. The
    // third has 25 on both, which leaves nothing to pay.
    owes(incomeID, "25", "0");
    owes(expenseID, "0", "150");
    owes(settledID, "25", "25");

    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    // Account 0 sets no limit, so bills of different accounts appear together.
    params->AddValue("Account", TValue::From(Integer{0}));
    params->AddValue("PayMun", TValue::From(payment));
    params->AddValue("ReceiptMun", TValue::From(receipt));
    auto grid = rtl::New<TsrvPayBillsGrid>();
    grid->ReadData(params);
    std::vector<std::string> rows;
    for (Integer row = 0; row < grid->RowCount(); ++row) {
        // The column values and the font colour are those of the active row, so each row is made
        // active before it is read.
        grid->SetActiveRow(row);
        rows.push_back(std::to_string(grid->RowRecordID(row)) + ":" + std::to_string(grid->PayMunimentCol->AsData64()) +
                       ":" + rtl::CurrToStr(grid->RemainCol->AsCurrency()) + ":" +
                       (grid->Columns()->ActiveFontColor() == clNavy     ? "navy"
                        : grid->Columns()->ActiveFontColor() == clMaroon ? "maroon"
                                                                          : "none"));
    }
    // Each entry is bill, kind, remainder and colour. The expense bill's 150 in base currency at
    // 3.75 is 40 in its own, and the income bill's 25 stays 25. Receipts are navy and payments
    // maroon.
    EXPECT_EQ(rows, (std::vector<std::string>{std::to_string(incomeID) + ":" + std::to_string(receipt) + ":25:navy",
                                              std::to_string(expenseID) + ":" + std::to_string(payment) +
                                                  ":40:maroon"}))
        << "the settled bill is left out; the dollar bill's remainder is in dollars";

    // The account limits the list.
    params->AddValue("Account", TValue::From(Integer{906}));
    grid->ReadData(params);
    // The row count is checked before a row is asked for, so an empty list fails the comparison
    // with 0 and reads no missing row.
    EXPECT_EQ(grid->RowCount() > 0 ? grid->RowRecordID(0) : 0, expenseID);
    // Passes when there is no second row and also when that row has no bill.
    EXPECT_EQ(grid->RowCount() > 1 ? grid->RowRecordID(1) : 0, 0);

    // Paying the income bill from the grid: its tax rate and dealer.
    params->AddValue("Account", TValue::From(Integer{901}));
    // Two bills stand on account 901, but the settled one is left out, so the first row is the
    // income bill.
    grid->ReadData(params);
    ASSERT_GE(grid->RowCount(), 1);
    grid->SetActiveRow(0);
    // Pays 10 of the 25 that remain, so the stored value shows that the typed amount is written
    // and not the remainder.
    grid->PayCol->SetAsCurrency(Money("10"));
    TManagedParams record;
    record.Force("MnpyMuniment").SetAsInteger(group);
    record.Force("MnpyDate").SetAsDateTime(rtl::EncodeDate(2026, 12, 18));
    // The group itself names no dealer, so the 907 found in the payment can only come from the
    // bill.
    record.Force("MnpyDealer").SetAsString("");
    record.Force("SinglePrint").SetAsBoolean(false);
    grid->WriteData(record);
    // The payment is found by the bill it refers to. concat_ws drops nulls, so a missing rate or
    // dealer would shorten the text and fail the comparison.
    EXPECT_EQ(Sql("select concat_ws('|', \"PayCutRate\", \"PayAccDealer\", \"PayValue\") from \"Payments\" where "
                  "\"PayRefID\" = " +
                  std::to_string(incomeID)),
              "15|907|10.0000");
}

} // namespace
