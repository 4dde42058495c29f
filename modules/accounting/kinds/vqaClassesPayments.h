#pragma once

// Payment writing (part of the unit vqaClasses; include it itself).
//
// A payment is a "Payments" row plus the voucher that posts it. A module that
// takes or pays money fills a TPaymentInfo and calls WritePayment: the row is
// inserted, then the voucher written through the voucher writer with faces
// for an inter-branch transfer (through the branches' current accounts), a
// broker cut and a commission; then the kind's notices go out (when asked)
// and the kind's cash drawer opens. The agent's other small writers live
// here too: operation payments, account processes, memberships and document
// payment bundles.
//
// Every writer runs on the session's transaction of the accounting agent,
// starting and committing nothing, with its values bound; the caller opens
// and closes the transaction (the voucher writer nests inside it). Database
// errors and an unbalanced voucher propagate. Session's thread only.

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/records/vqaElements.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlTypes.h"

#include <string>
#include <vector>

class TPaymentMuniment;

// One payment to write.
struct TPaymentInfo {
    Int64 Jur = 0;   // PayJournal; 0: the database gives one
    Int64 RefID = 0; // the document the payment belongs to; 0 for none
    std::string RefUID;
    Integer Mun = 0; // the payment kind
    Integer AccBenefit = 0;
    Integer AccMove = 0;
    Integer AccDealer = 0;
    Integer AccIncome = 0;     // 0: the kind's
    Integer AccCommission = 0; // 0: the kind's
    Integer Branch = 0;        // the kind's branch wins when it has one
    Integer ToBranch = 0;
    Integer SubAccount = 0;
    Integer Batch = 0;
    TDateTime Date;
    TDateTime DueDate; // not 0: the voucher is held
    Integer Cur = 0;   // 0: the base currency
    double Equ = 0;    // 0: the base currency's rate
    Currency Value;    // in the payment's currency, signed
    double CutRate = 0;        // percent; 0: the kind's
    double CommissionRate = 0; // percent; 0: the kind's
    std::string Doc;
    std::string Note;
    std::string GroupNumber;
    Int64 GroupID = 0;
    std::string GroupGuid;
    bool ProcessAgenda = false; // send the kind's e-mail and SMS notices

    void Clear() { *this = TPaymentInfo(); }
    static TPaymentInfo Create(Integer vMun);

    // The kind Mun of the open accounting agent; nullptr for none.
    TPaymentMuniment* MunItem() const;
    // The operations below that read the kind need MunItem to be found.
    Integer PayBranch() const;
    // The first non-zero of ToBranch, the kind's ToBranch, Branch, the kind's Branch.
    Integer PayToBranch() const;
    Integer PayCur() const;
    double PayEqu() const;
    Integer PayAccIncome() const;
    Integer PayAccCommission() const;
    double PayCutRate() const;
    double PayCommissionRate() const;
    // Value * PayEqu to four decimals when the kind's direction is 1 (else 0).
    Currency PayDebit() const;
    // The same when the kind's direction is not 1 (else 0).
    Currency PayCredit() const;
    void SwapAccounts();

    // vqaClasses::WritePayment on the open accounting agent.
    void WritePayment(Int64& vID, Int64& vJur) const;
    Int64 WritePayment() const;
};

namespace vqaClasses {

// Inserts the payment and writes its voucher; vID and vJur the new payment's
// id and journal. A value of 0 or an unknown kind writes nothing and gives 0
// and 0. A payment without its moving account (AccMove) or its account
// (AccBenefit) raises EprmException naming the kind, in the user's language,
// and writes nothing.
void WritePayment(TAccAgent& vAgent, const TPaymentInfo& vInfo, Int64& vID, Int64& vJur);
Int64 WritePayment(TAccAgent& vAgent, const TPaymentInfo& vInfo);
// Writes each payment as WritePayment does, the same rows, but the payments
// in one statement, their vouchers' headers in one and all their lines in
// one; the ids in the order given (0 where WritePayment writes nothing). A
// payment without either account raises before anything is written; an
// error takes back every payment of the call.
std::vector<Int64> WritePayments(TAccAgent& vAgent, const std::vector<TPaymentInfo>& vInfos);
// The voucher of payment vID (journal vJur) from vInfo, written over the
// payment's existing voucher (a new one when there is none); the voucher's
// id. A value of 0 or an unknown kind deletes the payment's voucher and
// answers 0. A branch of an inter-branch payment without a current account,
// or a payment without either of its two accounts, raises and writes nothing.
Int64 WritePayVoucher(TAccAgent& vAgent, Int64 vID, Int64 vJur, const TPaymentInfo& vInfo);
// An operation payment ("AcopPayments", updated for vID not 0) and the
// operation's voucher of it; the payment's id, 0 for a value of 0 or an
// unknown operation. An operation of direction 2 stores the amount as credit.
Int64 WriteAcopPayment(TAccAgent& vAgent, Int64 vID, Integer vMun, Integer vAcc, Integer vAcop, Integer vAccDealer,
                       Integer vBranch, Integer vSubAccount, TDateTime vDate, Integer vCur, double vEqu,
                       Currency vValue, const std::string& vDoc, const std::string& vNote);
// An account process ("AccProcs"), updated for vID not 0; its id.
Int64 WriteAccProc(TAccAgent& vAgent, Int64 vID, Integer vAccount, Integer vBranch, Integer vCur, TDateTime vDate,
                   Currency vDebit, Currency vCredit, const std::string& vDoc, const std::string& vNote);
// An account membership, updated for an ID not 0 (its account stays); its id.
Int64 WriteAccMembership(TAccAgent& vAgent, const TAccMembershipsRec& vInfo);
// A document payment bundle, inserted; its id.
Int64 WriteMunPays(TAccAgent& vAgent, const TMunPaysRec& vData);

} // namespace vqaClasses
