#pragma once

// Part of the unit vqaClasses: balances per currency and voucher-line lists.
//
// - TCurDiffList: per account, branch and currency, how far the base
//   balance has drifted from the currency balance valued at the current
//   rate (the exchange-difference voucher posts its rows). A currency
//   without a usable rate (none, or 0) cannot be valued: its rows are not
//   differences but are named in MissingRates().
// - TCustomVouItemList and its kinds TAccrItmList (lines in another currency
//   than their account's) and TAcbnItmList (lines in another branch than
//   their account's): the voucher lines not yet taken into a reconcilement.
// - TAccCurBalancesData: an account's period balances per currency, by
//   account id and currency id; TAccCurBalanceArr: one account's currency
//   balances; TCurBalanceItem: an available balance with its implied rate.
//
// The loaders read through the open accounting agent's session, on its
// transaction; every id list reaches the database bound. Database errors
// propagate.

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/agent/vqaClassesBalances.h"
#include "modules/accounting/records/vqaElements.h"

#include "framework/objects/prmClassesRoot.h"
#include "framework/params/pmpClassesBalance.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlTypes.h"

#include <memory>
#include <string>
#include <vector>

class TkvcSQLCommand;

// ============================================================================
// Exchange differences
// ============================================================================

class TCurDiffItem : public TprmObject {
public:
    std::string ClassName() const override { return "TCurDiffItem"; }

    double Debit() const { return FDebit; }
    double Equ() const { return FEqu; }
    Integer Branch() const { return FBranch; }
    Currency CurCredit() const { return FCurCredit; }
    double Credit() const { return FCredit; }
    Integer Account() const { return FAccount; }
    Integer Cur() const { return FCur; }
    Currency CurDebit() const { return FCurDebit; }
    double Diff() const { return FDiff; }
    const std::string& AccCode() const { return FAccCode; }
    const std::string& BrnName() const { return FBrnName; }
    const std::string& AccName() const { return FAccName; }
    const std::string& CurName() const { return FCurName; }
    TDateTime DateTime() const { return FDateTime; }
    // Code and name merged ("code – name").
    std::string AccCodeName() const;
    // The base balance below the revalued one: -Diff when Diff < 0, else 0.
    double DebitDiff() const { return FDiff < 0 ? -FDiff : 0; }
    // The base balance above the revalued one: Diff when Diff > 0, else 0.
    double CreditDiff() const { return FDiff > 0 ? FDiff : 0; }

private:
    friend class TCurDiffList;
    double FDebit = 0;
    double FEqu = 0;
    Integer FBranch = 0;
    Currency FCurCredit;
    double FCredit = 0;
    Integer FAccount = 0;
    Integer FCur = 0;
    Currency FCurDebit;
    double FDiff = 0;
    std::string FAccCode, FBrnName, FAccName, FCurName;
    TDateTime FDateTime;
};

class TCurDiffList : public TprmObjectList<TCurDiffItem> {
public:
    TCurDiffList() : TprmObjectList<TCurDiffItem>(true) {}
    std::string ClassName() const override { return "TCurDiffList"; }

    // Empties the list and loads a row per account, branch and currency of
    // the lines up to "ToDate" (0: all) of the accounts the selection keys
    // give ("Account", "AccRegion", "AccGroup", "AccDealer", "Department",
    // "IgnoreLevels", "IgnoreDepartments"), whose difference is at least
    // 0.0001 either way; with "OnlyZeroBalance" only rows whose currency
    // debit equals their credit. Rows come by account, branch and currency.
    void Load(const vqaClasses::TParamsPtr& vParams);
    // The currencies of lines that could not be valued because the currency
    // (or the base currency) has no rate other than 0, ascending; 0 stands
    // for lines without a currency. Set by Load.
    const std::vector<Integer>& MissingRates() const { return FMissingRates; }

private:
    std::vector<Integer> FMissingRates;
};

// ============================================================================
// Voucher-line lists
// ============================================================================

class TVouItemData : public TprmObject {
public:
    std::string ClassName() const override { return "TVouItemData"; }

    const TVouItemsRec& Rec() const { return FRec; }
    TVouItemsRec& Rec() { return FRec; }

    Int64 Master() const { return FRec.Master; }
    Integer Number() const { return FRec.Number; }
    Integer Muniment() const { return FRec.Muniment; }
    Integer Account() const { return FRec.Account; }
    Int64 Journal() const { return FRec.Journal; }
    TDateTime Date() const { return FRec.Date; }
    Currency CurDebit() const { return FRec.CurDebit; }
    Currency CurCredit() const { return FRec.CurCredit; }
    Integer Cur() const { return FRec.Cur; }
    double Equ() const { return FRec.Equ; }
    double Debit() const { return FRec.Debit; }
    double Credit() const { return FRec.Credit; }
    Integer Branch() const { return FRec.Branch; }
    Integer SubAccount() const { return FRec.SubAccount; }
    Integer AccDealer() const { return FRec.AccDealer; }
    Integer Face() const { return FRec.Face; }
    Integer Kind() const { return FRec.Kind; }
    const std::string& Note() const { return FRec.Note; }
    bool IsAuto() const { return FRec.IsAuto; }
    const std::string& Doc() const { return FRec.Doc; }
    uint8_t _Hit() const { return FRec._Hit; }
    Int64 _Tag() const { return FRec._Tag; }

    const std::string& AccCode() const { return FAccCode; }
    const std::string& AccName() const { return FAccName; }
    const std::string& BrnName() const { return FBrnName; }
    const std::string& SbaName() const { return FSbaName; }
    const std::string& DlrName() const { return FDlrName; }
    double CurEqu() const { return FCurEqu; }
    void SetCurEqu(double Value) { FCurEqu = Value; }
    std::string AccCodeName() const;

private:
    friend class TCustomVouItemList;
    std::string FAccCode, FBrnName, FDlrName, FSbaName, FAccName;
    double FCurEqu = 0;
    TVouItemsRec FRec;
};

class TCustomVouItemList : public TprmObjectList<TVouItemData> {
public:
    TCustomVouItemList() : TprmObjectList<TVouItemData>(true) {}
    std::string ClassName() const override { return "TCustomVouItemList"; }

    // Empties the list and loads the lines of the selected accounts (the
    // keys of TCurDiffList.Load) in voucher and line order, each with its
    // account's code and name, branch, sub-account and dealer names; the
    // kind's hooks add conditions and fill each item. DoAfterLoad runs also
    // when an error ends the load.
    void Load(const vqaClasses::TParamsPtr& vParams);

protected:
    virtual void DoGatherSQL(const vqaClasses::TParamsPtr& /*vParams*/, TvqaGather& /*vGather*/) {}
    virtual void DoItemCreated(TVouItemData& /*vItem*/, TkvcSQLCommand& /*vCommand*/) {}
    virtual void DoBeforeLoad() {}
    virtual void DoAfterLoad() {}
};

// Lines in another currency than their account's own (of the account
// currency "Cur", any when 0) with a currency amount, not yet in a currency
// reconcilement; _Tag the account's currency, CurEqu its rate on the line's
// day (fnCurHistory; 0 when none).
class TAccrItmList : public TCustomVouItemList {
public:
    std::string ClassName() const override { return "TAccrItmList"; }

protected:
    void DoGatherSQL(const vqaClasses::TParamsPtr& vParams, TvqaGather& vGather) override;
    void DoItemCreated(TVouItemData& vItem, TkvcSQLCommand& vCommand) override;
};

// Lines in another branch than their account's own (of the account branch
// "Branch", any when 0) with a currency amount, not yet in a branch
// reconcilement; _Tag the account's branch.
class TAcbnItmList : public TCustomVouItemList {
public:
    std::string ClassName() const override { return "TAcbnItmList"; }

protected:
    void DoGatherSQL(const vqaClasses::TParamsPtr& vParams, TvqaGather& vGather) override;
    void DoItemCreated(TVouItemData& vItem, TkvcSQLCommand& vCommand) override;
    void DoBeforeLoad() override { TCustomVouItemList::DoBeforeLoad(); }
    void DoAfterLoad() override { TCustomVouItemList::DoAfterLoad(); }
};

// ============================================================================
// Balances per account and currency
// ============================================================================

struct TAccCurBalancesInfo {
    uint8_t Hit = 0;
    Integer Tag = 0; // the currency
    Currency PriorCurDebit, PriorCurCredit, PriorDebit, PriorCredit;
    Currency CurDebit, CurCredit, Debit, Credit;
    Currency AfterCurDebit, AfterCurCredit, AfterDebit, AfterCredit;

    Currency Balance() const { return Debit - Credit; }
    Currency CurBalance() const { return CurDebit - CurCredit; }
    Currency AbsBalance() const { return Balance().Abs(); }
    Currency AbsCurBalance() const { return CurBalance().Abs(); }
    // Hit 0 and every amount 0 (Tag kept).
    void Clear();
};

// By currency id; entry 0 sums the account's period base amounts of all currencies.
using TAccCurBalancesArr = std::vector<TAccCurBalancesInfo>;
// By account id; an account without rows has an empty array.
using TAccCurBalancesData = std::vector<TAccCurBalancesArr>;

// The operations on a balance table (the caller's).
struct TAccCurBalancesDataHelper {
    TAccCurBalancesData& Self;
    // The length an account's array gets at its first row: the highest
    // currency id + 1, set by Init.
    size_t Currencies = 0;

    void Init() { Init(nullptr); }
    // The table sized to the highest account and currency ids + 1 and
    // filled by the balance query of vParams with "FilterCurrency" set (its
    // "FromDate", "ToDate" and account selection); a row of an account or
    // currency outside the sizes (made after they were read) is skipped.
    void Init(const vqaClasses::TParamsPtr& vParams);
    // Stores one row at [vAcc][vCur] (Hit 1, Tag vCur) and adds its Debit and
    // Credit to [vAcc][0]; false, and nothing stored, outside the table.
    bool Put(Integer vAcc, Integer vCur, const TAccCurBalancesInfo& vRow);
    // A copy of the entry; a cleared record outside the table or for an
    // account without rows.
    TAccCurBalancesInfo LookupInfo(Integer vAcc, Integer vCur) const;

private:
    void Load(const vqaClasses::TParamsPtr& vParams);
};

// One currency balance of an account.
struct TAccCurBalanceRec {
    uint8_t Hit = 0;
    Integer CurID = 0;
    std::string CurName;
    double CurEqu = 0;
    TBalance Balance, CurBalance, HoldBalance;

    TBalance AvailableBalance() const { return Balance - HoldBalance; }
};
using TAccCurBalanceArr = std::vector<TAccCurBalanceRec>;

// Sums over the entries with Hit set.
struct TAccCurBalanceArrHelper {
    const TAccCurBalanceArr& Self;

    TBalance Balance() const;
    TBalance CurBalance() const;
    TBalance AvailableBalance() const;
};

// An account's balance and available balance in base and currency.
class TCurBalanceItem : public TprmObject {
public:
    std::string ClassName() const override { return "TCurBalanceItem"; }

    Integer Account() const { return FAccount; }
    void SetAccount(Integer Value) { FAccount = Value; }
    const TBalance& Balance() const { return FBalance; }
    void SetBalance(const TBalance& Value) { FBalance = Value; }
    const TBalance& AvailableBalance() const { return FAvailableBalance; }
    void SetAvailableBalance(const TBalance& Value) { FAvailableBalance = Value; }
    const TBalance& AvailableBalanceCur() const { return FAvailableBalanceCur; }
    void SetAvailableBalanceCur(const TBalance& Value) { FAvailableBalanceCur = Value; }
    // The available base value over the available currency value; 0 when
    // the latter is 0.
    double Equ() const;

private:
    Integer FAccount = 0;
    TBalance FBalance, FAvailableBalance, FAvailableBalanceCur;
};

class TCurBalanceItems : public TprmObjectList<TCurBalanceItem> {
public:
    TCurBalanceItems() : TprmObjectList<TCurBalanceItem>(true) {}
    std::string ClassName() const override { return "TCurBalanceItems"; }
};
