// The coupons' screens on the production firm (modules/store/tests/
// stfProdFirm.h, which holds the store project): a site coupon typed into
// its dialog and read back, the list's choices and colours, a batch of user
// coupons, their activation for a web user and the user coupons' filter
// links; the list and the activation pictured in Arabic and English.
#include "modules/store/plugin/WsitCoupons.h"
#include "modules/store/tests/stfProdFirm.h"

#include "core/screens/tests/vqePictureChecks.h"
#include "core/screens/tests/vqeScreensTesting.h"

#include "framework/dbcontrols/prmExtend.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/engines/tests/prmShippedLanguage.h"

#include "platform/toolkit/tkAppEvents.h"
#include "platform/toolkit/tkForms.h"

#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Each test gets the production firm with the rows a coupon points at already in it. The screens
// are made on the heap and stay with the application, so a test may stop at a failed ASSERT and
// leave its forms to TearDown.
class TWsitCouponsTest : public stftest::TstfProdFirmTest {
protected:
    // The ids are fixed because the tests name them outright: 601 is the department put on the
    // coupons, 1 and 2 are the sites whose names stand in the filter links, and 50 is the web user
    // who activates a coupon.
    void BeforeLogIn() override {
        stftest::TstfProdFirmTest::BeforeLogIn();
        Run("insert into \"Departments\" (\"ElmID\", \"ElmName\") values (601, 'الرياض')");
        Run("insert into \"WebSites\" (\"WsitID\", \"WsitName\") values (1, 'متجر الرياض'), (2, 'متجر جدة')");
        Run("insert into \"WebUsers\" (\"WusrID\", \"WusrEmail\", \"WusrName\") values (50, 'huda@example.com', 'هدى')");
    }
    void TearDown() override {
        // The loop takes the first form until the count reaches 0. Walking up an index would skip
        // forms, since the list gets shorter with each one freed. The forms go before the base's
        // TearDown, while the firm beneath them still stands.
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmEngines::Validator()->Clear();
        stftest::TstfProdFirmTest::TearDown();
    }
    // Closes the form as OK would and returns the messages shown meanwhile, not the result of
    // ValidateClose. An empty list therefore means that nothing was reported. The validator is
    // emptied before the close so that earlier errors do not join the new ones, and after it so
    // that the next check starts from nothing.
    template <class TForm> std::vector<std::string> Refusals(TForm& vForm) {
        Messages->Shown.clear();
        prmEngines::Validator()->Clear();
        (void)vForm.ValidateClose(mrOk);
        prmEngines::Validator()->Clear();
        return Messages->Shown;
    }
    // The form's links come back as plain controls, so the cast picks out those that are tool
    // links and passes over the rest. The order of the form is kept.
    static std::vector<std::string> Links(TprmExForm& vForm) {
        std::vector<std::string> captions;
        for (TControl* control : vForm.Links())
            if (auto* link = dynamic_cast<TToolLink*>(control)) captions.push_back(link->Caption());
        return captions;
    }
    // Reads one column down the grid, row 0 to RowCount() - 1. The column is a parameter, so the
    // same helper can list codes as well as names.
    static std::vector<std::string> Names(TWsitCouponsGrid& vGrid, TprmCustomColumn* vColumn) {
        std::vector<std::string> names;
        for (Integer row = 0; row < vGrid.RowCount(); ++row)
            names.push_back(vColumn->ReadRowValue<std::string>(row));
        return names;
    }
};

} // namespace

// The stages build on one another. The site coupon is the single inactive row of the list, the
// batch supplies its 1000 user coupons, and three of those are then renamed to give the filter
// links a second group. Changing a count or a date early on shifts the expectations further down.
TEST_F(TWsitCouponsTest, ASiteCouponIsTypedListedByItsStateAndUserCouponsAreMadeAndActivated) {
    // A new coupon: a code proposed, the name and the code required.
    auto* dialog = TprmForm::CreateAs<TEditWsitCouponForm>();
    dialog->UpdateParams(prmClasses::MakeParams());
    // The first argument is the site and the second the coupon, with 0 for a new one. The same
    // call with the saved id reads the coupon back further down.
    dialog->LoadData(1, 0);
    EXPECT_EQ(dialog->CodeEdit.Text().size(), 12u) << dialog->CodeEdit.Text();
    dialog->CodeEdit.SetText("");
    // Both errors arrive in a single message joined by a carriage return, so the expected list has
    // one element, not two. The name was never typed, and the proposed code was emptied just
    // above.
    EXPECT_EQ(Refusals(*dialog), std::vector<std::string>{prmLangs::_("يجب ادخال اسم") + "\r" + prmLangs::_("يجب ادخال رمز")});
    dialog->CodeEdit.SetText("RMD-2027");
    dialog->NameEdit.SetText("كوبون رمضان");
    dialog->DepartmentsEdit.SetData(601);
    dialog->DiscountRateEdit.SetText("15.5");
    // Both days lie in the past on purpose: the list below must count this coupon as inactive, and
    // an end day still to come would move it to the active ones.
    dialog->FromDateEdit.SetAsDate(rtl::EncodeDate(2020, 1, 1));
    dialog->ToDateEdit.SetAsDate(rtl::EncodeDate(2020, 12, 31));
    EXPECT_EQ(Refusals(*dialog), std::vector<std::string>{});
    const Integer id = dialog->SaveData();
    ASSERT_NE(id, 0);
    // concat_ws leaves out null columns instead of writing an empty place, so a value that was not
    // stored shortens the string and fails the comparison. The closing t says that the coupon has
    // no user.
    EXPECT_EQ(Read("select concat_ws('|', \"WcopSite\", \"WcopCode\", \"WcopName\", \"WcopDepartment\", "
                   "\"WcopDiscountRate\", \"WcopFromDate\"::date, \"WcopUser\" is null) from \"WsitCoupons\" where "
                   "\"WcopID\" = " + std::to_string(id)),
              "1|RMD-2027|كوبون رمضان|601|15.5000|2020-01-01|t");
    // The dialog is freed and a second one made, so the values read next come from the database
    // and not from boxes still filled in.
    Application()->FreeForm(dialog);
    auto* again = TprmForm::CreateAs<TEditWsitCouponForm>();
    again->UpdateParams(prmClasses::MakeParams());
    again->LoadData(1, id);
    EXPECT_EQ(again->NameEdit.Text(), "كوبون رمضان");
    EXPECT_EQ(again->DepartmentsEdit.Data(), 601);
    // The rate is stored as 15.5000 but shown without its trailing zeros.
    EXPECT_EQ(again->DiscountRateEdit.Text(), "15.5");
    Application()->FreeForm(again);

    // A batch: 1 to 1000, the name and a rate required, every code its own.
    auto* batch = TprmForm::CreateAs<TEditUserCouponsForm>();
    batch->UpdateParams(prmClasses::MakeParams());
    batch->SetSite(1);
    EXPECT_EQ(batch->CountEdit.Position(), 1);
    EXPECT_EQ(Refusals(*batch), std::vector<std::string>{prmLangs::_("يجب ادخال اسم") + "\r" + prmLangs::_("يجب ادخال حسم")});
    // The box pulls a count outside 1 to 1000 to the nearer end instead of refusing it: 5000
    // becomes 1000 and 0 becomes 1.
    batch->CountEdit.SetPosition(5000);
    EXPECT_EQ(batch->CountEdit.Position(), 1000);
    batch->CountEdit.SetPosition(0);
    EXPECT_EQ(batch->CountEdit.Position(), 1);
    batch->CountEdit.SetPosition(1000);
    batch->NameEdit.SetText("كوبون رمضان");
    batch->DepartmentsEdit.SetData(601);
    batch->DiscountRateEdit.SetText("10");
    batch->SaveData();
    // The three figures are the coupons made, the different codes among them and the length of the
    // shortest code. 1000|1000|12 thus proves that no code occurs twice and that none is shorter
    // than 12 characters.
    EXPECT_EQ(Read("select count(*) || '|' || count(distinct \"WcopCode\") || '|' || min(length(\"WcopCode\")) from "
                   "\"WsitCoupons\" where \"WcopForUser\""),
              "1000|1000|12");
    Application()->FreeForm(batch);

    // The site's list: all, active, inactive (never a user coupon), for users.
    auto* list = TprmForm::CreateAs<TWsitCouponsForm>();
    list->UpdateParams(prmClasses::MakeParams());
    list->SetWebSite(1);
    // Sets the choice of the list, reads it again and returns the number of rows. The later checks
    // of names and colours look at whatever the last call left in the grid, so their place after
    // it matters.
    const auto shown = [&](Integer vChoice) {
        list->ShowBox.SetItemIndex(vChoice);
        list->Reload();
        return list->CouponsGrid.RowCount();
    };
    // The 1000 coupons of the batch and the one site coupon.
    EXPECT_EQ(shown(0), 1001);
    EXPECT_EQ(shown(1), 0) << "the site coupon's days are past; no user coupon is activated yet";
    EXPECT_EQ(shown(2), 1);
    EXPECT_EQ(Names(list->CouponsGrid, list->CodeCol), std::vector<std::string>{"RMD-2027"});
    EXPECT_EQ(list->CouponsGrid.Columns()->GetRows(0)->FontColor(), WsitCoupons::InactiveColor);
    EXPECT_EQ(shown(3), 1000);
    EXPECT_EQ(list->CouponsGrid.Columns()->GetRows(0)->FontColor(), WsitCoupons::UserCouponColor);
    // Back to the choice that lists everything. With the user coupons still chosen, the site
    // coupon could not be found by the filter below, which takes effect without a call of Reload.
    list->ShowBox.SetItemIndex(0);
    // With its dash: a user coupon's random code of letters and digits may
    // hold "RMD" (about one run in 25 of 1000 codes), never "RMD-".
    list->FilterEdit.SetText("RMD-");
    EXPECT_EQ(list->CouponsGrid.RowCount(), 1) << "name and code hold the text";
    Application()->FreeForm(list);

    // The user coupons: their filter link, an activation refused without a
    // web user, then made.
    Run("update \"WsitCoupons\" set \"WcopName\" = 'هدية', \"WcopSite\" = 2 where \"WcopID\" in (select \"WcopID\" "
        "from \"WsitCoupons\" where \"WcopForUser\" order by \"WcopID\" limit 3)");
    auto* users = TprmForm::CreateAs<TWsitUserCouponsForm>();
    users->UpdateParams(prmClasses::MakeParams());
    users->Show();
    // Several rounds, because handling one message or idle step may queue another. The rows and
    // the links are read after these have run.
    for (int i = 0; i < 5; ++i) {
        Application()->ProcessMessages();
        tkAppEvents::Idle();
    }
    EXPECT_EQ(users->CouponsGrid.RowCount(), 1000);
    const std::vector<std::string> links = Links(*users);
    // A link's caption gives the number of coupons, their name and their site. Of the 1000 coupons
    // three were renamed and moved to site 2, so 997 remain under the first name.
    EXPECT_NE(std::find(links.begin(), links.end(), "997 – كوبون رمضان [متجر الرياض]"), links.end())
        << ::testing::PrintToString(links);
    EXPECT_NE(std::find(links.begin(), links.end(), "3 – هدية [متجر جدة]"), links.end());
    EXPECT_EQ(users->UserCoupons(), (std::vector<std::string>{"كوبون رمضان", "هدية"}));
    // The index counts into the names returned by UserCoupons, so 1 is the second name, which
    // three coupons bear.
    users->FilterLinkClick(1);
    EXPECT_EQ(users->CouponsGrid.RowCount(), 3);
    // There are two names, so index 9 matches none. The filter is then emptied rather than left on
    // the name chosen before.
    users->FilterLinkClick(9);
    EXPECT_EQ(users->FilterEdit.Text(), "");
    // The row's tag holds the coupon's id, which is what the activation dialog loads.
    const Integer coupon = static_cast<Integer>(users->CouponsGrid.Columns()->GetRowsTag(0));
    auto* activate = TprmForm::CreateAs<TActivateCouponsForm>();
    activate->UpdateParams(prmClasses::MakeParams());
    ASSERT_TRUE(activate->LoadData(coupon));
    EXPECT_EQ(activate->CodeEdit.Text().size(), 12u);
    // The code is shown but cannot be typed over. What the user has to give is the web user, whose
    // absence is the single refusal below.
    EXPECT_TRUE(activate->CodeEdit.ReadOnly());
    EXPECT_EQ(Refusals(*activate), std::vector<std::string>{prmLangs::_("يجب ادخال المستخدم")});
    activate->UserEdit.SetData(50);
    EXPECT_EQ(Refusals(*activate), std::vector<std::string>{});
    activate->SaveData();
    // The activation is a row of its own in UserCoupons that names the coupon, the web user 50 and
    // an application session.
    EXPECT_EQ(Read("select concat_ws('|', \"UcopUser\", \"UcopAppSession\" is not null) from \"UserCoupons\" where "
                   "\"UcopCoupon\" = " + std::to_string(coupon)),
              "50|t");
    // Without a coupon or a site both calls return false. No answer to a dialog is prepared here.
    EXPECT_FALSE(WsitCoupons::DoActivateCoupon(0));
    EXPECT_FALSE(WsitCoupons::DoEditWsitCoupon(0, 0));
}

// Draws the three screens once in each language, with the window direction taken from the language
// in use.
TEST_F(TWsitCouponsTest, TheCouponsScreensReadInTheLanguagesDirection) {
    // The id is given rather than left to the database, because the activation dialog below loads
    // coupon 3 by number.
    Run("insert into \"WsitCoupons\" (\"WcopID\", \"WcopSite\", \"WcopCode\", \"WcopName\", \"WcopForUser\", "
        "\"WcopDepartment\") values (3, 1, 'A1B2C3D4E5F6', 'كوبون رمضان', true, 601)");
    kvtest::TempDir dir;
    for (const char* language : {"Arabic", "English"}) {
        SCOPED_TRACE(language);
        // The language is held by this object for one pass of the loop. The forms have to be made,
        // and the expected captions looked up, while it lives.
        prmlangtest::TShippedLanguage shipped(language);
        const bool rtl = prmLangs::LangIsRTL();
        Application()->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
        const std::string suffix = rtl ? "-ar.png" : "-en.png";
        auto* users = TprmForm::CreateAs<TWsitUserCouponsForm>();
        users->UpdateParams(prmClasses::MakeParams());
        // No rounds of messages are run here as in the test above, so the rows and the links are
        // asked for directly before the picture.
        users->Reload();
        users->BuildLinks();
        vqetest::SaveShownPicture(*users, dir, "WsitUserCoupons" + suffix, Application()->BiDiMode(),
                                  prmLangs::_("تفعيل قسائم"));
        Application()->FreeForm(users);
        auto* activate = TprmForm::CreateAs<TActivateCouponsForm>();
        activate->UpdateParams(prmClasses::MakeParams());
        ASSERT_TRUE(activate->LoadData(3));
        vqetest::SaveShownPicture(*activate, dir, "ActivateCoupons" + suffix, Application()->BiDiMode(),
                                  prmLangs::_("قسيمه"));
        Application()->FreeForm(activate);
        auto* list = TprmForm::CreateAs<TWsitCouponsForm>();
        list->UpdateParams(prmClasses::MakeParams());
        list->SetWebSite(1);
        list->Reload();
        list->BuildLinks();
        vqetest::SaveShownPicture(*list, dir, "WsitCoupons" + suffix, Application()->BiDiMode(),
                                  prmLangs::_("متجر الكتروني"));
        Application()->FreeForm(list);
    }
    // The application outlives the test, so the direction is set back to right to left for
    // whatever runs next.
    Application()->SetBiDiMode(bdRightToLeft);
}
