// The accounts card and the sub-accounts card on a logged-in session of a
// firm database of the test PostgreSQL: what a new account takes from its
// book, the "ElmLoad" notices of loads and deletes, the links that refuse a
// book or an unsaved record, the sub-account's department and proposed
// code, and both cards pictured in the two reading directions.
#include "modules/accounting/plugin/AccountsCard.h"
#include "modules/accounting/plugin/SubAccountsCard.h"
#include "modules/accounting/plugin/vqaSeeds.h"
#include "modules/accounting/plugin/tests/ledgerplugScreensTesting.h"

#include "core/screens/tests/vqePictureChecks.h"
#include "core/model/tests/vqeFirmDatabase.h"
#include "core/screens/vqeEditElmGroups.h"
#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"
#include "core/session/vqeSessions.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkForms.h"

#include "testing/kvScopedUserFolders.h"
#include "testing/kvTempDir.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Records every "ElmLoad" with its keys.
class TAcElmLoads : public IEventer {
public:
    // Turns a notice into one line, "ID|Guid|Name|Code|Parent", so that tests can compare it as
    // text. Other events and notices without parameters are passed over, and the flag argument is
    // left as it came.
    void ProcessEvent(const std::string& EventName, const std::shared_ptr<IMiscParams>& Params, bool&) override {
        if (EventName != "ElmLoad" || !Params) return;
        Seen.push_back(prmClasses::ParamAsString(Params->ItemOfName("ID")) + "|" +
                       prmClasses::ParamAsString(Params->ItemOfName("Guid")) + "|" +
                       prmClasses::ParamAsString(Params->ItemOfName("Name")) + "|" +
                       prmClasses::ParamAsString(Params->ItemOfName("Code")) + "|" +
                       prmClasses::ParamAsString(Params->ItemOfName("Parent")));
    }
    // Oldest first; it grows until a test clears it, so back() is the latest notice.
    std::vector<std::string> Seen;
};

// Currencies 1 dinar (the base) and 2 dollar; branch 5; department
// 2147483002 under its book; a sub-account group; the final account 20;
// book 10 "الذمم المدينة" of type credit, final 20, dollars, branch 5, the
// group, the department and the contact flag; book 11 the same without the
// contact flag and with no values at all.
class TAccountsCardTest : public lpptest::TScreensTest<vqetest::TScriptedBoxer> {
protected:
    // The rows book 10 points to go in before the book itself, and the listener joins last, after
    // the login, so notices sent during the set-up are not recorded.
    void SetUp() override {
        TScreensTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        vqetest::AddDepartments(*Admin);
        Exec("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurCode\", \"CurPartValue\", \"CurEqu\") values "
             "(1, 'دينار', 'IQD', 2, 1), (2, 'دولار', 'USD', 2, 1460)");
        Exec("insert into \"Branches\" (\"ElmID\", \"ElmName\") values (5, 'فرع البصرة')");
        Group = vqetest::AddElmGroup(*Admin, "ثانويات العملاء", "SubAccounts", "{}");
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"AccIsFinal\") values "
             "(20, 'الميزانية العمومية', '9', false, true)");
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"AccType\", "
             "\"AccFinal\", \"AccCurID\", \"AccBrnID\", \"AccSbaGroup\", \"ElmDepartment\", \"AccIsContact\") values "
             "(10, 'الذمم المدينة', '12', true, 2, 20, 2, 5, " +
             std::to_string(Group) + ", 2147483002, true), (11, 'حسابات متفرقة', '13', true, 0, null, null, null, "
                                     "null, null, false)");
        LogIn();
        // LogIn reports failure through a fatal assertion, which does not leave this function by
        // itself.
        if (HasFatalFailure()) return;
        prmEngines::Eventer()->Add(Loads);
    }
    void TearDown() override {
        // GoogleTest runs TearDown even when SetUp returned early, so this can be reached with a
        // listener that was not added. The eventer does not belong to the fixture, and a listener
        // left in it could go on recording during later tests.
        prmEngines::Eventer()->Remove(Loads.get());
        TScreensTest::TearDown();
    }
    template <class TForm> TForm* Open(Int64 vID = 0) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->GetParam("Session")->SetAsObject(Session);
        // Zero means no record: the form then opens without an "ID" parameter.
        if (vID != 0) params->AddValue("ID", TValue::From(vID));
        return vqetest::OpenForm<TForm>(params);
    }
    // What the account stored: type, final, currency, branch, group,
    // department (0 for none) and contact flag ("-" for null), and whether it has a
    // creation date.
    std::string Stored(Int64 vID) {
        // In SQL a null joined with || makes the whole text null, so the columns that may be empty
        // become '-' first. An account that took nothing from book 11 reads
        // "0/-/-/-/-/0/false/true".
        return Sql("select coalesce(\"AccType\"::text, '-') || '/' || coalesce(\"AccFinal\"::text, '-') || '/' || "
                   "coalesce(\"AccCurID\"::text, '-') || '/' || coalesce(\"AccBrnID\"::text, '-') || '/' || "
                   "coalesce(\"AccSbaGroup\"::text, '-') || '/' || coalesce(\"ElmDepartment\"::text, '-') || '/' || "
                   "\"AccIsContact\" || '/' || (\"ElmCreateDate\" is not null) from \"Accounts\" where \"ElmID\" = " +
                   std::to_string(vID));
    }

    // The key is given out by the database at set-up, so expected texts are built from this field
    // instead of a fixed number.
    Integer Group = 0;
    // Added to the eventer as a shared pointer and removed by its raw address, so it must stay the
    // same object for the whole test.
    std::shared_ptr<TAcElmLoads> Loads = std::make_shared<TAcElmLoads>();
};

// The rows part what is inherited from what is kept. Under book 10 a type left at 0 becomes 2,
// while an own type of 1 stays 1. The contact flag gives way to the book in both directions: false
// becomes true under book 10, and true becomes false under book 11. With no book the account's own
// true stands.
TEST_F(TAccountsCardTest, ANewAccountTakesWhatItLeavesEmptyFromItsBookAndAlwaysItsContactFlag) {
    const std::string group = std::to_string(Group);
    const struct {
        const char* Name;
        Integer Book;
        Integer OwnType;
        bool OwnContact;
        std::string Stored;
    } cases[] = {
        {"شركة الفرات للتجارة العامة والمقاولات والاستثمارات العقارية المحدودة", 10, 0, false,
         "2/20/2/5/" + group + "/2147483002/true/true"},
        {"مؤسسة دجلة", 10, 1, false, "1/20/2/5/" + group + "/2147483002/true/true"},
        {"حساب متفرق", 11, 0, true, "0/-/-/-/-/0/false/true"},
        {"حساب بلا دفتر", 0, 0, true, "0/-/-/-/-/0/true/true"},
    };
    // One form serves the four records, so values left over from the record before would show up
    // as a wrong stored line.
    auto* form = Open<TAccountsCardForm>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        form->New();
        prmdbformtest::Drain();
        ASSERT_EQ(form->DBState(), dbsNew) << ::testing::PrintToString(Boxer->Messages);
        form->NameEdit.SetText(c.Name);
        // Set even when it is 0: a new record starts under the previous one's book, so the last
        // case would otherwise land under book 11.
        form->AccParentEdit.SetData(c.Book);
        if (c.OwnType != 0) form->AccTypeBox.SetItemIndex(c.OwnType);
        // The type is set by item index but read by tag, so this confirms that the two agree for
        // 1. For 0 it confirms that New really cleared the type chosen for an earlier record.
        ASSERT_EQ(form->AccTypeBox.SelectedTag64(), c.OwnType) << form->AccTypeBox.Count();
        form->IsContactChk.SetChecked(c.OwnContact);
        form->Post();
        prmdbformtest::Drain();
        ASSERT_EQ(form->DBState(), dbsBrowse) << ::testing::PrintToString(Boxer->Messages);
        // Read from the table and not from the card, so it shows what Post wrote.
        EXPECT_EQ(Stored(form->ID()), c.Stored);
        EXPECT_EQ(form->AccFinalsEdit.Data(), c.Book == 10 ? 20 : 0) << "the card shows what was stored";
    }
    // A new record starts under the book of the one before.
    form->SetID(std::stoll(Sql("select \"ElmID\" from \"Accounts\" where \"ElmName\" = 'مؤسسة دجلة'")));
    prmdbformtest::Drain();
    // The loop ended on an account without a book, so the card was first moved to one under book
    // 10; otherwise there would be no book to carry over.
    form->New();
    prmdbformtest::Drain();
    EXPECT_EQ(form->AccParentEdit.Data(), 10);
    EXPECT_EQ(form->NameEdit.Text(), "");
    EXPECT_TRUE(form->Cancel());
}

TEST_F(TAccountsCardTest, LoadsAndDeletesTellTheOtherScreens) {
    Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmParent\") values "
         "(2147483600, 'صندوق الفرع', '1205', false, 10)");
    auto* form = Open<TAccountsCardForm>(2147483600);
    prmdbformtest::Drain();
    ASSERT_EQ(form->ID(), 2147483600);
    // Has to stop the test when nothing was recorded, since back() on an empty vector is
    // undefined.
    ASSERT_FALSE(Loads->Seen.empty());
    EXPECT_EQ(Loads->Seen.back(), "2147483600|Accounts|صندوق الفرع|1205|10");
    EXPECT_EQ(form->AccParentEdit.Element, 2147483600) << "not offered as its own book";

    // Drops the notices of the load, so that what is found below comes from the delete.
    Loads->Seen.clear();
    form->Delete();
    prmdbformtest::Drain();
    EXPECT_EQ(Sql("select count(*) from \"Accounts\" where \"ElmID\" = 2147483600"), "0");
    // A delete is told as an "ElmLoad" with the key negated, the name and code empty and the
    // parent 0. It is searched for in the whole list because other notices may come after it.
    EXPECT_NE(std::find(Loads->Seen.begin(), Loads->Seen.end(), "-2147483600|Accounts|||0"), Loads->Seen.end())
        << ::testing::PrintToString(Loads->Seen);
}

TEST_F(TAccountsCardTest, GroupsAndMovementsDoNothingOnABookOrAnUnsavedRecord) {
    // A report in the movements' place; the session's capsules copy the seeds.
    std::vector<std::string> runs;
    // Carries the name of the report that the movements link runs, so a click lands in this
    // procedure and leaves "Account/IgnoreAuto/Run" in runs. It writes to a local vector by
    // reference, so the seed must be out of the list before that vector goes.
    TSeedItem* probe = TSeedItem::Create<TProcSeed>(
        prmEngines::SeedList(), "repVouItems", [&runs](TSeedItem*, const std::shared_ptr<IMiscParams>& P) {
            runs.push_back(prmClasses::ParamAsString(P->ItemOfName("Account")) + "/" +
                           prmClasses::ParamAsString(P->ItemOfName("IgnoreAuto")) + "/" +
                           prmClasses::ParamAsString(P->ItemOfName("Run")));
        });
    // Must follow the creation of the probe: capsules loaded earlier hold copies made without it.
    Session->LoadCapsules();
    Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmParent\") values "
         "(30, 'المصرف الأهلي', '1206', false, 10)");
    auto* book = Open<TAccountsCardForm>(10);
    ASSERT_EQ(book->ID(), 10);
    // Makes sure the first click below really meets a book.
    ASSERT_TRUE(book->IsBookChk.Checked());
    // Were a groups dialog to open here, it would wait for an answer: the
    // calls return at once instead.
    book->ElmGroupsClick();
    // From here the same card holds an unsaved record, and both links are tried on it.
    book->New();
    prmdbformtest::Drain();
    ASSERT_EQ(book->DBState(), dbsNew);
    book->ElmGroupsClick();
    book->AccMovesClick();
    prmdbformtest::Drain();
    EXPECT_EQ(runs, std::vector<std::string>{}) << "nothing for an unsaved record";
    EXPECT_TRUE(book->Cancel());

    auto* account = Open<TAccountsCardForm>(30);
    ASSERT_EQ(account->ID(), 30);
    account->AccMovesClick();
    prmdbformtest::Drain();
    ASSERT_EQ(runs.size(), 1u);
    // Looks for the account's key; what the link sends for IgnoreAuto and Run is left open.
    EXPECT_NE(runs[0].find("30/"), std::string::npos) << runs[0];
    std::string shownGroups;
    // The answer is arranged before the click, because the dialog waits to be closed and the click
    // would not return. If no dialog opens, shownGroups stays empty and the comparison below
    // fails.
    vqetest::OnDialog<TvqeEditElmGroupsForm>([&](TvqeEditElmGroupsForm& Dialog) {
        shownGroups = Dialog.Guid() + "/" + std::to_string(Dialog.Element());
        Dialog.Close();
    });
    account->ElmGroupsClick();
    prmdbformtest::Drain();
    EXPECT_EQ(shownGroups, "Accounts/30") << "a saved account has its groups";
    prmEngines::SeedList()->Remove(probe);
}

// The test does not fill in a department, so the 2147483002 expected in the stored row has to come
// from book 40.
TEST_F(TAccountsCardTest, ASubAccountTakesItsBooksDepartmentAndItsNextCode) {
    Exec("insert into \"SubAccounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmDepartment\") values "
         "(40, 'مشاريع البصرة', '7', true, 2147483002)");
    Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmParent\") values "
         "(31, 'مقاولات', '1207', false, 10)");
    auto* form = Open<TSubAccountsForm>();
    form->New();
    prmdbformtest::Drain();
    ASSERT_EQ(form->DBState(), dbsNew);
    form->NameEdit.SetText("مشروع جسر الزبير");
    form->SbaParentEdit.SetData(40);
    form->SbaAccountEdit.SetData(31);
    // Pressed after the book is chosen, since the code is proposed under that book. The test asks
    // for some code, not for a certain one.
    form->AccCodeEditButtonClick();
    EXPECT_FALSE(form->AccCodeEdit.Text().empty()) << "a code proposed under the book";
    form->Post();
    prmdbformtest::Drain();
    ASSERT_EQ(form->DBState(), dbsBrowse) << ::testing::PrintToString(Boxer->Messages);
    // Department, account and book in one text: 2147483002, 31 and 40.
    EXPECT_EQ(Sql("select \"ElmDepartment\" || '/' || \"SbaAccount\" || '/' || \"ElmParent\" from \"SubAccounts\" "
                  "where \"ElmID\" = " +
                  std::to_string(form->ID())),
              "2147483002/31/40");
}

TEST_F(TAccountsCardTest, TheCardsArePicturedInBothReadingDirections) {
    const kvtest::TempDir pictures;
    // Both balance limits carry the digits of the largest signed 64-bit integer,
    // 9223372036854775807, with four decimals. With the long name they show how the card copes
    // with very wide values.
    Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmParent\", \"AccType\", "
         "\"AccCurID\", \"AccBrnID\", \"ElmDepartment\", \"AccMinBalance\", \"AccMaxBalance\") values "
         "(32, 'شركة بابل للصناعات الغذائية والمشروبات المحدودة', '1208', false, 10, 1, 2, 5, 2147483002, "
         "-922337203685477.5807, 922337203685477.5807)");
    Exec("insert into \"SubAccounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"SbaAccount\") values "
         "(41, 'مشروع مجمع الكرادة السكني', '701', false, 32)");
    for (const char* language : {"Arabic", "English"}) {
        SCOPED_TRACE(language);
        // Made before the cards open, so that they are built in this language, and kept until the
        // end of the pass.
        const lpptest::TStartedLanguage store(language);
        const bool arabic = std::string(language) == "Arabic";
        // Goes into the file names, so the English pictures do not overwrite the Arabic ones:
        // ledger-accountscard-rtl.png, then ledger-accountscard-ltr.png.
        const std::string suffix = arabic ? "rtl" : "ltr";
        EXPECT_EQ(Application()->BiDiMode(), arabic ? bdRightToLeft : bdLeftToRight) << "from the language";
        auto* card = Open<TAccountsCardForm>(32);
        card->Show();
        prmdbformtest::Drain();
        EXPECT_EQ(card->UseRightToLeftAlignment(), arabic);
        vqetest::SavePicture(card->Grab(), pictures, "ledger-accountscard-" + suffix + ".png");
        vqetest::ExpectShownCaption(*card);
        // Pages count from 0, so this turns to the second one, pictured as the options.
        card->PageControl.SetPageIndex(1);
        prmdbformtest::Drain();
        vqetest::SavePicture(card->Grab(), pictures, "ledger-accountscard-options-" + suffix + ".png");
        vqetest::ExpectShownCaption(*card);
        auto* sub = Open<TSubAccountsForm>(41);
        sub->Show();
        prmdbformtest::Drain();
        vqetest::SavePicture(sub->Grab(), pictures, "ledger-subaccountscard-" + suffix + ".png");
        vqetest::ExpectShownCaption(*sub);
        // Takes the first form until none is left, because the list shrinks with each one freed
        // and an upward index would skip forms. The next language then starts without a card built
        // in this one.
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
    }
}

// The accounts look-ups open these dialogs by their seeds' names for a new
// name typed in them: the plug-in lists them, kept out of every menu.
TEST_F(TAccountsCardTest, ThePlugInListsTheQuickCreationDialogsAsInternalSeeds) {
    // The seeds are looked up by name in the global list, so the plug-in must have put them there
    // first.
    vqeSessions::AgentClasses().InitSeeds();
    for (const char* name : {"AddNewAccount", "AddNewDraftAccount", "AddNewSubAccount"}) {
        SCOPED_TRACE(name);
        TSeedItem* seed = prmEngines::SeedList()->Find(name);
        ASSERT_NE(seed, nullptr);
        EXPECT_TRUE(seed->Options().Contains(doInternal));
        // The cast gives null for a seed that is not a form seed, such as one that runs a
        // procedure, so the test stops before asking whether it is modal.
        auto* form = dynamic_cast<TFormSeed*>(seed);
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(form->IsModal());
    }
}

} // namespace
