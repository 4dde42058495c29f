#pragma once

// The base of the printed documents (part of the unit stcReports; the bill
// prints' header and the orders' reports include it).
//
// A printed bill and a printed order run the same way: per document a
// header block and its lines, the lines' taxes summed for the document and
// for the whole run, the materials the printed lines touched, and one serial
// entry per line; after the documents, list sections step over those. The
// routines here keep those lists and show their cells, for the print that
// owns them (TrepBilPrint, TrepOrdPrint); each print keeps its own
// statement, totals and document cells.

#include "modules/stock/reports/stcReports.h"

#include "framework/params/pmpClassesBalance.h"
#include "framework/reports/pmrNodes.h"

#include "platform/rtl/rtlCurrency.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

class TkvcField;

// Per material of a printed run: debit and credit quantities, value of the
// lines (HoldDebit) and whether a printed line touched it (Hit).
using TBalanceArr = std::vector<TBalance>;

namespace stcReports {

// One entry per printed line: its serials (one text, separated by carriage
// returns) and its material.
using TPrintSerials = std::vector<std::pair<std::string, Integer>>;

// Ids above this one are not kept in a print's id-indexed arrays.
constexpr Integer PrintMaxArrayID = 1 << 20;

// ---- the run's lists -------------------------------------------------------------------------

// At the start of a print: vMatBalances zeroed for every material id (the
// materials' balances read), vTaxes and vTotalTaxes for every tax id.
void StartPrintLists(TstcReport& vReport, TBalanceArr& vMatBalances, TBilTaxesArray& vTaxes,
                     TBilTaxesArray& vTotalTaxes);
// A printed line's quantities and value under the material vKey (its own
// or its parent); nothing for a key outside the arrays' ids.
void AddPrintedMaterial(TBalanceArr& vMatBalances, Integer vKey, Currency vDebit, Currency vCredit, Currency vValue);
// A printed line's taxes on vBase at the rate vRate into the document's
// and the run's: each tax of the firm whose value column (vField) the line
// has, or tax 0 for a line of none.
void AddPrintedTaxes(TstcReport& vReport, const std::function<const TkvcField*(const char*)>& vField,
                     TBilTaxesArray& vTaxes, TBilTaxesArray& vTotalTaxes, Currency vBase, double vRate);

// ---- documents and lines ---------------------------------------------------------------------

// The statement at the document's next line (its first line is the one the
// header read); false, the fetch at its end, at the next document's first
// line (the column vDocumentColumn is no longer vDocument) or past the last.
bool NextPrintedLine(TstcReport& vReport, TkvrFetch& Fetch, const char* vDocumentColumn, Int64 vDocument);
// The statement past every line of the current document (its id in
// vDocumentColumn), which is not printed; that id.
Int64 PassDocument(TstcReport& vReport, const char* vDocumentColumn);

// ---- the list sections -----------------------------------------------------------------------

// Steps over the materials: the current material is the row's, one no
// printed line touched is skipped.
void MatBalancesFetch(TstcReport& vReport, TkvrFetch& Fetch, const TBalanceArr& vMatBalances);
// Steps over vSerials: a line without serials is skipped, the current
// material is the line's.
void SerialsFetch(TstcReport& vReport, TkvrFetch& Fetch, const TPrintSerials& vSerials);
// Steps over the tax ids of vTaxes: a tax no line had is skipped, and with
// vFirmsOnly an id that is no tax of the firm.
void TaxesFetch(TstcReport& vReport, TkvrFetch& Fetch, const TBilTaxesArray& vTaxes, bool vFirmsOnly);

// ---- cells -----------------------------------------------------------------------------------

// The cells the document prints share, added to vGroups for vReport:
//   - "sumMatDebit", "sumMatCredit", "sumMatTotal" (the value) and
//     "sumMatByUnits" of group "MatSummary": the figures vBalances holds
//     for the current material;
//   - vPrefix + "Tax", "TaxCode", "TaxName", "TaxRate", "CurPreTax",
//     "CurTaxValue", "PreTax", "TaxValue" of group vGroup: the tax of the
//     list section's row (SubPos, a tax id) in *vTaxes, read at each cell;
//   - vName of group vGroup: the e-signature stored under the bond vBond of
//     the document vID(), painted only when it matches the digest vHash(id);
//   - vName of group vGroup: the serials of the list section's row of
//     vSerials, joined by " / ".
void AddMatSummaryLayouts(TstcReport& vReport, TpmrGroups* vGroups, const TBalanceArr& vBalances);
void AddTaxListLayouts(TstcReport& vReport, TpmrGroups* vGroups, const char* vGroup, const std::string& vPrefix,
                       const TBilTaxesArray* const& vTaxes);
void AddESignLayout(TpmrGroups* vGroups, const char* vGroup, const char* vName, const char* vBond,
                    std::function<Int64()> vID, std::function<std::string(Int64)> vHash);
void AddSerialLayout(TstcReport& vReport, TpmrGroups* vGroups, const char* vGroup, const char* vName,
                     const TPrintSerials& vSerials);
// The serials of a line (one text, separated by carriage returns) as a print
// shows them, joined by " / ".
std::string JoinSerials(const std::string& vSerials);

} // namespace stcReports
