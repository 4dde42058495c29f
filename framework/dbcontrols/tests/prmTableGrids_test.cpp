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

} // namespace
