// The import of bill lines over a firm database with the administrator
// logged in: the last file and layout come back from the user options, a
// missing file or layout imports nothing and is told with the dialog left
// open, a file of no accepted line leaves the grid as it was, and accepted
// lines come after the rows present; the dialog pictured in both directions.
#include "modules/stock/forms/BillsImport.h"

#include "modules/stock/grids/stcGridsItems.h"

#include "modules/stock/tests/stcGridsBaseFixture.h"
#include "modules/stock/tests/stcPickersTesting.h"

#include "framework/engines/prmEnginesParsers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// Runs the import over the base fixture's firm and adds a saved layout, a sale grid to import into
// and a scratch directory for the line files. The import tests save the layout first, because an
// import is given only its name, then write a file, import it and compare the grid's rows through
// Materials.
class TBillsImportTest : public stctest::TstcBgFirmTest {
public:
    void TearDown() override {
        // Freeing a form shortens the list, so the first one is taken until none is left; a rising
        // index would skip forms. A test may therefore end with its form still open.
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        // The direction belongs to the application and not to a form, so a test that left it right
        // to left would hand it on to the next one.
        Application()->SetBiDiMode(bdLeftToRight);
        stctest::TstcBgFirmTest::TearDown();
    }
    // A saved layout of class 43 keyed by code, then the quantity.
    static void SaveLayout(const std::string& vName) {
        std::unique_ptr<TprmCustomParser> layout = prmEngines::ParserClasses()->CreateParser(43);
        // ASSERT_NE returns from this helper alone, which has to be void for it; the calling test
        // goes on.
        ASSERT_NE(layout, nullptr);
        layout->SetDelimiter(u';');
        // The order of registration is the order of the fields in a line: "03;2" gives code 03 and
        // quantity 2.
        layout->RegisterItem("ElmCode");
        layout->RegisterItem("Qnt");
        layout->SetName(vName);
        layout->Save();
    }
    // The bill items grid of a sale bill in currency 1.
    static std::unique_ptr<TstcBilItemsGrid> BilGrid() {
        auto grid = rtl::New<TstcBilItemsGrid>();
        TCurrencyInfo currency;
        currency.ID = 1;
        currency.Name = "ريال";
        currency.Equ = 1;
        grid->SetFCurInfo(currency);
        grid->SetBilWarehouse(101);
        grid->SetBilDate(stctest::WriterDay(5));
        grid->SetMuniment(stctest::bgSale);
        return grid;
    }
    // Gives the material ids from the top row down and skips the rows the columns report as empty,
    // so a blank row does not disturb a comparison.
    static std::vector<Integer> Materials(TstcBaseGrid& vGrid) {
        std::vector<Integer> ids;
        for (Integer row = 0; row < vGrid.RowCount(); ++row)
            if (!vGrid.Columns()->GetIsEmpty(row)) ids.push_back(vGrid.BtmElementCol->GetData(row));
        return ids;
    }
    kvtest::TempDir Dir;
};

} // namespace

TEST_F(TBillsImportTest, TheLastFileAndLayoutComeBackFromTheUserOptions) {
    Session->UserOptions().SetAsString("LastImportBilFile", "/srv/imports/فاتورة مارس.csv");
    Session->UserOptions().SetAsString("LastImportBilParser", "أسطر بالرمز");
    auto grid = BilGrid();
    // The handler has to be in place before DoBilImport, which does not return until the dialog is
    // closed.
    vqetest::OnDialog<TBillsImportForm>([&](TBillsImportForm& Form) {
        EXPECT_EQ(Form.Caption(), prmLangs::_("استيراد من ملف"));
        EXPECT_EQ(Form.FileEdit.Text(), "/srv/imports/فاتورة مارس.csv");
        EXPECT_EQ(Form.ParsersEdit.Text(), "أسطر بالرمز");
        EXPECT_EQ(Form.ParsersEdit.Classing, 43);
        // Only the file is changed, so the options read at the end tell a value written back from
        // one left alone. The file is never created: closing keeps the text without looking for
        // it.
        Form.FileEdit.SetText(Dir.File("april.csv"));
        Form.CloseBtn.Click();
    });
    EXPECT_FALSE(BillsImport::DoBilImport(grid.get())) << "closed without an import";
    EXPECT_EQ(Session->UserOptions().GetAsString("LastImportBilFile"), Dir.File("april.csv"));
    EXPECT_EQ(Session->UserOptions().GetAsString("LastImportBilParser"), "أسطر بالرمز");
}

TEST_F(TBillsImportTest, AMissingFileOrLayoutImportsNothingAndIsTold) {
    SaveLayout("أسطر بالرمز");
    auto grid = BilGrid();
    Pick(*grid, grid->BtmElementCol, 0, 5);
    const std::string path = Dir.File("lines.csv");
    // The unnamed stream is destroyed at the end of the statement, which closes the file before an
    // import reads it.
    std::ofstream(path, std::ios::binary) << "03;2\n04;7\n";
    struct TFailure {
        std::string File;
        std::string Layout;
    };
    // No layout, a file that is not there, no file, and a name that no layout bears. All four
    // share one grid, so each has to leave material 5 as its only row.
    for (const TFailure& c : {TFailure{path, ""}, TFailure{Dir.File("none.csv"), "أسطر بالرمز"},
                              TFailure{"", "أسطر بالرمز"}, TFailure{path, "لا يوجد"}}) {
        SCOPED_TRACE(c.File + " " + c.Layout);
        // The direct call raises; the dialog further down turns the same failure into a message.
        EXPECT_THROW(BillsImport::ImportBilFile(*grid, c.File, c.Layout), EprmException);
        EXPECT_EQ(Materials(*grid), (std::vector<Integer>{5}));
    }
    // The dialog tells it and stays open.
    auto* form = TprmForm::CreateModal<TBillsImportForm>();
    // The form is made but not run, so ImportClick can be called twice on it and ModalResult read
    // in between.
    form->SetInfo(grid.get());
    form->FileEdit.SetText(Dir.File("none.csv"));
    form->ParsersEdit.SetText("أسطر بالرمز");
    const size_t shown = Messages->Shown.size();
    form->ImportClick();
    EXPECT_EQ(Messages->Shown.size(), shown + 1);
    EXPECT_NE(form->ModalResult(), mrOk);
    // Mended, it imports and closes with OK.
    form->FileEdit.SetText(path);
    form->ImportClick();
    EXPECT_EQ(form->ModalResult(), mrOk);
    EXPECT_EQ(Materials(*grid), (std::vector<Integer>{5, 3, 4}));
}

TEST_F(TBillsImportTest, AcceptedLinesComeAfterTheRowsAndAFileOfNoneLeavesTheGrid) {
    SaveLayout("أسطر بالرمز");
    auto grid = BilGrid();
    Pick(*grid, grid->BtmElementCol, 0, 5);
    Type(*grid, grid->QntCol, 0, "9");
    // Cleared after the edits above, so that the mark checked at the end can only come from an
    // import.
    grid->SetModified(false);
    const std::string none = Dir.File("unknown.csv");
    std::ofstream(none, std::ios::binary) << "99;2\nXX;1\n";
    BillsImport::ImportBilFile(*grid, none, "أسطر بالرمز");
    EXPECT_EQ(Materials(*grid), (std::vector<Integer>{5}));
    // The quantity is checked besides the id, since a row cleared and filled again could show the
    // right material without its 9.
    EXPECT_EQ(grid->QntCol->GetCells(0)->GetAsCurrency(), Currency(9));

    const std::string path = Dir.File("lines.csv");
    // The refused 99 stands between two accepted lines and must leave no gap: 04 goes to row 2,
    // right after 03 in row 1.
    std::ofstream(path, std::ios::binary) << "03;2\n99;5\n04;7.5\n";
    BillsImport::ImportBilFile(*grid, path, "أسطر بالرمز");
    EXPECT_EQ(Materials(*grid), (std::vector<Integer>{5, 3, 4}));
    EXPECT_EQ(grid->QntCol->GetCells(1)->GetAsCurrency(), Currency(2));
    EXPECT_EQ(grid->QntCol->GetCells(2)->GetAsCurrency(), stctest::WriterMoney("7.5"));
    EXPECT_TRUE(grid->Modified());
}

TEST_F(TBillsImportTest, TheDialogIsPicturedInBothDirections) {
    auto grid = BilGrid();
    for (const bool rtl : {true, false}) {
        SCOPED_TRACE(rtl);
        auto* form = TprmForm::CreateModal<TBillsImportForm>();
        form->SetInfo(grid.get());
        // Latin folders, an Arabic name and digits in one text, whose order on screen is easily
        // upset when the form is mirrored.
        form->FileEdit.SetText("/srv/imports/فاتورة مارس 2024.csv");
        form->ParsersEdit.SetText("أسطر بالرمز");
        stcpickerstest::Picture(*form, rtl, Dir, "billsimport", "استيراد من ملف");
        Application()->FreeForm(form);
    }
}
