#pragma once

// Bill notes (part of the unit stcClasses; include
// "modules/stock/agent/stcClassesNotes.h"): debit and credit notes on a sale bill,
// rows of "BilAlters" whose "BaltData" holds the note document, an object
//   {"items": [line, ...], "count": 1, "icount": <lines>,
//    "links": [{"ID": <bill>, "Muniment": <kind>}]}
// with one line object per bill line that takes part of the note: "ID",
// "Muniment", "Number", "Qnt" (absolute), "Total" (the line's part of the
// note, taxes included), "Tax", "Unity", "Element", "ElmName", "UntName" and
// "Taxes" ([{"ID", "Rate", "Tax"}]). Members of 0 or empty are left out
// ("Number" is always written).
//
// A note is made, stored and posted in one transaction, the caller's: the
// note row, its document and its voucher (dated the note's date, tax lines
// included) stand or fall together. The spreading rules (SpreadShares,
// SplitTaxes) are shared with the note grids. Main thread only.

#include "modules/stock/records/stcElements.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlTypes.h"

#include <string>
#include <vector>

class TkvcSQLTransaction;
class TstcAgent;

struct TBilAltersRecHelper {
    // Inserts the note (a new "BaltID" from the database for ID 0), or
    // updates the row of that BaltID: its date, discount rate and amount,
    // count, note and document. ID and Journal take what the database
    // returns; the id.
    static Int64 Upsert(TBilAltersRec& Self, TkvcSQLTransaction& vTR);
};

namespace stcClasses {

// The note vID ("BilAlters" row) on the agent's transaction; a cleared
// record for 0 or none.
TBilAltersRec LookupBilAlterInfo(TstcAgent& vAgent, Int64 vID);
TBilAltersRec LookupBilAlterInfo(TkvcSQLTransaction& vTR, Int64 vID);

// vValue spread over the lines of totals vTotals (taken absolute) in
// proportion to vBase (|total| x value / base, exact on the fixed-point
// values, each share rounded to money): lines of total 0 get 0 and the last
// line of a non-zero total takes what is left, so the shares add up to
// vValue. All 0 for a base of 0.
std::vector<Currency> SpreadShares(const std::vector<Currency>& vTotals, Currency vValue, Currency vBase);
// The taxes contained in a tax-included amount at the rates (percents):
// the net is vTotal / (1 + the rates' sum / 100) rounded to money, each
// tax its rate's part of the net, the last taking the rest, so the parts
// add up to |vTotal - net|. Rates of 0 get 0.
std::vector<Currency> SplitTaxes(Currency vTotal, const std::vector<Currency>& vRates);

// Makes a note of kind vMun for vValue against bill vBilID, stores it with
// its document (the value spread over the bill's lines by their |total| to
// the bill's credit total) and writes its voucher, all on vTR. Nothing is
// written for bill 0, a bill that does not exist, has no lines or no credit
// total (a purchase), or a kind that is no note kind. The new BaltID; 0
// when nothing was written.
Int64 CreateBilNote(TstcAgent& vAgent, TkvcSQLTransaction& vTR, Integer vMun, Int64 vBilID, Currency vValue,
                    const std::string& vNote);
// (Re)writes the voucher of note vID from its stored row on vTR (the agent's
// transaction): per linked bill the net on the note's and the kind's
// material account, then the taxes on their accounts. The voucher the note
// already has is rewritten. The voucher's id; 0 when the note is missing or
// its document is no object with "links".
Int64 WriteBilNoteVoucher(TstcAgent& vAgent, Int64 vID);
Int64 WriteBilNoteVoucher(TstcAgent& vAgent, TkvcSQLTransaction& vTR, Int64 vID);

} // namespace stcClasses
