// The main window's application keys: F11 with its modifiers on a form that
// offers a report, and F1 with the help page of the active form.

#include "core/users/vqClasses.h"

#include "framework/engines/prmLangs.h"

#include "platform/toolkit/tkAppEvents.h"
#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

namespace {

constexpr Word VK_F1 = 0x70;
constexpr Word VK_F11 = 0x7A;
constexpr Word VK_F12 = 0x7B;

// Filled by the report methods of TAccountCardForm in call order. SetUp clears it per test and the
// F11 test clears it again per row, so a row's expectation sees just its own key press.
std::vector<std::string> gCalls;

// A form that offers its report to the main window's keys.
class TAccountCardForm : public TprmForm, public IReportSupport {
public:
    std::string ClassName() const override { return "TAccountCardForm"; }
    void DesignReport() override { gCalls.push_back("design"); }
    void BrowseReport() override { gCalls.push_back("browse"); }
    void PrintReport() override { gCalls.push_back("print"); }
};

// A toolkit form that is no framework form: no help support, no reports.
class TStockCardView : public TCustomForm {
public:
    std::string ClassName() const override { return "TStockCardView"; }
};

// Arabic and English, as the translation store gives them.
class TMainLangProvider : public TCustomLangProvider {
public:
    std::string ClassName() const override { return "TMainLangProvider"; }

protected:
    // Adds two languages and no translation items. The default falls to Arabic because the id
    // comparison holds for 1025 and fails for 1033.
    void DoEnumLanguages(TprmLanguageItems& vLangs, TprmTranslateItems&) override {
        for (const auto& [id, name, code] : {std::tuple{1025u, "Arabic", "ar"}, std::tuple{1033u, "English", "en"}}) {
            auto lang = rtl::New<TprmLanguage>();
            lang->SetLangID(id);
            lang->SetLangName(name);
            lang->SetLangCode(code);
            lang->SetIsDefault(id == 1025u);
            vLangs.Add(std::move(lang));
        }
    }
    void DoWriteTranslateItems(TprmLanguageItems&, TprmTranslateItems&) override {}
    void DoMakeLanguage(TprmLanguage&, TprmLanguage&) override {}
};
// Registers the provider during static initialisation, under the name the F1 test later hands to
// InitprmLanguages.
TClassRegistrar<TCustomLangProvider, TMainLangProvider> gMainProvider("TMainLangProvider");

class vqMainFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        tkForms::EnsureApplication();
        gCalls.clear();
        FOpened.clear();
        // The opener is saved before it is replaced. The replacement captures this, so TearDown
        // must put the saved one back before the fixture object goes away.
        FOpener = vqClasses::HelpOpenerHook();
        vqClasses::HelpOpenerHook() = [this](const std::string& Address) { FOpened.push_back(Address); };
        HelpSite()->SetValue("https://help.example.org/");
        FMain = std::make_unique<TvqMainForm>();
    }
    void TearDown() override {
        // The forms are locals of the test body and are destroyed by now, so the active form is
        // reset before the next test starts.
        tkAppEvents::ActiveFormChanged(nullptr);
        vqClasses::HelpOpenerHook() = FOpener;
        HelpSite()->SetValue("");
    }
    // The option is created on the first call and then shared by the tests of this fixture. Its
    // value outlives a test, which is why SetUp fills it and TearDown empties it.
    static TprmCustomOption* HelpSite() {
        static TprmCustomOption* option = TprmCustomOption::Create<TprmInternalOption>(
            "vqTestGroup", std::string(vqClasses::HelpSiteOption), std::string());
        return option;
    }
    bool Press(TShiftState Shift, Word Key) { return FMain->ProcessAppShortCut(Shift, Key); }

    std::unique_ptr<TvqMainForm> FMain;
    std::vector<std::string> FOpened;
    vqClasses::THelpOpener FOpener;
};

TEST_F(vqMainFormTest, F11BrowsesCtrlDesignsShiftPrintsAndOtherModifiersAreLeftAlone) {
    TAccountCardForm card;
    tkAppEvents::ActiveFormChanged(&card);
    // An empty Call means the key must be refused. Ctrl+Shift designs nothing and prints nothing,
    // so a modifier counts when it stands alone, not when it is merely present.
    const struct {
        TShiftState Shift;
        Word Key;
        const char* Call;
    } cases[] = {
        {{}, VK_F11, "browse"},
        {{ssCtrl}, VK_F11, "design"},
        {{ssShift}, VK_F11, "print"},
        {{ssCtrl, ssShift}, VK_F11, ""},
        {{ssAlt}, VK_F11, ""},
        {{ssCtrl, ssAlt}, VK_F11, ""},
        {{}, VK_F12, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Call) + " " + std::to_string(c.Key));
        gCalls.clear();
        const bool handled = Press(c.Shift, c.Key);
        // Ties the return value to the table: for Shift the text is "print", so true is expected;
        // for Alt it is "", whose first character is the terminator, so false is expected.
        EXPECT_EQ(handled, *c.Call != '\0');
        EXPECT_EQ(gCalls, *c.Call ? std::vector<std::string>{c.Call} : std::vector<std::string>{});
    }
    // No row of the table may reach the help opener.
    EXPECT_TRUE(FOpened.empty());

    TStockCardView view;
    tkAppEvents::ActiveFormChanged(&view);
    EXPECT_FALSE(Press({}, VK_F11)) << "a form without reports";
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(vqMainFormTest, F1OpensTheHelpPageOfTheActiveFormInTheCurrentLanguage) {
    TAccountCardForm card;
    // The Seed.Name parameter gives this card its help page name, which appears in lower case in
    // the address; the unnamed card below lacks it and falls back to its class.
    card.UpdateParams(prmClasses::MakeParams({"Seed.Name"}, {TValue::From(std::string("vqAccBalances"))}));
    TStockCardView view;
    TAccountCardForm unnamed;

    tkAppEvents::ActiveFormChanged(&card);
    // The page does open here, as the first address below shows; false just lets the key travel
    // on.
    EXPECT_FALSE(Press({}, VK_F1)) << "F1 is left to others as well";
    tkAppEvents::ActiveFormChanged(&view);
    Press({}, VK_F1);
    tkAppEvents::ActiveFormChanged(&unnamed);
    Press({}, VK_F1);
    tkAppEvents::ActiveFormChanged(nullptr);
    ASSERT_EQ(tkAppEvents::ActiveForm(), nullptr);
    Press({}, VK_F1);
    EXPECT_EQ(FOpened, (std::vector<std::string>{
                           "https://help.example.org/ar/help/vqaccbalances",   // the form's IHelpSupport name
                           "https://help.example.org/ar/help/stockcardview",   // the class name less its T
                           "https://help.example.org/ar/help/accountcardform", // the framework form's own fallback
                           "https://help.example.org/ar/help/",                // no active form
                       }));

    FOpened.clear();
    prmLangs::InitprmLanguages("TMainLangProvider", prmClasses::MakeParams());
    // A destructor does the finalising, so the languages are released however the test body is
    // left.
    struct TFinalize {
        ~TFinalize() { prmLangs::FinalizeLanguages(); }
    } finalize;
    // A language is chosen by its name, while the address carries its code: "English" gives /en/.
    prmLangs::Langs()->SetLanguage("English");
    tkAppEvents::ActiveFormChanged(&card);
    Press({}, VK_F1);
    prmLangs::Langs()->SetLanguage("Arabic");
    Press({}, VK_F1);
    EXPECT_EQ(FOpened, (std::vector<std::string>{"https://help.example.org/en/help/vqaccbalances",
                                                 "https://help.example.org/ar/help/vqaccbalances"}));

    FOpened.clear();
    // The card is still the active form, so the empty site alone accounts for the missing call.
    HelpSite()->SetValue("");
    Press({}, VK_F1);
    EXPECT_TRUE(FOpened.empty()) << "no help site set: nothing to open";
    EXPECT_EQ(vqClasses::HelpAddress(&card), "");
}

} // namespace
