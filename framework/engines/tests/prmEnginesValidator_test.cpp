/*
 * Drives the shared validator that prmEngines hands out. Creating an item with its failed flag
 * queues it there, and Validate then turns the failed items into message boxes, a handler call or
 * log lines, answers whether the caller may go on and leaves the queue empty. The fixture installs
 * a recording boxer, so a test can read the boxes asked for and choose the answer given. Because
 * the validator and the message box object are reached through globals, they are finalized after
 * each test.
 */
#include "framework/engines/prmEngines.h"

#include "framework/engines/tests/prmTestBoxer.h"
#include "platform/toolkit/tkControls.h"
#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <stdexcept>

namespace {

using prmtest::TRecordingBoxer;
using TShown = prmtest::TShownBox;

class prmEnginesValidator : public ::testing::Test {
protected:
    void SetUp() override { prmClasses::MsgBox()->SetMsgBoxer(Boxer); }
    // Runs after a failed test too. TheHandlerReplacesTheBoxes leaves a handler that refers to
    // locals of its own body, so the shared validator must not carry that handler into the next
    // test.
    void TearDown() override {
        prmEngines::Finalize();
        prmClasses::FinalizeMsgBox();
    }
    static TprmValidator* V() { return prmEngines::Validator(); }
    std::shared_ptr<TRecordingBoxer> Boxer = std::make_shared<TRecordingBoxer>();
};

TEST_F(prmEnginesValidator, NothingFailedShowsNothing) {
    EXPECT_TRUE(V()->Validate());
    // The first argument says that the check failed, so false queues nothing to report. An empty
    // queue, as in the call above, passes as well.
    TprmValidateItem::Create(false, "err.1", vkError);
    TprmValidateItem::Create(false, "wrn.1", vkWarning);
    EXPECT_TRUE(V()->Validate());
    EXPECT_TRUE(Boxer->Shown.empty());
    EXPECT_EQ(V()->Count(), 0);
}

TEST_F(prmEnginesValidator, ThirtyOneErrorsShowTwentyNineLinesAndTheMoreLine) {
    for (int i = 1; i <= 31; ++i)
        TprmValidateItem::Create(true, "Missing value %d", {FormatArg(i)}, vkError);
    EXPECT_FALSE(V()->Validate());
    ASSERT_EQ(Boxer->Shown.size(), 1u);
    EXPECT_EQ(Boxer->Shown[0].Kind, msgkError);
    std::vector<std::string> lines;
    std::string text = Boxer->Shown[0].Msg;
    // Cuts the text at each CR. The erase runs after the body, while at still holds the position
    // just found. The last line has no CR after it and is added below the loop.
    for (size_t at; (at = text.find('\r')) != std::string::npos; text.erase(0, at + 1))
        lines.push_back(text.substr(0, at));
    lines.push_back(text);
    // Of the 31 messages, 1 to 29 keep a line and the thirtieth line stands for the remaining two.
    ASSERT_EQ(lines.size(), 30u);
    EXPECT_EQ(lines[0], "Missing value 1");
    EXPECT_EQ(lines[28], "Missing value 29");
    EXPECT_EQ(lines[29], prmLangs::_("default->msgMore"));
    EXPECT_EQ(V()->Count(), 0);
}

TEST_F(prmEnginesValidator, WarningsShowOnlyWithoutErrors) {
    struct TCase {
        const char* Name;
        bool WithError;
        Integer Answer;
        bool Result;
        std::vector<TMsgKind> Boxes;
    } cases[] = {
        {"error hides warning and hint", true, 0, false, {msgkError}},
        {"No stops", false, ModalResultOf(mcNo), false, {msgkWarning, msgkInformation}},
        {"Ignore goes on", false, ModalResultOf(mcIgnore), true, {msgkWarning, msgkInformation}},
    };
    // In the first case the error gives one box and a false result. In the other two the error has
    // not failed, so the warning box comes first and the hint box follows, even after the answer
    // No.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Boxer->Shown.clear();
        Boxer->Answer = c.Answer;
        TprmValidateItem::Create(c.WithError, "bad", vkError);
        TprmValidateItem::Create(true, "odd", vkWarning);
        TprmValidateItem::Create(true, "note", vkHint);
        EXPECT_EQ(V()->Validate(), c.Result);
        std::vector<TMsgKind> kinds;
        for (const TShown& shown : Boxer->Shown)
            kinds.push_back(shown.Kind);
        EXPECT_EQ(kinds, c.Boxes);
    }
    Boxer->Shown.clear();
    Boxer->Answer = 0;
    TprmValidateItem::Create(true, "odd", vkWarning);
    EXPECT_FALSE(V()->Validate()); // the default answer is No
    ASSERT_EQ(Boxer->Shown.size(), 1u);
    EXPECT_EQ(Boxer->Shown[0].Choices, (TMsgChoices{mcNo, mcIgnore}));
}

TEST_F(prmEnginesValidator, HintsNeverBlockAndBlockingWarningsAreNotShown) {
    TprmValidateItem::Create(true, "note", vkHint);
    EXPECT_TRUE(V()->Validate());
    ASSERT_EQ(Boxer->Shown.size(), 1u);
    EXPECT_EQ(Boxer->Shown[0].Choices, (TMsgChoices{mcOK}));
    Boxer->Shown.clear();
    TprmValidateItem::Create(true, "odd", vkWarning);
    // A failed warning makes this call answer false without a question, although the same item in
    // a plain Validate would open a box.
    EXPECT_FALSE(V()->Validate({vkError, vkWarning}, false));
    EXPECT_TRUE(Boxer->Shown.empty());
}

TEST_F(prmEnginesValidator, SilentValidationLogsAndOnlyErrorsBlock) {
    TprmValidateItem::Create(true, "odd", vkWarning);
    EXPECT_TRUE(V()->Validate(true));
    TprmValidateItem::Create(true, "bad", vkError);
    EXPECT_FALSE(V()->Validate(true));
    EXPECT_TRUE(Boxer->Shown.empty());
    std::vector<std::string> logged = prmClasses::Log()->PendingLines();
    ASSERT_GE(logged.size(), 2u);
    // The log may already hold other lines, so the check looks at the last two: the warning from
    // the first call, then the error from the second.
    EXPECT_NE(logged[logged.size() - 2].find("odd"), std::string::npos);
    EXPECT_NE(logged.back().find("bad"), std::string::npos);
}

TEST_F(prmEnginesValidator, TheHandlerReplacesTheBoxes) {
    std::vector<std::pair<TprmValidateKind, std::string>> told;
    V()->SetOnValidateMesssage([&](TObject* Sender, TprmValidateKind vKind, const std::string& vMsg, bool& Response) {
        EXPECT_EQ(Sender, V());
        told.emplace_back(vKind, vMsg);
        // Response is passed by reference and becomes the answer: true lets the warnings pass.
        // Both warnings arrive in a single call, joined by CR.
        Response = true;
    });
    TprmValidateItem::Create(true, "a", vkWarning);
    TprmValidateItem::Create(true, "b", vkWarning);
    EXPECT_TRUE(V()->Validate());
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], std::make_pair(vkWarning, std::string("a\rb")));
    EXPECT_TRUE(Boxer->Shown.empty());
}

TEST_F(prmEnginesValidator, TheFirstBlockingActionRuns) {
    std::vector<std::string> ran;
    TprmValidateItem::Create(true, "no action", vkError);
    TprmValidateItem::CreateWithProc(true, "hint", vkHint, [&] { ran.push_back("hint"); });
    TprmValidateItem::CreateWithProc(true, "first", vkError, [&] { ran.push_back("first"); });
    TprmValidateItem::CreateWithProc(true, "second", vkError, [&] { ran.push_back("second"); });
    // The error without an action is passed over, the hint's action does not run because a hint
    // does not block, and the search ends at "first".
    EXPECT_FALSE(V()->Validate());
    EXPECT_EQ(ran, std::vector<std::string>{"first"});
    ran.clear();
    TprmValidateItem::CreateWithProc(false, "passed", vkError, [&] { ran.push_back("passed"); });
    EXPECT_TRUE(V()->Validate());
    EXPECT_TRUE(ran.empty());
}

TEST_F(prmEnginesValidator, ControlsThatCannotTakeTheFocusGiveNoAction) {
    // Qt needs its application object before a widget is made, so this comes ahead of the two
    // controls.
    tkForms::EnsureApplication();
    TWinControl hidden;
    TWinControl shown;
    // A plain QWidget takes no focus by default, so being shown is not enough; the policy is set
    // as well.
    shown.Widget()->setFocusPolicy(Qt::StrongFocus);
    shown.Widget()->show();
    EXPECT_FALSE(TprmValidateItem::Create(true, "a", vkError, &hidden)->Proc());
    EXPECT_TRUE(TprmValidateItem::Create(true, "b", vkError, &shown)->Proc());
    EXPECT_FALSE(TprmValidateItem::Create(true, "c", vkError, nullptr)->Proc());
    EXPECT_FALSE(V()->Validate());
}

TEST_F(prmEnginesValidator, TheListIsEmptiedWhenShowingRaises) {
    // Makes the boxer throw in the middle of Validate. The queue must be emptied on that path too,
    // or the item would turn up in the next validation.
    Boxer->Raise = true;
    bool ran = false;
    TprmValidateItem::CreateWithProc(true, "bad", vkError, [&] { ran = true; });
    EXPECT_THROW((void)V()->Validate(), std::runtime_error);
    EXPECT_EQ(V()->Count(), 0);
    EXPECT_FALSE(ran);
}

} // namespace
