#pragma once

// The accounting module's data rounders (part of the unit vqaClasses): what
// a new year's database starts with when it is made from the current one.
//
// TOpenVoucherRounder writes one opening voucher per branch from the source
// year's balances (accounts that close into no final account and still hold
// a base balance), valued at today's rates, each balanced on the account of
// the parameter "AccProfitLoss". TMembershipRounder carries every account's
// loyalty points. The library adds both to the accounting agent's rounders,
// in this order (vqaClasses::AddDataRounder); the session's data round runs
// them on the source and destination transactions, logged in as user 0.
//
// A balance in a currency the currency table does not hold, or no
// "AccProfitLoss" account while there are balances to carry, refuses the
// round with EprmException before anything is written in the destination.

#include "core/session/vqeSessions.h"

#include "platform/rtl/rtlCurrency.h"

class IMiscParams;
class TkvcSQLTransaction;

class TOpenVoucherRounder {
public:
    static constexpr const char* Name = "TOpenVoucherRounder";
    static TvqeDataRounderClass Class();
    static void DoRoundData(TkvcSQLTransaction& vSrc, TkvcSQLTransaction& vDst, IMiscParams& vParams);
};

class TMembershipRounder {
public:
    static constexpr const char* Name = "TMembershipRounder";
    static TvqeDataRounderClass Class();
    static void DoRoundData(TkvcSQLTransaction& vSrc, TkvcSQLTransaction& vDst, IMiscParams& vParams);
};

namespace vqaClasses {

// A currency balance is carried when its absolute value exceeds this (0.0050).
inline const Currency OpenVoucherThreshold = Currency::FromRaw(50);

} // namespace vqaClasses
