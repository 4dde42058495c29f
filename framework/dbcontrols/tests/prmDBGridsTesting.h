#pragma once

// What the detail grid and database column tests share (header only): a
// database on the test PostgreSQL cluster with the detail table "بنود"
// (Arabic) or "lines" (Latin), and a grid over it.

#include "framework/database/prmPostgre.h"
#include "framework/dbcontrols/prmDBColumns.h"
#include "framework/dbcontrols/prmDBGrids.h"

#include "platform/toolkit/tkForms.h"

#include "testing/kvTestDatabase.h"

#include <string>

namespace prmdbgridtest {

// Master ids past 2^31, so that a 32-bit id would pick another master.
inline constexpr Int64 Master = 3000000001LL;
inline constexpr Int64 OtherMaster = 3000000002LL;

// master_id, line, name (not null), qty (not negative), price, account,
// note, done, day.
struct TLinesDB {
    explicit TLinesDB(std::string vTable) : Table(std::move(vTable)) {
        Connection = rtl::New<TprmPGConnection>();
        Connection->SetHost(Db.Host());
        Connection->SetPort(std::to_string(Db.Port()));
        Connection->SetUserName(Db.User());
        Connection->SetResource(Db.Name());
        Connection->Connect();
        Transaction = Connection->CreateTransaction();
        Exec("create table \"" + Table +
             "\" (master_id bigint not null, line integer, name varchar(80) not null, "
             "qty numeric(18,4) check (qty >= 0), price numeric(19,4), account bigint, note text, "
             "done boolean, day timestamp)");
    }
    ~TLinesDB() {
        Transaction.reset();
        Connection.reset();
    }
    void Exec(const std::string& SQL) {
        Transaction->Start();
        Transaction->Execute(SQL);
        Transaction->Commit();
    }
    // The first column of the first row as text ("" without a row, "<null>" for null).
    std::string Value(const std::string& SQL) {
        Transaction->Start();
        auto command = Transaction->CreateCommand(SQL);
        std::string result;
        if (command->Execute(true))
            result = command->Fields()->Items(0)->GetIsNull() ? "<null>" : command->Fields()->Items(0)->GetAsText();
        command.reset();
        Transaction->Commit();
        return result;
    }
    // The rows' names of a master in line order, joined by "|".
    std::string Names(Int64 vMaster) {
        return Value("select coalesce(string_agg(name, '|' order by line), '') from \"" + Table +
                     "\" where master_id = " + std::to_string(vMaster));
    }

    std::string Table;
    kvtest::TestDatabase Db;
    std::unique_ptr<TprmPGConnection> Connection;
    std::unique_ptr<TkvcSQLTransaction> Transaction;
};

// What the next grid is made over (InitDBInfo runs while the grid is made).
struct TGridSetup {
    TkvcSQLTransaction* Transaction = nullptr;
    std::string Table;
    bool WithNote = true;    // a "_note" column bound to note
    bool GatherNote = false; // DoGatherSQL adds note
};
inline TGridSetup& Setup() {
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
    void SetRow(Integer vRow, const std::string& vName, Integer vQty, Integer vAccount = 0) {
        SetActiveRow(vRow);
        NameCol->SetAsString(vName);
        QtyCol->SetAsCurrency(Currency(vQty));
        AccountCol->SetAsInteger(vAccount);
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
        const std::string table = Setup().Table;
        SetTableName(table);
        SetIDFld("master_id");
        NameCol = CreateDBColumn<TprmDBStringColumn>(table, "name", 160);
        QtyCol = CreateDBColumn<TprmDBQntColumn>(table, "qty", 70);
        PriceCol = CreateDBColumn<TprmDBCurrencyColumn>(table, "price", 90);
        AccountCol = CreateDBColumn<TprmDBForignColumn>(table, "account", 90);
        if (Setup().WithNote)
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
    TkvcSQLTransaction* FTransaction = Setup().Transaction;
    bool FGatherNote = Setup().GatherNote;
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
        Setup() = {DB.Transaction.get(), vTable, vWithNote, vGatherNote};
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
