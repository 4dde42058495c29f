// The order uploader grid.

#include "modules/orders/controls/ordGridsUploads.h"

#include "modules/orders/records/ordClassesAgent.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/grids/prmColumns.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include <cctype>
#include <memory>

namespace {

// "yyyy-mm-dd" at the start of the text.
bool OupIsISODate(const std::string& vText) {
    if (vText.size() < 10) return false;
    for (size_t i = 0; i < 10; ++i) {
        const bool dash = i == 4 || i == 7;
        if (dash ? vText[i] != '-' : !std::isdigit(static_cast<unsigned char>(vText[i]))) return false;
    }
    return true;
}

// Ends the grid's update when it goes out of scope.
class TOupUpdate {
public:
    explicit TOupUpdate(TstcUploaderGrid& vGrid) : FGrid(vGrid) { FGrid.BeginUpdate(); }
    ~TOupUpdate() { FGrid.EndUpdate(); }
    TOupUpdate(const TOupUpdate&) = delete;
    TOupUpdate& operator=(const TOupUpdate&) = delete;

private:
    TstcUploaderGrid& FGrid;
};

} // namespace

void TOrdUploaderGrid::DoUpdateUploadData(TvqfuData& vData) {
    TstcUploaderGrid::DoUpdateUploadData(vData);
    vData.RepName = "repOrdPrint";
    vData.BondGuid = "Orders";
}

void TOrdUploaderGrid::DoLoad(const TManagedParams& vParams) {
    TManagedParams params = vParams;
    const TOupUpdate update(*this);
    Clear();
    SetActiveRow(-1);
    TordAgent* agent = ordClasses::ordAgent();
    TkvcSQLTransaction* transaction = vqeDBCtrls::SessionTransaction();
    if (agent == nullptr || transaction == nullptr) return;
    const bool showSent = params.GetData("ShowSent").AsBoolean();
    const std::string filter = params.GetData("Filter").AsString();

    TSQLGather gather = agent->GatherUploadSQL();
    gather.RegisterJoin("inner join \"Accounts\" on \"ElmID\" = \"OrdAccount\" and \"AccIsContact\" = true");
    if (!filter.empty())
        gather.AddWhere(TSQLText::Trusted(UploadFilterSQL("Ord")));
    if (!showSent) gather.AddWhere("\"Uploads\" is null");
    const bool fromStart = OupIsISODate(Uploader().StartDate);
    if (fromStart) gather.AddWhere("\"OrdDate\"::date >= ?StartDate::date");

    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(gather.MakeSelectSQL().str());
    if (!filter.empty()) kvFields::WriteAsString(command->Param("Filter"), filter);
    if (fromStart) kvFields::WriteAsString(command->Param("StartDate"), Uploader().StartDate.substr(0, 10));
    ReadUploadRows(*command, "Ord");
}
