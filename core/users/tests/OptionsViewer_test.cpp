// The options viewer: its tree of enabled groups, its editors, and what its
// closing does with changed options; pictured in both directions.
#include "core/users/OptionsViewer.h"

#include "core/users/vqDBCtrls.h"

#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesMsgBox.h"

#include "platform/rtl/rtlThreads.h"
#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

class TDisabledGroup : public TprmOptionsGroup {
public:
    using TprmOptionsGroup::TprmOptionsGroup;

protected:
    // Overrides the group's own answer, so it stays disabled whatever else is set on it.
    bool GetEnabled() const override { return false; }
};

// Answers the save question as scripted, recording it.
class TAnsweringBoxer : public IMsgBoxer {
public:
    // Besides recording the text it checks what is offered: Yes, No and Cancel, with Yes as the
    // default and No as the cancelling choice.
    Integer OutMsg(const std::string& Msg, TMsgChoices Choices, TMsgChoice Default, TMsgChoice Cancel, TMsgKind,
                   Integer) override {
        Messages.push_back(Msg);
        EXPECT_TRUE(Choices.Contains(mcYes) && Choices.Contains(mcNo) && Choices.Contains(mcCancel));
        EXPECT_EQ(Default, mcYes);
        EXPECT_EQ(Cancel, mcNo);
        return Answer;
    }
    Integer InputMsg(std::string&, const std::string&, TMsgChoices, TMsgChoice, TMsgChoice, TMsgKind) override {
        return mrCancel;
    }
    void ShowStatus(const std::string&, const TObject*) override {}
    void AppendStatus(const std::string&, const TObject*) override {}
    void HideStatus(const TObject*) override {}
    // Unless a test sets another answer, the save question is answered Cancel, which keeps the
    // dialog open.
    Integer Answer = mrCancel;
    std::vector<std::string> Messages;
};

// Fills the shared option manager once per process: the static's initialiser runs at the first
// call, and the later calls from SetUp find it done. Repeating it would register the same names
// again.
void Groups() {
    static const bool made = [] {
        TprmOptionManager* manager = prmEngines::OptionManager();
        manager->Groups().Add("TstTop", "عام", "");
        manager->Groups().Add("TstSub", "الموقع", "TstTop");
        (void)TprmOptionsGroup::Create<TDisabledGroup>("TstOff", "مغلق", "");
        // Enabled itself, so its absence from the tree can come only from its disabled parent.
        manager->Groups().Add("TstUnderOff", "تحت المغلق", "TstOff");
        TprmCustomOption::Create<TprmEditOption>("TstTop", "tstTitle", "العنوان");
        TprmCustomOption::Create<TvqMapEditOption>("TstSub", "tstPlace", "الموقع الافتراضي");
        TprmCustomOption::Create<TvqMapDeviceOption>("TstSub", "tstMap", "الخريطه");
        return true;
    }();
    (void)made;
}

// Searches from the last form in the application's list and skips hidden ones, so a viewer left
// over from an earlier dialog is not taken while it is hidden.
TOptionsViewerForm* ShownViewer() {
    for (int i = Application()->FormCount() - 1; i >= 0; --i)
        if (auto* form = dynamic_cast<TOptionsViewerForm*>(Application()->Forms(i)); form && form->Visible())
            return form;
    return nullptr;
}

// Must be called before EditOptions, which blocks until the dialog closes; the queued action runs
// while the dialog is shown. The tests' actions capture locals by reference, so EditOptions has to
// run in the same scope.
void OnViewer(std::function<void(TOptionsViewerForm&)> vAct) {
    TThread::Queue([vAct] {
        TOptionsViewerForm* form = ShownViewer();
        if (form == nullptr) {
            ADD_FAILURE() << "the viewer was not shown";
            return;
        }
        vAct(*form);
        // A failed ASSERT only leaves the action, and the dialog would then stay open and block
        // the test. mrOk closes it without the save question.
        if (::testing::Test::HasFatalFailure()) form->SetModalResult(mrOk);
    });
}

// Depth first: a node is compared before its children, and its children before its next sibling.
// The starting node itself is not compared.
TprmTreeNode* NodeNamed(TprmTreeNode* vNode, const std::string& vName) {
    for (TprmTreeNode* node = vNode->First(); node != nullptr; node = node->Next()) {
        if (node->Name() == vName) return node;
        if (TprmTreeNode* found = NodeNamed(node, vName)) return found;
    }
    return nullptr;
}

class TOptionsViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        tkForms::EnsureApplication();
        Groups();
        prmClasses::MsgBox()->SetMsgBoxer(Boxer);
    }
    void TearDown() override {
        prmClasses::MsgBox()->SetMsgBoxer(nullptr);
        // The manager outlives the test, so edits that are still pending are dropped before the
        // next one.
        prmEngines::OptionManager()->Cancel();
        Application()->SetBiDiMode(bdLeftToRight);
    }
    std::shared_ptr<TAnsweringBoxer> Boxer = std::make_shared<TAnsweringBoxer>();
};

} // namespace

TEST_F(TOptionsViewerTest, TheTreeHoldsTheEnabledGroupsAndCancelWithoutChangesClosesAtOnce) {
    // Set at the end of the action, so the test also fails if the action did not run or stopped at
    // an ASSERT.
    bool checked = false;
    OnViewer([&](TOptionsViewerForm& Form) {
        TprmTreeNode* top = NodeNamed(Form.Tree.Root(), "TstTop");
        ASSERT_NE(top, nullptr);
        ASSERT_NE(top->First(), nullptr);
        EXPECT_EQ(top->First()->Name(), "TstSub");
        EXPECT_EQ(NodeNamed(Form.Tree.Root(), "TstOff"), nullptr);
        EXPECT_EQ(NodeNamed(Form.Tree.Root(), "TstUnderOff"), nullptr) << "a disabled parent hides its own";
        // The selection handler has run by the time this returns, so the caption and the editor
        // can be checked directly.
        Form.Tree.SetSelectedNode(top->First());
        EXPECT_NE(Form.OptionsInfoLbl.Caption().find("الموقع"), std::string::npos);
        auto* place = dynamic_cast<TvqeMapEdit*>(prmEngines::OptionManager()->GetOption("tstPlace")->WinControl());
        ASSERT_NE(place, nullptr);
        EXPECT_EQ(place->Parent(), &Form.ControlsPnl);
        EXPECT_TRUE(place->Visible());
        checked = true;
        Form.CancelBtn.Click();
    });
    EXPECT_FALSE(OptionsViewer::EditOptions(prmEngines::OptionManager()));
    EXPECT_TRUE(checked);
    EXPECT_TRUE(Boxer->Messages.empty()) << "nothing changed: no question";
}

TEST_F(TOptionsViewerTest, ClosingAfterAChangeAsksAndYesSavesNoDiscardsCancelKeeps) {
    TprmCustomOption* title = prmEngines::OptionManager()->GetOption("tstTitle");
    // The value that the No case must bring back.
    title->SetValue("الأول");
    struct Case {
        Integer Answer;
        const char* Kept;
    } const cases[] = {{mrNo, "الأول"}, {mrYes, "الثاني"}};
    // No comes first on purpose: once Yes has stored the second text, typing it again would be no
    // change and no question would be asked.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Answer);
        Boxer->Messages.clear();
        OnViewer([&](TOptionsViewerForm& Form) {
            Form.Tree.SetSelectedNode(NodeNamed(Form.Tree.Root(), "TstTop"));
            auto* edit = dynamic_cast<TprmCustomEdit*>(title->WinControl());
            ASSERT_NE(edit, nullptr);
            edit->SetText("الثاني");
            // The close box, answered Cancel: the dialog stays with the edit.
            Boxer->Answer = mrCancel;
            // The first of the two questions each case expects; the second comes from Close below,
            // with the case's own answer.
            EXPECT_FALSE(Form.CloseQuery());
            EXPECT_TRUE(Form.Visible());
            EXPECT_EQ(edit->Text(), "الثاني");
            Boxer->Answer = c.Answer;
            Form.Close();
        });
        // False in the Yes case too: the edit is saved, but the dialog did not close with OK.
        EXPECT_FALSE(OptionsViewer::EditOptions(prmEngines::OptionManager()));
        EXPECT_EQ(Boxer->Messages, (std::vector<std::string>{"حفظ التغييرات ؟", "حفظ التغييرات ؟"}));
        EXPECT_EQ(title->Value(), c.Kept);
    }
}

TEST_F(TOptionsViewerTest, TheViewerIsPicturedInBothDirections) {
    for (const TBiDiMode mode : {bdLeftToRight, bdRightToLeft}) {
        // The form takes its direction from the application when it is constructed, so this has to
        // precede EditOptions.
        Application()->SetBiDiMode(mode);
        OnViewer([&](TOptionsViewerForm& Form) {
            Form.Tree.SetSelectedNode(NodeNamed(Form.Tree.Root(), "TstSub"));
            const QImage image = Form.Grab().convertToFormat(QImage::Format_RGB32);
            const std::string name = std::string("optionsViewer-") + (mode == bdRightToLeft ? "rtl" : "ltr") + ".png";
            image.save(QString::fromStdString((std::filesystem::temp_directory_path() / name).string()));
            // One check for both directions: the tree is right of the editors exactly when the
            // mode is right to left.
            EXPECT_EQ(Form.Tree.Left() > Form.ControlsPnl.Left(), mode == bdRightToLeft);
            EXPECT_EQ(Form.Tree.BiDiMode(), mode);
            for (Integer i = 0; i < Form.ControlsPnl.ControlCount(); ++i)
                if (Form.ControlsPnl.Controls(i)->Visible()) EXPECT_EQ(Form.ControlsPnl.Controls(i)->BiDiMode(), mode);
            Form.OKBtn.Click();
        });
        (void)OptionsViewer::EditOptions(prmEngines::OptionManager());
    }
}
