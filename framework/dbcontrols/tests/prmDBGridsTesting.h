#pragma once

// What the detail grid and database column tests share (header only): a
// database of the data form tests with the detail table "بنود" (Arabic) or
// "lines" (Latin), and a grid over it.

#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/dbcontrols/prmDBColumns.h"
#include "framework/dbcontrols/prmDBGrids.h"

#include "platform/toolkit/tkForms.h"

#include <string>

namespace prmdbgridtest {

// Master ids past 2^31, so that a 32-bit id would pick another master.
inline constexpr Int64 Master = 3000000001LL;
inline constexpr Int64 OtherMaster = 3000000002LL;

// The detail table: master_id, line, name (not null), qty (not negative),
// price, account, note, done, day.
inline std::string LinesDDL(const std::string& vTable) {
    return "create table \"" + vTable +
           "\" (master_id bigint not null, line integer, name varchar(80) not null, "
           "qty numeric(18,4) check (qty >= 0), price numeric(19,4), account bigint, note text, "
           "done boolean, day timestamp)";
}

// The data form tests' database (items, items_seq) with the detail table.
struct TLinesDB : prmdbformtest::TItemsDB {
    explicit TLinesDB(std::string vTable) : Table(std::move(vTable)) { Exec(LinesDDL(Table)); }
    // The rows' names of a master in line order, joined by "|".
    std::string Names(Int64 vMaster) {
        return Value("select coalesce(string_agg(name, '|' order by line), '') from \"" + Table +
                     "\" where master_id = " + std::to_string(vMaster));
    }

    std::string Table;
};

// What the next grid is made over (InitDBInfo runs while the grid is made).
struct TGridSetup {
    TkvcSQLTransaction* Transaction = nullptr;
    std::string Table;
    bool WithNote = true;    // a "_note" column bound to note
    bool GatherNote = false; // DoGatherSQL adds note
};
inline TGridSetup& GridSetup() {
    static TGridSetup setup;
    return setup;
}

// The lines grid: name, qty, price, account (foreign) and, unless told
// otherwise, "_note"; every row written with its line number from 1.
class TLinesGrid : public TprmDBGrid {
public:
    std::string ClassName() const override { return "TLinesGrid"; }
    TprmDBStringColumn* NameCol = nullptr;
    TprmDBQntColumn* QtyCol = nullptr;
    TprmDBCurrencyColumn* PriceCol = nullptr;
    TprmDBForignColumn* AccountCol = nullptr;
    TprmDBStringColumn* NoteCol = nullptr;
    bool Force = false;
    std::vector<Integer> WriteIndexes;

    // Fills a row through the columns.
    void SetRow(Integer vRow, const std::string& vName, Integer vQty, Int64 vAccount = 0) {
        SetActiveRow(vRow);
        NameCol->SetAsString(vName);
        QtyCol->SetAsCurrency(Currency(vQty));
        AccountCol->SetAsInt64(vAccount);
    }
    std::string RowNames() {
        std::string result;
        for (Integer row = 0; row < RowCount(); ++row)
            result += (row ? "|" : "") + NameCol->ReadRowValue<std::string>(row);
        return result;
    }

protected:
    TkvcSQLTransaction* GetTransaction() override { return FTransaction; }
    void InitDBInfo() override {
        const std::string table = GridSetup().Table;
        SetTableName(table);
        SetIDFld("master_id");
        NameCol = CreateDBColumn<TprmDBStringColumn>(table, "name", 160);
        QtyCol = CreateDBColumn<TprmDBQntColumn>(table, "qty", 70);
        PriceCol = CreateDBColumn<TprmDBCurrencyColumn>(table, "price", 90);
        AccountCol = CreateDBColumn<TprmDBForignColumn>(table, "account", 90);
        if (GridSetup().WithNote)
            NoteCol = static_cast<TprmDBStringColumn*>(
                CreateDBColumn(prmGrids::ColumnClassOf<TprmDBStringColumn>(), "_note", "note", 120, table, "note"));
    }
    void DoGatherSQL(TSQLGather& vGather) override {
        vGather.RegisterField(TSQLName("line"));
        vGather.RegisterOrder(TSQLName("line"), false);
        if (FGatherNote) vGather.RegisterField(TSQLName("note"));
    }
    void DoWriteRow(Integer vIndex, TkvcSQLCommand& vCmd) override {
        WriteIndexes.push_back(vIndex);
        kvFields::WriteAsInteger(vCmd.Params().Param("line"), vIndex + 1);
    }
    bool ForceWriteGrid() override { return Force; }

private:
    TkvcSQLTransaction* FTransaction = GridSetup().Transaction;
    bool FGatherNote = GridSetup().GatherNote;
};

// The PostgreSQL dialect with quoted names (as the client runs) while it lives.
struct TQuotedPG {
    TQuotedPG() : Old(prmSQL::Default_SQL_Engine()) { prmSQL::SetDefault_SQL_Engine(prmSQL::pgSQLEngine(true)); }
    ~TQuotedPG() { prmSQL::SetDefault_SQL_Engine(Old); }
    TSQLEngine Old;
};

// A database and a grid over its table.
struct TGridCase {
    explicit TGridCase(const std::string& vTable = "\xD8\xA8\xD9\x86\xD9\x88\xD8\xAF", bool vWithNote = true,
                       bool vGatherNote = false)
        : DB(vTable) {
        tkForms::EnsureApplication();
        GridSetup() = {DB.Transaction.get(), vTable, vWithNote, vGatherNote};
        Grid = rtl::New<TLinesGrid>();
        Grid->SetBounds(0, 0, 560, 200);
    }
    // Inserts a stored row directly.
    void Store(Int64 vMaster, Integer vLine, const std::string& vName, const std::string& vQty = "1") {
        DB.Exec("insert into \"" + DB.Table + "\" (master_id, line, name, qty) values (" + std::to_string(vMaster) +
                ", " + std::to_string(vLine) + ", '" + vName + "', " + vQty + ")");
    }
    TQuotedPG Dialect;
    TLinesDB DB;
    std::unique_ptr<TLinesGrid> Grid;
};

} // namespace prmdbgridtest
