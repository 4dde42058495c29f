#pragma once

// Account and voucher look-ups of the accounting agent (part of the unit
// vqaClasses): balances of one account (plain, per currency, available
// after held vouchers, stored totals), currency rates, the date range of the
// voucher lines and its months, an account's last process, a voucher found
// by its reference, and the two balance caches a screen keeps for the
// account it shows.
//
// Each look-up runs one short statement, its values bound, on the session's
// transaction of the agent (or the transaction given); a key of 0 or no row
// gives the default each one names, never an error. Database errors
// propagate. Main thread, or the session's thread.

#include "modules/accounting/agent/vqaClassesBuffers.h"
#include "modules/accounting/agent/vqaClassesCurDiff.h"
#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/accounting/records/vqaElements.h"

#include "framework/database/prmDB.h"
#include "framework/objects/prmClassesEntities.h"
#include "framework/objects/prmClassesLists.h"
#include "framework/objects/prmClassesRecords.h"
#include "framework/params/pmpClassesBalance.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlTypes.h"

#include <memory>
#include <string>
#include <vector>

class TkvcSQLTransaction;

namespace vqaClasses {

// ---- balances

// A new buffer (the caller's) with the balance of vAccount's lines (held
// ones included, and counted again in the held amounts) of branch vBranch
// (its sub-tree; 0 all) and currency vCur (0 all): with vToDate and vJournal
// the lines before that day and those of that day in journals below
// vJournal; with vToDate alone every line up to and including that day.
// Account 0: an empty buffer, and no statement runs.
std::unique_ptr<TAccBuffer> LookupAccBalance(TAccAgent& vAgent, Integer vAccount, Integer vBranch = 0, Integer vCur = 0,
                                             TDateTime vToDate = 0, Int64 vJournal = 0);
// Per currency id that vAccount's lines use, at that index of an array as
// long as vCurrencies: Hit 1, the currency's name and rate, the base sums
// (Balance), the currency sums (CurBalance) and the base sums of held
// vouchers (HoldBalance; Balance's own held amounts stay 0). Lines of a
// currency id outside vCurrencies are left out. Empty for account 0 or no
// lines.
TAccCurBalanceArr LookupAccCurBalances(TAccAgent& vAgent, Integer vAccount, const TCurInfArray& vCurrencies);
TAccCurBalanceArr LookupAccCurBalances(TAccAgent& vAgent, Integer vAccount);
// One item per account of vAccount's selection (a book with its sub-tree,
// within the user's levels and departments) that has lines: its balance,
// the balance without held vouchers, and that available balance in
// currency vCur, lines of vCur at their currency amounts and others at
// their base amounts over vCur's rate (1 when it is 0). Empty when vCur is
// not a currency (0 names the base, which then differs from 0).
std::unique_ptr<TCurBalanceItems> LookupAccBalanceEqu(TAccAgent& vAgent, Integer vAccount, Integer vCur);
// ActDebit and ActCredit of "AccTotals"; zero for 0 or no row.
TBalance LookupAccTotalBalance(TAccAgent& vAgent, Integer vAccount);

// Per account id (an array as long as the highest id of "Accounts" + 1),
// Hit 1 and Value the average balance over [vFrom, vTo] of the lines the
// voucher-line filters of vParams keep (their own dates aside): each line
// weighted by the share of the period's days it stands in, a line before
// the period the whole period (fnItmAverages).
TDataKeyArray LookupAccAverageBalances(TAccAgent& vAgent, TDateTime vFrom, TDateTime vTo, const TParamsPtr& vParams);
// The same between the dates FindMinMaxDate gives for vParams.
TDataKeyArray LookupAccAverageBalances(TAccAgent& vAgent, const TParamsPtr& vParams);
// The report range of vParams: "FilterData"'s first "FromDate" and last
// "ToDate" widened to its "Cycle" periods, else "FromDate" and "ToDate";
// a date of 0 is taken from LookupMinMaxDate.
void FindMinMaxDate(TAccAgent& vAgent, TDateTime& vFirst, TDateTime& vLast, const TParamsPtr& vParams);
// AccSbaGroup and the count of its sub-accounts ("viewAccSubAccounts");
// 0 and 0 for 0 or no row.
void LookupAccSbaInfo(TAccAgent& vAgent, Integer vAccount, Integer& vGroup, Integer& vCount);
// The points between membership vFrom and membership vTo (their
// "MshpSumPoints" of "viewMemberships", to's less from's); 0, and no
// statement, when either is 0 or both are one.
Currency LookupMshpPoints(TAccAgent& vAgent, Integer vFrom, Integer vTo);
// The accounts journal vJournal touches (under vParent when not 0), by
// code, within the user's departments, read on vTR: "ItmAccount",
// "ItmDebit", "ItmCredit", "ElmName" and "ElmCode" per account. Empty for 0.
TManagedParamsArray LookupJurAccounts(TAccAgent& vAgent, TkvcSQLTransaction& vTR, Int64 vJournal, Integer vParent);

// A new buffer (the caller's) with vAccount's cached-account fields (the
// accounts-cache query) and, with vWithBalance, the balance of all its
// lines; empty when no account has that id.
std::unique_ptr<TAccBuffer> LookupAccBuffer(TAccAgent& vAgent, Integer vAccount, bool vWithBalance);
// The sums of "ItmDebit" and "ItmCredit" of the lines the standard
// voucher-line filters of vParams keep, of the account "Account" names (a
// book: its sub-tree) when it is given; zero when none.
TBalance LookupBalance(TAccAgent& vAgent, const TParamsPtr& vParams);
// The same with a bag made of the pairs (vKeys[i], vValues[i]).
TBalance LookupBalance(TAccAgent& vAgent, const std::vector<std::string>& vKeys, const std::vector<TValue>& vValues);
// Journal vJournal's lines of vAccount revalued at their line rates:
// sum(ItmCurDebit * ItmEqu) and sum(ItmCurCredit * ItmEqu), as doubles; 0
// and 0 when none.
TDoubleBalance LookupAccJurBalance(TAccAgent& vAgent, Integer vAccount, Int64 vJournal);

// ---- account flags and journal sums: the default (0, false, zero) for 0 or no row

// "AccType" (1 debit, 2 credit, 0 not set) and "AccFinal" of "Accounts".
Integer LookupAccType(TAccAgent& vAgent, Integer vAccount);
Integer LookupAccFinal(TAccAgent& vAgent, Integer vAccount);
// "AccSubAccounts" and "AccUseSubAccount" of "Accounts".
bool LookupSubAccounts(TAccAgent& vAgent, Integer vAccount);
bool LookupUseSubAccount(TAccAgent& vAgent, Integer vAccount);
// Whether the id is a contact ("Contacts") / a draft account ("DraftAccounts").
bool LookupAccIsContact(TAccAgent& vAgent, Integer vAccount);
bool LookupAccIsDraft(TAccAgent& vAgent, Integer vAccount);
// Sums of the lines of vAccount (0 any) and vSubAccount (0 any); no
// statement when both are 0.
TBalance LookupSbaBalance(TAccAgent& vAgent, Integer vAccount, Integer vSubAccount);
// JurElmDebit - JurElmCredit of journal vJournal, read on vTR.
Currency LookupJurElmRemain(TkvcSQLTransaction& vTR, Int64 vJournal);

// ---- currencies

// Id, name and rate of "Currencies" (Code is not read); for 0 a copy of the
// agent's base currency; no row: id 0, empty name, rate 0.
TCurrencyInfo LookupCurInfo(TAccAgent& vAgent, Integer vCur);
// The currency's rate; 1 for 0, a rate of 0 or no row.
double LookupEqu(TAccAgent& vAgent, Integer vCur);

// ---- dates and processes

// The first and last "ItmDate" of "VouItems"; 0 and 0 without lines, and
// when they lie more than 131400 hours (15 years) apart, logged as
// "Over Days [first  :  last]".
void LookupMinMaxDate(TAccAgent& vAgent, TDateTime& vFirst, TDateTime& vLast);
// The array cut to its entry 0, then one entry per month from the first
// line's month to the last line's: Name "mm–yyyy", Tag the month's first
// day as a whole date number, Hit 1. Nothing appended without lines.
void FillMonthDateKeyArr(TAccAgent& vAgent, TKeyArray& vArray);
// The account's latest process (of vBranch when not 0): the latest
// AcpsDate, of one date the highest AcpsID; 0 and 0 when none.
void LookupAccLastProc(TAccAgent& vAgent, Integer vAccount, Integer vBranch, Int64& vID, TDateTime& vDate);

// ---- records: a key of 0 or no row gives the cleared record (the
// memberships, points, processes and the operation's default account run
// their statement with 0 too)

// The account's record of "Accounts".
TAccInfo LookupAccInfo(TAccAgent& vAgent, Integer vAccount);
// The account's "ElmName"; "" for 0 or no row.
std::string LookupName(TAccAgent& vAgent, Integer vAccount);
TAccMembershipsRec LookupAccMembership(TAccAgent& vAgent, Int64 vID);
// The account's membership and points ("viewAccPointData" by AcmpAccount).
TAccPointData LookupAccPointData(TAccAgent& vAgent, Integer vAccount);
TAccProcsRec LookupAccProc(TAccAgent& vAgent, Int64 vID);
// Every column of the newest financial year ("AccCycles", highest AccyID)
// by name; empty without one.
TManagedParams LookupAccyCurrent(TAccAgent& vAgent);
// "AcopDefAcc" of operation template vID; 0 for none.
Integer LookupAcopDefAcc(TAccAgent& vAgent, Integer vID);
// That default account: Tag its id, Name, Code, Hit 1; cleared for none.
TKeyRec LookupAcopDefAccRec(TAccAgent& vAgent, Integer vID);
bool LookupAcopIsBook(TAccAgent& vAgent, Integer vID);
TAcopPaymentsRec LookupAcopPayments(TAccAgent& vAgent, Int64 vID);
TPaymentsRec LookupPayment(TAccAgent& vAgent, Int64 vID);
// Journal vJournal's payments per document kind (of vAccount, as the
// payment's account or its moving account, when not 0): one line
// "<kind name> [ <sum> ]" per kind, lines joined by a carriage return alone.
std::string LookupJurPayments(TAccAgent& vAgent, Int64 vJournal, Integer vAccount);
// Voucher vID with its journal and its kind's name.
TVoucherItem LookupVouInfo(TAccAgent& vAgent, Int64 vID);

// ---- the session's loaded document kinds of the accounting classes: the
// kind of that id when it is of the class or a descendant, else nullptr
TVoucherMuniment* FindVouMuniment(TAccAgent& vAgent, Integer vID);
TInstallmentMuniment* FindInstMuniment(TAccAgent& vAgent, Integer vID);
TPaymentMuniment* FindPayMuniment(TAccAgent& vAgent, Integer vID);
TVouCurExchangeMuniment* FindCexMuniment(TAccAgent& vAgent, Integer vID);

// ---- vouchers

// The voucher of document vRefID of kind vMuniment, on vTR / on the agent's
// transaction; 0 when none.
Int64 VouExistsID(TkvcSQLTransaction& vTR, Integer vMuniment, Int64 vRefID);
Int64 VouExistsID(TAccAgent& vAgent, Integer vMuniment, Int64 vRefID);
// vID when that voucher exists, else 0.
Int64 VouExistsID(TAccAgent& vAgent, Int64 vID);
// The voucher whose "VouRefUID" is exactly vRefUID (bound, any characters);
// 0 for "" or none.
Int64 VouExistsID(TAccAgent& vAgent, const std::string& vRefUID);

} // namespace vqaClasses

// The balance of the account a screen shows, read again only when the
// account changes (or on Refresh): all its lines, held ones included.
struct TAccBalanceCache {
    Integer ID = 0;
    TBalance Balance;

    // Nothing when vID is ID; otherwise ID becomes vID and Refresh runs.
    void LoadBalance(Integer vID);
    // Zero for ID 0, else the balance of ID (vqaClasses::LookupAccBalance)
    // on the open accounting agent.
    void Refresh();
};

// The same from the stored totals (vqaClasses::LookupAccTotalBalance).
struct TActBalanceCache {
    Integer ID = 0;
    TBalance Balance;

    void LoadBalance(Integer vID);
    void Refresh();
};
