/*
 * Builds two printouts of service bills: a report of bills with their expense lines under them,
 * and a section that merges an account's bills into the statement of account. Both gather an SQL
 * statement and walk its cursor, and most cells read the row the cursor stands on, so moving the
 * cursor changes what they show. The report runs one statement for all its bills, its header and
 * detail fetches sharing the cursor; the section prepares its statement once and runs it again for
 * each account it is given. The money functions convert by the bill's rate, for the report's cells
 * and its running total.
 */
#include "modules/services/srvReports.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/grids/vqaGridsPayGroups.h"

#include "core/model/vqeClasses.h"
#include "core/model/vqeFilters.h"
#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/reports/pmrNodes.h"
#include "framework/sql/prmSQL.h"
#include "framework/sql/prmSQLUserFilters.h"

#include "base/commons/UniDates.h"
#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlUnicode.h"

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace {

const TpmrReportTable srvrServicesTable("TrepServices", &TpmrCustomReport::Table);
const TpmrReportTable srvrSrvBillTable("TrepSrvBill", &TpmrCustomReport::Table);

// A rate of 0, a negative one, NaN or infinity counts as 1, so the amount is taken as it stands; a
// rate of 0.25 is kept. NaN needs no test of its own, since comparing it with 0 is already false.
double srvrRate(double vEqu) {
    return vEqu > 0 && std::isfinite(vEqu) ? vEqu : 1.0;
}

// The id of the base currency, the data of base-currency cells; 0 without
// an accounting agent.
Integer srvrBaseCur() {
    const TAccAgent* agent = vqaClasses::AccAgent();
    return agent != nullptr ? agent->BaseCur().ID : 0;
}

// Null both when there is no statement and when its rows are used up, so the Field methods built
// on this never reach for a column of a row that is gone.
TkvcField* srvrField(const TkvcSQLCommand* vCommand, const char* vName) {
    return vCommand != nullptr && !vCommand->Done() ? vCommand->Field(vName) : nullptr;
}

// The user's filter rows on the columns of service bills, in the report's
// order; each name's rows in one "or" group.
struct TsrvrFilterColumn {
    // The column the condition falls on; Name is what the user's filter rows are called. The two
    // differ: "Dealer" rows, for one, act on SbilAccDealer.
    const char* Column;
    const char* Name;
};

// Some columns here are not the bill's own, such as SesUser and JurMunNumber, so the gather has to
// join Sessions and Journals, as MakeGather does; without those joins the statement would name
// unknown columns.
void srvrApplyFilters(TSQLGather& vGather, const TCustomSQLFilters& vFilters) {
    static const TsrvrFilterColumn before[] = {
        {"SesUser", "User"}, {"JurIsLocked", "JurLocked"}, {"JurMunNumber", "MunNumber"}, {"SbilDate", "Date"}};
    // "MunGroup" and "Muniment" act on the same column but stay two entries, so the rows of each
    // name keep a group of their own.
    static const TsrvrFilterColumn after[] = {{"SbilMuniment", "MunGroup"},
                                              {"SbilMuniment", "Muniment"},
                                              {"SbilSubAccount", "SubAccount"},
                                              {"SbilBranch", "Branch"},
                                              {"SbilCur", "Currency"},
                                              {"SbilAccDealer", "Dealer"},
                                              {"SbilID", "IDs"},
                                              {"SbilNote", "SbilNote"},
                                              {"SbilDoc", "SbilDoc"}};
    for (const TsrvrFilterColumn& item : before)
        vFilters.FilterSQL(vGather, TSQLName(item.Column), item.Name);
    vFilters.FilterFromToDate(vGather, TSQLName("SbilDate"), "FromDate", "ToDate", false);
    for (const TsrvrFilterColumn& item : after)
        vFilters.FilterSQL(vGather, TSQLName(item.Column), item.Name);
}

} // namespace

// ============================================================================
// Money of a bill row
// ============================================================================

namespace srvReports {

// The smaller side of the journal amounts is what has been settled: debit 300 and credit 120 give
// 120, then converted at the bill's rate. Swapping the sides gives the same, so bills of either
// direction need no case of their own.
Currency BillPaid(Currency vDebit, Currency vCredit, double vEqu) {
    // A side still at zero means nothing is settled. Without this return a negative amount facing
    // the zero would be the smaller one and come out as paid: 0 and -5 would give -5.
    if (vDebit == Currency() || vCredit == Currency()) return Currency();
    return vqaGridsPayGroups::LocalToCur(vDebit < vCredit ? vDebit : vCredit, srvrRate(vEqu));
}

// Debit less credit with the sign kept: before conversion, 300 and 120 leave 180, while 120 and
// 300 leave -180.
Currency BillRemain(Currency vDebit, Currency vCredit, double vEqu) {
    return vqaGridsPayGroups::LocalToCur(vDebit - vCredit, srvrRate(vEqu));
}

Currency BillToBase(Currency vValue, double vEqu) {
    const double rate = srvrRate(vEqu);
    // A rate of 1, which srvrRate also gives for an unusable rate, returns the amount untouched,
    // with no trip through double. Otherwise 100 at 1.25 gives 125.
    if (rate == 1.0) return vValue;
    return Currency::FromDouble(vValue.ToDouble() * rate);
}

} // namespace srvReports

// ============================================================================
// TsrvReport
// ============================================================================

void TsrvReport::InitCacheArrays(TsrvCacheItems vCaches) {
    if (vCaches.Contains(ccvServices)) CacheData("Services", "ElmID", "ElmName");
}

void TsrvReport::DoGatherReportParams() {
    TvqaReport::DoGatherReportParams();
    SetParam("SrvType", prmSrvType);
}

// Turns the descriptor conditions into a text of bill ids, which MakeGather reads back into an
// array. It has to run before the statement is built, or the conditions are missing from it.
void TsrvReport::DoInitDscFilters(TvqeDescriptorsList& vDscList, const TvqlDSCDataList& vDscFilters) {
    TvqaReport::DoInitDscFilters(vDscList, vDscFilters);
    // The values of a bill are kept under the bills' own data kind.
    prmDscSrvFilter = EnumDscIDs(vDscFilters, srvClasses::DscSetServices(), 0, false, srvClasses::DscGuidSrvBills);
    if (IMiscParams* params = Params()) params->GetParam("DscSrvFilter")->SetAsString(prmDscSrvFilter);
}

// ============================================================================
// TrepServices: parameters, caches, the statement
// ============================================================================

void TrepServices::DoGatherReportParams() {
    TsrvHeaderDetailReport::DoGatherReportParams();
    SetParam("SbilID", prmSbilID);
    SetParam("Service", prmService);
    SetParam("AccBenefit", prmAccBenefit);
}

void TrepServices::InitCache() {
    TsrvHeaderDetailReport::InitCache();
    // Each loader takes its own set type, and the InitCacheArrays of TsrvReport hides those of the
    // classes above it, so these two calls name their class.
    TvqeReport::InitCacheArrays(TvqeCacheItems{cciUsers, cciMuniments});
    TvqaReport::InitCacheArrays(TvqaCacheItems{ccaDealers, ccaBranches, ccaSubAccounts});
    InitCacheArrays(TsrvCacheItems{ccvServices});
}

TvqaGather TrepServices::MakeGather() {
    const TSQLName table(DBTableName());
    TvqaGather gather(table);
    gather.RegisterField(TSQLText::Trusted(gather.DBName(table).str() + ".*"), {});
    gather.RegisterField(TSQLText("\"SbilAccExpense\".*"), {});
    // The debit and credit are what the paid and remaining cells are worked out from; neither
    // amount is read from the bill itself.
    gather.RegisterField(std::vector<TSQLName>{"JurMunNumber", "JurElmDebit", "JurElmCredit"});
    gather.RegisterField(TSQLText("aa.\"ElmName\" \"SlaeAccountName\", bb.\"ElmName\" \"SlaeAccBenefitName\""), {});
    gather.RegisterJoin(TSQLText("left join \"Journals\" on \"JurID\" = \"SbilJournal\""));
    // The user of the bill's session, which the "User" filter reads.
    gather.RegisterJoin(TSQLText("left join \"Sessions\" on \"SesID\" = \"SbilSession\""));
    // A left join, so that a bill without expense lines keeps its row and is still printed and
    // counted.
    gather.RegisterJoin(TSQLText("left join \"SbilAccExpense\" on \"SlaeMaster\" = \"SbilID\""));
    // A line names two accounts, so Accounts is joined twice; the aliases aa and bb keep the two
    // ElmID and ElmName columns apart.
    gather.RegisterJoin(TSQLText("left join \"Accounts\" aa on aa.\"ElmID\" = \"SlaeAccount\""));
    gather.RegisterJoin(TSQLText("left join \"Accounts\" bb on bb.\"ElmID\" = \"SlaeAccBenefit\""));
    (void)GatherDescSQL(gather, BilDscGuid(), srvClasses::DscGuidSrvBills, TSQLName("SbilID"));

    TvqlFilterDataList& filters = Filters();
    if (filters.Count() > 0) srvrApplyFilters(gather, filters);

    // For the plain parameters from here on, 0 or a blank text means no restriction, so a
    // condition is added only for a parameter that is set.
    if (prmSbilID != 0) gather.FilterData(TSQLName("SbilID"), prmSbilID);
    if (prmService != 0) gather.FilterData(TSQLName("SbilService"), prmService);
    if (!rtl::Trim(prmAccountsArr).empty())
        gather.FilterCustom(TSQLText("\"SbilAccount\" = any(") +
                            gather.BindIntArray(vqaClasses::ReadIntArray(prmAccountsArr, "AccountsArr")) + ")");
    if (!rtl::Trim(prmDscAccFilter).empty())
        gather.FilterCustom(TSQLText("\"SbilAccount\" = any(") +
                            gather.BindIntArray(vqaClasses::ReadIntArray(prmDscAccFilter, "DscAccFilter")) + ")");
    // Bill ids are 64-bit and are bound as a bigint array, unlike the account ids above.
    if (!rtl::Trim(prmDscSrvFilter).empty())
        gather.FilterCustom(TSQLText("\"SbilID\" = any(") +
                            gather.BindBigintArray(vqaClasses::ReadIntArray(prmDscSrvFilter, "DscSrvFilter")) + ")");
    // A user limited to his document kinds sees only their bills.
    if (TvqeSession* session = vqeSession(); session != nullptr && session->Connected())
        session->FilterUserMuniments(TSQLName("SbilMuniment"), gather);

    // This join is itself the filter: being an inner join, it drops the bills whose service has
    // another direction or no row in Services.
    if (prmSrvType != 0)
        gather.RegisterJoin(TSQLText::Trusted("inner join \"Services\" ss on ss.\"ElmID\" = \"SbilService\" and "
                                              "ss.\"SrvDirection\" = " +
                                              std::to_string(prmSrvType)));
    // Picks whole bills, not lines: a bill with one line on this benefit account keeps its other
    // lines too. A condition put directly on SlaeAccBenefit would cut those other lines from the
    // printout.
    if (prmAccBenefit != 0) {
        gather.RegisterWithStatement(TSQLText::Trusted(
            "\"ACBCTE\" as (select \"SlaeMaster\" \"Master\" from \"SbilAccExpense\" where \"SlaeAccBenefit\" = " +
            std::to_string(prmAccBenefit) + ")"));
        gather.FilterCustom(TSQLText("\"SbilID\" in (select \"Master\" from \"ACBCTE\")"));
    }
    // The fetches rely on this order: a bill's rows must stand together, because DetailFetch ends
    // the bill at the first row with another SbilID. The line number then keeps the expense lines
    // in their own order.
    gather.RegisterOrder(std::vector<TSQLName>{"SbilDate", "SbilID", "SlaeNumber"}, false);
    DoGatherSQL(gather);
    return gather;
}

// Gives the text alone. Values the gather binds, such as the account ids, are not in it, so
// running it takes the same binding as in Start.
std::string TrepServices::MakeSQL() {
    return MakeGather().MakeSelectSQL().str();
}

void TrepServices::Start() {
    TsrvHeaderDetailReport::Start();
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr) throw Exception("Cannot run the services report: not connected");
    // A report shown again counts its bills afresh.
    FTotal = Currency();
    FID = 0;
    const TvqaGather gather = MakeGather();
    command->SetSQLText(gather.MakeSelectSQL().str());
    // Binding comes after SetSQLText, as the parameters belong to the text just set. The
    // descriptor parameters are bound by a call of their own.
    gather.Bind(*command);
    BindDescParams(*command);
    // The account of the first row is set before any header is fetched; with no rows it is not set
    // here.
    if (command->Execute(true) && !command->Done()) SetAccount(kvFields::ReadAsInteger(Field("SbilAccount")));
}

void TrepServices::Finish() {
    TsrvHeaderDetailReport::Finish();
}

TkvcField* TrepServices::Field(const char* vName) const {
    return srvrField(DetailCMD(), vName);
}

// ============================================================================
// TrepServices: rows
// ============================================================================

void TrepServices::HeaderDetailFetch(TkvrFetch& Fetch) {
    // Reads the bill the cursor already stands on and does not move it: DetailFetch has walked
    // past the previous bill's rows and stopped on the first row of this one.
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr || command->Done()) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    if (!Fetch.Accepted()) return;
    // DetailFetch compares the rows with this id to find where the bill ends.
    FID = kvFields::ReadAsInt64(Field("SbilID"));
    SetAccount(kvFields::ReadAsInteger(Field("SbilAccount")));
    Fetch.ID = FID;
    pmrClasses::FillRowData(Fetch.Data, kvFields::ReadAsInteger(Field("SbilMuniment")), 0, 0, 0, clNone, clNone, false);
    // Added in the header fetch, once a bill. A bill with three expense lines has three rows, and
    // adding in DetailFetch would count its total three times. The sum is in base currency, since
    // the bills may differ in theirs.
    FTotal +=
        srvReports::BillToBase(kvFields::ReadAsCurrency(Field("SbilTotal")), kvFields::ReadAsDouble(Field("SbilEqu")));
}

void TrepServices::DetailFetch(TkvrFetch& Fetch) {
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    // The first detail is the very row the header was read from, so the cursor moves only from the
    // second detail on. Moving at once would lose the bill's first expense line.
    if (!Fetch.IsFirst()) (void)command->Next();
    // Ends with the cursor on the next bill's first row, where the next header fetch picks it up.
    // Rows of bills 7, 7 and 9 give bill 7 two details and leave the cursor on 9.
    if (command->Done() || kvFields::ReadAsInt64(Field("SbilID")) != FID) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    if (!Fetch.Accepted()) return;
    Fetch.ID = FID;
    pmrClasses::FillRowData(Fetch.Data, kvFields::ReadAsInteger(Field("SbilMuniment")), 0, 0, 0, clNone, clNone, false);
}

// ============================================================================
// TrepServices: cells
// ============================================================================

void TrepServices::DoRequestDescriptor(TkvrCell* Cell) {
    // For the bills' own descriptors the layout's number gives the column name, and the current
    // row gives the text; other descriptor cells go to the base class.
    if (Cell != nullptr && Cell->Layout() != nullptr && Cell->Layout()->Guid() == BilDscGuid()) {
        const std::string column = vqeClasses::DscField(Cell->Layout()->Number(), BilDscGuid(), false);
        Cell->SetAsString(kvFields::ReadAsString(Field(column.c_str())));
        return;
    }
    TsrvHeaderDetailReport::DoRequestDescriptor(Cell);
}

void TrepServices::DoInitLayouts(TpmrGroups* AGroups) {
    TsrvHeaderDetailReport::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    RegisterAccLayout(AGroups, 0);
    using kvrClasses::LayoutClassOf;
    // A cell added with a null request is served by the database request of the same name made in
    // DoInitRequests, so a new one needs its name in the lists there too.
    const auto add = [&](const char* vGroup, const TkvrLayoutClass& vClass, const char* vName, TOnRequest vRequest) {
        AGroups->CreateLayout(vGroup, vClass, vName, std::move(vRequest), 0, 0, nullptr, {}, {}, "", vName);
    };
    // A cell of the current row; nothing at the end of the rows.
    const auto onRow = [this](std::function<void(TkvrCell*)> vFill) {
        // The handlers outlive this method, so they hold copies of the helpers, not references to
        // its locals. A column name can stay a bare pointer because the callers pass string
        // literals.
        return [this, vFill = std::move(vFill)](TkvrCell* vCell) {
            if (DetailCMD() != nullptr && !DetailCMD()->Done()) vFill(vCell);
        };
    };
    const auto idOf = [this](const char* vColumn) { return kvFields::ReadAsInt64(Field(vColumn)); };
    const auto kindName = [this, onRow, idOf](const char* vColumn) {
        return onRow([this, vColumn, idOf](TkvrCell* vCell) {
            const Int64 id = idOf(vColumn);
            // An id the cache does not know shows an empty name, but the cell still carries the id
            // as its data.
            const auto found = MunimentsArr().find(id);
            vCell->SetAsString(id != 0 && found != MunimentsArr().end() ? found->second : std::string());
            vCell->SetDataID(id);
        });
    };
    const auto elementName = [this, onRow, idOf](const char* vColumn) {
        return onRow([this, vColumn, idOf](TkvrCell* vCell) {
            const Int64 id = idOf(vColumn);
            vCell->SetAsString(id != 0 ? ElementsCacheItems(id) : std::string());
            vCell->SetDataID(id);
        });
    };
    // An amount in the bill's currency, worked out from the row.
    const auto billMoney = [this, onRow, idOf](std::function<Currency()> vValue) {
        return onRow([vValue = std::move(vValue), idOf](TkvrCell* vCell) {
            vCell->SetAsCurrency(vValue());
            vCell->SetDataID(idOf("SbilCur"));
        });
    };
    const auto money = [this](const char* vColumn) { return kvFields::ReadAsCurrency(Field(vColumn)); };
    const auto equ = [this] { return kvFields::ReadAsDouble(Field("SbilEqu")); };
    const TkvrLayoutClass text = LayoutClassOf<TpmrTextLayout>();
    const TkvrLayoutClass date = LayoutClassOf<TpmrDateTimeLayout>();
    const TkvrLayoutClass amount = LayoutClassOf<TpmrCurrencyLayout>();

    // Bill ids are 64-bit: they show as text.
    add("Services", text, "SbilID", nullptr);
    add("Services", text, "SbilMuniment", kindName("SbilMuniment"));
    add("Services", text, "JurMunNumber", nullptr);
    add("Services", text, "SbilService", elementName("SbilService"));
    add("Services", text, "SbilBranch", elementName("SbilBranch"));
    add("Services", text, "SbilAccDealer", elementName("SbilAccDealer"));
    add("Services", text, "SbilSubAccount", elementName("SbilSubAccount"));
    add("Services", date, "SbilDate", nullptr);
    add("Services", amount, "SbilQnt", nullptr);
    add("Services", amount, "SbilPrice", nullptr);
    add("Services", amount, "SbilDiscountRate", nullptr);
    add("Services", amount, "SbilDiscount", nullptr);
    // The statement has no such column: a total of 110 with a tax of 10 shows 100.
    add("Services", amount, "SbilPreTax", billMoney([money] { return money("SbilTotal") - money("SbilTax"); }));
    add("Services", amount, "SbilTaxRate", nullptr);
    add("Services", amount, "SbilTax", nullptr);
    add("Services", amount, "SbilTotal", nullptr);
    add("Services", text, "SbilNote", nullptr);
    add("Services", amount, "SbilPaid",
        billMoney([money, equ] { return srvReports::BillPaid(money("JurElmDebit"), money("JurElmCredit"), equ()); }));
    add("Services", amount, "SbilRemain",
        billMoney([money, equ] { return srvReports::BillRemain(money("JurElmDebit"), money("JurElmCredit"), equ()); }));
    // Reads the running sum, not the row, so it has no end-of-rows check and still answers after
    // the last bill. Printed earlier, it holds only the bills fetched so far.
    add("Services", amount, "SbilTotals", [this](TkvrCell* vCell) {
        vCell->SetAsCurrency(FTotal);
        vCell->SetDataID(srvrBaseCur());
    });

    // A bill without expense lines has one detail whose line cells stay empty.
    const auto lineMoney = [this, onRow, idOf](const char* vColumn, bool vInBillCur) {
        return onRow([this, vColumn, vInBillCur, idOf](TkvrCell* vCell) {
            const TkvcField* field = Field(vColumn);
            // A null amount leaves the cell untouched, so a missing line does not appear as 0,
            // while a stored 0 is still set.
            if (field == nullptr || field->GetIsNull()) return;
            vCell->SetAsCurrency(kvFields::ReadAsCurrency(field));
            if (vInBillCur) vCell->SetDataID(idOf("SbilCur"));
        });
    };
    add("Items", text, "SlaeAccountName", nullptr);
    add("Items", text, "SlaeAccBenefitName", nullptr);
    // A rate is not money, so this cell carries no currency id; the three amounts after it do.
    add("Items", amount, "SlaeRate", lineMoney("SlaeRate", false));
    add("Items", amount, "SlaeValue", lineMoney("SlaeValue", true));
    add("Items", amount, "SlaePrice", lineMoney("SlaePrice", true));
    add("Items", amount, "SlaeTotal", lineMoney("SlaeTotal", true));
    add("Items", text, "SlaeNote", nullptr);

    RegisterDescLayouts(AGroups, "Services", BilDscGuid(), 0);
}

void TrepServices::DoInitRequests() {
    TsrvHeaderDetailReport::DoInitRequests();
    TkvcSQLCommand* command = DetailCMD();
    // Each name has to match a layout added with a null request and a column the statement
    // answers.
    for (const char* name : {"SbilID", "JurMunNumber", "SbilDate", "SbilNote", "SbilQnt", "SbilDiscountRate",
                             "SbilTaxRate", "SlaeAccountName", "SlaeAccBenefitName", "SlaeNote"})
        (void)TvqDBRequest::Create(this, name, command);
    // The amounts of the bill's currency carry it as their data.
    for (const char* name : {"SbilPrice", "SbilDiscount", "SbilTax", "SbilTotal"})
        (void)TvqDBRequest::Create(this, name, command, std::string("SbilCur"));
}

// ============================================================================
// TsrvAccEntireProvider
// ============================================================================

TsrvAccEntireProvider::~TsrvAccEntireProvider() = default;

TkvcField* TsrvAccEntireProvider::Field(const char* vName) const {
    return srvrField(FSrvCmd.get(), vName);
}

// Prepares the statement but does not run it: the account stays a parameter, and DoInitAccountData
// runs the same text for each account. The joins, period and order are therefore settled once for
// the whole printout.
void TsrvAccEntireProvider::DoStart() {
    TAccEntireProvider::DoStart();
    TrepAccEntire* report = Report();
    if (report == nullptr) return;
    // With 0 here DoSectionFetch answers no rows until an account has been given.
    FAccount = 0;
    ServicesArr.clear();
    vqClasses::FillKeyArray(report->Transaction(), "Services", "ElmID", "ElmName", ServicesArr);
    FSrvCmd = report->CreateCMD();
    if (!FSrvCmd) throw Exception("Cannot read the service bills of the statement: not connected");
    // Emptied before it is filled, so that starting again does not add the fields and conditions
    // on top of those of the last run.
    FGather.Clear();
    FGather.Create(TSQLName("SrvBills"));
    FGather.RegisterField(TSQLText("\"SrvBills\".*"), {});
    FGather.RegisterField(TSQLName("JurMunNumber"));
    FGather.RegisterJoin(TSQLText("left join \"Journals\" on \"JurID\" = \"SbilJournal\""));
    FGather.FilterCustom(TSQLText("\"SbilAccount\" = ?SbilAccount"));
    // The statement's period: its filter rows when it has them, else its
    // plain dates, as its voucher lines take them.
    TvqlFilterDataList& filters = report->Filters();
    if (filters.Count() > 0) {
        filters.FilterFromToDate(FGather, TSQLName("SbilDate"), "FromDate", "ToDate", false);
    } else {
        const bool from = report->prmFromDate.Value != 0;
        // A last date at or past UniDates::FinalDate means an open end, just as 0 does, and adds
        // no condition. Bills dated on either limit are included.
        const bool to = report->prmToDate.Value != 0 && report->prmToDate.Value < UniDates::FinalDate.Value;
        if (from) FGather.FilterCustom(TSQLText("\"SbilDate\" >= ") + prmSQL::DateToSqlDate(report->prmFromDate));
        if (to) FGather.FilterCustom(TSQLText("\"SbilDate\" <= ") + prmSQL::DateToSqlDate(report->prmToDate));
    }
    // The statement's lines are those of the user's kinds: so are its bills.
    if (TvqeSession* session = vqeSession(); session != nullptr && session->Connected())
        session->FilterUserMuniments(TSQLName("SbilMuniment"), FGather);
    // DoSectionFetch stops at the first bill beyond the current item, so the bills have to come by
    // date; an early bill sorted behind a later one would be held back with it.
    FGather.RegisterOrder(std::vector<TSQLName>{"SbilDate", "SbilID"}, false);
    FSrvCmd->SetSQLText(FGather.MakeSelectSQL().str());
}

void TsrvAccEntireProvider::DoInitLayouts(TpmrGroups* vGroups) {
    if (vGroups == nullptr) return;
    using kvrClasses::LayoutClassOf;
    const auto add = [&](const TkvrLayoutClass& vClass, const char* vName, TOnRequest vRequest) {
        // A second provider of this class shares the first one's cells.
        if (vGroups->FindLayout(vName) != nullptr) return;
        vGroups->CreateLayout("Services", vClass, vName, std::move(vRequest), 0, 0, nullptr, {}, {}, "", vName);
    };
    const TkvrLayoutClass text = LayoutClassOf<TpmrTextLayout>();
    const TkvrLayoutClass amount = LayoutClassOf<TpmrCurrencyLayout>();
    add(text, "SbilID", nullptr);
    add(text, "SbilMuniment", [this](TkvrCell* vCell) {
        const Int64 id = kvFields::ReadAsInt64(Field("SbilMuniment"));
        const TrepAccEntire* report = Report();
        std::string name;
        if (id != 0 && report != nullptr) {
            const auto found = report->MunimentsArr().find(id);
            if (found != report->MunimentsArr().end()) name = found->second;
        }
        vCell->SetAsString(name);
        vCell->SetDataID(id);
    });
    add(text, "JurMunNumber", nullptr);
    add(text, "SbilService", [this](TkvrCell* vCell) {
        // The id is used as the index into ServicesArr and is checked at both ends: with five
        // entries, ids 1 to 4 find a name, while 0, 5 or a negative id shows an empty text.
        const Integer id = kvFields::ReadAsInteger(Field("SbilService"));
        vCell->SetAsString(id > 0 && static_cast<size_t>(id) < ServicesArr.size()
                               ? ServicesArr[static_cast<size_t>(id)].Name
                               : std::string());
        vCell->SetDataID(id);
    });
    add(LayoutClassOf<TpmrDateTimeLayout>(), "SbilDate", nullptr);
    add(amount, "SbilQnt", nullptr);
    add(amount, "SbilPrice", nullptr);
    add(amount, "SbilTotal", nullptr);
    add(text, "SbilNote", nullptr);
}

// Uses the command made in DoStart, so that has to come first; without it no request is created.
// The names are those of the cells added above with a null request.
void TsrvAccEntireProvider::DoInitRequests() {
    TrepAccEntire* report = Report();
    if (report == nullptr || !FSrvCmd) return;
    for (const char* name : {"SbilID", "JurMunNumber", "SbilDate", "SbilNote", "SbilQnt"})
        (void)TvqDBRequest::Create(report, name, FSrvCmd.get());
    for (const char* name : {"SbilPrice", "SbilTotal"})
        (void)TvqDBRequest::Create(report, name, FSrvCmd.get(), std::string("SbilCur"));
}

void TsrvAccEntireProvider::DoInitAccountData(Integer vAccount) {
    TAccEntireProvider::DoInitAccountData(vAccount);
    if (!FSrvCmd) return;
    // The command may still hold the rows of the previous account, so it is closed before it runs
    // again. The gather's own values are bound on every run, together with the new account.
    FSrvCmd->Close();
    FGather.Bind(*FSrvCmd);
    kvFields::WriteAsInteger(FSrvCmd->Param("SbilAccount"), vAccount);
    (void)FSrvCmd->Execute(true);
    // Set last: if the run throws, the previous account stays here, and DoSectionFetch answers
    // nothing for a block of another account.
    FAccount = vAccount;
}

// Gives out the bills that belong before the statement's current item, then ends. A later call
// goes on from where the cursor stopped, so the bills of one account are spread between its items.
void TsrvAccEntireProvider::DoSectionFetch(TkvrFetch& vFetch) {
    TrepAccEntire* report = Report();
    // Not given this account (its section is not printed): nothing to merge.
    if (!FSrvCmd || report == nullptr || FAccount == 0 || FAccount != report->BlockAccount()) {
        vFetch.AcceptMode = acmEof;
        return;
    }
    // A first fetch does not move the cursor: it stands on the account's first bill or on the one
    // held back at the last merge point, and moving would skip it.
    if (!vFetch.IsFirst()) (void)FSrvCmd->Next();
    if (FSrvCmd->Done()) {
        vFetch.AcceptMode = acmEof;
        return;
    }
    const TDateTime date = kvFields::ReadAsDateTime(Field("SbilDate"));
    const Int64 journal = kvFields::ReadAsInt64(Field("SbilJournal"));
    // With an item of 10 May and journal 50, a bill of 9 May, or of 10 May with journal 49, is
    // given out now; one of 10 May with journal 50 or above waits. An equal journal waits as well,
    // so a bill does not come before the item of its own journal.
    if (date.Value > report->ItmDate().Value ||
        (date.Value == report->ItmDate().Value && journal >= report->ItmJurID())) {
        vFetch.AcceptMode = acmEof; // kept for a later merge point
        return;
    }
    vFetch.ID = kvFields::ReadAsInt64(Field("SbilID"));
    pmrClasses::FillRowData(vFetch.Data, kvFields::ReadAsInteger(Field("SbilMuniment")), 0, 0, 0, clNone, clNone,
                            false);
}

// Drops the command and the account together; DoSectionFetch tests both, so a fetch after this
// ends at once.
void TsrvAccEntireProvider::DoFinish() {
    TAccEntireProvider::DoFinish();
    FSrvCmd.reset();
    FAccount = 0;
}

namespace {

// The statement of account prints the service bills of its accounts.
struct TsrvReportsRegistrar {
    // The object exists for this constructor, which runs while static objects are set up. No other
    // code here names it, so removing it would still compile, but the statement would lose its
    // service bills.
    TsrvReportsRegistrar() { vqaReports::RegisterAccEntireProvider<TsrvAccEntireProvider>(); }
} srvReportsRegistrar;

} // namespace
