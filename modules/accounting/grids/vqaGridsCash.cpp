// The line grids of the vouchers written as pairs.

#include "modules/accounting/grids/vqaGridsCash.h"

#include "modules/accounting/agent/vqaClassesBuffers.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmColumns.h"

#include "framework/objects/prmClasses.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlFormat.h"

#include <cstdlib>
#include <utility>

namespace {

// The base amount of a currency amount at a rate, to four decimals (halves to even).
Currency CashBase(Currency vAmount, double vRate) {
    return Currency::FromDouble(vAmount.ToDouble() * vRate);
}

} // namespace

// ============================================================================
// TvqaUserLinesGrid
// ============================================================================

void TvqaUserLinesGrid::GoToNumber(Integer vNumber) {
    SetCurRow(vNumber / FLinesPerRow);
}

void TvqaUserLinesGrid::DoGatherSQL(TSQLGather& vGather) {
    TvqaVouItemsGrid::DoGatherSQL(vGather);
    // The counter lines the grid made are made again on every write.
    vGather.FilterCustom("not coalesce(\"ItmIsAuto\", false)", "and");
}

void TvqaUserLinesGrid::InitPostDateValidators(const TBandCheckArr& vDates) {
    // Every row carries its own counter lines: the dates need no balance.
    for (const TBandCheckInfo& item : vDates)
        TprmValidateItem::Create(item.Date.Value == 0, "التاريخ غير محدد", vkError);
}

// ============================================================================
// TvqaPairItemsGrid
// ============================================================================

void TvqaPairItemsGrid::WritePair(TkvcSQLCommand& vLines, TkvcSQLCommand& vDescriptors, const TItmBand& vBand,
                                  const TItmBand& vCounter, Integer& vNumber, Integer& vFace) {
    if (vBand.IsDebit()) {
        PostBand(vLines, vBand, vNumber, vFace);
        PostDescriptors(vDescriptors, vNumber);
        PostBand(vLines, vCounter, vNumber + 1, vFace);
    } else {
        PostBand(vLines, vCounter, vNumber, vFace);
        PostBand(vLines, vBand, vNumber + 1, vFace);
        PostDescriptors(vDescriptors, vNumber + 1);
    }
    // Both counters belong to the caller and run on through all rows: two line numbers are used up
    // per pair, but only one face, which the two lines share.
    vNumber += 2;
    ++vFace;
}

// ============================================================================
// TvqaCashItemsGrid
// ============================================================================

TCashVoucherMuniment* TvqaCashItemsGrid::CashMunItem() {
    // Gives nullptr when the form's kind is missing or is not a cash voucher kind; callers must
    // check.
    return dynamic_cast<TCashVoucherMuniment*>(MunItem());
}

Integer TvqaCashItemsGrid::CounterAccount(const TVouInfo& vInfo) {
    // An account on the voucher itself wins over the kind's default. The result is 0 when neither
    // gives one.
    if (vInfo.Account != 0) return vInfo.Account;
    TCashVoucherMuniment* kind = CashMunItem();
    return kind != nullptr ? kind->AccBalance() : 0;
}

void TvqaCashItemsGrid::WriteBand(TkvcSQLCommand& vLines, TkvcSQLCommand& vDescriptors, TItmBand& vBand,
                                  const TVouInfo& vInfo, Integer& vNumber, Integer& vFace) {
    // The counter line starts as a full copy, so it keeps the date, branch, currency and rate of
    // the user's line, and only the account and the side change. A debit of 100 thus becomes a
    // credit of 100 in the same currency, which balances the pair.
    TItmBand counter = vBand;
    counter.Account = CounterAccount(vInfo);
    // Marks the line as made by the grid, which tells it apart from what the user typed.
    counter.Auto = true;
    counter.Descriptors.clear();
    counter.SwapDebitCredit();
    WritePair(vLines, vDescriptors, vBand, counter, vNumber, vFace);
}

// Appends lines that bring small account balances to zero. Each account gets one line per open
// currency at the current rate, then, if needed, one line in the base currency for what the rates
// leave over.
void TvqaCashItemsGrid::AccSettlement(const std::shared_ptr<IMiscParams>& vParams) {
    if (!vParams) return;
    TAccAgent* agent = vqaClasses::AccAgent();
    TkvcSQLTransaction* transaction = GetTransaction();
    if (agent == nullptr || transaction == nullptr) return;
    const Currency maxBalance = prmClasses::ParamAsCurrency(vParams->ItemOfName("MaxBalance"));
    const Integer onlyCur = prmClasses::ParamAsInteger(vParams->ItemOfName("Cur"));
    // Everything is read before a row is added.
    std::unique_ptr<TAccBuffers> accounts = rtl::New<TAccBuffers>(vParams, transaction);
    TAccCurBalancesData balances;
    TAccCurBalancesDataHelper{balances}.Init(vParams);
    // The rates must be loaded before the loop looks up currencies in CurArr.
    EnsureCurArr();

    const prmGrids::TUpdateScope update(*this);
    // After the last line: the rows are appended.
    Integer row = RowCount();
    // Trailing empty rows are reused: with five rows of which the last two are empty, filling
    // starts at row index 3. Empty rows between filled ones stay untouched.
    while (row > 0 && RowIsEmpty(row - 1))
        --row;
    const TCurrencyInfo& base = agent->BaseCur();
    const auto account = [&](const TAccBuffer& vAccount) {
        AccountCol->SetDataInfo(vAccount.ID, vAccount.Code, vAccount.Name);
    };
    for (Integer i = 0; i < accounts->Count(); ++i) {
        TAccBuffer* buffer = accounts->Items(i);
        if (buffer == nullptr || buffer->IsBook) continue;
        // A negative id turns into a huge unsigned number and fails the range check below, so it
        // can't index the array.
        const size_t id = static_cast<size_t>(buffer->ID);
        if (id >= balances.size() || balances[id].empty()) continue;
        // This must be a reference: the lines made below are added to slot 0, which holds the
        // account's total in the base currency. The other slots are indexed by currency id.
        TAccCurBalancesArr& ledger = balances[id];
        const Currency total = ledger[0].Balance();
        // An account whose base total is zero is skipped, and so is one whose total, on either
        // side, exceeds the limit. A MaxBalance of zero therefore settles nothing.
        if (total == Currency() || total.Abs() > maxBalance) continue;
        for (size_t cur = 1; cur < ledger.size(); ++cur) {
            const TAccCurBalancesInfo& slot = ledger[cur];
            if (slot.Hit == 0 || slot.CurBalance() == Currency()) continue;
            // A Cur of 0 means no restriction to one currency.
            if (onlyCur != 0 && static_cast<Integer>(cur) != onlyCur) continue;
            const TCurInf currency = CurArr.Lookup(static_cast<Integer>(cur));
            const Currency amount = slot.CurBalance();
            SetActiveRow(row++);
            // A negative balance is a credit one, so the settling line goes on the debit side. For
            // -100 in a currency at rate 3.75, the line debits 100, or 375 in the base currency.
            if (slot.Balance() < Currency()) {
                const Currency value = Currency() - amount;
                const Currency local = CashBase(value, currency.Equ);
                CurDebitCol->SetAsCurrency(value);
                DebitCol->SetAsCurrency(local);
                // Adding the line to slot 0 leaves there only what is still unsettled. If the base
                // total was -380 and this line debits 375, the rest is -5.
                ledger[0].Debit = ledger[0].Debit + local;
            } else {
                const Currency local = CashBase(amount, currency.Equ);
                CurCreditCol->SetAsCurrency(amount);
                CreditCol->SetAsCurrency(local);
                ledger[0].Credit = ledger[0].Credit + local;
            }
            EquCol->SetAsDouble(currency.Equ);
            CurrCol->SetDataInfo(static_cast<Integer>(cur), currency.Name);
            account(*buffer);
        }
        // Read only after the currency lines have been counted in. A rest of -5 gives a closing
        // debit of 5, and a positive rest a credit; when the rates cancel exactly, no extra line
        // is made.
        const Currency rest = ledger[0].Balance();
        if (rest == Currency()) continue;
        // What today's rates leave: the exchange difference, in the base currency.
        SetActiveRow(row++);
        if (rest < Currency())
            DebitCol->SetAsCurrency(Currency() - rest);
        else
            CreditCol->SetAsCurrency(rest);
        EquCol->SetAsDouble(1.0);
        CurrCol->SetDataInfo(base.ID, base.Name);
        account(*buffer);
    }
    SetModified(false);
}

// ============================================================================
// TvqaCurDiffItemsGrid
// ============================================================================

TvqaCurDiffItemsGrid::TvqaCurDiffItemsGrid() {
    SetFullWidth(true);
    SetSolid(true);
}

TCurDiffVoucherMuniment* TvqaCurDiffItemsGrid::CurDiffMunItem() {
    return dynamic_cast<TCurDiffVoucherMuniment*>(MunItem());
}

// Same rule as in the cash grid: the voucher's account first, then the balance account of the
// kind, else 0.
Integer TvqaCurDiffItemsGrid::CounterAccount(const TVouInfo& vInfo) {
    if (vInfo.Account != 0) return vInfo.Account;
    TCurDiffVoucherMuniment* kind = CurDiffMunItem();
    return kind != nullptr ? kind->AccBalance() : 0;
}

void TvqaCurDiffItemsGrid::DoInitDBInfo() {
    TvqaPairItemsGrid::DoInitDBInfo();
    // LoadList supplies these values, so the user can't change them; the base debit and credit are
    // not in the list. The null checks allow for a column that the parent hasn't made.
    for (TprmCustomColumn* column :
         {CurDebitCol, CurCreditCol, static_cast<TprmCustomColumn*>(AccountCol),
          static_cast<TprmCustomColumn*>(BranchCol), static_cast<TprmCustomColumn*>(AccDealerCol),
          static_cast<TprmCustomColumn*>(CurrCol), EquCol})
        if (column != nullptr) column->SetReadOnly(true);
    for (TprmCustomColumn* column : {CurDebitCol, CurCreditCol})
        if (column != nullptr) column->SetVisible(false);
    for (TprmCustomColumn* column : {DebitCol, CreditCol})
        if (column != nullptr) column->SetVisible(true);
}

void TvqaCurDiffItemsGrid::DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) {
    // A line carries only a base amount, at the rate it had.
    const double rate = EquCol->AsDouble();
    TvqaPairItemsGrid::DoCellChanged(Column, Cell);
    CurDebitCol->SetAsCurrency(Currency());
    CurCreditCol->SetAsCurrency(Currency());
    EquCol->SetAsDouble(rate);
}

TItmBand TvqaCurDiffItemsGrid::ActiveBand() {
    TItmBand band = TvqaPairItemsGrid::ActiveBand();
    // The base amounts are taken straight from their columns; working them out from the currency
    // amounts would give zero, as those are kept empty in this grid.
    band.IDebit = DebitCol->AsCurrency();
    band.ICredit = CreditCol->AsCurrency();
    return band;
}

void TvqaCurDiffItemsGrid::DoReadBand(TkvcSQLCommand& vCommand) {
    TvqaPairItemsGrid::DoReadBand(vCommand);
    Columns()->SetActiveTag(0);
}

void TvqaCurDiffItemsGrid::WriteBand(TkvcSQLCommand& vLines, TkvcSQLCommand& vDescriptors, TItmBand& vBand,
                                     const TVouInfo& vInfo, Integer& vNumber, Integer& vFace) {
    // The line with its base amount alone; its counter line in the base
    // currency, its amount the base amount at rate 1.
    vBand.CurDebit = Currency();
    vBand.CurCredit = Currency();
    TItmBand counter = vBand;
    counter.Account = CounterAccount(vInfo);
    const TAccAgent* agent = vqaClasses::AccAgent();
    counter.Cur = agent != nullptr ? agent->BaseCur().ID : 0;
    counter.Equ = 1.0;
    counter.Auto = true;
    counter.Descriptors.clear();
    // The sides are crossed by hand instead of swapped, because the amount also moves from the
    // base fields to the currency fields. A base debit of 12.50 becomes a counter credit of 12.50
    // in the base currency.
    counter.CurDebit = vBand.ICredit;
    counter.CurCredit = vBand.IDebit;
    counter.IDebit = Currency();
    counter.ICredit = Currency();
    WritePair(vLines, vDescriptors, vBand, counter, vNumber, vFace);
}

// Replaces whatever the grid held; row i comes from list item i, and each item must be non-null.
// The differences arrive as doubles and are rounded to Currency here.
void TvqaCurDiffItemsGrid::LoadList(const TCurDiffList& vList) {
    const prmGrids::TUpdateScope update(*this);
    Clear();
    for (Integer i = 0; i < vList.Count(); ++i) {
        const TCurDiffItem* item = vList.Items(i);
        SetActiveRow(i);
        AccountCol->SetDataInfo(item->Account(), item->AccCode(), item->AccName());
        BranchCol->SetDataInfo(item->Branch(), item->BrnName());
        CurrCol->SetDataInfo(item->Cur(), item->CurName());
        EquCol->SetAsDouble(item->Equ());
        DebitCol->SetAsCurrency(Currency::FromDouble(item->DebitDiff()));
        CreditCol->SetAsCurrency(Currency::FromDouble(item->CreditDiff()));
        DateCol->SetAsDateTime(item->DateTime());
    }
}

// ============================================================================
// TvqaBranchItemsGrid
// ============================================================================

TBranchVoucherMuniment* TvqaBranchItemsGrid::BranchMunItem() {
    return dynamic_cast<TBranchVoucherMuniment*>(MunItem());
}

// Only a missing branch is refused. The lines are not required to balance per branch, because
// WriteBand completes each branch with lines of its own.
void TvqaBranchItemsGrid::InitPostBranchValidators(const TBandCheckArr& vBranches) {
    for (const TBandCheckInfo& item : vBranches)
        TprmValidateItem::Create(item.Branch == 0, "الفرع غير محدد", vkError);
}

const std::map<Integer, TvqaBranchItemsGrid::TBranchAccounts>& TvqaBranchItemsGrid::Branches() {
    // The table is read once per grid and then served from memory, so later changes to branch
    // accounts are not seen after that. The flag is set only when the read has finished; after an
    // error the next call reads again and overwrites what was partly filled.
    if (FBranchesLoaded) return FBranches;
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction == nullptr)
        throw Exception("Cannot read the branches of \"" + Name() + "\": the grid has no transaction");
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand();
    command->SetSQLText("select \"ElmID\", \"BrnAccCurrent\", \"BrnAccCash\" from \"Branches\"");
    for (bool row = command->Execute(true); row && !command->Done(); row = command->Next())
        FBranches[kvFields::ReadAsInteger(command->Field("ElmID"))] = {
            kvFields::ReadAsInteger(command->Field("BrnAccCurrent")),
            kvFields::ReadAsInteger(command->Field("BrnAccCash"))};
    FBranchesLoaded = true;
    return FBranches;
}

Integer TvqaBranchItemsGrid::CurrentAccount(Integer vBranch) {
    const auto& branches = Branches();
    const auto found = branches.find(vBranch);
    // 0 stands both for an unknown branch and for one without a current account; callers treat the
    // two alike.
    return found != branches.end() ? found->second.Current : 0;
}

void TvqaBranchItemsGrid::DoInitPostValidators() {
    TvqaUserLinesGrid::DoInitPostValidators();
    const TVouInfo info = VouInfo();
    TBranchVoucherMuniment* kind = BranchMunItem();
    const Integer central = kind != nullptr ? kind->Branch() : 0;
    for (Integer row = 0; row < RowCount(); ++row) {
        if (RowIsEmpty(row)) continue;
        SetActiveRow(row);
        // A row without a branch of its own is checked as belonging to the voucher's branch.
        const Integer branch = BranchCol->AsData64() != 0 ? static_cast<Integer>(BranchCol->AsData64()) : info.Branch;
        // A line in the voucher's own branch is written as a simple pair and needs no current
        // account.
        if (branch == info.Branch) continue;
        const std::string where = rtl::Format(" [%d]{$t-}", {row + 1});
        // Translated here: the row number and the branch's name after it are not.
        TprmValidateItem::Create(central == 0, prmLangs::_(vqaGridsCash::MsgNoKindBranch) + where, vkError);
        // Without a central branch there is nothing further to look up for this row, so only the
        // one error is reported. Other rows are still checked, and the user sees all problems at
        // once.
        if (central == 0) continue;
        // The current accounts both pairs book against, each named.
        for (const Integer id : {branch, central})
            if (CurrentAccount(id) == 0) {
                TprmValidateItem::Create(true,
                                         prmLangs::_(vqaGridsCash::MsgNoCurrentAccount) + ": " +
                                             (vqeSession() != nullptr ? vqeSession()->LookupElmName(id) : "") + where,
                                         vkError);
            }
    }
}

void TvqaBranchItemsGrid::WriteBand(TkvcSQLCommand& vLines, TkvcSQLCommand& vDescriptors, TItmBand& vBand,
                                    const TVouInfo& vInfo, Integer& vNumber, Integer& vFace) {
    TBranchVoucherMuniment* kind = BranchMunItem();
    // The simple case, one pair as in the cash grid: the counter line goes to the voucher's
    // account, or to the kind's broker account when the voucher has none.
    if (vBand.Branch == vInfo.Branch) {
        TItmBand counter = vBand;
        counter.Account = vInfo.Account != 0 ? vInfo.Account : (kind != nullptr ? kind->AccBroker() : 0);
        counter.Auto = true;
        counter.Descriptors.clear();
        counter.SwapDebitCredit();
        if (vBand.IsDebit()) {
            PostBand(vLines, vBand, vNumber, vFace);
            PostDescriptors(vDescriptors, vNumber);
            PostBand(vLines, counter, vNumber + 1, vFace);
        } else {
            PostBand(vLines, counter, vNumber, vFace);
            PostBand(vLines, vBand, vNumber + 1, vFace);
            PostDescriptors(vDescriptors, vNumber + 1);
        }
        vNumber += 2;
        ++vFace;
        return;
    }
    // A line in another branch: never written against a missing account (the
    // checks before the save say which; this holds for any other caller).
    const Integer central = kind != nullptr ? kind->Branch() : 0;
    const Integer centralCurrent = central != 0 ? CurrentAccount(central) : 0;
    const Integer lineCurrent = CurrentAccount(vBand.Branch);
    // Both refusals come before the first PostBand, so a line that can't be completed leaves none
    // of its four lines written.
    if (central == 0) throw EprmException(prmLangs::_(vqaGridsCash::MsgNoKindBranch));
    if (centralCurrent == 0 || lineCurrent == 0)
        throw EprmException(prmLangs::_(vqaGridsCash::MsgNoCurrentAccount) + ": " +
                            (vqeSession() != nullptr
                                 ? vqeSession()->LookupElmName(centralCurrent == 0 ? central : vBand.Branch)
                                 : std::string()));
    // The first pair, in the line's branch, against the central branch's current account.
    const std::string name = vqeSession() != nullptr ? vqeSession()->LookupElmName(vBand.Account) : std::string();
    // The made lines carry the name of the account they stand for, since their own account doesn't
    // show it. A note "rent" on the account "Cash" becomes "rent [ Cash ]"; an empty note gives
    // just "[ Cash ]".
    const std::string note = vBand.Note + (vBand.Note.empty() ? "" : " ") + rtl::Format("[ %s ]", {name});
    TItmBand counter = vBand;
    counter.Account = centralCurrent;
    counter.Auto = true;
    counter.Descriptors.clear();
    counter.SwapDebitCredit();
    counter.Note = note;
    if (vBand.IsDebit()) {
        PostBand(vLines, vBand, vNumber, vFace);
        PostDescriptors(vDescriptors, vNumber);
        PostBand(vLines, counter, vNumber + 1, vFace);
    } else {
        PostBand(vLines, counter, vNumber, vFace);
        PostBand(vLines, vBand, vNumber + 1, vFace);
        PostDescriptors(vDescriptors, vNumber + 1);
    }
    // The first pair is complete, so the second gets the next face. vNumber is not advanced until
    // the end, which is why the second pair uses offsets 2 and 3.
    ++vFace;
    // Set only after the user's line has been posted, so that line keeps its original note while
    // the two lines copied from the band below get the extended one.
    vBand.Note = note;
    // The second pair, in the central branch: the line's branch's current
    // account against the voucher's account.
    TItmBand second = vBand;
    // For a debit of 100 in another branch, the first pair debits the line's account and credits
    // the central current account there. This pair debits that branch's current account and
    // credits the voucher's account in the central branch, so each branch balances by itself.
    second.Account = lineCurrent;
    second.Branch = central;
    second.Auto = true;
    second.Descriptors.clear();
    TItmBand third = second;
    third.Account = vInfo.Account;
    third.SwapDebitCredit();
    // The second line keeps the side of the user's line and the third is its mirror, so the same
    // debit-first order holds in this pair too.
    if (second.IsDebit()) {
        PostBand(vLines, second, vNumber + 2, vFace);
        PostBand(vLines, third, vNumber + 3, vFace);
    } else {
        PostBand(vLines, third, vNumber + 2, vFace);
        PostBand(vLines, second, vNumber + 3, vFace);
    }
    ++vFace;
    vNumber += 4;
}
