/*
 * Checks how message helpers prepare texts and turn a box's numeric answer into a result. A
 * recording boxer stands in for the screen and is set on the shared message box, so one list shows
 * every call in order. Without a boxer, or while the box is locked, no one is asked and the
 * default answer comes back.
 */
#include "framework/engines/prmEngines.h"

#include <gtest/gtest.h>

namespace {

class TRecordingBoxer : public IMsgBoxer {
public:
    // Returned for every question. The tests use 1 for OK, 2 for cancel, 6 for yes and 7 for no.
    Integer Answer = 1;
    std::vector<std::string> Texts;
    TMsgKind Kind = msgkNormal;

    Integer OutMsg(const std::string& Msg, TMsgChoices, TMsgChoice, TMsgChoice, TMsgKind vKind, Integer) override {
        Texts.push_back(Msg);
        Kind = vKind;
        return Answer;
    }
    Integer InputMsg(std::string& vResult, const std::string& Msg, TMsgChoices, TMsgChoice, TMsgChoice,
                     TMsgKind vKind) override {
        Texts.push_back(Msg);
        Kind = vKind;
        // Written whatever the answer is, so a cancelled input still carries text that the caller
        // has to drop.
        vResult = "typed";
        return Answer;
    }
    void ShowStatus(const std::string& Msg, const TObject*) override { Texts.push_back("status:" + Msg); }
    void AppendStatus(const std::string& Msg, const TObject*) override { Texts.push_back("append:" + Msg); }
    void HideStatus(const TObject*) override { Texts.push_back("hide"); }
};

class prmEnginesMsgs : public ::testing::Test {
protected:
    // The box is shared, so a boxer or a lock left in it would change the next test.
    void TearDown() override { prmClasses::FinalizeMsgBox(); }
};

TEST_F(prmEnginesMsgs, WithoutAScreenQuestionsAnswerTheirDefault) {
    // Yes, No and Cancel each come back true, because each question has its own choice as the
    // default.
    EXPECT_TRUE(prmEngines::MsgYes("msgSure"));
    EXPECT_TRUE(prmEngines::MsgNo("msgSure"));
    EXPECT_TRUE(prmEngines::MsgCancel("msgSure"));
    EXPECT_EQ(prmEngines::MsgCustom("msgSure", {mcHelp}, mcHelp, mcHelp, msgkNormal), 0);
    EXPECT_EQ(prmEngines::MsgPassword("msgPassword"), "");
}

TEST_F(prmEnginesMsgs, TheBoxerGetsTranslatedTexts) {
    auto boxer = std::make_shared<TRecordingBoxer>();
    prmClasses::MsgBox()->SetMsgBoxer(boxer);
    // Without a translation store an id reads as its text less the message prefix.
    boxer->Answer = 6;
    EXPECT_TRUE(prmEngines::MsgYes("msgSave changes?"));
    boxer->Answer = 1;
    // A notice and the password prompt keep the msg prefix, while the other texts lose it.
    EXPECT_TRUE(prmEngines::MsgNotice("msgShown as given"));
    // The id and the formatted detail are joined with a space, giving Failed code 42.
    EXPECT_TRUE(prmEngines::MsgError("errFailed", "code %d", {42}));
    EXPECT_EQ(boxer->Kind, msgkError);
    EXPECT_TRUE(prmEngines::MsgInformation("msgDone"));
    EXPECT_EQ(boxer->Kind, msgkInformation);
    std::string value = "old";
    EXPECT_TRUE(prmEngines::MsgInput(value, "msgName"));
    EXPECT_EQ(value, "typed");
    EXPECT_EQ(prmEngines::MsgPassword("msgPassword"), "typed");
    EXPECT_EQ(boxer->Kind, msgkPassword);
    prmEngines::ShowStatus("Row %d of %d", {3, 9}, nullptr);
    prmEngines::HideStatus();
    EXPECT_EQ(boxer->Texts, (std::vector<std::string>{"Save changes?", "msgShown as given", "Failed code 42", "Done",
                                                      "Name", "msgPassword", "status:Row 3 of 9", "hide"}));
    boxer->Answer = 2; // cancelled: the typed text is not handed out
    EXPECT_EQ(prmEngines::MsgPassword("msgPassword"), "");
}

TEST_F(prmEnginesMsgs, LockedBoxerShowsNothing) {
    auto boxer = std::make_shared<TRecordingBoxer>();
    boxer->Answer = 7;
    prmClasses::MsgBox()->SetMsgBoxer(boxer);
    prmClasses::MsgBox()->SetLocked(true);
    // The boxer would answer 7, a no, so true shows that the lock gave the default without asking.
    // Unlocked, the same question is false.
    EXPECT_TRUE(prmEngines::MsgYes("msgSure"));
    EXPECT_TRUE(boxer->Texts.empty());
    prmClasses::MsgBox()->SetLocked(false);
    EXPECT_FALSE(prmEngines::MsgYes("msgSure"));
}

} // namespace
