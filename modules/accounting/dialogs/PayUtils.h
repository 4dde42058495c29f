#pragma once

// Paying a journal: a payment of a payment kind written against the journal
// through the journal payment dialog, and for kinds that exchange currency
// the exchange beside it, both in one transaction of the session's, so a
// failure of either leaves neither.
//
// Main thread only.

#include "modules/accounting/kinds/vqaClassesKinds.h"

#include "platform/rtl/rtlTypes.h"

#include <string>

// One request to pay a journal.
struct TPayJournal {
    Int64 Jur = 0;
    Integer Mun = 0; // the payment kind
    Int64 RefID = 0; // 0: the journal's
    std::string RefUID;
    Integer Acc = 0;     // the paid account when neither the kind nor the journal names one
    Integer AccMove = 0; // the counter account when the kind names none
    Integer Dealer = 0;
    Integer Branch = 0;
    Integer SubAccount = 0;
    Integer Cur = 0;
    double Equ = 0;
    std::string Doc;

    explicit TPayJournal(Int64 vJur) : Jur(vJur) {}
    // The payment kind Mun of the open accounting agent; nullptr when it is
    // not a payment kind.
    TPaymentMuniment* PayMun() const;
    // The dialog shown; on OK the payment (and exchange) written. True when
    // a payment was written; vID its id (0 otherwise). An unknown journal
    // logs "Journal Not Found %d" and answers false. The writers' errors
    // pass through after the transaction was rolled back.
    bool Execute(Int64& vID);
    bool Execute();
};

namespace PayUtils {

// A payment of kind vMun for journal vJournal through the dialog; true when
// the dialog closed with OK and a payment was written (vID its id).
bool DoPayJournal(Int64 vJournal, Integer vMun, Int64 vRefID, Integer vDealer, Integer vBranch, Integer vSubAccount,
                  Integer vAccMove, Integer vCur, double vEqu, Int64& vID);

} // namespace PayUtils
