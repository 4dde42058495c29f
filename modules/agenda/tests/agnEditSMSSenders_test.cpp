// The SMS sender settings dialogs on a firm database with the client's
// language store: what each shows of its sender, the checks of OK, what OK
// and Cancel leave in the sender, the kinds they refuse, the agent's
// attaching them to the six sender kinds, and their pictures in Arabic
// (right to left) and English (left to right).
#include "modules/agenda/agnClasses.h"
#include "modules/agenda/agnEditGSMSMSSender.h"
#include "modules/agenda/agnEditSIPSMSSender.h"
#include "modules/agenda/agnEditTwilioSMSSender.h"
#include "modules/agenda/agnEditURLSMSSender.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeStartLanguage.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"

#include "testing/kvScopedUserFolders.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Collects the validator's messages in Errors, so that tests can compare what a dialog's OK
// complained about. The handler is set after the base SetUp and removed before the base TearDown.
// Tests either create a form and call ValidateClose on it, or register a callback with OnDialog
// and then run the modal edit procedure, which returns once the callback has closed the dialog.
class TagnEditSMSSendersTest : public vqetest::TScreensDialogTest {
protected:
    void SetUp() override {
        vqetest::TScreensDialogTest::SetUp();
        // Returning from the base SetUp does not stop this one, so a skipped or failed start is
        // checked before the handler is set.
        if (IsSkipped() || HasFatalFailure()) return;
        // The handler captures this fixture and keeps the text alone; sender, kind and the bool
        // reference are left untouched.
        prmEngines::Validator()->SetOnValidateMesssage(
            [this](TObject*, TprmValidateKind, const std::string& Text, bool&) { Errors.push_back(Text); });
    }
    void TearDown() override {
        // The validator is reached through prmEngines and not owned here. Left in place, the
        // handler could write into the Errors of a fixture already destroyed.
        prmEngines::Validator()->SetOnValidateMesssage(nullptr);
        vqetest::TScreensDialogTest::TearDown();
    }
    // Looked up at each call instead of stored, so the expected text is in the language in force
    // at that moment.
    static std::string InvalidNumber() { return prmLangs::_("agenda->msgInvalidNumber"); }
    static std::string InvalidLocalCode() { return prmLangs::_("agenda->msgInvalidLocalCode"); }

    // Grows with each message until a test clears it, so a comparison covers everything since the
    // last clear.
    std::vector<std::string> Errors;
};

// Needs no database: InitSeeds alone attaches the edit procedures to the senders of the shared
// list, and the table below is compared with the result.
TEST(agnEditSMSSenders, TheAgentAttachesTheFourDialogsToTheSixSenderKinds) {
    TSeedItems seeds;
    TagnAgent::InitSeeds(&seeds);
    const TprmSMSSenders& senders = *prmEngines::SMSSenders();
    // Pairs each sender kind with the procedure it must carry. The last three kinds share the URL
    // dialog.
    struct TAttachCase {
        TprmCustomSMSSender* Sender;
        TSMSSenderEditProc Dialog;
    } const cases[] = {
        {senders.Find<TprmGSMSMSSender>(), agnEditGSMSMSSender::DoEditGSMSMSSender},
        {senders.Find<TprmTwilioSMSSender>(), agnEditTwilioSMSSender::DoEditTwilioSMSSender},
        {senders.Find<TprmSIPSMSSender>(), agnEditSIPSMSSender::DoEditSIPSMSSender},
        {senders.Find<TprmSAGatewaySMSSender>(), agnEditURLSMSSender::DoEditURLSMSSender},
        {senders.Find<TprmOURSMSSender>(), agnEditURLSMSSender::DoEditURLSMSSender},
        {senders.Find<TprmTwilioWhatsSender>(), agnEditURLSMSSender::DoEditURLSMSSender},
    };
    for (const TAttachCase& c : cases) {
        // Fatal on purpose, since the next line reads the sender's name through this pointer.
        ASSERT_NE(c.Sender, nullptr);
        SCOPED_TRACE(c.Sender->Name());
        EXPECT_EQ(c.Sender->EditProc(), c.Dialog);
    }
    // Equals the number of rows above, so a seventh kind added to the list fails here until it
    // gets a row.
    EXPECT_EQ(senders.Count(), 6);
}

TEST_F(TagnEditSMSSendersTest, TwilioNeedsANumberWithPlusAndALocalCodeWithPlusWhenOneIsGiven) {
    auto* form = Create<TagnEditTwilioSMSSenderForm>();
    EXPECT_EQ(form->Caption(), "خيارات");
    // Number and LocalCode are typed as given, and Errors lists the messages OK must raise. Blanks
    // are trimmed before the check: "   " counts as empty, while "  +15550001111 " begins with a
    // plus and passes. An empty local code is allowed, but "966" is not.
    struct TTwilioCase {
        const char* Number;
        const char* LocalCode;
        std::vector<std::string> Errors;
    } const cases[] = {
        {"", "", {InvalidNumber()}},
        {"   ", "", {InvalidNumber()}},
        {"966500000000", "", {InvalidNumber()}},
        {"+15550001111", "966", {InvalidLocalCode()}},
        // Both errors in one message, a line each.
        {"", "966", {InvalidNumber() + "\r" + InvalidLocalCode()}},
        {"+15550001111", "", {}},
        {"  +15550001111 ", "  +966  ", {}},
    };
    for (const TTwilioCase& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.Number + "\" \"" + c.LocalCode + "\"");
        Errors.clear();
        form->NumberEdit.SetText(c.Number);
        form->LocalCodeEdit.SetText(c.LocalCode);
        // OK may close exactly when the row expects no message.
        EXPECT_EQ(form->ValidateClose(mrOk), c.Errors.empty());
        EXPECT_EQ(Errors, c.Errors);
        // Cleared again, so that what OK reported is not taken for a message of Cancel.
        Errors.clear();
        EXPECT_TRUE(form->ValidateClose(mrCancel)) << "Cancel checks nothing";
        EXPECT_TRUE(Errors.empty());
    }
}

TEST_F(TagnEditSMSSendersTest, TwilioOKWritesTheTrimmedTextsAndCancelLeavesTheSender) {
    // The test owns the sender; the edit procedure gets the bare pointer, so the sender must
    // outlive the call.
    const std::unique_ptr<TprmTwilioSMSSender> sender = rtl::New<TprmTwilioSMSSender>();
    sender->SetAccount("AC-old");
    sender->SetToken("tok-old");
    sender->SetNumber("+15550000000");
    // Registered before the edit procedure is called, because that call is modal and the test
    // cannot act until it returns.
    vqetest::OnDialog<TagnEditTwilioSMSSenderForm>([](TagnEditTwilioSMSSenderForm& Form) {
        EXPECT_EQ(Form.AccountEdit.Text(), "AC-old");
        EXPECT_EQ(Form.TokenEdit.Text(), "tok-old");
        EXPECT_EQ(Form.TokenEdit.PasswordChar(), '*') << "a secret is not shown";
        EXPECT_EQ(Form.NumberEdit.Text(), "+15550000000");
        // Typed and then cancelled: the sender must still say "AC-old" afterwards, so the edits
        // cannot be bound to it directly.
        Form.AccountEdit.SetText("changed");
        Form.CancelBtn.Click();
    });
    EXPECT_FALSE(agnEditTwilioSMSSender::DoEditTwilioSMSSender(sender.get()));
    EXPECT_EQ(sender->Account(), "AC-old");

    // An invalid number keeps the dialog open; corrected, OK closes it.
    vqetest::OnDialog<TagnEditTwilioSMSSenderForm>([this](TagnEditTwilioSMSSenderForm& Form) {
        Form.AccountEdit.SetText("  AC5f3e  ");
        Form.TokenEdit.SetText(" سر-token ");
        // The missing plus makes the first OK fail. The other three texts are good and are not
        // typed again, so they must survive the refusal.
        Form.NumberEdit.SetText("15550001111");
        Form.LocalCodeEdit.SetText(" +966 ");
        Form.OKBtn.Click();
        // Registered from inside the first callback, after the refused click, so it meets the
        // dialog that is still open and not a second one.
        vqetest::OnDialog<TagnEditTwilioSMSSenderForm>(
            [this](TagnEditTwilioSMSSenderForm& Open) {
                // A single message: " +966 " has its plus once trimmed, so only the number is
                // refused.
                EXPECT_EQ(Errors, std::vector<std::string>{InvalidNumber()});
                // The trailing tab checks that trimming takes more than spaces; "+15550001111" is
                // what must be stored.
                Open.NumberEdit.SetText(" +15550001111\t");
                Open.OKBtn.Click();
            },
            50);
    });
    // True although the first OK was refused: the result tells how the dialog was finally closed.
    EXPECT_TRUE(agnEditTwilioSMSSender::DoEditTwilioSMSSender(sender.get()));
    EXPECT_EQ(sender->Account(), "AC5f3e");
    EXPECT_EQ(sender->Token(), "سر-token");
    EXPECT_EQ(sender->Number(), "+15550001111");
    EXPECT_EQ(sender->LocalCode(), "+966");
}

TEST_F(TagnEditSMSSendersTest, SIPAndURLDialogsMaskThePasswordAndCheckTheLocalCode) {
    const std::unique_ptr<TprmSIPSMSSender> sip = rtl::New<TprmSIPSMSSender>();
    sip->SetHost("sms.example.sa");
    sip->SetPassword("pw-old");
    vqetest::OnDialog<TagnEditSIPSMSSenderForm>([this](TagnEditSIPSMSSenderForm& Form) {
        EXPECT_EQ(Form.Caption(), "خيارات");
        EXPECT_EQ(Form.HostEdit.Text(), "sms.example.sa");
        EXPECT_EQ(Form.PasswordEdit.PasswordChar(), '*');
        Form.HostEdit.SetText(" gw.example.sa ");
        Form.UserNameEdit.SetText(" مستخدم ");
        Form.PasswordEdit.SetText(" p@ss ");
        Form.FromEdit.SetText(" Clinic ");
        // Without a plus this is refused, while the other texts wait in the open dialog for the
        // second OK.
        Form.LocalCodeEdit.SetText("966");
        Form.OKBtn.Click();
        vqetest::OnDialog<TagnEditSIPSMSSenderForm>(
            [this](TagnEditSIPSMSSenderForm& Open) {
                EXPECT_EQ(Errors, std::vector<std::string>{InvalidLocalCode()});
                // Emptying the code is a valid correction, and the sender then holds an empty
                // string.
                Open.LocalCodeEdit.SetText("");
                Open.OKBtn.Click();
            },
            50);
    });
    EXPECT_TRUE(agnEditSIPSMSSender::DoEditSIPSMSSender(sip.get()));
    EXPECT_EQ(sip->Host(), "gw.example.sa");
    EXPECT_EQ(sip->UserName(), "مستخدم");
    EXPECT_EQ(sip->Password(), "p@ss");
    EXPECT_EQ(sip->From(), "Clinic");
    EXPECT_EQ(sip->LocalCode(), "");

    // One dialog for the three URL kinds.
    const std::unique_ptr<TprmOURSMSSender> our = rtl::New<TprmOURSMSSender>();
    // Only the user name is set beforehand; password and local code start unset and come from the
    // dialog.
    our->SetUserName("acct");
    vqetest::OnDialog<TagnEditURLSMSSenderForm>([](TagnEditURLSMSSenderForm& Form) {
        EXPECT_EQ(Form.UserNameEdit.Text(), "acct");
        EXPECT_EQ(Form.PasswordEdit.PasswordChar(), '*');
        Form.PasswordEdit.SetText(" key-XYZ ");
        Form.LocalCodeEdit.SetText(" +971 ");
        Form.OKBtn.Click();
    });
    EXPECT_TRUE(agnEditURLSMSSender::DoEditURLSMSSender(our.get()));
    EXPECT_EQ(our->Password(), "key-XYZ");
    EXPECT_EQ(our->LocalCode(), "+971");
}

// The edit procedures take the common base class, so a wrong kind can reach them at run time. Each
// must throw EInvalidCast instead of reading the sender as its own kind.
TEST_F(TagnEditSMSSendersTest, EachDialogRefusesASenderOfAnotherKindBeforeItOpens) {
    const std::unique_ptr<TprmGSMSMSSender> gsm = rtl::New<TprmGSMSMSSender>();
    const std::unique_ptr<TprmTwilioSMSSender> twilio = rtl::New<TprmTwilioSMSSender>();
    // The Twilio sender stands in as the wrong kind, except for the Twilio dialog, which gets the
    // modem one. The last row passes null, which must also throw and not count as a cancelled
    // edit.
    struct TRefuseCase {
        const char* Dialog;
        TSMSSenderEditProc Edit;
        TprmCustomSMSSender* Sender;
    } const cases[] = {
        {"GSM", agnEditGSMSMSSender::DoEditGSMSMSSender, twilio.get()},
        {"Twilio", agnEditTwilioSMSSender::DoEditTwilioSMSSender, gsm.get()},
        {"SIP", agnEditSIPSMSSender::DoEditSIPSMSSender, twilio.get()},
        {"URL", agnEditURLSMSSender::DoEditURLSMSSender, twilio.get()},
        {"URL without a sender", agnEditURLSMSSender::DoEditURLSMSSender, nullptr},
    };
    // Taken once before the loop, so a form left behind by one row shows up in that row's
    // comparison.
    const Integer forms = Application()->FormCount();
    for (const TRefuseCase& c : cases) {
        SCOPED_TRACE(c.Dialog);
        EXPECT_THROW((void)c.Edit(c.Sender), EInvalidCast);
        EXPECT_EQ(Application()->FormCount(), forms) << "no dialog was made";
    }
}

// Checks both directions: the sender's values select the entries of the boxes, and on OK the
// selected entries go back into the sender.
TEST_F(TagnEditSMSSendersTest, TheModemDialogSelectsTheSendersValuesAndKeepsAnUnlistedPort) {
    const std::unique_ptr<TprmGSMSMSSender> gsm = rtl::New<TprmGSMSMSSender>();
    // A port the machine need not have. The box must still offer and select it, or OK would
    // replace the stored port.
    gsm->SetPort("/dev/ttyUSB7");
    gsm->SetBaudRate(115200);
    gsm->SetDataBits(dbSeven);
    gsm->SetStopBits(sbTwoStopBits);
    gsm->SetParity(prEven);
    gsm->SetHandshake(hsSoftware);
    vqetest::OnDialog<TagnEditGSMSMSSenderForm>([](TagnEditGSMSMSSenderForm& Form) {
        EXPECT_EQ(Form.Caption(), "بوابة");
        EXPECT_EQ(Form.PortBox.SelectedName(), "/dev/ttyUSB7");
        EXPECT_EQ(Form.BaudRateBox.SelectedTag(), 115200);
        EXPECT_EQ(Form.DataBitsBox.SelectedTag(), dbSeven);
        EXPECT_EQ(Form.StopBitsBox.SelectedTag(), sbTwoStopBits);
        EXPECT_EQ(Form.ParityBox.SelectedTag(), prEven);
        EXPECT_EQ(Form.HandshakeBox.SelectedTag(), hsSoftware);
        // SelectByTag tells whether the box has such an entry, so these lines also prove that
        // 9600, no parity and hardware handshake are on offer.
        EXPECT_TRUE(Form.BaudRateBox.SelectByTag(9600));
        EXPECT_TRUE(Form.ParityBox.SelectByTag(prNone));
        EXPECT_TRUE(Form.HandshakeBox.SelectByTag(hsHardware));
        Form.OKBtn.Click();
    });
    EXPECT_TRUE(agnEditGSMSMSSender::DoEditGSMSMSSender(gsm.get()));
    EXPECT_EQ(gsm->Port(), "/dev/ttyUSB7");
    EXPECT_EQ(gsm->BaudRate(), 9600);
    // Data bits, stop bits and port were not touched in the dialog; they must come back as they
    // were and not as the boxes' defaults.
    EXPECT_EQ(gsm->DataBits(), dbSeven);
    EXPECT_EQ(gsm->StopBits(), sbTwoStopBits);
    EXPECT_EQ(gsm->Parity(), prNone);
    EXPECT_EQ(gsm->Handshake(), hsHardware);

    // A sender's own Edit reaches the dialog the agent attached.
    TSeedItems seeds;
    // Attaches the procedures to the shared senders; without it the test would depend on another
    // one having done so.
    TagnAgent::InitSeeds(&seeds);
    // Belongs to the shared list, so it is not freed here, and the dialog is cancelled so that its
    // settings stay as they were.
    TprmGSMSMSSender* shared = prmEngines::SMSSenders()->Find<TprmGSMSMSSender>();
    vqetest::OnDialog<TagnEditGSMSMSSenderForm>([](TagnEditGSMSMSSenderForm& Form) { Form.CancelBtn.Click(); });
    // Edit passes on the dialog's answer, false for Cancel.
    EXPECT_FALSE(shared->Edit());
}

// The dialogs as the client shows them: the firm database its first start
// makes, the build's language store loaded and the language chosen in the
// local options, whose direction the dialogs take. Pictures in $KV_PNG_DIR.
struct TSenderPictureCase {
    // Chooses the language and also names the test instance, so it must be unique among the cases.
    const char* Language;
    bool RightToLeft;
    // Caption of the Twilio, SIP and URL dialogs; the modem dialog has its own in Gateway.
    const char* Options;
    const char* Gateway;
    const char* OK;
    // Ends the picture's file name, so the two languages do not overwrite each other's pictures.
    const char* Suffix;
};

class TagnEditSMSSendersShownTest : public TagnEditSMSSendersTest,
                                    public ::testing::WithParamInterface<TSenderPictureCase> {
protected:
    // As a member it is built before SetUp and destroyed after TearDown, so it covers the whole
    // run of the test.
    kvtest::ScopedUserFolders User;
};

TEST_P(TagnEditSMSSendersShownTest, TheFourDialogsReadInTheLanguagesDirection) {
    const TSenderPictureCase& c = GetParam();
    // Made before the store is loaded and kept in a variable, so it lasts until the test ends.
    const vqetest::TStartLanguage language(c.Language);
    (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(Dir));
    // Fatal, because in the wrong direction every picture and position below would be meaningless.
    ASSERT_EQ(Application()->BiDiMode(), c.RightToLeft ? bdRightToLeft : bdLeftToRight);

    // The senders are declared ahead of the table because its functions capture them by reference
    // and hand their pointers to the forms.
    const std::unique_ptr<TprmGSMSMSSender> gsm = rtl::New<TprmGSMSMSSender>();
    gsm->SetPort("/dev/ttyUSB0");
    const std::unique_ptr<TprmTwilioSMSSender> twilio = rtl::New<TprmTwilioSMSSender>();
    twilio->SetAccount("AC5f3e0a9b");
    twilio->SetToken("tok-secret");
    twilio->SetNumber("+15550001111");
    twilio->SetLocalCode("+966");
    const std::unique_ptr<TprmSIPSMSSender> sip = rtl::New<TprmSIPSMSSender>();
    sip->SetHost("sms.example.sa");
    sip->SetUserName("عيادة النور");
    sip->SetPassword("p@ss");
    sip->SetFrom("AlNoor");
    const std::unique_ptr<TprmSAGatewaySMSSender> url = rtl::New<TprmSAGatewaySMSSender>();
    url->SetUserName("alnoor");
    url->SetPassword("secret");
    url->SetFrom("AlNoor Clinic");

    // Open is a function so that each form is created only when its turn comes. It returns the
    // common base form, which has all that the loop checks.
    struct TShown {
        const char* Name;
        std::function<TagnEditSMSSenderForm*()> Open;
        const char* Caption;
    } const shown[] = {
        {"gsm",
         [&] {
             // The form is created and given its sender directly, without the edit procedure,
             // whose modal run would wait for an answer.
             auto* form = Create<TagnEditGSMSMSSenderForm>();
             form->SetSender(gsm.get());
             return form;
         },
         c.Gateway},
        {"twilio",
         [&] {
             auto* form = Create<TagnEditTwilioSMSSenderForm>();
             form->SetSender(twilio.get());
             return form;
         },
         c.Options},
        {"sip",
         [&] {
             auto* form = Create<TagnEditSIPSMSSenderForm>();
             form->SetSender(sip.get());
             return form;
         },
         c.Options},
        {"url",
         [&] {
             auto* form = Create<TagnEditURLSMSSenderForm>();
             form->SetSender(url.get());
             return form;
         },
         c.Options},
    };
    for (const TShown& s : shown) {
        SCOPED_TRACE(s.Name);
        TagnEditSMSSenderForm* form = s.Open();
        // Shown, the dialog speaks the language.
        vqetest::SaveShownPicture(*form, Dir, std::string("sms-sender-") + s.Name + "-" + c.Suffix + ".png");
        // Read after the picture is saved, since the texts are in the chosen language only once
        // the dialog has been shown.
        EXPECT_EQ(form->Caption(), s.Caption);
        EXPECT_EQ(form->OKBtn.Caption(), c.OK);
        EXPECT_EQ(form->UseRightToLeftAlignment(), c.RightToLeft);
        // Both sides are booleans, so one line covers both languages. With a client width of 400,
        // the button's left edge must lie beyond 200 in Arabic and at 200 or less in English.
        EXPECT_EQ(form->OKBtn.Left() > form->ClientWidth() / 2, c.RightToLeft) << "OK on the reading side";
    }
}

// Runs the test once for each language, with the captions expected in it.
INSTANTIATE_TEST_SUITE_P(Languages, TagnEditSMSSendersShownTest,
                         ::testing::Values(TSenderPictureCase{"Arabic", true, "خيارات", "بوابة", "موافق", "rtl"},
                                           TSenderPictureCase{"English", false, "Options", "Gateway", "OK", "ltr"}),
                         [](const ::testing::TestParamInfo<TSenderPictureCase>& vInfo) {
                             // GoogleTest accepts only letters, digits and underscores in such a
                             // name, which the language names satisfy.
                             return std::string(vInfo.param.Language);
                         });

} // namespace
