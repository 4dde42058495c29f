// The payments report (part of the unit vqaReports).
#include "modules/accounting/reports/vqaReportsPayments.h"

#include "modules/accounting/kinds/vqaClassesLookups.h"

#include "core/model/vqeFilters.h"
#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrNodes.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlUnicode.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

TkvcField* PaysField(const TkvcSQLCommand* vCommand, const char* vName) {
    return vCommand != nullptr && !vCommand->Done() ? vCommand->Field(vName) : nullptr;
}

Integer PaysParam(const IMiscParams* vParams, const char* vName) {
    return vParams != nullptr ? prmClasses::ParamAsInteger(vParams->ItemOfName(vName)) : 0;
}

// A like pattern finding the text anywhere, its own "%", "_" and "\\" taken literally.
std::string PaysContains(const std::string& vText) {
    std::string pattern = "%";
    for (const char c : vText) {
        if (c == '%' || c == '_' || c == '\\') pattern += '\\';
        pattern += c;
    }
    return pattern + "%";
}

// "yyyy-mm-dd" of a date.
std::string PaysIsoDate(TDateTime vDate) {
    Word year = 0;
    Word month = 0;
    Word day = 0;
    rtl::DecodeDate(vDate, year, month, day);
    char text[24];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u", unsigned{year}, unsigned{month}, unsigned{day});
    return text;
}

TSQLText PaysBigint(TvqaGather& vGather, Int64 vValue) {
    return TSQLText("cast(") + vGather.BindText(std::to_string(vValue)) + TSQLText(" as bigint)");
}

TSQLText PaysDate(TvqaGather& vGather, TDateTime vDate) {
    return TSQLText("cast(") + vGather.BindText(PaysIsoDate(vDate)) + TSQLText(" as date)");
}

// The comparison of a data filter: one of a fixed set, never the filter's text.
TSQLText PaysCompare(const TCustomSQLFilter& vFilter) {
    if (dynamic_cast<const TSQLCustomDataFilter*>(&vFilter) == nullptr) return TSQLText(" = ");
    switch (vFilter.Compare()) {
    case 1:
        return TSQLText(" > ");
    case 2:
        return TSQLText(" >= ");
    case 3:
        return TSQLText(" < ");
    case 4:
        return TSQLText(" <= ");
    case 5:
        return TSQLText(" <> ");
    default:
        return TSQLText(" = ");
    }
}

// The conditions vCondition makes of the filters named vName, joined with
// "or" in one group that the query's other conditions join with "and".
void PaysFilterGroup(const TCustomSQLFilters& vFilters, const std::string& vName, TvqaGather& vGather,
                     const std::function<void(const TCustomSQLFilter&)>& vCondition) {
    const std::unique_ptr<TCustomSQLFilters> items = vFilters.EnumItems(vName);
    if (items->Count() == 0) return;
    vGather.OpenBrackets();
    for (Integer i = 0; i < items->Count(); ++i) vCondition(*items->Items(i));
    vGather.CloseBrackets("and");
}

// The filters of the user's filter rows that the report's own keys do not
// give, each value bound: texts found anywhere in the column, literally.
void PaysApplyFilterList(const TCustomSQLFilters& vFilters, TvqaGather& vGather) {
    const auto data = [&](const char* vName, const char* vColumn) {
        PaysFilterGroup(vFilters, vName, vGather, [&](const TCustomSQLFilter& vFilter) {
            if (vFilter.AsData() != 0)
                vGather.FilterCustom(vGather.DBName(TSQLName(vColumn)) + PaysCompare(vFilter) +
                                         PaysBigint(vGather, vFilter.AsData()),
                                     "or");
        });
    };
    const auto text = [&](const char* vName, const char* vColumn) {
        PaysFilterGroup(vFilters, vName, vGather, [&](const TCustomSQLFilter& vFilter) {
            if (!vFilter.Text().empty())
                vGather.FilterCustom(vGather.DBName(TSQLName(vColumn)) + TSQLText("::text like ") +
                                         vGather.BindText(PaysContains(vFilter.Text())),
                                     "or");
        });
    };
    data("User", "SesUser");
    PaysFilterGroup(vFilters, "JurLocked", vGather, [&](const TCustomSQLFilter& vFilter) {
        if (vFilter.AsData() == 1) vGather.FilterCustom(TSQLText("\"JurIsLocked\" = true"), "and");
        if (vFilter.AsData() == -1) vGather.FilterCustom(TSQLText("\"JurIsLocked\" = false"), "and");
    });
    text("MunNumber", "JurMunNumber");
    PaysFilterGroup(vFilters, "Date", vGather, [&](const TCustomSQLFilter& vFilter) {
        if (const TDateTime day = vFilter.AsDateTime(); day.Value != 0)
            vGather.FilterCustom(TSQLText("\"PayDate\"::date = ") + PaysDate(vGather, day), "or");
    });
    PaysFilterGroup(vFilters, "MunGroup", vGather, [&](const TCustomSQLFilter& vFilter) {
        TvqeSession* session = vqeSession();
        if (session == nullptr || vFilter.Text().empty()) return;
        const std::string items = session->MunGroupItems(vFilter.Text());
        if (items.empty()) return;
        // An empty group matches nothing.
        const TSQLText any = TSQLText("\"PayMuniment\" = any(") +
                             vGather.BindIntArray(vqaClasses::ReadIntArray(items, "MunGroup")) + TSQLText(")");
        vGather.FilterCustom(vFilter.Compare() == 5 ? TSQLText("not (") + any + TSQLText(")") : any, "or");
    });
    PaysFilterGroup(vFilters, "IDs", vGather, [&](const TCustomSQLFilter& vFilter) {
        if (vFilter.AsData() != 0)
            vGather.FilterCustom(TSQLText("\"PayID\"") + PaysCompare(vFilter) + PaysBigint(vGather, vFilter.AsData()),
                                 "or");
        const vqeFilters::TKeyRange range = vqeFilters::ReadKeyRange(vFilter.Text());
        if (!range.Given()) return;
        if (range.Equal)
            vGather.FilterCustom(TSQLText("\"PayID\" = ") + PaysBigint(vGather, range.From), "or");
        else if (range.From != 0 && range.To != 0)
            vGather.FilterCustom(TSQLText("\"PayID\" between ") + PaysBigint(vGather, range.From) +
                                     TSQLText(" and ") + PaysBigint(vGather, range.To),
                                 "or");
        else if (range.From != 0)
            vGather.FilterCustom(TSQLText("\"PayID\" >= ") + PaysBigint(vGather, range.From), "or");
        else
            vGather.FilterCustom(TSQLText("\"PayID\" <= ") + PaysBigint(vGather, range.To), "or");
    });
    text("PayNote", "PayNote");
    text("PayDoc", "PayDoc");
    // One due-date range: the earliest from date to the latest to date.
    TDateTime from;
    TDateTime to;
    for (Integer i = 0; i < vFilters.Count(); ++i) {
        const TCustomSQLFilter* filter = vFilters.Items(i);
        const bool isFrom = filter->Name() == "PayFromDueDate";
        if (!isFrom && filter->Name() != "PayToDueDate") continue;
        const TDateTime day = filter->AsDateTime();
        if (day.Value == 0) continue;
        if (isFrom && (from.Value == 0 || day.Value < from.Value)) from = day;
        if (!isFrom && (to.Value == 0 || day.Value > to.Value)) to = day;
    }
    if (from.Value != 0) vGather.FilterCustom(TSQLText("\"PayDueDate\"::date >= ") + PaysDate(vGather, from));
    if (to.Value != 0) vGather.FilterCustom(TSQLText("\"PayDueDate\"::date <= ") + PaysDate(vGather, to));
}

// The name of the document kind in column vColumn of the report's detail
// command, the id as the cell's data.
TOnRequest PaysKindName(TCustomVoucherReport& vReport, const char* vColumn) {
    return [&vReport, vColumn](TkvrCell* vCell) {
        const Int64 id = kvFields::ReadAsInt64(PaysField(vReport.DetailCMD(), vColumn));
        const auto found = vReport.MunimentsArr().find(id);
        vCell->SetAsString(found != vReport.MunimentsArr().end() ? found->second : std::string());
        vCell->SetDataID(id);
    };
}

// The same for a currency.
TOnRequest PaysCurName(TCustomVoucherReport& vReport, const char* vColumn) {
    return [&vReport, vColumn](TkvrCell* vCell) {
        const Int64 id = kvFields::ReadAsInt64(PaysField(vReport.DetailCMD(), vColumn));
        vCell->SetAsString(id > 0 && static_cast<size_t>(id) < vReport.CurrenciesArr.size()
                               ? vReport.CurrenciesArr[static_cast<size_t>(id)].Name
                               : std::string());
        vCell->SetDataID(id);
    };
}

} // namespace

void TrepPayments::DoGatherReportParams() {
    TCustomVoucherReport::DoGatherReportParams();
    SetParam("PayID", prmPayID);
    SetParam("PayIDs", prmPayIDs);
    SetParam("AccMove", prmAccMove);
    SetParam("VouHold", prmVouHold);
    SetParam("Muniment", prmMuniment);
    SetParam("PayGroupGuid", prmPayGroupGuid);
}

void TrepPayments::InitCache() {
    TCustomVoucherReport::InitCache();
    InitCacheArrays(TvqeCacheItems{cciUsers, cciMuniments});
    InitCacheArrays(TvqaCacheItems{ccaAccounts, ccaBranches, ccaSubAccounts, ccaCurrencies});
}

TvqaGather TrepPayments::MakeSQL() {
    TvqaGather gather("Payments");
    gather.RegisterField(std::vector<TSQLName>{
        "SesUser", "JurMuniment", "JurMunNumber", "PayID", "PayJournal", "PayMuniment", "PayMunNumber", "PayAccMove",
        "PayAccount", "PayBranch", "PaySubAccount", "PayDate", "PayDueDate", "PayDebit", "PayCredit", "PayNote",
        "PayCur", "PayEqu", "PayValue", "PayAccBroker", "PayAccDealer", "PayDoc", "PayRefID", "PayGroupGuid",
        "PayCreateDate", "PayAccIncome", "PayAccCommission", "PayCutRate", "PayCommissionRate", "VouIsHold"});
    gather.RegisterJoin(TSQLText("left join \"Journals\" on \"JurID\" = \"PayJournal\""));
    gather.RegisterJoin(TSQLText("left join \"Sessions\" on \"SesID\" = \"PaySession\""));
    gather.RegisterJoin(
        TSQLText("left join \"Vouchers\" on \"VouMuniment\" = \"PayMuniment\" and \"VouRefID\" = \"PayID\""));
    // The user's levels and departments always apply: neither is lifted by
    // a parameter of the report or of the report it was opened from.
    const IMiscParams* params = Params();
    vqaClasses::InnerSelectAccounts(gather, "PayAccount", PaysParam(params, "Account"), PaysParam(params, "AccRegion"),
                                    PaysParam(params, "AccGroup"), PaysParam(params, "AccDealer"),
                                    PaysParam(params, "Department"), false, false);
    const auto bound = [&gather](Int64 vValue) {
        return TSQLText("cast(") + gather.BindText(std::to_string(vValue)) + TSQLText(" as bigint)");
    };
    gather.FilterDateEx("PayDate", prmFromDate, prmToDate);
    if (prmMuniment != 0) gather.FilterCustom(TSQLText("\"PayMuniment\" = ") + bound(prmMuniment));
    if (prmBranch != 0) gather.FilterCustom(TSQLText("\"PayBranch\" = ") + bound(prmBranch));
    if (prmSubAccount != 0) gather.FilterCustom(TSQLText("\"PaySubAccount\" = ") + bound(prmSubAccount));
    if (prmDealer != 0) gather.FilterCustom(TSQLText("\"PayAccDealer\" = ") + bound(prmDealer));
    if (prmCur != 0) gather.FilterCustom(TSQLText("\"PayCur\" = ") + bound(prmCur));
    if (!prmPayGroupGuid.empty())
        gather.FilterCustom(TSQLText("\"PayGroupGuid\" = ") + gather.BindText(prmPayGroupGuid));
    if (!prmDscAccFilter.empty()) {
        std::vector<Int64> ids;
        if (!vqaClasses::ParseIntArray(prmDscAccFilter, ids))
            throw EprmException("Cannot read the accounts of the descriptor filter");
        gather.FilterCustom(TSQLText("\"PayAccount\" = any(") + gather.BindIntArray(ids) + TSQLText(")"));
    }
    if (prmPayID != 0) gather.FilterCustom(TSQLText("\"PayID\" = ") + bound(prmPayID));
    if (!prmPayIDs.empty()) {
        std::vector<Int64> ids;
        if (!vqaClasses::ParseIntArray(prmPayIDs, ids))
            throw EprmException("Cannot read the payments \"" + prmPayIDs + "\": not a list of ids");
        gather.FilterCustom(TSQLText("\"PayID\" = any(") + gather.BindBigintArray(ids) + TSQLText(")"));
    }
    if (prmAccMove != 0)
        gather.FilterCustom(
            TSQLText("\"PayAccMove\" in (with recursive \"MoveTree\" as (select \"ElmID\" from \"Accounts\" where "
                     "\"ElmID\" = ") +
            bound(prmAccMove) +
            TSQLText(" union all select a.\"ElmID\" from \"Accounts\" a join \"MoveTree\" t on a.\"ElmParent\" = "
                     "t.\"ElmID\") select \"ElmID\" from \"MoveTree\")"));
    PaysApplyFilterList(Filters(), gather);
    if (prmVouHold == 1) gather.FilterCustom(TSQLText("\"VouIsHold\" = false"));
    if (prmVouHold == 2) gather.FilterCustom(TSQLText("\"VouIsHold\" = true"));
    DoGatherSQL(gather);
    gather.RegisterOrder(std::vector<TSQLName>{"PayID"}, false);
    return gather;
}

Currency TrepPayments::Money(const char* vColumn) const {
    return kvFields::ReadAsCurrency(PaysField(DetailCMD(), vColumn));
}

double TrepPayments::Rate(const char* vColumn) const {
    return kvFields::ReadAsDouble(PaysField(DetailCMD(), vColumn));
}

Currency TrepPayments::CommissionValue() const {
    return Currency(Money("PayValue").ToDouble() * Rate("PayCommissionRate") / 100);
}

Currency TrepPayments::IncomeValue() const {
    return Currency((Money("PayValue") - CommissionValue()).ToDouble() / (1 + Rate("PayCutRate") / 100));
}

void TrepPayments::Start() {
    TCustomVoucherReport::Start();
    FTotal = Currency();
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr) throw Exception("Cannot run the payments: not connected");
    const TvqaGather gather = MakeSQL();
    command->SetSQLText(gather.MakeSelectSQL().str());
    gather.Bind(*command);
    (void)command->Execute(true);
    ApplyChain({"PayAccount", "PayAccMove", "PayAccBroker"}, "Accounts");
}

void TrepPayments::DetailFetch(TkvrFetch& Fetch) {
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    if (!Fetch.IsFirst()) (void)command->Next();
    if (command->Done()) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    SetUserID(kvFields::ReadAsInteger(command->Field("SesUser")));
    SetAccount(kvFields::ReadAsInteger(command->Field("PayAccount")));
    SetSubAccount(kvFields::ReadAsInteger(command->Field("PaySubAccount")));
    Fetch.ID = kvFields::ReadAsInt64(command->Field("PayID"));
    FTotal = FTotal + Money("PayDebit") - Money("PayCredit");
    pmrClasses::FillRowData(Fetch, kvFields::ReadAsInteger(command->Field("PayMuniment")), 0, 0, 0, clNone, clNone,
                            prmBreakDetails);
}

void TrepPayments::DoInitLayouts(TpmrGroups* AGroups) {
    TCustomVoucherReport::DoInitLayouts(AGroups);
    using kvrClasses::LayoutClassOf;
    const auto add = [&](const TkvrLayoutClass& vClass, const char* vName, TOnRequest vRequest) {
        AGroups->CreateLayout("Payments", vClass, vName, std::move(vRequest), 0, 0, nullptr, {}, {}, "", vName);
    };
    const auto named = [this](const char* vColumn) {
        return [this, vColumn](TkvrCell* vCell) {
            const Int64 id = kvFields::ReadAsInt64(PaysField(DetailCMD(), vColumn));
            vCell->SetAsString(id != 0 ? ElementsCacheItems(id) : std::string());
            vCell->SetDataID(id);
        };
    };
    RegisterAccLayout(AGroups, 0);
    RegisterSbaLayout(AGroups, 0);
    RegisterUserLayouts(AGroups, "Users");
    add(LayoutClassOf<TpmrTextLayout>(), "JurMuniment", PaysKindName(*this, "JurMuniment"));
    add(LayoutClassOf<TpmrDataLayout>(), "PayID", nullptr);
    add(LayoutClassOf<TpmrTextLayout>(), "JurMunNumber", nullptr);
    add(LayoutClassOf<TpmrDataLayout>(), "PayMuniment", PaysKindName(*this, "PayMuniment"));
    add(LayoutClassOf<TpmrDataLayout>(), "PayCur", PaysCurName(*this, "PayCur"));
    add(LayoutClassOf<TpmrDataLayout>(), "SesUser", named("SesUser"));
    for (const char* name : {"PayAccount", "PayAccMove", "PayAccBroker", "PayAccDealer", "PayBranch", "PayAccIncome",
                             "PayAccCommission"})
        add(LayoutClassOf<TpmrDataLayout>(), name, named(name));
    for (const char* name : {"PayDate", "PayDueDate", "PayCreateDate"})
        add(LayoutClassOf<TpmrDateTimeLayout>(), name, nullptr);
    for (const char* name : {"PayEqu", "PayDebit", "PayCredit", "PayValue", "PayCutRate", "PayCommissionRate"})
        add(LayoutClassOf<TpmrCurrencyLayout>(), name, nullptr);
    for (const char* name : {"PayDoc", "PayNote", "PayRefID", "PayGroupGuid"})
        add(LayoutClassOf<TpmrTextLayout>(), name, nullptr);
    add(LayoutClassOf<TpmrCurrencyLayout>(), "PayIncomeValue",
        [this](TkvrCell* vCell) { vCell->SetAsCurrency(IncomeValue()); });
    add(LayoutClassOf<TpmrCurrencyLayout>(), "PayCommissionValue",
        [this](TkvrCell* vCell) { vCell->SetAsCurrency(CommissionValue()); });
    add(LayoutClassOf<TpmrCurrencyLayout>(), "PayTotal", [this](TkvrCell* vCell) { vCell->SetAsCurrency(FTotal); });
    add(LayoutClassOf<TpmrBooleanLayout>(), "VouIsHold", nullptr);
}

void TrepPayments::DoInitRequests() {
    TCustomVoucherReport::DoInitRequests();
    for (const char* name : {"PayID", "JurMunNumber", "PayDate", "PayDueDate", "PayCreateDate", "PayEqu", "PayDebit",
                             "PayCredit", "PayValue", "PayCutRate", "PayCommissionRate", "PayDoc", "PayNote",
                             "PayRefID", "PayGroupGuid", "VouIsHold"})
        (void)TvqDBRequest::Create(this, name, DetailCMD());
}

// ---- the operation payments

TrepAcopPayments::~TrepAcopPayments() = default;

void TrepAcopPayments::DoGatherReportParams() {
    TCustomVoucherReport::DoGatherReportParams();
    SetParam("Operation", prmOperation);
    SetParam("AppyID", prmAppyID);
}

void TrepAcopPayments::InitCache() {
    TCustomVoucherReport::InitCache();
    InitCacheArrays(TvqeCacheItems{cciUsers, cciMuniments});
    InitCacheArrays(TvqaCacheItems{ccaAccounts, ccaBranches, ccaSubAccounts, ccaAccOperations, ccaCurrencies});
}

TvqaGather TrepAcopPayments::MakeSQL() {
    TvqaGather gather("AcopPayments");
    gather.RegisterField(std::vector<TSQLName>{
        "SesUser", "JurMuniment", "JurMunNumber", "AppyID", "AppyJournal", "AppyMuniment", "AppyDate", "AppyAccount",
        "AppyOperation", "AppyAccDealer", "AppyBranch", "AppySubAccount", "AppyCur", "AppyEqu", "AppyValue",
        "AppyDebit", "AppyCredit", "AppyDoc", "AppyNote", "AppyCreateDate"});
    const IMiscParams* params = Params();
    vqaClasses::InnerSelectAccounts(gather, "AppyAccount", PaysParam(params, "Account"), PaysParam(params, "AccRegion"),
                                    PaysParam(params, "AccGroup"), PaysParam(params, "AccDealer"),
                                    PaysParam(params, "Department"), false, false);
    gather.RegisterJoin(TSQLText("left join \"Journals\" on \"JurID\" = \"AppyJournal\""));
    gather.RegisterJoin(TSQLText("left join \"Sessions\" on \"SesID\" = \"AppySession\""));
    const auto bound = [&gather](Int64 vValue) {
        return TSQLText("cast(") + gather.BindText(std::to_string(vValue)) + TSQLText(" as bigint)");
    };
    if (prmAppyID != 0) gather.FilterCustom(TSQLText("\"AppyID\" = ") + bound(prmAppyID));
    if (prmDealer != 0) gather.FilterCustom(TSQLText("\"AppyAccDealer\" = ") + bound(prmDealer));
    // A branch asked for keeps its payments and those of the branches under it.
    if (prmBranch != 0 && !rtl::Trim(prmBranchesArr).empty())
        gather.FilterCustom(TSQLText("\"AppyBranch\" = any(") +
                            gather.BindIntArray(vqaClasses::ReadIntArray(prmBranchesArr, "BranchesArr")) +
                            TSQLText(")"));
    gather.FilterDateEx("AppyDate", prmFromDate, prmToDate);
    TAccAgent* agent = vqaClasses::AccAgent();
    if (prmOperation != 0 && agent != nullptr && vqaClasses::LookupAcopIsBook(*agent, prmOperation)) {
        gather.RegisterJoin(TSQLText("left join \"AccOperations\" on \"AcopID\" = \"AppyOperation\""));
        gather.FilterCustom(TSQLText("\"AcopParent\" = ") + bound(prmOperation));
    } else if (prmOperation != 0) {
        gather.FilterCustom(TSQLText("\"AppyOperation\" = ") + bound(prmOperation));
    }
    gather.RegisterOrder(std::vector<TSQLName>{"AppyID"}, false);
    return gather;
}

void TrepAcopPayments::Start() {
    TCustomVoucherReport::Start();
    TAccAgent* agent = vqaClasses::AccAgent();
    if (agent == nullptr) throw Exception("Cannot run the operation payments: no accounting agent is open");
    FAcop = rtl::New<TAccOperations>();
    FAcop->Reload(*agent);
    FOperation = nullptr;
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr) throw Exception("Cannot run the operation payments: not connected");
    const TvqaGather gather = MakeSQL();
    command->SetSQLText(gather.MakeSelectSQL().str());
    gather.Bind(*command);
    (void)command->Execute(true);
}

void TrepAcopPayments::Finish() {
    TCustomVoucherReport::Finish();
    FOperation = nullptr;
    FAcop.reset();
}

void TrepAcopPayments::DoInitSections(TkvrSections* ASections) {
    TCustomVoucherReport::DoInitSections(ASections);
    if (Detail() == nullptr) return;
    (void)Detail()->Sections()->RegisterSection(
        "AcopDetails", prmLangs::_("تفصيل العمليه"), sciDetails, 10005,
        [this](TkvrFetch& vFetch) { AcopFetch(vFetch); }, slwAuto);
}

void TrepAcopPayments::DetailFetch(TkvrFetch& Fetch) {
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    if (!Fetch.IsFirst()) (void)command->Next();
    if (command->Done()) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    SetUserID(kvFields::ReadAsInteger(command->Field("SesUser")));
    SetAccount(kvFields::ReadAsInteger(command->Field("AppyAccount")));
    FOperation = FAcop != nullptr ? FAcop->Find(kvFields::ReadAsInteger(command->Field("AppyOperation"))) : nullptr;
    Fetch.ID = kvFields::ReadAsInt64(command->Field("AppyID"));
    pmrClasses::FillRowData(Fetch, kvFields::ReadAsInteger(command->Field("AppyMuniment")), 0, 0, 0, clNone, clNone,
                            false);
}

void TrepAcopPayments::AcopFetch(TkvrFetch& Fetch) {
    FSubPos = Fetch.IsFirst() ? 0 : FSubPos + 1;
    if (FOperation == nullptr || FSubPos >= FOperation->Count()) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    if (Fetch.IsFirst() && !FOperation->HasPrinted()) {
        Fetch.AcceptMode = acmSkipAll;
        return;
    }
    if (!FOperation->Items(FSubPos)->IsPrinted()) Fetch.AcceptMode = acmSkip;
}

const TAcopItem* TrepAcopPayments::Line() const {
    return FOperation != nullptr && FSubPos >= 0 && FSubPos < FOperation->Count() ? FOperation->Items(FSubPos)
                                                                                   : nullptr;
}

Currency TrepAcopPayments::LineValue() const {
    const TAcopItem* line = Line();
    if (line == nullptr) return Currency();
    if (line->Value() != Currency()) return line->Value();
    Currency local(kvFields::ReadAsCurrency(PaysField(DetailCMD(), "AppyValue")).ToDouble() *
                   kvFields::ReadAsDouble(PaysField(DetailCMD(), "AppyEqu")));
    if (local < Currency()) local = -local;
    const Currency share(local.ToDouble() * line->Rate().ToDouble() / 100);
    return share != Currency() ? share : local;
}

void TrepAcopPayments::DoInitLayouts(TpmrGroups* AGroups) {
    TCustomVoucherReport::DoInitLayouts(AGroups);
    using kvrClasses::LayoutClassOf;
    const auto add = [&](const char* vGroup, const TkvrLayoutClass& vClass, const char* vName, TOnRequest vRequest) {
        AGroups->CreateLayout(vGroup, vClass, vName, std::move(vRequest), 0, 0, nullptr, {}, {}, "", vName);
    };
    const auto named = [this](const char* vColumn) {
        return [this, vColumn](TkvrCell* vCell) {
            const Int64 id = kvFields::ReadAsInt64(PaysField(DetailCMD(), vColumn));
            vCell->SetAsString(id != 0 ? ElementsCacheItems(id) : std::string());
            vCell->SetDataID(id);
        };
    };
    RegisterAccLayout(AGroups, 0);
    RegisterUserLayouts(AGroups, "Users");
    add("Payments", LayoutClassOf<TpmrDataLayout>(), "AppyID", nullptr);
    add("Payments", LayoutClassOf<TpmrDataLayout>(), "AppyMuniment", PaysKindName(*this, "AppyMuniment"));
    add("Payments", LayoutClassOf<TpmrTextLayout>(), "JurMuniment", PaysKindName(*this, "JurMuniment"));
    add("Payments", LayoutClassOf<TpmrDataLayout>(), "AppyCur", PaysCurName(*this, "AppyCur"));
    add("Payments", LayoutClassOf<TpmrDataLayout>(), "SesUser", named("SesUser"));
    add("Payments", LayoutClassOf<TpmrDataLayout>(), "AppyOperation", [this](TkvrCell* vCell) {
        const Int64 id = kvFields::ReadAsInt64(PaysField(DetailCMD(), "AppyOperation"));
        vCell->SetAsString(id > 0 && static_cast<size_t>(id) < AccOperationsArr.size()
                               ? AccOperationsArr[static_cast<size_t>(id)].Name
                               : std::string());
        vCell->SetDataID(id);
    });
    for (const char* name : {"AppyAccount", "AppyAccDealer", "AppyBranch", "AppySubAccount"})
        add("Payments", LayoutClassOf<TpmrDataLayout>(), name, named(name));
    for (const char* name : {"AppyDate", "AppyCreateDate"})
        add("Payments", LayoutClassOf<TpmrDateTimeLayout>(), name, nullptr);
    for (const char* name : {"AppyEqu", "AppyDebit", "AppyCredit", "AppyValue"})
        add("Payments", LayoutClassOf<TpmrCurrencyLayout>(), name, nullptr);
    for (const char* name : {"AppyDoc", "AppyNote", "JurMunNumber"})
        add("Payments", LayoutClassOf<TpmrTextLayout>(), name, nullptr);
    // The account of the line, else the payment's.
    const auto lineAccount = [this](bool vBenefit) {
        return [this, vBenefit](TkvrCell* vCell) {
            const TAcopItem* line = Line();
            Int64 id = line == nullptr ? 0 : (vBenefit ? line->AccBenefit() : line->Account());
            if (id == 0) id = kvFields::ReadAsInt64(PaysField(DetailCMD(), "AppyAccount"));
            vCell->SetAsString(id != 0 ? ElementsCacheItems(id) : std::string());
            vCell->SetDataID(id);
        };
    };
    add("AccOperations", LayoutClassOf<TpmrTextLayout>(), "AcptmAccount", lineAccount(false));
    add("AccOperations", LayoutClassOf<TpmrTextLayout>(), "AcptmAccBenefit", lineAccount(true));
    add("AccOperations", LayoutClassOf<TpmrCurrencyLayout>(), "AcptmRate", [this](TkvrCell* vCell) {
        vCell->SetAsCurrency(Line() != nullptr ? Line()->Rate() : Currency());
    });
    add("AccOperations", LayoutClassOf<TpmrCurrencyLayout>(), "AcptmValue",
        [this](TkvrCell* vCell) { vCell->SetAsCurrency(LineValue()); });
}

void TrepAcopPayments::DoInitRequests() {
    TCustomVoucherReport::DoInitRequests();
    for (const char* name : {"AppyID", "AppyDate", "AppyCreateDate", "AppyEqu", "AppyDebit", "AppyCredit", "AppyValue",
                             "AppyDoc", "AppyNote", "JurMunNumber"})
        (void)TvqDBRequest::Create(this, name, DetailCMD());
}
