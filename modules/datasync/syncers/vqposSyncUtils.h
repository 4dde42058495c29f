#pragma once

// The own POS synchroniser (unit vqposSyncUtils): one run visits the
// accepted, reachable own points (VqePoses), each a Firebird database
// "vqtill" behind the data server of its host, and stages the point's new
// bills, their lines and payments in VqposBills, CpblItems and
// VqposPayments under one new import session.
//
// Order of the commits: the staged rows are committed in the firm database
// before the point's bills are stamped with the session (BilSyncID) and the
// point's transaction commits. A point commit that fails leaves the bills
// staged and unstamped; the next run finds them staged by their key
// (CpblPos, CpblRefID), stages nothing of them again and stamps them.
//
// A data pass (csiData alone) reads its points at once: each point's checks
// and its marked bills, lines and payments are read on a thread of its own,
// over the point's own data-server connection, while the firm stages the
// points read before, one after the other in ascending id order, each in a
// firm transaction of its own. Nothing of the firm is touched off the
// calling thread, and each point's lines are logged at its turn.

#include "modules/datasync/records/dasClasses.h"
#include "modules/datasync/syncers/vqfxSyncClasses.h"

#include "modules/stock/agent/stcClasses.h"

#include "framework/sql/prmSQL.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TkvcSQLConnection;
class TkvcSQLTransaction;
class TkvcSQLCommand;
class TPaymentMuniment;
struct TPaymentInfo;
struct TvqposPointRead;
struct TvqposSettingsAside;

// What every step of one point works with.
struct TSyncData {
    TkvcSQLConnection* FBDB = nullptr;
    // On FBDB: read_committed, rec_version, nowait.
    TkvcSQLTransaction* FBTR = nullptr;
    // The session's transaction on the firm database.
    TkvcSQLTransaction* PGTR = nullptr;
    TVqePosesRec Pos;
    Int64 Session = 0;
    // The point's stored currency is not its configured one (and it has no
    // open tickets): every material goes again, in the new currency.
    bool CurChanged = false;
};

// The pending bills' sums of one point by POS user (an account id; element
// 0 the totals); of every point by point id.
using TvqeSummary = std::vector<TvqePosSummary>;

// One group of like staged bills (one point, day, account, user,
// warehouse, sub-account, dealer, branch, entry kind, currency and rate),
// posted as one ERP bill or, for receipts, payments and spendings, as one
// payment. The money fields are the group's sums.
struct TvqposEntryInfo {
    std::string IDs; // the staged ids, as an array text "{1,2}"
    Integer PosID = 0;
    Integer Account = 0;
    Integer Employee = 0; // the POS user, an account
    TDateTime Date;
    Integer Cur = 0;
    double Equ = 0;
    Integer Warehouse = 0;
    Integer Branch = 0;
    Integer SubAccount = 0;
    Integer AccDealer = 0;
    Integer Muniment = 0; // the entry kind
    Currency Total, Discount, Paid, Bank, Cash, Debt, Round, Commission;
    Integer Count = 0;
    TVqePosesInfo Pos;

    Currency AbsTotal() const { return Total.Abs(); }
    Currency AbsCash() const { return Cash.Abs(); }
    Currency AbsBank() const { return Bank.Abs(); }
    Currency AbsPaid() const { return Paid.Abs(); }
    Currency AbsRound() const { return Round.Abs(); }
    Currency AbsCommission() const { return Commission.Abs(); }
    // What was paid beyond the total and goes back in cash.
    Currency AbsCashReturn() const;
    // The point's account of the entry kind; 0 for the kinds without one.
    Integer AccKind() const;
    // The point's document kind of the entry kind ("%s[%d]: is null" logged
    // when none); stcMunItem the same when it is a stock bill kind.
    TstcBaseBillMuniment* MunItem() const;
    TstcBaseBillMuniment* stcMunItem() const { return MunItem(); }
    // The point's POS payment kinds of the entry kind and of money going
    // the other way ("%s[%d]: not defined" / "not set" logged for 0).
    Integer PayMunID() const;
    Integer RetPayMunID() const;
};

class TvqposSyncer : public TdasSyncer {
public:
    // A step of the element pass: a script of statements for the point, or
    // none; run on the point's transaction under its title.
    using TCreateScriptProcedure = std::function<std::unique_ptr<TprmSQLScriptBuffer>(TvqposSyncer&, TSyncData&)>;
    struct TElementStep {
        std::string Title;
        TCreateScriptProcedure Builder;
    };
    // The element pass's steps, in order: rules, employees, accounts,
    // payment kinds, currencies, units, materials, groups, modifiers,
    // printers, offers, tables and bookings.
    static std::vector<TElementStep>& ElementSteps();

    // The points are read from the open data-sync agent (which must be open)
    // when first needed.
    TvqposSyncer();
    ~TvqposSyncer() override;
    std::string ClassName() const override { return "TvqposSyncer"; }

    // One run with the items (the screens pass one item): the per-point
    // pass, then the posting pass.
    void Execute(const TvqposSyncItems& vItems);
    // The per-point pass; the new import session's id.
    Int64 ExecVqpos(const TvqposSyncItems& vItems);
    // The posting pass: every staged group not yet posted nor set aside, in
    // one firm transaction under the transaction lock PostingLockKey (held
    // elsewhere: "VQPOSData Lock Fail", nothing posted). A failure rolls the
    // pass back, is logged, and the groups are posted again one by one,
    // each in a transaction of its own: a failing group bill by bill, and a
    // bill that still fails is set aside with its reason
    // (dasPosting::SetAside) while the others post.
    void ExecData();
    // Posts the staged groups (inside ExecData's transaction).
    void SyncvqposBills();
    // The group's lines summed per material and its bill; the bill's id, 0
    // when the group has no line.
    Int64 SyncBill(TvqposEntryInfo& vEntry);
    // The payment of a receipt, payment or spending group; its id, 0 when
    // nothing was paid.
    Int64 SyncVoucher(TvqposEntryInfo& vEntry);
    // The accounting payment kind behind a POS payment kind; nullptr when
    // none (loaded by the posting pass).
    TPaymentMuniment* PayMuniment(Integer vPosPayKind) const;

    // Reports the unreported simplified e-invoices of the points (their ids
    // in vPoses, "3,4"; empty for every point) through each point's e-invoice
    // agent, under the session lock EInvoiceLockKey (held elsewhere: "Lock
    // Failed EInvoice", nothing reported). Whether every one was reported;
    // else the user is told "msgReportEInvoices" and the application log
    // opens on "vqtill.Error".
    bool ReportEInvoices(const std::string& vPoses);
    // The invoice of staged bill vBill: True when reported or cleared; the
    // bill is marked uploaded then, and when the authority had it already.
    bool DoReportEInvoices(Int64 vBill, TstcEInvoice& vAgent);


    // The unimported bills of every reachable accepted point (suspended
    // ones too) summed per user; a point not summarised stays empty.
    TvqeSummary Summury();
    // The point's unimported bills summed per user. A user beyond the
    // firm's accounts has no element: his rows are logged and skipped.
    TvqePosSummary SummaryPos(const TVqePosesInfo& vPoint) const;

    // Clears every reachable accepted point (the point's procClearData),
    // suspended ones too, for a user holding the rule ClearPosesRight who
    // confirmed "syncplug->msgClearPoses". Without the rule the user is told
    // and nothing is asked or cleared. False when nothing was tried.
    bool ClearPoses();

    // The POS user whose bills are imported; 0 for all.
    Integer User() const { return FUser; }
    void SetUser(Integer vUser) { FUser = vUser; }
    // The last bill time to import; 0 for the point's own cut-off.
    TDateTime ToDate() const { return FToDate; }
    void SetToDate(TDateTime vDate) { FToDate = vDate; }
    // The ids of the points to visit; empty for every point.
    std::vector<Integer>& ActiveList() { return FActiveList; }
    bool DataAccepted(Integer vPos) const;
    const TVqePoses& Poses() const { return Points(); }

    // The point's registry value ("System", "PosCode" ...); empty when none.
    std::string ReadFBRegistry(TSyncData& vData, const std::string& vGuid, const std::string& vName) const;
    // Writes the value (as text) under (vGuid, 0, vName) of the point's registry.
    void WriteFBRegistry(TSyncData& vData, const std::string& vGuid, const std::string& vName,
                         const std::string& vValue) const;

    // The master-data export, on the point's transaction. ExportSystem
    // writes the point's number range and currency, the company's options
    // (their names without "aopt") and the point's own e-invoice agent
    // (guid, parameters with the base currency, and its credentials as the
    // firm keeps them, enciphered; empty without an agent); ExportPoints the
    // point and its sub-points.
    void ExportSystem(TSyncData& vData);
    void ExportPoints(TSyncData& vData);
    // The designs of the points' bill report ("Reports", its kind).
    void ExportReports(TSyncData& vData);
    // The scripts of the element pass (ElementSteps), the delivery customers
    // and the accounts' settings: one statement a row, the tables a point
    // rebuilds reset first.
    // The active news of the points ("vqePoses"), the point's rebuilt.
    std::unique_ptr<TprmSQLScriptBuffer> ExportNewsDataScript(TSyncData& vData);
    std::unique_ptr<TprmSQLScriptBuffer> ExportRulesScript(TSyncData& vData);
    // The users of the point's employee group, with their options' password
    // as its digest (a member without POS options gets the defaults), then
    // the fingerprints of the group's members (their templates, no image).
    std::unique_ptr<TprmSQLScriptBuffer> ExportEmployeesScript(TSyncData& vData);
    // The accounts of the customer, expense and revenue groups, one
    // statement an account with the flags of every group it is in, then the
    // dealers' flag.
    std::unique_ptr<TprmSQLScriptBuffer> ExportAccountsScript(TSyncData& vData);
    // The payment kinds of the point's group that have an accounting kind.
    std::unique_ptr<TprmSQLScriptBuffer> ExportPayMunimentsScript(TSyncData& vData);
    std::unique_ptr<TprmSQLScriptBuffer> ExportCurrenciesScript(TSyncData& vData);
    std::unique_ptr<TprmSQLScriptBuffer> ExportUnitsScript(TSyncData& vData);
    // The active synchronised barcodes (of the point's material group) whose
    // row digest (the row with its sale and lowest price in the point's
    // currency) differs from the one the point keeps, all of them when Ctrl
    // was held at the syncer's creation or the point's currency changed; a
    // zero price falls back to the barcode's own, converted. Writes the
    // active ids ("Materials", "ActiveIDs") on the point's transaction.
    std::unique_ptr<TprmSQLScriptBuffer> ExportMaterialsScript(TSyncData& vData);
    // Ctrl held when the syncer was made: the materials are written whole.
    bool IsControlKey() const { return FIsControlKey; }
    void SetControlKey(bool vValue) { FIsControlKey = vValue; }
    std::unique_ptr<TprmSQLScriptBuffer> ExportMatGroupsScript(TSyncData& vData);
    std::unique_ptr<TprmSQLScriptBuffer> ExportModifiersScript(TSyncData& vData);
    std::unique_ptr<TprmSQLScriptBuffer> ExportMatPrintersScript(TSyncData& vData);
    // The scales of the point's scales group, stamped with the run's session.
    std::unique_ptr<TprmSQLScriptBuffer> ExportScalesScript(TSyncData& vData);
    // Every offer, or those of the point's offer code; the point's others
    // become inactive.
    std::unique_ptr<TprmSQLScriptBuffer> ExportOffersScript(TSyncData& vData);
    std::unique_ptr<TprmSQLScriptBuffer> ExportTablesScript(TSyncData& vData);
    // The bookings, or those of the point's booking code.
    std::unique_ptr<TprmSQLScriptBuffer> ExportBookingsScript(TSyncData& vData);
    std::unique_ptr<TprmSQLScriptBuffer> ExportAccDeliver(TSyncData& vData);
    std::unique_ptr<TprmSQLScriptBuffer> ExportAccInfoScript(TSyncData& vData);
    // The pictures of the point's barcodes (of its material group): each
    // barcode whose material barcode has an image attachment, its bytes as
    // Base64 (null when the attachment gives none), on the point's
    // transaction; run when the run has csiImages.
    void ExportImages(TSyncData& vData);
    // Scripts of what no run sends yet: the point and its sub-points, the
    // varieties, the composite materials' parts (numbered from 1, replaced
    // whole) and the point's account descriptors with their accounts'
    // values (none without the point's descriptor group).
    std::unique_ptr<TprmSQLScriptBuffer> ExportPointsScript(TSyncData& vData);
    std::unique_ptr<TprmSQLScriptBuffer> ExportVarietiesScript(TSyncData& vData);
    std::unique_ptr<TprmSQLScriptBuffer> ExportSubMaterialsScript(TSyncData& vData);
    std::unique_ptr<TprmSQLScriptBuffer> ExportAccDescriptorsScript(TSyncData& vData);
    // Runs the script on the point's transaction; nothing for none or empty.
    void RunScriptBuffer(const std::string& vTitle, const TprmSQLScriptBuffer* vBuffer, TSyncData& vData) const;

    // The point's unstamped bill ids of this run's selection, marked in its
    // TempData (the earlier marks of the transaction cleared first);
    // MarkPosBills marks them and answers how many.
    std::vector<Int64> EnumPosBills(TSyncData& vData) const;
    size_t MarkPosBills(TSyncData& vData) const;
    // Stages the point's bills read (their lines and payments), one statement
    // a table, on the firm's transaction; answers the bills marked, which
    // the point then stamps (0 when nothing was read).
    size_t ImportVqposBills(TSyncData& vData, const TVqePosesInfo& vPoint, const TvqposPointRead& vRead);
    // The point's delivery customers into VqposAccDelivers (the account a
    // firm user linked to one is kept); the point's reserved flags onto the
    // firm's bookings. Each in a firm transaction of its own.
    void ImportAccDeliver(TSyncData& vData) const;
    void ImportBookings(TSyncData& vData) const;

private:
    // One point's pass on the calling thread; what ReadPoint and ReadData
    // did not read ahead of it is read here.
    void SyncvqposData(TVqePosesInfo& vPoint, TvqposPointRead& vRead);
    // The point's side, safe off the calling thread (no firm, no log): the
    // connection, its stored code and currency, its open tickets when the
    // currency changed; then the accounts' settings (vAccInfo) in a point
    // transaction of their own, and in the point's data transaction, left
    // open, the marks, the e-invoice count and the marked bills with their
    // lines and payments. A failure is kept in vRead for the point's turn.
    void ReadPoint(TvqposPointRead& vRead) const;
    void ReadData(TvqposPointRead& vRead, const TprmSQLScriptBuffer* vAccInfo) const;
    // A script of the firm's rows: the reset statements, then what vRow
    // writes of each row of vSQL (bound by vBind), read in a firm
    // transaction level of its own.
    std::unique_ptr<TprmSQLScriptBuffer>
    FirmScript(TSyncData& vData, const std::string& vSQL, const std::function<void(TkvcSQLCommand&)>& vBind,
               const std::function<void(TprmSQLScriptBuffer&, const TkvcSQLCommand&)>& vRow,
               std::initializer_list<std::string_view> vResets = {}) const;
    // What vRow writes of each row of vSQL appended to vScript, read as
    // FirmScript reads.
    void AppendFirmRows(TSyncData& vData, TprmSQLScriptBuffer& vScript, const std::string& vSQL,
                        const std::function<void(TkvcSQLCommand&)>& vBind,
                        const std::function<void(TprmSQLScriptBuffer&, const TkvcSQLCommand&)>& vRow) const;
    // Runs the builder's script under the title, timed as "Run [title]".
    void RunScript(const std::string& vTitle, const TCreateScriptProcedure& vBuilder, TSyncData& vData);
    void SyncElements(TSyncData& vData, const TVqePosesInfo& vPoint);
    void SyncData(TSyncData& vData, const TVqePosesInfo& vPoint, TvqposPointRead& vRead);
    void ArchiveBills(TSyncData& vData) const;
    // The check pass of a point: staged bills without payments get the
    // point's payments; the point's transaction commits before the firm's.
    void CheckPass(TSyncData& vData);
    void CheckVqpos(TSyncData& vData) const;
    void ClearPos(const TVqePosesInfo& vPoint) const;
    Int64 BuildBill(TkvcSQLCommand& vLines, TvqposEntryInfo& vEntry);
    // The group's bill filled from its lines, the current row of vLines the
    // first and vNext fetching the next.
    void FillBill(TvqposEntryInfo& vEntry, TkvcSQLCommand& vLines, const std::function<bool()>& vNext,
                  TBilWriter& vWriter);
    // The pass's groups posted in the firm's transaction: every group's lines
    // and card payments read in one statement each, the vouchers of bills
    // whose kind's voucher reads nothing but the bill and all payments
    // written together, every stamp in one update.
    void PostTogether(std::vector<TvqposEntryInfo>& vGroups);
    // A bill's payments: its cash, its card payments by kind (vBanks: the
    // point's payment kind and the value), its rounding and its cash
    // returned.
    std::vector<TPaymentInfo> BillPayments(const TvqposEntryInfo& vEntry, TBilWriter& vWriter, Int64 vBill,
                                           const std::vector<std::pair<Integer, Currency>>& vBanks) const;
    // The payment of a receipt, payment or spending group that paid.
    TPaymentInfo VoucherPayment(const TvqposEntryInfo& vEntry) const;
    // What a posting needs loaded: the classes, the payment kinds, the expenses.
    void PreparePosting();
    // The pending groups, of the one staged bill vOnly when not 0.
    std::vector<TvqposEntryInfo> PendingGroups(Int64 vOnly);
    // Posts the group and stamps its rows; false when its point lacks the
    // kind (logged, left pending).
    bool PostGroup(TvqposEntryInfo& vEntry);
    // The pass again, group by group; PostAlone posts one group in a
    // transaction of its own, bill by bill when it fails
    // (dasPosting::PostAlone). False once the lock is held elsewhere: the
    // pass stops.
    void PostGroupByGroup();
    bool PostAlone(TvqposEntryInfo& vEntry);
    void BuildBillVoucher(TvqposEntryInfo& vEntry, TBilWriter& vWriter, Int64 vBill,
                          const std::vector<std::pair<Integer, Currency>>& vBanks);
    // Whether the point's host answers within 1850 ms.
    bool Reachable(const std::string& vHost) const;
    // The materials' saved production models, read when a bill first makes
    // its materials (a pass with no such bill reads none).
    const TKeyArray& MatModels();
    // The points, read when first needed: on the session's connection, or
    // taken from the read ReadSettingsAside started (read on the session's
    // connection when that one failed).
    TVqePoses& Points() const;
    // The posting pass's start: the points (when not read yet) and the
    // material classes are read on a further connection of the session,
    // connected and read on a thread of its own, while the pass takes its
    // lock and reads the pending groups on the session's. Nothing when the
    // session has no connection to clone or is inside an open transaction.
    void ReadSettingsAside();
    // The material classes that read, or read on the firm's transaction when
    // it read none (or failed).
    std::unique_ptr<TMatClassesItems> TakeMatClasses();
    // That read ended: its points taken, the further connection closed.
    void EndSettingsAside();

    TdasAgent& FAgent;
    std::vector<Integer> FActiveList;
    Integer FUser = 0;
    TDateTime FToDate;
    Integer FBaseCur = 0;
    mutable TVqePoses FvqposPoses;
    mutable bool FPosesRead = false;
    mutable std::unique_ptr<TvqposSettingsAside> FSettingsAside;
    std::unique_ptr<TdasBarcodesDic> FvqposBarcodesEx;
    TKeyArray FMatModels;
    bool FMatModelsRead = false;
    std::unique_ptr<TMatClassesItems> FMatClasses;
    TAccExpensesArr FAccExpenses;
    TDataKeyArray FVqposPayMuniments;
    bool FIsControlKey = false;
};

namespace vqposSyncUtils {
// The rule a user needs to clear the points' databases.
inline constexpr const char* ClearPosesRight = "vqposClearPoses";
// The advisory locks: the posting pass (a transaction lock) and the
// e-invoice reporting (a session lock), each (key, -1).
inline constexpr Integer PostingLockKey = -70;
inline constexpr Integer EInvoiceLockKey = -96;
// Whether vHost answers within vTimeoutMS: an ICMP echo, or, when no ICMP
// socket can be opened here, a TCP connect to vPort (the data server's).
bool HostAnswers(const std::string& vHost, const std::string& vPort, uint32_t vTimeoutMS);
// The posting pass's reads of the staged rows: the groups waiting (?Only:
// one staged id, null for all), the lines of many groups summed per material
// (?IDs: each group's staged ids as an array text; ?ByBarcode: whether its
// point keeps barcodes apart) and their card payments summed per kind (?IDs).
extern const char* const PendingGroupsSQL;
extern const char* const GroupsLinesSQL;
extern const char* const GroupsBankPaymentsSQL;
} // namespace vqposSyncUtils
