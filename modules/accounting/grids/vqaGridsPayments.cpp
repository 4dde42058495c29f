// The lines grid of the settlement of dues.

#include "modules/accounting/grids/vqaGridsPayments.h"

#include "modules/accounting/agent/vqaClassesBuffers.h"
#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/accounting/kinds/vqaClassesLookups.h"
#include "modules/accounting/agent/vqaClassesWriter.h"

#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/graphics/prmGraphics.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmMoneyRate.h"
#include "framework/objects/prmStrings.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"

#include <algorithm>

namespace {

// The insert and the column bindings take the name from here, but the select in DoReadGrid spells
// it out in its text; a rename has to touch both.
constexpr const char* cAptmTable = "AccpItems";

// The signed value split into its debit (above 0) and credit (below 0) parts.
std::pair<Currency, Currency> aptSplit(Currency vValue) {
    // The credit part comes out positive: -120 gives {0, 120} and 120 gives {120, 0}. At most one
    // part is nonzero, which ActiveAvailable relies on.
    if (vValue > Currency()) return {vValue, Currency()};
    if (vValue < Currency()) return {Currency(), Currency() - vValue};
    return {Currency(), Currency()};
}

// While it lives the grid's own writes run no cell rule.
struct TAptLock {
    // The previous flag is kept and restored instead of cleared, because locks nest: Fill holds
    // one while LoadActiveFromBuffer takes its own. Clearing the flag in the inner destructor
    // would switch the cell rules back on for the rest of the outer loop.
    explicit TAptLock(bool& vFlag) : Flag(vFlag), Was(vFlag) { Flag = true; }
    ~TAptLock() { Flag = Was; }
    bool& Flag;
    bool Was;
};

} // namespace

namespace vqaGridsPayments {

// Just the sign of vSide counts; the sides used in this grid are -1 (credit), 0 and 1 (debit).
TColor SideColor(Integer vSide) {
    if (vSide < 0) return prmGraphics::LightenColor(255, 240);
    if (vSide > 0) return prmGraphics::LightenColor(32768, 240);
    return clWhite;
}

} // namespace vqaGridsPayments

TvqaPayItemsGrid::TvqaPayItemsGrid() = default;

TvqaPayItemsGrid::~TvqaPayItemsGrid() = default;

// ---------------------------------------------------------------- binding

void TvqaPayItemsGrid::DoInitDBInfo() {
    TvqaDBGrid::DoInitDBInfo();
    SetTableName(cAptmTable);
    // The lines of one document share this id: DoWriteGrid stores the document's vID in it for
    // each line, and DoReadGrid selects by it. The order inside a document comes from
    // "AptmNumber".
    SetIDFld("AptmMaster");
    CheckedCol = CreateDBColumn<TprmDBSelectColumn>(cAptmTable, "AptmChecked", 60);
    AccCol = CreateDBColumn<TvqaAccountCol>(cAptmTable, "AptmAccount", 160);
    DebitBalanceCol = CreateDBColumn<TprmDBCurrencyColumn>(cAptmTable, "AptmDebitBalance", 80);
    CreditBalanceCol = CreateDBColumn<TprmDBCurrencyColumn>(cAptmTable, "AptmCreditBalance", 80);
    DebitAvailableBalanceCol = CreateDBColumn<TprmDBCurrencyColumn>(cAptmTable, "AptmDebitAvailableBalance", 80);
    CreditAvailableBalanceCol = CreateDBColumn<TprmDBCurrencyColumn>(cAptmTable, "AptmCreditAvailableBalance", 80);
    EquCol = CreateDBColumn<TprmDBDoubleColumn>(cAptmTable, "AptmEqu", 80);
    ValueCol = CreateDBColumn<TprmDBCurrencyColumn>(cAptmTable, "AptmValue", 80);
    DocCol = CreateDBColumn<TprmDBStringColumn>(cAptmTable, "AptmDoc", 200);
    NoteCol = CreateDBColumn<TprmDBStringColumn>(cAptmTable, "AptmNote", 200);
    // The titles in the client's language.
    const std::pair<TprmCustomColumn*, const char*> titles[] = {{CheckedCol, "تحديد"},
                                                                {AccCol, "الحساب"},
                                                                {DebitBalanceCol, "رصيد مدين"},
                                                                {CreditBalanceCol, "رصيد دائن"},
                                                                {DebitAvailableBalanceCol, "المتاح مدين"},
                                                                {CreditAvailableBalanceCol, "المتاح دائن"},
                                                                {EquCol, "التحويل"},
                                                                {ValueCol, "القيمة"},
                                                                {DocCol, "الوثيقة"},
                                                                {NoteCol, "ملاحظات"}};
    for (const auto& [column, title] : titles)
        column->SetTitle(prmLangs::_(title));
    // These cells are filled by code from a balance lookup or from stored lines. The amount cap
    // and the sign of the stored balances depend on them, so the user may not type there.
    SetColsReadOnly({DebitBalanceCol, CreditBalanceCol, DebitAvailableBalanceCol, CreditAvailableBalanceCol, EquCol},
                    true);
}

// Null when the document's kind is of another class, so each caller tests the result and has its
// own fallback.
TAccPayMuniment* TvqaPayItemsGrid::AccPayMun() {
    return dynamic_cast<TAccPayMuniment*>(MunItem());
}

// Null without a session; callers then skip their lookup and leave the present data as it is.
TAccAgent* TvqaPayItemsGrid::Agent() const {
    TvqeSession* session = vqeSession();
    return session != nullptr ? session->Agents().Find<TAccAgent>() : nullptr;
}

// Adapts the grid to the document's kind. A kind with a parent account makes the grid solid and
// its accounts read-only. This also refreshes FDefCur, which Fill, the account lookup and
// DoWriteGrid all use, so it has to run before any of them.
void TvqaPayItemsGrid::DoMunimentChanged() {
    TvqaDBGrid::DoMunimentChanged();
    TAccPayMuniment* kind = AccPayMun();
    if (kind == nullptr) return;
    const bool parent = kind->AccParent() != 0;
    SetSolid(parent);
    if (AccCol != nullptr) AccCol->SetReadOnly(parent);
    // Without an agent FDefCur keeps its earlier value.
    if (TAccAgent* agent = Agent()) FDefCur = vqaClasses::LookupCurInfo(*agent, kind->DefCur());
}

// ---------------------------------------------------------------- rows

Integer TvqaPayItemsGrid::RowSide(Integer vRow) const {
    // The side lives in the row's Tag, put there by SetActiveSide; a row that does not exist
    // counts as side 0.
    const TprmRow* row = Columns()->GetRows(vRow);
    return row != nullptr ? static_cast<Integer>(row->Tag()) : 0;
}

bool TvqaPayItemsGrid::RowChecked(Integer vRow) const {
    return CheckedCol->ReadRowValue<bool>(vRow);
}

// Works on the active row, so SetActiveRow must come first. The Tag is the part that matters
// later, since DoWriteGrid picks the debit and credit accounts by it; the colour just shows the
// same side.
void TvqaPayItemsGrid::SetActiveSide(Integer vSide) {
    Columns()->SetActiveTag(vSide);
    Columns()->SetActiveColor(vqaGridsPayments::SideColor(vSide));
}

// The available amount without its sign: a row with 75 available on the credit side gives 75. The
// direction has to be taken from the row's side.
Currency TvqaPayItemsGrid::ActiveAvailable() const {
    const Currency debit = DebitAvailableBalanceCol->AsCurrency();
    return debit != Currency() ? debit : CreditAvailableBalanceCol->AsCurrency();
}

// Fills the balance cells, rate and side of the active row from one looked-up balance, leaving
// account, document and note alone. The lock keeps these writes from starting the rules of
// DoCellChanged.
void TvqaPayItemsGrid::LoadActiveFromBuffer(const TCurBalanceItem& vItem) {
    const TAptLock lock(FLock);
    const auto [debit, credit] = aptSplit(vItem.Balance().GetValue());
    DebitBalanceCol->SetAsCurrency(debit);
    CreditBalanceCol->SetAsCurrency(credit);
    const Currency available = vItem.AvailableBalanceCur().GetValue();
    const auto [availDebit, availCredit] = aptSplit(available);
    DebitAvailableBalanceCol->SetAsCurrency(availDebit);
    CreditAvailableBalanceCol->SetAsCurrency(availCredit);
    EquCol->SetAsDouble(vItem.Equ());
    // The side follows the available balance, not the full one: a balance of 100 with -20
    // available makes a credit row, side -1.
    SetActiveSide(available < Currency() ? -1 : (available > Currency() ? 1 : 0));
    // An unticked row keeps its value, so a caller that wants the amount proposed must tick the
    // row before calling.
    if (CheckedCol->AsBoolean()) ValueCol->SetAsCurrency(ActiveAvailable());
}

bool TvqaPayItemsGrid::Accepted(const TAccBuffer& vBuffer) {
    if (vBuffer.IsBook) return false;
    const TAccPayMuniment* kind = AccPayMun();
    TBalance balance = const_cast<TAccBuffer&>(vBuffer).Balance();
    const Currency available = balance.AvailableBalance();
    // Filter 1 keeps debit balances and filter 2 credit ones. Both tests are strict, so a balance
    // of 0 fails either of them before IgnoreBalanced is consulted.
    const Integer filter = kind != nullptr ? kind->BalanceFilter() : 0;
    if (filter == 1) return available > Currency();
    if (filter == 2) return available < Currency();
    if (kind != nullptr && kind->IgnoreBalanced()) return true;
    return available != Currency();
}

void TvqaPayItemsGrid::Fill(Integer vParent) {
    TAccAgent* agent = Agent();
    TkvcSQLTransaction* transaction = GetTransaction();
    if (agent == nullptr || transaction == nullptr) return;
    const prmGrids::TUpdateScope update(*this);
    const TAptLock lock(FLock);
    // The lookup runs before Clear, so if it throws, the rows shown so far are still there.
    std::unique_ptr<TCurBalanceItems> items = vqaClasses::LookupAccBalanceEqu(*agent, vParent, FDefCur.ID);
    Clear();
    TKeyArray names;
    vqClasses::FillKeyArray(transaction, "Accounts", "ElmID", "ElmName", names, "ElmCode");
    for (Integer i = 0; i < items->Count(); ++i) {
        const TCurBalanceItem& item = *items->Items(i);
        SetActiveRow(i);
        const Integer account = item.Account();
        // The names are indexed by account id, so the id has to be checked against the array's
        // size. With 500 entries, account 512 is shown as the text "512".
        const bool known = account > 0 && static_cast<size_t>(account) < names.size();
        AccCol->SetDataInfo(account, known ? prmStrings::MergeCode(names[static_cast<size_t>(account)].Code,
                                                                   names[static_cast<size_t>(account)].Name)
                                           : std::to_string(account));
        LoadActiveFromBuffer(item);
    }
}

void TvqaPayItemsGrid::SetChecked(bool Value) {
    // No lock is taken here on purpose: each tick has to pass through DoCellChanged, which puts
    // the available amount in the value cell or sets it back to 0. Under a lock the ticks would
    // change and the amounts would not.
    for (Integer row = 0; row < RowCount(); ++row) {
        if (Columns()->GetIsEmpty(row)) continue;
        SetActiveRow(row);
        CheckedCol->SetAsBoolean(Value);
    }
}

// ---------------------------------------------------------------- cell rules

void TvqaPayItemsGrid::DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) {
    TvqaDBGrid::DoCellChanged(Column, Cell);
    // Stops the rules from reacting to their own writes: a tick sets the value and a value sets
    // the tick, which would otherwise call each other.
    if (FLock || Column == nullptr) return;
    const Integer active = ActiveRow();
    const Integer row = Cell != nullptr ? Cell->Row() : active;
    // The column accessors below read and write the active row, so the changed row is made active
    // for the rules and the former one is restored at the end.
    if (row != active) SetActiveRow(row);
    const TAptLock lock(FLock);
    if (Column == CheckedCol) {
        ValueCol->SetAsCurrency(CheckedCol->AsBoolean() ? ActiveAvailable() : Currency());
    } else if (Column == ValueCol) {
        const Currency value = ValueCol->AsCurrency();
        CheckedCol->SetAsBoolean(value != Currency());
        const TAccPayMuniment* kind = AccPayMun();
        // Without a kind the cap applies too. With 300 available, a typed 500 becomes 300 while
        // 200 stays. The cap is the unsigned amount, so it works alike for debit and credit rows.
        if (kind == nullptr || !kind->AllowExceedBalance()) {
            const double limited = std::min(value.ToDouble(), ActiveAvailable().ToDouble());
            ValueCol->SetAsCurrency(Currency::FromDouble(limited));
        }
    } else if (Column == AccCol) {
        if (TAccAgent* agent = Agent()) {
            std::unique_ptr<TCurBalanceItems> items =
                vqaClasses::LookupAccBalanceEqu(*agent, static_cast<Integer>(AccCol->AsData64()), FDefCur.ID);
            // Just the first balance found is used; when there is none, the row keeps its earlier
            // balances and value.
            if (items->Count() > 0) {
                // The tick comes first because LoadActiveFromBuffer proposes the value for ticked
                // rows alone.
                CheckedCol->SetAsBoolean(true);
                LoadActiveFromBuffer(*items->Items(0));
                DoInvalidate(row, garNormal);
            }
        }
    }
    if (row != active) SetActiveRow(active);
}

void TvqaPayItemsGrid::DoInitPostValidators() {
    TvqaDBGrid::DoInitPostValidators();
    Currency total;
    for (Integer row = 0; row < RowCount(); ++row)
        total = total + ValueCol->ReadRowValue<Currency>(row);
    // An error is registered when the values add up to 0, as in a document with no amount entered.
    TprmValidateItem::Create(total == Currency(), prmLangs::_(std::string(vqaGridsPayments::MsgNoValue)), vkError,
                             this);
}

// ---------------------------------------------------------------- reading

void TvqaPayItemsGrid::DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction == nullptr)
        throw Exception("Cannot read the lines of \"" + Name() + "\": the grid has no transaction");
    const prmGrids::TUpdateScope update(*this);
    // Stored values must come back as they were written. Without the lock, setting the value would
    // run the cap against the available balance and could change it.
    const TAptLock lock(FLock);
    Clear();
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
        "select \"AptmMaster\", \"AptmAccount\", \"AptmBalance\", \"AptmAvailableBalance\", \"AptmEqu\", "
        "\"AptmCurDebit\", \"AptmCurCredit\", \"AptmDoc\", \"AptmNote\", \"ElmName\", \"ElmCode\" "
        "from \"AccpItems\" inner join \"Accounts\" on \"ElmID\" = \"AptmAccount\" "
        "where \"AptmMaster\" = ?Master order by \"AptmMaster\", \"AptmNumber\"");
    kvFields::WriteAsInt64(command->Param("Master"), vID);
    Integer row = 0;
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next(), ++row) {
        SetActiveRow(row);
        const Currency curDebit = kvFields::ReadAsCurrency(command->Field("AptmCurDebit"));
        const Currency curCredit = kvFields::ReadAsCurrency(command->Field("AptmCurCredit"));
        AccCol->SetDataInfo(kvFields::ReadAsInteger(command->Field("AptmAccount")),
                            prmStrings::MergeCode(kvFields::ReadAsString(command->Field("ElmCode")),
                                                  kvFields::ReadAsString(command->Field("ElmName"))));
        // The table holds one signed balance, while the grid shows two unsigned columns;
        // DoWriteGrid joins them again by subtraction.
        const auto [debit, credit] = aptSplit(kvFields::ReadAsCurrency(command->Field("AptmBalance")));
        DebitBalanceCol->SetAsCurrency(debit);
        CreditBalanceCol->SetAsCurrency(credit);
        const auto [availDebit, availCredit] =
            aptSplit(kvFields::ReadAsCurrency(command->Field("AptmAvailableBalance")));
        DebitAvailableBalanceCol->SetAsCurrency(availDebit);
        CreditAvailableBalanceCol->SetAsCurrency(availCredit);
        EquCol->SetAsDouble(kvFields::ReadAsDouble(command->Field("AptmEqu")));
        // A written line has its amount in one of the two columns, so the difference without its
        // sign is the value: debit 0 and credit 250 give 250, and the side below becomes -1.
        const Currency value = (curDebit - curCredit).Abs();
        ValueCol->SetAsCurrency(value);
        DocCol->SetAsString(kvFields::ReadAsString(command->Field("AptmDoc")));
        NoteCol->SetAsString(kvFields::ReadAsString(command->Field("AptmNote")));
        // The tick and the side the row was written with, so that saving the
        // document again writes the same lines and voucher.
        CheckedCol->SetAsBoolean(value != Currency());
        SetActiveSide(curDebit != Currency() ? 1 : (curCredit != Currency() ? -1 : 0));
    }
}

// ---------------------------------------------------------------- writing

void TvqaPayItemsGrid::DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) {
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction == nullptr)
        throw Exception("Cannot write the lines of \"" + Name() + "\": the grid has no transaction");
    const TAccPayMuniment* kind = AccPayMun();
    // The kind's id marks the lines as well as the voucher, and is also what the search for an
    // existing voucher uses.
    const Integer kindID = kind != nullptr ? kind->ID() : Muniment();
    const auto param = [&](const char* vName) -> IParamItem* { return vParams ? vParams->ItemOfName(vName) : nullptr; };
    Integer mainAccount = static_cast<Integer>(prmClasses::ParamAsInt64(param("AccpAccount")));
    // The account given with the document wins; the kind's own balance account is the fallback.
    if (mainAccount == 0 && kind != nullptr) mainAccount = kind->AccBalance();
    const TDateTime date = prmClasses::ParamAsDateTime(param("AccpDate"));

    // The loop below just collects bands here. They reach the database in the one Write after it,
    // which also receives the id of the voucher found for this kind and document.
    TVouWriter writer;
    writer.SetAccount(mainAccount);
    writer.SetDate(date);
    writer.SetMuniment(kindID);
    writer.SetJournal(prmClasses::ParamAsInt64(param("Journal")));
    writer.SetCur(FDefCur.ID);
    writer.SetEqu(FDefCur.Equ);
    writer.SetBranch(FBranch);
    writer.SetRefID(vID);

    std::unique_ptr<TkvcSQLCommand> insert = CreateCommand(
        prmSQL::ForInsert(TSQLName(std::string(cAptmTable)),
                          {TSQLName("AptmMaster"), TSQLName("AptmNumber"), TSQLName("AptmMuniment"),
                           TSQLName("AptmDate"), TSQLName("AptmAccount"), TSQLName("AptmBranch"), TSQLName("AptmCur"),
                           TSQLName("AptmEqu"), TSQLName("AptmCurDebit"), TSQLName("AptmCurCredit"),
                           TSQLName("AptmDebit"), TSQLName("AptmCredit"), TSQLName("AptmBalance"),
                           TSQLName("AptmAvailableBalance"), TSQLName("AptmDoc"), TSQLName("AptmNote")}),
        "write");
    insert->Prepare();
    // These four are the same for each line, so they are bound once; the loop binds the rest anew
    // before each insert.
    kvFields::WriteAsInt64(insert->Param("AptmMaster"), vID);
    kvFields::WriteAsForeign(insert->Param("AptmMuniment"), kindID);
    kvFields::WriteAsForeign(insert->Param("AptmCur"), FDefCur.ID);
    kvFields::WriteAsDateTime(insert->Param("AptmDate"), date);

    Integer number = 0;
    for (Integer row = 0; row < RowCount(); ++row) {
        if (Columns()->GetIsEmpty(row)) continue;
        SetActiveRow(row);
        const Currency value = ValueCol->AsCurrency();
        // A line needs both a tick and an amount. Skipped rows take no number: with rows 0 and 2
        // ticked, the stored numbers are 0 and 1.
        if (!CheckedCol->AsBoolean() || value == Currency()) continue;
        const Integer account = static_cast<Integer>(AccCol->AsData64());
        const double equ = EquCol->AsDouble();
        const std::string doc = DocCol->AsString();
        const std::string note = NoteCol->AsString();
        const Currency local = prmMoneyRate::TimesRate(value, FDefCur.Equ);
        kvFields::WriteAsInteger(insert->Param("AptmNumber"), number++);
        kvFields::WriteAsForeign(insert->Param("AptmAccount"), account);
        kvFields::WriteAsForeign(insert->Param("AptmBranch"), FBranch);
        // The reverse of aptSplit: a credit of 120 is stored as -120.
        kvFields::WriteAsCurrency(insert->Param("AptmBalance"),
                                  DebitBalanceCol->AsCurrency() - CreditBalanceCol->AsCurrency());
        kvFields::WriteAsCurrency(insert->Param("AptmAvailableBalance"),
                                  DebitAvailableBalanceCol->AsCurrency() - CreditAvailableBalanceCol->AsCurrency());
        kvFields::WriteAsDouble(insert->Param("AptmEqu"), equ);
        // All start at 0 and are bound for each line, so the side not taken is stored as 0 and no
        // amount of the previous line remains in the parameters.
        Currency curDebit, curCredit, debit, credit;
        const Integer side = RowSide(row);
        // The first line of the pair is the debit one; its copy, on the other
        // account with the other mark, is the credit.
        const auto pair = [&](Integer vDebitAccount, bool vDebitAuto, Integer vCreditAccount) {
            // The second band is a copy of the first, so both carry the same amount, date, rate
            // and texts, and the pair balances. IncFace follows once both are registered.
            TItmBand band = writer.RegisterBand(value, vDebitAccount, date, FDefCur.ID, equ, doc, note, vDebitAuto);
            band.Account = vCreditAccount;
            band.Auto = !vDebitAuto;
            band.SwapDebitCredit();
            writer.RegisterBand(band);
            writer.IncFace();
        };
        // A credit balance is settled by debiting the row's account and crediting the main one.
        // The line still stores its value in "AptmCurCredit", because these columns record the
        // side of the balance, which DoReadGrid restores, not the side of the posting.
        if (side < 0) {
            curCredit = value;
            credit = local;
            pair(account, false, mainAccount);
        } else if (side > 0) {
            curDebit = value;
            debit = local;
            // The mirror case: for a value of 100 the main account is debited 100 and the row's
            // account credited 100. In both cases the Auto mark ends up on the main account's
            // band.
            pair(mainAccount, true, account);
        }
        kvFields::WriteAsCurrency(insert->Param("AptmCurDebit"), curDebit);
        kvFields::WriteAsCurrency(insert->Param("AptmCurCredit"), curCredit);
        kvFields::WriteAsCurrency(insert->Param("AptmDebit"), debit);
        kvFields::WriteAsCurrency(insert->Param("AptmCredit"), credit);
        kvFields::WriteAsString(insert->Param("AptmDoc"), doc);
        kvFields::WriteAsString(insert->Param("AptmNote"), note);
        (void)insert->Execute(false);
    }
    (void)writer.Write(*transaction, vqaClasses::VouExistsID(*transaction, kindID, vID));
}
