// The print options dialog: the lengths through a units switch, the record it
// rebuilds, the paper size button and the printers, and how it looks.

#include "framework/designers/pmrEditPrintOptions.h"
#include "framework/designers/pmrSelectPaper.h"

#include "framework/reports/tests/pmrTestCups.h"

#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <string>

namespace {

class pmrEditPrintOptionsTest : public ::testing::Test {
protected:
    // The test's CUPS server first: the printer list reads the server it finds the first time.
    void SetUp() override {
        static_cast<void>(pmrtest::TTestCups::Instance());
        tkForms::EnsureApplication();
    }
    void TearDown() override {
        // The hooks are shared by the whole process, and a test's lambda may refer to its locals,
        // so neither may survive the test.
        pmrEditPrintOptions::ShowDialogHook() = nullptr;
        pmrSelectPaper::ShowDialogHook() = nullptr;
    }
};

// Width, height, the four margins and the column gap as the fields show them.
std::vector<std::string> Lengths(const TEditPrintOptionsForm& Form) {
    return {Form.PaperWidthEdit.Text(),  Form.PaperHeightEdit.Text(), Form.LeftMarginEdit.Text(),
            Form.TopMarginEdit.Text(),   Form.RightMarginEdit.Text(), Form.BottomMarginEdit.Text(),
            Form.SpaceColumnsEdit.Text()};
}

} // namespace

TEST_F(pmrEditPrintOptionsTest, TheFieldsStartWithTheDesignedTexts) {
    // Nothing is filled in here, so these are the form's own starting values. The lengths are in
    // tenths of a millimetre: 2100 by 2970 is 210 by 297 mm.
    TEditPrintOptionsForm form;
    EXPECT_EQ(Lengths(form), (std::vector<std::string>{"2100", "2970", "100", "100", "100", "100", "38"}));
    EXPECT_EQ(form.NumberColumnsEdit.Text(), "1");
    EXPECT_EQ(form.CopiesEdit.Text(), "1");
    EXPECT_EQ(form.OrientationBox.Count(), 2);
    EXPECT_EQ(form.UnitsBox.Count(), 2);
    EXPECT_EQ(form.PageNumberingPosBox.Count(), 7);
    EXPECT_EQ(form.PageNumberingPosBox.Items()->Items(6)->Tag(), pnpBottomRight);
}

TEST_F(pmrEditPrintOptionsTest, SwitchingTheUnitsConvertsEveryLength) {
    TEditPrintOptionsForm form;
    TPrintInfo info;
    info.SpaceColumns = 254;
    form.Fill(info);
    EXPECT_EQ(form.CurrentUnits(), suLoMetric);
    struct TStep {
        TScaleUnits Units;
        std::vector<std::string> Lengths;
    };
    // The units are tenths of a millimetre and thousandths of an inch, so a length is multiplied
    // by 1000 / 254 and rounded: 254 gives 1000, 2100 gives 8267.7 and so 8268, 100 gives 394.
    // Going back, 8268 * 0.254 is 2100.07, which rounds to 2100, so the round trip loses nothing
    // here. The last step selects the units already in use and must change nothing.
    const TStep steps[] = {{suHiEnglish, {"8268", "11693", "394", "394", "394", "394", "1000"}},
                           {suLoMetric, {"2100", "2970", "100", "100", "100", "100", "254"}},
                           {suLoMetric, {"2100", "2970", "100", "100", "100", "100", "254"}}};
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.Units);
        ASSERT_TRUE(form.UnitsBox.SelectByTag(step.Units));
        EXPECT_EQ(Lengths(form), step.Lengths);
        EXPECT_EQ(form.CurrentUnits(), step.Units);
    }
    // The page-numbering box converts too, which changes nothing while the units stay.
    ASSERT_TRUE(form.PageNumberingPosBox.SelectByTag(pnpBottomCenter));
    EXPECT_EQ(form.PaperWidthEdit.Text(), "2100");
}

TEST_F(pmrEditPrintOptionsTest, AcceptingRebuildsTheRecordAndKeepsThePageChoice) {
    // The form name, the page range and the kind of range are set to values unlike the defaults,
    // so that a record rebuilt from scratch without carrying them over would be noticed.
    TPrintInfo info;
    info.FormName = "Invoice";
    info.FromPage = 3;
    info.ToPage = 7;
    info.PrintPages = ppRange;
    info.PrinterNames = "no such printer";
    info.ShowConfirm = false;
    info.Copies = 250;
    // The hook takes the place of the user: it gets the form already filled from the record, edits
    // it and returns the button pressed.
    pmrEditPrintOptions::ShowDialogHook() = [](TEditPrintOptionsForm* Form) {
        EXPECT_FALSE(Form->ShowConfirmChk.Checked());
        EXPECT_TRUE(Form->UnitsBox.SelectByTag(suHiEnglish));
        Form->OrientationBox.SetSelectedTag(poLandscape);
        Form->PageNumberingFormatEdit.SetText("صفحة %d من %d");
        Form->UsePrinterDefaultsChk.SetChecked(true);
        return mrOk;
    };
    ASSERT_TRUE(pmrEditPrintOptions::EditPrintInfo(info));
    // The record holds its lengths in the units chosen in the dialog, so the default width of 2100
    // is stored as 8268 once the units are inches.
    EXPECT_EQ(info.Units, suHiEnglish);
    EXPECT_EQ(info.PaperWidth, 8268);
    EXPECT_EQ(info.MarginBottom, 394);
    EXPECT_EQ(info.Orientation, poLandscape);
    EXPECT_EQ(info.PageNumberingFormat, "صفحة %d من %d");
    EXPECT_TRUE(info.UsePrinterDefaults);
    EXPECT_FALSE(info.ShowConfirm);
    EXPECT_EQ(info.Copies, 250) << "the options take the copies as typed";
    EXPECT_EQ(info.PrinterNames, "") << "no printer checked: the default printer";
    EXPECT_EQ(info.FormName, "Invoice");
    EXPECT_EQ(info.FromPage, 3);
    EXPECT_EQ(info.ToPage, 7);
    EXPECT_EQ(info.PrintPages, ppRange);

    pmrEditPrintOptions::ShowDialogHook() = [](TEditPrintOptionsForm* Form) {
        // The edit is made before the cancel, so an unchanged width shows that the form's fields
        // are copied back only when it is accepted.
        Form->PaperWidthEdit.SetText("1");
        return mrCancel;
    };
    EXPECT_FALSE(pmrEditPrintOptions::EditPrintInfo(info));
    EXPECT_EQ(info.PaperWidth, 8268) << "a cancel leaves the record";
}

TEST_F(pmrEditPrintOptionsTest, ThePaperSizeButtonTakesThePaperInTheSelectedUnits) {
    TEditPrintOptionsForm form;
    form.Fill(TPrintInfo());
    ASSERT_TRUE(form.UnitsBox.SelectByTag(suHiEnglish));
    // Starts at 0 so that a button which never opens the dialog fails the check below.
    Integer askedSize = 0;
    pmrSelectPaper::ShowDialogHook() = [&askedSize](TSelectPaperForm* Dialog) {
        askedSize = Dialog->Selected()->Size();
        EXPECT_EQ(Dialog->Units(), suHiEnglish);
        // This size measures 8.5 by 14 inches, which the fields show as 8500 and 14000 in
        // thousandths of an inch.
        Dialog->SetPaperSize(5);
        return mrOk;
    };
    form.PaperSizeBtn.Click();
    EXPECT_EQ(askedSize, pmrPrinters::PaperA4) << "the dialog opens on the current size";
    EXPECT_EQ(form.PaperWidthEdit.Text(), "8500");
    EXPECT_EQ(form.PaperHeightEdit.Text(), "14000");
    EXPECT_EQ(form.CurrentPaperSize(), 5);
    pmrSelectPaper::ShowDialogHook() = [](TSelectPaperForm*) { return mrCancel; };
    form.PaperSizeBtn.Click();
    EXPECT_EQ(form.CurrentPaperSize(), 5);
    // Applied to a fresh record, so the size and height found in it can come only from the form.
    TPrintInfo info;
    form.Apply(info);
    EXPECT_EQ(info.PaperSize, 5);
    EXPECT_EQ(info.PaperHeight, 14000);
}

TEST_F(pmrEditPrintOptionsTest, TheCheckedPrintersAreTheRecordsPrinters) {
    PMR_REQUIRE_CUPS();
    pmrPrinters::pmrPrinter().Refresh();
    TEditPrintOptionsForm form;
    ASSERT_GE(form.PrintersBox.Count(), 2);
    TPrintInfo info;
    // The names are given out of list order, with one that is no queue. Filling checks the boxes
    // that match and passes over "ghost"; applying reads the boxes from top to bottom, which gives
    // "pmrA;pmrB".
    info.PrinterNames = "pmrB;ghost;pmrA";
    form.Fill(info);
    EXPECT_EQ(form.PrintersBox.ItemIndex(), 0);
    TPrintInfo edited;
    form.Apply(edited);
    EXPECT_EQ(edited.PrinterNames, "pmrA;pmrB") << "in list order";
}

namespace {

// The dialog as a left-to-right screen shows it: every control mirrored.
void MirrorControls(TWinControl& Parent) {
    // Only the direct children are moved; whatever lies inside a child keeps its place relative to
    // it.
    for (Integer i = 0; i < Parent.ControlCount(); ++i) {
        TControl* control = Parent.Controls(i);
        control->SetBiDiMode(bdLeftToRight);
        // The distance to the right edge becomes the new left: in a form 560 wide, a control at
        // 290 that is 260 wide moves to 560 - 290 - 260 = 10.
        control->SetBounds(Parent.ClientWidth() - control->Left() - control->Width(), control->Top(), control->Width(),
                           control->Height());
    }
    Parent.SetBiDiMode(bdLeftToRight);
}

} // namespace

TEST_F(pmrEditPrintOptionsTest, TheDialogRendersRightToLeftAndLeftToRight) {
    // The pictures are left in the temporary folder to be looked at, and the next run overwrites
    // them. The test itself checks only the width and the place of one control.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "pmrEditPrintOptions";
    std::filesystem::create_directories(folder);
    for (const bool rtl : {true, false}) {
        SCOPED_TRACE(rtl);
        TEditPrintOptionsForm form;
        TPrintInfo info;
        info.PageNumberingPos = pnpBottomCenter;
        info.PageNumberingFormat = "صفحة %d";
        form.Fill(info);
        // The form is laid out right to left from the start, so only the other direction needs
        // mirroring, and it must happen before the picture is taken.
        if (!rtl) MirrorControls(form);
        const QImage shot = form.Grab();
        ASSERT_FALSE(shot.isNull());
        EXPECT_EQ(shot.width(), 560);
        // The first column (units, paper) sits on the reading side.
        EXPECT_EQ(form.UnitsBox.Left(), rtl ? 290 : 10);
        EXPECT_TRUE(
            shot.save(QString::fromStdString((folder / (rtl ? "options-rtl.png" : "options-ltr.png")).string())));
    }
}
