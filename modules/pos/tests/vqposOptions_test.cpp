// The POS point options dialog: what it opens with, what it saves, the
// report names no longer saved, the values this machine does not offer, and
// its picture in Arabic and English.

#include "modules/pos/vqposOptions.h"
#include "modules/pos/vqposSyncClasses.h"

#include "core/screens/tests/vqePictureChecks.h"

#include "framework/engines/tests/prmShippedLanguage.h"

#include "platform/toolkit/tkForms.h"

#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The right-to-left direction set here belongs to the whole application, not to one form, so
// TearDown puts left-to-right back; otherwise every later test in the program would run mirrored.
class vqposOptionsFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        tkForms::EnsureApplication();
        Application()->SetBiDiMode(bdRightToLeft);
    }
    void TearDown() override { Application()->SetBiDiMode(bdLeftToRight); }

    using TFormPtr = std::unique_ptr<TvqposOptionsForm, void (*)(TvqposOptionsForm*)>;
    // Creates the form and loads it with Reports and the given profile text, without showing it.
    // The pointer's deleter hands the form back through Application()->FreeForm instead of
    // deleting it, so the application takes part in its release.
    TFormPtr Opened(const std::string& vOptions) {
        TFormPtr form(TprmForm::CreateModal<TvqposOptionsForm>(),
                      [](TvqposOptionsForm* vForm) { Application()->FreeForm(vForm); });
        form->Load(Reports, vOptions);
        return form;
    }

    // The order matters to the tests that pick by index: the boxes put an empty entry at 0, so
    // these two stand at 1 and 2.
    std::vector<std::string> Reports{"فاتورة البيع", "Kitchen ticket"};
};

// The expected text comes from a fresh profile and not from a literal, so a new property needs no
// change here.
std::string DefaultText() {
    return rtl::New<TvqposOptions>()->GetAsString();
}

} // namespace

TEST_F(vqposOptionsFormTest, AnEmptyTextOpensAllClearAndSavesTheDefaultProfile) {
    TFormPtr form = Opened("");
    EXPECT_EQ(form->CompanyNameEdit.Text(), "");
    EXPECT_EQ(form->FromNumberEdit.AsInt64(), 0);
    EXPECT_FALSE(form->DeliverPrintDeliveredChk.Checked());
    EXPECT_FALSE(form->AllowExitChk.Checked());
    EXPECT_EQ(form->BilMarksMemo.Text(), "");
    ASSERT_EQ(form->PrintReportBox.Count(), 3) << "an empty entry, then the designs";
    EXPECT_EQ(form->PrintReportBox.Items()->Items(0)->Text(), "");
    EXPECT_EQ(form->Save(), DefaultText());
    EXPECT_EQ(Reports, (std::vector<std::string>{"فاتورة البيع", "Kitchen ticket"}))
        << "the caller's list is left as it was";
    // The same form is loaded again, so the boxes must be emptied first: two designs added to the
    // three entries already there would make 5.
    form->Load(Reports, "");
    EXPECT_EQ(form->PrintReportBox.Count(), 3) << "a second load offers each design once";
}

TEST_F(vqposOptionsFormTest, EveryValueSurvivesASaveWithoutChanges) {
    auto options = rtl::New<TvqposOptions>();
    options->CompanyName = "مؤسسة الحربي";
    options->WelcomeMsg = "أهلاً";
    options->CurCategories = "5,10,50";
    // The number edits must carry the full 64 bits: the largest Int64 here, and in ToNumber the
    // value one above the smallest.
    options->FromNumber = 9223372036854775807LL;
    options->ToNumber = -9223372036854775807LL;
    options->BillsCount = 2147483647;
    options->ReturnDays = 14;
    options->BilMarks = "سطر\nline";
    options->DeliverPrintDelivered = true;
    options->UseLastAccDeliver = true;
    options->ReturnsNeedModerator = true;
    options->CustomerMonitorIndex = 2;
    options->MatFontSize = 18;
    // The case differs from the entry in Reports on purpose. The box selects "Kitchen ticket", and
    // saving then writes the spelling of the list and not the one that was loaded.
    options->PrintReportName = "kitchen TICKET";
    options->ReturnReportName = "فاتورة البيع";
    const std::string text = options->GetAsString();

    TFormPtr form = Opened(text);
    EXPECT_TRUE(form->DeliverPrintDeliveredChk.Checked());
    EXPECT_EQ(form->PrintReportBox.SelectedText(), "Kitchen ticket") << "report names match without regard to case";
    auto saved = rtl::New<TvqposOptions>();
    saved->SetAsString(form->Save());
    // Brings the expectation in line with the list's spelling; the text the form was opened with
    // was taken earlier and is not affected. Comparing whole texts also covers the properties not
    // set above.
    options->PrintReportName = "Kitchen ticket";
    EXPECT_EQ(saved->GetAsString(), options->GetAsString());
}

TEST_F(vqposOptionsFormTest, AReportNoLongerSavedOpensUnselectedAndSavesEmpty) {
    auto options = rtl::New<TvqposOptions>();
    options->DeliverReportName = "تصميم محذوف";
    TFormPtr form = Opened(options->GetAsString());
    // -1 means nothing is selected, which differs from 0, the empty entry the user can choose.
    // Both save an empty name.
    EXPECT_EQ(form->DeliverReportBox.ItemIndex(), -1);
    auto saved = rtl::New<TvqposOptions>();
    saved->SetAsString(form->Save());
    EXPECT_EQ(saved->DeliverReportName, "");
    form->DeliverReportBox.SetItemIndex(2);
    saved->SetAsString(form->Save());
    EXPECT_EQ(saved->DeliverReportName, "Kitchen ticket");
    form->DeliverReportBox.SetItemIndex(0);
    // A new profile is read into, so the "Kitchen ticket" from the step before cannot linger in
    // the object and blur the result.
    saved = rtl::New<TvqposOptions>();
    saved->SetAsString(form->Save());
    EXPECT_EQ(saved->DeliverReportName, "") << "the empty first entry saves no design";
}

// Unlike a deleted report's name, a device or font missing here comes through the save unchanged,
// so opening and saving the dialog on another machine does not wipe the setting.
TEST_F(vqposOptionsFormTest, AFingerprintDeviceOrFontNotOnThisMachineIsKept) {
    auto options = rtl::New<TvqposOptions>();
    options->FPDevice = "NoSuchReader";
    options->FontName = "No Such Font Family";
    TFormPtr form = Opened(options->GetAsString());
    auto saved = rtl::New<TvqposOptions>();
    saved->SetAsString(form->Save());
    EXPECT_EQ(saved->FPDevice, "NoSuchReader");
    EXPECT_EQ(saved->FontName, "No Such Font Family");
}

TEST_F(vqposOptionsFormTest, ThePictureInArabicAndEnglishReadsInTheLanguagesDirection) {
    kvtest::TempDir dir;
    const struct {
        const char* Language;
        TBiDiMode Direction;
        const char* Caption;
        const char* File;
    } cases[] = {{"Arabic", bdRightToLeft, "خيارات", "vqposOptions-ar.png"},
                 {"English", bdLeftToRight, "Options", "vqposOptions-en.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Language);
        // Declared before the form, so the captions are read in this language and the form is gone
        // before the language object is.
        prmlangtest::TShippedLanguage language(c.Language);
        Application()->SetBiDiMode(c.Direction);
        auto options = rtl::New<TvqposOptions>();
        options->CompanyName = "مؤسسة الحربي للتجارة";
        options->AllowExit = true;
        TFormPtr form = Opened(options->GetAsString());
        // Load receives only the reports and the options, so the point's name is set by hand here;
        // DoEditOptions takes it as an argument.
        form->_NameLbl.SetCaption("نقطة البيع 1");
        vqetest::SaveShownPicture(*form, dir, c.File, c.Direction, c.Caption);
    }
}

TEST_F(vqposOptionsFormTest, OkHandsTheEditedTextBackAndCloseLeavesItAsItWas) {
    auto options = rtl::New<TvqposOptions>();
    options->CompanyName = "قديم";
    options->FromNumber = 1000;
    const std::string text = options->GetAsString();

    std::string edited = text;
    std::string shownName;
    // The handler has to be in place before DoEditOptions is called, because that call runs the
    // dialog and returns only once a modal result is set. It reads the label, edits the name and
    // then closes with OK.
    vqetest::OnDialog<TvqposOptionsForm>([&shownName](TvqposOptionsForm& vForm) {
        shownName = vForm._NameLbl.Caption();
        vForm.CompanyNameEdit.SetText("جديد");
        vForm.SetModalResult(mrOk);
    });
    EXPECT_TRUE(vqposOptions::DoEditOptions("نقطة 7", Reports, edited));
    EXPECT_EQ(shownName, "نقطة 7");
    auto back = rtl::New<TvqposOptions>();
    back->SetAsString(edited);
    EXPECT_EQ(back->CompanyName, "جديد");
    EXPECT_EQ(back->FromNumber, 1000);

    // On Cancel the caller's string must stay the same to the last character, even though the edit
    // box already held a new name.
    std::string kept = text;
    vqetest::OnDialog<TvqposOptionsForm>([](TvqposOptionsForm& vForm) {
        vForm.CompanyNameEdit.SetText("لا يحفظ");
        vForm.SetModalResult(mrCancel);
    });
    EXPECT_FALSE(vqposOptions::DoEditOptions("نقطة 7", Reports, kept));
    EXPECT_EQ(kept, text);
}

TEST(vqposCaptions, KindAndTicketStateCaptionsReadInTheLanguage) {
    {
        // The braces end the English language object before the Arabic one is made, so the two
        // never overlap. Kind 5 has no caption of its own and reads as Unknown.
        prmlangtest::TShippedLanguage language("English");
        EXPECT_EQ(vqposSyncClasses::MunCaption(10), "Delivery");
        EXPECT_EQ(vqposSyncClasses::MunCaption(2), "Sale return");
        EXPECT_EQ(vqposSyncClasses::MunCaption(5), "Unknown");
        EXPECT_EQ(vqposSyncClasses::TickStateCaption(-1), "Void");
        EXPECT_EQ(vqposSyncClasses::TickStateCaption(1), "Out for delivery");
    }
    prmlangtest::TShippedLanguage language("Arabic");
    EXPECT_EQ(vqposSyncClasses::MunCaption(1), "بيع");
    EXPECT_EQ(vqposSyncClasses::TickStateCaption(2), "تم التوصيل");
}
