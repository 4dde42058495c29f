#pragma once

// The maintenance dialog: one-click repairs and clean-ups of the firm
// database (temporary databases, totals, costs, descriptors, logs, vacuum,
// reports and seeds export, rolling the data over into a new database,
// moving a user's records to another). Main thread only.
//
// The repairs call procedures and read tables of modules that a firm may not
// have installed; a procedure or table that is not there is skipped and
// logged, and the rest runs.

#include "core/admin/vqdbaNames.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmCtrlsPathEdits.h"
#include "framework/dbcontrols/prmExtend.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TvqeSession;
class TkvcSQLConnection;

namespace Maintenance {

// The databases maintenance counts as left-overs: a name that begins with
// "_", ends with "_old" in any case, or holds ".old".
bool IsTemporaryDBName(std::string_view vName);
// Those of vNames, in their order.
std::vector<std::string> TemporaryDatabases(const std::vector<std::string>& vNames);
// Drops the database of exactly that name (quoted, case kept) through the
// server's "postgres" database, outside any transaction.
void DropDatabaseNamed(TkvcSQLConnection& vConnection, const std::string& vName);
// A name a new database may take (Adminkit's check, shared with the store's roll-over).
using vqdbaNames::IsValidDBName;

// Whether the database has a function of that name (as an unquoted call
// folds it) / a table or view of that exact name.
bool HasProcedure(TkvcSQLTransaction& vTransaction, const std::string& vName);
bool HasRelation(TkvcSQLTransaction& vTransaction, const std::string& vName);
// "select <vCall>" when the procedure of vCall (the name before "(") is
// there; otherwise the log line "Maintenance: skipped <name>: not installed".
// Whether it ran.
bool RunProcedure(TkvcSQLTransaction& vTransaction, const std::string& vCall);

// The statements of the entries, on the session's transaction (each its own
// level of it: rolled back and raised again on an error).
void FixTotals(TvqeSession& vSession);
// The costs-and-transfers repair script, when the stock tables are there;
// whether it ran.
bool FixCostsAndTransfers(TvqeSession& vSession);
void FixDescriptors(TvqeSession& vSession);
// Clears the parameters of report views older than 30 days.
void ClearViewReportParams(TvqeSession& vSession);
// Deletes the users' database-action rows before vDate's day.
void DeleteDBActions(TvqeSession& vSession, TDateTime vDate);
void DeleteAttArchives(TvqeSession& vSession);
// A plain statement outside the session's transaction ("vacuum full").
void ExecuteOutside(TvqeSession& vSession, const std::string& vSQL);
// The first day of the month before vToday's.
TDateTime FirstOfPreviousMonth(TDateTime vToday);

// The statements of the descriptor repair, in order (kept for the recent-SQL log).
const std::vector<std::string>& DescriptorStatements();
const std::string& CostsAndTransfersScript();

} // namespace Maintenance

class TMaintenanceForm : public TvqeForm {
public:
    TMaintenanceForm();
    ~TMaintenanceForm() override;
    std::string ClassName() const override { return "TMaintenanceForm"; }

    // The entry of that caption; nullptr for none.
    TToolLink* Entry(const std::string& vCaption) const;
    const std::vector<TToolLink*>& Entries() const { return FEntriesList; }
    // Runs the entry's handler as its click does.
    void ClickEntry(const std::string& vCaption);

    // The handlers, one per entry.
    void AutoJobsClick();
    void DeleteTempDataClick();
    void ComputeCostsClick();
    void FixTotalsClick();
    void FixCostsClick();
    void FixDescriptorsClick();
    void ClearViewReportsClick();
    void DeleteDBActionsClick();
    void DeleteAttArchivesClick();
    void VacuumClick();
    void ExportReportsClick();
    void ImportReportsClick();
    void RoundDBClick();
    void ExportSeedsClick();
    void ReloadAppFilesClick();
    void ReplaceUserClick();

    TprmDirEdit BackupDirEdit;
    TButton CloseBtn;

protected:
    void DoStartUp() override;

private:
    void AddEntry(const std::string& vCaption, void (TMaintenanceForm::*vHandler)());
    // The visible entries one under the other, the close button below them.
    void StackEntries();
    // Whether the logged-in administrator's database is on this machine and
    // "HaveLaunchers" of the System section reads true.
    bool LaunchersHere();
    // The step under the status line vStatus, hidden again afterwards.
    void WithStatus(const std::string& vStatus, const std::function<void()>& vStep);
    void WriteBackupPath();

    std::vector<std::unique_ptr<TToolLink>> FEntries;
    std::vector<TToolLink*> FEntriesList;
};
