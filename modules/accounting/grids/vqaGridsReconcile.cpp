// The reconciliation records grid and the settlement lines grids.

#include "modules/accounting/grids/vqaGridsReconcile.h"

#include "modules/accounting/dialogs/EditAccProc.h"
#include "modules/accounting/agent/vqaClassesBalances.h"
#include "modules/accounting/kinds/vqaClassesLookups.h"

#include "core/screens/vqeDBCtrls.h"
#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmMoneyRate.h"
#include "framework/objects/prmStrings.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlFormat.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

using prmLangs::_;

namespace {

// Passed to SetTableName and to each CreateDBColumn call. The select of DoReadGrid and the insert
// of DoWriteGrid spell the table out in their SQL text, so a renamed table has to be changed in
// those two places as well.
constexpr const char* cAcrtmTable = "AcrcItems";

// While it lives the grid's own writes run no cell rule.
struct TAcrcLock {
    // Remembers the flag's earlier value and puts that back at the end, instead of clearing it. A
    // lock taken while another is alive therefore leaves the flag set when the inner one ends, and
    // the outer one still covers the rest of its scope.
    explicit TAcrcLock(bool& vFlag) : Flag(vFlag), Was(vFlag) { Flag = true; }
    ~TAcrcLock() { Flag = Was; }
    TAcrcLock(const TAcrcLock&) = delete;
    TAcrcLock& operator=(const TAcrcLock&) = delete;
    bool& Flag;
    bool Was;
};

// One transaction of a command: started here, rolled back when it ends
// without Commit (an error on the way).
class TAcpsTransaction {
public:
    // The transaction is held by reference and must outlive this object. Starting it in the
    // constructor ties the rollback to the scope: whatever leaves the block without reaching
    // Commit undoes the work.
    explicit TAcpsTransaction(TkvcSQLTransaction& vTransaction) : FTransaction(vTransaction) { FTransaction.Start(); }
    ~TAcpsTransaction() {
        // Rolls back only while the transaction is still active, so one that has already ended on
        // an error is not rolled back a second time from a destructor.
        if (!FDone && FTransaction.Active()) FTransaction.Rollback();
    }
    TAcpsTransaction(const TAcpsTransaction&) = delete;
    TAcpsTransaction& operator=(const TAcpsTransaction&) = delete;
    void Commit() {
        FTransaction.Commit();
        // Set after the commit has returned. If the commit itself throws, the flag stays false and
        // the destructor rolls back what is still active.
        FDone = true;
    }

private:
    TkvcSQLTransaction& FTransaction;
    bool FDone = false;
};

std::string acrcText(TkvcSQLCommand& vCommand, const char* vField) {
    return kvFields::ReadAsString(vCommand.Field(vField));
}

Integer acrcInt(TkvcSQLCommand& vCommand, const char* vField) {
    return kvFields::ReadAsInteger(vCommand.Field(vField));
}

// A title of a settlement column in the client's language.
template <class T> T* acrcColumn(TprmDBGrid& vGrid, T* vColumn, const char* vTitle, bool vReadOnly) {
    // The title is passed through the translation look-up here, so callers give the untranslated
    // text. The typed column is returned so that creation, title and read-only state fit into one
    // assignment in DoInitDBInfo.
    vColumn->SetTitle(_(vTitle));
    vColumn->SetReadOnly(vReadOnly);
    (void)vGrid;
    return vColumn;
}

// The array is indexed by id: the name of id 7 stands at position 7. An id of 0, a negative one or
// one past the end gives an empty name instead of reading outside the array.
std::string acrcName(const TKeyArray& vNames, Integer vID) {
    return vID > 0 && static_cast<size_t>(vID) < vNames.size() ? vNames[static_cast<size_t>(vID)].Name
                                                                : std::string();
}

// The id a data cell of the row holds; 0 for none.
Int64 acrcData(const TprmCustomColumn* vColumn, Integer vRow) {
    // Reads the given row's cell directly and leaves the active row alone, which suits the checks
    // and clicks that must not move it. A missing column or a row without a cell counts as no id.
    const TprmGridCell* cell = vColumn != nullptr ? vColumn->GetCells(vRow) : nullptr;
    return cell != nullptr ? cell->GetAsData64() : 0;
}

const IParamItem* acrcParam(const std::shared_ptr<IMiscParams>& vParams, const char* vName) {
    // Gives nullptr both for absent parameters and for an unknown name. WriteVoucher hands the
    // result straight to the ParamAs functions of prmClasses.
    return vParams ? vParams->ItemOfName(vName) : nullptr;
}

// A line's base amount, read as a double, as money the way the voucher writer
// rounds it: the decimal the double's shortest text states, halves to even
// (375.00225 is 375.0022, where the double rounds up).
Currency acrcBaseMoney(double vBase) {
    // Raw 10000 is one unit at four decimals, so multiplying it by the base amount gives that
    // amount rounded by the shared money rule and keeps one rounding routine for grid and voucher.
    return prmMoneyRate::TimesRate(Currency::FromRaw(10000), vBase);
}

} // namespace

namespace vqaGridsReconcile {

// Gives the rate that leads from the rounded amounts back to the base amount. With a base debit of
// 100 and a typed rate of 3 the converted debit is 33.3333; 100 / 33.3333 gives 3.000003, and that
// rate brings 33.3333 back to 100.0000, where a plain 3 would bring 99.9999.
double CarryRate(double vLocalDebit, double vLocalCredit, Currency vToDebit, Currency vToCredit, double vKeep) {
    const Currency converted = vToDebit - vToCredit;
    // Debit and credit that cancel out, or are both zero, leave nothing to divide by, so the
    // caller's rate is kept.
    if (converted == Currency()) return vKeep;
    return (vLocalDebit - vLocalCredit) / converted.ToDouble();
}

} // namespace vqaGridsReconcile

// ============================================================================
// TvqaAccProcsGrid
// ============================================================================

TvqaAccProcsGrid::TvqaAccProcsGrid() {
    SetSolid(true);
    SetRowSelect(true);
}

TvqaAccProcsGrid::~TvqaAccProcsGrid() = default;

// Builds the columns and then loads them. The column pointers set here are what ReadData and
// DeleteSelected test to see whether the grid is ready.
void TvqaAccProcsGrid::CreateColumns() {
    TvqaGrid::CreateColumns();
    // The pointer argument is null and is not read; it only lets the compiler deduce the column
    // class, so that one lambda can create columns of several types.
    const auto make = [this]<class T>(T*, const char* vName, const char* vTitle, Integer vWidth) {
        return TprmCustomColumn::AutoCreate<T>(this, vName, _(vTitle), vWidth, "");
    };
    CheckedCol = make(static_cast<TprmSelectColumn*>(nullptr), "Checked", "تحديد", 60);
    AccountCol = make(static_cast<TprmDataColumn*>(nullptr), "AcpsAccount", "الحساب", 160);
    BranchCol = make(static_cast<TprmDataColumn*>(nullptr), "AcpsBranch", "الفرع", 80);
    CurCol = make(static_cast<TprmDataColumn*>(nullptr), "AcpsCur", "العمله", 80);
    DateCol = make(static_cast<TprmDateColumn*>(nullptr), "AcpsDate", "التاريخ", 100);
    DocCol = make(static_cast<TprmStringColumn*>(nullptr), "AcpsDoc", "الوثيقه", 80);
    NoteCol = make(static_cast<TprmStringColumn*>(nullptr), "AcpsNote", "ملاحظات", 200);
    DebitCol = make(static_cast<TprmCurrencyColumn*>(nullptr), "AcpsDebit", "مدين", 80);
    CreditCol = make(static_cast<TprmCurrencyColumn*>(nullptr), "AcpsCredit", "دائن", 80);
    BalanceCol = make(static_cast<TprmCurrencyColumn*>(nullptr), "AcpsBalance", "رصيد", 80);
    // Read-only but for the ticks, which a select column keeps.
    SetReadOnly(true);
    // Has to come after the columns exist, since ReadData returns at once without them. A filter
    // or account set earlier is picked up by this first load.
    ReadData();
}

// Reloads the whole list from the database under the current name filter and account. It is the
// one way the rows are filled: the setters, the deletion and the edit dialogs come back here
// instead of patching rows.
void TvqaAccProcsGrid::ReadData() {
    // The setters may run before CreateColumns. They then just keep their value.
    if (AccountCol == nullptr) return;
    const prmGrids::TUpdateScope update(*this);
    // Clearing comes before the session checks, so without a session or transaction the grid is
    // left empty instead of showing rows of an earlier load.
    Clear();
    TkvcSQLTransaction* transaction = vqeDBCtrls::SessionTransaction();
    TvqeSession* session = vqeSession();
    if (transaction == nullptr || session == nullptr) return;
    TvqaGather gather("AccProcs");
    gather.RegisterField(std::vector<TSQLName>{"AcpsID", "AcpsAccount", "AcpsBranch", "AcpsCur", "AcpsDate", "AcpsDoc",
                                               "AcpsNote", "AcpsDebit", "AcpsCredit", "CurName"});
    gather.RegisterField("aa.\"ElmName\" \"AccName\"");
    gather.RegisterField("aa.\"ElmCode\" \"AccCode\"");
    gather.RegisterField("bb.\"ElmName\" \"BrnName\"");
    // Left joins keep a record in the list even when its currency, account or branch is not found;
    // the name is then simply missing.
    gather.RegisterJoin("left join \"Currencies\" on \"CurID\" = \"AcpsCur\"");
    gather.RegisterJoin("left join \"Accounts\" aa on aa.\"ElmID\" = \"AcpsAccount\"");
    gather.RegisterJoin("left join \"Branches\" bb on bb.\"ElmID\" = \"AcpsBranch\"");
    // The typed text is a bound value, never SQL.
    if (!FFilterName.empty())
        gather.FilterCustom(TSQLText("aa.\"ElmName\" like ") + gather.BindText("%" + FFilterName + "%"));
    if (FAccount != 0) gather.FilterCustom(TSQLText("\"AcpsAccount\" = ") + prmSQL::SQLNumber(Int64{FAccount}));
    // Limits the list by the department of the account, as the session filters it. It works on the
    // alias aa, so the Accounts join must keep that name.
    session->FilterDepartments(gather, "aa.\"ElmDepartment\"");
    gather.RegisterOrder(TSQLName("AcpsAccount"));
    gather.RegisterOrder(TSQLName("AcpsDate"), true);
    // The id settles the order of records that share an account and a date, so that repeated loads
    // show them in the same sequence.
    gather.RegisterOrder(TSQLName("AcpsID"), true);
    prmDBSQLHelper::Reading(*transaction, [&] {
        std::unique_ptr<TkvcSQLCommand> command = gather.CreateCommand(*transaction);
        Integer row = 0;
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next(), ++row) {
            SetActiveRow(row);
            // The record's id is kept in the row's tag, not in a column. EditSelected and
            // DeleteSelected take it from there, so a row loaded without its tag could be neither
            // edited nor deleted.
            Columns()->GetForceRows(row)->SetTag(kvFields::ReadAsInt64(command->Field("AcpsID")));
            AccountCol->SetDataInfo(acrcInt(*command, "AcpsAccount"), acrcText(*command, "AccCode"),
                                    acrcText(*command, "AccName"));
            BranchCol->SetDataInfo(acrcInt(*command, "AcpsBranch"), acrcText(*command, "BrnName"));
            CurCol->SetDataInfo(acrcInt(*command, "AcpsCur"), acrcText(*command, "CurName"));
            DateCol->SetAsDateTime(kvFields::ReadAsDateTime(command->Field("AcpsDate")));
            DocCol->SetAsString(acrcText(*command, "AcpsDoc"));
            NoteCol->SetAsString(acrcText(*command, "AcpsNote"));
            const Currency debit = kvFields::ReadAsCurrency(command->Field("AcpsDebit"));
            const Currency credit = kvFields::ReadAsCurrency(command->Field("AcpsCredit"));
            DebitCol->SetAsCurrency(debit);
            CreditCol->SetAsCurrency(credit);
            // The balance is worked out here from the two amounts: a debit of 150 and a credit of
            // 40 show 110, and a larger credit gives a negative balance.
            BalanceCol->SetAsCurrency(debit - credit);
        }
    });
}

void TvqaAccProcsGrid::SetFilterName(const std::string& Value) {
    // An unchanged text does not run the query again, so a control may pass its value on freely.
    if (Value == FFilterName) return;
    FFilterName = Value;
    ReadData();
}

void TvqaAccProcsGrid::SetAccount(Integer Value) {
    if (Value == FAccount) return;
    FAccount = Value;
    ReadData();
}

// Deletes the ticked records in one transaction: either all of them go or, after an error on the
// way, none. The list is read again afterwards, which also clears the ticks.
void TvqaAccProcsGrid::DeleteSelected() {
    TkvcSQLTransaction* transaction = vqeDBCtrls::SessionTransaction();
    if (transaction == nullptr || CheckedCol == nullptr) return;
    {
        // The inner block ends the update scope and the transaction before ReadData opens its own
        // reading on the same session transaction.
        const prmGrids::TUpdateScope update(*this);
        TAcpsTransaction work(*transaction);
        std::unique_ptr<TkvcSQLCommand> command =
            transaction->CreateCommand(prmSQL::ForDelete("AccProcs", {"AcpsID"}).str());
        // Prepared once and executed per ticked row with a new id, so the statement text does not
        // change inside the loop.
        command->Prepare();
        for (Integer row = 0; row < RowCount(); ++row) {
            if (!CheckedCol->ReadRowValue<bool>(row)) continue;
            const Int64 id = Columns()->GetRowsTag(row);
            // A tag of 0 means the row holds no stored record, so there is nothing to delete for
            // it.
            if (id == 0) continue;
            kvFields::WriteAsInt64(command->Param("AcpsID"), id);
            (void)command->Execute(false);
        }
        // The statement is released before its transaction is committed, so that it does not
        // outlive the transaction it was created on.
        command.reset();
        work.Commit();
    }
    ReadData();
}

// Opens the record of the current row, when editing is allowed, and reloads the list only if the
// dialog reports a change. The tick column plays no part here, unlike in DeleteSelected.
void TvqaAccProcsGrid::EditSelected() {
    if (!FAllowEdit || RowCount() == 0) return;
    const Int64 id = Columns()->GetRowsTag(CurRow());
    if (id == 0) return;
    if (EditAccProc::DoEditAccProc(id)) ReadData();
}

void TvqaAccProcsGrid::NewAccProc(Integer vAccount) {
    if (EditAccProc::DoNewAccProc(vAccount)) ReadData();
}

void TvqaAccProcsGrid::DblClick() {
    TvqaGrid::DblClick();
    EditSelected();
}

// A click on the row's indicator opens the account card of that row's account. The account is read
// from the clicked row's cell, so the row need not be the active one.
void TvqaAccProcsGrid::DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) {
    TvqaGrid::DoIndicatorClick(Row, RowObject, Point);
    const TprmGridCell* cell = AccountCol != nullptr ? AccountCol->GetCells(Row) : nullptr;
    if (cell == nullptr || cell->GetAsData64() == 0) return;
    (void)prmEngines::SeedList()->Execute(vqaGridsReconcile::AccountsCardSeed, {"ID"},
                                          {TValue::From(cell->GetAsData64())});
}

// ============================================================================
// TAccReconcilementItemsGrid
// ============================================================================

TAccReconcilementItemsGrid::TAccReconcilementItemsGrid() {
    SetSolid(true);
}

TAccReconcilementItemsGrid::~TAccReconcilementItemsGrid() = default;

// Looked up through the session at each call and not kept, so no pointer can outlast its session.
// Without a session it is nullptr, and callers have to test for that.
TAccAgent* TAccReconcilementItemsGrid::Agent() const {
    TvqeSession* session = vqeSession();
    return session != nullptr ? session->Agents().Find<TAccAgent>() : nullptr;
}

// Without an agent the base currency is 0. The value decides which rows have an editable rate, see
// IsForeign, and it is the currency of the voucher's head.
Integer TAccReconcilementItemsGrid::BaseCurID() const {
    const TAccAgent* agent = Agent();
    return agent != nullptr ? agent->BaseCur().ID : 0;
}

// Binds the grid to its table and creates the shared columns. The source side and the local
// amounts are read-only; the tick, the target rate and amounts, and the row's own document and
// note can be typed. The two derived grids call this first and then narrow it, so the columns must
// exist when it returns.
void TAccReconcilementItemsGrid::DoInitDBInfo() {
    TvqaDBGrid::DoInitDBInfo();
    SetTableName(cAcrtmTable);
    // The document's id stands in this field. The row's own source, a voucher and a line number,
    // is kept apart from it in the row's tag and number.
    SetIDFld("AcrtmMaster");
    const auto column = [this]<class T>(T*, const char* vField, Integer vWidth, const char* vTitle, bool vReadOnly) {
        return acrcColumn(*this, CreateDBColumn<T>(cAcrtmTable, vField, vWidth), vTitle, vReadOnly);
    };
    SelectCol = column(static_cast<TprmDBSelectColumn*>(nullptr), "AcrtmSelect", 60, "تحديد", false);
    AccountCol = column(static_cast<TvqaAccountCol*>(nullptr), "AcrtmAccount", 140, "الحساب", true);
    MunimentCol = column(static_cast<TprmDBDataColumn*>(nullptr), "AcrtmMuniment", 80, "المستند", true);
    DateCol = column(static_cast<TprmDBDateColumn*>(nullptr), "AcrtmDate", 100, "التاريخ", true);
    AccDealerCol = column(static_cast<TvqaDealerCol*>(nullptr), "AcrtmAccDealer", 80, "موزع الحساب", true);
    SubAccountCol = column(static_cast<TvqaSubAccountCol*>(nullptr), "AcrtmSubAccount", 80, "الحساب الثانوي", true);
    FromBranchCol = column(static_cast<TvqaBranchCol*>(nullptr), "AcrtmFromBranch", 80, "من فرع", true);
    FromCurrCol = column(static_cast<TvqaItmCurrCol*>(nullptr), "AcrtmFromCur", 100, "من عملة", true);
    FromEquCol = column(static_cast<TprmDBDoubleColumn*>(nullptr), "AcrtmFromEqu", 80, "من تحويل", true);
    FromDebitCol = column(static_cast<TprmDBCurrencyColumn*>(nullptr), "AcrtmFromDebit", 80, "من مدين", true);
    FromCreditCol = column(static_cast<TprmDBCurrencyColumn*>(nullptr), "AcrtmFromCredit", 90, "من دائن", true);
    FromDocCol = column(static_cast<TprmDBStringColumn*>(nullptr), "AcrtmFromDoc", 80, "الوثيقة", true);
    FromNoteCol = column(static_cast<TprmDBStringColumn*>(nullptr), "AcrtmFromNote", 100, "البيان", true);
    // The local amounts are shown but neither selected nor inserted: DoReadGrid works them out
    // again from the source amount and rate. They are doubles, so the rate rules divide the
    // unrounded base amount.
    LocalDebitCol = column(static_cast<TprmDBDoubleColumn*>(nullptr), "AcrtmLocalDebit", 90, "مدين محلي", true);
    LocalCreditCol = column(static_cast<TprmDBDoubleColumn*>(nullptr), "AcrtmLocalCredit", 90, "دائن محلي", true);
    ToBranchCol = column(static_cast<TvqaBranchCol*>(nullptr), "AcrtmToBranch", 80, "الى فرع", true);
    ToCurrCol = column(static_cast<TvqaItmCurrCol*>(nullptr), "AcrtmToCur", 100, "الى عملة", true);
    ToEquCol = column(static_cast<TprmDBDoubleColumn*>(nullptr), "AcrtmToEqu", 80, "الى تحويل", false);
    ToDebitCol = column(static_cast<TprmDBCurrencyColumn*>(nullptr), "AcrtmToDebit", 80, "الى مدين", false);
    ToCreditCol = column(static_cast<TprmDBCurrencyColumn*>(nullptr), "AcrtmToCredit", 80, "الى دائن", false);
    DocCol = column(static_cast<TprmDBStringColumn*>(nullptr), "AcrtmDoc", 140, "وثيقة التسوية", false);
    NoteCol = column(static_cast<TprmDBStringColumn*>(nullptr), "AcrtmNote", 100, "ملاحظات", false);
    // These columns stay out of sight but keep carrying data: the voucher lines take the dealer,
    // the sub-account and the document from them, and a click on the indicator needs the kind.
    for (TprmCustomColumn* hidden :
         std::initializer_list<TprmCustomColumn*>{MunimentCol, AccDealerCol, SubAccountCol, FromDocCol})
        hidden->SetVisible(false);
    // A sum of rates means nothing.
    FromEquCol->SetFooterInfo(false);
    ToEquCol->SetFooterInfo(false);
}

bool TAccReconcilementItemsGrid::RowTicked(Integer vRow) const {
    return SelectCol != nullptr && SelectCol->ReadRowValue<bool>(vRow);
}

// A row whose target is the base currency has the fixed rate 1, so its rate and amounts are closed
// to editing in CanEdit.
bool TAccReconcilementItemsGrid::IsForeign(Integer vRow) const {
    const Int64 cur = acrcData(ToCurrCol, vRow);
    return cur != BaseCurID();
}

// Adds the row's own conditions to those of the base grid. The converted amount can be typed only
// on the side where the source line has an amount, so a row with a debit offers its debit cell and
// not its credit cell.
bool TAccReconcilementItemsGrid::CanEdit(Integer Row, Integer Col) {
    if (!TvqaDBGrid::CanEdit(Row, Col)) return false;
    TprmColumnsList& visible = GetVisibleColumns();
    // The index counts visible columns. One outside that range matches none of the three
    // conditional columns, so the base grid's answer stands.
    if (Col < 0 || Col >= visible.Count()) return true;
    const TprmCustomColumn* column = visible.Column(Col);
    if (column == ToEquCol) return IsForeign(Row);
    if (column == ToDebitCol) return IsForeign(Row) && FromDebitCol->ReadRowValue<Currency>(Row) != Currency();
    if (column == ToCreditCol) return IsForeign(Row) && FromCreditCol->ReadRowValue<Currency>(Row) != Currency();
    return true;
}

// A click on the indicator opens the document the line came from: the kind column chooses the
// document type, the row's tag gives its id and the row's number gives the line inside it. A row
// without a kind does nothing.
void TAccReconcilementItemsGrid::DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) {
    TvqaDBGrid::DoIndicatorClick(Row, RowObject, Point);
    TvqeSession* session = vqeSession();
    const Int64 kind = acrcData(MunimentCol, Row);
    if (session == nullptr || kind == 0) return;
    session->RunMuniment(static_cast<Integer>(kind), std::vector<std::string>{"ID", "Number"},
                         std::vector<TValue>{TValue::From(Columns()->GetRowsTag(Row)),
                                             TValue::From(Columns()->GetRowsNumber(Row))});
}

// Keeps the target rate and the target amounts in step. A typed rate recalculates the amounts, and
// a typed amount recalculates the rate; the base amount of the line stays fixed in both cases.
void TAccReconcilementItemsGrid::DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) {
    TvqaDBGrid::DoCellChanged(Column, Cell);
    // The cells written below would raise this event again. The lock stops that, and it also keeps
    // LoadList and DoReadGrid from recalculating values they load.
    if (FLock || Column == nullptr) return;
    if (Column != ToEquCol && Column != ToDebitCol && Column != ToCreditCol) return;
    const Integer active = ActiveRow();
    const Integer row = Cell != nullptr ? Cell->Row() : active;
    // The column accessors without a row argument work on the active row, so the changed row is
    // made active for the calculation and the earlier one is put back at the end.
    if (row != active) SetActiveRow(row);
    const TAcrcLock lock(FLock);
    const double localDebit = LocalDebitCol->AsDouble();
    const double localCredit = LocalCreditCol->AsDouble();
    if (Column == ToEquCol) {
        const double rate = ToEquCol->AsDouble();
        // A zero rate changes nothing here, as it cannot be divided by. DoInitPostValidators
        // reports it before the document is saved.
        if (rate != 0) {
            ToDebitCol->SetAsCurrency(Currency::FromDouble(localDebit / rate));
            ToCreditCol->SetAsCurrency(Currency::FromDouble(localCredit / rate));
            // The typed rate is replaced by the one the rounded amounts imply. For a base debit of
            // 100, typing 3 gives 33.3333 and leaves 3.000003 in the cell, so that amount times
            // rate meets the base amount again in the voucher.
            ToEquCol->SetAsDouble(vqaGridsReconcile::CarryRate(localDebit, localCredit, ToDebitCol->AsCurrency(),
                                                               ToCreditCol->AsCurrency(), rate));
        }
    } else if (Column == ToDebitCol) {
        // With a base debit of 150, a typed debit of 40 sets the rate to 3.75. When the source has
        // no debit, or zero is typed, the cell goes back to zero and the rate stays as it was.
        const Currency debit = ToDebitCol->AsCurrency();
        if (FromDebitCol->AsCurrency() != Currency() && debit != Currency())
            ToEquCol->SetAsDouble(localDebit / debit.ToDouble());
        else
            ToDebitCol->SetAsCurrency(Currency());
    } else {
        // The same for the credit side: a base credit of 90 and a typed credit of 30 give the rate
        // 3. A credit that cannot be turned into a rate is set back to zero.
        const Currency credit = ToCreditCol->AsCurrency();
        if (localCredit != 0 && credit != Currency())
            ToEquCol->SetAsDouble(localCredit / credit.ToDouble());
        else
            ToCreditCol->SetAsCurrency(Currency());
    }
    DoInvalidate(row, garNormal);
    if (row != active) SetActiveRow(active);
}

// Finds a line by the number it has in its source voucher, not by its position in the grid. If
// lines of different vouchers share the number, the first one from the top is taken; with no match
// the position stays.
void TAccReconcilementItemsGrid::GoToNumber(Integer vNumber) {
    for (Integer row = 0; row < RowCount(); ++row)
        if (!Columns()->GetIsEmpty(row) && Columns()->GetRowsNumber(row) == vNumber) {
            SetActiveRow(row);
            SetCurRow(row);
            return;
        }
}

// Registers the errors that stop a save: a non-empty row without a rate, a non-empty row without a
// converted value, and a document without a ticked row. Row numbers in the messages count from 1.
void TAccReconcilementItemsGrid::DoInitPostValidators() {
    TvqaDBGrid::DoInitPostValidators();
    bool ticked = false;
    for (Integer row = 0; row < RowCount(); ++row) {
        if (Columns()->GetIsEmpty(row)) continue;
        TprmValidateItem::Create(ToEquCol->ReadRowValue<double>(row) == 0,
                                 rtl::Format("%s %d{$t-}", {_(std::string(vqaGridsReconcile::MsgEmptyEqu)), row + 1}),
                                 vkError, this);
        // Equal debit and credit mean a net value of nothing, which covers the usual case of both
        // being zero.
        TprmValidateItem::Create(
            ToDebitCol->ReadRowValue<Currency>(row) == ToCreditCol->ReadRowValue<Currency>(row),
            rtl::Format("%s %d{$t-}", {_(std::string(vqaGridsReconcile::MsgEmptyValue)), row + 1}), vkError, this);
        if (RowTicked(row)) ticked = true;
    }
    TprmValidateItem::Create(!ticked, _(std::string(vqaGridsReconcile::MsgEmptyValue)), vkError, this);
}

// Works on the active row. A document typed for the settlement takes precedence, otherwise the
// source line's document is carried into the voucher; RowNote does the same for the note.
std::string TAccReconcilementItemsGrid::RowDoc() const {
    const std::string own = DocCol->AsString();
    return !own.empty() ? own : FromDocCol->AsString();
}

std::string TAccReconcilementItemsGrid::RowNote() const {
    const std::string own = NoteCol->AsString();
    return !own.empty() ? own : FromNoteCol->AsString();
}

// The currencies are fetched from the agent on first use and then kept, so filling many rows asks
// for them once. The list is indexed by currency id, and an id outside it has an empty name.
std::string TAccReconcilementItemsGrid::CurName(Integer vCur) {
    if (!FCurrenciesLoaded) {
        if (TAccAgent* agent = Agent()) FCurrencies = agent->GetCurrencies();
        FCurrenciesLoaded = true;
    }
    return vCur > 0 && static_cast<size_t>(vCur) < FCurrencies.size() ? FCurrencies[static_cast<size_t>(vCur)].Name
                                                                       : std::string();
}

// Fills an array of document kind names that LoadItem looks up by id, so that a whole list needs
// one query for the names.
void TAccReconcilementItemsGrid::LoadKinds(TKeyArray& vKinds) {
    vqClasses::FillKeyArray(GetTransaction(), "Muniments", "MunID", "MunName", vKinds);
}

// Copies the source side of a voucher line into the active row and ticks it. The caller has to
// make the row active, hold the lock and then fill the target currency, rate and amounts, which
// differ between the two settlements.
void TAccReconcilementItemsGrid::LoadItem(const TVouItemData& vItem, const TKeyArray& vKinds) {
    // Tag and number identify the source line by its voucher and its position there. They are
    // stored as AcrtmRefMaster and AcrtmRefNumber and used by DoIndicatorClick and GoToNumber.
    Columns()->SetActiveTag(vItem.Master());
    Columns()->SetActiveNumber(vItem.Number());
    SelectCol->SetAsBoolean(true);
    DateCol->SetAsDateTime(vItem.Date());
    AccountCol->SetDataInfo(vItem.Account(), vItem.AccCode(), vItem.AccName());
    MunimentCol->SetDataInfo(vItem.Muniment(), acrcName(vKinds, vItem.Muniment()));
    SubAccountCol->SetDataInfo(vItem.SubAccount(), vItem.SbaName());
    SubAccountCol->FollowAccount(vItem.Account());
    AccDealerCol->SetDataInfo(vItem.AccDealer(), vItem.DlrName());
    FromBranchCol->SetDataInfo(vItem.Branch(), vItem.BrnName());
    // The target branch starts as the source branch. A settlement between currencies leaves it so,
    // while the settlement between branches overwrites it.
    ToBranchCol->SetDataInfo(vItem.Branch(), vItem.BrnName());
    FromCurrCol->SetDataInfo(vItem.Cur(), CurName(vItem.Cur()));
    FromEquCol->SetAsDouble(vItem.Equ());
    FromDebitCol->SetAsCurrency(vItem.CurDebit());
    FromCreditCol->SetAsCurrency(vItem.CurCredit());
    FromDocCol->SetAsString(vItem.Doc());
    FromNoteCol->SetAsString(vItem.Note());
    LocalDebitCol->SetAsDouble(vItem.Debit());
    LocalCreditCol->SetAsDouble(vItem.Credit());
}

// ---------------------------------------------------------------- reading

void TAccReconcilementItemsGrid::DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction == nullptr)
        throw Exception("Cannot read the lines of \"" + Name() + "\": the grid has no transaction");
    const prmGrids::TUpdateScope update(*this);
    const TAcrcLock lock(FLock);
    Clear();
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
        "select \"AcrtmRefMaster\", \"AcrtmRefNumber\", \"AcrtmMuniment\", \"AcrtmDate\", \"AcrtmAccount\", "
        "\"AcrtmAccDealer\", \"AcrtmSubAccount\", \"AcrtmFromBranch\", \"AcrtmFromCur\", \"AcrtmFromEqu\", "
        "\"AcrtmFromDebit\", \"AcrtmFromCredit\", \"AcrtmFromDoc\", \"AcrtmFromNote\", \"AcrtmToBranch\", "
        "\"AcrtmToCur\", \"AcrtmToEqu\", \"AcrtmToDebit\", \"AcrtmToCredit\", \"AcrtmDoc\", \"AcrtmNote\", "
        "\"MunName\", aa.\"ElmName\" \"AccName\", aa.\"ElmCode\" \"AccCode\", dd.\"ElmName\" \"DlrName\", "
        "ss.\"ElmName\" \"SbaName\", fb.\"ElmName\" \"FbrnName\", tb.\"ElmName\" \"TbrnName\" "
        "from \"AcrcItems\" "
        "left join \"Muniments\" on \"MunID\" = \"AcrtmMuniment\" "
        "left join \"Accounts\" aa on aa.\"ElmID\" = \"AcrtmAccount\" "
        "left join \"Accounts\" dd on dd.\"ElmID\" = \"AcrtmAccDealer\" "
        "left join \"SubAccounts\" ss on ss.\"ElmID\" = \"AcrtmSubAccount\" "
        "left join \"Branches\" fb on fb.\"ElmID\" = \"AcrtmFromBranch\" "
        "left join \"Branches\" tb on tb.\"ElmID\" = \"AcrtmToBranch\" "
        "where \"AcrtmMaster\" = ?Master order by \"AcrtmMaster\", \"AcrtmNumber\"");
    kvFields::WriteAsInt64(command->Param("Master"), vID);
    Integer row = 0;
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next(), ++row) {
        SetActiveRow(row);
        Columns()->SetActiveTag(kvFields::ReadAsInt64(command->Field("AcrtmRefMaster")));
        Columns()->SetActiveNumber(acrcInt(*command, "AcrtmRefNumber"));
        // Only ticked rows are written by DoWriteGrid, so a stored row comes back ticked; without
        // the tick, saving the document again would drop it.
        SelectCol->SetAsBoolean(true);
        const Integer account = acrcInt(*command, "AcrtmAccount");
        AccountCol->SetDataInfo(account, acrcText(*command, "AccCode"), acrcText(*command, "AccName"));
        MunimentCol->SetDataInfo(acrcInt(*command, "AcrtmMuniment"), acrcText(*command, "MunName"));
        DateCol->SetAsDateTime(kvFields::ReadAsDateTime(command->Field("AcrtmDate")));
        AccDealerCol->SetDataInfo(acrcInt(*command, "AcrtmAccDealer"), acrcText(*command, "DlrName"));
        SubAccountCol->SetDataInfo(acrcInt(*command, "AcrtmSubAccount"), acrcText(*command, "SbaName"));
        // Ties the sub-account cell to the row's account, as LoadItem does after setting the same
        // two cells.
        SubAccountCol->FollowAccount(account);
        FromBranchCol->SetDataInfo(acrcInt(*command, "AcrtmFromBranch"), acrcText(*command, "FbrnName"));
        const Integer fromCur = acrcInt(*command, "AcrtmFromCur");
        FromCurrCol->SetDataInfo(fromCur, CurName(fromCur));
        const double fromEqu = kvFields::ReadAsDouble(command->Field("AcrtmFromEqu"));
        const Currency fromDebit = kvFields::ReadAsCurrency(command->Field("AcrtmFromDebit"));
        const Currency fromCredit = kvFields::ReadAsCurrency(command->Field("AcrtmFromCredit"));
        FromEquCol->SetAsDouble(fromEqu);
        FromDebitCol->SetAsCurrency(fromDebit);
        FromCreditCol->SetAsCurrency(fromCredit);
        FromDocCol->SetAsString(acrcText(*command, "AcrtmFromDoc"));
        FromNoteCol->SetAsString(acrcText(*command, "AcrtmFromNote"));
        // The base amounts are not stored, so they are restored from the source: a debit of 100 at
        // a rate of 3.75 gives 375. They are needed as soon as the user changes the rate or an
        // amount.
        LocalDebitCol->SetAsDouble(prmMoneyRate::TimesRate(fromDebit, fromEqu).ToDouble());
        LocalCreditCol->SetAsDouble(prmMoneyRate::TimesRate(fromCredit, fromEqu).ToDouble());
        ToBranchCol->SetDataInfo(acrcInt(*command, "AcrtmToBranch"), acrcText(*command, "TbrnName"));
        const Integer toCur = acrcInt(*command, "AcrtmToCur");
        ToCurrCol->SetDataInfo(toCur, CurName(toCur));
        ToEquCol->SetAsDouble(kvFields::ReadAsDouble(command->Field("AcrtmToEqu")));
        ToDebitCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("AcrtmToDebit")));
        ToCreditCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("AcrtmToCredit")));
        DocCol->SetAsString(acrcText(*command, "AcrtmDoc"));
        NoteCol->SetAsString(acrcText(*command, "AcrtmNote"));
    }
}

// ---------------------------------------------------------------- writing

void TAccReconcilementItemsGrid::DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) {
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction == nullptr)
        throw Exception("Cannot write the lines of \"" + Name() + "\": the grid has no transaction");
    // The order of this list is the order of the parameter numbers below: the field at position 12
    // is bound by param(12). Adding or moving a field means changing both places together.
    static const char* const fields[] = {
        "AcrtmMaster",     "AcrtmNumber",   "AcrtmRefMaster", "AcrtmRefNumber", "AcrtmMuniment",   "AcrtmDate",
        "AcrtmAccount",    "AcrtmAccDealer", "AcrtmSubAccount", "AcrtmFromBranch", "AcrtmFromCur",  "AcrtmFromEqu",
        "AcrtmFromDebit",  "AcrtmFromCredit", "AcrtmFromDoc", "AcrtmFromNote",  "AcrtmToBranch",   "AcrtmToCur",
        "AcrtmToEqu",      "AcrtmToDebit",  "AcrtmToCredit",  "AcrtmDoc",       "AcrtmNote"};
    constexpr Integer fieldCount = static_cast<Integer>(std::size(fields));

    // Collects the rows first, so that stored numbers run without gaps: with rows 0, 2 and 5
    // ticked, AcrtmNumber becomes 0, 1 and 2.
    std::vector<Integer> rows;
    for (Integer row = 0; row < RowCount(); ++row)
        if (!Columns()->GetIsEmpty(row) && RowTicked(row)) rows.push_back(row);

    // One insert of bound values per chunk of rows.
    const Integer active = ActiveRow();
    for (size_t first = 0; first < rows.size(); first += vqaGridsReconcile::InsertChunk) {
        const size_t last = std::min(rows.size(), first + static_cast<size_t>(vqaGridsReconcile::InsertChunk));
        std::string sql = "insert into \"AcrcItems\" (";
        for (Integer f = 0; f < fieldCount; ++f)
            sql += (f > 0 ? ", \"" : "\"") + std::string(fields[f]) + "\"";
        sql += ") values ";
        // Builds one group of placeholders per row, named by the row's place in the chunk and the
        // field's position. The third row of a chunk has ?p2_0, ?p2_1 and so on; the values are
        // bound under the same names further down.
        for (size_t i = first; i < last; ++i) {
            sql += i > first ? ", (" : "(";
            for (Integer f = 0; f < fieldCount; ++f)
                sql += (f > 0 ? ", ?p" : "?p") + std::to_string(i - first) + "_" + std::to_string(f);
            sql += ")";
        }
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(sql);
        for (size_t i = first; i < last; ++i) {
            // The column accessors below read the active row, while tag and number are read by row
            // index.
            SetActiveRow(rows[i]);
            // Parameter names begin again at p0_ in each chunk because each chunk has its own
            // statement, whereas the stored line number goes on counting through all of them.
            const std::string suffix = std::to_string(i - first) + "_";
            const auto param = [&](Integer vField) { return command->Param("p" + suffix + std::to_string(vField)); };
            kvFields::WriteAsInt64(param(0), vID);
            kvFields::WriteAsInteger(param(1), static_cast<Integer>(i));
            kvFields::WriteAsInt64(param(2), Columns()->GetRowsTag(rows[i]));
            kvFields::WriteAsInteger(param(3), Columns()->GetRowsNumber(rows[i]));
            kvFields::WriteAsForeign(param(4), MunimentCol->AsData64());
            kvFields::WriteAsDateTime(param(5), DateCol->AsDateTime());
            kvFields::WriteAsForeign(param(6), AccountCol->AsData64());
            kvFields::WriteAsForeign(param(7), AccDealerCol->AsData64());
            kvFields::WriteAsForeign(param(8), SubAccountCol->AsData64());
            kvFields::WriteAsForeign(param(9), FromBranchCol->AsData64());
            kvFields::WriteAsForeign(param(10), FromCurrCol->AsData64());
            kvFields::WriteAsDouble(param(11), FromEquCol->AsDouble());
            kvFields::WriteAsCurrency(param(12), FromDebitCol->AsCurrency());
            kvFields::WriteAsCurrency(param(13), FromCreditCol->AsCurrency());
            kvFields::WriteAsNullString(param(14), FromDocCol->AsString());
            kvFields::WriteAsNullString(param(15), FromNoteCol->AsString());
            kvFields::WriteAsForeign(param(16), ToBranchCol->AsData64());
            kvFields::WriteAsForeign(param(17), ToCurrCol->AsData64());
            kvFields::WriteAsDouble(param(18), ToEquCol->AsDouble());
            kvFields::WriteAsCurrency(param(19), ToDebitCol->AsCurrency());
            kvFields::WriteAsCurrency(param(20), ToCreditCol->AsCurrency());
            kvFields::WriteAsNullString(param(21), DocCol->AsString());
            kvFields::WriteAsNullString(param(22), NoteCol->AsString());
        }
        try {
            (void)command->Execute(false);
        } catch (...) {
            (void)prmClasses::LogErr(true, "Cannot write the settlement lines: " + sql);
            throw;
        }
    }
    // The loop has moved the active row. It is put back before the voucher is written, as
    // WriteVoucher remembers and restores the active row by itself.
    if (active >= 0 && active < RowCount()) SetActiveRow(active);
    WriteVoucher(vID, vParams);
}

// Fills the voucher's head from the document's parameters, lets DoWriteVoucher of the derived grid
// add the lines, and then writes everything at once. The head is kept in the base currency at rate
// 1, while the lines carry their own currencies and rates.
void TAccReconcilementItemsGrid::WriteVoucher(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) {
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction == nullptr)
        throw Exception("Cannot write the voucher of \"" + Name() + "\": the grid has no transaction");
    Integer kind = static_cast<Integer>(prmClasses::ParamAsInt64(acrcParam(vParams, "Muniment")));
    // The parameter takes precedence, and the grid's own kind serves when it is absent or 0. The
    // same value is used for the head and for finding the stored voucher, so the two cannot point
    // at different kinds.
    if (kind == 0) kind = Muniment();
    TVouWriter writer;
    writer.SetRefID(vID);
    writer.SetMuniment(kind);
    writer.SetAccount(0);
    writer.SetJournal(prmClasses::ParamAsInt64(acrcParam(vParams, "Journal")));
    writer.SetDate(prmClasses::ParamAsDateTime(acrcParam(vParams, "AccrDate")));
    writer.SetCur(BaseCurID());
    writer.SetEqu(1);
    writer.SetDoc(prmClasses::ParamAsString(acrcParam(vParams, "AccrDoc")));
    writer.SetNote(prmClasses::ParamAsString(acrcParam(vParams, "AccrNote")));
    writer.SetBranch(static_cast<Integer>(prmClasses::ParamAsInt64(acrcParam(vParams, "AccrBranch"))));
    writer.SetSubAccount(0);
    writer.SetAccDealer(0);
    const Integer active = ActiveRow();
    DoWriteVoucher(vID, writer, vParams);
    if (active >= 0 && active < RowCount()) SetActiveRow(active);
    (void)writer.Write(*transaction, vqaClasses::VouExistsID(*transaction, kind, vID));
}

// ============================================================================
// TAccrItemsGrid
// ============================================================================

void TAccrItemsGrid::DoInitDBInfo() {
    TAccReconcilementItemsGrid::DoInitDBInfo();
    FromBranchCol->SetVisible(false);
    ToBranchCol->SetVisible(false);
}

// Fills the grid from the lines chosen for settlement and proposes a target rate and amounts for
// each. The lock keeps these proposals from starting the cell rules.
void TAccrItemsGrid::LoadList(const TAccrItmList& vList) {
    const prmGrids::TUpdateScope update(*this);
    const TAcrcLock lock(FLock);
    Clear();
    TKeyArray kinds;
    LoadKinds(kinds);
    const Integer base = BaseCurID();
    for (Integer i = 0; i < vList.Count(); ++i) {
        const TVouItemData& item = *vList.Items(i);
        SetActiveRow(i);
        LoadItem(item, kinds);
        // The target currency travels in the item's tag, so the list has to be tagged before it is
        // loaded here.
        const Integer target = static_cast<Integer>(item._Tag());
        ToCurrCol->SetDataInfo(target, CurName(target));
        const double localDebit = item.Debit();
        const double localCredit = item.Credit();
        // Into the base currency the rate is 1 and the converted amount is the base amount rounded
        // to money. A rounding difference is then taken up by the source rate, since the target
        // rate has to stay 1.
        if (target == base) {
            ToEquCol->SetAsDouble(1);
            const Currency toDebit = acrcBaseMoney(localDebit);
            const Currency toCredit = acrcBaseMoney(localCredit);
            ToDebitCol->SetAsCurrency(toDebit);
            ToCreditCol->SetAsCurrency(toCredit);
            // The source rate the converted amounts imply; kept when the
            // line's currency amounts cancel out.
            const Currency source = item.CurDebit() - item.CurCredit();
            if (source != Currency())
                FromEquCol->SetAsDouble(std::fabs((toDebit - toCredit).ToDouble() / source.ToDouble()));
        } else {
            const double rate = item.CurEqu();
            ToEquCol->SetAsDouble(rate);
            // Without a known rate the amounts stay empty and the rate shows 0, which
            // DoInitPostValidators refuses until the user types one.
            if (rate != 0) {
                ToDebitCol->SetAsCurrency(Currency::FromDouble(localDebit / rate));
                ToCreditCol->SetAsCurrency(Currency::FromDouble(localCredit / rate));
                // Same correction as for a typed rate, so a row that is saved untouched follows
                // the same rounding as an edited one.
                ToEquCol->SetAsDouble(vqaGridsReconcile::CarryRate(localDebit, localCredit, ToDebitCol->AsCurrency(),
                                                                   ToCreditCol->AsCurrency(), rate));
            }
        }
    }
}

// Writes two lines per ticked row on the same account: one closes the amount in the source
// currency, the other opens it in the target currency. A source debit of 100 at 3.75 settled into
// the base currency gives a debit of 375 and a credit of 100 in the source currency, both with a
// base amount of 375.
void TAccrItemsGrid::DoWriteVoucher(Int64 /*vID*/, TVouWriter& vWriter,
                                    const std::shared_ptr<IMiscParams>& /*vParams*/) {
    for (Integer row = 0; row < RowCount(); ++row) {
        if (Columns()->GetIsEmpty(row) || !RowTicked(row)) continue;
        SetActiveRow(row);
        TItmBand line;
        line.Account = static_cast<Integer>(AccountCol->AsData64());
        line.Branch = static_cast<Integer>(FromBranchCol->AsData64());
        line.SubAccount = static_cast<Integer>(SubAccountCol->AsData64());
        line.AccDealer = static_cast<Integer>(AccDealerCol->AsData64());
        line.Date = DateCol->AsDateTime();
        line.Doc = RowDoc();
        line.Note = RowNote();
        // Both lines start as copies of the common part, so account, branch, sub-account, dealer,
        // date and texts are equal and only currency, rate and amounts differ.
        TItmBand to = line, from = line;
        to.Cur = static_cast<Integer>(ToCurrCol->AsData64());
        to.Equ = ToEquCol->AsDouble();
        from.Cur = static_cast<Integer>(FromCurrCol->AsData64());
        from.Equ = FromEquCol->AsDouble();
        // Both legs carry the first leg's base amount, rounded once, so that
        // the two never differ by a rounding.
        if (FromDebitCol->AsCurrency() != Currency()) {
            to.CurDebit = ToDebitCol->AsCurrency();
            from.CurCredit = FromDebitCol->AsCurrency();
            to.IDebit = prmMoneyRate::TimesRate(to.CurDebit, to.Equ);
            from.ICredit = to.IDebit;
            // If one of the amounts is zero the whole pair is left out, including one whose base
            // amount rounds to zero. A single line alone would put the voucher out of balance.
            if (to.CurDebit == Currency() || from.CurCredit == Currency() || to.IDebit == Currency()) continue;
            vWriter.RegisterBand(to);
            vWriter.RegisterBand(from);
        } else {
            // A credit balance is turned round: the source line is debited and the target line
            // credited. The debit line is registered first here too, as in the branch above.
            from.CurDebit = FromCreditCol->AsCurrency();
            to.CurCredit = ToCreditCol->AsCurrency();
            to.ICredit = prmMoneyRate::TimesRate(to.CurCredit, to.Equ);
            from.IDebit = to.ICredit;
            if (to.CurCredit == Currency() || from.CurDebit == Currency() || to.ICredit == Currency()) continue;
            vWriter.RegisterBand(from);
            vWriter.RegisterBand(to);
        }
        // Moves the writer on once per pair written. Rows left out by the checks above do not
        // reach this step.
        vWriter.IncFace();
    }
}

// ============================================================================
// TAcbnItemsGrid
// ============================================================================

void TAcbnItemsGrid::DoInitDBInfo() {
    TAccReconcilementItemsGrid::DoInitDBInfo();
    for (TprmCustomColumn* column : {static_cast<TprmCustomColumn*>(ToEquCol), static_cast<TprmCustomColumn*>(ToDebitCol),
                                     static_cast<TprmCustomColumn*>(ToCreditCol)})
        column->SetReadOnly(true);
}

// Fills the grid with lines that move from their own branch to another one. Currency, rate and
// amounts of the target are plain copies of the source, so no conversion or rounding takes place.
void TAcbnItemsGrid::LoadList(const TAcbnItmList& vList) {
    const prmGrids::TUpdateScope update(*this);
    const TAcrcLock lock(FLock);
    Clear();
    TKeyArray kinds, branches;
    LoadKinds(kinds);
    vqClasses::FillKeyArray(GetTransaction(), "Branches", "ElmID", "ElmName", branches);
    for (Integer i = 0; i < vList.Count(); ++i) {
        const TVouItemData& item = *vList.Items(i);
        SetActiveRow(i);
        LoadItem(item, kinds);
        // Here the item's tag holds the target branch, while in the currency settlement it holds a
        // currency. A list prepared for one grid does not fit the other.
        const Integer target = static_cast<Integer>(item._Tag());
        ToBranchCol->SetDataInfo(target, acrcName(branches, target));
        ToCurrCol->SetDataInfo(item.Cur(), CurName(item.Cur()));
        ToEquCol->SetAsDouble(item.Equ());
        ToDebitCol->SetAsCurrency(item.CurDebit());
        ToCreditCol->SetAsCurrency(item.CurCredit());
    }
}

// Reads the current account of every branch in one query and keeps the map for the life of the
// grid. A current account changed in the meantime is not seen by a grid that has already loaded
// it.
void TAcbnItemsGrid::LoadBranches() {
    if (FBranchesLoaded) return;
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction == nullptr)
        throw Exception("Cannot read the branches of \"" + Name() + "\": the grid has no transaction");
    std::unique_ptr<TkvcSQLCommand> command =
        transaction->CreateCommand("select \"ElmID\", \"BrnAccCurrent\" from \"Branches\"");
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next())
        FCurrentAccounts[acrcInt(*command, "ElmID")] = acrcInt(*command, "BrnAccCurrent");
    // Set after the loop, so a query that fails with an exception is tried again at the next call.
    FBranchesLoaded = true;
}

// Gives 0 for a branch that is not in the table, the same value the callers treat as having no
// current account.
Integer TAcbnItemsGrid::CurrentAccount(Integer vBranch) {
    LoadBranches();
    const auto found = FCurrentAccounts.find(vBranch);
    return found != FCurrentAccounts.end() ? found->second : 0;
}

void TAcbnItemsGrid::DoInitPostValidators() {
    TAccReconcilementItemsGrid::DoInitPostValidators();
    // Each branch of a ticked row carries the counter-entry on its current
    // account: a line without an account is never written.
    for (Integer row = 0; row < RowCount(); ++row) {
        if (Columns()->GetIsEmpty(row) || !RowTicked(row)) continue;
        for (TvqaBranchCol* column : {FromBranchCol, ToBranchCol}) {
            const Integer branch = static_cast<Integer>(acrcData(column, row));
            // Registers one check for the source branch and one for the target branch, so a row
            // where both lack a current account yields two errors.
            TprmValidateItem::Create(CurrentAccount(branch) == 0,
                                     rtl::Format("%s %d{$t-}",
                                                 {_(std::string(vqaGridsReconcile::MsgNoCurrentAccount)), row + 1}),
                                     vkError, this);
        }
    }
}

// Writes four lines per ticked row so that each branch balances by itself. For a debit of 100
// moved from branch 1 to branch 2: branch 1 debits the current account of branch 2 and credits the
// account, branch 2 debits the account and credits the current account of branch 1, 100 each time.
void TAcbnItemsGrid::DoWriteVoucher(Int64 /*vID*/, TVouWriter& vWriter,
                                    const std::shared_ptr<IMiscParams>& /*vParams*/) {
    LoadBranches();
    for (Integer row = 0; row < RowCount(); ++row) {
        if (Columns()->GetIsEmpty(row) || !RowTicked(row)) continue;
        SetActiveRow(row);
        const Integer fromBranch = static_cast<Integer>(FromBranchCol->AsData64());
        const Integer toBranch = static_cast<Integer>(ToBranchCol->AsData64());
        // The current account belongs to the other side: the lines of the source branch use the
        // target's current account, and the lines of the target branch use the source's.
        const Integer fromCurrent = CurrentAccount(fromBranch);
        const Integer toCurrent = CurrentAccount(toBranch);
        // The same condition as in DoInitPostValidators, held here as an exception, so that a row
        // which reaches the writing without a current account stops the save instead of giving a
        // voucher with half its lines.
        if (fromCurrent == 0 || toCurrent == 0)
            throw Exception("Cannot write the branch settlement: a branch of row " + std::to_string(row + 1) +
                            " has no current account");
        const Integer account = static_cast<Integer>(AccountCol->AsData64());
        const std::string note = RowNote();
        // The current account lines gather entries of many accounts, so their note also names the
        // account that was moved. The lines on the account itself keep the plain note.
        const std::string tagged = note + "[ " + AccountCol->ActiveDisplayText() + " ]";
        const Currency debit = FromDebitCol->AsCurrency();
        const bool debitBalance = debit != Currency();
        // One amount serves all four lines. A row with a debit is moved as a debit, otherwise its
        // credit is taken, and a row with neither writes nothing.
        const Currency amount = debitBalance ? debit : FromCreditCol->AsCurrency();
        if (amount == Currency()) continue;
        TItmBand base;
        base.SubAccount = static_cast<Integer>(SubAccountCol->AsData64());
        base.AccDealer = static_cast<Integer>(AccDealerCol->AsData64());
        base.Date = DateCol->AsDateTime();
        base.Doc = RowDoc();
        base.Cur = static_cast<Integer>(FromCurrCol->AsData64());
        base.Equ = FromEquCol->AsDouble();
        // Copies the common part and sets account, branch, note and one side, so the four lines
        // cannot differ in currency, rate, amount, date or document.
        const auto add = [&](Integer vAccount, Integer vBranch, bool vDebit, const std::string& vNote) {
            TItmBand line = base;
            line.Account = vAccount;
            line.Branch = vBranch;
            line.Note = vNote;
            (vDebit ? line.CurDebit : line.CurCredit) = amount;
            vWriter.RegisterBand(line);
        };
        // The first two lines belong to the source branch and the last two to the target branch,
        // with the debit first in each pair. The credit case below keeps that order and swaps
        // which account takes which side.
        if (debitBalance) {
            add(toCurrent, fromBranch, true, tagged);
            add(account, fromBranch, false, note);
            add(account, toBranch, true, note);
            add(fromCurrent, toBranch, false, tagged);
        } else {
            add(account, fromBranch, true, note);
            add(toCurrent, fromBranch, false, tagged);
            add(fromCurrent, toBranch, true, tagged);
            add(account, toBranch, false, note);
        }
        // Called once after the four lines, so they form one step of the writer just as the two
        // lines of a currency settlement do.
        vWriter.IncFace();
    }
}
