/*
 * Runs the lookup SQL helper against a small accounts table and checks text completion, lookup by
 * key, and the statements for browsing and for the drop-down. A test helper names the table's
 * fields and passes on a transaction, and the Keys functions run a built statement and collect the
 * account ids it returns. The Check functions take the common database type, so the same
 * expectations hold on PostgreSQL and on SQLite. Expected ids are written as Base plus an offset
 * or worked out from the account list.
 */
#include "framework/dbcontrols/prmDBSQLHelper.h"

#include "framework/dbcontrols/tests/prmLookupTesting.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using prmlookuptest::Base;

// The helper over the accounts table, on the test database's transaction.
class TAccountsHelper : public TprmDBSQLHelper {
public:
    // Borrowed, not owned. While it is null the helper has no lookup command and Lookup returns
    // false.
    TkvcSQLTransaction* UseTransaction = nullptr;
    TLeachData UseLeach = lchAll;

protected:
    // Tests change these names after MakeHelper returns, for example by clearing CodeField, and
    // rely on the change lasting.
    void DoInit() override {
        KeyField = "AccID";
        NameField = "AccName";
        CodeField = "AccCode";
        ParentField = "AccParent";
        IsBookField = "AccIsBook";
    }
    TLeachData DoGetLeach() override { return UseLeach; }
    TkvcSQLTransaction* DoGetTransaction() override { return UseTransaction; }
};

// The helper keeps a plain pointer to the database's transaction, so the database must outlive it.
// The tests declare the database first for that reason.
std::unique_ptr<TAccountsHelper> MakeHelper(prmlookuptest::TLookupDB& vDB) {
    auto helper = rtl::New<TAccountsHelper>();
    helper->TableName = vDB.Table;
    helper->UseTransaction = vDB.Transaction.get();
    return helper;
}

// The keys a statement returns, in order.
std::vector<Int64> Keys(prmlookuptest::TLookupDB& vDB, const TprmLookupStatement& vStatement) {
    std::vector<Int64> keys;
    // The command is opened, read to its end and released inside the one Reading call; only the
    // copied keys leave it.
    prmDBSQLHelper::Reading(*vDB.Transaction, [&] {
        auto command = vStatement.Open(*vDB.Transaction);
        for (TkvcFields* row : *command)
            keys.push_back(row->Field("AccID")->GetAsInt64());
    });
    return keys;
}

// Order and repeated rows are lost here, so checks on order or on row counts use Keys.
std::set<Int64> KeySet(prmlookuptest::TLookupDB& vDB, const TprmLookupStatement& vStatement) {
    const std::vector<Int64> keys = Keys(vDB, vStatement);
    return {keys.begin(), keys.end()};
}

// An en dash between two spaces: three characters but five bytes. Completion lengths count it as
// 3.
const std::string Dash = " \xE2\x80\x93 ";

struct TCompleteCase {
    std::string Typed;
    TprmCompleteOptions Options;
    bool Exact;
    bool Found;
    std::string Text;
    Int64 Data;
    // The length in characters, not bytes. For a name match it includes the code and the
    // separator: code "11", separator 3 and four typed letters give 2 + 3 + 4 = 9.
    Integer Len;
    // Whether further records match the typed text: true for "11", since 111 and 112 follow, and
    // false for "111".
    bool More;
};

void CheckCompletion(prmlookuptest::TLookupDB& vDB) {
    const std::string cash = "\xD8\xA7\xD9\x84\xD9\x86\xD9\x82\xD8\xAF\xD9\x8A\xD8\xA9"; // النقدية
    const std::string cashTyped = "\xD8\xA7\xD9\x84\xD9\x86\xD9\x82";                    // النق
    const std::string assets = "\xD8\xA7\xD9\x84\xD8\xA3\xD8\xB5\xD9\x88\xD9\x84";       // الأصول
    const std::string box = "111" + Dash +
                            "\xD8\xA7\xD9\x84\xD8\xB5\xD9\x86\xD8\xAF\xD9\x88\xD9\x82 "
                            "\xD8\xA7\xD9\x84\xD8\xB1\xD8\xA6\xD9\x8A\xD8\xB3\xD9\x8A"; // الصندوق الرئيسي
    // Some rows show more than their group says. "  111" gives length 3, so the leading blanks are
    // not counted. "1_" must not match "11", as it would with the underscore as a wildcard. Under
    // coFull the code decides alone: the name part typed after "111" does not begin that account's
    // name, yet the record is found.
    const TCompleteCase cases[] = {
        // a code prefix: the first code in code order, the typed length, more behind it
        {"1", {}, false, true, "1" + Dash + assets, Base + 1, 1, true},
        {"11", {}, false, true, "11" + Dash + cash, Base + 11, 2, true},
        {"  111", {}, false, true, box, Base + 111, 3, false},
        {"11", {coUseCodeOnly}, false, true, "11", Base + 11, 2, true},
        // a typed wildcard matches itself only
        {"1%", {}, false, true, "1%" + Dash + "percent code", Base + 4, 2, false},
        {"1_", {}, false, false, "1_", 0, 0, false},
        // no code begins so: by name, the length past the code and the separator
        {cashTyped, {}, false, true, "11" + Dash + cash, Base + 11, 2 + 3 + 4, false},
        {cashTyped, {coNameFirst}, false, true, "11" + Dash + cash, Base + 11, 9, false},
        // with the separator: the name part, or the code part under coFull
        {"11" + Dash + cashTyped, {}, false, true, "11" + Dash + cash, Base + 11, 9, false},
        {"111" + Dash + cashTyped, {coFull}, false, true, box, Base + 111, 3, false},
        // exact finds only equal values
        {"1", {}, true, true, "1" + Dash + assets, Base + 1, 1, false},
        {cashTyped, {}, true, false, cashTyped, 0, 0, false},
        {"   ", {}, false, false, "   ", 0, 0, false},
    };
    for (const TCompleteCase& c : cases) {
        SCOPED_TRACE(c.Typed);
        // A new helper for each case keeps commands prepared under one ExactFind setting or option
        // set away from the next case.
        auto helper = MakeHelper(vDB);
        helper->ExactFind = c.Exact;
        std::string text = c.Typed;
        // Starts at a value no case expects, so a miss has to set it to 0 to pass.
        Int64 data = -7;
        Integer len = 0;
        bool more = false;
        EXPECT_EQ(helper->CompleteText(text, data, len, c.Options, more), c.Found);
        EXPECT_EQ(text, c.Text);
        EXPECT_EQ(data, c.Data);
        // After a miss only the result, the text and the key are checked; length and the more flag
        // are left open.
        if (c.Found) {
            EXPECT_EQ(len, c.Len);
            EXPECT_EQ(more, c.More);
        }
    }
}

TEST(TprmDBSQLHelper, CompletesCodesAndNamesOnPostgreSQL) {
    prmlookuptest::TPGLookupDB db;
    CheckCompletion(db);
}

TEST(TprmDBSQLHelper, CompletesCodesAndNamesOnSQLite) {
    prmlookuptest::TSQLiteLookupDB db;
    CheckCompletion(db);
}

// Holds on to the helper's code command and checks that the same object, still prepared, serves
// hits and misses alike. CompleteText overwrites the typed text with the completed one, so text is
// set again before each call.
void CheckReuse(prmlookuptest::TLookupDB& db) {
    auto helper = MakeHelper(db);
    TkvcSQLCommand* code = helper->CompleteCodeCMD();
    ASSERT_NE(code, nullptr);
    std::string text = "2";
    Int64 data = 0;
    Integer len = 0;
    bool more = false;
    ASSERT_TRUE(helper->CompleteText(text, data, len, {}, more));
    EXPECT_EQ(data, Base + 2);
    EXPECT_EQ(helper->CompleteCodeCMD(), code);
    text = "21";
    ASSERT_TRUE(helper->CompleteText(text, data, len, {}, more));
    EXPECT_EQ(data, Base + 21);
    EXPECT_EQ(helper->CompleteCodeCMD(), code);
    EXPECT_TRUE(code->Prepared()); // never unprepared between completions
    // A miss in the middle: it must clear the key from the previous hit and leave the command
    // usable for "12".
    text = "9";
    EXPECT_FALSE(helper->CompleteText(text, data, len, {}, more));
    EXPECT_EQ(data, 0);
    text = "12";
    ASSERT_TRUE(helper->CompleteText(text, data, len, {}, more));
    EXPECT_EQ(data, Base + 12);
    EXPECT_TRUE(code->Prepared());
    // looking up one key after another on the one command
    for (Int64 key : {Base + 11, Base + 999, Base + 112}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(helper->Lookup(key, text));
        EXPECT_EQ(text == "***************", key == Base + 999);
    }
}

TEST(TprmDBSQLHelper, CompletionCommandsArePreparedOnceAndReused) {
    prmlookuptest::TPGLookupDB pg;
    CheckReuse(pg);
    prmlookuptest::TSQLiteLookupDB sqlite;
    CheckReuse(sqlite);
}

// Three outcomes: a present key gives its text, an absent key still returns true but shows
// asterisks, and key 0 returns false and empties the text.
TEST(TprmDBSQLHelper, LookupShowsTheRecordOrAsterisks) {
    prmlookuptest::TPGLookupDB db;
    auto helper = MakeHelper(db);
    std::string text = "x";
    EXPECT_TRUE(helper->Lookup(Base + 11, text));
    EXPECT_EQ(text, "11" + Dash + "\xD8\xA7\xD9\x84\xD9\x86\xD9\x82\xD8\xAF\xD9\x8A\xD8\xA9");
    // the key past 2^31 is not cut: Base + 11 cut to 32 bits is another number
    EXPECT_TRUE(helper->Lookup(Base + 999, text));
    EXPECT_EQ(text, "***************");
    EXPECT_FALSE(helper->Lookup(0, text));
    EXPECT_EQ(text, "");

    // Built without MakeHelper so that it has a table but no transaction. The text starts as "x"
    // to show that it is cleared.
    auto detached = rtl::New<TAccountsHelper>();
    detached->TableName = db.Table;
    text = "x";
    EXPECT_FALSE(detached->Lookup(Base + 11, text));
    EXPECT_EQ(text, "");
    EXPECT_EQ(detached->LookupCMD(), nullptr);
}

TEST(TprmDBSQLHelper, LookupWithoutCodeFieldShowsTheName) {
    prmlookuptest::TSQLiteLookupDB db;
    auto helper = MakeHelper(db);
    // With no code field the separator goes too, leaving the bare name.
    helper->CodeField.clear();
    std::string text;
    EXPECT_TRUE(helper->Lookup(Base + 112, text));
    EXPECT_EQ(text, "cash box");
}

struct TLeachCase {
    TLeachData Leach;
    std::set<Int64> Keys;
};

void CheckLeach(prmlookuptest::TLookupDB& vDB) {
    // Each account is in all and in either books or leaves; roots overlaps those two, since it
    // depends on the parent alone.
    std::set<Int64> all, roots, books, leaves;
    for (const prmlookuptest::TAccount& a : prmlookuptest::Accounts()) {
        all.insert(a.ID);
        if (a.Parent == 0) roots.insert(a.ID);
        (a.IsBook ? books : leaves).insert(a.ID);
    }
    const TLeachCase cases[] = {{lchAll, all}, {lchRoot, roots}, {lchParents, books}, {lchChilds, leaves}};
    for (const TLeachCase& c : cases) {
        SCOPED_TRACE(c.Leach);
        auto helper = MakeHelper(vDB);
        helper->UseLeach = c.Leach;
        // Zero as the last argument puts no limit on browsing. The drop-down gets a limit of 100,
        // which has to stay above the number of accounts.
        EXPECT_EQ(KeySet(vDB, helper->GetBrowseSQL("", 0, 0)), c.Keys);
        EXPECT_EQ(KeySet(vDB, helper->GetDroopySQL("", 0, 100)), c.Keys);
    }
}

TEST(TprmDBSQLHelper, LeachOffersRootsBooksOrLeaves) {
    prmlookuptest::TPGLookupDB pg;
    CheckLeach(pg);
    prmlookuptest::TSQLiteLookupDB sqlite;
    CheckLeach(sqlite);
}

struct TSearchCase {
    const char* Text;
    std::set<Int64> Browse;
};

// Every hostile text finds exactly its rows and never reaches the SQL text.
void CheckSearches(prmlookuptest::TLookupDB& vDB) {
    // Browsing splits the text into words, and each must occur in the name or code of the same
    // record, in whatever order. "cash 112" finds the cash box by its name and its code, while
    // "cash 111" finds nothing because no record has both.
    const TSearchCase cases[] = {
        {"discount off", {Base + 22, Base + 23}},
        {"off discount", {Base + 22, Base + 23}},
        {"50%", {Base + 22}},
        {"under_score", {Base + 24}},
        {"back\\slash", {Base + 26}},
        {"o'brien", {Base + 21}},
        {"'); drop table t; --", {Base + 27}},
        {"\xD8\xA7\xD9\x84\xD8\xB5\xD9\x86\xD8\xAF\xD9\x88\xD9\x82", {Base + 111}}, // الصندوق
        {"%", {Base + 4, Base + 22}},
        {"_", {Base + 24}},
        {"cash 112", {Base + 112}},
        {"cash 111", {}},
    };
    auto helper = MakeHelper(vDB);
    for (const TSearchCase& c : cases) {
        SCOPED_TRACE(c.Text);
        const TprmLookupStatement browse = helper->GetBrowseSQL(c.Text, 0, 0);
        // For the one-character cases this is strict: the statement may not contain a percent sign
        // or an underscore anywhere, not even in a pattern or a name.
        EXPECT_EQ(browse.SQL.View().find(c.Text), std::string_view::npos);
        EXPECT_EQ(KeySet(vDB, browse), c.Browse);
        const TprmLookupStatement droopy = helper->GetDroopySQL(c.Text, 0, 100);
        EXPECT_EQ(droopy.SQL.View().find(c.Text), std::string_view::npos);
        // the drop-down matches the whole text, in the name or the code
        std::set<Int64> whole;
        for (const prmlookuptest::TAccount& a : prmlookuptest::Accounts())
            if (a.Name.find(c.Text) != std::string::npos || a.Code.find(c.Text) != std::string::npos)
                whole.insert(a.ID);
        EXPECT_EQ(KeySet(vDB, droopy), whole);
    }
    // Counts the list and not the set, so an account returned twice would fail here.
    EXPECT_EQ(Keys(vDB, helper->GetBrowseSQL("", 0, 0)).size(), prmlookuptest::Accounts().size());
}

TEST(TprmDBSQLHelper, SearchesFindExactlyTheirRowsOnPostgreSQL) {
    prmlookuptest::TPGLookupDB db;
    CheckSearches(db);
}

TEST(TprmDBSQLHelper, SearchesFindExactlyTheirRowsOnSQLite) {
    prmlookuptest::TSQLiteLookupDB db;
    CheckSearches(db);
}

TEST(TprmDBSQLHelper, DroopyPagesFollowTheNameOrder) {
    prmlookuptest::TPGLookupDB db;
    auto helper = MakeHelper(db);
    const std::vector<Int64> all = Keys(db, helper->GetDroopySQL("", 0, 100));
    ASSERT_EQ(all.size(), prmlookuptest::Accounts().size());
    std::vector<Int64> paged;
    // Offsets 0, 5, 10 and 15 reach 20 rows; with more accounts than that the loop has to go
    // further. The pages join up only if separate statements order the rows alike.
    for (Integer offset = 0; offset < 16; offset += 5)
        for (Int64 key : Keys(db, helper->GetDroopySQL("", offset, 5)))
            paged.push_back(key);
    EXPECT_EQ(paged, all);
}

TEST(TprmDBSQLHelper, MatchFunctionFoldsBothSides) {
    prmlookuptest::TPGLookupDB db;
    auto helper = MakeHelper(db);
    // No match function is set yet, so the capitals do not match the stored "cash box".
    EXPECT_TRUE(KeySet(db, helper->GetDroopySQL("CASH", 0, 10)).empty());
    helper->MatchFunction = "lower";
    EXPECT_EQ(KeySet(db, helper->GetDroopySQL("CASH", 0, 10)), std::set<Int64>{Base + 112});
    EXPECT_EQ(KeySet(db, helper->GetBrowseSQL("BOX CASH", 0, 0)), std::set<Int64>{Base + 112});
    // The function name becomes part of the statement's text, so anything but a plain name is
    // refused while the statement is built, before it is opened.
    helper->MatchFunction = "lower); drop table t; --";
    EXPECT_THROW(helper->GetDroopySQL("x", 0, 10), ESQLTextError);
}

TEST(TprmDBSQLHelper, BrowseFindFieldAndParentName) {
    prmlookuptest::TPGLookupDB db;
    auto helper = MakeHelper(db);
    prmDBSQLHelper::Reading(*db.Transaction, [&] {
        auto command = helper->GetBrowseSQL("cash", 0, 0).Open(*db.Transaction);
        // A failed ASSERT leaves only this lambda, so the checks on FindField below still run.
        ASSERT_TRUE(command->Execute(true));
        EXPECT_EQ(command->Field("AccID")->GetAsInt64(), Base + 112);
        // PrntName comes from the parent record: account 112 lies under 11, whose name is expected
        // here.
        EXPECT_EQ(command->Field("PrntName")->GetAsString(),
                  "\xD8\xA7\xD9\x84\xD9\x86\xD9\x82\xD8\xAF\xD9\x8A\xD8\xA9");
    });
    // Now only the code is searched, and anywhere in it: "11" finds 11, 111 and 112, while "cash",
    // found by name above, finds nothing.
    helper->FindField = "AccCode";
    EXPECT_EQ(KeySet(db, helper->GetBrowseSQL("11", 0, 0)), (std::set<Int64>{Base + 11, Base + 111, Base + 112}));
    EXPECT_EQ(KeySet(db, helper->GetBrowseSQL("cash", 0, 0)), std::set<Int64>{});
}

// Without a match function the field is compared as stored, so a name of
// capitals completes from what was typed ("Sale bill" from "Sale").
TEST(TprmDBSQLHelper, ALatinNameCompletesAsTypedWithoutAMatchFunction) {
    prmlookuptest::TPGLookupDB db;
    // The table name is joined into the statement's text, so it passes through GDBName first.
    db.Exec("insert into " + prmSQL::GDBName(TSQLName(db.Table)).str() + " values (" + std::to_string(Base + 70) +
            ", '70', 'Sale bill', 0, false)");
    auto helper = MakeHelper(db);
    std::string text = "Sale";
    Int64 data = 0;
    Integer len = 0;
    bool more = false;
    ASSERT_TRUE(helper->CompleteText(text, data, len, {}, more));
    EXPECT_EQ(data, Base + 70);
    EXPECT_EQ(text, "70" + Dash + "Sale bill");
    EXPECT_FALSE(more);
}

// PostgreSQL folds unquoted names to lower case, so a table created as "Accounts" is found only if
// the completion and browse statements quote its name.
TEST(TprmDBSQLHelper, LatinTableNameOnPostgreSQL) {
    prmlookuptest::TPGLookupDB db("Accounts");
    auto helper = MakeHelper(db);
    std::string text = "24";
    Int64 data = 0;
    Integer len = 0;
    bool more = false;
    ASSERT_TRUE(helper->CompleteText(text, data, len, {}, more));
    EXPECT_EQ(text, "24" + Dash + "under_score");
    EXPECT_EQ(KeySet(db, helper->GetBrowseSQL("under_score", 0, 0)), std::set<Int64>{Base + 24});
}

} // namespace
