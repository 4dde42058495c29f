// The order uploader grid.

#include "modules/orders/ordGridsUploads.h"

#include "modules/orders/ordClassesAgent.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/grids/prmColumns.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include <cctype>
#include <memory>

namespace {

// "yyyy-mm-dd" at the start of the text.
bool OupIsISODate(const std::string& vText) {
    // The length test comes first so that the ten fixed index reads stay in range. Text after the
    // tenth character is ignored: "2024-03-05 08:00" passes, while "2024-3-05 08:00" fails at
    // index 6, where a digit is due.
    if (vText.size() < 10) return false;
    for (size_t i = 0; i < 10; ++i) {
        const bool dash = i == 4 || i == 7;
        // The cast matters because isdigit is undefined for negative char values, which non-ASCII
        // text can hold.
        if (dash ? vText[i] != '-' : !std::isdigit(static_cast<unsigned char>(vText[i]))) return false;
    }
    return true;
}

// Ends the grid's update when it goes out of scope.
class TOupUpdate {
public:
    // Begin and end are tied to the object's life, so DoLoad's early return and an exception in
    // its query both still end the update.
    explicit TOupUpdate(TstcUploaderGrid& vGrid) : FGrid(vGrid) { FGrid.BeginUpdate(); }
    ~TOupUpdate() { FGrid.EndUpdate(); }
    // A copy would call EndUpdate a second time for a single BeginUpdate.
    TOupUpdate(const TOupUpdate&) = delete;
    TOupUpdate& operator=(const TOupUpdate&) = delete;

private:
    TstcUploaderGrid& FGrid;
};

} // namespace

// The base fills the data first; the report name and bond set afterwards replace whatever it put
// there.
void TOrdUploaderGrid::DoUpdateUploadData(TvqfuData& vData) {
    TstcUploaderGrid::DoUpdateUploadData(vData);
    vData.RepName = "repOrdPrint";
    vData.BondGuid = "Orders";
}

void TOrdUploaderGrid::DoLoad(const TManagedParams& vParams) {
    TManagedParams params = vParams;
    const TOupUpdate update(*this);
    // Emptying happens before the agent and transaction are checked, so a load without them leaves
    // an empty grid and not the previous rows.
    Clear();
    SetActiveRow(-1);
    TordAgent* agent = ordClasses::ordAgent();
    TkvcSQLTransaction* transaction = vqeDBCtrls::SessionTransaction();
    if (agent == nullptr || transaction == nullptr) return;
    const bool showSent = params.GetData("ShowSent").AsBoolean();
    const std::string filter = params.GetData("Filter").AsString();

    TSQLGather gather = agent->GatherUploadSQL();
    gather.RegisterJoin("inner join \"Accounts\" on \"ElmID\" = \"OrdAccount\" and \"AccIsContact\" = true");
    // The one-row values list lets the statement name ?Filter once and test it against six
    // columns. strpos finds a case-sensitive substring anywhere in the text, and coalesce makes a
    // null column simply not match.
    if (!filter.empty())
        gather.AddWhere("exists (select 1 from (values (cast(?Filter as text))) f(t) where "
                        "strpos(\"OrdID\"::text, f.t) > 0 or strpos(coalesce(\"AccName\", ''), f.t) > 0 or "
                        "strpos(coalesce(\"OrdNote\", ''), f.t) > 0 or strpos(coalesce(\"OrdDoc\", ''), f.t) > 0 or "
                        "strpos(coalesce(\"JurMunNumber\"::text, ''), f.t) > 0 or "
                        "strpos(coalesce(\"DscdText\", ''), f.t) > 0)");
    if (!showSent) gather.AddWhere("\"Uploads\" is null");
    // The same flag guards the condition here and the parameter below; the two must agree, or the
    // statement and its bound values differ.
    const bool fromStart = OupIsISODate(Uploader().StartDate);
    if (fromStart) gather.AddWhere("\"OrdDate\"::date >= ?StartDate::date");

    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(gather.MakeSelectSQL().str());
    if (!filter.empty()) kvFields::WriteAsString(command->Param("Filter"), filter);
    // Only the checked ten characters are bound, so "2024-03-05 08:00" is sent as "2024-03-05".
    if (fromStart) kvFields::WriteAsString(command->Param("StartDate"), Uploader().StartDate.substr(0, 10));
    Integer row = 0;
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next(), ++row) {
        const auto text = [&](const char* Name) { return kvFields::ReadAsString(command->Field(Name)); };
        const auto id = [&](const char* Name) { return kvFields::ReadAsInt64(command->Field(Name)); };
        TprmRow* gridRow = Columns()->GetForceRows(row);
        const Int64 voucher = id("VouID");
        gridRow->SetNumber(static_cast<Integer>(voucher));
        gridRow->GetParams("RefID").SetAsInt64(voucher);
        // The row's name carries the "Uploads" text; the sent mark and the row colour below both
        // test it, so it must be set before them.
        gridRow->SetName(text("Uploads"));
        IDCol->GetForceCells(row)->SetAsInt64(id("OrdID"));
        DateCol->GetForceCells(row)->SetAsDateTime(kvFields::ReadAsDateTime(command->Field("OrdDate")));
        MunNumberCol->GetForceCells(row)->SetAsString(text("JurMunNumber"));
        DocCol->GetForceCells(row)->SetAsString(text("OrdDoc"));
        NoteCol->GetForceCells(row)->SetAsString(text("OrdNote"));
        PhoneCol->GetForceCells(row)->SetAsString(text("DscdText"));
        SentCol->GetForceCells(row)->SetAsBoolean(!gridRow->Name().empty());
        // Each of these cells holds an id as its data and the matching name as its text, both read
        // from the current record.
        const auto data = [&](TprmCustomColumn* Column, const char* IDName, const char* Name) {
            TprmGridCell* cell = Column->GetForceCells(row);
            cell->SetAsData64(id(IDName));
            cell->SetAsString(text(Name));
        };
        data(MunimentCol, "OrdMuniment", "MunName");
        data(AccountCol, "OrdAccount", "AccName");
        data(BranchCol, "OrdBranch", "BrnName");
        data(DealerCol, "OrdAccDealer", "DlrName");
        data(SubAccountCol, "OrdSubAccount", "SbaName");
        data(WarehouseCol, "OrdWarehouse", "WhrName");
        if (!gridRow->Name().empty()) gridRow->SetColor(stcGridsUploads::SentColor);
    }
}
