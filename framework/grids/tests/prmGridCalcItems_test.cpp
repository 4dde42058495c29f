// The list of calculated columns: the items listed in order, Close
// discarding an added item, moved rows reordering the columns, a double
// click on an empty list, and pictures in both directions.

#include "framework/grids/prmGridCalcItems.h"
#include "framework/grids/prmDesignGrids.h"
#include "framework/grids/prmEditCalcItem.h"
#include "framework/grids/tests/prmGridsDialogsTesting.h"
#include "framework/grids/tests/prmGridsTesting.h"

#include "platform/rtl/rtlThreads.h"
#include "platform/toolkit/tkForms.h"

#include "testing/kvPictureChecks.h"
#include <gtest/gtest.h>

#include <QDir>

#include <cstdlib>

namespace {

// Builds a stored formula text from pairs of operator and column name, in the order given. The
// first operator has nothing to its left and does not show in the readable form: add QtyCol,
// multiply PriceCol reads Quantity * Price.
std::string Formula(const std::vector<std::pair<TprmOperator, std::string>>& Operands) {
    auto formula = rtl::New<TprmFormula>();
    for (const auto& [action, name] : Operands)
        formula->RegisterItem(name)->SetAction(action);
    return formula->VQLString();
}

// A grid of Quantity and Price with two calculated items.
struct TItemsGrid {
    // Starts without columns, so Quantity and Price take places 0 and 1 and the calculated columns
    // 2 and 3.
    std::unique_ptr<prmGridsTesting::TTestGrid> Grid = prmGridsTesting::MakeGrid(0);
    TItemsGrid() {
        TprmCustomColumn::AutoCreate<TprmStdColumn>(Grid.get(), "QtyCol", "Quantity", 80, "");
        TprmCustomColumn::AutoCreate<TprmStdColumn>(Grid.get(), "PriceCol", "Price", 80, "");
        Grid->CalcItems()->CreateCalcItem("Value", Formula({{dopAdd, "QtyCol"}, {dopMul, "PriceCol"}}));
        Grid->CalcItems()->CreateCalcItem("\u0627\u0644\u0641\u0631\u0642", // الفرق
                                          Formula({{dopAdd, "PriceCol"}, {dopSub, "QtyCol"}}));
        // Creating an item makes no column by itself; this call builds the columns from the items.
        Grid->RecreateCalcComumns();
    }
};

} // namespace

TEST(prmGridCalcItems, TwoItemsAreListedInOrderWithTheirReadableFormulas) {
    TItemsGrid g;
    TprmGridCalcItemsForm form;
    EXPECT_EQ(form.Caption(), "\u0627\u0644\u0639\u0646\u0627\u0635\u0631"); // العناصر
    // This hidden column carries the stored formula text, while FormulaCol shows the titles of the
    // columns it uses.
    EXPECT_TRUE(form.FormulaNameCol->Hidden());
    form.SetGrid(g.Grid.get());
    form.Revert();
    ASSERT_EQ(form.ItemsGrid->RowCount(), 2);
    EXPECT_EQ(form.CaptionCol->GetText(0), "Value");
    EXPECT_EQ(form.FormulaCol->GetText(0), "Quantity * Price");
    EXPECT_EQ(form.CaptionCol->GetText(1), "\u0627\u0644\u0641\u0631\u0642");
    EXPECT_EQ(form.FormulaCol->GetText(1), "Price - Quantity");
    EXPECT_EQ(form.FormulaNameCol->GetText(0), g.Grid->CalcItems()->Items(0)->Formula());
}

TEST(prmGridCalcItems, AnItemAddedAndClosedLeavesTheGridAlone) {
    TItemsGrid g;
    // Each queued block runs inside the form opened after it. The list's steps are queued before
    // EditCalcItems, and the item's steps before the click that opens the item editor, because
    // both calls wait until their form is closed.
    TThread::Queue([] {
        TprmGridCalcItemsForm* list = prmGridsTesting::OpenForm<TprmGridCalcItemsForm>();
        ASSERT_NE(list, nullptr);
        TThread::Queue([] {
            TprmEditCalcItemForm* item = prmGridsTesting::OpenForm<TprmEditCalcItemForm>();
            ASSERT_NE(item, nullptr);
            item->CaptionEdit->SetText("Third");
            item->FormulaEdit->SetFormulaText(Formula({{dopAdd, "QtyCol"}}));
            item->OkBtn->Click();
        });
        list->DeleteItemBtn->Click(); // the plus sign adds
        // The click has returned, so the item editor is closed and its row is already in the list,
        // though not yet in the grid.
        EXPECT_EQ(list->ItemsGrid->RowCount(), 3);
        EXPECT_EQ(list->FormulaCol->GetText(2), "Quantity");
        list->CloseBtn->Click();
    });
    EXPECT_FALSE(prmGridCalcItems::EditCalcItems(g.Grid.get()));
    EXPECT_EQ(g.Grid->CalcItems()->Count(), 2);
    Application()->ProcessMessages();
}

TEST(prmGridCalcItems, TheSecondRowMovedUpSwapsTheColumns) {
    TItemsGrid g;
    // Names are taken before the move, because they are made from the captions and so follow their
    // item to its new place.
    const std::string first = g.Grid->GetColumn(2)->Name();
    const std::string second = g.Grid->GetColumn(3)->Name();
    TThread::Queue([] {
        TprmGridCalcItemsForm* list = prmGridsTesting::OpenForm<TprmGridCalcItemsForm>();
        ASSERT_NE(list, nullptr);
        list->ItemsGrid->Columns()->MoveRow(1, 0);
        list->OkBtn->Click();
    });
    ASSERT_TRUE(prmGridCalcItems::EditCalcItems(g.Grid.get()));
    g.Grid->RecreateCalcComumns();
    EXPECT_EQ(g.Grid->GetColumn(2)->Name(), second);
    EXPECT_EQ(g.Grid->GetColumn(3)->Name(), first);
    Application()->ProcessMessages();
}

TEST(prmGridCalcItems, DeletingARowDeletesItsItemAndNothingWithoutRows) {
    TItemsGrid g;
    TprmGridCalcItemsForm form;
    form.SetGrid(g.Grid.get());
    // Revert has not filled the list, so there is no current row to delete and the call must do
    // nothing.
    form.DeleteItem(); // no rows yet
    form.Revert();
    form.ItemsGrid->SetCurRow(0);
    form.prmImageButton1->Click();
    // The row is gone from the list after the click; Apply carries the deletion to the grid's
    // items, leaving the second one at place 0.
    form.Apply();
    ASSERT_EQ(g.Grid->CalcItems()->Count(), 1);
    EXPECT_EQ(g.Grid->CalcItems()->Items(0)->Caption(), "\u0627\u0644\u0641\u0631\u0642");
}

TEST(prmGridCalcItems, ADoubleClickOnAnEmptyListOpensANewItem) {
    auto grid = prmGridsTesting::MakeGrid(2);
    TprmGridCalcItemsForm form;
    form.SetGrid(grid.get());
    form.Revert();
    // Starts as false, so the test also fails when no editor appears. The queued block sets it
    // through a reference, which holds because it runs inside DblClick.
    bool opened = false;
    TThread::Queue([&opened] {
        TprmEditCalcItemForm* item = prmGridsTesting::OpenForm<TprmEditCalcItemForm>();
        ASSERT_NE(item, nullptr);
        opened = item->CaptionEdit->Text().empty();
        item->CloseBtn->Click();
    });
    form.ItemsGrid->DblClick();
    EXPECT_TRUE(opened);
    EXPECT_EQ(form.ItemsGrid->RowCount(), 0);
    Application()->ProcessMessages();
}

TEST(prmGridCalcItems, TheGridDesignerOpensTheListAndRemakesTheColumns) {
    TItemsGrid g;
    TThread::Queue([] {
        TDesignGridsForm* designer = prmGridsTesting::OpenForm<TDesignGridsForm>();
        ASSERT_NE(designer, nullptr);
        TThread::Queue([] {
            TprmGridCalcItemsForm* list = prmGridsTesting::OpenForm<TprmGridCalcItemsForm>();
            ASSERT_NE(list, nullptr);
            list->ItemsGrid->SetCurRow(1);
            list->DeleteItem();
            list->OkBtn->Click();
        });
        designer->CalcColumnsBtn->Click();
        // Two plain columns and the remaining calculated one: the list's OK has rewritten the
        // items, the columns have been remade and the designer has listed them anew.
        EXPECT_EQ(designer->ColumnsGrid->RowCount(), 3);
        designer->CloseBtn->Click();
    });
    // Close gives false for the designer itself, yet the list's deletion stays, since it did not
    // wait for the designer's Apply.
    EXPECT_FALSE(prmDesignGrids::DesignGrid(g.Grid.get()));
    EXPECT_EQ(g.Grid->Columns()->Count(), 3) << "the list wrote at once";
    Application()->ProcessMessages();
}

TEST(prmGridCalcItems, PicturesInBothDirections) {
    // Both passes show the same grid, and each builds its own form, so the direction set in one
    // does not reach the other.
    TItemsGrid g;
    for (const bool rtl : {true, false}) {
        SCOPED_TRACE(rtl);
        TprmGridCalcItemsForm form;
        form.SetGrid(g.Grid.get());
        form.Revert();
        if (!rtl) form.SetBiDiMode(bdLeftToRight);
        form.Show();
        const QImage image = form.Grab();
        EXPECT_EQ(image.width(), 420);
        kvtest::ExpectNotBlank(image);
        EXPECT_EQ(form.Widget()->layoutDirection(), rtl ? Qt::RightToLeft : Qt::LeftToRight);
        kvtest::ExpectShownCaption(*form.Widget());
        if (const char* folder = std::getenv("KV_GRID_IMAGES"); folder != nullptr && *folder != '\0') {
            EXPECT_TRUE(image.save(QDir(folder).filePath(rtl ? "calc-items-rtl.png" : "calc-items-ltr.png")));
        }
        form.Hide();
    }
}
