/*
 * Fills an order line from a barcode, a material or a unit as it is entered, working out the unit
 * size, quantity and total size without any pricing. Each cell change is sent to one handler,
 * which looks the material up through the stock agent and writes the dependent cells. The handlers
 * read and write the active row only, so the changed cell's row is made active around them and the
 * former one is restored afterwards.
 */
#include "modules/orders/controls/ordGridsDictates.h"

#include "modules/orders/controls/ordGridsSide.h"

#include "modules/stock/agent/stcClassesAgent.h"
#include "modules/stock/agent/stcClassesMatData.h"
#include "modules/stock/agent/stcClassesMatLookups.h"
#include "modules/stock/agent/stcClassesUnits.h"
#include "modules/stock/grids/stcGridsBarcodes.h"
#include "modules/stock/grids/stcGridsCols.h"

#include "framework/dbcontrols/prmDBColumns.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmColumns.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlExceptions.h"

#include <string>
#include <vector>

namespace {

// vQnt x vSize rounded to four decimals.
Currency OgdSize(Currency vQnt, double vSize) {
    return Currency::FromDouble(vQnt.ToDouble() * vSize);
}

// The active row again when the change is done, as it was before.
class TOgdActiveRow {
public:
    // The former row is saved before moving. When the change is already on the active row, the
    // grid is not touched at all.
    TOgdActiveRow(TprmCustomGrid& vGrid, Integer vRow) : FGrid(vGrid), FRow(vGrid.ActiveRow()) {
        if (vRow != FRow) FGrid.SetActiveRow(vRow);
    }
    // Restoring in the destructor also covers the handlers that throw when no agent is open.
    ~TOgdActiveRow() {
        if (FGrid.ActiveRow() != FRow) FGrid.SetActiveRow(FRow);
    }
    // A copy would restore the row a second time, so copying is ruled out.
    TOgdActiveRow(const TOgdActiveRow&) = delete;
    TOgdActiveRow& operator=(const TOgdActiveRow&) = delete;

private:
    TprmCustomGrid& FGrid;
    Integer FRow;
};

} // namespace

void TordDictatesGrid::DoInitColumns() {
    // The base's column setup is not called, so the base's other line columns are not created by
    // this method.
    BarcodeCol = CreateDBColumn<TMatBarcodesCol>("OrdItems", "BtmBarcode", 80);
    BtmElementCol = CreateDBColumn<TordBtmElementCol>("OrdItems", "BtmElement", 240);
    UnityCol = CreateDBColumn<TUnityCol>("OrdItems", "BtmUnity", 100);
    CategoryCol = CreateDBColumn<TCategoriesCol>("OrdItems", "BtmCategory", 100);
    VarietyCol = CreateDBColumn<TVarietiesCol>("OrdItems", "BtmVariety", 100);
    UntSizeCol = CreateDBColumn<TprmDBCurrencyColumn>("OrdItems", "BtmUntSize", 80);
    SizeCol = CreateDBColumn<TprmDBCurrencyColumn>("OrdItems", "BtmSize", 80);
    QntCol = CreateDBColumn<TprmDBQntColumn>("OrdItems", "BtmQnt", 80);
    NoteCol = CreateDBColumn<TprmDBStringColumn>("OrdItems", "BtmNote", 120);
    // The size is always derived from quantity and unit size, so it is not typed.
    SetColsReadOnly({SizeCol}, true);
    SetColsHidden({CategoryCol, VarietyCol, SizeCol});
    // Titled by their fields, as the base's line columns are.
    for (TprmCustomColumn* column :
         std::vector<TprmCustomColumn*>{BarcodeCol, BtmElementCol, UnityCol, CategoryCol, VarietyCol, UntSizeCol,
                                        SizeCol, QntCol, NoteCol})
        column->SetCaption(prmLangs::_(column->Title()));
}

void TordDictatesGrid::DoReadColumns(Int64 vID, const std::shared_ptr<IMiscParams>& vParams, TMatData& vData,
                                     TkvcSQLCommand& vCommand) {
    TordBaseGrid::DoReadColumns(vID, vParams, vData, vCommand);
    // A read line shows no barcode.
    BarcodeCol->SetAsString({});
}

void TordDictatesGrid::DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) {
    // The data grid's reactions, not the bill grid's pricing ones.
    TvqaDscDBGrid::DoCellChanged(Column, Cell);
    if (Column == nullptr) return;
    // A change reported without a cell is taken to be on the active row.
    const TOgdActiveRow row(*this, Cell != nullptr ? Cell->Row() : ActiveRow());
    if (Column == BarcodeCol) {
        DictateBarcodeChanged();
    } else if (Column == BtmElementCol) {
        DictateMaterialChanged();
    } else if (Column == UnityCol) {
        DictateUnitChanged();
    } else if (Column == QntCol) {
        // A quantity of 3 with a unit size of 12 gives a size of 36.
        SizeCol->SetAsCurrency(OgdSize(QntCol->AsCurrency(), UntSizeCol->AsDouble()));
        if (const Integer material = BtmElementCol->AsData(); material != 0)
            stcClasses::ShowMatInfo(material, QntCol->AsCurrency());
    }
}

void TordDictatesGrid::DictateBarcodeChanged() {
    const std::string typed = BarcodeCol->AsString();
    const std::string code = stcGrids::MatCodeOf(typed);
    // Text from which no material code can be extracted is looked up exactly as typed.
    const std::string text = code.empty() ? typed : code;
    if (text != typed) BarcodeCol->SetAsString(text);
    TstcAgent* agent = StcAgent();
    if (agent == nullptr) throw Exception("Cannot look up the barcode \"" + text + "\": no stock agent is open");
    std::unique_ptr<TMatData> found;
    // An empty barcode is not looked up; it goes straight to the invalid barcode message below.
    if (!text.empty()) found = TMatData::Create(*agent, text, MunItemPrice());
    if (found == nullptr || found->ID() == 0) {
        // Only the barcode is cleared. The rest of the line stays as it was, so a mistyped code
        // does not lose an existing entry.
        BarcodeCol->SetAsString({});
        (void)prmEngines::MsgError("stocks->msgInvalidBarcode");
        return;
    }
    // The cells are filled through the pointer returned here, since the looked-up object is
    // destroyed when the method ends.
    TMatData* data = AddMatData(*found);
    SetActiveMatData(data);
    FillMaterialCells(*data);
    UntSizeCol->SetAsDouble(data->UntSize());
    QntCol->SetAsCurrency(data->Qnt());
    NoteCol->SetAsString(data->Info.Note);
    SizeCol->SetAsCurrency(OgdSize(data->Qnt(), data->UntSize()));
}

void TordDictatesGrid::DictateMaterialChanged() {
    // A barcode entered earlier may belong to another material, so it is dropped before the
    // lookup, whatever the outcome.
    BarcodeCol->SetAsString({});
    const Integer material = BtmElementCol->AsData();
    TstcAgent* agent = StcAgent();
    std::unique_ptr<TMatData> found;
    if (material != 0) {
        if (agent == nullptr)
            throw Exception("Cannot look up material " + std::to_string(material) + ": no stock agent is open");
        found = TMatData::Create(*agent, material, MunItemPrice());
    }
    // Reached both when the material was cleared and when the lookup found nothing. The cells
    // taken from the old material are emptied and the unit and category columns lose their link to
    // it.
    if (found == nullptr || found->ID() == 0) {
        SetActiveMatData(nullptr);
        for (TprmCustomColumn* column : std::vector<TprmCustomColumn*>{UnityCol, CategoryCol, UntSizeCol, QntCol, SizeCol})
            column->SetAsString({});
        UnityCol->SetBtmElement(0);
        CategoryCol->SetBtmElement(0);
        return;
    }
    TMatData* data = AddMatData(*found);
    SetActiveMatData(data);
    UnityCol->SetDataInfo(data->UntID(), data->UntName());
    CategoryCol->SetDataInfo(data->CatID(), data->CatName());
    UnityCol->SetBtmElement(material);
    CategoryCol->SetBtmElement(material);
    UntSizeCol->SetAsDouble(data->UntSize());
    // A material that brings no quantity starts at 1, so with a unit size of 12 the size becomes
    // 12. The barcode path has no such default and takes the quantity as it comes.
    const Currency quantity = data->Qnt() != Currency() ? data->Qnt() : Currency(1);
    QntCol->SetAsCurrency(quantity);
    SizeCol->SetAsCurrency(OgdSize(quantity, data->UntSize()));
}

void TordDictatesGrid::DictateUnitChanged() {
    TstcAgent* agent = StcAgent();
    // Without an agent the old unit size stays and no error is raised, unlike the two lookups
    // above.
    if (agent == nullptr) return;
    const TUnityInfo info = stcClasses::LookupUntInfo(*agent, BtmElementCol->AsData(), UnityCol->AsData());
    UntSizeCol->SetAsDouble(info.UntSize.ToDouble());
    // The quantity is kept and only the size follows the new unit: 5 units going from size 1 to
    // size 12 change the size from 5 to 60.
    SizeCol->SetAsCurrency(OgdSize(QntCol->AsCurrency(), info.UntSize.ToDouble()));
}
