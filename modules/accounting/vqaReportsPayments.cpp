// The payments report (part of the unit vqaReports).
#include "modules/accounting/vqaReportsPayments.h"

#include "core/users/vqClasses.h"

#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrNodes.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"

#include <vector>

namespace {

TkvcField* PaysField(const TkvcSQLCommand* vCommand, const char* vName) {
    return vCommand != nullptr && !vCommand->Done() ? vCommand->Field(vName) : nullptr;
}

Integer PaysParam(const IMiscParams* vParams, const char* vName) {
    return vParams != nullptr ? prmClasses::ParamAsInteger(vParams->ItemOfName(vName)) : 0;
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
    InitCacheArrays(TvqaCacheItems{ccaAccounts, ccaBranches, ccaSubAccounts});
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
    pmrClasses::FillRowData(Fetch.Data, kvFields::ReadAsInteger(command->Field("PayMuniment")), 0, 0, 0, clNone,
                            clNone, prmBreakDetails);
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
    add(LayoutClassOf<TpmrDataLayout>(), "PayID", nullptr);
    add(LayoutClassOf<TpmrTextLayout>(), "JurMunNumber", nullptr);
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
