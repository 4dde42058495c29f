#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/dbcontrols/tests/prmDBGridsTesting.h"

#include "framework/engines/prmLangs.h"
#include "framework/engines/tests/prmShippedLanguage.h"
#include "framework/objects/prmClassesParams.h"

#include "testing/kvPictureChecks.h"
#include "testing/kvRaisedMessage.h"
#include "testing/kvSourceFolder.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include <cstdlib>
#include <filesystem>

namespace {

using namespace prmdbgridtest;

const std::string Arabic1 = "\xD9\x82\xD9\x84\xD9\x85 \xD8\xB1\xD8\xB5\xD8\xA7\xD8\xB5"; // قلم رصاص
const std::string Arabic2 = "\xD8\xAF\xD9\x81\xD8\xAA\xD8\xB1";                          // دفتر

std::shared_ptr<IMiscParams> NoParams() {
    return prmClasses::MakeParams();
}

TEST(TprmDBGrid, ReadOfIdZeroLeavesAnEmptyUnmodifiedGrid) {
    KV_REQUIRE_PG();
    TGridCase c;
    c.Grid->SetRow(0, "pen", 2);
    c.Grid->SetRow(1, "ink", 3);
    c.Grid->SetModified(true);
    c.Grid->ReadGrid(0, NoParams());
    EXPECT_EQ(c.Grid->RowCount(), 0);
    EXPECT_FALSE(c.Grid->Modified());
    EXPECT_EQ(c.Grid->CurRow(), 0);
    EXPECT_EQ(c.Grid->Rows(), 9999);
}

// Rows of the master only, in line order, each tagged with the 64-bit
// master id; the texts come back as stored (Arabic and Latin tables).
TEST(TprmDBGrid, ReadsTheRowsOfItsMasterTaggedWithTheWholeId) {
    KV_REQUIRE_PG();
    for (const std::string& table : {std::string("\xD8\xA8\xD9\x86\xD9\x88\xD8\xAF"), std::string("Lines")}) {
        SCOPED_TRACE(table);
        TGridCase c(table);
        c.Store(Master, 2, Arabic2, "4");
        c.Store(Master, 1, Arabic1, "2.5");
        c.Store(OtherMaster, 1, "other");
        // The same low 32 bits as Master: a truncated id would read this one.
        c.Store(Master - (Int64(1) << 32), 1, "truncated");
        c.Grid->ReadGrid(Master, NoParams());
        ASSERT_EQ(c.Grid->RowCount(), 2);
        EXPECT_EQ(c.Grid->RowNames(), Arabic1 + "|" + Arabic2);
        EXPECT_EQ(c.Grid->Columns()->GetRowsTag(0), Master);
        EXPECT_EQ(c.Grid->QtyCol->ReadRowValue<Currency>(0), Currency::FromDouble(2.5));
        EXPECT_FALSE(c.Grid->Modified());
        EXPECT_EQ(c.Grid->Rows(), 9999);
    }
}

// A read that fails on its second row rolls back, raises, and leaves the
// row it had loaded (and what the failing row read before the failing
// column: a price past what an amount holds); the grid is not modified.
TEST(TprmDBGrid, AFailedReadKeepsTheRowsLoaded) {
    KV_REQUIRE_PG();
    TGridCase c;
    c.Store(Master, 1, "a");
    c.Store(Master, 2, "b");
    c.DB.Exec("update \"" + c.DB.Table + "\" set price = 999999999999999.9999, account = 5000000000 where line = 2");
    EXPECT_ANY_THROW(c.Grid->ReadGrid(Master, NoParams()));
    EXPECT_EQ(c.Grid->RowNames(), "a|b");
    EXPECT_EQ(c.Grid->Columns()->GetRowsTag(0), Master);
    EXPECT_EQ(c.Grid->AccountCol->ReadRowValue<Int64>(1), 0) << "read after the failing price";
    EXPECT_FALSE(c.Grid->Modified());
    EXPECT_FALSE(c.DB.Transaction->Active());
}

TEST(TprmDBGrid, DenyAppendOffersExactlyTheRowsRead) {
    KV_REQUIRE_PG();
    TGridCase c;
    c.Store(Master, 1, "a");
    c.Store(Master, 2, "b");
    c.Store(Master, 3, "c");
    c.Grid->SetDenyAppend(true);
    c.Grid->ReadGrid(Master, NoParams());
    EXPECT_EQ(c.Grid->Rows(), 3);
}

// An unmodified grid runs no statement at all (the row stored behind its
// back stays); forced, it deletes and rewrites what it read.
TEST(TprmDBGrid, AnUnmodifiedWriteRunsNothingUnlessForced) {
    KV_REQUIRE_PG();
    TGridCase c;
    c.Store(Master, 1, "a");
    c.Grid->ReadGrid(Master, NoParams());
    c.Store(Master, 2, "behind");
    c.Grid->WriteGrid(Master, NoParams());
    EXPECT_EQ(c.DB.Names(Master), "a|behind");
    EXPECT_TRUE(c.Grid->WriteIndexes.empty());
    c.Grid->ReadGrid(Master, NoParams());
    c.DB.Exec("update \"" + c.DB.Table + "\" set note = 'not in the grid'");
    c.Grid->ReadGrid(Master, NoParams());
    c.Grid->Force = true;
    c.Grid->WriteGrid(Master, NoParams());
    EXPECT_EQ(c.Grid->WriteIndexes, (std::vector<Integer>{0, 1}));
    EXPECT_EQ(c.DB.Names(Master), "a|behind");
    EXPECT_EQ(c.DB.Value("select count(*) from \"" + c.DB.Table + "\" where note is null"), "2")
        << "the rows were rewritten from the grid";
}

// Empty rows in the middle are not inserted and leave the grid; the index
// the descendant gets counts written rows only. Other masters stay.
TEST(TprmDBGrid, EmptyMiddleRowsAreSkippedAndRemoved) {
    KV_REQUIRE_PG();
    TGridCase c;
    c.Store(Master, 1, "old");
    c.Store(OtherMaster, 1, "other");
    c.Grid->ReadGrid(Master, NoParams());
    c.Grid->SetRow(0, Arabic1, 1, 0);
    c.Grid->SetRow(2, "ink", 2, 0);
    c.Grid->SetRow(4, Arabic2, 3, 0);
    c.Grid->SetModified(true);
    ASSERT_EQ(c.Grid->RowCount(), 5);
    c.Grid->WriteGrid(Master, NoParams());
    EXPECT_EQ(c.DB.Names(Master), Arabic1 + "|ink|" + Arabic2);
    EXPECT_EQ(c.Grid->WriteIndexes, (std::vector<Integer>{0, 1, 2}));
    EXPECT_EQ(c.Grid->RowCount(), 3);
    EXPECT_FALSE(c.Grid->Modified());
    EXPECT_EQ(c.DB.Names(OtherMaster), "other");
}

// The third row breaks a check: the delete and the two inserts before it are
// rolled back, the grid keeps its rows and stays modified, and the write can
// be repeated once the row is fixed.
TEST(TprmDBGrid, AFailingInsertRollsEverythingBack) {
    KV_REQUIRE_PG();
    TGridCase c;
    c.Store(Master, 1, "kept");
    c.Grid->ReadGrid(Master, NoParams());
    c.Grid->SetRow(0, "a", 1);
    c.Grid->SetRow(1, "b", 2);
    c.Grid->SetRow(2, "c", 3);
    c.Grid->QtyCol->SetIsAbsolute(false);
    c.Grid->SetActiveRow(2);
    c.Grid->QtyCol->SetAsCurrency(Currency(-5));
    c.Grid->SetModified(true);
    try {
        c.Grid->WriteGrid(Master, NoParams());
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("check"), std::string::npos) << e.what();
    }
    EXPECT_EQ(c.DB.Names(Master), "kept");
    EXPECT_EQ(c.Grid->RowNames(), "a|b|c");
    EXPECT_TRUE(c.Grid->Modified());
    c.Grid->SetActiveRow(2);
    c.Grid->QtyCol->SetAsCurrency(Currency(5));
    c.Grid->WriteGrid(Master, NoParams());
    EXPECT_EQ(c.DB.Names(Master), "a|b|c");
}

// A "_" column is out of the statements: it is neither read nor written
// (the save succeeds), unless the descendant's statement holds its field.
TEST(TprmDBGrid, AnUnderscoreColumnMovesOnlyWhatTheStatementHolds) {
    KV_REQUIRE_PG();
    struct Case {
        bool Gather;
        std::string StoredAfterWrite;
        std::string ReadBack;
    };
    const Case cases[] = {{false, "<null>", ""}, {true, "written", "written"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Gather ? "gathered" : "not gathered");
        TGridCase c("lines", true, k.Gather);
        c.Grid->SetRow(0, "a", 1);
        c.Grid->NoteCol->SetAsString("written");
        c.Grid->SetModified(true);
        c.Grid->WriteGrid(Master, NoParams());
        EXPECT_EQ(c.DB.Value("select coalesce(note, '<null>') from lines"), k.StoredAfterWrite);
        c.DB.Exec("update lines set note = 'written'");
        c.Grid->ReadGrid(Master, NoParams());
        c.Grid->SetActiveRow(0);
        EXPECT_EQ(c.Grid->NoteCol->AsString(), k.ReadBack);
    }
}

// Through the data form's contract: a hidden grid is neither read nor
// written; the grid answers the second pass ("") or "#custom#".
TEST(TprmDBGrid, TheFormPassesReachOnlyAVisibleGrid) {
    KV_REQUIRE_PG();
    TGridCase c;
    c.Store(Master, 1, "a");
    EXPECT_EQ(c.Grid->GetDBField(), "");
    c.Grid->SetVisible(false);
    c.Grid->ReadData(Master, nullptr, nullptr);
    EXPECT_EQ(c.Grid->RowCount(), 0);
    c.Grid->SetVisible(true);
    c.Grid->ReadData(Master, nullptr, nullptr);
    EXPECT_EQ(c.Grid->RowNames(), "a");
    c.Grid->SetRow(1, "b", 1);
    c.Grid->SetModified(true);
    c.Grid->SetVisible(false);
    c.Grid->WriteData(Master, nullptr, nullptr, nullptr);
    EXPECT_EQ(c.DB.Names(Master), "a");
    c.Grid->SetVisible(true);
    c.Grid->WriteData(Master, nullptr, nullptr, nullptr);
    EXPECT_EQ(c.DB.Names(Master), "a|b");
    c.Grid->SetCustomReading(true);
    EXPECT_EQ(c.Grid->GetDBField(), "#custom#");
    EXPECT_FALSE(c.Grid->NeedDeleteItems(Master));
    c.Grid->ClearData();
    EXPECT_EQ(c.Grid->RowCount(), 0);
    EXPECT_FALSE(c.Grid->Modified());
}

// On a data form: the master record and its lines are posted in one
// transaction; an edit of the grid puts the form into editing; a line the
// database refuses leaves the master and the stored lines as they were.
TEST(TprmDBGrid, PostsWithItsDataFormInOneTransaction) {
    KV_REQUIRE_PG();
    using namespace prmdbformtest;
    tkForms::EnsureApplication();
    TQuotedPG dialect;
    const std::string table = "\xD8\xA8\xD9\x86\xD9\x88\xD8\xAF";
    TLinesDB db(table);
    auto boxer = std::make_shared<TAnsweringBoxer>();
    prmClasses::MsgBox()->SetMsgBoxer(boxer);
    FormTransaction() = db.Transaction.get();
    GridSetup() = {db.Transaction.get(), table, false, false};
    TItemsForm* form = TprmForm::CreateAs<TItemsForm>();
    TTestField name;
    name.Field = "name";
    name.SetParent(form);
    auto grid = rtl::New<TLinesGrid>();
    grid->SetParent(form);
    form->UpdateParams({}, {});
    Drain();
    const prmDBCtrls::TScopeEnd done([&] {
        grid->SetParent(nullptr);
        name.SetParent(nullptr);
        Application()->FreeForm(form);
        prmClasses::MsgBox()->SetMsgBoxer(nullptr);
        FormTransaction() = nullptr;
    });

    form->New();
    Drain();
    const Int64 id = form->ID();
    ASSERT_EQ(id, 3000000001LL);
    name.Text = Arabic1;
    grid->SetRow(0, Arabic1, 1);
    grid->SetRow(1, "ink", 2);
    form->Post();
    Drain();
    EXPECT_EQ(db.Value("select name from items where id = 3000000001"), Arabic1);
    EXPECT_EQ(db.Names(id), Arabic1 + "|ink");
    EXPECT_FALSE(grid->Modified());

    ASSERT_EQ(form->DBState(), dbsBrowse);
    grid->SetActiveRow(2);
    grid->NameCol->SetAsString("bad");
    EXPECT_EQ(form->DBState(), dbsEdit) << "an edit of the grid starts editing";
    grid->QtyCol->SetIsAbsolute(false);
    grid->QtyCol->SetAsCurrency(Currency(-1));
    name.Text = "renamed";
    EXPECT_ANY_THROW({
        form->Post();
        Drain();
    });
    EXPECT_EQ(db.Value("select name from items where id = 3000000001"), Arabic1);
    EXPECT_EQ(db.Names(id), Arabic1 + "|ink");
    EXPECT_TRUE(grid->Modified());
    EXPECT_EQ(grid->RowCount(), 3);
}

TEST(TprmDBGrid, DBReadOnlyMakesTheGridReadOnly) {
    KV_REQUIRE_PG();
    TGridCase c;
    EXPECT_FALSE(c.Grid->IsReadOnly());
    c.Grid->UpdateReadOnly(true);
    EXPECT_TRUE(c.Grid->IsReadOnly());
    c.Grid->UpdateReadOnly(false);
    EXPECT_FALSE(c.Grid->IsReadOnly());
}

TEST(TprmDBGrid, ColumnsAreNamedAndFoundByFieldOrName) {
    KV_REQUIRE_PG();
    TGridCase c;
    EXPECT_EQ(c.Grid->NameCol->Name(), "colname");
    EXPECT_EQ(c.Grid->NameCol->Title(), "name");
    EXPECT_EQ(c.Grid->FindDBColumn("NAME"), c.Grid->NameCol);
    EXPECT_EQ(c.Grid->FindDBColumn("colQty"), c.Grid->QtyCol);
    EXPECT_EQ(c.Grid->FindDBColumn("note"), c.Grid->NoteCol);
    EXPECT_EQ(c.Grid->FindDBColumn("missing"), nullptr);
    EXPECT_EQ(c.Grid->TableName().str(), "\"\xD8\xA8\xD9\x86\xD9\x88\xD8\xAF\"");
}

// A detail grid of Arabic lines, in both directions; the images go to
// KV_GRID_IMAGES when it is set.
TEST(TprmDBGrid, PicturesInBothDirections) {
    KV_REQUIRE_PG();
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "rtl" : "ltr");
        TGridCase c;
        if (rtl) c.Grid->SetBiDiMode(bdRightToLeft);
        c.Grid->NameCol->SetTitle("\xD8\xA7\xD9\x84\xD8\xB5\xD9\x86\xD9\x81");            // الصنف
        c.Grid->QtyCol->SetTitle("\xD8\xA7\xD9\x84\xD9\x83\xD9\x85\xD9\x8A\xD8\xA9");     // الكمية
        c.Grid->PriceCol->SetTitle("\xD8\xA7\xD9\x84\xD8\xB3\xD8\xB9\xD8\xB1");           // السعر
        c.Grid->AccountCol->SetTitle("\xD8\xA7\xD9\x84\xD8\xAD\xD8\xB3\xD8\xA7\xD8\xA8"); // الحساب
        c.Grid->NoteCol->SetTitle("\xD9\x85\xD9\x84\xD8\xA7\xD8\xAD\xD8\xB8\xD8\xA9");    // ملاحظة
        c.Store(Master, 1, Arabic1, "2");
        c.Store(Master, 2, Arabic2, "12.5");
        c.DB.Exec("update \"" + c.DB.Table + "\" set price = 1250.75");
        c.Grid->ReadGrid(Master, NoParams());
        const QImage image = c.Grid->Grab().convertToFormat(QImage::Format_RGB32);
        const TRect name = c.Grid->GetCellRect(0, c.Grid->NameCol->VisibleIndex());
        const TRect qty = c.Grid->GetCellRect(0, c.Grid->QtyCol->VisibleIndex());
        EXPECT_EQ(name.Left > qty.Left, rtl) << "the first column on the reading side";
        EXPECT_EQ(c.Grid->RowCount(), 2);
        kvtest::ExpectNotBlank(image);
        EXPECT_EQ(c.Grid->NameCol->DisplayText(), "\xD8\xA7\xD9\x84\xD8\xB5\xD9\x86\xD9\x81") << "the heading it shows";
        const char* folder = std::getenv("KV_GRID_IMAGES");
        const QString file = QDir(folder ? folder : QString::fromStdString(::testing::TempDir()))
                                 .filePath(rtl ? "detail-grid-rtl.png" : "detail-grid-ltr.png");
        EXPECT_TRUE(image.save(file));
    }
}

// ---------------------------------------------------------------- 64-bit keys

// A master above 2^32 and accounts past 32 bits: the low 32 bits of
// BigMaster are those of another master, and of the accounts other accounts.
constexpr Int64 BigMaster = 6000000007LL;
constexpr Int64 BigAccount = 5000000000LL;

// Read, changed in another column and saved: every key comes back whole,
// value by value; a 0 account is stored as null.
TEST(TprmDBGrid, ALineWithA64BitAccountReadsAndSaves) {
    KV_REQUIRE_PG();
    TGridCase c;
    c.Store(BigMaster, 1, Arabic1, "2");
    c.Store(BigMaster, 2, Arabic2, "3");
    c.Store(BigMaster - (Int64(1) << 32), 1, "low bits");
    c.DB.Exec("update \"" + c.DB.Table + "\" set account = 5000000000, price = 1234567890.1234 where line = 1");
    c.DB.Exec("update \"" + c.DB.Table + "\" set account = -9223372036854775807 where line = 2");
    c.Grid->ReadGrid(BigMaster, NoParams());
    ASSERT_EQ(c.Grid->RowNames(), Arabic1 + "|" + Arabic2);
    EXPECT_EQ(c.Grid->AccountCol->ReadRowValue<Int64>(0), BigAccount);
    EXPECT_EQ(c.Grid->AccountCol->GetCellDisplayText(0), "5000000000");
    EXPECT_EQ(c.Grid->AccountCol->ReadRowValue<Int64>(1), -9223372036854775807LL);
    EXPECT_EQ(c.Grid->Columns()->GetRowsTag(0), BigMaster);
    c.Grid->SetActiveRow(0);
    c.Grid->QtyCol->SetAsCurrency(Currency(7));
    c.Grid->SetRow(2, "new line", 1, BigAccount + 1);
    c.Grid->SetRow(3, "no account", 1, 0);
    c.Grid->WriteGrid(BigMaster, NoParams());
    const std::string lines = "from \"" + c.DB.Table + "\" where master_id = 6000000007 ";
    struct Case {
        Integer Line;
        std::string Account, Qty;
    };
    for (const Case& k : {Case{1, "5000000000", "7.0000"}, Case{2, "-9223372036854775807", "3.0000"},
                          Case{3, "5000000001", "1.0000"}, Case{4, "<null>", "1.0000"}}) {
        SCOPED_TRACE(k.Line);
        const std::string where = "and line = " + std::to_string(k.Line);
        EXPECT_EQ(c.DB.Value("select coalesce(account::text, '<null>') " + lines + where), k.Account);
        EXPECT_EQ(c.DB.Value("select qty::text " + lines + where), k.Qty);
    }
    EXPECT_EQ(c.DB.Value("select price::text " + lines + "and line = 1"), "1234567890.1234");
    EXPECT_EQ(c.DB.Names(BigMaster - (Int64(1) << 32)), "low bits");
}

// The lines grid with a select the test sets (none: the gathered one) and a
// key column showing a text from a second field (the account, the name).
class TSelectGrid : public TLinesGrid {
public:
    std::string ClassName() const override { return "TSelectGrid"; }
    std::string Select;
    TprmDBDataColumn* KeyCol = nullptr;

protected:
    void InitDBInfo() override {
        TLinesGrid::InitDBInfo();
        KeyCol = static_cast<TprmDBDataColumn*>(CreateDBColumn(prmGrids::ColumnClassOf<TprmDBDataColumn>(), "colKey",
                                                               "key", 90, GridSetup().Table, "account"));
        KeyCol->FieldText = "name";
    }
    TSQLText DoGetSelectSQL() override {
        return Select.empty() ? TLinesGrid::DoGetSelectSQL() : TSQLText::Trusted(Select);
    }
};

// Each read finds its columns' fields in its own rows: a select whose fields
// come in another order, or without a column's field (which then reads as
// its type's empty value), or with a "_" column's field, reads every cell
// from its own field; so does the gathered select again after them. The
// rows hold Arabic names, 64-bit accounts and prices at four decimals.
TEST(TprmDBGrid, EveryReadFindsItsColumnsFieldsInItsOwnRows) {
    KV_REQUIRE_PG();
    TGridCase c;
    c.Store(BigMaster, 1, Arabic1, "2.5");
    c.Store(BigMaster, 2, Arabic2, "0.0001");
    c.DB.Exec("update \"" + c.DB.Table + "\" set account = 5000000000, price = 1234567890.1234, note = 'n1' where line = 1");
    c.DB.Exec("update \"" + c.DB.Table + "\" set account = -9223372036854775807, price = -0.0001 where line = 2");
    auto grid = rtl::New<TSelectGrid>();
    const std::string from = " from \"" + c.DB.Table + "\" where master_id = 6000000007 order by line";
    struct TCase {
        const char* Why;
        std::string Select;
        int64_t Qty1, Qty2; // the raw amounts (four decimals); 0 where the select has no qty
        std::string Note1;      // "" where it has no note
    };
    const TCase cases[] = {
        {"the gathered select", "", 25000, 1, ""},
        {"the fields in another order, qty missing, note there",
         "select note, price, line, account, master_id, name" + from, 0, 0, "n1"},
        {"the key and text fields first", "select name, account, master_id, qty, price, line" + from, 25000, 1, ""},
        {"the gathered select again", "", 25000, 1, ""},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Why);
        grid->Select = k.Select;
        grid->ReadGrid(BigMaster, NoParams());
        ASSERT_EQ(grid->RowCount(), 2);
        EXPECT_EQ(grid->RowNames(), Arabic1 + "|" + Arabic2);
        EXPECT_EQ(grid->Columns()->GetRowsTag(0), BigMaster);
        EXPECT_EQ(grid->Columns()->GetRowsTag(1), BigMaster);
        EXPECT_EQ(grid->AccountCol->ReadRowValue<Int64>(0), BigAccount);
        EXPECT_EQ(grid->AccountCol->ReadRowValue<Int64>(1), -9223372036854775807LL);
        EXPECT_EQ(grid->KeyCol->GetCells(0)->GetAsData64(), BigAccount);
        EXPECT_EQ(grid->KeyCol->GetText(0), Arabic1);
        EXPECT_EQ(grid->KeyCol->GetText(1), Arabic2);
        EXPECT_EQ(grid->PriceCol->ReadRowValue<Currency>(0), Currency::FromRaw(12345678901234));
        EXPECT_EQ(grid->PriceCol->ReadRowValue<Currency>(1), Currency::FromRaw(-1));
        EXPECT_EQ(grid->QtyCol->ReadRowValue<Currency>(0), Currency::FromRaw(k.Qty1));
        EXPECT_EQ(grid->QtyCol->ReadRowValue<Currency>(1), Currency::FromRaw(k.Qty2));
        EXPECT_EQ(grid->NoteCol->GetText(0), k.Note1);
        EXPECT_FALSE(grid->Modified());
    }
    // Outside a grid's read, a column reads its fields by name, from any command.
    c.DB.Transaction->Start();
    auto command = c.DB.Transaction->CreateCommand("select 'x' as other, " + std::string("'") + Arabic2 +
                                                   "' as name, 5000000001 as account");
    ASSERT_TRUE(command->Execute(true));
    grid->SetActiveRow(0);
    grid->KeyCol->ReadData(*command);
    grid->NameCol->ReadData(*command);
    grid->QtyCol->ReadData(*command);
    command.reset();
    c.DB.Transaction->Commit();
    EXPECT_EQ(grid->KeyCol->GetCells(0)->GetAsData64(), BigAccount + 1);
    EXPECT_EQ(grid->KeyCol->GetText(0), Arabic2);
    EXPECT_EQ(grid->NameCol->GetText(0), Arabic2);
    EXPECT_EQ(grid->QtyCol->ReadRowValue<Currency>(0), Currency());
}

// Reads of many rows, one after another, each fewer than the last, then
// rows changed, appended and deleted by hand, and the grid freed with them:
// every row shows what it holds.
TEST(TprmDBGrid, RowsOfManyReadsComeAndGo) {
    KV_REQUIRE_PG();
    TGridCase c;
    c.DB.Exec("insert into \"" + c.DB.Table +
              "\" (master_id, line, name, qty, price) select 3000000001, i, 'line ' || i || ' \xD8\xA8\xD9\x86\xD8\xAF', "
              "i, i / 10000.0 from generate_series(1, 3000) i");
    for (const int keep : {3000, 1200, 5}) {
        SCOPED_TRACE(keep);
        c.DB.Exec("delete from \"" + c.DB.Table + "\" where line > " + std::to_string(keep));
        c.Grid->ReadGrid(Master, NoParams());
        ASSERT_EQ(c.Grid->RowCount(), keep);
        EXPECT_EQ(c.Grid->NameCol->GetText(keep - 1), "line " + std::to_string(keep) + " \xD8\xA8\xD9\x86\xD8\xAF");
        EXPECT_EQ(c.Grid->PriceCol->ReadRowValue<Currency>(keep - 1), Currency::FromRaw(keep));
    }
    c.Grid->SetActiveRow(1);
    c.Grid->NameCol->SetAsString(std::string(40, 'w'));
    c.Grid->SetRow(5, "appended", 9);
    ASSERT_TRUE(c.Grid->DeleteRow(0));
    EXPECT_EQ(c.Grid->RowNames(), std::string(40, 'w') + "|line 3 \xD8\xA8\xD9\x86\xD8\xAF|line 4 \xD8\xA8\xD9\x86\xD8\xAF|line 5 \xD8\xA8\xD9\x86\xD8\xAF|appended");
    c.Grid.reset();
}

// After a read that failed, a write of that master would delete rows the
// grid never held: it raises and writes nothing, whatever made the read
// fail, until a read succeeds. Another master (a new record) is written.
TEST(TprmDBGrid, AfterAFailedReadTheGridRefusesToWrite) {
    KV_REQUIRE_PG();
    struct Case {
        std::string Name;
        std::string Break; // makes the read of BigMaster fail
        std::string Mend;  // and lets it succeed again
    };
    const Case cases[] = {
        {"a price past what an amount holds", "update \"%t\" set price = 999999999999999.9999 where line = 2",
         "update \"%t\" set price = 1 where line = 2"},
        {"the select fails", "alter table \"%t\" rename column account to account_gone",
         "alter table \"%t\" rename column account_gone to account"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        TGridCase c;
        const auto sql = [&c](std::string vText) { return vText.replace(vText.find("%t"), 2, c.DB.Table); };
        c.Store(BigMaster, 1, Arabic1, "2");
        c.Store(BigMaster, 2, Arabic2, "3");
        c.Store(BigMaster, 3, "third", "4");
        c.DB.Exec(sql(k.Break));
        EXPECT_ANY_THROW(c.Grid->ReadGrid(BigMaster, NoParams()));
        c.Grid->SetRow(0, "typed after the failure", 5);
        c.Grid->SetModified(true);
        EXPECT_EQ(kvtest::MessageOf<Exception>([&] { c.Grid->WriteGrid(BigMaster, NoParams()); }),
                  "Cannot save the rows of \"\": they were not all read; reload the record");
        EXPECT_TRUE(c.Grid->Modified());
        c.DB.Exec(sql(k.Mend));
        EXPECT_EQ(c.DB.Names(BigMaster), Arabic1 + "|" + Arabic2 + "|third");
        EXPECT_EQ(c.DB.Value("select string_agg(qty::text, '|' order by line) from \"" + c.DB.Table + "\""),
                  "2.0000|3.0000|4.0000");

        c.Grid->WriteGrid(OtherMaster, NoParams());
        EXPECT_EQ(c.DB.Names(OtherMaster), c.Grid->RowNames()) << "another master is not refused";

        c.Grid->ReadGrid(BigMaster, NoParams());
        c.Grid->SetRow(0, "after a good read", 5);
        c.Grid->WriteGrid(BigMaster, NoParams());
        EXPECT_EQ(c.DB.Names(BigMaster), "after a good read|" + Arabic2 + "|third");
    }
}

// ---------------------------------------------------------------- concurrent edits

// A second user: its own connection to the test database, and a lines grid
// of its own on it.
struct TOtherGridUser {
    explicit TOtherGridUser(TGridCase& vCase) : Case(vCase) {
        Connection = rtl::New<TprmPGConnection>();
        Connection->SetHost(vCase.DB.Db.Host());
        Connection->SetPort(std::to_string(vCase.DB.Db.Port()));
        Connection->SetUserName(vCase.DB.Db.User());
        Connection->SetResource(vCase.DB.Db.Name());
        Connection->Connect();
        Transaction = Connection->CreateTransaction();
        GridSetup() = {Transaction.get(), vCase.DB.Table, true, false};
        Grid = rtl::New<TLinesGrid>();
        GridSetup().Transaction = vCase.DB.Transaction.get();
    }
    ~TOtherGridUser() {
        Grid.reset();
        Transaction.reset();
        Connection.reset();
    }
    void Exec(const std::string& vSQL) {
        Transaction->Start();
        Transaction->Execute(vSQL);
        Transaction->Commit();
    }
    TGridCase& Case;
    std::unique_ptr<TprmPGConnection> Connection;
    std::unique_ptr<TkvcSQLTransaction> Transaction;
    std::unique_ptr<TLinesGrid> Grid;
};

using prmlangtest::TShippedLanguage;

const std::string RecordChangedEnglish = "The record was changed by another user: reload it";

// Lines of BigMaster the grid reads, then another user changes them: the
// grid's save is refused with the message, the other user's rows stay as
// they wrote them, and the grid keeps its rows and its modified flag. Once
// it read them again, its save goes through.
TEST(TprmDBGrid, ASaveOverLinesAnotherUserChangedIsRefused) {
    KV_REQUIRE_PG();
    struct Case {
        std::string Name;
        std::function<void(TOtherGridUser&)> Change;
        std::string TheirNames;
        std::string TheirQty;
    };
    const auto exec = [](std::string vSQL) {
        return [vSQL](TOtherGridUser& vOther) {
            std::string text = vSQL;
            text.replace(text.find("%t"), 2, vOther.Case.DB.Table);
            vOther.Exec(text);
        };
    };
    const Case cases[] = {
        {"a line updated", exec("update \"%t\" set qty = 9.5 where line = 2"), Arabic1 + "|" + Arabic2,
         "2.0000|9.5000"},
        {"a line deleted", exec("delete from \"%t\" where line = 1"), Arabic2, "3.0000"},
        {"a line added", exec("insert into \"%t\" (master_id, line, name, qty) values (6000000007, 3, 'theirs', 1)"),
         Arabic1 + "|" + Arabic2 + "|theirs", "2.0000|3.0000|1.0000"},
        {"the lines saved through their grid",
         [](TOtherGridUser& vOther) {
             vOther.Grid->ReadGrid(BigMaster, NoParams());
             vOther.Grid->SetRow(1, Arabic2, 4, BigAccount);
             vOther.Grid->WriteGrid(BigMaster, NoParams());
         },
         Arabic1 + "|" + Arabic2, "2.0000|4.0000"},
        {"a line updated to the same values", exec("update \"%t\" set qty = qty where line = 1"),
         Arabic1 + "|" + Arabic2, "2.0000|3.0000"},
    };
    const TShippedLanguage english("English");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        TGridCase c;
        TOtherGridUser other(c);
        c.Store(BigMaster, 1, Arabic1, "2");
        c.Store(BigMaster, 2, Arabic2, "3");
        c.Grid->ReadGrid(BigMaster, NoParams());
        k.Change(other);
        c.Grid->SetRow(0, "mine", 8, BigAccount);
        EXPECT_EQ(kvtest::MessageOf<Exception>([&] { c.Grid->WriteGrid(BigMaster, NoParams()); }),
                  RecordChangedEnglish);
        EXPECT_EQ(c.DB.Names(BigMaster), k.TheirNames);
        EXPECT_EQ(c.DB.Value("select string_agg(qty::text, '|' order by line) from \"" + c.DB.Table + "\""),
                  k.TheirQty);
        EXPECT_EQ(c.Grid->RowNames(), "mine|" + Arabic2) << "the entries are kept";
        EXPECT_TRUE(c.Grid->Modified());
        EXPECT_FALSE(c.DB.Transaction->Active());

        c.Grid->ReadGrid(BigMaster, NoParams());
        c.Grid->SetRow(0, "mine", 8, BigAccount);
        c.Grid->WriteGrid(BigMaster, NoParams());
        EXPECT_EQ(c.DB.Value("select name || ' ' || qty || ' ' || account from \"" + c.DB.Table + "\" where line = 1"),
                  "mine 8.0000 5000000000");
    }
}

// Each user saves in turn: a grid's own save does not refuse its next one
// (it keeps the rows it wrote), and the other user, who read before it, is
// refused until they read again. The refusal speaks the user's language.
TEST(TprmDBGrid, TwoUsersSaveInTurn) {
    KV_REQUIRE_PG();
    TGridCase c;
    TOtherGridUser other(c);
    c.Store(BigMaster, 1, Arabic1, "2");
    c.Grid->ReadGrid(BigMaster, NoParams());
    other.Grid->ReadGrid(BigMaster, NoParams());
    for (const Integer qty : {5, 6}) {
        c.Grid->SetRow(0, Arabic1, qty);
        c.Grid->WriteGrid(BigMaster, NoParams());
        EXPECT_EQ(c.DB.Value("select qty::text from \"" + c.DB.Table + "\""), std::to_string(qty) + ".0000");
    }
    other.Grid->SetRow(0, "theirs", 1);
    {
        const TShippedLanguage arabic("Arabic");
        EXPECT_EQ(kvtest::MessageOf<Exception>([&] { other.Grid->WriteGrid(BigMaster, NoParams()); }),
                  "\xD8\xBA\xD9\x8A\xD9\x91\xD8\xB1 \xD9\x85\xD8\xB3\xD8\xAA\xD8\xAE\xD8\xAF\xD9\x85 "
                  "\xD8\xA2\xD8\xAE\xD8\xB1 "
                  "\xD9\x87\xD8\xB0\xD8\xA7 \xD8\xA7\xD9\x84\xD8\xB3\xD8\xAC\xD9\x84: \xD8\xA3\xD8\xB9\xD8\xAF "
                  "\xD8\xAA\xD8\xAD\xD9\x85\xD9\x8A\xD9\x84\xD9\x87"); // غيّر مستخدم آخر هذا السجل: أعد تحميله
    }
    EXPECT_EQ(c.DB.Names(BigMaster), Arabic1);
    other.Grid->ReadGrid(BigMaster, NoParams());
    EXPECT_EQ(other.Grid->QtyCol->ReadRowValue<Currency>(0), Currency(6));
    other.Grid->SetRow(0, "theirs", 1);
    other.Grid->WriteGrid(BigMaster, NoParams());
    c.Grid->SetRow(0, "mine again", 1);
    {
        const TShippedLanguage english("English");
        EXPECT_EQ(kvtest::MessageOf<Exception>([&] { c.Grid->WriteGrid(BigMaster, NoParams()); }),
                  RecordChangedEnglish);
    }
    EXPECT_EQ(c.DB.Names(BigMaster), "theirs");
}

// The save locks the lines it compared until its transaction ends, so that
// nobody changes them between the comparison and the delete; a transaction
// that rolls back leaves the lines as read, and the next save goes through.
TEST(TprmDBGrid, ASaveLocksTheLinesItComparedUntilItsTransactionEnds) {
    KV_REQUIRE_PG();
    TGridCase c;
    TOtherGridUser other(c);
    c.Store(BigMaster, 1, Arabic1, "2");
    c.Grid->ReadGrid(BigMaster, NoParams());
    c.DB.Transaction->Start(); // the data form's transaction around the save
    c.Grid->SetRow(0, "pending", 3);
    c.Grid->WriteGrid(BigMaster, NoParams());
    other.Transaction->Start();
    other.Transaction->Execute("set local lock_timeout = '300ms'");
    try {
        other.Transaction->Execute("update \"" + c.DB.Table + "\" set qty = 1");
        ADD_FAILURE() << "the lines were not locked";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("lock"), std::string::npos) << e.what();
    }
    other.Transaction->Rollback();
    c.DB.Transaction->Rollback();
    EXPECT_EQ(c.DB.Names(BigMaster), Arabic1);
    c.Grid->SetRow(0, "saved", 3);
    c.Grid->WriteGrid(BigMaster, NoParams());
    EXPECT_EQ(c.DB.Names(BigMaster), "saved");
}

// Where the rows carry no version (a view here, as the rows of another
// engine), the grid compares the values it read: a changed value refuses
// the save, an unchanged set of lines lets it through.
TEST(TprmDBGrid, WithoutRowVersionsTheValuesReadAreCompared) {
    KV_REQUIRE_PG();
    TGridCase base("lines_data");
    base.DB.Exec("create view lines as select * from lines_data");
    GridSetup().Table = "lines";
    auto grid = rtl::New<TLinesGrid>();
    TOtherGridUser other(base);
    base.Store(BigMaster, 1, Arabic1, "2");
    base.Store(BigMaster, 2, Arabic2, "3");
    grid->ReadGrid(BigMaster, NoParams());
    other.Exec("update lines_data set qty = qty where line = 1"); // a new version, the same values
    grid->SetRow(0, "mine", 4);
    grid->WriteGrid(BigMaster, NoParams());
    EXPECT_EQ(base.DB.Names(BigMaster), "mine|" + Arabic2);
    other.Exec("update lines_data set price = 0.0001 where line = 2");
    grid->SetRow(0, "mine again", 4);
    const TShippedLanguage english("English");
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { grid->WriteGrid(BigMaster, NoParams()); }), RecordChangedEnglish);
    EXPECT_EQ(base.DB.Value("select string_agg(name || ' ' || coalesce(price::text, '-'), '|' order by line) "
                            "from lines_data"),
              "mine 0.0000|" + Arabic2 + " 0.0001");
    EXPECT_TRUE(grid->Modified());
}

// SQLite keeps no row versions: the values the grid read decide. Lines
// another connection wrote back as they were let the save through; a
// changed value refuses it, and the other connection's lines stay.
TEST(TprmDBGrid, OnSQLiteTheValuesReadAreCompared) {
    tkForms::EnsureApplication();
    prmdbtest::TSQLiteDatabase db;
    const TSQLEngine old = prmSQL::Default_SQL_Engine();
    prmSQL::SetDefault_SQL_Engine(prmSQL::sqliteSQLEngine());
    const prmDBCtrls::TScopeEnd restore([&old] { prmSQL::SetDefault_SQL_Engine(old); });
    db.Execute(LinesDDL("lines"));
    db.Execute("insert into lines (master_id, line, name, qty, account) values (6000000007, 1, '" + Arabic1 +
               "', 2, 5000000000), (6000000007, 2, '" + Arabic2 + "', 3, null)");
    auto other = rtl::New<TkvcSQLiteConnection>();
    other->SetResource(db.Path);
    other->Connect();
    std::unique_ptr<TkvcSQLTransaction> transaction = db.Connection->CreateTransaction();
    GridSetup() = {transaction.get(), "lines", true, false};
    auto grid = rtl::New<TLinesGrid>();
    grid->ReadGrid(BigMaster, NoParams());
    ASSERT_EQ(grid->RowNames(), Arabic1 + "|" + Arabic2);
    EXPECT_EQ(grid->AccountCol->ReadRowValue<Int64>(0), BigAccount);

    other->Execute("update lines set qty = 2 where line = 1"); // written, but as it was
    grid->SetRow(1, Arabic2, 4);
    grid->WriteGrid(BigMaster, NoParams());
    EXPECT_EQ(db.Scalar("select group_concat(name || ':' || qty || ':' || ifnull(account, '-'), '|') from "
                        "(select * from lines order by line)"),
              Arabic1 + ":2:5000000000|" + Arabic2 + ":4:-");

    other->Execute("update lines set qty = 9 where line = 1");
    grid->SetRow(1, "mine", 5);
    const TShippedLanguage english("English");
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { grid->WriteGrid(BigMaster, NoParams()); }), RecordChangedEnglish);
    EXPECT_EQ(db.Scalar("select group_concat(name || ':' || qty, '|') from (select * from lines order by line)"),
              Arabic1 + ":9|" + Arabic2 + ":4");
    EXPECT_EQ(grid->RowNames(), Arabic1 + "|mine");
    EXPECT_TRUE(grid->Modified());
}

// On a data form: the record and its lines are read, another user saves the
// lines, and the form's post is refused with the message; the form stays in
// editing with the user's entries, and nothing of theirs is written.
TEST(TprmDBGrid, AFormPostOverLinesAnotherUserChangedIsRefused) {
    KV_REQUIRE_PG();
    using namespace prmdbformtest;
    tkForms::EnsureApplication();
    TGridCase c;
    TOtherGridUser other(c);
    auto boxer = std::make_shared<TAnsweringBoxer>();
    prmClasses::MsgBox()->SetMsgBoxer(boxer);
    FormTransaction() = c.DB.Transaction.get();
    GridSetup() = {c.DB.Transaction.get(), c.DB.Table, false, false};
    TItemsForm* form = TprmForm::CreateAs<TItemsForm>();
    TTestField name;
    name.Field = "name";
    name.SetParent(form);
    auto grid = rtl::New<TLinesGrid>();
    grid->SetParent(form);
    form->UpdateParams({}, {});
    Drain();
    const prmDBCtrls::TScopeEnd done([&] {
        grid->SetParent(nullptr);
        name.SetParent(nullptr);
        Application()->FreeForm(form);
        prmClasses::MsgBox()->SetMsgBoxer(nullptr);
        FormTransaction() = nullptr;
    });
    c.DB.Exec("insert into items (id, name) values (6000000007, 'card')");
    c.Store(BigMaster, 1, Arabic1, "2");
    form->Last();
    Drain();
    ASSERT_EQ(form->ID(), BigMaster);
    ASSERT_EQ(grid->RowNames(), Arabic1);
    other.Grid->ReadGrid(BigMaster, NoParams());
    other.Grid->SetRow(0, "theirs", 4);
    other.Grid->WriteGrid(BigMaster, NoParams());

    grid->SetRow(0, "mine", 7, BigAccount);
    EXPECT_EQ(form->DBState(), dbsEdit);
    const TShippedLanguage english("English");
    std::string message;
    try {
        form->Post();
        Drain();
    } catch (const std::exception& e) {
        message = e.what();
    }
    if (message.empty()) message = form->LastPostError;
    EXPECT_EQ(message, RecordChangedEnglish);
    EXPECT_EQ(form->DBState(), dbsEdit);
    EXPECT_EQ(grid->RowNames(), "mine");
    EXPECT_EQ(grid->AccountCol->ReadRowValue<Int64>(0), BigAccount);
    EXPECT_TRUE(grid->Modified());
    EXPECT_EQ(c.DB.Value("select name || ' ' || qty from \"" + c.DB.Table + "\""), "theirs 4.0000");
}

} // namespace
