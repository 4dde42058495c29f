#pragma once

// The year closing (part of the unit vqaClasses).
//
// TAccItems loads the chart of accounts on a transaction, sums every
// account's movements of a period per branch and currency, closes each
// balance into the account's final account and carries what a final account
// receives up the chain of final accounts (the closing ledger). Other modules
// add balances through the balance alterers (vqaClasses::AccBalanceAlters).
// WriteCloseVouchers then writes one closing voucher per final account that
// received something and one carry-forward voucher, all in one transaction,
// and stores their ids in the period's row of "AccCycles".
//
// A chain of final accounts that returns to itself, or a ledger entry that
// names an account the chart does not hold, stops the computation with
// EprmException; nothing is written then. Only an administrator may write
// the closing; the period's row is locked and re-checked inside the writing
// transaction, so two closings of one period write one set of vouchers.
// Main thread only.

#include "modules/accounting/agent/vqaClasses.h"

#include "framework/params/pmpClassesParams.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlTypes.h"

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

class TkvcSQLTransaction;

// One account of the tree.
struct TAccItem {
    std::string FName;
    std::string FCode;
    Integer FID = 0;
    Integer FFinal = 0; // AccFinal; 0 when none
    Byte FHit = 0;      // mark of the tree pass that placed the account
    bool FIsBook = false;
    Integer FMaster = 0; // AccFinal for the final-account tree, else ElmParent
    Integer FParent = 0;
    bool FIsFinal = false;
    bool FIsMaster = false; // AccIsFinal for the final-account tree, else ElmIsBook

    static TAccItem Create(Integer vID);
    // Code and name joined by prmStrings::MergeCode.
    std::string CodeName() const;
};

// One balance part of an account in a branch and currency.
struct TBalanceDetail {
    Integer FBranch = 0;
    Integer FCur = 0;
    Currency FCurDebit;
    Currency FCurCredit;
    Currency FDebit;
    Currency FCredit;
    std::string FNote;
    Integer FID = 0; // the account whose balance this is
    const TAccItem* FAccount = nullptr;
    const TAccItem* FFaceAccount = nullptr;
    Integer FFace = 0; // the final account it is closed into

    static TBalanceDetail Create(Integer vAccount, Integer vBranch, Integer vCur);
    Currency Balance() const { return FDebit - FCredit; }
    Currency CurBalance() const { return FCurDebit - FCurCredit; }
    bool IsDebit() const { return FDebit >= FCredit; }
    // Balance / CurBalance; 0 when CurBalance is 0.
    double Equ() const;
    // Both sides swapped, the note "Closing".
    TBalanceDetail CloseDetail() const;
};
using TBalanceDetailArray = std::vector<TBalanceDetail>;
using TBalanceDetailProc = std::function<void(const TBalanceDetail& Detail)>;

// One account's balance.
struct TAccBalanceItem {
    std::vector<TBalanceDetail> FArr;
    Integer FID = 0;
    const TAccItem* FAccount = nullptr;
    Currency FDebit;
    Currency FCredit;

    static TAccBalanceItem Create(Integer vID);
    // Appends the detail and adds its base amounts to the totals.
    void AddDetail(const TBalanceDetail& vDetail);
    // The other's totals added; each of its details added to the first one of
    // the same note, branch and currency, or appended.
    void Merge(const TAccBalanceItem& vItem);
    void ForEach(const TBalanceDetailProc& vProc) const;
    Integer Count() const { return static_cast<Integer>(FArr.size()); }
    // nullptr outside the range.
    const TBalanceDetail* Items(Integer vIndex) const;
    Currency Balance() const { return FDebit - FCredit; }
    bool IsDebit() const { return FDebit >= FCredit; }
};
using TAccBalanceItemsProc = std::function<void(const TAccBalanceItem& Item)>;

class TAccBalanceItems {
public:
    std::vector<TAccBalanceItem> FArr;

    void Clear() { FArr.clear(); }
    Integer Count() const { return static_cast<Integer>(FArr.size()); }
    // nullptr outside the range.
    TAccBalanceItem* Items(Integer vIndex);
    // The first item of the account; -1 when none.
    Integer IndexOf(Integer vID) const;
    // Merged into the item of the same account, or a copy appended.
    void Merge(const TAccBalanceItem& vItem);
    void ForEach(const TAccBalanceItemsProc& vProc) const;
};

// A final account with what it received.
struct TAccFinal {
    Integer ID = 0;
    const TAccItem* Account = nullptr;
    Integer Count = 0; // ledger entries whose face it is
    Currency Debit;
    Currency Credit;

    static TAccFinal Create(Integer vID);
    Currency Balance() const { return Debit - Credit; }
    bool IsDebit() const { return Debit >= Credit; }
};
using TAccFinalArray = std::vector<TAccFinal>;

struct TActmMapItem {
    Integer ID = 0;
    const TAccItem* Account = nullptr;
    Integer TreeIndex = 0;
};

// Account id -> its entry; entries are mapped by Build, after all were added.
class TActmMapDictionary {
public:
    // An entry for the account unless its id is there already.
    void Add(Integer vTreeIndex, const TAccItem* vAccount);
    void Build();
    // nullptr when the id is not mapped.
    const TActmMapItem* Find(Integer vID) const;
    Integer Count() const { return static_cast<Integer>(FItems.size()); }

private:
    std::vector<TActmMapItem> FItems;
    std::unordered_map<Integer, const TActmMapItem*> FMap;
};

// The operations on a closing ledger.
struct TAccLedgerItemsHelper {
    // vDetail's amounts added to the first entry of the same account, face,
    // currency and branch (and note, unless vIgnoreNote), or a copy appended
    // with account vID and face vFace.
    static void Merge(TBalanceDetailArray& vLedger, Integer vID, Integer vFace, const TBalanceDetail& vDetail,
                      bool vIgnoreNote);
    // Each detail of the item, notes compared.
    static void Merge(TBalanceDetailArray& vLedger, Integer vID, Integer vFace, const TAccBalanceItem& vItem);
    // FAccount and FFaceAccount of every entry from the map.
    static void FixAccounts(TBalanceDetailArray& vLedger, const TActmMapDictionary& vMap);
};

class TAccItems {
public:
    // Stores both and loads the accounts (Load).
    TAccItems(TkvcSQLTransaction& vTR, bool vForFinal);

    // The accounts in code order and the tree order.
    void Load();
    Integer GetCount() const { return static_cast<Integer>(FArr.size()); }
    // nullptr outside the range.
    const TAccItem* GetItems(Integer vIndex) const;
    const TAccItem* GetTree(Integer vIndex) const;
    // The first account of the id; nullptr for 0 or none.
    const TAccItem* Find(Integer vID) const;
    // Account id -> index in the accounts.
    std::unordered_map<Integer, Integer> CreateAccMap() const;
    std::vector<Integer> CreateTreeArray();
    TActmMapDictionary CreateActmMap() const;

    // The period's balances per account, branch and currency ("FromDate" and
    // "ToDate" of vParams, whole days, an end of 0 open).
    TAccBalanceItems ComputeBalances(TManagedParams& vParams);
    // The closing ledger. Raises EprmException, the ledger left as it was
    // before the call, for a cycle of final accounts or an entry naming an
    // account that is not loaded.
    TAccBalanceItems* ComputeFinals(TManagedParams& vParams);
    void CloseFinals(const TActmMapDictionary& vMap, Integer vFace, const TBalanceDetail& vDetail);
    void CloseFinals(const TActmMapDictionary& vMap, Integer vFace, const TAccBalanceItem& vItem);
    // Every final account in tree order with what the ledger gives it.
    TAccFinalArray FinalAccounts() const;
    void LedgerForEach(const TBalanceDetailProc& vProc) const;
    void ForEach(const TAccBalanceItemsProc& vProc) const { FAccBalances.ForEach(vProc); }
    TAccBalanceItems* AccBalances() { return &FAccBalances; }
    const TBalanceDetailArray& Ledger() const { return FLedger; }

    // The closing voucher of one final account; its id, 0 when it has no line.
    Int64 WriteCloseVoucher(const TAccFinal& vFinal, Integer vMun, TDateTime vDate);
    // The carry-forward voucher into vAccRound; its id, 0 when none.
    Int64 WriteRoundVoucher(Integer vAccRound, Integer vMun, TDateTime vDate);
    // All of them in one transaction of FTR, the ids stored in the period's
    // "AccyVouchers" (vAccyID 0: nowhere). Raises EprmException, writing
    // nothing, for a user who is not an administrator, and for a period that
    // has closing vouchers already (read under a row lock).
    std::vector<Int64> WriteCloseVouchers(Integer vAccyID, Integer vAccRound, Integer vMun, TDateTime vDate);

private:
    TkvcSQLTransaction& FTR;
    bool FForFinal;
    std::vector<Integer> FTreeMap;
    std::vector<TAccItem> FArr;
    Integer FHit = 0;
    TAccBalanceItems FAccBalances;
    TBalanceDetailArray FLedger;
};

namespace vqaClasses {

// The item kind of the closing vouchers' lines.
inline constexpr Integer CloseItemKind = -100;

// The id array text the periods store: "{12,13,20}", empty for none.
std::string CloseVouchersText(const std::vector<Int64>& vIDs);
// The ids of a stored list: "", "{}" and "[]" give none; a text in braces or
// square brackets loses its first and last characters; the rest is split at
// commas, each piece read as an id (a piece that is no number is skipped).
std::vector<Int64> ReadCloseVouchers(const std::string& vText);

} // namespace vqaClasses
