// The serial balances report (part of the unit stcReports).

#include "modules/stock/reports/stcReportsSerials.h"

#include "modules/accounting/agent/vqaClassesBalances.h"

#include "core/users/vqClasses.h"

#include "framework/reports/pmrClasses.h"
#include "framework/reports/pmrNodes.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlUnicode.h"

#include <string>
#include <vector>

namespace {

const TpmrReportTable stcrsbSerBalancesTable("TrepSerBalances", &TpmrCustomReport::Table);

} // namespace

void TrepSerBalances::DoGatherReportParams() {
    TCustomBillsReport::DoGatherReportParams();
    SetParam("Serial", prmSerial);
    SetParam("ShowZero", prmShowZero, false);
    SetParam("ShowDebit", prmShowDebit, false);
    SetParam("ShowCredit", prmShowCredit, false);
}

// Joins each serial entry to its bill line by master and number, then groups by material and
// serial. The sign of the line's quantity picks the counter: quantities 1, -1 and 1 give a debit
// of 2 and a credit of 1. A zero quantity, or an entry without a bill line, adds to neither.
TvqaGather TrepSerBalances::MakeGather() {
    TvqaGather gather(TSQLName("BtmSerials"));
    gather.RegisterFieldGroupBy(std::vector<TSQLName>{"BtmElement", "BtsSerial"});
    gather.RegisterField(TSQLText("sum(case when \"BtmQnt\">0 then 1 else 0 end) \"BtsDebit\""), {});
    gather.RegisterField(TSQLText("sum(case when \"BtmQnt\"<0 then 1 else 0 end) \"BtsCredit\""), {});
    gather.RegisterJoin(
        TSQLText("left join \"BilItems\" on \"BtmMaster\" = \"BtsMaster\" and \"BtmNumber\" = \"BtsNumber\""));
    const std::string materials = rtl::Trim(prmMaterialsArr);
    // A list that is blank after trimming means no restriction, not an empty selection.
    if (!materials.empty())
        gather.FilterCustom(TSQLText("\"BtmElement\" = any(") +
                            gather.BindIntArray(vqaClasses::ReadIntArray(materials, "MaterialsArr")) + ")");
    stcReports::FilterLike(gather, TSQLName("BtsSerial"), prmSerial);
    return gather;
}

std::string TrepSerBalances::MakeSQL() {
    return MakeGather().MakeSelectSQL().str();
}

void TrepSerBalances::Start() {
    TCustomBillsReport::Start();
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr) throw Exception("Cannot run the serial balances: not connected");
    // The text and the bound values must come from the same gather, since the text holds only
    // placeholders for the values.
    const TvqaGather gather = MakeGather();
    command->SetSQLText(gather.MakeSelectSQL().str());
    gather.Bind(*command);
    (void)command->Execute(true);
}

void TrepSerBalances::Finish() {
    TCustomBillsReport::Finish();
}

Currency TrepSerBalances::BtsBalance() const {
    const TkvcSQLCommand* command = DetailCMD();
    // Without a row the balance reads as zero, which SerAccepted would take for a real zero
    // balance when ShowZero is set. Callers must therefore check for the end of data first, as
    // DetailFetch does.
    if (command == nullptr || command->Done()) return {};
    return kvFields::ReadAsCurrency(command->Fields()->Find("BtsDebit")) -
           kvFields::ReadAsCurrency(command->Fields()->Find("BtsCredit"));
}

bool TrepSerBalances::SerAccepted() const {
    const Currency balance = BtsBalance();
    const Currency zero;
    // The three tests exclude each other, so each balance depends on one flag: 1 needs ShowDebit,
    // 0 needs ShowZero and -1 needs ShowCredit.
    return (prmShowZero && balance == zero) || (prmShowDebit && balance > zero) ||
           (prmShowCredit && balance < zero);
}

void TrepSerBalances::DetailFetch(TkvrFetch& Fetch) {
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    // Start leaves the command on the first row, so moving on the first fetch would lose it.
    if (!Fetch.IsFirst()) (void)command->Next();
    if (command->Done()) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    // A skip drops just this row and the next fetch moves on. A mode that was already set to
    // something else is left as it is.
    if (Fetch.Accepted() && !SerAccepted()) Fetch.AcceptMode = acmSkip;
    if (!Fetch.Accepted()) return;
    const Integer material = kvFields::ReadAsInteger(command->Fields()->Find("BtmElement"));
    // Reached only for listed rows, so the material cells registered in DoInitLayouts follow the
    // row being printed.
    SetMaterial(material);
    pmrClasses::FillRowData(Fetch, 0, 0, material, 0, clNone, clNone, false);
}

void TrepSerBalances::DoInitLayouts(TpmrGroups* AGroups) {
    TCustomBillsReport::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    RegisterMatLayout(AGroups, 0);
    using kvrClasses::LayoutClassOf;
    const TkvrLayoutClass money = LayoutClassOf<TpmrCurrencyLayout>();
    AGroups->CreateLayout("Materials", LayoutClassOf<TpmrTextLayout>(), "BtsSerial", nullptr, 0, 0, nullptr, {}, {},
                          "", "BtsSerial");
    AGroups->CreateLayout("Materials", money, "BtsDebit", nullptr, 0, 0, nullptr, {}, {}, "", "BtsDebit");
    AGroups->CreateLayout("Materials", money, "BtsCredit", nullptr, 0, 0, nullptr, {}, {}, "", "BtsCredit");
    // The balance is no column of the statement, so this cell computes it from the two counters
    // instead of using a request by name.
    AGroups->CreateLayout(
        "Materials", money, "BtsBalance",
        [this](TkvrCell* vCell) {
            const TkvcSQLCommand* command = DetailCMD();
            if (command != nullptr && !command->Done()) vCell->SetAsCurrency(BtsBalance());
        },
        0, 0, nullptr, {}, {}, "", "BtsBalance");
}

void TrepSerBalances::DoInitRequests() {
    TCustomBillsReport::DoInitRequests();
    TkvcSQLCommand* command = DetailCMD();
    // The names must match both the statement's columns and the cells created without a request in
    // DoInitLayouts.
    for (const char* name : {"BtsSerial", "BtsDebit", "BtsCredit"})
        (void)TvqDBRequest::Create(this, name, command);
}
