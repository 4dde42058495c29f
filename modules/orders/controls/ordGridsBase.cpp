/*
 * Reads, shows and writes the lines of an order in a grid built on the stock bill-lines grid.
 * Reading goes from DoReadGrid to GatherRead, which builds one query, and then to ReadRow for each
 * result row. A bill model is first written to a temporary table, whose name DoReadGrid then
 * accepts as its source. Writing turns the filled rows into bands of a TOrdWriter, which posts the
 * bands and then the voucher. Most row methods work on the grid's active row, so it has to be set
 * before they are called.
 */
#include "modules/orders/controls/ordGridsBase.h"
#include "modules/orders/controls/ordGridsSide.h"

#include "modules/stock/agent/stcClassesBalances.h"
#include "modules/stock/agent/stcClassesWriter.h"
#include "modules/stock/grids/stcGridsBarcodes.h"
#include "modules/stock/grids/stcGridsCols.h"
#include "modules/stock/grids/stcGridsSerials.h"

#include "modules/accounting/agent/vqaClassesBalances.h"

#include "core/session/vqeSessions.h"

#include "framework/dbcontrols/prmDBColumns.h"
#include "framework/dbcontrols/prmDBCtrls.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"

#include <cctype>
#include <cmath>
#include <random>
#include <string>

namespace {

// Passes a finished SQL expression, quotes included, where a name is expected. The text goes into
// the statement as it stands, so the callers here build it from literals and numbers and not from
// typed text.
TSQLName ogbCode(const std::string& vText) {
    return TSQLName(TSQLText::Trusted(vText));
}

// Yields digits and at most a minus sign, which is why its result can be joined directly into SQL
// text.
std::string ogbInt(Int64 vValue) {
    return std::to_string(vValue);
}

// Four decimals, ties to even.
Currency ogbRound4(double vValue) {
    // nearbyint follows the current rounding mode, by default ties to even: 0.03125 becomes 312.5,
    // then 312, giving 0.0312, while 0.09375 becomes 937.5, then 938, giving 0.0938.
    return Currency::FromDouble(std::nearbyint(vValue * 10000) / 10000);
}

// The length is the 3 letters of the prefix and 32 hexadecimal digits, in either case, as
// NewModelTableName writes them. Quotes, blanks and schema prefixes do not pass.
bool ogbIsModelTableName(const std::string& vName) {
    if (vName.size() != 35 || vName.compare(0, 3, "Mdl") != 0) return false;
    for (size_t i = 3; i < vName.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(vName[i]))) return false;
    return true;
}

// The kind of line a bonus is written as.
constexpr Integer ogbBonusKind = 100;

} // namespace

// ---------------------------------------------------------------- TordMatData

void TordMatData::LoadBalance(Integer vWarehouse) {
    // The base loads the stock's own balance first; the open sale orders are then added on top of
    // it.
    TMatData::LoadBalance(vWarehouse);
    // The order quantities are added to the credit, so running this part again would count them
    // twice. The flag is set before the query, and a query that finds nothing is not repeated
    // either.
    if (FLoadOrdBalance) return;
    FLoadOrdBalance = true;
    TstcAgent& agent = stcClasses::CurrentStcAgent();
    TvqaGather gather(TSQLName(std::string("viewOrdItems")));
    for (const char* field : {"OtmSaleRequest", "OtmSaleDeliver", "OtmSaleRepeal"})
        gather.RegisterAggregate(TSQLText("sum"), TSQLName(std::string(field)), TSQLName(std::string(field)));
    gather.FilterCustom(TSQLText::Trusted("\"OtmElement\" = " + ogbInt(ID())));
    // Warehouse 0 stands for no single warehouse; the sums then cover the warehouses and branches
    // that the two array texts allow.
    if (vWarehouse != 0) {
        gather.FilterCustom(TSQLText::Trusted("\"OrdWarehouse\" = " + ogbInt(vWarehouse)));
    } else {
        // An empty array text (no limit) adds no condition.
        const auto anyOf = [&](const char* vColumn, const std::string& vText, const char* vWhat) {
            if (rtl::Trim(vText).empty()) return;
            gather.FilterCustom(TSQLText::Trusted(std::string("\"") + vColumn + "\" = any(") +
                                gather.BindIntArray(vqaClasses::ReadIntArray(vText, vWhat)) + TSQLText(")"));
        };
        anyOf("OrdWarehouse", stcClasses::WhrArrayAgg(Integer{0}), "warehouses");
        // The branches are the accounting's: without its agent none is limited.
        if (vqaClasses::AccAgent() != nullptr)
            anyOf("OrdBranch", vqaClasses::BrnArrayAgg(Integer{0}), "branches");
    }
    std::unique_ptr<TkvcSQLCommand> command = gather.CreateCommand(agent.SessionTransaction());
    // Without a result the balance stays as the base loaded it.
    if (!command->Execute(true) || command->Done()) return;
    const auto sum = [&](const char* vName) { return kvFields::ReadAsCurrency(command->Field(vName)); };
    // What is requested and neither delivered nor repealed counts as credit: 10 requested, 6
    // delivered and 1 repealed add 3.
    Info.Balance.Credit += sum("OtmSaleRequest") - sum("OtmSaleDeliver") - sum("OtmSaleRepeal");
}

// ---------------------------------------------------------------- TordDBGrid

TMatDataClass TordDBGrid::DoGetMatDataClass() const {
    // Makes the grid's materials TordMatData, so that their LoadBalance takes the open orders into
    // account.
    return [](const TMatInfo& vInfo) -> std::unique_ptr<TMatData> { return rtl::New<TordMatData>(vInfo); };
}

std::string TordDBGrid::NewModelTableName() {
    static constexpr char digits[] = "0123456789abcdefABCDEF";
    std::random_device device;
    // sizeof counts the closing zero as well: 22 digits give 23, and the last valid index is 21.
    // With minus 1 the zero character could be picked.
    std::uniform_int_distribution<size_t> pick(0, sizeof digits - 2);
    std::string name = "Mdl";
    // The name has 35 characters, within PostgreSQL's limit of 63 bytes, so it is not cut. Its
    // letters are of mixed case, and it therefore has to be quoted in SQL, since unquoted names
    // are folded to lower case.
    for (int i = 0; i < 32; ++i)
        name += digits[pick(device)];
    return name;
}

// The form alone is not enough: the name must also be one that this grid has created, so another
// grid's model table is refused.
bool TordDBGrid::IsOwnModelTable(const std::string& vName) const {
    return ogbIsModelTableName(vName) && FModelTables.count(vName) != 0;
}

// Copies the model's lines into a temporary table and returns its name, to be read later as the
// "TableName" parameter of DoReadGrid. The table is dropped at the commit, so the reading has to
// happen in the same transaction.
std::string TordDBGrid::DoCreateModelTable(const TBilModel& vModel, const TBilInfo& vInfo) {
    TkvcSQLTransaction* transaction = GetTransaction();
    // Outside a transaction block PostgreSQL would drop the table as soon as the statement that
    // creates it ends.
    if (transaction == nullptr)
        throw Exception("Cannot load a model into \"" + Name() + "\": the grid has no transaction");
    const std::string name = NewModelTableName();
    // A table of the order lines' columns of its own (not a child of
    // "OrdItems"): its rows never show among the transaction's order lines.
    transaction->Execute((TSQLText("create temp table ") + prmSQL::GDBName(TSQLName(name)) +
                          TSQLText(" (like \"OrdItems\" including defaults, \"OrdWarehouse\" integer) on commit drop"))
                             .str());
    // Recorded after the create has succeeded; IsOwnModelTable relies on this set.
    FModelTables.insert(name);
    std::unique_ptr<TkvcSQLCommand> command = CreateCommand(
        prmSQL::ForInsert(TSQLName(name),
                          {"OrdWarehouse", "OtmMaster", "OtmNumber", "OtmFace", "OtmMuniment", "OtmDebit", "OtmCredit",
                           "OtmBarcode", "OtmElement", "OtmUnity", "OtmCategory", "OtmVariety", "OtmQnt", "OtmUntSize",
                           "OtmPrice", "OtmTaxRate", "OtmTax", "OtmDiscountRate", "OtmDiscount", "OtmIncrementRate",
                           "OtmIncrement", "OtmNote", "OtmKind", "OtmIsAuto"}),
        "write the model lines of");
    command->Prepare();
    // The parameters set before the loop are the same for every line and keep their values from
    // one Execute to the next. The loop sets the others anew, so a value of one line does not stay
    // for the next.
    kvFields::WriteAsForeign(command->Param("OrdWarehouse"), vInfo.Warehouse);
    // No order owns these lines. GatherRead does not filter a model table by its master, so the
    // number is not needed to find them.
    kvFields::WriteAsInt64(command->Param("OtmMaster"), -1);
    kvFields::WriteAsForeign(command->Param("OtmMuniment"), 0);
    kvFields::WriteAsInteger(command->Param("OtmFace"), 0);
    kvFields::WriteAsInteger(command->Param("OtmKind"), 0);
    kvFields::WriteAsBoolean(command->Param("OtmIsAuto"), false);
    kvFields::WriteAsCurrency(command->Param("OtmDebit"), Currency());
    kvFields::WriteAsCurrency(command->Param("OtmCredit"), Currency());
    for (Integer i = 0; i < vModel.Count(); ++i) {
        const TBilItemModel* item = vModel.GetItem(i);
        // A skipped item leaves a gap in "OtmNumber". The reading sorts by the number and counts
        // its grid rows itself, so the gap does not show.
        if (item == nullptr) continue;
        kvFields::WriteAsInteger(command->Param("OtmNumber"), i);
        kvFields::WriteAsString(command->Param("OtmBarcode"), item->Barcode());
        kvFields::WriteAsForeign(command->Param("OtmElement"), item->Element());
        kvFields::WriteAsForeign(command->Param("OtmUnity"), item->Unity());
        kvFields::WriteAsForeign(command->Param("OtmCategory"), item->Category());
        kvFields::WriteAsForeign(command->Param("OtmVariety"), item->Variety());
        kvFields::WriteAsCurrency(command->Param("OtmQnt"), item->Qnt());
        // The size goes through Currency to be rounded to its decimals before it is stored as a
        // double.
        kvFields::WriteAsDouble(command->Param("OtmUntSize"), Currency::FromDouble(item->Size()).ToDouble());
        kvFields::WriteAsDouble(command->Param("OtmPrice"), item->Price().ToDouble());
        kvFields::WriteAsCurrency(command->Param("OtmTaxRate"), item->TaxRate());
        kvFields::WriteAsCurrency(command->Param("OtmTax"), item->Tax());
        kvFields::WriteAsDouble(command->Param("OtmDiscountRate"), item->DiscountRate().ToDouble());
        kvFields::WriteAsDouble(command->Param("OtmDiscount"), item->Discount().ToDouble());
        kvFields::WriteAsDouble(command->Param("OtmIncrementRate"), item->IncrementRate().ToDouble());
        kvFields::WriteAsDouble(command->Param("OtmIncrement"), item->Increment().ToDouble());
        kvFields::WriteAsString(command->Param("OtmNote"), item->Note());
        (void)command->Execute(false);
    }
    return name;
}

// ---------------------------------------------------------------- TordBaseGrid

TordBaseGrid::TordBaseGrid() {
    // The order form draws the frame; the form scrolls, not the grid.
    SetSkinStyle(sknNone);
    SetScrollBars(ssNone);
}
TordBaseGrid::~TordBaseGrid() = default;

// Null when the grid has no kind yet or the kind is not an order's; the callers here test for it.
TCustomOrderMuniment* TordBaseGrid::OrdMunItem() {
    return dynamic_cast<TCustomOrderMuniment*>(GetMunItem());
}

// ReadRow sets the hidden mark on a line whose material the user's departments do not cover. One
// such line is enough, and rows without material data are passed over.
bool TordBaseGrid::IsHiddenItems() const {
    if (MatItems() == nullptr) return false;
    for (Integer row = 0; row < RowCount(); ++row)
        if (const TMatData* data = RowMatData(row); data != nullptr && data->IsHidden()) return true;
    return false;
}

// The table and its id column are named before the columns are made.
void TordBaseGrid::DoInitDBInfo() {
    TordDBGrid::DoInitDBInfo();
    SetTableName("OrdItems");
    SetIDFld("OtmMaster");
    DoInitColumns();
}

void TordBaseGrid::DoInitColumns() {
    // Must come first, because the two settings below work on columns that it creates.
    CreateLineColumns<TordBtmElementCol>("OrdItems");
    // Unlike a bill's, an order's total is hidden, and its unit size is
    // summed in the footer, not its size.
    SetColsHidden({TotalCol});
    SizeCol->SetFooterInfo(false);
}

void TordBaseGrid::DoMunimentChanged() {
    TordDBGrid::DoMunimentChanged();
    TstcBaseBillMuniment* kind = GetMunItem();
    // Without a kind the columns keep their former settings.
    if (kind == nullptr) return;
    if (BtmElementCol != nullptr) {
        BtmElementCol->SetMatGroup(kind->MatGroup());
        BtmElementCol->SetDirection(BtmDirection());
    }
    if (UntSizeCol != nullptr) UntSizeCol->SetReadOnly(!kind->AllowUntSize());
}

// ---------------------------------------------------------------- reading

TSQLGather TordBaseGrid::GatherRead(Int64 vID, Int64 vReadID, const std::string& vTable,
                                    const std::vector<Integer>& vDscIDs, const std::vector<Integer>& vTaxes,
                                    const std::shared_ptr<IMiscParams>& vParams) {
    // The lines and totals are read by vReadID, the descriptors by vID; the two differ when
    // DoGetReadID names another order to read from. With vTable given, the lines come from that
    // model table and vReadID does not choose them.
    const TvqeSession* session = vqeSession();
    const TUserItem* user = session != nullptr ? session->GetLoginUser() : nullptr;
    TSQLGather gather;
    gather.Create(TSQLName(std::string("OtmCTE")));
    // Both branches define "OtmCTE" with the columns of a line and "OrdWarehouse", so the joins
    // below need not know the source. A model table has that column of its own, while stored lines
    // get it from their order.
    if (!vTable.empty()) {
        gather.RegisterWithStatement(TSQLText("\"OtmCTE\" as (select * from ") + prmSQL::GDBName(TSQLName(vTable)) +
                                     TSQLText(")"));
    } else {
        // A limited user reads only the lines of the orders "viewOrders"
        // lists for him; transfers between warehouses ignore the limit.
        TCustomOrderMuniment* kind = OrdMunItem();
        const bool transfer = kind != nullptr && (kind->IsTransDelivers() || kind->IsTransReceipts());
        // The inner join drops the lines of an order that the view does not list for the user, and
        // the grid then stays empty. The left join keeps the lines whether or not the order's row
        // is found.
        const std::string join =
            transfer || user == nullptr || !user->ShowLimited
                ? std::string("left join \"Orders\" on \"OrdID\" = \"OtmMaster\"")
                : "inner join \"viewOrders\" on \"OrdID\" = \"OtmMaster\" and \"SesUser\" = " + ogbInt(user->ID) + " ";
        gather.RegisterWithStatement(TSQLText::Trusted("\"OtmCTE\" as (select \"OrdItems\".*, \"OrdWarehouse\" from "
                                                       "\"OrdItems\" " +
                                                       join + " where \"OtmMaster\" = " + ogbInt(vReadID) + ")"));
    }
    // Looks up just the orders that the lines refer to, for their number and name.
    gather.RegisterWithStatement(TSQLText("\"OdfCTE\" as (select \"OrdID\", \"OrdJurMunNumber\", \"OrdName\" from "
                                          "\"viewOrdLookups\" where \"OrdID\" in (select \"OtmRefID\" from "
                                          "\"OtmCTE\"))"));
    gather.RegisterWithStatement(TSQLText::Trusted(
        "\"DscCTE\" as (select \"DscdNumber\", \"DscdDescriptor\", \"DscdValue\", \"DscdText\" from \"viewDscData\" "
        "where \"DscdGuid\" = 'OrdItems' and \"DscdID\" = " +
        ogbInt(vID) + ")"));
    gather.RegisterWithStatement(TSQLText::Trusted("\"OdtCTE\" as (select \"OdtNumber\", \"OdtDebit\", \"OdtCredit\" "
                                                   "from \"OrdTotals\" where \"OdtMaster\" = " +
                                                   ogbInt(vReadID) + ")"));
    for (const char* field : {"OtmNumber", "OtmRefID", "OtmBarcode", "OtmElement", "OtmUnity", "OtmCategory",
                              "OtmVariety", "OtmBatch", "OtmUntSize", "OtmQnt", "OtmPrice", "OtmTaxRate", "OtmTax",
                              "OtmDiscountRate", "OtmDiscount", "OtmIncrementRate", "OtmIncrement", "OtmFactor",
                              "OtmNote", "OtmModel", "MdlName", "MhtDebit", "MhtCredit", "OrdJurMunNumber", "OrdName"})
        gather.RegisterField(ogbCode(std::string("\"") + field + "\""));
    for (const char* field : {"ElmIsSerial", "ElmIsQntPrices", "ElmAccTax", "MatClass", "ElmDiscountRate"})
        gather.RegisterField(ogbCode(std::string("aa.\"") + field + "\""), false, TSQLName(std::string(field)));
    // A line of a service names a service, not a material.
    const std::pair<const char*, const char*> element[] = {
        {"coalesce(aa.\"ElmName\", srv.\"ElmName\")", "ElmName"},
        {"coalesce(aa.\"ElmCode\", srv.\"ElmCode\")", "ElmCode"},
        {"coalesce(aa.\"ElmAccount\", srv.\"SrvAccount\")", "ElmAccount"},
        {"coalesce(srv.\"SrvDirection\", aa.\"ElmDirection\")", "ElmDirection"},
        {"coalesce(aa.\"ElmIsService\", false) or srv.\"ElmID\" is not null", "ElmIsService"}};
    // The aliases let ReadRow ask for "ElmName" whether the line holds a material or a service.
    // The material's value goes first except for the direction, where the service's does.
    for (const auto& [expression, alias] : element)
        gather.RegisterField(ogbCode(expression), false, TSQLName(std::string(alias)));
    const std::pair<const char*, const char*> joined[] = {{"dpt.\"EmgID\"", "Department"},
                                                          {"uu.\"SelmName\"", "UntName"},
                                                          {"cc.\"ElmName\"", "CatName"},
                                                          {"vv.\"SelmName\"", "VarName"},
                                                          {"bb.\"ElmName\"", "BatName"}};
    for (const auto& [expression, alias] : joined)
        gather.RegisterField(ogbCode(expression), false, TSQLName(std::string(alias)));
    // Left joins throughout, so a line without a model, a unit or a batch is still read, with
    // nulls in those fields.
    gather.RegisterJoin(TSQLText("left join \"Models\" on \"MdlID\" = \"OtmModel\""));
    gather.RegisterJoin(TSQLText("left join \"OdfCTE\" on \"OrdID\" = \"OtmRefID\""));
    gather.RegisterJoin(TSQLText("left join \"viewMatElements\" aa on aa.\"ElmID\" = \"OtmElement\""));
    gather.RegisterJoin(TSQLText("left join \"Services\" srv on srv.\"ElmID\" = \"OtmElement\""));
    // The totals are those of the order's own warehouse; a line whose order has no warehouse gets
    // none.
    gather.RegisterJoin(TSQLText(
        "left join \"MatWhrTotals\" tt on tt.\"MhtElement\" = \"OtmElement\" and tt.\"MhtWarehouse\" = \"OrdWarehouse\""));
    gather.RegisterJoin(TSQLText("left join \"Units\" uu on uu.\"SelmID\" = \"OtmUnity\""));
    gather.RegisterJoin(TSQLText("left join \"Varieties\" vv on vv.\"SelmID\" = \"OtmVariety\""));
    gather.RegisterJoin(TSQLText("left join \"Categories\" cc on cc.\"ElmID\" = \"OtmCategory\""));
    gather.RegisterJoin(TSQLText("left join \"viewBatches\" bb on bb.\"ElmID\" = \"OtmBatch\""));
    // 0 when nobody is logged in or the user has no departments. ReadRow tests for 0 itself before
    // it takes a null "Department" as a reason to hide a line.
    const Integer departments = user != nullptr ? user->GetDepartments() : 0;
    // Matches when the department of the material, or else of the service, is among the items of
    // the user's group; otherwise "Department" comes out null.
    gather.RegisterJoin(TSQLText::Trusted("left join \"ElmGroups\" dpt on dpt.\"EmgID\" = " + ogbInt(departments) +
                                          " and coalesce(aa.\"ElmDepartment\", srv.\"ElmDepartment\") = any(dpt.\"EmgItems\")"));
    gather.RegisterOrder(TSQLName(std::string("OtmMaster")));
    gather.RegisterOrder(TSQLName(std::string("OtmNumber")));
    // Called after the joins above, so what it adds can use aliases such as aa and srv.
    DoGatherOrdSQL(gather, vID, vParams);

    RegisterDescriptorJoins(gather, "OtmNumber", vDscIDs);
    // This descriptor belongs to the material and not to the line, so it is joined by
    // "OtmElement". With id 7 the text comes out as "Dscd7", the name under which ReadRow asks for
    // it.
    if (FMDscID != 0) {
        const std::string n = ogbInt(FMDscID);
        const std::string alias = "\"Dsc" + n + "\"";
        gather.RegisterField(ogbCode(alias + ".\"DscdText\""), false, TSQLName("Dscd" + n));
        gather.RegisterWithStatement(TSQLText::Trusted("\"MDscCTE\" as (select \"DscdID\", \"DscdText\" from "
                                                       "\"viewDscData\" where \"DscdGuid\" = 'Elements' and "
                                                       "\"DscdDescriptor\" = " +
                                                       n + ")"));
        gather.RegisterJoin(
            TSQLText::Trusted("left join \"MDscCTE\" " + alias + " on " + alias + ".\"DscdID\" = \"OtmElement\""));
    }
    RegisterTaxJoins(gather, "OtmTaxes", "Otx", "Otm", vTaxes);
    return gather;
}

// Checks the source table before clearing, so a refused name leaves the grid's lines as they were.
void TordBaseGrid::DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) {
    RequireReadable();
    const std::string table = vParams ? prmClasses::ParamAsString(vParams->ItemOfName("TableName")) : std::string();
    // Only a model table this grid made is read from outside "OrdItems".
    if (!table.empty() && !IsOwnModelTable(table))
        throw Exception("Cannot read the lines of \"" + Name() + "\" from \"" + table +
                        "\": it is no model table of the grid");

    ClearForRead(table);
    // These lists shape the query, and the tax list is also handed to ReadRow, so that the fields
    // asked for match those selected.
    const std::vector<Integer> descriptors = DescriptorIDs();
    const std::vector<Integer> taxes = TaxIDs();

    const TSQLGather gather = GatherRead(vID, DoGetReadID(vID, vParams), table, descriptors, taxes, vParams);
    const TSQLText select = gather.MakeSelectSQL();
    FReadSQL = select.str();
    std::unique_ptr<TkvcSQLCommand> command = CreateCommand(select, "read");
    // Returns early when nothing is found, so the loop below can treat the first row as already
    // fetched and call Next at its end.
    if (!command->Execute(true) || command->Done()) return;
    const bool fixTax = ParamFlag(vParams, "FixTax");
    // New lines go after the filled ones and take over an empty last row: with 3 rows the start is
    // 3 if the last is filled and 2 if it is empty. With no rows it is 0 and not -1.
    Integer row = RowCount() > 0 && !Columns()->GetIsEmpty(RowCount() - 1) ? RowCount() : std::max(0, RowCount() - 1);
    do {
        SetActiveRow(row);
        ReadRow(vID, vParams, *command, taxes, fixTax);
        ++row;
    } while (command->Next());
    // The serial numbers wait until the loop has given the lines their material data.
    DoReadSerials(vID, vParams);
    ShowSerialsOf(CurrMatData());
}

// Fills the active row from the current record. DoReadGrid has to activate the row first, and the
// material data is attached before the descriptors, taxes and columns are read.
void TordBaseGrid::ReadRow(Int64 vID, const std::shared_ptr<IMiscParams>& vParams, TkvcSQLCommand& vCommand,
                           const std::vector<Integer>& vTaxes, bool vFixTax) {
    const TvqeSession* session = vqeSession();
    const TUserItem* user = session != nullptr ? session->GetLoginUser() : nullptr;

    TMatInfo info = ReadLineInfo(vCommand, "Otm");
    // The material lies outside the user's departments.
    TkvCustomField* department = vCommand.Field("Department");
    // A user without departments sees each line. For the others a null department hides the line,
    // and so does a result that lacks the field.
    info.IsHidden = user != nullptr && user->GetDepartments() != 0 && (department == nullptr || department->GetIsNull());

    TMatData* data = AddMatData(TMatData(info));
    SetActiveMatData(data);
    // A hidden line stays in the grid but is locked.
    if (info.IsHidden)
        if (TprmRow* line = Columns()->GetForceRows(ActiveRow())) line->SetLocked(true);
    ReadDescriptors(vCommand);
    if (FMDscCol != nullptr && FMDscID != 0)
        FMDscCol->SetAsString(kvFields::ReadAsString(vCommand.Field("Dscd" + ogbInt(FMDscID))));
    ReadActiveTaxes(vCommand, vTaxes);
    DoReadColumns(vID, vParams, *data, vCommand);
    // Comes last, so that the stored rates read above cannot overwrite the updated ones.
    if (vFixTax) (void)UpdateActiveTaxRates(true);
}

void TordBaseGrid::DoReadColumns(Int64 /*vID*/, const std::shared_ptr<IMiscParams>& /*vParams*/, TMatData& /*vData*/,
                                 TkvcSQLCommand& vCommand) {
    const auto field = [&](const char* vName) { return vCommand.Field(vName); };
    const auto text = [&](const char* vName) { return kvFields::ReadAsString(field(vName)); };
    const auto number = [&](const char* vName) { return kvFields::ReadAsInteger(field(vName)); };
    const auto money = [&](const char* vName) { return kvFields::ReadAsCurrency(field(vName)); };
    const auto real = [&](const char* vName) { return kvFields::ReadAsDouble(field(vName)); };
    // The material's id is used again below by the unit, category and batch columns, which have to
    // know the material of their row.
    const Integer material = number("OtmElement");
    if (BarcodeCol != nullptr) BarcodeCol->SetAsString(text("OtmBarcode"));
    // The material and quantity columns must exist; the other columns may be missing and are
    // tested one by one.
    BtmElementCol->SetDataInfo(material, text("ElmCode"), text("ElmName"));
    if (UnityCol != nullptr) {
        UnityCol->SetDataInfo(number("OtmUnity"), text("UntName"));
        UnityCol->SetBtmElement(material);
    }
    if (CategoryCol != nullptr) {
        CategoryCol->SetDataInfo(number("OtmCategory"), text("CatName"));
        CategoryCol->SetBtmElement(material);
    }
    if (VarietyCol != nullptr) VarietyCol->SetDataInfo(number("OtmVariety"), text("VarName"));
    if (BatchCol != nullptr) {
        BatchCol->SetDataInfo(number("OtmBatch"), text("BatName"));
        BatchCol->SetItmElement(material);
    }
    // Stored quantities can carry the sign of the order's direction, as BonusBand writes them; the
    // grid shows them without it. The tax, discount and increment below are treated alike.
    const Currency qnt = money("OtmQnt").Abs();
    const double size = real("OtmUntSize");
    const double price = real("OtmPrice");
    QntCol->SetAsCurrency(qnt);
    if (UntSizeCol != nullptr) UntSizeCol->SetAsDouble(size);
    // The size is not read but computed: a quantity of 3 with unit size 2.5 gives 7.5.
    if (SizeCol != nullptr) SizeCol->SetAsCurrency(ogbRound4(qnt.ToDouble() * size));
    if (NoteCol != nullptr) NoteCol->SetAsString(text("OtmNote"));
    if (PriceCol != nullptr) PriceCol->SetAsDouble(price);
    if (TaxRateCol != nullptr) TaxRateCol->SetAsCurrency(money("OtmTaxRate"));
    const Currency tax = money("OtmTax").Abs();
    const double discount = std::fabs(real("OtmDiscount"));
    const double increment = std::fabs(real("OtmIncrement"));
    if (TaxCol != nullptr) TaxCol->SetAsCurrency(tax);
    if (DiscountCol != nullptr) DiscountCol->SetAsDouble(discount);
    if (IncrementCol != nullptr) IncrementCol->SetAsDouble(increment);
    if (DiscountRateCol != nullptr) DiscountRateCol->SetAsDouble(real("OtmDiscountRate"));
    if (IncrementRateCol != nullptr) IncrementRateCol->SetAsDouble(real("OtmIncrementRate"));
    if (FactorCol != nullptr) FactorCol->SetAsCurrency(money("OtmFactor"));
    // The line's amounts in exact decimals (its discount and increment are
    // stored as doubles of four decimals); no total is stored to read.
    const Currency preTotal = qnt * Currency::FromDouble(price);
    // For a quantity of 3 at 20, a discount of 5 and an increment of 1, the amount is 60 - 5 + 1 =
    // 56 before tax; a tax of 8.40 makes the total 64.40.
    const Currency preTax = preTotal - Currency::FromDouble(discount) + Currency::FromDouble(increment);
    if (PreTotalCol != nullptr) PreTotalCol->SetAsDouble(preTotal.ToDouble());
    if (PreTaxCol != nullptr) PreTaxCol->SetAsDouble(preTax.ToDouble());
    if (TotalCol != nullptr) TotalCol->SetAsCurrency(preTax + tax);
}

void TordBaseGrid::DoReadSerials(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    // "OtsIndex" keeps the serial numbers of one line in their stored order.
    ReadSerialsBy(TSQLText("select \"OtsNumber\", \"OtsSerial\" from \"OtmSerials\" where \"OtsMaster\" = ?ID "
                           "order by \"OtsMaster\", \"OtsNumber\", \"OtsIndex\""),
                  vID);
}

// ---------------------------------------------------------------- writing

void TordBaseGrid::DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) {
    // Fails before any work is done if the grid cannot be written. The steps then depend on their
    // order: the writer is filled from the rows, takes the cost prices if the kind uses them,
    // posts the bands and writes the voucher last.
    TkvcSQLTransaction& transaction = RequireWritable();
    // Missing parameters are replaced by an empty set, so GetOrdInfo gets an object in either
    // case.
    const TBilInfo info = ordClasses::GetOrdInfo(vParams ? vParams : prmClasses::MakeParams());
    std::unique_ptr<TOrdWriter> writer = BuildOrdWriter(vID, info);
    if (TCustomOrderMuniment* kind = OrdMunItem(); kind != nullptr && kind->UseCostPrice()) writer->LoadCostPrice();
    writer->PostBands(transaction);
    writer->WriteVoucher(transaction, vID, *MatClasses(), AccExpenses);
}

// Sets what concerns the whole order, then lets the overload below add the lines. The caller owns
// the writer.
std::unique_ptr<TOrdWriter> TordBaseGrid::BuildOrdWriter(Int64 vID, const TBilInfo& vInfo) {
    auto writer = std::make_unique<TOrdWriter>(vID);
    SetWriterHeader(*writer, vInfo);
    writer->SetToWarehouse(vInfo.ToWarehouse);
    writer->SetRefID(vInfo.RefID);
    writer->SetDeliverDate(vInfo.DeliverDate);
    BuildOrdWriter(*writer, vInfo);
    return writer;
}

// DoInitWriter runs before the first line and DoBuildWriter after the last, so the latter finds
// the bands in place.
void TordBaseGrid::BuildOrdWriter(TOrdWriter& vWriter, const TBilInfo& vInfo) {
    DoInitWriter(vWriter, vInfo);
    TCustomOrderMuniment* kind = OrdMunItem();
    for (Integer row = 0; row < RowCount(); ++row) {
        // Activating the row is what makes the calls below read its cells; a row that cannot be
        // activated or is empty adds no band.
        if (!ActivateRow(row) || ActiveRowIsEmpty()) continue;
        TBtmBand band;
        // The main band goes first, since the bonus band made from it takes over its number as
        // "Face".
        RegisterOtmBand(vWriter, ActiveBand(band), vInfo);
        if (BonusCol == nullptr || kind == nullptr) continue;
        const Currency bonus = BonusCol->AsCurrency();
        // A bonus of zero writes no line.
        if (bonus == Currency()) continue;
        TBtmBand extra = BonusBand(band, bonus);
        RegisterOtmBand(vWriter, extra, vInfo);
    }
    DoBuildWriter(vWriter, vInfo);
}

// Starts from a copy of the main line, so that the bonus keeps its material, unit and unit size,
// and then replaces what must differ. Without an order kind the direction counts as 1.
TBtmBand TordBaseGrid::BonusBand(const TBtmBand& vMain, Currency vBonus) {
    TCustomOrderMuniment* kind = OrdMunItem();
    const Integer direction = kind != nullptr ? kind->GetDirection() : 1;
    TBtmBand bonus = vMain;
    bonus.Auto = true;
    bonus.Kind = ogbBonusKind;
    // Ties the bonus to the line it was given for.
    bonus.Face = vMain.Number;
    // A bonus of 2 is stored as -2 when the kind's direction is -1.
    bonus.Qnt = vBonus * Currency(direction);
    // The stock quantity of the bonus itself, on the kind's side (the main
    // line's would count the line twice).
    const Currency stock = ogbRound4(std::fabs(vBonus.ToDouble()) * vMain.UntSize);
    // A bonus of 2 with unit size 12 makes 24: on the credit side for direction -1, otherwise on
    // the debit side.
    bonus.Debit = direction == -1 ? Currency() : stock;
    bonus.Credit = direction == -1 ? stock : Currency();
    // The copy still carries the main line's amounts; they are cleared so that the bonus adds
    // quantity but no money.
    bonus.Price = 0;
    bonus.DiscountRate = 0;
    bonus.Discount = 0;
    bonus.IncrementRate = 0;
    bonus.Increment = 0;
    bonus.TaxRate = 0;
    bonus.Tax = Currency();
    const std::string word = prmLangs::_("orders->msgBonus");
    // The active row is still the main line's, so this is its note, put after the bracketed word.
    // Without a note the word stands alone.
    const std::string note = NoteCol != nullptr ? NoteCol->AsString() : std::string();
    bonus.Note = note.empty() ? "[" + word + "]" : "[" + word + "]: " + note;
    return bonus;
}

void TordBaseGrid::RegisterOtmBand(TOrdWriter& vWriter, TBtmBand& vBand, const TBilInfo& /*vInfo*/) {
    // Comes before the number is read below, which then labels the line's descriptors, taxes and
    // serial numbers.
    vWriter.RegisterBand(vBand);
    const Integer number = vBand.Number;
    // The position in the list is the descriptor's id, so positions without a column are passed
    // over and not closed up. Empty cells are not written.
    for (size_t id = 0; id < DscCols().size(); ++id) {
        TprmCustomColumn* column = DscCols()[id];
        if (column == nullptr || column->AsString().empty()) continue;
        const auto descriptor = static_cast<Integer>(id);
        TValue value;
        // The type decides what is stored: dates and times as a date number, lists and elements as
        // the column's data instead of the text shown, and the rest as text.
        switch (DscTypeOf(descriptor)) {
        case vqaGrids::DscTypeDate:
        case vqaGrids::DscTypeTime:
            value = TValue::FromFloat(rtl::DateTypeInfo(), column->AsDateTime().Value);
            break;
        case vqaGrids::DscTypeList:
        case vqaGrids::DscTypeElement:
            value = TValue::From(column->AsData());
            break;
        case vqaGrids::DscTypeMulti:
            if (const auto* typed = dynamic_cast<const TprmTypedColumn*>(column))
                value = TValue::From(typed->AsDataString());
            else
                value = TValue::From(column->AsString());
            break;
        default:
            value = TValue::From(column->AsString());
            break;
        }
        vWriter.DscBuffer().RegisterDescriptor(number, descriptor, value);
    }
    // A bonus line carries no taxes and no serial numbers.
    if (vBand.Auto) return;
    // Tax amounts get the sign of the direction, but rates do not: for direction -1 a tax of 15 is
    // registered as -15 with its rate unchanged.
    const bool negate = BtmDirection() == -1;
    // The first list holds the rate columns and the second the amounts, both indexed by the tax's
    // id. A tax with no amount column is registered with amount 0.
    for (size_t id = 0; id < FTaxCols[0].size(); ++id) {
        TprmCustomColumn* rate = FTaxCols[0][id];
        // A tax is left out when its rate cell is neither marked as hit nor filled.
        if (rate == nullptr || (!rate->ActiveIsHit() && rate->AsString().empty())) continue;
        TprmCustomColumn* amount = id < FTaxCols[1].size() ? FTaxCols[1][id] : nullptr;
        const Currency tax = amount != nullptr ? amount->AsCurrency() : Currency();
        vWriter.TaxBuffer().RegisterTax(number, static_cast<Integer>(id), rate->AsCurrency(), negate ? -tax : tax);
    }
    if (const TMatData* data = ActiveMatData())
        for (Int64 i = 0; i < data->Serials().Count(); ++i)
            vWriter.SerBuffer().RegisterSerial(number, data->Serials().Items(i)->Serial, 0);
}

// Clears the band first, so nothing of an earlier row remains in it. The number stays 0 here, as
// the band is not registered yet.
void TordBaseGrid::ActiveToBand(TBtmBand& vBand) {
    vBand.Clear();
    vBand.Auto = false;
    vBand.Face = 0;
    vBand.Kind = 0;
    vBand.Number = 0;
    ActiveCellsToBand(vBand);
    // The cell's text may hold more than the name, so the name part alone is taken.
    if (BtmElementCol != nullptr) vBand.ElmName = prmDBCtrls::ExtractNamePart(BtmElementCol->AsString());
}

// ---------------------------------------------------------------- checks

void TordBaseGrid::DoInitPostValidators() {
    TordDBGrid::DoInitPostValidators();
    TstcBaseBillMuniment* kind = GetMunItem();
    // Nothing is checked when the order has no tax in total or its kind has no tax account.
    if (TaxCol == nullptr || TaxCol->Total() == Currency() || kind == nullptr || kind->AccTax() == 0 ||
        MatClasses() == nullptr)
        return;
    const TMatTaxesItems& taxes = MatClasses()->Taxes();
    for (Int64 i = 0; i < static_cast<Int64>(taxes.Count()); ++i) {
        const TMatTaxesItem* tax = taxes.Items(i);
        if (tax == nullptr) continue;
        const TprmCustomColumn* value = TaxAmountColOf(tax->ID());
        // An error is due for a tax whose column adds up to an amount while the tax names no
        // account: a total of 30 with account 0 is reported, a total of 0 is not. The sums are
        // those at the time of this call.
        TprmValidateItem::Create(value != nullptr && value->Total() != Currency() && tax->Account() == 0,
                                 "%s [%d]{$t-}", {prmLangs::_("stocks->msgMissingAccTax"), tax->ID()}, vkError, this);
    }
}
