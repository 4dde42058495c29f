/*
 * Builds the columns of a grid of document lines and supplies the steps with which such a grid
 * reads its lines from a select and hands them to a writer. For reading, the grid is checked and
 * cleared, descriptor and tax fields are added to a gathered select, and each fetched record is
 * then taken apart into a material record and tax cells. Joining and reading have to use the same
 * tax ids, because both build the field names from them. For writing, the header is copied into
 * the writer once and the active row into a band. The column pointers are the shared state; the
 * reading steps need them created first.
 */
#include "modules/stock/grids/stcGridsLines.h"

#include "modules/stock/agent/stcClassesWriter.h"
#include "modules/stock/grids/stcGridsBarcodes.h"
#include "modules/stock/grids/stcGridsCols.h"
#include "modules/stock/grids/stcGridsSerials.h"

#include "framework/dbcontrols/prmDBColumns.h"
#include "framework/dbcontrols/prmDBCtrls.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"

#include <string>

namespace {

// The text enters the statement as it stands, without quoting or binding, so it must be built from
// names fixed in the code and from integers, not from typed values.
TSQLName lgCode(const std::string& vText) {
    return TSQLName(TSQLText::Trusted(vText));
}

std::string lgInt(Int64 vValue) {
    return std::to_string(vValue);
}

} // namespace

// ---------------------------------------------------------------- the columns

void TstcLinesBaseGrid::CreateLineColumns(const char* vTable, const std::function<TBtmElementCol*()>& vMakeElementCol) {
    // Columns are created in the order in which they are to stand in the grid. vTable goes to each
    // database column, while the Btm field names stay the same for all tables.
    BarcodeCol = CreateDBColumn<TMatBarcodesCol>(vTable, "BtmBarcode", 80);
    // The calling grid supplies its own kind of material column; it is called here so that the
    // column falls between the barcode and the unit.
    BtmElementCol = vMakeElementCol();
    UnityCol = CreateDBColumn<TUnityCol>(vTable, "BtmUnity", 100);
    CategoryCol = CreateDBColumn<TCategoriesCol>(vTable, "BtmCategory", 100);
    VarietyCol = CreateDBColumn<TVarietiesCol>(vTable, "BtmVariety", 100);
    BatchCol = CreateDBColumn<TstcBatchesCol>(vTable, "BtmBatch", 100);
    QntCol = CreateDBColumn<TprmDBQntColumn>(vTable, "BtmQnt", 80);
    UntSizeCol = CreateDBColumn<TprmDBDoubleColumn>(vTable, "BtmUntSize", 80);
    SizeCol = CreateDBColumn<TprmDBCurrencyColumn>(vTable, "BtmSize", 80);
    PriceCol = CreateDBColumn<TMatPricesCol>(vTable, "BtmPrice", 80);
    PreTotalCol = CreateDBColumn<TprmDBDoubleColumn>(vTable, "BtmPreTotal", 80);
    DiscountRateCol = CreateDBColumn<TprmDBDoubleColumn>(vTable, "BtmDiscountRate", 80);
    DiscountCol = CreateDBColumn<TprmDBDoubleColumn>(vTable, "BtmDiscount", 80);
    IncrementRateCol = CreateDBColumn<TprmDBDoubleColumn>(vTable, "BtmIncrementRate", 80);
    IncrementCol = CreateDBColumn<TprmDBDoubleColumn>(vTable, "BtmIncrement", 80);
    PreTaxCol = CreateDBColumn<TprmDBDoubleColumn>(vTable, "BtmPreTax", 80);
    TaxRateCol = CreateDBColumn<TprmDBCurrencyColumn>(vTable, "BtmTaxRate", 80);
    TaxCol = CreateDBColumn<TprmDBCurrencyColumn>(vTable, "BtmTax", 80);
    FactorCol = CreateDBColumn<TprmDBCurrencyColumn>(vTable, "BtmFactor", 80);
    TotalCol = CreateDBColumn<TprmDBCurrencyColumn>(vTable, "BtmCurTotal", 80);
    NoteCol = CreateDBColumn<TprmDBStringColumn>(vTable, "BtmNote", 120);
    // This column and the three cost and price columns made by their own Create take no table or
    // field name, which is why they are also absent from the list of captions at the end.
    SerialsCol = TstcMatSerialsColumn::Create(*this);
    DiffCostCol = CreateDBColumn<TprmDBCurrencyColumn>(vTable, "BtmDiffCost", 80);
    MatExtCostCol = TstcMatExtCostColumn::Create(*this);
    MatCostPriceCol = TstcMatCostPriceColumn::Create(*this);
    BtmTotalPriceCol = TstcBtmTotalPriceColumn::Create(*this);

    // Every column editable but the four computed or fixed ones.
    SetColsReadOnly({UntSizeCol, TaxRateCol, TaxCol, DiffCostCol}, true);
    // What stays visible is the material, unit, quantity, price, total before discounts, final
    // total and note. A new column shows by default unless it is added here.
    SetColsHidden({BarcodeCol, CategoryCol, VarietyCol, BatchCol, UntSizeCol, SizeCol, DiscountRateCol, DiscountCol,
                   IncrementRateCol, IncrementCol, PreTaxCol, TaxRateCol, TaxCol, FactorCol, SerialsCol, DiffCostCol,
                   MatExtCostCol, MatCostPriceCol, BtmTotalPriceCol});
    // The quantity, the price and the cost difference are not in this list; ReadLineInfo drops the
    // sign of a stored quantity itself.
    SetColsAbsolute({UntSizeCol, SizeCol, PreTotalCol, DiscountRateCol, DiscountCol, IncrementRateCol, IncrementCol,
                     PreTaxCol, TaxRateCol, TaxCol, FactorCol, TotalCol});
    // A sum of prices or rates over the lines means nothing.
    for (TprmCustomColumn* column :
         std::vector<TprmCustomColumn*>{PriceCol, TaxRateCol, DiscountRateCol, IncrementRateCol})
        column->SetFooterInfo(false);
    // The line columns are titled by their fields; the language store holds
    // what each field is called.
    for (TprmCustomColumn* column : std::vector<TprmCustomColumn*>{
             BarcodeCol,  BtmElementCol,    UnityCol,     CategoryCol, VarietyCol,  BatchCol,
             QntCol,      UntSizeCol,       SizeCol,      PriceCol,    PreTotalCol, DiscountRateCol,
             DiscountCol, IncrementRateCol, IncrementCol, PreTaxCol,   TaxRateCol,  TaxCol,
             FactorCol,   TotalCol,         NoteCol,      DiffCostCol})
        column->SetCaption(prmLangs::_(column->Title()));
}

// ---------------------------------------------------------------- reading

bool TstcLinesBaseGrid::ParamFlag(const std::shared_ptr<IMiscParams>& vParams, const char* vName) {
    // Without parameters a flag reads as false, so callers need no check of their own.
    return vParams && prmClasses::ParamAsBoolean(vParams->ItemOfName(vName));
}

void TstcLinesBaseGrid::RequireReadable() {
    // Stops with the grid's name in the message before a statement is built, instead of failing
    // later on a null pointer.
    if (Transaction() == nullptr)
        throw Exception("Cannot read the lines of \"" + Name() + "\": the grid has no transaction");
    // These two pointers stand for the whole set: CreateLineColumns makes the columns together, so
    // null here means that it has not run.
    if (BtmElementCol == nullptr || QntCol == nullptr)
        throw Exception("Cannot read the lines of \"" + Name() + "\": the grid is not bound");
}

void TstcLinesBaseGrid::ClearForRead(const std::string& vTable) {
    if (MatPrices() != nullptr) MatPrices()->Clear();
    // Detaches the serials column from its material data before the items below are cleared, as it
    // would otherwise keep pointing at an item that is gone.
    ShowSerialsOf(nullptr);
    // Only an empty vTable drops the loaded items; with a table named, the rows keep their data.
    // The row pointers are set to null before Clear, so that no row refers to an item already
    // removed from the list.
    if (vTable.empty() && MatItems() != nullptr) {
        for (Integer row = 0; row < RowCount(); ++row)
            if (TprmRow* line = Columns()->GetRows(row)) line->SetData(nullptr);
        MatItems()->Clear();
    }
}

std::vector<Integer> TstcLinesBaseGrid::DescriptorIDs() const {
    std::vector<Integer> ids;
    // The position in DscCols is the descriptor's id and unused ids are null slots: with only
    // slots 1 and 3 filled the result is 1 and 3.
    for (size_t id = 0; id < DscCols().size(); ++id)
        if (DscCols()[id] != nullptr) ids.push_back(static_cast<Integer>(id));
    return ids;
}

std::vector<Integer> TstcLinesBaseGrid::TaxIDs() const {
    std::vector<Integer> ids;
    // The position is the tax id, as with the descriptors. ReadActiveTaxes indexes FTaxCols[0]
    // with these ids and does not check them again, so it should be given ids from here.
    for (size_t id = 0; id < FTaxCols[0].size(); ++id)
        if (FTaxCols[0][id] != nullptr) ids.push_back(static_cast<Integer>(id));
    return ids;
}

void TstcLinesBaseGrid::RegisterDescriptorJoins(TSQLGather& vGather, const std::string& vNumberField,
                                                const std::vector<Integer>& vDscIDs) {
    // Each descriptor gets its own alias, so several values of one line stand side by side in one
    // record: id 3 joins as "Dsc3" and yields the fields Dscd3 and Dscd3Text.
    for (const Integer id : vDscIDs) {
        const std::string n = lgInt(id);
        const std::string alias = "\"Dsc" + n + "\"";
        vGather.RegisterField(lgCode(alias + ".\"DscdValue\""), false, TSQLName("Dscd" + n));
        vGather.RegisterField(lgCode(alias + ".\"DscdText\""), false, TSQLName("Dscd" + n + "Text"));
        // The statement that uses these joins has to define DscCTE. Only the line number and the
        // descriptor are compared, not the document, so DscCTE must already be limited to the
        // document being read. The left join keeps lines without the descriptor.
        vGather.RegisterJoin(TSQLText::Trusted("left join \"DscCTE\" " + alias + " on " + alias +
                                               ".\"DscdNumber\" = \"" + vNumberField + "\" and " + alias +
                                               ".\"DscdDescriptor\" = " + n));
    }
}

void TstcLinesBaseGrid::RegisterTaxJoins(TSQLGather& vGather, const std::string& vTable, const std::string& vTaxPrefix,
                                         const std::string& vLinePrefix, const std::vector<Integer>& vTaxes) {
    // Holds the opening quote only; the closing one comes with the rest of the field name. A
    // prefix of Abc gives "AbcTaxRate" and "AbcMaster".
    const std::string tax = "\"" + vTaxPrefix;
    const std::string line = "\"" + vLinePrefix;
    for (const Integer t : vTaxes) {
        const std::string id = lgInt(t);
        const std::string alias = "\"Tax" + id + "\"";
        // For tax 5 the fields are named Tax5R and Tax5V; ReadActiveTaxes forms the same names, so
        // both places must change together.
        vGather.RegisterField(lgCode(alias + "." + tax + "TaxRate\""), false, TSQLName("Tax" + id + "R"));
        vGather.RegisterField(lgCode(alias + "." + tax + "TaxValue\""), false, TSQLName("Tax" + id + "V"));
        // Master, number and tax together pick one tax of one line. With the tax left out of the
        // condition, a line with two taxes would come back twice.
        vGather.RegisterJoin(TSQLText::Trusted("left join \"" + vTable + "\" " + alias + " on " + alias + "." + tax +
                                               "Master\" = " + line + "Master\" and " + alias + "." + tax +
                                               "Number\" = " + line + "Number\" and " + alias + "." + tax +
                                               "Tax\" = " + id));
    }
}

TMatInfo TstcLinesBaseGrid::ReadLineInfo(TkvcSQLCommand& vCommand, const std::string& vLinePrefix) {
    const auto field = [&](const std::string& vName) { return vCommand.Field(vName); };
    // Fields of the line table carry the caller's prefix, whereas those of the material, unit and
    // category have fixed names. With the prefix Btm, line("Qnt") reads BtmQnt.
    const auto line = [&](const char* vName) { return vCommand.Field(vLinePrefix + vName); };
    const auto text = [&](const char* vName) { return kvFields::ReadAsString(field(vName)); };
    const auto number = [&](const char* vName) { return kvFields::ReadAsInteger(field(vName)); };
    const auto money = [&](const char* vName) { return kvFields::ReadAsCurrency(field(vName)); };
    const auto flag = [&](const char* vName) { return kvFields::ReadAsBoolean(field(vName)); };
    TMatInfo info;
    info.ID = kvFields::ReadAsInteger(line("Element"));
    info.Name = text("ElmName");
    info.Code = text("ElmCode");
    info.ClassID = number("MatClass");
    info.UntID = kvFields::ReadAsInteger(line("Unity"));
    info.UntName = text("UntName");
    info.UntSize = kvFields::ReadAsDouble(line("UntSize"));
    info.CatID = kvFields::ReadAsInteger(line("Category"));
    info.CatName = text("CatName");
    // The quantity is taken without its sign, so a stored -4 is handed on as 4.
    info.Qnt = kvFields::ReadAsCurrency(line("Qnt")).Abs();
    info.Price = kvFields::ReadAsDouble(line("Price"));
    info.Account = number("ElmAccount");
    info.AccTax = number("ElmAccTax");
    info.Direction = number("ElmDirection");
    info.IsService = flag("ElmIsService");
    info.IsSerial = flag("ElmIsSerial");
    info.IsQntPrices = flag("ElmIsQntPrices");
    info.DiscountRate = money("ElmDiscountRate");
    info.Balance = TBalance(money("MhtDebit"), money("MhtCredit"));
    // The balance came with this same record, so it is marked as loaded. The select must therefore
    // bring MhtDebit and MhtCredit along with the line.
    info.BalanceLoaded = true;
    return info;
}

void TstcLinesBaseGrid::ReadActiveTaxes(TkvcSQLCommand& vCommand, const std::vector<Integer>& vTaxes) {
    for (const Integer t : vTaxes) {
        const std::string id = lgInt(t);
        TkvCustomField* rate = vCommand.Field("Tax" + id + "R");
        TkvCustomField* value = vCommand.Field("Tax" + id + "V");
        // A null rate means that the left join found no such tax for the line, and the cell is
        // left alone. A stored rate of 0 is not null and is still shown.
        if (rate != nullptr && !rate->GetIsNull()) {
            FTaxCols[0][t]->ActiveHit();
            FTaxCols[0][t]->SetAsCurrency(kvFields::ReadAsCurrency(rate));
        }
        // Handled apart from the rate, since a tax may have a rate column without an amount
        // column. The amount is shown without its sign: -7.5 becomes 7.5.
        if (TprmCustomColumn* amount = TaxAmountColOf(t); amount != nullptr && value != nullptr && !value->GetIsNull())
            amount->SetAsCurrency(kvFields::ReadAsCurrency(value).Abs());
    }
}

void TstcLinesBaseGrid::ShowSerialsOf(TMatData* vData) {
    // SerialsCol may be null or of another column type; the cast then gives null and nothing
    // happens. Passing nullptr detaches the column from its current data.
    if (auto* serials = dynamic_cast<TstcMatSerialsColumn*>(SerialsCol)) serials->SetMatData(vData);
}

// ---------------------------------------------------------------- writing

TkvcSQLTransaction& TstcLinesBaseGrid::RequireWritable() {
    // Handed back as a reference, so a caller that gets past this point needs no null check on the
    // transaction.
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr)
        throw Exception("Cannot write the lines of \"" + Name() + "\": the grid has no transaction");
    if (MatClasses() == nullptr) throw Exception("Cannot write the lines of \"" + Name() + "\": the grid is not bound");
    return *transaction;
}

void TstcLinesBaseGrid::DoNeedDeleteItems(Int64 vID, bool& vNeed) {
    // The base class decides first; the condition below can only turn a deletion off, not on.
    TstcBaseGrid::DoNeedDeleteItems(vID, vNeed);
    // The form's post writes the new header and its lines in one
    // transaction, under an id no row had: the lines start empty.
    if (const TprmDBForm* form = ParentDBForm(); form != nullptr && form->DBState() == dbsNew && form->ID() == vID)
        vNeed = false;
}

void TstcLinesBaseGrid::SetWriterHeader(TCustomBilWriter& vWriter, const TBilInfo& vInfo) {
    // The one value that comes from the grid itself; the rest is copied from vInfo. A header field
    // that a writer should know has to be added here as well, as nothing else in this step passes
    // it on.
    vWriter.SetMuniment(Muniment());
    vWriter.SetAccount(vInfo.Account);
    vWriter.SetJournal(vInfo.Journal);
    vWriter.SetBranch(vInfo.Branch);
    vWriter.SetToBranch(vInfo.ToBranch);
    vWriter.SetSubAccount(vInfo.SubAccount);
    vWriter.SetAccDealer(vInfo.AccDealer);
    vWriter.SetWarehouse(vInfo.Warehouse);
    vWriter.SetDate(vInfo.Date);
    // The currency goes over as two values, its id and its rate, and both must come from the same
    // vInfo.Cur.
    vWriter.SetCur(vInfo.Cur.ID);
    vWriter.SetEqu(vInfo.Cur.Equ);
    vWriter.SetDiscountRate(vInfo.DiscountRate);
    vWriter.SetDiscount(vInfo.Discount);
    vWriter.SetAccMaterial(vInfo.AccMaterial);
    vWriter.SetAccRaw(vInfo.AccRaw);
    vWriter.SetNote(vInfo.Note);
    vWriter.SetDoc(vInfo.Doc);
}

void TstcLinesBaseGrid::ActiveCellsToBand(TBtmBand& vBand) {
    // A column the grid does not have leaves its field in vBand as it was, so the band should come
    // in fresh or prefilled; one reused from another row would keep that row's value.
    if (BarcodeCol != nullptr) vBand.Barcode = BarcodeCol->AsString();
    if (BtmElementCol != nullptr) vBand.Element = BtmElementCol->AsData();
    if (UnityCol != nullptr) vBand.Unity = UnityCol->AsData();
    if (CategoryCol != nullptr) vBand.Category = CategoryCol->AsData();
    if (VarietyCol != nullptr) vBand.Variety = VarietyCol->AsData();
    if (BatchCol != nullptr) vBand.Batch = BatchCol->AsData();
    if (QntCol != nullptr) vBand.Qnt = QntCol->AsCurrency();
    if (UntSizeCol != nullptr) vBand.UntSize = UntSizeCol->AsDouble();
    if (PriceCol != nullptr) vBand.Price = PriceCol->AsDouble();
    // The rate cell holds the percent; the record the number it stands for.
    if (TaxRateCol != nullptr) vBand.TaxRate = TaxRateCol->AsCurrency().ToDouble();
    if (TaxCol != nullptr) vBand.Tax = TaxCol->AsCurrency();
    if (DiscountRateCol != nullptr) vBand.DiscountRate = DiscountRateCol->AsDouble();
    if (DiscountCol != nullptr) vBand.Discount = DiscountCol->AsDouble();
    if (IncrementRateCol != nullptr) vBand.IncrementRate = IncrementRateCol->AsDouble();
    if (IncrementCol != nullptr) vBand.Increment = IncrementCol->AsDouble();
    if (FactorCol != nullptr) vBand.Factor = FactorCol->AsCurrency();
    if (NoteCol != nullptr) vBand.Note = NoteCol->AsString();
    // Runs last, so what the material data writes into the band replaces the cell values copied
    // above. A row without material data keeps the cell values alone.
    if (const TMatData* data = ActiveMatData()) data->UpdateBand(vBand);
}
