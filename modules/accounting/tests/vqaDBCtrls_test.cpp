// The accounting look-up edits, boxes, check list and filter kinds on a firm
// database of the test PostgreSQL with the accounting schema.
#include "modules/accounting/controls/vqaDBCtrls.h"

#include "modules/accounting/reports/vqaReports.h"

#include "modules/accounting/tests/vqaTestSession.h"

#include "core/model/vqeClasses.h"
#include "core/session/vqeSessions.h"

#include "framework/dbcontrols/prmDBSQLHelper.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQL.h"
#include "framework/sql/prmSQLUserFilters.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlThreads.h"
#include "platform/toolkit/tkForms.h"

#include "testing/kvReportRunner.h"
#include "testing/kvTempDir.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Ids at the 32-bit edge, as a long-lived chart reaches them.
constexpr Int64 cDbcBook = 2147480000;
// All test ids stay below 2147483647, the largest signed 32-bit value, so the casts to Integer
// further down keep their value even if Integer is 32 bits wide, while a slip in arithmetic near
// the edge would show.
constexpr Int64 cDbcCash = 2147480001;  // department 1001, barcode
constexpr Int64 cDbcBank = 2147480002;  // department 1001
constexpr Int64 cDbcStore = 2147480003; // department 1002
constexpr Int64 cDbcLong = 2147480004;  // department 1002, a long name

// Gives each test the same small firm: five accounts over two departments and a clerk who is held
// to one of them. Exec, Sql, Firm and Session are not declared here and come from the base
// fixture. Tests log in themselves, after adding their own rows, so that a session starts on
// finished data.
class TvqaDBCtrlsTest : public vqatest::TAccSessionTest {
protected:
    void SetUp() override {
        vqatest::TAccSessionTest::SetUp();
        // A skip raised in the base SetUp ends only that function, not this one. Without this
        // check the inserts below would run although the base has already given up on the test.
        if (IsSkipped()) return;
        // The hash is stored, while LogInAs hands over the plain "pw"; both must name the same
        // password or every clerk login fails.
        Exec("insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", \"UsrPassword\") values "
             "('clerk', 'clerk', false, '" +
             vqeSessions::HashPassword("pw") + "')");
        Exec("insert into \"Departments\" (\"ElmID\", \"ElmName\", \"ElmParent\") values (1001, 'الإدارة', 0), "
             "(1002, 'المخازن', 0)");
        // The clerk's right to departments is a group of departments, not a list on the user.
        // Group 21 holds only 1001, and the update below points the clerk at it, so accounts of
        // department 1002 (ids ending in 3 and 4) are out of his reach.
        Exec("insert into \"ElmGroups\" (\"EmgID\", \"EmgName\", \"EmgTable\", \"EmgItems\") values (21, "
             "'أقسام الإدارة', 'Departments', '{1001}')");
        Exec("update \"Users\" set \"UsrDepartments\" = 21 where \"UsrLoginName\" = 'clerk'");
        // The codes rise in the same order as the ids (D1, D11, D12, D21, D22), so a list ordered
        // by code can be compared with the ids in ascending order. Cash and bank hang under the
        // book account D1; the other two have no parent. Only the cash has a barcode.
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmCode\", \"ElmName\", \"ElmIsBook\", \"ElmParent\", "
             "\"ElmDepartment\", \"ElmBarcode\") values "
             "(2147480000, 'D1', 'الأصول المتداولة', true, 0, 1001, null), "
             "(2147480001, 'D11', 'الصندوق الرئيسي', false, 2147480000, 1001, '6281000000017'), "
             "(2147480002, 'D12', 'بنك الرياض', false, 2147480000, 1001, null), "
             "(2147480003, 'D21', 'مخزون المستودع', false, 0, 1002, null), "
             "(2147480004, 'D22', 'حساب مورد الأجهزة الكهربائية والإلكترونية والمعدات الصناعية الثقيلة', false, 0, "
             "1002, null)");
    }
    // The information panels the edits queued go before the next test listens.
    void TearDown() override {
        // The work is all in the condition: the loop runs until nothing pending is reported. It
        // must come before the base TearDown, while the session the queued work may refer to still
        // exists.
        while (rtl::ProcessPending()) {
        }
        vqatest::TAccSessionTest::TearDown();
    }
    // Replaces whatever session is there with a new one for the given user. The administrator's
    // parameters serve as the base; another login overrides the name and password only. Callers
    // check the result for null, since it is what the session's agents return for TAccAgent.
    TAccAgent* LogInAs(const std::string& vLogin) {
        std::shared_ptr<IMiscParams> params = vqetest::AdministratorParams(Firm);
        if (vLogin != vqetest::sAdminName) {
            params->AddValue("UserName", TValue::From(vLogin));
            params->AddValue("Password", TValue::From(std::string("pw")));
        }
        // Clearing destroys the earlier session, so a pointer taken from a former login is dead
        // from here on; Session itself is set anew just below.
        prmEngines::Core()->Sessions()->Clear();
        std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
        // The sessions list becomes the owner with the move two lines down. Session is a plain
        // pointer beside it, so it has to be taken before the unique_ptr gives the object away.
        Session = owned.get();
        prmEngines::Core()->Sessions()->Add(std::move(owned));
        // A fatal ASSERT can't be used in a function that returns a value, so a failed login is
        // recorded here and the function carries on to its return.
        EXPECT_TRUE(Session->Connect(params));
        return Session->Agents().Find<TAccAgent>();
    }
    // The keys of the edit's pop-up list for the typed text; every typed
    // text is bound, none pasted into the statement.
    std::vector<Int64> DbcDroopy(TprmLookupEdit& vEdit, const std::string& vText, Int64 vFrom = 0) {
        const TprmLookupStatement statement = vEdit.DBSQLHelper().GetDroopySQL(vText, 0, 200);
        // Each bound value is searched for in the statement text and must not be there. Values
        // under three bytes are passed over, because something like "d2" or "%" could turn up in
        // the SQL by chance and give a false alarm. Sizes are bytes, and one Arabic letter takes
        // two in UTF-8.
        for (const auto& [name, value] : statement.Params)
            if (value.size() >= 3) EXPECT_EQ(statement.SQL.str().find(value), std::string::npos) << name;
        std::vector<Int64> keys;
        TkvcSQLTransaction& transaction = *Session->GetTransaction();
        // The keys are gathered by reference inside the callback, so the list is complete once
        // Reading returns. The command lives only within the callback and is gone before the list
        // is filtered.
        prmDBSQLHelper::Reading(transaction, [&] {
            std::unique_ptr<TkvcSQLCommand> command = statement.Open(transaction);
            // A false result from Execute ends the loop before any field is read, so an empty list
            // gives an empty vector. The key is taken by position: the statement must keep it as
            // its first column.
            for (bool row = command->Execute(true); row && !command->Done(); row = command->Next())
                keys.push_back(kvFields::ReadAsInt64(command->Fields()->Items(0)));
        });
        // Drops keys under vFrom, so that a test can look at its own rows alone: with cDbcBook, an
        // account of id 500 would be left out and 2147480000 kept. The default 0 keeps every key
        // from 0 up, which the tests use to claim that nothing at all was found.
        std::erase_if(keys, [&](Int64 vKey) { return vKey < vFrom; });
        return keys;
    }
    // Takes the vector by value, so the caller's order is untouched. Used where a test is about
    // which rows come back and not about their order.
    static std::vector<Int64> DbcSorted(std::vector<Int64> vKeys) {
        std::sort(vKeys.begin(), vKeys.end());
        return vKeys;
    }
};

// Opens the add-new seed name to the test.
class TDbcAccountsEdit : public TvqaAccountsEdit {
public:
    // The member it calls is not reachable from a test through the base class, only from a derived
    // one.
    std::string AddNew() { return DoGetAddNewGuid(); }
};

} // namespace

// The same edit class and the same empty text are used for both logins, so the difference in the
// lists can come only from the user. The clerk gets three of the five accounts: the two of
// department 1002 fall away.
TEST_F(TvqaDBCtrlsTest, AnAdministratorSeesEveryAccountAndAClerkOnlyHisDepartments) {
    ASSERT_NE(LogInAs(vqetest::sAdminName), nullptr);
    auto edit = std::make_unique<TvqaAccountsEdit>();
    // The first check compares the set of accounts, the second the order as well. If only the
    // second fails, the right rows came in the wrong order.
    EXPECT_EQ(DbcSorted(DbcDroopy(*edit, "", cDbcBook)),
              (std::vector<Int64>{cDbcBook, cDbcCash, cDbcBank, cDbcStore, cDbcLong}));
    // By code without words.
    EXPECT_EQ(DbcDroopy(*edit, "", cDbcBook), (std::vector<Int64>{cDbcBook, cDbcCash, cDbcBank, cDbcStore, cDbcLong}));

    ASSERT_NE(LogInAs("clerk"), nullptr);
    auto clerks = std::make_unique<TvqaAccountsEdit>();
    EXPECT_EQ(DbcDroopy(*clerks, "", cDbcBook), (std::vector<Int64>{cDbcBook, cDbcCash, cDbcBank}));
    // No lower bound is given here, so the whole result has to be empty. The word belongs to the
    // name of D21, which the administrator could find and the clerk must not.
    EXPECT_EQ(DbcDroopy(*clerks, "مخزون"), (std::vector<Int64>{})) << "another department's account stays hidden";
}

TEST_F(TvqaDBCtrlsTest, TypedWordsMustAllMatchAndABarcodeWordFindsItsAccount) {
    ASSERT_NE(LogInAs(vqetest::sAdminName), nullptr);
    auto edit = std::make_unique<TvqaAccountsEdit>();
    // Each row is a typed text and the exact list it must give, in order. For "d2" that is D21
    // before D22, and the lower-case letter must still match the upper-case code. An empty list
    // means that no test account may match.
    const struct {
        const char* Text;
        std::vector<Int64> Keys;
    } cases[] = {
        {"الصندوق الرئيسي", {cDbcCash}},
        {"الرئيسي الصندوق", {cDbcCash}},        // the words in any order
        {"الصندوق الرياض", {}},                  // no account holds both
        {"6281000000017", {cDbcCash}},           // the barcode, not in the search data
        {"d2", {cDbcStore, cDbcLong}},           // the code, letters of any case
        {"الكهربائية الثقيلة", {cDbcLong}},
        {"'; drop table \"Accounts\"; --", {}},  // a quote is a character like any other
        {"%", {}},                               // a wildcard finds only itself
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        // The lower bound hides accounts with smaller ids, so the empty lists for the wildcard and
        // the quote speak only of the five test accounts.
        EXPECT_EQ(DbcDroopy(*edit, c.Text, cDbcBook), c.Keys);
    }
    // One of the texts carries a drop statement. Five rows counted afterwards show that it was
    // treated as search text and the table still stands with its rows.
    EXPECT_EQ(Sql("select count(*) from \"Accounts\" where \"ElmID\" >= 2147480000"), "5");
    // This looks at the statement without running it. Two words are typed because the check is on
    // a search with text; the balance column must be there for the list to show it.
    const std::string sql = edit->DBSQLHelper().GetDroopySQL("x y", 0, 10).SQL.str();
    EXPECT_NE(sql.find("fnMatchScore"), std::string::npos) << sql;
    EXPECT_NE(sql.find("AccBalance"), std::string::npos) << "the list carries the balance: " << sql;
}

// The seed has two conditions, tested one at a time: first the leach varies under a user with the
// right, then the right is missing under the one leach that gave a seed. An empty string stands
// for no seed.
TEST_F(TvqaDBCtrlsTest, TheAddNewSeedNeedsLeafAccountsAndTheInsertRight) {
    ASSERT_NE(LogInAs(vqetest::sAdminName), nullptr);
    const struct {
        TLeachData Leach;
        const char* Seed;
    } cases[] = {{lchChilds, "AddNewAccount"}, {lchAll, ""}, {lchParents, ""}, {lchRoot, ""}, {lchCustom, ""}};
    for (const auto& c : cases) {
        // A new edit for each case, so that a leach set earlier can't leave anything behind in the
        // next one.
        auto edit = std::make_unique<TDbcAccountsEdit>();
        edit->SetLeach(c.Leach);
        EXPECT_EQ(edit->AddNew(), c.Seed) << int(c.Leach);
    }
    ASSERT_NE(LogInAs("clerk"), nullptr);
    auto edit = std::make_unique<TDbcAccountsEdit>();
    // The same leach that gave "AddNewAccount" to the administrator, so the empty seed below can
    // be laid only to the user.
    edit->SetLeach(lchChilds);
    EXPECT_EQ(edit->AddNew(), "") << "a clerk without \"AccountsCard.Insert\" gets no add-new seed";
}

TEST_F(TvqaDBCtrlsTest, ContactsAreListedBesideTheAccountsOnlyWhenAsked) {
    // The contact's name holds a word that none of the account names has, so one search tells
    // whether contacts take part. Its id lies above the accounts' ids and apart from them.
    Exec("insert into \"Contacts\" (\"ElmID\", \"ElmCode\", \"ElmName\", \"ElmDepartment\") values "
         "(2147480100, 'C1', 'مؤسسة النور للتجارة', 1001)");
    ASSERT_NE(LogInAs(vqetest::sAdminName), nullptr);
    auto accounts = std::make_unique<TvqaAccountsEdit>();
    EXPECT_EQ(DbcDroopy(*accounts, "النور"), (std::vector<Int64>{}));
    auto contacts = std::make_unique<TAccContactsEdit>();
    EXPECT_TRUE(contacts->ShowContacts());
    // The contacts edit adds to the accounts and does not replace them: this search finds the
    // contact and the next one, through the same edit, still finds the cash account.
    EXPECT_EQ(DbcDroopy(*contacts, "النور"), (std::vector<Int64>{2147480100}));
    EXPECT_EQ(DbcDroopy(*contacts, "الصندوق"), (std::vector<Int64>{cDbcCash}));
}

// Sub-accounts can be tied to an account in two ways: by their own SbaAccount or through a group
// the account names. The rows cover both: 2147481001 belongs to the cash, 2147481004 to the bank,
// and the other two to no account.
TEST_F(TvqaDBCtrlsTest, SubAccountsFollowTheirAccountGroupOrOwner) {
    Exec("insert into \"SubAccounts\" (\"ElmID\", \"ElmName\", \"ElmDepartment\", \"SbaAccount\") values "
         "(2147481001, 'فرع جدة', 1001, 2147480001), (2147481002, 'فرع الدمام', 1001, null), "
         "(2147481003, 'فرع أبها', 1002, null), (2147481004, 'فرع مكة', 1001, 2147480002)");
    Exec("insert into \"ElmGroups\" (\"EmgID\", \"EmgName\", \"EmgTable\", \"EmgItems\") values (31, "
         "'مجموعة المخزون', 'SubAccounts', '{2147481002}')");
    // The store account gets group 31, which lists only 2147481002. It owns no sub-accounts
    // itself, so its list can only come from the group.
    Exec("update \"Accounts\" set \"AccSbaGroup\" = 31 where \"ElmID\" = 2147480003");
    ASSERT_NE(LogInAs(vqetest::sAdminName), nullptr);
    // The cases set the order of the choice. The long-named account and the store account both own
    // nothing; the first has no group and gets both free sub-accounts, 2147481002 and 2147481003,
    // while the second has one and gets just 2147481002.
    const struct {
        const char* Name;
        Int64 Account;
        std::vector<Int64> Keys;
    } cases[] = {
        {"no account: all", 0, {2147481001, 2147481002, 2147481003, 2147481004}},
        {"its own", cDbcCash, {2147481001}},
        {"no sub-accounts and no group: those of no account", cDbcLong, {2147481002, 2147481003}},
        {"its group's items", cDbcStore, {2147481002}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto edit = std::make_unique<TvqaSubAccountsEdit>();
        // The account has to be set before the list is asked for, because the statement is built
        // at that moment.
        edit->SetAccount(static_cast<Integer>(c.Account));
        EXPECT_EQ(DbcSorted(DbcDroopy(*edit, "", 2147481000)), c.Keys);
    }
    ASSERT_NE(LogInAs("clerk"), nullptr);
    auto edit = std::make_unique<TvqaSubAccountsEdit>();
    // With no account set the list is limited by department alone: 2147481003 is of department
    // 1002 and is missing, while those tied to the cash and the bank stay.
    EXPECT_EQ(DbcSorted(DbcDroopy(*edit, "", 2147481000)), (std::vector<Int64>{2147481001, 2147481002, 2147481004}))
        << "account 0 lists the department's sub-accounts";
}

// One batch has lines and the other has none, and the statement is read three times: with no text,
// with a word from a note, and with the filter that leaves out unused batches.
TEST_F(TvqaDBCtrlsTest, BatchesShowTheirBalanceOnTheAccountAndFilteredKeepsOnlyUsedOnes) {
    Exec("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunNumber\") values (1, 'سند قيد', 0)");
    Exec("insert into \"Batches\" (\"ElmID\", \"ElmCode\", \"ElmName\", \"BatNote\") values "
         "(2147482001, 'B1', 'دفعة مارس', 'شحنة البحر'), (2147482002, 'B2', 'دفعة أبريل', null)");
    // The database hands out the voucher's id, and returning brings it back as text, ready to be
    // joined to the next statement.
    const std::string voucher = Sql("insert into \"Vouchers\" (\"VouMuniment\", \"VouAccount\", \"VouDate\") values "
                                    "(1, 2147480001, '2026-03-05') returning \"VouID\"");
    // The lines take the voucher's own journal and date by selecting from Vouchers, so the test
    // needn't know them. The two lines balance: 1234567.8912 debit on the cash and the same credit
    // on the bank, both of batch 2147482001.
    Exec("insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmMuniment\", \"ItmAccount\", \"ItmJournal\", "
         "\"ItmDate\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmEqu\", \"ItmDebit\", \"ItmCredit\", \"ItmBatch\") "
         "select v.\"VouID\", l.n, 1, l.a, v.\"VouJournal\", v.\"VouDate\", l.d, l.c, 1, l.d, l.c, l.b from "
         "\"Vouchers\" v, (values (0, 2147480001, 1234567.8912::numeric, 0::numeric, 2147482001), "
         "(1, 2147480002, 0, 1234567.8912, 2147482001)) l(n, a, d, c, b) where v.\"VouID\" = " +
         voucher);
    ASSERT_NE(LogInAs(vqetest::sAdminName), nullptr);
    auto edit = std::make_unique<TvqaBatchesEdit>();
    // The account decides the result. Over both lines the batch would come to 1234567.8912 -
    // 1234567.8912 = 0; on the cash alone it is the full debit. Four decimals in the expected text
    // also show that nothing was rounded on the way.
    edit->SetItmElement(static_cast<Integer>(cDbcCash));
    // Reads the id and the balance of each row by field name and joins them as "id:balance". A
    // batch without a balance ends at the colon, which keeps it distinct from a balance of zero.
    // DbcDroopy can't serve here, as it returns keys only.
    const auto balances = [&](TvqaBatchesEdit& vEdit, const std::string& vText) {
        const TprmLookupStatement statement = vEdit.DBSQLHelper().GetDroopySQL(vText, 0, 50);
        std::vector<std::string> rows;
        TkvcSQLTransaction& transaction = *Session->GetTransaction();
        prmDBSQLHelper::Reading(transaction, [&] {
            std::unique_ptr<TkvcSQLCommand> command = statement.Open(transaction);
            for (bool row = command->Execute(true); row && !command->Done(); row = command->Next())
                rows.push_back(kvFields::ReadAsString(command->Field("ElmID")) + ":" +
                               kvFields::ReadAsString(command->Field("AccBalance")));
        });
        // Sorted as text, so the checks don't depend on the list's order.
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    EXPECT_EQ(balances(*edit, ""), (std::vector<std::string>{"2147482001:1234567.8912", "2147482002:"}))
        << "a batch without lines on the account has an empty balance";
    // The word stands only in the note of the first batch, not in its name or code, so finding the
    // batch proves that the note takes part in the search.
    EXPECT_EQ(balances(*edit, "البحر"), (std::vector<std::string>{"2147482001:1234567.8912"}))
        << "the note is searched too";
    edit->SetFiltered(true);
    EXPECT_EQ(balances(*edit, ""), (std::vector<std::string>{"2147482001:1234567.8912"}));
}

TEST_F(TvqaDBCtrlsTest, PaymentKindLooksUpFollowTheirLeach) {
    // No login is needed: the checks read only what the edits hold after construction and after a
    // change of leach.
    auto edit = std::make_unique<TvqaPayMunimentsEdit>();
    EXPECT_EQ(edit->PayLeach(), plAll);
    EXPECT_EQ(edit->MunGuids, "DebitPayments,CreditPayments");
    // Setting the leach replaces the list of kinds and doesn't add to it: from both kinds to debit
    // only, then from debit to credit only.
    edit->SetPayLeach(plDebit);
    EXPECT_EQ(edit->MunGuids, "DebitPayments");
    edit->SetPayLeach(plCredit);
    EXPECT_EQ(edit->MunGuids, "CreditPayments");
    EXPECT_EQ(std::make_unique<TvqaVouMunimentsEdit>()->MunGuids, "Vouchers");
    EXPECT_EQ(std::make_unique<TvqaInstMunimentsEdit>()->MunGuids, "Installments");
    EXPECT_EQ(std::make_unique<TvqaHTMLTemplatesEdit>()->HtplClass, 20);
    EXPECT_EQ(std::make_unique<TvqaTEXTTemplatesEdit>()->HtplClass, 21);
}

TEST_F(TvqaDBCtrlsTest, TheAccountGroupListReadsChecksFirstAndWritesTheCheckedInOrder) {
    // The stored order is deliberately not the order of the codes: the store account comes first
    // with number 0, the cash second with number 1. That lets the reading below tell the group's
    // own order from the order of the chart.
    Exec("insert into \"AcgLists\" (\"AglGroup\", \"AglAccount\", \"AglNumber\") values (7, 2147480003, 0), "
         "(7, 2147480001, 1)");
    ASSERT_NE(LogInAs(vqetest::sAdminName), nullptr);
    auto grid = rtl::New<TAcgListsGrid>();
    grid->ReadGrid(7, prmClasses::MakeParams());
    std::vector<std::string> rows;
    for (Integer row = 0; row < grid->RowCount(); ++row) {
        const Int64 tag = grid->Columns()->GetRowsTag(row);
        // The row's tag is the account id. Rows of accounts below the test's ids are passed over,
        // so only the five test accounts can add to the result.
        if (tag < cDbcBook) continue;
        rows.push_back(std::to_string(tag - cDbcBook) + (grid->AglCheckdCol()->GetCells(row)->GetAsBoolean() ? "+" : "-"));
    }
    // Each entry is the account's offset from cDbcBook and its check mark. The checked 3 and 1
    // come first in stored order, then the unchecked 2 and 4. Offset 0 is the book account, which
    // must not be listed.
    EXPECT_EQ(rows, (std::vector<std::string>{"3+", "1+", "2-", "4-"})) << "no group account, listed in the group's order";

    // The clerk's view: unchecking account 3 and checking account 4 stores 1, 4.
    for (Integer row = 0; row < grid->RowCount(); ++row) {
        const Int64 tag = grid->Columns()->GetRowsTag(row);
        // One toggle reverses a row's state: the store account was checked and is cleared, the
        // long-named one was not and is checked. Rows are found by their tag, not by a row number
        // that the test would have to know.
        if (tag == cDbcStore || tag == cDbcLong) grid->ToggleRow(row);
    }
    grid->WriteGrid(7, prmClasses::MakeParams());
    // The cash was stored with number 1 and now has 0, so writing numbers the checked rows afresh
    // from zero and leaves no gap where the store account stood. The removed account must be gone
    // from the table too.
    EXPECT_EQ(Sql("select string_agg((\"AglAccount\" - 2147480000) || ':' || \"AglNumber\", ' ' order by "
                  "\"AglNumber\") from \"AcgLists\" where \"AglGroup\" = 7"),
              "1:0 4:1");
    grid->ClearData();
    for (Integer row = 0; row < grid->RowCount(); ++row)
        EXPECT_FALSE(grid->AglCheckdCol()->GetCells(row)->GetAsBoolean()) << "cleared: nothing checked";
}

// ---------------------------------------------------------------- filters

TEST(vqaDBCtrls, TheFilterKindsAndDescriptorEditorsAreRegisteredUnderTheirIds) {
    // The ids are part of the contract along with the names, since filters are looked up by number
    // here and by class name elsewhere. A change to a row means that something which asks for that
    // id or name gets another filter.
    const struct {
        Integer ID;
        const char* Class;
        const char* Name;
        const char* Edit;
    } kinds[] = {
        {30, "TvqaCurrencyFilter", "Currency", "TvqaCurrenciesEdit"},
        {31, "TvqaBranchFilter", "Branch", "TvqaBranchesEdit"},
        {32, "TvqaSubAccountFilter", "SubAccount", "TvqaFilterSubAccountsEdit"},
        {33, "TvqaDealerFilter", "Dealer", "TvqaAccDealersEdit"},
        {34, "TvqaVouDocFilter", "VouDoc", "TprmEdit"},
        {35, "TvqaVouNoteFilter", "VouNote", "TprmEdit"},
        {36, "TvqaItmDocFilter", "ItmDoc", "TprmEdit"},
        {37, "TvqaItmNoteFilter", "ItmNote", "TprmEdit"},
        {39, "TvqaCycleFilter", "Cycle", "TvqaCyclesEdit"},
        {45, "TvqaPayDocFilter", "PayDoc", "TprmEdit"},
        {46, "TvqaPayNoteFilter", "PayNote", "TprmEdit"},
        {47, "TvqaPayFromDueDateFilter", "PayFromDueDate", "TprmDateEdit"},
        {48, "TvqaPayToDueDateFilter", "PayToDueDate", "TprmDateEdit"},
        {49, "TvqaPayGroupGuidFilter", "PayGroupGuid", "TprmEdit"},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.Class);
        const TSQLFilterClasses::TEntry* entry = prmSQL::SQLFilterClasses().Find(kind.ID);
        // Stops the test at a missing kind, as the lines below read through the pointer. The trace
        // names the class that was being looked for.
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->ClassName, kind.Class);
        EXPECT_EQ(entry->Data.Name, kind.Name);
        EXPECT_EQ(entry->Data.EditClass, kind.Edit);
    }
    // For these three kinds only the filter name is checked, so they are kept apart from the table
    // above, which compares class, name and edit.
    for (const auto& [id, name] : std::vector<std::pair<Integer, std::string>>{
             {40, "Accounts"}, {41, "SubAccounts"}, {43, "VouItems"}}) {
        const TSQLFilterClasses::TEntry* entry = prmSQL::SQLFilterClasses().Find(id);
        ASSERT_NE(entry, nullptr) << id;
        EXPECT_EQ(entry->Data.FilterName, name);
    }
    ASSERT_NE(prmSQL::SQLFilterClasses().Find("TvqaMunNumberFilter"), nullptr);
    // The three checks share the first argument and differ only in the table name, so it is the
    // table that picks the edit here.
    EXPECT_EQ(vqeDscTypes().EditClass(300, "Accounts"), "TvqaAccountsEdit");
    EXPECT_EQ(vqeDscTypes().EditClass(300, "SubAccounts"), "TvqaSubAccountsEdit");
    EXPECT_EQ(vqeDscTypes().EditClass(300, "Regions"), "TvqaRegionsEdit");
    // A class name alone is not enough: the edit must also be found under it, or a descriptor
    // field could name an edit that can't be made.
    for (const char* edit : {"TvqaAccountsEdit", "TvqaSubAccountsEdit", "TvqaRegionsEdit", "TvqaCurrenciesEdit"})
        EXPECT_TRUE(static_cast<bool>(vqeDscEdits::FindEditClass(edit))) << edit;
}

namespace {

// The voucher lines of the test firm kept by one filter on "ItmDate" / "ItmBranch".
class TvqaDBCtrlsFiltersTest : public TvqaDBCtrlsTest {
protected:
    // Builds five voucher lines whose dates lie right at the edges of the periods and whose
    // branches are a parent, its child, an unrelated one and none. The numbers 0 to 4 of the lines
    // are what the tests compare.
    void SetUp() override {
        TvqaDBCtrlsTest::SetUp();
        // Checked again at this level: the return in the parent's SetUp leaves only the parent's,
        // and control comes back here.
        if (IsSkipped()) return;
        Exec("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunNumber\") values (1, 'سند قيد', 0)");
        // The second branch has the first as its parent; the third stands apart. A filter on the
        // first must therefore reach the second as well.
        Exec("insert into \"Branches\" (\"ElmID\", \"ElmName\", \"ElmParent\") values (2147483001, 'الرياض', 0), "
             "(2147483002, 'حي العليا', 2147483001), (2147483003, 'جدة', 0)");
        // Periods: 2025 from its first day, 2026 from its first day.
        Exec("insert into \"AccCycles\" (\"AccyID\", \"AccyName\", \"AccyDate\") values (5, 'السنة المالية 2025', "
             "'2025-01-01'), (6, 'السنة المالية 2026', '2026-01-01')");
        // Gives the three situations of a period: 9 is only in this table, 6 is in both tables,
        // and 5 is only in AccCycles, so its end has to be worked out from the start of the next
        // one.
        Exec("insert into \"AccyLocks\" (\"AylcID\", \"AylcFromDate\", \"AylcToDate\") values (9, '2025-07-01', "
             "'2025-12-31'), (6, '2026-01-01', '2026-12-31')");
        const std::string voucher = Sql("insert into \"Vouchers\" (\"VouMuniment\", \"VouAccount\", \"VouDate\") "
                                        "values (1, 2147480001, '2025-12-31') returning \"VouID\"");
        // Four debits of 1 on the cash and their other side, of no date or branch, on the bank.
        Exec(
            "insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmMuniment\", \"ItmAccount\", "
            "\"ItmJournal\", \"ItmDate\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmEqu\", \"ItmDebit\", \"ItmCredit\", "
            "\"ItmBranch\") select v.\"VouID\", l.n, 1, l.a, v.\"VouJournal\", l.d::timestamp, l.dr, l.cr, 1, l.dr, "
            "l.cr, l.b from \"Vouchers\" v, (values (0, 2147480001, '2024-12-31 23:59', 2147483001, 1, 0), "
            "(1, 2147480001, '2025-01-01 00:00', 2147483002, 1, 0), (2, 2147480001, '2025-12-31 18:30', 2147483003, 1, "
            "0), "
            "(3, 2147480001, '2026-01-01', null, 1, 0), (4, 2147480002, null, null, 0, 4)) l(n, a, d, b, dr, cr) where "
            "v.\"VouID\" = " +
            voucher);
    }
    // The line numbers the filter keeps.
    std::string DbcKept(const char* vClass, const std::string& vData, Integer vCompare, const char* vField) {
        std::unique_ptr<TCustomSQLFilter> filter = prmSQL::SQLFilterClasses().CreateFilter(vClass);
        EXPECT_NE(filter, nullptr) << vClass;
        // The expectation above only records the failure; this return keeps the null filter from
        // being used.
        if (!filter) return {};
        filter->SetDataString(vData);
        filter->SetCompare(vCompare);
        TSQLGather gather(TSQLName("VouItems"));
        gather.RegisterField(TSQLName("ItmNumber"));
        // The filter doesn't know the column; it is told which one to put its condition on. The
        // data and the comparison have to be set before this call, as the condition is made here.
        filter->DoAppendSQL(gather, TSQLName(vField));
        gather.RegisterOrder(TSQLName("ItmNumber"));
        std::string numbers;
        TkvcSQLTransaction& transaction = *Session->GetTransaction();
        prmDBSQLHelper::Reading(transaction, [&] {
            std::unique_ptr<TkvcSQLCommand> command = transaction.CreateCommand(gather.MakeSelectSQL().str());
            for (bool row = command->Execute(true); row && !command->Done(); row = command->Next())
                numbers += kvFields::ReadAsString(command->Fields()->Items(0));
        });
        return numbers;
    }
};

} // namespace

TEST_F(TvqaDBCtrlsFiltersTest, APeriodKeepsItsFirstAndLastDayAndABranchItsSubTree) {
    ASSERT_NE(LogInAs(vqetest::sAdminName), nullptr);
    const struct {
        const char* Name;
        const char* Class;
        const char* Data;
        Integer Compare;
        const char* Field;
        const char* Kept;
    } cases[] = {
        {"a financial period from its date to the day before the next", "TvqaCycleFilter", "5", 0, "ItmDate", "12"},
        {"a period with its span in the locks table", "TvqaCycleFilter", "6", 0, "ItmDate", "3"},
        {"a period of the locks table, its last day included", "TvqaCycleFilter", "9", 0, "ItmDate", "2"},
        {"no period: no condition", "TvqaCycleFilter", "0", 0, "ItmDate", "01234"},
        {"a branch and the branches under it", "TvqaBranchFilter", "2147483001", 0, "ItmBranch", "01"},
        {"a branch without sub-branches", "TvqaBranchFilter", "2147483002", 0, "ItmBranch", "1"},
        {"not in the branch's sub-tree", "TvqaBranchFilter", "2147483001", 5, "ItmBranch", "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(DbcKept(c.Class, c.Data, c.Compare, c.Field), c.Kept);
    }
}

TEST_F(TvqaDBCtrlsFiltersTest, AClerksTrialBalanceIsHeldToTheCurrentPeriodWhenPeriodsAreUsed) {
    const TSQLFilterClasses::TEntry* kind = prmSQL::SQLFilterClasses().Find(vqaDBCtrls::CycleFilterID);
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->ClassName, "TvqaCycleFilter") << "the library's kind answers the id 39";
    // Written before the first login, so that the setting is already there when the sessions
    // start. Without it the clerk's total would not be expected to differ from the
    // administrator's.
    Exec("insert into \"Registry\" (\"RegGuid\", \"RegData\", \"RegName\", \"RegValue\") values "
         "('System', 0, 'UseAccCycles', 'True')");
    // Logs in, runs the trial balance and returns the cash account's debit as text. The name of
    // the period filter goes out through vPeriod, empty if the report has no such filter. The two
    // users run the same steps, so only their rights can make the difference.
    const auto cashDebit = [&](const std::string& vLogin, std::string& vPeriod) {
        EXPECT_NE(LogInAs(vLogin), nullptr);
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->GetParam("ShowDebit")->SetAsBoolean(true);
        std::unique_ptr<TrepAccBalances> report = rtl::New<TrepAccBalances>(params);
        // The filter is looked for on the report after it is made; the test never adds one, so a
        // filter found here was put there by the report itself.
        const TCustomSQLFilter* cycle = report->Filters().Find("Cycle");
        vPeriod = cycle != nullptr ? cycle->Text() : std::string();
        kvtest::TReportRunner runner(*report);
        runner.Show("Detail", {"AccCode", "AccDebit"});
        const kvtest::TReportDump dump = runner.Run();
        for (const kvtest::TReportDumpRow* row : dump.Of({"Detail"}))
            if (row->Cell("AccCode") == "D11") return row->Cell("AccDebit");
        // A word that no amount can equal, so a missing row for the cash isn't taken for an empty
        // or zero debit.
        return std::string("none");
    };
    std::string period;
    EXPECT_EQ(cashDebit("clerk", period), "1") << "only the line of 2026";
    EXPECT_EQ(period, "السنة المالية 2026") << "the period's name is shown";
    EXPECT_EQ(cashDebit(vqetest::sAdminName, period), "4") << "an administrator is never held to a period";
    EXPECT_EQ(period, "");
}

// ---------------------------------------------------------------- pictures

namespace {

// Joins the fixture's database rows with a reading direction as the parameter, so the test body
// runs against the same accounts in both directions.
class TvqaDBCtrlsPictureTest : public TvqaDBCtrlsTest, public ::testing::WithParamInterface<TBiDiMode> {};

} // namespace

TEST_P(TvqaDBCtrlsPictureTest, TheAccountPopUpListShowsBalancesOnTheNumbersSide) {
    const bool rtl = GetParam() == bdRightToLeft;
    // Removes totals already kept for the test accounts, so that the three rows inserted next are
    // the only ones the balances can come from.
    Exec("delete from \"AccTotals\" where \"ActAccount\" >= 2147480000");
    // One account for each sign: the cash is in debit by 12500.75, the bank in credit by
    // 98765.4321, and the store comes to 10 - 10 = 0.
    Exec("insert into \"AccTotals\" (\"ActAccount\", \"ActDebit\", \"ActCredit\") values (2147480001, 12500.75, 0), "
         "(2147480002, 0, 98765.4321), (2147480003, 10, 10)");
    ASSERT_NE(LogInAs(vqetest::sAdminName), nullptr);
    // The direction is set on the application, which outlives the test, as well as on the form and
    // the grid. The last line puts it back for the tests that follow.
    Application()->SetBiDiMode(GetParam());
    auto form = std::make_unique<TCustomForm>();
    form->SetBiDiMode(GetParam());
    form->SetBounds(0, 0, 480, 260);
    auto edit = std::make_unique<TvqaAccountsEdit>();
    edit->SetParent(form.get());
    edit->SetBounds(10, 8, 400, 24);
    // The grid works from the edit it is given, through a plain pointer, so the edit has to live
    // longer than the grid.
    auto grid = rtl::New<TvqaAccDroopyGrid>(edit.get());
    grid->SetParent(form.get());
    grid->SetBiDiMode(GetParam());
    grid->SetBounds(10, 34, 460, 220);
    grid->Reload();
    ASSERT_NE(grid->BalanceCol(), nullptr) << "an administrator holds \"AccBalances\"";
    std::vector<std::string> balances;
    for (Integer row = 0; row < grid->RowCount(); ++row) {
        const Int64 tag = grid->Columns()->GetRowsTag(row);
        // Keeps the cash, the bank and the store and leaves out the book account and the
        // long-named one, for which no totals were inserted. Three entries in code order remain.
        if (tag < cDbcCash || tag > cDbcStore) continue;
        TprmGridCell* cell = grid->BalanceCol()->GetCells(row);
        ASSERT_NE(cell, nullptr);
        balances.push_back(cell->DisplayText() + (cell->FontColor() == clGreen ? " green" : " maroon"));
    }
    // Fatal, because the checks below index the vector directly.
    ASSERT_EQ(balances.size(), 3u);
    EXPECT_NE(balances[0].find("green"), std::string::npos) << balances[0];
    EXPECT_NE(balances[1].find("maroon"), std::string::npos) << "a credit balance: " << balances[1];
    // The pop-up list tells a credit by colour alone, with no minus sign. The browse window
    // differs: there the sign is expected as well.
    EXPECT_EQ(balances[1].find('-'), std::string::npos) << "its magnitude: " << balances[1];
    EXPECT_NE(balances[2].find("maroon"), std::string::npos) << "a nil balance: " << balances[2];
    const TTextFlags flags = grid->BalanceCol()->TextFlags();
    // Right-to-left text starts at the right, so the amounts go left; in the other direction it is
    // reversed.
    EXPECT_TRUE(flags.Contains(rtl ? txtLeft : txtRight)) << "numbers opposite to the text";
    grid->SetVisible(true);
    form->Show();
    Application()->ProcessMessages();
    const kvtest::TempDir dir;
    // The picture is taken from the shown form after its messages are processed, so that the grid
    // has had its chance to paint.
    const QImage image = form->Widget()->grab().toImage();
    ASSERT_FALSE(image.isNull());
    const std::string name = rtl ? "acc-popup-rtl.png" : "acc-popup-ltr.png";
    EXPECT_TRUE(image.save(QString::fromStdString(dir.File(name))));
    // The first copy goes to the temporary directory; setting KV_PNG_DIR saves another in a
    // directory of one's choice for looking at. The result of this second save is not checked, so
    // a bad path doesn't fail the test.
    if (const char* keep = std::getenv("KV_PNG_DIR")) image.save(QString::fromStdString(std::string(keep) + "/" + name));
    form->Hide();
    // The grid goes before the edit it points to, and both before the form, which is their parent.
    grid.reset();
    edit.reset();
    Application()->SetBiDiMode(bdLeftToRight);
}

INSTANTIATE_TEST_SUITE_P(Directions, TvqaDBCtrlsPictureTest, ::testing::Values(bdLeftToRight, bdRightToLeft));

TEST(vqaDBCtrls, TheGridsLookUpColumnsEditThroughTheseEditsSetFromTheColumn) {
    // This test has no fixture to set up an application, and the columns and edits made below are
    // toolkit objects, so one is made sure of first.
    tkForms::EnsureApplication();
    auto payKinds = rtl::New<TvqaPayMunimentsCol>();
    payKinds->SetPayLeach(plCredit);
    // The edit is made from its class name, and the column passes its settings on: the credit
    // leach set on the column must come out as the edit's list of kinds.
    std::unique_ptr<TprmCustomEdit> edit = vqaGrids::CreateLookupEdit("TvqaPayMunimentsEdit", *payKinds);
    auto* kinds = dynamic_cast<TvqaPayMunimentsEdit*>(edit.get());
    ASSERT_NE(kinds, nullptr);
    EXPECT_EQ(kinds->MunGuids, "CreditPayments");
    auto accounts = rtl::New<TvqaAccountCol>();
    // The assignment destroys the first edit, so the pointer kinds must not be used after this.
    edit = vqaGrids::CreateLookupEdit("TvqaAccountsEdit", *accounts);
    auto* account = dynamic_cast<TvqaAccountsEdit*>(edit.get());
    ASSERT_NE(account, nullptr);
    // The test sets no leach on the account column, so this value is the one the column starts
    // with.
    EXPECT_EQ(account->Leach(), lchChilds) << "the column's leach";
    // All these edits are made from the account column, whatever they look up. The check is only
    // that each name gives an edit, not what it takes over from the column.
    for (const char* name : {"TvqaBranchesEdit", "TvqaCurrenciesEdit", "TaccDescriptorsEdit", "TsbaDescriptorsEdit",
                             "TvqaRegionsEdit", "TvqaAccDealersEdit", "TvqaAccOperationsEdit", "TvqaBatchesEdit"})
        EXPECT_NE(vqaGrids::CreateLookupEdit(name, *accounts), nullptr) << name;
}

TEST_F(TvqaDBCtrlsTest, TheBrowseWindowShowsBarcodesAndSignedBalances) {
    Exec("delete from \"AccTotals\" where \"ActAccount\" >= 2147480000");
    // A credit only: 0 - 250.5 is negative, which is what makes the sign and the colour below
    // worth checking.
    Exec("insert into \"AccTotals\" (\"ActAccount\", \"ActDebit\", \"ActCredit\") values (2147480001, 0, 250.5)");
    ASSERT_NE(LogInAs(vqetest::sAdminName), nullptr);
    auto edit = std::make_unique<TvqaAccountsEdit>();
    // The edit names its own browse window. The name is compared before the form is made, and the
    // cast afterwards shows that the class made under that name is the expected one.
    ASSERT_EQ(edit->BrowserClass().Name, "TvqaAccBrowseForm");
    std::unique_ptr<TvqBrowseForm> made = edit->BrowserClass().Create();
    auto* form = dynamic_cast<TvqaAccBrowseForm*>(made.get());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->ClientWidth(), 640);
    ASSERT_NE(form->BarcodeCol(), nullptr);
    ASSERT_NE(form->BalanceCol(), nullptr);
    form->SetLookupEdit(edit.get());
    form->FindNow();
    // The search is ended before the rows are read; reading the grid while it may still be filling
    // would make the result a matter of timing.
    form->EndThread();
    // Without this flag the loop would pass without a single check if the cash account were
    // missing from the grid.
    bool seen = false;
    for (Integer row = 0; row < form->Grid()->RowCount(); ++row) {
        if (form->Grid()->Columns()->GetRowsTag(row) != cDbcCash) continue;
        seen = true;
        EXPECT_EQ(form->BarcodeCol()->ReadRowValue<std::string>(row), "6281000000017");
        TprmGridCell* cell = form->BalanceCol()->GetCells(row);
        ASSERT_NE(cell, nullptr);
        EXPECT_NE(cell->DisplayText().find('-'), std::string::npos) << "with its sign: " << cell->DisplayText();
        EXPECT_EQ(cell->FontColor(), clMaroon);
    }
    EXPECT_TRUE(seen);
    // Takes the edit away from the form while both are alive, so the form doesn't hold the pointer
    // when the two are destroyed.
    form->SetLookupEdit(nullptr);
}
