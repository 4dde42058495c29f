// The bill serials dialog over a firm database: a line counts its whole
// units, a serial the bill holds in any case is shown and not added, a full
// line takes no more from the grid and one more from the form, a run steps
// the number at the end and stops at a serial the bill holds, serials from
// stock join their material's line, a file's lines are taken, Cancel keeps
// what was entered, and the dialog pictured in both directions.
#include "modules/stock/forms/EditBilSerials.h"

#include "modules/stock/agent/stcClassesKinds.h"
#include "modules/stock/agent/stcClassesMatData.h"
#include "modules/stock/tests/stcPickersTesting.h"
#include "modules/stock/tests/stcSerialsFirm.h"

#include "framework/engines/prmLangs.h"
#include "framework/graphics/prmGraphics.h"
#include "framework/grids/prmColumns.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// Opens the serials dialog over a grid of bill lines. What the dialog asks the user goes through
// the global Prompts(), which tests replace with lambdas. Except for the file test, the form is
// not run: its methods are called directly, and the serials are read back from the row data of the
// grid it works on.
class TEditBilSerialsTest : public stcserialstest::TstcSerialsTest {
public:
    void SetUp() override {
        // A copy, since Prompts() gives a reference that the tests write through.
        Saved = EditBilSerials::Prompts();
        stcserialstest::TstcSerialsTest::SetUp();
    }
    void TearDown() override {
        // Some of the lambdas capture locals of their test by reference; left in the global they
        // would be called after those locals are gone.
        EditBilSerials::Prompts() = Saved;
        // The hook is static in the grid class and would outlive the test that installed it.
        TstcBaseGrid::EditBilSerialsDialog() = nullptr;
        stcserialstest::TstcSerialsTest::TearDown();
    }
    // Builds the form over the grid without running it. With vAllowInsert false a fourth serial on
    // three units is refused, with true it is taken.
    TEditBilSerialsForm* Open(TstcBaseGrid& vGrid, bool vAllowInsert) {
        auto* form = TprmForm::CreateModal<TEditBilSerialsForm>();
        form->InitInfo(&vGrid, vAllowInsert);
        return form;
    }
    // Takes the place of the run dialog and answers true with the given first serial and count.
    // Both are captured by value because the lambda is called after this method has returned.
    void Coding(const std::string& vSerial, Integer vCount) {
        EditBilSerials::Prompts().Coding = [vSerial, vCount](std::string& Serial, Integer& Count) {
            Serial = vSerial;
            Count = vCount;
            return true;
        };
    }
    kvtest::TempDir Dir;
    EditBilSerials::TEditBilSerialsPrompts Saved;
};

} // namespace

TEST_F(TEditBilSerialsTest, ALineOfTwoAndAHalfOffersTwoSlotsAndIsCompleteWithTwo) {
    auto grid = Grid(stctest::bgSale);
    Line(*grid, 0, 3, "4");    // no serials kept: not listed
    // The half unit takes no slot, so two serials complete the line.
    Line(*grid, 1, 10, "2.5");
    TEditBilSerialsForm* form = Open(*grid, false);
    EXPECT_EQ(form->Caption(), prmLangs::_("تحديد الارقام التسلسلية"));
    ASSERT_EQ(form->MatCount(), 1);
    EXPECT_EQ(form->MatIndex(), 0);
    EXPECT_EQ(form->MatQnt(), 2);
    EXPECT_EQ(form->SerialsGrid().RowCount(), 2);
    EXPECT_FALSE(form->MatValid(0));
    grid->SetModified(false);
    // ProcessSerial answers with the serial it took, or with an empty text when it took none.
    EXPECT_EQ(form->ProcessSerial("IMEI-01", true), "IMEI-01");
    EXPECT_TRUE(grid->Modified());
    EXPECT_EQ(form->ProcessSerial("IMEI-02", true), "IMEI-02");
    EXPECT_TRUE(form->MatValid(0));
    EXPECT_EQ(form->ProcessSerial("IMEI-03", true), "") << "the line is full";
    EXPECT_EQ(Serials(grid->RowMatData(1)), "IMEI-01,IMEI-02");
    EXPECT_FALSE(grid->NeedSerials()) << "the save counts as the dialog does";
    grid->SetActiveRow(0);
    // Row 0 is material 3 in the bill but material 10 in the form's own list; the name below tells
    // which of the two the column reads.
    form->MaterialsGrid().SetActiveRow(0);
    EXPECT_EQ(form->MatCol->AsString(), "10 \u2013 هاتف ذكي");
    EXPECT_EQ(form->QntCol->AsCurrency(), Currency(2));
}

TEST_F(TEditBilSerialsTest, ASerialTheBillHoldsInAnyCaseIsShownAndNotAdded) {
    auto grid = Grid(stctest::bgSale);
    // One serial on two units and one on three: both lines are incomplete, and the first is
    // chosen.
    Line(*grid, 0, 12, "2", {"W-1"});
    Line(*grid, 1, 10, "3", {"ABC1"});
    TEditBilSerialsForm* form = Open(*grid, true);
    EXPECT_EQ(form->MatIndex(), 0) << "the first incomplete line";
    // The spaces around it and the small letters must not hide that the bill holds ABC1.
    form->SerialsEdit.SetText(" abc1 ");
    form->ProcessEditSerial();
    // The edit is emptied although nothing was added, ready for the next serial.
    EXPECT_EQ(form->SerialsEdit.Text(), "");
    EXPECT_EQ(form->MatIndex(), 1) << "the line that holds it";
    EXPECT_EQ(form->SerialsGrid().CurRow(), 0);
    EXPECT_EQ(Serials(grid->RowMatData(1)), "ABC1");
    EXPECT_EQ(Serials(grid->RowMatData(0)), "W-1");

    // Find: a serial of the bill is shown, another is told.
    Messages->Inputs = {"w-1", "NONE-9"};
    Messages->Answer = 1;
    form->FindSerial();
    EXPECT_EQ(form->MatIndex(), 0);
    const size_t shown = Messages->Shown.size();
    form->FindSerial();
    ASSERT_EQ(Messages->Shown.size(), shown + 2);
    EXPECT_EQ(Messages->Shown.back(), prmLangs::_("لم يتم العثور على السيرال ضمن الفاتورة"));
}

TEST_F(TEditBilSerialsTest, AFullLineTakesNoMoreFromTheGridAndOneMoreFromTheForm) {
    auto grid = Grid(stctest::bgSale);
    Line(*grid, 0, 10, "3", {"SN-1", "SN-2", "SN-3"});
    {
        TEditBilSerialsForm* form = Open(*grid, false);
        EXPECT_TRUE(form->MatValid(0));
        EXPECT_EQ(form->ProcessSerial("SN-4", true), "");
        Application()->FreeForm(form);
    }
    TEditBilSerialsForm* form = Open(*grid, true);
    EXPECT_EQ(form->ProcessSerial("SN-4", true), "SN-4");
    // A line is valid only when serials and whole units are equal, so one too many spoils it as
    // one too few does.
    EXPECT_FALSE(form->MatValid(0)) << "four serials on three units";
    EXPECT_EQ(form->SerialsGrid().RowCount(), 4);
    TColor color = clNone;
    // The handler is called directly and gives the colour back through its last argument, so
    // nothing has to be painted.
    form->MaterialsGrid().OnGetRowColor(&form->MaterialsGrid(), 0, color);
    EXPECT_EQ(color, prmGraphics::LightenColor(TColor(128), 240)) << "maroon";
    // Serials are counted from 0, so 3 is SN-4, and the line is back at three on three.
    form->DeleteSerial(3);
    form->MaterialsGrid().OnGetRowColor(&form->MaterialsGrid(), 0, color);
    EXPECT_EQ(color, prmGraphics::LightenColor(TColor(0x8000), 240)) << "green";
    EXPECT_EQ(Serials(grid->RowMatData(0)), "SN-1,SN-2,SN-3");
}

TEST_F(TEditBilSerialsTest, ARunStepsTheNumberAtTheEndAndStopsAtOneTheBillHolds) {
    struct TCase {
        const char* First;
        Integer Count;
        const char* Held; // a serial of another line, or ""
        const char* Serials;
    };
    // The number keeps its width: 08 goes on to 09 and 10, 0099 to 0100, and 99 wraps to 00
    // instead of growing a digit. Text after the number stays, as in "12-" and "13-". With "sn-10"
    // held elsewhere, a run of five from SN-08 ends after SN-09 whatever the case of the letters.
    const TCase cases[] = {
        {"SN-08", 5, "", "SN-08,SN-09,SN-10,SN-11,SN-12"},
        {"SN-08", 5, "sn-10", "SN-08,SN-09"},
        {"AB-0099", 2, "", "AB-0099,AB-0100"},
        {"12-", 3, "", "12-,13-,14-"},
        {"X99", 2, "", "X99,X00"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.First);
        auto grid = Grid(stctest::bgSale);
        // Six units leave room for the longest run of five, so a run ends by its count or by the
        // held serial and not because the line is full.
        Line(*grid, 0, 10, "6");
        if (*c.Held != '\0') Line(*grid, 1, 12, "1", {c.Held});
        TEditBilSerialsForm* form = Open(*grid, false);
        ASSERT_EQ(form->MatIndex(), 0);
        Coding(c.First, c.Count);
        form->CodingClick();
        EXPECT_EQ(Serials(grid->RowMatData(0)), c.Serials);
        Application()->FreeForm(form);
    }
}

TEST_F(TEditBilSerialsTest, SerialsFromStockJoinTheirMaterialsLine) {
    Kind(stctest::bgSale)->SetIsReadSerials(true);
    auto grid = Grid(stctest::bgSale);
    Line(*grid, 0, 12, "1");
    Line(*grid, 1, 10, "2");
    TEditBilSerialsForm* form = Open(*grid, false);
    // The line of material 12 is current, so a serial of material 10 has to change the line before
    // it is added.
    EXPECT_EQ(form->MatIndex(), 0);
    Integer asked = 0;
    // The picker must stay unasked while the stock knows the serial. For the unknown one it is
    // asked once, with material 0, and the empty info it returns stands for nothing picked.
    EditBilSerials::Prompts().LookupSerial = [&](Integer Element, const std::string& Serial) {
        ++asked;
        EXPECT_EQ(Element, 0);
        EXPECT_EQ(Serial, "UNKNOWN-7");
        return TMatSerialInfo();
    };
    // The stock holds this serial in capitals; it is matched in any case but entered as typed.
    EXPECT_EQ(form->ProcessSerial("imei-356938035643809", true), "imei-356938035643809");
    EXPECT_EQ(form->MatIndex(), 1) << "the line of material 10";
    EXPECT_EQ(Serials(grid->RowMatData(1)), "imei-356938035643809");
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(form->ProcessSerial("UNKNOWN-7", true), "") << "unknown and not picked";
    EXPECT_EQ(asked, 1);

    // A double click on a line picks a serial of its material (the stock
    // not knowing it, the picker is asked again with it).
    std::vector<std::string> asks;
    // Notes each question as "material:serial". The first carries the line's material and no
    // serial, the second material 0 and the serial just picked.
    EditBilSerials::Prompts().LookupSerial = [&](Integer Element, const std::string& Serial) {
        asks.push_back(std::to_string(Element) + ":" + Serial);
        TMatSerialInfo info;
        info.Serial = "WATCH-0042";
        info.ElmID = 12;
        return info;
    };
    // The serial found above left the other line current, so the line of material 12 is chosen
    // again.
    form->SetMatIndex(0);
    form->MaterialsGrid().DblClick();
    EXPECT_EQ(asks, (std::vector<std::string>{"12:", "0:WATCH-0042"}));
    EXPECT_EQ(Serials(grid->RowMatData(0)), "WATCH-0042");
}

TEST_F(TEditBilSerialsTest, AFilesLinesAreTakenAndCancelKeepsWhatWasEntered) {
    auto grid = Grid(stctest::bgSale);
    Line(*grid, 0, 10, "3");
    const std::string path = Dir.File("serials.txt");
    // Of four lines the empty one and the repeat in small letters drop out, which leaves two
    // serials for three units.
    std::ofstream(path, std::ios::binary) << "IMEI-1\n\nIMEI-2\nimei-1\n";
    // Has to come before ShowSerials, which opens the dialog through the hook that TearDown
    // clears.
    EditBilSerials::InstallEditBilSerialsDialog();
    vqetest::OnDialog<TEditBilSerialsForm>([&](TEditBilSerialsForm& Form) {
        Form.ImportFile(path);
        Form.SetModalResult(mrCancel);
    });
    // Cleared first, so the mark found afterwards comes from the serials taken in the cancelled
    // dialog.
    grid->SetModified(false);
    EXPECT_FALSE(grid->ShowSerials()) << "cancelled";
    EXPECT_EQ(Serials(grid->RowMatData(0)), "IMEI-1,IMEI-2") << "kept; the duplicate refused";
    EXPECT_TRUE(grid->Modified());
}

TEST_F(TEditBilSerialsTest, TheDialogIsPicturedInBothDirections) {
    for (const bool rtl : {true, false}) {
        SCOPED_TRACE(rtl);
        // Set before the form is made, because PictureAsBuilt gets no direction of its own.
        Application()->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
        auto grid = Grid(stctest::bgSale);
        // A complete line beside one that lacks a serial, so the picture shows both states.
        Line(*grid, 0, 10, "3", {"IMEI-356938035643810", "IMEI-356938035643811", "IMEI-356938035643812"});
        Line(*grid, 1, 12, "2", {"W-0001"});
        TEditBilSerialsForm* form = Open(*grid, true);
        form->SetMatIndex(1);
        form->LoadSerials({});
        stcpickerstest::PictureAsBuilt(*form, Dir, "editbilserials", "تحديد الارقام التسلسلية");
        Application()->FreeForm(form);
    }
}
