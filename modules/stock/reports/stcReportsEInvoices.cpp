// The e-invoice rows report and the e-invoice log report.

#include "modules/stock/reports/stcReportsEInvoices.h"
#include "modules/stock/reports/stcReportsPrints.h"

#include "modules/accounting/agent/vqaClassesBalances.h"

#include "core/users/vqClasses.h"

#include "framework/reports/pmrClasses.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"

#include <vector>


// Looks a column up in the row the cursor stands on. It returns null without a command and also
// once the rows have run out, so callers either test Done() first, as DetailFetch does, or go
// through onRow.
TkvcField* TrepEinvoices::Field(const char* vName) const {
    const TkvcSQLCommand* command = DetailCMD();
    return command != nullptr && !command->Done() ? command->Field(vName) : nullptr;
}

void TrepEinvoices::DoGatherReportParams() {
    TstcDetailReport::DoGatherReportParams();
    SetParam("RefID", prmRefID);
    SetParam("RefMun", prmMuniment);
}

void TrepEinvoices::InitCache() {
    TstcDetailReport::InitCache();
    InitCacheArrays({cciUsers, cciMuniments});
}

// Fills the gather that Start turns into SQL text and bound values. The session view brings in the
// user columns, which the e-invoice row itself reaches only through EinvSession.
void TrepEinvoices::MakeSQL(TvqaGather& vGather) {
    vGather.RegisterField(std::vector<TSQLName>{
        "EinvID",         "EinvSession",    "EinvAgent",     "EinvTaxNumber",      "EinvUUID",   "EinvCode",
        "EinvBranch",     "EinvNumber",     "EinvRefID",     "EinvRefMuniment",    "EinvRefGuid", "EinvRefDate",
        "EinvRefElement", "EinvRefTax",     "EinvRefTotal",  "EinvRefNumbers",     "EinvPIH",    "EinvHash",
        "EinvBarcode",    "EinvIsStandard", "EinvInvoice",   "EinvClearedInvoice", "EinvStatus", "EinvValidate",
        "EinvReported",   "EinvCreateDate", "SesUser",       "SesUserName"});
    // The left join keeps an e-invoice whose session has no row in the view. Its SesUser and
    // SesUserName are then null, so a filter on SesUser drops it.
    vGather.RegisterJoin("viewInSessions", "SesID", "EinvSession", jtLeft);
    vGather.FilterData("SesUser", prmUser);
    vGather.FilterData("EinvRefID", prmRefID);
    vGather.FilterData("EinvRefMuniment", prmMuniment);
    // The period applies to the creation of the e-invoice, not to the document's own date in
    // EinvRefDate.
    vGather.FilterDateTime("EinvCreateDate", prmFromDate, prmToDate);
    vGather.RegisterOrder("EinvID");
    // Called last, so the hook receives a gather that already holds the fields, join, filters and
    // order.
    DoMakeSQL(vGather);
}

void TrepEinvoices::Start() {
    TstcDetailReport::Start();
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr) throw Exception("Cannot run the e-invoices: not connected");
    TvqaGather gather("EInvoices");
    MakeSQL(gather);
    command->SetSQLText(gather.MakeSelectSQL().str());
    // The values must come from the same gather that produced the text, and be bound before
    // Execute, or they would not match its parameters.
    gather.Bind(*command);
    (void)command->Execute(true);
}

// Start leaves the cursor on the first row, so the first fetch reads it without stepping and later
// fetches step first. With three rows, fetches one to three deliver them and the fourth steps past
// the end and reports acmEof. An empty result reports acmEof at once.
void TrepEinvoices::DetailFetch(TkvrFetch& Fetch) {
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
    SetUserID(kvFields::ReadAsInteger(Field("SesUser")));
    // Opening a row opens the e-invoiced document.
    Fetch.ID = kvFields::ReadAsInt64(Field("EinvRefID"));
    // The muniment tells which kind of document the ID above belongs to.
    pmrClasses::FillRowData(Fetch.Data, kvFields::ReadAsInteger(Field("EinvRefMuniment")), 0, 0, 0, clNone, clNone,
                            false);
}

void TrepEinvoices::DoInitLayouts(TpmrGroups* AGroups) {
    TstcDetailReport::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    RegisterUserLayouts(AGroups, "Users");
    using kvrClasses::LayoutClassOf;
    // A layout added with a null request relies on the request of the same name created in
    // DoInitRequests, so both lists must change together. EinvSession and EinvRefMuniment fill
    // their cells in code and have no entry there.
    const auto add = [&](const TkvrLayoutClass& vClass, const char* vName, TOnRequest vRequest) {
        AGroups->CreateLayout("EInvoice", vClass, vName, std::move(vRequest), 0, 0, nullptr, {}, {}, "", vName);
    };
    // Wraps a fill function so that it runs only while a row is current; otherwise the cell is
    // left untouched.
    const auto onRow = [this](std::function<void(TkvrCell*)> vFill) {
        return [this, vFill = std::move(vFill)](TkvrCell* vCell) {
            if (DetailCMD() != nullptr && !DetailCMD()->Done()) vFill(vCell);
        };
    };
    const TkvrLayoutClass text = LayoutClassOf<TpmrTextLayout>();
    const TkvrLayoutClass date = LayoutClassOf<TpmrDateTimeLayout>();
    const TkvrLayoutClass data = LayoutClassOf<TpmrDataLayout>();
    const TkvrLayoutClass integer = LayoutClassOf<TpmrIntegerLayout>();
    const TkvrLayoutClass boolean = LayoutClassOf<TpmrBooleanLayout>();
    add(integer, "EinvID", nullptr);
    // The cell shows the name of the session's user and carries the user's ID, not the session's.
    add(data, "EinvSession", onRow([this](TkvrCell* vCell) {
            vCell->SetAsString(kvFields::ReadAsString(Field("SesUserName")));
            vCell->SetDataID(kvFields::ReadAsInt64(Field("SesUser")));
        }));
    add(data, "EinvUUID", nullptr);
    add(text, "EinvCode", nullptr);
    add(integer, "EinvRefID", nullptr);
    add(data, "EinvRefMuniment", onRow([this](TkvrCell* vCell) {
            const Int64 id = kvFields::ReadAsInt64(Field("EinvRefMuniment"));
            const auto found = MunimentsArr().find(id);
            // Zero or an ID not in the array gives an empty text, while the data ID below is still
            // set to the value read.
            vCell->SetAsString(id != 0 && found != MunimentsArr().end() ? found->second : std::string());
            vCell->SetDataID(id);
        }));
    add(date, "EinvRefDate", nullptr);
    for (const char* name : {"EinvNumber", "EinvRefNumbers", "EinvPIH", "EinvHash", "EinvBarcode"})
        add(text, name, nullptr);
    add(boolean, "EinvIsStandard", nullptr);
    add(text, "EinvStatus", nullptr);
    add(boolean, "EinvValidate", nullptr);
    add(boolean, "EinvReported", nullptr);
    add(date, "EinvCreateDate", nullptr);
}

void TrepEinvoices::DoInitRequests() {
    TstcDetailReport::DoInitRequests();
    TkvcSQLCommand* command = DetailCMD();
    for (const char* name : {"EinvID", "EinvUUID", "EinvCode", "EinvRefID", "EinvRefDate", "EinvNumber",
                             "EinvRefNumbers", "EinvPIH", "EinvHash", "EinvBarcode", "EinvIsStandard", "EinvStatus",
                             "EinvValidate", "EinvReported", "EinvCreateDate"})
        (void)TvqDBRequest::Create(this, name, command);
}

// Narrows the general log query to the e-invoice entries, on top of whatever the base has already
// gathered.
void TrepEinvLogs::DoGatherSQL(TSQLGather& vGather) {
    TrepAppLogs::DoGatherSQL(vGather);
    vGather.FilterStr("AplgGuid", "EInvoice");
}

// The administration's log report reads stored designs only; this one also
// ships its own.
TkvrProfilerClass TrepEinvLogs::DoGetProfilerClass() const {
    return kvrClasses::ProfilerClassOf<TstcPrintDesignProfiler>();
}
