// The payments' and vouchers' sections of the audit report (part of the unit
// vqaReports).
#include "modules/accounting/reports/vqaReportsAudits.h"

#include "core/users/vqClasses.h"

#include "framework/reports/pmrNodes.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include <string>
#include <vector>

namespace {

// One joined table of elements. The alias goes into the SQL unquoted and must be the one that the
// AdtNames sources use. The pointers are not owned; the callers pass literals.
struct TAdtJoin {
    const char* Alias;
    const char* Table;
    const char* Column; // the audit view's column naming the element
};

// Left joins, so that a row whose element was deleted since keeps showing.
void AdtJoins(TSQLGather& vGather, const std::vector<TAdtJoin>& vJoins) {
    // {"aa", "Accounts", "PayAccount"} becomes left join "Accounts" aa on aa."ElmID" =
    // "PayAccount". The column carries no table name, so it has to be unique among the audit view
    // and the joined tables. The parts are put into the SQL as they stand and have to be
    // constants.
    for (const TAdtJoin& join : vJoins)
        vGather.RegisterJoin(TSQLText::Trusted(std::string("left join \"") + join.Table + "\" " + join.Alias + " on " +
                                               join.Alias + ".\"ElmID\" = \"" + join.Column + "\""));
}

// Each pair is a source column and the name it gets in the result; layouts and requests find the
// value under that second name.
void AdtNames(TSQLGather& vGather, const std::vector<std::pair<const char*, const char*>>& vFields) {
    for (const auto& [source, alias] : vFields)
        vGather.RegisterField(TSQLName(TSQLText::Trusted(source)), false, TSQLName(std::string(alias)));
}

// The document kind's name from the report's kinds, the kind's id the cell's data.
TOnRequest AdtKindName(TAuditsProvider* vProvider, const char* vColumn) {
    // The handler keeps both pointers, so the provider must outlive the layout and the column name
    // must be a literal or live as long.
    return [vProvider, vColumn](TkvrCell* vCell) {
        // Asked for at each cell, not when the layout is made, so the handler reads whatever
        // command the provider has at that moment. Without a current row the id is 0 and the name
        // empty.
        TkvcSQLCommand* command = vProvider->ItemsCMD();
        const Int64 id = command != nullptr && !command->Done() ? kvFields::ReadAsInt64(command->Field(vColumn)) : 0;
        std::string name;
        if (TrepAudits* report = vProvider->Report(); report != nullptr && id != 0) {
            const auto found = report->MunimentsArr().find(id);
            if (found != report->MunimentsArr().end()) name = found->second;
        }
        vCell->SetAsString(name);
        // Set even when the kind has no name, so the id is not lost with it.
        vCell->SetDataID(id);
    };
}

struct TAdtLayout {
    TkvrLayoutClass Class;
    const char* Name;
};

void AdtLayouts(TAuditsProvider* vProvider, TpmrGroups* vGroups, const char* vGroup, const char* vMunField,
                const std::vector<TAdtLayout>& vLayouts) {
    if (vGroups == nullptr) return;
    // The kind's cell has a handler of its own because the row holds only an id; the field's name
    // serves as layout name and as column to read.
    vGroups->CreateLayout(vGroup, kvrClasses::LayoutClassOf<TpmrTextLayout>(), vMunField,
                          AdtKindName(vProvider, vMunField), 0, 0, nullptr, {}, {}, "", vMunField);
    // No handler here: AdtRequests connects these cells to the command by the same names, so both
    // must be given the same list.
    for (const TAdtLayout& layout : vLayouts)
        vGroups->CreateLayout(vGroup, layout.Class, layout.Name, nullptr, 0, 0, nullptr, {}, {}, "", layout.Name);
}

void AdtRequests(TAuditsProvider* vProvider, const std::vector<TAdtLayout>& vLayouts) {
    if (vProvider->Report() == nullptr) return;
    // Takes the command the provider has now, so ItemsCMD has to be ready when the requests are
    // initialised. The kind's cell is not in the list, as AdtKindName fills it.
    for (const TAdtLayout& layout : vLayouts)
        (void)TvqDBRequest::Create(vProvider->Report(), layout.Name, vProvider->ItemsCMD());
}

std::vector<TAdtLayout> PayLayouts() {
    using kvrClasses::LayoutClassOf;
    const TkvrLayoutClass text = LayoutClassOf<TpmrTextLayout>();
    const TkvrLayoutClass money = LayoutClassOf<TpmrCurrencyLayout>();
    // Used for layouts and requests alike, which keeps the two in step. Each name must also be a
    // field registered in TPayAuditsProvider::DoGatherSQL, so a new column needs an entry in both
    // places.
    return {{LayoutClassOf<TpmrDateTimeLayout>(), "PayDate"},
            {text, "PaccName"},
            {text, "PmovName"},
            {text, "PbrkName"},
            {text, "PdlrName"},
            {text, "PbrnName"},
            {text, "PsbaName"},
            {money, "PayValue"},
            {money, "PayDebit"},
            {money, "PayCredit"},
            {text, "PayDoc"},
            {text, "PayNote"}};
}

std::vector<TAdtLayout> VouLayouts() {
    using kvrClasses::LayoutClassOf;
    const TkvrLayoutClass text = LayoutClassOf<TpmrTextLayout>();
    const TkvrLayoutClass money = LayoutClassOf<TpmrCurrencyLayout>();
    // The same rule as for the payments: each name here is a field of
    // TVouAuditsProvider::DoGatherSQL.
    return {{LayoutClassOf<TpmrDateTimeLayout>(), "VouDate"},
            {text, "VaccName"},
            {text, "VbrnName"},
            {text, "VsbaName"},
            {money, "VouDebit"},
            {money, "VouCredit"},
            {LayoutClassOf<TpmrIntegerLayout>(), "VouCount"},
            {text, "VouDoc"},
            {text, "VouNote"}};
}

// Registered when the library loads: payments first, then vouchers.
struct TAdtRegistrar {
    // Runs while statics are being built, when the order between source files is not fixed, so the
    // registration must not count on another file's statics being ready.
    TAdtRegistrar() {
        vqdbaReports::RegisterAuditProvider<TPayAuditsProvider>();
        vqdbaReports::RegisterAuditProvider<TVouAuditsProvider>();
    }
} const sAdtRegistrar;

} // namespace

// ---- payments --------------------------------------------------------------------------------

void TPayAuditsProvider::DoGatherSQL(TSQLGather& vGather) {
    TAuditsProvider::DoGatherSQL(vGather);
    // Set after the base class has run, so this view stands whatever the base put there.
    vGather.TableName = TSQLName("viewPayAudits");
    vGather.RegisterField(
        std::vector<TSQLName>{"PayMuniment", "PayDate", "PayValue", "PayDebit", "PayCredit", "PayDoc", "PayNote"});
    // The first two letters are the alias of a join below. "Accounts" is joined four times, once
    // per role of an account in the payment, and only the alias tells the four names apart.
    AdtNames(vGather, {{"aa.\"ElmName\"", "PaccName"},
                       {"aa.\"ElmCode\"", "PaccCode"},
                       {"mm.\"ElmName\"", "PmovName"},
                       {"kk.\"ElmName\"", "PbrkName"},
                       {"dd.\"ElmName\"", "PdlrName"},
                       {"bb.\"ElmName\"", "PbrnName"},
                       {"ss.\"ElmName\"", "PsbaName"}});
    AdtJoins(vGather, {{"mm", "Accounts", "PayAccMove"},
                       {"kk", "Accounts", "PayAccBroker"},
                       {"aa", "Accounts", "PayAccount"},
                       {"dd", "Accounts", "PayAccDealer"},
                       {"bb", "Branches", "PayBranch"},
                       {"ss", "SubAccounts", "PaySubAccount"}});
}

void TPayAuditsProvider::DoInitLayouts(TpmrGroups* vGroups) {
    TAuditsProvider::DoInitLayouts(vGroups);
    AdtLayouts(this, vGroups, "Payments", "PayMuniment", PayLayouts());
}

void TPayAuditsProvider::DoInitRequests() {
    TAuditsProvider::DoInitRequests();
    // Passes the list that DoInitLayouts used, so each cell made there without a handler gets its
    // request.
    AdtRequests(this, PayLayouts());
}

// ---- vouchers --------------------------------------------------------------------------------

void TVouAuditsProvider::DoGatherSQL(TSQLGather& vGather) {
    TAuditsProvider::DoGatherSQL(vGather);
    vGather.TableName = TSQLName("viewVouAudits");
    vGather.RegisterField(
        std::vector<TSQLName>{"VouMuniment", "VouDate", "VouDebit", "VouCredit", "VouCount", "VouDoc", "VouNote"});
    // A voucher row names a single account, so "Accounts" is joined once here and gives both name
    // and code.
    AdtNames(vGather, {{"aa.\"ElmName\"", "VaccName"},
                       {"aa.\"ElmCode\"", "VaccCode"},
                       {"bb.\"ElmName\"", "VbrnName"},
                       {"ss.\"ElmName\"", "VsbaName"}});
    AdtJoins(
        vGather,
        {{"aa", "Accounts", "VouAccount"}, {"bb", "Branches", "VouBranch"}, {"ss", "SubAccounts", "VouSubAccount"}});
}

void TVouAuditsProvider::DoInitLayouts(TpmrGroups* vGroups) {
    TAuditsProvider::DoInitLayouts(vGroups);
    // "VouMuniment" is passed apart from the list because its id has to be turned into a name.
    AdtLayouts(this, vGroups, "Vouchers", "VouMuniment", VouLayouts());
}

void TVouAuditsProvider::DoInitRequests() {
    TAuditsProvider::DoInitRequests();
    AdtRequests(this, VouLayouts());
}
