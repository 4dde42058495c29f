#pragma once

// The outside Firebird POS synchroniser's export (unit trvSyncUtils): the
// firm's master data written into one outside point's database, in ten
// steps of one point transaction ("Employees", "Accounts",
// "AccDescriptorsScript", "Banks", "Varieties", "Groups", "Units",
// "Materials", "SubMaterials", "Offers"), each a script of one statement a
// row (dasPointScript.h) run by the data server's script runner and timed as
// "Sync [<step>]". Which rows go to a point is chosen by its configuration
// (TTrvPosesRec): its groups, descriptors, price kinds and offer code.
//
// The outside product checks its cashiers by the MD5 (lower-case hex) of
// name, " ", password, " ", salt in the system's ANSI code page. The salt is
// a setting ("TrvPasswordSalt" under vqfxSyncClasses::FBSettingsKey), never
// logged; while it is not set the cashiers are not sent (logged) and the
// other steps go. The cashiers' passwords are kept enciphered (TrvUsers) and
// deciphered only for the digest.
//
// An import run (trvSyncImport.cpp) visits every accepted, reachable point
// and stages its due parcels' entries, items and payments in TrvBills,
// ShbItems and ShbPayments under one new import session, then archives the
// parcels at the point. The firm commits first: should the point's commit
// fail, the next run finds the entries staged by their key (ShbPos,
// ShbRefID), stages nothing of them again and archives the parcels. The
// posting pass (trvSyncPost.cpp) then turns the pending staged entries into
// bills, vouchers and payments in one firm transaction under the advisory
// lock (PostingLockKey, -1), so that two clients never post them twice.

#include "modules/datasync/records/dasClasses.h"
#include "modules/datasync/syncers/vqfxSyncClasses.h"

#include "modules/accounting/kinds/vqaClassesPayments.h"
#include "modules/stock/agent/stcClasses.h"

#include "framework/sql/prmSQL.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TkvcSQLConnection;
class TkvcSQLTransaction;
class TkvcSQLCommand;

namespace trvSyncUtils {
// The outside product's password salt; empty while not set.
std::string PasswordSalt();
void SetPasswordSalt(const std::string& vSalt);
// The cashier's digest: MD5 of vName + " " + vPassword + " " + vSalt in the
// system's ANSI code page, 32 lower-case hexadecimal digits.
std::string PasswordDigest(const std::string& vName, const std::string& vPassword, const std::string& vSalt);
// The posting pass's transaction lock (key, -1).
inline constexpr Integer PostingLockKey = -71;
// The rule a user needs to replace the firm's models with a file's.
inline constexpr const char* ReplaceModelsRight = "trvReplaceModels";
} // namespace trvSyncUtils

// What every export step of one outside point works with.
struct TtrvSyncData {
    TkvcSQLConnection* FBDB = nullptr;
    TkvcSQLTransaction* FBTR = nullptr;
    // The session's transaction on the firm database.
    TkvcSQLTransaction* PGTR = nullptr;
    TTrvPosesRec Pos;
    Int64 Session = 0;
};

// The pending sums of one point by outside user (an account id; element 0
// the totals); of every point by point id.
using TtrvSummary = std::vector<TtrvPosSummary>;

// One group of like pending staged entries (one point, parcel day, account,
// user, warehouse, sub-account, dealer, branch, entry kind and cash flag),
// posted as one ERP bill or, for receipts, payments and spendings, as one
// payment. The money fields are the group's sums.
struct TtrvEntryInfo {
    std::string IDs; // the staged ids, as an array text "{1,2}"
    Integer PosID = 0;
    Integer Account = 0;
    Integer Employee = 0; // the outside user, an account
    TDateTime Date;
    Integer Cur = 0;
    double Equ = 0;
    Integer Warehouse = 0;
    Integer Branch = 0;
    Integer SubAccount = 0;
    Integer AccDealer = 0;
    Integer Kind = 0; // the entry kind
    bool IsCash = false;
    Currency Total, Discount, Offers, Cash, Paid, Debt, Addition;
    Integer Count = 0;
    TtrvPosesInfo Pos;

    Currency AbsCash() const { return Cash.Abs(); }
    Currency AbsAddition() const { return Addition.Abs(); }
    Currency AbsTotal() const { return Total.Abs(); }
    // The point's account of the entry kind; 0 for the kinds without one.
    Integer AccKind() const;
    // The point's bill kind of the entry kind; nullptr for none.
    TstcBaseBillMuniment* MunItem() const;
    TstcBaseBillMuniment* stcMunItem() const { return MunItem(); }
    // The point's payment kind (its id) the entry kind's money moves by; 0 for none.
    Integer PayMunID() const;
};

// A group's card payments to one bank account, summed.
struct TtrvCardPayment {
    Integer Bank = 0;
    Currency Value;
    Currency Commission;
};

class TtrvSyncer : public TdasSyncer {
public:
    using TCreateScriptProcedure = std::function<std::unique_ptr<TprmSQLScriptBuffer>(TtrvSyncer&, TtrvSyncData&)>;
    struct TExportStep {
        std::string Name;
        TCreateScriptProcedure Builder;
    };
    // The export's steps in the order a point runs them.
    static const std::vector<TExportStep>& ExportSteps();

    // The firm is read through the open data-sync agent (which must be
    // open); the points and the materials' production models are loaded.
    TtrvSyncer();
    ~TtrvSyncer() override;
    std::string ClassName() const override { return "TtrvSyncer"; }

    // False (the default): a run imports; true: it exports.
    bool FSyncElements = false;
    // The ids of the points to visit, suspended ones too; empty for every
    // point that is not suspended.
    std::vector<Integer> FActiveList;
    // Not 0: only this outside user's parcels are imported.
    Integer FUser = 0;
    // True: the posting pass writes each group's bill, voucher and payments
    // on their own; false (the default): it writes its groups together,
    // each table in a few statements, except a group that needs the bills
    // before it (ExecData).
    bool FPostBillByBill = false;

    // One run in the mode of FSyncElements, then the posting pass (which
    // also posts what earlier runs left staged).
    void Execute();
    // Visits the accepted, reachable points; the new import session's id.
    Int64 ExecTarvel();
    // The posting pass: every pending group, in one firm transaction under
    // the lock (PostingLockKey, -1) (held elsewhere: "TrvData Lock Fail",
    // nothing posted). A failure rolls the pass back, is logged, and the
    // groups are posted again one by one, each in a transaction of its own:
    // a failing group entry by entry, and an entry that still fails (a
    // group whose point has no bill kind for its entry kind fails, naming
    // the point and the kind) is set aside with its reason
    // (dasPosting::SetAside) while the others post. Written together, the groups
    // store the same rows as bill by bill: the bills (in the groups' order,
    // so numbered alike), their vouchers, the payments and the stamps each
    // in one statement. A bill that needs the bills before it stored is
    // written on its own after them: one costed in perpetual inventory, of
    // automatic production, of a kind whose voucher reads the firm
    // (transfer, in-out, production), with a discount, or without lines.
    void ExecData();
    void ProcessData(TtrvPosesInfo& vPoint);
    // One point in one transaction of its database: the export's steps, or
    // the import (selling points, then entries) in a level of the firm's
    // transaction committed first. A failure is logged and leaves both as
    // they were; only a failure to reach the point's database is raised.
    void SyncTrvData(TtrvPosesInfo& vPoint, bool vExport);
    // Listed, or (no point listed) not suspended.
    bool DataAccepted(Integer vPos) const;
    const TtrvPoses& Poses() const { return FtrvPoses; }

    // The point's selling points into TrvPoints: new ones added, known ones
    // renamed (one row per point and selling point).
    void SyncPoints(TtrvSyncData& vData);
    // The point's due parcels: unarchived, of FUser when set, before today
    // unless the point syncs up to date; their ids as "1,2", empty for none.
    std::string EnumParcels(TtrvSyncData& vData) const;
    // Stages the due parcels' entries (with the point's warehouse, branch and
    // sub-account and the session), their items (materials through the
    // barcode dictionary) and payments, numbered from 0 in each entry, then
    // archives the parcels. An entry staged by an earlier run is skipped
    // with its items and payments.
    // The parcels go in batches of at most 1,000 (SyncParcels each, the
    // point's engine refusing longer "in" lists); ArchiveParcels archives in
    // such batches too.
    void SyncEntries(TtrvSyncData& vData);
    void SyncParcels(TtrvSyncData& vData, const std::string& vParcels);
    void ArchiveParcels(TtrvSyncData& vData, const std::string& vIDs) const;

    // The pending entries of every reachable accepted point summed per
    // outside user; a point not summarised stays empty.
    TtrvSummary Summury();
    // The point's pending entries summed per outside user. A user beyond the
    // firm's accounts has no element: his rows are logged and skipped.
    TtrvPosSummary SummaryPos(const TtrvPosesInfo& vPoint) const;
    // Clears every reachable accepted point, for a user holding the rule
    // vqposSyncUtils::ClearPosesRight who confirmed "syncplug->msgClearPoses";
    // without the rule the user is told and nothing is asked or cleared.
    // False when nothing was tried.
    bool ClearPoses();
    // Empties the point's thirty data tables (its entries, items and payments
    // stay) and puts its parcel mark back to 0.
    bool ClearPos(const TtrvPosesInfo& vPoint);

    // The posting pass's parts (inside ExecData's transaction).
    void SyncTrvBills();
    // What a posting needs loaded: the classes and the expenses.
    void PreparePosting();
    // The pending groups (not set aside), of the one entry vOnly when not 0.
    std::vector<TtrvEntryInfo> PendingGroups(Int64 vOnly);
    // Posts one group bill by bill and stamps its rows.
    void PostGroup(TtrvEntryInfo& vInfo);
    // The pass again, group by group: PostAlone posts one group in a
    // transaction of its own, entry by entry when it fails
    // (dasPosting::PostAlone). False once the lock is held elsewhere: the
    // pass stops.
    void PostGroupByGroup();
    bool PostAlone(TtrvEntryInfo& vInfo);
    // The groups written together (FPostBillByBill false).
    void PostTogether(std::vector<TtrvEntryInfo>& vGroups);
    // The group's lines summed per material and its bill; 0 when the group has no line.
    Int64 SyncBill(TtrvEntryInfo& vInfo);
    Int64 BuildBill(TkvcSQLCommand& vLines, TtrvEntryInfo& vInfo);
    void BuildBillVoucher(TtrvEntryInfo& vInfo, TBilWriter& vWriter, Int64 vBill);
    void BuildBillPayments(TtrvEntryInfo& vInfo, TBilWriter& vWriter, Int64 vBill);
    // The payment of a receipt, payment or spending group; 0 when nothing was paid.
    Int64 SyncVoucher(TtrvEntryInfo& vInfo);
    // The bill of the group in vWriter: its header values and the group's
    // lines, the current row of vLines the first and vNext fetching the
    // next. A point without the bill kind of the entry kind raises.
    void FillBill(TtrvEntryInfo& vInfo, TkvcSQLCommand& vLines, const std::function<bool()>& vNext,
                  TBilWriter& vWriter);
    // The payments of a group's bill vBill, in their order: its cash, its
    // addition, its offers (a sale's), then each card payment (vBanks: the
    // bank account, the value and the commission) with its commission.
    std::vector<TPaymentInfo> BillPayments(const TtrvEntryInfo& vInfo, TBilWriter& vWriter, Int64 vBill,
                                           const std::vector<TtrvCardPayment>& vBanks) const;
    // The payment of a receipt, payment or spending group, not written.
    static TPaymentInfo VoucherPayment(const TtrvEntryInfo& vInfo);

    // " with recursive" common table expressions AccTree / MatTree ("ID",
    // "Parent") of the account or material vID and all below it.
    static std::string AccTree(Integer vID);
    static std::string MatTree(Integer vID);

    // Every step into the point's database vDatabase, in one transaction of
    // it: true when it committed; false, the point left as it was, when a
    // step failed ("Sync.................Error", the message and the failing
    // script logged).
    bool ExportPos(const TTrvPosesRec& vPos, TkvcSQLConnection& vDatabase, Int64 vSession = 0);
    // One step: the builder's script run on the point's transaction; none
    // (nothing run, nothing logged) when the builder gives none.
    void SyncScript(const std::string& vName, const TCreateScriptProcedure& vBuilder, TtrvSyncData& vData);

    // The cashiers of the point's employee group with their settings and
    // password digests (none while the salt is not set).
    std::unique_ptr<TprmSQLScriptBuffer> SyncEmployeesScript(TtrvSyncData& vData);
    // The accounts of the customer, expense and revenue groups and the banks'
    // accounts, one statement an account with the flags of every group it is in.
    std::unique_ptr<TprmSQLScriptBuffer> SyncAccountsScript(TtrvSyncData& vData);
    // None without an account descriptor group.
    std::unique_ptr<TprmSQLScriptBuffer> SyncAccDescriptorsScript(TtrvSyncData& vData);
    // The payment ways; none without a bank group.
    std::unique_ptr<TprmSQLScriptBuffer> SyncBanksScript(TtrvSyncData& vData);
    std::unique_ptr<TprmSQLScriptBuffer> SyncVarietiesScript(TtrvSyncData& vData);
    // The list values of the point's group descriptor with their colours.
    std::unique_ptr<TprmSQLScriptBuffer> SyncGroupsScript(TtrvSyncData& vData);
    std::unique_ptr<TprmSQLScriptBuffer> SyncUnitsScript(TtrvSyncData& vData);
    // Every synchronised barcode (of the point's material group) as a
    // material, priced by the point's price kinds (the barcode's own price
    // when its kind gives none); a discount rate of -1 goes as discount 0
    // and no discount.
    std::unique_ptr<TprmSQLScriptBuffer> SyncMaterialsScript(TtrvSyncData& vData);
    // The sub-items replaced whole, numbered from 1.
    std::unique_ptr<TprmSQLScriptBuffer> SyncSubMaterialsScript(TtrvSyncData& vData);
    // The offers of the point's code (every offer for no code) and, when
    // there is any, their lines.
    std::unique_ptr<TprmSQLScriptBuffer> SyncOffersScript(TtrvSyncData& vData);

private:
    // A script of the firm's rows: the reset statements, then what vRow
    // writes of each row of vSQL (bound by vBind), read in a firm
    // transaction level of its own; vRows counts them.
    void AppendFirmRows(TtrvSyncData& vData, TprmSQLScriptBuffer& vScript, const std::string& vSQL,
                        const std::function<void(TkvcSQLCommand&)>& vBind,
                        const std::function<void(TprmSQLScriptBuffer&, const TkvcSQLCommand&)>& vRow,
                        size_t* vRows = nullptr) const;
    static std::unique_ptr<TprmSQLScriptBuffer> NewScript();
    // The points and the materials' production models.
    void Init();
    // Whether the point's host answers within 1850 ms.
    bool Reachable(const std::string& vHost) const;
    void SyncImport(TtrvSyncData& vData);

    TdasAgent& FAgent;
    TdasBarcodesArr FtrvBarcodes;
    TKeyArray FMatModels;
    TtrvPoses FtrvPoses;
    std::unique_ptr<TMatClassesItems> FMatClasses;
    TAccExpensesArr FAccExpenses;
};

class TBilModel;

// The outside product's models file (".tcbfile", a Firebird database) into
// the firm: its voucher, bill and production-bill models replace the firm's
// models of those three kinds (the others, automatic production among them,
// stay), the file's accounts, warehouses, materials and units found in the
// firm by name (0 for a name it lacks), each model a new row.
class TtrvSyncModels : public TdasSyncer {
public:
    std::string ClassName() const override { return "TtrvSyncModels"; }

    // For a user holding the rule trvSyncUtils::ReplaceModelsRight (else he is
    // told and nothing is asked): asks for the file, then for the user's
    // confirmation of "syncplug->msgReplaceModels", and replaces the models
    // in one level of the session's transaction. The number of models
    // written; 0, nothing changed, when cancelled or refused. A file that
    // cannot be read raises, nothing changed.
    Integer Execute();
    // The replacement from the file's open transaction, in one level of the
    // session's transaction: the models written.
    Integer SyncModels(TkvcSQLTransaction& vFile);
    // The file's model (its row vModel) as the text of vInto, a bill or a
    // production-bill model: quantities and totals as their absolute values
    // in a bill model, with their signs in a production model.
    std::string BuildBillModel(TkvcSQLTransaction& vFile, TBilModel& vInto, const TkvcSQLCommand& vModel);
    std::string BuildVoucherModel(TkvcSQLTransaction& vFile, const TkvcSQLCommand& vModel);
    // The firm's element (stock element) of that class and name; 0 for none.
    Integer LookupElmNameID(const std::string& vClassName, const std::string& vName) const;
    Integer LookupSelmNameID(const std::string& vClassName, const std::string& vName) const;
};
