// The payments report (part of the unit vqaReports).
#include "modules/accounting/vqaReportsPayments.h"

#include "modules/accounting/vqaClassesLookups.h"

#include "core/users/vqClasses.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrNodes.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"

#include <vector>

namespace {

// Builds two payment listings on top of the voucher report, one over Payments and one over
// AcopPayments. In both, the gathered parameters become filters in MakeSQL, Start runs the
// resulting query on the detail command, and DetailFetch steps through its rows. The cell requests
// read the row the command stands on, so their values are valid only between two fetches. The
// operation report also loads a catalogue of operations in Start; each payment row picks its
// operation from it, and a nested section walks that operation's lines. Finish releases that
// catalogue.
TkvcField* PaysField(const TkvcSQLCommand* vCommand, const char* vName) {
    return vCommand != nullptr && !vCommand->Done() ? vCommand->Field(vName) : nullptr;
}

// Without a parameter object the result is 0, the same value the filters in this unit treat as not
// set.
Integer PaysParam(const IMiscParams* vParams, const char* vName) {
    return vParams != nullptr ? prmClasses::ParamAsInteger(vParams->ItemOfName(vName)) : 0;
}

} // namespace

// The values read here are used only when MakeSQL builds the query. A zero or an empty string
// leaves the matching condition out, so an unset parameter widens the listing instead of emptying
// it.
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

// Composes the query in one gather object that holds both the text and the bound values.
// Conditions are added one by one, so each filter that is set narrows the result further. Column
// names are unique by their prefix, which is why the joined tables need no aliases here.
TvqaGather TrepPayments::MakeSQL() {
    TvqaGather gather("Payments");
    gather.RegisterField(std::vector<TSQLName>{
        "SesUser", "JurMuniment", "JurMunNumber", "PayID", "PayJournal", "PayMuniment", "PayMunNumber", "PayAccMove",
        "PayAccount", "PayBranch", "PaySubAccount", "PayDate", "PayDueDate", "PayDebit", "PayCredit", "PayNote",
        "PayCur", "PayEqu", "PayValue", "PayAccBroker", "PayAccDealer", "PayDoc", "PayRefID", "PayGroupGuid",
        "PayCreateDate", "PayAccIncome", "PayAccCommission", "PayCutRate", "PayCommissionRate", "VouIsHold"});
    gather.RegisterJoin(TSQLText("left join \"Journals\" on \"JurID\" = \"PayJournal\""));
    gather.RegisterJoin(TSQLText("left join \"Sessions\" on \"SesID\" = \"PaySession\""));
    // A payment is tied to its voucher by two columns together, the document kind and the payment
    // id. As a left join it keeps payments that have no voucher; their VouIsHold is then null.
    gather.RegisterJoin(
        TSQLText("left join \"Vouchers\" on \"VouMuniment\" = \"PayMuniment\" and \"VouRefID\" = \"PayID\""));
    // The user's levels and departments always apply: neither is lifted by
    // a parameter of the report or of the report it was opened from.
    const IMiscParams* params = Params();
    vqaClasses::InnerSelectAccounts(gather, "PayAccount", PaysParam(params, "Account"), PaysParam(params, "AccRegion"),
                                    PaysParam(params, "AccGroup"), PaysParam(params, "AccDealer"),
                                    PaysParam(params, "Department"), false, false);
    // Binds the number as text and casts it back in SQL, so the value 42 reaches the server as a
    // parameter inside cast(... as bigint) and is not written into the statement. Each call adds
    // one more bound value to the gather, so call it only for a condition that is really used.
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
    // An unreadable list stops the report with an exception. Skipping the condition instead would
    // silently list the payments of every account the other filters let through.
    if (!prmDscAccFilter.empty()) {
        std::vector<Int64> ids;
        if (!vqaClasses::ParseIntArray(prmDscAccFilter, ids))
            throw EprmException("Cannot read the accounts of the descriptor filter");
        gather.FilterCustom(TSQLText("\"PayAccount\" = any(") + gather.BindIntArray(ids) + TSQLText(")"));
    }
    if (prmPayID != 0) gather.FilterCustom(TSQLText("\"PayID\" = ") + bound(prmPayID));
    // Works beside the single PayID filter: when both are set, a payment must satisfy both. The
    // ids are bound as a bigint array, where the account filter above binds an integer one.
    if (!prmPayIDs.empty()) {
        std::vector<Int64> ids;
        if (!vqaClasses::ParseIntArray(prmPayIDs, ids))
            throw EprmException("Cannot read the payments \"" + prmPayIDs + "\": not a list of ids");
        gather.FilterCustom(TSQLText("\"PayID\" = any(") + gather.BindBigintArray(ids) + TSQLText(")"));
    }
    // Selects payments whose counter account is the given one or lies anywhere below it. The
    // recursive query starts with the account itself and adds the children of what it has found so
    // far: for account 10 with child 11 and grandchild 12 the set is 10, 11 and 12.
    if (prmAccMove != 0)
        gather.FilterCustom(
            TSQLText("\"PayAccMove\" in (with recursive \"MoveTree\" as (select \"ElmID\" from \"Accounts\" where "
                     "\"ElmID\" = ") +
            bound(prmAccMove) +
            TSQLText(" union all select a.\"ElmID\" from \"Accounts\" a join \"MoveTree\" t on a.\"ElmParent\" = "
                     "t.\"ElmID\") select \"ElmID\" from \"MoveTree\")"));
    // Value 1 keeps payments whose voucher is not on hold, 2 those on hold, and other values apply
    // no condition. A payment without a voucher has null here and matches neither comparison, so
    // it appears only when this filter is off.
    if (prmVouHold == 1) gather.FilterCustom(TSQLText("\"VouIsHold\" = false"));
    if (prmVouHold == 2) gather.FilterCustom(TSQLText("\"VouIsHold\" = true"));
    // Called after the report's own conditions and before the order is set, so whatever the hook
    // adds joins the same gather and its bound values.
    DoGatherSQL(gather);
    // The running total in DetailFetch depends on row order, so the fixed order by id keeps
    // PayTotal the same from run to run on unchanged data.
    gather.RegisterOrder(std::vector<TSQLName>{"PayID"}, false);
    return gather;
}

// Reads a column of the current detail row. PaysField yields a null field when there is no command
// or the rows are used up, so the column is never looked up on a finished command.
Currency TrepPayments::Money(const char* vColumn) const {
    return kvFields::ReadAsCurrency(PaysField(DetailCMD(), vColumn));
}

double TrepPayments::Rate(const char* vColumn) const {
    return kvFields::ReadAsDouble(PaysField(DetailCMD(), vColumn));
}

// The rate is a percentage of the payment value: a value of 1000 with a rate of 10 gives 1000 * 10
// / 100 = 100.
Currency TrepPayments::CommissionValue() const {
    return Currency(Money("PayValue").ToDouble() * Rate("PayCommissionRate") / 100);
}

// Takes the commission off first and then removes the cut, which is contained in the rest and not
// added to it. With a value of 1000, a commission of 100 and a cut rate of 20 the result is 900 /
// 1.2 = 750. Subtracting 20 percent of 900 would give 720, a different figure.
Currency TrepPayments::IncomeValue() const {
    return Currency((Money("PayValue") - CommissionValue()).ToDouble() / (1 + Rate("PayCutRate") / 100));
}

void TrepPayments::Start() {
    TCustomVoucherReport::Start();
    // The total belongs to one run; without this reset a second run of the same report object
    // would start from the last total of the first.
    FTotal = Currency();
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr) throw Exception("Cannot run the payments: not connected");
    // The text and the values must come from the same gather, since the placeholders in the text
    // refer to the values bound while it was built. Any change to the filters therefore belongs in
    // MakeSQL, before this point.
    const TvqaGather gather = MakeSQL();
    command->SetSQLText(gather.MakeSelectSQL().str());
    gather.Bind(*command);
    (void)command->Execute(true);
    ApplyChain({"PayAccount", "PayAccMove", "PayAccBroker"}, "Accounts");
}

// Moves to the next payment and publishes its user, account and subaccount to the base report.
// Reaching the end, or having no command, is reported through AcceptMode and not by an exception.
void TrepPayments::DetailFetch(TkvrFetch& Fetch) {
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    // Execute in Start already leaves the command on the first row. Moving on during the first
    // fetch would drop that payment from the listing.
    if (!Fetch.IsFirst()) (void)command->Next();
    if (command->Done()) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    SetUserID(kvFields::ReadAsInteger(command->Field("SesUser")));
    SetAccount(kvFields::ReadAsInteger(command->Field("PayAccount")));
    SetSubAccount(kvFields::ReadAsInteger(command->Field("PaySubAccount")));
    Fetch.ID = kvFields::ReadAsInt64(command->Field("PayID"));
    // Adds up as rows are fetched, so PayTotal shows the balance up to and including the current
    // row: a debit of 100 followed by a credit of 30 shows 100 and then 70. Each row must pass
    // here exactly once.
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
    // Makes a cell request that shows the name behind an id column. The column name is captured as
    // a bare pointer, so pass only string literals, which outlive the stored request.
    const auto named = [this](const char* vColumn) {
        return [this, vColumn](TkvrCell* vCell) {
            const Int64 id = kvFields::ReadAsInt64(PaysField(DetailCMD(), vColumn));
            // Id 0 means no element and gives an empty text without a lookup. The id is stored
            // with the cell in either case.
            vCell->SetAsString(id != 0 ? ElementsCacheItems(id) : std::string());
            vCell->SetDataID(id);
        };
    };
    // A layout given nullptr has no request of its own here; its name is listed again in
    // DoInitRequests, which ties it to the query column of the same name. A new plain column needs
    // an entry in both places and in the field list of MakeSQL.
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
    // The computed amounts are not query columns. They are worked out when the cell is requested,
    // from the row that is current at that moment.
    add(LayoutClassOf<TpmrCurrencyLayout>(), "PayIncomeValue",
        [this](TkvrCell* vCell) { vCell->SetAsCurrency(IncomeValue()); });
    add(LayoutClassOf<TpmrCurrencyLayout>(), "PayCommissionValue",
        [this](TkvrCell* vCell) { vCell->SetAsCurrency(CommissionValue()); });
    add(LayoutClassOf<TpmrCurrencyLayout>(), "PayTotal", [this](TkvrCell* vCell) { vCell->SetAsCurrency(FTotal); });
    add(LayoutClassOf<TpmrBooleanLayout>(), "VouIsHold", nullptr);
}

// Creates a request on the detail command for each column shown as it is read. Columns with a
// request function in DoInitLayouts, such as PayAccount or PayTotal, are left out of this list.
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
    InitCacheArrays(TvqaCacheItems{ccaAccounts, ccaBranches, ccaSubAccounts, ccaAccOperations});
}

// Follows the same pattern as the payments query, with fewer filters and a special case for the
// operation, which may be a single one or a book that groups others.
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
    gather.FilterDateEx("AppyDate", prmFromDate, prmToDate);
    TAccAgent* agent = vqaClasses::AccAgent();
    // For a book the payments of its direct children are wanted, so the operations table is joined
    // and its parent column compared. If book 5 holds operations 6 and 7, payments of 6 and 7
    // match. Without an agent the kind cannot be looked up and the id is compared as a plain
    // operation.
    if (prmOperation != 0 && agent != nullptr && vqaClasses::LookupAcopIsBook(*agent, prmOperation)) {
        gather.RegisterJoin(TSQLText("left join \"AccOperations\" on \"AcopID\" = \"AppyOperation\""));
        gather.FilterCustom(TSQLText("\"AcopParent\" = ") + bound(prmOperation));
    } else if (prmOperation != 0) {
        gather.FilterCustom(TSQLText("\"AppyOperation\" = ") + bound(prmOperation));
    }
    gather.RegisterOrder(std::vector<TSQLName>{"AppyID"}, false);
    return gather;
}

// Loads the operations before running the query, because DetailFetch looks up the operation of
// each row in FAcop. A missing agent or command ends the run with an exception before any SQL is
// sent.
void TrepAcopPayments::Start() {
    TCustomVoucherReport::Start();
    TAccAgent* agent = vqaClasses::AccAgent();
    if (agent == nullptr) throw Exception("Cannot run the operation payments: no accounting agent is open");
    FAcop = rtl::New<TAccOperations>();
    FAcop->Reload(*agent);
    // FOperation points into the catalogue held by FAcop, so a pointer left from an earlier run
    // must not survive the replacement of that catalogue.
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
    // Cleared together with the catalogue it points into; afterwards Line returns null and
    // LineValue returns zero.
    FOperation = nullptr;
    FAcop.reset();
}

void TrepAcopPayments::DoInitSections(TkvrSections* ASections) {
    TCustomVoucherReport::DoInitSections(ASections);
    // The section of operation lines hangs under the detail section, so without a detail there is
    // nothing to attach it to.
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
    // Remembers the operation for the nested section. It stays null when the id is not in the
    // catalogue, and AcopFetch then ends at once, leaving the payment without lines.
    FOperation = FAcop != nullptr ? FAcop->Find(kvFields::ReadAsInteger(command->Field("AppyOperation"))) : nullptr;
    Fetch.ID = kvFields::ReadAsInt64(command->Field("AppyID"));
    pmrClasses::FillRowData(Fetch.Data, kvFields::ReadAsInteger(command->Field("AppyMuniment")), 0, 0, 0, clNone,
                            clNone, false);
}

// Walks the lines of the operation chosen by DetailFetch, using FSubPos as the position. With
// three lines of which the second is not printed, position 0 is accepted, 1 is skipped, 2 is
// accepted and 3 ends the section.
void TrepAcopPayments::AcopFetch(TkvrFetch& Fetch) {
    FSubPos = Fetch.IsFirst() ? 0 : FSubPos + 1;
    if (FOperation == nullptr || FSubPos >= FOperation->Count()) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    // Decided once, at the first line: when the operation has no printed line, the answer is
    // acmSkipAll instead of a skip for each line.
    if (Fetch.IsFirst() && !FOperation->HasPrinted()) {
        Fetch.AcceptMode = acmSkipAll;
        return;
    }
    if (!FOperation->Items(FSubPos)->IsPrinted()) Fetch.AcceptMode = acmSkip;
}

// The range is checked again because FSubPos equals the line count after the last fetch, and cells
// may be asked for a value when no line is current.
const TAcopItem* TrepAcopPayments::Line() const {
    return FOperation != nullptr && FSubPos >= 0 && FSubPos < FOperation->Count() ? FOperation->Items(FSubPos)
                                                                                   : nullptr;
}

// A fixed value on the line wins. Otherwise the line takes its percentage of the payment in local
// currency: a value of -200 at a rate of 1.5 gives -300, made positive as 300, and a line rate of
// 10 yields 30. With a line rate of 0 the full 300 is used.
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
    add("Payments", LayoutClassOf<TpmrDataLayout>(), "AppyID", nullptr);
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
        // Falls back in two steps: the line's own account or beneficiary, then the account of the
        // payment. Only if that is 0 too does the cell stay empty.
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

// Lists only the columns whose layouts have no request function; the names of both lists must
// match those selected in MakeSQL.
void TrepAcopPayments::DoInitRequests() {
    TCustomVoucherReport::DoInitRequests();
    for (const char* name : {"AppyID", "AppyDate", "AppyCreateDate", "AppyEqu", "AppyDebit", "AppyCredit", "AppyValue",
                             "AppyDoc", "AppyNote", "JurMunNumber"})
        (void)TvqDBRequest::Create(this, name, DetailCMD());
}
