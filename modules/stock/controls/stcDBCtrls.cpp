// The stock form bases, the material, batch and stock-table look-up edits and
// the fixed-item boxes.

#include "modules/stock/controls/stcDBCtrls.h"

#include "modules/stock/agent/stcClassesAgent.h"
#include "modules/stock/agent/stcClassesMatLookups.h"

#include "modules/accounting/controls/vqaDBCtrls.h"

#include "core/screens/vqePickers.h"
#include "core/session/vqeElements.h"
#include "core/session/vqeSessions.h"
#include "core/users/vqBrowsers.h"

#include "framework/database/prmDB.h"
#include "framework/dbcontrols/prmDBCtrls.h"
#include "framework/dbcontrols/prmDBSQLHelper.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmInterfaces.h"
#include "framework/objects/prmUtilsMoney.h"
#include "framework/protocols/prmEInvoices.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/toolkit/tkForms.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

using prmLangs::_;

namespace {

// Tells whether the logged-in session holds the privilege. Without a session the answer is false,
// so callers built before login or after logout simply lose the optional part instead of failing.
bool stcDBIsAllow(const std::string& vPrivilege) {
    TvqeSession* session = vqeSession();
    return session != nullptr && session->IsAllow(vPrivilege);
}

// False both when there is no session and when the session has no login user yet, so the result
// can be used directly to lift a restriction.
bool stcDBIsAdmin() {
    TvqeSession* session = vqeSession();
    const TUserItem* user = session != nullptr ? session->LoginUser() : nullptr;
    return user != nullptr && user->IsAdmin;
}

// Narrows a list to the departments the session lets the user see, applied to the department
// column named by vField. With no session the gather is left as it is.
void stcDBFilterDepartments(TSQLGather& vGather, const std::string& vField) {
    if (TvqeSession* session = vqeSession()) session->FilterDepartments(vGather, TSQLName(vField));
}

// The material's information panel, queued to the main thread.
void stcDBShowMatInfo(Int64 vID) {
    stcClasses::ShowMatInfo(static_cast<Integer>(vID));
}

// "AddNewMaterial" for a leaves-only list and a user who may insert materials.
std::string stcDBAddNewMaterial(TLeachData vLeach) {
    return vLeach == lchChilds && stcDBIsAllow("MaterialsCard") && stcDBIsAllow("MaterialsCard.Insert")
               ? std::string("AddNewMaterial")
               : std::string();
}

// The word conditions of a material list, every word required, and the
// match-score order over vScored, then the code. Each word is bound twice:
// as typed for the score, and as a like pattern matching itself.
void stcDBWordSearch(TprmLookupEdit& vEdit, const std::string& vText, const std::vector<std::string>& vScored,
                     TSQLGather& vGather) {
    // A search for "red pen" yields parameters Word1, Like1, Word2 and Like2, two conditions
    // joined by "and", and the list "?Word1, ?Word2" for the score. The typed text goes in as
    // parameter values only; what is concatenated into the SQL is just the generated names.
    const std::vector<std::string> words = prmDBSQLHelper::SplitWords(vText);
    std::string wordParams;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string word = "Word" + std::to_string(i + 1);
        const std::string like = "Like" + std::to_string(i + 1);
        vEdit.DBSQLHelper().AddParam(word, words[i]);
        vEdit.DBSQLHelper().AddParam(like, prmDBSQLHelper::EscapeLike(words[i]));
        // The pattern is lowered by fnlower while "ElmdData" is compared as it is stored. The
        // doubled percent signs are format escapes and reach the database as a single one. The
        // escape clause has to accompany EscapeLike, because the pattern may hold escaped wildcard
        // characters.
        vGather.FilterCustom("\"ElmdData\" like '%%' || fnlower(%s) || '%%'%s",
                             {TSQLText::Trusted("?" + like), prmDBSQLHelper::EscapeClause(vGather)}, "and");
        wordParams += (i ? ", ?" : "?") + word;
    }
    // With no words there is neither a condition nor a score, so an empty search lists the
    // materials by code alone. Otherwise the score is registered before the code, which makes the
    // code only the tie-breaker.
    if (!words.empty()) {
        const TSQLText scored = TSQLText::Trusted(wordParams);
        // Exactly three columns take the first form; any other count takes the second, which reads
        // entries 0 and 1. A caller must therefore pass at least two column names, and a fourth
        // would need a new branch.
        if (vScored.size() == 3)
            vGather.RegisterOrder("fnMatchScore(array[%s, %s, %s]::text[], array[%s]::text[])",
                                  {vGather.DBName(TSQLName(vScored[0])), vGather.DBName(TSQLName(vScored[1])),
                                   vGather.DBName(TSQLName(vScored[2])), scored},
                                  false);
        else
            vGather.RegisterOrder("fnMatchScore(array[%s, %s]::text[], array[%s]::text[])",
                                  {vGather.DBName(TSQLName(vScored[0])), vGather.DBName(TSQLName(vScored[1])), scored},
                                  false);
    }
    vGather.RegisterOrder(TSQLName(vEdit.CodeField), false);
}

// Adds the material's overall balance as "MatBalance", the name the balance columns look for.
// Debit 120 and credit 45 give 75. The left join keeps materials that have no totals row; their
// balance comes back null.
void stcDBTotalBalance(TprmLookupEdit& vEdit, TSQLGather& vGather) {
    vGather.RegisterField(TSQLText("(\"MttDebit\" - \"MttCredit\")"), {}, false, TSQLName("MatBalance"));
    vGather.RegisterJoin("left join \"MatTotals\" on \"MttElement\" = %s", {vGather.DBName(TSQLName(vEdit.KeyField))});
}

} // namespace

namespace stcDBCtrls {

// Finds the warehouse a document works on from its gathered parameters. The names are tried in
// order and the first non-zero value wins: with "BilWarehouse" empty and "BilFromWarehouse" 7 the
// result is 7. Zero means that no warehouse is known, and callers then fall back to overall
// totals.
Integer DocumentWarehouse(const IMiscParams* vParams) {
    if (vParams == nullptr) return 0;
    // The lookup goes through a non-const pointer, though this function only reads the parameters.
    auto* params = const_cast<IMiscParams*>(vParams);
    for (const char* name : {"BilWarehouse", "BilFromWarehouse", "OrdWarehouse", "OrdFromWarehouse"}) {
        if (!params->IsExist(name)) continue;
        IParamItem* item = params->GetParam(name);
        if (item == nullptr || item->GetIsEmpty()) continue;
        const Integer warehouse = item->GetAsInteger();
        if (warehouse != 0) return warehouse;
    }
    return 0;
}

// Lets the user pick a material in a modal window, narrowed by vWhere. Both outputs are cleared
// first, so a false result comes with ID 0 and an empty text, whether the user cancelled or there
// was no session or transaction.
bool MatLookup(Integer& vID, std::string& vText, const std::string& vWhere) {
    vID = 0;
    vText.clear();
    bool chosen = false;
    {
        TvqeSession* session = vqeSession();
        TkvcSQLTransaction* transaction = session != nullptr ? session->GetTransaction() : nullptr;
        if (transaction != nullptr) {
            auto form = TvqAutoForm::CreateNew<TvqLookupFrom>();
            form->SetLookupInfo(transaction, "Materials", "ElmID", "ElmName", "ElmCode", "ElmParent", "", vWhere);
            // OK on an empty list or with no row current picked nothing.
            if (form->ShowModal() == mrOk && form->Data() != 0) {
                vID = static_cast<Integer>(form->Data());
                vText = form->Text();
                chosen = true;
            }
            // Runs after the choice has been read and whatever the modal result was, so a
            // cancelled window ends its thread too.
            form->EndThread();
        }
    }
    // The inner block has closed by now, so the look-up window is already released when the
    // pending messages are handled.
    if (TApplication* application = Application()) application->ProcessMessages();
    return chosen;
}

} // namespace stcDBCtrls

// ---------------------------------------------------------------- form bases

void TstcReportForm::DoUpdateFiltersGridBoundsRect(TRect& vRect) {
    // The base sets the rectangle first; moving its top down by 20 afterwards leaves a strip free
    // above the filters grid. In the opposite order the base could overwrite the shift.
    TvqrReportForm::DoUpdateFiltersGridBoundsRect(vRect);
    vRect.Top += 20;
}

// Moves an entitlement to a date the user picks and records the change. It returns true only when
// a row was really updated. A zero ID, an empty date, a missing right, a cancelled picker or a
// refused warning each end it before the database is touched.
bool TEnttForm::UpdateEntiDate(Int64 vID, TDateTime& vDate) {
    bool result = false;
    if (vID == 0 || static_cast<double>(vDate) == 0) return result;
    // Changing a due's date moves money between periods: the user needs the right.
    TvqeSession* session = GetSession();
    if (session == nullptr) return result;
    // With a seed item the right is checked for that item; without one the plain privilege
    // decides.
    const bool allowed = GetSeedItem() != nullptr ? session->IsAllow(GetSeedItem(), sChangeDatePrivilege)
                                                  : session->IsAllow(sChangeDatePrivilege);
    if (!allowed) return result;
    // DoSelectDate writes into vDate, so the old date has to be copied before the call. The
    // warning and the activity note both need it to show the change as old->new.
    const TDateTime original = vDate;
    if (!DoSelectDate(vDate)) return result;
    const std::string oldText = rtl::DateToStr(original);
    const std::string newText = rtl::DateToStr(vDate);
    if (!prmEngines::MsgWarning(rtl::Format("%s [%s->%s]%s", {_("msgChangeDate"), oldText, newText, "{$t-}"})))
        return result;
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction == nullptr) return result;
    // The update and its activity record run inside the same transaction block, so they belong
    // together. The flag result is set as the last step, after the activity is written; leaving
    // the block early keeps it false.
    prmDB::TRExecute(*transaction, [&] {
        // The "returning" clause makes the update give back the row it changed. That is how the
        // code below tells an existing entitlement from an unknown ID, for which the command is
        // done at once.
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
            (TSQLText("update \"Entitlements\" set \"EnttDate\" = ?EnttDate where \"EnttID\" = ") +
             prmSQL::SQLNumber(vID) + TSQLText(" returning \"EnttID\""))
                .str());
        kvFields::WriteAsDateTime(command->Param("EnttDate"), vDate);
        // No row came back: no such entitlement, nothing to record.
        if (!command->Execute(true) || command->Done()) return;
        TActivitiesRec activity;
        activity.Guid = "Entitlements";
        activity.RefID = vID;
        activity.RefNumber = 0;
        activity.Name = _("msgChangeDate");
        activity.Date = session->ServerDate();
        activity.Note = rtl::Format("[%s->%s]", {oldText, newText});
        activity.Value = Currency();
        session->WriteActivity(activity);
        result = true;
    });
    return result;
}

// ---------------------------------------------------------------- the balance column, drop-down and browse window

void TstcBalanceDroopyGrid::CreateColumns() {
    // The balance column is created only for users with the balance privilege. FBalanceCol stays
    // null for the others, and DoLoadItem relies on that to skip the balance.
    TprmDBEditDroopyGrid::CreateColumns();
    if (stcDBIsAllow(stcDBCtrls::sMatBalancesPrivilege))
        FBalanceCol = TprmCustomColumn::AutoCreate<TprmMatBalanceColumn>(this, "MatBalance", _("الرصيد"), 60, "");
}

void TstcBalanceDroopyGrid::DoLoadItem(TkvcSQLCommand& vCommand) {
    TprmDBEditDroopyGrid::DoLoadItem(vCommand);
    // The colour is set before the test on FBalanceCol, so rows marked "ElmIsBook" turn fuchsia
    // even for users who get no balance column. A query without that field leaves the colour
    // alone.
    if (TkvcField* book = vCommand.Field("ElmIsBook"); book != nullptr && kvFields::ReadAsBoolean(book))
        Columns()->SetActiveFontColor(clFuchsia);
    if (FBalanceCol == nullptr) return;
    TkvcField* balance = vCommand.Field("MatBalance");
    // The grid can be filled by a query that has no "MatBalance" field; the column then just stays
    // unfilled.
    if (balance == nullptr) return;
    FBalanceCol->SetBalance(kvFields::ReadAsCurrency(balance));
}

// Same rule as in the drop-down: without the privilege the column is missing and FBalanceCol is
// null. The base must run first, since the column is attached to the form's grid.
void TBtmElementBrowseForm::InitControls() {
    TvqBrowseForm::InitControls();
    if (stcDBIsAllow(stcDBCtrls::sMatBalancesPrivilege))
        FBalanceCol =
            TprmCustomColumn::AutoCreate<TprmMatBalanceColumn>(Grid(), "_BalanceCol", _("stocks->msgBalance"), 80, "");
}

void TBtmElementBrowseForm::DoRegisterItem(TkvcSQLCommand& CMD, Integer Index) {
    TvqBrowseForm::DoRegisterItem(CMD, Index);
    if (FBalanceCol == nullptr) return;
    TkvcField* field = CMD.Field("MatBalance");
    if (field == nullptr) return;
    // Here the balance is written to the row given by Index, while the drop-down grid sets it on
    // the item being loaded.
    FBalanceCol->ShowSignedBalance(Index, kvFields::ReadAsCurrency(field));
}

// ---------------------------------------------------------------- materials

TMaterialsEdit::TMaterialsEdit() {
    SetTableName("viewMatElements");
}

Integer TMaterialsEdit::DroopyWidth() const {
    // The drop-down is at least 400 wide, to leave room for the balance beside the name; a wider
    // base width is kept.
    return std::max<Integer>(TvqeElementsEdit::DroopyWidth(), 400);
}

void TMaterialsEdit::DoDataChanged(Integer vData) {
    TvqeElementsEdit::DoDataChanged(vData);
    // Data() is read after the base has handled the change, so the panel follows the value the
    // edit really holds and not the vData passed in. DoEnter repeats the call, so returning to the
    // field brings its material back into the panel.
    stcDBShowMatInfo(Data());
}

void TMaterialsEdit::DoEnter() {
    TvqeElementsEdit::DoEnter();
    stcDBShowMatInfo(Data());
}

std::unique_ptr<TprmEditDroopyGrid> TMaterialsEdit::CreatePopupGrid() {
    return rtl::New<TstcBalanceDroopyGrid>(this);
}

void TMaterialsEdit::DoGatherSQL(TSQLGather& vGather) {
    TvqeElementsEdit::DoGatherSQL(vGather);
    stcDBFilterDepartments(vGather, "ElmDepartment");
}

void TMaterialsEdit::DoUpdateSQL(const std::string& vText, Integer /*vOffset*/, Integer /*vCount*/, bool /*vDroopy*/,
                                 TSQLGather& vGather) {
    // The query is rebuilt from nothing so that only this class's word search applies. GatherSQL
    // brings back the fixed filters that Clear removed; the balance and the words are then laid
    // over them. Offset and count are not used here.
    vGather.Clear();
    GatherSQL(vGather);
    stcDBTotalBalance(*this, vGather);
    stcDBWordSearch(*this, vText, {CodeField, NameField}, vGather);
}

std::string TMaterialsEdit::DoGetAddNewGuid() {
    return stcDBAddNewMaterial(Leach());
}

void TstcAssetsEdit::DoGatherSQL(TSQLGather& vGather) {
    TMaterialsEdit::DoGatherSQL(vGather);
    // A null asset flag counts as false, so materials without the flag are left out. The inherited
    // department filter stays in force.
    vGather.FilterCustom("coalesce(%s, false)", {vGather.DBName(TSQLName("ElmIsAsset"))}, "and");
}

TMatServicesEdit::TMatServicesEdit() {
    SetTableName("viewMatServices");
}

void TMatServicesEdit::DoDataChanged(Integer vData) {
    TvqeElementsEdit::DoDataChanged(vData);
    stcDBShowMatInfo(Data());
}

void TMatServicesEdit::DoEnter() {
    TvqeElementsEdit::DoEnter();
    stcDBShowMatInfo(Data());
}

void TMatServicesEdit::DoGatherSQL(TSQLGather& vGather) {
    TvqeElementsEdit::DoGatherSQL(vGather);
    stcDBFilterDepartments(vGather, "ElmDepartment");
}

// ---------------------------------------------------------------- bill elements

TBtmElementsEdit::TBtmElementsEdit() {
    SetTableName("viewMatElements");
}

Integer TBtmElementsEdit::DroopyWidth() const {
    return std::max<Integer>(TvqeElementsEdit::DroopyWidth(), 400);
}

Integer TBtmElementsEdit::FilterWarehouse() const {
    TprmDBForm* form = prmDBCtrls::DBFormOf(this);
    if (form == nullptr) return 0;
    // The shared pointer is held in a local variable so the parameters stay alive while
    // DocumentWarehouse reads them through the raw pointer.
    const std::shared_ptr<IMiscParams> params = form->GatherParams();
    return stcDBCtrls::DocumentWarehouse(params.get());
}

void TBtmElementsEdit::DoShowInfo(Integer vID) {
    stcDBShowMatInfo(vID);
}

void TBtmElementsEdit::DoDataChanged(Integer vData) {
    TvqeElementsEdit::DoDataChanged(vData);
    DoShowInfo(static_cast<Integer>(Data()));
}

void TBtmElementsEdit::DoEnter() {
    TvqeElementsEdit::DoEnter();
    DoShowInfo(static_cast<Integer>(Data()));
}

// Builds the fixed filters of a bill line's material list. They add up with "and": departments,
// then an optional material group, a direction and the hiding of assets. A zero group, or a
// direction other than 1 or -1, adds no condition.
void TBtmElementsEdit::DoGatherSQL(TSQLGather& vGather) {
    TvqeElementsEdit::DoGatherSQL(vGather);
    stcDBFilterDepartments(vGather, "ElmDepartment");
    if (FMatGroup != 0) vqeSessions::InnerJoinElmGroup(vGather, FMatGroup, TSQLName("ElmID"), TSQLName("gg"));
    const TSQLText direction = vGather.DBName(TSQLName("ElmDirection"));
    // The setting -1 admits materials with direction 0 or 1, and 1 admits 0 or -1, so direction 0
    // passes in both cases. A null direction matches neither list and drops out once this filter
    // is on.
    if (FDiretion == -1)
        vGather.FilterCustom("%s = any('{0, 1}'::integer[])", {direction}, "and");
    else if (FDiretion == 1)
        vGather.FilterCustom("%s = any('{0, -1}'::integer[])", {direction}, "and");
    // A null flag is read as "not an asset", so unmarked materials stay in the list.
    if (FHideAssets) vGather.FilterCustom("not coalesce(%s, false)", {vGather.DBName(TSQLName("ElmIsAsset"))}, "and");
}

void TBtmElementsEdit::DoUpdateSQL(const std::string& vText, Integer /*vOffset*/, Integer /*vCount*/,
                                   bool /*vDroopy*/, TSQLGather& vGather) {
    vGather.Clear();
    GatherSQL(vGather);
    const Integer warehouse = FilterWarehouse();
    // With a warehouse on the document the balance shown is the one in that warehouse; otherwise
    // it is the material's overall balance. Both carry the name "MatBalance", so the grid needs no
    // distinction. The warehouse test belongs to the join and not to the filter: as a filter it
    // would remove materials with no totals in that warehouse.
    if (warehouse != 0) {
        vGather.RegisterField(TSQLText("(\"MhtDebit\" - \"MhtCredit\")"), {}, false, TSQLName("MatBalance"));
        vGather.RegisterJoin("left join \"MatWhrTotals\" on \"MhtElement\" = %s and \"MhtWarehouse\" = %d",
                             {vGather.DBName(TSQLName(KeyField)), warehouse});
    } else {
        stcDBTotalBalance(*this, vGather);
    }
    // Three columns are passed, so the barcode takes part in the match score, unlike in
    // TMaterialsEdit.
    stcDBWordSearch(*this, vText, {BarcodeField, CodeField, NameField}, vGather);
}

std::string TBtmElementsEdit::DoGetAddNewGuid() {
    return stcDBAddNewMaterial(Leach());
}

std::unique_ptr<TprmEditDroopyGrid> TExBtmElementsEdit::CreatePopupGrid() {
    return rtl::New<TstcBalanceDroopyGrid>(this);
}

// ---------------------------------------------------------------- batches

TstcBatchesEdit::TstcBatchesEdit() {
    SetTableName("viewBatches");
    NameField = "BatName";
    // Batches are shown by name alone, so the code field inherited from the base is emptied.
    CodeField.clear();
}

void TstcBatchesEdit::DoGatherSQL(TSQLGather& vGather) {
    TvqeElementsEdit::DoGatherSQL(vGather);
    // Sums debit minus credit per batch over the bill lines of the one material in FBtmElement.
    // Lines of 10 and 5 in and 4 out give a batch balance of 11. Lines without a batch are left
    // out, since they would otherwise form a null group.
    vGather.RegisterWithStatement(TSQLText("\"BtmCTE\" as (select \"BtmBatch\", sum(\"BtmDebit\") - sum(\"BtmCredit\") "
                                           "\"MatBalance\" from \"BilItems\" where \"BtmBatch\" is not null and "
                                           "\"BtmElement\" = ") +
                                  prmSQL::SQLNumber(Int64(FBtmElement)) + TSQLText(" group by \"BtmBatch\")"));
    vGather.RegisterField(TSQLText("\"BtmCTE\".\"MatBalance\""), {}, false, TSQLName("MatBalance"));
    const TSQLText key = vGather.DBName(TSQLName(KeyField));
    // The inner join keeps only batches that have bill lines for this material, even if their
    // balance is zero. The left join lists the other batches as well, with a null balance.
    if (FFiltered)
        vGather.RegisterJoin("inner join \"BtmCTE\" on \"BtmCTE\".\"BtmBatch\" = %s", {key});
    else
        vGather.RegisterJoin("left join \"BtmCTE\" on \"BtmCTE\".\"BtmBatch\" = %s", {key});
}

void TstcBatchesEdit::DoUpdateSQL(const std::string& vText, Integer /*vOffset*/, Integer /*vCount*/, bool vDroopy,
                                  TSQLGather& vGather) {
    // From scratch: the helper's own text condition goes.
    vGather.Clear();
    GatherSQL(vGather);
    vqaDBCtrls::FilterBatchWords(DBSQLHelper(), vGather, vText, BarcodeField);
    // Ordering by name is added for the drop-down only; a query made for another purpose gets no
    // order from here.
    if (vDroopy) vGather.RegisterOrder(TSQLName(NameField), false);
}

std::unique_ptr<TprmEditDroopyGrid> TstcBatchesEdit::CreatePopupGrid() {
    return rtl::New<TstcBalanceDroopyGrid>(this);
}

TstcMaterialsTree::TstcMaterialsTree() {
    TableName = "viewMatTreeElements";
    FieldDepartment = "ElmDepartment";
    FieldInUse = "MatInUse";
    FieldBalance = "MatBalance";
    SetChainGuid("Materials");
}

// ---------------------------------------------------------------- other stock look-ups

namespace {

// Sets the table and its key, name and code fields for a simple look-up. Leaving out vCode sets
// CodeField to an empty text, so any code field set by the base is dropped.
template <typename TEdit> void stcDBPlainTable(TEdit& vEdit, const char* vTable, const char* vKey, const char* vName,
                                               const char* vCode = "") {
    vEdit.SetTableName(vTable);
    vEdit.KeyField = vKey;
    vEdit.NameField = vName;
    vEdit.CodeField = vCode;
}

} // namespace

TUnityEdit::TUnityEdit() {
    stcDBPlainTable(*this, "Units", "SelmID", "SelmName");
}

void TUnityEdit::SetInfo(const TUnityInfo& vInfo) {
    TvqeLookupEdit::SetInfo(vInfo.UntName, Int64(vInfo.UntID));
}

void TUnityEdit::DoGatherSQL(TSQLGather& vGather) {
    TvqeLookupEdit::DoGatherSQL(vGather);
    // Without a material all units are offered; with one, only the units listed for it in
    // "MatUnits".
    if (FBtmElement == 0) return;
    vGather.FilterCustom("%s in (select \"MtuUnity\" from \"MatUnits\" where \"MtuElement\" = %d)",
                         {vGather.DBName(TSQLName("SelmID")), FBtmElement}, "and");
}

TPricesEdit::TPricesEdit() {
    stcDBPlainTable(*this, "viewPrices", "SelmID", "SelmName");
}

void TPricesEdit::DoGatherSQL(TSQLGather& vGather) {
    TvqeLookupEdit::DoGatherSQL(vGather);
    // An empty FPriceLeach means no filter by kind. Otherwise the chosen kinds are joined with
    // "or": system prices plus plAuto give ("PrcIsSystem" or "PrcIsAuto"). The brackets keep this
    // group together when it is joined to the other conditions by "and".
    if (!FPriceLeach.Empty()) {
        std::vector<std::string> kinds;
        if (!FSysPrices.Empty()) kinds.emplace_back("\"PrcIsSystem\"");
        if (FPriceLeach.Contains(plAuto)) kinds.emplace_back("\"PrcIsAuto\"");
        if (FPriceLeach.Contains(plCalc)) kinds.emplace_back("\"PrcIsCalc\"");
        if (FPriceLeach.Contains(plManual)) kinds.emplace_back("\"PrcIsManual\"");
        std::string group;
        for (const std::string& kind : kinds)
            group += (group.empty() ? "" : " or ") + kind;
        vGather.FilterCustom(TSQLText::Trusted("(" + group + ")"), {}, "and");
    }
    const TSQLText key = vGather.DBName(TSQLName("SelmID"));
    // The keys -1 and -2 are the cost and account prices. Each is excluded unless asked for in
    // FSysPrices, and this holds even when no kind filter was set above.
    if (!FSysPrices.Contains(spCost)) vGather.FilterCustom("%s <> -1", {key}, "and");
    if (!FSysPrices.Contains(spAccount)) vGather.FilterCustom("%s <> -2", {key}, "and");
}

TVarietiesEdit::TVarietiesEdit() {
    stcDBPlainTable(*this, "Varieties", "SelmID", "SelmName");
}

void TCategoriesEdit::DoGatherSQL(TSQLGather& vGather) {
    TvqeElementsEdit::DoGatherSQL(vGather);
    if (FBtmElement == 0) return;
    // Starts from the material's own category and walks down through the child categories, so the
    // list offers that category and its whole subtree. "union" drops rows already found, which
    // also makes the recursion end if the parent links form a circle.
    vGather.FilterCustom("%s in (with recursive \"CatTree\" (\"ID\") as (select m.\"ElmCategory\" from "
                         "\"viewMatElements\" m where m.\"ElmID\" = %d union select c.\"ElmID\" from \"Categories\" c "
                         "inner join \"CatTree\" t on c.\"ElmParent\" = t.\"ID\") select \"ID\" from \"CatTree\")",
                         {vGather.DBName(TSQLName("ElmID")), FBtmElement}, "and");
}

void TWarehousesEdit::DoGatherSQL(TSQLGather& vGather) {
    TvqeElementsEdit::DoGatherSQL(vGather);
    // Broker warehouses are not limited by department, and FFullDepartments lifts the limit for
    // ordinary ones too.
    if (!FBrokers && !FFullDepartments) stcDBFilterDepartments(vGather, "ElmDepartment");
    const TSQLText broker = vGather.DBName(TSQLName("WhrIsBroker"));
    // The list shows either brokers or ordinary warehouses, not a mix. A null flag counts as
    // ordinary.
    if (FBrokers)
        vGather.FilterCustom("coalesce(%s, false)", {broker}, "and");
    else
        vGather.FilterCustom("not coalesce(%s, false)", {broker}, "and");
    // A user who is no administrator is held to his default warehouse; an
    // administrator sees every warehouse.
    if (stcDBIsAdmin()) return;
    TstcAgent* agent = stcClasses::stcAgent();
    // A missing agent or a default of 0 means that no warehouse is set for the user, and the list
    // is then not narrowed further.
    const Integer warehouse = agent != nullptr ? agent->UserOptions.Warehouse : 0;
    if (warehouse != 0) vGather.FilterCustom("%s = %d", {vGather.DBName(TSQLName("ElmID")), warehouse}, "and");
}

TMatBarcodesEdit::TMatBarcodesEdit() {
    // The barcode serves as the code field here, so the look-up's code handling works on barcodes.
    stcDBPlainTable(*this, "viewMatBarcodes", "ElmdID", "ElmdName", "MbrBarcode");
    SetAutoDropDown(false);
    ExactFind = true;
}

Integer TMatBarcodesEdit::DroopyWidth() const {
    return std::max<Integer>(TvqeLookupEdit::DroopyWidth(), 400);
}

TMatSerialsEdit::TMatSerialsEdit() {
    // The serial serves as the code, but the key is "ElmID", so choosing a serial gives the edit
    // that value and not an ID of the serial itself.
    stcDBPlainTable(*this, "viewMatSerials", "ElmID", "ElmName", "BtsSerial");
}

TMatTaxesEdit::TMatTaxesEdit() {
    stcDBPlainTable(*this, "MatTaxes", "MtxID", "MtxName");
}
TMatClassesEdit::TMatClassesEdit() {
    stcDBPlainTable(*this, "MatClasses", "MtcsID", "MtcsName");
}
TMatPrintersEdit::TMatPrintersEdit() {
    stcDBPlainTable(*this, "MatPrinters", "MpntID", "MpntName");
}
TScalesEdit::TScalesEdit() {
    stcDBPlainTable(*this, "Scales", "SclsID", "SclsName");
}
TSclgEdit::TSclgEdit() {
    stcDBPlainTable(*this, "SclsGroups", "SclgID", "SclgName");
}
TMbrGroupsEdit::TMbrGroupsEdit() {
    stcDBPlainTable(*this, "MbrGroups", "MrgID", "MrgName");
}
TEnttWaysEdit::TEnttWaysEdit() {
    stcDBPlainTable(*this, "EnttWays", "EntwID", "EntwName");
}

void TBillsMunListBox::DoGatherSQL(TSQLGather& vGather) {
    TMunimentsListBox::DoGatherSQL(vGather);
    // Limits the inherited list to documents flagged as bills, on top of the base's own
    // conditions.
    vGather.FilterBool(TSQLName("MnoIsBill"), true, "and");
}

// ---------------------------------------------------------------- boxes

void TstcCostWayBox::DoCreateRuntimeItems() {
    TvqeDBComboBox::DoCreateRuntimeItems();
    // Caption, name and tag are separate: the caption follows the language, while the names and
    // the tags 0, 1 and 2 stay the same in each language.
    Items()->Add(_("WA"), "WACost", 0);
    Items()->Add(_("FIFO"), "FIFOCost", 1);
    Items()->Add(_("LIFO"), "LIFOCost", 2);
}

void TTaxTypeBox::DoCreateRuntimeItems() {
    TvqeDBComboBox::DoCreateRuntimeItems();
    // The tags carry a sign, 1 for income and -1 for outcome, and not a running index.
    Items()->Add(_("ادخال"), "TAXTypeIncome", 1);
    Items()->Add(_("اخراج"), "TAXTypeOutcome", -1);
}

void TPriceTypeBox::DoCreateRuntimeItems() {
    TvqeDBComboBox::DoCreateRuntimeItems();
    const struct {
        TPrcTypeItem Member;
        const char* Caption;
        const char* Name;
        Integer Tag;
    } items[] = {{prtManual, "msgPriceTypeManual", "PriceTypeManual", 0},
                 {prtAuto, "msgPriceTypeAuto", "PriceTypeAuto", 1},
                 {prtCalc, "msgPriceTypeCalc", "PriceTypeCalc", 2}};
    // An empty FPrcTypes offers all three types. The tag comes from the table and not from the
    // position in the list, so with only prtCalc allowed the single item still has tag 2.
    for (const auto& item : items)
        if (FPrcTypes.Empty() || FPrcTypes.Contains(item.Member)) Items()->Add(_(item.Caption), item.Name, item.Tag);
}

void TstcEInvoicesBox::DoCreateRuntimeItems() {
    TvqeDBNameComboBox::DoCreateRuntimeItems();
    // The blank entry is added before the driver is looked up, so the user can choose "none" and
    // the box is not left empty when there is no driver.
    Items()->Add("", "", 0);
    // The tax authority's driver, when its unit is in the program.
    std::string guid;
    // A missing driver class is an expected case and not an error: the list then ends with the
    // blank entry. Other exceptions pass through to the caller.
    try {
        guid = prmEInvoices::AgentGuid(sTaxAgentClass);
    } catch (const EClassNotFound&) {
        return;
    }
    // The title is the translation of the driver's message id.
    Items()->Add(_(rtl::Format("msg%s", {guid})), guid, 0);
}

void TstcTypeBox::SetForceType(bool Value) {
    // Setting the same value again does nothing, which spares a rebuild of the list. On a real
    // change the flag is stored before ReloadItems, so the rebuild already sees the new value.
    if (Value == FForceType) return;
    FForceType = Value;
    ReloadItems();
}
