#include "framework/dbcontrols/prmJsonGrids.h"

#include "framework/dbcontrols/prmDBColumns.h"
#include "framework/dbcontrols/tests/prmDBFormTesting.h"

#include "base/commons/kvDON.h"
#include "base/db/kvcConnections.h"

#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

namespace {

const std::string ArabicName = "\xD9\x82\xD9\x84\xD9\x85 \xD8\xB1\xD8\xB5\xD8\xA7\xD8\xB5"; // قلم رصاص

// A card's lines: name, qty, an account key (data and text) and "extra"
// (a column without a field, named by its component name).
class TCardGrid : public TprmJsonGrid {
public:
    std::string ClassName() const override { return "TCardGrid"; }
    TprmDBStringColumn* NameCol = nullptr;
    TprmDBQntColumn* QtyCol = nullptr;
    TprmDBDataColumn* AccountCol = nullptr;
    TprmDBStringColumn* ExtraCol = nullptr;
    TprmCustomColumn* Excluded = nullptr;
    int Reads = 0, Writes = 0;

protected:
    void InitDBInfo() override {
        SetFieldData("lines");
        NameCol = CreateDBColumn<TprmDBStringColumn>("cards", "name", 120);
        QtyCol = CreateDBColumn<TprmDBQntColumn>("cards", "qty", 60);
        AccountCol = CreateDBColumn<TprmDBDataColumn>("cards", "account", 120);
        ExtraCol = static_cast<TprmDBStringColumn*>(
            CreateDBColumn(prmGrids::ColumnClassOf<TprmDBStringColumn>(), "colExtra", "extra", 80, "cards", ""));
    }
    bool ExcludeColumn(TprmCustomColumn* vColumn) override { return vColumn == Excluded; }
    void DoReadJson(Int64, TkvcSQLTransaction*, const TDON_Object&) override { ++Reads; }
    void DoWriteJson(Int64, TkvcSQLTransaction*, const TDON_Object&) override { ++Writes; }
};

struct TCardCase {
    TCardCase() {
        tkForms::EnsureApplication();
        Grid = rtl::New<TCardGrid>();
        Grid->SetName("CardLines");
    }
    // Fills a row: name, qty, the account's key and text, the active name and tag, one parameter.
    void Fill(Integer vRow, const std::string& vName, Integer vAccount) {
        Grid->SetActiveRow(vRow);
        Grid->NameCol->SetAsString(vName);
        Grid->QtyCol->SetAsCurrency(Currency(vRow + 2));
        Grid->AccountCol->ActiveCell()->SetAsData(vAccount);
        Grid->AccountCol->ActiveCell()->SetAsString("acc " + std::to_string(vAccount));
        Grid->ExtraCol->SetAsString("x" + std::to_string(vRow));
        Grid->Columns()->SetActiveName("line" + std::to_string(vRow));
        Grid->Columns()->SetActiveTag(3000000000LL + vRow);
        Grid->Columns()->ActiveGridRow()->GetParams("color").SetAsString(vRow == 0 ? "red" : ArabicName);
    }
    std::unique_ptr<TCardGrid> Grid;
};

// Only empty rows: no text, and null written into the field.
TEST(TprmJsonGrid, OnlyEmptyRowsGiveNoTextAndWriteNull) {
    TCardCase c;
    c.Grid->SetActiveRow(2); // rows made, every cell empty
    c.Grid->Columns()->GetForceRows(1);
    EXPECT_EQ(c.Grid->AsJson(), "");
    EXPECT_FALSE(c.Grid->HasData());
    TkvcVariantParam param;
    param.SetAsString("old");
    c.Grid->WriteData(1, nullptr, &param, nullptr);
    EXPECT_TRUE(param.GetIsNull());
    EXPECT_EQ(c.Grid->Writes, 0);
    // Without a parameter an empty grid writes nothing, and rows fail as the field layer says.
    EXPECT_NO_THROW(c.Grid->WriteData(1, nullptr, nullptr, nullptr));
    c.Fill(0, "pen", 5);
    try {
        c.Grid->WriteData(1, nullptr, nullptr, nullptr);
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Field is nil");
    }
}

// The text a grid writes reads back into another grid: every column cell's
// text and data, the active name and 64-bit tag and the row parameters, with
// the empty rows between left out.
TEST(TprmJsonGrid, ARoundTripKeepsCellsActiveDataAndParams) {
    TCardCase c;
    c.Fill(0, ArabicName, 7);
    c.Fill(2, "ink \"quoted\" \\ 'x'", 9); // row 1 stays empty
    const std::string json = c.Grid->AsJson();
    ASSERT_FALSE(json.empty());

    TCardCase back;
    back.Grid->SetAsJson(json);
    ASSERT_EQ(back.Grid->RowCount(), 2);
    const std::string names[] = {ArabicName, "ink \"quoted\" \\ 'x'"};
    const Integer accounts[] = {7, 9};
    const Integer from[] = {0, 2};
    for (Integer row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        back.Grid->SetActiveRow(row);
        EXPECT_EQ(back.Grid->NameCol->AsString(), names[row]);
        EXPECT_EQ(back.Grid->QtyCol->AsCurrency(), Currency(from[row] + 2));
        EXPECT_EQ(back.Grid->AccountCol->ActiveCell()->GetAsData(), accounts[row]);
        EXPECT_EQ(back.Grid->AccountCol->AsString(), "acc " + std::to_string(accounts[row]));
        EXPECT_EQ(back.Grid->ExtraCol->AsString(), "x" + std::to_string(from[row]));
        EXPECT_EQ(back.Grid->Columns()->ActiveName(), "line" + std::to_string(from[row]));
        EXPECT_EQ(back.Grid->Columns()->ActiveTag(), 3000000000LL + from[row]);
        EXPECT_EQ(back.Grid->Columns()->ActiveGridRow()->GetParams("color").AsString(), row == 0 ? "red" : ArabicName);
    }
    EXPECT_EQ(back.Grid->AsJson(), json.substr(0, json.find("\"index\":\"2\"")) + "\"index\":\"1\"" +
                                       json.substr(json.find("\"index\":\"2\"") + 11));
}

// The stored text's form: name, count, rows with index and cells; a cell
// whose data is 0 has no "data" member and reads back as 0; an excluded
// column is left out.
TEST(TprmJsonGrid, TheTextLeavesOutZeroDataAndEmptyStrings) {
    TCardCase c;
    c.Grid->SetActiveRow(0);
    c.Grid->NameCol->SetAsString("pen");
    c.Grid->QtyCol->SetAsCurrency(Currency(1));
    c.Grid->Excluded = c.Grid->QtyCol;
    const std::string json = c.Grid->AsJson();
    EXPECT_EQ(json, "{\"name\":\"CardLines\",\"count\":1,\"rows\":[{\"index\":\"0\",\"cells\":"
                    "[{\"name\":\"name\",\"text\":\"pen\"}]}]}");
    const std::string withData = "{\"rows\":[{\"cells\":[{\"name\":\"ACCOUNT\",\"text\":\"cash\"}]}]}";
    c.Grid->SetAsJson(withData);
    ASSERT_EQ(c.Grid->RowCount(), 1);
    c.Grid->SetActiveRow(0);
    EXPECT_EQ(c.Grid->AccountCol->AsString(), "cash");
    EXPECT_EQ(c.Grid->AccountCol->ActiveCell()->GetAsData(), 0);
}

// Text that is not a JSON object loads an empty grid; elements without
// cells use no row and unknown names are dropped.
TEST(TprmJsonGrid, TextThatIsNoObjectLoadsEmpty) {
    const std::string texts[] = {"", "   ", "[1,2]", "42", "\"rows\"", "{\"rows\": [", "not json", "null"};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        TCardCase c;
        c.Fill(0, "pen", 1);
        EXPECT_NO_THROW(c.Grid->SetAsJson(text));
        EXPECT_EQ(c.Grid->RowCount(), 0);
    }
    TCardCase c;
    c.Grid->SetAsJson("{\"rows\":[{\"index\":\"5\"},{\"cells\":[{\"name\":\"nothing\",\"text\":\"a\"},"
                      "{\"name\":\"name\",\"text\":\"b\"}]}]}");
    ASSERT_EQ(c.Grid->RowCount(), 1);
    EXPECT_EQ(c.Grid->NameCol->ReadRowValue<std::string>(0), "b");
}

// A disabled grid has no data, whatever rows it holds.
TEST(TprmJsonGrid, ADisabledGridHasNoData) {
    TCardCase c;
    c.Fill(0, "pen", 1);
    EXPECT_TRUE(c.Grid->HasData());
    c.Grid->SetEnabled(false);
    EXPECT_FALSE(c.Grid->HasData());
}

// Through the record: the form's field is the grid's FieldData; the text
// written reads back from PostgreSQL (a jsonb peer parses it) and a null
// field loads an empty grid.
TEST(TprmJsonGrid, WritesAndReadsTheRecordsField) {
    KV_REQUIRE_PG();
    TCardCase c;
    EXPECT_EQ(c.Grid->GetDBField(), "lines");
    prmdbformtest::TItemsDB db;
    db.Exec("create table \"\xD8\xA8\xD8\xB7\xD8\xA7\xD9\x82\xD8\xA7\xD8\xAA\" (id bigint primary key, lines text)");
    c.Fill(0, ArabicName, 7);
    auto insert = db.Transaction->CreateCommand(
        "insert into \"\xD8\xA8\xD8\xB7\xD8\xA7\xD9\x82\xD8\xA7\xD8\xAA\" (id, lines) values (3000000001, ?lines)");
    db.Transaction->Start();
    c.Grid->WriteData(3000000001LL, insert.get(), insert->Param("lines"), db.Transaction.get());
    insert->Execute(false);
    insert.reset();
    db.Transaction->Commit();
    EXPECT_EQ(c.Grid->Writes, 1);
    EXPECT_EQ(db.Value("select lines::jsonb -> 'rows' -> 0 -> 'cells' -> 0 ->> 'text' from "
                       "\"\xD8\xA8\xD8\xB7\xD8\xA7\xD9\x82\xD8\xA7\xD8\xAA\""),
              ArabicName);

    TCardCase back;
    db.Transaction->Start();
    auto select =
        db.Transaction->CreateCommand("select id, lines from \"\xD8\xA8\xD8\xB7\xD8\xA7\xD9\x82\xD8\xA7\xD8\xAA\"");
    ASSERT_TRUE(select->Execute(true));
    back.Grid->ReadData(3000000001LL, select.get(), nullptr);
    select.reset();
    db.Transaction->Commit();
    EXPECT_EQ(back.Grid->Reads, 1);
    ASSERT_EQ(back.Grid->RowCount(), 1);
    EXPECT_EQ(back.Grid->NameCol->ReadRowValue<std::string>(0), ArabicName);
    EXPECT_FALSE(back.Grid->Modified());

    db.Exec("update \"\xD8\xA8\xD8\xB7\xD8\xA7\xD9\x82\xD8\xA7\xD8\xAA\" set lines = null");
    db.Transaction->Start();
    select =
        db.Transaction->CreateCommand("select id, lines from \"\xD8\xA8\xD8\xB7\xD8\xA7\xD9\x82\xD8\xA7\xD8\xAA\"");
    ASSERT_TRUE(select->Execute(true));
    back.Grid->ReadData(3000000001LL, select.get(), nullptr);
    select.reset();
    db.Transaction->Commit();
    EXPECT_EQ(back.Grid->RowCount(), 0);
    EXPECT_EQ(back.Grid->Reads, 1);
}

// On a data form the grid is one more field of the record: a post writes
// its rows into the record's field (null for none), loading a record reads
// them back, a new record starts empty.
TEST(TprmJsonGrid, TheDataFormWritesAndReadsItWithTheRecord) {
    KV_REQUIRE_PG();
    tkForms::EnsureApplication();
    prmdbformtest::TItemsDB db;
    db.Exec("alter table items add column lines text");
    auto boxer = std::make_shared<prmdbformtest::TAnsweringBoxer>();
    prmClasses::MsgBox()->SetMsgBoxer(boxer);
    prmdbformtest::FormTransaction() = db.Transaction.get();
    auto* form = TprmForm::CreateAs<prmdbformtest::TItemsForm>();
    prmdbformtest::TTestField name;
    name.Field = "name";
    name.SetParent(form);
    TCardCase c;
    c.Grid->SetParent(form);
    prmdbformtest::Drain();

    form->New();
    prmdbformtest::Drain();
    name.Text = "card";
    c.Fill(0, ArabicName, 7);
    form->Post();
    prmdbformtest::Drain();
    const Int64 first = form->ID();
    EXPECT_EQ(db.Value("select lines::jsonb -> 'rows' -> 0 -> 'cells' -> 0 ->> 'text' from items where id = " +
                       std::to_string(first)),
              ArabicName);

    form->New();
    prmdbformtest::Drain();
    EXPECT_EQ(c.Grid->RowCount(), 0);
    name.Text = "empty";
    form->Post();
    prmdbformtest::Drain();
    EXPECT_EQ(db.Value("select coalesce(lines, 'NULL') from items where id = " + std::to_string(form->ID())), "NULL");

    form->Prior();
    prmdbformtest::Drain();
    EXPECT_EQ(form->ID(), first);
    ASSERT_EQ(c.Grid->RowCount(), 1);
    EXPECT_EQ(c.Grid->NameCol->ReadRowValue<std::string>(0), ArabicName);
    c.Grid->SetActiveRow(0);
    EXPECT_EQ(c.Grid->Columns()->ActiveTag(), 3000000000LL);

    name.SetParent(nullptr);
    c.Grid->SetParent(nullptr);
    Application()->FreeForm(form);
    prmClasses::MsgBox()->SetMsgBoxer(nullptr);
    prmdbformtest::FormTransaction() = nullptr;
}

} // namespace
