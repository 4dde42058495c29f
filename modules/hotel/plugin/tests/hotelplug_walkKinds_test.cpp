// The hotel's menu on a new firm in the client, in this process, as its
// first administrator meets it: the firm database the client's first start
// makes, the client's whole start-up with every plug-in beside the program,
// and the main window in the language of the local option (Arabic right to
// left, English left to right). The hotel agent opens after the log-in and
// closes with the log-out. The menu "الفنادق" holds the hotel kinds' screen,
// where a reception kind "استقبال الواحة" and a hotel bill kind are added
// through the new kind's dialog: the class picked, the name and number
// typed. psql reads the kinds back. The hotel options' screen of the same
// menu takes the hotel bill kind as the due bills' kind, saves it, and shows
// it again when opened anew.
#include "modules/hotel/htlClassesAgent.h"
#include "modules/hotel/plugin/hotelplugOptions.h"
#include "modules/stock/plugin/tests/stockplugWalkChecks.h"
#include "modules/stock/plugin/tests/stockplugWalkTesting.h"

#include "core/screens/vqeManageMuniments.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/shell/tests/vqmShownTexts.h"

#include "framework/controls/prmCtrls.h"
#include "framework/controls/tests/prmCtrlsTestKeys.h"
#include "framework/dbcontrols/prmLookupEdit.h"
#include "framework/engines/prmLangs.h"

#include <gtest/gtest.h>

#include <QImage>

#include <set>
#include <string>
#include <vector>

// Qt's font database keeps fontconfig patterns for the process's life.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

struct THkwCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    bool RightToLeft;
    const char* Suffix;
};

// The control named vName among vForm's own, as a T; nullptr when none.
template <class T> T* HkwChild(TWinControl& vForm, const std::string& vName) {
    for (int i = 0; i < vForm.ControlCount(); ++i)
        if (vForm.Controls(i)->Name() == vName) return dynamic_cast<T*>(vForm.Controls(i));
    ADD_FAILURE() << "no control " << vName;
    return nullptr;
}

// What the walk saw.
struct THkwSeen {
    bool AgentOpen = false;
    std::string MenuCaption;
    bool ScreenRightToLeft = false;
    std::string ScreenCaption;
    std::vector<std::string> Kinds, ScreenKeys, Pictures;
    int DialogsShown = 0;
    bool OptionsRightToLeft = false;
    std::string OptionsCaption, DueKindShown;
    std::vector<std::string> OptionsKeys;
    Integer BillKind = 0, AgentDueKind = 0;
};

class ThotelplugKindsWalkTest : public ::testing::TestWithParam<THkwCase>, protected stpwtest::TStockplugWalk {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        StartStockplugWalk();
    }
    void TearDown() override { EndStockplugWalk(); }

    // The screen of class TForm its menu entry vSeed opens, by the entry's click.
    template <class TForm> TForm* OpenScreen(TvqeMainForm& vMain, const std::string& vSeed) {
        TTBCustomItem* entry = vqetest::WalkEntry(vMain.MenuBar()->Items(), vSeed);
        EXPECT_NE(entry, nullptr) << vSeed << " is on the menu";
        if (entry == nullptr) return nullptr;
        entry->Click();
        vqetest::WalkSettle();
        for (int i = Application()->FormCount() - 1; i >= 0; --i)
            if (auto* form = dynamic_cast<TForm*>(Application()->Forms(i));
                form != nullptr && form->Visible() && form->GetSeedItem() != nullptr &&
                form->GetSeedItem()->Name() == vSeed)
                return form;
        ADD_FAILURE() << "the entry " << vSeed << " opened no screen";
        return nullptr;
    }

    void AddKind(TvqeKindsForm& vKinds, const std::string& vGuid, const std::string& vName, const std::string& vNumber,
                 THkwSeen& vSeen) {
        if (stpwtest::AddKindInDialog(vKinds, vGuid, vName, vNumber)) ++vSeen.DialogsShown;
    }
};

TEST_P(ThotelplugKindsWalkTest, TheHotelMenuOpensTheHotelKindsWhereAReceptionAndABillKindAreAddedAndTheOptionsTakeTheDueKind) {
    const THkwCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    EXPECT_EQ(htlClasses::htlAgent(), nullptr) << "before log-in";
    THkwSeen seen;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        seen.AgentOpen = htlClasses::htlAgent() != nullptr;
        TTBCustomItem* menu = vqetest::WalkEntry(main.MenuBar()->Items(), "htlMenu");
        if (menu != nullptr) seen.MenuCaption = menu->Caption();
        TvqeKindsForm* kinds = OpenScreen<TvqeKindsForm>(main, "htlKinds");
        ASSERT_NE(kinds, nullptr);
        seen.ScreenRightToLeft = kinds->UseRightToLeftAlignment();
        seen.ScreenCaption = kinds->Caption();
        AddKind(*kinds, "htlReception", "استقبال الواحة", "1", seen);
        AddKind(*kinds, "htlBill", "فاتورة فندق الواحة", "2", seen);
        for (Integer i = 0; i < kinds->KindsList.Items()->Count(); ++i)
            seen.Kinds.push_back(kinds->KindsList.Items()->Items(i)->Text());
        seen.ScreenKeys = stpwtest::KeysShown(*kinds);
        seen.Pictures.push_back(stpwtest::Picture(*kinds, std::string("hotelplug-kinds-") + c.Suffix));
        kinds->Close();
        vqetest::WalkSettle();

        const Integer billKind = std::stoi(Psql("select \"MunID\" from \"Muniments\" where \"MunGuid\" = 'htlBill'"));
        TprmForm* options = OpenScreen<TprmForm>(main, hotelplugOptions::SeedName);
        ASSERT_NE(options, nullptr);
        seen.OptionsRightToLeft = options->UseRightToLeftAlignment();
        seen.OptionsCaption = options->Caption();
        auto* dueKind = HkwChild<TprmLookupEdit>(*options, "DueMunimentEdit");
        ASSERT_NE(dueKind, nullptr);
        dueKind->SetData(billKind);
        vqetest::WalkSettle();
        if (auto* button = HkwChild<TButton>(*options, "SaveBtn")) button->Click();
        vqetest::WalkSettle();
        seen.OptionsKeys = stpwtest::KeysShown(*options);
        seen.Pictures.push_back(stpwtest::Picture(*options, std::string("hotelplug-options-") + c.Suffix));
        if (auto* button = HkwChild<TButton>(*options, "CloseBtn")) button->Click();
        vqetest::WalkSettle();
        if (ThtlAgent* agent = htlClasses::htlAgent()) seen.AgentDueKind = agent->Options()->DueMuniment;
        TprmForm* again = OpenScreen<TprmForm>(main, hotelplugOptions::SeedName);
        ASSERT_NE(again, nullptr);
        auto* shownKind = HkwChild<TprmLookupEdit>(*again, "DueMunimentEdit");
        ASSERT_NE(shownKind, nullptr);
        seen.DueKindShown = std::to_string(shownKind->Data()) + "|" + shownKind->Text();
        seen.BillKind = billKind;
        if (auto* button = HkwChild<TButton>(*again, "CloseBtn")) button->Click();
        vqetest::WalkSettle();
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_TRUE(seen.AgentOpen) << "the hotel agent opens after log-in";
    EXPECT_EQ(htlClasses::htlAgent(), nullptr) << "after log-out";

    EXPECT_EQ(seen.MenuCaption, prmLangs::_("الفنادق"));
    EXPECT_EQ(seen.ScreenRightToLeft, c.RightToLeft);
    EXPECT_EQ(seen.ScreenCaption, prmLangs::_("انواع مستندات الفنادق"));
    if (!c.RightToLeft) {
        EXPECT_EQ(seen.MenuCaption, "Hotels");
        EXPECT_EQ(seen.ScreenCaption, "Hotel document kinds");
    }
    EXPECT_EQ(seen.DialogsShown, 2);
    EXPECT_EQ(seen.Kinds.size(), 2u);
    for (const std::string& kind : seen.Kinds)
        EXPECT_EQ(vqmtest::IsMessageID(kind) || kind.find("Muniment.") != std::string::npos, false) << kind;
    EXPECT_EQ(seen.ScreenKeys, std::vector<std::string>{});
    for (const std::string& picture : seen.Pictures)
        EXPECT_TRUE(stpwtest::PictureNotBlank(picture)) << picture;

    EXPECT_EQ(Psql("select \"MunGuid\" || '|' || \"MunName\" from \"Muniments\" where \"MunGuid\" like 'htl%' order by "
                   "\"MunID\""),
              "htlReception|استقبال الواحة\nhtlBill|فاتورة فندق الواحة\n");

    EXPECT_EQ(seen.OptionsRightToLeft, c.RightToLeft);
    EXPECT_EQ(seen.OptionsCaption, prmLangs::_("خيارات الفنادق"));
    if (!c.RightToLeft) {
        EXPECT_EQ(seen.OptionsCaption, "Hotel options");
    }
    EXPECT_EQ(seen.OptionsKeys, std::vector<std::string>{});
    EXPECT_EQ(seen.AgentDueKind, seen.BillKind) << "the agent follows the save";
    EXPECT_EQ(seen.DueKindShown, std::to_string(seen.BillKind) + "|فاتورة فندق الواحة") << "shown again as saved";
    EXPECT_EQ(Psql("select count(*) || '|' || min(\"RegValue\"::jsonb ->> 'DueMuniment') from \"Registry\" where "
                   "\"RegGuid\" = 'Hotels' and \"RegData\" = 0 and \"RegName\" = 'Options'"),
              "1|" + std::to_string(seen.BillKind) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Languages, ThotelplugKindsWalkTest,
                         ::testing::Values(THkwCase{"", true, "rtl"}, THkwCase{"English", false, "ltr"}),
                         [](const ::testing::TestParamInfo<THkwCase>& vInfo) {
                             return std::string(vInfo.param.Suffix);
                         });

} // namespace
