/*
 * Stores and queries the trips data of a logged-in session, from drivers and buses to order
 * schedules, vouchers and route prices. The document kind links booking and reporting: its revenue
 * account receives the trip's value in WriteTripVoucher and is also exposed as the option
 * "MnoAccRevenue", which the schedule's SQL reads to sum the money booked per journal. An order's
 * bus counts are one two-row array, parsed from text for display and unnested in SQL for the
 * schedule. The open agent is reachable through trsAgent() from DoOpen until it is closed or
 * destroyed, and the document kinds register themselves at load.
 */
#include "modules/trips/trsClasses.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/agent/vqaClassesWriter.h"

#include "core/users/vqClasses.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmInterfaces.h"
#include "framework/objects/prmStrings.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"

#include "base/commons/kvFields.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace {

// Holds the agent opened last, without owning it. It returns a reference to the pointer so that
// DoOpen, DoClose and the destructor can change it.
TtrsAgent*& OpenTrsAgent() {
    static TtrsAgent* agent = nullptr;
    return agent;
}

std::string Number(Int64 vID) {
    return std::to_string(vID);
}

// The text between the next opening brace from vFrom (the last one before a
// closing brace) and that closing brace; empty without a closing brace.
// vFrom moves past the closing brace.
std::string_view NextGroup(std::string_view vText, size_t& vFrom) {
    // For "{{3,5},{1,1}}" the first call moves start to 1 and then to 2, returns "3,5" and leaves
    // vFrom at 6. The second call starts there and returns "1,1". A closing brace with no opening
    // one before it is passed over.
    size_t start = std::string_view::npos;
    for (size_t i = vFrom; i < vText.size(); ++i) {
        if (vText[i] == '{') {
            start = i + 1;
        } else if (vText[i] == '}' && start != std::string_view::npos) {
            vFrom = i + 1;
            // The result is a view into vText, so the text has to outlive it.
            return vText.substr(start, i - start);
        }
    }
    // Moving to the end makes a further call come back empty as well, instead of scanning the same
    // rest again.
    vFrom = vText.size();
    return {};
}

// A missing part and one that is not a number both give 0. A count list shorter than the type list
// therefore yields zero counts, which FillTripBuses skips.
Integer PartAsInteger(const std::vector<std::string>& vParts, size_t vIndex) {
    return vIndex < vParts.size() ? rtl::StrToIntDef(vParts[vIndex], 0) : 0;
}

} // namespace

namespace trsClasses {

// Null while no trips agent is open.
TtrsAgent* trsAgent() {
    return OpenTrsAgent();
}

// Uses the type as the index into vArr, which the caller has to size and clear: other entries keep
// their values. "{{3,5},{1,1}}" with six entries sets entries 3 and 5 to 1, and with five entries
// type 5 is dropped. If a type appears twice, its last nonzero count stays.
void FillTripBuses(const std::string& vStr, std::vector<Integer>& vArr) {
    if (vStr.empty()) return;
    size_t from = 0;
    // Both calls advance the same position, so the order matters: the first group is the types and
    // the second the counts.
    const std::string_view types = NextGroup(vStr, from);
    const std::string_view counts = NextGroup(vStr, from);
    if (types.empty() || counts.empty()) return;
    const std::vector<std::string> typeParts = TStrSplitter(types, u',').AsArray();
    const std::vector<std::string> countParts = TStrSplitter(counts, u',').AsArray();
    for (size_t i = 0; i < typeParts.size(); ++i) {
        const Integer type = PartAsInteger(typeParts, i);
        const Integer count = PartAsInteger(countParts, i);
        // A negative type names no entry: it is skipped like one past the end.
        if (type > 0 && count != 0 && size_t(type) < vArr.size()) vArr[size_t(type)] = count;
    }
}

// Lists the types in index order, not in the order of the text: "{{5,3},{1,2}}" gives type 3 with
// [2] first and then type 5 with [1].
std::string GetTripBuses(const std::string& vStr, const TKeyArray& vBusTypes) {
    // Both arrays have the same size, so one index serves the name and the count below.
    std::vector<Integer> counts(vBusTypes.size(), 0);
    FillTripBuses(vStr, counts);
    std::string text;
    for (size_t i = 0; i < vBusTypes.size(); ++i) {
        if (!vBusTypes[i].HasHit() || counts[i] == 0) continue;
        if (!text.empty()) text += ", ";
        text += vBusTypes[i].Name + " [" + std::to_string(counts[i]) + "]";
    }
    return text;
}

} // namespace trsClasses

// ---- the agent ----------------------------------------------------------------------------------

TtrsAgent::~TtrsAgent() {
    // Covers an agent destroyed without DoClose. The comparison matters when another agent has
    // been opened since: clearing without it would hide the one still in use.
    if (OpenTrsAgent() == this) OpenTrsAgent() = nullptr;
}

// Publishes the agent only after the base has opened, so an exception from the base leaves the
// earlier pointer in place.
void TtrsAgent::DoOpen(TvqeSession* vSession) {
    TvqeAgent::DoOpen(vSession);
    OpenTrsAgent() = this;
}

void TtrsAgent::DoClose(TvqeSession* vSession) {
    TvqeAgent::DoClose(vSession);
    if (OpenTrsAgent() == this) OpenTrsAgent() = nullptr;
}

// Runs one statement in a transaction of its own. True means that the statement ran, not that a
// row matched: failures leave as exceptions. The text is executed as given, and the callers here
// put only integers into it.
bool TtrsAgent::WriteRow(const std::string& vSQL) {
    std::unique_ptr<TkvcSQLCommand> command = CreateCMD();
    StartTransaction();
    try {
        command->SetSQLText(vSQL);
        command->Execute();
        CommitTransaction();
    } catch (...) {
        // The rollback comes before the rethrow so that the caller does not get the error with the
        // transaction still open.
        RollbackTransaction();
        throw;
    }
    return true;
}

// Asks the accounts agent when the session has one and the table otherwise. In the query, a null
// flag and an account that does not exist both count as not a book account.
bool TtrsAgent::IsBookAccount(Integer vAcc) const {
    if (TAccAgent* accounts = Session()->Agents().Find<TAccAgent>()) return accounts->LookupAccIsBook(vAcc);
    std::unique_ptr<TkvcSQLCommand> command = CreateCMD();
    command->SetSQLText("select coalesce(\"ElmIsBook\", false) as \"IsBook\" from \"Accounts\" where \"ElmID\" = " +
                        Number(vAcc));
    return command->Execute(true) && !command->Done() && kvFields::ReadAsBoolean(command->Field("IsBook"));
}

// A driver's id is the id of its account. Zero and book accounts are refused with false before
// anything is written.
bool TtrsAgent::InsertDriver(Integer vAcc) {
    if (vAcc == 0 || IsBookAccount(vAcc)) return false;
    return WriteRow("insert into \"Drivers\" (\"DrvID\") values (" + Number(vAcc) + ")");
}

bool TtrsAgent::RemoveDriver(Integer vID) {
    return vID != 0 && WriteRow("delete from \"Drivers\" where \"DrvID\" = " + Number(vID));
}

// Unlike InsertDriver, this checks only for 0. The id is that of a sub-account, the table from
// which EnumTripBusses reads the bus names.
bool TtrsAgent::InsertBus(Integer vSba) {
    return vSba != 0 && WriteRow("insert into \"Buses\" (\"BusID\") values (" + Number(vSba) + ")");
}

bool TtrsAgent::RemoveBus(Integer vID) {
    return vID != 0 && WriteRow("delete from \"Buses\" where \"BusID\" = " + Number(vID));
}

// Deletes no voucher: it sets the link of the buses paid by it back to 0. Zero is refused because
// it is the value for no payment, and the update would then rewrite all unlinked rows.
bool TtrsAgent::DeletePayVoucher(Int64 vPayID) {
    return vPayID != 0 &&
           WriteRow("update \"TptmBuses\" set \"TptmbPayID\" = 0 where \"TptmbPayID\" = " + Number(vPayID));
}

// Returns -1 for an order without legs, so the highest number plus one gives 0, the number of a
// first leg.
Integer TtrsAgent::MaxTripItemsNumber(Int64 vID) const {
    if (vID == 0) return -1;
    std::unique_ptr<TkvcSQLCommand> command = CreateCMD();
    command->SetSQLText("select max(\"TptmNumber\") as \"MaxNumber\" from \"TpoItems\" where \"TptmMaster\" = " +
                        Number(vID));
    if (!command->Execute(true) || command->Done()) return -1;
    const TkvcField* highest = command->Field("MaxNumber");
    // An aggregate without rows still returns one row, holding null, so the Done() check above
    // does not catch an order without legs.
    return highest == nullptr || highest->GetIsNull() ? -1 : kvFields::ReadAsInteger(highest);
}

// Pairs each bus name with the id of its TptmBuses row, not with the id of the bus. The left join
// keeps a row whose bus has no sub-account.
std::unique_ptr<TStringList> TtrsAgent::EnumTripBusses(Int64 vID) const {
    auto list = std::make_unique<TStringList>();
    if (vID == 0) return list;
    std::unique_ptr<TkvcSQLCommand> command = CreateCMD();
    command->SetSQLText("select b.\"TptmbID\", s.\"ElmName\" from \"TptmBuses\" b left join \"SubAccounts\" s on "
                        "s.\"ElmID\" = b.\"TptmbBus\" where b.\"TptmbMaster\" = " +
                        Number(vID) + " order by b.\"TptmbID\"");
    // The object slot carries the row id cast to a pointer. It points to nothing and must only be
    // cast back to an integer, never dereferenced or deleted.
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next())
        list->AddObject(kvFields::ReadAsString(command->Field("ElmName")),
                        reinterpret_cast<TObject*>(static_cast<intptr_t>(kvFields::ReadAsInt64(command->Field("TptmbID")))));
    return list;
}

// ---- the schedule and the activation voucher ------------------------------------------------

namespace {

// The legs with one row per position of their order's bus counts, of the
// day of vDate (every day for 0).
TSQLText TripLegsWith(TDateTime vDate) {
    // The filter is on the leg's date, not the order's, so an order of several days shows only the
    // legs of the chosen day.
    TSQLGather legs;
    legs.FilterDateTime("TptmDate", vDate, vDate);
    // The two unnest calls run side by side, so '{{3,5},{1,1}}' turns each leg into the rows (3,
    // 1) and (5, 1). A leg whose order has no bus counts gives no row.
    TSQLText text = TSQLText("\"TptmCTE\" as (") + TSQLText("\rselect \"TripOrders\".*, \"TpoItems\".*") +
                    TSQLText("\r,unnest(\"TpoBuses\"[1:1]) \"TpoType\"") +
                    TSQLText("\r,unnest(\"TpoBuses\"[2:2]) \"TpoCount\"") + TSQLText("\rfrom \"TpoItems\"") +
                    TSQLText("\rinner join \"TripOrders\" on \"TpoID\" = \"TptmMaster\"");
    if (!legs.Where.str().empty()) text = text + TSQLText("\rwhere ") + legs.Where;
    return text + TSQLText("\r)");
}

// Per journal, the voucher lines booked on the revenue account of the
// order's document kind.
TSQLText BookedMoneySelect() {
    // Grouping by journal leaves one row per journal, so joining the result to the schedule does
    // not multiply the leg rows.
    TSQLGather booked("VouItems");
    booked.RegisterFieldGroupBy(TSQLName("VouJournal"));
    booked.RegisterField(TSQLText("sum(\"ItmDebit\") \"Debit\""), {});
    booked.RegisterField(TSQLText("sum(\"ItmCredit\") \"Credit\""), {});
    booked.RegisterJoin("Vouchers", "VouID", "ItmMaster", jtLeft);
    // The order is found through the voucher's journal and supplies the document kind for the next
    // join. That join is an inner one, so vouchers whose journal has no order drop out.
    booked.RegisterJoin("TripOrders", "TpoJournal", "VouJournal", jtLeft);
    // The kinds' table: the firm's viewMuniments carries no MunData.
    booked.RegisterJoin(TSQLText("inner join \"Muniments\" on \"MunID\" = \"TpoMuniment\" and "
                                 "cast(\"MunData\"->'Options'->>'MnoAccRevenue' as integer) = \"ItmAccount\""));
    return booked.MakeSelectSQL();
}

// A missing parameter set or "Date" gives the zero date, for which TripLegsWith sets no day
// filter.
TDateTime ScheduleDate(const IMiscParams* vParams) {
    const IParamItem* item = vParams == nullptr ? nullptr : vParams->ItemOfName("Date");
    return item == nullptr ? TDateTime() : item->GetAsDateTime();
}

} // namespace

// Takes vRate percent of the value less the expense: for 1234.5678, 100 and 10 that is 113.45678,
// rounded to 113.4568. Dividing by Scale removes the second factor's scale, and by 100 the
// percent. The 128-bit product is needed because 99999999999.9999 at a rate of 10 is about 1e20 in
// raw units, beyond 64 bits. An expense above the value gives a negative result.
Currency trsClasses::Commission(Currency Value, Currency vExpense, Currency vRate) {
    const __int128 base = static_cast<__int128>(Value.Raw()) - vExpense.Raw();
    return Currency::FromRaw(static_cast<int64_t>(
        rtl::DivideRoundingToEven(base * vRate.Raw(), static_cast<__int128>(Currency::Scale) * 100)));
}

// Returns one row per leg and bus type, ordered by the leg's time. Debit and Credit belong to the
// order's journal and are repeated on each of its rows, so adding them up over the rows counts
// them more than once. The left joins keep legs that have no booked money, which then show null.
TSQLGather TtrsAgent::GatherTripsSchedule(const IMiscParams* vParams) const {
    TSQLGather gather(TSQLName("TptmCTE"));
    gather.RegisterWithStatement(TripLegsWith(ScheduleDate(vParams)));
    gather.RegisterWithStatement(TSQLText("\"TripCTE\" as (") + BookedMoneySelect() + TSQLText(")"));
    gather.RegisterField(std::vector<TSQLName>{"TpoType", "TpoCount", "TptmfCount", "ElmName", "Debit", "Credit"});
    gather.RegisterJoin("Accounts", "ElmID", "TpoAccount", jtLeft);
    gather.RegisterJoin(TSQLText("left join \"TptmInfo\" on \"TptmfMaster\" = \"TptmMaster\" and \"TptmfNumber\" = "
                                 "\"TptmNumber\" and \"TptmfType\" = \"TpoType\""));
    gather.RegisterJoin(TSQLText("left join \"TripCTE\" on \"VouJournal\" = \"TpoJournal\""));
    gather.RegisterJoin(TSQLText("left join \"Journals\" on \"JurID\" = \"TpoJournal\""));
    gather.RegisterOrder(TSQLName("TptmDate"));
    return gather;
}

// Books up to three balanced pairs. With 1234.5678, expense 100 and rate 10, vAcc is credited
// 1234.5678 and debited 100 and 113.4568, which leaves 1021.1110. The opposite sides are the
// kind's revenue account, its expense account and the driver.
Int64 TtrsAgent::WriteTripVoucher(Int64 vID, Int64 vMaster, Int64 VouID, Integer vMun, Int64 vJur, Integer vAcc,
                                  Integer vDriver, Integer vBus, TDateTime vDate, Currency Value, Currency vExpense,
                                  Currency vCommissionRate) {
    // The cast gives null both for an unknown id and for a kind that is not a trip order, and both
    // end in the exception below.
    const auto* kind = dynamic_cast<const TTripOrderMuniment*>(Session()->Muniments().GetMunItem(vMun));
    if (kind == nullptr)
        throw Exception(rtl::Format("Cannot write the trip voucher: no document kind %d", {FormatArg(vMun)}));
    if (kind->AccRevenue() == 0) throw Exception(rtl::Format("AccRevenue = 0 [%s]", {FormatArg(kind->Name())}));
    // The expense account is required even when vExpense is 0, so an incomplete kind is refused
    // before anything is registered.
    if (kind->AccExpense() == 0) throw Exception(rtl::Format("AccExpense = 0 [%s]", {FormatArg(kind->Name())}));

    TVouWriter writer;
    writer.SetAccount(vAcc);
    writer.SetDate(vDate);
    writer.SetMuniment(vMun);
    writer.SetJournal(vJur);
    writer.SetRefID(vID);
    TCurrencyInfo base;
    if (const TAccAgent* accounts = Session()->Agents().Find<TAccAgent>()) base = accounts->BaseCur();
    const std::string master = " [" + Number(vMaster) + "]";
    // One line as a debit on vDebit, then the same turned round on vCredit.
    auto pair = [&](Currency vValue, Integer vDebit, Integer vCredit, const std::string& vNote) {
        TItmBand band = writer.RegisterBand(vValue, Currency(), vDebit, 0, vBus, 0, vDate, base.ID, base.Equ,
                                            Currency(), Currency(), "", vNote, false);
        if (band.Account == 0) return; // a zero amount registers nothing
        // The registered band is reused for the other side, so amount, date, currency and note are
        // the same on both lines and the pair balances.
        band.Account = vCredit;
        band.SwapDebitCredit();
        writer.RegisterBand(band);
    };
    if (Value != Currency()) pair(Value, kind->AccRevenue(), vAcc, kind->Name() + master);
    if (vExpense != Currency()) {
        // Called before the pair is registered, so that its lines do not share the face of the
        // value's pair.
        writer.IncFace();
        pair(vExpense, vAcc, kind->AccExpense(), prmLangs::_("مصروف") + " " + kind->Name() + master);
    }
    // A commission needs both a value and a rate. An expense alone does not produce one, although
    // it lowers the base.
    if (Value != Currency() && vCommissionRate != Currency()) {
        writer.IncFace();
        pair(trsClasses::Commission(Value, vExpense, vCommissionRate), vAcc, vDriver,
             prmLangs::_("عمولة") + " " + kind->Name() + master);
    }
    // With no lines and no earlier voucher there is nothing to store. An existing voucher still
    // goes to Write, because returning here would leave its old lines booked.
    if (writer.Count() == 0 && VouID == 0) return 0;
    StartTransaction();
    try {
        const Int64 id = writer.Write(*Transaction(), VouID);
        CommitTransaction();
        return id;
    } catch (...) {
        RollbackTransaction();
        throw;
    }
}

// ---- the route price list ------------------------------------------------------------------------

TtrsPrices::TtrsPrices(const TvqeAgent& vAgent) : FAgent(vAgent) {
    // The list loads its prices at construction and keeps a reference to the agent, which
    // therefore has to outlive it.
    Reload();
}

void TtrsPrices::Reload() {
    std::unique_ptr<TkvcSQLCommand> command = FAgent.CreateCMD();
    // Regions is joined twice, once for each end of the route. The left joins keep a price whose
    // region or bus type has no name row.
    command->SetSQLText("select \"TppFrom\", \"TppTo\", \"TppBusType\", \"TppValue\", a.\"ElmName\" \"FromRgnName\", "
                        "b.\"ElmName\" \"ToRgnName\", \"BstName\" from \"TripPrices\" "
                        "left join \"Regions\" a on a.\"ElmID\" = \"TppFrom\" "
                        "left join \"Regions\" b on b.\"ElmID\" = \"TppTo\" "
                        "left join \"BusTypes\" on \"BstID\" = \"TppBusType\"");
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        auto item = std::make_unique<TtrsPriceItem>();
        item->FromRgn = kvFields::ReadAsInteger(command->Field("TppFrom"));
        item->ToRgn = kvFields::ReadAsInteger(command->Field("TppTo"));
        item->BusType = kvFields::ReadAsInteger(command->Field("TppBusType"));
        item->FromRgnName = kvFields::ReadAsString(command->Field("FromRgnName"));
        item->ToRgnName = kvFields::ReadAsString(command->Field("ToRgnName"));
        item->BusTypeName = kvFields::ReadAsString(command->Field("BstName"));
        item->Value = kvFields::ReadAsCurrency(command->Field("TppValue"));
        Add(std::move(item));
    }
}

// A price holds in both directions: an entry from 1 to 2 also answers a search from 2 to 1. The
// first match in the list is returned, and null if there is none. The entry still belongs to the
// list.
const TtrsPriceItem* TtrsPrices::Find(Integer vFrom, Integer vTo, Integer vType) const {
    for (Int64 i = 0; i < Count(); ++i) {
        const TtrsPriceItem* item = Items(i);
        if (item->BusType != vType) continue;
        if ((item->FromRgn == vFrom && item->ToRgn == vTo) || (item->FromRgn == vTo && item->ToRgn == vFrom))
            return item;
    }
    return nullptr;
}

// Returns 0 for a route without a price, the same as for a price of 0. Find tells the two apart.
Currency TtrsPrices::GetPrice(Integer vFrom, Integer vTo, Integer vType) const {
    const TtrsPriceItem* item = Find(vFrom, vTo, vType);
    return item == nullptr ? Currency() : item->Value;
}

// ---- document kinds -----------------------------------------------------------------------------

const TPropTable TTripOrderMuniment::Props{
    "TTripOrderMuniment",
    &TvqeMunimentItem::Props,
    {rtl::MakeProp("AccRevenue", &TTripOrderMuniment::AccRevenue, &TTripOrderMuniment::SetAccRevenue),
     rtl::MakeProp("AccExpense", &TTripOrderMuniment::AccExpense, &TTripOrderMuniment::SetAccExpense),
     rtl::MakeProp("AccCash", &TTripOrderMuniment::AccCash, &TTripOrderMuniment::SetAccCash),
     rtl::MakeProp("AccTax", &TTripOrderMuniment::AccTax, &TTripOrderMuniment::SetAccTax),
     rtl::MakeProp("TaxRate", &TTripOrderMuniment::TaxRate, &TTripOrderMuniment::SetTaxRate),
     rtl::MakeProp("DefCur", &TTripOrderMuniment::DefCur, &TTripOrderMuniment::SetDefCur)},
    {}};

const TPropTable TTripsPayMuniment::Props{
    "TTripsPayMuniment",
    &TvqeMunimentItem::Props,
    {rtl::MakeProp("AccCash", &TTripsPayMuniment::AccCash, &TTripsPayMuniment::SetAccCash),
     rtl::MakeProp("DefCur", &TTripsPayMuniment::DefCur, &TTripsPayMuniment::SetDefCur)},
    {}};

// The base fills the data first, so the values set here replace its own.
void TTripOrderMuniment::DoFillMunData(TMunData& vData) const {
    TvqeMunimentItem::DoFillMunData(vData);
    vData.Guid = "TripOrders";
    vData.Group = "Trips";
    vData.Table = "TripOrders";
    vData.BrowserGuid = "TripOrders";
    vData.ReportName = "repTripOrders";
}

void TTripOrderMuniment::DoEnumOptions(TMunOptions& vOptions) {
    TvqeMunimentItem::DoEnumOptions(vOptions);
    new TMunOption(vOptions, "MnoIsVoucher", true);
    new TMunOption(vOptions, "MnoIsTrip", true);
    // The schedule's SQL reads this option by name from MunData. Under another name the join would
    // match no kind, and the schedule would show no booked money.
    new TMunOption(vOptions, "MnoAccRevenue", AccRevenue());
    new TMunOption(vOptions, "MnoAccExpense", AccExpense());
    new TMunOption(vOptions, "MnoAccCash", AccCash());
}

// Sets no table or report name, so those fields keep what the base gave them.
void TTripsPayMuniment::DoFillMunData(TMunData& vData) const {
    TvqeMunimentItem::DoFillMunData(vData);
    vData.Guid = "TripPay";
    vData.Group = "Trips";
    vData.BrowserGuid = "TripsPay";
}

void TTripsPayMuniment::DoEnumOptions(TMunOptions& vOptions) {
    TvqeMunimentItem::DoEnumOptions(vOptions);
    new TMunOption(vOptions, "MnoIsVoucher", true);
    new TMunOption(vOptions, "MnoAccCash", AccCash());
}

namespace {

// The two kinds join the core's registries when the library loads, after
// their property tables.
struct TtrsClassesRegistrar {
    // Runs while static objects are initialized. Those of one source file are built in the order
    // of their definition, so the object has to stay below the two property tables it registers.
    TtrsClassesRegistrar() {
        rtl::RegisterPropTable(&TTripOrderMuniment::Props);
        rtl::RegisterPropTable(&TTripsPayMuniment::Props);
        vqeMuniments::RegisterMuniment<TTripOrderMuniment>();
        vqeMuniments::RegisterMuniment<TTripsPayMuniment>();
    }
} trsClassesRegistrar;

} // namespace
