// The currency exchange list and the cross-rates grid.

#include "modules/accounting/grids/vqaGridsExchanges.h"

#include "modules/accounting/dialogs/EditCurExhange.h"
#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesActions.h"
#include "modules/accounting/controls/vqaGridsDescriptors.h"
#include "modules/accounting/agent/vqaUtils.h"

#include "core/screens/vqeDBCtrls.h"
#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/dbcontrols/prmDBSQLHelper.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/toolkit/tkForms.h"

#include <memory>
#include <string>

using prmLangs::_;

namespace {

// Builds one column of either grid and locks it against input. The title goes through the
// translator when the column is created, so callers pass the untranslated text.
template <typename T> T* cxgColumn(TprmCustomGrid* vGrid, const char* vName, const char* vTitle, Integer vWidth) {
    T* column = TprmCustomColumn::AutoCreate<T>(vGrid, vName, _(vTitle), vWidth, "");
    column->SetReadOnly(true);
    return column;
}

std::string cxgText(TkvcSQLCommand& vCommand, const char* vField) {
    return kvFields::ReadAsString(vCommand.Field(vField));
}

Integer cxgInteger(TkvcSQLCommand& vCommand, const char* vField) {
    return kvFields::ReadAsInteger(vCommand.Field(vField));
}

double cxgDouble(TkvcSQLCommand& vCommand, const char* vField) {
    return kvFields::ReadAsDouble(vCommand.Field(vField));
}

// To four decimals, halves to even.
double cxgRound(double vValue) {
    // With four decimals kept, a rate of 1.23456 becomes 1.2346, and anything smaller than 0.00005
    // shows as 0.
    return Currency(vValue).ToDouble();
}

// Runs one statement that has UID as its parameter, inside the caller's transaction. The result of
// Execute is dropped, so a delete that matches no rows counts as normal.
void cxgExec(TkvcSQLTransaction& vTR, const char* vSQL, const std::string& vUID) {
    std::unique_ptr<TkvcSQLCommand> command = vTR.CreateCommand(vSQL);
    kvFields::WriteAsString(command->Param("UID"), vUID);
    (void)command->Execute(false);
}

} // namespace

// ============================================================================
// TvqaCurRatesGrid
// ============================================================================

TvqaCurRatesGrid::TvqaCurRatesGrid() {
    SetSolid(true);
    SetRowSelect(true);
    SetReadOnly(true);
    SetShowFooter(false);
}

// The column pointers set here are what ReadData writes through, so the columns must exist before
// rows are read. Value is the one column with no field in the view; it is worked out per row.
void TvqaCurRatesGrid::CreateColumns() {
    TvqaGrid::CreateColumns();
    FromCurCol = cxgColumn<TprmDataColumn>(this, "CurFromName", "من العمله", 160);
    FromEquCol = cxgColumn<TprmDoubleColumn>(this, "CurFromEqu", "من التحويل", 80);
    ToCurCol = cxgColumn<TprmDataColumn>(this, "CurToName", "الى العمله", 160);
    ToEquCol = cxgColumn<TprmDoubleColumn>(this, "CurToEqu", "الى التحويل", 80);
    EquCol = cxgColumn<TprmDoubleColumn>(this, "CurEqu", "التحويل", 80);
    ConvCol = cxgColumn<TprmDoubleColumn>(this, "CurConv", "المكافئ", 80);
    ValueCol = cxgColumn<TprmDoubleColumn>(this, "Value", "القيمه", 100);
}

// Stores the currency and reads the rates again at once. SetValue does the same, so setting both
// runs the query twice, in either order, and the last read sees both.
void TvqaCurRatesGrid::SetCur(Integer Value) {
    FCur = Value;
    ReadData();
}

void TvqaCurRatesGrid::SetValue(Currency Value) {
    FValue = Value;
    ReadData();
}

// Rebuilds the whole grid from the view. The amount and the currency filter are applied here while
// looping, not in the SQL.
void TvqaCurRatesGrid::ReadData() {
    const prmGrids::TUpdateScope update(*this);
    Clear();
    // The grid is already cleared at this point, so without a session it stays empty instead of
    // showing old rates.
    TkvcSQLTransaction* transaction = vqeDBCtrls::SessionTransaction();
    if (transaction == nullptr) return;
    TSQLGather gather(TSQLName("viewCurRates"));
    gather.RegisterField({TSQLName("CurFromID"), TSQLName("CurFromName"), TSQLName("CurFromEqu"), TSQLName("CurToID"),
                          TSQLName("CurToName"), TSQLName("CurToEqu"), TSQLName("CurEqu"), TSQLName("CurConv")});
    const TprmLookupStatement statement{gather.MakeSelectSQL(), {}};
    prmDBSQLHelper::Reading(*transaction, [&] {
        std::unique_ptr<TkvcSQLCommand> command = statement.Open(*transaction);
        Integer row = 0;
        // Execute and Done are both tested so that an empty result ends the loop before any field
        // is read.
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
            const Integer from = cxgInteger(*command, "CurFromID");
            const Integer to = cxgInteger(*command, "CurToID");
            // A currency against itself is skipped before the filter below, which also drops a
            // pair whose two ids are both 0.
            if (from == to) continue;
            // FCur 0 lets all pairs through. Otherwise a row stays if it starts from FCur or its
            // target id is 0: with FCur 3, the pairs 3 to 5 and 2 to 0 stay, while 2 to 5 is
            // dropped.
            if (FCur != 0 && from != FCur && to != 0) continue;
            // The column setters below take no row and write to the active one, so this must come
            // first. The row number grows only for rows kept, so skipped pairs leave no gaps.
            SetActiveRow(row);
            Columns()->GetForceRows(row)->SetTag(from);
            FromCurCol->SetDataInfo(from, cxgText(*command, "CurFromName"));
            ToCurCol->SetDataInfo(to, cxgText(*command, "CurToName"));
            FromEquCol->SetAsDouble(cxgDouble(*command, "CurFromEqu"));
            ToEquCol->SetAsDouble(cxgDouble(*command, "CurToEqu"));
            EquCol->SetAsDouble(cxgDouble(*command, "CurEqu"));
            const double conv = cxgDouble(*command, "CurConv");
            ConvCol->SetAsDouble(conv);
            // Uses the rate as read from the view and rounds just the product: 1.234567 times 10
            // gives 12.34567, shown as 12.3457.
            ValueCol->SetAsDouble(cxgRound(conv * FValue.ToDouble()));
            ++row;
        }
    });
}

// ============================================================================
// TvqaCurExchangesGrid
// ============================================================================

TvqaCurExchangesGrid::TvqaCurExchangesGrid() {
    SetSolid(true);
    SetReadOnly(true);
    SetRowSelect(true);
}

void TvqaCurExchangesGrid::CreateColumns() {
    TvqaGrid::CreateColumns();
    DateCol = cxgColumn<TprmDateColumn>(this, "CexgDate", "التاريخ", 100);
    DirectionCol = cxgColumn<TprmDataColumn>(this, "CexgDirection", "العمليه", 80);
    // Hidden, but LoadNext still fills it; the same goes for the branch column below.
    DirectionCol->SetVisible(false);
    AccountCol = cxgColumn<TprmDataColumn>(this, "CexgAccount", "الحساب", 160);
    BranchCol = cxgColumn<TprmDataColumn>(this, "CexgBranch", "الفرع", 80);
    BranchCol->SetVisible(false);
    UserCol = cxgColumn<TprmDataColumn>(this, "CexgUser", "المستخدم", 60);
    DocCol = cxgColumn<TprmStringColumn>(this, "CexgDoc", "الوثيقه", 80);
    NoteCol = cxgColumn<TprmStringColumn>(this, "CexgNote", "ملاحظات", 200);
    BuyCurCol = cxgColumn<TprmDataColumn>(this, "CexgBuyCur", "عمله شراء", 80);
    BuyEquCol = cxgColumn<TvqaCexgEquColumn>(this, "CexgBuyEqu", "تحويل شراء", 80);
    BuyValueCol = cxgColumn<TvqaCexgValueColumn>(this, "CexgBuyValue", "شراء", 80);
    SaleCurCol = cxgColumn<TprmDataColumn>(this, "CexgSaleCur", "عمله بيع", 80);
    SaleEquCol = cxgColumn<TvqaCexgEquColumn>(this, "CexgSaleEqu", "تحويل بيع", 80);
    SaleValueCol = cxgColumn<TvqaCexgValueColumn>(this, "CexgSaleValue", "بيع", 80);
    DebitCol = cxgColumn<TprmCurrencyColumn>(this, "CexgDebit", "مدين", 80);
    CreditCol = cxgColumn<TprmCurrencyColumn>(this, "CexgCredit", "دائن", 80);
    BalanceCol = cxgColumn<TprmCurrencyColumn>(this, "CexgBalance", "رصيد", 80);
}

// A seed name set on the grid wins; otherwise the owning form's SeedName parameter is used. The
// result is empty when the parent is not a TprmForm or has no parameters, and Allowed then checks
// the plain right.
std::string TvqaCurExchangesGrid::SeedName() const {
    if (!FSeedName.empty()) return FSeedName;
    auto* form = dynamic_cast<TprmForm*>(TCustomForm::GetParentForm(this));
    if (form == nullptr || !form->Params()) return {};
    return prmClasses::ParamAsString(form->Params()->ItemOfName("SeedName"));
}

// Without a session nothing is allowed. With a seed name the right is looked up under that seed;
// with none, by the right's name alone.
bool TvqaCurExchangesGrid::Allowed(const char* vRight) const {
    TvqeSession* session = vqeSession();
    if (session == nullptr) return false;
    const std::string seed = SeedName();
    return seed.empty() ? session->IsAllow(std::string(vRight)) : session->IsAllow(seed, vRight);
}

// The parameters are kept in the grid so that the reloads after a save or a delete apply the same
// text filter.
void TvqaCurExchangesGrid::Load(const TManagedParams& vParams) {
    FParams = vParams;
    LoadFirst();
}

// Clearing first makes the row count 0, which LoadNext takes as its offset, so reading starts
// again from the first page.
void TvqaCurExchangesGrid::LoadFirst() {
    const prmGrids::TUpdateScope update(*this);
    Clear();
    (void)LoadNext();
}

// Appends the next page below the rows already shown, using the row count as the offset. Returns
// how many exchanges were added, without the more-rows row; 0 when there is no session or nothing
// is left.
Integer TvqaCurExchangesGrid::LoadNext() {
    TkvcSQLTransaction* transaction = vqeDBCtrls::SessionTransaction();
    // Tested before the more-rows row is removed, so a call without a session leaves the grid as
    // it was.
    if (transaction == nullptr) return 0;
    // The more-rows row of the page before goes: its place is the offset.
    Integer offset = RowCount();
    if (offset > 0) {
        // With a page of 100, for example, a full first page leaves 101 rows with the marker at
        // index 100. Removing it brings the offset to 100, the number of exchanges loaded;
        // counting the marker would skip one exchange.
        const TprmRow* last = Columns()->GetRows(offset - 1);
        if (last != nullptr && last->Tag() == prmLoadMoreTag) {
            (void)DeleteRow(offset - 1);
            --offset;
        }
    }
    TSQLGather gather(TSQLName("viewCurExchanges"));
    gather.RegisterField(
        {TSQLName("CexgUID"),        TSQLName("CexgSession"),    TSQLName("CexgJournal"),   TSQLName("CexgMuniment"),
         TSQLName("CexgDirection"),  TSQLName("CexgDate"),       TSQLName("CexgAccMove"),   TSQLName("CexgAccBroker"),
         TSQLName("CexgAccount"),    TSQLName("CexgAccDealer"),  TSQLName("CexgBranch"),    TSQLName("CexgBatch"),
         TSQLName("CexgSubAccount"), TSQLName("CexgBuyCur"),     TSQLName("CexgBuyEqu"),    TSQLName("CexgBuyValue"),
         TSQLName("CexgSaleCur"),    TSQLName("CexgSaleEqu"),    TSQLName("CexgSaleValue"), TSQLName("CexgDebit"),
         TSQLName("CexgCredit"),     TSQLName("CexgDoc"),        TSQLName("CexgNote"),      TSQLName("CexgCreateDate"),
         TSQLName("CexgRefUID"),     TSQLName("CexgID"),         TSQLName("CexgAcmName"),   TSQLName("CexgAcbName"),
         TSQLName("CexgAccName"),    TSQLName("CexgDlrName"),    TSQLName("CexgSbaName"),   TSQLName("CexgBrnName"),
         TSQLName("CexgBuyCurName"), TSQLName("CexgSaleCurName")});
    // The writer's user: the view leaves the session to its readers.
    gather.RegisterField(TSQLName("se.\"SesUser\""), false, TSQLName("SesUser"));
    gather.RegisterField(TSQLName("su.\"ElmName\""), false, TSQLName("SesUserName"));
    // Left joins keep an exchange in the list even if its session or user row is gone. This join
    // must stay ahead of the next one, which refers to its alias.
    gather.RegisterJoin("left join \"Sessions\" se on se.\"SesID\" = \"CexgSession\"");
    gather.RegisterJoin("left join \"Users\" su on su.\"ElmID\" = se.\"SesUser\"");
    TprmLookupStatement statement;
    // Muniment 0 means no restriction, so exchanges of all muniments are listed.
    if (FMuniment != 0) {
        gather.FilterCustom("\"CexgMuniment\" = ?Muniment", "and");
        statement.Params.emplace_back("Muniment", std::to_string(FMuniment));
    }
    // Exists is asked first, so parameters without a Text entry simply mean no text filter.
    const std::string text =
        FParams.Exists("Text") ? const_cast<TManagedParams&>(FParams).Find("Text").AsString() : std::string();
    if (!text.empty()) {
        // concat_ws leaves out null parts, so an exchange with no note or document can still match
        // on its account name. With plain concatenation a null could make the whole text null and
        // hide the row.
        gather.FilterCustom("concat_ws(' ', \"CexgNote\", \"CexgDoc\", \"CexgAccName\") like ?Text", "and");
        statement.Params.emplace_back("Text", "%" + text + "%");
    }
    // Paging by offset needs a fixed order; without one, a later page could repeat rows or miss
    // some.
    gather.RegisterOrder(TSQLName("CexgID"), true);
    gather.RegisterLimit(vqaGridsExchanges::PageSize);
    gather.RegisterSkip(offset);
    statement.SQL = gather.MakeSelectSQL();
    Integer count = 0;
    const prmGrids::TUpdateScope update(*this);
    prmDBSQLHelper::Reading(*transaction, [&] {
        std::unique_ptr<TkvcSQLCommand> command = statement.Open(*transaction);
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
            // Taken before count goes up, so the first exchange of the page lands exactly at
            // offset, where the marker stood.
            const Integer row = offset + count;
            ++count;
            SetActiveRow(row);
            TprmRow* rowObject = Columns()->GetForceRows(row);
            // The row's name carries the exchange's UID. RowUID reads it back, and editing,
            // deleting and opening the voucher all find their exchange through it.
            rowObject->SetName(cxgText(*command, "CexgUID"));
            AccountCol->SetDataInfo(cxgInteger(*command, "CexgAccount"), cxgText(*command, "CexgAccName"));
            BranchCol->SetDataInfo(cxgInteger(*command, "CexgBranch"), cxgText(*command, "CexgBrnName"));
            BuyCurCol->SetDataInfo(cxgInteger(*command, "CexgBuyCur"), cxgText(*command, "CexgBuyCurName"));
            SaleCurCol->SetDataInfo(cxgInteger(*command, "CexgSaleCur"), cxgText(*command, "CexgSaleCurName"));
            UserCol->SetDataInfo(cxgInteger(*command, "SesUser"), cxgText(*command, "SesUserName"));
            DateCol->SetAsDateTime(kvFields::ReadAsDateTime(command->Field("CexgDate")));
            const Integer direction = cxgInteger(*command, "CexgDirection");
            DirectionCol->SetDataInfo(direction, vqaUtils::vqaDirectionName(direction));
            DocCol->SetAsString(cxgText(*command, "CexgDoc"));
            NoteCol->SetAsString(cxgText(*command, "CexgNote"));
            // Rates are rounded to four decimals for display; the stored ones are untouched.
            BuyEquCol->SetAsDouble(cxgRound(cxgDouble(*command, "CexgBuyEqu")));
            SaleEquCol->SetAsDouble(cxgRound(cxgDouble(*command, "CexgSaleEqu")));
            BuyValueCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("CexgBuyValue")));
            SaleValueCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("CexgSaleValue")));
            const Currency debit = kvFields::ReadAsCurrency(command->Field("CexgDebit"));
            const Currency credit = kvFields::ReadAsCurrency(command->Field("CexgCredit"));
            DebitCol->SetAsCurrency(debit);
            CreditCol->SetAsCurrency(credit);
            // The balance of this exchange alone, not a running total: debit 150 and credit 0 give
            // 150, debit 0 and credit 40 give -40.
            BalanceCol->SetAsCurrency(debit - credit);
            rowObject->SetColor(vqaUtils::vqaDirectionColor(direction));
            // The journal has no column, so it travels as a row parameter for ShowVoucher to pick
            // up.
            rowObject->GetParams("CexgJournal").SetAsInt64(kvFields::ReadAsInt64(command->Field("CexgJournal")));
        }
    });
    // A full page is taken as a sign that more may follow. If the total is an exact multiple of
    // the page size, the next call removes the marker, reads nothing and adds no new one.
    if (count == vqaGridsExchanges::PageSize) {
        const Integer row = offset + count;
        SetActiveRow(row);
        TprmRow* marker = Columns()->GetForceRows(row);
        // This tag is how LoadNext recognises the row to remove and how RowUID tells it from an
        // exchange.
        marker->SetTag(prmLoadMoreTag);
        marker->SetColor(vqaGridsExchanges::MoreRowsColor);
    }
    return count;
}

// Empty for a row out of range, a missing row object or the more-rows row. The callers take an
// empty UID as no exchange here and do nothing.
std::string TvqaCurExchangesGrid::RowUID(Integer vRow) const {
    if (vRow < 0 || vRow >= RowCount()) return {};
    const TprmRow* row = Columns()->GetRows(vRow);
    return row != nullptr && row->Tag() != prmLoadMoreTag ? row->Name() : std::string();
}

bool TvqaCurExchangesGrid::NewCurExchange(Integer vDirection, Integer vBuyCur, Integer vSaleCur) {
    // A new exchange needs a muniment to belong to and two different currencies. Two unset
    // currencies, both 0, are equal and so refused as well.
    if (FMuniment == 0 || vBuyCur == vSaleCur || !Allowed("Insert")) return false;
    // Names and values are matched by position, so both lists must keep the same order and length.
    TManagedParams params({"CexgMuniment", "CexgDirection", "CexgBuyCur", "CexgSaleCur", "SeedName"},
                          std::vector<std::string>{std::to_string(FMuniment), std::to_string(vDirection),
                                                   std::to_string(vBuyCur), std::to_string(vSaleCur), SeedName()});
    const bool saved = EditCurExhange::DoEditCurExchange(params);
    // A save reloads from the first page, so further pages loaded before it must be loaded again;
    // a cancelled dialog leaves the list as it is.
    if (saved) LoadFirst();
    return saved;
}

bool TvqaCurExchangesGrid::EditCurrent() {
    const std::string uid = RowUID(CurRow());
    // An empty UID covers the more-rows row and a grid with no current row, so the dialog is not
    // opened for them.
    if (uid.empty() || !Allowed("Update")) return false;
    const bool saved = EditCurExhange::DoEditCurExchange(uid, SeedName());
    if (saved) LoadFirst();
    return saved;
}

// Returns false when there is nothing to delete, the right is missing or the user declines. The
// right is checked before the question, so a user without it is not asked.
bool TvqaCurExchangesGrid::DeleteCurrent() {
    const std::string uid = RowUID(CurRow());
    TkvcSQLTransaction* transaction = vqeDBCtrls::SessionTransaction();
    if (uid.empty() || transaction == nullptr || !Allowed("Delete")) return false;
    if (!prmEngines::MsgYes(vqaGridsExchanges::MsgDeleteSelected)) return false;
    // The exchange, its voucher and its descriptor values go together, or none of them.
    prmDB::TRExecute(
        *transaction,
        [&](TkvcSQLTransaction& vTR) {
            cxgExec(vTR, "delete from \"Vouchers\" where \"VouRefUID\" = ?UID", uid);
            // The descriptor values are keyed by CexgID, found here through the UID. This must run
            // before the exchange itself is deleted, or the subquery would find nothing and the
            // values would be left behind.
            cxgExec(vTR,
                    "delete from \"DscData\" where \"DscdGuid\" = 'CurExchanges' and \"DscdID\" in (select "
                    "\"CexgID\" from \"CurExchanges\" where \"CexgUID\" = ?UID)",
                    uid);
            cxgExec(vTR, "delete from \"CurExchanges\" where \"CexgUID\" = ?UID", uid);
        },
        false);
    LoadFirst();
    return true;
}

// Opens the vouchers of the exchange's journal, passing the id of the voucher that refers to this
// exchange.
void TvqaCurExchangesGrid::ShowVoucher(Integer vRow) {
    const std::string uid = RowUID(vRow);
    TAccAgent* agent = vqaClasses::AccAgent();
    TkvcSQLTransaction* transaction = vqeDBCtrls::SessionTransaction();
    if (uid.empty() || agent == nullptr || transaction == nullptr) return;
    // Needs no null check: a non-empty UID already proves that the row exists and is not the
    // more-rows row.
    TprmRow* row = Columns()->GetRows(vRow);
    const Int64 journal = row->GetParams("CexgJournal").AsInt64();
    Int64 voucher = 0;
    prmDBSQLHelper::Reading(*transaction, [&] {
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
            "select \"VouID\" from \"Vouchers\" where \"VouRefUID\" = ?UID order by \"VouID\" limit 1");
        kvFields::WriteAsString(command->Param("UID"), uid);
        // If several vouchers refer to the exchange, the lowest id is taken; if none does, voucher
        // stays 0 and the journal is still opened.
        if (command->Execute(true) && !command->Done()) voucher = kvFields::ReadAsInt64(command->Fields()->Items(0));
    });
    vqaClasses::ShowJurVouchers(*agent, journal, voucher);
}

// Editing comes first, so the base handling and the OnDblClick handler run after any reload, and
// they run whether or not the edit was saved.
void TvqaCurExchangesGrid::DblClick() {
    (void)EditCurrent();
    TvqaGrid::DblClick();
    if (OnDblClick) OnDblClick();
}

// A click on the row indicator opens the voucher. On the more-rows row nothing is opened, since it
// has no UID.
void TvqaCurExchangesGrid::DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) {
    TvqaGrid::DoIndicatorClick(Row, RowObject, Point);
    ShowVoucher(Row);
}
