// The barcode-group, users' stock options and descriptor grids on the
// bill-lines grid's firm: a group read in its order and stored numbered from
// 0 without the barcodes gone, a typed barcode filling its row or emptied,
// materials' barcodes appended; the users' options listed for users only,
// saved by an administrator alone and the rate a number from 0 to 100; the
// descriptor classes; each grid rendered in both directions.

#include "modules/stock/grids/stcGridsMbrGroups.h"

#include "modules/stock/grids/stcGridsBarcodes.h"
#include "modules/stock/tests/stcGridsBaseFixture.h"

#include "modules/accounting/controls/vqaGrids.h"

#include "core/screens/tests/vqePictureChecks.h"
#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"

#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "testing/kvScopedUserFolders.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QImage>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// The group that tests read and write. Group 2 is stored beside it to show that a save leaves
// other groups alone.
constexpr Integer gmgGroup = 1;

// Calls DoEnumDscGuids and ForceWriteGrid from inside a derived class, so a test can look at their
// answers directly without loading or saving a grid.
class TAptMatDescriptors : public TMatDescriptorsGrid {
public:
    std::vector<std::string> Guids() const {
        std::vector<std::string> guids;
        DoEnumDscGuids(guids);
        return guids;
    }
    bool Forced() { return ForceWriteGrid(); }
};

// Does the same for the report descriptors, where just the list of classes is of interest.
class TAptSQLDescriptors : public TstcSQLDescriptorsGrid {
public:
    std::vector<std::string> Guids() const {
        std::vector<std::string> guids;
        DoEnumDscGuids(guids);
        return guids;
    }
};

// Prepares barcodes, groups, a dealer, two user records and the clerk's stored options before the
// log in. Helpers type into a grid, find a user's row, read the stored options and swap the
// administrator's session for the clerk's.
class TstcGridsMbrGroupsTest : public stctest::TstcBgFirmTest {
public:
    void BeforeLogIn() override {
        Run("insert into \"Categories\" (\"ElmID\", \"ElmName\") values (12, 'حجم عائلي')");
        Run("insert into \"Varieties\" (\"SelmID\", \"SelmName\") values (60, 'أحمر')");
        // The barcodes' numbers deliberately disagree with their sort order: material 5 has 103,
        // 101, 102 as numbers 0, 1, 2. A list in stored order can then be told from one sorted by
        // barcode. A category is set on 103 and a variety on 101, so each can be traced to one
        // row.
        Run("insert into \"MatBarcodes\" (\"MbrElement\", \"MbrNumber\", \"MbrBarcode\", \"MbrUnity\", "
            "\"MbrCategory\", \"MbrVariety\", \"MbrPrice\") values (5, 0, '6281100000103', 50, 12, null, 3), "
            "(5, 1, '6281100000101', 50, null, 60, 2.5), (5, 2, '6281100000102', 50, null, null, 2), "
            "(6, 0, '6281100000201', 50, null, null, 40), (6, 1, '6281100000203', 50, null, null, 41), "
            "(6, 2, '6281100000202', 50, null, null, 42)");
        Run("insert into \"MbrGroups\" (\"MrgID\", \"MrgName\") values (1, 'عروض نهاية الأسبوع'), (2, 'القهوة')");
        // Number 2 is inserted ahead of number 1, so reading in insertion order would be noticed.
        // GONE-0001 has no entry in MatBarcodes and stands for a barcode removed after it joined
        // the group.
        Run("insert into \"MrgLists\" (\"MglGroup\", \"MglNumber\", \"MglBarcode\") values (1, 0, '6281100000027'), "
            "(1, 2, 'GONE-0001'), (1, 1, '6281100000010'), (2, 0, '6281100000201')");
        // Account 540 is marked as a dealer, which the dealer test needs beside account 501, whose
        // name the dealer column does not show.
        Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"AccIsDealer\") values (540, 'مندوب المنطقة "
            "الشرقية', true)");
        // A category, and a clerk who logs in with the administrator's password.
        Run("insert into \"Users\" (\"ElmID\", \"ElmName\", \"UsrLoginName\", \"UsrIsCategory\") values (70, "
            "'المحاسبون', 'accountants', true)");
        // Copies the stored password from an administrator's row, so the clerk can log in with the
        // administrator's parameters and just another user name.
        Run("insert into \"Users\" (\"ElmID\", \"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", \"UsrIsAdmin\", "
            "\"UsrPassword\") select 71, 'سارة العتيبي', 'Clerk', false, false, \"UsrPassword\" from \"Users\" "
            "where \"UsrIsAdmin\" limit 1");
        // One Registry row per option: RegData holds the user's number and RegName the option. The
        // values are plain text, the discount rate included.
        Run("insert into \"Registry\" (\"RegGuid\", \"RegData\", \"RegName\", \"RegValue\") values ('UserOption', 71, "
            "'User.DiscountRate', '7.5'), ('UserOption', 71, 'User.Dealer', '501'), ('UserOption', 71, "
            "'User.Warehouse', '101')");
    }
    // Enters text as a user would: the row is made active, the active cell is set, and CellChanged
    // is then called for it. The cell is taken after the text is set and before the update ends,
    // while vRow is the active row. Reactions to an entry, such as filling the row from a barcode,
    // are what the callers check next.
    static void Type(TprmCustomGrid& vGrid, TprmCustomColumn* vColumn, Integer vRow, const std::string& vText) {
        vGrid.SetActiveRow(vRow);
        vGrid.BeginUpdate();
        vColumn->SetAsString(vText);
        TprmGridCell* cell = vColumn->ActiveCell();
        vGrid.EndUpdate();
        vGrid.SetActiveRow(vRow);
        vGrid.CellChanged(vColumn, cell);
    }
    // A row's tag holds the user's number, so the search does not depend on the order of the list
    // or on names. Gives -1 when the user is not listed.
    static Integer RowOfUser(TsuoGrid& vGrid, Int64 vUser) {
        for (Integer row = 0; row < vGrid.RowCount(); ++row)
            if (vGrid.Columns()->GetRowsTag(row) == vUser) return row;
        return -1;
    }
    // Sorted by option name, so the text does not depend on the order of writing, for example
    // "User.Dealer=501 User.DiscountRate=7.5 User.Warehouse=101".
    std::string Options(Integer vUser) {
        return Sql("select string_agg(\"RegName\" || '=' || \"RegValue\", ' ' order by \"RegName\") from \"Registry\" "
                   "where \"RegGuid\" = 'UserOption' and \"RegData\" = " +
                   std::to_string(vUser));
    }
    // The clerk's session in place of the administrator's.
    void LogInAsClerk() {
        prmEngines::Core()->Sessions()->Clear();
        // Clearing the list ends the administrator's session, so the fixture's pointers are reset
        // rather than left pointing at it.
        Session = nullptr;
        Agent = nullptr;
        std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
        // The plain pointer is taken before the move, because the sessions list owns the object
        // from then on. The session is in the list before it connects.
        TvqeSession* clerk = owned.get();
        prmEngines::Core()->Sessions()->Add(std::move(owned));
        const std::shared_ptr<IMiscParams> params = vqetest::AdministratorParams(Firm);
        params->GetParam("UserName")->SetAsString("Clerk");
        // ASSERT macros return from the function they stand in, which is why this helper returns
        // void.
        ASSERT_TRUE(clerk->Connect(params));
        ASSERT_NE(clerk->LoginUser(), nullptr);
        // Without this check a log in that still gave administrator rights would make the clerk's
        // test meaningless.
        ASSERT_FALSE(clerk->LoginUser()->IsAdmin);
    }
};

} // namespace

TEST_F(TstcGridsMbrGroupsTest, AGroupIsStoredInScreenOrderWithoutTheBarcodesGone) {
    auto grid = rtl::New<TMbrGroupsGrid>();
    EXPECT_EQ(grid->BarcodeCol->Width(), 140);
    EXPECT_EQ(grid->BtmElementCol->Width(), 240);
    EXPECT_TRUE(grid->MoveVertical());
    EXPECT_TRUE(grid->PriceCol->IsAbsolute());
    grid->ReadGrid(gmgGroup, prmClasses::MakeParams());
    ASSERT_EQ(grid->RowCount(), 2) << "the barcode that is gone is not read";
    EXPECT_EQ(grid->BarcodeCol->GetText(0), "6281100000027");
    EXPECT_EQ(grid->BtmElementCol->GetText(0),
              "04 \xE2\x80\x93 أرز بسمتي هندي طويل الحبة فاخر من المزارع الشمالية معبأ في أكياس");
    EXPECT_EQ(grid->UnityCol->GetText(1), "Box");
    EXPECT_EQ(grid->NoteCol->GetText(1), "عبوة كرتون");
    // Raw values count ten-thousandths, so 455000 is 45.5.
    EXPECT_EQ(grid->PriceCol->GetCells(1)->GetAsCurrency(), Currency::FromRaw(455000));
    // In this grid the row's tag is the material's number, here 3.
    EXPECT_EQ(grid->Columns()->GetRowsTag(1), 3);

    // A scanned barcode with its material's text; one of no material.
    Type(*grid, grid->BarcodeCol, 2, "6281100000101 \xE2\x80\x93 ملح");
    EXPECT_EQ(grid->BarcodeCol->GetText(2), "6281100000101");
    EXPECT_EQ(grid->BtmElementCol->GetText(2), "05 \xE2\x80\x93 ملح");
    EXPECT_EQ(grid->VarietyCol->GetText(2), "أحمر");
    EXPECT_EQ(grid->PriceCol->GetCells(2)->GetAsCurrency(), Currency::FromRaw(25000));
    EXPECT_EQ(grid->Columns()->GetRowsTag(2), 5);
    Type(*grid, grid->BarcodeCol, 3, "9999999999999");
    EXPECT_EQ(grid->BarcodeCol->GetText(3), "") << "a barcode of no material empties its cell";

    grid->SetModified(true);
    grid->WriteGrid(gmgGroup, prmClasses::MakeParams());
    // The typed barcode takes number 2, which GONE-0001 had, and the emptied row 3 is not stored.
    EXPECT_EQ(Sql("select string_agg(\"MglNumber\" || ':' || \"MglBarcode\", ' ' order by \"MglNumber\") from "
                  "\"MrgLists\" where \"MglGroup\" = 1"),
              "0:6281100000027 1:6281100000010 2:6281100000101");
    EXPECT_EQ(Sql("select count(*) from \"MrgLists\" where \"MglGroup\" = 2"), "1") << "another group stays";
}

TEST_F(TstcGridsMbrGroupsTest, TheBarcodesOfMaterialsAreAppendedByMaterialAndBarcode) {
    auto grid = rtl::New<TMbrGroupsGrid>();
    grid->ReadGrid(gmgGroup, prmClasses::MakeParams());
    // An empty list of materials must neither add rows nor mark the grid as modified.
    grid->InsertMaterials({});
    EXPECT_FALSE(grid->Modified());
    EXPECT_EQ(grid->RowCount(), 2);
    // Material 6 is passed first on purpose: the rows must still come out with material 5 first.
    // Each material has three barcodes, so the two rows read grow to eight.
    grid->InsertMaterials({6, 5});
    EXPECT_TRUE(grid->Modified());
    ASSERT_EQ(grid->RowCount(), 8);
    const char* const expected[] = {"6281100000101", "6281100000102", "6281100000103",
                                    "6281100000201", "6281100000202", "6281100000203"};
    for (Integer i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        // The new rows start at 2, after the group's own. The first three belong to material 5 and
        // the rest to material 6.
        EXPECT_EQ(grid->BarcodeCol->GetText(2 + i), expected[i]);
        EXPECT_EQ(grid->Columns()->GetRowsTag(2 + i), i < 3 ? 5 : 6);
    }
    // Row 4 is the third barcode of material 5, 6281100000103, the one with a category.
    EXPECT_EQ(grid->CategoryCol->GetText(4), "حجم عائلي");
}

TEST_F(TstcGridsMbrGroupsTest, TheUsersOptionsAreListedForUsersAndSavedByAnAdministrator) {
    auto grid = rtl::New<TsuoGrid>();
    EXPECT_TRUE(grid->Solid());
    grid->LoadData();
    EXPECT_EQ(RowOfUser(*grid, 70), -1) << "a category is no user";
    // The row is looked up once and used to the end of the test, since no rows are added or
    // removed in between.
    const Integer clerk = RowOfUser(*grid, 71);
    ASSERT_GE(clerk, 0);
    EXPECT_FALSE(grid->IsReadOnly());
    EXPECT_EQ(grid->UserCol->GetText(clerk), "سارة العتيبي");
    EXPECT_EQ(grid->DiscountRateCol->GetText(clerk), "7.5");
    // The number 501 stays in the cell although no name is shown for it. The unchanged save that
    // follows can then be checked to leave User.Dealer=501 as it was.
    EXPECT_EQ(grid->DealerCol->GetData(clerk), 501);
    EXPECT_EQ(grid->DealerCol->GetText(clerk), "") << "501 is no dealer";
    EXPECT_EQ(grid->WarehouseCol->GetText(clerk), "المستودع الرئيسي");

    // Unchanged, nothing is written.
    grid->SaveData();
    EXPECT_EQ(Options(71), "User.Dealer=501 User.DiscountRate=7.5 User.Warehouse=101");

    // Both ends of the range are valid, spaces around a number are accepted and an empty rate is
    // allowed. Values just outside, words and a percent sign are refused.
    const struct {
        const char* Rate;
        bool Valid;
    } rates[] = {{"0", true}, {"100", true}, {" 12.50 ", true}, {"", true},
                 {"100.01", false}, {"-1", false}, {"عشرة", false}, {"5%", false}};
    for (const auto& r : rates) {
        SCOPED_TRACE(r.Rate);
        grid->SetActiveRow(clerk);
        grid->DiscountRateCol->SetAsString(r.Rate);
        prmEngines::Validator()->Clear();
        grid->InitPostValidators();
        bool refused = false;
        // Looks for the rate's own message with the row counted from 1, so the first row is named
        // [1]. Errors of other kinds do not count as a refusal of the rate.
        for (const TprmValidateItem* item : *prmEngines::Validator())
            refused = refused || (item->Kind() == vkError &&
                                  item->Msg() == prmLangs::_("stocks->msgInvalidDiscountRate") + " [" +
                                                     std::to_string(clerk + 1) + "]{$t-}");
        prmEngines::Validator()->Clear();
        EXPECT_EQ(refused, !r.Valid);
    }

    grid->SetActiveRow(clerk);
    grid->DiscountRateCol->SetAsString(" 12.50 ");
    // Sets the number and the name together, so the dealer changes from 501 to the real dealer
    // 540.
    grid->DealerCol->SetDataInfo(540, "مندوب المنطقة الشرقية");
    grid->SetModified(true);
    grid->SaveData();
    // The text " 12.50 " is stored as 12.5, without spaces or the trailing zero. The warehouse was
    // not touched and keeps its value.
    EXPECT_EQ(Options(71), "User.Dealer=540 User.DiscountRate=12.5 User.Warehouse=101")
        << "the rate stored as a plain number";

    grid->SetActiveRow(clerk);
    grid->DiscountRateCol->SetAsString("150");
    grid->SetModified(true);
    // 150 is above the limit, so the save must throw, and the options read afterwards are still
    // those of the save before.
    EXPECT_ANY_THROW(grid->SaveData());
    EXPECT_EQ(Options(71), "User.Dealer=540 User.DiscountRate=12.5 User.Warehouse=101") << "nothing written";
}

TEST_F(TstcGridsMbrGroupsTest, AClerkNeitherEditsNorSavesTheUsersOptions) {
    // Comes before the grid is created and loaded, so the grid takes its rights from the clerk's
    // session.
    LogInAsClerk();
    auto grid = rtl::New<TsuoGrid>();
    grid->LoadData();
    EXPECT_TRUE(grid->IsReadOnly());
    const Integer clerk = RowOfUser(*grid, 71);
    ASSERT_GE(clerk, 0);
    grid->SetActiveRow(clerk);
    // Setting the text from code does not depend on the grid being read-only, so the save's own
    // check is what gets tested. The rate of 100 is a valid one, so a refusal cannot be put down
    // to the rate.
    grid->DiscountRateCol->SetAsString("100");
    grid->SetModified(true);
    // A try block is used instead of a throw macro because the message matters too: the refusal
    // must be the one about rights.
    try {
        grid->SaveData();
        ADD_FAILURE() << "a clerk saved the options";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), prmLangs::_("stocks->msgNoUserOptionsRight"));
    }
    EXPECT_EQ(Options(71), "User.Dealer=501 User.DiscountRate=7.5 User.Warehouse=101");
}

TEST_F(TstcGridsMbrGroupsTest, TheDescriptorGridsOfferTheirClasses) {
    const TAptMatDescriptors material;
    // Checks just the last entry, so classes listed ahead of it do not matter to the test.
    EXPECT_EQ(material.Guids().back(), "Materials");
    // Forced is not const, so it needs a grid of its own beside the const one above.
    auto forced = rtl::New<TAptMatDescriptors>();
    EXPECT_TRUE(forced->Forced());
    const TAptSQLDescriptors report;
    std::vector<std::string> guids = report.Guids();
    // Must come before the next check, which steps back four places from the end and would leave a
    // shorter list.
    ASSERT_GE(guids.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(guids.end() - 4, guids.end()),
              (std::vector<std::string>{"Accounts", "Materials", "Bills", "BilItems"}));
}

TEST_F(TstcGridsMbrGroupsTest, TheGridsInTheLanguagesDirections) {
    const kvtest::ScopedUserFolders user;
    const kvtest::TempDir pictures;
    const struct {
        const char* Language;
        bool RightToLeft;
        const char* Suffix;
    } cases[] = {{"", true, "rtl"}, {"English", false, "ltr"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Suffix);
        // Set before the form and grids are created, since the form takes its direction from the
        // application and the headings are checked in the current language.
        const vqetest::TStartLanguage language(c.Language);
        (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(user.Dir));
        auto* form = TprmForm::CreateAs<TprmForm>();
        form->SetBiDiMode(Application()->BiDiMode());
        auto groups = rtl::New<TMbrGroupsGrid>();
        auto options = rtl::New<TsuoGrid>();
        // Both grids are filled before they are drawn, so the pictures show Arabic names and Latin
        // digits in both directions.
        groups->ReadGrid(gmgGroup, prmClasses::MakeParams());
        options->LoadData();
        const std::pair<TprmCustomGrid*, std::string> shots[] = {
            {groups.get(), std::string("stc-barcode-groups-") + c.Suffix + ".png"},
            {options.get(), std::string("stc-user-options-") + c.Suffix + ".png"}};
        for (const auto& [grid, name] : shots) {
            grid->SetParent(form);
            grid->SetBiDiMode(form->BiDiMode());
            EXPECT_EQ(grid->BiDiMode() == bdRightToLeft, c.RightToLeft);
            // The size is fixed ahead of the grab, so the picture does not depend on the form's
            // own size.
            grid->SetBounds(0, 0, 760, 130);
            vqetest::SavePicture(grid->Grab().convertToFormat(QImage::Format_RGB32), pictures, name);
            vqetest::ExpectShownHeadings(*grid);
            // Detached before the form is freed, because the grid's smart pointer still owns it.
            grid->SetParent(nullptr);
        }
        Application()->FreeForm(form);
    }
}
