/*
 * Grids of the accounting operations module: voucher lines, operation template lines, a read-only
 * list of a day's payments and per-user account options. Columns read and write the grid's active
 * row, so the loops here call SetActiveRow before they touch cells. In the voucher grid an edit
 * passes through DoCellChanged, which keeps the currency amounts, the rate and the base amounts in
 * step. Saving writes the non-empty lines, numbered from 0, and then builds the accounting voucher
 * from the same rows. Line numbers tie a stored line to its descriptor values, so reading and
 * writing must agree on them.
 */
#include "modules/accounting/grids/vqaGridsOperations.h"

#include "modules/accounting/kinds/vqaClassesLookups.h"

#include "core/screens/vqeDBCtrls.h"
#include "core/session/vqeSessions.h"

#include "framework/dbcontrols/prmDBSQLHelper.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmColumns.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmStrings.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlUnicode.h"

#include <algorithm>
#include <map>
#include <unordered_set>

using prmLangs::_;

namespace {

// Reduces a number to its side: 1 above zero, -1 below, 0 at zero. Derive compares two of these to
// see whether the base and the currency amounts lie on the same side.
Integer opSign(double vValue) {
    return vValue > 0 ? 1 : (vValue < 0 ? -1 : 0);
}

// The base amount of a currency amount at a rate, to four decimals (halves to even).
Currency opBase(Currency vAmount, double vRate) {
    return Currency::FromDouble(vAmount.ToDouble() * vRate);
}

std::string opText(TkvcSQLCommand& vCommand, const char* vField) {
    return kvFields::ReadAsString(vCommand.Field(vField));
}

Integer opInteger(TkvcSQLCommand& vCommand, const char* vField) {
    return kvFields::ReadAsInteger(vCommand.Field(vField));
}

// Turns a piece of SQL, such as aa."ElmName", into a name the gather accepts as a field. The
// callers pass literals or text built from integer ids; text typed by a user must not come through
// here.
TSQLName opExpr(const std::string& vText) {
    return TSQLName(TSQLText::Trusted(vText));
}

// The id of a data cell; 0 for none.
Int64 opRowData(const TprmCustomColumn& vColumn, Integer vRow) {
    const TprmGridCell* cell = vColumn.GetCells(vRow);
    return cell != nullptr ? cell->GetAsData64() : 0;
}

// Gives nullptr when no session is open, so that look-ups and cell rules can do without the agent
// instead of failing. Code that cannot go on without it calls opNeedAgent.
TAccAgent* opAgent() {
    TvqeSession* session = vqeSession();
    return session != nullptr ? session->Agents().Find<TAccAgent>() : nullptr;
}

// The strict form of opAgent, used to load the operations and to write the voucher: it throws
// instead of returning nullptr.
TAccAgent& opNeedAgent() {
    TAccAgent* agent = opAgent();
    if (agent == nullptr) throw Exception("Cannot reach the accounting agent: no session is open");
    return *agent;
}

// The line grid a column sits on; nullptr off one.
TApvuItemsGrid* opApvuGrid(TprmCustomColumn& vColumn) {
    return dynamic_cast<TApvuItemsGrid*>(vColumn.Grid());
}

} // namespace

// ================================================================ the limited look-ups

std::unique_ptr<TprmCustomEdit> TApvuAccountCol::CreateDataEdit() {
    // The base class builds the editor, and the row's operation then narrows its look-up to one
    // account group. The group is read when the editor is created, so it belongs to the row active
    // at that moment. An editor of another type, or a column off a voucher grid, keeps the base
    // behaviour.
    std::unique_ptr<TprmCustomEdit> edit = TvqaAccountCol::CreateDataEdit();
    if (auto* lookup = dynamic_cast<TvqeElementsEdit*>(edit.get()))
        if (TApvuItemsGrid* grid = opApvuGrid(*this)) lookup->GroupID = grid->RowAccGroup(grid->ActiveRow());
    return edit;
}

// Works as the account column does, but takes the sub-account group of the row's operation.
std::unique_ptr<TprmCustomEdit> TApvuSubAccountCol::CreateDataEdit() {
    std::unique_ptr<TprmCustomEdit> edit = TvqaSubAccountCol::CreateDataEdit();
    if (auto* lookup = dynamic_cast<TvqeElementsEdit*>(edit.get()))
        if (TApvuItemsGrid* grid = opApvuGrid(*this)) lookup->GroupID = grid->RowSbaGroup(grid->ActiveRow());
    return edit;
}

// ================================================================ TApvuItemsGrid

TApvuItemsGrid::TApvuItemsGrid() = default;

TApvuItemsGrid::~TApvuItemsGrid() {
    // The destructor body runs before the members and the base class are destroyed, so the
    // descriptor list is released while the rest of the grid still exists.
    FDscList.reset();
}

// Binds the grid to its table and creates the columns. The column pointers set here are used
// without a null check by the other methods, so this has to run before rows are read, edited,
// checked or written.
void TApvuItemsGrid::DoInitDBInfo() {
    TvqaDscDBGrid::DoInitDBInfo();
    SetTableName("ApvuItems");
    SetIDFld("AutmMaster");
    CurDebtCol = CreateDBColumn<TprmDBCurrencyColumn>("ApvuItems", "AutmCurDebt", 80);
    CurDebitCol = CreateDBColumn<TprmDBCurrencyColumn>("ApvuItems", "AutmCurDebit", 80);
    CurCreditCol = CreateDBColumn<TprmDBCurrencyColumn>("ApvuItems", "AutmCurCredit", 80);
    AccOperationCol = CreateDBColumn<TvqaAccOprationCol>("ApvuItems", "AutmOperation", 140);
    AccountCol = CreateDBColumn<TApvuAccountCol>("ApvuItems", "AutmAccount", 140);
    AccDealerCol = CreateDBColumn<TvqaDealerCol>("ApvuItems", "AutmAccDealer", 80);
    AccOppositeCol = CreateDBColumn<TvqaAccountCol>("ApvuItems", "AutmAccOpposite", 80);
    SubAccountCol = CreateDBColumn<TApvuSubAccountCol>("ApvuItems", "AutmSubAccount", 80);
    // The line's currency and rate, stored in the line as AutmCur and AutmEqu.
    CurrCol = CreateDBColumn<TvqaItmCurrCol>("ApvuItems", "AutmCur", 80);
    // The factor from line currency to base currency: base amount = currency amount * rate. A
    // stored 0 is treated as 1 wherever amounts are computed.
    EquCol = CreateDBColumn<TprmEquColumn>("ApvuItems", "AutmEqu", 80);
    DocCol = CreateDBColumn<TprmDBStringColumn>("ApvuItems", "AutmDoc", 80);
    NoteCol = CreateDBColumn<TprmDBStringColumn>("ApvuItems", "AutmNote", 80);
    // The base amounts: shown, recomputed on reading, never stored.
    DebitCol = CreateDBColumn<TprmDBCurrencyColumn>("ApvuItems", "_Debit", 80);
    CreditCol = CreateDBColumn<TprmDBCurrencyColumn>("ApvuItems", "_Credit", 80);
    const std::pair<TprmCustomColumn*, const char*> titles[] = {{CurDebtCol, "ذمة"},
                                                                {CurDebitCol, "مدين"},
                                                                {CurCreditCol, "دائن"},
                                                                {AccOperationCol, "العمليه"},
                                                                {AccountCol, "الحساب"},
                                                                {AccDealerCol, "المندوب"},
                                                                {AccOppositeCol, "الحساب المقابل"},
                                                                {SubAccountCol, "الثانوي"},
                                                                {CurrCol, "العملة"},
                                                                {EquCol, "التحويل"},
                                                                {DocCol, "الوثيقة"},
                                                                {NoteCol, "ملاحظات"},
                                                                {DebitCol, "مدين محلي"},
                                                                {CreditCol, "دائن محلي"}};
    for (const auto& [column, title] : titles)
        column->SetTitle(_(title));
    SetColsHidden({CurDebtCol, AccOppositeCol});
    SetColsAbsolute({CurDebtCol, CurDebitCol, CurCreditCol, EquCol, DebitCol, CreditCol});
}

// Finds the header values the voucher needs, from the nearest source: the caller's parameters if
// they carry ApvuDate, then the parent form's fields, then ContextParams, and at last an empty
// set. ApvuDate is the test for a full header, so parameters without it are passed over even when
// they hold other values.
std::shared_ptr<IMiscParams> TApvuItemsGrid::Context(const std::shared_ptr<IMiscParams>& vParams) {
    if (vParams && vParams->ItemOfName("ApvuDate") != nullptr) return vParams;
    if (TprmDBForm* form = ParentDBForm()) return form->GatherParams();
    return ContextParams ? ContextParams : prmClasses::MakeParams();
}

// Loads the operations on first use and keeps them for later calls; this method does not reload
// them, so changes made to the operations afterwards are not picked up here. The first call needs
// an open session, since opNeedAgent throws without one.
TAccOperations& TApvuItemsGrid::Operations() {
    if (!FOperations) {
        FOperations = rtl::New<TAccOperations>();
        FOperations->Reload(opNeedAgent());
    }
    return *FOperations;
}

bool TApvuItemsGrid::RowIsEmpty(Integer vRow) const {
    return Columns()->GetIsEmpty(vRow);
}

// The operation that applies to a line: its own if the cell holds one, otherwise the header's.
// With header operation 5, a line with an empty cell gives 5 and a line set to 8 gives 8. Checks,
// look-ups and both writing steps go through here, so they agree on what an empty cell means.
Integer TApvuItemsGrid::RowOperation(Integer vRow) const {
    const TprmGridCell* cell = AccOperationCol->GetCells(vRow);
    const Int64 own = cell != nullptr ? cell->GetAsData64() : 0;
    return own != 0 ? static_cast<Integer>(own) : FAccOperation;
}

Integer TApvuItemsGrid::RowAccGroup(Integer vRow) {
    // The agent is tested before Operations() is called, because that would throw without a
    // session; an editor opened then gets group 0 instead. A negative row, as when no row is
    // active, and an unknown operation give 0 too.
    if (vRow < 0 || opAgent() == nullptr) return 0;
    const TAccOperationItem* op = Operations().Find(RowOperation(vRow));
    return op != nullptr ? op->DefGroup() : 0;
}

// Same rules as RowAccGroup, for the group of sub-accounts.
Integer TApvuItemsGrid::RowSbaGroup(Integer vRow) {
    if (vRow < 0 || opAgent() == nullptr) return 0;
    const TAccOperationItem* op = Operations().Find(RowOperation(vRow));
    return op != nullptr ? op->SbaGroup() : 0;
}

// Adds the base amounts, not the currency ones, so that lines in different currencies can be
// summed. Cells are read by row number, which leaves the active row where it is.
Currency TApvuItemsGrid::TotalDebit() const {
    Currency total;
    for (Integer row = 0; row < RowCount(); ++row)
        total = total + DebitCol->ReadRowValue<Currency>(row);
    return total;
}

Currency TApvuItemsGrid::TotalCredit() const {
    Currency total;
    for (Integer row = 0; row < RowCount(); ++row)
        total = total + CreditCol->ReadRowValue<Currency>(row);
    return total;
}

// ---------------------------------------------------------------- cell rules

void TApvuItemsGrid::Recompute() {
    // Works on the active row and goes from currency to base: a debit of 100 at rate 1.5 shows
    // 150. A rate of 0 counts as 1, so a line without a rate shows its amounts unchanged rather
    // than zero.
    const double rate = EquCol->AsDouble() != 0 ? EquCol->AsDouble() : 1;
    DebitCol->SetAsCurrency(opBase(CurDebitCol->AsCurrency(), rate));
    CreditCol->SetAsCurrency(opBase(CurCreditCol->AsCurrency(), rate));
}

// The reverse of Recompute, for when a base amount was typed. It has three outcomes: divide by the
// rate, work out the rate, or copy the amounts. DoCellChanged clears the opposite base cell before
// the call, so one side at most is filled here.
void TApvuItemsGrid::Derive() {
    const Currency debit = DebitCol->AsCurrency();
    const Currency credit = CreditCol->AsCurrency();
    const double rate = EquCol->AsDouble();
    // A real rate is kept and the currency amount follows it: a base debit of 150 at rate 1.5
    // gives a currency debit of 100. Excluding 0 also keeps the division defined.
    if (rate != 0 && rate != 1) {
        CurDebitCol->SetAsCurrency(Currency::FromDouble(debit.ToDouble() / rate));
        CurCreditCol->SetAsCurrency(Currency::FromDouble(credit.ToDouble() / rate));
        return;
    }
    Currency curDebit = CurDebitCol->AsCurrency();
    Currency curCredit = CurCreditCol->AsCurrency();
    // With a currency chosen but no real rate yet, the currency amount is kept and the rate is
    // found from the two amounts. Requiring different currency amounts keeps the divisor below
    // from being zero.
    if (CurrCol->AsData64() != 0 && curDebit != curCredit) {
        // The base amount may have been typed on the other side than the currency amount. Take a
        // currency debit of 100 and a typed base credit of 370: the differences are 100 and -370,
        // so the currency amounts are swapped to a credit of 100. The rate is then -370 / -100 =
        // 3.7, where without the swap it would be negative.
        if (opSign((debit - credit).ToDouble()) != opSign((curDebit - curCredit).ToDouble())) {
            std::swap(curDebit, curCredit);
            CurDebitCol->SetAsCurrency(curDebit);
            CurCreditCol->SetAsCurrency(curCredit);
        }
        EquCol->SetAsDouble((debit - credit).ToDouble() / (curDebit - curCredit).ToDouble());
        return;
    }
    // Without a currency, or with no currency amount to compare, the line counts as base currency
    // and both amounts are the same.
    CurDebitCol->SetAsCurrency(debit);
    CurCreditCol->SetAsCurrency(credit);
}

// Applies the consequences of one edited cell to the rest of its row. Amounts flow in one
// direction per edit: a currency, rate or currency amount change recomputes the base cells, while
// a typed base amount works back through Derive.
void TApvuItemsGrid::DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) {
    TvqaDscDBGrid::DoCellChanged(Column, Cell);
    // While the grid is updating, nothing is derived from cell changes. Bulk filling therefore has
    // to finish its own rows, as DoReadGrid does by calling Recompute for each line.
    if (Column == nullptr || IsUpdating()) return;
    const Integer active = ActiveRow();
    const Integer row = Cell != nullptr ? Cell->Row() : active;
    // Columns read and write the active row, while the changed cell may sit on another one. The
    // row is switched for the work below and put back at the end, so a new branch must not return
    // early.
    if (row != active) SetActiveRow(row);
    if (Column == AccountCol) {
        // The sub-account column has to know the account chosen on the row, so it is told at once
        // when that changes.
        SubAccountCol->SetAccount(static_cast<Integer>(AccountCol->AsData64()));
    } else if (Column == CurrCol) {
        if (CurArr.empty())
            if (TAccAgent* agent = opAgent()) agent->InitCurrencies(CurArr);
        // Choosing a currency replaces the line's rate with the one from the currency list. A
        // currency with no rate there gives 0, which becomes 1.
        const double equ = CurArr.LookupEqu(static_cast<Integer>(CurrCol->AsData64()));
        EquCol->SetAsDouble(equ != 0 ? equ : 1);
        Recompute();
    } else if (Column == EquCol) {
        Recompute();
    } else if (Column == CurDebitCol) {
        // A line holds a debit or a credit, not both, so typing one side clears the other before
        // the base amounts are computed. With the order reversed, the old credit would stay in the
        // base column.
        CurCreditCol->SetAsCurrency(Currency());
        Recompute();
    } else if (Column == CurCreditCol) {
        CurDebitCol->SetAsCurrency(Currency());
        Recompute();
    } else if (Column == DebitCol) {
        // The other base side is cleared first because Derive works on the difference of the two;
        // a leftover credit would distort the rate or the currency amounts.
        CreditCol->SetAsCurrency(Currency());
        Derive();
    } else if (Column == CreditCol) {
        DebitCol->SetAsCurrency(Currency());
        Derive();
    } else if (Column == AccOperationCol) {
        const Integer operation = static_cast<Integer>(AccOperationCol->AsData64());
        // The operation's default account is offered only while the line has none, so an account
        // already chosen is not replaced when the operation changes.
        if (operation != 0 && AccountCol->AsData64() == 0)
            if (TAccAgent* agent = opAgent()) {
                const TKeyRec account = vqaClasses::LookupAcopDefAccRec(*agent, operation);
                if (account.Tag != 0) {
                    AccountCol->SetDataInfo(account.Tag, account.Code, account.Name);
                    // The account was set by code here, so the sub-account column is told
                    // directly, as in the branch for an edited account.
                    SubAccountCol->SetAccount(account.Tag);
                }
            }
    }
    if (row != active) SetActiveRow(active);
}

void TApvuItemsGrid::DoCloseEdit(TprmCustomColumn* Column, bool Accept, TGridMove Move) {
    // The base class handles the close and the move first; CurColumn() read after it is the column
    // the cursor has landed on.
    TvqaDscDBGrid::DoCloseEdit(Column, Accept, Move);
    if (!Accept || Move != gmNext) return;
    const bool currency = Column == CurDebitCol || Column == CurCreditCol;
    const bool base = Column == DebitCol || Column == CreditCol;
    if (!currency && !base) return;
    TprmCustomColumn* landed = CurColumn();
    // After an amount is accepted, the next cell may be its opposite side, which that entry has
    // just cleared. The cursor then goes one column further: from debit past credit to the column
    // after it. The pairs are matched separately, so moving from a currency amount to a base
    // amount is not skipped.
    const bool twin =
        currency ? (landed == CurDebitCol || landed == CurCreditCol) : (landed == DebitCol || landed == CreditCol);
    // On the last visible column there is nothing further to go to, so the cursor stays there.
    if (twin && CurCol() + 1 < VisibleCount()) SetCurCol(CurCol() + 1);
}

void TApvuItemsGrid::DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) {
    // A click on the row's indicator opens the card of the line's account. A line without an
    // account does nothing beyond the base behaviour.
    TvqaDscDBGrid::DoIndicatorClick(Row, RowObject, Point);
    if (TprmGridCell* cell = AccountCol->GetCells(Row); cell != nullptr && cell->GetAsData64() != 0)
        (void)prmEngines::SeedList()->Execute(AccountsCardSeed, {"ID"}, {TValue::From(cell->GetAsData64())});
}

// ---------------------------------------------------------------- checks

void TApvuItemsGrid::DoInitPostValidators() {
    // Registers the checks made on the lines. The first argument of TprmValidateItem::Create is
    // the failing condition, so each test below is written as the error itself, not as the rule
    // that should hold.
    TvqaDscDBGrid::DoInitPostValidators();
    TAccOperations& operations = Operations();
    // Ids of the accounts that demand a sub-account, fetched with one query instead of one per
    // line. Without a transaction the set stays empty and the two checks built on it do not fail;
    // the check on the operation's own demand still applies.
    std::unordered_set<Int64> needSub;
    if (TkvcSQLTransaction* transaction = GetTransaction()) {
        std::unique_ptr<TkvcSQLCommand> command =
            transaction->CreateCommand("select \"ElmID\" from \"Accounts\" where \"AccUseSubAccount\"");
        while (command->Fetch())
            needSub.insert(kvFields::ReadAsInt64(command->Field("ElmID")));
    }
    bool any = false;
    // Shared form of the line errors: a translated message followed by the line number in
    // brackets.
    const auto error = [](bool vFails, const char* vID, Integer vRow) {
        TprmValidateItem::Create(vFails, "%s [%d]{$t-}", {_(vID), vRow}, vkError);
    };
    for (Integer row = 0; row < RowCount(); ++row) {
        if (RowIsEmpty(row)) continue;
        any = true;
        // The columns below read the active row. It is not put back afterwards, so the last line
        // checked stays active.
        SetActiveRow(row);
        const Integer r = row + 1;
        const Int64 account = AccountCol->AsData64();
        const Int64 opposite = AccOppositeCol->AsData64();
        const double rate = EquCol->AsDouble();
        const Currency curDebt = CurDebtCol->AsCurrency();
        const Currency curDebit = CurDebitCol->AsCurrency();
        const Currency curCredit = CurCreditCol->AsCurrency();
        error(account == 0, "accounts->msgInvalidAccount", r);
        // A rate other than 0 or 1 means a conversion, which makes no sense unless the line names
        // the currency it converts from.
        error(rate != 0 && rate != 1 && CurrCol->AsData64() == 0, "accounts->msgInvalidCurrency", r);
        TprmValidateItem::Create(account != 0 && needSub.count(account) != 0 && SubAccountCol->AsData64() == 0,
                                 "%s %d{$t-}", {_("accounts->msgEmptySubAccount"), r}, vkError);
        // The opposite account can demand a sub-account as well. Both accounts share the line's
        // single sub-account cell, so one entry satisfies both checks.
        TprmValidateItem::Create(opposite != 0 && needSub.count(opposite) != 0 && SubAccountCol->AsData64() == 0,
                                 "%s %d{$t-}", {_("accounts->msgEmptySubAccount"), r}, vkError);
        // One amount of the three is enough. Which one is allowed depends on the operation and is
        // checked below.
        error(curDebit == Currency() && curCredit == Currency() && curDebt == Currency(), "accounts->msgEmptyValue", r);
        if (const TAccOperationItem* op = operations.Find(RowOperation(row))) {
            error(op->UseAccDealer() && AccDealerCol->AsData64() == 0, "accounts->msgInvalidAccDelaer", r);
            error(op->UseSubAccount() && SubAccountCol->AsData64() == 0, "accounts->msgInvalidSubAccount", r);
            // A debt operation takes its amount from the debt cell alone. WriteVoucher throws on
            // the same mix, so this check reports it to the user by line first.
            error(op->IsDebt() && (curDebit != Currency() || curCredit != Currency()), "accounts->msgInvalidDebt", r);
            error(!op->AcceptAccOpposite() && opposite != 0, "accounts->msgInvalidUneededAccBenefit", r);
            error(op->RequireAccOpposite() && opposite == 0, "accounts->msgInvalidNeedAccBenefit", r);
            // Direction 1 allows no credit and direction 2 no debit; other values leave both sides
            // open. The base amounts are tested here, which Recompute and Derive keep on the same
            // side as the currency ones for a positive rate.
            error((op->Direction() == 1 && CreditCol->AsCurrency() != Currency()) ||
                      (op->Direction() == 2 && DebitCol->AsCurrency() != Currency()),
                  "accounts->msgInvalidOperation", r);
        } else {
            error(true, "accounts->msgInvalidOperation", r);
        }
        // FDscCols is indexed by descriptor id, and ids without a column leave a null entry. The
        // index is therefore also the key for finding the descriptor's rules.
        for (size_t id = 0; id < FDscCols.size(); ++id) {
            TprmCustomColumn* column = FDscCols[id];
            if (column == nullptr) continue;
            const TvqeDscItem* descriptor = DscList().Find(static_cast<Integer>(id));
            if (descriptor == nullptr) continue;
            const std::string text = column->AsString();
            TprmValidateItem::Create(descriptor->DscNotEmpty && text.empty(), "%s [%d]: %s{$t-}",
                                     {column->Title(), r, _("archives->msgErrorEmpty")}, vkError);
            // The size is an exact length, not a maximum, and 0 turns the check off: with size 4,
            // the text "123" fails. Length is counted in UTF-16 units rather than bytes, so an
            // Arabic letter, two bytes in UTF-8, counts as one.
            TprmValidateItem::Create(
                descriptor->DscSize != 0 && static_cast<Integer>(rtl::Utf16Length(text)) != descriptor->DscSize,
                "%s [%d]: %s{$t-}", {column->Title(), r, _("archives->msgErrorSizeNotMatch")}, vkError);
        }
    }
    // Rows that are all empty would otherwise pass, since the line checks skip them.
    if (!any) TprmValidateItem::Create(true, "%s{$t-}", {_("accounts->msgEmptyVoucher")}, vkError);
}

// ---------------------------------------------------------------- reading

void TApvuItemsGrid::DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) {
    // The header's operation, read before the lines: lines of it leave their cell empty.
    if (const IParamItem* header = vParams ? vParams->ItemOfName("ApvuOperation") : nullptr)
        FAccOperation = prmClasses::ParamAsInteger(header);
    // The transaction is tested before the grid is cleared, so a failure here leaves the rows on
    // screen as they were.
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction == nullptr)
        throw Exception("Cannot read the lines of \"" + Name() + "\": the grid has no transaction");
    // The descriptors of the grid's group. The returned array is indexed by descriptor id, and
    // HasHit marks the ids that belong to the group. With no group, no descriptor columns are
    // joined below.
    std::vector<Integer> descriptors;
    if (FGroup != 0) {
        const TKeyArray items = DscList().EnumDscGroupItems(*transaction, FGroup);
        for (size_t id = 0; id < items.size(); ++id)
            if (items[id].HasHit()) descriptors.push_back(static_cast<Integer>(id));
    }
    // The update scope covers the whole fill. DoCellChanged does nothing while the grid is
    // updating, so setting a debit does not clear the credit read with it.
    const prmGrids::TUpdateScope update(*this);
    Clear();
    TSQLGather gather(TSQLName("ApvuItems"));
    for (const char* field : {"AutmMaster", "AutmNumber", "AutmOperation", "AutmAccount", "AutmAccDealer",
                              "AutmSubAccount", "AutmAccOpposite", "AutmCurDebt", "AutmCurDebit", "AutmCurCredit",
                              "AutmCur", "AutmEqu", "AutmDoc", "AutmNote"})
        gather.RegisterField(TSQLName(field));
    // Accounts is joined three times, for the account, its opposite and the dealer, so the shared
    // names ElmName and ElmCode need an alias each. The reading loop below fetches the values by
    // these aliases, so the two must be changed together.
    const std::pair<const char*, const char*> joined[] = {{"aa.\"ElmName\"", "AccName"},
                                                          {"aa.\"ElmCode\"", "AccCode"},
                                                          {"ab.\"ElmName\"", "AcbName"},
                                                          {"ab.\"ElmCode\"", "AcbCode"},
                                                          {"dd.\"ElmName\"", "DlrName"},
                                                          {"ss.\"ElmName\"", "SbaName"},
                                                          {"ss.\"ElmCode\"", "SbaCode"},
                                                          {"\"Currencies\".\"CurName\"", "CurName"},
                                                          {"\"AccOperations\".\"AcopName\"", "AcopName"}};
    for (const auto& [expression, alias] : joined)
        gather.RegisterField(opExpr(expression), false, TSQLName(std::string(alias)));
    // Left joins keep a line whose opposite account, dealer, sub-account or currency is not set;
    // inner joins would drop it from the voucher.
    gather.RegisterJoin("left join \"Accounts\" aa on aa.\"ElmID\" = \"AutmAccount\"");
    gather.RegisterJoin("left join \"Accounts\" ab on ab.\"ElmID\" = \"AutmAccOpposite\"");
    gather.RegisterJoin("left join \"Accounts\" dd on dd.\"ElmID\" = \"AutmAccDealer\"");
    gather.RegisterJoin("left join \"SubAccounts\" ss on ss.\"ElmID\" = \"AutmSubAccount\"");
    gather.RegisterJoin("left join \"Currencies\" on \"Currencies\".\"CurID\" = \"AutmCur\"");
    gather.RegisterJoin("left join \"AccOperations\" on \"AccOperations\".\"AcopID\" = \"AutmOperation\"");
    // Descriptor ids are the group's own integers, never outside input.
    for (const Integer id : descriptors) {
        // Each descriptor gets its own join, so its value becomes a column of the line instead of
        // an extra row. Descriptor 7 is joined as Dsc7 and gives the fields Dscd7 and Dscd7Text.
        // The join matches on the line number, which is why values have to be stored under the
        // same number as their line.
        const std::string alias = "Dsc" + std::to_string(id);
        gather.RegisterJoin(TSQLText::Trusted(
            "left join \"viewDscData\" " + alias + " on " + alias + ".\"DscdGuid\" = 'ApvuItems' and " + alias +
            ".\"DscdID\" = \"AutmMaster\" and " + alias + ".\"DscdNumber\" = \"AutmNumber\" and " + alias +
            ".\"DscdDescriptor\" = " + std::to_string(id)));
        gather.RegisterField(opExpr(alias + ".\"DscdValue\""), false, TSQLName("Dscd" + std::to_string(id)));
        gather.RegisterField(opExpr(alias + ".\"DscdText\""), false, TSQLName("Dscd" + std::to_string(id) + "Text"));
    }
    gather.FilterCustom("\"AutmMaster\" = ?Master", "and");
    gather.RegisterOrder(TSQLName("AutmMaster"));
    // Stored numbers follow the row order at saving, so sorting by them brings the lines back in
    // that order.
    gather.RegisterOrder(TSQLName("AutmNumber"));
    // The hook gets the gather before the SQL text is made, so that what it adds is still part of
    // the query.
    DoGatherSQL(gather);
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(gather.MakeSelectSQL().str());
    kvFields::WriteAsInt64(command->Param("Master"), vID);
    Integer row = 0;
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        SetActiveRow(row);
        const Integer operation = opInteger(*command, "AutmOperation");
        // GetForceRows makes sure the row exists. The tag records the stored operation even when
        // it equals the header's and the cell below stays empty.
        Columns()->GetForceRows(row)->SetTag(operation);
        ++row;
        const Integer account = opInteger(*command, "AutmAccount");
        AccountCol->SetDataInfo(account, opText(*command, "AccCode"), opText(*command, "AccName"));
        AccOppositeCol->SetDataInfo(opInteger(*command, "AutmAccOpposite"), opText(*command, "AcbCode"),
                                    opText(*command, "AcbName"));
        SubAccountCol->SetDataInfo(opInteger(*command, "AutmSubAccount"), opText(*command, "SbaCode"),
                                   opText(*command, "SbaName"));
        AccDealerCol->SetDataInfo(opInteger(*command, "AutmAccDealer"), opText(*command, "DlrName"));
        CurrCol->SetDataInfo(opInteger(*command, "AutmCur"), opText(*command, "CurName"));
        // The header's operation stays implied: the cell is left empty.
        if (operation != FAccOperation) AccOperationCol->SetDataInfo(operation, opText(*command, "AcopName"));
        CurDebtCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("AutmCurDebt")));
        CurDebitCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("AutmCurDebit")));
        CurCreditCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("AutmCurCredit")));
        EquCol->SetAsDouble(kvFields::ReadAsDouble(command->Field("AutmEqu")));
        DocCol->SetAsString(opText(*command, "AutmDoc"));
        NoteCol->SetAsString(opText(*command, "AutmNote"));
        // The base amounts are not in the query, so they are worked out here, after the currency
        // amounts and the rate are in their cells.
        Recompute();
        ReadDescriptors(*command);
        SubAccountCol->FollowAccount(account);
    }
}

// ---------------------------------------------------------------- writing

void TApvuItemsGrid::DeleteItems(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) {
    // Lines and descriptor values live in two tables, so both are cleared for the document.
    // DscData is filtered by DscdGuid as well, because an id alone does not say which table a
    // value belongs to.
    TvqaDscDBGrid::DeleteItems(vID, vParams);
    // The earlier lines' descriptor values go with them: a save writes them anew.
    std::unique_ptr<TkvcSQLCommand> command = CreateCommand(
        "delete from \"DscData\" where \"DscdGuid\" = 'ApvuItems' and \"DscdID\" = ?ID", "delete the values of");
    kvFields::WriteAsInt64(command->Param("ID"), vID);
    (void)command->Execute(false);
}

// Inserts the non-empty rows afresh, without updating existing ones; the earlier lines are to be
// removed by DeleteItems first. The voucher follows from the same rows in the same transaction.
void TApvuItemsGrid::DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) {
    std::unique_ptr<TkvcSQLCommand> lines = CreateCommand(
        prmSQL::ForInsert("ApvuItems", {"AutmMaster", "AutmNumber", "AutmOperation", "AutmAccount", "AutmAccDealer",
                                        "AutmAccOpposite", "AutmSubAccount", "AutmCur", "AutmEqu", "AutmCurDebt",
                                        "AutmCurDebit", "AutmCurCredit", "AutmDoc", "AutmNote"}),
        "write");
    std::unique_ptr<TkvcSQLCommand> values =
        CreateCommand(prmSQL::ForInsert("DscData", {"DscdGuid", "DscdID", "DscdNumber", "DscdDescriptor", "DscdValue"}),
                      "write the values of");
    // Both statements are prepared once and run again for each row. The document id is bound to
    // the line statement once, before the loop, and the other parameters are set per row.
    lines->Prepare();
    values->Prepare();
    kvFields::WriteAsInt64(lines->Param("AutmMaster"), vID);
    // Counts written lines, not grid rows: with rows 0 and 2 filled and row 1 empty, the numbers
    // are 0 and 1. It goes up only after the descriptor values are posted, so that a line and its
    // values share one number.
    Integer number = 0;
    for (Integer row = 0; row < RowCount(); ++row) {
        if (RowIsEmpty(row)) continue;
        SetActiveRow(row);
        kvFields::WriteAsInteger(lines->Param("AutmNumber"), number);
        // The effective operation is stored, so a line that takes the header's is saved with that
        // id. On reading, an id equal to the header's leaves the cell empty again. If the header
        // changes before saving, the empty cells follow it, and lines with their own operation do
        // not.
        kvFields::WriteAsForeign(lines->Param("AutmOperation"), RowOperation(row));
        kvFields::WriteAsForeign(lines->Param("AutmAccount"), static_cast<Integer>(AccountCol->AsData64()));
        kvFields::WriteAsForeign(lines->Param("AutmAccDealer"), static_cast<Integer>(AccDealerCol->AsData64()));
        kvFields::WriteAsForeign(lines->Param("AutmAccOpposite"), static_cast<Integer>(AccOppositeCol->AsData64()));
        kvFields::WriteAsForeign(lines->Param("AutmSubAccount"), static_cast<Integer>(SubAccountCol->AsData64()));
        kvFields::WriteAsForeign(lines->Param("AutmCur"), static_cast<Integer>(CurrCol->AsData64()));
        kvFields::WriteAsDouble(lines->Param("AutmEqu"), EquCol->AsDouble());
        kvFields::WriteAsCurrency(lines->Param("AutmCurDebt"), CurDebtCol->AsCurrency());
        kvFields::WriteAsCurrency(lines->Param("AutmCurDebit"), CurDebitCol->AsCurrency());
        kvFields::WriteAsCurrency(lines->Param("AutmCurCredit"), CurCreditCol->AsCurrency());
        kvFields::WriteAsString(lines->Param("AutmDoc"), DocCol->AsString());
        kvFields::WriteAsString(lines->Param("AutmNote"), NoteCol->AsString());
        (void)lines->Execute(false);
        kvFields::WriteAsString(values->Param("DscdGuid"), "ApvuItems");
        kvFields::WriteAsInt64(values->Param("DscdID"), vID);
        PostDescriptors(*values, number);
        ++number;
    }
    WriteVoucher(vID, vParams);
}

// Builds the accounting voucher from the grid's rows and the header values, then writes it. The
// amounts come from the cells and not from the stored lines, so the grid must still hold what was
// just saved.
void TApvuItemsGrid::WriteVoucher(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) {
    TAccAgent& agent = opNeedAgent();
    const std::shared_ptr<IMiscParams> params = Context(vParams);
    const auto integer = [&](const char* vName) { return prmClasses::ParamAsInteger(params->ItemOfName(vName)); };
    const auto text = [&](const char* vName) { return prmClasses::ParamAsString(params->ItemOfName(vName)); };
    // The grid's own document kind comes first; the header parameter is used when the grid has
    // none.
    const Integer muniment = MunItem() != nullptr ? MunItem()->ID() : integer("Muniment");
    TVouWriter writer;
    writer.SetRefID(vID);
    writer.SetMuniment(muniment);
    // The voucher header names no account, sub-account or dealer, since the lines pass their own
    // to WriteBands. For the same reason it stands in base currency at rate 1.
    writer.SetAccount(0);
    writer.SetJournal(prmClasses::ParamAsInt64(params->ItemOfName("Journal")));
    writer.SetDate(prmClasses::ParamAsDateTime(params->ItemOfName("ApvuDate")));
    writer.SetCur(agent.BaseCur().ID);
    writer.SetEqu(1);
    writer.SetDoc(text("ApvuDoc"));
    writer.SetNote(text("ApvuNote"));
    writer.SetBranch(integer("ApvuBranch"));
    writer.SetSubAccount(0);
    writer.SetAccDealer(0);
    TAccOperations& operations = Operations();
    Integer number = 0;
    for (Integer row = 0; row < RowCount(); ++row) {
        if (RowIsEmpty(row)) continue;
        SetActiveRow(row);
        const Integer line = number++;
        const TAccOperationItem* op = operations.Find(RowOperation(row));
        // A line without a known operation adds nothing to the voucher, as it is the operation
        // that writes the bands. The checks report such a line as an error.
        if (op == nullptr) continue;
        const Currency curDebt = CurDebtCol->AsCurrency();
        const Currency curDebit = CurDebitCol->AsCurrency();
        const Currency curCredit = CurCreditCol->AsCurrency();
        Currency amount;
        // The operation decides which cell holds the amount, and a value in the wrong one stops
        // the save instead of being dropped. Outside debt operations the two sides become one
        // signed amount: a debit of 250 gives 250 and a credit of 250 gives -250.
        if (op->IsDebt()) {
            if (curDebit != Currency() || curCredit != Currency()) throw Exception("It is Debt operation");
            amount = curDebt;
        } else {
            if (curDebt != Currency()) throw Exception("It is not a Debt operation");
            amount = curDebit - curCredit;
        }
        Integer cur = static_cast<Integer>(CurrCol->AsData64());
        double equ = EquCol->AsDouble();
        // A line in a named currency with rate 0 is posted at 1, as Recompute shows it. A line
        // without a currency is posted in base currency at 1, whatever its rate cell says.
        if (cur != 0) {
            if (equ == 0) equ = 1;
        } else {
            cur = agent.BaseCur().ID;
            equ = 1;
        }
        op->WriteBands(writer, static_cast<Integer>(AccountCol->AsData64()),
                       static_cast<Integer>(AccOppositeCol->AsData64()), static_cast<Integer>(AccDealerCol->AsData64()),
                       static_cast<Integer>(SubAccountCol->AsData64()), cur, equ, amount, DocCol->AsString(),
                       NoteCol->AsString(), CollectDescriptors(line));
    }
    // The voucher is looked up by the same document kind and reference id that were given to the
    // writer above. The two must agree, or the look-up would not concern the voucher being
    // written.
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction == nullptr) throw Exception("Cannot write the voucher of \"" + Name() + "\": no transaction");
    (void)writer.Write(*transaction, vqaClasses::VouExistsID(*transaction, muniment, vID));
}

// ================================================================ TAcopItemsGrid

TAcopItemsGrid::TAcopItemsGrid() = default;

// Binds the grid to the template lines of an operation. As in the voucher grid, the column
// pointers set here must exist before rows are read, edited or written.
void TAcopItemsGrid::DoInitDBInfo() {
    TvqaDBGrid::DoInitDBInfo();
    SetTableName("AcopItems");
    SetIDFld("AcptmMaster");
    AccountCol = CreateDBColumn<TvqaAccountCol>("AcopItems", "AcptmAccount", 140);
    AccBenefitCol = CreateDBColumn<TvqaAccountCol>("AcopItems", "AcptmAccBenefit", 140);
    RateCol = CreateDBColumn<TprmDBCurrencyColumn>("AcopItems", "AcptmRate", 40);
    ValueCol = CreateDBColumn<TprmDBCurrencyColumn>("AcopItems", "AcptmValue", 40);
    IsPrintedCol = CreateDBColumn<TprmDBBooleanColumn>("AcopItems", "AcptmIsPrinted", 40);
    AccUseLocalCol = CreateDBColumn<TprmDBBooleanColumn>("AcopItems", "AcptmAccUseLocal", 80);
    AcbUseLocalCol = CreateDBColumn<TprmDBBooleanColumn>("AcopItems", "AcptmAcbUseLocal", 80);
    const std::pair<TprmCustomColumn*, const char*> titles[] = {{AccountCol, "الحساب"},
                                                                {AccBenefitCol, "الحساب المقابل"},
                                                                {RateCol, "النسبة المئوية"},
                                                                {ValueCol, "القيمة"},
                                                                {IsPrintedCol, "طباعة"},
                                                                {AccUseLocalCol, "الحساب بالمحلي"},
                                                                {AcbUseLocalCol, "المقابل بالمحلي"}};
    for (const auto& [column, title] : titles)
        column->SetTitle(_(title));
}

void TAcopItemsGrid::DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) {
    TvqaDBGrid::DoCellChanged(Column, Cell);
    // Reading sets both the percentage and the amount of a row, so the rule below must not act
    // while the grid is updating.
    if (Column == nullptr || IsUpdating()) return;
    const Integer active = ActiveRow();
    const Integer row = Cell != nullptr ? Cell->Row() : active;
    // The rule changes cells of the active row, so the changed row is made active for it and the
    // former one is restored at the end.
    if (row != active) SetActiveRow(row);
    // A template line has a percentage or a fixed amount, not both.
    if (Column == RateCol)
        ValueCol->SetAsCurrency(Currency());
    else if (Column == ValueCol)
        RateCol->SetAsCurrency(Currency());
    if (row != active) SetActiveRow(active);
}

void TAcopItemsGrid::DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction == nullptr)
        throw Exception("Cannot read the lines of \"" + Name() + "\": the grid has no transaction");
    // The scope lasts until the rows are filled. Without it, setting the value cell after the rate
    // cell could clear the rate just read.
    const prmGrids::TUpdateScope update(*this);
    Clear();
    // Accounts is joined once for each of the two accounts, and the left joins keep a template
    // line that lacks one of them. Sorting by number restores the order in which the lines were
    // saved.
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
        "select \"AcptmAccount\", \"AcptmAccBenefit\", \"AcptmRate\", \"AcptmValue\", \"AcptmIsPrinted\", "
        "\"AcptmAccUseLocal\", \"AcptmAcbUseLocal\", a.\"ElmName\" as \"AccName\", a.\"ElmCode\" as \"AccCode\", "
        "b.\"ElmName\" as \"AcbName\", b.\"ElmCode\" as \"AcbCode\" from \"AcopItems\" "
        "left join \"Accounts\" a on a.\"ElmID\" = \"AcptmAccount\" "
        "left join \"Accounts\" b on b.\"ElmID\" = \"AcptmAccBenefit\" "
        "where \"AcptmMaster\" = ?Master order by \"AcptmMaster\", \"AcptmNumber\"");
    kvFields::WriteAsInt64(command->Param("Master"), vID);
    Integer row = 0;
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        SetActiveRow(row++);
        AccountCol->SetDataInfo(opInteger(*command, "AcptmAccount"), opText(*command, "AccCode"),
                                opText(*command, "AccName"));
        AccBenefitCol->SetDataInfo(opInteger(*command, "AcptmAccBenefit"), opText(*command, "AcbCode"),
                                   opText(*command, "AcbName"));
        RateCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("AcptmRate")));
        ValueCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("AcptmValue")));
        IsPrintedCol->SetAsBoolean(kvFields::ReadAsBoolean(command->Field("AcptmIsPrinted")));
        AccUseLocalCol->SetAsBoolean(kvFields::ReadAsBoolean(command->Field("AcptmAccUseLocal")));
        AcbUseLocalCol->SetAsBoolean(kvFields::ReadAsBoolean(command->Field("AcptmAcbUseLocal")));
    }
}

void TAcopItemsGrid::DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    std::unique_ptr<TkvcSQLCommand> command = CreateCommand(
        prmSQL::ForInsert("AcopItems", {"AcptmMaster", "AcptmNumber", "AcptmAccount", "AcptmAccBenefit", "AcptmRate",
                                        "AcptmValue", "AcptmIsPrinted", "AcptmAccUseLocal", "AcptmAcbUseLocal"}),
        "write");
    command->Prepare();
    kvFields::WriteAsInt64(command->Param("AcptmMaster"), vID);
    // Empty rows are left out and take no number, so the stored lines are numbered 0, 1, 2 without
    // gaps. The master id is bound once and holds for the inserts below.
    Integer number = 0;
    for (Integer row = 0; row < RowCount(); ++row) {
        if (Columns()->GetIsEmpty(row)) continue;
        SetActiveRow(row);
        kvFields::WriteAsInteger(command->Param("AcptmNumber"), number++);
        kvFields::WriteAsForeign(command->Param("AcptmAccount"), static_cast<Integer>(AccountCol->AsData64()));
        kvFields::WriteAsForeign(command->Param("AcptmAccBenefit"), static_cast<Integer>(AccBenefitCol->AsData64()));
        kvFields::WriteAsCurrency(command->Param("AcptmRate"), RateCol->AsCurrency());
        kvFields::WriteAsCurrency(command->Param("AcptmValue"), ValueCol->AsCurrency());
        kvFields::WriteAsBoolean(command->Param("AcptmIsPrinted"), IsPrintedCol->AsBoolean());
        kvFields::WriteAsBoolean(command->Param("AcptmAccUseLocal"), AccUseLocalCol->AsBoolean());
        kvFields::WriteAsBoolean(command->Param("AcptmAcbUseLocal"), AcbUseLocalCol->AsBoolean());
        (void)command->Execute(false);
    }
}

// ================================================================ TAcopPaymentsGrid

TAcopPaymentsGrid::TAcopPaymentsGrid() {
    // The grid only shows payments, so it is read-only as a whole, and clicks select rows rather
    // than cells.
    SetSolid(true);
    SetRowSelect(true);
    SetReadOnly(true);
}

void TAcopPaymentsGrid::CreateColumns() {
    TvqaGrid::CreateColumns();
    // The column type T is deduced from the member pointer passed in, so the pointer's declared
    // type decides which kind of column is created. The lambda also stores the result in that
    // member.
    const auto make = [this]<typename T>(T*& vColumn, const char* vName, const char* vTitle, Integer vWidth) {
        vColumn = TprmCustomColumn::AutoCreate<T>(this, vName, _(vTitle), vWidth, "");
        vColumn->SetReadOnly(true);
    };
    make(AccountCol, "AppyAccount", "الحساب", 240);
    make(AccDealerCol, "AppyAccDealer", "المندوب", 100);
    make(SubAccountCol, "AppySubAccount", "الثانوي", 100);
    make(OperationCol, "AppyOperation", "العمليه", 160);
    make(CurCol, "AppyCur", "العمله", 100);
    make(ValueCol, "AppyValue", "القيمه", 100);
    make(DocCol, "AppyDoc", "الوثيقه", 100);
    make(NoteCol, "AppyNote", "ملاحظات", 60);
    make(UserCol, "AppyUser", "المستخدم", 60);
}

// Shows the payments of one date, highest id first. A document kind of 0 means no restriction by
// kind. The old rows are cleared before the transaction is tested, so without a session the grid
// ends up empty and no exception is thrown.
void TAcopPaymentsGrid::ReadData(TDateTime vDate, Integer vMuniment) {
    const prmGrids::TUpdateScope update(*this);
    Clear();
    TkvcSQLTransaction* transaction = vqeDBCtrls::SessionTransaction();
    if (transaction == nullptr) return;
    const TvqeSession* session = vqeSession();
    const TUserItem* user = session != nullptr ? session->GetLoginUser() : nullptr;
    // Without a login user there is no limit to apply, so the query is then not narrowed by user.
    const bool limited = user != nullptr && user->ShowLimited;
    std::string sql = "select \"AppyID\", \"AppyJournal\", \"AppyAccount\", \"AppyOperation\", \"AppySubAccount\", "
                      "\"AppyAccDealer\", \"AppyValue\", \"AppyCur\", \"AppyEqu\", \"AppyDoc\", \"AppyNote\", "
                      "aa.\"ElmCode\" as \"AccCode\", aa.\"ElmName\" as \"AccName\", dd.\"ElmName\" as \"DlrName\", "
                      "ss.\"ElmName\" as \"SbaName\", uu.\"ElmName\" as \"UsrName\", cc.\"CurName\", "
                      "\"AccOperations\".\"AcopName\" from \"AcopPayments\" "
                      "left join \"Accounts\" aa on aa.\"ElmID\" = \"AppyAccount\" "
                      "left join \"Accounts\" dd on dd.\"ElmID\" = \"AppyAccDealer\" "
                      "left join \"SubAccounts\" ss on ss.\"ElmID\" = \"AppySubAccount\" "
                      "left join \"Currencies\" cc on cc.\"CurID\" = \"AppyCur\" "
                      "left join \"AccOperations\" on \"AccOperations\".\"AcopID\" = \"AppyOperation\" ";
    // A user limited to his own work sees only the payments of his sessions.
    sql += limited ? "inner join \"Sessions\" on \"SesID\" = \"AppySession\" and \"SesUser\" = ?User "
                   : "left join \"Sessions\" on \"SesID\" = \"AppySession\" ";
    // Users is joined through the session, so SesUser must already be available from the join
    // chosen above.
    sql += "left join \"Users\" uu on uu.\"ElmID\" = \"SesUser\" where \"AppyDate\" = ?Date";
    if (vMuniment != 0) sql += " and \"AppyMuniment\" = ?Muniment";
    sql += " order by \"AppyDate\" desc, \"AppyID\" desc";
    prmDBSQLHelper::Reading(*transaction, [&] {
        // The query text has the Muniment and User parameters only under certain conditions. The
        // bindings below repeat those conditions exactly; a change to one has to be made to the
        // other.
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(sql);
        kvFields::WriteAsDateTime(command->Param("Date"), vDate);
        if (vMuniment != 0) kvFields::WriteAsInteger(command->Param("Muniment"), vMuniment);
        if (limited) kvFields::WriteAsInt64(command->Param("User"), user->ID);
        Integer row = 0;
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next(), ++row) {
            SetActiveRow(row);
            TprmRow* rowObject = Columns()->GetForceRows(row);
            // The row carries two ids that no column shows: the payment in its tag and the journal
            // in its number. CurrID and CurrJur read them back from there.
            rowObject->SetTag(kvFields::ReadAsInt64(command->Field("AppyID")));
            rowObject->SetNumber(static_cast<Integer>(kvFields::ReadAsInt64(command->Field("AppyJournal"))));
            AccountCol->SetDataInfo(opInteger(*command, "AppyAccount"),
                                    prmStrings::MergeCode(opText(*command, "AccName"), opText(*command, "AccCode")));
            OperationCol->SetDataInfo(opInteger(*command, "AppyOperation"), opText(*command, "AcopName"));
            SubAccountCol->SetDataInfo(opInteger(*command, "AppySubAccount"), opText(*command, "SbaName"));
            AccDealerCol->SetDataInfo(opInteger(*command, "AppyAccDealer"), opText(*command, "DlrName"));
            CurCol->SetAsString(opText(*command, "CurName"));
            UserCol->SetAsString(opText(*command, "UsrName"));
            ValueCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("AppyValue")));
            DocCol->SetAsString(opText(*command, "AppyDoc"));
            NoteCol->SetAsString(opText(*command, "AppyNote"));
        }
    });
    // The cursor keeps its position if that row still exists after reloading, and otherwise goes
    // to the first row. An empty grid is left alone.
    if (RowCount() > 0 && (CurRow() < 0 || CurRow() >= RowCount())) SetCurRow(0);
}

// The payment id under the cursor, from the tag set by ReadData; 0 when the cursor is on no row.
Int64 TAcopPaymentsGrid::CurrID() const {
    const Integer row = CurRow();
    if (row < 0 || row >= RowCount()) return 0;
    const TprmRow* object = Columns()->GetRows(row);
    return object != nullptr ? object->Tag() : 0;
}

// The journal id under the cursor, from the row number set by ReadData; 0 when the cursor is on no
// row.
Int64 TAcopPaymentsGrid::CurrJur() const {
    const Integer row = CurRow();
    if (row < 0 || row >= RowCount()) return 0;
    const TprmRow* object = Columns()->GetRows(row);
    return object != nullptr ? object->Number() : 0;
}

// Totals the shown payments by operation in an array indexed by operation id. Two payments of 100
// and 50 under operation 3 mark entry 3 as hit, add 2 to its Data and 150 to its value. Operations
// without a payment keep an unmarked entry.
TDataKeyArray TAcopPaymentsGrid::BuildOpArray() {
    TDataKeyArray result;
    Integer largest = 0;
    if (TkvcSQLTransaction* transaction = vqeDBCtrls::SessionTransaction()) {
        // The largest id in the table sets the array's size, so callers can index it with an
        // operation that has no payments. The coalesce gives 0 for an empty table, where max alone
        // is null.
        std::unique_ptr<TkvcSQLCommand> command =
            transaction->CreateCommand("select coalesce(max(\"AcopID\"), 0) from \"AccOperations\"");
        if (command->Execute(true) && !command->Done()) largest = kvFields::ReadAsInteger(command->Fields()->Items(0));
    }
    // The rows are scanned too, since the table's maximum can be missing or lower than an id shown
    // in the grid. This keeps the indexing below within the array.
    for (Integer row = 0; row < RowCount(); ++row)
        largest = std::max(largest, static_cast<Integer>(opRowData(*OperationCol, row)));
    // One more than the largest id, because ids are used as indexes: a largest id of 12 needs 13
    // entries. Entry 0 is not filled, as payments without an operation are skipped.
    result.resize(static_cast<size_t>(largest) + 1);
    for (Integer row = 0; row < RowCount(); ++row) {
        const Int64 operation = opRowData(*OperationCol, row);
        if (operation <= 0) continue;
        TDataKeyArrayRec& item = result[static_cast<size_t>(operation)];
        item.Hit = 1;
        item.Data += 1;
        item.IncValue(ValueCol->ReadRowValue<Currency>(row));
    }
    return result;
}

void TAcopPaymentsGrid::DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) {
    TvqaGrid::DoIndicatorClick(Row, RowObject, Point);
    // The row is checked before its cell is read, so a click outside the rows ends here. Otherwise
    // the card of the payment's operation opens, if it has one.
    if (Row < 0 || Row >= RowCount()) return;
    const Int64 operation = opRowData(*OperationCol, Row);
    if (operation != 0) (void)prmEngines::SeedList()->Execute(OperationsCardSeed, {"ID"}, {TValue::From(operation)});
}

// ================================================================ TauoGrid

TauoGrid::TauoGrid() {
    SetSolid(true);
}

// The table name serves to describe the columns; the rows themselves come from the Users table and
// the session's options. The user column is read-only because the rows stand for existing users.
void TauoGrid::DoInitDBInfo() {
    TvqaDBGrid::DoInitDBInfo();
    SetTableName("viewUsrOptions");
    SetIDFld("RegData");
    UserCol = CreateDBColumn<TprmDBDataColumn>("viewUsrOptions", "RegData", 180);
    UserCol->SetReadOnly(true);
    AccCashCol = CreateDBColumn<TvqaAccountCol>("viewUsrOptions", "UoptAccCash", 160);
    CurrencyCol = CreateDBColumn<TvqaCurrencyCol>("viewUsrOptions", "UoptCurrency", 160);
    UserCol->SetTitle(_("المستخدم"));
    AccCashCol->SetTitle(_("الصندوق"));
    CurrencyCol->SetTitle(_("العملة"));
}

void TauoGrid::LoadData() {
    // The options belong to no single document, so -1 fills the id argument, which the reading and
    // writing methods of this grid ignore.
    ReadGrid(-1, prmClasses::MakeParams());
}

void TauoGrid::SaveData() {
    WriteGrid(-1, prmClasses::MakeParams());
}

void TauoGrid::DoReadGrid(Int64 /*vID*/, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    TkvcSQLTransaction* transaction = GetTransaction();
    TvqeSession* session = vqeSession();
    if (transaction == nullptr || session == nullptr)
        throw Exception("Cannot read the users' options: no session is open");
    // Names are loaded into maps up front, so filling the grid takes no query per user. The user
    // map is ordered by id, and so are the rows.
    std::map<Integer, std::string> users;
    std::map<Integer, std::pair<std::string, std::string>> accounts;
    {
        // Categories share the Users table with real users and are left out. The coalesce matters
        // because a null flag would otherwise exclude the user as well.
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
            "select \"ElmID\", \"ElmName\" from \"Users\" where not coalesce(\"UsrIsCategory\", false)");
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next())
            users[opInteger(*command, "ElmID")] = opText(*command, "ElmName");
        command = transaction->CreateCommand("select \"ElmID\", \"ElmCode\", \"ElmName\" from \"Accounts\"");
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next())
            accounts[opInteger(*command, "ElmID")] = {opText(*command, "ElmCode"), opText(*command, "ElmName")};
    }
    if (CurArr.empty())
        if (TAccAgent* agent = opAgent()) agent->InitCurrencies(CurArr);
    const prmGrids::TUpdateScope update(*this);
    Clear();
    Integer row = 0;
    for (const auto& [user, name] : users) {
        SetActiveRow(row);
        // The tag holds the user id, and DoWriteGrid relies on it to know whose options a row
        // carries.
        Columns()->GetForceRows(row)->SetTag(user);
        ++row;
        UserCol->SetDataInfo(user, name);
        const Integer cash = session->UserOptions().GetUserAsInteger(user, AccCashOption);
        // An account id that no longer has a match is shown as its number, and the cell keeps the
        // id. With option 57 and no account 57, the cell shows "57" and saving writes 57 back
        // instead of losing it. A 0 leaves the cell empty.
        if (const auto found = accounts.find(cash); found != accounts.end())
            AccCashCol->SetDataInfo(cash, found->second.first, found->second.second);
        else if (cash != 0)
            AccCashCol->SetDataInfo(cash, std::to_string(cash));
        const Integer currency = session->UserOptions().GetUserAsInteger(user, CurrencyOption);
        // CurArr is indexed by currency id, so the id must lie from 1 to Count() - 1 before it is
        // used. An id outside that range is shown as its number, as with the accounts.
        if (currency > 0 && currency < CurArr.Count())
            CurrencyCol->SetDataInfo(currency, CurArr[static_cast<size_t>(currency)].Name);
        else if (currency != 0)
            CurrencyCol->SetDataInfo(currency, std::to_string(currency));
    }
}

// Writes both options of every listed user through the session, whether or not they were changed.
// A cell without a choice is written as 0, which reading shows as an empty cell.
void TauoGrid::DoWriteGrid(Int64 /*vID*/, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    TvqeSession* session = vqeSession();
    if (session == nullptr) throw Exception("Cannot write the users' options: no session is open");
    for (Integer row = 0; row < RowCount(); ++row) {
        const TprmRow* object = Columns()->GetRows(row);
        const Int64 user = object != nullptr ? object->Tag() : 0;
        // A row without a user id in its tag was not filled by DoReadGrid, so there is no one to
        // store its options for.
        if (user == 0) continue;
        SetActiveRow(row);
        session->UserOptions().SetUserAsInteger(static_cast<Integer>(user), AccCashOption,
                                                static_cast<Integer>(AccCashCol->AsData64()));
        session->UserOptions().SetUserAsInteger(static_cast<Integer>(user), CurrencyOption,
                                                static_cast<Integer>(CurrencyCol->AsData64()));
    }
}
