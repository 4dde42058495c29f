/*
 * Holds the arithmetic and SQL glue shared by account screens and reports. Balance sets are summed
 * part by part in TAccBalances, and double entries are gathered in a plain list by AddEntry and
 * later posted onto arrays indexed by account id, either on both sides (Apply) or only opposite
 * marked accounts (ApplyFaced). Reference-text providers are turned into one common table that a
 * voucher query joins. State lives in the caller's objects, except for the process-wide provider
 * list that RegisterVouRefData reads.
 */
#include "modules/accounting/agent/vqaUtils.h"

#include "framework/engines/prmLangs.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"

namespace {

// The item of an account id of a balance key array; out of range raises.
TBalanceKeyArrayRec& AccEntryItem(TBalanceKeyArray& vItems, Integer vAccount) {
    // Account ids index the array directly: with 10 items, ids 0 to 9 pass and 10 raises.
    if (vAccount < 0 || static_cast<size_t>(vAccount) >= vItems.size())
        throw ERangeError(rtl::Format("Cannot apply the double entry: account %d is outside the %d accounts",
                                      {vAccount, static_cast<Int64>(vItems.size())}));
    return vItems[static_cast<size_t>(vAccount)];
}

// An id beyond vFaced counts as unmarked instead of raising, so the mark array may be shorter than
// the account array.
bool AccEntryFaced(const THitArray& vFaced, Integer vAccount) {
    return vAccount >= 0 && static_cast<size_t>(vAccount) < vFaced.size() &&
           vFaced[static_cast<size_t>(vAccount)].HasHit();
}

} // namespace

namespace vqaUtils {

std::string vqaDirectionName(Integer vDirection) {
    return prmLangs::_(vDirection == -1 ? "msgSale" : "msgBuy");
}

TColor vqaDirectionColor(Integer vDirection) {
    return vDirection == -1 ? tkGraphics::RGB(255, 201, 179) : tkGraphics::RGB(194, 245, 194);
}

TColor BalanceColor(Currency vBalance) {
    return vBalance <= Currency() ? tkGraphics::RGB(128, 0, 64) : tkGraphics::RGB(0, 128, 64);
}

double BuyPrice(const TCurrenciesRec& vCurrency) {
    return vCurrency.Buy != 0 ? vCurrency.Buy : vCurrency.Equ;
}

double SalePrice(const TCurrenciesRec& vCurrency) {
    return vCurrency.Sale != 0 ? vCurrency.Sale : vCurrency.Equ;
}

void WriteCurHistory(const TCurHistoryRec& vHistory, TkvcSQLTransaction& vTR) {
    // The column names double as parameter names, so a column added to this list needs its own
    // bind below.
    std::unique_ptr<TkvcSQLCommand> command =
        vTR.CreateCommand(prmSQL::ForInsert("CurHistory", {"CrhCur", "CrhEqu", "CrhBuy", "CrhSale"}).str());
    kvFields::WriteAsInteger(command->Param("CrhCur"), vHistory.Cur);
    kvFields::WriteAsDouble(command->Param("CrhEqu"), vHistory.Equ);
    kvFields::WriteAsDouble(command->Param("CrhBuy"), vHistory.Buy);
    kvFields::WriteAsDouble(command->Param("CrhSale"), vHistory.Sale);
    (void)command->Execute(false);
}

} // namespace vqaUtils

// ============================================================================
// TAccBalances
// ============================================================================

void TAccBalances::Clear() {
    // A balance added to the struct has to join this list and also Inc, Dec and Sub, or totals
    // keep stale amounts.
    for (TBalance* balance : {&Balance, &OpenBalance, &PriorBalance, &AfterBalance, &CurBalance, &RealCurrBalance})
        balance->Clear();
    LocalDiff = Currency();
}

// MinDate and MaxDate are not merged, so a caller that sums several accounts has to track the date
// range itself.
void TAccBalances::Inc(const TAccBalances& vOther) {
    Balance.Inc(vOther.Balance);
    OpenBalance.Inc(vOther.OpenBalance);
    PriorBalance.Inc(vOther.PriorBalance);
    AfterBalance.Inc(vOther.AfterBalance);
    CurBalance.Inc(vOther.CurBalance);
    RealCurrBalance.Inc(vOther.RealCurrBalance);
    LocalDiff += vOther.LocalDiff;
}

void TAccBalances::Dec(const TAccBalances& vOther) {
    Balance.Dec(vOther.Balance);
    OpenBalance.Dec(vOther.OpenBalance);
    PriorBalance.Dec(vOther.PriorBalance);
    AfterBalance.Dec(vOther.AfterBalance);
    CurBalance.Dec(vOther.CurBalance);
    RealCurrBalance.Dec(vOther.RealCurrBalance);
    LocalDiff -= vOther.LocalDiff;
}

void TAccBalances::Sub(const TAccBalances& vOther) {
    (void)Balance.Sub(vOther.Balance);
    (void)OpenBalance.Sub(vOther.OpenBalance);
    (void)PriorBalance.Sub(vOther.PriorBalance);
    (void)AfterBalance.Sub(vOther.AfterBalance);
    (void)CurBalance.Sub(vOther.CurBalance);
    (void)RealCurrBalance.Sub(vOther.RealCurrBalance);
    // LocalDiff is a single amount without debit and credit sides, so it is subtracted just as in
    // Dec.
    LocalDiff -= vOther.LocalDiff;
}

TBalance TAccBalances::CurrentBalance() const {
    // OpenBalance is not a term of this sum. Net amounts of 100 before, 20 within and 5 after the
    // period give 125.
    return PriorBalance + Balance + AfterBalance;
}

Currency TAccBalances::CurrentDebit() const {
    return PriorBalance.Debit + Balance.Debit + AfterBalance.Debit;
}

Currency TAccBalances::CurrentCredit() const {
    return PriorBalance.Credit + Balance.Credit + AfterBalance.Credit;
}

bool TAccBalances::IsEmpty() const {
    // AfterBalance is not looked at: an account with lines only after the period counts as empty
    // although CurrentBalance may not be zero.
    return Balance.IsEmpty() && PriorBalance.IsEmpty();
}

TBalance TAccBalances::GetBalance(Integer vValueType) const {
    switch (vValueType) {
    case 1:
        return TBalance(Balance.Debit);
    case 2:
        // The credit is passed on without negation: a credit of 30 goes in as 30, not -30.
        return TBalance(Balance.Credit);
    case 3:
        return PriorBalance;
    case 4:
        return Balance;
    case 5:
        return RealCurrBalance;
    default:
        return CurrentBalance();
    }
}

// ============================================================================
// TDoubleEntries
// ============================================================================

void TDoubleEntriesHelper::AddEntry(TDoubleEntries& Self, Integer ADebitAccount, Integer ACreditAccount,
                                    const TBalance& ABalance, const std::string& /*ANote*/) {
    // Accounts are not checked here but when the list is applied, and repeated pairs stay separate
    // entries.
    TDoubleEntryRecord entry;
    entry.DebitAccount = ADebitAccount;
    entry.CreditAccount = ACreditAccount;
    entry.Balance = ABalance;
    Self.push_back(entry);
}

void TDoubleEntriesHelper::Apply(const TDoubleEntries& Self, TBalanceKeyArray& AccItems) {
    // Every account is checked before any is moved, so a bad entry changes nothing.
    for (const TDoubleEntryRecord& entry : Self) {
        (void)AccEntryItem(AccItems, entry.DebitAccount);
        (void)AccEntryItem(AccItems, entry.CreditAccount);
    }
    // An entry of net 200 with debit account 3 and credit account 5 adds 200 to item 3 and -200 to
    // item 5, so the array's total does not change. The same account on both sides nets to 0 but
    // counts two hits.
    for (const TDoubleEntryRecord& entry : Self) {
        const Currency value = entry.Balance.GetValue();
        TBalanceKeyArrayRec& debit = AccEntryItem(AccItems, entry.DebitAccount);
        debit.Value.Inc(value);
        debit.Hit();
        TBalanceKeyArrayRec& credit = AccEntryItem(AccItems, entry.CreditAccount);
        credit.Value.Inc(-value);
        credit.Hit();
    }
}

void TDoubleEntriesHelper::ApplyFaced(const TDoubleEntries& Self, TBalanceKeyArray& AccItems,
                                      const THitArray& vAccFaced) {
    // Checks just the accounts that the second loop will move, before it moves any. An entry with
    // neither side marked is skipped, even if its ids lie outside AccItems.
    for (const TDoubleEntryRecord& entry : Self) {
        if (AccEntryFaced(vAccFaced, entry.DebitAccount)) (void)AccEntryItem(AccItems, entry.CreditAccount);
        if (AccEntryFaced(vAccFaced, entry.CreditAccount)) (void)AccEntryItem(AccItems, entry.DebitAccount);
    }
    for (const TDoubleEntryRecord& entry : Self) {
        const Currency value = entry.Balance.GetValue();
        // The signs are the reverse of Apply, because the opposite account receives the marked
        // account's movement. With account 3 marked, an entry of 200 debiting 3 and crediting 5
        // adds 200 to item 5 and leaves item 3 alone. With both marked, both items move.
        if (AccEntryFaced(vAccFaced, entry.DebitAccount)) {
            TBalanceKeyArrayRec& item = AccEntryItem(AccItems, entry.CreditAccount);
            item.Value.Inc(value);
            item.Hit();
        }
        if (AccEntryFaced(vAccFaced, entry.CreditAccount)) {
            TBalanceKeyArrayRec& item = AccEntryItem(AccItems, entry.DebitAccount);
            item.Value.Inc(-value);
            item.Hit();
        }
    }
}

// ============================================================================
// Voucher reference data
// ============================================================================

Integer TVouRefDataArrHelper::RegisterData(TVouRefDataArr& Self, const TVouRefData& vData) {
    Self.push_back(vData);
    return static_cast<Integer>(Self.size()) - 1;
}

void TVouRefDataArrHelper::RegisterCTE(const TVouRefDataArr& Self, TSQLGather& vGather) {
    // An empty list would produce a common table without a select, which is invalid SQL; the query
    // then has no "RefText" field either.
    if (Self.empty()) return;
    std::string selects;
    for (const TVouRefData& data : Self) {
        if (!selects.empty()) selects += "\runion all\r";
        // Plain names: the dialect quotes them and refuses one that holds a quote.
        selects += prmSQL::ForSelect(TSQLName(data.TableName),
                                     {TSQLName(data.IDFld), TSQLName(data.MunFld), TSQLName(data.TextFld)}, {})
                       .str();
    }
    // The table's column names apply by position, so each select must list id, document kind and
    // text in this order.
    vGather.RegisterWithStatement(prmSQL::FormatSQL("\"RefCTE\" (\"RefID\", \"RefMuniment\", \"RefText\") as (%s)",
                                                    {TSQLText::Trusted(selects)}));
    vGather.RegisterField("RefText");
    // Both columns are matched because ids from different tables can coincide. The left join keeps
    // vouchers without a text, while two provider rows for the same pair would return the voucher
    // twice.
    vGather.RegisterJoin("RefCTE", "VouID", "RefID", "VouMuniment", "RefMuniment", jtLeft);
}

namespace vqaUtils {

void RegisterVouRefData(TSQLGather& vGather) {
    // The list is read at each call, so a provider registered later appears only in queries built
    // after that.
    TVouRefDataArrHelper::RegisterCTE(vqaClasses::VouRefDatas(), vGather);
}

} // namespace vqaUtils
