// The sale-materials picker over a firm database: scanning a chip's barcode
// twice gives one line of quantity 2 and 2 on the chip, a tapped chip adds a
// unit, a barcode in no group still reaches the grid with no chip chosen for
// it, F9 closes with OK, the panels show the total and the line count, and
// the picker pictured in both directions.
#include "modules/stock/stcSelectSaleMaterials.h"

#include "modules/stock/stcDBForms.h"
#include "modules/stock/tests/stcPickersTesting.h"
#include "modules/stock/tests/stcSaleTagsFirm.h"

#include "framework/engines/prmLangs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using stcsaletagstest::BoxBarcode;
using stcsaletagstest::LooseBarcode;
using stcsaletagstest::PieceBarcode;

class TstcSelectSaleMaterialsTest : public stcsaletagstest::TstcSaleTagsTest {
public:
    void TearDown() override {
        stcDBForms::Dialogs() = stcDBForms::TFormDialogs();
        stcsaletagstest::TstcSaleTagsTest::TearDown();
    }
    // The picker over vGrid, started as on show.
    TstcSelectSaleMaterialsForm* Open(TstcBaseGrid& vGrid) {
        auto* form = TprmForm::CreateModal<TstcSelectSaleMaterialsForm>();
        form->SetGrid(&vGrid);
        form->Start();
        return form;
    }
    static void Scan(TstcSelectSaleMaterialsForm& vForm, const std::string& vBarcode) {
        vForm.BarcodesEdit.SetText("  " + vBarcode + " ");
        vForm.ProcessEditBarcode();
    }
    static Integer Lines(const TstcBaseGrid& vGrid) {
        Integer lines = 0;
        for (Integer row = 0; row < vGrid.RowCount(); ++row)
            if (!vGrid.Columns()->GetIsEmpty(row)) ++lines;
        return lines;
    }
    kvtest::TempDir Dir;
};

} // namespace

TEST_F(TstcSelectSaleMaterialsTest, ScanningAChipsBarcodeTwiceGivesOneLineOfTwo) {
    auto grid = Grid(stctest::bgSale);
    TstcSelectSaleMaterialsForm* form = Open(*grid);
    EXPECT_EQ(form->Caption(), prmLangs::_("اختيار البيانات"));
    ASSERT_EQ(form->MatGroupsTags().SelectedItemID(), 1) << "the first group is selected";
    EXPECT_EQ(form->MatItemsTags().GroupID(), 1);

    Scan(*form, PieceBarcode);
    Scan(*form, PieceBarcode);
    EXPECT_EQ(form->BarcodesEdit.Text(), "") << "the edit is emptied";
    EXPECT_EQ(form->Barcode(), PieceBarcode);
    ASSERT_EQ(Lines(*grid), 1);
    EXPECT_EQ(grid->BarcodeCol->GetCells(0)->GetAsString(), PieceBarcode);
    EXPECT_EQ(grid->QntCol->GetCells(0)->GetAsCurrency(), Currency(2));
    EXPECT_EQ(form->MatItemsTags().SelectedItemCode(), PieceBarcode);
    EXPECT_EQ(form->MatItemsTags().FindMatTag(PieceBarcode)->Qnt(), Currency(2));

    // A tapped chip adds a unit to its line and to its chip.
    TstcMatTag* box = form->MatItemsTags().FindMatTag(BoxBarcode);
    ASSERT_NE(box, nullptr);
    form->MatTagClick(box);
    form->MatTagClick(box);
    EXPECT_EQ(Lines(*grid), 2);
    EXPECT_EQ(box->Qnt(), Currency(2));

    // The other group shows the quantities the grid holds.
    form->MatGroupsTags().SelectID(2);
    EXPECT_EQ(form->MatItemsTags().GroupID(), 2);
    EXPECT_EQ(form->MatItemsTags().FindMatTag(PieceBarcode)->Qnt(), Currency(2));
}

TEST_F(TstcSelectSaleMaterialsTest, ABarcodeOfAnotherGroupSelectsItAndOneOfNoneSelectsNothing) {
    auto grid = Grid(stctest::bgSale);
    TstcSelectSaleMaterialsForm* form = Open(*grid);
    form->MatGroupsTags().SelectID(2);
    Scan(*form, BoxBarcode);
    EXPECT_EQ(form->MatGroupsTags().SelectedItemID(), 1) << "the box is listed in group 1";
    EXPECT_EQ(form->MatItemsTags().SelectedItemCode(), BoxBarcode);

    Scan(*form, LooseBarcode);
    EXPECT_EQ(Lines(*grid), 2) << "the barcode in no group reached the grid";
    EXPECT_EQ(form->MatGroupsTags().SelectedItemID(), 1);
    EXPECT_NE(form->MatItemsTags().SelectedItemCode(), LooseBarcode);
    EXPECT_EQ(form->MatItemsTags().FindMatTag(LooseBarcode), nullptr);
}

TEST_F(TstcSelectSaleMaterialsTest, ThePanelsShowTheTotalAndTheLineCount) {
    auto grid = Grid(stctest::bgSale);
    TstcSelectSaleMaterialsForm* form = Open(*grid);
    Scan(*form, BoxBarcode);
    const TLabelItems& info = form->InfoControl.Items();
    ASSERT_EQ(info.Count(), 2);
    EXPECT_EQ(info.Items(0)->LabelText(), prmLangs::_("Total"));
    EXPECT_EQ(info.Items(1)->LabelText(), prmLangs::_("ItemsCount"));
    EXPECT_EQ(info.Items(1)->Caption(), "1");
    const TLabelItems& barcode = form->BarcodeInfoControl.Items();
    ASSERT_EQ(barcode.Count(), 2);
    EXPECT_EQ(barcode.Items(0)->Caption(), std::string(BoxBarcode));
    EXPECT_EQ(barcode.Items(1)->LabelText(), "سكر");
    EXPECT_EQ(barcode.Items(1)->Caption(), "1 * 45.5 = 52.325");
}

TEST_F(TstcSelectSaleMaterialsTest, F9ClosesWithOKAndTheBillFormsHookOpensIt) {
    auto grid = Grid(stctest::bgSale);
    vqetest::OnDialog<TstcSelectSaleMaterialsForm>([](TstcSelectSaleMaterialsForm& Form) {
        Scan(Form, PieceBarcode);
        Word key = 0x78;
        EXPECT_TRUE(Form.PreviewKeyDown(key, {}));
    });
    EXPECT_TRUE(stcSelectSaleMaterials::DoSelectSaleMaterials(grid.get()));
    EXPECT_EQ(Lines(*grid), 1);
    vqetest::OnDialog<TstcSelectSaleMaterialsForm>([](TstcSelectSaleMaterialsForm& Form) { Form.CloseBtn.Click(); });
    EXPECT_FALSE(stcSelectSaleMaterials::DoSelectSaleMaterials(grid.get()));
    stcSelectSaleMaterials::InstallSaleMaterialsDialog();
    EXPECT_TRUE(static_cast<bool>(stcDBForms::Dialogs().SelectSaleMaterials));
}

TEST_F(TstcSelectSaleMaterialsTest, ThePickerIsPicturedInBothDirections) {
    for (const bool rtl : {true, false}) {
        SCOPED_TRACE(rtl);
        Application()->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
        auto grid = Grid(stctest::bgSale);
        TstcSelectSaleMaterialsForm* form = Open(*grid);
        Scan(*form, PieceBarcode);
        Scan(*form, BoxBarcode);
        Scan(*form, BoxBarcode);
        stcpickerstest::PictureAsBuilt(*form, Dir, "stcselectsalematerials");
        Application()->FreeForm(form);
    }
}
