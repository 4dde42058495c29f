/*
 * Exercises the message box and gauge facades of prmClasses by putting recording doubles behind
 * them. A test fetches a facade, installs a double through SetMsgBoxer or SetControl, calls the
 * facade, and then compares the texts and last arguments the double kept. The facades are shared
 * state reached through static calls, so the fixture calls FinalizeMsgBox after each test to keep
 * a lock from leaking into the next. The tests own the doubles through shared_ptr, and two of them
 * drop that pointer to show that the facade does not keep a double alive.
 */
#include "framework/objects/prmClasses.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A boxer that records what it is asked and answers a fixed result.
class TRecordingBoxer : public IMsgBoxer {
public:
    // Handed back raw by OutMsg and InputMsg; turning the number into yes, no or cancel is left to
    // the facade under test.
    Integer Answer = 0;
    std::string InputAnswer;
    std::vector<std::string> Calls;
    TMsgChoice LastDefault = mcOK;
    TMsgKind LastKind = msgkNormal;
    // Borrowed pointer, used only to compare addresses.
    const TObject* LastSender = nullptr;

    Integer OutMsg(const std::string& Msg, TMsgChoices, TMsgChoice DefaultChoice, TMsgChoice, TMsgKind Kind,
                   Integer) override {
        Calls.push_back(Msg);
        LastDefault = DefaultChoice;
        LastKind = Kind;
        return Answer;
    }
    // Overwrites vResult on each call, whatever Answer is, so a test that cares about the text has
    // to set InputAnswer first.
    Integer InputMsg(std::string& vResult, const std::string& Msg, TMsgChoices, TMsgChoice, TMsgChoice,
                     TMsgKind Kind) override {
        Calls.push_back(Msg);
        LastKind = Kind;
        vResult = InputAnswer;
        return Answer;
    }
    void ShowStatus(const std::string& Msg, const TObject* Sender) override {
        Calls.push_back("show:" + Msg);
        LastSender = Sender;
    }
    void AppendStatus(const std::string& Msg, const TObject* Sender) override {
        Calls.push_back("append:" + Msg);
        LastSender = Sender;
    }
    void HideStatus(const TObject* Sender) override {
        Calls.push_back("hide");
        LastSender = Sender;
    }
};

class TRecordingGauge : public IGauge {
public:
    std::vector<std::string> Calls;
    void DoGaugeOperation(TGaugeOperation vOperation, bool ForSub, Integer Value, const std::string& Text) override {
        // Indexed by the numeric value of TGaugeOperation, so the order must follow the
        // enumerators, and a new operation needs a name here.
        static const char* names[] = {"max", "pos", "step", "text"};
        // A sub position of 33 is kept as "pos/sub 33". Text is added only when there is some,
        // which is why an empty one leaves a bare "text 0".
        Calls.push_back(std::string(names[vOperation]) + (ForSub ? "/sub " : " ") + std::to_string(Value) +
                        (Text.empty() ? "" : " " + Text));
    }
};

// Each test gets fresh facades.
class prmClassesMsgBox : public ::testing::Test {
protected:
    void TearDown() override { prmClasses::FinalizeMsgBox(); }
};

TEST_F(prmClassesMsgBox, WithoutBoxerQuestionsAnswerTheirDefault) {
    TMsgBoxer* box = prmClasses::MsgBox();
    EXPECT_TRUE(box->MsgYes("q"));
    EXPECT_TRUE(box->MsgNo("q"));
    EXPECT_TRUE(box->MsgOk("q"));
    EXPECT_TRUE(box->MsgCancel("q"));
    EXPECT_TRUE(box->MsgWarning("q"));
    EXPECT_TRUE(box->MsgError("q"));
    // The result is the number of the default choice, mcHelp, and not of mcOK beside it: 0 here,
    // and 14 for mcYesToAll below.
    EXPECT_EQ(box->MsgCustom("q", {mcHelp, mcOK}, mcHelp, mcOK, msgkNormal), 0);
    EXPECT_EQ(box->MsgCustom("q", {mcYesToAll}, mcYesToAll, mcYesToAll, msgkNormal), 14);
    std::string text = "kept";
    // Without a boxer the input counts as confirmed and the caller's text stays untouched.
    EXPECT_TRUE(box->MsgInput(text, "q"));
    EXPECT_EQ(text, "kept");
}

TEST_F(prmClassesMsgBox, AnswersComeFromTheInstalledBoxer) {
    auto boxer = std::make_shared<TRecordingBoxer>();
    TMsgBoxer* box = prmClasses::MsgBox();
    box->SetMsgBoxer(boxer);
    // Each row pairs a raw answer with what three questions make of it: 6 satisfies only MsgYes, 7
    // only MsgNo, 2 both MsgNo and MsgCancel, and 1 none of them.
    struct Case {
        Integer Answer;
        bool Yes, No, Cancel;
    } cases[] = {{6, true, false, false}, {7, false, true, false}, {2, false, true, true}, {1, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Answer);
        boxer->Answer = c.Answer;
        EXPECT_EQ(box->MsgYes("q"), c.Yes);
        EXPECT_EQ(box->MsgNo("q"), c.No); // Escape answers Cancel: still "no"
        EXPECT_EQ(box->MsgCancel("q"), c.Cancel);
    }
    boxer->Answer = 1;
    boxer->InputAnswer = "typed";
    std::string text = "start";
    EXPECT_TRUE(box->MsgPassword(text, "pw"));
    EXPECT_EQ(text, "typed");
    EXPECT_EQ(boxer->LastKind, msgkPassword);
}

TEST_F(prmClassesMsgBox, LockingNests) {
    auto boxer = std::make_shared<TRecordingBoxer>();
    boxer->Answer = 7;
    TMsgBoxer* box = prmClasses::MsgBox();
    box->SetMsgBoxer(boxer);
    // Locks are counted: two locks and one unlock leave the facade locked, and only the second
    // unlock lets questions reach the boxer again.
    box->SetLocked(true);
    box->SetLocked(true);
    box->SetLocked(false);
    // The boxer would answer 7, which makes MsgYes false, so true proves that it was not asked.
    EXPECT_TRUE(box->MsgYes("hidden"));
    box->ShowStatus(nullptr, "hidden");
    EXPECT_TRUE(boxer->Calls.empty());
    box->SetLocked(false);
    EXPECT_FALSE(box->MsgYes("shown"));
    EXPECT_EQ(boxer->Calls, std::vector<std::string>{"shown"});
}

TEST_F(prmClassesMsgBox, AFreedBoxerIsDropped) {
    auto boxer = std::make_shared<TRecordingBoxer>();
    boxer->Answer = 7;
    TMsgBoxer* box = prmClasses::MsgBox();
    box->SetMsgBoxer(boxer);
    EXPECT_FALSE(box->MsgYes("q"));
    // This was the only owning pointer, so the boxer dies here. The facade then reports null and
    // MsgYes falls back to its default.
    boxer.reset();
    EXPECT_EQ(box->MsgBoxer(), nullptr);
    EXPECT_TRUE(box->MsgYes("q"));
}

TEST_F(prmClassesMsgBox, MsgListShowsThirtyLines) {
    auto boxer = std::make_shared<TRecordingBoxer>();
    prmClasses::MsgBox()->SetMsgBoxer(boxer);
    // The two counts sit on either side of the limit: 30 lines appear in full, while 31 give the
    // first 30 and then "\r...".
    for (Integer count : {30, 31}) {
        SCOPED_TRACE(count);
        TStringList list;
        std::string expected;
        for (Integer i = 1; i <= count; ++i) {
            list.Add("line" + std::to_string(i));
            if (i <= 30) expected += (i > 1 ? "\r" : "") + std::string("line") + std::to_string(i);
        }
        if (count > 30) expected += "\r...";
        prmClasses::MsgBox()->MsgList(list, msgkError);
        // Calls grows over both rounds, so only its last entry belongs to this one.
        EXPECT_EQ(boxer->Calls.back(), expected);
        EXPECT_EQ(boxer->LastKind, msgkError);
    }
}

TEST_F(prmClassesMsgBox, StatusWithoutSenderPassesTheBoxer) {
    auto boxer = std::make_shared<TRecordingBoxer>();
    TMsgBoxer* box = prmClasses::MsgBox();
    box->SetMsgBoxer(boxer);
    box->ShowStatus(nullptr, "working");
    // For a null sender the facade passes itself; a real sender, as below, goes through unchanged.
    EXPECT_EQ(boxer->LastSender, box);
    TStringList sender;
    box->AppendStatus(&sender, " more");
    EXPECT_EQ(boxer->LastSender, &sender);
    box->HideStatus(nullptr);
    EXPECT_EQ(boxer->Calls, (std::vector<std::string>{"show:working", "append: more", "hide"}));
}

TEST_F(prmClassesMsgBox, FreedFacadeIsMadeAgain) {
    // The lock is deliberately not undone, so an unlocked facade afterwards shows that the count
    // went away with the old one.
    prmClasses::MsgBox()->SetLocked(true);
    prmClasses::FinalizeMsgBox();
    EXPECT_FALSE(prmClasses::MsgBox()->Locked());
}

TEST_F(prmClassesMsgBox, GaugePercentsRound) {
    auto control = std::make_shared<TRecordingGauge>();
    TGauge* gauge = prmClasses::Gauge();
    gauge->SetControl(control);
    // 50 of 200 is 25 percent. One third is 33.3 and becomes 33, two thirds is 66.7 and becomes
    // 67, so percentages are rounded rather than cut off.
    gauge->SetPosition(50, 200);
    gauge->SetSubPosition(1, 3);
    gauge->SetSubPosition(2, 3);
    gauge->SetPosition(5, 0); // nothing counted: no division by zero
    EXPECT_EQ(control->Calls, (std::vector<std::string>{"pos 25", "pos/sub 33", "pos/sub 67", "pos 0"}));
}

TEST_F(prmClassesMsgBox, GaugeCallsInOrder) {
    auto control = std::make_shared<TRecordingGauge>();
    TGauge* gauge = prmClasses::Gauge();
    gauge->SetControl(control);
    gauge->Reset();
    gauge->SetMax(40);
    gauge->SetText("row %d", {7});
    // Each maximum is preceded by a position of 0 on the same bar, so a new range starts from its
    // beginning. The text arrives already formatted: "row %d" with 7 is "row 7".
    EXPECT_EQ(control->Calls, (std::vector<std::string>{"text 0", "pos 0", "max 100", "pos/sub 0", "max/sub 100",
                                                        "pos 0", "max 40", "text/sub 0 row 7"}));
    control.reset(); // the control's window is gone
    gauge->SetMax(10);
    EXPECT_EQ(gauge->Control(), nullptr);
}

} // namespace
