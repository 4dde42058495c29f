// The model picker on a firm database of the test PostgreSQL: the active
// models of the kinds asked, the bound word search over the model's and the
// element's name, the element given, the keys of the find edit, a clerk's
// departments, and pictures left to right and right to left.
#include "core/screens/vqeSelectModel.h"

#include "core/screens/tests/vqeModelsTesting.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/toolkit/tkKeys.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace {

using prmdbformtest::Drain;

// The IDs here lie just below 2147483647, the largest 32-bit value, so a narrower or overflowing
// conversion would show.
constexpr Integer sHorizon = 2147483600;
constexpr Integer sSales = 2147483001;

// Unlike the dialog fixture, this one starts with nobody logged in: each test logs in as the
// manager or a clerk before it opens the picker. The six models inserted here are what all the
// expected ID lists refer to.
class TSelectModelTest : public vqetest::TScreensTest {
protected:
    void SetUp() override {
        vqetest::TScreensTest::SetUp();
        if (IsSkipped()) return;
        vqetest::RegisterTestModels();
        const std::string order = vqetest::sOrderModelGuid;
        const std::string salary = vqetest::sSalaryModelGuid;
        Run("insert into \"Elements\" (\"ElmID\", \"ElmName\") values (" + std::to_string(sHorizon) +
            ", 'شركة الأفق للمقاولات العامة'), (2147483601, 'مؤسسة الخليج')");
        Run("insert into \"Departments\" (\"ElmID\", \"ElmName\", \"ElmIsBook\", \"ElmParent\") values (" +
            std::to_string(sSales) + ", 'قسم المبيعات', false, 0)");
        // Each model covers one case. 21 has its element, date and department; 22 has neither
        // element nor department, and a quote and a percent sign in its name; 23 is inactive; 24
        // is of the salary kind; 25 is of a kind no test asks for. The last has the largest 32-bit
        // ID and a null inactive flag, which counts as active.
        Run("insert into \"Models\" (\"MdlID\", \"MdlGuid\", \"MdlName\", \"MdlDate\", \"MdlElement\", "
            "\"MdlInactive\", "
            "\"MdlDepartment\") values "
            "(21, '" +
            order + "', 'طلب توريد شهري', '2026-02-28', " + std::to_string(sHorizon) + ", false, " +
            std::to_string(sSales) +
            "), "
            "(22, '" +
            order +
            "', 'O''Brien 100% order', '2026-03-01', null, false, null), "
            "(23, '" +
            order +
            "', 'طلب قديم موقوف', null, null, true, null), "
            "(24, '" +
            salary + "', 'مسير رواتب الأفق', null, 2147483601, false, " + std::to_string(sSales) +
            "), "
            "(25, 'tstOtherKind', 'طلب من نوع آخر', null, null, false, null), "
            "(2147483647, '" +
            order + "', 'عقد الأفق', null, 2147483601, null, null)");
    }
    // The forms go before the base logs out, while the session they work with is still there.
    // Freeing index 0 until the count is zero works because each freed form shortens the list.
    void TearDown() override {
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        Drain();
        vqetest::TScreensTest::TearDown();
    }
    // Loads the rows without showing the form or running its start-up. Guids must be set before
    // LoadData, which picks the models by it.
    TSelectModelForm* Open(const std::string& vGuids) {
        auto* form = TprmForm::CreateAs<TSelectModelForm>();
        form->UpdateParams(prmClasses::MakeParams());
        form->Guids = vGuids;
        form->LoadData();
        return form;
    }
    // Each grid row carries its model's ID as its tag, so this gives the models in the order
    // shown.
    static std::vector<Int64> Tags(TSelectModelForm& vForm) {
        std::vector<Int64> tags;
        for (Integer row = 0; row < vForm.ModelsGrid.RowCount(); ++row)
            tags.push_back(vForm.ModelsGrid.Columns()->GetRowsTag(row));
        return tags;
    }

    kvtest::TempDir Dir;
};

TEST_F(TSelectModelTest, TheActiveModelsOfTheKindsAskedByID) {
    LogInManager();
    const std::string order = vqetest::sOrderModelGuid;
    // Blanks around a guid and a trailing comma do no harm. An empty text asks for no kind and
    // gives no rows, not all of them, and a text with a quote and a brace simply matches nothing.
    const struct {
        std::string Guids;
        std::vector<Int64> Tags;
    } cases[] = {{order, {21, 22, 2147483647}},
                 {" " + order + " , " + vqetest::sSalaryModelGuid + ",", {21, 22, 24, 2147483647}},
                 {vqetest::sSalaryModelGuid, {24}},
                 {"", {}},
                 {"'}", {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Guids);
        // Every case opens a form of its own; they stay until TearDown frees them.
        EXPECT_EQ(Tags(*Open(c.Guids)), c.Tags);
    }
    TSelectModelForm* form = Open(order);
    EXPECT_EQ(form->Caption(), "تحديد نموذج");
    EXPECT_EQ(form->ModelsGrid.CurRow(), 0);
    EXPECT_EQ(form->NameCol->GetText(0), "طلب توريد شهري");
    EXPECT_EQ(form->ElementCol->GetText(0), "شركة الأفق للمقاولات العامة");
    // AsDateTime takes no row and reads the active one, unlike GetText above.
    form->ModelsGrid.SetActiveRow(0);
    EXPECT_EQ(rtl::FormatDateTime("yyyy-mm-dd", form->DateCol->AsDateTime()), "2026-02-28");
}

TEST_F(TSelectModelTest, EveryTypedWordMustBeInTheModelsOrTheElementsName) {
    LogInManager();
    TSelectModelForm* form = Open(std::string(vqetest::sOrderModelGuid) + "," + vqetest::sSalaryModelGuid);
    const struct {
        const char* Text;
        std::vector<Int64> Tags;
    } cases[] = {{"الأفق", {21, 24, 2147483647}},
                 {"طلب الأفق", {21}},
                 {"شهري   توريد", {21}},
                 {"O'Brien", {22}},
                 {"100%", {22}},
                 {"%", {22}},
                 {"_", {}},
                 {"' or ''='", {}},
                 {"", {21, 22, 24, 2147483647}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        // Setting the text reloads the grid at once; the last, empty text must bring back all four
        // models after the narrower searches.
        form->FindEdit.SetText(c.Text);
        EXPECT_EQ(Tags(*form), c.Tags);
    }
}

TEST_F(TSelectModelTest, AnElementGivenFindsTheModelsNamingItAndOKAnswersTheCurrentRow) {
    LogInManager();
    std::string shown;
    // The step is queued first and runs once the modal call below shows the picker. Capturing
    // shown by reference works because that call returns before the variable goes out of scope.
    vqetest::OnDialog<TSelectModelForm>([&shown](TSelectModelForm& Form) {
        shown = Form.FindEdit.Text();
        // The element's whole name is the search text, so 2147483647, which shares only the word
        // "الأفق" with it, is left out.
        ASSERT_EQ(Tags(Form), (std::vector<Int64>{21}));
        // A double click on the grid accepts the current row, as OK does.
        Form.ModelsGrid.DblClick();
    });
    EXPECT_EQ(vqeSelectModel::DoSelectModel(vqetest::sOrderModelGuid, sHorizon), 21);
    EXPECT_EQ(shown, "شركة الأفق للمقاولات العامة");

    vqetest::OnDialog<TSelectModelForm>([](TSelectModelForm& Form) {
        EXPECT_EQ(Form.FindEdit.Text(), "");
        EXPECT_EQ(Tags(Form).size(), 3u) << "no element: the list is loaded once";
        Form.Close();
    });
    // Starts at -1 so that the 0 checked below proves the call wrote it, even though the picker
    // was closed without a choice.
    Int64 id = -1;
    EXPECT_FALSE(vqeSelectModel::DoSelectModel(vqetest::sOrderModelGuid, 0, id));
    EXPECT_EQ(id, 0);
}

TEST_F(TSelectModelTest, TheFindEditsKeysMoveInTheGridAcceptAndCancel) {
    LogInManager();
    const struct {
        // The picker lists 21, 22 and 2147483647 with the first current. One step down gives 22;
        // down, down, up passes the last row and returns to 22; Escape drops the row reached and
        // answers 0.
        std::vector<Word> Keys;
        Int64 Chosen;
    } cases[] = {{{tkKeys::VkDown, tkKeys::VkReturn}, 22},
                 {{tkKeys::VkDown, tkKeys::VkDown, tkKeys::VkUp, tkKeys::VkReturn}, 22},
                 {{tkKeys::VkDown, tkKeys::VkEscape}, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Chosen);
        vqetest::OnDialog<TSelectModelForm>([&c](TSelectModelForm& Form) {
            // A user types once the window is active (the first one takes a moment).
            for (int i = 0; i < 400 && !Form.Widget()->isActiveWindow(); ++i) {
                // Waits for activation while handling events, for at most 400 rounds of 5 ms,
                // about two seconds; if the window is still inactive, the focus check below
                // decides.
                QCoreApplication::processEvents();
                QThread::msleep(5);
            }
            Form.FindEdit.SetFocus();
            QCoreApplication::processEvents();
            ASSERT_TRUE(Form.FindEdit.Focused());
            for (Word key : c.Keys) {
                // The case's keys are const and PreviewKeyDown writes to its argument, so each key
                // is copied. It is set to 0 once the form has used it, which keeps the edit from
                // handling it as well.
                Word pressed = key;
                EXPECT_TRUE(Form.PreviewKeyDown(pressed, {}));
                EXPECT_EQ(pressed, 0);
            }
        });
        EXPECT_EQ(vqeSelectModel::DoSelectModel(vqetest::sOrderModelGuid, 0), c.Chosen);
    }
}

TEST_F(TSelectModelTest, AClerkSeesOnlyTheModelsOfHisDepartments) {
    // The clerk's departments are given as an element group, here group 31 with Sales as its one
    // item.
    Run("insert into \"ElmGroups\" (\"EmgID\", \"EmgName\", \"EmgTable\", \"EmgItems\") values (31, 'أقسامي', "
        "'Departments', '{" +
        std::to_string(sSales) + "}')");
    // The extra column and value are appended to the user's insert as they stand, so each has to
    // begin with its own comma. The user gets his group before he logs in.
    AddUser("clerk", {}, ", \"UsrDepartments\"", ", 31");
    LogIn("clerk");
    // Only 21 and 24 belong to Sales. Models 22 and 2147483647 have no department, and that hides
    // them from the clerk instead of opening them to everyone.
    EXPECT_EQ(Tags(*Open(std::string(vqetest::sOrderModelGuid) + "," + vqetest::sSalaryModelGuid)),
              (std::vector<Int64>{21, 24}));
}

class TSelectModelPictureTest : public TSelectModelTest, public ::testing::WithParamInterface<TBiDiMode> {};

TEST_P(TSelectModelPictureTest, ThePickerWithItsRows) {
    const bool rtl = GetParam() == bdRightToLeft;
    // Comes before Open so that the form takes the direction when it is made, which the BiDiMode
    // check below confirms.
    Application()->SetBiDiMode(GetParam());
    LogInManager();
    TSelectModelForm* form = Open(std::string(vqetest::sOrderModelGuid) + "," + vqetest::sSalaryModelGuid);
    EXPECT_EQ(form->BiDiMode(), GetParam());
    if (rtl) {
        // The titles as an Arabic translation gives them.
        form->NameCol->SetTitle("الاسم");
        form->DateCol->SetTitle("التاريخ");
        form->ElementCol->SetTitle("العنصر");
    }
    // Shows the form and hides it again, so the positions checked below are those of a form that
    // has been laid out.
    vqetest::SaveShownPicture(*form, Dir, rtl ? "select-model-rtl.png" : "select-model-ltr.png");
    ASSERT_NE(form->SideControlsPanel(), nullptr);
    EXPECT_EQ(form->SideControlsPanel()->Left() > form->ClientWidth() / 2, rtl)
        << "the side column on the reading side";
    // The panel's right edge must stay within the form in both directions, or the grid would run
    // out of the window.
    EXPECT_LE(form->ClientPanel.Left() + form->ClientPanel.Width(), form->ClientWidth()) << "the grid beside it";
}

INSTANTIATE_TEST_SUITE_P(Directions, TSelectModelPictureTest, ::testing::Values(bdLeftToRight, bdRightToLeft));

} // namespace
