#pragma once

// Stock counts (part of the unit stcClasses; include this header): the
// reconcilement header ("StcReconcilement"), its count sheets ("ScrItems",
// counted lines in "SrtmMaterials") and its reconciled lines
// ("SrecMaterials"), with the adjustment bill and voucher a saved
// reconcilement posts.
//
// A reconcilement is open while "ScrBilID" and "ScrVouID" are 0. Saving its
// lines (SaveReconcilement) writes, in one level of the session's
// transaction, the lines, the adjustment bill of the differences under the
// reconcilement's kind, its voucher and both ids on the header; a re-save
// rewrites that same bill and voucher (a voucher or bill deleted meanwhile is
// written anew and its id stored). ResetReconcilement takes a posted
// reconcilement back to open; it needs the kind's "Delete" right and an
// unlocked journal, as deleting the bill would.
//
// Every value is bound; table and column names are the program's own. Ids of
// reconcilements, bills and vouchers are 64-bit. Quantities of the lines are
// in the material's unit of size 1. Main thread only.

#include "modules/stock/records/stcElements.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlTypes.h"

#include <string>
#include <vector>

class TkvcSQLTransaction;
class TstcAgent;

namespace stcClasses {

// --- the header and its sheets

// Inserts a header of kind vMun for vID 0, else updates header vID (its kind
// stays); account, branch, sub-account, dealer and currency 0 are stored as
// null, the warehouse as given. The header's ScrID. Database errors propagate;
// no transaction of its own beyond one nested level.
Int64 WriteReconcilement(TstcAgent& vAgent, Int64 vID, Integer vMun, Integer vAcc, Integer vBranch,
                         Integer vSubAccount, Integer vAccDealer, Integer vWarehouse, TDateTime vDate, Integer vCur,
                         double vEqu, bool vFull, const std::string& vName, const std::string& vNote,
                         const std::string& vDoc);
// Stores sheet vNumber of reconcilement vMaster: inserted the first time,
// its date, name and note replaced on a later call (one row per sheet).
bool WriteScrItems(TstcAgent& vAgent, Int64 vMaster, Integer vNumber, TDateTime vDate, const std::string& vName,
                   const std::string& vNote);
// The header row; a cleared record for 0 (no query) or no row.
TStcReconcilementRec LookupStcReconcilementInfo(TstcAgent& vAgent, Int64 vID);
// Removes the posting of reconcilement vID: its voucher, its bill and its
// reconciled lines, and sets both ids to 0, all in one level. False, with
// nothing changed, for 0, no row or a header that posted nothing. Raises
// EprmException (nothing changed) when the user lacks the kind's "Delete"
// right or the header's or the bill's journal is locked.
bool ResetReconcilement(TstcAgent& vAgent, Int64 vID);

// --- the reconciled lines

struct TSrecLine {
    Integer Element = 0;
    Integer Unity = 0; // the unit of size 1
    Integer Category = 0;
    Integer Variety = 0;
    Currency Size{1};
    Currency Qnt;    // counted
    Currency InvQnt; // on the books at the cut-off
    Currency Price;  // as typed; stored as its absolute value
    std::string Note;
    Integer DefUnity = 0;      // the material's unit number 0
    Currency DefExchange{1};   // its size (1 when missing or 0)

    Currency DiffQnt() const { return Qnt - InvQnt; }
    // The difference times the price, rounded to four decimals.
    Currency Total() const;
    // The difference in the unit number 0, rounded to four decimals.
    Currency DefDiffQnt() const;
};
using TSrecLines = std::vector<TSrecLine>;

// The lines of reconcilement vID: one per material, category and variety
// counted on any of its sheets (the sum of the sheets), with what the books
// hold at the cut-off (lines dated before the header's date, or on it from a
// bill of a lower journal, in its warehouse and branch when it has them),
// ordered by material name, category and material; a full reconcilement adds
// after them, counted 0, every uncounted position whose book quantity is not
// 0 (none when nothing was counted). Prices of price kind vPriceKind (none
// for 0). Empty for an unknown reconcilement.
TSrecLines BuildReconcilementLines(TstcAgent& vAgent, Int64 vID, Integer vPriceKind);
// Prices every line with a material and a unit at price kind vPriceKind (0
// when it has none); nothing for kind 0.
void ApplyKindPrices(TstcAgent& vAgent, TSrecLines& vLines, Integer vPriceKind);
// Prices every line with a material at its weighted-average cost times its
// size, as of the reconcilement's date in its warehouse, before its own bill.
void ApplyCostPrices(TstcAgent& vAgent, Int64 vID, TSrecLines& vLines);
// The stored lines of reconcilement vID in their order.
TSrecLines ReadReconcilementLines(TstcAgent& vAgent, Int64 vID);

// Saves the lines of reconcilement vID in one level of the session's
// transaction: replaces its "SrecMaterials" rows, writes the adjustment bill
// (one line per non-zero difference, surplus in and shortage out) under the
// reconcilement's kind and its voucher (surplus: kind's material account
// debit against the reconcilement's account; shortage: the reconcilement's
// account debit against the kind's raw account), and stores both ids. A line
// with a negative price, without material, unit or size is refused
// (EprmException, nothing written); so is a kind that is no bill kind.
// Nothing for an unknown reconcilement.
void SaveReconcilement(TstcAgent& vAgent, Int64 vID, const TSrecLines& vLines);

} // namespace stcClasses
