// The log-in dialogs: what they show from the bag, what OK, Cancel and a
// finger hand back, the user-name check, and how they look in both directions.
#include "core/users/vqDBUserPass.h"
#include "core/users/vqUserPass.h"

#include "core/users/tests/vqUserPassTesting.h"

#include "framework/engines/prmEngines.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkForms.h"

#include "testing/kvPictureChecks.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <QColor>
#include <QImage>
#include <QWidget>

using vqusertest::PressCancel;
using vqusertest::TDialogDriver;
using vqusertest::TDialogStep;
using vqusertest::TypeAndOK;

namespace {

// Compared as an exact text with what the recording boxer received, so a change of the dialogs'
// wording must be repeated here.
const char* const sUserNameNeeded = "يجب ادخال اسم المستخدم";

// Each test gets a new fixture, and with it an empty message list. A test creates a driver holding
// its steps and then calls a Select function, which shows the dialog modally and does not return
// until a step has closed it. The steps write into locals of the test, and the checks that follow
// read them once the dialog is gone.
class vqUserPassTest : public ::testing::Test {
protected:
    void SetUp() override { tkForms::EnsureApplication(); }
    void TearDown() override {
        // The chosen device and the direction belong to shared objects that outlive the fixture.
        // Both are put back here, even after a failed assertion, so the next test does not start
        // with a simulated reader or a mirrored layout.
        vqClasses::FingerPrintDevices()->SetDeviceName("");
        Application()->SetBiDiMode(bdLeftToRight);
        Application()->ProcessMessages(); // frees the closed dialogs
    }
    // The user name is added just when there is one, so an empty vUser tests a bag without the
    // key, not a key with empty text. The database name is in mixed case so that the upper-casing
    // in the dialogs can be seen.
    std::shared_ptr<IMiscParams> Bag(const std::string& vUser) {
        std::shared_ptr<IMiscParams> bag = prmClasses::MakeParams();
        bag->AddValue("DBHost", TValue::From(std::string("db.example.test")));
        bag->AddValue("DBName", TValue::From(std::string("Firm_2026")));
        if (!vUser.empty()) bag->AddValue("UserName", TValue::From(vUser));
        return bag;
    }
    // Registers the reader class on first use and selects it. The registry is shared by the tests,
    // so later calls find the class and skip the registration. The name used for the lookup is the
    // class name without its leading T.
    vqusertest::TSimulatedFingerReader* Reader() {
        TFingerPrintDevices* devices = vqClasses::FingerPrintDevices();
        if (devices->Find("SimulatedFingerReader") == nullptr)
            devices->Add(TFingerPrintDeviceClass::Of<vqusertest::TSimulatedFingerReader>());
        devices->SetDeviceName("SimulatedFingerReader");
        // The downcast relies on the line above: the selected device must be the one made from the
        // class registered under that name.
        return static_cast<vqusertest::TSimulatedFingerReader*>(devices->Device());
    }

    // As a member it is installed before SetUp and removed after TearDown, so messages are still
    // recorded while TearDown frees the closed dialogs.
    vqusertest::TBoxerScope Boxer;
};

using TSelect = bool (*)(std::string&, std::string&, const std::shared_ptr<IMiscParams>&);
// Both Select functions have the same signature, so one test body can run against either dialog;
// Name tells in a failure which one it was.
struct TDialogCase {
    const char* Name;
    TSelect Select;
};
const TDialogCase cDialogs[] = {{"SelectUserPass", &vqUserPass::SelectUserPass},
                                {"DBSelectUserPass", &vqDBUserPass::DBSelectUserPass}};

} // namespace

TEST_F(vqUserPassTest, TheFocusGoesToThePasswordOnlyWhenAUserNameIsFilledIn) {
    struct TCase {
        const char* User;
        bool PasswordFocused;
    };
    const TCase cases[] = {{"", false}, {"مدير النظام", true}};
    for (const TDialogCase& dialog : cDialogs)
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(dialog.Name) + " / " + c.User);
            std::string seenUser;
            // Both flags start at the opposite of what is expected. For the empty user the
            // password flag starts true and must become false, so a step that never ran cannot
            // pass as a correct focus.
            bool passwordFocused = !c.PasswordFocused;
            bool userFocused = c.PasswordFocused;
            TDialogDriver driver({[&](TvqCustomUserPassForm& Form) {
                seenUser = Form.UserNameEdit()->Text();
                passwordFocused = Form.PasswordEdit()->Focused();
                userFocused = Form.UserNameEdit()->Focused();
                Form.CancelButton()->Click();
            }});
            std::string user, password;
            EXPECT_FALSE(dialog.Select(user, password, Bag(c.User)));
            EXPECT_EQ(driver.Played(), 1u);
            EXPECT_EQ(seenUser, c.User);
            EXPECT_EQ(passwordFocused, c.PasswordFocused);
            EXPECT_EQ(userFocused, !c.PasswordFocused);
        }
}

TEST_F(vqUserPassTest, TheServerAndTheDatabaseInUpperCaseAreShown) {
    std::vector<std::string> panels;
    TDialogDriver driver({[&](TvqCustomUserPassForm& Form) {
        // A cast to a reference throws when the dialog is of another class, so this also checks
        // which form SelectUserPass shows.
        auto& form = dynamic_cast<TvqUserPassForm&>(Form);
        for (Integer i = 0; i < 3; ++i)
            panels.push_back(form.StatusText(i));
        EXPECT_EQ(form.Caption(), "دخول");
        EXPECT_EQ(form.PasswordEdit()->PasswordChar(), '*');
        EXPECT_TRUE(form.OKButton()->Default());
        EXPECT_TRUE(form.CancelButton()->Cancel());
        Form.CancelButton()->Click();
    }});
    std::string user, password;
    EXPECT_FALSE(vqUserPass::SelectUserPass(user, password, Bag("clerk")));
    EXPECT_EQ(panels, (std::vector<std::string>{"db.example.test", "FIRM_2026", ""}));
}

TEST_F(vqUserPassTest, TheDatabaseLabelShowsTheCaptionElseTheNameInUpperCase) {
    struct TCase {
        const char* Caption;
        const char* Shown;
    };
    // The caption is put into the bag in both cases. The first row therefore checks that a present
    // but empty DBCaption falls back to the name, Firm_2026 shown as FIRM_2026, while the second
    // must appear unaltered.
    const TCase cases[] = {{"", "FIRM_2026"}, {"شركة النور - فرع حلب", "شركة النور - فرع حلب"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Caption);
        std::string shown, host;
        TDialogDriver driver({[&](TvqCustomUserPassForm& Form) {
            auto& form = dynamic_cast<TvqDBUserPassForm&>(Form);
            shown = form.DBNameLbl()->Caption();
            host = form.DBHostLbl()->Caption();
            Form.CancelButton()->Click();
        }});
        std::shared_ptr<IMiscParams> bag = Bag("clerk");
        bag->AddValue("DBCaption", TValue::From(std::string(c.Caption)));
        std::string user, password;
        EXPECT_FALSE(vqDBUserPass::DBSelectUserPass(user, password, bag));
        EXPECT_EQ(shown, c.Shown);
        EXPECT_EQ(host, "db.example.test");
    }
}

TEST_F(vqUserPassTest, OKHandsBackTheTypedValuesAndNoFingerAnEmptyPasswordIsAccepted) {
    for (const TDialogCase& dialog : cDialogs) {
        SCOPED_TRACE(dialog.Name);
        TDialogDriver driver({TypeAndOK("أمين الصندوق", "")});
        std::shared_ptr<IMiscParams> bag = Bag("clerk");
        // Neither value starts empty: the expected password is empty, so an untouched variable
        // would otherwise look like a correct result.
        std::string user = "before", password = "before";
        ASSERT_TRUE(dialog.Select(user, password, bag));
        EXPECT_EQ(user, "أمين الصندوق");
        EXPECT_EQ(password, "");
        // Without a finger both keys are still written, one with a null object and one with empty
        // text. Their presence is asserted first because the next line dereferences the parameter.
        ASSERT_TRUE(bag->IsExist("FPDevice"));
        EXPECT_EQ(bag->GetParam("FPDevice")->GetAsObject(), nullptr);
        ASSERT_TRUE(bag->IsExist("FPFMD"));
        EXPECT_EQ(bag->GetParam("FPFMD")->GetAsString(), "");
        EXPECT_EQ(bag->GetParam("UserName")->GetAsString(), "clerk") << "the dialog writes no user name into the bag";
        EXPECT_FALSE(bag->IsExist("Password")) << "the password goes to the caller only";
        EXPECT_TRUE(Boxer.Boxer->Messages.empty());
    }
}

TEST_F(vqUserPassTest, AnEmptyUserNameKeepsTheDialogOpenAndCancelChangesNothingAfterAFinger) {
    for (const TDialogCase& dialog : cDialogs) {
        SCOPED_TRACE(dialog.Name);
        // The recorder lives for the whole test, so the messages of the first dialog would
        // otherwise be counted again for the second.
        Boxer.Boxer->Messages.clear();
        vqusertest::TSimulatedFingerReader* reader = Reader();
        bool stillOpen = false;
        bool userFocused = false;
        // The first step is refused for want of a name and gives one message. The second finds the
        // dialog still open and puts a finger, which gives the other message. The third sees that
        // the form kept the device and the sample, then cancels. Three steps and two messages are
        // thus expected below.
        TDialogDriver driver({TypeAndOK("", "secret"),
                              [&](TvqCustomUserPassForm& Form) {
                                  stillOpen = Form.Visible();
                                  userFocused = Form.UserNameEdit()->Focused();
                                  reader->PutFinger("FMD-sample-1"); // no user name yet: refused too
                              },
                              [&](TvqCustomUserPassForm& Form) {
                                  EXPECT_EQ(Form.Device(), reader);
                                  EXPECT_EQ(Form.FMD(), "FMD-sample-1");
                                  Form.PasswordEdit()->SetText("typed");
                                  Form.CancelButton()->Click();
                              }});
        std::shared_ptr<IMiscParams> bag = Bag("");
        // The text of the whole bag is kept, so the comparison after Cancel also catches a changed
        // or added entry that no single check names.
        const std::string before = bag->GetText();
        std::string user = "u0", password = "p0";
        EXPECT_FALSE(dialog.Select(user, password, bag));
        EXPECT_EQ(driver.Played(), 3u);
        EXPECT_TRUE(stillOpen);
        EXPECT_TRUE(userFocused);
        EXPECT_EQ(Boxer.Boxer->Messages, (std::vector<std::string>{sUserNameNeeded, sUserNameNeeded}));
        EXPECT_EQ(user, "u0");
        EXPECT_EQ(password, "p0");
        EXPECT_EQ(bag->GetText(), before);
        EXPECT_FALSE(bag->IsExist("FPDevice"));
    }
}

TEST_F(vqUserPassTest, AFingerOnTheActiveDeviceClosesTheDialogWithTheDeviceAndTheSample) {
    for (const TDialogCase& dialog : cDialogs) {
        SCOPED_TRACE(dialog.Name);
        vqusertest::TSimulatedFingerReader* reader = Reader();
        // The step presses no button, so a true answer from Select can come just from the finger
        // closing the dialog.
        TDialogDriver driver({[&](TvqCustomUserPassForm&) { reader->PutFinger("FMD-manager-2"); }});
        std::shared_ptr<IMiscParams> bag = Bag("Manager");
        std::string user, password = "unchanged";
        ASSERT_TRUE(dialog.Select(user, password, bag));
        EXPECT_EQ(user, "Manager");
        // The password started as "unchanged", so this shows that a log-in by finger clears what
        // the caller passed in.
        EXPECT_EQ(password, "");
        EXPECT_EQ(bag->GetParam("FPDevice")->GetAsObject(), reader);
        EXPECT_EQ(bag->GetParam("FPFMD")->GetAsString(), "FMD-manager-2");
        // The text form of the device entry must not contain the sample, which belongs in FPFMD.
        EXPECT_EQ(bag->GetParam("FPDevice")->GetAsString().find("FMD"), std::string::npos);
    }
}

TEST_F(vqUserPassTest, TheDialogsAreDrawnInBothDirections) {
    // The installation's images folder with the keys picture of the larger dialog.
    kvtest::TempDir images;
    // The picture has to be on disk before LoadResource is given the folder, and the folder loaded
    // before a dialog is created. Its width of 48 is what the last check of the loop looks for.
    std::filesystem::create_directories(images.Path() / "Pictures");
    QImage keys(48, 48, QImage::Format_ARGB32);
    keys.fill(QColor(200, 150, 20));
    ASSERT_TRUE(keys.save(QString::fromStdString((images.Path() / "Pictures" / "Keys.png").string())));
    prmEngines::AppRes()->LoadResource(images.Path().string());
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "rtl" : "ltr");
        // Set before the dialog is created, so that its controls are laid out in this direction
        // from the start.
        Application()->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
        for (const TDialogCase& dialog : cDialogs) {
            QImage image;
            TRect ok, cancel, userEdit;
            Integer keysWidth = 0;
            TDialogDriver driver({[&](TvqCustomUserPassForm& Form) {
                Form.PasswordEdit()->SetText("secret");
                // The picture and the bounds are copied out while the dialog is open, since the
                // form is closed by the time they are compared.
                image = Form.Widget()->grab().toImage();
                kvtest::ExpectNotBlank(image);
                kvtest::ExpectShownCaption(*Form.Widget());
                ok = Form.OKButton()->BoundsRect();
                cancel = Form.CancelButton()->BoundsRect();
                userEdit = Form.UserNameEdit()->BoundsRect();
                // A pointer cast gives null for the dialog without this picture, which leaves
                // keysWidth at 0, the value expected for it.
                if (auto* db = dynamic_cast<TvqDBUserPassForm*>(&Form)) keysWidth = db->Image1()->Picture().Width();
                Form.CancelButton()->Click();
            }});
            std::shared_ptr<IMiscParams> bag = Bag("مدير النظام");
            bag->AddValue("DBCaption", TValue::From(std::string("شركة النور للتجارة")));
            std::string user, password;
            EXPECT_FALSE(dialog.Select(user, password, bag));
            // Dialog and direction are both in the name, as in SelectUserPass_rtl.png, so the four
            // pictures do not overwrite each other.
            const std::string file = ::testing::TempDir() + dialog.Name + (rtl ? "_rtl" : "_ltr") + ".png";
            // Still null if the step never ran; stopping here avoids judging bounds that were not
            // filled in.
            ASSERT_FALSE(image.isNull());
            ASSERT_TRUE(image.save(QString::fromStdString(file)));
            EXPECT_EQ(ok.Left > cancel.Left, rtl) << "OK stands first on the reading side";
            EXPECT_GT(userEdit.Left, 0);
            EXPECT_EQ(keysWidth, dialog.Select == &vqDBUserPass::DBSelectUserPass ? 48 : 0);
        }
    }
}
