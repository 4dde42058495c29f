// The audit grids of vouchers and payments and the currency rate history.

#include "modules/accounting/grids/vqaGridsAudits.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/dbcontrols/prmDBSQLHelper.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmStrings.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlDateTime.h"

#include <cmath>
#include <string>

using prmLangs::_;

// ---------------------------------------------------------------- TvqaAuditsGrid

TvqaAuditsGrid::TvqaAuditsGrid() {
    // The grid only shows history: selection is by whole row and editing is off for the entire
    // grid. AdtColumn also locks each column it makes, so a column a descendant adds through it is
    // read-only without further code.
    SetSolid(true);
    SetRowSelect(true);
    SetReadOnly(true);
}

// The column pointers stay null until this runs, and ReadData uses them without a check, so the
// columns must exist before the first read. Descendants call this version first and then add their
// own, which keeps the common audit columns ahead of theirs.
void TvqaAuditsGrid::CreateColumns() {
    TvqaGrid::CreateColumns();
    AdtActionCol = AdtColumn<TprmStringColumn>("AdtAction", "#", 60);
    AdtDateCol = AdtColumn<TprmDateColumn>("AdtDate", _("تاريخ السجل"), 100);
    AdtTimeCol = AdtColumn<TprmTimeColumn>("AdtTime", _("وقت السجل"), 100);
    AdtUserCol = AdtColumn<TprmStringColumn>("AdtUser", _("المستخدم"), 100);
    // The address the action came from: a key of its own, since the plain
    // text "العنوان" reads "Title" in English.
    AdtAddressCol = AdtColumn<TprmStringColumn>("AdtAddress", _("accounts->AdtAddress"), 60);
}

std::string TvqaAuditsGrid::AdtText(TkvcSQLCommand& vCommand, const char* vField) {
    return kvFields::ReadAsString(vCommand.Field(vField));
}

// Both names are looked up in the fetched row, so they must be aliases the select registered, such
// as "AccCode" and "AccName" in the descendants' DoGatherSQL.
std::string TvqaAuditsGrid::CodeName(TkvcSQLCommand& vCommand, const char* vCode, const char* vName) {
    return prmStrings::MergeCode(AdtText(vCommand, vCode), AdtText(vCommand, vName));
}

// Builds one select for the record, lets DoGatherSQL adapt it, then fills one grid row per fetched
// row and hands that row to DoReadData. A descendant therefore changes the query and the extra
// cells without repeating the loop.
void TvqaAuditsGrid::ReadData(const std::shared_ptr<IMiscParams>& vParams) {
    const prmGrids::TUpdateScope update(*this);
    // Clearing comes before the transaction check, so without a session transaction the grid ends
    // up empty and doesn't keep the rows of the record shown before.
    Clear();
    // Null params give id 0; the select still runs, looking for audit rows whose key is 0.
    const Int64 id = vParams ? prmClasses::ParamAsInt64(vParams->ItemOfName("ID")) : 0;
    TkvcSQLTransaction* transaction = vqeDBCtrls::SessionTransaction();
    if (transaction == nullptr) return;
    // "Audits" is only the starting table. A descendant may put a view in its place, and that view
    // must then offer the same Adt fields, including AdtKey and AdtID, because the filter and the
    // order below name them.
    TSQLGather gather(TSQLName("Audits"));
    gather.RegisterField({TSQLName("AdtID"), TSQLName("AdtAction"), TSQLName("AdtDate"), TSQLName("AdtUser"),
                          TSQLName("AdtAddress")});
    // The user's name needs an alias of its own, since descendants join more tables that also have
    // an "ElmName". The left join keeps an audit row whose user is gone; an inner join would drop
    // it from the history.
    gather.RegisterField(TSQLName("uu.\"ElmName\""), false, TSQLName("UsrName"));
    gather.RegisterJoin("left join \"Users\" uu on uu.\"ElmID\" = \"AdtUser\"");
    // ?Key is a bound parameter, filled from the id where the statement is put together below.
    // Both places must use the same name.
    gather.FilterCustom("\"AdtKey\" = ?Key", "and");
    gather.RegisterOrder(TSQLName("AdtID"));
    // Called after the common fields, join, filter and order are in place, so an override can
    // replace the table name or add to the select before its text is made.
    DoGatherSQL(gather, id);
    const TprmLookupStatement statement{gather.MakeSelectSQL(), {{"Key", std::to_string(id)}}};
    prmDBSQLHelper::Reading(*transaction, [&] {
        std::unique_ptr<TkvcSQLCommand> command = statement.Open(*transaction);
        Integer row = 0;
        // Execute(true) also fetches the first row, so the body runs before Next is called for the
        // first time; an empty result skips the loop. The row index advances together with Next,
        // which keeps grid rows and fetched rows in step.
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next(), ++row) {
            // The column setters below write to the active row, so this must come before them on
            // each pass.
            SetActiveRow(row);
            // The tag ties the grid row to its audit record by AdtID, which no column shows.
            Columns()->GetForceRows(row)->SetTag(kvFields::ReadAsInt64(command->Field("AdtID")));
            AdtActionCol->SetAsString(AdtText(*command, "AdtAction"));
            const TDateTime stamp = kvFields::ReadAsDateTime(command->Field("AdtDate"));
            // One stored moment feeds two columns: the whole part is the day and the fraction is
            // the time of day. For 45000.75 the date column gets 45000 and the time column 0.75,
            // which is 18:00.
            AdtDateCol->SetAsDateTime(TDateTime(std::floor(stamp.Value)));
            AdtTimeCol->SetAsDateTime(TDateTime(stamp.Value - std::floor(stamp.Value)));
            AdtUserCol->SetAsString(AdtText(*command, "UsrName"));
            AdtAddressCol->SetAsString(AdtText(*command, "AdtAddress"));
            // Runs last, while the command still stands on this row and the grid row is still
            // active; overrides rely on both and must not move either.
            DoReadData(*command);
        }
    });
}

// ---------------------------------------------------------------- vouchers

void TvqaVouAuditsGrid::CreateColumns() {
    // The parent's columns must be made first: its ReadData fills them for this grid too, and they
    // come first on screen.
    TvqaAuditsGrid::CreateColumns();
    DateCol = AdtColumn<TprmDateColumn>("Date", _("التاريخ"), 80);
    AccountCol = AdtColumn<TprmDataColumn>("Account", _("الحساب"), 230);
    BranchCol = AdtColumn<TprmDataColumn>("BranchAccount", _("الفرع"), 100);
    SubAccountCol = AdtColumn<TprmDataColumn>("SubAccount", _("الحساب الثانوي"), 100);
    DebitCol = AdtColumn<TprmCurrencyColumn>("Debit", _("مدين"), 80);
    CreditCol = AdtColumn<TprmCurrencyColumn>("Credit", _("دائن"), 80);
    CountCol = AdtColumn<TprmIntegerColumn>("Count", _("العدد"), 80);
    DocCol = AdtColumn<TprmStringColumn>("Doc", _("الوثيقة"), 80);
    NoteCol = AdtColumn<TprmStringColumn>("Note", _("ملاحظات"), 160);
}

void TvqaVouAuditsGrid::DoGatherSQL(TSQLGather& vGather, Int64 vID) {
    TvqaAuditsGrid::DoGatherSQL(vGather, vID);
    // The view replaces the "Audits" table set by ReadData, while the filter, order and user join
    // already gathered stay in force and now apply to the view.
    vGather.TableName = TSQLName("viewVouAudits");
    vGather.RegisterField({TSQLName("VouDate"), TSQLName("VouDebit"), TSQLName("VouCredit"), TSQLName("VouCount"),
                           TSQLName("VouDoc"), TSQLName("VouNote")});
    // The three joined tables have the same column names, so each is read through its own table
    // alias and given a distinct result name. DoReadData reads by these result names; renaming one
    // means changing both methods.
    vGather.RegisterField(TSQLName("aa.\"ElmName\""), false, TSQLName("AccName"));
    vGather.RegisterField(TSQLName("aa.\"ElmCode\""), false, TSQLName("AccCode"));
    vGather.RegisterField(TSQLName("bb.\"ElmName\""), false, TSQLName("BrnName"));
    vGather.RegisterField(TSQLName("ss.\"ElmName\""), false, TSQLName("SbaName"));
    // These are left joins so that a voucher without a branch or sub account, or with one since
    // deleted, still shows its audit row. The names come from the tables as they are now, not as
    // they were at the audited moment.
    vGather.RegisterJoin("left join \"Accounts\" aa on aa.\"ElmID\" = \"VouAccount\"");
    vGather.RegisterJoin("left join \"Branches\" bb on bb.\"ElmID\" = \"VouBranch\"");
    vGather.RegisterJoin("left join \"SubAccounts\" ss on ss.\"ElmID\" = \"VouSubAccount\"");
}

void TvqaVouAuditsGrid::DoReadData(TkvcSQLCommand& vCommand) {
    TvqaAuditsGrid::DoReadData(vCommand);
    DateCol->SetAsDateTime(kvFields::ReadAsDateTime(vCommand.Field("VouDate")));
    // Only the display text is set on this data column, not an account id, so the cell can't be
    // used to look the account up.
    AccountCol->SetAsString(CodeName(vCommand, "AccCode", "AccName"));
    BranchCol->SetAsString(AdtText(vCommand, "BrnName"));
    SubAccountCol->SetAsString(AdtText(vCommand, "SbaName"));
    DebitCol->SetAsCurrency(kvFields::ReadAsCurrency(vCommand.Field("VouDebit")));
    CreditCol->SetAsCurrency(kvFields::ReadAsCurrency(vCommand.Field("VouCredit")));
    CountCol->SetAsInteger(kvFields::ReadAsInteger(vCommand.Field("VouCount")));
    DocCol->SetAsString(AdtText(vCommand, "VouDoc"));
    NoteCol->SetAsString(AdtText(vCommand, "VouNote"));
}

// ---------------------------------------------------------------- payments

void TvqaPayAuditsGrid::CreateColumns() {
    TvqaAuditsGrid::CreateColumns();
    DateCol = AdtColumn<TprmDateColumn>("Date", _("التاريخ"), 80);
    AccMoveCol = AdtColumn<TprmDataColumn>("AccMove", _("حساب الحركه"), 230);
    AccBrokerCol = AdtColumn<TprmDataColumn>("AccBroker", _("حساب الوسيط"), 230);
    AccountCol = AdtColumn<TprmDataColumn>("Account", _("الحساب"), 230);
    AccDealerCol = AdtColumn<TprmDataColumn>("AccDealer", _("المندوب"), 230);
    BranchCol = AdtColumn<TprmDataColumn>("BranchAccount", _("الفرع"), 100);
    SubAccountCol = AdtColumn<TprmDataColumn>("SubAccount", _("الحساب الثانوي"), 100);
    ValueCol = AdtColumn<TprmCurrencyColumn>("Value", _("القيمه"), 80);
    DebitCol = AdtColumn<TprmCurrencyColumn>("Debit", _("مدين"), 80);
    CreditCol = AdtColumn<TprmCurrencyColumn>("Credit", _("دائن"), 80);
    DocCol = AdtColumn<TprmStringColumn>("Doc", _("الوثيقة"), 80);
    NoteCol = AdtColumn<TprmStringColumn>("Note", _("ملاحظات"), 160);
}

void TvqaPayAuditsGrid::DoGatherSQL(TSQLGather& vGather, Int64 vID) {
    TvqaAuditsGrid::DoGatherSQL(vGather, vID);
    vGather.TableName = TSQLName("viewPayAudits");
    vGather.RegisterField({TSQLName("PayDate"), TSQLName("PayValue"), TSQLName("PayDebit"), TSQLName("PayCredit"),
                           TSQLName("PayDoc"), TSQLName("PayNote")});
    // "Accounts" is joined four times, once for each account role of the payment, and the aliases
    // aa, mm, kk and dd keep the four names apart. Only aa also gives its code, which is why the
    // other three are shown by name alone.
    vGather.RegisterField(TSQLName("aa.\"ElmName\""), false, TSQLName("AccName"));
    vGather.RegisterField(TSQLName("aa.\"ElmCode\""), false, TSQLName("AccCode"));
    vGather.RegisterField(TSQLName("mm.\"ElmName\""), false, TSQLName("MovName"));
    vGather.RegisterField(TSQLName("kk.\"ElmName\""), false, TSQLName("BrkName"));
    vGather.RegisterField(TSQLName("dd.\"ElmName\""), false, TSQLName("DlrName"));
    vGather.RegisterField(TSQLName("bb.\"ElmName\""), false, TSQLName("BrnName"));
    vGather.RegisterField(TSQLName("ss.\"ElmName\""), false, TSQLName("SbaName"));
    vGather.RegisterJoin("left join \"Accounts\" aa on aa.\"ElmID\" = \"PayAccount\"");
    vGather.RegisterJoin("left join \"Accounts\" mm on mm.\"ElmID\" = \"PayAccMove\"");
    vGather.RegisterJoin("left join \"Accounts\" kk on kk.\"ElmID\" = \"PayAccBroker\"");
    vGather.RegisterJoin("left join \"Accounts\" dd on dd.\"ElmID\" = \"PayAccDealer\"");
    vGather.RegisterJoin("left join \"Branches\" bb on bb.\"ElmID\" = \"PayBranch\"");
    vGather.RegisterJoin("left join \"SubAccounts\" ss on ss.\"ElmID\" = \"PaySubAccount\"");
}

void TvqaPayAuditsGrid::DoReadData(TkvcSQLCommand& vCommand) {
    TvqaAuditsGrid::DoReadData(vCommand);
    DateCol->SetAsDateTime(kvFields::ReadAsDateTime(vCommand.Field("PayDate")));
    AccMoveCol->SetAsString(AdtText(vCommand, "MovName"));
    AccBrokerCol->SetAsString(AdtText(vCommand, "BrkName"));
    AccountCol->SetAsString(CodeName(vCommand, "AccCode", "AccName"));
    AccDealerCol->SetAsString(AdtText(vCommand, "DlrName"));
    BranchCol->SetAsString(AdtText(vCommand, "BrnName"));
    SubAccountCol->SetAsString(AdtText(vCommand, "SbaName"));
    ValueCol->SetAsCurrency(kvFields::ReadAsCurrency(vCommand.Field("PayValue")));
    DebitCol->SetAsCurrency(kvFields::ReadAsCurrency(vCommand.Field("PayDebit")));
    CreditCol->SetAsCurrency(kvFields::ReadAsCurrency(vCommand.Field("PayCredit")));
    DocCol->SetAsString(AdtText(vCommand, "PayDoc"));
    NoteCol->SetAsString(AdtText(vCommand, "PayNote"));
}

// ---------------------------------------------------------------- rate history

void TvqaCurHistoryTable::SetCurr(Integer Value) {
    // Setting the current value again costs no read. FCurr starts at 0, so setting 0 on a new
    // table reads nothing either. Without a transaction the value is only stored, and the next
    // read filters by it.
    if (Value == FCurr) return;
    FCurr = Value;
    if (Transaction() != nullptr) ReadGrid();
}

void TvqaCurHistoryTable::DoInitDBInfo() {
    TvqaTableGrid::DoInitDBInfo();
    // Table, key field and sequence name together describe how rows are identified and numbered,
    // and they must agree with the database.
    SetTableName("CurHistory");
    SetIDFld("CrhID");
    SetIDGenName("SeqCrhID");
    DateCol = CreateDBColumn<TprmDBDateColumn>("CurHistory", "CrhDate", 180);
    EquCol = CreateDBColumn<TprmDBDoubleColumn>("CurHistory", "CrhEqu", 180);
    BuyCol = CreateDBColumn<TprmDBDoubleColumn>("CurHistory", "CrhBuy", 180);
    SaleCol = CreateDBColumn<TprmDBDoubleColumn>("CurHistory", "CrhSale", 180);
}

void TvqaCurHistoryTable::DoGatherSQL(TSQLGather& vGather) {
    TvqaTableGrid::DoGatherSQL(vGather);
    vGather.RegisterField(TSQLName("CrhCur"));
    // Limits the rows to the chosen currency. DoUpdateParams writes the same FCurr into saved
    // rows, so a new row still matches this filter when the table is read again.
    vGather.FilterNumber(TSQLName("CrhCur"), Int64(FCurr), "=", "and");
    // Newest first, in place of the order by id.
    vGather.OrderBy = TSQLText();
    vGather.RegisterOrder(TSQLName("CrhDate"), true);
    vGather.RegisterOrder(TSQLName("CrhID"), true);
}

void TvqaCurHistoryTable::DoUpdateParams(Int64 vID, TkvcSQLCommand& vCmd, TUpdateParamsState vState) {
    TvqaTableGrid::DoUpdateParams(vID, vCmd, vState);
    // A read binds nothing here, since DoGatherSQL already puts the currency into its filter. For
    // the other states the currency is filled in from FCurr, because no column holds it; a
    // statement without that parameter is left as it is.
    if (vState == upsRead) return;
    if (TkvcParam* param = vCmd.Params().Param("CrhCur")) kvFields::WriteAsInteger(param, FCurr);
}
