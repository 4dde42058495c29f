// The statement parameters frame and dialog and the apply-data record, on a
// firm database of the test PostgreSQL: what the frame writes, what a design
// never saved shows, the settings kept per design when the dialog is
// cancelled, and when apply data is empty.
#include "modules/accounting/forms/SheetParamsFrames.h"
#include "modules/accounting/forms/SheetsParams.h"
#include "modules/accounting/dialogs/vqaSelectAccApplyData.h"

#include "modules/accounting/tests/vqaTestSession.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/vqeSessions.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The frames keep their settings in the options of the logged-in user, so even tests that open no
// dialog need the session. Accounts 51 and 52 are the ones chosen as opening and closing stock.
class SheetParamsFramesTest : public vqatest::TAccSessionTest {
protected:
    void SetUp() override {
        TAccSessionTest::SetUp();
        if (IsSkipped()) return;
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\") values "
             "(51, 'بضاعة أول المدة', '51', false), (52, 'بضاعة آخر المدة', '52', false)");
        ASSERT_NE(LogIn(), nullptr);
    }
    void TearDown() override {
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
        TAccSessionTest::TearDown();
    }
    // Reads the stored option as text, past the frame, to show that a setting really reached the
    // user's options.
    std::string Option(const std::string& vName) { return Session->UserOptions().GetAsString(vName); }
    // Joins the names in the order the parameters list them, so the comparison fixes the order as
    // well as the set of names.
    static std::string Names(IMiscParams& vParams) {
        std::string text;
        for (IParamItem* item : vParams.EnumItems())
            text += (text.empty() ? "" : ",") + item->GetName();
        return text;
    }
};

} // namespace

TEST_F(SheetParamsFramesTest, TheFrameWritesItsChoicesAndLeavesOutAnEmptyValueTypeAndLevel) {
    auto frame = std::make_unique<TSheetParamsFrame>();
    frame->CurEdit.SetData(3);
    frame->LevelEdit.SetAsInteger(0);
    auto params = prmClasses::MakeParams();
    // A value is put in beforehand to tell "left alone" from "written as 0": after gathering with
    // the empty entry the 9 must still be there.
    params->GetParam("ValueType")->SetAsInteger(9);
    frame->ValueTypeCbo.SetItemIndex(0);
    frame->GatherParams(*params);
    EXPECT_EQ(params->ItemOfName("ValueType")->GetAsInteger(), 9) << "the empty entry writes nothing";
    EXPECT_FALSE(params->IsExist("AltValueType"));
    EXPECT_FALSE(params->IsExist("ShowLevel")) << "level 0";
    // The one currency edit is written under two names, and both must carry the same 3.
    EXPECT_EQ(params->ItemOfName("ReportCur")->GetAsInteger(), 3);
    EXPECT_EQ(params->ItemOfName("Cur")->GetAsInteger(), 3);
    // A date left empty is still written, as 0, unlike the empty value type and the level 0.
    EXPECT_EQ(params->ItemOfName("CompareDate")->GetAsInteger(), 0);

    // The value written is not the position in the list. Entries 1 to 3 give 0 to 2, but entry 4
    // gives 4, so 3 is skipped and subtracting one from the index would be wrong from there on.
    const struct {
        Integer Index;
        Integer Written;
    } entries[] = {{1, 0}, {2, 1}, {3, 2}, {4, 4}, {5, 5}, {6, 6}};
    for (const auto& e : entries) {
        SCOPED_TRACE(e.Index);
        // A new set for each entry, so that a value written in the round before cannot pass for
        // this one.
        auto chosen = prmClasses::MakeParams();
        frame->ValueTypeCbo.SetItemIndex(e.Index);
        frame->AltValueTypeCbo.SetItemIndex(e.Index);
        frame->LevelEdit.SetAsInteger(2);
        frame->GatherParams(*chosen);
        EXPECT_EQ(chosen->ItemOfName("ValueType")->GetAsInteger(), e.Written);
        EXPECT_EQ(chosen->ItemOfName("AltValueType")->GetAsInteger(), e.Written);
        EXPECT_EQ(chosen->ItemOfName("ShowLevel")->GetAsInteger(), 2);
    }
    // The loop leaves both value types chosen and the level at 2, so the parameters that can be
    // left out are present and the full list can be checked.
    auto all = prmClasses::MakeParams();
    frame->GatherParams(*all);
    EXPECT_EQ(Names(*all), "Branch,SubAccount,Cur,ReportCur,FromDate,ToDate,AccSortID,ValueType,AltValueType,ShowLevel,"
                           "CalcCostAccounts,CloseAccounts,AccDiffExchange,MatAccFinal,MatAccClose,MatAccOpen,"
                           "ShowColumns,CompareDate");
}

TEST_F(SheetParamsFramesTest, ADesignNeverSavedOpensUncheckedAndItsSettingsComeBack) {
    auto fresh = std::make_unique<TSheetParamsFrame>();
    EXPECT_TRUE(fresh->CloseAccountsChk.Checked()) << "checked until an id is set";
    EXPECT_TRUE(fresh->CalcCostAccountsChk.Checked());
    // Setting the id loads the settings of that design. Nothing is stored for 4 yet, so the boxes
    // lose their initial check marks and the accounts are 0.
    fresh->SetID(4);
    EXPECT_FALSE(fresh->CloseAccountsChk.Checked());
    EXPECT_FALSE(fresh->CalcCostAccountsChk.Checked());
    EXPECT_FALSE(fresh->ShowColumnsChk.Checked());
    EXPECT_EQ(fresh->MatAccOpenEdit.GetData(), 0);
    EXPECT_EQ(fresh->MatAccCloseEdit.GetData(), 0);
    EXPECT_EQ(fresh->MatAccFinalEdit.GetData(), 0);
    fresh->MatAccOpenEdit.SetData(51);
    fresh->MatAccCloseEdit.SetData(52);
    fresh->ShowColumnsChk.SetChecked(true);
    EXPECT_EQ(fresh->SettingName(), "Sheet[4]");
    // The settings are written when the frame is destroyed, so this has to happen before the
    // option is read and before the second frame loads the same design.
    fresh.reset();
    EXPECT_EQ(Option("Sheet[4].MatAccOpen"), "51") << "saved when the frame goes";
    auto again = std::make_unique<TSheetParamsFrame>();
    again->SetID(4);
    EXPECT_EQ(again->MatAccOpenEdit.GetData(), 51);
    EXPECT_EQ(again->MatAccCloseEdit.GetData(), 52);
    EXPECT_TRUE(again->ShowColumnsChk.Checked());
    // The unchecked state is kept too: the second frame started out checked and lost the mark when
    // the id was set.
    EXPECT_FALSE(again->CloseAccountsChk.Checked());
}

TEST_F(SheetParamsFramesTest, CancellingTheDialogStillKeepsTheDesignsSettings) {
    vqetest::OnDialog<TSheetsParamsForm>([](TSheetsParamsForm& Form) {
        EXPECT_FALSE(Form.SheetParamsFrame.CloseAccountsChk.Checked());
        // The change is made and then cancelled. The call answers null, so no statement is opened,
        // but the frame goes with its dialog and stores its settings on the way.
        Form.SheetParamsFrame.CloseAccountsChk.SetChecked(true);
        Form.CancelBtn.Click();
    });
    EXPECT_EQ(SheetsParams::DoCreateSheetParams(7), nullptr);
    EXPECT_TRUE(Session->UserOptions().GetAsBoolean("Sheet[7].CloseAccounts"));
    vqetest::OnDialog<TSheetsParamsForm>([](TSheetsParamsForm& Form) {
        // The mark set in the cancelled dialog is back, which shows that the second opening reads
        // what the first one stored.
        EXPECT_TRUE(Form.SheetParamsFrame.CloseAccountsChk.Checked());
        Form.SheetParamsFrame.ToDateEdit.SetAsDate(rtl::EncodeDate(2024, 2, 29));
        Form.OKBtn.Click();
    });
    std::shared_ptr<IMiscParams> params = SheetsParams::DoCreateSheetParams(7);
    ASSERT_NE(params, nullptr);
    EXPECT_TRUE(params->ItemOfName("CloseAccounts")->GetAsBoolean());
    EXPECT_EQ(double(params->ItemOfName("ToDate")->GetAsDateTime()), double(rtl::EncodeDate(2024, 2, 29)));
}

// Works on the plain record without a database. The contact flag has three states, and grey means
// no condition, so both checked and unchecked make the record count as filled.
TEST(vqaSelectAccApplyData, OnlyGreyContactAndZeroesAreEmpty) {
    TAccApplyData data;
    EXPECT_TRUE(data.Empty());
    EXPECT_EQ(data.IsContactText(), "");
    data.IsContact = cbChecked;
    EXPECT_FALSE(data.Empty()) << "only the contact flag";
    EXPECT_EQ(data.IsContactText(), "true");
    data.IsContact = cbUnchecked;
    EXPECT_FALSE(data.Empty());
    EXPECT_EQ(data.IsContactText(), "false");
    // A new record is needed because the first one is already filled through its flag; here the
    // branch alone must be enough.
    TAccApplyData branch;
    branch.BrnID = 2;
    EXPECT_FALSE(branch.Empty());
}

TEST_F(SheetParamsFramesTest, TheApplyDialogFillsTheRecordOnlyOnOk) {
    TAccApplyData data;
    // The 9 tells the two outcomes apart: cancelling must keep it although the form was set to 5,
    // and OK must replace it.
    data.Region = 9;
    vqetest::OnDialog<TvqaSelectAccApplyDataForm>([](TvqaSelectAccApplyDataForm& Form) {
        EXPECT_EQ(Form.IsContactChk.State(), cbGrayed);
        Form.AccRegion.SetData(5);
        Form.CancelBtn.Click();
    });
    EXPECT_FALSE(vqaSelectAccApplyData::DoSelectAccApplyData(data));
    EXPECT_EQ(data.Region, 9);
    vqetest::OnDialog<TvqaSelectAccApplyDataForm>([](TvqaSelectAccApplyDataForm& Form) {
        Form.IsContactChk.SetState(cbChecked);
        Form.OKBtn.Click();
    });
    EXPECT_TRUE(vqaSelectAccApplyData::DoSelectAccApplyData(data));
    // The second dialog was not given a region, and OK writes that empty choice over the 9. The
    // form therefore does not start from the caller's region, and a caller that wants to keep it
    // must save it first.
    EXPECT_EQ(data.Region, 0);
    EXPECT_EQ(data.IsContact, cbChecked);
    EXPECT_FALSE(data.Empty());
}
