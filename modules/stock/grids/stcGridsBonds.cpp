// The track-and-trace bonds grid, the GS1 columns and the barcode cell.

#include "modules/stock/grids/stcGridsBonds.h"

#include "modules/stock/sfda/sfdaClasses.h"
#include "modules/stock/agent/stcClassesAgent.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmLangs.h"

#include "base/commons/kvDON.h"

#include <algorithm>
#include <string>

namespace {

// A missing member and a null member both read as empty text, so a product without a batch or a
// message still gets its row, with that cell blank.
std::string sgbJsonText(const TDON_Value& vItem, std::string_view vName) {
    const TDON_Value* value = vItem.FindItem(vName);
    return value != nullptr && !value->GetIsNull() ? value->GetAsString() : std::string();
}

// 80 pixels hold an expiry date or a batch; the 14 digits of a GTIN and a
// serial of up to 20 characters would show as "###" in them.
Integer sgbColumnWidth(Integer vID) {
    if (vID == 1) return 120;
    if (vID == 21) return 160;
    return 80;
}

} // namespace

// ---------------------------------------------------------------- the barcode cell

std::string TBarcodesCell::DisplayText() const {
    // Works on the returned copy. The cell's own text must keep the separators, because in a GS1
    // code they mark where a variable-length element such as the batch or the serial ends, and
    // DoGetRowText parses that stored text.
    std::string text = TprmDataCell::DisplayText();
    std::erase(text, gs1GroupSeparator);
    return text;
}

// ---------------------------------------------------------------- the GS1 columns

TstcBtmSFDAColumn* TstcBtmSFDAColumn::Create(TprmCustomGrid& vGrid, Integer vID) {
    auto* column = TprmCustomColumn::AutoCreate<TstcBtmSFDAColumn>(
        &vGrid, "_SFDACol" + std::to_string(vID), TGS1Data::GetElements(vID).Name, sgbColumnWidth(vID), "");
    // Until this is set the id is 0, which matches no case in DoGetRowText, so the column would
    // show just the inherited text.
    column->FID = vID;
    return column;
}

std::vector<TstcBtmSFDAColumn*> TstcBtmSFDAColumn::CreateAll(TprmCustomGrid& vGrid) {
    std::vector<TstcBtmSFDAColumn*> columns;
    for (Integer id : {1, 17, 10, 21}) columns.push_back(Create(vGrid, id));
    return columns;
}

// The inherited text stands when the column sits in another kind of grid or the row has no
// barcode. The barcode is parsed again on each call, so nothing has to be refreshed here after a
// barcode is edited.
void TstcBtmSFDAColumn::DoGetRowText(Integer Row, std::string& Text) {
    TstcBilItemsDrawColumn::DoGetRowText(Row, Text);
    const TstcBaseGrid* grid = BilItemsGrid();
    if (grid == nullptr || grid->BarcodeCol == nullptr) return;
    const TprmGridCell* cell = grid->BarcodeCol->GetCells(Row);
    if (cell == nullptr) return;
    const std::string barcode = cell->GetAsString();
    if (barcode.empty()) return;
    switch (FID) {
    case 1:
    case 10:
    case 17:
    case 21:
        Text = TGS1Data::Create(barcode).GetGSData(FID);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- the bonds grid

TsfdaBondsGrid::TsfdaBondsGrid() {
    SetSolid(true);
    SetSkinStyle(sknNone);
    SetRowSelect(true);
}

void TsfdaBondsGrid::CreateColumns() {
    TstcGrid::CreateColumns();
    IDCol = TprmCustomColumn::AutoCreate<TprmIntegerColumn>(this, "ID", prmLangs::_("المتسلسل"), 80, "");
    GTINCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "GTIN", "GTIN", 120, "");
    SNCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "SN", "SN", 80, "");
    BNCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "BN", "BN", 80, "");
    RCCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "RC", "RC", 80, "");
    RCMessageCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "RCMessage", "RCMessage", 200, "");
}

// Clearing comes first so that an empty id list leaves an empty grid instead of the previous
// bills' rows. That case also returns before the session is needed; with ids, a missing session
// throws.
void TsfdaBondsGrid::Load(const std::string& vName, const std::vector<Int64>& vIDs) {
    Clear();
    if (vIDs.empty()) return;
    TvqeSession* session = vqeSession();
    if (session == nullptr) throw Exception("Cannot read the track-and-trace bonds: no session is open");
    TvqeBonds bonds(*session);
    bonds.Load("SFDA", vName, vIDs);
    Load(bonds);
}

// Flattens the bonds into rows. A bond whose data holds "Items" with three products gives three
// rows, while one whose data is a plain message gives one row with that text in the RCMessage
// column and the product cells blank.
void TsfdaBondsGrid::Load(const TvqeBonds& vBonds) {
    BeginUpdate();
    try {
        Clear();
        SetActiveRow(-1);
        Integer row = 0;
        const auto addRow = [&](Int64 vID, const std::string& vGTIN, const std::string& vSN, const std::string& vBN,
                                const std::string& vRC, const std::string& vMessage) {
            // The tag is what DoIndicatorClick reads to find the bill, so rows of the same bond
            // carry the same id.
            Columns()->GetForceRows(row)->SetTag(vID);
            IDCol->GetForceCells(row)->SetAsInt64(vID);
            GTINCol->GetForceCells(row)->SetAsString(vGTIN);
            SNCol->GetForceCells(row)->SetAsString(vSN);
            BNCol->GetForceCells(row)->SetAsString(vBN);
            RCCol->GetForceCells(row)->SetAsString(vRC);
            RCMessageCol->GetForceCells(row)->SetAsString(vMessage);
            ++row;
        };
        for (Integer i = 0; i < vBonds.Count(); ++i) {
            const TvqeBondItem& bond = vBonds.Items(i);
            if (bond.Data.find("Items") == std::string::npos) {
                addRow(bond.ID, {}, {}, {}, {}, bond.Data);
                continue;
            }
            const TDON_Object* data = bond.JsonData();
            const auto* items = data != nullptr ? dynamic_cast<const TDON_Array*>(data->FindItem("Items")) : nullptr;
            if (items == nullptr) continue;
            for (const TDON_Value* item : *items) {
                if (item == nullptr) continue;
                addRow(bond.ID, sgbJsonText(*item, "GTIN"), sgbJsonText(*item, "SN"), sgbJsonText(*item, "BN"),
                       sgbJsonText(*item, "RC"), sgbJsonText(*item, "RC.Message"));
            }
        }
    } catch (...) {
        // BeginUpdate needs its EndUpdate on the failing path too, or the grid would stay locked.
        // The rows added before the error remain, and the caller gets the exception.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TsfdaBondsGrid::DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) {
    TstcGrid::DoIndicatorClick(Row, RowObject, Point);
    // A row that Load did not fill has no bill id, and a tag of 0 ends the click without opening a
    // screen.
    const Int64 bill = Columns()->GetRowsTag(Row);
    TstcAgent* agent = stcClasses::stcAgent();
    TvqeSession* session = vqeSession();
    if (bill == 0 || agent == nullptr || session == nullptr) return;
    // The row keeps just the bill's id, so the bill's kind is looked up at the moment of the
    // click.
    session->RunMuniment(agent->LookupBilMuniment(bill), bill);
}
