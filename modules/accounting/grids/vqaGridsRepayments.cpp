// The early repayment of installments and the release of held vouchers.

#include "modules/accounting/grids/vqaGridsRepayments.h"

#include "modules/accounting/kinds/vqaClassesActions.h"
#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/accounting/agent/vqaClassesLedger.h"
#include "modules/accounting/kinds/vqaClassesLookups.h"
#include "modules/accounting/agent/vqaClassesWriter.h"

#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"

#include <utility>

namespace {

constexpr const char* cIntmTable = "InstItems";
constexpr const char* cItmTable = "VouItems";

// While it lives the grid's own writes run no cell rule.
struct TRpyLock {
    explicit TRpyLock(bool& vFlag) : Flag(vFlag), Was(vFlag) { Flag = true; }
    ~TRpyLock() { Flag = Was; }
    bool& Flag;
    bool Was;
};

// The gauge back at 0 however the loop ends.
struct TRpyGaugeReset {
    ~TRpyGaugeReset() { prmClasses::Gauge()->SetPosition(0); }
};

TkvcSQLTransaction& rpyTransaction(TvqaDBGrid& vGrid, TkvcSQLTransaction* vTransaction, const char* vVerb) {
    if (vTransaction == nullptr)
        throw Exception(std::string("Cannot ") + vVerb + " the lines of \"" + vGrid.Name() +
                        "\": the grid has no transaction");
    return *vTransaction;
}

// The name of id vID in a key array; vFallback outside it.
std::string rpyKeyName(const TKeyArray& vKeys, Int64 vID, const std::string& vFallback = {}) {
    if (vID < 0 || static_cast<size_t>(vID) >= vKeys.size()) return vFallback;
    return vKeys[static_cast<size_t>(vID)].Name;
}

// The first line of a pair through RegisterBand, then its copy on vOther
// with debit and credit swapped: vValue debits vDebitAccount, credits vOther.
void rpyPair(TVouWriter& vWriter, Currency vValue, Integer vDebitAccount, Integer vOther, TDateTime vDate,
             const TCurrencyInfo& vBase, const std::string& vNote) {
    TItmBand band =
        vWriter.RegisterBand(vValue, vDebitAccount, vDate, vBase.ID, vBase.Equ, std::string(), vNote, false);
    band.Account = vOther;
    band.SwapDebitCredit();
    vWriter.RegisterBand(band);
    vWriter.IncFace();
}

} // namespace

// ================================================================ TvqaInstRepaymentsGrid

TvqaInstRepaymentsGrid::TvqaInstRepaymentsGrid() {
    // Rows come only from reading.
    SetSolid(true);
}

TvqaInstRepaymentsGrid::~TvqaInstRepaymentsGrid() = default;

void TvqaInstRepaymentsGrid::DoInitDBInfo() {
    TvqaDBGrid::DoInitDBInfo();
    SetTableName(cIntmTable);
    SetIDFld("IntmMaster");
    CheckedCol = CreateDBColumn<TprmDBSelectColumn>(cIntmTable, "IntmChecked", 60);
    DateCol = CreateDBColumn<TprmDBDateColumn>(cIntmTable, "IntmDate", 160);
    DebitCol = CreateDBColumn<TprmDBCurrencyColumn>(cIntmTable, "IntmDebit", 80);
    CreditCol = CreateDBColumn<TprmDBCurrencyColumn>(cIntmTable, "IntmCredit", 80);
    MunimentCol = CreateDBColumn<TprmDBDataColumn>(cIntmTable, "IntmMuniment", 80);
    NoteCol = CreateDBColumn<TprmDBStringColumn>(cIntmTable, "sIntmNote", 120);
    PayCol = CreateDBColumn<TprmDBCurrencyColumn>(cIntmTable, "IntmPay", 80);
    ValueCol = CreateDBColumn<TprmDBCurrencyColumn>(cIntmTable, "IntmValue", 80);
    const std::pair<TprmCustomColumn*, const char*> titles[] = {
        {CheckedCol, "تحديد"},    {DateCol, "التاريخ"}, {DebitCol, "مدين"}, {CreditCol, "دائن"},
        {MunimentCol, "المستند"}, {NoteCol, "ملاحظات"}, {PayCol, "المسدد"}, {ValueCol, "القيمة"}};
    for (const auto& [column, title] : titles)
        column->SetTitle(prmLangs::_(title));
    SetColsAbsolute({DebitCol, CreditCol});
    SetColsReadOnly({DateCol, DebitCol, CreditCol, MunimentCol, NoteCol, PayCol}, true);
}

TkvcSQLTransaction& TvqaInstRepaymentsGrid::Transaction(const char* vVerb) {
    return rpyTransaction(*this, GetTransaction(), vVerb);
}

Int64 TvqaInstRepaymentsGrid::RowJournal(Integer vRow) const {
    return Columns()->GetRowsTag(vRow);
}

Currency TvqaInstRepaymentsGrid::TotalValue() const {
    Currency total;
    for (Integer row = 0; row < RowCount(); ++row)
        total = total + ValueCol->ReadRowValue<Currency>(row);
    return total;
}

Currency TvqaInstRepaymentsGrid::Remainder(Integer vRow) const {
    const Currency debit = DebitCol->ReadRowValue<Currency>(vRow);
    const Currency paid = PayCol->ReadRowValue<Currency>(vRow);
    if (debit != Currency()) return debit - paid;
    return paid - CreditCol->ReadRowValue<Currency>(vRow);
}

void TvqaInstRepaymentsGrid::DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) {
    TvqaDBGrid::DoCellChanged(Column, Cell);
    if (FLock || Column == nullptr) return;
    const Integer active = ActiveRow();
    const Integer row = Cell != nullptr ? Cell->Row() : active;
    if (row != active) SetActiveRow(row);
    const TRpyLock lock(FLock);
    if (Column == CheckedCol) {
        ValueCol->SetAsCurrency(CheckedCol->AsBoolean() ? Remainder(row) : Currency());
    } else if (Column == ValueCol) {
        Currency value = ValueCol->AsCurrency();
        CheckedCol->SetAsBoolean(value != Currency());
        const bool debitInst = DebitCol->AsCurrency() != Currency();
        if ((debitInst && value < Currency()) || (!debitInst && value > Currency())) {
            value = Currency() - value;
            ValueCol->SetAsCurrency(value);
        }
        const Currency open = (DebitCol->AsCurrency() - CreditCol->AsCurrency()).Abs() - PayCol->AsCurrency();
        if (value.Abs() > open) ValueCol->SetAsCurrency(Remainder(row));
    }
    if (row != active) SetActiveRow(active);
}

void TvqaInstRepaymentsGrid::DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) {
    TkvcSQLTransaction& transaction = Transaction("read");
    const prmGrids::TUpdateScope update(*this);
    const TRpyLock lock(FLock);
    Clear();
    const auto param = [&](const char* vName) -> IParamItem* { return vParams ? vParams->ItemOfName(vName) : nullptr; };
    const TDateTime from = prmClasses::ParamAsDateTime(param("Date"));
    // What was paid on an installment: the account's lines on its date in
    // the plan's journal, but for the plan's own voucher (the document's,
    // referring to it), which falls on the plan's date in that journal too.
    std::string sql =
        "with \"InstCTE\" as (select \"ItmDate\", \"VouJournal\", \"VouRefID\", sum(\"ItmDebit\") \"sDebit\", "
        "sum(\"ItmCredit\") \"sCredit\" from \"VouItems\" inner join \"Vouchers\" on \"VouID\" = \"ItmMaster\" "
        "where \"ItmAccount\" = ?CteAccount group by \"ItmDate\", \"VouJournal\", \"VouRefID\") "
        "select \"IntmMaster\", \"IntmDebit\", \"IntmCredit\", \"IntmDate\", \"IntmNote\", \"IntmMuniment\", "
        "\"MunName\", \"InstJournal\", "
        "(select sum(c.\"sDebit\") from \"InstCTE\" c where c.\"ItmDate\" = \"IntmDate\" and c.\"VouJournal\" = "
        "\"InstJournal\" and c.\"VouRefID\" is distinct from \"InstID\") \"sDebit\", "
        "(select sum(c.\"sCredit\") from \"InstCTE\" c where c.\"ItmDate\" = \"IntmDate\" and c.\"VouJournal\" = "
        "\"InstJournal\" and c.\"VouRefID\" is distinct from \"InstID\") \"sCredit\" "
        "from \"InstItems\" inner join \"Installments\" on \"InstID\" = \"IntmMaster\" "
        "inner join \"Muniments\" on \"MunID\" = \"IntmMuniment\" "
        "where \"IntmAccount\" = ?Account and \"IntmMuniment\" = ?Muniment and \"IntmIsPay\" is not true";
    if (from.Value != 0) sql += " and \"IntmDate\" >= ?Date";
    sql += " order by \"IntmDate\", \"IntmMaster\", \"IntmNumber\"";
    std::unique_ptr<TkvcSQLCommand> command = transaction.CreateCommand(sql);
    kvFields::WriteAsInteger(command->Param("CteAccount"), static_cast<Integer>(vID));
    kvFields::WriteAsInteger(command->Param("Account"), static_cast<Integer>(vID));
    kvFields::WriteAsInteger(command->Param("Muniment"), prmClasses::ParamAsInteger(param("Muniment")));
    if (from.Value != 0) kvFields::WriteAsDateTime(command->Param("Date"), from);
    Integer row = 0;
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next(), ++row) {
        SetActiveRow(row);
        Columns()->SetActiveTag(kvFields::ReadAsInt64(command->Field("InstJournal")));
        Columns()->SetActiveNumber(0);
        const Currency debit = kvFields::ReadAsCurrency(command->Field("IntmDebit"));
        DateCol->SetAsDateTime(kvFields::ReadAsDateTime(command->Field("IntmDate")));
        DebitCol->SetAsCurrency(debit);
        CreditCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("IntmCredit")));
        NoteCol->SetAsString(kvFields::ReadAsString(command->Field("IntmNote")));
        PayCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field(debit != Currency() ? "sCredit" : "sDebit")));
        MunimentCol->SetDataInfo(kvFields::ReadAsInteger(command->Field("IntmMuniment")),
                                 kvFields::ReadAsString(command->Field("MunName")));
        CheckedCol->SetAsBoolean(false);
        ValueCol->SetAsCurrency(Currency());
    }
}

const TInstallmentMuniment& TvqaInstRepaymentsGrid::InstKind(Integer vID) const {
    TvqeSession* session = vqeSession();
    const auto* kind =
        session != nullptr ? dynamic_cast<const TInstallmentMuniment*>(session->Muniments().GetMunItem(vID)) : nullptr;
    if (kind == nullptr)
        throw Exception(rtl::Format("Cannot write the repayment: document kind %d is not an installment kind", {vID}));
    return *kind;
}

void TvqaInstRepaymentsGrid::DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    TkvcSQLTransaction& transaction = Transaction("write");
    TAccAgent* agent = vqaClasses::AccAgent();
    if (agent == nullptr) throw Exception("Cannot write the repayment: no accounting agent is open");
    const TCurrencyInfo base = agent->BaseCur();
    const Integer account = static_cast<Integer>(vID);
    const TDateTime stamp = rtl::Now();
    const Integer rows = RowCount();
    for (Integer row = 0; row < rows; ++row)
        Columns()->GetForceRows(row)->SetNumber(0);
    for (Integer row = 0; row < rows; ++row) {
        if (Columns()->GetRowsNumber(row) != 0) continue;
        const Int64 journal = RowJournal(row);
        // The ticked total of the plan's journal; all its rows are done here.
        Currency total;
        for (Integer other = row; other < rows; ++other) {
            if (RowJournal(other) != journal || Columns()->GetRowsNumber(other) != 0) continue;
            if (CheckedCol->ReadRowValue<bool>(other)) total = total + ValueCol->ReadRowValue<Currency>(other);
            Columns()->GetForceRows(other)->SetNumber(1);
        }
        if (total == Currency()) continue;
        SetActiveRow(row);
        const TInstallmentMuniment& kind = InstKind(static_cast<Integer>(MunimentCol->AsData64()));
        {
            TVouWriter writer;
            writer.SetAccount(account);
            writer.SetDate(stamp);
            writer.SetMuniment(kind.ID());
            writer.SetJournal(journal);
            const std::string due = prmLangs::_(vqaGridsRepayments::NoteAdvanceDue);
            const std::string pay = prmLangs::_(vqaGridsRepayments::NoteAdvancePay);
            if (total > Currency()) {
                rpyPair(writer, total, account, kind.AccBroker(), stamp, base, due);
                rpyPair(writer, total, kind.AccCash(), account, stamp, base, pay);
            } else {
                const Currency value = Currency() - total;
                rpyPair(writer, value, kind.AccBroker(), account, stamp, base, due);
                rpyPair(writer, value, account, kind.AccCash(), stamp, base, pay);
            }
            (void)writer.Write(transaction, 0);
        }
        // One voucher per installment paid, on its own date in the plan's
        // journal: the next reading counts it as paid.
        for (Integer other = row; other < rows; ++other) {
            if (RowJournal(other) != journal) continue;
            const Currency value = ValueCol->ReadRowValue<Currency>(other);
            if (value == Currency()) continue;
            TVouWriter writer;
            writer.SetAccount(account);
            writer.SetDate(stamp);
            writer.SetMuniment(kind.ID());
            writer.SetJournal(journal);
            writer.SetNote(prmLangs::_(vqaGridsRepayments::NoteRepayment));
            const std::string note =
                prmLangs::_(vqaGridsRepayments::NoteRepaid) + " " + NoteCol->ReadRowValue<std::string>(other);
            SetActiveRow(other);
            const TDateTime date = DateCol->AsDateTime();
            if (DebitCol->ReadRowValue<Currency>(other) != Currency())
                rpyPair(writer, value.Abs(), kind.AccBroker(), account, date, base, note);
            else
                rpyPair(writer, value.Abs(), account, kind.AccBroker(), date, base, note);
            (void)writer.Write(transaction, 0);
        }
    }
}

// ================================================================ TvqaHoldItemsGrid

TvqaHoldItemsGrid::TvqaHoldItemsGrid() {
    SetSolid(true);
    SetRowSelect(true);
    SetReadOnly(true);
}

TvqaHoldItemsGrid::~TvqaHoldItemsGrid() = default;

void TvqaHoldItemsGrid::DoInitDBInfo() {
    TvqaDBGrid::DoInitDBInfo();
    SetTableName(cItmTable);
    SetIDFld("ItmMaster");
    CheckedCol = CreateDBColumn<TprmDBSelectColumn>(cItmTable, "ItmChecked", 60);
    DateCol = CreateDBColumn<TprmDBDateColumn>(cItmTable, "ItmDate", 120);
    AccCol = CreateDBColumn<TprmDBDataColumn>(cItmTable, "ItmAccount", 160);
    MunimentCol = CreateDBColumn<TprmDBDataColumn>(cItmTable, "ItmMuniment", 80);
    DebitCol = CreateDBColumn<TprmDBCurrencyColumn>(cItmTable, "ItmDebit", 80);
    CreditCol = CreateDBColumn<TprmDBCurrencyColumn>(cItmTable, "ItmCredit", 80);
    NoteCol = CreateDBColumn<TprmDBStringColumn>(cItmTable, "ItmNote", 200);
    ValueCol = CreateDBColumn<TprmDBCurrencyColumn>(cItmTable, "ItmValue", 80);
    const std::pair<TprmCustomColumn*, const char*> titles[] = {
        {CheckedCol, "تحديد"}, {DateCol, "التاريخ"}, {AccCol, "الحساب"},   {MunimentCol, "المستند"},
        {DebitCol, "مدين"},    {CreditCol, "دائن"},  {NoteCol, "ملاحظات"}, {ValueCol, "القيمة"}};
    for (const auto& [column, title] : titles)
        column->SetTitle(prmLangs::_(title));
    SetColsAbsolute({DebitCol, CreditCol});
}

Int64 TvqaHoldItemsGrid::RowVoucher(Integer vRow) const {
    return Columns()->GetRowsTag(vRow);
}

Int64 TvqaHoldItemsGrid::RowJournal(Integer vRow) const {
    return vRow >= 0 && static_cast<size_t>(vRow) < FJournals.size() ? FJournals[static_cast<size_t>(vRow)] : 0;
}

bool TvqaHoldItemsGrid::RowChecked(Integer vRow) const {
    return CheckedCol->ReadRowValue<bool>(vRow);
}

void TvqaHoldItemsGrid::DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) {
    TvqaDBGrid::DoIndicatorClick(Row, RowObject, Point);
    const Int64 journal = RowJournal(Row);
    if (journal == 0) return;
    (void)prmEngines::SeedList()->Execute(vqaClasses::sViewJurVoucher, {"Journal"}, {TValue::From(journal)});
}

void TvqaHoldItemsGrid::DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) {
    TvqaDBGrid::DoCellChanged(Column, Cell);
    if (FLock || Column != CheckedCol) return;
    const Integer active = ActiveRow();
    const Integer row = Cell != nullptr ? Cell->Row() : active;
    if (row != active) SetActiveRow(row);
    const TRpyLock lock(FLock);
    ValueCol->SetAsCurrency(CheckedCol->AsBoolean() ? DebitCol->AsCurrency() - CreditCol->AsCurrency() : Currency());
    if (row != active) SetActiveRow(active);
}

void TvqaHoldItemsGrid::DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) {
    TkvcSQLTransaction& transaction = rpyTransaction(*this, GetTransaction(), "read");
    const prmGrids::TUpdateScope update(*this);
    const TRpyLock lock(FLock);
    Clear();
    FJournals.clear();
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    if (vParams) params->Merge(vParams.get());
    params->GetParam("OnlyIsHold")->SetAsBoolean(true);
    TAccLedgerManager manager(params);
    TKeyArray accounts;
    TKeyArray kinds;
    vqClasses::FillKeyArray(&transaction, "Accounts", "ElmID", "ElmName", accounts);
    vqClasses::FillKeyArray(&transaction, "Muniments", "MunID", "MunName", kinds);
    const std::string many = prmLangs::_(vqaGridsRepayments::NoteManyAccounts);
    if (!manager.ProcessAccLedger(static_cast<Integer>(vID))) return;
    for (Integer i = 0; i < manager.Count(); ++i) {
        const TLedgerCacheItem& item = manager.FAccArr[static_cast<size_t>(i)];
        // An opening row names no voucher: nothing to release.
        if (item.ItmMaster == 0) continue;
        const Integer row = static_cast<Integer>(FJournals.size());
        SetActiveRow(row);
        FJournals.push_back(item.Voucher->JurID);
        Columns()->SetActiveTag(item.ItmMaster);
        Columns()->SetActiveNumber(static_cast<Integer>(item.Voucher->JurID));
        DateCol->SetAsDateTime(item.ItmDate);
        DebitCol->SetAsCurrency(item.ItmDebit);
        CreditCol->SetAsCurrency(item.ItmCredit);
        NoteCol->SetAsString(item.ItmNote);
        MunimentCol->SetDataInfo(item.ItmMuniment, rpyKeyName(kinds, item.ItmMuniment));
        AccCol->SetDataInfo(item.ItmAccount, item.ItmAccount == 0 ? many : rpyKeyName(accounts, item.ItmAccount));
        ValueCol->SetAsCurrency(item.ItmDebit - item.ItmCredit);
        CheckedCol->SetAsBoolean(false);
    }
}

void TvqaHoldItemsGrid::DoReadGrid1(Integer vAccount, const std::shared_ptr<IMiscParams>& vParams) {
    TkvcSQLTransaction& transaction = rpyTransaction(*this, GetTransaction(), "read");
    TAccAgent* agent = vqaClasses::AccAgent();
    if (agent == nullptr) throw Exception("Cannot read the held lines: no accounting agent is open");
    const prmGrids::TUpdateScope update(*this);
    const TRpyLock lock(FLock);
    Clear();
    FJournals.clear();
    const auto param = [&](const char* vName) -> IParamItem* { return vParams ? vParams->ItemOfName(vName) : nullptr; };
    const Integer kind = prmClasses::ParamAsInteger(param("Muniment"));
    const TDateTime from = prmClasses::ParamAsDateTime(param("Date"));
    const std::string accounts = vqaClasses::AccArrayAgg(*agent, vAccount, 0, 0, 0, 0, false, false);
    std::string sql = "select \"VouJournal\", \"ItmMaster\", \"ItmMuniment\", \"ItmDebit\", \"ItmAccount\", "
                      "\"ItmCredit\", \"ItmDate\", \"ItmNote\", \"MunName\", \"ElmName\" from \"VouItems\" "
                      "inner join \"Vouchers\" on \"VouID\" = \"ItmMaster\" "
                      "inner join \"Muniments\" on \"MunID\" = \"ItmMuniment\" "
                      "inner join \"Accounts\" on \"ElmID\" = \"ItmAccount\" "
                      "where \"VouIsHold\" = true";
    // Nothing restricts the selection of account 0: every account.
    if (!accounts.empty()) sql += " and \"ItmAccount\" = any(cast(?Accounts as integer[]))";
    if (kind != 0) sql += " and \"ItmMuniment\" = ?Muniment";
    if (from.Value != 0) sql += " and \"ItmDate\" >= ?Date";
    sql += " order by \"ItmAccount\", \"ItmDate\", \"ItmMaster\", \"ItmNumber\"";
    std::unique_ptr<TkvcSQLCommand> command = transaction.CreateCommand(sql);
    if (!accounts.empty()) kvFields::WriteAsString(command->Param("Accounts"), accounts);
    if (kind != 0) kvFields::WriteAsInteger(command->Param("Muniment"), kind);
    if (from.Value != 0) kvFields::WriteAsDateTime(command->Param("Date"), from);
    Integer row = 0;
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next(), ++row) {
        SetActiveRow(row);
        const Int64 journal = kvFields::ReadAsInt64(command->Field("VouJournal"));
        FJournals.push_back(journal);
        Columns()->SetActiveTag(kvFields::ReadAsInt64(command->Field("ItmMaster")));
        Columns()->SetActiveNumber(static_cast<Integer>(journal));
        const Currency debit = kvFields::ReadAsCurrency(command->Field("ItmDebit"));
        const Currency credit = kvFields::ReadAsCurrency(command->Field("ItmCredit"));
        CheckedCol->SetAsBoolean(true);
        DateCol->SetAsDateTime(kvFields::ReadAsDateTime(command->Field("ItmDate")));
        DebitCol->SetAsCurrency(debit);
        CreditCol->SetAsCurrency(credit);
        NoteCol->SetAsString(kvFields::ReadAsString(command->Field("ItmNote")));
        MunimentCol->SetDataInfo(kvFields::ReadAsInteger(command->Field("ItmMuniment")),
                                 kvFields::ReadAsString(command->Field("MunName")));
        AccCol->SetDataInfo(kvFields::ReadAsInteger(command->Field("ItmAccount")),
                            kvFields::ReadAsString(command->Field("ElmName")));
        ValueCol->SetAsCurrency(debit - credit);
    }
}

void TvqaHoldItemsGrid::DoWriteGrid(Int64 /*vID*/, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    TAccAgent* agent = vqaClasses::AccAgent();
    if (agent == nullptr) throw Exception("Cannot release the held vouchers: no accounting agent is open");
    const TRpyGaugeReset reset;
    const Integer rows = RowCount();
    for (Integer row = 0; row < rows; ++row) {
        if (RowChecked(row)) vqaClasses::HoldVoucher(*agent, RowVoucher(row), false);
        prmClasses::Gauge()->SetPosition(row + 1, rows);
    }
}
