// The chart-of-accounts manager and the accounts import on a logged-in
// session of a firm database of the test PostgreSQL: the re-coding rule as a
// table of cases, moving, applying data, deleting books after their checked
// children, a failure that leaves nothing written, an accounts file read
// through a stored format, and the manager pictured in both directions.
#include "modules/accounting/plugin/AccImport.h"
#include "modules/accounting/plugin/ManageAccounts.h"
#include "modules/accounting/plugin/vqaSeeds.h"

#include "modules/accounting/dialogs/SelectCode.h"
#include "modules/accounting/agent/vqaClassesParsers.h"

#include "core/model/tests/vqeFirmDatabase.h"
#include "core/screens/tests/vqePictureChecks.h"
#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeSessionTesting.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmEnginesParsers.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkForms.h"

#include "testing/kvTempDir.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Tests the accounts manager and the accounts import against a firm database made for each test,
// with TMacBoxer standing in for the message box: it records what is shown and replies with a
// preset answer. The fixture seeds nine accounts, connects a session and creates the manager form,
// in that order, since the form's tree is loaded from the rows. Tests tick nodes through Check,
// run an operation on the form and compare the table through the separate Admin connection. After
// SQL that changes accounts behind the form, the tree has to be reloaded before nodes are ticked.
struct TMacBoxer : IMsgBoxer {
    Integer OutMsg(const std::string& Msg, TMsgChoices, TMsgChoice, TMsgChoice, TMsgKind, Integer) override {
        Shown.push_back(Msg);
        return Answer;
    }
    // A request for typed text is answered with cancel, so no test can get a value through this
    // path.
    Integer InputMsg(std::string&, const std::string&, TMsgChoices, TMsgChoice, TMsgChoice, TMsgKind) override {
        return mrCancel;
    }
    void ShowStatus(const std::string&, const TObject*) override {}
    void AppendStatus(const std::string&, const TObject*) override {}
    void HideStatus(const TObject*) override {}
    std::vector<std::string> Shown;
    // Questions are confirmed unless a test changes this first, as the delete test does with mrNo.
    Integer Answer = mrYes;
};

// Books 10 "1", 20 "2", 30 "3" at the top, each with two accounts
// (11, 12; 21, 22; 31, 32), 64-bit ids elsewhere in the firm.
class ManageAccountsTest : public ::testing::Test {
protected:
    // The order matters: the application object exists before any form, the agent is registered
    // and the accounts are written before the session connects, and the boxer is installed before
    // the form is created.
    void SetUp() override {
        KV_REQUIRE_PG();
        tkForms::EnsureApplication();
        Admin = vqetest::MakeFirmWithAdministrator(Firm);
        RegisterAgents<TGuiAccAgent>("TAccAgent");
        // The starting codes are letters, such as A, A1 and A2 for book 10. A node that was
        // skipped therefore stands out from one that received a number.
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmParent\") values "
             "(10, 'الأصول المتداولة', 'A', true, null), (11, 'الصندوق', 'A1', false, 10), "
             "(12, 'المصرف', 'A2', false, 10), (20, 'الخصوم', 'B', true, null), (21, 'الموردون', 'B1', false, 20), "
             "(22, 'القروض', 'B2', false, 20), (30, 'حقوق الملكية', 'C', true, null), "
             "(31, 'رأس المال', 'C1', false, 30), (32, 'الأرباح المحتجزة', 'C2', false, 30)");
        // Sessions left from before are dropped first, so vqeSession() below yields the one added
        // here.
        prmEngines::Core()->Sessions()->Clear();
        prmEngines::Core()->Sessions()->Add(prmEngines::SessionClass<TvqeSession>());
        Session = vqeSession();
        ASSERT_NE(Session, nullptr);
        ASSERT_TRUE(Session->Connect(vqetest::AdministratorParams(Firm)));
        prmClasses::MsgBox()->SetMsgBoxer(Boxer);
        Form = TprmForm::CreateAs<TManageAccountsForm>();
        Form->UpdateParams(prmClasses::MakeParams());
        // The tree is loaded explicitly. Without this FindID would have no nodes to find for the
        // rows just inserted.
        Form->AccTree.Reload();
    }
    // Forms go first, then the message box and the sessions they use. The reading direction is put
    // back because the picture test ends in left to right, and the application object outlives a
    // single test.
    void TearDown() override {
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
        prmClasses::FinalizeMsgBox();
        prmEngines::Core()->Sessions()->Clear();
        Application()->SetBiDiMode(bdRightToLeft);
    }
    void Exec(const std::string& vSQL) { vqetest::Exec(*Admin, vSQL); }
    std::string Sql(const std::string& vSQL) { return vqetest::Scalar(*Admin, vSQL); }
    // Ticks nodes by id, and a missing one is a fatal failure. That failure returns from this
    // helper only, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the test as well.
    void Check(const std::vector<Integer>& vIDs) {
        for (Integer id : vIDs) {
            TprmIDNode* node = Form->AccTree.FindID(id);
            ASSERT_NE(node, nullptr) << id;
            node->SetChecked(true);
        }
    }
    // The whole table as "10=A 11=A1 ..." in id order, so one comparison covers the changed codes
    // and the untouched ones.
    std::string Codes() {
        return Sql("select string_agg(\"ElmID\" || '=' || \"ElmCode\", ' ' order by \"ElmID\") from \"Accounts\"");
    }

    // Declared before Admin on purpose of order: members are destroyed in reverse, so the
    // connection is closed before the database object goes.
    vqetest::TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
    vqetest::TRegisteredTakenBack TakenBack;
    // Not owned here. The session list holds it, and the pointer is dead once TearDown clears that
    // list.
    TvqeSession* Session = nullptr;
    std::shared_ptr<TMacBoxer> Boxer = std::make_shared<TMacBoxer>();
    // Not owned here either. TearDown frees it through the application's list of forms.
    TManageAccountsForm* Form = nullptr;
};

} // namespace

TEST(ManageAccounts, CodesIncrementWithCarryIntoTheirHead) {
    // Length is the number of trailing digits that count up. "1099" with 2 splits into 10 and 99;
    // 99 overflows, so the head becomes 11 and the result is "1100". Fewer digits than Length are
    // taken as they are: "A9" gives "A10" with the letter kept. Leading zeros stay, as in "0009"
    // to "0010", and an empty code starts at "01".
    const struct {
        const char* Code;
        Integer Length;
        const char* Next;
    } cases[] = {
        {"1", 2, "2"},     {"19", 2, "20"},  {"99", 2, "100"},  {"1099", 2, "1100"}, {"1199", 2, "1200"}, {"", 2, "01"},
        {"101", 2, "102"}, {"A9", 2, "A10"}, {"A19", 2, "A20"}, {"0009", 3, "0010"}, {"9", 10, "10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Code);
        EXPECT_EQ(ManageAccounts::IncCode(c.Code, c.Length), c.Next);
    }
}

TEST_F(ManageAccountsTest, ReCodingNumbersTheCheckedBookItsSiblingsAndTheirChildren) {
    // The start code goes whole to the first checked node, even to a child: 12 becomes 7, with no
    // prefix from its book. Later siblings count up from it, and an unchecked one still uses up
    // its number, so with 20 skipped book 30 gets 3 and not 2. Children take their book's new code
    // plus two digits: book 100 has children 1001 and 1002.
    const struct {
        const char* Name;
        std::vector<Integer> Checked;
        const char* Start;
        const char* Codes;
    } cases[] = {
        {"every node checked",
         {10, 11, 12, 20, 21, 22, 30, 31, 32},
         "1",
         "10=1 11=101 12=102 20=2 21=201 22=202 30=3 31=301 32=302"},
        // Checking a book in the tree checks its children too.
        {"the second book not checked", {10, 30}, "1", "10=1 11=101 12=102 20=B 21=B1 22=B2 30=3 31=301 32=302"},
        {"from 19", {10, 20, 30}, "19", "10=19 11=1901 12=1902 20=20 21=2001 22=2002 30=21 31=2101 32=2102"},
        {"from 99", {20, 30}, "99", "10=A 11=A1 12=A2 20=99 21=9901 22=9902 30=100 31=1001 32=1002"},
        {"an account alone", {12}, "7", "10=A 11=A1 12=7 20=B 21=B1 22=B2 30=C 31=C1 32=C2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Puts the letter codes back for each case, worked out from the id: 31 / 10 is 3, chr(67)
        // is C, and 31 % 10 adds 1, giving C1. A book has remainder 0 and gets the letter alone.
        Exec("update \"Accounts\" set \"ElmCode\" = chr(64 + \"ElmID\" / 10) || case when \"ElmID\" % 10 = 0 then '' "
             "else (\"ElmID\" % 10)::text end");
        Form->AccTree.Reload();
        // Clears the ticks of the previous case, which would otherwise widen the next one.
        Form->AccTree.SetCheckedIDsArr({});
        ASSERT_NO_FATAL_FAILURE(Check(c.Checked));
        Form->ReCodingWith(c.Start, 2);
        EXPECT_EQ(Codes(), c.Codes);
        EXPECT_EQ(Form->AccTree.ID(), c.Checked.front()) << "the first checked account selected again";
    }
}

TEST_F(ManageAccountsTest, TheHundredthChildOfElevenCarriesIntoTheParentsDigits) {
    std::string values;
    // Builds 100 children, ids 1001 to 1100, one more than two digits can number.
    for (Integer n = 1; n <= 100; ++n)
        values += (values.empty() ? "" : ", ") + std::string("(") + std::to_string(1000 + n) + ", 'حساب رقم " +
                  std::to_string(1000 + n) + "', 'x" + std::to_string(1000 + n) + "', false, 11)";
    // Account 11 is an ordinary account in the seed, so it is made a book before it receives
    // children.
    Exec("update \"Accounts\" set \"ElmIsBook\" = true where \"ElmID\" = 11");
    Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmParent\") values " +
         values);
    Form->AccTree.Reload();
    ASSERT_NO_FATAL_FAILURE(Check({11, 1001, 1099, 1100}));
    Form->ReCodingWith("11", 2);
    // Child 1 gets 1101 and child 99 gets 1199. Child 100 carries into the parent's digits and
    // gets 1200, which no longer begins with the parent's 11.
    EXPECT_EQ(Sql("select string_agg(\"ElmCode\", ',' order by \"ElmID\") from \"Accounts\" where \"ElmID\" in (11, "
                  "1001, 1099, 1100)"),
              "11,1101,1199,1200");
    EXPECT_EQ(Sql("select \"ElmCode\" from \"Accounts\" where \"ElmID\" = 12"), "A2") << "not checked";
}

TEST_F(ManageAccountsTest, AnEmptyStartCodeIsRefusedAndCancellingChangesNothing) {
    const std::string before = Codes();
    ASSERT_NO_FATAL_FAILURE(Check({10}));
    // The handler presses OK on an empty code, sees the dialog still open and then cancels.
    // Without the cancel the dialog would have no way to end.
    vqetest::OnDialog<TSelectCodeForm>([](TSelectCodeForm& Dialog) {
        Dialog.CodeEdit.SetText("");
        Dialog.OKBtn.Click();
        EXPECT_TRUE(Dialog.Visible()) << "an empty code is not accepted";
        Dialog.CancelBtn.Click();
    });
    Form->ReCoding();
    EXPECT_EQ(Codes(), before);
    Form->AccTree.Reload();
    // No dialog handler is set for this second call, which is expected to return before it asks
    // for a code.
    Form->ReCoding();
    EXPECT_EQ(Codes(), before) << "nothing checked: no dialog, nothing written";
}

TEST_F(ManageAccountsTest, MovingPutsEveryCheckedAccountUnderTheBook) {
    // The two accounts come from different books, 10 and 20, so the move cannot rest on a common
    // parent. Accounts 31 and 32 were under 30 already and must stay.
    ASSERT_NO_FATAL_FAILURE(Check({12, 21}));
    Form->AccMoveTo(30);
    EXPECT_EQ(Sql("select string_agg(\"ElmID\"::text, ',' order by \"ElmID\") from \"Accounts\" where \"ElmParent\" = "
                  "30"),
              "12,21,31,32");
}

TEST_F(ManageAccountsTest, ApplyingOnlyTheContactFlagUpdatesOnlyIt) {
    Exec("insert into \"Regions\" (\"ElmID\", \"ElmName\") values (7, 'الرياض')");
    // The flag is cleared on all accounts, so those found with it later are the ones the operation
    // changed.
    Exec("update \"Accounts\" set \"AccType\" = 1, \"AccRegion\" = 7, \"AccIsContact\" = false");
    // A digest over the other columns, taken before and after. AccIsContact is left out because it
    // is the one meant to change; a change in any listed column of any account alters the digest.
    const std::string others = Sql("select md5(string_agg(row(\"ElmID\", \"ElmCode\", \"ElmName\", \"ElmParent\", "
                                   "\"AccType\", \"AccRegion\", \"AccFinal\")::text, ',' order by \"ElmID\")) from "
                                   "\"Accounts\"");
    ASSERT_NO_FATAL_FAILURE(Check({11, 22}));
    TAccApplyData data;
    // The remaining fields keep their defaults, which stand for "leave as is" and yield no
    // assignment.
    data.IsContact = cbChecked;
    EXPECT_EQ(ManageAccounts::ApplyAssignments(data), "\"AccIsContact\" = true");
    Form->AccApplyWith(data);
    EXPECT_EQ(Sql("select string_agg(\"ElmID\"::text, ',' order by \"ElmID\") from \"Accounts\" where "
                  "\"AccIsContact\""),
              "11,22");
    EXPECT_EQ(Sql("select md5(string_agg(row(\"ElmID\", \"ElmCode\", \"ElmName\", \"ElmParent\", \"AccType\", "
                  "\"AccRegion\", \"AccFinal\")::text, ',' order by \"ElmID\")) from \"Accounts\""),
              others);
    // Each field that is set adds one assignment, in a fixed order. An unchecked flag still counts
    // as set and writes false, unlike the default, which writes nothing.
    TAccApplyData more;
    more.AccType = 2;
    more.Region = 7;
    more.Level = 3;
    more.IsContact = cbUnchecked;
    EXPECT_EQ(ManageAccounts::ApplyAssignments(more),
              "\"AccType\" = 2, \"AccRegion\" = 7, \"ElmLevel\" = 3, \"AccIsContact\" = false");
    EXPECT_EQ(ManageAccounts::ApplyAssignments(TAccApplyData()), "");
}

TEST_F(ManageAccountsTest, DeletingACheckedBookDeletesItsCheckedChildrenFirst) {
    ASSERT_NO_FATAL_FAILURE(Check({10, 11, 12, 21}));
    // Children come before their book, and top-level branches follow tree order: 11 and 12, then
    // 10, then 21 from the next book, whose own node is not ticked.
    EXPECT_EQ(ManageAccounts::DeleteOrder(Form->AccTree.Root()), (std::vector<Integer>{11, 12, 10, 21}));
    // The refusal is tried first on the same ticks, so the second call also shows that answering
    // no leaves the selection in place.
    Boxer->Answer = mrNo;
    Form->AccDelete();
    EXPECT_EQ(Sql("select count(*) from \"Accounts\""), "9") << "not confirmed";
    Boxer->Answer = mrYes;
    Form->AccDelete();
    EXPECT_EQ(Sql("select string_agg(\"ElmID\"::text, ',' order by \"ElmID\") from \"Accounts\""), "20,22,30,31,32");
}

TEST_F(ManageAccountsTest, AFailingStatementLeavesNothingWritten) {
    // The delete of account 12 fails after 11's went through.
    Exec("create rule mac_keep_12 as on delete to \"Accounts\" where old.\"ElmID\" = 12 do instead select 1 / 0");
    ASSERT_NO_FATAL_FAILURE(Check({11, 12}));
    EXPECT_ANY_THROW(Form->AccDeleteChecked());
    // Both rows must still be there. A delete of 11 kept on its own would leave a count of 1.
    EXPECT_EQ(Sql("select count(*) from \"Accounts\" where \"ElmID\" in (11, 12)"), "2") << "rolled back whole";
    // The exception must not leave a transaction open, or later work on this session would join
    // it.
    EXPECT_FALSE(Session->Transaction()->Active());
}

TEST_F(ManageAccountsTest, AnAccountsFileImportsThroughAStoredFormatUnderTheBook) {
    {
        // The format lives in its own block: it is saved under a name and destroyed, so the import
        // below has to load it by that name.
        std::unique_ptr<TprmCustomParser> layout =
            prmEngines::ParserClasses()->CreateParser(TAccountsParser::sClassing);
        ASSERT_NE(layout, nullptr);
        layout->SetDelimiter(u';');
        // The order of registration gives the order of columns in the file, code first and name
        // second.
        for (const char* name : {"ElmCode", "ElmName"})
            layout->RegisterItem(name)->SetField(layout->Fields().Find(name));
        layout->SetName("حسابات الفروع");
        layout->Save();
    }
    const kvtest::TempDir dir;
    const std::string file = dir.File("accounts.csv");
    // The stream is a temporary, closed at the end of this statement, so the file is fully written
    // before the import opens it.
    std::ofstream(file) << "A1;الصندوق الرئيسي\nB9;مورد جديد من الفرع الشمالي للشركة\n";
    auto* import = TprmForm::CreateAs<TAccImportForm>();
    import->UpdateParams(prmClasses::MakeParams());
    import->SetInfo(20);
    EXPECT_EQ(import->AccParentEdit.GetData(), 20);
    import->FileEdit.SetText(file);
    import->ParsersEdit.SetText("حسابات الفروع");
    import->Import();
    // Code A1 belongs to account 11, so that line renames the existing account instead of adding
    // one.
    EXPECT_EQ(Sql("select \"ElmName\" from \"Accounts\" where \"ElmID\" = 11"), "الصندوق الرئيسي");
    // No account has code B9, so that line adds one, placed under book 20 as given to SetInfo.
    EXPECT_EQ(Sql("select \"ElmName\" || '|' || \"ElmParent\" from \"Accounts\" where \"ElmCode\" = 'B9'"),
              "مورد جديد من الفرع الشمالي للشركة|20");
    import->SaveOptions();
    EXPECT_EQ(Session->UserOptions().GetAsString(AccImport::OptFile), file);
    EXPECT_EQ(Session->UserOptions().GetAsString(AccImport::OptParser), "حسابات الفروع");
    const std::string before = Sql("select count(*) from \"Accounts\"");
    import->FileEdit.SetText(dir.File("missing.csv"));
    import->Import();
    EXPECT_EQ(Sql("select count(*) from \"Accounts\""), before) << "a missing file does nothing";
    // Covers both imports in this test: neither the successful one nor the one with the missing
    // file shows a message.
    EXPECT_TRUE(Boxer->Shown.empty());
}

TEST_F(ManageAccountsTest, TheManagerIsPicturedInBothReadingDirections) {
    const kvtest::TempDir dir;
    // The direction is set before each form is created. The forms of both passes stay open until
    // TearDown frees them.
    for (TBiDiMode mode : {bdRightToLeft, bdLeftToRight}) {
        Application()->SetBiDiMode(mode);
        auto* form = TprmForm::CreateAs<TManageAccountsForm>();
        form->UpdateParams(prmClasses::MakeParams());
        form->AccTree.Reload();
        // Expanded so that the accounts inside the books are in the picture too, with the ticked
        // book 20 among them.
        form->AccTree.ExpandAll();
        if (TprmIDNode* node = form->AccTree.FindID(20)) node->SetChecked(true);
        vqetest::SaveShownPicture(*form, dir,
                                  std::string("manage-accounts-") + (mode == bdRightToLeft ? "rtl" : "ltr") + ".png", mode,
                                  "ادارة الحسابات");
        auto* code = TprmForm::CreateAs<TSelectCodeForm>();
        code->CodeEdit.SetText("101");
        vqetest::SaveShownPicture(*code, dir,
                                  std::string("select-code-") + (mode == bdRightToLeft ? "rtl" : "ltr") + ".png", mode,
                                  "اختيار الرمز");
    }
}
