// The movement, currency split, exchanges, reconciliations, points, payments
// and chart-of-accounts forms on a logged-in session of a firm database of
// the test PostgreSQL, each opened by its report seed as the menu opens it:
// the defaults each starts with, the parameters it gathers, and the split
// refusing to run without the currencies to split by.
#include "modules/accounting/plugin/AccParamForms.h"
#include "modules/accounting/plugin/tests/ledgerplugScreensTesting.h"

#include "core/session/tests/vqeSessionTesting.h"

#include "framework/engines/prmEnginesSeeds.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlDateTime.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Runs report seeds against a small firm database and checks what the forms they open send to
// their reports. The usual path is OpenBySeed, then filling controls, then AcceptReportAction,
// then GatherReportParams, with apftParam turning each gathered value into text to compare. SetUp
// stores the rows and initialises the seeds before LogIn, so neither can move below it. The
// id-choosing hook AccReportForms::SelectFilterIDs is shared beyond one test, so the fixture keeps
// the previous one and puts it back afterwards.
class TAccParamFormsTest : public lpptest::TScreensTest<vqetest::TScriptedBoxer> {
protected:
    void SetUp() override {
        TScreensTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so without
        // this check the inserts below would still run on a test that has no working database.
        if (IsSkipped() || HasFatalFailure()) return;
        FSelect = AccReportForms::SelectFilterIDs();
        // Empties the table so that the fixed ids 1 to 3 cannot collide with currencies already
        // stored.
        Exec("delete from \"Currencies\"");
        Exec("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurCode\", \"CurPartValue\", \"CurEqu\") values "
             "(1, 'ريال سعودي', 'SAR', 2, 1), (2, 'دولار أمريكي', 'USD', 2, 3.75), (3, 'يورو', 'EUR', 2, 4.05)");
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\") values "
             "(21, 'الصندوق الرئيسي', '1101', false), "
             "(22, 'مؤسسة النخبة للتجارة والمقاولات العامة - فرع المنطقة الشرقية', '1201', false)");
        Exec("insert into \"Branches\" (\"ElmID\", \"ElmName\", \"ElmCode\") values (41, 'الرياض', 'R')");
        // The seeds first: the session's log-in takes the ones it allows.
        vqeSessions::AgentClasses().InitSeeds();
        LogIn();
    }
    void TearDown() override {
        // The split test installs a lambda that holds references to its own local variables. Left
        // in place, it would be called after those variables are gone.
        AccReportForms::SelectFilterIDs() = FSelect;
        TScreensTest::TearDown();
    }

    // The report seed run from the menu as the user runs it; the form it showed.
    TvqReportForm* OpenBySeed(const char* vSeed) {
        // A missing seed is reported here and gives nullptr, so callers must assert the result
        // before using it.
        TSeedItem* seed = prmEngines::SeedList()->Find(vSeed);
        EXPECT_NE(seed, nullptr) << vSeed;
        // EXPECT_NE records the failure and carries on, so this return is what keeps Execute from
        // being called on nullptr.
        if (seed == nullptr) return nullptr;
        (void)seed->Execute();
        prmdbformtest::Drain();
        // Asked for as the common base class so that one helper serves all the seeds; a test that
        // needs a form's own controls casts it down.
        auto* form = vqetest::ShownDialog<TvqReportForm>();
        EXPECT_NE(form, nullptr) << vSeed << " opened its form";
        return form;
    }

    AccReportForms::TSelectFilterIDs FSelect;
};

// The parameter read as the expected text says: "true"/"false" a boolean,
// "2026-05-01" a date ("nodate" none), "{...}" a text, else an integer;
// "(none)" when the form sent none.
std::string apftParam(const IMiscParams& vParams, const char* vName, const std::string& vExpected) {
    // The expected text alone picks the getter, so the order of the checks matters: the date test
    // has to come before the integer fallback, and absence is settled before the item is read.
    const IParamItem* item = vParams.ItemOfName(vName);
    // Keeps a parameter that was not sent apart from one sent as zero or false, which would
    // otherwise look alike.
    if (item == nullptr) return "(none)";
    if (vExpected == "true" || vExpected == "false") return item->GetAsBoolean() ? "true" : "false";
    // A date value of zero counts as no date, which is how an untouched date edit is expected to
    // arrive.
    if (vExpected == "nodate") return static_cast<double>(item->GetAsDateTime()) == 0 ? "nodate" : "a date";
    // The length is checked first, so index 4 exists when it is read. "2026-05-01" has ten
    // characters with a dash at index 4 and splits into 2026, 5 and 1.
    if (vExpected.size() == 10 && vExpected[4] == '-') {
        const TDateTime date = item->GetAsDateTime();
        const TDateTime wanted = rtl::EncodeDate(static_cast<uint16_t>(std::stoi(vExpected.substr(0, 4))),
                                                 static_cast<uint16_t>(std::stoi(vExpected.substr(5, 2))),
                                                 static_cast<uint16_t>(std::stoi(vExpected.substr(8, 2))));
        // Returns the expected text itself on a match, so the caller's comparison holds; the
        // values are compared exactly, with no tolerance.
        return static_cast<double>(date) == static_cast<double>(wanted) ? vExpected : "another date";
    }
    if (vExpected.starts_with("{")) return item->GetAsString();
    // Everything else is read as an integer, so a control left empty is expected as "0".
    return std::to_string(item->GetAsInt64());
}

TEST_F(TAccParamFormsTest, EachFormOpensFromItsSeedAndSendsWhatItsRowsHold) {
    using TExpected = std::vector<std::pair<const char*, std::string>>;
    struct TCase {
        const char* Seed;
        std::string FormClass;
        // Runs after the form is open and before its parameters are gathered.
        std::function<void(TvqReportForm&)> Fill; // as a user fills it; nullptr: the defaults
        TExpected Expected;
    };
    // Expected lists the parameters worth checking for that case, not the full set: others that a
    // form sends go unnoticed. To cover a new report, add a row here.
    const TCase cases[] = {
        {"repItmMovement",
         "TrepItmMovementForm",
         nullptr,
         {{"AccDepth", "0"},
          {"Days", "0"},
          {"Period", "0"},
          {"AccSortID", "0"},
          {"ShowZero", "true"},
          {"ShowDebit", "true"},
          {"ShowCredit", "true"},
          {"Account", "0"}}},
        {"repItmMovementHorizontal",
         "TrepItmMovementForm",
         [](TvqReportForm& vForm) {
             // A cast to a reference throws std::bad_cast if the seed opened another class, so a
             // wrong form ends the test instead of being filled through a bad pointer.
             auto& form = dynamic_cast<TrepItmMovementForm&>(vForm);
             form.AccEdit.SetData(22);
             form.AccDepthEdit.SetAsInteger(2);
             form.SbaDepthEdit.SetAsInteger(1);
             form.DaysEdit.SetAsInteger(7);
             // Chosen by tag, not by position in the list, and the tag is what arrives: 3 here
             // becomes Period "3".
             form.PeriodBox.SetSelectedTag(3);
             form.AccSortBox.SetSelectedTag(2);
             // The first case shows this box starts ticked, so clearing it proves the parameter
             // follows the control and is not a constant.
             form.ShowZeroChk.SetChecked(false);
         },
         {{"Account", "22"},
          {"AccDepth", "2"},
          {"SbaDepth", "1"},
          {"Days", "7"},
          {"Period", "3"},
          {"AccSortID", "2"},
          {"ShowZero", "false"},
          {"ShowDebit", "true"}}},
        {"repCurExchanges",
         "TrepCurExchangesForm",
         [](TvqReportForm& vForm) {
             auto& form = dynamic_cast<TrepCurExchangesForm&>(vForm);
             form.CexgBuyCurEdit.SetData(2);
             form.CexgSaleCurEdit.SetData(1);
             // Only the start is set; ToDate must still arrive as "nodate", which shows the two
             // ends are independent.
             form.FromDateEdit.SetAsDate(rtl::EncodeDate(2026, 5, 1));
         },
         {{"CexgBuyCur", "2"}, {"CexgSaleCur", "1"}, {"FromDate", "2026-05-01"}, {"ToDate", "nodate"}}},
        {"repAccProcs",
         "TrepAccProcsForm",
         [](TvqReportForm& vForm) { dynamic_cast<TrepAccProcsForm&>(vForm).BranchEdit.SetData(41); },
         {{"Branch", "41"},
          {"ShowMatched", "true"},
          {"ShowNotMatched", "true"},
          {"ShowLastProc", "false"},
          {"FromDate", "nodate"}}},
        {"repAccPoints",
         "TrepAccPointsForm",
         [](TvqReportForm& vForm) {
             // The reverse of the exchanges case: the end is given and the start stays open.
             dynamic_cast<TrepAccPointsForm&>(vForm).ToDateEdit.SetAsDate(rtl::EncodeDate(2026, 5, 1));
         },
         {{"FromDate", "nodate"}, {"ToDate", "2026-05-01"}, {"AccRegion", "0"}}},
        {"repPayments",
         "TrepPaymentsForm",
         [](TvqReportForm& vForm) {
             auto& form = dynamic_cast<TrepPaymentsForm&>(vForm);
             form.AccMoveEdit.SetData(21);
             form.VouHoldBox.SetSelectedTag(2);
         },
         {{"AccMove", "21"}, {"VouHold", "2"}, {"Account", "0"}}},
        {"repAccTree",
         "TrepAccTreeForm",
         [](TvqReportForm& vForm) { dynamic_cast<TrepAccTreeForm&>(vForm).IsContactChk.SetChecked(true); },
         {{"IsContact", "true"}, {"Department", "0"}, {"AccDealer", "0"}}},
    };
    for (const TCase& c : cases) {
        // Adds the seed's name to failures inside this pass, which the shared loop body could not
        // otherwise tell apart.
        SCOPED_TRACE(c.Seed);
        TvqReportForm* form = OpenBySeed(c.Seed);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->ClassName(), c.FormClass);
        // A Fill of nullptr makes an empty std::function, which tests false; calling it would
        // throw.
        if (c.Fill) c.Fill(*form);
        EXPECT_TRUE(form->AcceptReportAction(raBrowse)) << "the administrator may browse";
        const std::shared_ptr<IMiscParams> params = form->GatherReportParams();
        for (const auto& [name, value] : c.Expected)
            EXPECT_EQ(apftParam(*params, name, value), value) << name;
        // Freed before the next seed runs, so that ShownDialog does not meet the form of an
        // earlier pass.
        Application()->FreeForm(form);
    }
    // Checked once after the loop: the messages are not cleared between passes, so a box shown by
    // any of the forms fails here.
    EXPECT_TRUE(Boxer->Messages.empty());
}

TEST_F(TAccParamFormsTest, TheCurrencySplitRunsOnlyOnTheCurrenciesChosenForIt) {
    // dynamic_cast passes nullptr through, so the next assertion covers both a form that did not
    // open and one of the wrong class.
    auto* form = dynamic_cast<TrepAccBalanceSplitForm*>(OpenBySeed("repAccBalanceSplit"));
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->ShowEmptyChk.Checked());
    EXPECT_TRUE(form->ShowCreditChk.Checked());
    EXPECT_FALSE(form->ShowBooksChk.Checked());
    std::vector<std::string> asked;
    std::string answer;
    // Stands in for the dialog that lets the user choose ids. It notes what was asked, hands back
    // the current answer and returns false for an empty one, as a cancelled choice; the form calls
    // it during AcceptReportAction.
    AccReportForms::SelectFilterIDs() = [&](TvqeFilterIDsInfo& vInfo) {
        asked.push_back(vInfo.TableName + "." + vInfo.IDFld + (vInfo.IsManaging() ? " managing" : ""));
        vInfo.ResultItems = answer;
        return !answer.empty();
    };
    struct TCase {
        TReportAction Action;
        const char* Answer;
        bool Runs;
    };
    // "" makes the hook return false, while "{}" makes it return true with an empty list, and both
    // must stop the run. The design passes with no answer at all. The browse comes last because
    // its ids {3,2} are the ones the gathered parameters are checked for below.
    for (const TCase& c : {TCase{raPreview, "", false}, TCase{raPrint, "{}", false}, TCase{raDesign, "", true},
                           TCase{raBrowse, "{3,2}", true}}) {
        SCOPED_TRACE(c.Answer);
        answer = c.Answer;
        EXPECT_EQ(form->AcceptReportAction(c.Action), c.Runs);
    }
    // Three questions for four actions: preview, print and browse each asked once.
    EXPECT_EQ(asked, (std::vector<std::string>{"Currencies.CurID managing", "Currencies.CurID managing",
                                               "Currencies.CurID managing"}))
        << "a design asks nothing";
    form->AccLevelEdit.SetAsInteger(2);
    form->ReportCurEdit.SetData(2);
    // Gathered after the accepted browse, since the ids come from that choice and not from a
    // control on the form.
    const std::shared_ptr<IMiscParams> params = form->GatherReportParams();
    for (const auto& [name, value] : std::vector<std::pair<const char*, std::string>>{{"FilterID", "4"},
                                                                                      {"IDs", "{3,2}"},
                                                                                      {"AccLevel", "2"},
                                                                                      {"ReportCur", "2"},
                                                                                      {"ShowEmpty", "true"},
                                                                                      {"BalanceByType", "false"},
                                                                                      {"ShowHasBalance", "(none)"}})
        EXPECT_EQ(apftParam(*params, name, value), value) << name;
    // The chosen ids are also kept in the form's own parameters, under a name with a leading
    // underscore, apart from the "IDs" sent to the report.
    EXPECT_EQ(apftParam(*form->Params(), "_IDs", "{3,2}"), "{3,2}");
    EXPECT_TRUE(Boxer->Messages.empty());
}

} // namespace
