// The models window on a firm database of the test PostgreSQL: the buttons
// follow the privileges of its seed, the rows of its kind, new, edit and
// delete through the kind's editor, the kind's report seed, the activities
// of a model, and pictures left to right and right to left.
#include "core/screens/vqeManageModels.h"

#include "core/screens/tests/vqeModelsTesting.h"

#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using prmdbformtest::Drain;

// Also the prefix of the privilege names, as in "tstOrderModels.Insert", so the two must be
// changed together.
constexpr const char* sSeed = "tstOrderModels";

class TvqeManageModelsTest : public vqetest::TScreensTest {
protected:
    // Logs nobody in: each test chooses its user after the rows and the scripted message box are
    // in place.
    void SetUp() override {
        vqetest::TScreensTest::SetUp();
        // A skip ends the base SetUp alone, so it is checked here before any SQL is run.
        if (IsSkipped()) return;
        vqetest::RegisterTestModels();
        // Questions go to the scripted boxer, which answers from its Answer field; a real dialog
        // would stop the test run.
        prmClasses::MsgBox()->SetMsgBoxer(Boxer);
        // Model 11 refers to this element, so the element is inserted first.
        Run("insert into \"Elements\" (\"ElmID\", \"ElmName\") values (2147483600, 'شركة الأفق للمقاولات العامة')");
        // Models 11, 12 and 2147483647 are of the order kind and 13 is of the salary kind. Number
        // 12 is inactive and has a quote in its name, and 2147483647 is the largest signed 32-bit
        // value.
        Run("insert into \"Models\" (\"MdlID\", \"MdlGuid\", \"MdlName\", \"MdlElement\", \"MdlInactive\") values "
            "(11, '" +
            std::string(vqetest::sOrderModelGuid) +
            "', 'طلب توريد شهري', 2147483600, false), "
            "(12, '" +
            std::string(vqetest::sOrderModelGuid) +
            "', 'O''Brien order', null, true), "
            "(13, '" +
            std::string(vqetest::sSalaryModelGuid) +
            "', 'مسير رواتب', null, false), "
            "(2147483647, '" +
            std::string(vqetest::sOrderModelGuid) + "', 'طلب صيانة', null, false)");
        // The procedure is shared by the whole program. It is saved here because one test replaces
        // it, and TearDown puts it back.
        SavedActivities = vqeDBCtrls::ManageActivitiesProc();
    }
    // Restores the shared procedure and removes the boxer, which would otherwise reach into the
    // next test.
    void TearDown() override {
        vqeDBCtrls::ManageActivitiesProc() = SavedActivities;
        FreeForms();
        prmClasses::MsgBox()->SetMsgBoxer(nullptr);
        vqetest::TScreensTest::TearDown();
    }
    // The forms go before the session they were opened on.
    void FreeForms() {
        // Freeing a form shortens the list, so the loop takes the first one until none is left.
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        Drain();
    }
    // The window as its seed opens it, on the logged-in session.
    TvqeManageModelsForm* Open(const std::string& vKind = vqetest::sOrderModelGuid, Int64 vID = 0) {
        TvqeSession* session = vqeSession();
        // A test may call Open more than once in a session. The seeds are looked up first so that
        // neither is added twice.
        if (session->Capsules()->Find(sSeed) == nullptr)
            TSeedItem::Create<TFormSeed>(session->Capsules(), sSeed, TFormClass::Of<TvqeManageModelsForm>());
        // The report seed prints nothing: it records the parameters of each run in ReportRuns,
        // where the tests read what a button passed on.
        if (session->Capsules()->Find(vqetest::sOrderModelReport) == nullptr)
            TSeedItem::Create<TProcSeed>(
                session->Capsules(), vqetest::sOrderModelReport,
                [this](TSeedItem*, const std::shared_ptr<IMiscParams>& Params) { ReportRuns.push_back(Params); });
        auto* form = TprmForm::CreateAs<TvqeManageModelsForm>();
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        // The form learns its seed from this parameter, and with it whose privileges its buttons
        // follow.
        params->GetParam("SeedName")->SetAsString(sSeed);
        params->GetParam("ModelClass")->SetAsString(vKind);
        // An ID of 0 stands for "no particular model", and the parameter is then left out
        // altogether.
        if (vID != 0) params->GetParam("ID")->SetAsString(std::to_string(vID));
        form->UpdateParams(params);
        return form;
    }
    // A row's tag is the id of its model, so this gives the listed models in the order shown.
    static std::vector<Int64> Tags(TvqeModelsGrid& vGrid) {
        std::vector<Int64> tags;
        for (Integer row = 0; row < vGrid.RowCount(); ++row)
            tags.push_back(vGrid.Columns()->GetRowsTag(row));
        return tags;
    }
    static std::string Text(const std::shared_ptr<IMiscParams>& vParams, const std::string& vName) {
        const IParamItem* item = vParams->ItemOfName(vName);
        return item != nullptr ? item->GetAsString() : "<none>";
    }

    // Shared with the global message box, so the test can change Answer and read Messages while
    // the box is in use.
    std::shared_ptr<vqetest::TScriptedBoxer> Boxer = std::make_shared<vqetest::TScriptedBoxer>();
    std::vector<std::shared_ptr<IMiscParams>> ReportRuns;
    vqeDBCtrls::TManageActivitiesProc SavedActivities;
    kvtest::TempDir Dir;
};

// Checks the buttons for a user with part of the privileges, then for an administrator, and that
// the methods themselves refuse what the buttons don't offer.
TEST_F(TvqeManageModelsTest, AUserWithoutUpdateOpensNoModelAndTheButtonsFollowTheSeedsPrivileges) {
    // A Security of 2 grants and 1 or 0 does not. So Insert enables New, Delete enables Delete and
    // pmrBrowserViewer enables Browse, while Update at 1 and Design at 0 leave their buttons
    // disabled. Print stays disabled because the list has no entry for it.
    AddUser("clerk", R"([{"Name":"tstOrderModels.Insert","Security":2},{"Name":"tstOrderModels.Delete","Security":2},)"
                     R"({"Name":"tstOrderModels.pmrBrowserViewer","Security":2},)"
                     R"({"Name":"tstOrderModels.Update","Security":1},{"Name":"tstOrderModels.Design","Security":0}])");
    LogIn("clerk");
    TvqeManageModelsForm* form = Open();
    const struct {
        TButton* Button;
        bool Enabled;
    } cases[] = {{&form->NewBtn, true},     {&form->EditBtn, false},  {&form->DeleteBtn, true},
                 {&form->DesignBtn, false}, {&form->BrowseBtn, true}, {&form->PrintBtn, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Button->Name());
        EXPECT_EQ(c.Button->Enabled(), c.Enabled);
    }
    EXPECT_FALSE(form->EditDepartmentBtn.Visible()) << "no administrator";
    // There must be a row to act on, or the refusals below would prove nothing.
    ASSERT_GT(form->ModelsGrid.RowCount(), 0);
    form->ModelsGrid.SetCurRow(0);
    // The name that the test editor would save. Had the editor opened in spite of the missing
    // privilege, "renamed" would show up in the table.
    vqetest::TtstModelEditorSeed::Rename = "renamed";
    form->ModelsGrid.DblClick();
    // Called as methods and not through the disabled buttons, so the check inside each method is
    // what gets tested.
    form->EditClick();
    form->DesignClick();
    form->PrintClick();
    EXPECT_TRUE(vqetest::TtstModelEditorSeed::Runs.empty()) << "no editor opened";
    EXPECT_TRUE(ReportRuns.empty());
    EXPECT_EQ(Sql("select count(*) from \"Models\" where \"MdlName\" = 'renamed'"), "0");

    // The clerk's forms must go before the next login replaces the session they work on.
    FreeForms();
    LogInManager();
    TvqeManageModelsForm* admin = Open();
    for (TButton* button :
         {&admin->NewBtn, &admin->EditBtn, &admin->DeleteBtn, &admin->DesignBtn, &admin->BrowseBtn, &admin->PrintBtn})
        EXPECT_TRUE(button->Enabled()) << button->Name();
    EXPECT_TRUE(admin->EditDepartmentBtn.Visible());
    admin->ModelsGrid.SetCurRow(0);
    admin->ModelsGrid.DblClick();
    // Rename is still set from above. The single entry 11 also confirms that the clerk's attempts
    // left no run behind.
    EXPECT_EQ(vqetest::TtstModelEditorSeed::Runs, std::vector<Integer>{11});
    EXPECT_EQ(Sql("select \"MdlName\" from \"Models\" where \"MdlID\" = 11"), "renamed");
}

TEST_F(TvqeManageModelsTest, TheWindowListsItsKindMakesTheRowOfIDCurrentAndFilters) {
    LogInManager();
    TvqeManageModelsForm* form = Open(vqetest::sOrderModelGuid, 2147483647);
    ASSERT_NE(form->ModelClass(), nullptr);
    EXPECT_EQ(form->ModelClass()->Guid, vqetest::sOrderModelGuid);
    EXPECT_EQ(form->Caption(), "النماذج");
    EXPECT_EQ(form->ModelsGrid.Caption(), prmLangs::_(vqetest::sOrderModelGuid));
    // Model 13 is of the other kind and is missing; the inactive model 12 is listed.
    EXPECT_EQ(Tags(form->ModelsGrid), (std::vector<Int64>{11, 12, 2147483647}));
    // The ID passed to Open picked the last row as the current one.
    EXPECT_EQ(form->CurModel(), 2147483647);

    // The filter text is matched as plain text. The quote in "O'Brien" finds model 12, and the
    // third text, made of quotes and an or, matches no name where it would list everything if it
    // were read as SQL. An empty filter brings all rows back.
    const struct {
        const char* Filter;
        std::vector<Int64> Tags;
    } cases[] = {{"طلب", {11, 2147483647}}, {"O'Brien", {12}}, {"' or ''='", {}}, {"", {11, 12, 2147483647}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Filter);
        form->FilterEdit.SetText(c.Filter);
        // The change handler is called directly, so the list is filtered again at once and the
        // test need not wait for events.
        form->FilterEdit.OnHitChange();
        EXPECT_EQ(Tags(form->ModelsGrid), c.Tags);
    }

    // An open window can be given another kind through its parameters. No ID is passed this time.
    std::shared_ptr<IMiscParams> other = prmClasses::MakeParams();
    other->GetParam("ModelClass")->SetAsString(vqetest::sSalaryModelGuid);
    form->UpdateParams(other);
    EXPECT_EQ(Tags(form->ModelsGrid), std::vector<Int64>{13});
    // Filtering and switching kinds change the view alone; the four rows of SetUp are all still
    // there.
    EXPECT_EQ(Sql("select count(*) from \"Models\""), "4");
}

TEST_F(TvqeManageModelsTest, NewEditAndDeleteGoThroughTheKindsEditorAndTheQuestion) {
    LogInManager();
    TvqeManageModelsForm* form = Open();
    // No Rename is set yet, and the test editor then cancels.
    form->NewClick();
    EXPECT_EQ(Tags(form->ModelsGrid).size(), 3u) << "the editor cancelled: nothing saved";
    vqetest::TtstModelEditorSeed::Rename = "نموذج طلب جديد";
    form->NewClick();
    ASSERT_EQ(form->ModelsGrid.RowCount(), 4);
    // The editor is given a name only, so the kind of the new model has to come from the window.
    EXPECT_EQ(Sql("select \"MdlGuid\" from \"Models\" where \"MdlName\" = 'نموذج طلب جديد'"), vqetest::sOrderModelGuid);

    // Selects by the model's id, as the row number may have shifted with the new model.
    form->ModelsGrid.SetCurTag(12);
    vqetest::TtstModelEditorSeed::Rename = "طلب معدل";
    form->EditBtn.Click();
    EXPECT_EQ(Sql("select \"MdlName\" from \"Models\" where \"MdlID\" = 12"), "طلب معدل");

    // Rows are marked through the check column; deletion works on the marked rows. As the result
    // below shows, these two are the new model and 11.
    form->ModelsGrid.CheckedCol()->GetForceCells(0)->SetAsBoolean(true);
    form->ModelsGrid.CheckedCol()->GetForceCells(1)->SetAsBoolean(true);
    // First the answer is no, to see that the question comes and that nothing is deleted without
    // consent.
    Boxer->Answer = false;
    form->DeleteClick();
    ASSERT_EQ(Boxer->Messages.size(), 1u);
    EXPECT_EQ(Boxer->Messages[0], prmLangs::_("default->msgDeleteSelected"));
    // The four rows of SetUp and the new model.
    EXPECT_EQ(Sql("select count(*) from \"Models\""), "5") << "declined";
    // The marks are still set after the refusal, so the same call now deletes both rows.
    Boxer->Answer = true;
    form->DeleteClick();
    EXPECT_EQ(Sql("select string_agg(\"MdlID\"::text, ',' order by \"MdlID\") from \"Models\" where \"MdlID\" < 100"),
              "12,13")
        << "the new model and 11 went";
    // Of the four order models, 12 and 2147483647 remain.
    EXPECT_EQ(form->ModelsGrid.RowCount(), 2);
}

TEST_F(TvqeManageModelsTest, TheKindsReportSeedDesignsBrowsesAndPrints) {
    LogInManager();
    TvqeManageModelsForm* form = Open(vqetest::sOrderModelGuid, 12);
    form->DesignClick();
    form->BrowseClick();
    form->PrintClick();
    ASSERT_EQ(ReportRuns.size(), 3u);
    // What one parameter must hold in the three runs. Design passes DesignReport and no model,
    // Browse and Print pass the current model and Run, and Print alone names a viewer.
    struct TExpect {
        const char* Name;
        std::vector<std::string> Values; // design, browse, print
    };
    const TExpect expects[] = {
        {"DesignReport", {"True", "<none>", "<none>"}},
        {"ModelID", {"<none>", "12", "12"}},
        {"Run", {"<none>", "True", "True"}},
        {"Viewer", {"<none>", "<none>", "pmrPrintViewer"}},
        {"MunGuid", {vqetest::sOrderModelGuid, vqetest::sOrderModelGuid, vqetest::sOrderModelGuid}},
        {"SeedName", {sSeed, sSeed, sSeed}}};
    // ReportRuns holds the runs in the order of the clicks, so index i matches the columns design,
    // browse, print.
    for (const TExpect& e : expects)
        for (size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(std::string(e.Name) + " " + std::to_string(i));
            const std::string value = Text(ReportRuns[i], e.Name);
            // "True" in the table marks a Boolean and is read as one, so the spelling of its text
            // does not matter.
            if (std::string(e.Values[i]) == "True")
                EXPECT_TRUE(ReportRuns[i]->GetParam(e.Name)->GetAsBoolean()) << value;
            else
                EXPECT_EQ(value, e.Values[i]);
        }

    // An empty grid: Browse runs the report on model 0, Print does nothing.
    form->FilterEdit.SetText("لا يوجد نموذج بهذا الاسم");
    form->FilterEdit.OnHitChange();
    ASSERT_EQ(form->ModelsGrid.RowCount(), 0);
    // With no row left there is no current model, which CurModel reports as 0.
    EXPECT_EQ(form->CurModel(), 0);
    // Cleared so that the next checks count new runs and not the three from above.
    ReportRuns.clear();
    form->PrintClick();
    EXPECT_TRUE(ReportRuns.empty());
    form->BrowseClick();
    ASSERT_EQ(ReportRuns.size(), 1u);
    EXPECT_EQ(Text(ReportRuns[0], "ModelID"), "0");
    EXPECT_TRUE(ReportRuns[0]->GetParam("Run")->GetAsBoolean());
}

TEST_F(TvqeManageModelsTest, TheActivitiesOfTheCurrentModel) {
    LogInManager();
    std::vector<TvqeActivityData> opened;
    vqeDBCtrls::ManageActivitiesProc() = [&opened](TvqeSession&, const TvqeActivityData& Data) {
        opened.push_back(Data);
    };
    TvqeManageModelsForm* form = Open(vqetest::sOrderModelGuid, 11);
    form->ActivitiesBtn.Click();
    ASSERT_EQ(opened.size(), 1u);
    // The activity is addressed by table name and model id together, with the model's name as its
    // text.
    EXPECT_EQ(opened[0].Guid, "Models");
    EXPECT_EQ(opened[0].ID, 11);
    EXPECT_EQ(opened[0].Text, "طلب توريد شهري");
}

// Runs the same fixture once per reading direction.
class TvqeManageModelsPictureTest : public TvqeManageModelsTest, public ::testing::WithParamInterface<TBiDiMode> {};

TEST_P(TvqeManageModelsPictureTest, TheWindowWithItsRowsAndButtons) {
    const bool rtl = GetParam() == bdRightToLeft;
    // Set on the application before the form is created, since the form takes its direction from
    // there, as checked below.
    Application()->SetBiDiMode(GetParam());
    LogInManager();
    TvqeManageModelsForm* form = Open(vqetest::sOrderModelGuid, 11);
    // One marked row, so the picture shows the check column in both states.
    form->ModelsGrid.CheckedCol()->GetForceCells(1)->SetAsBoolean(true);
    EXPECT_EQ(form->BiDiMode(), GetParam());
    // New sits in the left half and Close in the right half when reading left to right; the other
    // direction swaps them.
    EXPECT_EQ(form->NewBtn.Left() > form->ClientWidth() / 2, rtl);
    EXPECT_EQ(form->CloseBtn.Left() > form->ClientWidth() / 2, !rtl);
    vqetest::SaveShownPicture(*form, Dir, rtl ? "models-rtl.png" : "models-ltr.png");
}

INSTANTIATE_TEST_SUITE_P(Directions, TvqeManageModelsPictureTest, ::testing::Values(bdLeftToRight, bdRightToLeft));

} // namespace
