#include "framework/dbcontrols/tests/prmTableGridsTesting.h"

#include "framework/database/tests/prmDBTesting.h"
#include "framework/dbcontrols/tests/prmDBGridsTesting.h"
#include "framework/engines/prmEngines.h"

#include <gtest/gtest.h>

namespace {

using namespace prmtablegridtest;

const std::string ArabicTable = "\xD8\xB3\xD8\xAC\xD9\x84\xD8\xA7\xD8\xAA";                 // سجلات
const std::string ArabicName = "\xD9\x82\xD9\x84\xD9\x85 \xD8\xB1\xD8\xB5\xD8\xA7\xD8\xB5"; // قلم رصاص
// Past 2^31: a 32-bit id would name another record.
constexpr Int64 BigID = 3000000001LL;

using TPGRecordsGrid = TRecordsGridOf<TprmPGTableGrid>;

using prmdbgridtest::TQuotedPG;

// A database with the records table (and the sequence records_seq from
// BigID) and a grid over it.
struct TPGCase {
    explicit TPGCase(const std::string& vTable = ArabicTable, const std::string& vGen = "records_seq",
                     bool vIDColumn = false) {
        tkForms::EnsureApplication();
        DB.Exec(RecordsDDL("\"" + vTable + "\""));
        DB.Exec("create sequence records_seq start with " + std::to_string(BigID));
        Table = "\"" + vTable + "\"";
        TableSetup() = {DB.Transaction.get(), vTable, vGen, vIDColumn};
        Grid = rtl::New<TPGRecordsGrid>();
        Grid->SetBounds(0, 0, 560, 200);
    }
    void Store(Int64 vID, const std::string& vName, Integer vQty = 1) {
        DB.Exec("insert into " + Table + " (id, name, qty) values (" + std::to_string(vID) + ", '" + vName + "', " +
                std::to_string(vQty) + ")");
    }
    std::string Names() { return DB.Value("select coalesce(string_agg(name, '|' order by id), '') from " + Table); }
    std::string Ids() { return DB.Value("select coalesce(string_agg(id::text, '|' order by id), '') from " + Table); }
    // The sequence's last value: it moves only when a new id was asked for.
    std::string SequenceUsed() { return DB.Value("select is_called::text from records_seq"); }

    TQuotedPG Dialect;
    TBoxerScope Boxes;
    prmdbformtest::TItemsDB DB;
    std::string Table;
    std::unique_ptr<TPGRecordsGrid> Grid;
};

// The table's rows, in id order, each tagged with its 64-bit id; leaving a
// row that was not changed runs nothing (the table keeps a value changed
// behind the grid's back, and no id is asked for).
TEST(TprmTableGrid, ReadsEveryRowAndLeavingAnUnchangedRowPostsNothing) {
    KV_REQUIRE_PG();
    for (const std::string& table : {ArabicTable, std::string("Records")}) {
        SCOPED_TRACE(table);
        TPGCase c(table);
        c.Store(BigID + 1, "ink");
        c.Store(BigID, ArabicName, 2);
        c.Grid->ReadGrid();
        ASSERT_EQ(c.Grid->RowCount(), 2);
        EXPECT_EQ(c.Grid->RowNames(), ArabicName + "|ink");
        EXPECT_EQ(c.Grid->Tag(0), BigID);
        EXPECT_EQ(c.Grid->Tag(1), BigID + 1);
        EXPECT_FALSE(c.Grid->Modified());

        c.DB.Exec("update " + c.Table + " set name = 'changed' where id = " + std::to_string(BigID));
        c.Grid->SetCurRow(1);
        c.Grid->SetCurRow(0);
        EXPECT_EQ(c.Grid->CurRow(), 0);
        EXPECT_EQ(c.Names(), "changed|ink");
        EXPECT_TRUE(c.Grid->Posts.empty());
        EXPECT_EQ(c.SequenceUsed(), "false");
    }
}

// A new row left is inserted with the sequence's 64-bit id, which becomes
// its tag; a stored row changed and left is updated by its own id only.
TEST(TprmTableGrid, PostsANewRowWithTheSequencesIdAndUpdatesAStoredOne) {
    KV_REQUIRE_PG();
    TPGCase c;
    // The same low 32 bits as BigID: a truncated id would update this one.
    c.Store(BigID - (Int64(1) << 32), "low");
    c.Grid->ReadGrid();
    c.Grid->SetCurRow(1);
    c.Grid->SetRow(1, ArabicName, 3);
    // A "_" column whose field the statements lack is neither written nor read.
    c.Grid->NoteCol->SetAsString("kept in the grid");
    c.Grid->SetCurRow(0);
    EXPECT_EQ(c.DB.Value("select coalesce(note, 'NULL') from " + c.Table + " where id = " + std::to_string(BigID)),
              "NULL");
    EXPECT_EQ(c.Grid->NoteCol->ReadRowValue<std::string>(1), "kept in the grid");
    EXPECT_EQ(c.Ids(), std::to_string(BigID - (Int64(1) << 32)) + "|" + std::to_string(BigID));
    EXPECT_EQ(c.Names(), "low|" + ArabicName);
    EXPECT_EQ(c.Grid->Tag(1), BigID);
    EXPECT_FALSE(c.Grid->Modified());
    ASSERT_EQ(c.Grid->Posts.size(), 1u);
    EXPECT_EQ(c.Grid->Posts[0].ID, BigID);
    EXPECT_FALSE(c.Grid->Posts[0].Updated);

    c.Grid->SetCurRow(1);
    c.Grid->SetRow(1, "renamed", 4);
    c.Grid->SetCurRow(0);
    EXPECT_EQ(c.Names(), "low|renamed");
    EXPECT_EQ(c.DB.Value("select qty::int from " + c.Table + " where id = " + std::to_string(BigID)), "4");
    ASSERT_EQ(c.Grid->Posts.size(), 2u);
    EXPECT_TRUE(c.Grid->Posts[1].Updated);
    EXPECT_EQ(c.Grid->Posts[1].ID, BigID);
}

// An empty new row that is left goes from the grid without a statement:
// nothing inserted, no id taken from the sequence.
TEST(TprmTableGrid, AnEmptyNewRowLeftIsDroppedWithoutSQL) {
    KV_REQUIRE_PG();
    TPGCase c;
    c.Store(1, "a");
    c.Grid->ReadGrid();
    c.Grid->SetCurRow(1);
    c.Grid->SetRow(1, "", 0);
    c.Grid->QtyCol->ActiveCell()->Clear();
    c.Grid->SetModified(true);
    c.Grid->SetCurRow(0);
    EXPECT_EQ(c.Grid->RowCount(), 1);
    EXPECT_EQ(c.Names(), "a");
    EXPECT_EQ(c.SequenceUsed(), "false");
    EXPECT_TRUE(c.Grid->Posts.empty());
}

// Without a sequence name the new id is the "colid" column's value, and
// without that column 0.
TEST(TprmTableGrid, WithoutASequenceTheIdComesFromTheIdColumnOrIsZero) {
    KV_REQUIRE_PG();
    struct TCase {
        bool IDColumn;
        std::string Expected;
    } cases[] = {{true, "77"}, {false, "0"}};
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.IDColumn);
        TPGCase c("Records", "", t.IDColumn);
        c.Grid->ReadGrid();
        c.Grid->SetRow(0, "pen", 1);
        if (t.IDColumn) c.Grid->IDCol->SetAsInteger(77);
        c.Grid->SetCurRow(1);
        EXPECT_EQ(c.Ids(), t.Expected);
        EXPECT_EQ(c.Grid->Tag(0), std::stoll(t.Expected));
        EXPECT_EQ(c.SequenceUsed(), "false");
    }
}

// A refused post (a name longer than the column) raises, leaves the cursor on the
// row and shows the row as the table holds it again, unmodified.
TEST(TprmTableGrid, AFailedPostRestoresTheRowFromTheDatabase) {
    KV_REQUIRE_PG();
    TPGCase c;
    c.Store(BigID, ArabicName, 5);
    c.Store(BigID + 1, "ink");
    c.Grid->ReadGrid();
    c.Grid->SetRow(0, std::string(81, 'x'), 2);
    c.Grid->SetModified(true);
    EXPECT_ANY_THROW(c.Grid->SetCurRow(1));
    EXPECT_EQ(c.Grid->CurRow(), 0);
    EXPECT_EQ(c.Grid->NameCol->ReadRowValue<std::string>(0), ArabicName);
    EXPECT_EQ(c.Grid->QtyCol->ReadRowValue<Currency>(0), Currency(5));
    EXPECT_FALSE(c.Grid->Modified());
    EXPECT_FALSE(c.DB.Transaction->Active());
    EXPECT_EQ(c.Names(), ArabicName + "|ink");
    // The grid goes on working: the next change posts.
    c.Grid->SetRow(0, "fixed", 1);
    c.Grid->SetCurRow(1);
    EXPECT_EQ(c.Names(), "fixed|ink");
    EXPECT_EQ(c.Grid->CurRow(), 1);
}

// A validator error of the row hook stops the post and keeps the cursor.
class TValidatedGrid : public TPGRecordsGrid {
protected:
    void DoInitRowPostValidators(Integer vRow) override {
        SetActiveRow(vRow);
        TprmValidateItem::Create(NameCol->AsString() == "bad", "no bad names{$t-}", vkError);
    }
};

TEST(TprmTableGrid, ARowItsValidatorsRefuseIsNotPosted) {
    KV_REQUIRE_PG();
    TPGCase c;
    auto grid = rtl::New<TValidatedGrid>();
    grid->ReadGrid();
    grid->SetRow(0, "bad", 1);
    grid->SetCurRow(1);
    EXPECT_EQ(grid->CurRow(), 0);
    EXPECT_EQ(c.Names(), "");
    ASSERT_EQ(c.Boxes.Boxer->Messages.size(), 1u);
    EXPECT_NE(c.Boxes.Boxer->Messages[0].find("no bad names"), std::string::npos);
    grid->SetRow(0, "good", 1);
    grid->SetCurRow(1);
    EXPECT_EQ(c.Names(), "good");
}

// A row never stored is refused without a question; a stored one asks with
// its number from 1, and only a Yes deletes it from the table.
TEST(TprmTableGrid, DeletesAskWithTheRowNumberAndAnUnstoredRowIsRefusedSilently) {
    KV_REQUIRE_PG();
    TPGCase c;
    c.Store(BigID, "a");
    c.Store(BigID + 1, "b");
    c.Grid->ReadGrid();
    c.Grid->SetRow(2, "new", 1);
    EXPECT_FALSE(c.Grid->DeleteRow(2));
    EXPECT_TRUE(c.Boxes.Boxer->Messages.empty());
    EXPECT_EQ(c.Grid->RowCount(), 3);

    c.Boxes.Boxer->Answer = false;
    EXPECT_FALSE(c.Grid->DeleteRow(1));
    ASSERT_EQ(c.Boxes.Boxer->Messages.size(), 1u);
    const std::string& question = c.Boxes.Boxer->Messages[0];
    EXPECT_EQ(question.substr(question.size() - 6), " [2] ?") << question;
    EXPECT_EQ(c.Names(), "a|b");

    c.Boxes.Boxer->Answer = true;
    EXPECT_TRUE(c.Grid->DeleteRow(1));
    EXPECT_EQ(c.Names(), "a");
    EXPECT_EQ(c.Grid->RowNames(), "a|new");
    EXPECT_FALSE(c.DB.Transaction->Active());
}

// The action hook vetoes edits, new rows and deletes; AllowDelete off
// refuses a delete before any question.
TEST(TprmTableGrid, TheActionHookAndAllowDeleteDecide) {
    KV_REQUIRE_PG();
    TPGCase c;
    c.Store(BigID, "a");
    c.Grid->ReadGrid();
    EXPECT_TRUE(c.Grid->CanEdit(0, 0));
    EXPECT_TRUE(c.Grid->CanEdit(1, 0));
    EXPECT_EQ(c.Grid->Asked, (std::vector<TprmDBAction>{pdaEdit, pdaNew}));
    c.Grid->Vetoed = pdaEdit;
    EXPECT_FALSE(c.Grid->CanEdit(0, 0));
    EXPECT_TRUE(c.Grid->CanEdit(1, 0));
    c.Grid->Vetoed = pdaDelete;
    EXPECT_FALSE(c.Grid->DeleteRow(0));
    c.Grid->Vetoed = pdaNone;
    c.Grid->SetAllowDelete(false);
    EXPECT_FALSE(c.Grid->DeleteRow(0));
    EXPECT_TRUE(c.Boxes.Boxer->Messages.empty());
    EXPECT_EQ(c.Names(), "a");
}

// A solid grid offers one row more than it read, for a new entry.
TEST(TprmTableGrid, ASolidGridOffersOneNewRow) {
    KV_REQUIRE_PG();
    TPGCase c;
    c.Store(1, "a");
    c.Store(2, "b");
    c.Grid->SetSolid(true);
    c.Grid->ReadGrid();
    EXPECT_EQ(c.Grid->RowCount(), 2);
    EXPECT_EQ(c.Grid->Rows(), 3);
}

// ---------------------------------------------------------------- concurrent edits

const std::string ChangedText = "The record was changed by another user: reload it";

// What leaving the current row for vRow raised; empty when it did not.
template <class TGrid> std::string LeaveFor(TGrid& vGrid, Integer vRow) {
    try {
        vGrid.SetCurRow(vRow);
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

// Two users of one table: a row the other user changed or deleted since the
// grid read it is refused when it is left, with the record-changed message;
// it keeps what the user typed and stays modified, the cursor stays on it
// and the other user's change stays. Read again, the row posts. A row only
// locked by the other user, or posted twice by the grid, is not refused.
TEST(TprmTableGrid, ARowAnotherUserChangedIsRefusedAndKeepsTheEntries) {
    KV_REQUIRE_PG();
    struct TCase {
        const char* Why;
        std::string Behind; // "%t": the table
        std::string Stored;
    };
    const TCase cases[] = {
        {"changed by the other user", "update %t set qty = 9 where id = 3000000001", "second:9"},
        {"deleted by the other user", "delete from %t where id = 3000000001", ""},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.Why);
        TPGCase c;
        prmdbformtest::TOtherUser other(c.DB.Db);
        const auto sql = [&](std::string vText) {
            for (size_t at; (at = vText.find("%t")) != std::string::npos;)
                vText.replace(at, 2, c.Table);
            return vText;
        };
        const auto stored = [&] {
            return other.Value(sql("select name || ':' || qty::int from %t where id = 3000000001"));
        };
        c.Store(BigID, ArabicName, 5);
        c.Store(BigID + 1, "ink");
        c.Grid->ReadGrid();

        other.Transaction->Start();
        other.Transaction->Execute(sql("select * from %t where id = 3000000001 for update"));
        other.Transaction->Commit();
        c.Grid->SetRow(0, "first", 5);
        c.Grid->SetModified(true);
        ASSERT_EQ(LeaveFor(*c.Grid, 1), "");
        EXPECT_EQ(stored(), "first:5");
        c.Grid->SetCurRow(0);
        c.Grid->SetRow(0, "second", 5);
        c.Grid->SetModified(true);
        ASSERT_EQ(LeaveFor(*c.Grid, 1), "") << "posted twice without a read between";
        EXPECT_EQ(stored(), "second:5");

        c.Grid->SetCurRow(0);
        c.Grid->SetRow(0, ArabicName, 6);
        c.Grid->SetModified(true);
        other.Exec(sql(t.Behind));
        EXPECT_EQ(LeaveFor(*c.Grid, 1), ChangedText);
        EXPECT_EQ(c.Grid->CurRow(), 0);
        EXPECT_EQ(c.Grid->NameCol->ReadRowValue<std::string>(0), ArabicName);
        EXPECT_EQ(c.Grid->QtyCol->ReadRowValue<Currency>(0), Currency(6));
        EXPECT_TRUE(c.Grid->Modified());
        EXPECT_EQ(stored(), t.Stored) << "the other user's change stays";
        EXPECT_EQ(LeaveFor(*c.Grid, 1), ChangedText) << "refused until the row is read again";
        EXPECT_FALSE(c.DB.Transaction->Active());

        c.Grid->ReadGrid();
        if (t.Stored.empty()) {
            EXPECT_EQ(c.Grid->RowNames(), "ink");
            continue;
        }
        EXPECT_EQ(c.Grid->RowNames(), "second|ink");
        EXPECT_EQ(c.Grid->QtyCol->ReadRowValue<Currency>(0), Currency(9));
        c.Grid->SetCurRow(0);
        c.Grid->SetRow(0, ArabicName, 6);
        c.Grid->SetModified(true);
        EXPECT_EQ(LeaveFor(*c.Grid, 1), "");
        EXPECT_EQ(stored(), ArabicName + ":6");
    }
}

// A post that a trigger drops saved nothing and is not taken for saved: it
// raises, a stored row shows again what the table holds, and a new row gets
// no id.
TEST(TprmTableGrid, APostThatWritesNoRowRaises) {
    KV_REQUIRE_PG();
    struct TCase {
        const char* Why;
        const char* Event;
        Integer Row;
        std::string Shown;
        Int64 Tag;
    };
    const TCase cases[] = {
        {"an update dropped", "update", 0, ArabicName, BigID},
        {"an insert dropped", "insert", 1, "new", 0},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.Why);
        TPGCase c;
        c.Store(BigID, ArabicName, 5);
        c.DB.Exec("create function drop_row() returns trigger language plpgsql as $$ begin return null; end $$");
        c.DB.Exec(std::string("create trigger keep before ") + t.Event + " on " + c.Table +
                  " for each row execute function drop_row()");
        c.Grid->ReadGrid();
        c.Grid->SetCurRow(t.Row);
        c.Grid->SetRow(t.Row, "new", 2);
        c.Grid->SetModified(true);
        const std::string error = LeaveFor(*c.Grid, t.Row == 0 ? 1 : 0);
        EXPECT_NE(error.find("the database changed no row"), std::string::npos) << error;
        EXPECT_EQ(c.Grid->CurRow(), t.Row);
        EXPECT_EQ(c.Grid->NameCol->ReadRowValue<std::string>(t.Row), t.Shown);
        EXPECT_EQ(c.Grid->Tag(t.Row), t.Tag);
        EXPECT_EQ(c.Names(), ArabicName);
        EXPECT_TRUE(c.Grid->Posts.empty());
    }
}

// ---------------------------------------------------------------- SQLite

using TSQLiteRecordsGrid = TRecordsGridOf<TprmSQLiteTableGrid>;

// New ids are the largest one plus one, 1 in an empty table, with the
// table and id names quoted (a mixed-case table name).
TEST(TprmSQLiteTableGrid, NewIdsAreTheLargestPlusOne) {
    const std::string table = "Records";
    tkForms::EnsureApplication();
    prmdbtest::TSQLiteDatabase db;
    const TSQLEngine old = prmSQL::Default_SQL_Engine();
    prmSQL::SetDefault_SQL_Engine(prmSQL::sqliteSQLEngine());
    struct TRestore {
        TSQLEngine Old;
        ~TRestore() { prmSQL::SetDefault_SQL_Engine(Old); }
    } restore{old};
    db.Execute(RecordsDDL("\"" + table + "\"", "integer"));
    std::unique_ptr<TkvcSQLTransaction> transaction = db.Connection->CreateTransaction();
    TableSetup() = {transaction.get(), table, "", false};
    auto grid = rtl::New<TSQLiteRecordsGrid>();
    grid->ReadGrid();
    grid->SetRow(0, ArabicName, 1);
    grid->SetCurRow(1);
    grid->SetRow(1, "ink", 2);
    grid->SetCurRow(0);
    EXPECT_EQ(grid->Tag(0), 1);
    EXPECT_EQ(grid->Tag(1), 2);
    EXPECT_EQ(db.Scalar("select group_concat(id || ':' || name, '|') from \"" + table + "\""),
              "1:" + ArabicName + "|2:ink");
    // Read back in a new grid, as stored.
    auto again = rtl::New<TSQLiteRecordsGrid>();
    again->ReadGrid();
    EXPECT_EQ(again->RowNames(), ArabicName + "|ink");
}

// Without row versions the values the grid read decide: a row another
// connection changed since is refused, one it left as it was posts.
TEST(TprmSQLiteTableGrid, ARowAnotherConnectionChangedIsRefused) {
    const std::string table = "Records";
    tkForms::EnsureApplication();
    TBoxerScope boxes;
    prmdbtest::TSQLiteDatabase db;
    const TSQLEngine old = prmSQL::Default_SQL_Engine();
    prmSQL::SetDefault_SQL_Engine(prmSQL::sqliteSQLEngine());
    struct TRestore {
        TSQLEngine Old;
        ~TRestore() { prmSQL::SetDefault_SQL_Engine(Old); }
    } restore{old};
    db.Execute(RecordsDDL("\"" + table + "\"", "integer"));
    db.Execute("insert into \"Records\" (id, name, qty) values (1, '" + ArabicName + "', 5), (2, 'ink', 1)");
    auto other = rtl::New<TkvcSQLiteConnection>();
    other->SetResource(db.Path);
    other->Connect();
    std::unique_ptr<TkvcSQLTransaction> transaction = db.Connection->CreateTransaction();
    TableSetup() = {transaction.get(), table, "", false};
    auto grid = rtl::New<TSQLiteRecordsGrid>();
    grid->ReadGrid();

    other->Execute("update \"Records\" set qty = 5 where id = 1"); // written, but as it was
    grid->SetRow(0, "first", 5);
    grid->SetModified(true);
    EXPECT_EQ(LeaveFor(*grid, 1), "");
    grid->SetCurRow(0);
    grid->SetRow(0, "mine", 7);
    grid->SetModified(true);
    other->Execute("update \"Records\" set qty = 9 where id = 1");
    EXPECT_EQ(LeaveFor(*grid, 1), ChangedText);
    EXPECT_EQ(grid->NameCol->ReadRowValue<std::string>(0), "mine");
    EXPECT_EQ(db.Scalar("select name || ':' || qty from \"Records\" where id = 1"), "first:9");
}

} // namespace
