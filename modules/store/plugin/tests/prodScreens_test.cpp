// The production screens on the production firm (modules/store/tests/
// stfProdFirm.h): the activities' card with its panel, links and actions,
// the activity editor, the quantity dialog, the cycles' card with its pages
// and the cycle editor, and the scrap card; the cards pictured in Arabic and
// English.
#include "modules/store/plugin/PactEditActivity.h"
#include "modules/store/plugin/PactEditCycle.h"
#include "modules/store/plugin/PactOptions.h"
#include "modules/store/plugin/ProdActivitiesCard.h"
#include "modules/store/plugin/ProdCyclesCard.h"
#include "modules/store/plugin/ProdDepreciationsCard.h"
#include "modules/store/plugin/SelectPactQnt.h"
#include "modules/store/tests/stfProdFirm.h"

#include "core/screens/tests/vqePictureChecks.h"
#include "core/screens/tests/vqeScreensTesting.h"

#include "framework/dbcontrols/prmExtend.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/engines/tests/prmShippedLanguage.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/toolkit/tkAppEvents.h"
#include "platform/toolkit/tkForms.h"

#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// Opens the production screens over a firm that already has one activity with two machine cycles,
// then compares what the screens show with what the database holds. The helpers turn links, panel
// items and refusals into plain strings, so that a failed comparison prints something readable.
class TprodScreensTest : public stftest::TstfProdFirmTest {
protected:
    void TearDown() override {
        // Freeing a form shortens the list, hence the first form each time until none is left.
        // Tests that open several dialogs, or stop at a failed ASSERT, rely on this to clear up
        // after them.
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmEngines::Validator()->Clear();
        stftest::TstfProdFirmTest::TearDown();
    }
    // Makes the form, hands it its parameters, shows it and lets it settle. The parameters come
    // before Show, so that a card opened for one activity, as the scrap card is, knows it from the
    // start. The reference stays valid until the form is freed, by the test or in TearDown.
    template <class TForm> TForm& Open(const std::shared_ptr<IMiscParams>& vParams = prmClasses::MakeParams()) {
        auto* form = TprmForm::CreateAs<TForm>();
        form->UpdateParams(vParams);
        form->Show();
        // One round may queue work for the next, so five are run before the caller reads rows or
        // links.
        for (int i = 0; i < 5; ++i) {
            Application()->ProcessMessages();
            tkAppEvents::Idle();
        }
        return *form;
    }
    // Lists links and headings in one go, with headings put in square brackets to tell them apart:
    // the heading of the bills comes out as [فواتير]. A control of another kind is passed over.
    static std::vector<std::string> Links(TprmExForm& vForm) {
        std::vector<std::string> captions;
        for (TControl* control : vForm.Links()) {
            if (auto* link = dynamic_cast<TToolLink*>(control)) captions.push_back(link->Caption());
            if (auto* label = dynamic_cast<TTBXLabel*>(control)) captions.push_back("[" + label->Caption() + "]");
        }
        return captions;
    }
    // The whole caption has to match, so a heading must be asked for with its brackets.
    static bool HasLink(TprmExForm& vForm, const std::string& vCaption) {
        for (const std::string& caption : Links(vForm))
            if (caption == vCaption) return true;
        return false;
    }
    // "label=value" of the information panel, in item order.
    static std::vector<std::string> Info(TprmLabelControl& vControl) {
        std::vector<std::string> items;
        for (Integer i = 0; i < vControl.Items().Count(); ++i)
            items.push_back(vControl.Items().Items(i)->LabelText() + "=" + vControl.Items().Items(i)->Caption());
        return items;
    }
    // The validator's errors of a close with OK; none when it passes.
    template <class TForm> std::vector<std::string> Refusals(TForm& vForm) {
        // The messages are emptied first so that the result holds this close alone. The validator
        // is emptied on both sides, because errors of an earlier check would otherwise mix with
        // those of the next.
        Messages->Shown.clear();
        prmEngines::Validator()->Clear();
        (void)vForm.ValidateClose(mrOk);
        prmEngines::Validator()->Clear();
        return Messages->Shown;
    }
    std::string Sql(const std::string& vSQL) { return Read(vSQL); }
    // Adds cycles of one piece and 10 seconds each on device 8, one second apart from 08:00:01, so
    // that no two of one call share a time. They bear no activity, which lets a test tell them
    // from the activity's own two.
    void Cycles(Integer vCount, bool vManual = false) {
        Run("insert into \"ProdCycles\" (\"PcycDevice\", \"PcycDate\", \"PcycCount\", \"PcycUpTime\", "
            "\"PcycIsManual\") select 8, timestamp '2026-11-01 08:00' + g * interval '1 second', 1, 10, " +
            std::string(vManual ? "true" : "false") + " from generate_series(1, " + std::to_string(vCount) + ") g");
    }
};

std::string Text(const std::string& vKey) { return prmLangs::_(vKey); }

} // namespace

// Goes through the card from its figures to its actions in one run. The bill, the scrap balance
// and the reject count made by one step are what the next step looks at, so the order of the
// blocks matters.
TEST_F(TprodScreensTest, TheCardShowsTheActivitysEffectivenessAndItsLinksAndReloadsOnItsFilters) {
    // 20 rejects make the quality an easy figure to check: of 400 made 380 are good, which is 95
    // per cent.
    Run("update \"ProdActivities\" set \"PactDepreciation\" = 20");
    TProdActivitiesCardForm& card = Open<TProdActivitiesCardForm>();
    ASSERT_EQ(card.PactGrid.RowCount(), 1);
    const std::vector<std::string> info = Info(card.LabelControl);
    // An ASSERT, since the checks below read up to index 17 and must not run on a shorter list.
    ASSERT_EQ(info.size(), 18u);
    EXPECT_EQ(info[0], Text("msgCount") + "=100");
    EXPECT_EQ(info[3], Text("msgUpTime") + "=0.5") << "1800 s in hours";
    EXPECT_EQ(info[4], Text("msgMindate") + "=2026-12-01 08:00:00");
    EXPECT_EQ(info[5], Text("msgStandardProduction") + "=480");
    EXPECT_EQ(info[8], Text("msgAvailability") + "=50");
    EXPECT_EQ(info[11], Text("msgQuality") + "=95");
    // 400 made against a standard of 480 is 83.3333 per cent.
    EXPECT_EQ(info[14], Text("msgPerformance") + "=83.3333");
    // The product of the three rates above: 0.5 x 0.95 x 0.833333 = 0.395833, shown as a
    // percentage.
    EXPECT_EQ(info[17], Text("msgOEE") + "=39.5833");
    EXPECT_EQ(info[16], Text("msgPactProdRemain") + "=600") << "1000 ordered less 400 made";
    EXPECT_FALSE(HasLink(card, "[فواتير]")) << "no bill yet";

    // The activity belongs to another machine, so this name finds nothing. The grid follows the
    // text at once, without a call of Reload, and the emptied box brings the row back.
    card.FilterEdit.SetText("ماكينة 8");
    EXPECT_EQ(card.PactGrid.RowCount(), 0);
    card.FilterEdit.SetText("");
    card.DictateEdit.SetText("not a number");
    EXPECT_EQ(card.PactGrid.RowCount(), 1) << "no number, no dictate filter";
    // A number is taken as a filter, and no activity has the dictate 5. The empty grid is also
    // what the next step needs, as it calls the actions with no row to work on.
    card.DictateEdit.SetText("5");
    EXPECT_EQ(card.PactGrid.RowCount(), 0);
    // Without a row nothing acts.
    card.DeleteClick();
    card.GenerateProdClick();
    card.NewPcycClick();
    EXPECT_EQ(Sql("select count(*) from \"ProdActivities\""), "1");
    // Brings the row back for the actions below, which work on the current row.
    card.DictateEdit.SetText(std::to_string(stftest::cDictate));
    ASSERT_EQ(card.PactGrid.RowCount(), 1);

    // Production: the quantity dialog answers 5; the bill stands in the links.
    vqetest::OnDialog<TSelectPactQntForm>([](TSelectPactQntForm& Form) {
        // The answer is set up before the click, because the click does not return until the
        // dialog is closed.
        Form.QntEdit.SetText("5");
        Form.SetModalResult(mrOk);
    });
    card.GenerateProdClick();
    // The bill's id is taken from the table because the caption of its link is built from it.
    const std::string bill = Sql("select max(\"BilID\") from \"Bills\" where \"BilMuniment\" = 35");
    ASSERT_FALSE(bill.empty());
    EXPECT_TRUE(HasLink(card, "[فواتير]"));
    EXPECT_TRUE(HasLink(card, "[" + bill + "]إنتاج")) << ::testing::PrintToString(Links(card));

    // Scrap of 2 recorded with its reason; then the balance is taken into the next bill.
    vqetest::OnDialog<TSelectPactQntForm>([](TSelectPactQntForm& Form) {
        EXPECT_FALSE(Form.QntEdit.Visible());
        // Typed with a minus sign but stored as a debit of 2: the dialog takes the absolute value
        // here too.
        Form.DepreciationEdit.SetText("-2");
        Form.DepNoteEdit.SetText("كسر القالب");
        Form.SetModalResult(mrOk);
    });
    card.GenerateDepreciationClick();
    // The closing t says that no bill has taken this scrap in yet. The next production below does
    // so.
    EXPECT_EQ(Sql("select concat(trim_scale(\"PtdpDebit\"), '/', \"PtdpNote\", '/', \"PtdpBill\" is null) from "
                  "\"PactDepreciations\" where \"PtdpDebit\" > 0"),
              "2/كسر القالب/t");
    vqetest::OnDialog<TSelectPactQntForm>([](TSelectPactQntForm& Form) {
        // The balance of 2 left by the scrap is offered by itself and cannot be changed. The user
        // gives the quantity alone.
        EXPECT_EQ(Form.DepreciationEdit.Text(), "2");
        EXPECT_FALSE(Form.DepreciationEdit.Enabled());
        Form.QntEdit.SetText("3");
        Form.SetModalResult(mrOk);
    });
    card.GenerateProdClick();
    // The bill took the open 2 in, so 2 recorded less 2 taken leaves 0.
    EXPECT_EQ(Sql("select \"PtdpBalance\" from \"viewPtdpActivity\""), "0.0000") << "the scrap was taken in";

    // A material without a scrap material records none.
    Run("delete from \"DscData\" where \"DscdDescriptor\" = 45");
    // The reload comes before the click, so that the card works on the firm as it is after the
    // deletion.
    card.ReloadClick();
    card.GenerateDepreciationClick();
    // The one form left is the card itself.
    EXPECT_EQ(Application()->FormCount(), 1) << "no dialog";

    // The reject count edited by its input, recorded as an activity of the row.
    Messages->Inputs = {"7"};
    // The input box is answered with OK and the text 7 set just above. The answer is put back to
    // Yes afterwards, because deleting asks a question that needs it.
    Messages->Answer = mrOk;
    card.EditDepreciation();
    EXPECT_EQ(Sql("select \"PactDepreciation\" from \"ProdActivities\""), "7");
    // The edit leaves a trace beside the new value: a row of Activities with the table's name, the
    // activity's id and the count of 7.
    EXPECT_EQ(Sql("select concat(\"ActvGuid\", '/', \"ActvRefID\", '/', trim_scale(\"ActvValue\")) from "
                  "\"Activities\""),
              "ProdActivities/" + std::to_string(stftest::cActivity) + "/7");
    Messages->Answer = mrYes;

    // Deleting asks first.
    card.DeleteClick();
    // The activity could be deleted because the question was answered with Yes.
    EXPECT_EQ(Sql("select count(*) from \"ProdActivities\""), "0");
}

// Takes the one activity through closing, viewing and refused closings, then makes a new one. The
// row is reopened by SQL in between, since a closed activity can no longer be accepted.
TEST_F(TprodScreensTest, TheEditorClosesAnHourOnAndRefusesAStartTooFarBackOrAnEndNotAfterIt) {
    auto* editor = TprmForm::CreateAs<TPactEditActivityForm>();
    editor->UpdateParams(prmClasses::MakeParams());
    // The first argument is the activity, 0 for a new one, and the second tells whether the dialog
    // is to close it. LoadData comes after Init, as it depends on both.
    editor->Init(stftest::cActivity, true);
    editor->LoadData();
    // The end is proposed one hour after the start: 08:00 gives 09:00.
    EXPECT_EQ(rtl::FormatDateTime("yyyy-mm-dd hh:nn", editor->ToInstant()), "2026-12-01 09:00");
    EXPECT_TRUE(Refusals(*editor).empty()) << ::testing::PrintToString(Messages->Shown);
    editor->SaveData();
    EXPECT_EQ(Sql("select concat(\"PactIsClosed\", ' ', \"PactToDate\") from \"ProdActivities\""),
              "t 2026-12-01 09:00:00");

    // A closed activity is only shown.
    auto* shown = TprmForm::CreateAs<TPactEditActivityForm>();
    shown->UpdateParams(prmClasses::MakeParams());
    shown->Init(stftest::cActivity, false);
    shown->LoadData();
    // For a closed activity the boxes are disabled, and OK is refused as well.
    EXPECT_FALSE(shown->DeviceEdit.Enabled());
    EXPECT_FALSE(Refusals(*shown).empty());

    // An end not after the start is refused.
    Run("update \"ProdActivities\" set \"PactIsClosed\" = false, \"PactToDate\" = null");
    auto* closing = TprmForm::CreateAs<TPactEditActivityForm>();
    closing->UpdateParams(prmClasses::MakeParams());
    closing->Init(stftest::cActivity, true);
    closing->LoadData();
    // Sets the end to 08:00, exactly the start. An equal time is refused like an earlier one,
    // since the activity would have no length.
    closing->ToTimeEdit.SetValue(rtl::EncodeTime(8, 0, 0, 0));
    EXPECT_EQ(Refusals(*closing), std::vector<std::string>{Text("msgInvalidDate")});

    // With two days allowed, a start three days back is refused editing and closing.
    Run("update \"Registry\" set \"RegValue\" = jsonb_set(\"RegValue\"::jsonb, '{PactDays}', '2')::text where "
        "\"RegName\" = 'PactOptions'");
    // Counted from the present moment, so the start is three days old whenever the test runs, one
    // more than the two days just allowed.
    const TDateTime back = rtl::IncDay(rtl::Now(), -3);
    Run("update \"ProdActivities\" set \"PactFromDate\" = '" + rtl::FormatDateTime("yyyy-mm-dd hh:nn", back) + "'");
    // The limit holds in both modes of the dialog, so the same row is tried once for editing and
    // once for closing.
    for (bool forClose : {false, true}) {
        SCOPED_TRACE(forClose ? "closing" : "editing");
        auto* form = TprmForm::CreateAs<TPactEditActivityForm>();
        form->UpdateParams(prmClasses::MakeParams());
        form->Init(stftest::cActivity, forClose);
        form->LoadData();
        EXPECT_EQ(Refusals(*form), std::vector<std::string>{Text("msgInvalidDate")});
    }

    // A new activity: the dictate picker cancelled leaves it empty, and the material picker offers nothing.
    PactEditActivity::SelectDictateHook() = [] { return Int64(0); };
    auto* fresh = TprmForm::CreateAs<TPactEditActivityForm>();
    fresh->UpdateParams(prmClasses::MakeParams());
    fresh->Init(0, false);
    fresh->LoadData();
    // A dictate is set first, so that the cancelled picker has something to clear. On an empty
    // dialog the checks below would pass without proving anything.
    fresh->SetDictate(stftest::cDictate);
    fresh->ProdDictateEditButtonClick();
    EXPECT_EQ(fresh->Dictate(), 0);
    EXPECT_EQ(fresh->ProdDictateEdit.Text(), "");
    EXPECT_EQ(fresh->MatEdit.Dictate(), 0);
    // Now the picker returns an order. The dialog passes it on to the material box, which had none
    // after the cancelled pick.
    PactEditActivity::SelectDictateHook() = [] { return stftest::cDictate; };
    fresh->ProdDictateEditButtonClick();
    EXPECT_EQ(fresh->MatEdit.Dictate(), stftest::cDictate);
    fresh->DeviceEdit.SetData(stftest::devMachine);
    fresh->ModelEdit.SetData(stftest::mdlMould);
    fresh->MatEdit.SetData(3);
    // Today lies within the two days still in force, so the start is accepted.
    fresh->FromDateEdit.SetAsDate(rtl::Date());
    EXPECT_TRUE(Refusals(*fresh).empty()) << ::testing::PrintToString(Messages->Shown);
    fresh->SaveData();
    // The dialog began with id 0. Saving gives it the id of the new row.
    EXPECT_NE(fresh->PactID(), 0);
    // The firm's own activity and the new one, neither with an employee.
    EXPECT_EQ(Sql("select count(*) from \"ProdActivities\" where \"PactEmployee\" is null"), "2")
        << "no employee stored as null";
}

// Looks at the dialog from both sides: through the call that returns a quantity, then alone, with
// pairs of values that are accepted or refused.
TEST_F(TprodScreensTest, TheQuantityDialogTakesAbsoluteValuesAndRefusesANothing) {
    Currency qnt;
    vqetest::OnDialog<TSelectPactQntForm>([](TSelectPactQntForm& Form) {
        // -5 is accepted and comes back as 5, so a caller never sees the sign typed here.
        Form.QntEdit.SetText("-5");
        Form.SetModalResult(mrOk);
    });
    EXPECT_TRUE(SelectPactQnt::SelectProdQuantity(3, qnt, Currency()));
    EXPECT_EQ(qnt, Currency(5));
    auto* form = TprmForm::CreateAs<TSelectPactQntForm>();
    form->UpdateParams(prmClasses::MakeParams());
    // From here on the scrap and the quantity are judged together. -3 beside 3 is refused, while 0
    // beside 3 passes because there is still scrap to take in.
    form->DepreciationEdit.SetText("3");
    form->QntEdit.SetText("-3");
    EXPECT_EQ(Refusals(*form), std::vector<std::string>{Text("msgInvalidQnt")});
    form->QntEdit.SetText("0");
    EXPECT_TRUE(Refusals(*form).empty());
    form->QntEdit.SetText("abc");
    EXPECT_TRUE(Refusals(*form).empty()) << "no number reads 0, the balance is there";
    // The quantity box still holds text that reads as 0, and now the scrap is gone too. With
    // nothing in either, the dialog refuses.
    form->DepreciationEdit.SetText("");
    EXPECT_EQ(Refusals(*form), std::vector<std::string>{Text("msgInvalidQnt")});
}

// The page holds 350 cycles, and the counts are chosen around that edge: one short of it, then
// exactly on it. The second half works on single cycles and depends on the filter by activity set
// in between.
TEST_F(TprodScreensTest, TheCyclesComeInPagesAndOnlyManualOnesAreEditedOrDeleted) {
    Cycles(347); // with the activity's two
    TProdCyclesCardForm& card = Open<TProdCyclesCardForm>();
    EXPECT_EQ(card.PactGrid.RowCount(), 349) << "349 cycles, no load-more row";
    // Index 348 is the last of 349 rows. It is an ordinary cycle and does not bear the tag that
    // marks the load-more row.
    EXPECT_NE(card.PactGrid.Columns()->GetRowsTag(348), prmLoadMoreTag);
    // The one cycle more makes 2 + 347 + 1 = 350 and fills the page. A full page gets a load-more
    // row even when nothing follows it, hence 351 rows with the extra one at index 350.
    Cycles(1);
    card.ReloadClick();
    ASSERT_EQ(card.PactGrid.RowCount(), 351);
    EXPECT_EQ(card.PactGrid.Columns()->GetRowsTag(350), prmLoadMoreTag);
    // The tag shares its column with the ids of the cycles, so its value lies at the far negative
    // end, where it cannot be taken for one of the positive ids used here.
    EXPECT_EQ(prmLoadMoreTag, std::numeric_limits<Int64>::min() + 2);
    EXPECT_EQ(card.NameCol->ReadRowValue<std::string>(350), "Load More >>>");
    // Moving to the row is what loads the next page. Here that page is empty, so the extra row
    // goes and 351 rows become 350.
    card.PactGrid.SetCurRow(350);
    EXPECT_EQ(card.PactGrid.RowCount(), 350) << "the rest appended after the rows before";
    // The rows read before keep their tags after the append: the tag of row 0 still equals the id
    // in its column.
    EXPECT_EQ(card.PactGrid.Columns()->GetRowsTag(0), card.IDCol->ReadRowValue<Int64>(0));

    // The apostrophe would end a text literal in SQL if it were passed on as it stands. Here it is
    // searched for like any other character and finds nothing.
    card.FilterEdit.SetText("o'clock");
    EXPECT_EQ(card.PactGrid.RowCount(), 0) << "a quote is text";
    card.FilterEdit.SetText("وردية");
    EXPECT_EQ(card.PactGrid.RowCount(), 2) << "the two cycles of the activity";
    card.FilterEdit.SetText("");
    // Leaves the activity's own two cycles, both from the machine, for the refusals below.
    card.ActivityEdit.SetText(std::to_string(stftest::cActivity));
    ASSERT_EQ(card.PactGrid.RowCount(), 2);

    // A machine's cycle is neither edited nor deleted.
    card.PactGrid.SetCurRow(0);
    card.DeleteClick();
    card.EditClick();
    // Still the 350 cycles counted above, so the delete had no effect.
    EXPECT_EQ(Sql("select count(*) from \"ProdCycles\""), "350");
    EXPECT_FALSE(PactEditCycle::DoEditCycle(card.CurrentID()));

    // A manual cycle of 90 s reads 1.5 minutes and is not saved until whole.
    Run("insert into \"ProdCycles\" (\"PcycID\", \"PcycDevice\", \"PcycDate\", \"PcycCount\", \"PcycUpTime\", "
        "\"PcycIsManual\") values (9000000001, 7, '2026-12-01 08:30', 3, 90, true)");
    // The manual cycle has an id above 2147483647, the largest 32-bit number, so the card and the
    // dialog must carry ids as 64-bit values.
    auto* editor = TprmForm::CreateAs<TPactEditCycleForm>();
    editor->UpdateParams(prmClasses::MakeParams());
    ASSERT_TRUE(editor->LoadData(9000000001));
    // The table holds seconds and the box shows minutes: 90 / 60 = 1.5.
    EXPECT_EQ(editor->MPeriodEdit.Text(), "1.5");
    // A fraction of a minute is refused with the message for an empty value, and so is the
    // negative period below.
    EXPECT_EQ(Refusals(*editor), std::vector<std::string>{Text("msgEmptyValue")});
    editor->MPeriodEdit.SetText("-5");
    EXPECT_EQ(Refusals(*editor), std::vector<std::string>{Text("msgEmptyValue")}) << "a period below 0";
    editor->MPeriodEdit.SetText("2");
    EXPECT_TRUE(Refusals(*editor).empty());
    editor->SaveData();
    // 2 minutes are stored as 120 seconds. The count and the time, which were not touched, are
    // written back unchanged.
    EXPECT_EQ(Sql("select concat(trim_scale(\"PcycUpTime\"), ' ', \"PcycCount\", ' ', \"PcycDate\") from "
                  "\"ProdCycles\" where \"PcycID\" = 9000000001"),
              "120 3 2026-12-01 08:30:00");
    card.ReloadClick();
    card.PactGrid.SetCurRow(0);
    // Makes sure that row 0 is the manual cycle before it is deleted. On another row the delete
    // would be refused for a different reason.
    ASSERT_EQ(card.CurrentID(), 9000000001);
    EXPECT_EQ(card.PactGrid.Columns()->GetRowsFontColor(0), ProdCyclesCard::ManualColor);
    card.DeleteClick();
    EXPECT_EQ(Sql("select count(*) from \"ProdCycles\" where \"PcycID\" = 9000000001"), "0");
    EXPECT_FALSE(PactEditCycle::DoNewCycle(0)) << "no device, no dialog";
    EXPECT_TRUE(HasLink(card, "ماكينة حقن 7")) << "a new cycle per device of the options' group";
}

// The activity has scrap of 4 recorded and 1 of it taken into a bill, so its balance is 4 - 1 = 3.
// The test deletes first the row that must stay, then the one that may go.
TEST_F(TprodScreensTest, AScrapRowABillTookInStaysAndARecordedOneGoesWithTheBalance) {
    Run("insert into \"PactDepreciations\" (\"PtdpID\", \"PtdpActivity\", \"PtdpDebit\", \"PtdpNote\") values "
        "(5000000001, " + std::to_string(stftest::cActivity) + ", 4, 'كسر')");
    // The bill is entered before the scrap row that names it.
    Run("insert into \"Bills\" (\"BilID\", \"BilDate\") values (5000000009, '2026-12-01')");
    Run("insert into \"PactDepreciations\" (\"PtdpID\", \"PtdpActivity\", \"PtdpCredit\", \"PtdpBill\", "
        "\"PtdpProdQnt\") values (5000000002, " + std::to_string(stftest::cActivity) + ", 1, 5000000009, 6)");
    // The card is opened for one activity through the ID parameter, which it also writes into its
    // filter box.
    TProdDepreciationsCardForm& card = Open<TProdDepreciationsCardForm>(
        prmClasses::MakeParams({"ID"}, {TValue::From(stftest::cActivity)}));
    ASSERT_EQ(card.PtdpGrid.RowCount(), 2);
    EXPECT_EQ(card.ActivityEdit.Text(), std::to_string(stftest::cActivity));
    card.PtdpGrid.SetCurRow(0);
    // The row on top is the one with the bill. The check is an ASSERT because the two deletions
    // below expect opposite results.
    ASSERT_EQ(card.CurrentID(), 5000000002);
    card.DeleteClick();
    EXPECT_EQ(Messages->Shown.back(), Text(ProdDepreciationsCard::MsgBilledScrap));
    // Unchanged at 3, so the refused deletion left the row in place.
    EXPECT_EQ(Sql("select \"PtdpBalance\" from \"viewPtdpActivity\""), "3.0000");
    card.PtdpGrid.SetCurRow(1);
    card.DeleteClick();
    // Without the recorded 4 just the 1 taken in remains, and the balance falls below zero: 3 - 4
    // = -1. The deletion is allowed all the same.
    EXPECT_EQ(Sql("select \"PtdpBalance\" from \"viewPtdpActivity\""), "-1.0000") << "the balance follows";
    EXPECT_EQ(card.PtdpGrid.RowCount(), 1);
}

// Draws two cards, the activity editor and the options dialog in each language. Every form is
// freed before the next is made, so each picture is taken with a single form open.
TEST_F(TprodScreensTest, TheCardsInArabicAndEnglishReadInTheLanguagesDirection) {
    Run("update \"ProdActivities\" set \"PactDepreciation\" = 20");
    kvtest::TempDir dir;
    for (const char* language : {"Arabic", "English"}) {
        SCOPED_TRACE(language);
        // Held for one pass of the loop. The forms take their texts, and the expected captions are
        // looked up, while this object lives.
        prmlangtest::TShippedLanguage shipped(language);
        const bool rtl = prmLangs::LangIsRTL();
        // Set before the forms are made, so that they are laid out in the right direction from the
        // start.
        Application()->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
        const std::string suffix = rtl ? "-ar.png" : "-en.png";
        TProdActivitiesCardForm& card = Open<TProdActivitiesCardForm>();
        vqetest::SaveShownPicture(card, dir, "ProdActivities" + suffix, Application()->BiDiMode(),
                                  prmLangs::_("فعاليات الانتاج"));
        Application()->FreeForm(&card);
        TProdCyclesCardForm& cycles = Open<TProdCyclesCardForm>();
        vqetest::SaveShownPicture(cycles, dir, "ProdCycles" + suffix, Application()->BiDiMode(),
                                  prmLangs::_("دورات الانتاج"));
        Application()->FreeForm(&cycles);
        auto* editor = TprmForm::CreateAs<TPactEditActivityForm>();
        editor->UpdateParams(prmClasses::MakeParams());
        editor->Init(stftest::cActivity, true);
        editor->LoadData();
        vqetest::SaveShownPicture(*editor, dir, "PactEditActivity" + suffix, Application()->BiDiMode(),
                                  prmLangs::_("فعاليات التصنيع"));
        Application()->FreeForm(editor);
        TPactOptionsForm& options = Open<TPactOptionsForm>();
        vqetest::SaveShownPicture(options, dir, "PactOptions" + suffix, Application()->BiDiMode(),
                                  prmLangs::_("خيارات"));
        Application()->FreeForm(&options);
    }
    // The direction belongs to the application and not to the test, so it is set back for those
    // that follow.
    Application()->SetBiDiMode(bdRightToLeft);
}

// Opens the card as the user would, through the seed, and checks the rights twice: in the links
// that are offered, and in the actions when they are called without a link.
TEST_F(TprodScreensTest, AUserWithoutTheCardsRightsHasNeitherTheirLinksNorTheirActions) {
    const std::string seed = ProdActivitiesCard::SeedName;
    // The rights are a JSON text with the name of the seed spliced in between two raw strings.
    AddUser("clerk", R"([{"Name":")" + seed + R"(","Security":2},{"Name":"Cards","Security":2}])");
    // The plug-in's agent adds the seeds when the plug-in is loaded; else the test adds them and takes them back.
    struct TSeedsTakenBack {
        // True when the seed was not in the list beforehand. It has to be worked out before
        // RegisterSeeds runs below, as afterwards the seed would be found either way.
        bool Added;
        // Done in a destructor so that the seeds are taken out even when an ASSERT leaves the test
        // early. The seed list is shared with the other tests.
        ~TSeedsTakenBack() {
            if (!Added) return;
            for (const char* name : {ProdActivitiesCard::SeedName, ProdCyclesCard::SeedName,
                                     ProdDepreciationsCard::SeedName})
                (void)prmEngines::SeedList()->Extract(prmEngines::SeedList()->Find(name));
        }
    } const takenBack{prmEngines::SeedList()->Find(seed) == nullptr};
    ProdActivitiesCard::RegisterSeeds(prmEngines::SeedList());
    // The log-in follows the registration, so that the seed is known by the time the user's
    // session gets its capsules.
    LogInAlone("clerk");
    TSeedItem* granted = Session->Capsules() != nullptr ? Session->Capsules()->Find(seed) : nullptr;
    ASSERT_NE(granted, nullptr) << "the user holds the seed";
    ASSERT_TRUE(granted->Execute());
    for (int i = 0; i < 5; ++i) {
        Application()->ProcessMessages();
        tkAppEvents::Idle();
    }
    TProdActivitiesCardForm* opened = nullptr;
    // Executing the seed hands back no form, so the card is looked for among the application's
    // forms by its type.
    for (int i = Application()->FormCount() - 1; i >= 0; --i)
        if (auto* form = dynamic_cast<TProdActivitiesCardForm*>(Application()->Forms(i))) opened = form;
    ASSERT_NE(opened, nullptr);
    TProdActivitiesCardForm& card = *opened;
    ASSERT_EQ(card.PactGrid.RowCount(), 1) << "the list is read all the same";
    const std::vector<std::string> links = Links(card);
    for (const char* caption : {"جديد", "تعديل", "اغلاق", "حذف", "دورةانتاج", "انشاء تصنيع", "انشاء هالك"})
        EXPECT_FALSE(HasLink(card, prmLangs::_(caption))) << caption << ::testing::PrintToString(links);
    EXPECT_TRUE(HasLink(card, prmLangs::_("تحديث")));
    // The actions are called directly, past the missing links. Each has to check the rights
    // itself, since a hidden link alone would not stop a call from elsewhere.
    card.DeleteClick();
    card.GenerateProdClick();
    card.GenerateDepreciationClick();
    card.NewPcycClick();
    card.EditDepreciation();
    // The card is the one form open.
    EXPECT_EQ(Application()->FormCount(), 1) << "no dialog opened";
    EXPECT_EQ(Sql("select count(*) from \"ProdActivities\""), "1");
    EXPECT_EQ(Sql("select count(*) from \"Bills\" where \"BilMuniment\" = 35"), "0");
}

// Runs the dialog twice, once closed with OK and once with Cancel, and reads the stored JSON after
// each.
TEST_F(TprodScreensTest, TheOptionsDialogKeepsTheThirteenKeysAndDropsAnyOther) {
    // jsonb_set adds a key that does not exist, so the stored options now hold one that the dialog
    // does not know.
    Run("update \"Registry\" set \"RegValue\" = jsonb_set(\"RegValue\"::jsonb, '{Stale}', '9')::text where "
        "\"RegName\" = 'PactOptions'");
    vqetest::OnDialog<TPactOptionsForm>([](TPactOptionsForm& Form) {
        EXPECT_EQ(Form.DevParentEdit.Data(), stftest::grpDevices);
        EXPECT_EQ(Form.UpTimeMatEdit.Data(), stftest::matUpTime);
        Form.DownTimeMatEdit.SetData(0); // cleared
        Form.PactDaysEdit.SetText("2");
        Form.SetModalResult(mrOk);
    });
    EXPECT_TRUE(PactOptions::DoPactOptions());
    // The function answers true if either key is there, so f means that both the unknown key and
    // the cleared one are gone.
    EXPECT_EQ(Sql("select jsonb_exists_any(\"RegValue\"::jsonb, array['Stale', 'DownTimeMat']) from \"Registry\" where \"RegName\" = "
                  "'PactOptions'"),
              "f")
        << "another key dropped, a cleared one stored as 0 (left out)";
    // The days typed in are stored, and the two options left alone come through the save with
    // their values, 5 and 43.
    EXPECT_EQ(Sql("select concat(\"RegValue\"::jsonb ->> 'PactDays', '/', \"RegValue\"::jsonb ->> 'DevParent', '/', "
                  "\"RegValue\"::jsonb ->> 'UpCostDsc') from \"Registry\" where \"RegName\" = 'PactOptions'"),
              "2/5/43");
    vqetest::OnDialog<TPactOptionsForm>([](TPactOptionsForm& Form) {
        // Another value is typed before Cancel, so that a save by mistake would show as 9 instead
        // of 2.
        Form.PactDaysEdit.SetText("9");
        Form.SetModalResult(mrCancel);
    });
    EXPECT_FALSE(PactOptions::DoPactOptions());
    EXPECT_EQ(Sql("select \"RegValue\"::jsonb ->> 'PactDays' from \"Registry\" where \"RegName\" = 'PactOptions'"), "2")
        << "Cancel saves nothing";
}
