#pragma once

// The stock agent's operations on bills (part of the unit stcClasses;
// include "modules/stock/agent/stcClasses.h"): open a bill, set its hold and lock
// marks, delete a bill or its lines, single-value look-ups, related bills,
// the payment kinds that may pay a bill, the kinds sent to phones, the digest
// a bill's electronic signature signs; and stc::GatherBillsPaySQL, the
// description of the bills that can still be paid.
//
// Each routine takes the agent whose session it works for and runs on the
// session's current transaction: a level of it (nested by count), so nothing
// is committed while the caller holds a level of his own. Every value is a
// bound parameter; table and column names are the program's own. Look-ups
// answer 0, an empty text or a cleared record for an id of 0 (without a
// query) or a missing row; database errors propagate to the caller, who owns
// the transaction.
//
// The changes a user asks for (DeleteBill, HoldBill, LockBill) are checked
// here, whoever calls them: the kind's right, the journal's lock and an
// e-invoice the authority has had. A refusal raises EprmException with the
// reason and changes nothing.
//
// Main thread only.

#include "modules/stock/records/stcElements.h"

#include "framework/objects/prmClassesLists.h"
#include "framework/params/pmpClassesParams.h"
#include "framework/sql/prmSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlTypes.h"

#include <memory>
#include <string>

class TMunList;
class TStringList;
class TstcAgent;
class TvqeAgent;
class TvqeSession;

namespace stcClasses {

// --- opening and marking bills

// Opens the bill's form: its kind run with "ID" = vID. Nothing for 0; the
// stop message "msgNotFound" when there is no such bill.
void RunBill(TvqeAgent& vAgent, Int64 vID);

// Sets "BilIsHold" (True or False) of the bill. Needs the "Update" right of
// the bill's kind; refused while the bill's journal is locked or once its
// e-invoice was reported to the authority. Nothing for 0 or a missing bill.
void HoldBill(TvqeAgent& vAgent, Int64 vID, bool vValue);
// Sets "BilIsLocked". Needs the bill form's "LockBill" right of the bill's
// kind; unlocking is refused while the journal is locked or once the
// e-invoice was reported. Nothing for 0 or a missing bill.
void LockBill(TvqeAgent& vAgent, Int64 vID, bool vValue);
// Deletes the bill and, in the same transaction level, the voucher it
// posted (kind and bill id): both go or neither. Needs the "Delete" right of
// the bill's kind; refused while the journal is locked or once the e-invoice
// was reported. Nothing for 0 or a missing bill.
void DeleteBill(TvqeAgent& vAgent, Int64 vID);
// Deletes every line of the bill (the writer's rewrite); nothing for 0.
void DeleteBilItems(TvqeAgent& vAgent, Int64 vID);

// --- single values

// The module's single-value reader: vField of the row of vTable whose
// vKeyField is vID, read as an integer (a value that is not a number reads
// as 0), 0 for no row; 0 without a query for id 0. With vForUpdate the row
// stays locked until the transaction ends. The statement goes to the
// recent-SQL log. Names must be plain names.
Int64 LookupFieldForUpdate(TvqeSession& vSession, const std::string& vTable, const std::string& vKeyField,
                           const std::string& vField, Int64 vID, bool vForUpdate);

// A BilID of a bill of kind vMun whose BilRefID is vRefID; 0 when either is 0.
Int64 BilExists(TvqeAgent& vAgent, Integer vMun, Int64 vRefID);
Integer LookupBilMuniment(TvqeAgent& vAgent, Int64 vID);
Integer LookupBilAccount(TvqeAgent& vAgent, Int64 vID);
// The bill's row; a cleared record for 0 or none.
TBillsRec LookupBillInfo(TvqeAgent& vAgent, Int64 vID);
// The newest BilDate of the account's bills (later id first on one date); 0 for none.
TDateTime LookupAccLastBilDate(TvqeAgent& vAgent, Integer vAccount);
// The age in days of the oldest unsettled journal (JurElmDebit <> JurElmCredit)
// of kind vMun and account vAcc; 0 for none. Runs for every argument.
Integer MaxAccUnpaidDays(TvqeAgent& vAgent, Integer vMun, Integer vAcc);
// The number of bills of account vAcc and kind vMun up to and including bill
// vID of date vDate: the bill's place in the account's sequence.
Integer LockupAccBills(TvqeAgent& vAgent, Int64 vID, Integer vAcc, Integer vMun, TDateTime vDate);

// --- lists

// The bills ("BilID", "MunName") whose journals are children of journal
// vJur, newest first; empty for 0.
TManagedParamsArray EnumJurBills(TvqeAgent& vAgent, Int64 vJur);
// The bills whose BilRefID is vID and whose journal's parent is vJur, newest
// first: each line the kind's name with the bill id attached as its object
// (reinterpret_cast to intptr_t). Empty for vID 0. The caller's list.
std::unique_ptr<TStringList> EnumBilRefs(TvqeAgent& vAgent, Int64 vID, Int64 vJur);
// The materials a bill of direction vDirection may use from element group
// vGroup (all groups for 0): direction -1 keeps ElmDirection 0 and 1,
// direction 1 keeps 0 and -1, any other no filter. Empty, without a query,
// when both are 0; the single value -1 when no row comes back. The caller's.
std::unique_ptr<TprmIntegerList> EnumBtmElements(TvqeAgent& vAgent, Integer vGroup, Integer vDirection);
// One entry per printer of the bill's materials: Data MpntID, Name
// MpntPrinter, Tag 1 for a barcode printer. The statement goes to the
// recent-SQL log.
TKeyArray EnumBillPrinters(TvqeAgent& vAgent, Int64 vID);

// The payment kinds that may pay a bill of kind vMun, in the order of the
// session's kinds: those the user may use that are payments ("MnoIsPayment"),
// no repeals ("MnoIsRepeal"), that the bill kind allows (AllowPayment) and,
// when they are cost payments ("MnoIsCostPayment"), only for a bill kind
// that accepts them (purchases and production). Empty for a kind that is no
// bill kind. The list holds the session's kinds without owning them.
std::unique_ptr<TMunList> EnumPayMuniments(TstcAgent& vAgent, Integer vMun);
// "0" and, after a comma each, the ids of the bill kinds that are sent to
// phones: not internal, with a SendReport, the option "MnoIsBill" set, and
// the user may use them; in the order of the session's kinds. Made for an
// SQL in-list ("0,3,7").
std::string SendMuniments(TstcAgent& vAgent);

// --- logs

// The "PrintReport" log row of "Bills" and the id; nothing for 0.
void LogBilPrinted(TvqeAgent& vAgent, Int64 vID);
// One BilInternalPayLog row of the bill's kind, the bill, the amount, the
// payment and the payment's kind (0 stored as null); nothing for vID 0.
void LogInternalPay(TvqeAgent& vAgent, Integer vMun, Int64 vID, Currency vValue, Currency vPay, Integer vPayMun);

// --- electronic signature

// The text a bill's e-signature digest is made of: "<id>.<account>.
// <yyyy-mm-dd>.<debit - credit>" (the amount in the general format, "."
// as the decimal point, no trailing zeros).
std::string BilEsignText(Int64 vID, Integer vAccount, TDateTime vDate, Currency vNet);
// The MD5 digest (32 lower-case hex digits) of BilEsignText's UTF-16LE bytes
// for the bill's row; "" for 0 or no row. MD5 is kept because stored
// signatures and the bill print report are made over this digest; it is a
// change mark of id, account, date and net amount, not a security control
// against somebody who means to forge a bill.
std::string LookupBilEsignHash(TvqeAgent& vAgent, Int64 vID);

} // namespace stcClasses

namespace stc {

// The bills, with their journal, currency, kind and names, whose journal
// still has at least one unit of its amount open: filtered on "BilID" = vID
// unless vID is -1 (0 still filters), on the kind and the account when not
// 0. The caller runs it.
TSQLGather GatherBillsPaySQL(Int64 vID, Integer vMun, Integer vAcc);

} // namespace stc
