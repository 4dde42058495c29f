#pragma once

// Currency exchange writing (part of the unit vqaClasses; include it itself).
//
// Two writers post a change of money from one currency into another through
// the voucher writer. TVouCurExchangeInfo is an exchange that exists only as
// a voucher of two lines; TCurExchangesRecHelper::Write stores an exchange
// document ("CurExchanges") and then its voucher, whose lines depend on
// whether one side is the base currency. The missing rate is derived from
// the amounts, and the second side carries the first side's base amount, so
// the voucher always balances. Where the rates as typed already give both
// sides one base amount, both lines keep them and their exact products.
//
// Both run on the caller's (or the session's) transaction with their values
// bound, starting and committing nothing of their own; an unbalanced voucher
// and database errors propagate. Session's thread only.

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/records/vqaElements.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlTypes.h"

#include <string>

class TVouCurExchangeMuniment;
class TkvcSQLTransaction;

// An exchange written as a voucher alone.
struct TVouCurExchangeInfo {
    Int64 Jur = 0;
    Int64 RefID = 0;
    Integer Mun = 0; // a TVouCurExchangeMuniment kind
    Integer Branch = 0;
    Integer SubAccount = 0;
    TDateTime Date;
    std::string Doc;
    std::string Note;
    Integer FromAcc = 0; // debited for a positive FromValue
    Integer FromCur = 0;
    double FromEqu = 0;
    Currency FromValue;
    Integer ToAcc = 0; // credited for a positive ToValue
    Integer ToCur = 0;
    double ToEqu = 0;
    Currency ToValue;

    static TVouCurExchangeInfo Create(Int64 vJur);
    void Clear() { *this = TVouCurExchangeInfo(); }

    // The kind Mun of the open accounting agent; nullptr for none.
    TVouCurExchangeMuniment* MunItem() const;
    // All eight accounts, currencies, rates and amounts not 0.
    bool IsValid() const;
    // Into the base currency: the rate that gives FromValue the base value
    // of ToValue; else FromEqu.
    double FromEquEx() const;
    // Into another currency: the rate that gives ToValue the base value of
    // FromValue; else ToEqu.
    double ToEquEx() const;
    // vqaClasses::WriteCurExchange on the open accounting agent.
    Int64 WriteCurExchange() const;
};

struct TCurExchangesRecHelper {
    // Stores the exchange (an update by UID when it has one, keeping its
    // kind and direction; else an insert) and writes its voucher over the
    // exchange's existing one; UID, Journal and ID come back from the
    // database. The exchange's UID.
    static std::string Write(TCurExchangesRec& Self, TkvcSQLTransaction& vTR);
};

namespace vqaClasses {

// A new two-line voucher of vInfo on the session's transaction; its id. An
// invalid record or an unknown kind writes nothing and answers 0.
Int64 WriteCurExchange(TAccAgent& vAgent, const TVouCurExchangeInfo& vInfo);

} // namespace vqaClasses
