#pragma once

// Small accounting helpers (unit vqaUtils): the names and colours of
// exchange directions and balances, the balance set of one account
// (TAccBalances) that account buffers and reports add up, the double-entry
// list of the statement sheets (TDoubleEntries), the currency helpers of the
// currency records, and the common table through which a voucher query joins
// in the texts of the voucher reference-data providers (vqaClasses.h).

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/records/vqaElements.h"

#include "framework/objects/prmClassesRecords.h"
#include "framework/params/pmpClassesBalance.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/toolkit/tkTypes.h"

#include <functional>
#include <string>
#include <vector>

class TkvcSQLTransaction;
class TSQLGather;

namespace vqaUtils {

// The translation of "msgSale" for -1, of "msgBuy" for any other direction.
std::string vqaDirectionName(Integer vDirection);
// Light salmon for -1, light green for any other direction.
TColor vqaDirectionColor(Integer vDirection);
// Dark green for a positive balance, dark purple for 0 or less.
TColor BalanceColor(Currency vBalance);

// The currency's Buy (Sale) when it is not 0, else its rate.
double BuyPrice(const TCurrenciesRec& vCurrency);
double SalePrice(const TCurrenciesRec& vCurrency);
// Inserts a rate-history row (CrhCur, CrhEqu, CrhBuy, CrhSale); the other
// columns are the database's.
void WriteCurHistory(const TCurHistoryRec& vHistory, TkvcSQLTransaction& vTR);

} // namespace vqaUtils

// The balances of one account.
struct TAccBalances {
    TBalance Balance;         // the period's lines, holds included
    TBalance OpenBalance;     // the period's opening-balance lines
    TBalance PriorBalance;    // lines before the period
    TBalance AfterBalance;    // lines after the period
    TBalance CurBalance;      // in the currency asked for
    TBalance RealCurrBalance; // in the report currency
    Currency LocalDiff;       // base amounts against the revalued currency amounts
    TDateTime MinDate;        // the first line's date
    TDateTime MaxDate;        // the last line's date

    // The six balances and LocalDiff to 0; the dates stay.
    void Clear();
    // Each balance adds the other's debit and credit; LocalDiff adds.
    void Inc(const TAccBalances& vOther);
    // Each balance subtracts the other's debit and credit; LocalDiff too.
    void Dec(const TAccBalances& vOther);
    // Each balance takes the other's net value away (TBalance::Sub).
    void Sub(const TAccBalances& vOther);
    // PriorBalance + Balance + AfterBalance, holds included.
    TBalance CurrentBalance() const;
    Currency CurrentDebit() const;
    Currency CurrentCredit() const;
    // Balance and PriorBalance both have debit and credit 0.
    bool IsEmpty() const;
    // 1: Balance's debit as a value; 2: its credit as a value; 3: PriorBalance;
    // 4: Balance; 5: RealCurrBalance; otherwise CurrentBalance.
    TBalance GetBalance(Integer vValueType) const;
};

// One double entry of a statement sheet.
struct TDoubleEntryRecord {
    Integer DebitAccount = 0;
    Integer CreditAccount = 0;
    TBalance Balance;
    std::string Note;
};
using TDoubleEntries = std::vector<TDoubleEntryRecord>;

struct TDoubleEntriesHelper {
    // Appends the two accounts and the balance (holds included), no note.
    static void AddEntry(TDoubleEntries& Self, Integer ADebitAccount, Integer ACreditAccount, const TBalance& ABalance,
                         const std::string& ANote);
    // For every entry, v its net value: the debit account's item adds v, the
    // credit account's adds -v, each counting a hit. An account outside the
    // array raises ERangeError, nothing applied.
    static void Apply(const TDoubleEntries& Self, TBalanceKeyArray& AccItems);
    // Where the debit account is marked in vAccFaced the credit account adds
    // v, where the credit account is marked the debit account adds -v.
    static void ApplyFaced(const TDoubleEntries& Self, TBalanceKeyArray& AccItems, const THitArray& vAccFaced);
};

struct TVouRefDataArrHelper {
    // Appends a copy; the position it got.
    static Integer RegisterData(TVouRefDataArr& Self, const TVouRefData& vData);
    // Nothing for an empty list; otherwise the common table "RefCTE" ("RefID",
    // "RefMuniment", "RefText") of the providers' selects joined by
    // "union all", its "RefText" selected and left-joined on VouID and
    // VouMuniment.
    static void RegisterCTE(const TVouRefDataArr& Self, TSQLGather& vGather);
};

namespace vqaUtils {

// RegisterCTE of the process-wide providers (vqaClasses::VouRefDatas).
void RegisterVouRefData(TSQLGather& vGather);

} // namespace vqaUtils
