/*
 * Ties each request line to the order it was taken from, on top of the quotation grid's bonus and
 * lock handling. Reading fills the order column with a text and a 64-bit id; ActiveToBand hands
 * that id on with the line, and DoEnumOrdRefs collects the distinct ones. An id of 0 stands for a
 * line without a reference of its own.
 */
#include "modules/orders/ordGridsRequests.h"

#include "modules/orders/ordClassesAgent.h"
#include "modules/orders/ordClassesKinds.h"
#include "modules/orders/ordDBCtrlsLookups.h"

#include "core/session/vqeSessions.h"

#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmInterfaces.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlUnicode.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The order's own reference among the read's parameters; 0 without one.
Int64 ogrOwnReference(const std::shared_ptr<IMiscParams>& vParams) {
    // Missing parameters, an empty item and text that is no number all give 0.
    if (!vParams) return 0;
    const IParamItem* item = vParams->ItemOfName("OrdRefID");
    if (item == nullptr || item->GetIsEmpty()) return 0;
    return rtl::StrToInt64Def(item->GetAsString(), 0);
}

} // namespace

void TordRequestsGrid::DoInitColumns() {
    TordQuotationsGrid::DoInitColumns();
    OrderCol = CreateDBColumn<TOrdersCol>("OrdItems", "OtmRefID", 120);
    OrderCol->SetOrdLeach(olQuotations);
}

void TordRequestsGrid::DoMunimentChanged() {
    TordQuotationsGrid::DoMunimentChanged();
    if (OrderCol == nullptr) return;
    // The order column's look-up follows the direction of the order's kind, so it is set again on
    // each change of kind; without a kind the last direction stays.
    if (const TCustomOrderMuniment* kind = OrdMunItem()) OrderCol->SetDirection(kind->GetDirection());
}

void TordRequestsGrid::DoReadColumns(Int64 vID, const std::shared_ptr<IMiscParams>& vParams, TMatData& vData,
                                     TkvcSQLCommand& vCommand) {
    TordQuotationsGrid::DoReadColumns(vID, vParams, vData, vCommand);
    if (OrderCol == nullptr) return;
    const Int64 reference = kvFields::ReadAsInt64(vCommand.Field("OtmRefID"));
    // With 70 as the order's own reference, a line holding 70 shows empty, while one holding 85
    // shows that order's number and name.
    if (reference == 0 || reference == ogrOwnReference(vParams)) {
        OrderCol->SetDataInfo(0, std::string());
        return;
    }
    const std::string number = kvFields::ReadAsString(vCommand.Field("OrdJurMunNumber"));
    const std::string name = kvFields::ReadAsString(vCommand.Field("OrdName"));
    OrderCol->SetDataInfo(0, number.empty() ? name : number + " \xE2\x80\x93 " + name);
    OrderCol->SetAsData64(reference);
}

void TordRequestsGrid::ActiveToBand(TBtmBand& vBand) {
    TordQuotationsGrid::ActiveToBand(vBand);
    if (OrderCol != nullptr) vBand.RefID = OrderCol->AsData64();
}

void TordRequestsGrid::DoEnumOrdRefs(std::vector<std::string>& vList) {
    TordQuotationsGrid::DoEnumOrdRefs(vList);
    if (OrderCol == nullptr) return;
    TordAgent* agent = ordClasses::ordAgent();
    TvqeSession* session = vqeSession();
    std::vector<Int64> listed;
    for (Integer row = 0; row < RowCount(); ++row) {
        // AsData64 reads the active row, so the loop moves it and leaves the last row active.
        SetActiveRow(row);
        const Int64 reference = OrderCol->AsData64();
        // Duplicates are judged by order id, not by name: references 85, 85, 90 give two entries,
        // which read the same if both orders are of one kind.
        if (reference <= 0 || std::find(listed.begin(), listed.end(), reference) != listed.end()) continue;
        listed.push_back(reference);
        const Integer kind = agent != nullptr ? agent->LookupOrderMuniment(reference) : 0;
        vList.push_back(session != nullptr ? session->Muniments().GetMunName(kind) : std::to_string(reference));
    }
}
