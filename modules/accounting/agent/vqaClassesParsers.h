#pragma once

// Part of the unit vqaClasses: the accounting imports, the voucher model and
// the look-up records.
//
// The two parsers are kinds of the framework's text import (their layouts in
// "Parsers" under their numbers), registered when the library loads:
//
// - TAccountsParser (20) creates or updates accounts from a file: a line's
//   "ElmCode" (else its "ElmName") finds the account; a found one is updated,
//   another one created under the book of the param "Parent". A line's
//   "RgnName" names the account's region, created the first time a name is
//   met; its "Dsc<id>" columns become the account's values of those
//   descriptors.
// - TCurHistoryParser (31) replaces the rate history of the param
//   "Currency": the old rows go, one row per line with a date and a rate
//   other than 0 comes in; lines without either are skipped.
//
// Each import runs in one transaction (the parser's, else the session's): it
// is committed when the whole file went through and rolled back otherwise,
// so nothing of a failed file stays. An import that cannot run (an accounts
// file without a code or name column, a history without a currency) starts
// nothing.

#include "core/model/vqeClasses.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlTypes.h"

#include <memory>
#include <string>

class TkvcSQLCommand;
class TvqeDescriptorsList;

class TAccountsParser : public TvqeCustomParser {
public:
    TAccountsParser();
    ~TAccountsParser() override;
    std::string ClassName() const override { return "TAccountsParser"; }
    static const TPropTable Table;

    // The kind's number in the saved layouts.
    static constexpr Integer sClassing = 20;

protected:
    // The key column is that of "ElmCode", else of "ElmName"; without either
    // the import does not run (false) and no transaction is started. Then the
    // inherited step starts the transaction and the account, descriptor and
    // region commands are prepared.
    bool DoBeginChops() override;
    Integer DoGetClassing() const override { return sClassing; }
    // "ElmName", "ElmCode" (columns of Accounts, tag 1), "RgnName" (tag 3),
    // and "Dsc<id>" (tag 2, id the descriptor's) for each descriptor of the
    // accounts' kind, captioned with its name; the descriptors are read on
    // the parser's transaction when there is one.
    void DoInitFields() override;
    // The inherited step (commit or roll back), then the commands go.
    void DoEndChops(bool vCompleted) override;
    // One account: found by its key text and updated, or created with a new
    // element id under "Parent" as an account that is no book; its region
    // and descriptor values written. A line whose key text is empty finds
    // nothing: it creates an account.
    void HandleChops(const std::string& vStr) override;

private:
    // The region of the line's "RgnName": 0 without one or for an empty
    // text; the region of that exact name, made when there is none.
    Integer GetRegion();
    void WriteDescriptors(Integer vAccount, bool vIsNew);
    void FreeCommands();

    TprmParserItem* FKeyItem = nullptr;
    std::unique_ptr<TkvcSQLCommand> FAccFind, FAccInsert, FAccUpdate;
    std::unique_ptr<TkvcSQLCommand> FDscFind, FDscInsert, FDscUpdate;
    std::unique_ptr<TkvcSQLCommand> FRgnFind, FRgnInsert;
    std::unique_ptr<TkvcSQLCommand> FNewID;
    std::unique_ptr<TvqeDescriptorsList> FDescriptors;
};

class TCurHistoryParser : public TvqeCustomParser {
public:
    TCurHistoryParser();
    ~TCurHistoryParser() override;
    std::string ClassName() const override { return "TCurHistoryParser"; }
    static const TPropTable Table;

    static constexpr Integer sClassing = 31;

protected:
    // The param "Currency" must name a currency (else EprmException and
    // nothing started); the inherited step starts the transaction, the
    // currency's history is deleted and the insert prepared.
    bool DoBeginChops() override;
    Integer DoGetClassing() const override { return sClassing; }
    // "CrhDate" (id 2, tag 2) and "CrhEqu" (id 3, tag 3).
    void DoInitFields() override;
    void DoEndChops(bool vCompleted) override;
    // One rate row; a line with an empty date or a rate that is no number
    // other than 0 is skipped. The date is read in ISO 8601 form (a text with
    // a zone as UTC); one that is no such date raises.
    void HandleChops(const std::string& vStr) override;

private:
    std::unique_ptr<TkvcSQLCommand> FInsert;
};

// One line of a voucher template.
class TVouItemModel : public TvqeModelItem {
public:
    TVouItemModel();
    std::string ClassName() const override { return "TVouItemModel"; }
    static const TPropTable Table;

    ::Currency CurDebit() const { return FCurDebit; }
    void SetCurDebit(::Currency Value) { FCurDebit = Value; }
    ::Currency CurCredit() const { return FCurCredit; }
    void SetCurCredit(::Currency Value) { FCurCredit = Value; }
    Integer Account() const { return FAccount; }
    void SetAccount(Integer Value) { FAccount = Value; }
    Integer Branch() const { return FBranch; }
    void SetBranch(Integer Value) { FBranch = Value; }
    Integer SubAccount() const { return FSubAccount; }
    void SetSubAccount(Integer Value) { FSubAccount = Value; }
    Integer AccDealer() const { return FAccDealer; }
    void SetAccDealer(Integer Value) { FAccDealer = Value; }
    TDateTime Date() const { return FDate; }
    void SetDate(TDateTime Value) { FDate = Value; }
    const std::string& Doc() const { return FDoc; }
    void SetDoc(const std::string& Value) { FDoc = Value; }
    const std::string& Note() const { return FNote; }
    void SetNote(const std::string& Value) { FNote = Value; }
    // The line's currency (the property "Currency").
    Integer Currency() const { return FCurrency; }
    void SetCurrency(Integer Value) { FCurrency = Value; }
    double Equ() const { return FEqu; }
    void SetEqu(double Value) { FEqu = Value; }
    ::Currency Debit() const { return FDebit; }
    void SetDebit(::Currency Value) { FDebit = Value; }
    ::Currency Credit() const { return FCredit; }
    void SetCredit(::Currency Value) { FCredit = Value; }

private:
    ::Currency FCurDebit;
    ::Currency FCurCredit;
    Integer FAccount = 0;
    Integer FBranch = 0;
    Integer FSubAccount = 0;
    Integer FAccDealer = 0;
    TDateTime FDate;
    std::string FDoc;
    std::string FNote;
    Integer FCurrency = 0;
    double FEqu = 0;
    ::Currency FDebit;
    ::Currency FCredit;
};

// A voucher template, kept in the core's model store under "Voucher" and
// edited by the seed "VouModel"; its lines are TVouItemModel.
class TVouModel : public TvqeModel {
public:
    TVouModel();
    std::string ClassName() const override { return "TVouModel"; }
    static const TPropTable Table;

    static constexpr const char* sGuid = "Voucher";
    static constexpr const char* sBrowsingSeed = "VouModel";

    TVouItemModel* Items(Integer Index) const { return static_cast<TVouItemModel*>(GetItem(Index)); }

protected:
    std::unique_ptr<TVQLItem> DoCreateItem(const std::string& ItemClassName, const std::string& Name) override;
    std::string DoGetGuid() const override { return sGuid; }
    std::string DoGetBrowsingSeed() const override { return sBrowsingSeed; }
};

// An account as the agent's look-ups give it; Clear() gives the record of an
// account that does not exist.
struct TAccInfo {
    Integer ID = 0;
    bool IsBook = false;
    Integer Parent = 0;
    std::string Name;
    std::string Code;
    Integer Department = 0;
    Integer AccFinal = 0;
    Integer AccDealer = 0;
    Integer AccType = 0;
    bool AccIsFinal = false;
    bool AccIsContact = false;
    bool AccIsDealer = false;
    Integer AccRegion = 0;
    bool AccUseSubAccount = false;
    bool AccSubAccounts = false;
    Integer AccSbaGroup = 0;
    Integer AccCurID = 0;
    Integer AccBrnID = 0;

    void Clear() { *this = TAccInfo(); }
    bool operator==(const TAccInfo&) const = default;
};

// A voucher with its journal as the agent's look-ups give it; Clear() gives
// the record of a voucher that does not exist.
struct TVoucherItem {
    Int64 JurID = 0;
    Integer JurMuniment = 0;
    std::string JurMunNumber;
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
    std::string MunName;

    void Clear() { *this = TVoucherItem(); }
    bool operator==(const TVoucherItem&) const = default;
};
