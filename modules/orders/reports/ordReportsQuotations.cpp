// The accounts by materials and the quotations followed (part of the unit
// ordReports).

#include "modules/orders/reports/ordReports.h"

#include "modules/orders/records/ordClassesParams.h"

#include "modules/stock/reports/stcReportsRows.h"
#include "modules/stock/reports/stcReportsStatement.h"
#include "modules/stock/agent/stcClasses.h"

#include "core/model/vqeClasses.h"
#include "core/users/vqClasses.h"

#include "framework/reports/pmrNodes.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlUnicode.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Holds two reports that get their rows in different ways. The accounts by materials are computed
// whole in Start: FillBalances reads the statement into one vector of balances per account, and
// the fetches and "Compare" cells then work from memory. The quotations are streamed: the header
// opens a quotation on the current row and the detail steps on until the order id changes. The
// first report depends on the mapping between printed columns and balance indexes, the second on
// the sort order of its statement.
const TpmrReportTable ordrqAccMatsTable("TrepOrdAccMats", &TpmrCustomReport::Table);
const TpmrReportTable ordrqQuotationsTable("TrepOrdQuotations", &TpmrCustomReport::Table);

// The report's bag, borrowed for calls that take a shared one.
std::shared_ptr<IMiscParams> ordrqParamsRef(const TpmrCustomReport& vReport) {
    // The empty owner makes this a plain view of the bag: it frees nothing and must not be kept
    // longer than the report.
    return std::shared_ptr<IMiscParams>(std::shared_ptr<IMiscParams>(), vReport.Params());
}

Currency ordrqMoney(const TkvcSQLCommand& vCommand, const char* vName) {
    return kvFields::ReadAsCurrency(vCommand.Field(vName));
}

} // namespace

// ---- TrepOrdAccMats ------------------------------------------------------------------------------

void TrepOrdAccMats::DoGatherReportParams() {
    TordDetailReport::DoGatherReportParams();
    SetParam("ShowID", prmShowID);
    SetParam("ShowEmptyMaterials", prmShowEmptyMaterials, false);
    // The column whose value picks the matrix column. MakeSQL groups by it and FillBalances reads
    // it back, so both follow a change made here.
    FFilterField = "OtmElement";
}

// Turns a material id into its printed column, or -1. The comparison after the cast rejects keys
// that do not fit an Integer: with 32 bits, 4294967303 would narrow to 7 and be taken for material
// 7.
Integer TrepOrdAccMats::KeyToIndex(Int64 vKey) const {
    const auto found = FKeyArray.find(static_cast<Integer>(vKey));
    return vKey == static_cast<Integer>(vKey) && found != FKeyArray.end() ? found->second : -1;
}

// The reverse of KeyToIndex: the material id of a printed column, or -1 when the column is out of
// range.
Int64 TrepOrdAccMats::IndexToKey(Integer vColumn) const {
    if (vColumn < 0 || static_cast<size_t>(vColumn) >= FConvArray.size()) return -1;
    return FConvArray[static_cast<size_t>(vColumn)].Tag;
}

TvqaGather TrepOrdAccMats::MakeSQL() {
    TvqaGather gather(TSQLName("viewOrdItems"));
    // Gives one row per account and material, which lets FillBalances assign a balance instead of
    // adding to it.
    gather.RegisterFieldGroupBy(std::vector<TSQLName>{"OrdAccount", TSQLName(FFilterField)});
    for (const char* sum : {"OtmBuyBonus", "OtmBuyRequest", "OtmBuyDeliver", "OtmBuyRepeal", "OtmSaleBonus",
                            "OtmSaleRequest", "OtmSaleBack", "OtmSaleDeliver", "OtmSaleRepeal", "OtmTransDictate",
                            "OtmTransReceipt"})
        gather.RegisterField(TSQLText::Trusted(std::string("sum(\"") + sum + "\") \"" + sum + "\""), {});
    // An order without a state row yields null here, and null compared with -1 is not true, so
    // coalesce turns it into 0 to keep such orders. Only state -1 is left out.
    gather.RegisterJoin(TSQLText("left join \"viewOrdStates\" on \"OdstOrder\" = \"OrdID\""));
    // An order that has never been given a state counts.
    gather.FilterCustom(TSQLText("coalesce(\"OdstState\", 0) <> -1"));
    ordClasses::ApplyOrdItemsParams(gather, ordrqParamsRef(*this));
    return gather;
}

// Builds the whole matrix and returns whether it has a column. Columns are set up from the
// material cache, filled from the statement, thinned out and then numbered again.
bool TrepOrdAccMats::FillBalances() {
    FKeyArray.clear();
    FConvArray.clear();
    Balances.clear();
    FAccounts.clear();
    // A column per material of the cache, in its order; groups have none.
    TMatBuffers& materials = *GetMatBuffers();
    for (Integer i = 0; i < materials.Count(); ++i) {
        const TMatBuffer* material = materials.Items(i);
        if (material == nullptr || material->IsBook) continue;
        // Tag holds the material id, Data the index into each account's balances and Hit whether a
        // row was found. Data equals the column's position only until columns are removed.
        TKeyRec column;
        column.Tag = material->ID;
        column.Data = static_cast<Integer>(FConvArray.size());
        column.Hit = 0;
        FKeyArray[material->ID] = column.Data;
        FConvArray.push_back(column);
    }
    if (FConvArray.empty()) return false;
    TkvcSQLCommand* command = DetailCMD();
    // Raised only when there are columns to fill; with no materials the method has already
    // returned.
    if (command == nullptr) throw Exception("Cannot run the report \"" + ClassName() + "\": not connected");
    stcReports::ExecuteDetail(*this, MakeSQL());
    TAccBuffers* accounts = AccBuffers();
    for (; !command->Done(); (void)command->Next()) {
        const Integer account = kvFields::ReadAsInteger(command->Field("OrdAccount"));
        const Integer column = KeyToIndex(kvFields::ReadAsInt64(command->Field(FFilterField)));
        // Rows of a material without a column, or of an account the cache does not know, are
        // passed over.
        if (column == -1 || accounts == nullptr || accounts->Find(account) == nullptr) continue;
        // Set by the row's presence, not by its amounts: a material whose figures come out at 0
        // keeps its column.
        FConvArray[static_cast<size_t>(column)].Hit = 1;
        std::vector<TBalance>& balances = Balances[account];
        // Sized once, at the account's first row, for all columns including those removed later.
        // Cells without a row keep a default balance.
        if (balances.empty()) balances.resize(FConvArray.size());
        TBalance& balance = balances[static_cast<size_t>(column)];
        // What is still to come in: 100 requested, 60 delivered and 10 repealed leave 30.
        balance.Debit = ordrqMoney(*command, "OtmBuyRequest") - ordrqMoney(*command, "OtmBuyDeliver") -
                        ordrqMoney(*command, "OtmBuyRepeal");
        // What is still to go out, with open transfers added: 50 requested, 5 back, 30 delivered,
        // 0 repealed, 20 dictated and 10 received give 50 + 5 - 30 - 0 + 20 - 10 = 35.
        balance.Credit = ordrqMoney(*command, "OtmSaleRequest") + ordrqMoney(*command, "OtmSaleBack") -
                         ordrqMoney(*command, "OtmSaleDeliver") - ordrqMoney(*command, "OtmSaleRepeal") +
                         ordrqMoney(*command, "OtmTransDictate") - ordrqMoney(*command, "OtmTransReceipt");
    }
    command->Close();
    // The columns without an open quantity go, unless asked for; the others
    // keep their index into the accounts' balances.
    if (!prmShowEmptyMaterials)
        for (size_t i = FConvArray.size(); i-- > 0;)
            if (FConvArray[i].Hit != 1) {
                // The loop runs from the back, so an erase does not shift columns still to be
                // checked. Of materials 11, 12 and 13 with only 12 unused, 11 keeps Data 0 and 13
                // keeps Data 2.
                FKeyArray.erase(FConvArray[i].Tag);
                FConvArray.erase(FConvArray.begin() + static_cast<std::ptrdiff_t>(i));
            }
    // Gives the remaining materials their printed positions: in that example 13 now maps to
    // position 1, while its Data still says 2.
    for (size_t i = 0; i < FConvArray.size(); ++i)
        FKeyArray[FConvArray[i].Tag] = static_cast<Integer>(i);
    // The list fixes the order of the printed rows, and FPos walks through it.
    for (const auto& [account, balances] : Balances)
        FAccounts.push_back(account);
    return !FConvArray.empty();
}

void TrepOrdAccMats::Start() {
    TordDetailReport::Start();
    // Stands before the first account, because DetailFetch advances before it reads.
    FPos = -1;
    (void)FillBalances();
    // Has to follow FillBalances, since the number of exploded cells depends on the columns that
    // were kept.
    ExplodeLayout("Compare", ColumnCount());
}

void TrepOrdAccMats::Finish() {
    Balances.clear();
    FAccounts.clear();
    TordDetailReport::Finish();
}

void TrepOrdAccMats::DoCellExploded(TpmrDesignCell* Cell) {
    TordDetailReport::DoCellExploded(Cell);
    if (Cell == nullptr || Cell->Layout() == nullptr || Cell->Layout()->Name() != "Compare") return;
    // The number of the exploded cell is its printed column, so each copy gets the name of its own
    // material. When the number or the material is unknown, the title stays as it was.
    const Int64 material = IndexToKey(Cell->Number());
    if (material < 0) return;
    if (const TMatBuffer* buffer = GetMatBuffers()->Find(static_cast<Integer>(material)))
        Cell->Info().Title = buffer->Name;
}

// Points into Balances, so the result holds only until that container is cleared or refilled. It
// is null before the first row, after the last one and for an account without an entry.
const std::vector<TBalance>* TrepOrdAccMats::CurrentBalances() const {
    if (FPos < 0 || static_cast<size_t>(FPos) >= FAccounts.size()) return nullptr;
    const auto found = Balances.find(FAccounts[static_cast<size_t>(FPos)]);
    return found != Balances.end() ? &found->second : nullptr;
}

bool TrepOrdAccMats::AccAccepted() const {
    const std::vector<TBalance>* balances = CurrentBalances();
    return balances != nullptr && !balances->empty();
}

void TrepOrdAccMats::DetailFetch(TkvrFetch& Fetch) {
    // No columns means nothing to print, so the section ends before FPos moves.
    if (FConvArray.empty()) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    ++FPos;
    if (static_cast<size_t>(FPos) >= FAccounts.size()) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    const Integer account = FAccounts[static_cast<size_t>(FPos)];
    // Set before the acceptance test and used by the account cells of this row.
    SetAccount(account);
    if (!AccAccepted()) {
        Fetch.AcceptMode = acmSkip;
        return;
    }
    Fetch.ID = account;
    pmrClasses::FillRowData(Fetch.Data, 0, 0, account, 0, clNone, clNone, false);
}

void TrepOrdAccMats::RequestCompare(TkvrCell* Cell) const {
    const std::vector<TBalance>* balances = CurrentBalances();
    const TkvrDesignCell* design = Cell != nullptr ? Cell->DesignCell() : nullptr;
    if (balances == nullptr || design == nullptr) return;
    // The cell's number is the printed column, checked against the columns that were kept.
    const Integer column = design->Number();
    if (column < 0 || static_cast<size_t>(column) >= FConvArray.size()) return;
    // Goes through Data and not the printed position, because removed columns leave the balances
    // untouched: position 1 with Data 2 reads the third balance.
    const auto index = static_cast<size_t>(FConvArray[static_cast<size_t>(column)].Data);
    if (index >= balances->size()) return;
    // "ShowID" picks one side for the whole matrix: 1 shows the outgoing quantity, 2 the incoming
    // one, and other values leave the cells null.
    if (prmShowID == 1) Cell->SetAsCurrency((*balances)[index].Credit);
    else if (prmShowID == 2) Cell->SetAsCurrency((*balances)[index].Debit);
    else Cell->SetIsNull(true);
}

void TrepOrdAccMats::DoInitLayouts(TpmrGroups* AGroups) {
    TordDetailReport::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    RegisterAccLayout(AGroups, 0);
    // The name "Compare" ties three places together: this layout, the explosion in Start and the
    // test in DoCellExploded. They have to change together.
    AGroups->CreateLayout(
        "Accounts", kvrClasses::LayoutClassOf<TpmrCurrencyLayout>(), "Compare",
        [this](TkvrCell* Cell) { RequestCompare(Cell); }, 0, 0, nullptr, {}, {}, "", "");
}

// ---- TrepOrdQuotations ---------------------------------------------------------------------------

void TrepOrdQuotations::DoGatherReportParams() {
    TordHeaderDetailReport::DoGatherReportParams();
    Integer showID = 0;
    SetParam("ShowID", showID);
    SetParam("BuyQuotation", prmBuyQuotation, false);
    SetParam("SaleQuotation", prmSaleQuotation, false);
    SetParam("ShowEmpty", prmShowEmpty, false);
}

void TrepOrdQuotations::InitCache() {
    TordHeaderDetailReport::InitCache();
    InitCacheArrays(TvqeCacheItems{cciUsers, cciMuniments});
    InitCacheArrays(TvqaCacheItems{ccaCurrencies, ccaDealers, ccaBranches, ccaRegions, ccaSubAccounts});
    InitCacheArrays(TstcCacheItems{ccsWarehouses, ccsCategories});
}

// Works in two levels. The inner statement adds up the order lines by the quotation they trace to;
// the outer one reads it as "OrdCTE" and joins the quotation's own order for the heading columns.
TvqaGather TrepOrdQuotations::MakeSQL() {
    // What the lines tracing to each quotation quoted, requested, delivered
    // and repealed, by material, unit, category, variety and unit size.
    TvqaGather lines(TSQLName("viewOrdItems"));
    // "Link" is the order id of the quotation. A line tracing to none has a null "Link" and thus
    // no order outside, so the inner join on "Muniments" drops it there.
    lines.RegisterJoin(
        TSQLText("left join \"viewOtmQuotationLinks\" on \"ID\" = \"OtmMaster\" and \"RefID\" = \"OtmNumber\""));
    lines.RegisterField(TSQLText("\"Link\", \"OtmElement\" \"Element\", \"OtmUnity\" \"Unity\", \"OtmCategory\" "
                                 "\"Category\", \"OtmVariety\" \"Variety\", \"OtmUntSize\" \"UntSize\""),
                        {});
    lines.RegisterField(TSQLText("sum(\"OtmBuyQuotation\" + \"OtmSaleQuotation\") \"Quotation\", sum(\"OtmBuyRequest\" "
                                 "+ \"OtmSaleRequest\") \"Request\", sum(\"OtmBuyDeliver\" + \"OtmSaleDeliver\") "
                                 "\"Deliver\", sum(\"OtmBuyRepeal\" + \"OtmSaleRepeal\") \"Repeal\""),
                        {});
    // Notes are joined in order and line sequence. A null note makes its bracketed text null,
    // which string_agg skips, so notes "a" and null give "[a]".
    lines.RegisterField(TSQLText("string_agg('['||\"OtmNote\"||']', '–' order by \"OtmMaster\", \"OtmNumber\") \"Notes\""), {});
    // The parameters act on the lines inside, before they are added up, so a filter changes the
    // quantities themselves and not just which quotations appear.
    ordClasses::ApplyOrdItemsParams(lines, ordrqParamsRef(*this));
    lines.GroupBy =
        TSQLText("\"Link\", \"OtmElement\", \"OtmUnity\", \"OtmCategory\", \"OtmVariety\", \"OtmUntSize\"");

    TvqaGather gather(TSQLName("OrdCTE"));
    gather.RegisterWithStatement(TSQLText("\"OrdCTE\" as (") + lines.MakeSelectSQL() + ")");
    // The inner statement enters as text only, so its bound values have to be carried over to the
    // statement that is run.
    gather.AddBinds(lines);
    gather.RegisterField(std::vector<TSQLName>{
        "JurMunNumber", "OrdID", "OrdJournal", "OrdMuniment", "OrdDate", "OrdEndDate", "OrdDeliverDate", "OrdAccount",
        "OrdBranch", "OrdSubAccount", "OrdWarehouse", "OrdNote", "OrdDoc", "OrdRefID", "OrdCreateDate", "OrdCur",
        "OrdEqu", "OrdDiscountRate", "OrdDiscount", "OrdDebit", "OrdCredit", "OrdAccDealer", "OrdCount", "OrdRound",
        "Element", "Unity", "Category", "Variety", "UntSize", "Quotation", "Request", "Deliver", "Repeal", "Notes"});
    gather.RegisterJoin(TSQLText("left join \"Orders\" on \"OrdID\" = \"Link\""));
    gather.RegisterJoin(TSQLText("left join \"Journals\" on \"JurID\" = \"OrdJournal\""));
    // Equal flags, both on or both off, print both kinds; otherwise just the one that is on. With
    // neither chosen the report is therefore not empty.
    const char* kinds = prmBuyQuotation == prmSaleQuotation ? "{ordBuyQuotation, ordSaleQuotation}"
                        : prmBuyQuotation                   ? "{ordBuyQuotation}"
                                                            : "{ordSaleQuotation}";
    // This inner join is what limits the result to quotations, since a link could not be told from
    // other orders without its muniment.
    gather.RegisterJoin(TSQLText("inner join \"Muniments\" on \"MunID\" = \"OrdMuniment\" and \"MunGuid\" = any('") +
                        TSQLText::Trusted(kinds) + "')");
    // The order descriptors the design shows.
    const TkvrLayoutList* used = DesignLayouts();
    TvqeDescriptorsList& list = DscList();
    for (Integer i = 0; used != nullptr && i < list.Count(); ++i) {
        const Integer id = list.Items(i).DscID;
        // A descriptor is joined only when the design has a layout for it; without a design list
        // the loop does not run at all.
        if (used->FindLayout(id, "Bills") != nullptr)
            stcReports::JoinDscColumn(gather, id, "Bills", "Orders", "\"OrdID\"");
    }
    // Keeps the rows of a quotation together, which the detail needs to find its end; within it
    // they go by material.
    gather.RegisterOrder(std::vector<TSQLName>{"Link", "Element"}, false);
    return gather;
}

void TrepOrdQuotations::Start() {
    TordHeaderDetailReport::Start();
    FOrdID = 0;
    FOrdMuniment = 0;
    // Runs after the inherited start and leaves the command on the first row, where the first
    // header reads.
    stcReports::ExecuteDetail(*this, MakeSQL());
}

void TrepOrdQuotations::HeaderDetailFetch(TkvrFetch& Fetch) {
    // The detail left the command on the next quotation's first row.
    if (!stcReports::HasRow(*this)) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    TkvcSQLCommand& command = *DetailCMD();
    // Only reads the row and does not step on, so the detail can still print it as the quotation's
    // first line.
    FOrdID = kvFields::ReadAsInt64(command.Field("OrdID"));
    FOrdMuniment = kvFields::ReadAsInteger(command.Field("OrdMuniment"));
    Fetch.ID = FOrdID;
    pmrClasses::FillRowData(Fetch.Data, FOrdMuniment, 0, 0, 0, clNone, clNone, false);
    // The account and sub-account cells show whatever is set here, for the heading and the lines
    // below it.
    SetAccount(kvFields::ReadAsInteger(command.Field("OrdAccount")));
    SetSubAccount(kvFields::ReadAsInteger(command.Field("OrdSubAccount")));
}

void TrepOrdQuotations::DetailFetch(TkvrFetch& Fetch) {
    if (!stcReports::NextRow(*this, Fetch)) return;
    TkvcSQLCommand& command = *DetailCMD();
    // The row of another quotation ends the section without being printed. With order ids 5, 5, 8
    // the detail prints two lines, stops on the third row, and the next header opens quotation 8
    // there.
    if (kvFields::ReadAsInt64(command.Field("OrdID")) != FOrdID) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    // A line is hidden when it has neither a quoted nor a requested quantity; delivered or
    // repealed quantities alone do not bring it back.
    if (!prmShowEmpty && ordrqMoney(command, "Quotation") == Currency() &&
        ordrqMoney(command, "Request") == Currency()) {
        Fetch.AcceptMode = acmSkip;
        return;
    }
    SetMaterial(kvFields::ReadAsInteger(command.Field("Element")));
    Fetch.ID = FOrdID;
    pmrClasses::FillRowData(Fetch.Data, FOrdMuniment, 0, 0, 0, clNone, clNone, false);
}

void TrepOrdQuotations::DoRequestDescriptor(TkvrCell* Cell) {
    // "Bills" descriptors are read from this report's own columns, which MakeSQL joins on the
    // order's id. Others go to the inherited method. The guid is lowered, so its case does not
    // matter.
    if (Cell != nullptr && Cell->Layout() != nullptr && rtl::LowerCase(Cell->Layout()->Guid()) == "bills") {
        const std::string column = vqeClasses::DscField(Cell->Layout()->Number(), "Bills", false);
        Cell->SetAsString(kvFields::ReadAsString(stcReports::RowField(*this, column.c_str())));
        return;
    }
    TordHeaderDetailReport::DoRequestDescriptor(Cell);
}

namespace {

// The plain columns of the quotations' rows, read by requests of their name.
constexpr const char* ordrqQuotationFields[] = {"OrdDate",      "OrdEndDate",      "OrdDeliverDate", "OrdNote",
                                                "OrdDoc",       "OrdEqu",          "OrdDiscountRate", "OrdDiscount",
                                                "OrdCount",     "OrdCreateDate",   "JurMunNumber",   "UntSize",
                                                "Quotation",    "Request",         "Deliver",        "Repeal",
                                                "Notes"};

} // namespace

void TrepOrdQuotations::DoInitLayouts(TpmrGroups* AGroups) {
    TordHeaderDetailReport::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    using kvrClasses::LayoutClassOf;
    const TkvrLayoutClass text = LayoutClassOf<TpmrTextLayout>();
    const TkvrLayoutClass date = LayoutClassOf<TpmrDateTimeLayout>();
    const TkvrLayoutClass money = LayoutClassOf<TpmrCurrencyLayout>();
    const TkvrLayoutClass data = LayoutClassOf<TpmrDataLayout>();
    const TkvrLayoutClass integer = LayoutClassOf<TpmrIntegerLayout>();
    const auto add = [&](const char* vGroup, const TkvrLayoutClass& vClass, const char* vName, TOnRequest vRequest) {
        stcReports::AddLayout(AGroups, vGroup, vClass, vName, std::move(vRequest));
    };
    // Quotation ids are 64-bit: shown as text.
    add("Orders", text, "OrdID", stcReports::OnRow(*this, [this](TkvrCell* vCell) {
            vCell->SetAsString(kvFields::ReadAsString(stcReports::RowField(*this, "OrdID")));
        }));
    // A layout with no request of its own takes its value from the request of the same name made
    // in DoInitRequests. A name added this way needs an entry there too.
    for (const char* name : {"OrdDate", "OrdEndDate", "OrdDeliverDate"})
        add("Orders", date, name, nullptr);
    add("Orders", text, "OrdNote", nullptr);
    add("Orders", text, "OrdDoc", nullptr);
    add("Orders", data, "OrdMuniment", stcReports::KindName(*this, "OrdMuniment"));
    // This column holds an id, so it gets a request that prints the name instead of the number.
    add("Orders", data, "OrdWarehouse", stcReports::ElementName(*this, "OrdWarehouse"));
    add("Orders", data, "OrdBranch", stcReports::ElementName(*this, "OrdBranch"));
    add("Orders", text, "OrdAccDealer", stcReports::ElementName(*this, "OrdAccDealer"));
    add("Orders", text, "OrdCur", nullptr);
    for (const char* name : {"OrdEqu", "OrdDiscountRate", "OrdDiscount"})
        add("Orders", money, name, nullptr);
    add("Orders", integer, "OrdCount", nullptr);
    add("Orders", date, "OrdCreateDate", nullptr);
    add("Orders", text, "JurMunNumber", nullptr);
    add("Orders", text, "Unity", nullptr);
    add("Orders", text, "Category", stcReports::ElementName(*this, "Category"));
    add("Orders", text, "Variety", nullptr);
    add("Orders", money, "UntSize", nullptr);
    for (const char* name : {"Quotation", "Request", "Deliver", "Repeal"})
        add("Materials", money, name, nullptr);
    add("Materials", text, "Notes", nullptr);
    // Offers the descriptors that MakeSQL looks for in the design under the guid "Bills"; the two
    // must use the same guid.
    RegisterDescLayouts(AGroups, "Orders", "Bills", 0);
    RegisterAccLayout(AGroups, 0);
    RegisterSbaLayout(AGroups, 0);
    // Follows the material DetailFetch sets for each line.
    RegisterMatLayout(AGroups, 0);
}

// Binds column names to the detail command, so cells read its current row as the fetches move it.
void TrepOrdQuotations::DoInitRequests() {
    TordHeaderDetailReport::DoInitRequests();
    TkvcSQLCommand* command = DetailCMD();
    for (const char* name : ordrqQuotationFields)
        (void)TvqDBRequest::Create(this, name, command);
    (void)TvqDBKeyRequest::Create(this, "OrdCur", command, static_cast<const TKeyArray&>(CurrenciesArr));
    // These columns hold element ids, looked up in StockElementsArr; a plain request would print
    // the bare id.
    for (const char* name : {"Unity", "Variety"})
        (void)TvqDBKeyRequest::Create(this, name, command, static_cast<const TKeyArray&>(StockElementsArr));
}
