// The material picker over a firm database with the administrator logged in:
// nothing chosen lists every material by code and name, a book lists the
// materials of its sub-books, every word must occur (bound, like characters
// taken literally), Cancel gives nothing, OK gives the ticked ids (none
// ticked: true and no id), a listed id above the array's size still gets
// its entry, and the dialog pictured in both directions.
#include "modules/stock/forms/stcSelectMaterials.h"

#include "modules/stock/forms/stcDBForms.h"
#include "modules/stock/tests/stcGridsBaseFixture.h"
#include "modules/stock/tests/stcPickersTesting.h"

#include "framework/grids/prmColumns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Books 20 "مواد غذائية" and 21 "معلبات" under it; materials 22 and 23 in 21
// and 24 "50% خصم" in no book.
class TstcSelectMaterialsTest : public stctest::TstcBgFirmTest {
public:
    void BeforeLogIn() override {
        // Parents go in before their children, so each ElmParent names a row that already exists:
        // 20, then 21 under it, then 22 and 23 under 21.
        Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmParent\") values "
            "(20, 'مواد غذائية', 'B1', true, null), (21, 'معلبات', 'B2', true, 20)");
        Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"MatClass\", \"ElmParent\") values "
            "(22, 'فول معلب مدمس', '22', 4, 21), (23, 'تونة Tuna فاخرة', '23', 4, 21), (24, '50% خصم', '24', 4, "
            "null)");
    }
    void TearDown() override {
        // The hooks sit in one shared object that InstallSelectMaterialsDialog fills; without this
        // reset the picker would stay installed for the tests that follow.
        stcDBForms::Dialogs() = stcDBForms::TFormDialogs();
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        Application()->SetBiDiMode(bdLeftToRight);
        stctest::TstcBgFirmTest::TearDown();
    }
    // Asks the query directly, without a form; book 0 means no book.
    std::vector<Integer> Rows(Integer vBook, const std::string& vText) {
        stcSelectMaterials::TSelectMaterialsFilter filter;
        filter.Book = vBook;
        filter.Text = vText;
        std::vector<Integer> ids;
        for (const auto& row : stcSelectMaterials::SelectMaterialsRows(Transaction(), filter))
            ids.push_back(row.ID);
        return ids;
    }
    static std::vector<Integer> Tags(TstcSelectMaterialsForm& vForm) {
        std::vector<Integer> tags;
        for (Integer row = 0; row < vForm.EmpGrid().RowCount(); ++row)
            tags.push_back(static_cast<Integer>(vForm.EmpGrid().Columns()->GetRowsTag(row)));
        return tags;
    }
    // The id must be listed: the assertion ends only this helper when it is not, and the calling
    // test runs on. The loop then looks for the row's index, since the check cell is reached by
    // index and not by tag.
    static void Tick(TstcSelectMaterialsForm& vForm, Int64 vID) {
        TprmRow* row = vForm.EmpGrid().Columns()->FindTagRow(vID);
        ASSERT_NE(row, nullptr);
        for (Integer at = 0; at < vForm.EmpGrid().RowCount(); ++at)
            if (vForm.EmpGrid().Columns()->GetRowsTag(at) == vID)
                vForm.CheckedCol->GetForceCells(at)->SetAsBoolean(true);
    }
    kvtest::TempDir Dir;
};

} // namespace

TEST_F(TstcSelectMaterialsTest, NothingChosenListsEveryMaterialByCodeAndName) {
    auto* form = TprmForm::CreateModal<TstcSelectMaterialsForm>();
    form->Reload();
    EXPECT_EQ(form->Caption(), prmLangs::_("اختيار مواد"));
    EXPECT_EQ(Tags(*form), (std::vector<Integer>{3, 4, 5, 6, 22, 23, 24})) << "no books";
    // Index 4 is the fifth row, material 22 after 3, 4, 5 and 6. Its name cell joins the code and
    // the name with an en dash.
    form->EmpGrid().SetActiveRow(4);
    EXPECT_EQ(form->NameCol->AsString(), "22 \u2013 فول معلب مدمس");
    EXPECT_EQ(form->ParentCol->AsString(), "معلبات");
    EXPECT_FALSE(form->CheckedCol->AsBoolean());
    EXPECT_TRUE(form->BooksEdit.CodeField.empty()) << "books by name only";

    // A book lists the materials of its sub-books; a change of the edit reloads.
    EXPECT_EQ(Rows(20, ""), (std::vector<Integer>{22, 23}));
    // Book 20 holds no material directly, only book 21, so 22 and 23 appear only if the search
    // goes down a level.
    form->BooksEdit.SetData(20);
    EXPECT_EQ(Tags(*form), (std::vector<Integer>{22, 23}));
}

TEST_F(TstcSelectMaterialsTest, EveryWordMustOccurAndLikeCharactersAreLiteral) {
    struct TCase {
        const char* Text;
        std::vector<Integer> IDs;
    };
    // A word may match the code or the name, in any order and, unlike in the bill picker, in any
    // case. "5" finds 24 as well through the "50%" in its name, and the spare spaces around "تونة"
    // and "23" make no extra words. As patterns "%" and "_" would each list all seven materials.
    const TCase cases[] = {
        {"فول معلب", {22}},       {"معلب فول", {22}},  {"فول تونة", {}},        {"TUNA", {23}},
        {"  تونة   23 ", {23}},   {"%", {24}},         {"_", {}},               {"50%", {24}},
        {"5", {5, 24}},           {"o'hara", {}},      {"\\", {}},              {"\"فول\"", {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(Rows(0, c.Text), c.IDs);
    }
    EXPECT_EQ(Sql("select count(*) from \"Materials\""), "9") << "nothing changed";
}

TEST_F(TstcSelectMaterialsTest, CancelGivesNothingAndOKTheTickedIds) {
    vqetest::OnDialog<TstcSelectMaterialsForm>([](TstcSelectMaterialsForm& Form) {
        // A row is ticked before Cancel to show that the ticks are dropped with the dialog.
        Tick(Form, 4);
        Form.CancelBtn.Click();
    });
    // The array starts with three entries, so finding it empty shows that Cancel clears it and
    // does not merely leave it alone.
    TKeyArray arr(3);
    EXPECT_FALSE(stcSelectMaterials::DoSelectMaterials(arr));
    EXPECT_TRUE(arr.empty());
    vqetest::OnDialog<TstcSelectMaterialsForm>([](TstcSelectMaterialsForm& Form) { Form.CancelBtn.Click(); });
    EXPECT_TRUE(stcSelectMaterials::DoSelectMaterials().empty());

    vqetest::OnDialog<TstcSelectMaterialsForm>([](TstcSelectMaterialsForm& Form) { Form.OKBtn.Click(); });
    ASSERT_TRUE(stcSelectMaterials::DoSelectMaterials(arr));
    // The array is indexed by material id: the highest listed id is 24, so it needs at least 25
    // entries. With nothing ticked each entry keeps Hit 0, yet OK still answers true.
    EXPECT_GE(arr.size(), 25u);
    for (const TKeyRec& rec : arr)
        EXPECT_EQ(rec.Hit, 0);
    EXPECT_EQ(arr[23].Name, "23 \u2013 تونة Tuna فاخرة");

    // Ticked as 22 then 4 but returned as 4, 22: the ids come in ascending order, not in the order
    // of ticking.
    vqetest::OnDialog<TstcSelectMaterialsForm>([](TstcSelectMaterialsForm& Form) {
        Tick(Form, 22);
        Tick(Form, 4);
        Form.OKBtn.Click();
    });
    EXPECT_EQ(stcSelectMaterials::DoSelectMaterials(), (std::vector<Integer>{4, 22}));

    // The document forms' hook gives the same.
    stcSelectMaterials::InstallSelectMaterialsDialog();
    // This time the dialog is reached through the installed hook, which fills the caller's vector
    // and reports OK by its result.
    vqetest::OnDialog<TstcSelectMaterialsForm>([](TstcSelectMaterialsForm& Form) {
        Tick(Form, 24);
        Form.OKBtn.Click();
    });
    std::vector<Integer> chosen;
    ASSERT_TRUE(stcDBForms::Dialogs().SelectMaterials(chosen));
    EXPECT_EQ(chosen, (std::vector<Integer>{24}));
}

TEST_F(TstcSelectMaterialsTest, AListedIdAboveTheArraysSizeStillGetsItsEntry) {
    auto* form = TprmForm::CreateModal<TstcSelectMaterialsForm>();
    form->Reload();
    TprmGrid& grid = form->EmpGrid();
    // RowCount is one past the last row, so the values set below go into a new row that no query
    // produced.
    const Integer row = grid.RowCount();
    grid.SetActiveRow(row);
    // The tag is the material's id, far above the 24 that the firm's own materials reach, so an
    // array sized from the table alone would be too short.
    grid.Columns()->SetActiveTag(100000);
    form->NameCol->SetAsString("مادة من عرض آخر");
    form->CheckedCol->SetAsBoolean(true);
    TKeyArray arr;
    form->Save(arr);
    // Save starts from an empty array and has to grow it to the id plus one, 100000 + 1, for index
    // 100000 to exist.
    ASSERT_EQ(arr.size(), 100001u);
    EXPECT_EQ(arr[100000].Hit, 1);
    EXPECT_EQ(arr[100000].Name, "مادة من عرض آخر");
}

TEST_F(TstcSelectMaterialsTest, ThePickerIsPicturedInBothDirections) {
    for (const bool rtl : {true, false}) {
        SCOPED_TRACE(rtl);
        auto* form = TprmForm::CreateModal<TstcSelectMaterialsForm>();
        form->Reload();
        // Ticks the second row, material 4, so the picture shows a ticked box among empty ones.
        form->CheckedCol->GetForceCells(1)->SetAsBoolean(true);
        stcpickerstest::Picture(*form, rtl, Dir, "stcselectmaterials", "اختيار مواد");
        Application()->FreeForm(form);
    }
}
