// The accounting report forms on a logged-in session of a firm database of
// the test PostgreSQL, each opened by its report seed as the menu opens it:
// the trial balance's filters by the seed that opened it, the breakdown
// refusing to run without ids, the held vouchers' typed serials reaching the
// report as whole numbers only, the debt ages refusing no periods or days,
// and the parameters each form gathers.
#include "modules/accounting/plugin/AccReportForms.h"
#include "modules/accounting/plugin/tests/ledgerplugScreensTesting.h"

#include "modules/accounting/reports/vqaReportsListings.h"

#include "core/session/tests/vqeSessionTesting.h"

#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "testing/kvReportRunner.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Opens the accounting report forms from their seeds, sets their controls and checks the gathered
// parameters, in one case running the report itself on them. Most of the work goes through
// OpenBySeed, AcceptReportAction and GatherReportParams, in that order where a run can be refused.
// SetUp stores three held vouchers whose ids equal their serials, so a report row can be traced to
// a typed serial. The shared hook SelectFilterIDs is kept in SetUp and given back in TearDown,
// since a test replaces it.
class TAccReportFormsTest : public lpptest::TScreensTest<vqetest::TScriptedBoxer> {
protected:
    void SetUp() override {
        TScreensTest::SetUp();
        // The base class may have skipped or failed the test, and returning from it does not stop
        // this function; the inserts need the database it prepares.
        if (IsSkipped() || HasFatalFailure()) return;
        FSelect = AccReportForms::SelectFilterIDs();
        Exec("delete from \"Currencies\"");
        Exec("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurCode\", \"CurPartValue\", \"CurEqu\") values "
             "(1, 'ريال', 'SAR', 2, 1), (2, 'دولار', 'USD', 2, 3.75)");
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\") values "
             "(21, 'الصندوق الرئيسي', '1101', false), (22, 'مؤسسة النخبة للتجارة', '1201', false)");
        // Journals, vouchers and lines below all carry this muniment, 30, so it is stored before
        // them.
        Exec("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunNumber\") values "
             "(30, 'سند قيد', 'Vouchers', 0)");
        // Three vouchers held: serials 11, 15 and 25.
        for (const char* id : {"11", "15", "25"}) {
            // The journal id is "70" followed by the voucher's: 7011, 7015 and 7025. JurMunNumber
            // holds the serial, which is what a user types to find the voucher.
            Exec(std::string("insert into \"Journals\" (\"JurID\", \"JurMuniment\", \"JurRefID\", \"JurDate\", "
                             "\"JurMunNumber\") values (70") +
                 id + ", 30, " + id + ", '2026-05-01', " + id + ")");
            Exec(std::string("insert into \"Vouchers\" (\"VouID\", \"VouJournal\", \"VouMuniment\", \"VouDate\") "
                             "values (") +
                 id + ", 70" + id + ", 30, '2026-05-01')");
            // Two lines of 10, a debit on 21 and a credit on 22, so that each voucher balances.
            Exec(std::string("insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmMuniment\", "
                             "\"ItmAccount\", \"ItmJournal\", \"ItmDate\", \"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", "
                             "\"ItmCurCredit\", \"ItmDebit\", \"ItmCredit\") values (") +
                 id + ", 1, 30, 21, 70" + id + ", '2026-05-01', 1, 1, 10, 0, 10, 0), (" + id + ", 2, 30, 22, 70" +
                 id + ", '2026-05-01', 1, 1, 0, 10, 0, 10)");
            // Held in a separate step, once the voucher and its lines are stored.
            Exec(std::string("update \"Vouchers\" set \"VouIsHold\" = true where \"VouID\" = ") + id);
        }
        // The seeds first: the session's log-in takes the ones it allows.
        vqeSessions::AgentClasses().InitSeeds();
        LogIn();
    }
    void TearDown() override {
        // The breakdown test's hook refers to that test's local variables, so it must not remain
        // after the test ends.
        AccReportForms::SelectFilterIDs() = FSelect;
        TScreensTest::TearDown();
    }

    // The report seed run from the menu as the user runs it; the form it showed.
    template <class TForm> TForm* OpenBySeed(const char* vSeed) {
        // Looks the seed up by name; when there is none, the failure is recorded and nullptr
        // returned, which callers have to assert against.
        TSeedItem* seed = prmEngines::SeedList()->Find(vSeed);
        EXPECT_NE(seed, nullptr) << vSeed;
        if (seed == nullptr) return nullptr;
        (void)seed->Execute();
        prmdbformtest::Drain();
        // The template asks for the exact form, so the tests reach its controls without a cast of
        // their own.
        TForm* form = vqetest::ShownDialog<TForm>();
        EXPECT_NE(form, nullptr) << vSeed << " opened its form";
        return form;
    }

    AccReportForms::TSelectFilterIDs FSelect;
};

TEST_F(TAccReportFormsTest, TheTrialBalanceShowsTheFiltersOfTheSeedThatOpenedIt) {
    struct TCase {
        const char* Seed;
        bool PerCurrency;
    };
    // Both seeds open the same form class, so what differs must come from the seed: the
    // per-currency one offers the report currency, the other the account level and finals.
    for (const TCase& c : {TCase{"repAccBalances", false}, TCase{"repAccCurBalances", true}}) {
        SCOPED_TRACE(c.Seed);
        auto* form = OpenBySeed<TrepAccBalancesForm>(c.Seed);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->ReportCurEdit.Visible(), c.PerCurrency);
        EXPECT_EQ(form->AccLevelEdit.Visible(), !c.PerCurrency);
        EXPECT_EQ(form->AccFinalsEdit.Visible(), !c.PerCurrency);
        EXPECT_TRUE(form->ShowZeroChk.Checked());
        EXPECT_FALSE(form->ShowEmptyChk.Checked());
        form->AccEdit.SetData(21);
        // Both filters are set whichever of them is visible. A hidden one must then arrive as 0,
        // which shows that a value left in a hidden control does not reach the report.
        form->ReportCurEdit.SetData(2);
        form->AccLevelEdit.SetAsInteger(3);
        const std::shared_ptr<IMiscParams> params = form->GatherReportParams();
        EXPECT_EQ(prmClasses::ParamAsInteger(params->ItemOfName("Account")), 21);
        // Under repAccCurBalances the 2 goes through and the level 3 becomes 0; under
        // repAccBalances it is the other way round.
        EXPECT_EQ(prmClasses::ParamAsInteger(params->ItemOfName("ReportCur")), c.PerCurrency ? 2 : 0);
        EXPECT_EQ(prmClasses::ParamAsInteger(params->ItemOfName("AccLevel")), c.PerCurrency ? 0 : 3);
        EXPECT_TRUE(prmClasses::ParamAsBoolean(params->ItemOfName("ShowHasBalance")));
        // Closes this form before the second seed opens another of the same class, which
        // ShownDialog could not tell from it by type.
        Application()->FreeForm(form);
    }
}

TEST_F(TAccReportFormsTest, TheBreakdownRunsOnlyOnTheIdsChosenForIt) {
    auto* form = OpenBySeed<TrepAccBalanceCompareForm>("repAccBalanceCompare");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->FilterBox.SelectedTag(), 1) << "branches first";
    std::vector<std::string> asked;
    std::string answer;
    // Takes the place of the dialog for choosing ids: records the table asked about, passes back
    // the answer, and returns false while that is empty.
    AccReportForms::SelectFilterIDs() = [&](TvqeFilterIDsInfo& vInfo) {
        asked.push_back(vInfo.TableName + (vInfo.IsManaging() ? " managing" : ""));
        vInfo.ResultItems = answer;
        return !answer.empty();
    };
    // The answer is still empty here, so the hook is asked about branches, returns false, and the
    // form refuses.
    EXPECT_FALSE(form->AcceptReportAction(raPreview)) << "no id chosen: no run";
    EXPECT_TRUE(form->AcceptReportAction(raDesign)) << "a design needs none";
    // Tag 4 moves the breakdown from branches to currencies, so the next question must name
    // another table.
    form->FilterBox.SetSelectedTag(4);
    answer = "{2,1}";
    EXPECT_TRUE(form->AcceptReportAction(raBrowse));
    // Two questions for three actions: the design between them left no entry.
    EXPECT_EQ(asked, (std::vector<std::string>{"Branches managing", "Currencies managing"}));
    const std::shared_ptr<IMiscParams> params = form->GatherReportParams();
    EXPECT_EQ(prmClasses::ParamAsInteger(params->ItemOfName("FilterID")), 4);
    EXPECT_EQ(params->ItemOfName("IDs")->GetAsString(), "{2,1}");
    // Called on the class without a form: breakdown 2 narrows the accounts to dealers by this
    // condition.
    EXPECT_EQ(TrepAccBalanceCompareForm::BreakdownInfo(2).Where.str(), "\"AccIsDealer\" = true");
    EXPECT_TRUE(Boxer->Messages.empty());
}

TEST_F(TAccReportFormsTest, TypedSerialsReachTheHeldVouchersAsWholeNumbersOnly) {
    // Leading blanks are skipped, and reading stops at the first character that cannot belong to a
    // range instead of dropping it and going on: "1' or '1'='1" gives "1", not "111". A range may
    // stay open at either end, as in "12-" and "-20", and text without a leading number gives "".
    const struct {
        const char* Typed;
        const char* Range;
    } ranges[] = {{"12-20;drop", "12-20"}, {" 15", "15"}, {"12-", "12-"}, {"-20", "-20"},
                  {"1' or '1'='1", "1"},    {"drop", ""},  {"", ""}};
    for (const auto& r : ranges)
        EXPECT_EQ(AccReportForms::IDsRange(r.Typed), r.Range) << r.Typed;
    auto* form = OpenBySeed<TrepVouHoldsForm>("repVouHolds");
    ASSERT_NE(form, nullptr);
    // The same text as the first row above, this time through the form, to show that the form
    // applies the same reading before it sends the value.
    form->IDsEdit.SetText("12-20;drop");
    const std::shared_ptr<IMiscParams> params = form->GatherReportParams();
    EXPECT_EQ(params->ItemOfName("IDs")->GetAsString(), "12-20");
    // The rows are read through the test's own design, not the shipped one the form asks for.
    params->GetParam(TvqaDesignProfiler::UseShippedParam)->SetAsBoolean(false);
    // Built on the very parameters the form gathered, so the rows depend on what was typed and not
    // on values written for the test.
    auto report = rtl::New<TrepVouHolds>(params);
    kvtest::TReportRunner runner(*report);
    // Asks for VouID in the Detail band; the rows read below are taken from that band.
    runner.Show("Detail", {"VouID"});
    const kvtest::TReportDump dump = runner.Run();
    std::vector<std::string> ids;
    for (const kvtest::TReportDumpRow* row : dump.Of({"Detail"}))
        ids.push_back(row->Cell("VouID"));
    // Of the serials 11, 15 and 25, only 15 lies between 12 and 20; the others fall one on each
    // side.
    EXPECT_EQ(ids, std::vector<std::string>{"15"}) << "the range 12-20, nothing of the rest";
}

TEST_F(TAccReportFormsTest, TheDebtAgesRefuseNoPeriodsOrNoDaysWithTheMessage) {
    auto* form = OpenBySeed<TrepAccDebtAgesForm>("repAccDebtAges");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->PeriodCountEdit.AsInteger(), 5);
    EXPECT_EQ(form->PeriodDaysEdit.AsInteger(), 30);
    struct TCase {
        Integer Count;
        Integer Days;
        const char* Message; // nullptr: it runs
    };
    // Each refusal has one value at zero and the other valid, so the message can be traced to its
    // cause; the last case is the form's own defaults.
    for (const TCase& c : {TCase{0, 30, "accounts->msgEmptyPeriods"}, TCase{5, 0, "accounts->msgEmptyDays"},
                           TCase{5, 30, nullptr}}) {
        SCOPED_TRACE(c.Count);
        // One form serves all the passes, so both values are set each time and nothing is left
        // from the pass before.
        form->PeriodCountEdit.SetAsInteger(c.Count);
        form->PeriodDaysEdit.SetAsInteger(c.Days);
        // Cleared before the action, so that the count of one below belongs to this pass.
        Boxer->Messages.clear();
        EXPECT_EQ(form->AcceptReportAction(raPreview), c.Message == nullptr);
        if (c.Message != nullptr) {
            // A fatal check, because the next line reads element 0, which an empty list does not
            // have.
            ASSERT_EQ(Boxer->Messages.size(), 1u);
            // The expected text is looked up by the same key instead of being written out, so the
            // comparison does not depend on the language in use.
            EXPECT_EQ(Boxer->Messages[0], prmLangs::_(c.Message));
        } else {
            EXPECT_TRUE(Boxer->Messages.empty());
        }
    }
    form->PeriodCountEdit.SetAsInteger(0);
    // Zero periods stop a preview but not a design.
    EXPECT_TRUE(form->AcceptReportAction(raDesign));
    // 4 differs from the starting 5, so it must have come from the control; the 30 days are those
    // set in the last pass.
    form->PeriodCountEdit.SetAsInteger(4);
    const std::shared_ptr<IMiscParams> params = form->GatherReportParams();
    EXPECT_EQ(prmClasses::ParamAsInteger(params->ItemOfName("PeriodCount")), 4);
    EXPECT_EQ(prmClasses::ParamAsInteger(params->ItemOfName("PeriodDays")), 30);
}

TEST_F(TAccReportFormsTest, TheVoucherLinesOfferTheLastReconciliationToTheAccountStatementOnly) {
    for (const auto& [seed, offered] : {std::pair{"repVouItems", false}, std::pair{"repAccVouItems", true}}) {
        SCOPED_TRACE(seed);
        auto* form = OpenBySeed<TrepVouItemsForm>(seed);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->FromLastProcChk.Visible(), offered);
        EXPECT_TRUE(form->MunColorsChk.Checked());
        // Ticked even where the box is hidden. The plain voucher lines must still send false, so
        // the offer is tied to the seed and not just to what is drawn.
        form->FromLastProcChk.SetChecked(true);
        form->VouHoldBox.SetSelectedTag(2);
        const std::shared_ptr<IMiscParams> params = form->GatherReportParams();
        EXPECT_EQ(prmClasses::ParamAsBoolean(params->ItemOfName("FromLastProc")), offered);
        EXPECT_EQ(prmClasses::ParamAsInteger(params->ItemOfName("VouHold")), 2);
        Application()->FreeForm(form);
    }
    // The sub-account balances have their own form class, and here the report currency is expected
    // to go through as chosen.
    auto* sba = OpenBySeed<TrepSbaBalancesForm>("repSbaAccBalances");
    ASSERT_NE(sba, nullptr);
    sba->ReportCurEdit.SetData(2);
    const std::shared_ptr<IMiscParams> params = sba->GatherReportParams();
    EXPECT_EQ(prmClasses::ParamAsInteger(params->ItemOfName("ReportCur")), 2);
    EXPECT_EQ(prmClasses::ParamAsInteger(params->ItemOfName("AccDsc")), 0);
    // Asks for the item itself and not its value: a filter sent as zero would still be an item,
    // while nullptr means that none was sent.
    EXPECT_EQ(params->ItemOfName("AccLevel"), nullptr) << "no level filter on the sub-account form";
}

} // namespace
