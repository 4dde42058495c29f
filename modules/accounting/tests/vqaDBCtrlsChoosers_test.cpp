// The payment and payment-group choosers on a firm database of the test
// PostgreSQL: open payments only, the direction and the search text, groups
// of the kinds named on one day, and what confirming or cancelling answers.
#include "modules/accounting/controls/vqaDBCtrlsChoosers.h"

#include "modules/accounting/tests/vqaTestSession.h"

#include "core/screens/tests/vqeScreensTesting.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/grids/prmColumns.h"

#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Accounts 41 (code 1101) and 42; dealers 51 and 52. Kinds 13 (debit
// payments) and 14 (credit payments, its GUID holding a quote). Payments:
//   7000000001 41 debit 100, journal open          note "دفعة أولى"
//   7000000002 41 credit 50, journal open          note "O'Brien"
//   7000000003 41 debit 80, journal settled
//   7000000004 42 debit 20, journal open           note "أخرى"
// Groups on 2026-03-01: "g-1" (two payments of kind 13, dealer 51), "g-2"
// (kind 14, dealer 52); "g-3" on 2026-03-02.
class TvqaChoosersTest : public vqatest::TAccSessionTest {
protected:
    void SetUp() override {
        TAccSessionTest::SetUp();
        Exec("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurCode\", \"CurEqu\") values (1, 'ريال', 'SAR', "
             "1)");
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"AccIsDealer\") values "
             "(41, 'شركة الأفق للتجارة', '1101', false, false), (42, 'مؤسسة النور', '1102', false, false), "
             "(51, 'مندوب الشمال', '5101', false, true), (52, 'مندوب الجنوب', '5102', false, true)");
        Exec("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\") "
             "values (13, 'سند قبض', 'DebitPayments', false, 0), (14, 'سند صرف', 'Credit''Payments', false, 0)");
        Exec("insert into \"Journals\" (\"JurID\", \"JurMuniment\", \"JurElmDebit\", \"JurElmCredit\") values "
             "(9000000001, 13, 100, 0), (9000000002, 14, 0, 50), (9000000003, 13, 80, 80), (9000000004, 13, 20, 0), "
             "(9000000005, 13, 10, 0), (9000000006, 14, 0, 5), (9000000007, 13, 1, 0)");
        Exec("insert into \"Payments\" (\"PayID\", \"PayJournal\", \"PayMuniment\", \"PayAccount\", \"PayDate\", "
             "\"PayValue\", \"PayDebit\", \"PayCredit\", \"PayCur\", \"PayNote\", \"PayGroupGuid\", \"PayAccDealer\") "
             "values "
             "(7000000001, 9000000001, 13, 41, '2026-03-01', 100, 100, 0, 1, 'دفعة أولى', 'g-1', 51), "
             "(7000000002, 9000000002, 14, 41, '2026-03-02', 50, 0, 50, 1, 'O''Brien', 'g-2', 52), "
             "(7000000003, 9000000003, 13, 41, '2026-03-03', 80, 80, 0, 1, 'مسددة', null, null), "
             "(7000000004, 9000000004, 13, 42, '2026-02-01', 20, 20, 0, 1, 'أخرى', null, null), "
             "(7000000005, 9000000005, 13, 42, '2026-03-01', 10, 10, 0, 1, '', 'g-1', 51), "
             "(7000000006, 9000000006, 14, 42, '2026-03-01', 5, 0, 5, 1, '', 'g-2', 52), "
             "(7000000007, 9000000007, 13, 42, '2026-03-02', 1, 1, 0, 1, '', 'g-3', 51)");
        ASSERT_NE(LogIn(), nullptr);
    }
    void TearDown() override {
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
        TAccSessionTest::TearDown();
    }
    static std::vector<Int64> Tags(TvqBrowseGrid& vGrid) {
        std::vector<Int64> tags;
        for (Integer row = 0; row < vGrid.RowCount(); ++row)
            tags.push_back(vGrid.Columns()->GetRowsTag(row));
        return tags;
    }
    template <class TForm> TForm* Make() {
        TForm* form = TprmForm::CreateAs<TForm>();
        form->UpdateParams(prmClasses::MakeParams());
        return form;
    }
};

TEST_F(TvqaChoosersTest, OnlyOpenPaymentsAreListedNewestFirstInTheirDirection) {
    const struct {
        Integer Account;
        Integer Direction;
        std::vector<Int64> Tags;
    } cases[] = {
        {41, 0, {7000000002, 7000000001}},
        {41, 1, {7000000001}},
        {41, -1, {7000000002}},
        {0, 1, {7000000007, 7000000005, 7000000001, 7000000004}},
        {0, -1, {7000000002, 7000000006}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Account) + " " + std::to_string(c.Direction));
        auto* form = Make<TSelectAccPaymentsForm>();
        form->FAcc = c.Account;
        form->FDirection = c.Direction;
        form->LoadData();
        EXPECT_EQ(Tags(form->AccPaymentsGrid), c.Tags) << "the settled journal is never offered";
    }
    auto* form = Make<TSelectAccPaymentsForm>();
    form->FAcc = 41;
    form->LoadData();
    ASSERT_EQ(form->AccPaymentsGrid.RowCount(), 2);
    EXPECT_EQ(form->CurrentPayment(), 7000000002);
    EXPECT_EQ(form->CurrentJournal(), 9000000002);
    EXPECT_EQ(form->NoteCol->GetText(0), "O'Brien");
    EXPECT_EQ(form->MunCol->GetText(0), "سند صرف");
    EXPECT_EQ(form->BalanceCol->ReadRowValue<Currency>(0), vqatest::Money("-50"));
    EXPECT_EQ(form->BalanceCol->ReadRowValue<Currency>(1), vqatest::Money("100"));
}

TEST_F(TvqaChoosersTest, TheSearchMatchesNotesAndInTheAllAccountsModeCodesAndNames) {
    const struct {
        bool AllAccounts;
        const char* Text;
        std::vector<Int64> Tags;
    } cases[] = {
        {false, "O'Brien", {7000000002}},
        {false, "أولى", {7000000001}},
        {false, "1101", {}},
        {false, "الأفق", {}},
        {true, "1101", {7000000002, 7000000001}},
        {true, "النور", {7000000007, 7000000006, 7000000005, 7000000004}},
        {true, "%", {}},
        {true, "' or ''='", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        auto* form = Make<TSelectAccPaymentsForm>();
        form->FAcc = c.AllAccounts ? 0 : 41;
        if (c.AllAccounts) form->AddAccountColumn();
        form->FindEdit.SetText(c.Text);
        EXPECT_EQ(Tags(form->AccPaymentsGrid), c.Tags);
    }
    auto* form = Make<TSelectAccPaymentsForm>();
    form->AddAccountColumn();
    form->LoadData();
    ASSERT_NE(form->FAccCol, nullptr);
    EXPECT_EQ(form->FAccCol->Name(), "AccCol");
    EXPECT_NE(form->FAccCol->GetText(0).find("مؤسسة النور"), std::string::npos);
}

TEST_F(TvqaChoosersTest, AccountZeroAnswersAtOnceAndCancellingAnswersZero) {
    EXPECT_EQ(vqaSelectAccPayments::DoSelectAccPayments(0), 0);
    EXPECT_EQ(vqaSelectAccPayments::DoSelectAccPaymentJournals(0, 1), 0);
    EXPECT_EQ(Application()->FormCount(), 0) << "no dialog for account 0";
    vqetest::OnDialog<TSelectAccPaymentsForm>([](TSelectAccPaymentsForm& Form) { Form.Close(); });
    EXPECT_EQ(vqaSelectAccPayments::DoSelectAccPayments(41), 0);
    vqetest::OnDialog<TSelectAccPaymentsForm>([](TSelectAccPaymentsForm& Form) {
        ASSERT_EQ(Form.AccPaymentsGrid.RowCount(), 1);
        Form.AccPaymentsGrid.DblClick();
    });
    EXPECT_EQ(vqaSelectAccPayments::DoSelectAccPaymentJournals(41, 1), 9000000001);
    vqetest::OnDialog<TSelectAccPaymentsForm>([](TSelectAccPaymentsForm& Form) {
        EXPECT_NE(Form.FAccCol, nullptr) << "every account: the account column";
        Form.AccPaymentsGrid.DblClick();
    });
    EXPECT_EQ(vqaSelectAccPayments::DoSelectPayments(-1), 7000000002);
}

TEST(vqaSelectPayGroup, TheKindsGoAsOneArrayValueWhateverTheyHold) {
    EXPECT_EQ(vqaSelectPayGroup::TextArray({}), "{}");
    EXPECT_EQ(vqaSelectPayGroup::TextArray({"DebitPayments", "Credit'Payments"}),
              "{\"DebitPayments\",\"Credit'Payments\"}");
    EXPECT_EQ(vqaSelectPayGroup::TextArray({"a\"b", "c\\d", "x,y"}), "{\"a\\\"b\",\"c\\\\d\",\"x,y\"}");
    EXPECT_EQ(vqaSelectPayGroup::TextArray({"دفعات {العملاء}", "", "NULL"}), "{\"دفعات {العملاء}\",\"\",\"NULL\"}")
        << "an empty kind an empty text, never null";
}

TEST_F(TvqaChoosersTest, GroupsOfTheKindsOnTheDayAreListedAndReloadWithTheDayOrTheDealer) {
    auto* form = Make<TvqaSelectPayGroupForm>();
    form->FGuids = {"DebitPayments", "Credit'Payments"};
    form->SetDate(rtl::EncodeDate(2026, 3, 1));
    ASSERT_EQ(form->PayGroupsGrid.RowCount(), 2);
    EXPECT_EQ(form->GroupGuidCol->GetText(0), "g-1");
    EXPECT_EQ(form->CountCol->ReadRowValue<Integer>(0), 2);
    EXPECT_EQ(form->TotalCol->ReadRowValue<Currency>(0), vqatest::Money("110"));
    EXPECT_EQ(form->AccDealerCol->GetText(0), "مندوب الشمال");
    EXPECT_EQ(form->GroupGuidCol->GetText(1), "g-2");
    EXPECT_EQ(form->TotalCol->ReadRowValue<Currency>(1), vqatest::Money("5"))
        << "the payment of another day is not in it";
    form->SetDealer(52);
    ASSERT_EQ(form->PayGroupsGrid.RowCount(), 1);
    EXPECT_EQ(form->CurrentGroup(), "g-2");
    EXPECT_EQ(form->CurrentDealer(), 52);
    form->SetDealer(0);
    form->SetDate(rtl::EncodeDate(2026, 3, 2));
    ASSERT_EQ(form->PayGroupsGrid.RowCount(), 2) << "g-2's other payment and g-3";
    form->SetDate(rtl::EncodeDate(2026, 4, 1));
    EXPECT_EQ(form->PayGroupsGrid.RowCount(), 0) << "a day without groups";
    form->FGuids = {"DebitPayments"};
    form->SetDate(rtl::EncodeDate(2026, 3, 1));
    ASSERT_EQ(form->PayGroupsGrid.RowCount(), 1);
    EXPECT_EQ(form->CurrentGroup(), "g-1");
    form->FGuids = {"x') or ('1'='1"};
    form->LoadData();
    EXPECT_EQ(form->PayGroupsGrid.RowCount(), 0) << "a GUID is a value, never SQL";
}

TEST_F(TvqaChoosersTest, ConfirmingAGroupAnswersItsGuidDealerAndDateAndCancellingClearsThem) {
    Exec("update \"Payments\" set \"PayDate\" = current_date where \"PayGroupGuid\" = 'g-1'");
    std::string guid = "left over";
    Integer dealer = 9;
    TDateTime date = 1;
    vqetest::OnDialog<TvqaSelectPayGroupForm>([](TvqaSelectPayGroupForm& Form) { Form.Close(); });
    EXPECT_FALSE(vqaSelectPayGroup::DoSelectPayGroup({"DebitPayments"}, guid, dealer, date));
    EXPECT_EQ(guid, "");
    EXPECT_EQ(dealer, 0);
    EXPECT_EQ(date, 0);
    vqetest::OnDialog<TvqaSelectPayGroupForm>([](TvqaSelectPayGroupForm& Form) {
        ASSERT_EQ(Form.PayGroupsGrid.RowCount(), 1) << "the server's day";
        Form.PayGroupsGrid.DblClick();
    });
    EXPECT_TRUE(vqaSelectPayGroup::DoSelectPayGroup({"DebitPayments"}, guid, dealer, date));
    EXPECT_EQ(guid, "g-1");
    EXPECT_EQ(dealer, 51);
    EXPECT_EQ(date, Session->ServerDate());
}

TEST_F(TvqaChoosersTest, TheAccountFilterGivesTheIdsChosenAndTheLargestBalanceOnlyInBalanceMode) {
    const auto pick = [](TvqaSelectAccParamsForm& Form) {
        Form.AccEdit.SetData(41);
        Form.AccDealerEdit.SetData(51);
        Form.CurEdit.SetData(1);
        Form.MaxBalanceEdit.SetText("10.5");
        Form.SetModalResult(mrOk);
    };
    vqetest::OnDialog<TvqaSelectAccParamsForm>([&](TvqaSelectAccParamsForm& Form) {
        EXPECT_FALSE(Form.MaxBalanceEdit.Visible());
        pick(Form);
    });
    std::shared_ptr<IMiscParams> plain = vqaSelectAccParams::DoSelectAccParams();
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->IsExist("MaxBalance"));
    EXPECT_EQ(prmClasses::ParamAsInteger(plain->ItemOfName("Account")), 41);
    EXPECT_EQ(prmClasses::ParamAsInteger(plain->ItemOfName("AccDealer")), 51);
    EXPECT_EQ(prmClasses::ParamAsInteger(plain->ItemOfName("Cur")), 1);
    EXPECT_EQ(prmClasses::ParamAsInteger(plain->ItemOfName("Branch")), 0);

    vqetest::OnDialog<TvqaSelectAccParamsForm>([&](TvqaSelectAccParamsForm& Form) {
        EXPECT_TRUE(Form.BalanceMode());
        pick(Form);
    });
    std::shared_ptr<IMiscParams> balance = vqaSelectAccParams::DoSelectAccBalanceParams();
    ASSERT_NE(balance, nullptr);
    EXPECT_EQ(prmClasses::ParamAsCurrency(balance->ItemOfName("MaxBalance")), vqatest::Money("10.5"));
    EXPECT_EQ(prmClasses::ParamAsInteger(balance->ItemOfName("Account")), 41);

    vqetest::OnDialog<TvqaSelectAccParamsForm>([](TvqaSelectAccParamsForm& Form) { Form.Close(); });
    EXPECT_EQ(vqaSelectAccParams::DoSelectAccBalanceParams(), nullptr) << "cancelled";
}

} // namespace
