#pragma once

// The Aldelo synchroniser (unit aldSyncUtils). An Aldelo point keeps its
// orders and cashier sessions in a database of its own that its computer
// shares; here the share is mounted under a configured root
// (aldSyncUtils::StoreRoot), and "\\<host>\aldelo\data.mdb" is
// "<root>/<host>/aldelo/data.mdb", the host checked as a host name and the
// path kept under the root. The point's database is reached through a store
// of ours (TaldStore), which runs the exchange's statements by name; the
// shipped store keeps the Aldelo tables in SQLite.
//
// A run (aldSyncUtilsImport.cpp) visits the accepted points: a point whose
// last cashier session is still open is left alone; otherwise, in one
// transaction of its store, it either gets the firm's master data (below)
// or gives its new orders, voided orders and closed cashier sessions, staged
// in AldBills, AdbItems and AldCashiers in a level of the firm's
// transaction that commits first. An order or session staged by an earlier
// run whose store commit failed is not staged again (its point and Aldelo
// id are unique): it is marked in the store once more. The posting
// (aldSyncUtilsPost.cpp) then turns every point's waiting orders into sale
// bills and the cash discrepancies into vouchers, in one firm transaction
// under the advisory lock (PostingLockKey, -1); when that fails, group by
// group, so an order the firm cannot post is logged and left waiting while
// the others post.
//
// The master-data export (aldSyncUtils.cpp): the firm's accounts, materials
// and descriptor lists written into the point's store as its job titles,
// employees, customers with their credit accounts, menu categories, groups
// and items, so that every id the point records is an ERP id; a failing
// statement is logged with its parameters. Each row is written by key:
// updated when the point has it, else inserted with a new braced GUID (a
// menu item gets a new GUID on update too).

#include "modules/datasync/records/dasClasses.h"
#include "modules/datasync/syncers/vqfxSyncClasses.h"

#include "modules/stock/agent/stcClasses.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TkvcSQLConnection;
class TkvcSQLTransaction;
class TkvcSQLCommand;
class TkvcSQLiteConnection;

namespace aldSyncUtils {
// The posting's transaction lock (key, -1).
inline constexpr Integer PostingLockKey = -72;
// The folder the points' shares are mounted under ("AldeloRoot" of the
// data-sync settings, vqfxSyncClasses::FBSettingsKey); "/mnt" when not set.
std::string StoreRoot();
void SetStoreRoot(const std::string& vRoot);
// Whether vHost is a host name (labels of letters, digits and "-", neither
// first nor last, up to 63 characters, 253 in all) or a dotted IPv4 address.
bool IsHostName(std::string_view vHost);
// "<root>/<host>/aldelo/data.mdb"; empty when the host is no host name or
// the path would lead out of the root.
std::string PointDatabase(const std::string& vHost);
// "templates/aldTemplate.mdb" in the program's folder.
std::string TemplateName();
// Whether the host answers an ICMP echo within vTimeoutMS; where no ICMP
// socket can be opened, whether its name resolves.
bool HostAnswers(const std::string& vHost, uint32_t vTimeoutMS);
} // namespace aldSyncUtils

// One statement of the store: its name, the text the store runs and the
// text the point's own engine is given (parameters marked with ":").
struct TaldStatement {
    std::string_view Name;
    std::string_view SQL;
    std::string_view PointSQL;
};

// An Aldelo point's database: opened by path with no log-in and denying
// nothing to the point's own program (no exclusive lock, never made when
// missing), one transaction, and the exchange's statements by name.
class TaldStore {
public:
    // Opens the database at vPath; raises when it cannot be opened.
    explicit TaldStore(const std::string& vPath);
    ~TaldStore();
    TaldStore(const TaldStore&) = delete;
    TaldStore& operator=(const TaldStore&) = delete;

    // The statements, in the exchange's order.
    static const std::vector<TaldStatement>& Statements();
    // The statement of that name; raises for an unknown one.
    static const TaldStatement& Statement(std::string_view vName);

    const std::string& Path() const { return FPath; }
    TkvcSQLConnection& Connection();
    TkvcSQLTransaction& Transaction() { return *FTransaction; }
    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const;
    // A command of the named statement on the store's transaction, its
    // parameters bound by the caller.
    std::unique_ptr<TkvcSQLCommand> Command(std::string_view vName);
    // Runs the command (a failure writes it with its parameters to the log
    // and raises); the rows it changed.
    Integer Execute(TkvcSQLCommand& vCommand);

private:
    std::string FPath;
    std::unique_ptr<TkvcSQLiteConnection> FConnection;
    std::unique_ptr<TkvcSQLTransaction> FTransaction;
};

struct TaldSyncData {
    TkvcSQLConnection* Store = nullptr;
    TkvcSQLTransaction* TR = nullptr;
    // The session's transaction on the firm database.
    TkvcSQLTransaction* PGTR = nullptr;
    TAldPosesRec Pos;
};

// One group of like waiting orders (one point, business day, customer,
// employee, warehouse, sub-account, dealer and branch), posted as one bill.
struct TaldBillInfo {
    std::string IDs; // the staged ids, as an array text "{1,2}"
    Integer PosID = 0;
    Integer Account = 0;
    Integer Employee = 0;
    TDateTime Date;
    Integer Warehouse = 0;
    Integer Branch = 0;
    Integer SubAccount = 0;
    Integer AccDealer = 0;
    Currency Due, Discount;
    TaldPosesInfo Pos;
};

class TaldSyncer : public TdasSyncer {
public:
    // The firm is read through the open data-sync agent (which must be open).
    TaldSyncer();
    ~TaldSyncer() override;
    std::string ClassName() const override { return "TaldSyncer"; }

    // True: a run sends the master data instead of importing.
    bool FSyncElements = false;
    // The ids of the points to visit; empty for every point.
    std::vector<Integer> FActiveList;
    // The template a missing point database is made from.
    std::string FTemplateName = aldSyncUtils::TemplateName();

    // One run: the points and the materials' production models loaded, the
    // point loop, then the posting (which also posts what earlier runs left).
    void Execute();
    void Init();
    // Visits the accepted points in id order: a host that does not answer
    // logs "File Not Found: " and the path; a point's failure is logged with
    // "Sync [<path>] ................. Error" and the loop goes on.
    void ExecAldelo();
    // Makes a missing database from the template (then the master data go
    // first) and synchronises it; whether the database was there.
    bool ProcessData(const std::string& vPath, const TAldPosesRec& vPos);
    // One point's exchange in one transaction of its store; a failure inside
    // it is logged and leaves the store and the firm as they were.
    void SyncAldData(const std::string& vPath, const TAldPosesRec& vPos, bool vElements);
    // Whether the point's last cashier session is signed out (or it has none).
    bool aldCashierClosed(TaldStore& vStore);
    void SyncOrders(TaldSyncData& vData, TaldStore& vStore);
    void SyncVoidOrders(TaldSyncData& vData, TaldStore& vStore);
    void SyncDiscrepancy(TaldSyncData& vData, TaldStore& vStore);
    bool DataAccepted(Integer vPos) const;
    const TaldPoses& Poses() const { return FAldPoses; }

    // The posting: every point's waiting orders and discrepancies, in one
    // firm transaction under the lock (PostingLockKey, -1) (held elsewhere:
    // "AldData Lock Fail", nothing posted). A failure rolls it back and the
    // posting goes again group by group (PostGroupByGroup).
    void ExecData();
    void SyncAldBills();
    // The material classes and expense accounts a posting transaction reads.
    void PreparePosting();
    // The waiting groups, or with vOnly the group of that one staged order.
    std::vector<TaldBillInfo> PendingGroups(Int64 vOnly);
    // The group's bill and voucher, its orders stamped with the bill; false
    // when nothing was posted (no sale kind, no lines).
    bool PostGroup(TaldBillInfo& vInfo);
    // Each waiting group in a firm transaction of its own, then the
    // discrepancies in one more (their failure raised again).
    void PostGroupByGroup();
    // One group in a transaction of its own; when it fails, with vSplit and
    // more than one order, each order again alone, else the group is logged
    // ("ald Pos-<id> [<name>] {ids} left waiting: <reason>") and left waiting
    // for the next run. False once the lock is held elsewhere.
    bool PostAlone(TaldBillInfo& vInfo, bool vSplit);
    // The group's lines summed per material and its bill; 0 when it has none.
    Int64 SyncBill(TaldBillInfo& vInfo);
    Int64 BuildBill(TkvcSQLCommand& vLines, TaldBillInfo& vInfo);
    void BuildVoucher(TaldBillInfo& vInfo, TBilWriter& vWriter, Int64 vBill);
    // One voucher per point of its sessions' discrepancies by day and employee.
    void SyncVouchers();

    // SyncJobs, SyncEmployees, SyncCustomers and SyncMaterials in order.
    void ExportSteps(TaldSyncData& vData);
    // The export steps into the point's database in one transaction of it:
    // true when it committed; false, the point as it was, when a statement failed
    // ("Sync.................Error" and the message logged).
    bool ExportPos(const TAldPosesRec& vPos, TkvcSQLConnection& vStore);

    // The values of the job descriptor as job titles.
    void SyncJobs(TaldSyncData& vData);
    // The accounts of the employee group: the first 15 characters of the
    // name, the code as last name, the job, the security level (the name of
    // the list value the security descriptor names, else the code), access
    // code and second language from their descriptors.
    void SyncEmployees(TaldSyncData& vData);
    // The accounts of the customer group; a new customer also gets a credit
    // account (limit 100000, expiring '01/01/2020', status 1).
    void SyncCustomers(TaldSyncData& vData);
    // The categories and groups, then the materials of the material group as
    // menu items (texts cut to 22 characters, price 1 without one of the
    // point's kind, the display index reduced to 0-31 on update).
    void SyncMaterials(TaldSyncData& vData);
    void SyncCategories(TaldSyncData& vData);
    void SyncGroups(TaldSyncData& vData);

private:
    // Runs vCommand; a failure logs its text and parameters and raises.
    void RunStore(TkvcSQLCommand& vCommand) const;
    // Whether the point's vTable holds the key vID in vKey.
    bool StoreHas(TaldSyncData& vData, const char* vTable, const char* vKey, Int64 vID) const;

    TElmUnits& MatUnits();

    TdasAgent& FAgent;
    TKeyArray FMatModels;
    TaldPoses FAldPoses;
    std::unique_ptr<TElmUnits> FMatUnits;
    std::unique_ptr<TMatClassesItems> FMatClasses;
    TAccExpensesArr FAccExpenses;
};
