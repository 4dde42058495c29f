// The order payments grid (part of the unit ordGrids).

#include "modules/orders/controls/ordGridsPayments.h"

#include "core/session/vqeSessions.h"

#include "framework/dbcontrols/prmDBSQLHelper.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include <memory>

namespace {

// The order row the payments grid reads, with the names it shows; the
// order's kind and its account's department are the user's to see.
constexpr const char* cOpgSelect =
    "select \"OrdID\", \"OrdJournal\", \"OrdCur\", \"OrdEqu\", \"OrdMuniment\", \"JurMunNumber\", \"OrdDate\", "
    "\"OrdAccount\", \"OrdWarehouse\", \"OrdBranch\", \"OrdSubAccount\",\r\n"
    "       \"OrdDoc\", \"OrdNote\", \"OrdCurDebit\", \"OrdCurCredit\", \"OrdDebit\", \"OrdCredit\"\r\n"
    ",\"CurName\", \"MunName\", aa.\"ElmName\" \"AccName\", bb.\"ElmName\" \"BrnName\", ss.\"ElmName\" \"SbaName\", "
    "hh.\"ElmName\" \"WhrName\"\r\n"
    "from \"Orders\"\r\n"
    "left join \"Journals\" on \"JurID\" = \"OrdJournal\"\r\n"
    "left join \"Muniments\" on \"MunID\" = \"OrdMuniment\"\r\n"
    "left join \"Currencies\" on \"CurID\" = \"OrdCur\"\r\n"
    "left join \"Accounts\" aa on aa.\"ElmID\" = \"OrdAccount\"\r\n"
    "left join \"Branches\" bb on bb.\"ElmID\" = \"OrdBranch\"\r\n"
    "left join \"SubAccounts\" ss on ss.\"ElmID\" = \"OrdSubAccount\"\r\n"
    "left join \"Warehouses\" hh on hh.\"ElmID\" = \"OrdWarehouse\"\r\n"
    "where \"OrdID\" = ?ID";

// Narrows the field to the Integer the row's id fields use; the journal is read below with
// ReadAsInt64 directly instead, so it keeps its full width.
Integer OpgInteger(TkvcSQLCommand& vCommand, const char* vField) {
    return static_cast<Integer>(kvFields::ReadAsInt64(vCommand.Field(vField)));
}

std::string OpgText(TkvcSQLCommand& vCommand, const char* vField) {
    return kvFields::ReadAsString(vCommand.Field(vField));
}

} // namespace

TBilPayItem TOrdersPayGrid::DoLookupBilPayInfo(Int64 vID) {
    TBilPayItem item;
    TkvcSQLTransaction* transaction = GetTransaction();
    TvqeSession* session = vqeSession();
    // With id 0, no transaction or no session, the answer is the default item with ID 0, the same
    // as for an order that is not found, so a caller has one value to test.
    if (vID == 0 || transaction == nullptr || session == nullptr) return item;
    // Only the kinds the user may use, and accounts of his departments.
    TSQLGather kinds(TSQLName("Orders"));
    // This gather is never run as a select of its own: its Where text is added to the order query,
    // so an order of another kind simply yields no row.
    session->FilterUserMuniments(TSQLName("OrdMuniment"), kinds, true);
    // Unlike the kinds, this becomes a whole sub-select of account ids, because the department
    // belongs to the account's element and not to the order.
    TSQLGather accounts(TSQLName("Elements"));
    accounts.RegisterField(TSQLName("ElmID"));
    session->FilterDepartments(accounts, TSQLName("ElmDepartment"));
    std::string sql = cOpgSelect;
    if (!kinds.Where.empty()) sql += " and " + kinds.Where.str();
    // When FilterDepartments adds neither a join nor a condition, the account test is left out.
    // When it does apply, an order without an account still passes through the "is null" branch.
    if (!accounts.Joins.empty() || !accounts.Where.empty())
        sql += " and (\"OrdAccount\" is null or \"OrdAccount\" in (" + accounts.MakeSelectSQL().str() + "))";
    prmDBSQLHelper::Reading(*transaction, [&] {
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(sql);
        kvFields::WriteAsInt64(command->Param("ID"), vID);
        // Leaves only the lambda. The item's ID is still 0 then, which the test after the reading
        // turns into the empty answer.
        if (!command->Execute(true) || command->Done()) return;
        // Set once a row is known to exist; this is the mark of a found order.
        item.ID = vID;
        item.Date = kvFields::ReadAsDateTime(command->Field("OrdDate"));
        item.Cur.ID = OpgInteger(*command, "OrdCur");
        item.Cur.Name = OpgText(*command, "CurName");
        item.Cur.Equ = kvFields::ReadAsDouble(command->Field("OrdEqu"));
        item.Journal = kvFields::ReadAsInt64(command->Field("OrdJournal"));
        item.Account = OpgInteger(*command, "OrdAccount");
        item.Muniment = OpgInteger(*command, "OrdMuniment");
        item.Branch = OpgInteger(*command, "OrdBranch");
        item.SubAccount = OpgInteger(*command, "OrdSubAccount");
        item.Warehouse = OpgInteger(*command, "OrdWarehouse");
        item.CurDebit = kvFields::ReadAsCurrency(command->Field("OrdCurDebit"));
        item.CurCredit = kvFields::ReadAsCurrency(command->Field("OrdCurCredit"));
        item.Doc = OpgText(*command, "OrdDoc");
        item.Note = OpgText(*command, "OrdNote");
        item.AccName = OpgText(*command, "AccName");
        item.MunName = OpgText(*command, "MunName");
        item.MunNumber = OpgText(*command, "JurMunNumber");
        item.BrnName = OpgText(*command, "BrnName");
        item.SbaName = OpgText(*command, "SbaName");
        item.WhrName = OpgText(*command, "WhrName");
    });
    // Stops before the journal look-up, which would otherwise run with the default item's journal.
    if (item.ID == 0) return item;
    item.JurInfo = session->LookupJurInfo(item.Journal);
    // The payment kind of this grid, not the kind of the order, which is in item.Muniment.
    item.BillsPayMuniment = Muniment();
    return item;
}

// Only builds the select and needs no grid or transaction; the caller runs it.
TSQLGather TOrdersPayGrid::DoGatherAccBills(Integer vAccount) {
    TSQLGather gather(TSQLName("Orders"));
    gather.RegisterField(TSQLName("OrdID"), false, TSQLName("BilID"));
    gather.RegisterJoin(TSQLName("Journals"), TSQLName("JurID"), TSQLName("OrdJournal"), jtLeft);
    gather.FilterNumber(TSQLName("OrdAccount"), Int64{vAccount});
    // With debit 100 and credit 99.5 the difference is 0.5 and the order is left out; with credit
    // 99 it is 1 and the order is listed. An order without a journal row gives null here and drops
    // out too, in spite of the left join.
    gather.FilterCustom(TSQLText("abs(\"JurElmDebit\" - \"JurElmCredit\")>=1"));
    gather.RegisterOrder(TSQLName("OrdDate"));
    // Settles the order of documents that share a date, so the list comes out the same each time.
    gather.RegisterOrder(TSQLName("OrdID"));
    return gather;
}
