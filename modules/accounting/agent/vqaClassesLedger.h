#pragma once

// The ledger builder (part of the unit vqaClasses): turns one account's
// voucher lines into the rows of an account ledger, an opening row per
// currency with the balance before the period, then the rows of each entry
// the account takes part in, each naming the account on the other side (the
// cross account) with the amounts seen from the ledger's account.
//
// An entry is the lines of one voucher sharing face and date; the ledger
// account's own line in it is the lead line. The voucher and journal columns
// come from a statement of their own, one row per voucher of the account's
// lines, so that the lines statement (a row per line of each entry) looks no
// voucher up. The statements are built and prepared once per manager and run
// per account with the account bound as a parameter; the result rows and the entry cache are reused from account to
// account. Statements run on the session's transaction of the accounting
// agent; database errors propagate, the rows built before them stay.

#include "modules/accounting/agent/vqaClassesBalances.h"

#include "framework/objects/prmClassesLists.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlTypes.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class IMiscParams;
class TkvcSQLCommand;
class TkvcSQLConnection;
class TkvcSQLTransaction;

// The lines of one part: all, those dated before ?ItmTo, from ?ItmFrom to
// before ?ItmTo, or from ?ItmFrom on with the undated ones.
enum class TAccLinesSpan { All, Before, Between, From };

namespace vqaClasses {

// The dates that part an account's lines for statements run at once, each
// part the lines from one date to before the next (the first from the
// start, the last to the end with the undated lines): one date at each share
// of vEnds (rising, between 0 and 1) of the days from the account's first
// line to its last, whole days and each later than the one before. None when
// the account has fewer than vLines lines or none dated. One statement on
// vTransaction, answered from the index of the account's lines.
std::vector<TDateTime> AccLinesPartBounds(TkvcSQLTransaction& vTransaction, Integer vAccount, Integer vLines,
                                          const std::vector<double>& vEnds);

// The span of part vIndex of vCount parts.
TAccLinesSpan AccLinesPartSpan(size_t vIndex, size_t vCount);
// The filter of the span on "ItmDate"; empty for All.
std::string AccLinesSpanFilter(TAccLinesSpan vSpan);
// Sets the span's ?ItmFrom and ?ItmTo on the command.
void BindAccLinesSpan(TkvcSQLCommand& vCommand, TAccLinesSpan vSpan, TDateTime vFrom, TDateTime vTo);

// One view of the data for the statements of a report run at once on
// several connections: without it each reads what was committed when it
// began, and a voucher another user commits in between shows in one part
// and not in another. Open starts a repeatable-read transaction on the
// session's connection and exports its snapshot; Join starts each further
// connection's transaction in that snapshot before its statement runs. The
// session's transaction stays open until Close (or the destructor), after
// every part has joined; the further ones, which only read, roll back.
class TAccSharedSnapshot {
public:
    TAccSharedSnapshot() = default;
    ~TAccSharedSnapshot() { Close(); }
    TAccSharedSnapshot(const TAccSharedSnapshot&) = delete;
    TAccSharedSnapshot& operator=(const TAccSharedSnapshot&) = delete;

    // vSession must not be active. Raises what the server answers.
    void Open(TkvcSQLTransaction& vSession);
    bool IsOpen() const { return FSession != nullptr; }
    // Starts vSide (not active) in the snapshot of Open; it is ended by Close.
    void Join(TkvcSQLTransaction& vSide);
    // Join, or false with vFailure and the server's answer logged (vSide
    // then left as it was).
    bool TryJoin(TkvcSQLTransaction& vSide, std::string_view vFailure) noexcept;
    // Ends vSide's transaction if it joined, before vSide is freed.
    void Leave(TkvcSQLTransaction& vSide) noexcept;
    // Ends the transactions started here; a failure is logged.
    void Close() noexcept;
    // Called when a snapshot has been exported, before any further
    // connection joins it: lets a test commit a change then.
    static inline std::function<void()> OnExported;

private:
    TkvcSQLTransaction* FSession = nullptr;
    std::string FSnapshot;
    std::vector<TkvcSQLTransaction*> FJoined;
};

} // namespace vqaClasses

// The voucher and journal columns of a ledger row's voucher, read once per
// voucher of the account's lines; None() is the empty one (a row whose voucher
// is gone, a default row).
struct TLedgerVoucher {
    Int64 JurID = 0;
    Integer JurMuniment = 0;
    Int64 JurRefID = 0;
    TDateTime JurDate;
    std::string VouMunNumber;
    Integer VouAccount = 0;
    Integer VouBranch = 0;
    TDateTime VouDate;
    std::string VouNote;
    Int64 VouRefID = 0;
    TDateTime VouCreateDate;
    bool VouIsHold = false;
    std::string VouDoc;
    static const TLedgerVoucher& None() {
        static const TLedgerVoucher none;
        return none;
    }
};

// One voucher line as the ledger shows it. In a result row ItmAccount is the
// cross account (0 when the row names none). Voucher points at the row's
// voucher among the builder's (valid while the builder keeps the account's
// rows), never null.
struct TLedgerCacheItem {
    const TLedgerVoucher* Voucher = &TLedgerVoucher::None();
    Int64 ItmMaster = 0;
    Integer ItmNumber = 0;
    Integer ItmMuniment = 0;
    Integer ItmAccount = 0;
    TDateTime ItmDate;
    Currency ItmCurDebit;
    Currency ItmCurCredit;
    Integer ItmCur = 0;
    double ItmEqu = 0;
    Currency ItmDebit;
    Currency ItmCredit;
    Integer ItmBranch = 0;
    Integer ItmSubAccount = 0;
    Integer ItmAccDealer = 0;
    Integer ItmFace = 0;
    Integer ItmKind = 0;
    std::string ItmNote;
    std::string ItmDoc;
    std::string ItmDescriptors;
};
using TLedgerCacheArr = std::vector<TLedgerCacheItem>;

// The shape of an entry seen from the ledger's account.
enum TLedgerRelation { lrOneToOne, lrOneToMany, lrManyToOne, lrManyToMany };

class TAccLedgerManager {
public:
    // Copies the params, builds and prepares both statements on the session's
    // transaction of the current accounting agent, and reads
    // "ShowItemsDetail", "ShowDescLeadAccount" and "CrossAccount". vShown,
    // when given, says whether a layout of the same name as a voucher or line
    // column is shown: a column that only a cell reads (the notes, documents,
    // references, dates of the voucher and journal ...) is then selected only
    // when its layout is, and left empty in the rows otherwise.
    explicit TAccLedgerManager(const std::shared_ptr<IMiscParams>& vParams,
                               std::function<bool(std::string_view)> vShown = {});
    ~TAccLedgerManager();
    TAccLedgerManager(const TAccLedgerManager&) = delete;
    TAccLedgerManager& operator=(const TAccLedgerManager&) = delete;

    // Builds the rows of vAccount into FAccArr and Count: true when the
    // account has lines under the params and a row was built; false when the
    // line statement gives no row (an opening row alone stays counted).
    bool ProcessAccLedger(Integer vAccount);

    // Whether the vouchers statement runs on a further connection, beside
    // the lines statement on the session's.
    bool ReadsVouchersBeside() const { return FSideVouCMD != nullptr; }
    // From how many lines an account's lines statement runs in parts by
    // date, at once, the later parts each on a further connection of its
    // own (beside the vouchers statement); never inside an open transaction,
    // whose changes only the session's connection sees, nor when the firm's
    // lines have descriptor values. Tests lower it.
    static inline Integer PartedLines = 20000;
    // How many accounts were read in parts since the manager was made.
    Integer PartedAccounts() const { return FPartedAccounts; }
    Integer CrossAccount() const { return FCrossAccount; }
    // The first non-zero value builds the key array of its sub-tree, kept
    // from then on.
    void SetCrossAccount(Integer vValue);
    Integer Count() const { return FCount; }
    const std::shared_ptr<IMiscParams>& Params() const { return FParams; }
    bool ShowItemsDetail() const { return FShowItemsDetail; }
    void SetShowItemsDetail(bool vValue) { FShowItemsDetail = vValue; }
    bool ShrinkLeadAccounts() const { return FShrinkLeadAccounts; }
    void SetShrinkLeadAccounts(bool vValue) { FShrinkLeadAccounts = vValue; }
    bool ShowDescLeadAccount() const { return FShowDescLeadAccount; }
    void SetShowDescLeadAccount(bool vValue) { FShowDescLeadAccount = vValue; }

    // The class of an entry of vCount lines, vDebits debit and vCredits
    // credit lines, whose lead line has a debit when vLeadDebit.
    static TLedgerRelation Classify(Integer vCount, Integer vDebits, Integer vCredits, bool vLeadDebit);

    // The result rows; entries 0 to Count() - 1 are valid.
    TLedgerCacheArr FAccArr;

private:
    void BuildBalanceCommand();
    void BuildLineCommand(const std::function<bool(std::string_view)>& vShown);
    // Opens the further connection the vouchers statement runs on beside
    // the lines statement; none (both on the session's connection, one after
    // the other) inside an open transaction, whose changes only the
    // session's connection sees, or when the server refuses it.
    void OpenSideLink(TkvcSQLTransaction& vSession);
    // Logs why and goes on without it.
    void CloseSideLink(const std::exception& vError);
    // Runs the vouchers statement of the bound account: on the further
    // connection, read on a thread of its own while vLines runs here and its
    // rows are made (TakeVouchers waits for it), else before it. Gives
    // whether the lines statement has a row.
    bool ExecuteBeside(TkvcSQLCommand& vLines, Integer vAccount);
    // The account's vouchers read beside, once read; when the further
    // connection failed, read on the session's connection.
    void TakeVouchers();
    // Runs the lines statement of the bound account in the parts of
    // vBounds (and the vouchers statement beside it); gives whether a part
    // has a row. FLineSources lists the parts' commands in date order.
    bool ExecuteParts(Integer vAccount, const std::vector<TDateTime>& vBounds);
    // The further connections of the parts, opened once; false when none.
    bool OpenPartLinks();
    // Opens the account's snapshot on the session's connection and joins
    // the vouchers' connection to it; without a snapshot (the server
    // refused it) the further connections are left.
    void OpenSnapshot();
    // Frees the parts' commands and ends the snapshot's transactions.
    void CloseSnapshot() noexcept;
    void ReadVouchers(TkvcSQLCommand& vCmd);
    void IndexVouchers();
    const TLedgerVoucher& FindVoucher(Int64 vID) const;
    void AddPriorBalance(Integer vAccount);
    void ProcessEntry(Integer vLines, Integer vLead, Integer vDebits, Integer vCredits);
    TLedgerCacheItem& NewRow();
    bool CrossMarked(Integer vAccount) const;

    std::unique_ptr<TkvcSQLCommand> FBalanceCMD;
    std::unique_ptr<TkvcSQLCommand> FLineCMD;
    std::unique_ptr<TkvcSQLCommand> FVouCMD;
    // The further connection and its command of the vouchers statement
    // (freed in the reverse order: the command first).
    std::unique_ptr<TkvcSQLConnection> FSideConnection;
    std::unique_ptr<TkvcSQLTransaction> FSideTransaction;
    std::unique_ptr<TkvcSQLCommand> FSideVouCMD;
    TvqaGather FBalanceGather;
    TvqaGather FLineGather;
    TvqaGather FVouGather;
    // The parts' lines statements (before, between and from a date), the
    // entry lines looked up by the voucher's key; none when the statement
    // joins descriptor texts.
    std::vector<TvqaGather> FPartGathers;
    std::vector<std::unique_ptr<TkvcSQLConnection>> FPartConnections;
    std::vector<std::unique_ptr<TkvcSQLTransaction>> FPartTransactions;
    // The current account's part commands (freed before the connections).
    std::vector<std::unique_ptr<TkvcSQLCommand>> FPartCMDs;
    // The snapshot the account's statements read on the further
    // connections; ended before they are freed.
    vqaClasses::TAccSharedSnapshot FSnapshot;
    // The commands whose rows are the account's lines, in order.
    std::vector<TkvcSQLCommand*> FLineSources;
    bool FPartTried = false;
    // A part failed on its connection: the accounts after it are read by one statement.
    bool FPartFailed = false;
    Integer FPartedAccounts = 0;
    // The voucher and journal columns of the current account's vouchers
    // (entries 0 to FVouCount - 1, reused from account to account; the rows
    // point at them), and the voucher of the opening rows.
    std::vector<TLedgerVoucher> FVouchers;
    size_t FVouCount = 0;
    // Each voucher's position by its id, open addressing: a slot holds a
    // position + 1, 0 when empty; FVouIDs holds the ids by position.
    std::vector<Int64> FVouIDs;
    std::vector<uint32_t> FVouSlots;
    // The vouchers' read beside while the lines are made into rows: until it
    // has ended nothing here touches the vouchers above.
    std::future<void> FVouRun;
    unsigned FVouShift = 64;
    TLedgerVoucher FPriorVoucher;
    std::shared_ptr<IMiscParams> FParams;
    TLedgerCacheArr FEntry;
    Integer FCrossAccount = 0;
    Integer FCount = 0;
    TKeyArray FCrossAccounts;
    bool FCrossBuilt = false;
    bool FShowItemsDetail = false;
    bool FShrinkLeadAccounts = false;
    bool FShowDescLeadAccount = false;
    TDateTime FPriorDate; // the period's start for the opening rows, 0 for none
};
