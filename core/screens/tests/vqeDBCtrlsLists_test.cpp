// The core's lists from registries and tables: models grid, pick lists and boxes.
#include "core/screens/vqeDBCtrls.h"

#include "core/model/vqeClasses.h"
#include "core/screens/tests/vqeScreensTesting.h"

#include <gtest/gtest.h>

namespace {

using vqetest::TScreensTest;

class TtstQuoteModel : public TvqeModel {
public:
    std::string ClassName() const override { return "TtstQuoteModel"; }

protected:
    // This text links the class to the rows of "Models": a row is of this kind when its MdlGuid
    // equals it.
    std::string DoGetGuid() const override { return "tstQuotation"; }
};

// Works for any box with an item list and joins text and name, so both are compared. An item with
// neither reads "|".
template <typename T> std::vector<std::string> Texts(const T& vBox) {
    std::vector<std::string> texts;
    for (Integer i = 0; i < vBox.Items()->Count(); ++i)
        texts.push_back(vBox.Items()->Items(i)->Text() + "|" + vBox.Items()->Items(i)->Name());
    return texts;
}

} // namespace

TEST_F(TScreensTest, TheModelsGridShowsRegisteredKindsAndDeletesOrMovesTheCheckedOnes) {
    // The registry lasts as long as the process, so the kind is added only if an earlier run has
    // not done it.
    if (vqeModels().Find("tstQuotation") == nullptr) vqeModels().Add<TtstQuoteModel>();
    Run("insert into \"Departments\" (\"ElmID\", \"ElmName\", \"ElmIsBook\", \"ElmParent\") values "
        "(2147483001, 'قسم المبيعات والتسويق الإقليمي للمنطقة الشرقية', false, 0)");
    // Model 2 has a kind nobody registered and model 3 is inactive. Only the first of these is a
    // reason to be left out, so the grid shows models 1 and 3 as rows 0 and 1.
    Run("insert into \"Models\" (\"MdlID\", \"MdlGuid\", \"MdlName\", \"MdlDepartment\", \"MdlInactive\") values "
        "(1, 'tstQuotation', 'عرض سعر', 2147483001, false), (2, 'tstUnknown', 'kind not registered', null, false), "
        "(3, 'tstQuotation', 'O''Brien quote', null, true)");
    LogInManager();
    auto grid = rtl::New<TvqeModelsGrid>();
    grid->ReadData();
    ASSERT_EQ(grid->RowCount(), 2) << "a row of an unregistered kind is left out";
    EXPECT_EQ(grid->Columns()->GetRowsTag(0), 1);
    EXPECT_EQ(grid->DepartmentCol()->GetText(0), "قسم المبيعات والتسويق الإقليمي للمنطقة الشرقية");
    EXPECT_EQ(grid->NameCol()->GetText(1), "O'Brien quote");
    grid->SetFilterName("O'Brien%");
    EXPECT_EQ(grid->RowCount(), 1) << "the name filter is bound, a quote included";
    // Clearing the filter brings both rows back, which the row numbers used below rely on.
    grid->SetFilterName("");

    grid->EditDepartment(); // nothing checked: nothing asked
    grid->CheckedCol()->GetForceCells(1)->SetAsBoolean(true);
    grid->SetDepartment(2147483001);
    EXPECT_EQ(Sql("select \"MdlDepartment\" from \"Models\" where \"MdlID\" = 3"), "2147483001");
    grid->CheckedCol()->GetForceCells(0)->SetAsBoolean(true);
    grid->CheckedCol()->GetForceCells(1)->SetAsBoolean(true);
    // Zero stands for no department and is stored as null. The count is 3 because model 2, which
    // the grid does not show, never had one.
    grid->SetDepartment(0);
    EXPECT_EQ(Sql("select count(*) from \"Models\" where \"MdlDepartment\" is null"), "3");
    // Only row 0 is checked again. Model 3 survives the deletion, so SetDepartment must have
    // cleared the earlier checks.
    grid->CheckedCol()->GetForceCells(0)->SetAsBoolean(true);
    grid->DeleteSelected();
    EXPECT_EQ(Sql("select string_agg(\"MdlID\"::text, ',' order by \"MdlID\") from \"Models\""), "2,3");
    EXPECT_EQ(grid->RowCount(), 1);
}

TEST(TvqeBoxes, ThePickListsAndBoxesTakeTheirRegistriesItems) {
    tkForms::EnsureApplication();
    auto actions = std::make_unique<TDocActions1Edit>();
    actions->RebuildItems();
    const Integer before = actions->Items()->Count();
    EXPECT_EQ(before, DocActions().Count());

    // The report designs of a kind without designs: no items at all.
    auto designs = std::make_unique<TvqeMunRepExtBox>();
    TCustomMunimentItem kind;
    designs->SetMunItem(&kind);
    EXPECT_EQ(designs->Items()->Count(), 0);

    auto plugins = std::make_unique<TvqePluginsBox>();
    plugins->SetSupports("tstNothing");
    EXPECT_EQ(Texts(*plugins), std::vector<std::string>{"|"});
    // An item put in by hand would stay if setting an unchanged value did nothing, so its absence
    // proves the rebuild.
    plugins->Items()->Add("stale", "stale");
    plugins->SetSupports("tstNothing");
    EXPECT_EQ(Texts(*plugins), std::vector<std::string>{"|"}) << "the same value rebuilds too";

    auto printers = std::make_unique<TvqePrintersBox>();
    printers->RebuildItems();
    // The printers depend on the machine, so only the empty first entry is certain.
    ASSERT_GE(printers->Items()->Count(), 1);
    EXPECT_EQ(printers->Items()->Items(0)->Text(), "");
}

TEST_F(TScreensTest, TheKindGroupsListTheUsersSavedGroupsAndTakeTheDialogsChoice) {
    TvqeSession* session = LogInManager();
    // Groups are stored per user under their name. The one starting with an underscore is not
    // listed.
    session->WriteRegistry("FilterIDs_Muniments", session->UserID(), "مبيعات", "{1,-2}");
    session->WriteRegistry("FilterIDs_Muniments", session->UserID(), "_hidden", "{3}");
    auto edit = std::make_unique<TvqeMunGroupsEdit>();
    edit->RebuildItems();
    EXPECT_EQ(Texts(*edit), std::vector<std::string>{"مبيعات|مبيعات"});
    // The entry is a reference to a shared hook. The old value is put back after the click,
    // because the replacement refers to a local variable of this test.
    vqeDBCtrls::TEditFilterIDsProc& entry = vqeDBCtrls::EditFilterIDsEntry();
    const vqeDBCtrls::TEditFilterIDsProc saved = entry;
    std::vector<std::string> asked;
    entry = [&](const std::string& Table, const std::string& ID, const std::string& Name, std::string& Group) {
        asked.push_back(Table + "." + ID + "." + Name);
        // Acts as the dialog: it stores a new group and returns its name, so the edit must reload
        // its items before it can select that name.
        vqeSession()->WriteRegistry("FilterIDs_Muniments", vqeSession()->UserID(), "مشتريات", "{4}");
        Group = "مشتريات";
        return true;
    };
    // Read-only does not block the button.
    edit->SetReadOnly(true);
    edit->DoButtonClick();
    entry = saved;
    EXPECT_EQ(asked, std::vector<std::string>{"Muniments.MunID.MunName"});
    EXPECT_EQ(edit->Items()->Count(), 2);
    EXPECT_EQ(edit->Text(), "مشتريات");
    // The data is the item's position counted from one, so the item at index 0 would give 1.
    EXPECT_EQ(edit->Data(), edit->Items()->IndexOfText("مشتريات") + 1);
}
