// The sub-account balances (part of the unit vqaReports).

#include "modules/accounting/reports/vqaReportsSubAccounts.h"

#include "modules/accounting/agent/vqaClassesBalances.h"
#include "modules/accounting/agent/vqaClassesBuffers.h"

#include "core/model/vqeClasses.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmLangs.h"
#include "framework/reports/pmrClasses.h"
#include "framework/reports/pmrNodes.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The light grey of book sub-accounts.
constexpr TColor vqarsBookColor = 0xEEEEEE;

// The descriptor type of list descriptors.
constexpr Integer vqarsListDscType = 100;

// The lines of the breakdown: "VouItems" with their voucher and sub-account,
// the report currency's rate of each line's day ("tc"."Equ") and the
// descriptor texts of the lines' accounts ("AccCTE"), under the user's
// departments and the shared voucher-line filter. vReportCur enters the
// text as an integer.
void vqarsGatherLines(TvqaGather& vGather, TAccAgent& vAgent, const std::shared_ptr<IMiscParams>& vParams, Integer vAccDsc,
                      Integer vReportCur) {
    vGather.Create(TSQLName("VouItems"));
    vGather.RegisterWithStatement(
        TSQLText::Trusted("\"CurCTE\" as (select \"Cur\", \"Date\", \"Equ\" from fnCurHistory() where \"Cur\" = " +
                          std::to_string(vReportCur) + ")"));
    vGather.RegisterWithStatement(TSQLText::Trusted(
        "\"AccCTE\" as (select \"DscdText\", max(\"DscdValue\") as \"DscdData\", array_agg(distinct \"DscdID\") as "
        "\"DscdAccounts\" from \"viewDscData\" where \"DscdDescriptor\" = " +
        std::to_string(vAccDsc) + " and \"DscdGuid\" = " + prmSQL::SQLStr(vqaClasses::DscGuidAccounts).str() +
        " group by \"DscdText\")"));
    vGather.RegisterJoin(TSQLText("inner join \"SubAccounts\" on \"ElmID\" = \"ItmSubAccount\""));
    vGather.RegisterJoin(TSQLText("left join \"viewVouchers\" on \"VouID\" = \"ItmMaster\""));
    vGather.RegisterJoin(TSQLText("left join \"AccCTE\" on \"ItmAccount\" = any(\"DscdAccounts\")"));
    // The rate of the line's day: fnCurHistory holds, for each day from a
    // currency's first rate on, the last rate entered on or before it.
    vGather.RegisterJoin(TSQLText("left join \"CurCTE\" tc on tc.\"Date\" = date_trunc('day', \"ItmDate\")"));
    vAgent.FilterDepartments(vGather, "ElmDepartment");
    vqaClasses::ApplyVouItemsParams(vAgent, vParams, vGather);
}

} // namespace

// ---- TrepSbaBalances ----------------------------------------------------------------------------

void TrepSbaBalances::DoGatherReportParams() {
    TCustomVoucherReport::DoGatherReportParams();
    SetParam("ShowBooks", prmShowBooks, false);
    SetParam("ShowEmpty", prmShowEmpty, false);
    SetParam("ShowZero", prmShowZero, false);
    SetParam("ShowDebit", prmShowDebit, false);
    SetParam("ShowCredit", prmShowCredit, false);
    SetParam("ShowHasBalance", prmShowHasBalance, false);
}

void TrepSbaBalances::FixupParams() {
    TCustomVoucherReport::FixupParams();
    IMiscParams* params = Params();
    if (params == nullptr) return;
    // The base made "SubAccountsArr" the chosen sub-account's subtree; the
    // cache keeps to the selected accounts too.
    const IParamItem* accounts = params->ItemOfName("AccountsArr");
    params->GetParam("SbaAccountsArr")->SetAsString(accounts != nullptr ? accounts->GetAsString() : std::string());
}

void TrepSbaBalances::InitCache() {
    TCustomVoucherReport::InitCache();
    TvqeReport::InitCacheArrays(TvqeCacheItems{cciLevels});
}

void TrepSbaBalances::Start() {
    FIndex = nullptr;
    TCustomVoucherReport::Start();
    TSbaBuffers* buffers = SbaBuffers();
    if (buffers == nullptr) return;
    buffers->FillBalances(prmShowBooks);
    FIndex = TTreeIndexer::Create(*buffers);
}

void TrepSbaBalances::Finish() {
    // The index belongs to the sub-account cache, which the base frees.
    FIndex = nullptr;
    TCustomVoucherReport::Finish();
}

bool TrepSbaBalances::SbaAccepted() {
    TsbaBuffer* sba = CurrentSubAccount();
    if (sba == nullptr) return false;
    const TBalance& balance = sba->Balance;
    bool result = false;
    if (sba->IsBook) {
        result = prmShowBooks && (prmShowEmpty || !balance.IsEmpty());
    } else {
        result = (prmShowEmpty && balance.IsEmpty()) || (prmShowZero && balance.IsZero()) ||
                 (prmShowDebit && balance.GetValue() > Currency()) ||
                 (prmShowCredit && balance.GetValue() < Currency()) ||
                 (prmShowHasBalance && balance.GetValue() != Currency());
    }
    if (prmDepartment != 0) result = result && sba->Department == prmDepartment;
    return result;
}

void TrepSbaBalances::DetailFetch(TkvrFetch& Fetch) {
    if (FIndex == nullptr) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    if (Fetch.IsFirst())
        FIndex->First();
    else
        FIndex->Next();
    if (FIndex->Eof()) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    TSbaBuffers* buffers = SbaBuffers();
    buffers->SetCurrent(FIndex->GetCurrent());
    if (!SbaAccepted()) {
        Fetch.AcceptMode = acmSkip;
        return;
    }
    const TsbaBuffer* sba = buffers->Current();
    pmrClasses::FillRowData(Fetch, 0, 0, sba->ID, 0, sba->IsBook ? vqarsBookColor : clNone, clNone, false);
    if (prmShowBooks) Fetch.Locked = sba->Level > 0;
}

void TrepSbaBalances::DoPerformDefaultChain(TkvrCell* Cell, TkvrRow* Row) {
    TCustomVoucherReport::DoPerformDefaultChain(Cell, Row);
    if (Row == nullptr && Cell != nullptr) Row = Cell->Row();
    auto* row = dynamic_cast<TpmrRow*>(Row);
    if (row == nullptr || row->Serial() == 0) return;
    (void)prmEngines::SeedList()->Execute("SubAccountsCard", {"ID"}, {TValue::From(Integer(row->Serial()))});
}

void TrepSbaBalances::DoInitLayouts(TpmrGroups* AGroups) {
    TCustomVoucherReport::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    RegisterSbaLayout(AGroups, 0);
    const auto money = [&](const char* vName, Currency (*vValue)(const TBalance&)) {
        AGroups->CreateLayout(
            "SubAccounts", kvrClasses::LayoutClassOf<TpmrMoneyLayout>(), vName,
            [this, vValue](TkvrCell* Cell) {
                if (const TsbaBuffer* sba = CurrentSubAccount()) Cell->SetAsCurrency(vValue(sba->Balance));
            },
            0, 0, nullptr, {}, {}, "", "");
    };
    money("SbaDebit", [](const TBalance& b) { return b.Debit; });
    money("SbaCredit", [](const TBalance& b) { return b.Credit; });
    money("SbaBalance", [](const TBalance& b) { return b.GetValue(); });
}

// ---- TrepSbaAccBalances -------------------------------------------------------------------------

void TrepSbaAccBalances::DoGatherReportParams() {
    TrepSbaBalances::DoGatherReportParams();
    SetParam("AccDsc", prmAccDsc);
    prmAccDscIsList = prmAccDsc != 0 && DscList().DscType(prmAccDsc) == vqarsListDscType;
}

Integer TrepSbaAccBalances::ReportCurrency() const {
    if (prmReportCur != 0) return prmReportCur;
    const TAccAgent* agent = vqaClasses::AccAgent();
    return agent != nullptr ? agent->BaseCur().ID : 0;
}

TvqaGather TrepSbaAccBalances::MakeSQL() {
    TvqaGather gather;
    TAccAgent& agent = vqaClasses::CurrentAccAgent();
    const Integer cur = ReportCurrency();
    vqarsGatherLines(gather, agent, std::shared_ptr<IMiscParams>(std::shared_ptr<IMiscParams>(), Params()), prmAccDsc,
                     cur);
    gather.RegisterFieldGroupBy(std::vector<TSQLName>{"ItmSubAccount", "ItmCur", "DscdText"}, true);
    gather.RegisterAggregate(TSQLText("sum"), TSQLName("ItmCurDebit"), TSQLName("ItmCurDebit"));
    gather.RegisterAggregate(TSQLText("sum"), TSQLName("ItmCurCredit"), TSQLName("ItmCurCredit"));
    gather.RegisterField(TSQLName(TSQLText("max(\"DscdData\") \"DscdData\"")));
    // A line of the report currency adds its own amounts; the base currency
    // is worth 1; another currency is valued at the report currency's rate
    // of its day (CheckReportCurRates makes sure there is one above 0).
    const std::string r = std::to_string(cur);
    const bool isBase = cur == agent.BaseCur().ID;
    const auto side = [&](const char* vCur, const char* vLocal) {
        return TSQLText::Trusted("round(cast(sum(case when \"ItmCur\" = " + r + " then \"" + vCur + "\" else \"" +
                                 vLocal + "\"" + (isBase ? std::string() : " / nullif(tc.\"Equ\", 0)") +
                                 " end) as numeric), 4)");
    };
    gather.RegisterField(TSQLName(side("ItmCurDebit", "ItmDebit") + " \"CurDebit\""));
    gather.RegisterField(TSQLName(side("ItmCurCredit", "ItmCredit") + " \"CurCredit\""));
    DoGatherSQL(gather);
    return gather;
}

void TrepSbaAccBalances::CheckReportCurRates() {
    TAccAgent& agent = vqaClasses::CurrentAccAgent();
    const Integer cur = ReportCurrency();
    if (cur == agent.BaseCur().ID) return;
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr) return;
    TvqaGather gather;
    vqarsGatherLines(gather, agent, std::shared_ptr<IMiscParams>(std::shared_ptr<IMiscParams>(), Params()), prmAccDsc,
                     cur);
    gather.RegisterField(TSQLName("ItmDate"));
    gather.FilterCustom(TSQLText::Trusted("\"ItmCur\" <> " + std::to_string(cur) +
                                          " and coalesce(tc.\"Equ\", 0) = 0"));
    gather.RegisterOrder(TSQLName("ItmDate"), false);
    gather.RegisterLimit(1);
    std::unique_ptr<TkvcSQLCommand> command = gather.CreateCommand(*transaction);
    if (!command->Execute(true) || command->Done()) return;
    const TDateTime day = kvFields::ReadAsDateTime(command->Fields()->Items(0));
    std::string name = std::to_string(cur);
    for (const TCurInf& currency : FCurs)
        if (currency.ID == cur && !currency.Name.empty()) name = currency.Name;
    throw Exception(rtl::Format(prmLangs::_("accounts->msgNoReportCurRate"),
                                {name, rtl::FormatDateTime("yyyy-mm-dd", day)}));
}

void TrepSbaAccBalances::Start() {
    TrepSbaBalances::Start();
    if (TAccAgent* agent = vqaClasses::AccAgent()) agent->InitCurrencies(FCurs);
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr) throw Exception("Cannot run the sub-account balances: not connected");
    CheckReportCurRates();
    const TvqaGather gather = MakeSQL();
    command->SetSQLText(gather.MakeSelectSQL().str());
    gather.Bind(*command);
    (void)command->Execute(true);
}

TkvcField* TrepSbaAccBalances::Field(const char* vName) const {
    TkvcSQLCommand* command = DetailCMD();
    return command != nullptr && !command->Done() ? command->Field(vName) : nullptr;
}

Currency TrepSbaAccBalances::MoneyOf(const char* vName) const {
    TkvcField* field = Field(vName);
    return field != nullptr ? kvFields::ReadAsCurrency(field) : Currency();
}

void TrepSbaAccBalances::DetailFetch(TkvrFetch& Fetch) {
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
    SubPos = kvFields::ReadAsInteger(Field("ItmCur"));
    SetSubAccount(kvFields::ReadAsInteger(Field("ItmSubAccount")));
}

void TrepSbaAccBalances::DoInitLayouts(TpmrGroups* AGroups) {
    // The sub-account cells only: neither the accounting base's cells nor
    // the sums of the plain sub-account balances.
    TvqrReport::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    RegisterSbaLayout(AGroups, 0);
    using kvrClasses::LayoutClassOf;
    AGroups->CreateLayout(
        "SubAccounts", LayoutClassOf<TpmrDataLayout>(), "SbaCur",
        [this](TkvrCell* Cell) {
            const Integer id = kvFields::ReadAsInteger(Field("ItmCur"));
            const auto index = static_cast<size_t>(id);
            Cell->SetAsString(id >= 0 && index < FCurs.size() ? FCurs[index].Name : std::string());
            Cell->SetAsData(id);
        },
        0, 0, nullptr, {}, {}, "", "");
    AGroups->CreateLayout(
        "SubAccounts", LayoutClassOf<TpmrDataLayout>(), "SbaDscText",
        [this](TkvrCell* Cell) {
            Cell->SetAsString(kvFields::ReadAsString(Field("DscdText")));
            if (prmAccDscIsList) Cell->SetAsData(rtl::StrToIntDef(kvFields::ReadAsString(Field("DscdData")), 0));
        },
        0, 0, nullptr, {}, {}, "", "");
    const auto money = [&](const char* vName, std::function<Currency()> vValue) {
        AGroups->CreateLayout(
            "SubAccounts", LayoutClassOf<TpmrMoneyLayout>(), vName,
            [vValue = std::move(vValue)](TkvrCell* Cell) { Cell->SetAsCurrency(vValue()); }, 0, 0, nullptr, {}, {},
            "", "");
    };
    money("SbaCurDebit", [this] { return MoneyOf("ItmCurDebit"); });
    money("SbaCurCredit", [this] { return MoneyOf("ItmCurCredit"); });
    money("SbaCurBalance", [this] { return MoneyOf("ItmCurDebit") - MoneyOf("ItmCurCredit"); });
    money("ReportCurBalance", [this] { return MoneyOf("CurDebit") - MoneyOf("CurCredit"); });
    money("ReportCurDebit", [this] { return MoneyOf("CurDebit"); });
    money("ReportCurCredit", [this] { return MoneyOf("CurCredit"); });
}
