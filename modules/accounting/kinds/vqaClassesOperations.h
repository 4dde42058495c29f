#pragma once

// Accounting operations (part of the unit vqaClasses): ready-made postings.
// An operation ("AccOperations") has item lines ("AcopItems"), each naming
// an account, a beneficiary account, a fixed amount or a rate of the
// operation amount, and a few switches. TAccOperations holds the loaded
// operations; an operation turns an amount into voucher lines of a writer
// (WriteBands), one face per item, and writes the voucher of an operation
// payment (WritePayVoucher). Every operation that is not a group declares a
// user privilege named after it.
//
// Statements run with their values bound on the session's transaction of the
// accounting agent; database errors propagate. Session's thread only.

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/agent/vqaClassesWriter.h"

#include "framework/objects/prmClassesRoot.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlTypes.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class TCustomPrivileges;
class TSeedItem;
class TkvcSQLCommand;

// One item line of an operation ("AcopItems").
class TAcopItem : public TprmObject {
public:
    std::string ClassName() const override { return "TAcopItem"; }

    // The columns of the current row of an "AcopItems" query.
    void Load(const TkvcSQLCommand& vCommand);

    Integer AccBenefit() const { return FAccBenefit; } // 0 for none
    Currency Rate() const { return FRate; }            // a percentage of the amount, 0 for none
    Currency Value() const { return FValue; }          // a fixed amount, 0 for none
    Integer Account() const { return FAccount; }       // 0 for none
    bool IsPrinted() const { return FIsPrinted; }
    // The beneficiary / the account side is posted in the writer's own
    // currency at the base amount.
    bool AcbUseLocal() const { return FAcbUseLocal; }
    bool AccUseLocal() const { return FAccUseLocal; }

private:
    Integer FAccBenefit = 0;
    Currency FRate;
    Currency FValue;
    Integer FAccount = 0;
    bool FIsPrinted = false;
    bool FAcbUseLocal = false;
    bool FAccUseLocal = false;
};

// One operation ("AccOperations") with its items in line order.
class TAccOperationItem : public TprmObjectList<TAcopItem> {
public:
    TAccOperationItem() : TprmObjectList<TAcopItem>(true) {}
    std::string ClassName() const override { return "TAccOperationItem"; }

    // The columns of the current row of an "AccOperations" query.
    void Load(const TkvcSQLCommand& vCommand);

    const std::string& Name() const { return FName; }
    Integer ID() const { return FID; }
    Integer Direction() const { return FDirection; } // 2 reverses the sign of the amount
    Integer Color() const { return FColor; }
    Integer DefAcc() const { return FDefAcc; }
    bool IsBook() const { return FIsBook; }
    bool UseAccDealer() const { return FUseAccDealer; }
    bool UseSubAccount() const { return FUseSubAccount; }
    Currency Value() const { return FValue; }
    Integer DefGroup() const { return FDefGroup; }
    Integer SbaGroup() const { return FSbaGroup; }
    bool AcceptAccOpposite() const { return FAcceptAccOpposite; }
    bool IsDebt() const { return FIsDebt; }
    bool RequireAccOpposite() const { return FRequireAccOpposite; }
    const std::string& Note() const { return FNote; }
    bool IsNewWay() const { return FIsNewWay; }
    bool IsDescriptorBothSides() const { return FIsDescriptorBothSides; }

    // Whether any item is printed.
    bool HasPrinted() const;

    // Registers in vWriter, per item in order, the lines of amount vAmount
    // (negated for Direction 2): the item's fixed Value (its own sign), else
    // its Rate percent of the amount, else the amount, in currency vCur at
    // rate vEqu (base amount P, rounded to four decimals); P of 0 registers
    // nothing. The debit line comes first: the account line with +amount,
    // the beneficiary line with -amount. The account is the item's, else
    // vAccount ("Account not found" when neither); the beneficiary the item's,
    // else vBenefit, else (not for a debt) vAccount ("Benefit Account not
    // found"). A side flagged local is posted in the writer's currency and
    // rate with the explicit base amount P, so the voucher balances whatever
    // the writer's rate. The note is vNote, else "[<operation name>]". The
    // beneficiary line gets the descriptors, the account line too when
    // IsDescriptorBothSides. Each item closes its own face.
    void WriteBands(TVouWriter& vWriter, Integer vAccount, Integer vBenefit, Integer vDealer, Integer vSubAccount,
                    Integer vCur, double vEqu, Currency vAmount, const std::string& vDoc, const std::string& vNote,
                    const std::vector<TDescriptorInfo>& vDescriptors) const;
    // The voucher of operation payment vID of kind vKind: an amount of 0
    // deletes it and answers 0; otherwise the lines of WriteBands on account
    // vAccount (in vCur at vEqu, else the base currency and its rate) are
    // written over the payment's voucher (a new one when there is none), in
    // the session's transaction. The voucher's id.
    Int64 WritePayVoucher(TAccAgent& vAgent, Int64 vJournal, Int64 vID, Integer vKind, Integer vAccount,
                          Integer vDealer, Integer vBranch, Integer vSubAccount, TDateTime vDate, Integer vCur,
                          double vEqu, Currency vAmount, const std::string& vDoc, const std::string& vNote) const;

private:
    std::string FName;
    Integer FID = 0;
    Integer FDirection = 0;
    Integer FColor = 0;
    Integer FDefAcc = 0;
    bool FIsBook = false;
    bool FUseAccDealer = false;
    bool FUseSubAccount = false;
    Currency FValue;
    Integer FDefGroup = 0;
    Integer FSbaGroup = 0;
    bool FAcceptAccOpposite = false;
    bool FIsDebt = false;
    bool FRequireAccOpposite = false;
    std::string FNote;
    bool FIsNewWay = false;
    bool FIsDescriptorBothSides = false;
};

// The loaded operations, by "AcopIndex" (none last), then id, with a map
// by id (a hash map: memory follows the operations loaded, not the highest id).
class TAccOperations : public TprmObjectList<TAccOperationItem> {
public:
    TAccOperations() : TprmObjectList<TAccOperationItem>(true) {}
    std::string ClassName() const override { return "TAccOperations"; }

    // Empties the list, then loads every operation (vID 0) or operation vID
    // alone, with its items, on the accounting agent's session transaction.
    void Reload(TAccAgent& vAgent, Integer vID = 0);
    // The operation of that id; nullptr outside the map or not loaded.
    TAccOperationItem* Find(Integer vID) const;
    TAccOperationItem* Acops(Integer vID) const { return Find(vID); }

    // One user privilege (no group, no title) per operation that is not a
    // group, named by its "AcopName", in list order, added to vPrivileges.
    static void EnumPrivileges(TAccAgent& vAgent, TSeedItem* vSeed, TCustomPrivileges* vPrivileges);

private:
    std::unordered_map<Integer, TAccOperationItem*> FMap;
};
