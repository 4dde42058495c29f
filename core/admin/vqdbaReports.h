#pragma once

// The administration reports: the audit report, whose sections come from the
// audit providers the modules register, and the reports over the sessions,
// logs and elements the ERP core writes.

#include "core/model/vqeReports.h"
#include "core/model/vqeFilters.h"

#include "framework/objects/prmClassesRoot.h"
#include "framework/reports/pmrClasses.h"
#include "framework/sql/prmSQL.h"

#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// ---- Audit report and providers ----
//
// The audit report shows, in one report, the audit rows that modules keep
// about their own records. This package knows no module: each module that
// audits registers a provider class (RegisterAuditProvider) from its report
// unit's initialisation; every run of the report makes one provider of each
// registered class, in registration order, and each provider fills a section
// of its own ("<class name>", id 101 + its index) from its audit view. The six
// columns every audit view has ("AdtID", "AdtAction", "AdtDate", "AdtUser",
// "AdtAddress", "AdtKey") are laid out once, in the group "Audits".

class TAuditsProvider;
class TAuditsProviderList;
class TrepAudits;

namespace vqdbaReports {

// A typed range of record keys (core/model/vqeFilters.h).
using vqeFilters::ReadKeyRange;
using vqeFilters::TKeyRange;
// The range's condition on vField with its bounds as the parameters
// ?<vParam>From and ?<vParam>To (BindKeyRange binds them); nothing when not given.
void FilterKeyRange(TSQLGather& vGather, const TSQLName& vField, const TKeyRange& vRange, const std::string& vParam);
void BindKeyRange(TkvcSQLCommand& vCommand, const TKeyRange& vRange, const std::string& vParam);

} // namespace vqdbaReports

// A class reference of an audit provider: its name and its constructor.
struct TAuditsProviderClass {
    // Makes a provider of the class for the list; the list takes it over.
    std::function<std::unique_ptr<TAuditsProvider>(TAuditsProviderList* vList)> Make;

    template <std::derived_from<TAuditsProvider> T> static TAuditsProviderClass Of();
    explicit operator bool() const { return bool(Make); }
    // The class name ("TstcBillsAuditsProvider"); "" for an empty reference.
    std::string Name() const { return FName ? FName() : std::string(); }
    // The class name through the translation function.
    std::string Title() const;
    // A new provider of the class added at the end of the list, its Index the
    // position it got; nullptr for an empty reference.
    TAuditsProvider* Create(TAuditsProviderList* vList) const;

private:
    std::function<std::string()> FName;
};

// The registry of provider classes, in registration order; it only grows.
class TAuditsProviders {
public:
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    const TAuditsProviderClass& Items(Integer vIndex) const;
    void SetItems(Integer vIndex, TAuditsProviderClass vClass);
    void Add(TAuditsProviderClass vClass) { FItems.push_back(std::move(vClass)); }
    // A new list for the report with one provider of every registered class,
    // in registration order.
    std::unique_ptr<TAuditsProviderList> CreateProviders(TrepAudits* vReport) const;

private:
    std::vector<TAuditsProviderClass> FItems;
};

// One provider of one report run. A module's provider names its audit view
// and its own columns in DoGatherSQL, its document-kind column in
// DoGetMunimentFld, and adds its layouts (in a group named after its records)
// and their requests (bound to ItemsCMD).
class TAuditsProvider : public TprmObject {
public:
    explicit TAuditsProvider(TAuditsProviderList* vList = nullptr) : FList(vList) {}
    ~TAuditsProvider() override;
    std::string ClassName() const override { return "TAuditsProvider"; }

    // The section this provider registered; nullptr before InitSection.
    TkvrSection* Section() const { return FSection; }
    // Its position in its list.
    Integer Index() const { return FIndex; }
    void SetIndex(Integer vValue) { FIndex = vValue; }
    TAuditsProviderList* List() const { return FList; }
    // The list's report; nullptr without a list.
    TrepAudits* Report() const;
    // The provider's command, made on first use on the report's transaction;
    // nullptr without a report or a transaction.
    TkvcSQLCommand* ItemsCMD();
    // The class name through the translation function.
    std::string Title() const;

    // Registers the provider's section: name and caption the class name,
    // sciDetails, id 101 + Index, one row per audit row (slwMulti).
    void InitSection(TkvrSections* vSections);
    void SectionFetch(TkvrFetch& vFetch) { DoSectionFetch(vFetch); }
    // The select of the provider's audit rows, with the report's user, date,
    // action and key conditions; their values are bound by BindParams.
    std::string MakeSQL();
    // Binds the values of the conditions MakeSQL wrote, then DoBindParams.
    void BindParams(TkvcSQLCommand& vCommand);
    std::string MunimentFld() { return DoGetMunimentFld(); }

    void InitLayouts(TpmrGroups* vGroups) { DoInitLayouts(vGroups); }
    void InitRequests() { DoInitRequests(); }
    void Start() { DoStart(); }

protected:
    // First fetch: nothing (no query) when the report asks for another
    // provider, else the statement executed; then one row per audit row.
    // An accepted row makes the report read this provider's row, and with a
    // document-kind column the row opens the audited document.
    virtual void DoSectionFetch(TkvrFetch& vFetch);
    virtual void DoInitLayouts(TpmrGroups* /*vGroups*/) {}
    virtual void DoInitRequests() {}
    virtual void DoStart() {}
    // Sets the table (the audit view) and adds the provider's columns and joins.
    virtual void DoGatherSQL(TSQLGather& /*vGather*/) {}
    // The column of the audited record's document kind; "" when none.
    virtual std::string DoGetMunimentFld() { return {}; }
    // Binds the values of the conditions the provider's DoGatherSQL added.
    virtual void DoBindParams(TkvcSQLCommand& /*vCommand*/) {}
    // A text layout vField of vGroup: the audited record's document kind, its
    // name from the report's kinds as text and its id as the cell's data.
    void CreateMunimentLayout(TpmrGroups* vGroups, const std::string& vGroup, const std::string& vField);

private:
    TAuditsProviderList* FList;
    TkvrSection* FSection = nullptr;
    Integer FIndex = 0;
    std::unique_ptr<TkvcSQLCommand> FItemsCMD;
    bool FHasRows = false;
    // The key range MakeSQL wrote, bound by BindParams.
    vqdbaReports::TKeyRange FKeys;
};

// The providers of one report run, in registration order (owned).
class TAuditsProviderList : public TprmObjectList<TAuditsProvider> {
public:
    explicit TAuditsProviderList(TrepAudits* vReport = nullptr) : FReport(vReport) {}
    std::string ClassName() const override { return "TAuditsProviderList"; }
    TrepAudits* Report() const { return FReport; }

    void InitSections(TkvrSections* vSections);
    // The six common layouts in the group "Audits", then each provider's.
    void InitLayouts(TpmrGroups* vGroups);
    void InitRequests();
    void Start();

    // The common columns of the report's current command into the cell.
    void RequestAdtID(TkvrCell* vCell);
    void RequestAdtAction(TkvrCell* vCell);
    void RequestAdtDate(TkvrCell* vCell);
    // The user's name from the report's elements cache.
    void RequestAdtUser(TkvrCell* vCell);
    void RequestAdtAddress(TkvrCell* vCell);
    void RequestAdtKey(TkvrCell* vCell);

private:
    TkvcField* CurField(const char* vName) const;

    TrepAudits* FReport;
};

// The audit report "repAudits".
class TrepAudits : public TvqeReport {
public:
    using TvqeReport::TvqeReport;
    ~TrepAudits() override;
    std::string ClassName() const override { return "TrepAudits"; }
    // The report defines its own sections.
    TpmrReportMode ReportMode() const override { return rmCustom; }

    // The providers of this report; nullptr before the sections are made.
    TAuditsProviderList* Providers() const { return FProviders.get(); }
    // The command of the section being fetched (not owned).
    TkvcSQLCommand* CurCMD() const { return FCurCMD; }
    void SetCurCMD(TkvcSQLCommand* vCommand) { FCurCMD = vCommand; }

    // The parameters: "Provider" (a provider's class name; "" all),
    // "Keys" (a, a-, -b or a-b), and "Insert", "Update", "Delete" (false
    // when absent: the actions of that kind are left out).
    std::string prmProvider;
    std::string prmKeys;
    bool prmInsert = false;
    bool prmUpdate = false;
    bool prmDelete = false;

protected:
    void DoInitSections(TkvrSections* ASections) override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoInitRequests() override;
    void DoGatherReportParams() override;
    // The users and the document kinds.
    void InitCache() override;
    void Start() override;

private:
    std::unique_ptr<TAuditsProviderList> FProviders;
    TkvcSQLCommand* FCurCMD = nullptr;
};

namespace vqdbaReports {

// The registry, made on first use.
TAuditsProviders& AuditsProviders();
// Appends the class to the registry (no check for duplicates).
void RegisterAuditProvider(TAuditsProviderClass vClass);
template <std::derived_from<TAuditsProvider> T> void RegisterAuditProvider() {
    RegisterAuditProvider(TAuditsProviderClass::Of<T>());
}

} // namespace vqdbaReports

template <std::derived_from<TAuditsProvider> T> TAuditsProviderClass TAuditsProviderClass::Of() {
    TAuditsProviderClass result;
    result.Make = [](TAuditsProviderList* vList) -> std::unique_ptr<TAuditsProvider> { return rtl::New<T>(vList); };
    result.FName = [] {
        static const std::string name = rtl::New<T>(nullptr)->ClassName();
        return name;
    };
    return result;
}
// ---- end of audit report and providers ----

// ---- Administration reports ----

class TkvcSQLCommand;

// The base of the reports over the sessions, logs and elements the ERP core
// writes: its statement is MakeSQL; the values a user typed reach the
// statement only as parameters (FilterEqual, FilterContains), which
// BindDetailParams writes.
class TvqdbaDetailReport : public TvqeDetailReport {
public:
    using TvqeDetailReport::TvqeDetailReport;
    std::string ClassName() const override { return "TvqdbaDetailReport"; }
    // The select text of the report's rows; the values it names as
    // parameters are bound when the report starts.
    virtual std::string MakeSQL() { return {}; }

protected:
    std::string DetailSQL() override;
    void BindDetailParams(TkvcSQLCommand& Command) override;
    // Starts a new statement: forgets the parameters of the last one.
    void ClearBinds() { FBinds.clear(); }
    // "vField = ?vName" with vValue bound, when vValue is not empty.
    void FilterEqual(TSQLGather& vGather, const TSQLName& vField, const std::string& vName, const std::string& vValue);
    // vExpression contains vValue anywhere (like, its wild cards taken as
    // plain characters), bound as ?vName, when vValue is not empty.
    void FilterContains(TSQLGather& vGather, const TSQLText& vExpression, const std::string& vName,
                        const std::string& vValue);
    // The text layout "SesUser": the user's name of the id in the main
    // command's "SesUser", through the users in the elements cache.
    void RequestSesUser();
    // A text layout of vGroup whose cells show vSeconds of the current row as a period.
    void CreatePeriodLayout(TpmrGroups* AGroups, const std::string& vName, const std::string& vSecondsField);
    // One layout per name, of that class, in the group "General".
    void CreateLayouts(TpmrGroups* AGroups, const TkvrLayoutClass& vClass, const std::vector<std::string>& vNames);
    // One data request per name, bound to the main command.
    void CreateRequests(const std::vector<std::string>& vNames);

private:
    std::vector<std::pair<std::string, std::string>> FBinds;
};

// Log-in sessions ("viewSessions").
class TrepUsers : public TvqdbaDetailReport {
public:
    using TvqdbaDetailReport::TvqdbaDetailReport;
    std::string ClassName() const override { return "TrepUsers"; }
    std::string MakeSQL() override;

protected:
    void InitCache() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoInitRequests() override;
};

// Idle times of the sessions ("viewIdleTiems").
class TrepIdleItems : public TvqdbaDetailReport {
public:
    using TvqdbaDetailReport::TvqdbaDetailReport;
    std::string ClassName() const override { return "TrepIdleItems"; }
    std::string MakeSQL() override;

protected:
    void InitCache() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoInitRequests() override;
};

// Daily user activity: the log-ins (SesAction 1) per user and calendar day
// with their idle times.
class TrepUserIdleItems : public TvqdbaDetailReport {
public:
    using TvqdbaDetailReport::TvqdbaDetailReport;
    std::string ClassName() const override { return "TrepUserIdleItems"; }
    std::string MakeSQL() override;

protected:
    void InitCache() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoInitRequests() override;
};

// Activities of records ("viewActivities"); a row of a document opens it,
// a row of an element opens the element's card.
class TrepActivities : public TvqdbaDetailReport {
public:
    using TvqdbaDetailReport::TvqdbaDetailReport;
    std::string ClassName() const override { return "TrepActivities"; }
    std::string MakeSQL() override;
    // The inherited action, then a row of an element of kind K opens the
    // seed "KCard" on the element.
    void DoPerformDefaultChain(TkvrCell* Cell, TkvrRow* Row) override;

    std::string prmIDs;
    std::string prmFilter;
    std::string prmGuidID;

protected:
    void DoGatherReportParams() override;
    void InitCache() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoInitRequests() override;
    // The base, then the bounds of the "IDs" range.
    void BindDetailParams(TkvcSQLCommand& Command) override;
    void DoDetailRow(TkvrFetch& Fetch, TkvcSQLCommand& Command) override;
    void DoNewCell(TkvrCell* Cell) override;

private:
    vqdbaReports::TKeyRange FKeys; // the "IDs" of the last statement
    std::string FCurGuid;          // "ActvGuid" of the row being made
};

// The application log ("AppLogs").
class TrepAppLogs : public TvqdbaDetailReport {
public:
    using TvqdbaDetailReport::TvqdbaDetailReport;
    std::string ClassName() const override { return "TrepAppLogs"; }
    std::string MakeSQL() override;

    Int64 prmRefID = 0;
    Integer prmRefNumber = 0; // never read from the parameters
    std::string prmRefName;
    std::string prmRefText;

protected:
    void DoGatherReportParams() override;
    void InitCache() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoInitRequests() override;
    // Adds the conditions of a kind of log; nothing here.
    virtual void DoGatherSQL(TSQLGather& /*vGather*/) {}
    // Fills a cell of "AplgName": the logged name here.
    virtual void RequestAplgName(TkvrCell* Cell);
};

// The users' database actions: the 'DBAction' rows of the application log.
class TrepDBActions : public TrepAppLogs {
public:
    using TrepAppLogs::TrepAppLogs;
    std::string ClassName() const override { return "TrepDBActions"; }

    bool prmOpen = true;
    bool prmLoad = true;
    bool prmPost = true;
    bool prmDelete = true;
    bool prmInfo = true;
    bool prmError = true;

protected:
    void DoGatherReportParams() override;
    // 'DBAction' rows; when some kinds are asked and others not, only those asked.
    void DoGatherSQL(TSQLGather& vGather) override;
    // The caption of the menu entry of that name, else the name.
    void RequestAplgName(TkvrCell* Cell) override;
};

// The report views of the application log ('ViewReport' rows).
class TrepDBViewReports : public TvqdbaDetailReport {
public:
    using TvqdbaDetailReport::TvqdbaDetailReport;
    std::string ClassName() const override { return "TrepDBViewReports"; }
    std::string MakeSQL() override;

protected:
    void InitCache() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoInitRequests() override;
};

// Elements of every class ("viewElements").
class TrepElements : public TvqdbaDetailReport {
public:
    using TvqdbaDetailReport::TvqdbaDetailReport;
    std::string ClassName() const override { return "TrepElements"; }
    std::string MakeSQL() override;

    std::string prmName;

protected:
    void DoGatherReportParams() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoInitRequests() override;
};

// Bonds between records ("Bonds").
class TrepBonds : public TvqdbaDetailReport {
public:
    using TvqdbaDetailReport::TvqdbaDetailReport;
    std::string ClassName() const override { return "TrepBonds"; }
    std::string MakeSQL() override;

    std::string prmGuid;
    std::string prmName;
    Int64 prmID = 0;

protected:
    void DoGatherReportParams() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoInitRequests() override;
};

// The session's users: one user, a category with its members, or all.
class TrepUsersTree : public TvqdbaDetailReport {
public:
    using TvqdbaDetailReport::TvqdbaDetailReport;
    std::string ClassName() const override { return "TrepUsersTree"; }
    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    // "Users", when given, becomes "User".
    void FixupParams() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;

private:
    Integer FIndex = 0;
};

// The chat log ("ChatLog").
class TrepChats : public TvqdbaDetailReport {
public:
    using TvqdbaDetailReport::TvqdbaDetailReport;
    std::string ClassName() const override { return "TrepChats"; }
    std::string MakeSQL() override;

protected:
    void InitCache() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoInitRequests() override;
};

// ---- end of administration reports ----
