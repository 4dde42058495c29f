/*
 * Runs the salary reports: employees, clock punches, attendance, furloughs, incidents, payrolls
 * and contracts. FixupParams first turns the filters into checked id lists; Start then loads the
 * name caches and, where a report reads its own rows, passes a gather to ExecuteGather.
 * DetailFetch steps through that command or through the employee buffers and makes one employee
 * current. Layouts declare the cells a design may use, and their handlers and requests read the
 * current employee or row. Each Start calls its parent's first, because the employee buffers and
 * positions are prepared there.
 */
#include "modules/salaries/salReports.h"

#include "modules/salaries/salDBCtrls.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/documents/vqrReportsDocuments.h"

#include "core/model/vqeClasses.h"
#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrClasses.h"
#include "framework/reports/pmrNodes.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlStreams.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkForms.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Each report's design text names it by class.
const TpmrReportTable salrReportTable("TsalReport", &TpmrCustomReport::Table);
const TpmrReportTable salrDetailTable("TsalDetailReport", &TpmrCustomReport::Table);
const TpmrReportTable salrHeaderDetailTable("TsalHeaderDetailReport", &TpmrCustomReport::Table);
const TpmrReportTable salrEmployeesTable("TrepEmployees", &TpmrCustomReport::Table);
const TpmrReportTable salrClockAttendsTable("TrepClockAttends", &TpmrCustomReport::Table);
const TpmrReportTable salrAttendEntiresTable("TrepEmpAttendEntires", &TpmrCustomReport::Table);
const TpmrReportTable salrEmpAttendsTable("TrepEmpAttends", &TpmrCustomReport::Table);
const TpmrReportTable salrFurloughsTable("TrepEmpFurloughs", &TpmrCustomReport::Table);
const TpmrReportTable salrIncidentsTable("TrepEmpIncidents", &TpmrCustomReport::Table);
const TpmrReportTable salrPayrollsTable("TrepPayrolls", &TpmrCustomReport::Table);
const TpmrReportTable salrContractsTable("TrepEmpContracts", &TpmrCustomReport::Table);

// Wraps the report's parameters in a shared pointer that owns nothing, by the aliasing constructor
// with an empty owner. Dropping it frees nothing, so whoever keeps it must not outlive the report.
std::shared_ptr<IMiscParams> salrParamsRef(const TpmrCustomReport& vReport) {
    return std::shared_ptr<IMiscParams>(std::shared_ptr<IMiscParams>(), vReport.Params());
}

// A missing list or a missing item reads as "", which the filters below take as nothing asked.
std::string salrParamText(const IMiscParams* vParams, const char* vName) {
    const IParamItem* item = vParams != nullptr ? vParams->ItemOfName(vName) : nullptr;
    return item != nullptr ? item->GetAsString() : std::string();
}

// The name of an id in a key array; "" outside it.
std::string salrKeyName(const TKeyArray& vArray, Int64 vID) {
    // Arrays are indexed by id and slot 0 is not used: with 10 entries the ids 1 to 9 have a name.
    return vID > 0 && vID < static_cast<Int64>(vArray.size()) ? vArray[static_cast<size_t>(vID)].Name : std::string();
}

// A figure of hours or days as money of four decimals, halves to even.
Currency salrFigure(double vValue) {
    // Currency counts ten-thousandths in its raw value, so 7.5 hours become raw 75000, shown as
    // 7.5000.
    return Currency::FromRaw(static_cast<int64_t>(std::nearbyint(vValue * 10000.0)));
}

// "= any(?)" of the whole numbers of an array text; nothing for "".
void salrFilterArray(TvqaGather& vGather, const TSQLName& vField, const std::string& vText) {
    // The text is parsed to integers and bound as one array parameter, so it never becomes part of
    // the SQL itself. "{3,7}" on a field gives field = any(?) with 3 and 7 bound; a blank text
    // adds no condition.
    if (rtl::Trim(vText).empty()) return;
    vGather.FilterCustom(prmSQL::GDBName(vField) + TSQLText(" = any(") +
                         vGather.BindIntArray(salClasses::ParseIDArray(vText)) + TSQLText(")"));
}

// Whether the logged-in user sees only his departments' accounts in reports.
bool salrReportDepartments() {
    TvqeSession* session = vqeSession();
    const TUserItem* user = session != nullptr ? session->LoginUser() : nullptr;
    return user != nullptr && user->ReportDepartments;
}

using kvrClasses::LayoutClassOf;

void salrLayout(TpmrGroups* vGroups, const char* vGroup, const TkvrLayoutClass& vClass, const char* vName,
                TOnRequest vRequest = nullptr, Integer vNumber = 0, Integer vTag = 0, const std::string& vTitle = {}) {
    vGroups->CreateLayout(vGroup, vClass, vName, std::move(vRequest), vNumber, vTag, nullptr, {}, {}, "", vTitle);
}

// The attendance figures of the current employee, in group "Accounts".
void salrFigureLayouts(TpmrGroups* vGroups, const TEmpTimesData& vData) {
    // The handlers keep a reference to vData and read it when a cell is drawn. Callers therefore
    // pass a member of the report, which lives as long as the layouts and is refilled by each
    // fetch.
    const std::pair<const char*, const double TEmpTimesData::*> figures[] = {
        {"HShift", &TEmpTimesData::Shift},           {"HPresence", &TEmpTimesData::Presence},
        {"HAbsence", &TEmpTimesData::Absence},       {"HInAbsence", &TEmpTimesData::InAbsence},
        {"HOutAbsence", &TEmpTimesData::OutAbsence}, {"HOverTime", &TEmpTimesData::OverTime},
        {"HFurlough", &TEmpTimesData::HFurlough},    {"DFurlough", &TEmpTimesData::DFurlough},
    };
    for (const auto& [name, field] : figures) {
        // Copied to a plain local because a lambda cannot capture a structured binding directly
        // before C++20.
        const double TEmpTimesData::*member = field;
        salrLayout(vGroups, "Accounts", LayoutClassOf<TpmrCurrencyLayout>(), name,
                   [&vData, member](TkvrCell* Cell) { Cell->SetAsCurrency(salrFigure(vData.*member)); });
    }
}

} // namespace

// ============================================================================
// the shipped designs, the id lists
// ============================================================================

std::unique_ptr<TStream> TsalDesignProfiler::CreateReportStream() {
    // A design stored in the database wins. The shipped file is looked for only when the report's
    // UseShippedParam is on, and a null result means that neither source has a design.
    if (std::unique_ptr<TStream> stored = TvqeDBProfiler::CreateReportStream()) return stored;
    if (Report() == nullptr || !prmClasses::ParamAsBoolean(Report()->Params()->ItemOfName(UseShippedParam)))
        return nullptr;
    const bool rightToLeft = Application() != nullptr && Application()->BiDiMode() == bdRightToLeft;
    // The file is named after the report's class without its first letter, with the reading
    // direction as the extension: a class TrepPayrolls gives designs/repPayrolls.rtl for right to
    // left and repPayrolls.ltr otherwise.
    const std::filesystem::path file = std::filesystem::path(prmEngines::Core()->ResourcePath()) / "designs" /
                                       (Report()->ClassName().substr(1) + (rightToLeft ? ".rtl" : ".ltr"));
    std::error_code error;
    // Taking an error code keeps a missing or unreadable path from throwing; it simply ends
    // without a design.
    if (!std::filesystem::is_regular_file(file, error)) return nullptr;
    TFileStream source(file.string(), fmOpenRead);
    // Copied to memory so that the file is closed when the method returns. Copying leaves the
    // position at the end, so it goes back to 0 for the reader.
    auto stream = std::make_unique<TMemoryStream>();
    stream->CopyFrom(source, 0);
    stream->SetPosition(0);
    return stream;
}

std::vector<Int64> salReports::ParseIDList(const std::string& vText) {
    // Takes a bare list and adds the braces that ParseIDArray expects: " 3,7 " becomes "{3,7}". A
    // blank text gives an empty list, which callers read as no filter.
    const std::string text = rtl::Trim(vText);
    if (text.empty()) return {};
    return salClasses::ParseIDArray("{" + text + "}");
}

void salReports::CheckIDParams(const IMiscParams& vParams) {
    // The parsed ids are thrown away; the calls matter for their refusal of a bad text. EmpcID
    // arrives without braces and so goes through ParseIDList.
    for (const char* name : {"EmployeesArr", "DscEmpFilter", "EmpCalcWays", "EmpBranchs", "EmpShifts", "AccountsArr"})
        (void)salClasses::ParseIDArray(salrParamText(&vParams, name));
    (void)ParseIDList(salrParamText(&vParams, "EmpcID"));
}

// ============================================================================
// TsalReport
// ============================================================================

TsalReport::~TsalReport() = default;

TkvrProfilerClass TsalReport::DoGetProfilerClass() const {
    return kvrClasses::ProfilerClassOf<TsalDesignProfiler>();
}

TsalShiftItems& TsalReport::Shifts() {
    // Read on first use and kept until Finish, so all rows of a run are worked out against the
    // same shifts. The reference is not valid after Finish.
    if (!FShifts) {
        TkvcSQLTransaction* transaction = Transaction();
        if (transaction == nullptr) throw Exception("Cannot read the shifts: the report has no transaction");
        TvqeSession* session = vqeSession();
        FShifts = std::make_unique<TsalShiftItems>(*transaction, session != nullptr ? &session->Muniments() : nullptr);
    }
    return *FShifts;
}

void TsalReport::InitCacheArrays(TsalCacheItems vItems) {
    // Loads the asked name arrays, each only while it is still empty, so Start, InitCache and
    // DoInitLayouts may all ask for the same one at the cost of one read. An array whose table has
    // no rows stays empty and is read again on each request.
    struct TArrayOf {
        TsalCacheItem Item;
        // Pointers to members let one loop fill whichever array of this report is asked for; a new
        // cache needs only its own line in the table below.
        TKeyArray TsalReport::*Array;
        const char* Table;
        const char* ID;
        const char* Name;
    };
    const TArrayOf arrays[] = {
        {ciAnnexes, &TsalReport::AnnexesArr, "Annexes", "AnxID", "AnxName"},
        {ciFurKinds, &TsalReport::FurKindsArr, "FurKinds", "FurkID", "FurkName"},
        {ciCalcWays, &TsalReport::CalcWaysArr, "CalcWays", "CcwID", "CcwName"},
        {ciShifts, &TsalReport::ShiftsArr, "Shifts", "ShfID", "ShfName"},
        {ciClocks, &TsalReport::ClocksArr, "AttendClocks", "AttcID", "AttcName"},
    };
    for (const TArrayOf& array : arrays)
        if (vItems.Contains(array.Item) && (this->*array.Array).empty())
            vqClasses::FillKeyArray(Transaction(), array.Table, array.ID, array.Name, this->*array.Array);
}

void TsalReport::ApplyEmpFilters(const TSQLName& vField, TvqaGather& vGather) {
    // Adds up to three conditions on the employee field: the chosen employees, those found by
    // descriptor filters and, for a user limited to his departments, the accounts in AccountsArr.
    // Blank lists add nothing. The first two members are set by FixupParams, so the gather must be
    // built after it.
    salrFilterArray(vGather, vField, prmEmployeeArr);
    salrFilterArray(vGather, vField, prmDscEmpFilter);
    if (salrReportDepartments()) salrFilterArray(vGather, vField, salrParamText(Params(), "AccountsArr"));
}

void TsalReport::FixupParams() {
    IMiscParams* params = Params();
    // Every id list from outside is whole numbers, or nothing runs.
    if (params != nullptr) salReports::CheckIDParams(*params);
    // The employee asked for is also the account of the report. It is copied before the base class
    // runs, so that the base works with the right account.
    if (params != nullptr && params->ItemOfName("Employee") != nullptr)
        params->GetParam("Account")->SetAsInteger(prmClasses::ParamAsInteger(params->ItemOfName("Employee")));
    TvqaReport::FixupParams();
    if (params == nullptr) return;
    // The filter choices go into the parameters before EmpArrAgg is called, since that call gets
    // nothing but the transaction and these parameters to find the employees.
    if (DoUseEmpFilters()) {
        params->GetParam("EmpCalcWays")->SetAsString(Filters().DataArr("EmpCalcWay"));
        params->GetParam("EmpBranchs")->SetAsString(Filters().DataArr("EmpBranch"));
    }
    params->GetParam("EmpShifts")->SetAsString(Filters().DataArr("EmpShift"));
    TkvcSQLTransaction* transaction = Transaction();
    // Kept twice: ApplyEmpFilters reads the member, while the contracts report reads the
    // EmployeesArr parameter. Without a transaction the list is empty.
    prmEmployeeArr = transaction != nullptr ? salClasses::EmpArrAgg(*transaction, *params) : std::string();
    params->GetParam("EmployeesArr")->SetAsString(prmEmployeeArr);
    prmDscEmpFilter = salrParamText(params, "DscEmpFilter");
    // Checked a second time because the filters and EmpArrAgg have replaced several lists since
    // the first check.
    salReports::CheckIDParams(*params);
}

void TsalReport::DoGatherReportParams() {
    TvqaReport::DoGatherReportParams();
    SetParam("HideReleased", prmHideReleased, false);
    SetParam("AttendClock", prmAttendClock);
    SetParam("ProlID", prmProlID);
}

void TsalReport::DoInitDscFilters(TvqeDescriptorsList& vDscList, const TvqlDSCDataList& vDscFilters) {
    TvqaReport::DoInitDscFilters(vDscList, vDscFilters);
    // The ids go to the member and to the DscEmpFilter parameter alike. FixupParams sets the
    // member from that parameter again, so storing only the member would lose the value there.
    prmDscEmpFilter =
        EnumDscIDs(vDscFilters, {vqaClasses::DscGuidAccounts, "Employees"}, salDBCtrls::EmpDscFilterID, false, {});
    if (IMiscParams* params = Params()) params->GetParam("DscEmpFilter")->SetAsString(prmDscEmpFilter);
}

std::unique_ptr<TAccBuffers> TsalReport::CreateAccBuffers() {
    // These are employee buffers instead of plain account buffers, which is what EmployeeDays
    // relies on when it casts their items to TEmpBuffer.
    return rtl::New<TEmpBuffers>(salrParamsRef(*this), Transaction());
}

void TsalReport::Start() {
    TvqaReport::Start();
    ApplyChain({"AccID", "AccName", "AccCode", "AccParent", "AccCodeName"}, "Employees");
}

void TsalReport::Finish() {
    // Released before the base class finishes, as the shifts were built on the report's
    // transaction. The next run reads them afresh.
    FShifts.reset();
    TvqaReport::Finish();
}

void TsalReport::DoRequestDescriptor(TkvrCell* Cell) {
    // Descriptor cells of the groups Employees and EmpContracts are answered from the current
    // employee's buffer, with the layout's number choosing the descriptor. Without a current
    // employee the cell stays unset; any other group goes to the base class.
    if (Cell == nullptr || Cell->Layout() == nullptr) return;
    const std::string& guid = Cell->Layout()->Guid();
    if (guid == "Employees" || guid == "EmpContracts") {
        TEmpBuffers* buffers = EmpBuffers();
        if (buffers == nullptr || buffers->Current() == nullptr) return;
        Cell->SetAsString(guid == "Employees" ? buffers->DscValue(Cell->Layout()->Number())
                                              : buffers->DscContractValue(Cell->Layout()->Number()));
        return;
    }
    TvqaReport::DoRequestDescriptor(Cell);
}

void TsalReport::RegisterAccLayout(TpmrGroups* vGroups, Integer vTag) {
    TvqaReport::RegisterAccLayout(vGroups, vTag);
    if (vGroups == nullptr) return;
    // Turns a handler method into a callback bound to this report, so the layouts below can name a
    // method where a TOnRequest is expected.
    const auto request = [this](void (TsalReport::*vHandler)(TkvrCell*)) -> TOnRequest {
        return [this, vHandler](TkvrCell* Cell) { (this->*vHandler)(Cell); };
    };
    // These four cells come from the employee buffer and not from the report's query, so they work
    // in any report that makes an employee current, whatever its SQL selects.
    salrLayout(vGroups, "Accounts", LayoutClassOf<TpmrCurrencyLayout>(), "EmpcSalary",
               request(&TsalReport::RequestEmpSalary), 0, vTag);
    salrLayout(vGroups, "Accounts", LayoutClassOf<TpmrDateTimeLayout>(), "EmpcHireDate",
               request(&TsalReport::RequestEmpHireDate), 0, vTag);
    salrLayout(vGroups, "Accounts", LayoutClassOf<TpmrIntegerLayout>(), "CcwDays", request(&TsalReport::RequestCcwDays),
               0, vTag);
    salrLayout(vGroups, "Accounts", LayoutClassOf<TpmrIntegerLayout>(), "CcwHours",
               request(&TsalReport::RequestCcwHours), 0, vTag);
    RegisterDescLayouts(vGroups, "Accounts", "Employees", 0);
    RegisterDescLayouts(vGroups, "Accounts", "EmpContracts", 0);
}

void TsalReport::RequestEmpSalary(TkvrCell* Cell) {
    if (TEmpBuffers* buffers = EmpBuffers()) Cell->SetAsCurrency(buffers->Salary());
}
void TsalReport::RequestEmpHireDate(TkvrCell* Cell) {
    TEmpBuffers* buffers = EmpBuffers();
    // A zero date means no hire date and becomes null; otherwise the cell would show the first day
    // of the calendar.
    if (buffers == nullptr || buffers->HireDate().Value == 0)
        Cell->SetIsNull(true);
    else
        Cell->SetAsDateTime(buffers->HireDate());
}
void TsalReport::RequestCcwDays(TkvrCell* Cell) {
    if (TEmpBuffers* buffers = EmpBuffers()) Cell->SetAsInteger(buffers->Days());
}
void TsalReport::RequestCcwHours(TkvrCell* Cell) {
    if (TEmpBuffers* buffers = EmpBuffers()) Cell->SetAsInteger(buffers->Hours());
}
void TsalReport::RequestEmpShift(TkvrCell* Cell) {
    // Only the id is in the buffer. Its name comes from ShiftsArr, which must have been loaded
    // with ciShifts or the cell is blank.
    if (TEmpBuffers* buffers = EmpBuffers()) Cell->SetAsString(salrKeyName(ShiftsArr, buffers->Shift()));
}
void TsalReport::RequestEmpLastAttend(TkvrCell* Cell) {
    TEmpBuffers* buffers = EmpBuffers();
    if (buffers == nullptr || buffers->LastAttend().Value == 0)
        Cell->SetIsNull(true);
    else
        Cell->SetAsDateTime(buffers->LastAttend());
}
void TsalReport::RequestEmpBranch(TkvrCell* Cell) {
    TEmpBuffers* buffers = EmpBuffers();
    if (buffers != nullptr && buffers->Branch() != 0) Cell->SetAsString(ElementsCacheItems(buffers->Branch()));
}
void TsalReport::RequestEmpCalcWay(TkvrCell* Cell) {
    if (TEmpBuffers* buffers = EmpBuffers()) Cell->SetAsString(salrKeyName(CalcWaysArr, buffers->CalcWay()));
}

TkvcField* TsalReport::Field(const char* vName) const {
    // Null when there is no command or its rows are used up, so a handler called without a current
    // row can test for that. Inside a fetch, DetailNext has to succeed before fields are read.
    TkvcSQLCommand* command = DetailCMD();
    return command != nullptr && !command->Done() ? command->Field(vName) : nullptr;
}

void TsalReport::ExecuteGather(const TvqaGather& vGather) {
    // The order is fixed: the SQL text comes first because the parameters belong to it, then the
    // gather's values and those of the descriptor filters are bound, and only then does the
    // command run. A report without a command throws and does not print an empty page.
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr) throw Exception("Cannot run the salaries report: not connected");
    command->SetSQLText(vGather.MakeSelectSQL().str());
    vGather.Bind(*command);
    BindDescParams(*command);
    (void)command->Execute(true);
}

bool TsalReport::LineRow(TkvrFetch& Fetch, const char* vEmployee, const char* vMaster, const char* vKind,
                         const char* vNumber) {
    // Shared by the reports that print one document line per row. The caller names the columns for
    // employee, document, document kind and line number; at the end of the rows, or for a row not
    // accepted, nothing more is read and the answer is false.
    if (!DetailNext(Fetch) || !Fetch.Accepted()) return false;
    // Makes the line's employee current, so the cells of group Accounts describe the same person
    // as the line.
    SetAccount(kvFields::ReadAsInteger(Field(vEmployee)));
    // The default drill-down opens the line's document.
    Fetch.ID = kvFields::ReadAsInt64(Field(vMaster));
    pmrClasses::FillRowData(Fetch, kvFields::ReadAsInteger(Field(vKind)), 0, 0, kvFields::ReadAsInteger(Field(vNumber)),
                            clNone, clNone, prmBreakDetails);
    return true;
}

// ============================================================================
// TrepEmployees
// ============================================================================

void TrepEmployees::DoInitLayouts(TpmrGroups* AGroups) {
    // The branch, calculation way, shift and last attendance cells are declared at this level
    // because Start here loads the name arrays they look in. Reports built on this class inherit
    // both.
    TsalDetailReport::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    RegisterAccLayout(AGroups, 0);
    RegisterAccBalanceLayout(AGroups);
    const auto request = [this](void (TsalReport::*vHandler)(TkvrCell*)) -> TOnRequest {
        return [this, vHandler](TkvrCell* Cell) { (this->*vHandler)(Cell); };
    };
    salrLayout(AGroups, "Accounts", LayoutClassOf<TpmrTextLayout>(), "EmpBranch",
               request(&TsalReport::RequestEmpBranch));
    salrLayout(AGroups, "Accounts", LayoutClassOf<TpmrTextLayout>(), "EmpCalcWay",
               request(&TsalReport::RequestEmpCalcWay));
    salrLayout(AGroups, "Accounts", LayoutClassOf<TpmrTextLayout>(), "EmpShift", request(&TsalReport::RequestEmpShift));
    salrLayout(AGroups, "Accounts", LayoutClassOf<TpmrDateTimeLayout>(), "EmpLastAttend",
               request(&TsalReport::RequestEmpLastAttend));
}

void TrepEmployees::Start() {
    TsalDetailReport::Start();
    // Position and attendance facts belong to one run. Facts left from an earlier run would hold
    // its employees and its dates.
    FPos = 0;
    FAttendFacts.reset();
    InitCacheArrays(TsalCacheItems{ciAnnexes, ciCalcWays, ciShifts});
    // Qualified to reach the accounting report's own cache method, which takes a different set of
    // caches from the one called just above.
    TvqaReport::InitCacheArrays(TvqaCacheItems{ccaBranches});
    if (TEmpBuffers* buffers = EmpBuffers()) {
        // Has to be set before FillBalances, which works from the buffers' parameters.
        if (buffers->Params()) buffers->Params()->GetParam("IgnoreAuto")->SetAsBoolean(false);
        buffers->FillBalances(false);
    }
}

void TrepEmployees::DetailFetch(TkvrFetch& Fetch) {
    TEmpBuffers* buffers = EmpBuffers();
    // Step moves FPos through the employees and ends the fetch after the last. A row that isn't
    // accepted leaves before the buffers are touched.
    if (buffers == nullptr || !Fetch.Step(FPos, buffers->Count()) || !Fetch.Accepted()) return;
    // IsReleased and the cell handlers speak of the current element, so it is set before either is
    // used.
    buffers->SetElement(buffers->Items(FPos)->ID);
    if (prmHideReleased && buffers->IsReleased()) {
        // The row is passed over but the walk goes on: with released employees at positions 2 and
        // 5 hidden, the others still print.
        Fetch.AcceptMode = acmSkip;
        return;
    }
    Fetch.ID = buffers->Current()->ID;
}

// ============================================================================
// TrepClockAttends
// ============================================================================

void TrepClockAttends::Start() {
    // The parent prepares the employees, then this report runs its own query over the punches.
    // Rows come from that query, while the buffers supply the cells about each punch's employee.
    TrepEmployees::Start();
    InitCacheArrays(TsalCacheItems{ciClocks});
    TvqaGather gather(TSQLName("viewAttcItems"));
    gather.RegisterField({TSQLName("AtctmID"), TSQLName("AtctmClock"), TSQLName("AtctmDate"), TSQLName("AtctmMode"),
                          TSQLName("AtctmCode"), TSQLName("AtctmEmployee"), TSQLName("AtctmSession"),
                          TSQLName("AtctmIsManual"), TSQLName("AtctmTime"), TSQLName("AtctmNumber")});
    ApplyEmpFilters(TSQLName("AtctmEmployee"), gather);
    gather.FilterDateTime(TSQLName("AtctmDate"), prmFromDate, prmToDate);
    // A window on the time of day, apart from the date range: 1 to 31 March with 06:00 to 10:00
    // keeps the early punches of every day in March, not one unbroken stretch.
    gather.FilterTime(TSQLName("AtctmTime"), prmFromTime, prmToTime);
    gather.FilterData(TSQLName("AtctmClock"), prmAttendClock);
    // Keeps each employee's punches together and in order of time.
    gather.RegisterOrder(std::vector<TSQLName>{"AtctmEmployee", "AtctmDate"}, false);
    ExecuteGather(gather);
}

void TrepClockAttends::DoInitLayouts(TpmrGroups* AGroups) {
    TrepEmployees::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    salrLayout(AGroups, "Attends", LayoutClassOf<TpmrTextLayout>(), "AtctmClock");
    salrLayout(AGroups, "Attends", LayoutClassOf<TpmrDateTimeLayout>(), "AtctmDate");
    salrLayout(AGroups, "Attends", LayoutClassOf<TpmrTimeLayout>(), "AtctmTime");
    for (const char* name : {"AtctmMode", "AtctmCode"})
        salrLayout(AGroups, "Attends", LayoutClassOf<TpmrTextLayout>(), name);
    salrLayout(AGroups, "Attends", LayoutClassOf<TpmrBooleanLayout>(), "AtctmIsManual");
    // The punch's number decides its direction: 1 and 3 are IN, 2 and 4 are OUT. With no current
    // row the cell stays unset.
    salrLayout(AGroups, "Attends", LayoutClassOf<TpmrTextLayout>(), "AtctmKind", [this](TkvrCell* Cell) {
        if (TkvcField* number = Field("AtctmNumber"))
            Cell->SetAsString(kvFields::ReadAsInteger(number) % 2 == 1 ? "IN" : "OUT");
    });
}

void TrepClockAttends::DoInitRequests() {
    // Ties the layouts that have no handler of their own to the columns of the query by name. The
    // clock's id goes through ClocksArr and shows as a name; AtctmKind is left out because its
    // layout works out its own text.
    TrepEmployees::DoInitRequests();
    TkvcSQLCommand* command = DetailCMD();
    for (const char* name : {"AtctmDate", "AtctmTime", "AtctmMode", "AtctmCode", "AtctmIsManual"})
        (void)TvqDBRequest::Create(this, name, command);
    (void)TvqDBKeyRequest::Create(this, "AtctmClock", command, static_cast<const TKeyArray&>(ClocksArr));
}

void TrepClockAttends::DetailFetch(TkvrFetch& Fetch) {
    // Replaces the parent's walk over employees: here each punch of the query is a row, and its
    // employee is looked up in the buffers.
    if (!DetailNext(Fetch) || !Fetch.Accepted()) return;
    SetAccount(kvFields::ReadAsInteger(Field("AtctmEmployee")));
    // Only a manual entry opens: a clock's punch has no screen.
    if (kvFields::ReadAsBoolean(Field("AtctmIsManual"))) Fetch.ID = kvFields::ReadAsInt64(Field("AtctmID"));
}

// ============================================================================
// TrepEmpAttendEntires, TrepEmpAttends
// ============================================================================

void TrepEmpAttendEntires::Start() {
    TrepEmployees::Start();
    // Two positions are kept, one for the employees printed as headers and one for the days below
    // the current header.
    FHeaderPos = FDayPos = 0;
    FSkipped = false;
    InitCacheArrays(TsalCacheItems{ciShifts});
}

void TrepEmpAttendEntires::DoInitLayouts(TpmrGroups* AGroups) {
    TrepEmployees::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    salrLayout(AGroups, "Accounts", LayoutClassOf<TpmrDateTimeLayout>(), "Date",
               [this](TkvrCell* Cell) { Cell->SetAsDateTime(FEmpShifts.IndexToDate(FDayPos)); });
    salrLayout(AGroups, "Accounts", LayoutClassOf<TpmrTextLayout>(), "Shift", [this](TkvrCell* Cell) {
        // The cell can be asked for while no day row is current, so the position is checked
        // against the days before it is used as an index.
        const Integer day = FDayPos;
        if (day >= 0 && day < static_cast<Integer>(FEmpShifts.Shifts.size()))
            Cell->SetAsString(salrKeyName(ShiftsArr, FEmpShifts.Shifts[static_cast<size_t>(day)]));
    });
    salrFigureLayouts(AGroups, FEmpTimesData);
    // The first and last punch of a day may be missing; a zero moment then becomes null and no
    // made-up date is printed.
    const auto moment = [](TkvrCell* Cell, TDateTime vValue) {
        if (vValue.Value == 0)
            Cell->SetIsNull(true);
        else
            Cell->SetAsDateTime(vValue);
    };
    salrLayout(AGroups, "Accounts", LayoutClassOf<TpmrDateTimeLayout>(), "FirstDate",
               [this, moment](TkvrCell* Cell) { moment(Cell, FEmpTimesData.FirstDate); });
    salrLayout(AGroups, "Accounts", LayoutClassOf<TpmrDateTimeLayout>(), "LastDate",
               [this, moment](TkvrCell* Cell) { moment(Cell, FEmpTimesData.LastDate); });
    salrLayout(AGroups, "Accounts", LayoutClassOf<TpmrTextLayout>(), "Times",
               [this](TkvrCell* Cell) { Cell->SetAsString(FEmpTimesData.Times); });
}

bool TrepEmployees::EmployeeDays(Integer vPos, TEmpShiftDates& vDates) {
    // Makes the employee at vPos current and works out his days in the report's range. False means
    // there is nothing to show, and callers leave the employee out. Callers rely on the side
    // effect: they read Current() and AttendFacts() right after it.
    TEmpBuffers* buffers = EmpBuffers();
    TkvcSQLTransaction* transaction = Transaction();
    if (buffers == nullptr || transaction == nullptr) return false;
    // The first call gathers the facts for all employees of the report together, and later calls
    // reuse them. Start drops them, so a new run with other dates builds them again.
    if (FAttendFacts == nullptr) {
        std::vector<Integer> employees;
        std::vector<Int64> contracts;
        for (const auto& buffer : *buffers) {
            employees.push_back(buffer->ID);
            // The cast holds because CreateAccBuffers makes employee buffers. The contracts are
            // collected in the same pass as the ids.
            contracts.push_back(static_cast<const TEmpBuffer&>(*buffer).EmpInfo.Contract);
        }
        FAttendFacts = std::make_unique<TEmpAttendFacts>(*transaction, std::move(employees), prmFromDate, prmToDate);
        FAttendFacts->AddContracts(contracts);
    }
    buffers->SetElement(buffers->Items(vPos)->ID);
    // Starts from an empty value so that no day or shift of the employee before remains in it.
    vDates = TEmpShiftDates();
    return FAttendFacts->InitDates(vDates, buffers->Current()->EmpInfo.Contract, buffers->Current()->ID, prmFromDate,
                                   prmToDate);
}

void TrepEmpAttendEntires::HeaderDetailFetch(TkvrFetch& Fetch) {
    TEmpBuffers* buffers = EmpBuffers();
    if (buffers == nullptr || !Fetch.Step(FHeaderPos, buffers->Count()) || !Fetch.Accepted()) return;
    // The result is remembered because DetailFetch is called for this header even when it is left
    // out, and FEmpShifts then holds no days fit to print.
    FSkipped = !EmployeeDays(FHeaderPos, FEmpShifts);
    if (FSkipped) {
        Fetch.AcceptMode = acmSkip;
        return;
    }
    Fetch.ID = buffers->Current()->ID;
}

void TrepEmpAttendEntires::DetailFetch(TkvrFetch& Fetch) {
    // The engine walks the days of a header left out too.
    if (FSkipped) {
        // Ends the day rows of this header at once, where acmSkip would only pass over one row and
        // have the next day asked for.
        Fetch.AcceptMode = acmEof;
        return;
    }
    if (!Fetch.Step(FDayPos, FEmpShifts.GetCount()) || !Fetch.Accepted()) return;
    // Works out the figures of this single day into FEmpTimesData, the object the figure cells
    // refer to. The facts exist at this point because HeaderDetailFetch called EmployeeDays for
    // the same employee.
    FEmpTimesData = Shifts().Process(FEmpShifts, FDayPos, AttendFacts());
    const Integer shift = FEmpShifts.Shifts[static_cast<size_t>(FDayPos)];
    // Judged by the shift valid on that very day, as an employee's shift can differ from day to
    // day within the range. A holiday row is passed red, any other row no colour.
    const bool holiday = Shifts().IsHolidayOn(shift, FEmpShifts.IndexToDate(FDayPos));
    pmrClasses::FillRowData(Fetch, 0, 0, 0, 0, clNone, holiday ? TColor(0x000000FF) : clNone, false);
}

void TrepEmpAttends::DoInitLayouts(TpmrGroups* AGroups) {
    TrepEmployees::DoInitLayouts(AGroups);
    if (AGroups != nullptr) salrFigureLayouts(AGroups, FEmpTimesData);
}

void TrepEmpAttends::DetailFetch(TkvrFetch& Fetch) {
    TEmpBuffers* buffers = EmpBuffers();
    if (buffers == nullptr || !Fetch.Step(FPos, buffers->Count()) || !Fetch.Accepted()) return;
    // An employee without days in the range is left out; his figures are not printed as a row of
    // zeros.
    if (!EmployeeDays(FPos, FEmpShifts)) {
        Fetch.AcceptMode = acmSkip;
        return;
    }
    // With -1 in place of a day's index the figures cover the employee's whole range, since this
    // report prints one row per employee and not one per day.
    FEmpTimesData = Shifts().Process(FEmpShifts, -1, AttendFacts());
    Fetch.ID = buffers->Current()->ID;
}

// ============================================================================
// TrepEmpFurloughs
// ============================================================================

TvqaGather TrepEmpFurloughs::MakeGather() {
    TvqaGather gather(TSQLName("EpfItems"));
    // All columns of the joined tables are taken, which works because each table's columns carry a
    // prefix of their own. The left joins keep a line even when it has no annex or kind.
    gather.RegisterField(TSQLText("*"), {});
    gather.RegisterJoin("EmpFurloughs", "EpfID", "EftmMaster", jtLeft);
    gather.RegisterJoin("Annexes", "AnxID", "EftmAnnex", jtLeft);
    gather.RegisterJoin("FurKinds", "FurkID", "EftmKind", jtLeft);
    ApplyEmpFilters(TSQLName("EftmEmployee"), gather);
    Filters().FilterSQL(gather, TSQLName("EftmKind"), "FurKind");
    Filters().FilterSQL(gather, TSQLName("EftmAnnex"), "PersonnelAnnex");
    // The start is a moment with a time, so it is cut to its date for this filter. A furlough from
    // 5 March 08:00 then matches 5 March.
    Filters().FilterSQL(gather, TSQLName(TSQLText("cast(\"EftmFromDate\" as date)")), "Date");
    Filters().FilterFromToDate(gather, TSQLName("EftmFromDate"), "FromDate", "ToDate", true);
    // Keeps the lines of one document together and in the order they were entered.
    gather.RegisterOrder(std::vector<TSQLName>{"EftmMaster", "EftmNumber"}, false);
    DoGatherSQL(gather);
    return gather;
}

void TrepEmpFurloughs::Start() {
    // The parent's Start prepares the employee buffers; the caches then supply the names for the
    // ids in the query, which runs last.
    TrepEmployees::Start();
    TvqeReport::InitCacheArrays(TvqeCacheItems{cciUsers, cciMuniments});
    InitCacheArrays(TsalCacheItems{ciAnnexes, ciFurKinds});
    ExecuteGather(MakeGather());
}

std::string TrepEmpFurloughs::RowKindGuid() const {
    // Reads the document kind of the current row and returns its guid, by which the two length
    // cells choose. With no row, no session or an unknown kind the result is "", and both cells
    // stay null.
    TvqeSession* session = vqeSession();
    const TkvcField* kind = Field("EpfMuniment");
    if (session == nullptr || kind == nullptr) return {};
    const TCustomMunimentItem* item = session->Muniments().GetMunItem(kvFields::ReadAsInteger(kind));
    return item != nullptr ? item->Guid() : std::string();
}

void TrepEmpFurloughs::DoInitLayouts(TpmrGroups* AGroups) {
    TrepEmployees::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    const TkvrLayoutClass date = LayoutClassOf<TpmrDateTimeLayout>();
    const TkvrLayoutClass text = LayoutClassOf<TpmrTextLayout>();
    // A document id of 64 bits, shown whole.
    salrLayout(AGroups, "Furloughs", text, "EpfID");
    salrLayout(AGroups, "Furloughs", text, "EpfMuniment");
    for (const char* name : {"EpfDate", "EpfCreateDate"})
        salrLayout(AGroups, "Furloughs", date, name);
    for (const char* name : {"EftmAnnex", "EftmKind"})
        salrLayout(AGroups, "Furloughs", text, name);
    for (const char* name : {"EftmFromDate", "EftmToDate"})
        salrLayout(AGroups, "Furloughs", date, name);
    salrLayout(AGroups, "Furloughs", text, "EftmNote");
    // Days between the line's two moments, with the time of day as a fraction. It reads the
    // current row at the time of the call, so the lambdas need no copy of the dates.
    const auto span = [this]() {
        return kvFields::ReadAsDateTime(Field("EftmToDate")).Value -
               kvFields::ReadAsDateTime(Field("EftmFromDate")).Value;
    };
    salrLayout(AGroups, "Furloughs", LayoutClassOf<TpmrCurrencyLayout>(), "EftmDFurlough",
               [this, span](TkvrCell* Cell) {
                   // From 1 to 5 March the span is 4, so the cell shows 5; a furlough that starts
                   // and ends on one day shows 1. Part of a day is cut off, and documents of
                   // another kind show nothing.
                   if (RowKindGuid() != "EmpDayFurlagh") {
                       Cell->SetIsNull(true);
                       return;
                   }
                   // Whole days between the two moments, and the first day itself.
                   Cell->SetAsCurrency(Currency::FromRaw((static_cast<int64_t>(std::fabs(span())) + 1) * 10000));
               });
    salrLayout(AGroups, "Furloughs", LayoutClassOf<TpmrCurrencyLayout>(), "EftmHFurlough",
               [this, span](TkvrCell* Cell) {
                   if (RowKindGuid() != "EmpHourFurlagh") {
                       Cell->SetIsNull(true);
                       return;
                   }
                   // 240000 is 24 hours times the 10000 raw units of a Currency. From 09:00 to
                   // 11:30 the span is about 0.104167 days, which gives raw 25000, that is 2.5
                   // hours.
                   Cell->SetAsCurrency(Currency::FromRaw(static_cast<int64_t>(std::nearbyint(span() * 240000.0))));
               });
}

void TrepEmpFurloughs::DoInitRequests() {
    // EftmDFurlough and EftmHFurlough are not bound here, because no such columns exist in the
    // query and their layouts have handlers of their own.
    TrepEmployees::DoInitRequests();
    TkvcSQLCommand* command = DetailCMD();
    for (const char* name : {"EpfID", "EpfDate", "EpfCreateDate", "EftmFromDate", "EftmToDate", "EftmNote"})
        (void)TvqDBRequest::Create(this, name, command);
    (void)AddRequest<TvqrCacheNameRequest>("EpfMuniment", command, &MunimentsArr());
    (void)TvqDBKeyRequest::Create(this, "EftmAnnex", command, static_cast<const TKeyArray&>(AnnexesArr));
    (void)TvqDBKeyRequest::Create(this, "EftmKind", command, static_cast<const TKeyArray&>(FurKindsArr));
}

void TrepEmpFurloughs::DetailFetch(TkvrFetch& Fetch) {
    (void)LineRow(Fetch, "EftmEmployee", "EftmMaster", "EpfMuniment", "EftmNumber");
}

// ============================================================================
// TrepEmpIncidents
// ============================================================================

TvqaGather TrepEmpIncidents::MakeGather() {
    TvqaGather gather(TSQLName("IncdItems"));
    gather.RegisterField(TSQLText("*"), {});
    gather.RegisterJoin("Incidents", "IncdID", "IdtmMaster", jtLeft);
    gather.RegisterJoin("Annexes", "AnxID", "IdtmAnnex", jtLeft);
    // Must follow the join of Annexes, because AnxType is a column of that table. It brings in
    // AntDirection, by which the addition and cutting cells choose.
    gather.RegisterJoin("AnxTypes", "AntID", "AnxType", jtLeft);
    ApplyEmpFilters(TSQLName("IdtmEmployee"), gather);
    Filters().FilterSQL(gather, TSQLName("IdtmAnnex"), "Annex");
    Filters().FilterSQL(gather, TSQLName("IdtmDate"), "Date");
    Filters().FilterFromToDate(gather, TSQLName("IdtmDate"), "FromDate", "ToDate", false);
    gather.RegisterOrder(std::vector<TSQLName>{"IdtmMaster", "IdtmNumber"}, false);
    DoGatherSQL(gather);
    return gather;
}

void TrepEmpIncidents::Start() {
    // Goes straight to TsalDetailReport, not through TrepEmployees, so neither the employee
    // balances nor the calculation way and shift names are loaded for this report.
    TsalDetailReport::Start();
    TvqeReport::InitCacheArrays(TvqeCacheItems{cciUsers, cciMuniments});
    InitCacheArrays(TsalCacheItems{ciAnnexes});
    if (TEmpBuffers* buffers = EmpBuffers(); buffers != nullptr && buffers->Params())
        buffers->Params()->GetParam("IgnoreAuto")->SetAsBoolean(false);
    ExecuteGather(MakeGather());
}

void TrepEmpIncidents::DoInitLayouts(TpmrGroups* AGroups) {
    TsalDetailReport::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    // TrepEmployees is not among the parents here, so the account and balance cells have to be
    // registered by this report itself.
    RegisterAccLayout(AGroups, 0);
    RegisterAccBalanceLayout(AGroups);
    const TkvrLayoutClass date = LayoutClassOf<TpmrDateTimeLayout>();
    const TkvrLayoutClass text = LayoutClassOf<TpmrTextLayout>();
    const TkvrLayoutClass money = LayoutClassOf<TpmrCurrencyLayout>();
    // A document id of 64 bits, shown whole.
    salrLayout(AGroups, "Incidents", text, "IncdID");
    salrLayout(AGroups, "Incidents", text, "IncdMuniment");
    for (const char* name : {"IncdDate", "IncdCreateDate"})
        salrLayout(AGroups, "Incidents", date, name);
    salrLayout(AGroups, "Incidents", text, "IdtmAnnex");
    salrLayout(AGroups, "Incidents", date, "IdtmDate");
    for (const char* name : {"IdtmValue", "IdtmMultiple", "IdtmDueValue"})
        salrLayout(AGroups, "Incidents", money, name);
    for (const char* name : {"IdtmFromDate", "IdtmToDate"})
        salrLayout(AGroups, "Incidents", date, name);
    salrLayout(AGroups, "Incidents", text, "IdtmNote");
    // The due value under the side of its annex type's direction only.
    for (const auto& [name, direction] :
         {std::pair<const char*, Integer>{"IdtmValueAddition", 1}, {"IdtmValueCutting", -1}})
        salrLayout(AGroups, "Incidents", money, name, [this, direction = direction](TkvrCell* Cell) {
            // With a due value of 50 and an annex type of direction 1, IdtmValueAddition shows 50
            // and IdtmValueCutting is null; direction -1 turns this round. Any other direction
            // leaves both null.
            if (kvFields::ReadAsInteger(Field("AntDirection")) == direction)
                Cell->SetAsCurrency(kvFields::ReadAsCurrency(Field("IdtmDueValue")));
            else
                Cell->SetIsNull(true);
        });
}

void TrepEmpIncidents::DoInitRequests() {
    // IdtmValueAddition and IdtmValueCutting are missing from the names on purpose: their handlers
    // work them out from IdtmDueValue.
    TsalDetailReport::DoInitRequests();
    TkvcSQLCommand* command = DetailCMD();
    for (const char* name : {"IncdID", "IncdDate", "IncdCreateDate", "IdtmDate", "IdtmValue", "IdtmMultiple",
                             "IdtmDueValue", "IdtmFromDate", "IdtmToDate", "IdtmNote"})
        (void)TvqDBRequest::Create(this, name, command);
    (void)AddRequest<TvqrCacheNameRequest>("IncdMuniment", command, &MunimentsArr());
    (void)TvqDBKeyRequest::Create(this, "IdtmAnnex", command, static_cast<const TKeyArray&>(AnnexesArr));
}

void TrepEmpIncidents::DetailFetch(TkvrFetch& Fetch) {
    (void)LineRow(Fetch, "IdtmEmployee", "IdtmMaster", "IncdMuniment", "IdtmNumber");
}

// ============================================================================
// TrepPayrolls
// ============================================================================

namespace {

// The ids of the annexes the report has columns for, ascending.
std::vector<Integer> salrAnnexIDs(const TKeyArray& vAnnexes) {
    // Ids start at 1 and gaps are passed over, so annexes 1 and 4 give {1, 4}. The query and the
    // layouts both use this list and therefore agree on the columns.
    std::vector<Integer> ids;
    for (Integer id = 1; id < static_cast<Integer>(vAnnexes.size()); ++id)
        if (TKeyArrayHelper::IsExists(vAnnexes, id)) ids.push_back(id);
    return ids;
}

std::string salrAnxAlias(Integer vID) {
    // Annex 12 becomes Anx12, used as the alias of its join, the alias of its value column and the
    // name of its cell. RequestAnnex finds the value by it, so all uses must build it here.
    return "Anx" + std::to_string(vID);
}

} // namespace

void TrepPayrolls::InitCache() {
    TsalDetailReport::InitCache();
    // The annexes decide which columns the query and the layouts have, so they are loaded ahead of
    // both.
    InitCacheArrays(TsalCacheItems{ciAnnexes});
    TvqaReport::InitCacheArrays(TvqaCacheItems{ccaAccounts, ccaBranches});
}

TvqaGather TrepPayrolls::MakeGather() {
    TvqaGather gather(TSQLName("ProlItems"));
    // Names the two tables instead of a bare star, which would also bring in the key columns of
    // each annex join, all under the same names.
    gather.RegisterField(TSQLText("\"Payrolls\".*, \"ProlItems\".*"), {});
    gather.RegisterJoin("Payrolls", "ProlID", "PltmMaster", jtLeft);
    // Turns the annex rows of a payroll line into columns, with one left join per annex. With
    // annexes 1 and 4 each line has Anx1 and Anx4, null where it holds no such amount. This relies
    // on one ProlAnnexes row per line and annex; a second would repeat the whole line.
    for (const Integer id : salrAnnexIDs(AnnexesArr)) {
        const std::string alias = salrAnxAlias(id);
        gather.RegisterJoin(TSQLText::Trusted(
            "left join \"ProlAnnexes\" \"" + alias + "\" on \"" + alias + "\".\"PlaxMaster\" = \"PltmMaster\" and \"" +
            alias + "\".\"PlaxNumber\" = \"PltmNumber\" and \"" + alias + "\".\"PlaxAnnex\" = " + std::to_string(id)));
        gather.RegisterField(TSQLText::Trusted("\"" + alias + "\".\"PlaxValue\" \"" + alias + "\""), {});
    }
    gather.FilterData(TSQLName("ProlID"), prmProlID);
    ApplyEmpFilters(TSQLName("PltmEmployee"), gather);
    // An annex asked: the lines holding an amount of it.
    if (const std::string annexes = Filters().DataArr("Annex"); !annexes.empty())
        gather.FilterCustom(
            TSQLText("exists (select 1 from \"ProlAnnexes\" \"PlaxFilter\" where "
                     "\"PlaxFilter\".\"PlaxMaster\" = \"PltmMaster\" and \"PlaxFilter\".\"PlaxNumber\" = "
                     "\"PltmNumber\" and \"PlaxFilter\".\"PlaxAnnex\" = any(") +
            gather.BindIntArray(salClasses::ParseIDArray(annexes)) + TSQLText("))"));
    Filters().FilterSQL(gather, TSQLName("ProlDate"), "Date");
    Filters().FilterFromToDate(gather, TSQLName("ProlDate"), "FromDate", "ToDate", false);
    gather.RegisterOrder(std::vector<TSQLName>{"PltmMaster", "PltmNumber"}, false);
    DoGatherSQL(gather);
    return gather;
}

void TrepPayrolls::Start() {
    TsalDetailReport::Start();
    TvqeReport::InitCacheArrays(TvqeCacheItems{cciUsers, cciMuniments, cciDescriptors});
    TvqaReport::InitCacheArrays(TvqaCacheItems{ccaCurrencies, ccaAccounts, ccaBranches});
    // Without the annexes loaded, MakeGather would build a query with no annex columns at all.
    InitCacheArrays(TsalCacheItems{ciAnnexes, ciCalcWays});
    if (TEmpBuffers* buffers = EmpBuffers()) {
        if (buffers->Params()) buffers->Params()->GetParam("IgnoreAuto")->SetAsBoolean(false);
        buffers->FillBalances(false);
    }
    ExecuteGather(MakeGather());
}

void TrepPayrolls::DoInitLayouts(TpmrGroups* AGroups) {
    TsalDetailReport::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    // The annex cells are built from this array, so it is asked for here too in case the layouts
    // are set up first. When it is already filled, the call does nothing.
    InitCacheArrays(TsalCacheItems{ciAnnexes});
    RegisterAccLayout(AGroups, 0);
    RegisterAccBalanceLayout(AGroups);
    const TkvrLayoutClass date = LayoutClassOf<TpmrDateTimeLayout>();
    const TkvrLayoutClass text = LayoutClassOf<TpmrTextLayout>();
    const TkvrLayoutClass money = LayoutClassOf<TpmrCurrencyLayout>();
    const TkvrLayoutClass data = LayoutClassOf<TpmrDataLayout>();
    // A document id of 64 bits, shown whole.
    salrLayout(AGroups, "Salaries", text, "ProlID");
    salrLayout(AGroups, "Salaries", text, "ProlMuniment");
    for (const char* name : {"ProlDate", "ProlCreateDate"})
        salrLayout(AGroups, "Salaries", date, name);
    for (const char* name : {"ProlCurDebit", "ProlCurCredit"})
        salrLayout(AGroups, "Salaries", money, name);
    salrLayout(AGroups, "Salaries", text, "ProlCur");
    for (const char* name : {"ProlEqu", "ProlDebit", "ProlCredit"})
        salrLayout(AGroups, "Salaries", money, name);
    for (const char* name : {"ProlAccount", "ProlEmployee", "ProlCalcWay", "ProlBranch"})
        salrLayout(AGroups, "Salaries", data, name);
    salrLayout(AGroups, "Salaries", text, "ProlNote");

    salrLayout(AGroups, "Items", data, "PltmBranch");
    for (const char* name : {"PltmFromDate", "PltmToDate", "PltmCalcFromDate", "PltmCalcToDate"})
        salrLayout(AGroups, "Items", date, name);
    salrLayout(AGroups, "Items", data, "PltmEmployee");
    salrLayout(AGroups, "Items", money, "PltmSalary");
    salrLayout(AGroups, "Items", text, "PltmNote");
    for (const char* name :
         {"PltmHours", "PltmDays", "PltmHourCharge", "PltmDayCharge", "PltmCalcDays", "PltmCalcSalary", "PltmHShift",
          "PltmHPresence", "PltmHAbsence", "PltmHFurlough", "PltmDFurlough", "PltmHOverTime"})
        salrLayout(AGroups, "Items", money, name);
    // One cell per annex, placed between the fixed figures and the rounding. The annex id is
    // passed as the layout's number, which is how the shared handler tells the columns apart, and
    // the annex name serves as the title.
    for (const Integer id : salrAnnexIDs(AnnexesArr))
        AGroups->CreateLayout(
            "Items", money, "\"" + salrAnxAlias(id) + "\"", [this](TkvrCell* Cell) { RequestAnnex(Cell); }, id, 0,
            nullptr, {}, {}, "", AnnexesArr[static_cast<size_t>(id)].Name);
    for (const char* name : {"PltmRound", "PltmDueSalary"})
        salrLayout(AGroups, "Items", money, name);
}

void TrepPayrolls::RequestAnnex(TkvrCell* Cell) {
    // Builds the column's alias again from the layout's number. A null amount means the line has
    // no such annex and stays null, apart from an amount of 0, which is shown.
    const TkvcField* value = Field(salrAnxAlias(Cell->Layout()->Number()).c_str());
    if (value == nullptr || value->GetIsNull())
        Cell->SetIsNull(true);
    else
        Cell->SetAsCurrency(kvFields::ReadAsCurrency(value));
}

void TrepPayrolls::DoInitRequests() {
    // The annex columns are left out because RequestAnnex reads them. Every name listed must be a
    // column of the query in MakeGather.
    TsalDetailReport::DoInitRequests();
    TkvcSQLCommand* command = DetailCMD();
    for (const char* name :
         {"ProlID",         "ProlDate",      "ProlCreateDate", "ProlCurDebit", "ProlCurCredit", "ProlEqu",
          "ProlDebit",      "ProlCredit",    "ProlNote",       "PltmFromDate", "PltmToDate",    "PltmCalcFromDate",
          "PltmCalcToDate", "PltmSalary",    "PltmNote",       "PltmHours",    "PltmDays",      "PltmHourCharge",
          "PltmDayCharge",  "PltmCalcDays",  "PltmCalcSalary", "PltmHShift",   "PltmHPresence", "PltmHAbsence",
          "PltmHFurlough",  "PltmDFurlough", "PltmHOverTime",  "PltmRound",    "PltmDueSalary"})
        (void)TvqDBRequest::Create(this, name, command);
    (void)AddRequest<TvqrCacheNameRequest>("ProlMuniment", command, &MunimentsArr());
    (void)TvqDBKeyRequest::Create(this, "ProlCur", command, static_cast<const TKeyArray&>(CurrenciesArr));
    (void)TvqDBKeyRequest::Create(this, "ProlCalcWay", command, static_cast<const TKeyArray&>(CalcWaysArr));
    // Accounts, employees and branches share one cache of elements, so their ids are all turned
    // into names by the same lookup. Start loads accounts and branches for it.
    for (const char* name : {"ProlAccount", "ProlEmployee", "ProlBranch", "PltmBranch", "PltmEmployee"})
        (void)AddRequest<TvqrCacheNameRequest>(name, command, &ElementsCache());
}

void TrepPayrolls::DetailFetch(TkvrFetch& Fetch) {
    (void)LineRow(Fetch, "PltmEmployee", "PltmMaster", "ProlMuniment", "PltmNumber");
}

// ============================================================================
// TrepEmpContracts
// ============================================================================

void TrepEmpContracts::DoGatherReportParams() {
    TsalDetailReport::DoGatherReportParams();
    // The contracts asked for, as a plain list without braces; MakeGather parses it.
    SetParam("EmpcID", prmIDs);
}

void TrepEmpContracts::InitCache() {
    TsalDetailReport::InitCache();
    TvqeReport::InitCacheArrays(TvqeCacheItems{cciDescriptors});
    TvqaReport::InitCacheArrays(TvqaCacheItems{ccaBranches});
    InitCacheArrays(TsalCacheItems{ciCalcWays});
}

TvqaGather TrepEmpContracts::MakeGather() {
    // Lists contracts, so an employee may appear several times. When released ones are hidden, a
    // contract lasts until the earlier of its end dates: with EmpcToDate 30 June and EmpcEndDate
    // 10 May it drops out on 10 May itself. PostgreSQL's least passes over nulls, so one date is
    // enough, and with neither the contract runs on.
    TvqaGather gather(TSQLName("EmpContracts"));
    gather.RegisterField({TSQLName("EmpcEmployee"), TSQLName("EmpcBranch"), TSQLName("EmpcCalcWay"),
                          TSQLName("EmpcSalary"), TSQLName("EmpcDate"), TSQLName("EmpcToDate"), TSQLName("EmpcNote"),
                          TSQLName("EmpcEndDate"), TSQLName("EmpcEndCause")});
    // The same three employee filters as in ApplyEmpFilters, but read from the parameters, where
    // FixupParams and DoInitDscFilters leave the lists.
    salrFilterArray(gather, TSQLName("EmpcEmployee"), salrParamText(Params(), "EmployeesArr"));
    salrFilterArray(gather, TSQLName("EmpcEmployee"), salrParamText(Params(), "DscEmpFilter"));
    if (salrReportDepartments())
        salrFilterArray(gather, TSQLName("EmpcEmployee"), salrParamText(Params(), "AccountsArr"));
    // Contract ids have 64 bits and are bound as a bigint array, unlike the employee ids above. A
    // blank list leaves all contracts in.
    if (const std::vector<Int64> ids = salReports::ParseIDList(prmIDs); !ids.empty())
        gather.FilterCustom(TSQLText("\"EmpcID\" = any(") + gather.BindBigintArray(ids) + TSQLText(")"));
    Filters().FilterSQL(gather, TSQLName("EmpcCalcWay"), "EmpCalcWay");
    Filters().FilterSQL(gather, TSQLName("EmpcBranch"), "EmpBranch");
    // Still running: the earlier of its end dates after today, or none.
    if (prmHideReleased)
        gather.FilterCustom(TSQLText("coalesce(least(\"EmpcToDate\", \"EmpcEndDate\"), 'infinity') > current_date"));
    (void)GatherDescSQL(gather, "EmpContracts", "EmpContracts", TSQLName("EmpcID"));
    DoGatherSQL(gather);
    return gather;
}

void TrepEmpContracts::Start() {
    TsalDetailReport::Start();
    ExecuteGather(MakeGather());
}

void TrepEmpContracts::DoInitLayouts(TpmrGroups* AGroups) {
    TsalDetailReport::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    // Calls the accounting report's version directly. The one in TsalReport would also register
    // EmpcSalary with the employee buffer's salary, while here the salary must be that of the
    // contract on the row.
    TvqaReport::RegisterAccLayout(AGroups, 0);
    const TkvrLayoutClass date = LayoutClassOf<TpmrDateTimeLayout>();
    const TkvrLayoutClass text = LayoutClassOf<TpmrTextLayout>();
    for (const char* name : {"EmpcBranch", "EmpcCalcWay"})
        salrLayout(AGroups, "Accounts", LayoutClassOf<TpmrDataLayout>(), name);
    salrLayout(AGroups, "Accounts", LayoutClassOf<TpmrCurrencyLayout>(), "EmpcSalary");
    for (const char* name : {"EmpcDate", "EmpcToDate"})
        salrLayout(AGroups, "Accounts", date, name);
    salrLayout(AGroups, "Accounts", text, "EmpcNote");
    salrLayout(AGroups, "Accounts", date, "EmpcEndDate");
    salrLayout(AGroups, "Accounts", text, "EmpcEndCause");
    RegisterDescLayouts(AGroups, "Accounts", "EmpContracts", 0);
}

void TrepEmpContracts::DoInitRequests() {
    TsalDetailReport::DoInitRequests();
    TkvcSQLCommand* command = DetailCMD();
    (void)AddRequest<TvqrCacheNameRequest>("EmpcBranch", command, &ElementsCache());
    (void)TvqDBKeyRequest::Create(this, "EmpcCalcWay", command, static_cast<const TKeyArray&>(CalcWaysArr));
    (void)TvqDBRequest::Create(this, "EmpcSalary", command);
    // An open contract has no end date or cause, so these cells go through requests that can hand
    // on a null.
    for (const char* name : {"EmpcDate", "EmpcToDate", "EmpcNote", "EmpcEndDate", "EmpcEndCause"})
        (void)AddRequest<TvqrNullableRequest>(name, command);
}

void TrepEmpContracts::DoRequestDescriptor(TkvrCell* Cell) {
    // Takes contract descriptors from the current row of the query. The parent's version answers
    // from the employee buffer, which cannot tell several contracts of one employee apart.
    // DscField gives the column name under which the value was selected; other groups still go to
    // the parent.
    if (Cell != nullptr && Cell->Layout() != nullptr && Cell->Layout()->Guid() == "EmpContracts") {
        if (const TkvcField* value =
                Field(vqeClasses::DscField(Cell->Layout()->Number(), "EmpContracts", false).c_str()))
            Cell->SetAsString(kvFields::ReadAsString(value));
        return;
    }
    TsalDetailReport::DoRequestDescriptor(Cell);
}

void TrepEmpContracts::DetailFetch(TkvrFetch& Fetch) {
    // Each contract is one row, and only its employee has to be made current for the account
    // cells. No Fetch.ID is set here.
    if (!DetailNext(Fetch) || !Fetch.Accepted()) return;
    SetAccount(kvFields::ReadAsInteger(Field("EmpcEmployee")));
}
