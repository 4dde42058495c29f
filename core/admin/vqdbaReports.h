#pragma once

// The administration reports: the audit report, whose sections come from the
// audit providers the modules register, and the reports over the sessions,
// logs and elements the ERP core writes.

#include "core/model/vqeReports.h"

#include <memory>
#include <string>
#include <vector>

// ---- Audit report and providers ----
// ---- end of audit report and providers ----

// ---- Administration reports ----

class TkvcSQLCommand;

// The base of the reports over the sessions, logs and elements the ERP core
// writes: its statement is MakeSQL; the values a user typed reach the
// statement only as parameters, which Bind names and BindDetailParams writes.
class TvqdbaDetailReport : public TvqeDetailReport {
public:
    using TvqeDetailReport::TvqeDetailReport;
    std::string ClassName() const override { return "TvqdbaDetailReport"; }
    // The select text of the report's rows; the parameters it names are those of Bind.
    virtual std::string MakeSQL() { return {}; }
    // The parameter values of the last MakeSQL, by name.
    const std::vector<std::pair<std::string, std::string>>& BoundValues() const { return FBinds; }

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
    void DoDetailRow(TkvrFetch& Fetch, TkvcSQLCommand& Command) override;
    void DoNewCell(TkvrCell* Cell) override;

private:
    std::string FCurGuid; // "ActvGuid" of the row being made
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
