/*
 * Tests how the database grid columns move one field between a select's row, a grid cell and an
 * insert's parameter. A test builds a column case, adds typed columns to its grid, and then opens
 * the two commands on the case's transaction. ReadData fills the active row's cell, the setters
 * change it, WriteData hands it to the insert, and reading the table back shows what was stored.
 * The transaction opened with the commands stays open until the test commits it, rolls it back or
 * asks for a stored value. The last tests drive the cell editors instead and check what the cell
 * holds after an edit is accepted.
 */
#include "framework/controls/prmCtrlsComplete.h"
#include "framework/dbcontrols/tests/prmDBGridsTesting.h"

#include "framework/objects/prmClassesParams.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace prmdbgridtest;

// A select of one row and an insert over the lines table, prepared.
struct TCommands {
    // The insert fixes the name to 'x', which is how Stored finds the row again. It has parameters
    // for account, note, price, done and day, but none for qty. A test may write just one of them
    // and still execute the insert.
    explicit TCommands(TLinesDB& vDB, const std::string& vSelect)
        : Select(vDB.Transaction->CreateCommand(vSelect)),
          Insert(vDB.Transaction->CreateCommand("insert into lines (master_id, name, account, note, price, done, day) "
                                                "values (1, 'x', ?account, ?note, ?price, ?done, ?day)")) {
        // The transaction must be running before the insert is prepared and the select executed.
        // It is left running, so the test itself has to end it.
        vDB.Transaction->Start();
        Insert->Prepare();
        EXPECT_TRUE(Select->Execute(true));
    }
    std::unique_ptr<TkvcSQLCommand> Select;
    std::unique_ptr<TkvcSQLCommand> Insert;
};

// vAction raises exactly vMessage.
void ExpectMessage(const std::function<void()>& vAction, const std::string& vMessage) {
    // ADD_FAILURE records the failure without throwing, so a silent vAction is reported once and
    // does not reach the catch. An exception not derived from std::exception passes through to the
    // test framework.
    try {
        vAction();
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_EQ(e.what(), vMessage);
    }
}

// The grid of the column tests: one row active, columns added by the test.
struct TColumnCase {
    // DB is declared before Grid, so it is built first and destroyed last. The application must
    // exist before the grid is made.
    TColumnCase() : DB("lines") {
        tkForms::EnsureApplication();
        Grid = rtl::New<TprmGrid>();
    }
    // Tests that add two columns over one field give both the same name, such as "colaccount";
    // they are told apart by the returned pointers. Row 0 is made active on each call, so a value
    // set straight afterwards lands in that row.
    template <class T> T* Add(const std::string& vField) {
        auto* column = TprmCustomColumn::AutoCreate<T>(Grid.get(), "col" + vField, vField, 80, std::string());
        column->SetDBInfo(prmDBCtrls::MakeDBInfo("lines", vField, std::string()));
        Grid->SetActiveRow(0);
        return column;
    }
    // Ends the transaction TCommands left open, so the inserted row is committed before it is
    // looked up. The '<null>' marker keeps a null apart from an empty string.
    std::string Stored(const std::string& vField) {
        if (DB.Transaction->Active()) DB.Transaction->Commit();
        return DB.Value("select coalesce(" + vField + "::text, '<null>') from lines where name = 'x'");
    }
    TLinesDB DB;
    std::unique_ptr<TprmGrid> Grid;
};

TEST(TprmDBForignColumn, ZeroIsWrittenAsNull) {
    KV_REQUIRE_PG();
    struct Case {
        Integer Account;
        std::string Stored;
    };
    // 0 stands for "no reference" and becomes null. The largest 32-bit integer and a negative key
    // are stored as they are, so only zero is special.
    for (const Case& k : {Case{0, "<null>"}, Case{2147483647, "2147483647"}, Case{-7, "-7"}}) {
        SCOPED_TRACE(k.Account);
        TColumnCase c;
        auto* account = c.Add<TprmDBForignColumn>("account");
        // This test reads nothing; the select is there because TCommands needs one that executes.
        TCommands cmd(c.DB, "select 1");
        account->SetAsInteger(k.Account);
        account->WriteData(*cmd.Insert);
        cmd.Insert->Execute(false);
        EXPECT_EQ(c.Stored("account"), k.Stored);
    }
}

// With FieldText the data string is written, the shown text when the data
// string is empty; reading fills both.
TEST(TprmDBTypedColumn, WritesItsDataStringElseItsText) {
    KV_REQUIRE_PG();
    struct Case {
        std::string Data, Text, Stored;
    };
    for (const Case& k :
         {Case{"17,42", "\xD9\x86\xD8\xB5", "17,42"}, Case{"", "\xD9\x86\xD8\xB5", "\xD9\x86\xD8\xB5"}}) {
        SCOPED_TRACE(k.Stored);
        TColumnCase c;
        auto* note = c.Add<TprmDBTypedColumn>("note");
        // FieldText must be set before ReadData, which then takes "5,6" from note as the data
        // string and "five and six" from shown as the text.
        note->FieldText = "shown";
        TCommands cmd(c.DB, "select '5,6'::text as note, 'five and six'::text as shown");
        note->ReadData(*cmd.Select);
        EXPECT_EQ(note->AsDataString(), "5,6");
        EXPECT_EQ(note->AsString(), "five and six");
        // Replaces both values just read. With "17,42" as data, that is stored and the text is
        // ignored; with empty data, the text goes into the same note field.
        note->SetDataStringInfo(k.Data, k.Text);
        note->WriteData(*cmd.Insert);
        cmd.Insert->Execute(false);
        EXPECT_EQ(c.Stored("note"), k.Stored);
    }
}

TEST(TprmDBTypedColumn, WithoutFieldTextTheFieldIsTheText) {
    KV_REQUIRE_PG();
    TColumnCase c;
    auto* note = c.Add<TprmDBTypedColumn>("note");
    TCommands cmd(c.DB, "select 'plain'::text as note");
    note->ReadData(*cmd.Select);
    EXPECT_EQ(note->AsString(), "plain");
    EXPECT_EQ(note->AsDataString(), "");
    // Stored is not called here, so the test ends the transaction itself.
    c.DB.Transaction->Commit();
}

TEST(TprmDBDataColumn, ReadsTheKeyAndTheTextOfTheSecondField) {
    KV_REQUIRE_PG();
    TColumnCase c;
    auto* account = c.Add<TprmDBDataColumn>("account");
    TCommands cmd(c.DB, "select 42::bigint as account, 'cash'::text as account_name");
    account->ReadData(*cmd.Select);
    EXPECT_EQ(account->AsData(), 42);
    EXPECT_EQ(account->AsString(), "") << "no FieldText: an empty text";
    // Setting FieldText does not fill the text by itself: the row has to be read again before
    // "cash" appears.
    account->FieldText = "account_name";
    account->ReadData(*cmd.Select);
    EXPECT_EQ(account->AsString(), "cash");
    account->SetAsData(99);
    account->WriteData(*cmd.Insert);
    cmd.Insert->Execute(false);
    EXPECT_EQ(c.Stored("account"), "99");
}

// Each plain column reads its type and writes it back; an absent or null
// field reads as the empty value.
TEST(TprmDBColumns, ValuesGoBothWays) {
    KV_REQUIRE_PG();
    TColumnCase c;
    auto* price = c.Add<TprmDBCurrencyColumn>("price");
    auto* done = c.Add<TprmDBBooleanColumn>("done");
    auto* day = c.Add<TprmDBDateColumn>("day");
    auto* note = c.Add<TprmDBStringColumn>("note");
    // The price is the largest Currency: 922337203685477.5807 times 10000 is 9223372036854775807,
    // which is INT64_MAX. Any detour through a double would lose its last digits.
    TCommands cmd(c.DB, "select 922337203685477.5807::numeric(19,4) as price, true as done, "
                        "timestamp '2026-12-19 18:30:00' as day, null::text as note");
    price->ReadData(*cmd.Select);
    done->ReadData(*cmd.Select);
    day->ReadData(*cmd.Select);
    note->ReadData(*cmd.Select);
    EXPECT_EQ(price->AsCurrency(), Currency::FromRaw(INT64_MAX));
    EXPECT_TRUE(done->AsBoolean());
    EXPECT_EQ(rtl::FormatDateTime("yyyy-mm-dd hh:nn", day->AsDateTime()), "2026-12-19 18:30");
    EXPECT_EQ(note->AsString(), "");
    // The quote would end a literal if the text were pasted into the SQL. Passed through the ?note
    // parameter, it has to come back character for character.
    note->SetAsString("\xD8\xAA\xD9\x85 \x27; drop table lines; --");
    // The columns are listed by their grid base class, so the cast crosses over to the database
    // interface that has WriteData.
    for (TprmCustomColumn* column : std::vector<TprmCustomColumn*>{price, done, day, note})
        dynamic_cast<IprmDBColumn*>(column)->WriteData(*cmd.Insert);
    auto* account = c.Add<TprmDBIntegerColumn>("account");
    account->ReadData(*cmd.Select);
    EXPECT_EQ(account->AsInteger(), 0) << "the select has no such field";
    account->SetAsInteger(12);
    account->WriteData(*cmd.Insert);
    cmd.Insert->Execute(false);
    EXPECT_EQ(c.Stored("price"), "922337203685477.5807");
    EXPECT_EQ(c.Stored("done"), "true");
    EXPECT_EQ(c.Stored("day"), "2026-12-19 18:30:00");
    EXPECT_EQ(c.Stored("note"), "\xD8\xAA\xD9\x85 \x27; drop table lines; --");
    EXPECT_EQ(c.Stored("account"), "12");
}

// Keys past 32 bits go whole from the field to the cell and back: a data
// column's id, a foreign key, a combo's tag, a plain integer.
TEST(TprmDBColumns, KeysPast32BitsReadAndWriteWhole) {
    KV_REQUIRE_PG();
    struct Case {
        std::string Name;
        std::function<IprmDBColumn*(TColumnCase&)> Add;
        // Held and Set hide where a column keeps its key: the data and combo columns use the
        // cell's id, the foreign and integer columns its value.
        std::function<Int64(TprmCustomColumn&)> Held;
        std::function<void(TprmCustomColumn&, Int64)> Set;
    };
    const auto data = [](TprmCustomColumn& vColumn) { return vColumn.AsData64(); };
    const auto setData = [](TprmCustomColumn& vColumn, Int64 vValue) { vColumn.SetAsData64(vValue); };
    const auto value = [](TprmCustomColumn& vColumn) { return vColumn.AsInt64(); };
    const auto setValue = [](TprmCustomColumn& vColumn, Int64 vValue) { vColumn.SetAsInt64(vValue); };
    const Case cases[] = {
        {"data", [](TColumnCase& c) { return c.Add<TprmDBDataColumn>("account"); }, data, setData},
        {"foreign", [](TColumnCase& c) { return c.Add<TprmDBForignColumn>("account"); }, value, setValue},
        {"integer", [](TColumnCase& c) { return c.Add<TprmDBIntegerColumn>("account"); }, value, setValue},
        {"combo", [](TColumnCase& c) { return c.Add<TprmDBComboColumn>("account"); }, data, setData},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        TColumnCase c;
        IprmDBColumn* column = k.Add(c);
        auto& grid = *dynamic_cast<TprmCustomColumn*>(column);
        // 5000000000 is above 4294967295; cut to 32 bits it would read as 705032704.
        TCommands cmd(c.DB, "select 5000000000::bigint as account");
        column->ReadData(*cmd.Select);
        EXPECT_EQ(k.Held(grid), 5000000000LL);
        // One above the smallest Int64, whose own digits cannot be written as a negated long long
        // literal.
        k.Set(grid, -9223372036854775807LL);
        column->WriteData(*cmd.Insert);
        cmd.Insert->Execute(false);
        EXPECT_EQ(c.Stored("account"), "-9223372036854775807");
    }
}

// A cell's 32-bit getter never gives another key: it raises for one past 32 bits.
TEST(TprmDBColumns, A32BitGetterOfA64BitKeyRaises) {
    KV_REQUIRE_PG();
    TColumnCase c;
    // Both columns read the same field, but one holds it as a value and the other as an id, so
    // their getters raise different messages.
    auto* account = c.Add<TprmDBForignColumn>("account");
    auto* data = c.Add<TprmDBDataColumn>("account");
    TCommands cmd(c.DB, "select 5000000000::bigint as account");
    account->ReadData(*cmd.Select);
    data->ReadData(*cmd.Select);
    ExpectMessage([&] { static_cast<void>(account->AsInteger()); },
                  "Cannot read the value 5000000000 as a 32-bit integer");
    ExpectMessage([&] { static_cast<void>(data->AsData()); }, "Cannot read the id 5000000000 as a 32-bit integer");
    c.DB.Transaction->Rollback();
}

// A stored value the cell cannot hold raises when it is read, rather than
// reading as another value a save would write: an amount past Currency's
// range (or not a number), a colour past 32 bits. Zeros still read as 0.
TEST(TprmDBColumns, AValueTheCellCannotHoldRaisesWhenRead) {
    KV_REQUIRE_PG();
    struct Case {
        std::string Select;
        // The message also picks the column: one containing "colour" is read by a colour column,
        // the others by a currency column. A new case has to keep to that wording.
        std::string Message; // "" reads
    };
    // Amounts are counted in ten-thousandths within an Int64. 999999999999999.9999 would need
    // 9999999999999999999, above 9223372036854775807, while -922337203685477.5808 is exactly the
    // lowest value and is accepted. 0.00001 is a tenth of one unit and reads without an error.
    const Case cases[] = {
        {"select 999999999999999.9999::numeric(19,4) as price",
         "Cannot read \"price\": 999999999999999.9999 does not fit an amount"},
        {"select 'NaN'::numeric as price", "Cannot read \"price\": NaN does not fit an amount"},
        {"select -922337203685477.5808::numeric(19,4) as price", ""},
        {"select 0.0000::numeric(19,4) as price", ""},
        {"select 0.00001::float8 as price", ""},
        {"select 5000000000::bigint as price", "Cannot read \"price\": 5000000000 is no colour"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Select);
        TColumnCase c;
        IprmDBColumn* column = nullptr;
        if (k.Message.find("colour") != std::string::npos)
            column = c.Add<TprmDBColorColumn>("price");
        else
            column = c.Add<TprmDBCurrencyColumn>("price");
        TCommands cmd(c.DB, k.Select);
        if (k.Message.empty())
            column->ReadData(*cmd.Select);
        else
            ExpectMessage([&] { column->ReadData(*cmd.Select); }, k.Message);
        c.DB.Transaction->Rollback();
    }
}

TEST(TprmDBColumns, AMissingParameterRaisesFieldIsNil) {
    KV_REQUIRE_PG();
    TColumnCase c;
    auto* qty = c.Add<TprmDBQntColumn>("qty");
    TCommands cmd(c.DB, "select 1");
    qty->SetAsCurrency(Currency(-3));
    EXPECT_EQ(qty->AsCurrency(), Currency(3)) << "quantities are absolute";
    // The insert has no ?qty parameter, so the write raises instead of silently dropping the
    // quantity.
    ExpectMessage([&] { qty->WriteData(*cmd.Insert); }, "Field is nil");
    c.DB.Transaction->Rollback();
}

// A named item shows its text; a name no item has shows itself.
TEST(TprmDBListEditColumn, ACellShowsItsItemTextElseItsName) {
    KV_REQUIRE_PG();
    TColumnCase c;
    auto* kind = c.Add<TprmDBListEditColumn>("note");
    // Add takes the shown text first and the name second.
    kind->Items().Add("\xD9\x86\xD9\x82\xD8\xAF\xD8\xA7\xD9\x8B", "cash");
    kind->Items().Add("\xD8\xA2\xD8\xAC\xD9\x84", "credit");
    struct Case {
        std::string Name, Shown;
    };
    Integer row = 0;
    for (const Case& k : {Case{"cash", "\xD9\x86\xD9\x82\xD8\xAF\xD8\xA7\xD9\x8B"},
                          Case{"CREDIT", "\xD8\xA2\xD8\xAC\xD9\x84"}, Case{"cheque", "cheque"}}) {
        SCOPED_TRACE(k.Name);
        // SetAsString writes to the active row, so the row is chosen first and each name gets its
        // own. "CREDIT" finds the item "credit" regardless of case, yet the cell keeps the
        // capitals.
        c.Grid->SetActiveRow(row);
        kind->SetAsString(k.Name);
        EXPECT_EQ(kind->GetCellDisplayText(row), k.Shown);
        EXPECT_EQ(kind->AsString(), k.Name) << "the name is what is stored";
        ++row;
    }
}

} // namespace

namespace {

// The editor lists the column's items and starts on the item the cell
// names; accepting stores the chosen item's name, not its text.
TEST(TprmDBListEditColumn, TheEditorPicksAnItemByName) {
    KV_REQUIRE_PG();
    TColumnCase c;
    c.Grid->SetBounds(0, 0, 300, 120);
    auto* kind = c.Add<TprmDBListEditColumn>("note");
    kind->Items().Add("\xD9\x86\xD9\x82\xD8\xAF\xD8\xA7\xD9\x8B", "cash");
    kind->Items().Add("\xD8\xA2\xD8\xAC\xD9\x84", "credit");
    kind->SetAsString("cash");
    c.Grid->SetCurCell(0, kind->VisibleIndex(), false, false);
    // Asserted because the lines below use the editor this call opens.
    ASSERT_TRUE(c.Grid->OpenEdit(eaReturn, 0));
    auto* edit = dynamic_cast<TCustomColumnListEdit*>(kind->EditControl());
    ASSERT_NE(edit, nullptr);
    // Compares addresses: the editor works on the column's own item list, not on a copy.
    EXPECT_EQ(edit->Items(), &kind->Items());
    EXPECT_EQ(edit->SelectedName(), "cash");
    // Passes a text and a number but no name, so the "credit" expected below has to come from the
    // item list.
    edit->SetInfo("\xD8\xA2\xD8\xAC\xD9\x84", 2);
    c.Grid->CloseEdit(true, gmNone);
    c.Grid->SetActiveRow(0);
    EXPECT_EQ(kind->AsString(), "credit");
    EXPECT_EQ(kind->GetCellDisplayText(0), "\xD8\xA2\xD8\xAC\xD9\x84");
}

} // namespace

namespace {

// A data column edited through the framework's data edit, as the look-up
// columns of the modules are.
class TAccountColumn : public TprmDBDataColumn {
protected:
    // The cast to TprmDataEdit in the test below depends on this override.
    std::unique_ptr<TprmCustomEdit> CreateDataEdit() override { return std::make_unique<TprmDataEdit>(); }
};

// Editing keeps a key past 32 bits whole: the data edit gets the cell's id
// and gives its own back, a key typed into a foreign-key column is kept as
// typed, and a copied cell keeps its id.
TEST(TprmDBColumns, EditorsKeepKeysPast32Bits) {
    KV_REQUIRE_PG();
    TColumnCase c;
    c.Grid->SetBounds(0, 0, 400, 120);
    auto* account = c.Add<TAccountColumn>("account");
    auto* foreign = c.Add<TprmDBForignColumn>("account");
    account->SetAsData64(5000000000LL);
    account->SetAsString("\xD8\xA7\xD9\x84\xD8\xB5\xD9\x86\xD8\xAF\xD9\x88\xD9\x82"); // الصندوق
    c.Grid->SetCurCell(0, account->VisibleIndex(), false, false);
    ASSERT_TRUE(c.Grid->OpenEdit(eaReturn, 0));
    auto* edit = dynamic_cast<TprmDataEdit*>(account->EditControl());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->Data(), 5000000000LL);
    // Doubles near this size are 1024 apart, so the final 1 survives only if the id stays an
    // integer all the way.
    edit->SetInfo("bank", 9000000000000000001LL);
    c.Grid->CloseEdit(true, gmNone);
    c.Grid->SetActiveRow(0);
    EXPECT_EQ(account->AsData64(), 9000000000000000001LL);

    c.Grid->SetCurCell(0, foreign->VisibleIndex(), false, false);
    // The key press opens the editor on the foreign-key cell; SetText then replaces the typed "5"
    // with the whole key.
    std::string typed = "5";
    c.Grid->KeyPress(typed);
    ASSERT_NE(foreign->EditControl(), nullptr);
    foreign->EditControl()->SetText("5000000000");
    c.Grid->CloseEdit(true, gmNone);
    c.Grid->SetActiveRow(0);
    EXPECT_EQ(foreign->AsInt64(), 5000000000LL);
    EXPECT_EQ(foreign->GetCellDisplayText(0), "5000000000");

    // Row 1 has had no value so far. The copy must bring both the id and the text "bank" from row
    // 0.
    TprmGridCell* copy = account->GetForceCells(1);
    copy->CopyCell(account->GetCells(0));
    EXPECT_EQ(copy->GetAsData64(), 9000000000000000001LL);
    EXPECT_EQ(copy->GetAsString(), "bank");
}

} // namespace
