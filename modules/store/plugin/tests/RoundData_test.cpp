// The data roll-over on the production firm (modules/store/tests/
// stfProdFirm.h): the target's name, the refusals before anything runs,
// a roll-over into a new database that then stands in the recent
// connections, and the dialog pictured in Arabic and English.
#include "modules/store/plugin/RoundData.h"
#include "modules/store/tests/stfProdFirm.h"

#include "core/screens/tests/vqePictureChecks.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesRecent.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/engines/tests/prmShippedLanguage.h"
#include "framework/sql/prmSQL.h"

#include "base/db/kvcConnections.h"

#include "platform/toolkit/tkAppEvents.h"
#include "platform/toolkit/tkForms.h"

#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class TRoundDataTest : public stftest::TstfProdFirmTest {
protected:
    void TearDown() override {
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmEngines::Validator()->Clear();
        for (const std::string& made : Made)
            Session->DB()->DropDatabase(made, false);
        prmEngines::RecentItems()->Clear();
        stftest::TstfProdFirmTest::TearDown();
    }
    TRoundDataForm* Open() {
        auto* form = TprmForm::CreateAs<TRoundDataForm>();
        form->UpdateParams(prmClasses::MakeParams());
        return form;
    }
    // The databases named after the firm, as a roll-over names its target;
    // other programs' databases come and go in the same cluster meanwhile.
    std::string Databases() {
        return Sql("select count(*) from pg_database where left(datname, length(" +
                   prmSQL::SQLStr(Session->DatabaseName()).str() + ")) = " +
                   prmSQL::SQLStr(Session->DatabaseName()).str());
    }

    std::vector<std::string> Made;
};

} // namespace

TEST_F(TRoundDataTest, TheTargetIsANewPlainNameAndAnythingElseIsRefusedBeforeTheScriptor) {
    const std::string firm = Session->DatabaseName();
    EXPECT_EQ(RoundData::TargetName(*Session, "  "), firm + "_round");
    Made.push_back(firm + "_round");
    Session->DB()->CreateDatabase(firm + "_round", false);
    EXPECT_EQ(RoundData::TargetName(*Session, ""), firm + "_round1") << "the name taken";
    EXPECT_EQ(RoundData::TargetName(*Session, " " + firm + "_round "), firm + "_round1");

    const Integer recents = prmEngines::RecentItems()->Count();
    TRoundDataForm* form = Open();
    // No profit-and-loss account: said on its box, the dialog stays.
    Messages->Shown.clear();
    EXPECT_FALSE(form->ValidateClose(mrOk));
    EXPECT_EQ(Messages->Shown, std::vector<std::string>{prmLangs::_("accounts->msgEmptyAccount")});
    prmEngines::Validator()->Clear();
    form->AccProfitLossEdit.SetData(581);
    Messages->Shown.clear();
    EXPECT_TRUE(form->ValidateClose(mrOk));
    prmEngines::Validator()->Clear();

    // A name that would change the statement is refused; nothing runs.
    const std::string before = Databases();
    form->NameEdit.SetText("x\"; drop database y; --");
    Messages->Shown.clear();
    EXPECT_EQ(form->RoundDB(), "");
    EXPECT_EQ(Messages->Shown, std::vector<std::string>{prmLangs::_("default->msgInvalidName")});
    EXPECT_EQ(Databases(), before);
    EXPECT_EQ(Sql("select count(*) from pg_database where datname like 'x%'"), "0");
    EXPECT_EQ(prmEngines::RecentItems()->Count(), recents);
}

TEST_F(TRoundDataTest, TheDataRollsOverIntoTheNewDatabaseWhichJoinsTheRecentConnections) {
    const std::string firm = Session->DatabaseName();
    TRoundDataForm* form = Open();
    form->AccProfitLossEdit.SetData(581);
    form->SortCategoryChk.SetChecked(true);
    Made.push_back(firm + "_round");
    EXPECT_EQ(form->RoundDB(), firm + "_round");
    EXPECT_EQ(Sql("select count(*) from pg_database where datname = '" + firm + "_round'"), "1");
    TprmRecentItems* recents = prmEngines::RecentItems();
    ASSERT_GE(recents->Count(), 1);
    const TprmRecentItem& made = *recents->Items(0);
    EXPECT_EQ(made.Data(), firm + "_round");
    if (!made.Pass().empty()) {
        EXPECT_EQ(made.StoredPass().find(made.Pass()), std::string::npos) << "enciphered";
    }
    form->Show();
    form->Close();
    Application()->ProcessMessages();

    // The look-ups come back for the user; the dialog pictured.
    kvtest::TempDir dir;
    for (const char* language : {"Arabic", "English"}) {
        SCOPED_TRACE(language);
        prmlangtest::TShippedLanguage shipped(language);
        const bool rtl = prmLangs::LangIsRTL();
        Application()->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
        TRoundDataForm* shown = Open();
        shown->Show();
        tkAppEvents::Idle();
        vqetest::SaveShownPicture(*shown, dir, std::string("RoundData") + (rtl ? "-ar.png" : "-en.png"),
                                  Application()->BiDiMode(), prmLangs::_("تدوير البيانات"));
        EXPECT_EQ(shown->AccProfitLossEdit.Data(), 581);
        Application()->FreeForm(shown);
    }
    Application()->SetBiDiMode(bdRightToLeft);
}
