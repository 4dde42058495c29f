// The bills-payment grid.

#include "modules/stock/grids/stcGridsPayments.h"

#include "modules/stock/agent/stcClassesAgent.h"
#include "modules/stock/agent/stcClassesKinds.h"
#include "modules/stock/agent/stcClassesOps.h"

#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/accounting/kinds/vqaClassesLookups.h"
#include "modules/accounting/controls/vqaDBCtrls.h"

#include "framework/dbcontrols/prmDBSQLHelper.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmGrids.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlUnicode.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Turns the rows of a bills-payment select into items and lays each item out over one grid row. A
// load by account, by kind or by typed id goes through Lookup, which builds the items;
// LoadPayItems then fills the active row, appends the item to FItems and leaves its position in
// the row's parameters, where RowItem finds it again. The direction of the bill's kind, -1 or 1,
// decides the sign of the amounts, the payment kind proposed and the kinds the editor offers.
// Columns work on the active row, so a row has to be made active before its cells are read or
// filled.
std::string BpgText(TkvcSQLCommand& vCommand, const char* vField) {
    return kvFields::ReadAsString(vCommand.Field(vField));
}

// Reads 64 bits and narrows, so the stored value has to fit Integer.
Integer BpgInteger(TkvcSQLCommand& vCommand, const char* vField) {
    return static_cast<Integer>(kvFields::ReadAsInt64(vCommand.Field(vField)));
}

// A base amount in the bill's currency, rounded to four decimals; 0 at a
// rate of 0 (such a row offers nothing to pay).
Currency BpgInCurrency(double vLocal, double vRate) {
    // NaN compares unequal to 0, so the finiteness test is what keeps it out of the division.
    // Example: 1500 at a rate of 3.75 gives 400.
    if (vRate == 0 || !std::isfinite(vRate)) return Currency();
    return Currency::FromDouble(vLocal / vRate);
}

TAccAgent* BpgAccAgent() {
    return vqaClasses::AccAgent();
}

} // namespace

// ---------------------------------------------------------------- TBilPayItem

TBilPayItem TBilPayItem::Create(TkvcSQLCommand& vCommand, TBillsPayMuniment* vMuniment) {
    TBilPayItem item;
    item.ID = kvFields::ReadAsInt64(vCommand.Field("BilID"));
    item.Date = kvFields::ReadAsDateTime(vCommand.Field("BilDate"));
    item.Cur.ID = BpgInteger(vCommand, "BilCur");
    item.Cur.Name = BpgText(vCommand, "CurName");
    item.Cur.Equ = kvFields::ReadAsDouble(vCommand.Field("BilEqu"));
    item.Journal = kvFields::ReadAsInt64(vCommand.Field("BilJournal"));
    item.Account = BpgInteger(vCommand, "BilAccount");
    item.Muniment = BpgInteger(vCommand, "BilMuniment");
    item.Branch = BpgInteger(vCommand, "BilBranch");
    item.Dealer = BpgInteger(vCommand, "BilAccDealer");
    item.SubAccount = BpgInteger(vCommand, "BilSubAccount");
    item.Warehouse = BpgInteger(vCommand, "BilWarehouse");
    item.CurDebit = kvFields::ReadAsCurrency(vCommand.Field("BilCurDebit"));
    item.CurCredit = kvFields::ReadAsCurrency(vCommand.Field("BilCurCredit"));
    item.Doc = BpgText(vCommand, "BilDoc");
    item.Note = BpgText(vCommand, "BilNote");
    item.AccName = BpgText(vCommand, "AccName");
    item.DlrName = BpgText(vCommand, "DlrName");
    item.MunName = BpgText(vCommand, "MunName");
    item.MunNumber = BpgText(vCommand, "JurMunNumber");
    item.BrnName = BpgText(vCommand, "BrnName");
    item.SbaName = BpgText(vCommand, "SbaName");
    item.WhrName = BpgText(vCommand, "WhrName");
    item.JurInfo = TJurInfo(vCommand);
    // The pointer is kept for PayMun, so the kind must outlive the item. Items loaded before a
    // later SetMuniment keep the kind they were created with.
    item.BillsPayMuniment = vMuniment;
    return item;
}

// Asks the agent anew at each call. Value, Remain and PayMun treat nullptr as a kind without a
// direction.
TstcBaseBillMuniment* TBilPayItem::BilMun() const {
    TstcAgent* agent = stcClasses::stcAgent();
    return agent != nullptr && Muniment != 0 ? agent->FindBilMuniment(Muniment) : nullptr;
}

// Signed when there is a direction: a debit of 0 and a credit of 250 give 250 at direction -1 but
// -250 at direction 1.
Currency TBilPayItem::Value() const {
    const TstcBaseBillMuniment* kind = BilMun();
    const Integer direction = kind != nullptr ? kind->GetDirection() : 0;
    if (direction == -1) return CurCredit - CurDebit;
    if (direction == 1) return CurDebit - CurCredit;
    return (CurDebit - CurCredit).Abs();
}

// Works on the journal's totals, not the bill's own amounts, and on the opposite sides from Value.
// Example: direction -1 with ElmDebit 1000 and ElmCredit 400 leaves 600; with the two swapped the
// result is -600, which Pay turns into 0.
double TBilPayItem::Remain() const {
    const TstcBaseBillMuniment* kind = BilMun();
    const Integer direction = kind != nullptr ? kind->GetDirection() : 0;
    if (direction == -1) return JurInfo.ElmDebit - JurInfo.ElmCredit;
    if (direction == 1) return JurInfo.ElmCredit - JurInfo.ElmDebit;
    return 0;
}

double TBilPayItem::Pay() const {
    const double remain = Remain();
    return remain > 0 ? remain : 0;
}

TPaymentMuniment* TBilPayItem::PayMun() const {
    const TstcBaseBillMuniment* kind = BilMun();
    TAccAgent* accounts = BpgAccAgent();
    if (kind == nullptr || BillsPayMuniment == nullptr || accounts == nullptr) return nullptr;
    const Integer direction = kind->GetDirection();
    if (direction == -1) return vqaClasses::FindPayMuniment(*accounts, BillsPayMuniment->ReceiptMuniment());
    if (direction == 1) return vqaClasses::FindPayMuniment(*accounts, BillsPayMuniment->PayMuniment());
    return nullptr;
}

// ---------------------------------------------------------------- TstcBillsPayGrid

void TstcBillsPayGrid::CreateColumns() {
    TvqaCustomPayGroupsGrid::CreateColumns();
}

// The pointer leads into FItems, so it is only good until the next LoadPayItems, whose push_back
// may move the list.
const TBilPayItem* TstcBillsPayGrid::RowItem(Integer vRow) const {
    TprmRow* row = Columns()->GetRows(vRow);
    if (row == nullptr) return nullptr;
    const Integer position = row->GetParams(stcGridsPayments::InfoPos).AsInteger();
    // Positions count from 1, so 0 names no item and position 3 is FItems[2].
    if (position < 1 || static_cast<size_t>(position) > FItems.size()) return nullptr;
    return &FItems[static_cast<size_t>(position - 1)];
}

// Collects the whole result before returning, so the grid is not touched while the command is
// still being read. Without a transaction the list is empty.
std::vector<TBilPayItem> TstcBillsPayGrid::Lookup(Int64 vID, Integer vMun, Integer vAcc) {
    std::vector<TBilPayItem> items;
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction == nullptr) return items;
    TSQLGather gather = stc::GatherBillsPaySQL(vID, vMun, vAcc);
    gather.RegisterOrder(TSQLName("BilDate"));
    // The id settles the order of bills that share a date.
    gather.RegisterOrder(TSQLName("BilID"));
    const TSQLText sql = gather.MakeSelectSQL();
    prmDBSQLHelper::Reading(*transaction, [&] {
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(sql.str());
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next())
            items.push_back(TBilPayItem::Create(*command, FMuniment));
    });
    return items;
}

void TstcBillsPayGrid::LoadBills(Int64 vID, Integer vMun, Integer vAcc) {
    const prmGrids::TUpdateScope update(*this);
    for (const TBilPayItem& item : Lookup(vID, vMun, vAcc)) {
        bool shown = false;
        // RowCount is read afresh, so rows added earlier in this same load are searched too and a
        // bill the select returns twice gets one row.
        for (Integer row = 0; row < RowCount() && !shown; ++row)
            shown = RowRecordID(row) == item.ID;
        if (shown) continue;
        // Rows count from 0, so RowCount is the index just past the last one.
        SetActiveRow(RowCount());
        LoadPayItems(item);
    }
}

void TstcBillsPayGrid::LoadAccBills(Integer vAccount) {
    // Callers pass 0 for a filter they do not use, so an account of 0 would leave the select with
    // neither an account nor a kind.
    if (vAccount == 0) return;
    LoadBills(-1, 0, vAccount);
}

void TstcBillsPayGrid::LoadMunBills(Integer vMuniment) {
    if (vMuniment == 0) return;
    LoadBills(-1, vMuniment, 0);
}

TBilPayItem TstcBillsPayGrid::DoLookupBilPayInfo(Int64 vID) {
    if (vID == 0) return TBilPayItem();
    std::vector<TBilPayItem> items = Lookup(vID, 0, 0);
    return items.empty() ? TBilPayItem() : items.front();
}

bool TstcBillsPayGrid::DoAcceptID(Int64 vID) {
    const TBilPayItem item = DoLookupBilPayInfo(vID);
    // The lookup is virtual, so the id is compared as well: an override that returns some other
    // bill is not accepted.
    if (item.ID == 0 || item.ID != vID) return false;
    LoadPayItems(item);
    return true;
}

// The caller chooses the active row first. Filling a row a second time appends another item and
// repoints the row; the earlier item stays in FItems, so item positions and row numbers need not
// agree.
void TstcBillsPayGrid::LoadPayItems(const TBilPayItem& vItem) {
    // The cells are filled, not typed: the ID cell's change must not be taken
    // for a typed bill.
    const prmGrids::TUpdateScope update(*this);
    // LoadBills recognises bills already shown by the record id set here.
    SetActiveIdentity(vItem.Journal, vItem.ID);
    AccountCol->SetDataInfo(vItem.Account, vItem.AccName);
    DealerCol->SetDataInfo(vItem.Dealer, vItem.DlrName);
    BranchCol->SetDataInfo(vItem.Branch, vItem.BrnName);
    SubAccountCol->SetDataInfo(vItem.SubAccount, vItem.SbaName);
    MunimentCol->SetDataInfo(vItem.Muniment, vItem.MunName);
    CurCol->SetDataInfo(vItem.Cur.ID, vItem.Cur.Name);
    IDCol->SetAsInt64(vItem.ID);
    DateCol->SetAsDateTime(vItem.Date);
    MunNumberCol->SetAsString(vItem.MunNumber);
    EquCol->SetAsDouble(vItem.Cur.Equ);
    DocCol->SetAsString(vItem.Doc);
    NoteCol->SetAsString(vItem.Note);
    ValueCol->SetAsCurrency(vItem.Value());
    // Remain is in the base currency while the row shows the bill's: 750 still owed at a rate of
    // 3.75 appears as 200.
    RemainCol->SetAsCurrency(BpgInCurrency(vItem.Remain(), vItem.Cur.Equ));
    if (!FBillsLoading) PayCol->SetAsCurrency(BpgInCurrency(vItem.Pay(), vItem.Cur.Equ));
    if (const TPaymentMuniment* kind = vItem.PayMun()) PayMunimentCol->SetDataInfo(kind->ID(), kind->Name());
    // Declared outside the test so that both balance cells are written even without an accounting
    // agent, then with the cache's initial values.
    TAccBalanceCache balance;
    if (BpgAccAgent() != nullptr) balance.LoadBalance(vItem.Account);
    BalanceCol->SetAsCurrency(balance.Balance.GetValue());
    AvailableBalanceCol->SetAsCurrency(balance.Balance.AvailableBalance());
    // Appended before the size is read, so the size is the item's own 1-based position: the fifth
    // item stores 5.
    FItems.push_back(vItem);
    Columns()->GetForceRows(ActiveRow())
        ->GetParams(stcGridsPayments::InfoPos)
        .SetAsInteger(static_cast<Integer>(FItems.size()));
}

void TstcBillsPayGrid::DoEditCreated(TprmCustomColumn* Column, TWinControl* Editor) {
    TvqaCustomPayGroupsGrid::DoEditCreated(Column, Editor);
    auto* edit = dynamic_cast<TvqaPayMunimentsEdit*>(Editor);
    TstcAgent* agent = stcClasses::stcAgent();
    // Editors of other columns fail the cast and keep what the base gave them.
    if (edit == nullptr || agent == nullptr) return;
    const Integer row = CurRow();
    if (row < 0 || row >= RowCount()) return;
    // MunimentCol reads the active row, which need not be the one being edited.
    SetActiveRow(row);
    const TstcBaseBillMuniment* kind = agent->FindBilMuniment(static_cast<Integer>(MunimentCol->AsData64()));
    if (kind == nullptr) return;
    if (kind->GetDirection() == -1)
        edit->SetPayLeach(plCredit);
    else if (kind->GetDirection() == 1)
        edit->SetPayLeach(plDebit);
}

void TstcBillsPayGrid::InitWriteValidators() {
    TvqaCustomPayGroupsGrid::InitWriteValidators();
    TAccAgent* accounts = BpgAccAgent();
    if (FMuniment == nullptr || !FMuniment->UseDoc() || accounts == nullptr) return;
    // The rows the write pays: those with a payment kind and an amount.
    for (Integer row = 0; row < RowCount(); ++row) {
        SetActiveRow(row);
        const TPaymentMuniment* kind =
            vqaClasses::FindPayMuniment(*accounts, static_cast<Integer>(PayMunimentCol->AsData64()));
        // Both a payment kind and a non-zero amount are needed for the row to count as paid. The
        // document is trimmed, so one made of blanks is refused like an empty one.
        if (kind == nullptr || PayCol->AsCurrency() == Currency() || !rtl::Trim(PayDocCol->AsString()).empty())
            continue;
        (void)TprmValidateItem::Create(true, "%s - %d{$t-}",
                                       {prmLangs::_(std::string(stcGridsPayments::MsgInvalidDoc)), row + 1}, vkError,
                                       this);
    }
}
