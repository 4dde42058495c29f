// The sale-materials picker over a firm database: scanning a chip's barcode
// twice gives one line of quantity 2 and 2 on the chip, a tapped chip adds a
// unit, a barcode in no group still reaches the grid with no chip chosen for
// it, F9 closes with OK, the panels show the total and the line count, and
// the picker pictured in both directions. On a bill form of the firm, OK
// posts the bill with the lines scanned (from the link and on a new bill of
// a kind that opens the picker itself); a cancelled picker posts nothing and
// leaves its lines to the form.
#include "modules/stock/forms/stcSelectSaleMaterials.h"

#include "modules/stock/forms/stcDBForms.h"
#include "modules/stock/grids/stcGridsItems.h"
#include "modules/stock/tests/stcBillFormTesting.h"
#include "modules/stock/tests/stcPickersTesting.h"
#include "modules/stock/tests/stcSaleTagsFirm.h"

#include "core/screens/tests/vqeScreensTesting.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using stcsaletagstest::BoxBarcode;
using stcsaletagstest::LooseBarcode;
using stcsaletagstest::PieceBarcode;

// A sale bill screen as the concrete ones are.
class TssmBillForm : public stctest::TstcTestBillForm {
public:
    ~TssmBillForm() override { BeforeDestruction(); }
    std::string ClassName() const override { return "TssmBillForm"; }

protected:
    void DoPrintPayment(Int64 /*vPayID*/, Integer /*vPayMun*/) override {}
};

class TstcSelectSaleMaterialsTest : public stcsaletagstest::TstcSaleTagsTest {
public:
    void TearDown() override {
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
        stcDBForms::Dialogs() = stcDBForms::TFormDialogs();
        prmEngines::Validator()->Clear();
        stcsaletagstest::TstcSaleTagsTest::TearDown();
    }
    TssmBillForm* OpenBill() {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->GetParam("Session")->SetAsObject(Session);
        params->AddValue("Muniment", TValue::From(Integer{stctest::bgSale}));
        return vqetest::OpenForm<TssmBillForm>(params);
    }
    // The header of a new sale to customer 501 from warehouse 101.
    static void Header(TssmBillForm& vForm) {
        vForm.AccEdit.SetText("501");
        vForm.WarehouseEdit.SetText("101");
        vForm.DateEdit.SetAsDate(stctest::WriterDay(5));
        vForm.Grid->SetBilWarehouse(101);
        vForm.Grid->SetBilDate(stctest::WriterDay(5));
    }
    // The cashier's scans: two pieces of material 4, then the box of
    // material 3 tapped; F9.
    static void ScanAndStore(TstcSelectSaleMaterialsForm& vForm) {
        Scan(vForm, PieceBarcode);
        Scan(vForm, PieceBarcode);
        vForm.MatTagClick(vForm.MatItemsTags().FindMatTag(BoxBarcode));
        Word key = 0x78;
        EXPECT_TRUE(vForm.PreviewKeyDown(key, {}));
    }
    // The stored lines of bill vBill: material:quantity:unit in line order
    // (a sale's quantities leave the warehouse: stored below zero).
    std::string StoredLines(Int64 vBill) {
        return Sql("select string_agg(concat_ws(':', \"BtmElement\", trim_scale(\"BtmQnt\"), \"BtmUnity\"), ' ' "
                   "order by \"BtmNumber\") from \"BilItems\" where \"BtmMaster\" = " +
                   std::to_string(vBill));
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
        stcpickerstest::PictureAsBuilt(*form, Dir, "stcselectsalematerials", "اختيار البيانات");
        Application()->FreeForm(form);
    }
}

TEST_F(TstcSelectSaleMaterialsTest, OKPostsTheBillFormWithTheLinesScanned) {
    stcSelectSaleMaterials::InstallSaleMaterialsDialog();
    TssmBillForm* form = OpenBill();
    form->New();
    prmdbformtest::Drain();
    ASSERT_EQ(form->DBState(), dbsNew);
    Header(*form);
    bool shown = false;
    vqetest::OnDialog<TstcSelectSaleMaterialsForm>([&](TstcSelectSaleMaterialsForm& Form) {
        shown = true;
        EXPECT_EQ(Form.Grid(), form->Grid.get()) << "the picker fills the form's own lines";
        ScanAndStore(Form);
    });
    form->SelectSaleMaterialsClick(nullptr);
    prmdbformtest::Drain();
    EXPECT_TRUE(shown);
    ASSERT_EQ(form->DBState(), dbsBrowse) << "OK posted the bill";
    const Int64 bill = form->ID();
    ASSERT_NE(bill, 0);
    EXPECT_EQ(StoredLines(bill), "4:-2:50 3:-1:51");
    EXPECT_EQ(Sql("select concat_ws(':', \"BilAccount\", \"BilWarehouse\", \"BilMuniment\") from \"Bills\" where "
                  "\"BilID\" = " +
                  std::to_string(bill)),
              "501:101:" + std::to_string(stctest::bgSale));
}

TEST_F(TstcSelectSaleMaterialsTest, ACancelledPickerPostsNothingAndLeavesItsLinesToTheForm) {
    stcSelectSaleMaterials::InstallSaleMaterialsDialog();
    TssmBillForm* form = OpenBill();
    form->New();
    prmdbformtest::Drain();
    Header(*form);
    const std::string before = Sql("select count(*) from \"Bills\"");
    vqetest::OnDialog<TstcSelectSaleMaterialsForm>([](TstcSelectSaleMaterialsForm& Form) {
        Scan(Form, PieceBarcode);
        Form.CloseBtn.Click();
    });
    form->SelectSaleMaterialsClick(nullptr);
    prmdbformtest::Drain();
    EXPECT_EQ(form->DBState(), dbsNew) << "nothing posted";
    EXPECT_EQ(Sql("select count(*) from \"Bills\""), before);
    EXPECT_EQ(Lines(*form->Grid), 1) << "the scanned line stays on the form";
    // Without the hook the link does nothing at all.
    stcDBForms::Dialogs().SelectSaleMaterials = nullptr;
    form->SelectSaleMaterialsClick(nullptr);
    prmdbformtest::Drain();
    EXPECT_EQ(form->DBState(), dbsNew);
    form->Post();
    prmdbformtest::Drain();
    ASSERT_EQ(form->DBState(), dbsBrowse);
    EXPECT_EQ(StoredLines(form->ID()), "4:-1:50") << "saved by the form's own post";
}

TEST_F(TstcSelectSaleMaterialsTest, ANewBillOfAKindThatOpensThePickerIsPostedOnItsOK) {
    stcSelectSaleMaterials::InstallSaleMaterialsDialog();
    Kind(stctest::bgSale)->SetNewSelectMaterials(true);
    TssmBillForm* form = OpenBill();
    bool shown = false;
    vqetest::OnDialog<TstcSelectSaleMaterialsForm>([&](TstcSelectSaleMaterialsForm& Form) {
        shown = true;
        // The cashier's header stands before the picker (as the kind's
        // defaults would fill it).
        Header(*form);
        ScanAndStore(Form);
    }, 100); // the picker opens once the new state is announced
    form->New();
    prmdbformtest::Drain();
    EXPECT_TRUE(shown) << "a new bill of the kind opens the picker";
    ASSERT_EQ(form->DBState(), dbsBrowse);
    EXPECT_EQ(StoredLines(form->ID()), "4:-2:50 3:-1:51");
}
