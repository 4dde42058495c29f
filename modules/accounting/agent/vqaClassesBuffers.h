#pragma once

// Account and sub-account caches and the information panels of accounts
// (part of the unit vqaClasses).
//
// Reports, sheets and look-ups load a chart once per run into a TAccBuffers
// (one TAccBuffer per account, indexed by id), fill its balances with one
// statement (vqaClasses::FillAccBalances) and walk it: up the parents, down
// the tree to sum books (ComputeDepth), along the final-account tree
// (ComputeFinals). Report and sheet caches derive from TAccBuffers and
// override DoGatherSQL and CreateAccBuffer. TSbaBuffers is the same for
// sub-accounts. TAccInfoProvider and TSbaInfoProvider fill the information
// panel from the database functions fnAccInfo and fnSbaInfo. Loading and
// filling read the open accounting agent (the user's departments and levels)
// and raise EprmException without one. A cache belongs to the thread that
// made it.

#include "modules/accounting/agent/vqaClassesBalances.h"
#include "modules/accounting/agent/vqaUtils.h"

#include "core/model/vqeBuffers.h"
#include "core/model/vqeClasses.h"

#include "platform/rtl/rtlCurrency.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TvqeDescriptorsList;

// One cached account with its balances.
class TAccBuffer : public TElmBuffer {
public:
    std::string ClassName() const override { return "TAccBuffer"; }

    Integer Region = 0;
    std::string RgnName;
    bool IsContact = false;
    bool IsFinal = false;
    Integer AccFinal = 0;  // the account it closes into; 0 for none
    Integer AccDealer = 0; // its dealer (an account)
    Integer AccType = 0;   // 1 debit, 2 credit, 0 not set
    uint8_t FinalLevel = 0;
    Currency MinBalance;
    Currency MaxBalance;
    TAccBalances Balances;

    TBalance& Balance() { return Balances.Balance; }
    TBalance& OpenBalance() { return Balances.OpenBalance; }
    TBalance& PriorBalance() { return Balances.PriorBalance; }
    TBalance& AfterBalance() { return Balances.AfterBalance; }
    TBalance& CurBalance() { return Balances.CurBalance; }
    TBalance& RealCurrBalance() { return Balances.RealCurrBalance; }
    Currency LocalDiff() const { return Balances.LocalDiff; }
    TDateTime MinDate() const { return Balances.MinDate; }
    TDateTime MaxDate() const { return Balances.MaxDate; }

    // The sums of the command's row of the balance query set the balances
    // (only Balance carries held amounts), "ItmMinDate" and "ItmMaxDate" the
    // dates, and the six calendar balances ("DayBalance" ...
    // "YearAltBalance") the named values of those names. A missing column reads as 0.
    void LoadBalance(const TkvcSQLCommand& vCommand);
    // The row's sums added to the balances.
    void IncBalance(const TkvcSQLCommand& vCommand);
    // The other buffer's balances added (all six and LocalDiff).
    void IncBalance(const TAccBuffer& vOther) { Balances.Inc(vOther.Balances); }
    void AddBalance(const TAccBuffer& vOther) { Balances.Inc(vOther.Balances); }
    void AddBalance(const TAccBalances& vBalances) { Balances.Inc(vBalances); }
    void DecBalance(const TAccBuffer& vOther) { Balances.Dec(vOther.Balances); }
    void SubBalance(const TAccBuffer& vOther) { Balances.Sub(vOther.Balances); }
    // Prior + period + after.
    TBalance CurrentBalance() const { return Balances.CurrentBalance(); }
    Currency CurrentDebit() const { return Balances.CurrentDebit(); }
    Currency CurrentCredit() const { return Balances.CurrentCredit(); }
    TBalance GetBalance(Integer vValueType) const { return Balances.GetBalance(vValueType); }
    // AccType when set; else 1 for a current debit balance, 2 for a credit one, 0 when even.
    Integer GetAccType() const;

    // The element fields and, from a TAccBuffer, Region, RgnName, IsContact,
    // IsFinal, AccFinal, AccDealer, AccType and Balances.
    void Assign(const TElmBuffer& vSource) override;

protected:
    void DoLoadInfo(const TkvcSQLCommand& vCommand) override;
    void DoClear() override;
};

// (debit account, credit account, value): what ComputeFinals hands a walk.
using TComputeFinalsProc = std::function<void(Integer ADebitAccount, Integer ACreditAccount, TBalance& AValue)>;

// A cache of accounts: the accounts-cache query of its params
// (vqaClasses::GatherAccBuffersSQL), one TAccBuffer (CreateAccBuffer) per row.
class TAccBuffers : public TElmBuffers {
public:
    using TElmBuffers::TElmBuffers;
    std::string ClassName() const override { return "TAccBuffers"; }

    TAccBuffer* Current() const { return static_cast<TAccBuffer*>(TElmBuffers::Current()); }
    TAccBuffer* Parent() const { return static_cast<TAccBuffer*>(TElmBuffers::Parent()); }
    TAccBuffer* Items(Integer Index) const { return static_cast<TAccBuffer*>(TElmBuffers::Items(Index)); }
    // The buffer of the key read as an integer; nullptr when not cached.
    TAccBuffer* Find(const Variant& vKey) const;
    TAccBuffer* Find(Integer vID) const { return static_cast<TAccBuffer*>(TElmBuffers::Find(vID)); }

    // The descriptor definitions (the owner's, not freed here).
    const TvqeDescriptorsList* DscList() const { return FDscList; }
    void SetDscList(const TvqeDescriptorsList* vList) { FDscList = vList; }
    // The descriptors of the firm's address group ("AccOptions" "DcgAddress"),
    // read over the cache's transaction when first asked after a load (most
    // users of a cache never ask); none without a transaction.
    const std::vector<Integer>& AddressDescriptors();

    // vqaClasses::FillAccBalances of this cache with its params.
    void FillBalances(bool vBooks);
    // Books get the sums of the accounts below them (an account with
    // children loses its own); Level is each one's depth. With vComputeType
    // each top-level account's GetAccType goes to it and every account below.
    void ComputeDepth(bool vComputeType);
    // Walks the tree of final accounts: for each top-level account that is
    // no book, per child C of a node N (books skipped with all below them)
    // vProc(N, C, V), V starting as the sum of C's own sub-tree; nothing is
    // written. FinalLevel is each one's depth in that tree.
    void ComputeFinals(const TComputeFinalsProc& vProc);
    // Code and name of the current account's final account; "" when none or not cached.
    std::string FinalName() const;
    // The current account's region name; "" without a current account.
    std::string RgnName() const;
    // A JSON object of the current account's non-empty address descriptor
    // values by descriptor name; "" when there is none.
    std::string Address();
    // The target emptied, then a new buffer of its kind assigned from each of
    // these; "Target Buffers is nil" for nullptr.
    void CloneTo(TAccBuffers* vTarget) const;
    // A hook for the balance fields of a report; nothing here.
    virtual void RegisterBalanceLayouts(TObject* /*vReport*/) {}

protected:
    void DoGetDscGUIDs(std::vector<std::string>& vGuids) override;
    void DoLoadBuffers() override;
    // Extra conditions of a derived cache; nothing here.
    void DoGatherSQL(TSQLGather& /*vGather*/) override {}
    virtual void DoGatherAccSQL(TvqaGather& vGather) { DoGatherSQL(vGather); }
    // A new buffer of the cache's kind.
    virtual std::unique_ptr<TAccBuffer> CreateAccBuffer() const { return std::make_unique<TAccBuffer>(); }
    std::unique_ptr<TElmBuffer> DoCreateBuffer() const override { return CreateAccBuffer(); }

private:
    std::vector<Integer> FAddress;
    bool FAddressRead = false;
    const TvqeDescriptorsList* FDscList = nullptr;
};

// The accounts arranged under their final accounts; the depth goes to FinalLevel.
class TAccFinalTreeIndexer : public TTreeIndexer {
public:
    using TTreeIndexer::TTreeIndexer;
    std::string ClassName() const override { return "TAccFinalTreeIndexer"; }

protected:
    Integer DoGetBufferParent(const TElmBuffer& vBuffer) const override;
    void SetBufferLevel(TElmBuffer& vBuffer, Integer vLevel) override;
};

// One cached sub-account.
class TsbaBuffer : public TElmBuffer {
public:
    std::string ClassName() const override { return "TsbaBuffer"; }
    TBalance Balance;
};

// A cache of sub-accounts: those of "SubAccountsArr", "DscSbaFilter" and the
// accounts "SbaAccountsArr" of its params, under the user's departments.
class TSbaBuffers : public TElmBuffers {
public:
    using TElmBuffers::TElmBuffers;
    std::string ClassName() const override { return "TSbaBuffers"; }
    TsbaBuffer* Current() const { return static_cast<TsbaBuffer*>(TElmBuffers::Current()); }
    TsbaBuffer* Find(Integer vID) const { return static_cast<TsbaBuffer*>(TElmBuffers::Find(vID)); }
    // Each cached sub-account's debit and credit over the lines the params
    // keep; with vBooks each cached ancestor adds them too.
    void FillBalances(bool vBooks);

protected:
    void DoGetDscGUIDs(std::vector<std::string>& vGuids) override;
    void DoLoadBuffers() override;
    std::unique_ptr<TElmBuffer> DoCreateBuffer() const override { return std::make_unique<TsbaBuffer>(); }
};

// The information panel of an account ("Accounts"): fnAccInfo's JSON.
class TAccInfoProvider : public TInfoProvider {
public:
    std::string ClassName() const override { return "TAccInfoProvider"; }

protected:
    std::string DoGetName() const override { return "Accounts"; }
    void DoFillInfo(const std::string& vKey, TManagedParams& vParams, TInfoItems& vItems) override;
};

// The information panel of a sub-account ("SubAccounts"): fnSbaInfo's JSON.
class TSbaInfoProvider : public TInfoProvider {
public:
    std::string ClassName() const override { return "TSbaInfoProvider"; }

protected:
    std::string DoGetName() const override { return "SubAccounts"; }
    void DoFillInfo(const std::string& vKey, TManagedParams& vParams, TInfoItems& vItems) override;
};

// An account's loyalty points in one membership.
struct TAccPointData {
    Integer AcmpID = 0;
    Integer AcmpAccount = 0;
    Integer MshpID = 0;
    std::string MshpName;
    std::string MshpCode;
    Currency MshpPointDebit; // points worth one unit of money
    Currency MshpPointCredit;
    Currency PntdDebit;
    Currency PntdCredit;

    void Clear() { *this = TAccPointData(); }
    // PntdCredit - PntdDebit.
    Currency PointBalance() const { return PntdCredit - PntdDebit; }
    // PointBalance / MshpPointDebit as money (halves to even); 0 when MshpPointDebit is 0.
    Currency PointCurr() const;
};

namespace vqaClasses {

// One TAccInfoProvider and one TSbaInfoProvider join the framework's
// providers, once per process (the accounting screens call it).
void RegisterInfoProviders();

} // namespace vqaClasses
