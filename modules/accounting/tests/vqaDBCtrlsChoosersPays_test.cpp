// The paid-value and payment-group choosers driven through their dialogs on
// a firm database of the test PostgreSQL: the paid amount's bounds, paying
// in full with Ctrl+Enter, and the groups of a kind by day and dealer.
#include "modules/accounting/controls/vqaDBCtrlsChoosersPays.h"

#include "modules/accounting/tests/vqaTestSession.h"

#include "core/screens/tests/vqeScreensTesting.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/grids/prmColumns.h"
#include "framework/objects/prmClassesMsgBox.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkKeys.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct TSpvBoxer : IMsgBoxer {
    Integer OutMsg(const std::string& Msg, TMsgChoices, TMsgChoice, TMsgChoice, TMsgKind, Integer) override {
        Shown += Msg + "\n";
        return mrOk;
    }
    Integer InputMsg(std::string&, const std::string& Msg, TMsgChoices, TMsgChoice, TMsgChoice, TMsgKind) override {
        Shown += Msg + "\n";
        return mrCancel;
    }
    void ShowStatus(const std::string&, const TObject*) override {}
    void AppendStatus(const std::string&, const TObject*) override {}
    void HideStatus(const TObject*) override {}
    std::string Shown;
};

// Currencies 1 (the base) and 2 at 3.75; accounts 41 and 60; dealers 51
// and 52. Groups of kind 13: 8000000001 on 2026-03-01 of dealer 51 (two
// payments), 8000000002 on 2026-03-01 of dealer 52, 8000000003 on
// 2026-03-02 of dealer 51; 8000000004 of kind 14 on 2026-03-01.
class TSpvChoosersTest : public vqatest::TAccSessionTest {
protected:
    void SetUp() override {
        TAccSessionTest::SetUp();
        Exec("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurCode\", \"CurEqu\") values (1, 'دينار', 'IQD', "
             "1), (2, 'دولار', 'USD', 3.75)");
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"AccIsDealer\") values "
             "(41, 'شركة الأفق للتجارة العامة والمقاولات المحدودة', '1101', false, false), "
             "(60, 'الصندوق الرئيسي', '1201', false, false), "
             "(51, 'مندوب الشمال', '5101', false, true), (52, 'مندوب الجنوب', '5102', false, true)");
        Exec("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\") "
             "values (13, 'سند قبض', 'DebitPayments', false, 0), (14, 'سند صرف', 'CreditPayments', false, 0)");
        Exec("insert into \"MunPays\" (\"MnpyID\", \"MnpyMuniment\", \"MnpyDate\", \"MnpyDealer\", \"MnpyDebit\", "
             "\"MnpyCredit\", \"MnpyLocation\", \"MnpyItems\") values "
             "(8000000001, 13, '2026-03-01 09:30', 51, 922337203685.4775, 0, 'بغداد - الكرادة', "
             "'[{\"MptmCurDebit\": 1}, {\"MptmCurDebit\": 2}]'), "
             "(8000000002, 13, '2026-03-01 10:00', 52, 0, 25.5, 'البصرة', '[{\"MptmCurCredit\": 25.5}]'), "
             "(8000000003, 13, '2026-03-02 08:00', 51, 7, 0, 'الموصل', '[{\"MptmCurDebit\": 7}]'), "
             "(8000000004, 14, '2026-03-01 08:00', 51, 9, 0, 'أربيل', '[]')");
        ASSERT_NE(LogIn(), nullptr);
        prmClasses::MsgBox()->SetMsgBoxer(Boxer);
        prmEngines::Validator()->Clear();
    }
    void TearDown() override {
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
        prmClasses::FinalizeMsgBox();
        prmEngines::Validator()->Clear();
        TAccSessionTest::TearDown();
    }
    static std::vector<Int64> Tags(TvqBrowseGrid& vGrid) {
        std::vector<Int64> tags;
        for (Integer row = 0; row < vGrid.RowCount(); ++row)
            tags.push_back(vGrid.Columns()->GetRowsTag(row));
        return tags;
    }
    std::shared_ptr<TSpvBoxer> Boxer = std::make_shared<TSpvBoxer>();
};

TEST_F(TSpvChoosersTest, ExactlyTheRequiredAmountIsAcceptedAndOneUnitMoreRefused) {
    const struct {
        const char* Paid;
        bool Accepted;
    } cases[] = {{"250", true}, {"251", false}, {"250.0001", false}, {"0.0001", true}, {"0", false}, {"-1", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Paid);
        bool accepted = false;
        Currency remain;
        vqetest::OnDialog<TvqaSelectPayValueForm>([&](TvqaSelectPayValueForm& Form) {
            Form.PayValueEdit.SetAsCurrency(vqatest::Money(c.Paid));
            remain = Form.RemainValueEdit.AsCurrency();
            accepted = Form.ValidateClose(mrOk);
            Form.SetModalResult(mrCancel);
        });
        Currency paid;
        TDateTime date;
        std::string doc = "إيصال 7", note;
        EXPECT_FALSE(vqaSelectPayValue::DoSelectPayValue(41, 60, vqatest::Money("250"), 2, 3.75, paid, date, doc, note));
        EXPECT_EQ(accepted, c.Accepted) << Boxer->Shown;
        EXPECT_EQ(remain, vqatest::Money("250") - vqatest::Money(c.Paid)) << "required minus paid";
        EXPECT_EQ(paid, Currency()) << "cancelled: the outputs stay";
        EXPECT_EQ(doc, "إيصال 7");
        prmEngines::Validator()->Clear();
    }
}

TEST_F(TSpvChoosersTest, OkHandsBackTheAmountDateDocumentAndNoteAndNoDateIsRefused) {
    vqetest::OnDialog<TvqaSelectPayValueForm>([&](TvqaSelectPayValueForm& Form) {
        EXPECT_EQ(Form.AccEdit.Data(), 41);
        EXPECT_EQ(Form.AccCashEdit.Data(), 60);
        EXPECT_EQ(Form.CurEdit.Data(), 2);
        EXPECT_DOUBLE_EQ(Form.EquEdit.AsDouble(), 3.75);
        EXPECT_EQ(Form.RequireValueEdit.AsCurrency(), vqatest::Money("250"));
        EXPECT_EQ(Form.DateEdit.AsDate(), Session->ServerDate()) << "the server's date";
        EXPECT_EQ(Form.DocEdit.Text(), "إيصال 7") << "the caller's document";
        Form.DateEdit.SetAsDate(TDateTime());
        Form.PayValueEdit.SetAsCurrency(vqatest::Money("100"));
        EXPECT_FALSE(Form.ValidateClose(mrOk)) << "no date";
        prmEngines::Validator()->Clear();
        Form.DateEdit.SetAsDate(rtl::EncodeDate(2026, 3, 5));
        Form.NoteEdit.SetText("دفعة من الحساب");
        Form.SetModalResult(mrOk);
    });
    Currency paid;
    TDateTime date;
    std::string doc = "إيصال 7", note = "قديمة";
    ASSERT_TRUE(vqaSelectPayValue::DoSelectPayValue(41, 60, vqatest::Money("250"), 2, 3.75, paid, date, doc, note))
        << Boxer->Shown;
    EXPECT_EQ(paid, vqatest::Money("100"));
    EXPECT_EQ(date, rtl::EncodeDate(2026, 3, 5));
    EXPECT_EQ(doc, "إيصال 7");
    EXPECT_EQ(note, "دفعة من الحساب");
}

TEST_F(TSpvChoosersTest, CtrlEnterClosesWithTheFullAmountAtOnce) {
    vqetest::OnDialog<TvqaSelectPayValueForm>([](TvqaSelectPayValueForm& Form) {
        Form.PayValueEdit.SetAsCurrency(vqatest::Money("3"));
        Word key = tkKeys::VkReturn;
        EXPECT_TRUE(Form.PreviewKeyDown(key, {ssCtrl}));
    });
    Currency paid;
    TDateTime date;
    std::string doc, note;
    ASSERT_TRUE(vqaSelectPayValue::DoSelectPayValue(41, 60, vqatest::Money("922337203685.4775"), 1, 1, paid, date,
                                                    doc, note));
    EXPECT_EQ(paid, vqatest::Money("922337203685.4775"));
    EXPECT_EQ(date, Session->ServerDate());
}

TEST_F(TSpvChoosersTest, ARateChangeRecomputesTheRemainderOnlyWhenItDiffers) {
    auto* form = TprmForm::CreateAs<TvqaSelectPayValueForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->Init(41, 60, vqatest::Money("250"), 2, 3.75);
    EXPECT_DOUBLE_EQ(form->AppliedEqu(), 3.75);
    form->UpdateEqu(0);
    EXPECT_DOUBLE_EQ(form->AppliedEqu(), 3.75) << "a rate of 0 is ignored";
    form->UpdateEqu(3.75 + 1e-12);
    EXPECT_DOUBLE_EQ(form->AppliedEqu(), 3.75) << "within 1e-10";
    form->EquEdit.SetReadOnly(false);
    form->EquEdit.SetAsDouble(4);
    EXPECT_DOUBLE_EQ(form->AppliedEqu(), 4) << "the rate edit reports the change";
}

TEST_F(TSpvChoosersTest, NoDateAndNoDealerListEveryGroupOfTheKindNewestFirst) {
    auto* form = TprmForm::CreateAs<TvqaSelectMunPaysForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->FParams->GetParam("MnpyMuniment")->SetAsInteger(13);
    form->Reload();
    EXPECT_EQ(Tags(form->PayGroupsGrid), (std::vector<Int64>{8000000003, 8000000002, 8000000001}))
        << "kind 14's group is not listed";
    ASSERT_EQ(form->PayGroupsGrid.RowCount(), 3);
    EXPECT_EQ(form->MunimentCol->GetText(0), "سند قبض");
    EXPECT_EQ(form->AccDealerCol->GetText(0), "مندوب الشمال");
    EXPECT_EQ(form->CountCol->ReadRowValue<Integer>(2), 2);
    EXPECT_EQ(form->TotalCol->ReadRowValue<Currency>(2), vqatest::Money("922337203685.4775"));
    EXPECT_EQ(form->TotalCol->ReadRowValue<Currency>(1), vqatest::Money("-25.5")) << "debit minus credit";

    const struct {
        TDateTime Date;
        Integer Dealer;
        std::vector<Int64> Tags;
    } cases[] = {
        {rtl::EncodeDate(2026, 3, 1), 0, {8000000002, 8000000001}},
        {rtl::EncodeDate(2026, 3, 1), 51, {8000000001}},
        {TDateTime(), 51, {8000000003, 8000000001}},
        {rtl::EncodeDate(2026, 4, 1), 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Date.Value) + " " + std::to_string(c.Dealer));
        form->SetDealer(c.Dealer);
        form->SetDate(c.Date);
        EXPECT_EQ(Tags(form->PayGroupsGrid), c.Tags);
    }
}

TEST_F(TSpvChoosersTest, OkWritesTheChosenGroupIntoTheParametersAndCancelLeavesThem) {
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->GetParam("MnpyMuniment")->SetAsInteger(13);
    params->GetParam("MnpyDealer")->SetAsInteger(52);
    vqetest::OnDialog<TvqaSelectMunPaysForm>([](TvqaSelectMunPaysForm& Form) {
        EXPECT_EQ(Form.AccDealerEdit.Data(), 52) << "the caller's dealer";
        ASSERT_EQ(Form.PayGroupsGrid.RowCount(), 1);
        Form.PayGroupsGrid.DblClick();
    });
    ASSERT_TRUE(vqaSelectMunPays::DoSelectMunPays(params));
    EXPECT_EQ(prmClasses::ParamAsInt64(params->ItemOfName("MnpyID")), 8000000002);
    EXPECT_EQ(prmClasses::ParamAsInteger(params->ItemOfName("MnpyDealer")), 52);
    EXPECT_EQ(prmClasses::ParamAsString(params->ItemOfName("MnpyLocation")), "البصرة");
    EXPECT_EQ(rtl::DateOf(prmClasses::ParamAsDateTime(params->ItemOfName("MnpyDate"))), rtl::EncodeDate(2026, 3, 1));

    std::shared_ptr<IMiscParams> cancelled = prmClasses::MakeParams();
    cancelled->GetParam("MnpyMuniment")->SetAsInteger(13);
    vqetest::OnDialog<TvqaSelectMunPaysForm>([](TvqaSelectMunPaysForm& Form) { Form.Close(); });
    EXPECT_FALSE(vqaSelectMunPays::DoSelectMunPays(cancelled));
    EXPECT_FALSE(cancelled->IsExist("MnpyID"));

    std::shared_ptr<IMiscParams> empty = prmClasses::MakeParams();
    empty->GetParam("MnpyMuniment")->SetAsInteger(99);
    vqetest::OnDialog<TvqaSelectMunPaysForm>([](TvqaSelectMunPaysForm& Form) {
        EXPECT_EQ(Form.PayGroupsGrid.RowCount(), 0);
        Form.SetModalResult(mrOk);
    });
    EXPECT_TRUE(vqaSelectMunPays::DoSelectMunPays(empty));
    EXPECT_EQ(prmClasses::ParamAsInt64(empty->ItemOfName("MnpyID")), 0) << "an empty list answers id 0";
}

} // namespace
