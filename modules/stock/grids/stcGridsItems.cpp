/*
 * Shows the lines of a bill in a grid and turns them back into data. Reading joins each line with
 * its material, units, batch, serials, descriptors and taxes in one SQL statement, then fills a
 * row and gives it a TMatData context. On the way out, non-empty rows are activated one after
 * another and become TBtmBand records, which go to a TBilWriter for posting or into a TBilModel;
 * last prices are taken straight from the cells. Cells act on the active row, so a row must be
 * activated before its cells are read or set. Many columns are optional, and their pointers are
 * null when the grid lacks them.
 */
#include "modules/stock/grids/stcGridsItems.h"

#include "modules/stock/agent/stcClassesKinds.h"
#include "modules/stock/agent/stcClassesMoney.h"
#include "modules/stock/agent/stcClassesWriter.h"
#include "modules/stock/grids/stcGridsBarcodes.h"
#include "modules/stock/grids/stcGridsBonds.h"
#include "modules/stock/grids/stcGridsCols.h"
#include "modules/stock/grids/stcGridsSerials.h"

#include "framework/dbcontrols/prmDBColumns.h"
#include "framework/engines/prmEnginesMenus.h"
#include "framework/engines/prmLangs.h"
#include "framework/params/pmpClasses.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"

#include <cmath>
#include <string>

namespace {

// For column expressions such as aa."ElmName", whose dot and quotes have to reach the statement as
// written. Nothing is quoted here, so callers pass fixed fragments and ids turned into digits,
// never words a user typed.
TSQLName bi140Code(const std::string& vText) {
    return TSQLName(TSQLText::Trusted(vText));
}

std::string bi140Int(Int64 vValue) {
    return std::to_string(vValue);
}

// The colour is packed with red in the lowest byte: 231 + 232 * 256 + 180 * 65536 = 11856103.
constexpr TColor bi140Cell = static_cast<TColor>(231 | (232 << 8) | (180 << 16));

// The re-pricing sources of the menu other than the price lists.
constexpr Int64 bi140PriceCost = -1;
// The negative values share the menu item's source argument with the ids of price lists, so a new
// source needs a number that no list can have.
constexpr Int64 bi140PriceAccount = -2;

} // namespace

TstcBilItemsGrid::TstcBilItemsGrid() = default;
TstcBilItemsGrid::~TstcBilItemsGrid() = default;

// ---------------------------------------------------------------- binding

void TstcBilItemsGrid::DoInitDBInfo() {
    TstcLinesBaseGrid::DoInitDBInfo();
    SetTableName("BilItems");
    SetIDFld("BtmMaster");
    CreateLineColumns<TBtmElementCol>("BilItems");
    // The four columns are taken by position, so their order in CreateAll matters; at() raises if
    // fewer than four come back.
    const std::vector<TstcBtmSFDAColumn*> gs1 = TstcBtmSFDAColumn::CreateAll(*this);
    sfdaGTINCol = gs1.at(0);
    sfdaXDCol = gs1.at(1);
    sfdaBNCol = gs1.at(2);
    sfdaSNCol = gs1.at(3);

    // Unlike an order's, a bill's price is shown without sign, and its size
    // is summed in the footer, not its unit size.
    SetColsAbsolute({PriceCol});
    UntSizeCol->SetFooterInfo(false);
    for (TprmCustomColumn* column : std::vector<TprmCustomColumn*>{BtmElementCol, QntCol, TotalCol})
        column->SetCellColor(bi140Cell);
}

void TstcBilItemsGrid::DoMunimentChanged() {
    TstcLinesBaseGrid::DoMunimentChanged();
    TstcBaseBillMuniment* kind = GetMunItem();
    // Without a bill kind there is nothing to apply, and the element column is null until the
    // columns have been made, so the settings are left alone in both cases.
    if (kind == nullptr || BtmElementCol == nullptr) return;
    BtmElementCol->SetMatGroup(kind->MatGroup());
    BtmElementCol->SetShowAssets(kind->ShowAssets());
    BtmElementCol->SetDirection(BtmDirection());
    if (UntSizeCol != nullptr) UntSizeCol->SetReadOnly(!kind->AllowUntSize());
}

void TstcBilItemsGrid::ClearData() {
    TstcLinesBaseGrid::ClearData();
    // After the base class has cleared the lines none is current, so the serials shown for the
    // former line are taken down as well.
    ShowSerialsOf(nullptr);
}

void TstcBilItemsGrid::SetUpdateState(bool Updating) {
    TstcLinesBaseGrid::SetUpdateState(Updating);
    // Nothing is refreshed when an update begins; the serials are shown once at its end, for
    // whichever line is current by then.
    if (Updating) return;
    ShowSerialsOf(CurrMatData());
}

// ---------------------------------------------------------------- the menu

void TstcBilItemsGrid::BuildGridMenu() {
    TstcLinesBaseGrid::BuildGridMenu();
    TMenuHolder* holder = prmEngines::MenuHolder();
    holder->AddMenuItem("-", "");
    if (!UseApplyPrice()) return;
    const TNotifyEvent click = [this](TObject* Sender) { ApplyPriceClick(Sender); };
    const auto add = [&](const std::string& vCaption, Int64 vSource) {
        // "ApplyPrice" names the submenu these items hang under. It is added below before the
        // first call of this lambda. The source number goes with the item, so one click handler
        // serves all of them.
        holder->AddMenuItem(vCaption, click, "", "ApplyPrice", false, vSource, 0);
    };
    // تطبيق سعر
    holder->AddSubMenuItem("\xD8\xAA\xD8\xB7\xD8\xA8\xD9\x8A\xD9\x82 \xD8\xB3\xD8\xB9\xD8\xB1", "ApplyPrice", "");
    if (IsAllow("PriceCost")) add("stocks->msgPriceCost", bi140PriceCost);
    if (IsAllow("PriceAccount")) add("stocks->msgPriceAccount", bi140PriceAccount);
    // The cost and account sources don't depend on price lists, so they have been offered already
    // when there are none.
    if (FMatPrices == nullptr) return;
    // A price list is its own privilege; a supervisor holds them all.
    const bool supervisor = IsAllow("Supervisor");
    const TPrices& prices = FMatPrices->Prices();
    for (Int64 i = 0; i < prices.Count(); ++i) {
        const TPriceItem* price = prices.Items(i);
        // The list's name doubles as the name of its privilege, so renaming a list also changes
        // which privilege opens it here.
        if (supervisor || IsAllow(price->Name)) add(price->Name + "{$t-}", price->ID);
    }
}

// ---------------------------------------------------------------- reading

void TstcBilItemsGrid::DoGatherReadSQL(TSQLGather& vGather, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    // Added as the last condition of DoReadGrid's query. Lines flagged BtmIsAuto are left out, and
    // by SQL's rules so is a line where the flag is null, since null = false is not true.
    vGather.AddWhere(TSQLText::Trusted("\"BtmIsAuto\" = false"));
}

void TstcBilItemsGrid::DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) {
    RequireReadable();
    const std::string bill = bi140Int(vID);
    // Empty unless the caller names a table; that choice decides below where the lines come from.
    const std::string table = vParams ? prmClasses::ParamAsString(vParams->ItemOfName("TableName")) : std::string();

    // Prices may have changed since the last read; the contexts of an
    // earlier read go, unless these lines join the rows already present.
    ClearForRead(table);

    TSQLGather gather;
    // The query selects from the name BtmCTE, so the joins and fields that follow are the same
    // whether the lines come from BilItems or from the caller's table.
    gather.Create(TSQLName(std::string("BtmCTE")));
    if (!table.empty()) {
        // The caller's table (a model's lines): its name is checked and quoted.
        gather.RegisterWithStatement(TSQLText("\"BtmCTE\" as (select * from ") + prmSQL::GDBName(TSQLName(table)) +
                                     TSQLText(")"));
    } else {
        // A limited user reads only the lines of the bills "viewBills" lists
        // for him: those saved in his own sessions (the view names the
        // session, "Sessions" its user).
        const TvqeSession* session = vqeSession();
        const TUserItem* user = session != nullptr ? session->GetLoginUser() : nullptr;
        const std::string limited =
            user != nullptr && user->ShowLimited
                ? " inner join \"viewBills\" xx on xx.\"BilID\" = \"BtmMaster\" inner join \"Sessions\" xs on "
                  "xs.\"SesID\" = xx.\"BilSession\" and xs.\"SesUser\" = " +
                      bi140Int(user->ID)
                : std::string();
        // The condition limits the lines to this bill and to numbers from 0 up. The optional join
        // for a limited user sits inside the CTE, so lines it excludes never reach the outer
        // query.
        gather.RegisterWithStatement(TSQLText::Trusted("\"BtmCTE\" as (select \"BilItems\".* from \"BilItems\"" +
                                                       limited + " where \"BtmMaster\" = " + bill +
                                                       " and \"BtmNumber\" > -1)"));
    }
    // Descriptors and serials are narrowed by the bill id, also when the lines come from a
    // caller's table, in which case vID still decides whose are read.
    gather.RegisterWithStatement(TSQLText::Trusted(
        "\"DscCTE\" as (select \"DscdNumber\", \"DscdDescriptor\", \"DscdValue\", \"DscdText\" from \"viewDscData\" "
        "where \"DscdGuid\" = 'BilItems' and \"DscdID\" = " +
        bill + " and \"DscdVersion\" > -1 and \"DscdNumber\" > -1)"));
    // The serials are gathered into one array per line before joining. A line with three serials
    // thus stays one result row; joining BtmSerials directly would return it three times. The
    // array keeps the order of BtsIndex.
    gather.RegisterWithStatement(TSQLText::Trusted(
        "\"SerCTE\" as (select \"BtsMaster\", \"BtsNumber\", array_agg(\"BtsSerial\" order by \"BtsIndex\") as "
        "\"BtsSerial\" from \"BtmSerials\" where \"BtsMaster\" = " +
        bill + " and \"BtsNumber\" > -1 group by \"BtsMaster\", \"BtsNumber\")"));
    for (const char* field :
         {"BtmMaster", "BtmNumber", "BtmBarcode", "BtmFace", "BtmElement", "BtmUnity", "BtmCategory", "BtmVariety",
          "BtmBatch", "BtmQnt", "BtmUntSize", "BtmPrice", "BtmDiscount", "BtmDiscountRate", "BtmTax", "BtmTaxRate",
          "BtmIncrementRate", "BtmIncrement", "BtmFactor", "BtmCurTotal", "BtmNote"})
        gather.RegisterField(bi140Code(std::string("\"") + field + "\""));
    for (const char* field : {"ElmName", "ElmCode", "ElmAccount", "ElmDirection", "ElmIsService", "ElmIsSerial",
                              "ElmIsBatch", "ElmIsQntPrices", "ElmAccTax", "ElmDiscountRate", "MatClass"})
        gather.RegisterField(bi140Code(std::string("aa.\"") + field + "\""), false, TSQLName(std::string(field)));
    // Several joined tables have an ElmName or SelmName, so each expression gets a name of its
    // own: the batch's ElmName is read as BatName, the category's as CatName.
    const std::pair<const char*, const char*> joined[] = {
        {"bb.\"ElmName\"", "BatName"}, {"uu.\"SelmName\"", "UntName"}, {"cc.\"ElmName\"", "CatName"},
        {"vv.\"SelmName\"", "VarName"}, {"\"SerCTE\".\"BtsSerial\"", "BtsSerial"}, {"\"Models\".\"MdlData\"", "MdlData"},
        {"tt.\"MhtDebit\"", "MhtDebit"}, {"tt.\"MhtCredit\"", "MhtCredit"}};
    for (const auto& [expression, alias] : joined)
        gather.RegisterField(bi140Code(expression), false, TSQLName(std::string(alias)));
    // Left joins throughout this list, so a line without a unit, variety, category or batch still
    // comes back, with nulls for those fields.
    gather.RegisterJoin(TSQLText::Trusted("left join \"viewMatElements\" aa on aa.\"ElmID\" = \"BtmElement\""));
    gather.RegisterJoin(TSQLText::Trusted(
        "left join \"MatWhrTotals\" tt on tt.\"MhtElement\" = \"BtmElement\" and tt.\"MhtWarehouse\" = \"BtmWarehouse\""));
    gather.RegisterJoin(TSQLText::Trusted("left join \"Units\" uu on uu.\"SelmID\" = \"BtmUnity\""));
    gather.RegisterJoin(TSQLText::Trusted("left join \"Varieties\" vv on vv.\"SelmID\" = \"BtmVariety\""));
    gather.RegisterJoin(TSQLText::Trusted("left join \"Categories\" cc on cc.\"ElmID\" = \"BtmCategory\""));
    gather.RegisterJoin(TSQLText::Trusted("left join \"viewBatches\" bb on bb.\"ElmID\" = \"BtmBatch\""));
    gather.RegisterJoin(TSQLText::Trusted(
        "left join \"Models\" on \"Models\".\"MdlGuid\" = 'AutoProd' and \"Models\".\"MdlElement\" = \"BtmElement\""));
    gather.RegisterJoin(TSQLText::Trusted(
        "left join \"SerCTE\" on \"SerCTE\".\"BtsMaster\" = \"BtmMaster\" and \"SerCTE\".\"BtsNumber\" = \"BtmNumber\""));

    RegisterDescriptorJoins(gather, "BtmNumber", DescriptorIDs());
    if (FMDscID != 0) {
        // The id makes both names unique: descriptor 7 gets the table alias Dsc7 and the field
        // Dscd7, and the row loop reads it back under that same name. It is joined by BtmElement,
        // so the value belongs to the material and is the same on all its lines.
        const std::string d = bi140Int(FMDscID);
        const std::string alias = "Dsc" + d;
        gather.RegisterField(bi140Code(alias + ".\"DscdText\""), false, TSQLName("Dscd" + d));
        gather.RegisterJoin(TSQLText::Trusted("left join \"viewDscData\" " + alias + " on " + alias +
                                              ".\"DscdGuid\" = 'Elements' and " + alias + ".\"DscdDescriptor\" = " + d +
                                              " and " + alias + ".\"DscdID\" = \"BtmElement\""));
    }
    const std::vector<Integer> taxes = TaxIDs();
    RegisterTaxJoins(gather, "BtmTaxes", "Btx", "Btm", taxes);
    if (TstcAgent* agent = StcAgent()) agent->FilterDepartments(gather, bi140Code("aa.\"ElmDepartment\""));
    gather.RegisterOrder(TSQLName(std::string("BtmMaster")));
    gather.RegisterOrder(TSQLName(std::string("BtmNumber")));
    // The hook comes after the standard fields, joins and order, so an override can refer to the
    // aliases registered above.
    DoGatherReadSQL(gather, vParams);

    std::unique_ptr<TkvcSQLCommand> command = CreateCommand(gather.MakeSelectSQL(), "read");
    const TstcBaseBillMuniment* kind = GetMunItem();
    const bool fixTax = ParamFlag(vParams, "FixTax");
    const bool noSerials = ParamFlag(vParams, "NoSerials");
    // Picks the first row to fill. With 3 rows and the last one in use, reading starts at row 3;
    // if the last is empty it is reused and reading starts at row 2. With no rows, max turns -1
    // into 0. This is how lines are appended to rows already present.
    Integer row = RowCount() > 0 && !Columns()->GetIsEmpty(RowCount() - 1) ? RowCount() : std::max(0, RowCount() - 1);
    while (command->Fetch()) {
        SetActiveRow(row);
        const auto field = [&](const char* vName) { return command->Field(vName); };
        const auto text = [&](const char* vName) { return kvFields::ReadAsString(field(vName)); };
        const auto number = [&](const char* vName) { return kvFields::ReadAsInteger(field(vName)); };
        const auto money = [&](const char* vName) { return kvFields::ReadAsCurrency(field(vName)); };
        const auto flag = [&](const char* vName) { return kvFields::ReadAsBoolean(field(vName)); };
        // Shifted by one, so a stored face of 0 gives tag 1 and doesn't end up as 0.
        Columns()->GetForceRows(row)->SetTag(number("BtmFace") + 1);

        TMatInfo info = ReadLineInfo(*command, "Btm");
        info.IsBatch = flag("ElmIsBatch");
        info.MdlData = text("MdlData");
        TMatData* data = AddMatData(TMatData(info));
        // The context has to be the active one before the steps below that work on the active
        // line, such as the tax rates and prices.
        SetActiveMatData(data);

        if (BarcodeCol != nullptr) BarcodeCol->SetAsString(text("BtmBarcode"));
        BtmElementCol->SetDataInfo(info.ID, info.Code, info.Name);
        if (UnityCol != nullptr) UnityCol->SetDataInfo(info.UntID, info.UntName);
        if (CategoryCol != nullptr) CategoryCol->SetDataInfo(info.CatID, info.CatName);
        if (VarietyCol != nullptr) VarietyCol->SetDataInfo(number("BtmVariety"), text("VarName"));
        if (BatchCol != nullptr) BatchCol->SetDataInfo(number("BtmBatch"), text("BatName"));
        // A quantity may be stored with a sign; the grid shows its size, so -5 appears as 5. Tax,
        // discount, increment, factor and total are treated alike.
        const Currency qnt = money("BtmQnt").Abs();
        const double price = info.Price;
        QntCol->SetAsCurrency(qnt);
        if (UntSizeCol != nullptr) UntSizeCol->SetAsDouble(info.UntSize);
        // Rounded to four decimals: a unit size of 1.23456 times a quantity of 2 is 2.46912, shown
        // as 2.4691.
        if (SizeCol != nullptr)
            SizeCol->SetAsCurrency(Currency::FromDouble(std::round(info.UntSize * qnt.ToDouble() * 10000) / 10000));
        if (PriceCol != nullptr) PriceCol->SetAsDouble(price);
        if (TaxRateCol != nullptr) TaxRateCol->SetAsCurrency(money("BtmTaxRate"));
        if (TaxCol != nullptr) TaxCol->SetAsCurrency(money("BtmTax").Abs());
        if (DiscountRateCol != nullptr) DiscountRateCol->SetAsDouble(kvFields::ReadAsDouble(field("BtmDiscountRate")));
        const double discount = std::fabs(kvFields::ReadAsDouble(field("BtmDiscount")));
        const double increment = std::fabs(kvFields::ReadAsDouble(field("BtmIncrement")));
        if (DiscountCol != nullptr) DiscountCol->SetAsDouble(discount);
        if (IncrementRateCol != nullptr)
            IncrementRateCol->SetAsDouble(kvFields::ReadAsDouble(field("BtmIncrementRate")));
        if (IncrementCol != nullptr) IncrementCol->SetAsDouble(increment);
        if (FactorCol != nullptr) FactorCol->SetAsCurrency(money("BtmFactor").Abs());
        // Quantity x price on exact decimals, rounded once, as the writer
        // made it (a price without its taxes has more than four decimals).
        const double preTotal = stcClasses::MoneyProduct(qnt, price).ToDouble();
        if (PreTotalCol != nullptr) PreTotalCol->SetAsDouble(preTotal);
        // The amount the taxes apply to: 3 pieces at 10 give 30, and a discount of 5 and an
        // increment of 2 make it 27.
        if (PreTaxCol != nullptr) PreTaxCol->SetAsDouble(preTotal - discount + increment);
        // The total is the stored one, not worked out again from the cells above.
        if (TotalCol != nullptr) TotalCol->SetAsCurrency(money("BtmCurTotal").Abs());
        if (NoteCol != nullptr) NoteCol->SetAsString(text("BtmNote"));
        ReadDescriptors(*command);
        if (FMDscCol != nullptr && FMDscID != 0)
            FMDscCol->SetAsString(kvFields::ReadAsString(command->Field("Dscd" + bi140Int(FMDscID))));
        ReadActiveTaxes(*command, taxes);
        if (fixTax) (void)UpdateActiveTaxRates(true);
        // Has to follow the two tax steps, because it works from the rate in TaxRateCol, which
        // must be the line's final one.
        KeepReadTaxPrice(kind);
        // The serials are in the result row either way; with NoSerials they are just not handed to
        // the line, which then starts without any.
        if (!noSerials) data->LoadSerials(text("BtsSerial"));
        // The hook runs while the command still stands on this record, so an override can read
        // further fields of the same line.
        DoReadBtmRow(vID, vParams, *command);
        ++row;
    }
    ShowSerialsOf(CurrMatData());
}

// For bill kinds whose price is typed with the tax included. The stored price is without tax, so
// the typed one is worked out from it and remembered with the rates it was made from. When
// TaxIncludedPrice returns false, nothing is remembered.
void TstcBilItemsGrid::KeepReadTaxPrice(const TstcBaseBillMuniment* vKind) {
    if (vKind == nullptr || !vKind->TaxPrice() || PriceCol == nullptr || TaxRateCol == nullptr) return;
    const Currency rates = TaxRateCol->AsCurrency();
    double typed = 0;
    if (stcClasses::TaxIncludedPrice(PriceCol->AsDouble(), rates, typed)) SetActiveTaxPrice(typed, rates);
}

void TstcBilItemsGrid::DoReadSerials(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    // Ordering by line number and then by index keeps the serials of one line together and in
    // their own sequence.
    ReadSerialsBy(TSQLText::Trusted("select \"BtsNumber\", \"BtsSerial\" from \"BtmSerials\" where \"BtsMaster\" = "
                                    "?ID order by \"BtsMaster\", \"BtsNumber\", \"BtsIndex\""),
                  vID);
}

// ---------------------------------------------------------------- writing

void TstcBilItemsGrid::DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) {
    // Comes first, so when writing isn't possible no writer is built and nothing has been posted.
    TkvcSQLTransaction& transaction = RequireWritable();
    const TBilInfo info = vParams ? ParentBilInfo(*vParams) : ParentBilInfo();
    std::unique_ptr<TBilWriter> writer = BuildWriter(vID, info);
    // The same writer posts the lines and then the voucher, so both come from one reading of the
    // grid.
    writer->PostBands(transaction);
    writer->WriteVoucher(transaction, vID, *MatClasses(), AccExpenses);
}

std::unique_ptr<TBilWriter> TstcBilItemsGrid::BuildWriter(Int64 vID, const TBilInfo& vInfo) {
    std::unique_ptr<TBilWriter> writer = std::make_unique<TBilWriter>(vID);
    // The header and the commission are set before the other overload runs, so they are in place
    // when DoInitWriter and the lines come to use the writer.
    SetWriterHeader(*writer, vInfo);
    writer->SetCommission(vInfo.Commission);
    BuildWriter(*writer, vInfo);
    return writer;
}

void TstcBilItemsGrid::BuildWriter(TBilWriter& vWriter, const TBilInfo& vInfo) {
    DoInitWriter(vWriter, vInfo);
    for (Integer row = 0; row < RowCount(); ++row) {
        // Rows that can't be activated or hold no line are passed over, so an empty entry row
        // doesn't become a line of the bill.
        if (!ActivateRow(row) || ActiveRowIsEmpty()) continue;
        // A new band for each row, so a value the row doesn't set can't carry over from the row
        // before.
        TBtmBand band;
        RegisterBand(vWriter, ActiveBand(band), vInfo);
    }
    // Called after the last line is registered, so an override sees the writer with all its lines.
    DoBuildWriter(vWriter, vInfo);
}

void TstcBilItemsGrid::ActiveToBand(TBtmBand& vBand) {
    TstcLinesBaseGrid::ActiveToBand(vBand);
    ActiveCellsToBand(vBand);
    // The name comes from the line's context and not from a cell; with no context the band's name
    // is left as it was.
    if (const TMatData* data = ActiveMatData()) vBand.ElmName = data->Info.Name;
}

// Walks the rows as BuildWriter does, but puts the lines into a model without making a writer or
// running a statement of its own.
void TstcBilItemsGrid::SaveToModel(TBilModel& vModel) {
    // The band holds prices, rates and the like as double while the model takes Currency, so
    // decimals beyond what Currency keeps are lost on the way.
    const auto fixed = [](double vValue) { return Currency::FromDouble(vValue); };
    for (Integer row = 0; row < RowCount(); ++row) {
        if (!ActivateRow(row) || ActiveRowIsEmpty()) continue;
        TBtmBand band;
        ActiveBand(band);
        std::unique_ptr<TBilItemModel> item = rtl::New<TBilItemModel>();
        item->SetBarcode(band.Barcode);
        item->SetElement(band.Element);
        item->SetUnity(band.Unity);
        item->SetCategory(band.Category);
        item->SetVariety(band.Variety);
        item->SetQnt(band.Qnt);
        item->SetSize(band.UntSize);
        item->SetPrice(fixed(band.Price));
        item->SetTaxRate(fixed(band.TaxRate));
        item->SetTax(band.Tax);
        item->SetDiscountRate(fixed(band.DiscountRate));
        item->SetDiscount(fixed(band.Discount));
        item->SetIncrementRate(fixed(band.IncrementRate));
        item->SetIncrement(fixed(band.Increment));
        item->SetTotal(band.CurTotal());
        item->SetNote(band.Note);
        // The item is handed over to the model; the local pointer is empty afterwards, so values
        // have to be set before this line.
        vModel.Add(std::move(item));
    }
    DoSaveToModel(vModel);
}

void TstcBilItemsGrid::UpdateLastPrices(TDateTime vDate, Integer vPrice) {
    // The insert is created once and run per line with new parameters. Earlier prices are not
    // updated or deleted here, and two lines of one material give two inserts.
    std::unique_ptr<TkvcSQLCommand> command = CreateCommand(
        TSQLText::Trusted("insert into \"MatPrices\" (\"MtpElement\", \"MtpPrice\", \"MtpUnity\", \"MtpValue\", "
                          "\"MtpCur\", \"MtpCurValue\", \"MtpDate\") values (?MtpElement, ?MtpPrice, ?MtpUnity, "
                          "?MtpValue, ?MtpCur, ?MtpCurValue, ?MtpDate)"),
        "record the last prices of");
    const double equ = GetEqu();
    for (Integer row = 0; row < RowCount(); ++row) {
        if (!ActivateRow(row) || ActiveRowIsEmpty()) continue;
        // With no price column the line is recorded with price 0, not skipped.
        const double price = PriceCol != nullptr ? PriceCol->AsDouble() : 0;
        kvFields::WriteAsForeign(command->Param("MtpPrice"), vPrice);
        kvFields::WriteAsInteger(command->Param("MtpElement"), BtmElementCol->AsData());
        kvFields::WriteAsForeign(command->Param("MtpUnity"), UnityCol != nullptr ? UnityCol->AsData() : 0);
        // MtpValue is the price times the rate from GetEqu, rounded to four decimals, while
        // MtpCurValue keeps the price as shown: 1.2345 at a rate of 3.75 is 4.629375, recorded as
        // 4.6294 beside 1.2345.
        kvFields::WriteAsCurrency(command->Param("MtpValue"), Currency::FromDouble(std::round(price * equ * 10000) / 10000));
        kvFields::WriteAsForeign(command->Param("MtpCur"), CurInfo().ID);
        kvFields::WriteAsDouble(command->Param("MtpCurValue"), price);
        kvFields::WriteAsDate(command->Param("MtpDate"), vDate);
        (void)command->Execute(false);
    }
}
