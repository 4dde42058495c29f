// The client's options as a new user meets them, in this process: the firm
// database made as the client's first start makes it, the client's whole
// start-up with the plug-ins beside the program, the log-in dialog and the
// main window, in the language of the local option. From the main window's
// menu "عام" ("General"), "ادوات" ("Tools"), "خيارات" ("Options") opens the
// options viewer: the terminal group offers the fingerprint readers (none
// first), the location group the firm's default point and its map, and
// Cancel closes it at once. The viewer's pictures go to $KV_PNG_DIR when it
// is set.
#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeClientWalk.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"
#include "core/users/OptionsViewer.h"
#include "core/users/vqDBCtrls.h"

#include "framework/engines/prmEngines.h"

#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkToolbars.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTimer>

#include <string>
#include <vector>

namespace {

struct TOptionsWalkCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    bool RightToLeft;
    const char* Suffix;
    const char* Entry; // the entry's caption on the menu
    const char* Path;  // the location group's path above its editors
};

class TOptionsWalkTest : public ::testing::TestWithParam<TOptionsWalkCase>, protected vqetest::TClientWalk {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        StartWalk("admin");
    }
    void TearDown() override { EndWalk(); }
};

TprmTreeNode* OptionsWalkNode(TprmTreeNode* vNode, const std::string& vName) {
    for (TprmTreeNode* node = vNode->First(); node != nullptr; node = node->Next()) {
        if (node->Name() == vName) return node;
        if (TprmTreeNode* found = OptionsWalkNode(node, vName)) return found;
    }
    return nullptr;
}

// The items a combo box offers, by name.
std::vector<std::string> OptionsWalkItems(TprmComboBox& vBox) {
    vBox.CreateRuntimeItems();
    std::vector<std::string> names;
    for (Integer i = 0; i < vBox.Items()->Count(); ++i)
        names.push_back(vBox.Items()->Items(i)->Name());
    return names;
}

} // namespace

TEST_P(TOptionsWalkTest, TheToolsMenuOpensTheOptionsWithTheReadersAndTheFirmsLocation) {
    const TOptionsWalkCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    std::string entryCaption, path;
    bool shown = false, terminalsOffered = false;
    std::vector<std::string> readers, maps;
    bool pointReadOnly = false, treeOnReadingSide = false;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        TTBCustomItem* entry = vqetest::WalkEntry(main.MenuBar()->Items(), "OptionsViewer");
        ASSERT_NE(entry, nullptr) << "the options entry under the general menu's tools";
        entryCaption = entry->Caption();
        QTimer act;
        QObject::connect(&act, &QTimer::timeout, [&] {
            TOptionsViewerForm* viewer = vqetest::WalkShown<TOptionsViewerForm>();
            if (viewer == nullptr || !viewer->Modal()) return;
            act.stop();
            shown = true;
            TprmOptionManager* options = prmEngines::OptionManager();
            if (TprmTreeNode* terminals = OptionsWalkNode(viewer->Tree.Root(), "TerminalsGroup")) {
                terminalsOffered = true;
                viewer->Tree.SetSelectedNode(terminals);
                if (auto* box = dynamic_cast<TvqFingerPrintDevicesBox*>(options->GetOption("FPDevice")->WinControl()))
                    readers = OptionsWalkItems(*box);
            }
            TprmTreeNode* location = OptionsWalkNode(viewer->Tree.Root(), "LocationGroup");
            if (location != nullptr) {
                viewer->Tree.SetSelectedNode(location);
                path = viewer->OptionsInfoLbl.Caption();
                if (auto* point = dynamic_cast<TvqeMapEdit*>(options->GetOption("aoptDefLocation")->WinControl()))
                    pointReadOnly = point->ReadOnly() && point->Visible() && point->Parent() == &viewer->ControlsPnl;
                if (auto* box = dynamic_cast<TvqMapDevicesBox*>(options->GetOption("aoptMapDevice")->WinControl()))
                    maps = OptionsWalkItems(*box);
            }
            treeOnReadingSide = (viewer->Tree.Left() > viewer->ControlsPnl.Left()) == c.RightToLeft;
            vqetest::SavePicture(viewer->Grab().convertToFormat(QImage::Format_RGB32), Pictures,
                                 std::string("client-options-") + c.Suffix + ".png");
            viewer->CancelBtn.Click();
        });
        act.start(20);
        entry->Click();
        vqetest::WalkSettle();
    });
    ASSERT_TRUE(ran) << "the main window showed its menu";
    EXPECT_EQ(entryCaption, c.Entry);
    EXPECT_TRUE(shown) << "the entry opened the options viewer";
    EXPECT_TRUE(terminalsOffered);
    EXPECT_EQ(readers, (std::vector<std::string>{"", "ZKDLLFingerPrintDevice"})) << "no reader first";
    EXPECT_EQ(path, c.Path) << "the group's path in the user's language";
    EXPECT_TRUE(pointReadOnly) << "the firm's default point is a read-only point edit";
    EXPECT_EQ(maps, (std::vector<std::string>{"OSMapHttpStream", "GoogleMap"}));
    EXPECT_TRUE(treeOnReadingSide);
    EXPECT_TRUE(Boxer.Boxer->Messages.empty()) << "nothing changed: Cancel asks nothing";
    EXPECT_EQ(vqetest::WalkShown<TOptionsViewerForm>(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Languages, TOptionsWalkTest,
                         ::testing::Values(TOptionsWalkCase{"", true, "rtl", "خيارات", "خيارات المنشأة -> الموقع"},
                                           TOptionsWalkCase{"English", false, "ltr", "Options",
                                                            "Firm options -> Location"}),
                         [](const ::testing::TestParamInfo<TOptionsWalkCase>& vInfo) {
                             return std::string(vInfo.param.Suffix);
                         });
