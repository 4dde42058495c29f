// The order reports (unit ordReports): the report base, the orders list and
// the report names. The order lines are in ordReportsItems.cpp, the printed
// order in ordReportsPrint.cpp.

#include "modules/orders/reports/ordReports.h"

#include "modules/orders/records/ordClasses.h"
#include "modules/orders/records/ordClassesAgent.h"
#include "modules/orders/records/ordClassesParams.h"

#include "modules/stock/reports/stcReportsRows.h"
#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/agent/stcClassesBalances.h"
#include "modules/stock/agent/stcClassesMoney.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/agent/vqaClassesBalances.h"

#include "core/model/vqeClasses.h"
#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesOptions.h"
#include "framework/objects/prmClassesConnection.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrNodes.h"
#include "framework/sql/prmSQLUserFilters.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlUnicode.h"

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace {

const TpmrReportTable ordrOrdersTable("TrepOrders", &TpmrCustomReport::Table);

// The text of a firm option; "" when the option is not registered.
std::string ordrOptionText(const char* vName) {
    // A missing option manager counts like a missing option, so the caller gets "" in both cases.
    TprmOptionManager* options = prmEngines::OptionManager();
    TprmCustomOption* option = options != nullptr ? options->GetOption(vName) : nullptr;
    return option != nullptr ? option->AsString() : std::string();
}

// The bag's parameter as text, trimmed; "" when absent.
std::string ordrText(const IMiscParams* vParams, const char* vName) {
    // A null bag is treated as an empty one. FixupParams relies on this, as it reads _IsInternal
    // before it has checked the bag.
    const IParamItem* item = vParams != nullptr ? vParams->ItemOfName(vName) : nullptr;
    return item != nullptr ? rtl::Trim(item->GetAsString()) : std::string();
}

// False when the bag or the parameter is absent, so a flag read this way is off unless it was set.
bool ordrBool(const IMiscParams* vParams, const char* vName) {
    const IParamItem* item = vParams != nullptr ? vParams->ItemOfName(vName) : nullptr;
    return item != nullptr && item->GetAsBoolean();
}

// Absent reads as 0, so a caller can't tell a missing id from a stored 0.
Integer ordrInt(const IMiscParams* vParams, const char* vName) {
    const IParamItem* item = vParams != nullptr ? vParams->ItemOfName(vName) : nullptr;
    return item != nullptr ? item->GetAsInteger() : 0;
}

// A value of the QR cut to the 255 bytes its one-byte length holds, at a
// character boundary; vCut tells whether it was cut.
std::string ordrQRValue(std::string vValue, bool& vCut) {
    // Trimming comes before the length test, so outer blanks neither use up the 255 bytes nor
    // cause a cut.
    vValue = rtl::Trim(vValue);
    if (vValue.size() <= 255) return vValue;
    // vValue[length] is the first byte to be dropped. While it is a UTF-8 continuation byte
    // (10xxxxxx) the cut would split a character, so it moves back. With a two-byte character at
    // bytes 254 and 255, byte 255 is a continuation and byte 254 a lead byte, so 254 bytes are
    // kept.
    size_t length = 255;
    while (length > 0 && (static_cast<unsigned char>(vValue[length]) & 0xC0) == 0x80)
        --length;
    vValue.resize(length);
    // The flag is set here and never cleared, so one variable can gather the result of several
    // calls; the caller sets it to false first.
    vCut = true;
    return vValue;
}

// vValue / vRate to four decimals: exactly for a rate of four decimals.
Currency ordrDivide(Currency vValue, double vRate) {
    // The rate is rounded to Currency and turned back to see whether anything was lost. 3.75
    // survives and the division is done in Currency; 1.23456 does not, and goes through double
    // below. A zero rate also fails the test and would be divided by as a double, so callers
    // replace 0 by 1 beforehand.
    const Currency rate = Currency::FromDouble(vRate);
    if (rate.ToDouble() == vRate && rate != Currency()) return vValue / rate;
    return Currency::FromDouble(vValue.ToDouble() / vRate);
}

} // namespace

// ---- TordReport --------------------------------------------------------------------------------

void TordReport::FixupParams() {
    TstcReport::FixupParams();
    // The chosen warehouse is turned into an array text after the base has run, so this value is
    // the one that stays in the bag. Without an OrdWarehouse parameter the array is made for 0.
    if (IMiscParams* params = Params())
        params->GetParam("WarehousesArr")->SetAsString(stcClasses::WhrArrayAgg(ordrInt(params, "OrdWarehouse")));
}

void TordReport::DoGatherReportParams() {
    TstcReport::DoGatherReportParams();
    SetParam("FromDeliverDate", prmFromDeliverDate);
    SetParam("ToDeliverDate", prmToDeliverDate);
}

// Turns the descriptor filters on orders and on order lines into two id lists, kept in the members
// and also written to the bag, so readers of either find the same text. The descriptors carry the
// guids Bills and BilItems, although the ids are those of Orders and OrdItems.
void TordReport::DoInitDscFilters(TvqeDescriptorsList& vDscList, const TvqlDSCDataList& vDscFilters) {
    TstcReport::DoInitDscFilters(vDscList, vDscFilters);
    prmDscOrdFilter = EnumDscIDs(vDscFilters, {"Bills"}, 0, false, "Orders");
    prmDscOtmFilter = EnumDscIDs(vDscFilters, {"BilItems"}, 0, true, "OrdItems");
    if (IMiscParams* params = Params()) {
        params->GetParam("DscOrdFilter")->SetAsString(prmDscOrdFilter);
        params->GetParam("DscOtmFilter")->SetAsString(prmDscOtmFilter);
    }
}

void TordReport::DoSendEvent(TkvrCell* Cell) {
    // Cells of the Materials chain are dealt with here and never reach the base, even when their
    // id is unusable.
    if (Cell != nullptr && Cell->Layout() != nullptr && Cell->Layout()->Chain() == "Materials") {
        const Int64 id = Cell->DataID();
        // DataID is 64-bit but ShowInfo takes an Integer. The range is tested before the cast,
        // because a larger id would otherwise be narrowed into the id of some other material.
        if (id > 0 && id <= std::numeric_limits<Integer>::max()) TordAgent::ShowInfo(static_cast<Integer>(id));
        return;
    }
    TstcReport::DoSendEvent(Cell);
}

// ---- the payment state -------------------------------------------------------------------------

TordPayData TordPayData::From(double vEqu, Currency vDebit, Currency vCredit, Currency vDiscount, Currency vJurDebit,
                              Currency vJurCredit) {
    TordPayData data;
    // A zero rate becomes 1, which keeps the divisions below defined and leaves the amounts
    // unchanged.
    data.Equ = vEqu == 0 ? 1.0 : vEqu;
    data.Total = vDebit - vCredit;
    data.Discount = vDiscount;
    data.CurTotal = ordrDivide(data.Total, data.Equ);
    // Something counts as paid only when both journal sides hold an amount; the smaller one is the
    // part that has been matched. With either side at zero, Paid keeps its initial value.
    if (vJurDebit != Currency() && vJurCredit != Currency()) {
        data.Paid = ordrDivide(std::min(vJurDebit, vJurCredit), data.Equ);
        data.Paid -= vDiscount.Abs();
        // The discount can exceed the matched part: 5 matched less a discount of 8 gives -3, which
        // is stored as 0. The order then counts as not paid.
        if (data.Paid < Currency()) data.Paid = Currency();
    }
    // The sign tells the direction: positive while the journal debit is larger, negative once the
    // credit exceeds it. Remain drops the sign for the payment tests, and the OrdRemain cell shows
    // the signed figure.
    data.SignedRemain = ordrDivide(vJurDebit - vJurCredit, data.Equ);
    data.Remain = data.SignedRemain.Abs();
    return data;
}

// ---- TrepOrders: parameters --------------------------------------------------------------------

TkvcField* TrepOrders::Field(const char* vName) const {
    return stcReports::RowField(*this, vName);
}

bool TrepOrders::HasRow() const {
    return stcReports::HasRow(*this);
}

Currency TrepOrders::MoneyOf(const char* vName) const {
    return kvFields::ReadAsCurrency(Field(vName));
}

Int64 TrepOrders::Int64Of(const char* vName) const {
    return kvFields::ReadAsInt64(Field(vName));
}

Integer TrepOrders::IntOf(const char* vName) const {
    return kvFields::ReadAsInteger(Field(vName));
}

TkvrProfilerClass TrepOrders::DoGetProfilerClass() const {
    return kvrClasses::ProfilerClassOf<TstcPrintDesignProfiler>();
}

// Prepares the bag in two steps around the base call. For an internal run the order's materials
// and account are put in first, so the base already finds them; the warehouses and the OrdID
// fallback follow once the base is done.
void TrepOrders::FixupParams() {
    IMiscParams* params = Params();
    const bool internal = ordrBool(params, "_IsInternal");
    if (internal && params != nullptr) {
        std::string text = ordrText(params, "OrdID");
        // OrdID wins over _GID. Text that is empty or not a number gives id 0, and the two lookups
        // below are then made for 0.
        if (text.empty()) text = ordrText(params, "_GID");
        Int64 id = 0;
        if (!rtl::TryStrToInt64(text, id)) id = 0;
        params->GetParam("BilMaterialsArr")->SetAsString(ordClasses::OrdMatArrayAgg(id));
        if (const TordAgent* agent = ordClasses::ordAgent())
            params->GetParam("Account")->SetAsInteger(agent->LookupOrderAccount(id));
    }
    TCustomBillsReport::FixupParams();
    if (params == nullptr) return;
    // An internal run gets an empty warehouse array, whatever OrdWarehouse holds. Other runs get
    // the array of the chosen warehouse.
    params->GetParam("WarehousesArr")
        ->SetAsString(internal ? std::string() : stcClasses::WhrArrayAgg(ordrInt(params, "OrdWarehouse")));
    // Unlike the block above, this applies to all runs: an empty OrdID takes over _GID, so
    // DoGatherReportParams can pick the id up under one name.
    if (ordrText(params, "OrdID").empty()) params->GetParam("OrdID")->SetAsString(ordrText(params, "_GID"));
}

// These parameters act at different stages. HideDisabled changes the joins in MakeGather, while
// ShowNoValue, ShowPaid, ShowPartlyPaid and ShowNotPaid are tested on fetched rows in OrdAccepted,
// since the payment state is worked out only there.
void TrepOrders::DoGatherReportParams() {
    TCustomBillsReport::DoGatherReportParams();
    SetParam("ShowNoValue", prmShowNoValue, true);
    SetParam("ShowPaid", prmShowPaid, true);
    SetParam("ShowPartlyPaid", prmShowPartlyPaid, true);
    SetParam("ShowNotPaid", prmShowNotPaid, true);
    SetParam("ShowDelivered", prmShowDelivered, true);
    SetParam("ShowPartlyDelivered", prmShowPartlyDelivered, true);
    SetParam("ShowNotDelivered", prmShowNotDelivered, true);
    SetParam("HideDisabled", prmHideDisabled, false);
    SetParam("FromDeliverDate", prmFromDeliverDate);
    SetParam("ToDeliverDate", prmToDeliverDate);
    SetParam("DscOrdFilter", prmDscOrdFilter);
    SetParam("DscOtmFilter", prmDscOtmFilter);
    SetParam("OrdID", prmOrdID);
    SetParam("Number", prmNumber);
}

void TrepOrders::DoInitDscFilters(TvqeDescriptorsList& vDscList, const TvqlDSCDataList& vDscFilters) {
    TCustomBillsReport::DoInitDscFilters(vDscList, vDscFilters);
    prmDscOrdFilter = EnumDscIDs(vDscFilters, {"Bills"}, 0, false, "Orders");
    prmDscOtmFilter = EnumDscIDs(vDscFilters, {"BilItems"}, 0, true, "OrdItems");
    // The copy in the bag matters: GatherCommonFilters reads DscOrdFilter from the bag and not
    // from the member, so without this write the descriptor filter would not reach the statement.
    if (IMiscParams* params = Params()) {
        params->GetParam("DscOrdFilter")->SetAsString(prmDscOrdFilter);
        params->GetParam("DscOtmFilter")->SetAsString(prmDscOtmFilter);
    }
}

// Names the cached lists this report needs on top of the base's. A column that shows a name from a
// further list needs that list added here.
void TrepOrders::InitCache() {
    TCustomBillsReport::InitCache();
    InitCacheArrays(TvqeCacheItems{cciUsers, cciMuniments});
    InitCacheArrays(TvqaCacheItems{ccaCurrencies, ccaDealers, ccaBranches, ccaRegions, ccaSubAccounts});
    InitCacheArrays(TstcCacheItems{ccsWarehouses});
}

// Follows the same rule as TordReport::DoSendEvent, repeated because other events must go on to
// TCustomBillsReport here.
void TrepOrders::DoSendEvent(TkvrCell* Cell) {
    if (Cell != nullptr && Cell->Layout() != nullptr && Cell->Layout()->Chain() == "Materials") {
        const Int64 id = Cell->DataID();
        if (id > 0 && id <= std::numeric_limits<Integer>::max()) TordAgent::ShowInfo(static_cast<Integer>(id));
        return;
    }
    TCustomBillsReport::DoSendEvent(Cell);
}

// ---- TrepOrders: the statement -----------------------------------------------------------------

void TrepOrders::GatherOrdDescSQL(TvqaGather& vGather, const char* vIDColumn) {
    const TkvrLayoutList* used = DesignLayouts();
    TvqeDescriptorsList& list = DscList();
    for (Integer i = 0; i < list.Count(); ++i) {
        const TvqeDscItem& item = list.Items(i);
        // Descriptors without a layout in the design are left out, which spares a join for each.
        // With no design layouts at all, none is joined.
        if (used == nullptr || used->FindLayout(item.DscID, "Bills") == nullptr) continue;
        const std::string alias = "odsc" + std::to_string(item.DscID);
        // The guid and descriptor tests belong to the join condition, so an order that lacks the
        // descriptor stays in the list with a null text.
        vGather.RegisterJoin(TSQLText::Trusted("left join \"viewDscData\" " + alias + " on " + alias +
                                               ".\"DscdGuid\" = 'Orders' and " + alias + ".\"DscdID\" = \"" +
                                               vIDColumn + "\" and " + alias +
                                               ".\"DscdDescriptor\" = " + std::to_string(item.DscID)));
        // DoRequestDescriptor finds this column again through DscField with the layout's number
        // and guid, so both places must keep using that function for the name.
        vGather.RegisterField(TSQLText::Trusted(alias + ".\"DscdText\" as " + vqeClasses::DscField(item.DscID, "Bills", true)),
                              {});
    }
}

// Adds the row conditions to vGather. With vUserFilters false only the last two are considered,
// the one on ended orders and the one for limited users; the filters, accounts, journal and
// descriptor lists are passed over.
void TrepOrders::GatherCommonFilters(TvqaGather& vGather, bool vUserFilters) {
    TvqeSession* session = vqeSession();
    const bool connected = session != nullptr && session->Connected();
    const IMiscParams* params = Params();
    if (vUserFilters) {
        TvqlFilterDataList& filters = Filters();
        if (filters.Count() > 0) {
            struct TordrFilterColumn {
                const char* Column;
                const char* Name;
            };
            // Column is the SQL column and Name the entry in the filter list. OrdMuniment appears
            // twice in the second table, since it can be filtered both by group (MunGroup) and by
            // single value (Muniment).
            static const TordrFilterColumn before[] = {
                {"SesUser", "User"}, {"JurIsLocked", "JurLocked"}, {"JurMunNumber", "MunNumber"}, {"OrdDate", "Date"}};
            static const TordrFilterColumn after[] = {
                {"OrdBranch", "Branch"},     {"OrdSubAccount", "SubAccount"}, {"OrdAccDealer", "Dealer"},
                {"OrdCur", "Currency"},      {"OrdWarehouse", "Warehouse"},   {"OrdMuniment", "MunGroup"},
                {"OrdMuniment", "Muniment"}, {"OrdID", "IDs"},                {"OrdNote", "OrdNote"},
                {"OrdDoc", "OrdDoc"}};
            for (const TordrFilterColumn& item : before)
                stcReports::FilterSQL(vGather, filters, TSQLName(item.Column), item.Name);
            filters.FilterFromToDate(vGather, TSQLName("OrdDate"), "FromDate", "ToDate", false);
            filters.FilterFromToDate(vGather, TSQLName("OrdDeliverDate"), "FromDeliverDate", "ToDeliverDate", false);
            filters.FilterFromToDate(vGather, TSQLName("OrdEndDate"), "FromEndDate", "ToEndDate", false);
            for (const TordrFilterColumn& item : after)
                stcReports::FilterSQL(vGather, filters, TSQLName(item.Column), item.Name);
        }
        if (connected) session->FilterUserMuniments(TSQLName("OrdMuniment"), vGather);
        // An empty account list adds no condition, so it means no restriction and not "no
        // accounts". The ids travel as a bound array and are not written into the text.
        if (const std::string accounts = BilAccAgg(); !rtl::Trim(accounts).empty())
            vGather.FilterCustom(TSQLText("\"OrdAccount\" = any(") +
                                 vGather.BindIntArray(vqaClasses::ReadIntArray(accounts, "accounts")) + ")");
        const IParamItem* journal = params != nullptr ? params->ItemOfName("JurID") : nullptr;
        // Journal 0 means that none was chosen, just like an absent parameter.
        if (journal != nullptr && journal->GetAsInt64() != 0)
            vGather.FilterData(TSQLName("OrdJournal"), journal->GetAsInt64());
        if (const std::string accounts = ordrText(params, "DscAccFilter"); !accounts.empty())
            vGather.FilterCustom(TSQLText("\"OrdAccount\" = any(") +
                                 vGather.BindIntArray(vqaClasses::ReadIntArray(accounts, "DscAccFilter")) + ")");
        // Order ids are 64-bit, so this list is bound as a bigint array, where the account lists
        // above use an int array.
        if (const std::string orders = ordrText(params, "DscOrdFilter"); !orders.empty())
            vGather.FilterCustom(TSQLText("\"OrdID\" = any(") +
                                 vGather.BindBigintArray(vqaClasses::ReadIntArray(orders, "DscOrdFilter")) + ")");
    }
    // An order without an end date counts as still open, and one that ends today is still listed
    // because the comparison is >=.
    if (prmHideEnded) vGather.FilterCustom(TSQLText("(\"OrdEndDate\" is null or \"OrdEndDate\" >= current_date)"));
    // A user marked ShowLimited sees just the orders entered under that user's own id. SesUser
    // comes from the Sessions join, so a statement that uses these filters needs that join.
    if (connected)
        if (const TUserItem* user = session->LoginUser(); user != nullptr && user->ShowLimited)
            vGather.FilterData(TSQLName("SesUser"), user->ID);
}

// Builds the whole statement as a gather: fields, joins, filters, order. It reads the gathered
// parameters and the bag, so those must be ready before it is called. MakeSQL and Start both use
// it, which keeps the shown and the executed statement the same.
TvqaGather TrepOrders::MakeGather() {
    TvqaGather gather("Orders");
    // Orders is read a second time under other column names, so that the order named by OrdRefID
    // can supply OdfID and OdfMuniment. Without the new names, "OrdID" and "OrdMuniment" would be
    // ambiguous, as columns are written without a table.
    gather.RegisterWithStatement(
        TSQLText("\"OdfCTE\" as (select \"OrdID\" as \"OdfID\", \"OrdMuniment\" as \"OdfMuniment\" from \"Orders\")"));
    gather.RegisterField(std::vector<TSQLName>{
        "SesUser", "JurIsLocked", "JurElmDebit", "JurElmCredit", "OrdID", "OrdJournal", "OrdMuniment", "JurMunNumber",
        "OrdDate", "OrdEndDate", "OrdDeliverDate", "OrdAccount", "OrdBranch", "OrdToBranch", "OrdSubAccount",
        "OrdWarehouse", "OrdToWarehouse", "OrdNote", "OrdDoc", "OrdRefID", "OrdBill", "OrdCreateDate"});
    gather.RegisterField(std::vector<TSQLName>{"OrdCur", "OrdEqu", "OrdDiscountRate", "OrdDiscount", "OrdDebit",
                                               "OrdCredit", "OrdAccDealer", "OrdCount", "OrdRound"});
    gather.RegisterField(std::vector<TSQLName>{"OdfID", "OdfMuniment", "PrntCount", "OdnfTaxRates", "OdnfTaxValue"});
    gather.RegisterField(
        std::vector<TSQLName>{"EinvBarcode", "EinvNumber", "EinvRefNumbers", "EinvIsStandard", "EinvCreateDate"});
    // These are left joins so that an order lacking a reference, print total, info row or bill
    // still gives a row.
    gather.RegisterJoin(TSQLText("left join \"OdfCTE\" on \"OdfID\" = \"OrdRefID\""));
    gather.RegisterJoin(TSQLText("left join \"Sessions\" on \"SesID\" = \"OrdSession\""));
    gather.RegisterJoin(TSQLText("left join \"Journals\" on \"JurID\" = \"OrdJournal\""));
    // The PrntGuid test stands in the join. As a general condition it would drop orders that have
    // no print total.
    gather.RegisterJoin(TSQLText("left join \"PrintTotals\" on \"PrntGuid\" = 'Orders' and \"PrntRefID\" = \"OrdID\""));
    gather.RegisterJoin(TSQLText("left join \"OrdInfo\" on \"OdnfMaster\" = \"OrdID\""));
    gather.RegisterJoin(TSQLText("left join \"viewOrdBills\" on \"OdblOrder\" = \"OrdID\""));
    // The inner join removes orders in state -1, and also those that have no row in viewOrdStates.
    if (prmHideDisabled)
        gather.RegisterJoin(TSQLText("inner join \"viewOrdStates\" on \"OdstOrder\" = \"OrdID\" and \"OdstState\" <> %d"),
                            {-1});
    GatherOrdDescSQL(gather, "OrdID");
    GatherCommonFilters(gather, true);
    // OrdID settles the order among orders of the same date, so the listing is the same from run
    // to run.
    gather.RegisterOrder(std::vector<TSQLName>{"OrdDate", "OrdID"}, false);
    // Called last, when the fields, joins, filters and order above are already in the gather.
    DoMakeSQL(gather);
    return gather;
}

// Returns the text alone. To execute the statement the gather itself is needed too, because it
// holds the values to bind; Start therefore keeps it.
std::string TrepOrders::MakeSQL() {
    return MakeGather().MakeSelectSQL().str();
}

void TrepOrders::Start() {
    TCustomBillsReport::Start();
    // State of an earlier run is cleared before anything can fail, so the cells can't show the
    // previous run's server date or payment figures.
    FServerDate = 0;
    FPay = TordPayData();
    if (TvqeSession* session = vqeSession(); session != nullptr && session->Connected())
        FServerDate = session->ServerDate();
    const TvqaGather gather = MakeGather();
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr) throw Exception("Cannot run the report \"" + ClassName() + "\": not connected");
    // The text and the bound values must come from the same gather, and the binding has to follow
    // the text and precede Execute.
    command->SetSQLText(gather.MakeSelectSQL().str());
    gather.Bind(*command);
    BindDescParams(*command);
    (void)command->Execute(true);
    // On an empty result the user and account ids are left as they are. Otherwise they are taken
    // from the first row here, before DetailFetch sets them again for each accepted row.
    if (!HasRow()) return;
    SetUserID(IntOf("SesUser"));
    SetAccount(IntOf("OrdAccount"));
    SetSubAccount(IntOf("OrdSubAccount"));
}

// ---- TrepOrders: rows --------------------------------------------------------------------------

bool TrepOrders::OrdAccepted() {
    if (!HasRow()) {
        FPay = TordPayData();
        return false;
    }
    FPay = TordPayData::From(kvFields::ReadAsDouble(Field("OrdEqu")), MoneyOf("OrdDebit"), MoneyOf("OrdCredit"),
                             MoneyOf("OrdDiscount"), MoneyOf("JurElmDebit"), MoneyOf("JurElmCredit"));
    // The currency id is set separately, as From takes only the rate and the amounts.
    FPay.Cur = Int64Of("OrdCur");
    const Currency zero;
    const Currency value = FPay.Value();
    // With a value of 100, Paid 40 and Remain 60 the row passes under ShowPartlyPaid; with Remain
    // 0 it passes under ShowPaid. The cases can overlap: a row with a value but with both Paid and
    // Remain at zero passes under ShowPaid or ShowNotPaid.
    bool accepted = (prmShowNoValue && value == zero) || (prmShowPaid && value != zero && FPay.Remain == zero) ||
                    (prmShowPartlyPaid && value != zero && FPay.Paid != zero && FPay.Remain != zero) ||
                    (prmShowNotPaid && value != zero && FPay.Paid == zero);
    // Called for refused rows as well as accepted ones, with FPay already filled for the row.
    DoOrdAccepted(accepted);
    return accepted;
}

void TrepOrders::DetailFetch(TkvrFetch& Fetch) {
    if (!stcReports::NextRow(*this, Fetch)) return;
    // The payment test runs only for rows that the fetch has accepted so far. A row refused here
    // is marked to be skipped and returns before the ids are set, so user and account keep the
    // values of the last listed order.
    if (Fetch.Accepted() && !OrdAccepted()) {
        Fetch.AcceptMode = acmSkip;
        return;
    }
    SetUserID(IntOf("SesUser"));
    SetAccount(IntOf("OrdAccount"));
    SetSubAccount(IntOf("OrdSubAccount"));
    Fetch.ID = Int64Of("OrdID");
    pmrClasses::FillRowData(Fetch.Data, IntOf("OrdMuniment"), 0, 0, 0, clNone, clNone, false);
}

// ---- TrepOrders: cells -------------------------------------------------------------------------

std::string TrepOrders::OrdQRText() {
    if (!HasRow()) return {};
    // An absent or null creation date gives an empty value, which still holds the third place.
    const TkvcField* created = Field("OrdCreateDate");
    const std::string date = created != nullptr && !created->GetIsNull()
                                 ? rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss", kvFields::ReadAsDateTime(created))
                                 : std::string();
    // The order's tax: its lines' taxes where the statement reads them, else
    // the order's stored tax total.
    const TkvcField* lines = Field("OtxdValue");
    const Currency curTax = lines != nullptr ? kvFields::ReadAsCurrency(lines) : MoneyOf("OdnfTaxValue");
    // Both amounts in the base currency, as the total is: the tax, kept in
    // the order's currency, at the order's rate (0 taken as 1).
    const TkvcField* equField = Field("OrdEqu");
    const double equ = equField != nullptr && !equField->GetIsNull() ? kvFields::ReadAsDouble(equField) : 1.0;
    // A tax of 15 at a rate of 3.75 gives 56.25.
    const Currency tax = stcClasses::MoneyProduct(curTax, equ != 0 ? equ : 1.0);
    bool cut = false;
    const std::vector<std::string> values = {
        ordrQRValue(ordrOptionText("aoptCompanyName"), cut), ordrQRValue(ordrOptionText("aoptCompanyTaxNumber"), cut),
        ordrQRValue(date, cut), stcReports::QRAmount(MoneyOf("OrdDebit") - MoneyOf("OrdCredit")),
        stcReports::QRAmount(tax)};
    // Written once per QR, however many of the values were shortened, since they share one flag.
    if (cut)
        prmClasses::LogWrite("Order " + kvFields::ReadAsString(Field("OrdID")) +
                             ": a QR value longer than 255 bytes was cut to its first 255");
    return prmClasses::prmTextTLV(values);
}

void TrepOrders::DoRequestDescriptor(TkvrCell* Cell) {
    if (Cell != nullptr && Cell->Layout() != nullptr) {
        // The guid is compared in lower case, so the layout may spell it in any case. Layouts with
        // another guid are left to the base.
        const std::string guid = rtl::LowerCase(Cell->Layout()->Guid());
        if (guid == "bills" || guid == "bilitems") {
            const std::string column = vqeClasses::DscField(Cell->Layout()->Number(), Cell->Layout()->Guid(), false);
            Cell->SetAsString(kvFields::ReadAsString(Field(column.c_str())));
            return;
        }
    }
    TCustomBillsReport::DoRequestDescriptor(Cell);
}

// Registers the columns a design can use, each with the handler that fills its cell. Where the
// handler is nullptr, the value comes from the request of the same name made in DoInitRequests.
void TrepOrders::DoInitLayouts(TpmrGroups* AGroups) {
    TCustomBillsReport::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    RegisterAccLayout(AGroups, 0);
    RegisterSbaLayout(AGroups, 0);
    RegisterUserLayouts(AGroups, "Users");
    using kvrClasses::LayoutClassOf;
    const auto add = [&](const TkvrLayoutClass& vClass, const char* vName, TOnRequest vRequest) {
        stcReports::AddLayout(AGroups, "Orders", vClass, vName, std::move(vRequest));
    };
    const auto onRow = [this](std::function<void(TkvrCell*)> vFill) { return stcReports::OnRow(*this, std::move(vFill)); };
    // Only the pointer to the column name is captured, and it is used when a cell is filled, long
    // after this method has returned. Pass string literals, not the text of a temporary string.
    const auto textOf = [this, onRow](const char* vColumn) {
        return onRow([this, vColumn](TkvrCell* vCell) { vCell->SetAsString(kvFields::ReadAsString(Field(vColumn))); });
    };
    // The order's money as its row's payment state left it: a footer after
    // the order's lines still shows its order's figures.
    const auto orderMoney = [this](std::function<Currency()> vValue, bool vOrderCur) -> TOnRequest {
        // vValue is moved into the handler because the handler outlives this call; a captured
        // reference would dangle. FPay is read when the cell is filled, not at registration.
        return [this, vValue = std::move(vValue), vOrderCur](TkvrCell* vCell) {
            vCell->SetAsCurrency(vValue());
            // Only figures in the order's currency carry the currency id with them; OrdTotal and
            // OrdNet leave DataID alone.
            if (vOrderCur) vCell->SetDataID(FPay.Cur);
        };
    };
    const TkvrLayoutClass text = LayoutClassOf<TpmrTextLayout>();
    const TkvrLayoutClass date = LayoutClassOf<TpmrDateTimeLayout>();
    const TkvrLayoutClass money = LayoutClassOf<TpmrCurrencyLayout>();
    const TkvrLayoutClass data = LayoutClassOf<TpmrDataLayout>();
    const TkvrLayoutClass integer = LayoutClassOf<TpmrIntegerLayout>();
    const TkvrLayoutClass boolean = LayoutClassOf<TpmrBooleanLayout>();
    // Order ids are 64-bit: they show as text.
    add(text, "OrdID", textOf("OrdID"));
    add(data, "OrdMuniment", stcReports::KindName(*this, "OrdMuniment"));
    add(date, "OrdDate", nullptr);
    add(date, "OrdEndDate", nullptr);
    add(date, "OrdDeliverDate", nullptr);
    add(text, "OrdNote", nullptr);
    add(text, "OrdDoc", nullptr);
    add(data, "OrdWarehouse", stcReports::ElementName(*this, "OrdWarehouse"));
    add(data, "OrdToWarehouse", stcReports::ElementName(*this, "OrdToWarehouse"));
    add(data, "OrdBranch", stcReports::ElementName(*this, "OrdBranch"));
    add(data, "OrdToBranch", stcReports::ElementName(*this, "OrdToBranch"));
    add(boolean, "JurIsLocked", nullptr);
    add(text, "JurMunNumber", nullptr);
    add(text, "OrdCur", nullptr);
    add(money, "OrdEqu", nullptr);
    add(money, "OrdDiscountRate", nullptr);
    add(money, "OrdDiscount", nullptr);
    add(money, "OrdTotal", orderMoney([this] { return FPay.Total; }, false));
    add(money, "OrdCurTotal", orderMoney([this] { return FPay.CurTotal; }, true));
    add(money, "OrdNet", orderMoney([this] { return FPay.Total - FPay.Discount; }, false));
    add(money, "OrdPaid", orderMoney([this] { return FPay.Paid; }, true));
    // An overpaid order shows a negative figure: journal debit 375 and credit 450 at a rate of
    // 3.75 give -20.
    add(money, "OrdRemain", orderMoney([this] { return FPay.SignedRemain; }, true));
    // Age in calendar days. Both moments are cut to whole days first, so 45001.1 against 45000.9
    // gives 1, although only a fifth of a day lies between them.
    add(integer, "OrdAge", onRow([this](TkvrCell* vCell) {
            // Without a connected session Start leaves the date at 0, and the cell then stays
            // empty instead of showing a huge negative age.
            if (FServerDate == 0) return;
            vCell->SetAsInteger(
                static_cast<Integer>(std::trunc(FServerDate) - std::trunc(kvFields::ReadAsDateTime(Field("OrdDate")))));
        }));
    add(text, "OdfID", textOf("OdfID"));
    add(data, "OdfMuniment", stcReports::KindName(*this, "OdfMuniment"));
    add(text, "OrdAccDealer", stcReports::ElementName(*this, "OrdAccDealer"));
    add(integer, "OrdCount", nullptr);
    add(money, "OrdRound", nullptr);
    add(text, "OrdBill", textOf("OrdBill"));
    add(date, "OrdCreateDate", nullptr);
    // One more than the stored print count, so 2 in the row shows as 3.
    add(integer, "AplgCount", onRow([this](TkvrCell* vCell) { vCell->SetAsInteger(IntOf("PrntCount") + 1); }));
    add(text, "OdnfTaxRates", nullptr);
    add(money, "OdnfTaxValue", nullptr);
    add(text, "OrdQR", onRow([this](TkvrCell* vCell) { vCell->SetAsString(OrdQRText()); }));
    add(text, "BilEInvoiceQR", textOf("EinvBarcode"));
    add(text, "BilEInvoiceNumber", textOf("EinvNumber"));
    add(text, "BilEInvoiceRefNumber", textOf("EinvRefNumbers"));
    // A null date leaves the cell unset, so no zero date is shown for an order without an
    // e-invoice.
    add(date, "BilEInvoiceDate", onRow([this](TkvrCell* vCell) {
            if (const TkvcField* field = Field("EinvCreateDate"); field != nullptr && !field->GetIsNull())
                vCell->SetAsDateTime(kvFields::ReadAsDateTime(field));
        }));
    add(boolean, "BilEInvIsStandard",
        onRow([this](TkvrCell* vCell) { vCell->SetAsBoolean(kvFields::ReadAsBoolean(Field("EinvIsStandard"))); }));
    // Adds the layouts of the order descriptors under the guid Bills, the same guid
    // GatherOrdDescSQL looks for when it decides which ones to join.
    RegisterDescLayouts(AGroups, "Orders", "Bills", 0);
}

void TrepOrders::DoInitRequests() {
    TCustomBillsReport::DoInitRequests();
    TkvcSQLCommand* command = DetailCMD();
    // Each name must be both a column of the statement and a layout registered with a nullptr
    // handler. A new column of that sort has to be added here too, or nothing fills its cell.
    // OrdCur is handled apart below, as it is looked up by key in CurrenciesArr.
    for (const char* name : {"OrdDate", "OrdEndDate", "OrdDeliverDate", "OrdNote", "OrdDoc", "JurIsLocked",
                             "JurMunNumber", "OrdEqu", "OrdDiscountRate", "OrdDiscount", "OrdCount", "OrdRound",
                             "OrdCreateDate", "OdnfTaxRates", "OdnfTaxValue"})
        (void)TvqDBRequest::Create(this, name, command);
    (void)TvqDBKeyRequest::Create(this, "OrdCur", command, static_cast<const TKeyArray&>(CurrenciesArr));
}

// ---- the report names --------------------------------------------------------------------------

namespace {

// Built on first use, so it does not depend on the order in which static objects of other units
// are set up.
const std::map<std::string, TvqReportClass>& ordrReports() {
    static const std::map<std::string, TvqReportClass> reports = {
        {"repOrders", TvqReportClass::Of<TrepOrders>()},
        {"repOrdItems", TvqReportClass::Of<TrepOrdItems>()},
        {"repOrdPrint", TvqReportClass::Of<TrepOrdPrint>()},
        {"repOrdReviews", TvqReportClass::Of<TrepOrdReviews>()},
        {"repOrdMaterials", TvqReportClass::Of<TrepOrdMaterials>()},
        {"repOrdBalances", TvqReportClass::Of<TrepOrdBalances>()},
        {"repOrdMatWhrLimits", TvqReportClass::Of<TrepOrdMatWhrLimits>()},
        {"repOrdProdQnt", TvqReportClass::Of<TrepOrdProdQnt>()},
        {"repOtmMovement", TvqReportClass::Of<TrepOtmMovement>()},
        {"repOrdDayLimits", TvqReportClass::Of<TrepOrdDayLimits>()},
        {"repOrdProdDictates", TvqReportClass::Of<TrepOrdProdDictates>()},
        {"repOtmTaxes", TvqReportClass::Of<TrepOtmTaxes>()},
        {"repOrdAccMats", TvqReportClass::Of<TrepOrdAccMats>()},
        {"repOrdQuotations", TvqReportClass::Of<TrepOrdQuotations>()},
    };
    return reports;
}

} // namespace

// The name must match exactly, including case. An unknown name gives a default-constructed
// TvqReportClass and throws nothing.
TvqReportClass ordReports::FindReport(const std::string& vName) {
    const auto& reports = ordrReports();
    const auto found = reports.find(vName);
    return found != reports.end() ? found->second : TvqReportClass();
}

// Holds the same fourteen names as the map, but in this fixed order, where the map would give them
// sorted. A new report has to be entered in both, or it is either listed and not found or found
// and not listed.
const std::vector<std::string>& ordReports::ReportNames() {
    static const std::vector<std::string> names = {"repOrders",      "repOrdItems",        "repOrdPrint",
                                                   "repOrdReviews",  "repOrdMaterials",    "repOrdBalances",
                                                   "repOrdMatWhrLimits", "repOrdProdQnt", "repOtmMovement",
                                                   "repOrdDayLimits", "repOrdProdDictates", "repOtmTaxes",
                                                   "repOrdAccMats", "repOrdQuotations"};
    return names;
}
