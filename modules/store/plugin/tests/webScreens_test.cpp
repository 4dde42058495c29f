// The web shop's screens on the production firm (modules/store/tests/
// stfProdFirm.h): the store and dashboard options, the web user card and
// its links (also for a clerk without their rights), the groups of one
// user, the addresses, the country group card and the material countries;
// every screen pictured in Arabic and English.
#include "modules/store/plugin/WebOptions.h"
#include "modules/store/plugin/dashOptions.h"
#include "modules/store/plugin/webCountries.h"
#include "modules/store/plugin/webUsers.h"
#include "modules/store/stfClasses.h"
#include "modules/store/tests/stfProdFirm.h"

#include "core/screens/tests/vqePictureChecks.h"
#include "core/screens/tests/vqeScreensTesting.h"
#include "core/screens/vqeSelectData.h"

#include "framework/dbcontrols/prmExtend.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmLangs.h"
#include "framework/engines/tests/prmShippedLanguage.h"
#include "framework/grids/prmGrids.h"

#include "platform/toolkit/tkAppEvents.h"
#include "platform/toolkit/tkForms.h"

#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Adds the web shop's rows to the production firm. The rows are chosen for their edge cases, and
// the tests below count on their IDs, so a changed row usually means a changed expectation.
class TwebScreensTest : public stftest::TstfProdFirmTest {
protected:
    void BeforeLogIn() override {
        stftest::TstfProdFirmTest::BeforeLogIn();
        // Descriptors of accounts for the e-mail (60), the phone (61) and the postal code (62).
        // Which one plays which part is decided by the TwebSettings that a test saves.
        Run("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\", \"DscTypeName\", \"DscSubTypeName\", "
            "\"DscGuids\") values (60, 'البريد', 0, 'Text', '', '{Accounts}'), (61, 'الهاتف', 0, 'Text', '', "
            "'{Accounts}'), (62, 'الرمز البريدي', 0, 'Text', '', '{Accounts}')");
        // Account 501 carries the e-mail of web user 50, which is the match the linking test looks
        // for.
        Run("insert into \"DscData\" (\"DscdGuid\", \"DscdVersion\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", "
            "\"DscdValue\") values ('Elements', 0, 501, 0, 60, 'huda@example.com')");
        Run("insert into \"WusrClasses\" (\"WuscsID\", \"WuscsName\", \"WuscsCode\", \"WuscsDiscountRate\") values "
            "(1, 'ذهبي', 'GOLD', 12.5)");
        // User 50 is unconfirmed and has an account's e-mail, 51 is confirmed and so cannot be
        // deleted, and 52 has no e-mail. 52 is also the highest ID, the one the user card opens
        // on.
        Run("insert into \"WebUsers\" (\"WusrID\", \"WusrEmail\", \"WusrName\", \"WusrIsConfirmed\") values (50, "
            "'huda@example.com', 'هدى', false), (51, 'omar@example.com', 'عمر الفاروق', true), (52, '', 'أحمد بلا "
            "بريد', false)");
        // The three states a group's list can be in: with a member, an empty array and null.
        Run("insert into \"WbusGroups\" (\"WugpID\", \"WugpName\", \"WugpItems\") values (1, 'الذهبية', '{51}'), (2, "
            "'الفضية', '{}'), (3, 'البرونزية', null)");
        Run("insert into \"WebCountries\" (\"WbcnID\", \"WbcnName\", \"WbcnCode\") values (1, 'السعودية', 'SA'), (2, "
            "'مصر', 'EG')");
        Run("insert into \"WbcnGroups\" (\"WcgpID\", \"WcgpName\", \"WcgpItems\") values (1, 'الخليج', '{1}'), (2, "
            "'الشام', '{}')");
        // Address 1 holds a proper JSON object. Address 2 holds text that is no JSON, and address
        // 3 holds valid JSON that is an array and has no country, so the reader meets both ways of
        // not getting an object.
        Run("insert into \"WusrAddresses\" (\"WusadID\", \"WusadUser\", \"WusadName\", \"WusadUserName\", "
            "\"WusadWebCountry\", \"WusadData\") values (1, 51, 'البيت', 'عمر', 1, '{\"WusadState\":\"الرياض\",\"Wusad"
            "Phone\":\"0550000001\",\"WusadAddress\":\"حي النخيل\",\"WusadIsBusiness\":true,\"WusadIDNumber\":\"1010"
            "\"}'), (2, 52, 'العمل', 'أحمد', 2, 'ليس JSON'), (3, 51, 'المكتب', 'عمر', null, '[1,2]')");
        Run("insert into \"WebSites\" (\"WsitID\", \"WsitName\") values (1, 'متجر الرياض'), (2, 'متجر جدة')");
        // Site 1 has one row, material 3 in group 1. Site 2 has none, so switching between them
        // shows whether rows leak from one to the other.
        Run("insert into \"WsitMatCountries\" (\"WsmcSite\", \"WsmcMaterial\", \"WsmcGroup\") values (1, 3, 1)");
    }
    void TearDown() override {
        // Frees the first form until none is left, since the list shrinks with each one; an index
        // counting up would skip forms. It also clears what a failed ASSERT left open, and it
        // comes before the base's TearDown so that no form outlives what that takes down.
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        stftest::TstfProdFirmTest::TearDown();
    }
    // The captions of the links in their order, already in the shown language. Controls that are
    // no TToolLink are left out. The overload below does the same for the card forms, which have
    // another base class.
    static std::vector<std::string> Links(TprmExForm& vForm) {
        std::vector<std::string> captions;
        for (TControl* control : vForm.Links())
            if (auto* link = dynamic_cast<TToolLink*>(control)) captions.push_back(link->Caption());
        return captions;
    }
    static std::vector<std::string> Links(TExDBForm& vForm) {
        std::vector<std::string> captions;
        for (TControl* control : vForm.Links())
            if (auto* link = dynamic_cast<TToolLink*>(control)) captions.push_back(link->Caption());
        return captions;
    }
    // Several rounds, because handling a message or the idle work can queue more of the same; one
    // pass could stop with links or data not yet brought up to date.
    static void Settle() {
        for (int i = 0; i < 5; ++i) {
            Application()->ProcessMessages();
            tkAppEvents::Idle();
        }
    }
    // Opens a form with empty parameters and does not show it. The pointer is not the caller's to
    // delete: the form goes through Application()->FreeForm, in the test or in TearDown.
    template <class TForm> TForm* Open() {
        auto* form = TprmForm::CreateAs<TForm>();
        form->UpdateParams(prmClasses::MakeParams());
        return form;
    }
    // The raw stored text of an option, used to explain a failed check. The options are read under
    // user 0, not under the user logged in.
    std::string Stored(const char* vName) { return TvqeUserOptions(*Session).GetUserAsString(0, vName); }
    // Reads a column from top to bottom as the grid holds it, so comparing it with a list checks
    // the number and order of the rows too.
    static std::vector<std::string> Column(TprmCustomGrid& vGrid, TprmCustomColumn* vColumn) {
        std::vector<std::string> values;
        for (Integer row = 0; row < vGrid.RowCount(); ++row)
            values.push_back(vColumn->ReadRowValue<std::string>(row));
        return values;
    }
};

} // namespace

TEST_F(TwebScreensTest, TheOptionsStoreAClearedLookUpAsZeroAndKeepWhatTheyDoNotShow) {
    {
        // Saved and destroyed inside its own block, so the form opened next can only know these
        // values from the store.
        const std::unique_ptr<TwebSettings> settings = rtl::New<TwebSettings>();
        settings->SetAccParent(510);
        settings->SetDscAccEmail(60);
        settings->SetDscAccPostCode(62);
        settings->SetDscBilCoupon(45);
        settings->SetWorldAPIKey("k-7f3a9c");
        settings->Save();
    }
    auto* options = Open<TWebOptionsForm>();
    options->LoadData();
    EXPECT_EQ(options->AccParentEdit.Data(), 510);
    EXPECT_EQ(options->DscAccEmailEdit.Data(), 60);
    EXPECT_EQ(options->DscBilCouponEdit.Data(), 45);
    EXPECT_FALSE(options->WorldAPIKeyEdit.Visible()) << "the key is never shown";
    EXPECT_TRUE(options->WorldAPIURLEdit.Visible()) << "the address is set here";
    EXPECT_EQ(options->WorldAPIURLEdit.Text(), "");
    // The blanks at both ends are deliberate: the address is expected back without them.
    options->WorldAPIURLEdit.SetText("  https://world.example:8443/api/world ");
    // 60 was stored before, so the 0 read back below proves that a cleared field is written, and
    // not taken for "unchanged" and left at 60.
    options->DscAccEmailEdit.SetData(0);
    options->DscAccPhoneEdit.SetData(61);
    options->SaveData();
    Application()->FreeForm(options);
    // A new object, so that the values come from the store and not from the form or from the
    // settings saved at the start.
    const std::unique_ptr<TwebSettings> saved = rtl::New<TwebSettings>();
    EXPECT_EQ(saved->DscAccEmail(), 0) << Stored("WebSettings");
    EXPECT_EQ(saved->DscAccPhone(), 61);
    EXPECT_EQ(saved->AccParent(), 510);
    EXPECT_EQ(saved->DscAccPostCode(), 62) << "no control: kept as stored";
    EXPECT_EQ(saved->WorldAPIKey(), "k-7f3a9c") << "hidden: written back unchanged";
    EXPECT_EQ(saved->WorldAPIURL(), "https://world.example:8443/api/world");

    // Nothing was stored for the dashboard yet, hence the 0 at first. The 12 is read through a
    // second form, because the first one's control would show it even if SaveData had stored
    // nothing.
    auto* dash = Open<TdashOptionsForm>();
    dash->LoadData();
    EXPECT_EQ(dash->AcgEdit.Data(), 0);
    dash->AcgEdit.SetData(12);
    dash->SaveData();
    Application()->FreeForm(dash);
    auto* again = Open<TdashOptionsForm>();
    again->LoadData();
    EXPECT_EQ(again->AcgEdit.Data(), 12) << Stored("dashSettings");
}

// The steps build on each other: the account moved to 502 in the linking step is what the
// synchronising step finds, and the user added by e-mail is the one deleted later. Messages stands
// in for the message boxes: Inputs is the text typed, Answer the button pressed, and Shown
// collects the questions asked.
TEST_F(TwebScreensTest, TheUserCardLinksAddsDeletesAndMakesAdminsThroughItsLinks) {
    auto* card = Open<TwebUsersCardForm>();
    card->Show();
    Settle();
    EXPECT_EQ(card->ID(), 52) << "it opens on the last user";
    card->SetID(50);
    ASSERT_EQ(card->ID(), 50);
    Settle();
    EXPECT_TRUE(card->ReadOnly()) << "changes are the links'";
    const std::vector<std::string> links = Links(*card);
    // Each caption is searched for on its own, not compared as a full list, since the base form
    // adds a link too.
    for (const char* caption :
         {"الحساب", "الفئه", "تزامن الحسابات", "المجموعات", "ربط حساب", "اضافه حساب", "حذف حساب", "تفعيل مدير"}) {
        SCOPED_TRACE(caption);
        EXPECT_NE(std::find(links.begin(), links.end(), prmLangs::_(caption)), links.end());
    }

    // Linking: the account whose e-mail descriptor holds the user's e-mail;
    // nothing once the user has one.
    {
        // Linking needs this setting: it tells which descriptor of an account holds the e-mail.
        const std::unique_ptr<TwebSettings> settings = rtl::New<TwebSettings>();
        settings->SetDscAccEmail(60);
        settings->Save();
    }
    card->LinkAccountClick();
    EXPECT_EQ(card->AccEdit.Data(), 501);
    EXPECT_EQ(Read("select \"WusrAccount\" from \"WebUsers\" where \"WusrID\" = 50"), "501");
    // The e-mail now belongs to account 502. A second linking that searched again would write 502,
    // so the 501 that stays shows that a user who has an account is left alone.
    Run("update \"DscData\" set \"DscdID\" = 502 where \"DscdDescriptor\" = 60");
    card->LinkAccountClick();
    EXPECT_EQ(Read("select \"WusrAccount\" from \"WebUsers\" where \"WusrID\" = 50"), "501");

    // The class from the record chooser, as the user picks it; a cancel keeps it.
    vqetest::OnShownDialog<TvqeSelectDataForm>([](TvqeSelectDataForm& vChooser) {
        // The row's place in the list is not its ID, so the class with ID 1 is looked up before
        // its row is made current.
        const std::vector<TvqeIDName> rows = vChooser.Rows();
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].ID == 1) vChooser.Grid().SetCurRow(static_cast<Integer>(i));
        vChooser.SetModalResult(mrOk);
    });
    card->WusrClassClick();
    EXPECT_EQ(card->WusrClassesEdit.Data(), 1);
    vqetest::OnShownDialog<TvqeSelectDataForm>([](TvqeSelectDataForm& vChooser) { vChooser.SetModalResult(mrCancel); });
    card->WusrClassClick();
    EXPECT_EQ(Read("select \"WusrClass\" from \"WebUsers\" where \"WusrID\" = 50"), "1");

    // A new user by e-mail: the card moves to it.
    Messages->Inputs = {"سارة@example.com"};
    Messages->Answer = 1; // OK
    card->AddWebUserClick();
    // Back to the answer with which the delete warning and the administrator's questions below go
    // through; left at 1, those steps would depend on how they treat OK.
    Messages->Answer = 6;
    const std::string sara = Read("select \"WusrID\" from \"WebUsers\" where \"WusrEmail\" = 'سارة@example.com'");
    // Stops here when no user was made, since the text is turned into a number below and
    // std::stoll throws on an empty string.
    ASSERT_FALSE(sara.empty());
    EXPECT_EQ(std::to_string(card->ID()), sara);
    EXPECT_EQ(card->EmailEdit.Text(), "سارة@example.com");

    // A confirmed user is never deleted; an unconfirmed one is, after the warning.
    card->SetID(51);
    ASSERT_EQ(card->ID(), 51);
    // Emptied so that the list holds only what this step asks; an empty list afterwards means the
    // confirmed user was refused before any question.
    Messages->Shown.clear();
    card->DeleteWebUserClick();
    EXPECT_EQ(Messages->Shown, std::vector<std::string>{}) << "not even asked";
    EXPECT_EQ(Read("select count(*) from \"WebUsers\" where \"WusrID\" = 51"), "1");
    card->SetID(std::stoll(sara));
    ASSERT_EQ(card->ID(), std::stoll(sara));
    // The user just added was never confirmed, so this time the warning comes and the row goes.
    card->DeleteWebUserClick();
    Settle();
    EXPECT_EQ(Messages->Shown, std::vector<std::string>{prmLangs::_("msgDelete")});
    EXPECT_EQ(Read("select count(*) from \"WebUsers\" where \"WusrID\" = " + sara), "0");
    EXPECT_NE(std::to_string(card->ID()), sara) << "moved away from the deleted user";

    // The administrator's mark, flipped after its question.
    card->SetID(52);
    ASSERT_EQ(card->ID(), 52);
    Messages->Shown.clear();
    card->MakeAdminClick();
    EXPECT_EQ(Messages->Shown, std::vector<std::string>{prmLangs::_("Syncplug->msgMakeAdmin")});
    EXPECT_TRUE(card->AdminChk.Checked());
    // The second click takes the mark away again and asks the other question. Shown was not
    // cleared in between, which is why only its last entry is compared.
    card->MakeAdminClick();
    EXPECT_EQ(Messages->Shown.back(), prmLangs::_("Syncplug->msgRemoveAdmin"));
    EXPECT_EQ(Read("select \"WusrIsAdmin\" from \"WebUsers\" where \"WusrID\" = 52"), "f");
    // The mark is off at this point, so a refusal that was ignored would read "t".
    Messages->Answer = 7; // No
    card->MakeAdminClick();
    EXPECT_EQ(Read("select \"WusrIsAdmin\" from \"WebUsers\" where \"WusrID\" = 52"), "f");
    Messages->Answer = 6;

    // The accounts synchronised: a web user for each account with an e-mail,
    // the card on the last record.
    card->SyncWebAccountsClick();
    Settle();
    EXPECT_EQ(Read("select count(*) from \"WebUsers\" where \"WusrAccount\" = 502"), "1");
    EXPECT_EQ(std::to_string(card->ID()), Read("select max(\"WusrID\") from \"WebUsers\""));
    Application()->FreeForm(card);

    // A clerk without the rights: the two links alone, and the guarded ones do nothing.
    AddUser("clerk", "[{\"Name\":\"SyncWebAccounts\",\"Security\":0},{\"Name\":\"EditWebUserGroups\",\"Security\":0},"
                     "{\"Name\":\"LinkAccount\",\"Security\":0},{\"Name\":\"AddWebUser\",\"Security\":0},{\"Name\":"
                     "\"DeleteWebUser\",\"Security\":0},{\"Name\":\"MakeAdmin\",\"Security\":2}]");
    LogInAlone("clerk");
    auto* clerks = Open<TwebUsersCardForm>();
    clerks->Show();
    Settle();
    clerks->SetID(52);
    ASSERT_EQ(clerks->ID(), 52);
    Settle();
    std::vector<std::string> shown = Links(*clerks);
    // Taken out because the list is compared exactly here: a link too many matters as much as one
    // missing.
    std::erase(shown, std::string(TExDBForm::FindLinkCaption)); // the base's
    EXPECT_EQ(shown,
              (std::vector<std::string>{prmLangs::_("الحساب"), prmLangs::_("الفئه"), prmLangs::_("تفعيل مدير")}));
    const std::string users = Read("select count(*) from \"WebUsers\"");
    // A valid address and an OK are supplied, so that the unchanged count is due to the missing
    // right and not to an input left empty or cancelled.
    Messages->Inputs = {"nour@example.com"};
    Messages->Answer = 1;
    clerks->AddWebUserClick();
    EXPECT_EQ(Read("select count(*) from \"WebUsers\""), users);
}

TEST_F(TwebScreensTest, AUsersGroupsAreWrittenOnceEachAndAllOrNone) {
    auto* groups = Open<TWebEditUserGroupsForm>();
    // The ticks in the order of the list, which here is that of the group IDs 1, 2 and 3.
    const auto ticks = [&] {
        std::vector<bool> ticked;
        for (Integer i = 0; i < groups->GroupsList.Items()->Count(); ++i)
            ticked.push_back(groups->GroupsList.Items()->Items(i)->Checked());
        return ticked;
    };
    // The same form is loaded again for one user after another; each load must replace the ticks
    // of the user before.
    groups->LoadItems(50);
    EXPECT_EQ(ticks(), (std::vector<bool>{false, false, false})) << "a user of no group, an empty and a null array";
    EXPECT_EQ(groups->ElmEdit.Data(), 50);
    groups->LoadItems(51);
    EXPECT_EQ(ticks(), (std::vector<bool>{true, false, false}));

    // Group 2 ticked, saved twice: the user is in it once.
    groups->LoadItems(50);
    groups->GroupsList.Items()->Items(1)->SetChecked(true);
    groups->SaveElmGroups();
    // The second save runs with the tick still set; one that appended without looking would leave
    // {50,50}.
    groups->SaveElmGroups();
    EXPECT_EQ(Read("select \"WugpItems\"::text from \"WbusGroups\" where \"WugpID\" = 2"), "{50}");
    groups->LoadItems(50);
    EXPECT_EQ(ticks(), (std::vector<bool>{false, true, false}));
    groups->GroupsList.Items()->Items(1)->SetChecked(false);
    groups->SaveElmGroups();
    // Removing the last member leaves an empty array, not null.
    EXPECT_EQ(Read("select \"WugpItems\"::text from \"WbusGroups\" where \"WugpID\" = 2"), "{}");

    // A group that refuses the user rolls back the groups written before it.
    Run("alter table \"WbusGroups\" add constraint \"NoHudaInBronze\" check (\"WugpID\" <> 3 or not (50 = "
        "any(coalesce(\"WugpItems\", '{}'))))");
    groups->LoadItems(50);
    // Groups 1 and 2 would accept the user and group 3 does not, so the save fails only after
    // there is something to undo.
    for (Integer i = 0; i < 3; ++i)
        groups->GroupsList.Items()->Items(i)->SetChecked(true);
    EXPECT_ANY_THROW(groups->SaveElmGroups());
    // All three lists are as before the save: without the rollback group 1 would hold 50 beside 51
    // and group 2 would hold 50. The "-" stands for null, so turning group 3's null into an empty
    // array would show as well.
    EXPECT_EQ(Sql("select string_agg(coalesce(\"WugpItems\"::text, '-'), ' ' order by \"WugpID\") from "
                  "\"WbusGroups\""),
              "{51} {} -");
    // User 0 is no user, and the call must answer false.
    EXPECT_FALSE(webUsers::DoEditWebUserGroups(0));
}

TEST_F(TwebScreensTest, AddressesCountryGroupsAndMaterialCountries) {
    // The addresses: "e-mail – name", the name alone without an e-mail,
    // nothing from data that is no JSON object.
    auto* addresses = Open<TWebUserAddressesForm>();
    addresses->Reload();
    TstfGrid& grid = addresses->webAddressesGrid;
    // The rows are addresses 2, 1 and 3, in this order for every column below, so the same
    // position always means the same address.
    EXPECT_EQ(Column(grid, addresses->UserCol),
              (std::vector<std::string>{"أحمد بلا بريد", "omar@example.com – عمر الفاروق",
                                        "omar@example.com – عمر الفاروق"}));
    EXPECT_EQ(Column(grid, addresses->NameCol), (std::vector<std::string>{"العمل", "البيت", "المكتب"}));
    EXPECT_EQ(Column(grid, addresses->CountryCol), (std::vector<std::string>{"مصر", "السعودية", ""}));
    // Only address 1 has data that can be read. The other two give empty cells, and their names
    // and countries, which are columns of their own in the table, still show.
    EXPECT_EQ(Column(grid, addresses->StateCol), (std::vector<std::string>{"", "الرياض", ""}));
    EXPECT_EQ(Column(grid, addresses->PhoneCol), (std::vector<std::string>{"", "0550000001", ""}));
    EXPECT_EQ(Column(grid, addresses->IDNumberCol), (std::vector<std::string>{"", "1010", ""}));
    EXPECT_TRUE(addresses->IsBusinessCol->ReadRowValue<bool>(1));
    EXPECT_FALSE(addresses->UserNameCol->Visible());
    // The tag is the user's ID, 51, and not the ID of the address, which is 1 in this row.
    EXPECT_EQ(grid.Columns()->GetRowsTag(1), 51);
    // A word from the street address inside the JSON text of address 1; it is in none of the
    // names.
    addresses->FilterEdit.SetText("النخيل");
    addresses->Reload();
    EXPECT_EQ(Column(grid, addresses->NameCol), (std::vector<std::string>{"البيت"})) << "the data's text is searched";
    // Both characters must be taken as plain text: a raw quote would break the statement and a raw
    // percent sign would match anything, while no address contains the pair.
    addresses->FilterEdit.SetText("'%");
    addresses->Reload();
    EXPECT_EQ(grid.RowCount(), 0);

    // The country group card keeps its ticked countries in WcgpItems.
    auto* groups = Open<TWbcnGroupsForm>();
    groups->Show();
    Settle();
    groups->SetID(1);
    ASSERT_EQ(groups->ID(), 1);
    EXPECT_EQ(groups->WcgpGrid.AsTagArray(), "{1}");
    // The card must be in edit mode before the grid is touched. Row 1 is the second country, ID 2,
    // whose tick turns {1} into {1,2}; the grid is marked as modified by hand because the tick is
    // set from code.
    groups->Edit();
    groups->WcgpGrid.SetActiveRow(1);
    groups->WcgpGrid.CheckedCol()->SetAsBoolean(true);
    groups->WcgpGrid.SetModified(true);
    groups->Post();
    EXPECT_EQ(Read("select \"WcgpItems\"::text from \"WbcnGroups\" where \"WcgpID\" = 1"), "{1,2}");

    // Material countries: read-only until a site is chosen, A → B → A shows
    // A's rows as they were left, closing keeps the edits.
    auto* countries = Open<TWebMatCountriesForm>();
    TWsitMatCountriesGrid& rows = countries->MatCountriesGrid;
    EXPECT_TRUE(rows.IsReadOnly());
    EXPECT_EQ(rows.RowCount(), 0);
    // Calls the change handler itself after setting the site, so the switch does not depend on
    // SetData raising the event.
    const auto site = [&](Integer vSite) {
        countries->WebSitesEdit.SetData(vSite);
        countries->WebSitesEditDataChanged();
    };
    site(1);
    EXPECT_FALSE(rows.IsReadOnly());
    ASSERT_EQ(rows.RowCount(), 1);
    rows.SetActiveRow(0);
    // Changed in the grid without any explicit save; the switches below must carry it.
    rows.WbcnGroupCol->SetDataInfo(2, "الشام");
    site(2);
    // Site 2 has no rows, so the group just entered for site 1 must not show here.
    EXPECT_EQ(rows.WbcnGroupCol->GetText(0), "");
    site(1);
    EXPECT_EQ(rows.WbcnGroupCol->GetText(0), "الشام");
    rows.SetActiveRow(0);
    // A second edit after coming back, with no switch after it, so that closing the form has to
    // keep it. The last value counts: had the earlier group 2 stayed, the query below would give
    // 3=2.
    rows.WbcnGroupCol->SetDataInfo(1, "الخليج");
    Application()->FreeForm(countries);
    EXPECT_EQ(Read("select string_agg(\"WsmcMaterial\" || '=' || \"WsmcGroup\", ' ') from \"WsitMatCountries\" "
                   "where \"WsmcSite\" = 1"),
              "3=1");
}

TEST_F(TwebScreensTest, TheScreensReadInTheLanguagesDirection) {
    kvtest::TempDir dir;
    for (const char* language : {"Arabic", "English"}) {
        SCOPED_TRACE(language);
        // Lives for one round of the loop, so the next language is loaded only after this one has
        // been put away. The direction is asked for after it, since it depends on the language
        // loaded.
        prmlangtest::TShippedLanguage shipped(language);
        const bool rtl = prmLangs::LangIsRTL();
        // Set before any form of this round is opened, so that they are all built in the direction
        // they are pictured in.
        Application()->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
        const std::string suffix = rtl ? "-ar.png" : "-en.png";
        // Frees the form after its picture, so a pointer passed in must not be used again.
        const auto picture = [&](TprmForm* vForm, const char* vName, const std::string& vCaption) {
            vqetest::SaveShownPicture(*vForm, dir, vName + suffix, Application()->BiDiMode(), vCaption);
            Application()->FreeForm(vForm);
        };
        auto* options = Open<TWebOptionsForm>();
        options->LoadData();
        options->PageControl.SetPageIndex(1);
        picture(options, "WebOptions", prmLangs::_("خيارات"));
        picture(Open<TdashOptionsForm>(), "dashOptions", prmLangs::_("خيارات"));
        auto* groups = Open<TWebEditUserGroupsForm>();
        groups->LoadItems(51);
        picture(groups, "WebEditUserGroups", prmLangs::_("مجموعات العناصر"));
        auto* addresses = Open<TWebUserAddressesForm>();
        addresses->Reload();
        addresses->BuildLinks();
        picture(addresses, "WebUserAddresses", prmLangs::_("عناوين المستخدمين"));
        // The list is built before the first pass, so all four cards are open at once and picture
        // frees them one by one. Each has a record with ID 1 from BeforeLogIn.
        for (auto [form, id, name, caption] : {std::tuple<TExDBForm*, Int64, const char*, const char*>{
                                                   Open<TwebUserClassesCardForm>(), 1, "webUserClasses", "الفئات"},
                                               {Open<TWbusGroupsForm>(), 1, "WbusGroups", "مجموعات المستخدمين"},
                                               {Open<TWebCountriesForm>(), 1, "WebCountries", "البلدان"},
                                               {Open<TWbcnGroupsForm>(), 1, "WbcnGroups", "مجموعات البلدان"}}) {
            form->Show();
            Settle();
            // Chosen after Show and Settle, because a card can move to a record of its own as it
            // opens, as the user card does with the last one.
            form->SetID(id);
            EXPECT_EQ(form->ID(), id);
            picture(form, name, prmLangs::_(caption));
        }
        auto* countries = Open<TWebMatCountriesForm>();
        countries->WebSitesEdit.SetData(1);
        countries->WebSitesEditDataChanged();
        countries->BuildLinks();
        picture(countries, "WebMatCountries", prmLangs::_("بلدان المواد"));
    }
    // Application outlives the test; without this the English round would leave it left to right
    // for the tests that follow in the same process.
    Application()->SetBiDiMode(bdRightToLeft);
}
