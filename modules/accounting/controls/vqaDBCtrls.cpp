// The accounting look-up edits, boxes, lists, tree, check list and filter kinds.

#include "modules/accounting/controls/vqaDBCtrls.h"

#include "modules/accounting/kinds/vqaClassesActions.h"
#include "modules/accounting/agent/vqaClassesBalances.h"
#include "modules/accounting/kinds/vqaClassesLookups.h"

#include "core/model/vqeClasses.h"
#include "core/session/vqeMuniments.h"
#include "core/session/vqeSessions.h"
#include "core/users/vqBrowsers.h"

#include "framework/dbcontrols/prmDBSQLHelper.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmUtilsMoney.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"

#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkTypes.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using prmLangs::_;

namespace {

// The session's rule of that name; false without a session.
bool vqaDBIsAllow(const std::string& vPrivilege) {
    TvqeSession* session = vqeSession();
    return session != nullptr && session->IsAllow(vPrivilege);
}

// The seed's card and its insert right (an administrator holds both).
bool vqaDBMayInsert(const std::string& vCard) {
    // For "AccountsCard" this asks for "AccountsCard" and then "AccountsCard.Insert"; the second
    // is not asked when the first is refused.
    return vqaDBIsAllow(vCard) && vqaDBIsAllow(vCard + ".Insert");
}

void vqaDBFilterDepartments(TSQLGather& vGather, const std::string& vField) {
    // Lets the session add its department condition on the given column; without a session the
    // query is left as it was.
    if (TvqeSession* session = vqeSession()) session->FilterDepartments(vGather, TSQLName(vField));
}

// The label of a look-up painted blue while marked and showing no error,
// else in the colour it had.
void vqaDBMarkLabel(TprmLookupEdit& vEdit, bool vMarked, TColor& vPlain, bool& vSaved) {
    // The plain colour is taken on the first call only, before this function has painted anything.
    // Taking it again later could store the blue as the plain colour, and the label would never
    // change back.
    if (!vSaved) {
        vPlain = vEdit.LabelTextColor();
        vSaved = true;
    }
    // An unmarked call is needed as well as a marked one, since it is what restores the plain
    // colour.
    vEdit.SetLabelTextColor(vMarked && !vEdit.IsError() ? clBlue : vPlain);
}

// A modal lookup window over an element table; see vqaDBCtrls::AccLookup.
bool vqaDBElementLookup(const std::string& vTable, Integer& vID, std::string& vName, const std::string& vCondition) {
    // The results are emptied first, so a cancelled window or a missing session leaves 0 and an
    // empty name rather than the caller's old values.
    vID = 0;
    vName.clear();
    bool chosen = false;
    {
        TvqeSession* session = vqeSession();
        TkvcSQLTransaction* transaction = session != nullptr ? session->GetTransaction() : nullptr;
        if (transaction != nullptr) {
            auto form = TvqAutoForm::CreateNew<TvqLookupFrom>();
            form->SetLookupInfo(transaction, vTable, "ElmID", "ElmName", "ElmCode", "ElmParent", "", vCondition);
            // Confirming with no row chosen gives data 0 and counts as no choice.
            if (form->ShowModal() == mrOk && form->Data() != 0) {
                vID = static_cast<Integer>(form->Data());
                vName = form->Text();
                chosen = true;
            }
            // Runs on both the confirmed and the cancelled path, before the form variable leaves
            // its block.
            form->EndThread();
        }
    }
    // Pending messages are handled only once the form's block has ended, and also when no window
    // was shown.
    if (TApplication* application = Application()) application->ProcessMessages();
    return chosen;
}

} // namespace

namespace vqaDBCtrls {

bool AccLookup(Integer& vID, std::string& vName, const std::string& vCondition) {
    return vqaDBElementLookup("Accounts", vID, vName, vCondition);
}

bool SbaLookup(Integer& vID, std::string& vName, const std::string& vCondition) {
    return vqaDBElementLookup("SubAccounts", vID, vName, vCondition);
}

void FilterBatchWords(TprmDBSQLHelper& vHelper, TSQLGather& vGather, const std::string& vText,
                      const std::string& vBarcodeField) {
    // Each word adds its own condition joined by "and", so a batch must match them all, though
    // each word may match in a different place: the exact barcode, a part of "ElmdData" or a part
    // of the note.
    const std::vector<std::string> words = prmDBSQLHelper::SplitWords(vText);
    const TSQLText barcode = vGather.DBName(TSQLName(vBarcodeField));
    const TSQLText note = vGather.DBName(TSQLName("BatNote"));
    for (size_t i = 0; i < words.size(); ++i) {
        // Numbered from 1, so two words give ?Word1, ?Like1, ?Word2 and ?Like2. The names must not
        // clash with other parameters of the same helper.
        const std::string word = "Word" + std::to_string(i + 1);
        const std::string like = "Like" + std::to_string(i + 1);
        vHelper.AddParam(word, words[i]);
        // The barcode is compared with the word as typed, while the like patterns need the escaped
        // form, so that a typed percent sign or underscore matches itself. The escape clause after
        // each pattern belongs to this form.
        vHelper.AddParam(like, prmDBSQLHelper::EscapeLike(words[i]));
        const TSQLText escape = prmDBSQLHelper::EscapeClause(vGather);
        // The text is a format whose %s places are filled from the list in order, so a literal
        // percent sign is written twice. Changing the text means keeping the seven entries below
        // in step.
        vGather.FilterCustom("(%s = %s or \"ElmdData\" like '%%' || fnlower(%s) || '%%'%s or fnlower(%s) like '%%' || "
                             "fnlower(%s) || '%%'%s)",
                             {barcode, TSQLText::Trusted("?" + word), TSQLText::Trusted("?" + like), escape, note,
                              TSQLText::Trusted("?" + like), escape},
                             "and");
    }
}

} // namespace vqaDBCtrls

// ---------------------------------------------------------------- the balance column and the pop-up list

void TvqaAccDroopyGrid::CreateColumns() {
    TprmDBEditDroopyGrid::CreateColumns();
    // The column is made only for a user who may see balances. DoLoadItem and the painting depend
    // on that, so the privilege is tested once, when the columns are built, not for each row.
    if (vqaDBIsAllow(vqaClasses::sAccBalancesPrivilege))
        FBalanceCol = TprmCustomColumn::AutoCreate<TvqaAccBalanceColumn>(this, "AccBalance", _("الرصيد"), 60, "");
}

void TvqaAccDroopyGrid::DoLoadItem(TkvcSQLCommand& vCommand) {
    TprmDBEditDroopyGrid::DoLoadItem(vCommand);
    if (FBalanceCol == nullptr) return;
    TkvcField* balance = vCommand.Field("AccBalance");
    // The grid serves several edits, and a query without an "AccBalance" field simply shows no
    // balance. The account and batch edits both select a field under this name.
    if (balance == nullptr) return;
    FBalanceCol->SetBalance(kvFields::ReadAsCurrency(balance));
}

void TvqaAccBrowseForm::InitControls() {
    TvqBrowseForm::InitControls();
    // Only the width is set; the height stays as the base form left it.
    SetClientSize(640, ClientHeight());
    FBarcodeCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(Grid(), "_BarcodeCol", _("accounts->msgBarcode"),
                                                                 100, "");
    if (vqaDBIsAllow(vqaClasses::sAccBalancesPrivilege))
        FBalanceCol = TprmCustomColumn::AutoCreate<TvqaAccBalanceColumn>(Grid(), "_BalanceCol",
                                                                         _("accounts->msgBalance"), 80, "");
}

void TvqaAccBrowseForm::DoRegisterItem(TkvcSQLCommand& CMD, Integer Index) {
    TvqBrowseForm::DoRegisterItem(CMD, Index);
    // The barcode has no privilege of its own and is filled whenever the query returns the field,
    // before the balance check can end the method.
    if (FBarcodeCol != nullptr)
        if (TkvcField* barcode = CMD.Field("ElmBarcode"))
            FBarcodeCol->GetForceCells(Index)->SetAsString(kvFields::ReadAsString(barcode));
    if (FBalanceCol == nullptr) return;
    TkvcField* field = CMD.Field("AccBalance");
    if (field == nullptr) return;
    // The value keeps its sign, debit less credit in the queries of this module's edits, and the
    // column decides how to show it.
    FBalanceCol->ShowSignedBalance(Index, kvFields::ReadAsCurrency(field));
}

// ---------------------------------------------------------------- accounts

TvqaAccountsEdit::TvqaAccountsEdit() {
    SetTableName("viewAccElements");
    SetDropWidth(400);
}

void TvqaAccountsEdit::SetShowContacts(bool Value) {
    FShowContacts = Value;
    // Either value replaces the constructor's "viewAccElements": true reads "viewAccContacts",
    // false reads "Accounts". DoDataChanged looks for contacts only while the flag is set.
    SetTableName(Value ? "viewAccContacts" : "Accounts");
}

void TvqaAccountsEdit::DoGatherSQL(TSQLGather& vGather) {
    TvqeElementsEdit::DoGatherSQL(vGather);
    // While a stored value is being read, the limits below are skipped, so a record can still show
    // an account that its user could not pick from the list.
    if (ReadingData()) return;
    vqaDBFilterDepartments(vGather, "ElmDepartment");
    if (TvqeSession* session = vqeSession())
        session->AppendElmLevels(TSQLName("ElmID"), TSQLName("Accounts"), vGather);
}

void TvqaAccountsEdit::DoUpdateSQL(const std::string& vText, Integer /*vOffset*/, Integer /*vCount*/, bool /*vDroopy*/,
                                   TSQLGather& vGather) {
    // From scratch: the helper's own text condition goes.
    vGather.Clear();
    // Clear has emptied the gather, so the base query must be rebuilt before the balance, the word
    // conditions and the order are added to it.
    GatherSQL(vGather);
    // Debit less credit, with a missing side taken as 0: 500 debit and 120 credit give 380, and
    // 120 debit with 500 credit give -380. The alias is the field name the pop-up grid reads.
    vGather.RegisterField(TSQLText("coalesce(act.\"ActDebit\", 0) - coalesce(act.\"ActCredit\", 0)"), {}, false,
                          TSQLName("AccBalance"));
    // A left join, so an account without a totals row stays in the list; the coalesce above then
    // gives it a balance of 0.
    vGather.RegisterJoin("left join \"AccTotals\" act on act.\"ActAccount\" = %s",
                         {vGather.DBName(TSQLName(KeyField))});
    const std::vector<std::string> words = prmDBSQLHelper::SplitWords(vText);
    const TSQLText barcode = vGather.DBName(TSQLName(BarcodeField));
    std::string wordParams;
    // One condition per word, joined by "and": the word is the whole barcode or occurs somewhere
    // in "ElmdData". An empty text gives no words and so no condition.
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string word = "Word" + std::to_string(i + 1);
        const std::string like = "Like" + std::to_string(i + 1);
        DBSQLHelper().AddParam(word, words[i]);
        DBSQLHelper().AddParam(like, prmDBSQLHelper::EscapeLike(words[i]));
        vGather.FilterCustom("(%s = %s or \"ElmdData\" like '%%' || fnlower(%s) || '%%'%s)",
                             {barcode, TSQLText::Trusted("?" + word), TSQLText::Trusted("?" + like),
                              prmDBSQLHelper::EscapeClause(vGather)},
                             "and");
        // Builds the list for the score's second array: three words give "?Word1, ?Word2, ?Word3".
        // It reuses the parameters bound above, so the names must stay the same.
        wordParams += (i ? ", ?" : "?") + word;
    }
    // The score is registered before the code, so the code only decides between equal scores.
    // Without words there is nothing to score and the code alone orders the list.
    if (!words.empty())
        vGather.RegisterOrder("fnMatchScore(array[%s, %s, %s]::text[], array[%s]::text[])",
                              {barcode, vGather.DBName(TSQLName(CodeField)), vGather.DBName(TSQLName(NameField)),
                               TSQLText::Trusted(wordParams)},
                              false);
    vGather.RegisterOrder(TSQLName(CodeField), false);
}

std::string TvqaAccountsEdit::DoGetAddNewGuid() {
    // An empty text means that no "add new" entry is offered. Here it takes both the lchChilds
    // setting and the right to insert accounts.
    return Leach() == lchChilds && vqaDBMayInsert("AccountsCard") ? std::string("AddNewAccount") : std::string();
}

std::string TvqaAccountsEdit::DoGetChainGuid() {
    // Depends on FIsContact from the last DoDataChanged, so the answer can change with each chosen
    // account.
    return FIsContact ? std::string() : std::string("Accounts");
}

std::unique_ptr<TprmEditDroopyGrid> TvqaAccountsEdit::CreatePopupGrid() {
    return rtl::New<TvqaAccDroopyGrid>(this);
}

void TvqaAccountsEdit::DoDataChanged(Integer vData) {
    TvqeElementsEdit::DoDataChanged(vData);
    TAccAgent* agent = vqaClasses::AccAgent();
    // Read after the base call from the edit's own Data(), not from vData, so the steps below work
    // on the value the edit now holds.
    const Integer account = static_cast<Integer>(Data());
    // The tests run from cheap to costly: the look-up is made only in contact mode, with an agent
    // and a chosen account. Otherwise the flag is cleared and the label goes back to its plain
    // colour.
    FIsContact = FShowContacts && agent != nullptr && account != 0 && vqaClasses::LookupAccIsContact(*agent, account);
    MarkLabel(FIsContact);
    if (account != 0) vqaClasses::ShowAccInfo(account);
}

void TvqaAccountsEdit::DoEnter() {
    TvqeElementsEdit::DoEnter();
    if (Data() != 0) vqaClasses::ShowAccInfo(static_cast<Integer>(Data()));
}

void TvqaAccountsEdit::MarkLabel(bool vMarked) {
    vqaDBMarkLabel(*this, vMarked, FPlainLabel, FPlainSaved);
}

// ---------------------------------------------------------------- sub-accounts

TvqaSubAccountsEdit::TvqaSubAccountsEdit() {
    SetTableName("SubAccounts");
}

void TvqaSubAccountsEdit::SetAccount(Integer Value) {
    // Setting the same account again keeps the chosen sub-account. ReadData calls this for each
    // record read, so without the test an unchanged account would still clear the edit and repeat
    // the look-up.
    if (Value == FAccount) return;
    FAccount = Value;
    // The old choice was made for the previous account, so it is dropped before the new account's
    // figures are fetched.
    SetData(0);
    SetText("");
    // Zeroed before the look-up, so that without an agent the previous account's group and count
    // cannot leak into DoGatherSQL.
    FSbaGroup = 0;
    FSbaCount = 0;
    if (TAccAgent* agent = vqaClasses::AccAgent()) vqaClasses::LookupAccSbaInfo(*agent, FAccount, FSbaGroup, FSbaCount);
}

void TvqaSubAccountsEdit::ReadData(Int64 vID, TkvcSQLCommand* vCmd, TkvcField* vField) {
    // The account must be set before the base reads the value: SetAccount clears data and text
    // when the account changes, and in the other order it would wipe the sub-account just read.
    if (!FAccountFld.empty() && vCmd != nullptr)
        if (TkvcField* account = vCmd->Field(FAccountFld)) SetAccount(kvFields::ReadAsInteger(account));
    TvqeElementsEdit::ReadData(vID, vCmd, vField);
}

void TvqaSubAccountsEdit::DoGatherSQL(TSQLGather& vGather) {
    TvqeElementsEdit::DoGatherSQL(vGather);
    if (ReadingData()) return;
    vqaDBFilterDepartments(vGather, "ElmDepartment");
    // Without an account the list is limited by department only.
    if (FAccount == 0) return;
    const TSQLText owner = vGather.DBName(TSQLName("SbaAccount"));
    // One of three rules applies. With account 7 and group 3, rows owned by 7 or listed in group
    // 3's items are kept. With no group but a count of 4, only rows owned by 7. With neither, only
    // rows that have no owner at all, so an account without sub-accounts of its own is offered the
    // shared ones.
    if (FSbaGroup != 0)
        vGather.RegisterJoin("inner join \"ElmGroups\" sbg on sbg.\"EmgID\" = %d and (%s = %d or %s = any(sbg.\"EmgItems\"))",
                             {FSbaGroup, owner, FAccount, vGather.DBName(TSQLName("ElmID"))});
    else if (FSbaCount > 0)
        vGather.FilterNumber(TSQLName("SbaAccount"), Int64(FAccount), "=", "and");
    else
        vGather.FilterCustom("%s is null", {owner}, "and");
}

std::string TvqaSubAccountsEdit::DoGetAddNewGuid() {
    return vqaDBMayInsert("SubAccountsCard") ? std::string("AddNewSubAccount") : std::string();
}

void TvqaSubAccountsEdit::DoDataChanged(Integer vData) {
    TvqeElementsEdit::DoDataChanged(vData);
    // Only a real choice shows the information; clearing the edit, as SetAccount does, leaves what
    // was shown before.
    if (Data() != 0) vqaClasses::ShowSbaInfo(static_cast<Integer>(Data()));
}

void TvqaSubAccountsEdit::DoEnter() {
    TvqeElementsEdit::DoEnter();
    if (Data() != 0) vqaClasses::ShowSbaInfo(static_cast<Integer>(Data()));
}

TvqaFilterSubAccountsEdit::TvqaFilterSubAccountsEdit() {
    // Lets the edit answer with all, none or any besides a single sub-account;
    // TvqaSubAccountFilter passes those values, which lie below 1, on to its base filter.
    SetDataResults(TprmDataResults{allowAll, allowNone, allowAny});
}

// ---------------------------------------------------------------- other element look-ups

void TvqaBranchesEdit::DoGatherSQL(TSQLGather& vGather) {
    TvqeElementsEdit::DoGatherSQL(vGather);
    if (!ReadingData()) vqaDBFilterDepartments(vGather, "ElmDepartment");
}

void TvqaAccFinalsEdit::DoGatherSQL(TSQLGather& vGather) {
    TvqeElementsEdit::DoGatherSQL(vGather);
    if (ReadingData()) return;
    // Narrows the list to accounts flagged final. As in the other edits here, a stored value is
    // read without this condition, so an account whose flag was later removed still shows.
    vGather.FilterBool(TSQLName("AccIsFinal"), true, "and");
    vqaDBFilterDepartments(vGather, "ElmDepartment");
}

void TvqaAccDealersEdit::DoGatherSQL(TSQLGather& vGather) {
    TvqeElementsEdit::DoGatherSQL(vGather);
    if (ReadingData()) return;
    // The same pattern as the final accounts, with the dealer flag.
    vGather.FilterBool(TSQLName("AccIsDealer"), true, "and");
    vqaDBFilterDepartments(vGather, "ElmDepartment");
}

void TAccDraftsEdit::DoGatherSQL(TSQLGather& vGather) {
    TvqeElementsEdit::DoGatherSQL(vGather);
    if (ReadingData()) return;
    vqaDBFilterDepartments(vGather, "ElmDepartment");
    // The table also serves other element classes, so the class name is tested to leave only
    // accounts and draft accounts.
    vGather.FilterCustom("%s in ('Accounts', 'DraftAccounts')", {vGather.DBName(TSQLName("ElmClassName"))}, "and");
}

std::string TAccDraftsEdit::DoGetAddNewGuid() {
    return Leach() == lchChilds && vqaDBMayInsert("DraftAccountsCard") ? std::string("AddNewDraftAccount")
                                                                          : std::string();
}

void TAccDraftsEdit::DoDataChanged(Integer vData) {
    TvqeElementsEdit::DoDataChanged(vData);
    TAccAgent* agent = vqaClasses::AccAgent();
    const Integer id = static_cast<Integer>(Data());
    // With no agent or an empty edit the flag is false, and the call below then restores the plain
    // label colour.
    FIsDraft = agent != nullptr && id != 0 && vqaClasses::LookupAccIsDraft(*agent, id);
    vqaDBMarkLabel(*this, FIsDraft, FPlainLabel, FPlainSaved);
}

// ---------------------------------------------------------------- batches

TvqaBatchesEdit::TvqaBatchesEdit() {
    SetTableName("viewBatches");
    NameField = "BatName";
    // Batches are searched and ordered without a code: DoUpdateSQL sorts by NameField, where the
    // accounts edit sorts by CodeField.
    CodeField.clear();
}

void TvqaBatchesEdit::DoGatherSQL(TSQLGather& vGather) {
    TvqeElementsEdit::DoGatherSQL(vGather);
    if (ReadingData()) return;
    // Sums debit less credit per batch for the one account in FItmElement: items of 300 and 200
    // debit and 150 credit on a batch give 350. Items without a batch are left out, and those of
    // other accounts do not count.
    vGather.RegisterWithStatement(TSQLText("\"ItmCTE\" as (select \"ItmBatch\", sum(coalesce(\"ItmDebit\", 0)) - "
                                           "sum(coalesce(\"ItmCredit\", 0)) as \"AccBalance\" from \"VouItems\" "
                                           "where \"ItmBatch\" is not null and \"ItmAccount\" = ") +
                                  prmSQL::SQLNumber(Int64(FItmElement)) + TSQLText(" group by \"ItmBatch\")"));
    vGather.RegisterField(TSQLText("\"ItmCTE\".\"AccBalance\""), {}, false, TSQLName("AccBalance"));
    const TSQLText key = vGather.DBName(TSQLName("ElmID"));
    // The inner join keeps only batches that have items on this account, even when they sum to 0.
    // The left join keeps the other batches too, with a null balance.
    if (FFiltered)
        vGather.RegisterJoin("inner join \"ItmCTE\" on \"ItmCTE\".\"ItmBatch\" = %s", {key});
    else
        vGather.RegisterJoin("left join \"ItmCTE\" on \"ItmCTE\".\"ItmBatch\" = %s", {key});
}

void TvqaBatchesEdit::DoUpdateSQL(const std::string& vText, Integer /*vOffset*/, Integer /*vCount*/, bool vDroopy,
                                  TSQLGather& vGather) {
    // From scratch: the helper's own text condition goes.
    vGather.Clear();
    // Brings back the balance statement, field and join that Clear has just removed; the word
    // conditions are then added on top.
    GatherSQL(vGather);
    vqaDBCtrls::FilterBatchWords(DBSQLHelper(), vGather, vText, BarcodeField);
    // Only the pop-up list is sorted; a query for any other purpose keeps the order the base gave
    // it.
    if (vDroopy) vGather.RegisterOrder(TSQLName(NameField), false);
}

std::unique_ptr<TprmEditDroopyGrid> TvqaBatchesEdit::CreatePopupGrid() {
    // The same grid as for accounts, which works because the batch query also names its sum
    // "AccBalance".
    return rtl::New<TvqaAccDroopyGrid>(this);
}

// ---------------------------------------------------------------- plain look-ups

TvqaCurrenciesEdit::TvqaCurrenciesEdit() {
    SetTableName("Currencies");
    KeyField = "CurID";
    NameField = "CurName";
    CodeField = "CurCode";
    MatchFunction = "fnLower";
}

void TvqaCurrenciesEdit::SetInfo(const TCurrencyInfo& vInfo) {
    TvqrLookupEdit::SetInfo(vInfo.Name, Int64(vInfo.ID));
}

void TvqaCurrenciesEdit::DoDataChanged(Integer vData) {
    TvqrLookupEdit::DoDataChanged(vData);
    // The linked edit is optional; without one a changed currency has no further effect.
    if (FEquEdit == nullptr) return;
    TAccAgent* agent = vqaClasses::AccAgent();
    // Overwrites whatever the linked edit held, on each change of the currency. Without an agent
    // it gets 1.0.
    FEquEdit->SetAsDouble(agent != nullptr ? vqaClasses::LookupEqu(*agent, static_cast<Integer>(Data())) : 1.0);
}

TvqaCyclesEdit::TvqaCyclesEdit() {
    SetTableName("AccCycles");
    KeyField = "AccyID";
    NameField = "AccyName";
    CodeField = "AccyCode";
}

TvqaMembershipsEdit::TvqaMembershipsEdit() {
    SetTableName("Memberships");
    KeyField = "MshpID";
    NameField = "MshpName";
    CodeField = "MshpCode";
}

TvqaSheetsEdit::TvqaSheetsEdit() {
    SetTableName("AccSheets");
    KeyField = "AcshID";
    NameField = "AcshName";
}

TvqaAccOperationsEdit::TvqaAccOperationsEdit() {
    SetTableName("AccOperations");
    KeyField = "AcopID";
    NameField = "AcopName";
    IsBookField = "AcopIsBook";
    SetLeach(lchAll);
}

void TvqaAccOperationsEdit::DoGatherSQL(TSQLGather& vGather) {
    TvqeLookupEdit::DoGatherSQL(vGather);
    // Operations keep their department in a column of their own, so the element column used by the
    // other edits would not fit here.
    if (!ReadingData()) vqaDBFilterDepartments(vGather, "AcopDepartment");
}

void TvqaPayMunimentsEdit::SetPayLeach(TPayLeach Value) {
    // Debit and credit each select one kind; any other value falls through to both, joined by a
    // comma without a space.
    FPayLeach = Value;
    MunGuids = Value == plDebit    ? "DebitPayments"
               : Value == plCredit ? "CreditPayments"
                                   : "DebitPayments,CreditPayments";
}

// ---------------------------------------------------------------- boxes and lists

void TvqaAccTypeBox::DoCreateRuntimeItems() {
    TvqeDBComboBox::DoCreateRuntimeItems();
    // Each entry carries a fixed key besides its translated caption and tag, so code can tell
    // entries apart whatever the language.
    Items()->Add(_("غير محدد"), "accTypeNone", 0);
    Items()->Add(_("مدين"), "accTypeDebit", 1);
    Items()->Add(_("دائن"), "accTypeCredit", 2);
    SetItemIndex(0);
}

void TAcopDirectionBox::DoCreateRuntimeItems() {
    TvqeDBComboBox::DoCreateRuntimeItems();
    Items()->Add(_("غير محدد"), "acopDirectionNone", 0);
    Items()->Add(_("مدين"), "acopDirectionDebit", 1);
    Items()->Add(_("دائن"), "acopDirectionCredit", 2);
    // Starts with nothing chosen, unlike the account type box, so "not chosen yet" differs from an
    // explicit acopDirectionNone.
    SetItemIndex(-1);
}

namespace {

// The kinds whose option vOption is set, as an integer array text ("{-1}" for none).
std::string vqaDBKindsOf(const char* vOption) {
    TvqeSession* session = vqeSession();
    std::vector<std::string> ids;
    if (session != nullptr)
        for (Integer id : session->Muniments().EnumOption(vOption))
            ids.push_back(std::to_string(id));
    // Never an empty list: without a session or a matching kind the callers compare with -1 alone,
    // so the list box shows only a kind with that id, if there were one.
    return ids.empty() ? std::string("{-1}") : vqeDBCtrls::ArrayText(ids);
}

} // namespace

void TVouchersMunListBox::DoGatherSQL(TSQLGather& vGather) {
    TMunimentsListBox::DoGatherSQL(vGather);
    // The ids travel as one quoted text and are cast to an integer array in the database. The
    // condition is added to those of the base list box, so it can only narrow the list.
    vGather.FilterCustom("%s = any(%s::integer[])",
                         {vGather.DBName(TSQLName("MunID")), prmSQL::SQLStr(vqaDBKindsOf("MnoIsVoucher"))}, "and");
}

void TPaymentsMunListBox::DoGatherSQL(TSQLGather& vGather) {
    TMunimentsListBox::DoGatherSQL(vGather);
    // The same condition with the payment option in place of the voucher one.
    vGather.FilterCustom("%s = any(%s::integer[])",
                         {vGather.DBName(TSQLName("MunID")), prmSQL::SQLStr(vqaDBKindsOf("MnoIsPayment"))}, "and");
}

TvqaAccountsTree::TvqaAccountsTree() {
    TableName = "viewAccTreeElements";
    FieldDepartment = "ElmDepartment";
    FieldInUse = "AccInUse";
    FieldBalance = "AccBalance";
    SetChainGuid("Accounts");
}

// ---------------------------------------------------------------- the account-group check list

TAcgListsGrid::TAcgListsGrid() {
    SetShowFooter(false);
    SetSkinStyle(sknNone);
    SetRowSelect(true);
    // The rows are the accounts themselves, read from the database, so the user may check them but
    // not add any.
    SetDenyAppend(true);
    // Row order is data here: DoWriteGrid numbers the checked accounts by their position.
    SetAllowMoveRows(true);
}

void TAcgListsGrid::CreateColumns() {
    TvqrDBGrid::CreateColumns();
    FAglCheckdCol = TprmCustomColumn::AutoCreate<TprmSelectColumn>(this, "AglCheckdCol", _("تحديد"), 60, "");
    FAglNameCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "AglNameCol", _("الاسم"), 260, "");
    FAglNameCol->SetReadOnly(true);
}

void TAcgListsGrid::DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    TkvcSQLTransaction* transaction = Transaction();
    // Leaves before Clear, so without a transaction the rows already shown stay.
    if (transaction == nullptr) return;
    // Lives to the end of the method, so clearing and refilling count as one update of the grid.
    const prmGrids::TUpdateScope update(*this);
    Clear();
    prmDBSQLHelper::Reading(*transaction, [&] {
        // The group is tested in the join, not in the where clause; there it would drop the
        // accounts outside the group, which must appear unchecked. Numbered members come first in
        // their stored order, then members without a number, then the rest by id.
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
            "select a.\"ElmID\", a.\"ElmName\", l.\"AglNumber\", l.\"AglAccount\" is not null as \"AglChecked\" "
            "from \"Accounts\" a left join \"AcgLists\" l on l.\"AglGroup\" = ?Group and l.\"AglAccount\" = "
            "a.\"ElmID\" where not coalesce(a.\"ElmIsBook\", false) "
            "order by l.\"AglNumber\" nulls last, (l.\"AglAccount\" is not null) desc, a.\"ElmID\"");
        kvFields::WriteAsForeign(command->Param("Group"), vID);
        for (bool row = command->Execute(true); row && !command->Done(); row = command->Next()) {
            // Taken before the cells are forced, so it is the index of the next new row; the later
            // calls for the same account must use this value, not a fresh count.
            const Integer index = RowCount();
            FAglCheckdCol->GetForceCells(index)->SetAsBoolean(kvFields::ReadAsBoolean(command->Field("AglChecked")));
            FAglNameCol->GetForceCells(index)->SetAsString(kvFields::ReadAsString(command->Field("ElmName")));
            // The row carries its account id as a tag, from which CheckedAccounts reads it back,
            // since no column shows it.
            Columns()->GetForceRows(index)->SetTag(kvFields::ReadAsInt64(command->Field("ElmID")));
        }
    });
}

void TAcgListsGrid::ClearData() {
    TvqrDBGrid::ClearData();
    // A cleared grid is not an empty one: the accounts are read again for id -1, which is meant to
    // match no group, so that a new group starts with the full list to check.
    if (Transaction() != nullptr) DoReadGrid(-1, nullptr);
}

std::vector<Int64> TAcgListsGrid::CheckedAccounts() const {
    std::vector<Int64> ids;
    // Walks the rows as they stand now, so the result follows any moves the user made. A row
    // without a check cell counts as unchecked.
    for (Integer row = 0; row < RowCount(); ++row)
        if (TprmGridCell* cell = FAglCheckdCol->GetCells(row); cell != nullptr && cell->GetAsBoolean())
            ids.push_back(Columns()->GetRowsTag(row));
    return ids;
}

void TAcgListsGrid::ToggleRow(Integer vRow) {
    // An empty grid or one without a current row may pass an index outside the rows; without this
    // test the forced cell below could be made for a row that does not exist.
    if (vRow < 0 || vRow >= RowCount()) return;
    TprmGridCell* cell = FAglCheckdCol->GetForceCells(vRow);
    cell->SetAsBoolean(!cell->GetAsBoolean());
    // The cell is changed from code, so the grid is marked as modified here.
    SetModified(true);
    Invalidate();
}

void TAcgListsGrid::KeyDown(Word& Key, TShiftState Shift) {
    constexpr Word vkSpace = 0x20;
    // Space toggles the current row from any column but the check column, which is left to the
    // base class; handling it here as well could toggle twice. The key is then set to 0 to show it
    // has been used.
    if (Key == vkSpace && CurCol() != FAglCheckdCol->VisibleIndex()) {
        ToggleRow(CurRow());
        Key = 0;
        return;
    }
    TvqrDBGrid::KeyDown(Key, Shift);
}

void TAcgListsGrid::DeleteItems(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr) return;
    // Removes every stored row of the group. DoWriteGrid only inserts, so this has to run before a
    // rewrite, or accounts no longer checked would remain in the group.
    std::unique_ptr<TkvcSQLCommand> command =
        transaction->CreateCommand("delete from \"AcgLists\" where \"AglGroup\" = ?Group");
    kvFields::WriteAsForeign(command->Param("Group"), vID);
    command->Execute();
}

void TAcgListsGrid::DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr) return;
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
        "insert into \"AcgLists\" (\"AglGroup\", \"AglAccount\", \"AglNumber\") values (?Group, ?Account, ?Number)");
    Integer number = 0;
    // Numbers run from 0 over the checked accounts without gaps: with rows 0, 2 and 5 checked,
    // they are stored as 0, 1 and 2. DoReadGrid sorts by these numbers. One command is reused,
    // with its parameters written anew for each row.
    for (Int64 account : CheckedAccounts()) {
        kvFields::WriteAsForeign(command->Param("Group"), vID);
        kvFields::WriteAsForeign(command->Param("Account"), account);
        kvFields::WriteAsInteger(command->Param("Number"), number++);
        command->Execute();
    }
}

// ---------------------------------------------------------------- filters

void TvqaBranchFilter::DoAppendSQL(TSQLGather& Gather, const TSQLName& Field) const {
    // No branch chosen means no condition, rather than one that nothing could meet.
    if (AsData() == 0) return;
    // Compares with the set that BrnArrayAgg builds for the branch instead of the single id.
    // Joined by "or", so several branch filters on one field widen the result.
    Gather.FilterAny(Field, vqaClasses::BrnArrayAgg(AsData()), ArrCompareStr(), "or");
}

void TvqaSubAccountFilter::DoAppendSQL(TSQLGather& Gather, const TSQLName& Field) const {
    // The filter values all, none and any (below 1) keep their framework meaning.
    if (AsData() < 1) {
        TSQLCustomDataFilter::DoAppendSQL(Gather, Field);
        return;
    }
    Gather.FilterAny(Field, vqaClasses::SbaArrayAgg(AsData()), ArrCompareStr(), "or");
}

void TvqaCycleFilter::DoAppendSQL(TSQLGather& Gather, const TSQLName& Field) const {
    const Integer id = AsData();
    // 0 adds no condition, so the rows of every period stay.
    if (id == 0) return;
    // The period's first and last day both belong to it. A period of the
    // locks table keeps its own dates; otherwise the financial period of that
    // id spans its date up to the day before the next period's.
    Gather.FilterCustom(
        "%s::date <@ coalesce((select daterange(l.\"AylcFromDate\"::date, l.\"AylcToDate\"::date, '[]') from "
        "\"AccyLocks\" l where l.\"AylcID\" = %d), (select daterange(c.\"AccyFromDate\"::date, "
        "c.\"AccyToDate\"::date, '[]') from \"viewAccCycles\" c where c.\"AccyID\" = %d))",
        {Gather.DBName(Field), id, id}, "or");
}

// ---------------------------------------------------------------- registration

namespace {

// The single object below runs this constructor while the program starts, before main, so the
// controls and filters are known by name without any call from elsewhere.
struct TvqaDBCtrlsRegistrar {
    TvqaDBCtrlsRegistrar() {
        using vqeDscEdits::RegisterEditClass;
        RegisterEditClass<TvqaAccountsEdit>("TvqaAccountsEdit");
        RegisterEditClass<TvqaSubAccountsEdit>("TvqaSubAccountsEdit");
        RegisterEditClass<TvqaFilterSubAccountsEdit>("TvqaFilterSubAccountsEdit");
        RegisterEditClass<TvqaRegionsEdit>("TvqaRegionsEdit");
        RegisterEditClass<TvqaBranchesEdit>("TvqaBranchesEdit");
        RegisterEditClass<TvqaAccDealersEdit>("TvqaAccDealersEdit");
        RegisterEditClass<TvqaCurrenciesEdit>("TvqaCurrenciesEdit");
        RegisterEditClass<TvqaCyclesEdit>("TvqaCyclesEdit");
        TvqeDscTypes& types = vqeDscTypes();
        // The last argument names an edit class registered above, so the two texts must stay equal
        // when a class is renamed.
        types.RegisterItem(300, "Element", {"Accounts"}, "TvqaAccountsEdit");
        types.RegisterItem(300, "Element", {"SubAccounts"}, "TvqaSubAccountsEdit");
        types.RegisterItem(300, "Element", {"Regions"}, "TvqaRegionsEdit");
        // Filter kinds are registered by type, so a new filter class has to be added to one of
        // these lists as well as declared.
        prmSQL::RegisterSQLFilters<TvqaAccDscFilter, TvqaSbaDscFilter, TvqaItmDscFilter>();
        prmSQL::RegisterSQLFilters<TvqaCurrencyFilter, TvqaSubAccountFilter, TvqaBranchFilter, TvqaDealerFilter,
                                   TvqaCycleFilter>();
        prmSQL::RegisterSQLFilters<TvqaVouNoteFilter, TvqaVouDocFilter, TvqaMunNumberFilter, TvqaItmNoteFilter,
                                   TvqaItmDocFilter>();
        prmSQL::RegisterSQLFilters<TvqaPayDocFilter, TvqaPayNoteFilter, TvqaPayFromDueDateFilter,
                                   TvqaPayToDueDateFilter, TvqaPayGroupGuidFilter>();
    }
} vqaDBCtrlsRegistrar;

} // namespace
