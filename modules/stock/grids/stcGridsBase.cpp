// The bill-lines grid: binding, set-up by the bill kind, material contexts
// and the small hooks. The cell-change engine is in stcGridsBaseCells.cpp.

#include "modules/stock/grids/stcGridsBase.h"

#include "modules/stock/grids/stcGridsCols.h"
#include "modules/stock/grids/stcGridsSerials.h"

#include "modules/accounting/agent/vqaClasses.h"

#include "core/session/vqeSessions.h"

#include "framework/dbcontrols/prmDBColumns.h"
#include "framework/engines/prmEnginesFormulas.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesParams.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

// The sum of a column over every row (the footer's total).
Currency stcBgSum(const TprmCustomGrid& vGrid, const TprmCustomColumn* vColumn) {
    // A missing column counts as zero, which lets UpdateCustomerDisplay pass TotalCol without
    // checking it first. The loop covers all rows, not just those in view.
    Currency sum;
    if (vColumn == nullptr) return sum;
    for (Integer row = 0; row < vGrid.RowCount(); ++row)
        sum += vColumn->ReadRowValue<Currency>(row);
    return sum;
}

// A number as C's "%g" writes it (six significant digits, no trailing zeros).
std::string stcBgNumber(double vValue) {
    // The buffer is far larger than "%g" can need for a double. As examples, 2.50 gives "2.5" and
    // 1234567 gives "1.23457e+06".
    char text[64];
    std::snprintf(text, sizeof text, "%g", vValue);
    return text;
}

} // namespace

// The material lists are not made here, because they need the transaction that DoInitDBInfo asks
// for.
TstcBaseGrid::TstcBaseGrid() = default;

TstcBaseGrid::~TstcBaseGrid() {
    // An exception leaving a destructor would end the program, so a failing display is caught
    // here. The display is cleared while FDisplay still exists, ahead of the resets.
    try {
        ClearCustomerDisplay();
    } catch (const std::exception&) {
        // A display that fails while the grid goes is of no further use.
    }
    // The three lists go in the reverse of the order in which DoInitDBInfo makes them. Resetting
    // them here also fixes that they are gone before the base class is destroyed.
    FMatClasses.reset();
    FMatPrices.reset();
    FMatItems.reset();
    FDisplay.reset();
}

// ---------------------------------------------------------------- binding

void TstcBaseGrid::DoInitDBInfo() {
    // The base binding comes first. The transaction is then checked before any list is made, since
    // FMatPrices takes it by reference and could not be built from null.
    TvqaDscDBGrid::DoInitDBInfo();
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction == nullptr)
        throw Exception("Cannot bind the bill lines grid \"" + Name() + "\": the grid has no transaction");
    FMatItems = rtl::New<TMatDataItems>();
    FMatPrices = std::make_unique<TMatPriceItems>(*transaction);
    FMatClasses = std::make_unique<TMatClassesItems>(transaction);
    if (TstcAgent* agent = StcAgent()) AccExpenses = agent->BuildAccExpenses();
    // The tax columns are looked up by tax id, so there must be one slot more than the highest id:
    // a MaxID of 7 needs 8 slots, 0 to 7. The slots stay null until InitTaxCols makes the columns.
    const size_t taxes = static_cast<size_t>(FMatClasses->Taxes().MaxID()) + 1;
    FTaxCols[0].assign(taxes, nullptr);
    FTaxCols[1].assign(taxes, nullptr);
    // Cleared first, so a grid bound without a session or an accounts agent has an empty currency
    // list and not one from an earlier binding.
    FCurArr.clear();
    if (TvqeSession* session = vqeSession())
        if (TAccAgent* accounts = session->Agents().Find<TAccAgent>()) FCurArr = accounts->GetCurrencies();
}

// ---------------------------------------------------------------- the bill kind

TstcBaseBillMuniment* TstcBaseGrid::GetMunItem() {
    // Null when there is no bill kind or it is of another class. The hooks below each turn that
    // null into a default of their own.
    return dynamic_cast<TstcBaseBillMuniment*>(MunItem());
}

void TstcBaseGrid::DoMunimentChanged() {
    TvqaDscDBGrid::DoMunimentChanged();
    TstcBaseBillMuniment* kind = GetMunItem();
    // Without a stock bill kind the columns and the display stay as the previous kind left them.
    if (kind == nullptr) return;
    InitBtmDescriptors(*kind);
    InitTaxCols(*kind);
    // Among the bill kinds, only the one with this Guid turns the batch filter on; any other kind
    // turns it off again, so the setting follows each change.
    if (BatchCol != nullptr) BatchCol->SetFiltered(kind->Guid() == "SaleBill");
    // The display is made anew on each change of kind, and the assignment gives up the old one.
    // The methods that use FDisplay check it for null.
    FDisplay = prmEngines::CustomerDisplays()->CreateDisplay(kind->CustomerDisplay(), kind->CustomerDisplayPort());
}

void TstcBaseGrid::InitBtmDescriptors(TstcBaseBillMuniment& vKind) {
    if (vKind.BtmDscGroup() == 0 && vKind.MatDscID() == 0) return;
    // The group has to be set up before DscList is searched below, because the material descriptor
    // is looked up in that list.
    InitDescriptors(vKind.BtmDscGroup());
    const Integer descriptor = vKind.MatDscID();
    const TvqeDscItem* item = descriptor != 0 ? DscList().Find(descriptor) : nullptr;
    if (item == nullptr) return;
    // One material descriptor column: a later kind naming another
    // descriptor retitles it rather than adding a second one.
    if (FMDscCol == nullptr) {
        // The column keeps the name made from the first descriptor. If descriptor 5 comes first
        // and a later kind names 8, the column is still "_DSC5", while its title and FMDscID
        // change to those of 8.
        FMDscCol = CreateDBColumn(prmGrids::ColumnClassOf<TprmDBStringColumn>(), "_DSC" + std::to_string(descriptor),
                                  item->DscName, 80, "Descriptors", "ItmDescriproe");
        FMDscCol->SetReadOnly(true);
    } else {
        FMDscCol->SetTitle(item->DscName);
    }
    FMDscID = descriptor;
    HitVisibleColumns();
}

void TstcBaseGrid::InitTaxCols(TstcBaseBillMuniment& /*vKind*/) {
    if (!DoUseTaxes() || FInitTaxes || FMatClasses == nullptr) return;
    // Set only after the checks, so a kind without taxes does not use up the one set-up. Once the
    // columns are made, a later kind finds them as they are, and no second set is added.
    FInitTaxes = true;
    const TMatTaxesItems& taxes = FMatClasses->Taxes();
    const Integer direction = TaxColsDirection();
    const Integer region = BtmRegion();
    for (Integer i = 0; i < static_cast<Integer>(taxes.Count()); ++i) {
        const TMatTaxesItem* tax = taxes.Items(i);
        // Only taxes of the bill's direction and region get columns. The slots of the others stay
        // null, which the two look-ups below return as no column.
        if (tax == nullptr || tax->Direction() != direction || tax->Region() != region) continue;
        // The tax id picks the slot, while the column's name uses the position in the list. A tax
        // with id 4 at position 2 gets "_TaxRate2" and "_Tax2" but is stored at index 4.
        const auto id = static_cast<size_t>(tax->ID());
        if (id >= FTaxCols[0].size()) {
            // Both arrays grow together, so an index valid in one is valid in the other.
            FTaxCols[0].resize(id + 1, nullptr);
            FTaxCols[1].resize(id + 1, nullptr);
        }
        TprmCustomColumn* rate =
            CreateDBColumn(prmGrids::ColumnClassOf<TprmDBStringColumn>(), "_TaxRate" + std::to_string(i),
                           tax->Name() + "[%]", 80, "BtmTaxes", "BtxTaxRate");
        TprmCustomColumn* amount = CreateDBColumn(prmGrids::ColumnClassOf<TprmDBCurrencyColumn>(),
                                                  "_Tax" + std::to_string(i), tax->Name(), 80, "BtmTaxes", "BtxTax");
        for (TprmCustomColumn* column : {rate, amount}) {
            // The user cannot type into these columns, and they start hidden.
            column->SetReadOnly(true);
            column->SetHidden(true);
        }
        FTaxCols[0][id] = rate;
        FTaxCols[1][id] = amount;
    }
    // Called after the loop, once for all the new columns; DoTaxColsInit follows when both arrays
    // are filled.
    HitVisibleColumns();
    DoTaxColsInit();
}

TprmCustomColumn* TstcBaseGrid::TaxRateColOf(Integer vTax) const {
    // The sign is tested before the cast, since -1 as size_t would be a huge number. Null means
    // either an id out of range or a tax without a column on this bill.
    return vTax >= 0 && static_cast<size_t>(vTax) < FTaxCols[0].size() ? FTaxCols[0][static_cast<size_t>(vTax)]
                                                                        : nullptr;
}

TprmCustomColumn* TstcBaseGrid::TaxAmountColOf(Integer vTax) const {
    return vTax >= 0 && static_cast<size_t>(vTax) < FTaxCols[1].size() ? FTaxCols[1][static_cast<size_t>(vTax)]
                                                                        : nullptr;
}

Integer TstcBaseGrid::MunItemPrice() {
    TstcBaseBillMuniment* kind = GetMunItem();
    return kind != nullptr ? kind->Price() : 0;
}

bool TstcBaseGrid::IsEInvoice() {
    TstcBaseBillMuniment* kind = GetMunItem();
    return kind != nullptr && kind->EInvoice() != nullptr;
}

// ---------------------------------------------------------------- hooks

bool TstcBaseGrid::DoUseQntPrices() {
    TstcBaseBillMuniment* kind = GetMunItem();
    // CanEdit asks this to decide whether the price cells of a material with quantity prices are
    // locked.
    return kind != nullptr && kind->Kind() == 11;
}

bool TstcBaseGrid::DoUseTaxes() {
    TstcBaseBillMuniment* kind = GetMunItem();
    // All three are needed: a bill kind, a tax account on it and a direction other than 0.
    // InitTaxCols makes no columns otherwise.
    return kind != nullptr && kind->AccTax() != 0 && BtmDirection() != 0;
}

Integer TstcBaseGrid::BtmDirection() {
    TstcBaseBillMuniment* kind = GetMunItem();
    // Without a bill kind the direction is 1, not 0.
    return kind != nullptr ? kind->GetDirection() : 1;
}

Integer TstcBaseGrid::BtmRegion() {
    TstcBaseBillMuniment* kind = GetMunItem();
    return kind != nullptr ? kind->Region() : 0;
}

Currency TstcBaseGrid::ActiveSumTaxRates() {
    // Index 0 of FTaxCols holds the rate columns and index 1 the amount columns, as InitTaxCols
    // fills them.
    return TTaxColsHelper(FTaxCols[0]).Value();
}

Currency TstcBaseGrid::ActiveSumTaxes() {
    return TTaxColsHelper(FTaxCols[1]).Value();
}

TMatDataClass TstcBaseGrid::DoGetMatDataClass() const {
    // Gives a maker and not an object; each call of it builds a new TMatData from the info passed
    // in.
    return [](const TMatInfo& vInfo) { return rtl::New<TMatData>(vInfo); };
}

Currency TstcBaseGrid::RowQnt(Integer vRow) const {
    return QntCol != nullptr ? QntCol->ReadRowValue<Currency>(vRow) : Currency();
}

// ---------------------------------------------------------------- material contexts

TMatData* TstcBaseGrid::ActiveMatData() const {
    // The cast gives null when the row has no data or data of another class, so callers have to
    // check the result. The same holds for the two methods that follow.
    return dynamic_cast<TMatData*>(Columns()->ActiveData());
}

TMatData* TstcBaseGrid::CurrMatData() const {
    return dynamic_cast<TMatData*>(Columns()->CurrData());
}

TMatData* TstcBaseGrid::RowMatData(Integer vRow) const {
    return dynamic_cast<TMatData*>(Columns()->GetRowsData(vRow));
}

// The statement must take a parameter named ID and give the line number as its first field and the
// serial as its second. The rows need to be loaded beforehand, since a serial is attached to the
// material data of its row.
void TstcBaseGrid::ReadSerialsBy(const TSQLText& vSQL, Int64 vID, Integer vLinesPerRow) {
    std::unique_ptr<TkvcSQLCommand> command = CreateCommand(vSQL, "read the serial numbers of");
    kvFields::WriteAsInt64(command->Param("ID"), vID);
    prmClasses::LogBeginTick();
    Integer count = 0;
    while (command->Fetch()) {
        const Integer row = kvFields::ReadAsInteger(command->Fields()->Items(0)) / vLinesPerRow;
        // Serials of lines that the grid does not hold are passed over, as are those of rows
        // without material data. The logged count covers only the registered ones.
        if (row < 0 || row >= RowCount()) continue;
        if (TMatData* data = RowMatData(row)) {
            data->RegisterSerial(kvFields::ReadAsString(command->Fields()->Items(1)));
            ++count;
        }
    }
    (void)prmClasses::LogEndTick("Loading %d Serials", {count});
}

TMatData* TstcBaseGrid::AddMatData(const TMatData& vData) {
    // The list is made on demand, so this also works before DoInitDBInfo has run.
    if (FMatItems == nullptr) FMatItems = rtl::New<TMatDataItems>();
    // Only vData.Info goes into the new object; nothing else that vData holds is handed over here.
    return FMatItems->Add(MatDataClass()(vData.Info));
}

void TstcBaseGrid::SetActiveMatData(TMatData* vData) {
    Columns()->SetActiveData(vData);
}

TstcAgent* TstcBaseGrid::StcAgent() const {
    return stcClasses::stcAgent();
}

// ---------------------------------------------------------------- currency and header

double TstcBaseGrid::GetEqu() const {
    // An exchange rate of 0 counts as 1, so the division in GetBilCurCost cannot divide by zero.
    return FCurInfo.Equ == 0 ? 1.0 : FCurInfo.Equ;
}

Currency TstcBaseGrid::GetBilCurCost() const {
    // A cost of 100 at a rate of 4 gives 25 in the bill's currency.
    return Currency::FromDouble(FBilCost.ToDouble() / GetEqu());
}

void TstcBaseGrid::SetFCurInfo(const TCurrencyInfo& Value) {
    FCurInfo = Value;
    // The price column keeps its own copy of the rate, so it has to be set again whenever the
    // currency changes. It gets the result of GetEqu, in which 0 has already become 1.
    if (auto* prices = dynamic_cast<TMatPricesCol*>(PriceCol)) prices->FEqu = GetEqu();
}

TBilInfo TstcBaseGrid::ParentBilInfo() {
    // The form's current parameters are gathered on each call, so the result follows what the form
    // holds now. Without a form, or when it gives no parameters, an empty set is used and the
    // caller still gets a TBilInfo.
    if (TprmDBForm* form = ParentDBForm()) {
        const std::shared_ptr<IMiscParams> params = form->GatherParams();
        if (params) return stcClasses::GetBilInfo(*params);
    }
    return stcClasses::GetBilInfo(*prmClasses::MakeParams());
}

TBilInfo TstcBaseGrid::ParentBilInfo(const IMiscParams& vParams) {
    return stcClasses::GetBilInfo(vParams);
}

// ---------------------------------------------------------------- editing hooks

void TstcBaseGrid::DoBeforeEdit(TprmEditAction Action, Integer Parameter) {
    TvqaDscDBGrid::DoBeforeEdit(Action, Parameter);
    const TMatData* data = CurrMatData();
    // A line without a material passes -1 to the look-up columns, while the price column below
    // gets 0 in the same case.
    const Integer material = data != nullptr ? data->ID() : -1;
    if (UnityCol != nullptr) UnityCol->SetBtmElement(material);
    if (CategoryCol != nullptr) CategoryCol->SetBtmElement(material);
    if (BatchCol != nullptr) BatchCol->SetItmElement(material);
    if (auto* batches = dynamic_cast<TstcBatchesCol*>(BatchCol)) batches->FBtmElement = material;
    // The price popup lists the prices of the line's material and unit in
    // the bill's currency.
    if (auto* prices = dynamic_cast<TMatPricesCol*>(PriceCol)) {
        prices->FElement = data != nullptr ? data->ID() : 0;
        const TprmGridCell* unit = UnityCol != nullptr ? UnityCol->GetCells(CurRow()) : nullptr;
        const Integer unitCell = unit != nullptr ? static_cast<Integer>(unit->GetAsData64()) : 0;
        // The unit chosen on the line wins over the material's own. A cell with unit 3 gives 3; an
        // empty cell or one with id 0 falls back to UntID.
        prices->FUnity = data == nullptr ? 0 : unitCell != 0 ? unitCell : data->UntID();
        prices->FCur = data != nullptr ? FCurInfo.ID : 0;
        prices->FEqu = data != nullptr ? GetEqu() : 0;
    }
}

bool TstcBaseGrid::CanEdit(Integer Row, Integer Col) {
    // A refusal by the base is final; the checks below can only forbid more.
    if (!TvqaDscDBGrid::CanEdit(Row, Col)) return false;
    TprmColumnsList& visible = GetVisibleColumns();
    // Col counts the visible columns, not all of them. An index outside that list has no price
    // column to protect, so the base's consent stands.
    if (Col < 0 || Col >= visible.Count()) return true;
    const TprmCustomColumn* column = visible.Column(Col);
    if (column == nullptr || (column != PriceCol && column != PreTotalCol)) return true;
    const TMatData* data = RowMatData(Row);
    // Price and pre-total are locked only when the material has quantity prices and the bill kind
    // uses them; if either is missing the cell stays editable.
    return data == nullptr || !data->IsQntPrices() || !DoUseQntPrices();
}

void TstcBaseGrid::DoRowChanged(Integer OldRow, Integer NewRow) {
    TvqaDscDBGrid::DoRowChanged(OldRow, NewRow);
    // The serials column follows the current line, unless the user is in it.
    if (auto* serials = dynamic_cast<TstcMatSerialsColumn*>(SerialsCol);
        serials != nullptr && CurColumn() != SerialsCol)
        serials->SetMatData(RowMatData(NewRow));
    // The material's information is shown only while the user moves along the quantity column, and
    // only for rows that have a material.
    if (QntCol == nullptr || CurColumn() != QntCol) return;
    if (const TMatData* data = RowMatData(NewRow); data != nullptr && data->ID() != 0)
        stcClasses::ShowMatInfo(data->ID(), RowQnt(NewRow));
}

void TstcBaseGrid::DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) {
    TvqaDscDBGrid::DoIndicatorClick(Row, RowObject, Point);
    if (const TMatData* data = RowMatData(Row)) data->ShowCard();
}

void TstcBaseGrid::DoRequestAdd(Integer Delta) {
    TvqaDscDBGrid::DoRequestAdd(Delta);
    if (QntCol == nullptr) return;
    // The current row is made the active one first, because AsCurrency and SetAsCurrency name no
    // row of their own.
    SetActiveRow(CurRow());
    const Currency quantity = QntCol->AsCurrency();
    // Adding is always allowed; taking away needs a quantity of at least 1. With a Delta of -1 a
    // quantity of 1 becomes 0, while 0.5 stays as it is.
    if (Delta > 0 || quantity >= Currency(1)) QntCol->SetAsCurrency(quantity + Currency(Delta));
}

void TstcBaseGrid::DoFormulaCreated(TprmFormula& Formula) {
    TvqaDscDBGrid::DoFormulaCreated(Formula);
    // The variables hold values worked out now, so a formula sees the rate and the sums as they
    // were when it was created. The two sums exist only if their columns do.
    Formula.Variables().RegisterVar("Equ", prmLangs::_("Equ"), Variant(GetEqu()));
    if (TotalCol != nullptr)
        Formula.Variables().RegisterVar("Total", prmLangs::_("Total"), Variant(stcBgSum(*this, TotalCol)));
    if (QntCol != nullptr)
        Formula.Variables().RegisterVar("TotalQnt", prmLangs::_("TotalQnt"), Variant(stcBgSum(*this, QntCol)));
}

// ---------------------------------------------------------------- customer display

void TstcBaseGrid::UpdateCustomerDisplay() {
    // Nothing is sent during a bulk update, which would otherwise write to the display for each
    // cell changed.
    if (IsUpdating() || FDisplay == nullptr || PriceCol == nullptr || QntCol == nullptr) return;
    const double price = PriceCol->AsDouble();
    const Currency quantity = QntCol->AsCurrency();
    // A line that is not complete yet leaves the earlier text on the display, because this return
    // comes before Clear.
    if (price == 0 || quantity == Currency()) return;
    const Currency total = TotalCol != nullptr ? TotalCol->AsCurrency() : Currency();
    FDisplay->Clear();
    // A line of 2 at 1.5 with a total of 3 reads "2 x 1.5 = 3". The total comes from its own
    // column and is not worked out again here.
    FDisplay->Write(stcBgNumber(quantity.ToDouble()) + " x " + stcBgNumber(price) + " = " +
                    stcBgNumber(total.ToDouble()));
    // This is the sum over all rows of the bill, unlike the line total written before it.
    FDisplay->Write("   Total = " + stcBgNumber(stcBgSum(*this, TotalCol).ToDouble()));
}

void TstcBaseGrid::ClearCustomerDisplay() {
    if (FDisplay != nullptr) FDisplay->Clear();
}

void TstcBaseGrid::ClearData() {
    // The rows are emptied first and the display after them, so that it does not go on showing a
    // line that is gone.
    TvqaDscDBGrid::ClearData();
    ClearCustomerDisplay();
}
