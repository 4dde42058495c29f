#pragma once

// Workflow routes and the statements of workflow documents: part of the unit
// vqrClasses; include "modules/documents/vqrClasses.h".
//
// A route (DctRoutes) says, for one document type and one current stage,
// which users act (a user group) and which actions (DtrActions) they may
// take. TDctRoutes holds the routes as the logged-in user sees them, one row
// per route and action, loaded once per screen. The workflow statements
// unite every registered document-type class (DocTypeClasses) into one
// common table expression "DwfCTE", joined with the initial stage of each
// type ("DtsCTE") and the current stage item of each document
// (viewMunCurrentStages), and narrowed to the user's routes and the screen's
// criteria.
//
// Values that come from a screen's criteria (the searched text, the dates)
// reach a statement only as "?Name" parameters: a statement is the gather and
// the values to bind (TvqrWorkflowStatement::BindParams). Ids and numbers are
// written as numbers. Main thread only.

#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/objects/prmClassesRoot.h"
#include "framework/params/pmpClassesParams.h"
#include "framework/sql/prmSQL.h"

#include "platform/rtl/rtlDateTime.h"

#include <string>
#include <utility>
#include <vector>

class TkvcSQLCommand;
class TkvcSQLTransaction;
class TvqeSession;

// One row of a route joined with one of its actions.
class TDctRoute : public TprmObject {
public:
    std::string ClassName() const override { return "TDctRoute"; }

    Integer DtrID = 0;
    Integer DtrType = 0;
    Integer DtrUser = 0;
    Integer DtrUsers = 0;
    Integer DtrStage = 0;
    // Only documents made in the acting user's own sessions.
    bool DtrIsUserDocs = false;
    // Only documents of the acting user's departments.
    bool DtrUseDepartment = false;
    // Empty when the route has no action.
    std::string DraName;
    Integer DraStage = 0;
    Integer DraSign = 0;
    Integer DraDscGroup = 0;
    std::string DraActionGuid;
    bool AcsIsFinal = false;
    bool AcssIsDeny = false;
    bool AcssIsApprove = false;
    // The logged-in user is a member of DtrUsers.
    bool IsUserStage = false;
    std::string DtrStageName;
    std::string DraStageName;
    std::string DraSignName;
};

// A workflow statement and the values of its "?Name" parameters.
struct TvqrWorkflowStatement {
    TSQLGather Gather;
    // Text values by parameter name.
    std::vector<std::pair<std::string, std::string>> Texts;
    // Date-time values by parameter name.
    std::vector<std::pair<std::string, TDateTime>> DateTimes;

    TSQLText SQL() const { return Gather.MakeSelectSQL(); }
    // Writes every value into the command's parameter of that name.
    void BindParams(TkvcSQLCommand& vCommand) const;
};

// The routes of the logged-in user, in the order of the load (by document
// type, then action number): the rows of one route need not be adjacent.
class TDctRoutes : public TprmObjectList<TDctRoute> {
public:
    // The routes of vSession (the process's ERP session when none).
    explicit TDctRoutes(TvqeSession* vSession = nullptr);
    std::string ClassName() const override { return "TDctRoutes"; }

    // Empties the list and reads the routes with their actions, stage and
    // sign names and flags.
    void Load();
    // The number of routes the user acts on: rows with IsUserStage whose DtrID
    // differs from that of the row counted last.
    Integer UserStages() const;
    // The user's workflow documents: GatherWorkflowEX, the route condition,
    // then the criteria of vParams ("Muniment", "Type", "User", "Stage",
    // "NoFinalStages", "OnlyFinalStages", "TodayStages", "FromDate",
    // "ToDate", "FindText"; a missing one reads as 0, false or empty).
    TvqrWorkflowStatement SelectUserDocs(TManagedParams vParams) const;
    // The workflow documents of the journal family of vJur the user may see
    // through a route.
    TvqrWorkflowStatement SelectDocLinks(Int64 vJur) const;
    // Adds the user's route condition to vGather with "and": one term per
    // change of DtrID among the rows with IsUserStage, joined by "or".
    // Nothing for an administrator, nor when no row qualifies. A route with
    // both flags keeps only the user's own documents of his departments.
    void CheckUserDocs(TSQLGather& vGather) const;
    // The session's transaction; raises without a connected session.
    TkvcSQLTransaction& Transaction() const;

private:
    TvqeSession* Session() const;
    TvqeSession* FSession;
};

// The workflow statements over the document-type-class registry.
struct TvqrDocTypeClassesHelper {
    // The workflow documents without stages: "DwfCTE" of every class with a
    // table, its columns with the user and his name from viewInSessions
    // ("sdwf"); main table, order and filters are the caller's.
    static TvqrWorkflowStatement GatherWFDocuments();
    // The workflow documents with their initial and current stages, for
    // "Journal" (the journal family only; classes without a journal column
    // are left out) and "FromDate" (documents made from that day on).
    static TvqrWorkflowStatement GatherWorkflowEX(TManagedParams vParams);
    // GatherWorkflowEX of no parameters as the one block "WkfCTE".
    static TvqrWorkflowStatement WorkflowCTE();
};

// The seed of the workflow reports: the base's filters, then those of
// workflow documents (ids, kinds, groups of kinds, user, dates, the user
// again, workflow descriptors, document types, signs and stages).
class TdwfFiltersReportSeed : public TvqReportSeed {
public:
    using TvqReportSeed::TvqReportSeed;
    std::string ClassName() const override { return "TdwfFiltersReportSeed"; }

protected:
    void DoEnumFilterIDs(TprmIntegerList& vList) override;
    std::unique_ptr<TSeedItem> NewInstance() const override { return rtl::New<TdwfFiltersReportSeed>(Name()); }
};

namespace vqrClasses {
// The report filters TdwfFiltersReportSeed appends, in order.
inline constexpr Integer WorkflowReportFilterIDs[] = {10, 11, 12, 14, 1, 2, 3, 14, 25, 26, 27, 28};
} // namespace vqrClasses
